#pragma once
// A recording interpreter host: every call is recorded, dialogs answer from the fields set
// before the run, the neutral answers elsewhere (no wizard open, nothing chosen, no user break).
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interpreterhost.h"

namespace interptest {

class RecordingHost : public InterpreterHost {
 public:
  std::vector<std::string> errorBoxes;
  std::vector<std::string> calls;  // every other host call, as "name|arg|arg"
  std::vector<std::array<std::string, 6>> results;
  std::deque<std::optional<std::string>> inputAnswers;
  std::vector<std::pair<std::string, bool>> inputPrompts;
  std::deque<int> decisionAnswers;  // answer the next decision box sets as pending event
  int pendingEvent = 0;
  int pumps = 0;
  int stopAfterPumps = -1;  // sets g_scriptRunState to 3 at that pump (the operator's Stop)
  uint64_t sleptMs = 0;
  uint64_t waitedMs = 0;
  int coupling = 0;
  std::vector<InterpreterHost::HtmlExport> htmlExports;
  std::vector<std::pair<std::string, std::string>> settings;
  bool listOk = false;
  int listIndex = 0;
  std::string listEntry;
  std::vector<std::string> listEntries;
  std::optional<std::string> phoneDatabase;

  void showErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
  // No box of its own: the interpreter's error box tells of an unwritten file.
  bool showUnwrittenFile(const std::string&, int) override { return false; }
  void clearUserBreak() override {}
  bool userBreakSet() override { return false; }
  void resetTestSetBeforeProgram() override { calls.push_back("reset"); }
  void pumpMessages() override;
  int takePendingEvent() override {
    int v = pendingEvent;
    pendingEvent = 0;
    return v;
  }
  void sleepMs(uint32_t ms) override { sleptMs += ms; }
  // The one wait pumps the window while it lasts and ends on the operator's Stop.
  bool waitMs(uint32_t ms) override {
    waitedMs += ms;
    pumpMessages();
    return g_scriptRunState == 1;
  }
  std::optional<std::string> inputDialog(const std::string& prompt, bool password) override;
  void showDecision(const std::string& q, const std::string& a, const std::string& b, bool info) override;
  void showPicture(const std::string& p, const std::string& t) override { calls.push_back("picture|" + p + "|" + t); }
  bool showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                   std::string& entry) override;
  bool showImeiCompare(const std::string& a, const std::string& b, const std::string& c) override {
    calls.push_back("imei|" + a + "|" + b + "|" + c);
    return true;
  }
  // Nothing chosen: SEARCHPATH$ gives its folder back.
  std::string chooseFolder(const std::string& f) override {
    calls.push_back("folder|" + f);
    return std::string();
  }
  void showInfoScreen(const std::string& t) override { calls.push_back("info|" + t); }
  void closeInfoScreen() override { calls.push_back("closeinfo"); }
  void printTextFile(const std::string& f, const std::string& n) override { calls.push_back("print|" + f + "|" + n); }
  void clearResultList() override { calls.push_back("clearresults"); }
  void resetFailCounter() override { calls.push_back("resetfail"); }
  void clearResultText() override { calls.push_back("cleartotal"); }
  void addResult(const std::array<std::string, 6>& fields) override { results.push_back(fields); }
  void setResultText(const std::string& t) override { calls.push_back("total|" + t); }
  void setStepProgress(int p, int m) override {
    calls.push_back("step|" + std::to_string(p) + "|" + std::to_string(m));
  }
  void resetStepProgress() override { calls.push_back("stepreset"); }
  void setStepProgressText(const std::string& t) override { calls.push_back("steptext|" + t); }
  void setCompleteProgress(int p, int m) override {
    calls.push_back("complete|" + std::to_string(p) + "|" + std::to_string(m));
  }
  void resetCompleteProgress() override { calls.push_back("completereset"); }
  void setCompleteProgressText(const std::string& t) override { calls.push_back("completetext|" + t); }
  void setCurrentImei(const std::string& t) override { calls.push_back("imeitext|" + t); }
  void setPhoneInfoText(const std::string& t) override { calls.push_back("phoneinfo|" + t); }
  void setPhonePicture(const std::string& p) override { calls.push_back("phonepicture|" + p); }
  void setStopwatchName(const std::string& t) override { calls.push_back("storage|" + t); }
  void setFailureCodes(const std::string& t) override { calls.push_back("failurecodes|" + t); }
  void showFailureCodes(const std::string& t) override { calls.push_back("showfailurecodes|" + t); }
  std::string runSelection() override { return std::string(); }
  // No coupling wizard open: empty bands and texts, the second page's flag 1, no cable option.
  int couplingMode() override { return coupling; }
  std::string couplingPageBands(int) override { return std::string(); }
  int couplingSecondPageFlag() override { return 1; }
  std::string modelEditorSelectedBands() override { return std::string(); }
  int couplingCableOption() override { return 0; }
  std::array<double, 12> couplingCdmaValues() override { return {}; }
  std::string couplingPageFieldText() override { return std::string(); }
  void setAutoCouplingProgress(int current, const std::string& t, int total) override {
    calls.push_back("autocplprogress|" + std::to_string(current) + "|" + t + "|" + std::to_string(total));
  }
  std::string specialUserEntry(const std::string&, const std::string&, const std::string& defaultValue) override {
    return defaultValue;
  }
  void setAutoCouplingData(int mode, const std::string& t) override {
    calls.push_back("autocpl|" + std::to_string(mode) + "|" + t);
  }
  std::string deviceSetting(const std::string& key) override;
  void generateHtmlExport(const HtmlExport& r) override { htmlExports.push_back(r); }
  std::optional<std::string> readPhoneDatabase(const std::string& name) override {
    calls.push_back("phonedb|" + name);
    return phoneDatabase;
  }
};

}  // namespace interptest
