#include "RunEvents.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <vector>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "RunController.h"
#include "scrambler.h"

namespace {

using vs = std::vector<std::string>;

struct Binding {
  EventHookOrder order;
  void (*hook)(CommonTechnology&, RunEventHandlers*);
  int (*unhook)(CommonTechnology&, RunEventHandlers*);
};

#define BIND(slot, EVENT, member, runOrder, couplingOrder)                                                      \
  Binding {                                                                                                     \
    {slot, runOrder, couplingOrder},                                                                            \
        [](CommonTechnology& c, RunEventHandlers* h) { c.hook_##EVENT(h, &RunEventHandlers::member); },         \
        [](CommonTechnology& c, RunEventHandlers* h) { return c.unhook_##EVENT(h, &RunEventHandlers::member); } \
  }

// Slot, event, receiver, place among the run events, place among the coupling events (0: none).
const Binding kBindings[] = {
    BIND(0, ASSIGNDLGEVENT, onAssignDialog, 20, 0),
    BIND(1, LISTBOXENTRYEVENT, onListBoxEntry, 19, 8),
    BIND(2, systemErrorEvent, onSystemError, 1, 1),
    BIND(3, SENDRESULTEVENT, onSendResult, 2, 0),
    BIND(4, CLEANINFOEVENT, onCleanInfo, 3, 2),
    BIND(5, CONTINUEEVENT, onContinue, 4, 3),
    BIND(6, MISSINGOPTIONEVENT, onMissingOption, 32, 12),
    BIND(7, errorBoxEvent, onErrorBox, 5, 0),
    BIND(8, PRINTINFOEVENT, onPrintInfo, 6, 4),
    BIND(9, TESTOVEREVENT, onTestOver, 10, 5),
    BIND(10, DECISIONEVENT, onDecision, 8, 10),
    BIND(11, DECISIONEVENT3BTN, onDecision3Buttons, 9, 11),
    BIND(12, SETCURRENTPROGRESSEVENT, onSetCurrentProgress, 11, 0),
    BIND(13, SETPROGRESSEVENT, onSetProgress, 7, 0),
    BIND(14, IMEICOMPAREFAILSUREEVENT, onImeiCompareFailure, 21, 0),
    BIND(15, INPUTEVENT, onInput, 12, 0),
    BIND(16, INPUTPASSWORDEVENT, onInputPassword, 13, 0),
    BIND(17, SETAUTOCOUPLINGPROGRESSEVENT, onAutoCouplingProgress, 14, 6),
    BIND(18, BITMAPEVENT, onBitmap, 22, 0),
    BIND(19, BITMAP2EVENT, onBitmap2, 23, 0),
    BIND(20, BITMAP3EVENT, onBitmap3, 24, 0),
    BIND(21, SETPHONEDUTEVENT, onSetPhoneDut, 15, 0),
    BIND(22, SETPHONEIMEIEVENT, onSetPhoneImei, 16, 7),
    BIND(23, GETMSPARAMEVENT, onGetMsParam, 17, 0),
    BIND(24, GETPHONEEVENT, onGetPhone, 18, 0),
    BIND(26, GETCDMAPARAMETEREVENT, onGetCdmaParameter, 25, 9),
    BIND(27, SETCONFIGCOUPLEREVENT, onSetConfigCoupler, 26, 0),
    BIND(28, SETCHANNELEVENT, onSetChannel, 27, 0),
    BIND(29, SETCHANNELSCANPROGRESSEVENT, onSetChannelScanProgress, 28, 0),
    BIND(30, SETREBOOTPROGRESSEVENT, onSetRebootProgress, 29, 0),
    BIND(31, query2SBC733Event, onQueryShieldBox, 30, 13),
    BIND(32, send2SBC733Event, onSendShieldBox, 31, 14),
};
#undef BIND

// The bindings of one plan, in its order.
std::vector<const Binding*> inOrder(bool coupling) {
  std::vector<const Binding*> list;
  for (const Binding& b : kBindings)
    if ((coupling ? b.order.couplingOrder : b.order.runOrder) > 0) list.push_back(&b);
  std::sort(list.begin(), list.end(), [coupling](const Binding* a, const Binding* b) {
    return coupling ? a->order.couplingOrder < b->order.couplingOrder : a->order.runOrder < b->order.runOrder;
  });
  return list;
}

log4cxx::LoggerPtr eventLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

// Runs a handler's work; whatever it throws stays here (an exception thrown by pointer of the
// instrument layer is deleted), is logged with the handler's text when it has one, and gives 0.
template <class Work>
int guarded(const char* failureText, Work work) {
  try {
    return work();
  } catch (BasicException* e) {
    delete e;
  } catch (...) {
  }
  if (failureText != nullptr) LOG4CXX_ERROR(eventLogger(), failureText);
  return 0;
}

}  // namespace

RunEventHandlers::RunEventHandlers(RunController& run)
    : run_(run), dispatcher_([&run](const std::string& key, std::vector<std::string>* list) {
        return run.dispatchScriptCommand(key, list);
      }) {}

const EventHookOrder* eventHookOrders(int& count) {
  static std::vector<EventHookOrder> orders = [] {
    std::vector<EventHookOrder> list;
    for (const Binding& b : kBindings) list.push_back(b.order);
    return list;
  }();
  count = static_cast<int>(orders.size());
  return orders.data();
}

void RunEventHandlers::hookRunning(CommonTechnology& common) {
  for (const Binding* b : inOrder(false)) b->hook(common, this);
}
void RunEventHandlers::unhookRunning(CommonTechnology& common) {
  for (const Binding* b : inOrder(false)) b->unhook(common, this);
}
void RunEventHandlers::hookCoupling(CommonTechnology& common) {
  for (const Binding* b : inOrder(true)) b->hook(common, this);
}
void RunEventHandlers::unhookCoupling(CommonTechnology& common) {
  for (const Binding* b : inOrder(true)) b->unhook(common, this);
}

void RunEventHandlers::onAssignDialog(std::string imei, std::string labels, std::string models, std::string files,
                                      std::string* answer) {
  guarded(nullptr, [&] {
    vs v{imei, labels, models, files, answer ? *answer : std::string()};
    dispatcher_("ASSIGNDLGEVENT", &v);
    if (answer && v.size() > 4) *answer = v[4];
    return 0;
  });
}

void RunEventHandlers::onListBoxEntry(std::string prompt, std::string choices, std::string* answer) {
  guarded(nullptr, [&] {
    vs v{prompt, choices, answer ? *answer : std::string()};
    dispatcher_("LISTBOXENTRYEVENT", &v);
    if (answer && v.size() > 2) *answer = v[2];
    return 0;
  });
}

void RunEventHandlers::onSystemError(std::string text) {
  guarded("Error in systemErrorEventHandle function", [&] {
    run_.op.messageBox(text, RunOperator::Icon::Error);
    return 0;
  });
}

void RunEventHandlers::onSendResult(std::string line) {
  guarded("Error in sendResultEventHandle function", [&] {
    vs v{line};
    return dispatcher_("SENDRESULTEVENT", &v);
  });
}

void RunEventHandlers::onCleanInfo() {
  guarded("Error in cleanInfoEventHandle() function", [&] {
    vs v;
    return dispatcher_("CLEANINFOEVENT", &v);
  });
}

void RunEventHandlers::onContinue(std::string text) {
  guarded("Error in continueEventHandle", [&] {
    vs v{text};
    return dispatcher_("CONTINUEEVENT", &v);
  });
}

void RunEventHandlers::onMissingOption(std::string a, std::string b, std::string c) {
  guarded("Error in missingOptionEventHandle", [&] {
    vs v{a, b, c};
    return dispatcher_("MISSINGOPTIONEVENT", &v);
  });
}

int RunEventHandlers::onErrorBox(std::string) { return 0; }

void RunEventHandlers::onPrintInfo(std::string text) {
  guarded("Error in printInfoEventHandle", [&] {
    vs v{text};
    return dispatcher_("PRINTINFOEVENT", &v);
  });
}

void RunEventHandlers::onTestOver() {
  guarded(nullptr, [&] {
    vs v;
    return dispatcher_("TESTOVEREVENT", &v);
  });
}

int RunEventHandlers::onDecision(std::string question) {
  return guarded("Error in decisionEventHandle", [&] {
    vs v{question};
    return dispatcher_("DECISIONEVENT", &v);
  });
}

int RunEventHandlers::onDecision3Buttons(std::string question, std::string first, std::string second,
                                         std::string third) {
  return guarded("Error in decisionEvent3BtnHandle", [&] {
    vs v{question, first, second, third};
    return dispatcher_("DECISIONEVENT3BTN", &v);
  });
}

void RunEventHandlers::onSetCurrentProgress(int position, std::string text) {
  guarded("Error in setCurrentProgressEvent", [&] {
    vs v{std::to_string(position), text};
    return dispatcher_("SETCURRENTPROGRESSEVENT", &v);
  });
}

void RunEventHandlers::onSetProgress(int position, std::string text) {
  guarded("Error in setProgressionIndexEventHandle", [&] {
    vs v{std::to_string(position), text};
    return dispatcher_("SETPROGRESSEVENT", &v);
  });
}

int RunEventHandlers::onImeiCompareFailure(std::string phoneImei, std::string scannedImei, std::string text) {
  return guarded(nullptr, [&] {
    vs v{phoneImei, scannedImei, text};
    return dispatcher_("IMEICOMPAREFAILSUREEVENT", &v);
  });
}

void RunEventHandlers::onInput(std::string prompt, std::string* answer) {
  guarded("Error in inputEvent function", [&] {
    vs v{prompt, answer ? *answer : std::string()};
    dispatcher_("INPUTEVENT", &v);
    if (answer && v.size() > 1) *answer = v[1];
    return 0;
  });
}

void RunEventHandlers::onInputPassword(std::string prompt, std::string* answer) {
  guarded("Error in inputPasswordEvent function", [&] {
    vs v{prompt, answer ? *answer : std::string()};
    dispatcher_("INPUTPASSWORDEVENT", &v);
    // The module compares the scrambled form with its stored password.
    if (answer && v.size() > 1) *answer = ScrambleLockPassword(v[1]);
    return 0;
  });
}

void RunEventHandlers::onAutoCouplingProgress(int position, std::string text, int level) {
  guarded(nullptr, [&] {
    vs v{std::to_string(position), text, std::to_string(level)};
    return dispatcher_("SETAUTOCOUPLINGPROGRESSEVENT", &v);
  });
}

void RunEventHandlers::onBitmap(std::string a, std::string b) {
  guarded(nullptr, [&] {
    vs v{a, b};
    return dispatcher_("BITMAPEVENT", &v);
  });
}

void RunEventHandlers::onBitmap2(std::string a, std::string b, std::string c) {
  guarded(nullptr, [&] {
    vs v{a, b, c};
    return dispatcher_("BITMAP2EVENT", &v);
  });
}

void RunEventHandlers::onBitmap3(std::string phonePicture, std::string couplerPicture, std::string model,
                                 std::string instruction) {
  guarded(nullptr, [&] {
    auto blankWhenEmpty = [](const std::string& text) { return text.empty() ? std::string(" ") : text; };
    std::string first = phonePicture;
    if (first.empty()) first = run_.state.currentPhonePicture;
    vs v{blankWhenEmpty(first), blankWhenEmpty(couplerPicture), blankWhenEmpty(model), blankWhenEmpty(instruction)};
    return dispatcher_("BITMAP3EVENT", &v);
  });
}

void RunEventHandlers::onSetPhoneDut(std::string phone, std::string picture) {
  guarded(nullptr, [&] {
    vs v{phone, picture};
    return dispatcher_("SETPHONEDUTEVENT", &v);
  });
}

void RunEventHandlers::onSetPhoneImei(std::string identity) {
  guarded(nullptr, [&] {
    vs v{identity};
    return dispatcher_("SETPHONEIMEIEVENT", &v);
  });
}

void RunEventHandlers::onGetMsParam(std::string file, std::string model, std::string key, std::string* answer,
                                    std::string extra) {
  guarded(nullptr, [&] {
    vs v{file, model, key, answer ? *answer : std::string(), extra};
    dispatcher_("GETMSPARAMEVENT", &v);
    if (answer && v.size() > 3) *answer = v[3];
    return 0;
  });
}

void RunEventHandlers::onGetPhone(std::string file, std::string* answer) {
  guarded(nullptr, [&] {
    vs v{file, answer ? *answer : std::string()};
    dispatcher_("GETPHONEEVENT", &v);
    if (answer && v.size() > 1) *answer = v[1];
    return 0;
  });
}

void RunEventHandlers::onGetCdmaParameter(std::string* a, std::string* b, std::string* c, std::string* d,
                                          std::string* e) {
  guarded(nullptr, [&] {
    vs v;
    dispatcher_("GETCDMAPARAMETEREVENT", &v);
    std::string* out[] = {a, b, c, d, e};
    for (size_t i = 0; i < 5 && i < v.size(); ++i)
      if (out[i] != nullptr) *out[i] = v[i];
    return 0;
  });
}

void RunEventHandlers::onSetConfigCoupler(std::string text) {
  guarded(nullptr, [&] {
    vs v{text};
    return dispatcher_("SETCONFIGCOUPLEREVENT", &v);
  });
}

void RunEventHandlers::onSetChannel(std::string path) {
  guarded(nullptr, [&] {
    vs v{path};
    return dispatcher_("SETCHANNELEVENT", &v);
  });
}

void RunEventHandlers::onSetChannelScanProgress(int position) {
  guarded(nullptr, [&] {
    vs v{std::to_string(position)};
    return dispatcher_("SETCHANNELSCANPROGRESSEVENT", &v);
  });
}

void RunEventHandlers::onSetRebootProgress(int position) {
  guarded(nullptr, [&] {
    vs v{std::to_string(position)};
    return dispatcher_("SETREBOOTPROGRESSEVENT", &v);
  });
}

void RunEventHandlers::onQueryShieldBox(std::string command, std::string expected, std::string prompt,
                                        std::string extra) {
  guarded("Error in query2SBC733EventHandle", [&] {
    run_.QueryShieldBox(command, expected, prompt, extra);
    return 0;
  });
}

void RunEventHandlers::onSendShieldBox(std::string command) {
  guarded("Error in send2SBC733EventHandle", [&] {
    run_.SendToShieldBox(command);
    return 0;
  });
}
