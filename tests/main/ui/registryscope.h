#pragma once
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace uitest {

// Points the registry file at a fresh folder of the scope's own and restores the previous setting at the end.
class RegistryScope {
 public:
  RegistryScope() : env_("TALVIR_REGISTRY_FILE", (dir_.path() / "registry").string()) {}

 private:
  testsupport::TempDir dir_;
  testsupport::EnvScope env_;
};

}  // namespace uitest
