/*
 * Turns the events a module raises into one flat list of strings, so that a test can compare their
 * order across different kinds of event. hookAll registers the handlers with the address of the
 * log, and each handler appends a line with its own leading word. Handlers that must answer also
 * hand back a field, which the test has to set before the event is raised. Because the module
 * keeps that address, the log must be unhooked before it is destroyed, which HookedEventLog ties
 * to its own lifetime.
 */
#pragma once
// The main program's side of the events in driver tests: records every event it is hooked to as one
// text ("RESULT No Limit File,,,,,FAIL", "OVER", ...) and answers the asking events from fields the
// test sets.
#include <string>
#include <vector>

#include "CommonTechnology.h"

namespace drivertest {

struct EventLog {
  // Grows until the test clears it. A test with several cases has to empty it between them, or
  // lines of earlier cases are matched too.
  std::vector<std::string> events;
  std::string inputAnswer;    // INPUTEVENT writes it into the answer slot
  int imeiCompareAnswer = 0;  // IMEICOMPAREFAILSUREEVENT
  int errorBoxAnswer = 0;     // errorBoxEvent

  void onResult(std::string line) { events.push_back("RESULT " + line); }
  void onContinue(std::string text) { events.push_back("CONTINUE " + text); }
  void onProgress(int p, std::string t) { events.push_back("PROGRESS " + std::to_string(p) + " " + t); }
  void onCurrent(int p, std::string t) { events.push_back("CURRENT " + std::to_string(p) + " " + t); }
  void onAutoCoupling(int p, std::string t, int level) {
    events.push_back("AUTOCPL " + std::to_string(p) + " " + t + " " + std::to_string(level));
  }
  void onClean() { events.push_back("CLEAN"); }
  void onOver() { events.push_back("OVER"); }
  void onChannel(std::string path) { events.push_back("CHANNEL " + path); }
  int onErrorBox(std::string text) {
    events.push_back("ERRORBOX " + text);
    return errorBoxAnswer;
  }
  // The parts are joined with bars, so "a", "b" and "c" become "MISSINGOPTION a|b|c" and an empty
  // part still shows.
  void onMissingOption(std::string a, std::string b, std::string c) {
    events.push_back("MISSINGOPTION " + a + "|" + b + "|" + c);
  }
  // The slot is overwritten even when inputAnswer was not set, which leaves the caller with an
  // empty text. answer must not be null.
  void onInput(std::string prompt, std::string* answer) {
    events.push_back("INPUT " + prompt);
    *answer = inputAnswer;
  }
  int onImeiCompare(std::string phone, std::string scanned, std::string text) {
    events.push_back("IMEICOMPARE " + phone + "|" + scanned + "|" + text);
    return imeiCompareAnswer;
  }
  void onPhoneImei(std::string imei) { events.push_back("PHONEIMEI " + imei); }

  // Events whose text starts with prefix.
  std::vector<std::string> withPrefix(const std::string& prefix) const {
    // rfind with position 0 tests the start of the text only. Order and duplicates are kept, and
    // an empty prefix returns the whole list.
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }

  // Call it once per module: a second call adds a second set of handlers, and each event would
  // then be recorded twice.
  void hookAll(CommonTechnology& ct) {
    ct.hook_SENDRESULTEVENT(this, &EventLog::onResult);
    ct.hook_CONTINUEEVENT(this, &EventLog::onContinue);
    ct.hook_SETPROGRESSEVENT(this, &EventLog::onProgress);
    ct.hook_SETCURRENTPROGRESSEVENT(this, &EventLog::onCurrent);
    ct.hook_SETAUTOCOUPLINGPROGRESSEVENT(this, &EventLog::onAutoCoupling);
    ct.hook_CLEANINFOEVENT(this, &EventLog::onClean);
    ct.hook_TESTOVEREVENT(this, &EventLog::onOver);
    ct.hook_SETCHANNELEVENT(this, &EventLog::onChannel);
    ct.hook_errorBoxEvent(this, &EventLog::onErrorBox);
    ct.hook_MISSINGOPTIONEVENT(this, &EventLog::onMissingOption);
    ct.hook_INPUTEVENT(this, &EventLog::onInput);
    ct.hook_IMEICOMPAREFAILSUREEVENT(this, &EventLog::onImeiCompare);
    ct.hook_SETPHONEIMEIEVENT(this, &EventLog::onPhoneImei);
  }
  // Has to mirror hookAll line by line. An event hooked there but left out here would keep calling
  // a log that no longer exists.
  void unhookAll(CommonTechnology& ct) {
    ct.unhook_SENDRESULTEVENT(this, &EventLog::onResult);
    ct.unhook_CONTINUEEVENT(this, &EventLog::onContinue);
    ct.unhook_SETPROGRESSEVENT(this, &EventLog::onProgress);
    ct.unhook_SETCURRENTPROGRESSEVENT(this, &EventLog::onCurrent);
    ct.unhook_SETAUTOCOUPLINGPROGRESSEVENT(this, &EventLog::onAutoCoupling);
    ct.unhook_CLEANINFOEVENT(this, &EventLog::onClean);
    ct.unhook_TESTOVEREVENT(this, &EventLog::onOver);
    ct.unhook_SETCHANNELEVENT(this, &EventLog::onChannel);
    ct.unhook_errorBoxEvent(this, &EventLog::onErrorBox);
    ct.unhook_MISSINGOPTIONEVENT(this, &EventLog::onMissingOption);
    ct.unhook_INPUTEVENT(this, &EventLog::onInput);
    ct.unhook_IMEICOMPAREFAILSUREEVENT(this, &EventLog::onImeiCompare);
    ct.unhook_SETPHONEIMEIEVENT(this, &EventLog::onPhoneImei);
  }
};

// An EventLog hooked to all of a module's events for its own lifetime.
struct HookedEventLog : EventLog {
  CommonTechnology& module;
  explicit HookedEventLog(CommonTechnology& ct) : module(ct) { hookAll(module); }
  // The destructor body runs before the base's event list is destroyed, so no handler can reach a
  // dead list. The module must outlive this object.
  ~HookedEventLog() { unhookAll(module); }
  // Hooking happens only in the constructor above, so a copy would record nothing by itself.
  HookedEventLog(const HookedEventLog&) = delete;
  HookedEventLog& operator=(const HookedEventLog&) = delete;
};

}  // namespace drivertest
