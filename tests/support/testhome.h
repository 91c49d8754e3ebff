#pragma once
#include <filesystem>

namespace testsupport {

// Gives the test program a home of its own for its run: HOME and the XDG folders (configuration,
// cache, data, state, runtime) point into a fresh temporary folder, so nothing a test or a library
// under it writes for "the user" (Qt's settings, the file dialog's history, the registry file)
// reaches the real home. The folder and everything in it is removed at the end.
class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
