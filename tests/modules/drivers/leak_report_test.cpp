// The test main exempts from leak reports exactly the module objects kept on purpose: a module
// object (and what it owns) goes unreported, anything else allocated on a plug-in's entry path is
// reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MT610.h"
#include "fake_transport.h"
#include "tests/support/tempdir.h"

#if defined(TALVIR_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#if defined(TALVIR_ADDRESS_SANITIZER)

// Pointers are kept only in this disguise while a leak check runs, so the check sees no reference.
constexpr std::uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aULL;

struct KeptTransport final : drivertest::FakeTransport {};

// A buffer allocated on a plug-in entry path (named like one) that nothing keeps.
__attribute__((noinline)) std::uintptr_t getInstanceScratchBuffer() {
  return reinterpret_cast<std::uintptr_t>(new char[64]) ^ kDisguise;
}
__attribute__((noinline)) std::uintptr_t getInstanceProductModule() {
  return reinterpret_cast<std::uintptr_t>(new MT610) ^ kDisguise;
}
__attribute__((noinline)) std::uintptr_t getInstanceTransport() {
  return reinterpret_cast<std::uintptr_t>(new KeptTransport) ^ kDisguise;
}

// Runs a leak check with its report written to a file in dir; true when it found leaks.
bool leaksFound(const testsupport::TempDir& dir) {
  const std::string path = (dir.path() / "lsan").string();
  __sanitizer_set_report_path(path.c_str());
  const bool found = __lsan_do_recoverable_leak_check() != 0;
  __sanitizer_set_report_path("stderr");
  return found;
}

TEST(LeakReports, OnlyModuleObjectsAreExempt) {
  testsupport::TempDir dir;
  ASSERT_FALSE(leaksFound(dir));

  std::uintptr_t scratch = getInstanceScratchBuffer();
  EXPECT_TRUE(leaksFound(dir));
  delete[] reinterpret_cast<char*>(scratch ^ kDisguise);

  std::uintptr_t product = getInstanceProductModule();
  std::uintptr_t transport = getInstanceTransport();
  EXPECT_FALSE(leaksFound(dir));
  delete reinterpret_cast<MT610*>(product ^ kDisguise);
  delete reinterpret_cast<KeptTransport*>(transport ^ kDisguise);
}

#else

TEST(LeakReports, OnlyModuleObjectsAreExempt) { GTEST_SKIP() << "leak checks need the sanitized build"; }

#endif

}  // namespace
