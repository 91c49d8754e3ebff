#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BasicException.h"
#include "ModHub.h"
#include "tests/support/programstage.h"
#include "tests/support/tempdir.h"

namespace transporttest {

// The fixed waits of the links run at this fraction in the tests (7 s read wait -> 140 ms).
constexpr double kWaitScale = 0.02;

using Param = testsupport::SettingsParam;
using Module = testsupport::SettingsModule;
using testsupport::transportsSettingsXml;

// A program folder in a temporary folder holding copies of chosen built transport plug-ins and a
// settings file, made the process's program folder; the registry is created on demand.
class StagedFolder {
 public:
  StagedFolder(std::initializer_list<std::string> plugins, const std::string& settings);
  ~StagedFolder();
  ModHub& hub();
  TransportInterface* transport(const std::string& name);
  std::string settingsFile() const;
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
  std::unique_ptr<ModHub> hub_;
};

// Runs f and returns the code of the TransportException* it throws (deleting it); -1 when it
// throws nothing, -2 for anything else. textEmpty (optional) says whether the text member was empty.
template <class F>
int codeOf(F&& f, bool* textEmpty = nullptr) {
  try {
    f();
  } catch (TransportException* e) {
    int code = e->code;
    if (textEmpty) *textEmpty = e->text.empty();
    delete e;
    return code;
  } catch (...) {
    return -2;
  }
  return -1;
}

}  // namespace transporttest
