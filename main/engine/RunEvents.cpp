#include "RunEvents.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <vector>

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

}  // namespace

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
  vs v{imei, labels, models, files, answer ? *answer : std::string()};
  run_.dispatchScriptCommand("ASSIGNDLGEVENT", &v);
  if (answer && v.size() > 4) *answer = v[4];
}

void RunEventHandlers::onListBoxEntry(std::string prompt, std::string choices, std::string* answer) {
  vs v{prompt, choices, answer ? *answer : std::string()};
  run_.dispatchScriptCommand("LISTBOXENTRYEVENT", &v);
  if (answer && v.size() > 2) *answer = v[2];
}

void RunEventHandlers::onSystemError(std::string text) { run_.op.messageBox(text, RunOperator::Icon::Error); }

void RunEventHandlers::onSendResult(std::string line) {
  vs v{line};
  run_.dispatchScriptCommand("SENDRESULTEVENT", &v);
}

void RunEventHandlers::onCleanInfo() {
  vs v;
  run_.dispatchScriptCommand("CLEANINFOEVENT", &v);
}

void RunEventHandlers::onContinue(std::string text) {
  vs v{text};
  run_.dispatchScriptCommand("CONTINUEEVENT", &v);
}

void RunEventHandlers::onMissingOption(std::string a, std::string b, std::string c) {
  vs v{a, b, c};
  run_.dispatchScriptCommand("MISSINGOPTIONEVENT", &v);
}

int RunEventHandlers::onErrorBox(std::string) { return 0; }

void RunEventHandlers::onPrintInfo(std::string text) {
  vs v{text};
  run_.dispatchScriptCommand("PRINTINFOEVENT", &v);
}

void RunEventHandlers::onTestOver() {
  vs v;
  run_.dispatchScriptCommand("TESTOVEREVENT", &v);
}

int RunEventHandlers::onDecision(std::string question) {
  vs v{question};
  return run_.dispatchScriptCommand("DECISIONEVENT", &v);
}

int RunEventHandlers::onDecision3Buttons(std::string question, std::string first, std::string second,
                                         std::string third) {
  vs v{question, first, second, third};
  return run_.dispatchScriptCommand("DECISIONEVENT3BTN", &v);
}

void RunEventHandlers::onSetCurrentProgress(int position, std::string text) {
  vs v{std::to_string(position), text};
  run_.dispatchScriptCommand("SETCURRENTPROGRESSEVENT", &v);
}

void RunEventHandlers::onSetProgress(int position, std::string text) {
  vs v{std::to_string(position), text};
  run_.dispatchScriptCommand("SETPROGRESSEVENT", &v);
}

int RunEventHandlers::onImeiCompareFailure(std::string phoneImei, std::string scannedImei, std::string text) {
  vs v{phoneImei, scannedImei, text};
  return run_.dispatchScriptCommand("IMEICOMPAREFAILSUREEVENT", &v);
}

void RunEventHandlers::onInput(std::string prompt, std::string* answer) {
  vs v{prompt, answer ? *answer : std::string()};
  run_.dispatchScriptCommand("INPUTEVENT", &v);
  if (answer && v.size() > 1) *answer = v[1];
}

void RunEventHandlers::onInputPassword(std::string prompt, std::string* answer) {
  vs v{prompt, answer ? *answer : std::string()};
  run_.dispatchScriptCommand("INPUTPASSWORDEVENT", &v);
  // The module compares the scrambled form with its stored password.
  if (answer && v.size() > 1) *answer = ScrambleLockPassword(v[1]);
}

void RunEventHandlers::onAutoCouplingProgress(int position, std::string text, int level) {
  vs v{std::to_string(position), text, std::to_string(level)};
  run_.dispatchScriptCommand("SETAUTOCOUPLINGPROGRESSEVENT", &v);
}

void RunEventHandlers::onBitmap(std::string a, std::string b) {
  vs v{a, b};
  run_.dispatchScriptCommand("BITMAPEVENT", &v);
}

void RunEventHandlers::onBitmap2(std::string a, std::string b, std::string c) {
  vs v{a, b, c};
  run_.dispatchScriptCommand("BITMAP2EVENT", &v);
}

void RunEventHandlers::onBitmap3(std::string phonePicture, std::string couplerPicture, std::string model,
                                 std::string instruction) {
  auto blankWhenEmpty = [](const std::string& text) { return text.empty() ? std::string(" ") : text; };
  std::string first = phonePicture;
  if (first.empty()) first = run_.state.currentPhonePicture;
  vs v{blankWhenEmpty(first), blankWhenEmpty(couplerPicture), blankWhenEmpty(model), blankWhenEmpty(instruction)};
  run_.dispatchScriptCommand("BITMAP3EVENT", &v);
}

void RunEventHandlers::onSetPhoneDut(std::string phone, std::string picture) {
  vs v{phone, picture};
  run_.dispatchScriptCommand("SETPHONEDUTEVENT", &v);
}

void RunEventHandlers::onSetPhoneImei(std::string identity) {
  vs v{identity};
  run_.dispatchScriptCommand("SETPHONEIMEIEVENT", &v);
}

void RunEventHandlers::onGetMsParam(std::string file, std::string model, std::string key, std::string* answer,
                                    std::string extra) {
  vs v{file, model, key, answer ? *answer : std::string(), extra};
  run_.dispatchScriptCommand("GETMSPARAMEVENT", &v);
  if (answer && v.size() > 3) *answer = v[3];
}

void RunEventHandlers::onGetPhone(std::string file, std::string* answer) {
  vs v{file, answer ? *answer : std::string()};
  run_.dispatchScriptCommand("GETPHONEEVENT", &v);
  if (answer && v.size() > 1) *answer = v[1];
}

void RunEventHandlers::onGetCdmaParameter(std::string* a, std::string* b, std::string* c, std::string* d,
                                          std::string* e) {
  vs v;
  run_.dispatchScriptCommand("GETCDMAPARAMETEREVENT", &v);
  std::string* out[] = {a, b, c, d, e};
  for (size_t i = 0; i < 5 && i < v.size(); ++i)
    if (out[i] != nullptr) *out[i] = v[i];
}

void RunEventHandlers::onSetConfigCoupler(std::string text) {
  vs v{text};
  run_.dispatchScriptCommand("SETCONFIGCOUPLEREVENT", &v);
}

void RunEventHandlers::onSetChannel(std::string path) {
  vs v{path};
  run_.dispatchScriptCommand("SETCHANNELEVENT", &v);
}

void RunEventHandlers::onSetChannelScanProgress(int position) {
  vs v{std::to_string(position)};
  run_.dispatchScriptCommand("SETCHANNELSCANPROGRESSEVENT", &v);
}

void RunEventHandlers::onSetRebootProgress(int position) {
  vs v{std::to_string(position)};
  run_.dispatchScriptCommand("SETREBOOTPROGRESSEVENT", &v);
}

void RunEventHandlers::onQueryShieldBox(std::string command, std::string expected, std::string prompt,
                                        std::string extra) {
  try {
    run_.QueryShieldBox(command, expected, prompt, extra);
  } catch (...) {
    LOG4CXX_ERROR(eventLogger(), "Error in query2SBC733EventHandle");
  }
}

void RunEventHandlers::onSendShieldBox(std::string command) {
  try {
    run_.SendToShieldBox(command);
  } catch (...) {
    LOG4CXX_ERROR(eventLogger(), "Error in send2SBC733EventHandle");
  }
}
