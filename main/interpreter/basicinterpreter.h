#pragma once
#include <cstdint>
#include <memory>
#include <string>

class InterpreterHost;
class RunDataSource;

// The run flag of the print program, shared with the rest of the main program:
// 0 preparation pass, 1 running, 2 error raised and not taken up, 3 stop, 4 nothing run yet.
extern unsigned char g_scriptRunState;

// 0 while the print program's predefined values are still handed over; set by the line that
// names EndVariablesInit. The end-of-run step clears it before every print run.
extern unsigned char variablesInitDone;

// The interpreter of the end-of-run print program. One program runs at a time; program lines,
// variables and declarations exist only during one RunBasicProgram call.
class BasicInterpreter {
 public:
  // runData may be null: the predefined variables then find nothing.
  explicit BasicInterpreter(InterpreterHost& host, RunDataSource* runData = nullptr);
  ~BasicInterpreter();
  BasicInterpreter(const BasicInterpreter&) = delete;
  BasicInterpreter& operator=(const BasicInterpreter&) = delete;

  // Runs the program whose name is relative to the program folder's "Data" folder. Returns the
  // error number that stands at the end (errors of loading and checking; 0 after a run, whose
  // errors are shown in their box). g_scriptRunState tells how the run ended.
  int RunBasicProgram(const std::string& programName);

  // Runs a program given by its full path (the same steps without the "Data" lookup).
  int runProgramFile(const std::string& programPath);

  // The folder used when the program folder has no "Data" entry.
  void setFallbackFolder(const std::string& folder);

  // Error number and statement id of the last error that was reported (kept after the run for
  // callers and tests; ERR and ERL inside the program follow the run's own rules).
  int lastReportedError() const;
  int32_t lastReportedStatementId() const;
  // Whether the Stop ended the last run while its output file was open: nothing of that output
  // took the file's name (a file stored there before is kept as it was).
  bool outputDroppedByStop() const;

  // Deepest SUB/FUNCTION nesting; a deeper call is run-time error 124.
  static constexpr int kMaxCallDepth = 200;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The message of an interpreter error number ("Unknown Errornumber" for one without a text).
const char* ScriptErrorText(int number);

// The message text of an instrument module's exception code ("Unknown Exception" when unknown).
std::string GetEngineErrorText(int code);
