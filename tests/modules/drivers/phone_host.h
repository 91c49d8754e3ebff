#pragma once
// A main-program stand-in for the phone-database and coupling tests: records every event the
// module raises (in order, as "EVENT|arg|arg") and answers from scripted values.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MT610.h"

namespace drivertest {

struct PhoneHost {
  std::vector<std::string> events;
  std::deque<int> decisions;                   // answers of DECISIONEVENT, then 0
  std::map<std::string, std::string> msParam;  // "file|[model]" -> answer of GETMSPARAMEVENT
  // Record text written to Data\CPL_DB\xxx.1 when GETMSPARAMEVENT finds a record ("file|[model]").
  std::map<std::string, std::vector<std::string>> records;
  std::map<std::string, std::string> phoneLists;  // file -> "~"-separated models (GETPHONEEVENT)
  std::string assignAnswer;
  std::string listAnswer;  // empty: keep the slot's text
  std::string password;
  std::string programFolder;  // where xxx.1 is written

  void onResult(std::string line) { events.push_back("RESULT|" + line); }
  void onContinue(std::string text) { events.push_back("CONTINUE|" + text); }
  int onDecision(std::string q) {
    events.push_back("DECISION|" + q);
    if (decisions.empty()) return 0;
    int a = decisions.front();
    decisions.pop_front();
    return a;
  }
  void onBitmap3(std::string a, std::string b, std::string c, std::string d) {
    events.push_back("BITMAP3|" + a + "|" + b + "|" + c + "|" + d);
  }
  void onPrintInfo(std::string text) { events.push_back("PRINTINFO|" + text); }
  void onCleanInfo() { events.push_back("CLEANINFO"); }
  void onPhoneDut(std::string a, std::string b) { events.push_back("PHONEDUT|" + a + "|" + b); }
  void onMsParam(std::string file, std::string model, std::string label, std::string* answer, std::string extra);
  void onGetPhone(std::string file, std::string* answer) {
    events.push_back("GETPHONE|" + file);
    *answer = phoneLists[file];
  }
  void onAssign(std::string imei, std::string labels, std::string models, std::string files, std::string* answer) {
    events.push_back("ASSIGN|" + imei + "|" + labels + "|" + models + "|" + files);
    *answer = assignAnswer;
  }
  void onListBox(std::string prompt, std::string choices, std::string* answer) {
    events.push_back("LISTBOX|" + prompt + "|" + choices + "|" + *answer);
    if (!listAnswer.empty()) *answer = listAnswer;
  }
  void onPassword(std::string prompt, std::string* answer) {
    events.push_back("PASSWORD|" + prompt);
    *answer = password;
  }
  void onSend733(std::string c) { events.push_back("SEND733|" + c); }
  void onQuery733(std::string a, std::string b, std::string c, std::string d) {
    events.push_back("QUERY733|" + a + "|" + b + "|" + c + "|" + d);
  }
  void onProgress(int p, std::string t) { events.push_back("PROGRESS|" + std::to_string(p) + "|" + t); }
  void onTestOver() { events.push_back("TESTOVER"); }

  void hook(CommonTechnology& m);
  void unhook(CommonTechnology& m);
  // Events whose text starts with prefix.
  std::vector<std::string> only(const std::string& prefix) const;
};

// A PhoneHost hooked to a module for its own lifetime; folder is where it writes xxx.1.
struct HookedPhoneHost : PhoneHost {
  CommonTechnology& module;
  explicit HookedPhoneHost(CommonTechnology& m, std::string folder = {}) : module(m) {
    programFolder = std::move(folder);
    hook(module);
  }
  ~HookedPhoneHost() { unhook(module); }
  HookedPhoneHost(const HookedPhoneHost&) = delete;
  HookedPhoneHost& operator=(const HookedPhoneHost&) = delete;
};

}  // namespace drivertest
