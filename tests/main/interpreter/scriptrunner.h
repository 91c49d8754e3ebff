#pragma once
// A recording host and a small runner that executes a print program in a temporary program
// folder and returns what it wrote.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "basicinterpreter.h"
#include "interpreterhost.h"
#include "rundatasource.h"
#include "tests/support/tempdir.h"

namespace interptest {

// A program text on one line (test names): line ends shown as " | ".
std::string oneLine(const std::string& text);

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
  int coupling = 0;
  std::vector<InterpreterHost::HtmlExport> htmlExports;
  std::vector<std::pair<std::string, std::string>> settings;
  bool listOk = false;
  int listIndex = 0;
  std::string listEntry;
  std::vector<std::string> listEntries;
  std::optional<std::string> phoneDatabase;

  void showErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
  void showStopBox(const std::string& text) override { calls.push_back("stopbox|" + text); }
  void pumpMessages() override;
  int takePendingEvent() override {
    int v = pendingEvent;
    pendingEvent = 0;
    return v;
  }
  void sleepMs(uint32_t ms) override { sleptMs += ms; }
  std::optional<std::string> inputDialog(const std::string& prompt, bool password) override;
  void showDecision(const std::string& q, const std::string& a, const std::string& b, bool info) override;
  void showPicture(const std::string& p, const std::string& t) override { calls.push_back("picture|" + p + "|" + t); }
  bool showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                   std::string& entry) override;
  bool showImeiCompare(const std::string& a, const std::string& b, const std::string& c) override {
    calls.push_back("imei|" + a + "|" + b + "|" + c);
    return true;
  }
  void showInfoScreen(const std::string& t) override { calls.push_back("info|" + t); }
  void closeInfoScreen() override { calls.push_back("closeinfo"); }
  void printTextFile(const std::string& f, const std::string& n) override { calls.push_back("print|" + f + "|" + n); }
  void clearResultList() override { calls.push_back("clearresults"); }
  void resetFailCounter() override { calls.push_back("resetfail"); }
  void addResult(const std::array<std::string, 6>& fields) override { results.push_back(fields); }
  void setResultText(const std::string& t) override { calls.push_back("total|" + t); }
  void setStepProgress(int p, int m) override { calls.push_back("step|" + std::to_string(p) + "|" + std::to_string(m)); }
  void resetStepProgress() override { calls.push_back("stepreset"); }
  void setStepProgressText(const std::string& t) override { calls.push_back("steptext|" + t); }
  void setCompleteProgress(int p, int m) override {
    calls.push_back("complete|" + std::to_string(p) + "|" + std::to_string(m));
  }
  void setCompleteProgressText(const std::string& t) override { calls.push_back("completetext|" + t); }
  void setCurrentImei(const std::string& t) override { calls.push_back("imeitext|" + t); }
  void setPhoneInfoText(const std::string& t) override { calls.push_back("phoneinfo|" + t); }
  void setPhonePicture(const std::string& p) override { calls.push_back("phonepicture|" + p); }
  void setStopwatchName(const std::string& t) override { calls.push_back("storage|" + t); }
  void setFailureCodes(const std::string& t) override { calls.push_back("failurecodes|" + t); }
  void showFailureCodes(const std::string& t) override { calls.push_back("showfailurecodes|" + t); }
  int couplingMode() override { return coupling; }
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

// A program folder with a Data folder; programs are written below Data and run from there.
class ScriptRunner {
 public:
  ScriptRunner();
  ~ScriptRunner();
  RecordingHost host;
  testsupport::TempDir dir;
  // Writes Data\Utils\<name> and runs it; returns RunBasicProgram's result.
  int run(const std::string& program, const std::string& name = "test.rbs");
  int runFile(const std::string& name);
  void write(const std::string& relative, const std::string& content);
  std::string read(const std::string& relative) const;
  // Runs a program that opens out.txt, and returns the file's text with "\r\n" turned into "\n".
  std::string output(const std::string& body);
  BasicInterpreter& interpreter() { return *interp_; }
  // Runs later programs with this run data for the predefined variables.
  void useRunData(RunDataSource* data) { interp_ = std::make_unique<BasicInterpreter>(host, data); }

 private:
  std::unique_ptr<BasicInterpreter> interp_;
  std::string savedCwd_;
};

}  // namespace interptest
