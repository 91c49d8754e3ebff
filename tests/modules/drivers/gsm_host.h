#pragma once
// The main program's side of the GSM call, SMS and information routines in driver tests: records
// every event as one text ("RESULT|...", "QUERY733|...|...", "PROGRESS|3|...") and answers the
// decision box from a queue. stopAtProgress > 0 sets the module's stop flag at that progress event,
// as the Stop button does during a wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "MT610.h"
#include "ModHub.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "sim_rig.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace drivertest {

struct GsmHost {
  MT610& m;
  std::vector<std::string> events;
  std::deque<int> decisions;  // answers of DECISIONEVENT, then 0
  int stopAtProgress = 0;
  int progressCount = 0;

  explicit GsmHost(MT610& module) : m(module) {
#define GSM_HOST_EVENTS(X)                   \
  X(SENDRESULTEVENT, onResult)               \
  X(PRINTINFOEVENT, onPrintInfo)             \
  X(CLEANINFOEVENT, onClean)                 \
  X(CONTINUEEVENT, onContinue)               \
  X(DECISIONEVENT, onDecision)               \
  X(SETCURRENTPROGRESSEVENT, onProgress)     \
  X(SETAUTOCOUPLINGPROGRESSEVENT, onAutoCpl) \
  X(SETPHONEIMEIEVENT, onImei)               \
  X(query2SBC733Event, onQuery733)           \
  X(send2SBC733Event, onSend733)             \
  X(MISSINGOPTIONEVENT, onMissingOption)
#define GSM_HOST_HOOK(ev, fn) m.hook_##ev(this, &GsmHost::fn);
    GSM_HOST_EVENTS(GSM_HOST_HOOK)
#undef GSM_HOST_HOOK
  }
  ~GsmHost() {
#define GSM_HOST_UNHOOK(ev, fn) m.unhook_##ev(this, &GsmHost::fn);
    GSM_HOST_EVENTS(GSM_HOST_UNHOOK)
#undef GSM_HOST_UNHOOK
  }
  GsmHost(const GsmHost&) = delete;
  GsmHost& operator=(const GsmHost&) = delete;

  void onResult(std::string line) { events.push_back("RESULT|" + line); }
  void onPrintInfo(std::string text) { events.push_back("PRINTINFO|" + text); }
  void onClean() { events.push_back("CLEAN"); }
  void onContinue(std::string text) { events.push_back("CONTINUE|" + text); }
  int onDecision(std::string text) {
    events.push_back("DECISION|" + text);
    if (decisions.empty()) return 0;
    int answer = decisions.front();
    decisions.pop_front();
    return answer;
  }
  void onProgress(int position, std::string text) {
    events.push_back("PROGRESS|" + std::to_string(position) + "|" + text);
    if (position >= 0 && ++progressCount == stopAtProgress) m.stopFlag = true;
  }
  void onAutoCpl(int position, std::string text, int level) {
    events.push_back("AUTOCPL|" + std::to_string(position) + "|" + text + "|" + std::to_string(level));
  }
  void onImei(std::string imei) { events.push_back("PHONEIMEI|" + imei); }
  void onQuery733(std::string query, std::string expected, std::string shield, std::string plain) {
    events.push_back("QUERY733|" + query + "|" + expected + "|" + shield + "|" + plain);
  }
  void onSend733(std::string command) { events.push_back("SEND733|" + command); }
  void onMissingOption(std::string, std::string, std::string text) { events.push_back("MISSINGOPTION|" + text); }

  // Events whose text starts with prefix.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  // The events other than progress.
  std::vector<std::string> withoutProgress() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind("PROGRESS|", 0) != 0) out.push_back(e);
    return out;
  }
};

#undef GSM_HOST_EVENTS

// The simulator rig with a recording host, the GSM option on; the simulator's record of received
// lines starts empty.
struct GsmSimTest : SimRig {
  std::unique_ptr<GsmHost> host;

  GsmSimTest() {
    m.sv_option_gsm = 1;
    host = std::make_unique<GsmHost>(m);
    set.clearCommands();
  }
  ~GsmSimTest() override { host.reset(); }
};

}  // namespace drivertest
