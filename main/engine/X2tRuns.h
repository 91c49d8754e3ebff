#pragma once
#include <string>

#include "ScopeBits.h"
#include "ScriptParser.h"

class RunController;
class CommonTechnology;

// The station loops of an X2T test-selection file: each asks for the identity of the phone under
// test, selects its step script from the file, runs that script completely (read pass, run pass,
// report) and asks for the next phone, until the technician cancels the prompt or the run is
// stopped. They run inside the run start (RunController::OnRunTestScript), which connects the
// product before and ends the run after them.
class X2tRuns {
 public:
  explicit X2tRuns(RunController& run);

  // Chooses the run by the first argument of the file's first line ("MEID2TEST", "TAC2TEST",
  // "TECH2TEST", "HEALTH2TEST", tried in this order as prefixes) and runs it; anything else runs
  // nothing.
  void RunX2TFile(const std::string& path, const ScriptStepMap& table);

  void RunMeid2Test(const std::string& path, ScriptStepMap table);
  void RunTac2Test(const std::string& path, ScriptStepMap table);
  // TECH2TEST and HEALTH2TEST (the run start sets the health-test mode for the latter).
  void RunTech2Test(const std::string& path, ScriptStepMap table);

  // The script of the first entry whose number is a prefix of the number (or the whole number),
  // in file order; "" when none matches. Words beginning with "-" are never entries.
  static std::string FindX2TScriptByNumber(const ScriptStepMap& table, const std::string& number);
  // The same for MEID2TEST entries (number, group, subgroup, script); a match also sets the
  // phone's group text to "group subgroup".
  std::string FindX2TScriptByMeid(const ScriptStepMap& table, const std::string& number);
  // The script of the entry whose systems text is the phone's systems within the file's test
  // scope; "" with the systems text in systems when no entry has it; or one of the refusals
  // "No device is Connected", "T790 is not Connected", "2G/3G is not Connected", "Coupling losses
  // not available", "Wrong Subgroup".
  std::string FindX2TScriptByScope(const ScriptStepMap& table, ScopeBits phone, std::string* systems);
  // result 1 for a number of digits only that begins with "0" and has 14 to 16 digits, or whose
  // value lies within lower..upper; -1 for an empty text; unchanged otherwise, with the message
  // "Invalid Input!".
  void ValidateNumberInput(const std::string& text, long long lower, long long upper, int* result);

  // Whether a phone got its report in this run, and the run's failure count right after the last
  // such report: a phone that a Stop ended before its script's first step gets none.
  bool phoneReported() const { return phoneReported_; }
  int reportedFailCount() const { return reportedFailCount_; }

 private:
  // The identity prompt of TAC2TEST and TECH2TEST, asked until the answer is valid or empty: a
  // valid IMEI is left in the phone identity and remembered for the last-value button; Ended when
  // the prompt was cancelled or the run stopped (the preloaded technology is then cleared).
  // checkedBounds takes 9999999999999..999999999999999 and says so after an invalid answer;
  // otherwise 0..999999999999999.
  enum class Answer { Valid, Empty, Ended };
  Answer askImei(bool checkedBounds);
  // Reports whether the prompt ended the loop; clears the preloaded technology when it did.
  bool promptEnded(bool answered);
  // One phone: run display and preparation, read and run pass of the script, report.
  void runPhone(const char* kindWord, const std::string& script);
  void showNoEntry(const char* secondLine);

  RunController& run_;
  CommonTechnology& common_;
  // The last valid IMEI, offered through the prompt's last-value button.
  std::string lastImei_;
  bool phoneReported_ = false;
  int reportedFailCount_ = 0;
};
