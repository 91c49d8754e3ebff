#include "scriptrunner.h"

#include <unistd.h>

#include "platform/fs/programfolder.h"
#include "tests/support/tempdir.h"

namespace interptest {

std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += " | ";
    else out += c;
  }
  return out;
}

ScriptRunner::ScriptRunner() {
  platform::setProgramFolder(dir.path());
  char buf[4096];
  if (getcwd(buf, sizeof buf)) savedCwd_ = buf;
  if (chdir(dir.path().c_str()) != 0) savedCwd_.clear();
  dir.write("Data/Utils/.keep", "");
  interp_ = std::make_unique<BasicInterpreter>(host);
}

ScriptRunner::~ScriptRunner() {
  if (!savedCwd_.empty() && chdir(savedCwd_.c_str()) != 0) savedCwd_.clear();
  platform::setProgramFolder({});
}

void ScriptRunner::write(const std::string& relative, const std::string& content) { dir.write(relative, content); }

std::string ScriptRunner::read(const std::string& relative) const { return testsupport::readFile(dir.path() / relative); }

int ScriptRunner::run(const std::string& program, const std::string& name) {
  write("Data/Utils/" + name, program);
  return runFile(name);
}

int ScriptRunner::runFile(const std::string& name) {
  variablesInitDone = 0;
  return interp_->RunBasicProgram("Utils\\" + name);
}

std::string ScriptRunner::output(const std::string& body) {
  run("OPEN \"out.txt\"\n" + body + "\nCLOSE\n");
  std::string text = read("out.txt");
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace interptest
