// The coupling host: the main program's side of an automatic coupling run around one coupler
// operation. A product plug-in (the T610's unless a test names another, with its product name and
// model table) and the TCP transport are staged in a program folder and loaded
// through ModHub, the simulated test set sits behind the transport, a fake clock advances with
// every wait. A test writes the set-up words and flags, clears couplingText, calls the operation
// through the technology interface, and reads couplingText, the run data and the events back; the
// technician's answers (CONTINUE, decisions, list-box entries, CDMA parameters) come from queues.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "RunHooks.h"
#include "TechnologyInterfaces.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/support/programstage.h"
#include "tests/support/tempdir.h"
#include "tests/support/waitscale.h"

namespace couplinghost {

// The events the host answers or records.
#define COUPLING_HOST_EVENTS(X)              \
  X(SENDRESULTEVENT, onResult)               \
  X(CONTINUEEVENT, onContinue)               \
  X(DECISIONEVENT, onDecision)               \
  X(LISTBOXENTRYEVENT, onListBox)            \
  X(GETCDMAPARAMETEREVENT, onCdmaParameters) \
  X(SETAUTOCOUPLINGPROGRESSEVENT, onAutoCpl) \
  X(SETCURRENTPROGRESSEVENT, onProgress)     \
  X(PRINTINFOEVENT, onPrintInfo)             \
  X(CLEANINFOEVENT, onClean)                 \
  X(MISSINGOPTIONEVENT, onMissingOption)     \
  X(TESTOVEREVENT, onTestOver)               \
  X(query2SBC733Event, onQuery733)

using vs = std::vector<std::string>;

// The run's clock and sleeper: every wait advances the clock at once.
struct HostClock {
  static inline int64_t now = 0;
  static inline std::vector<int> sleeps;
  static inline bool stopPressed = false;
  static int64_t read() { return now; }
  static void sleep(int ms) {
    sleeps.push_back(ms);
    now += ms;
  }
  static bool stopQuery() { return stopPressed; }
};

class CouplingHost : public ::testing::Test {
 protected:
  // transport "USB/RS232": the simulated test set sits on a pseudo-terminal behind the serial line.
  // answers: rules the test set holds from the start, before the run's option check reads it.
  explicit CouplingHost(std::vector<std::filesystem::path> plugins = {MT610_PLUGIN},
                        const std::string& productName = "T610", const std::string& table = "T610",
                        const std::string& transport = "TCP",
                        const std::vector<std::pair<std::string, std::string>>& answers = {})
      : set(table) {
    for (const auto& [pattern, answer] : answers) set.setAnswer(pattern, answer);
    if (transport == "USB/RS232") {
#ifdef USBLINK_PLUGIN
      pty = std::make_unique<sim::PtyDevice>(set);
      platform::serial::setComDevice(kSerialCom, pty->path());
      testsupport::stageProgramFolder(
          dir, plugins, {USBLINK_PLUGIN},
          testsupport::transportsSettingsXml({{"USB/RS232",
                                               "0.1",
                                               {{"BAUDRATE", "int", "57600"},
                                                {"COM_PORT", "int", std::to_string(kSerialCom)},
                                                {"HANDSHAKE", "int", "0"},
                                                {"TIME", "int", "1000"}}}}));
#endif
    } else {
      testsupport::stageProgramFolder(
          dir, plugins, {TCPLINK_PLUGIN},
          testsupport::transportsSettingsXml({testsupport::loopbackTcpSettings(server.port())}));
    }
    HostClock::sleeps.clear();
    HostClock::stopPressed = false;
    runhooks::setClock(&HostClock::read);
    runhooks::setSleeper(&HostClock::sleep);
    runhooks::setStopQuery(&HostClock::stopQuery);
    hub = std::make_unique<ModHub>();
    product = hub->getProductReference(productName);
    if (product == nullptr || !product->selectTransport(transport)) return;
    common = reference<CommonTechnology>("COMMON");
    gsm = reference<GSMTechnology>("GSM");
    wcdma = reference<WCDMATechnology>("WCDMA");
    cdma = reference<CDMATechnology>("CDMA");
    tdscdma = reference<TDSCDMATechnology>("TDSCDMA");
#define COUPLING_HOST_HOOK(ev, fn) common->hook_##ev(this, &CouplingHost::fn);
    COUPLING_HOST_EVENTS(COUPLING_HOST_HOOK)
#undef COUPLING_HOST_HOOK
    common->runStartTicks = HostClock::now;
    // The run starts with the option check, as a station's run does.
    common->svCheckOption();
  }
  ~CouplingHost() override {
    if (common != nullptr) {
#define COUPLING_HOST_UNHOOK(ev, fn) common->unhook_##ev(this, &CouplingHost::fn);
      COUPLING_HOST_EVENTS(COUPLING_HOST_UNHOOK)
#undef COUPLING_HOST_UNHOOK
      common->disconnectTransport();
    }
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
    runhooks::setStopQuery(nullptr);
    if (pty) platform::serial::setComDevice(kSerialCom, "");
  }
  void SetUp() override {
    ASSERT_NE(product, nullptr);
    ASSERT_NE(common, nullptr);
  }

  // What the main program does before a coupler operation: the set-up words, the automatic
  // coupling under way, an empty couplingText.
  void prepare(const std::string& setupText) {
    common->couplingSetupText = setupText;
    common->autoCouplingActive = 1;
    common->couplingText.clear();
    events.clear();
    set.clearCommands();
  }

  // The GSM and WCDMA channels and the phone's readings that the coupler position finders use: E-GSM,
  // GSM 850 and 1900 channels, WCDMA band 1, RX level 45, quality 0, a measured 31.5.
  void useFinderChannels() {
    common->EGsm900LowChannel = 1, common->EGsm900MidChannel = 62, common->EGsm900HighChannel = 124;
    common->EGsm900BcchChannel = 20;
    common->Gsm850LowChannel = 128, common->Gsm850MidChannel = 190, common->Gsm850HighChannel = 251;
    common->Gsm850BcchChannel = 190;
    common->Gsm1900LowChannel = 512, common->Gsm1900MidChannel = 661, common->Gsm1900HighChannel = 810;
    common->Gsm1900BcchChannel = 661;
    common->WcdmaUlMidChannel[1] = 9750, common->WcdmaDlMidChannel[1] = 10700;
    common->WcdmaUlHighChannel[1] = 9888, common->WcdmaDlHighChannel[1] = 10838;
    common->WCDMA_Band = 1;
    set.setAnswer(":CALL:MSINFo:RXLevel?", "45");
    set.setAnswer(":CALL:MSINFo:RXQual?", "0");
    set.setAnswer(":CALC:MAV?", "31.5");
  }
  // The position in the events of the first one equal to event, or -1.
  long at(const std::string& event) const {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<long>(it - events.begin());
  }

  // ---- Recorded events and queued answers ----
  vs events;                        // "RESULT|..", "CONTINUE|..", "DECISION|..", "LISTBOX|prompt|choices", ..
  std::deque<int> decisions;        // answers of the decision boxes, then 0 (no box shown)
  std::deque<std::string> entries;  // answers of the list boxes, then ""
  std::deque<std::array<std::string, 5>> cdmaParameters;  // carriers, calculation, max TX, sensitivity, settings
  std::function<void(const std::string&)> onContinueBox;  // what the technician does at a CONTINUE box

  vs eventsOf(const std::string& kind) const {
    vs out;
    for (const std::string& e : events)
      if (e.rfind(kind + "|", 0) == 0) out.push_back(e.substr(kind.size() + 1));
    return out;
  }
  bool sawEvent(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  // The lines in this order among those the test set received (others may come between).
  ::testing::AssertionResult sentInOrder(const vs& lines) const {
    const vs commands = set.commands();
    auto at = commands.begin();
    for (const std::string& line : lines) {
      at = std::find(at, commands.end(), line);
      if (at == commands.end()) {
        auto failure = ::testing::AssertionFailure() << "\"" << line << "\" not sent in order; sent:";
        for (const std::string& c : commands) failure << "\n  " << c;
        return failure;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  size_t sentCount(const std::string& line) const {
    const vs commands = set.commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), line));
  }
  size_t sentCountStarting(const std::string& prefix) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // A data file of the station (carrier.ini, mobilesettings.ini ...), scrambled line by line as the
  // station keeps it.
  void writeDataFile(const std::string& relativePath, const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write(relativePath, text);
  }
  // A file the module wrote in the program folder, or "" when it is missing.
  std::string programFile(const std::string& name) const {
    const auto path = dir.path() / name;
    return std::filesystem::exists(path) ? testsupport::readFile(path) : std::string();
  }

  static constexpr int kSerialCom = 33;
  sim::TestSet set;
  sim::TcpServer server{set};
  std::unique_ptr<sim::PtyDevice> pty;
  testsupport::WaitScaleScope linkWaits{testsupport::kStationWaitScale};
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  std::unique_ptr<ModHub> hub;
  ProductModule* product = nullptr;
  CommonTechnology* common = nullptr;
  GSMTechnology* gsm = nullptr;
  WCDMATechnology* wcdma = nullptr;
  CDMATechnology* cdma = nullptr;
  TDSCDMATechnology* tdscdma = nullptr;

 private:
  template <class T>
  T* reference(const char* technology) {
    if (!product->selectTechnology(technology)) return nullptr;
    return static_cast<T*>(product->getModuleReference());
  }
  void onResult(std::string line) { events.push_back("RESULT|" + line); }
  void onContinue(std::string text) {
    events.push_back("CONTINUE|" + text);
    if (onContinueBox) onContinueBox(text);
  }
  int onDecision(std::string text) {
    events.push_back("DECISION|" + text);
    if (decisions.empty()) return 0;
    const int answer = decisions.front();
    decisions.pop_front();
    return answer;
  }
  void onListBox(std::string prompt, std::string choices, std::string* answer) {
    events.push_back("LISTBOX|" + prompt + "|" + choices);
    if (entries.empty()) return;
    *answer = entries.front();
    entries.pop_front();
  }
  void onCdmaParameters(std::string* a, std::string* b, std::string* c, std::string* d, std::string* e) {
    events.push_back("CDMAPARAMETERS");
    if (cdmaParameters.empty()) return;
    const std::array<std::string, 5> p = cdmaParameters.front();
    cdmaParameters.pop_front();
    *a = p[0], *b = p[1], *c = p[2], *d = p[3], *e = p[4];
  }
  void onAutoCpl(int stage, std::string caption, int overall) {
    events.push_back("AUTOCPL|" + std::to_string(stage) + "|" + caption + "|" + std::to_string(overall));
  }
  void onProgress(int position, std::string text) {
    events.push_back("PROGRESS|" + std::to_string(position) + "|" + text);
  }
  void onPrintInfo(std::string text) { events.push_back("PRINTINFO|" + text); }
  void onClean() { events.push_back("CLEAN"); }
  void onMissingOption(std::string, std::string, std::string text) { events.push_back("MISSINGOPTION|" + text); }
  void onTestOver() { events.push_back("TESTOVER"); }
  void onQuery733(std::string query, std::string expected, std::string shield, std::string plain) {
    events.push_back("QUERY733|" + query + "|" + expected + "|" + shield + "|" + plain);
  }
};

}  // namespace couplinghost

#undef COUPLING_HOST_EVENTS
