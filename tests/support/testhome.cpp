/*
 * Builds a home layout inside the temporary folder and points the process's environment at it; the
 * variables keep their values after the object ends.
 */
#include "tests/support/testhome.h"

#include <stdlib.h>

namespace testsupport {

TemporaryHome::TemporaryHome() {
  struct Folder {
    const char* variable;
    const char* relative;
  };
  const Folder folders[] = {{"HOME", ""},
                            {"XDG_CONFIG_HOME", ".config"},
                            {"XDG_CACHE_HOME", ".cache"},
                            {"XDG_DATA_HOME", ".local/share"},
                            {"XDG_STATE_HOME", ".local/state"},
                            {"XDG_RUNTIME_DIR", "runtime"}};
  for (const Folder& folder : folders) {
    // An empty relative, as for HOME, means the temporary folder itself.
    const std::filesystem::path target = *folder.relative ? path() / folder.relative : path();
    std::filesystem::create_directories(target);
    // Private to the user, as the runtime folder must be.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    // The 1 replaces a value already inherited; setenv copies the string, so target may go.
    setenv(folder.variable, target.c_str(), 1);
  }
}

}  // namespace testsupport
