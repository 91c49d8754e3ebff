#include "tests/support/testhome.h"

#include <stdlib.h>

#include <stdexcept>

namespace testsupport {

TemporaryHome::TemporaryHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvir-home-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for the test home");
  path_ = pattern;
  struct Folder {
    const char* variable;
    const char* relative;
  };
  // The runtime folder must be private to the user (0700), as mkdtemp's folder and its subfolders
  // made here are.
  const Folder folders[] = {{"HOME", ""},
                            {"XDG_CONFIG_HOME", ".config"},
                            {"XDG_CACHE_HOME", ".cache"},
                            {"XDG_DATA_HOME", ".local/share"},
                            {"XDG_STATE_HOME", ".local/state"},
                            {"XDG_RUNTIME_DIR", "runtime"}};
  for (const Folder& folder : folders) {
    const std::filesystem::path target = *folder.relative ? path_ / folder.relative : path_;
    std::filesystem::create_directories(target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    setenv(folder.variable, target.c_str(), 1);
  }
}

TemporaryHome::~TemporaryHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
