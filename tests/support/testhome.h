#pragma once
#include <filesystem>

#include "tests/support/tempdir.h"

namespace testsupport {

// Gives the test program a home of its own for its run: HOME and the XDG folders (configuration,
// cache, data, state, runtime) point into a fresh temporary folder, so nothing a test or a library
// under it writes for "the user" (Qt's settings, the file dialog's history, the registry file)
// reaches the real home. The folder and everything in it is removed at the end.
class TemporaryHome {
 public:
  TemporaryHome();

  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace testsupport
