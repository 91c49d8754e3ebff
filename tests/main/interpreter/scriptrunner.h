#pragma once
// A small runner that executes a print program in a temporary program folder with a recording
// host and returns what it wrote.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "basicinterpreter.h"
#include "recordinghost.h"
#include "rundatasource.h"
#include "tests/support/tempdir.h"

namespace interptest {

// A program text on one line (test names): line ends shown as " | ".
std::string oneLine(const std::string& text);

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
