#pragma once
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/support/tempdir.h"

// A temporary program folder holding chosen fixture plug-ins, made the process's program folder.
class FixtureFolder {
 public:
  // Each pair: fixture library name (without ".so") and the relative path to copy it to.
  explicit FixtureFolder(std::initializer_list<std::pair<std::string, std::string>> plugins);

  const testsupport::TempDir& dir() const { return dir_; }
  static std::string fixturePath(const std::string& name);

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};
