// The staged bsewire.so as the main program uses it: loaded by name, its ports moved to the simulator
// by the port map in the environment, its exports found by name.
#include <dlfcn.h>

#include "bsefixture.h"
#include "tests/support/envscope.h"

namespace bsetest {
namespace {

using t790sim::Value;

template <class Function>
Function bseExportOf(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<Function>(symbol);
}

TEST(BsewireLibrary, TheMainProgramsCallsWorkOnTheLoadedLibrary) {
  t790sim::T790Server sim;
  t790sim::bsewire::signatures().scriptAll(sim);
  sim.onCall("bsewire_LoggingState_Get", 0, t790sim::Reply::result(0, {Value::int32(-1)}));
  sim.onCall("bsewire_GetErrorMsgLength", 1, t790sim::Reply::result(0, {Value::int32(11)}));
  sim.onCall("bsewire_GetErrorMsg", 2, t790sim::Reply::result(0, {Value::str("Not running")}));
  testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP", "6009=" + std::to_string(sim.port()) + ",6002=0");
  void* library = dlopen(BSEWIRE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();

  auto initialise =
      bseExportOf<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t*)>(library, "bsewire_Initialise");
  auto errorLength = bseExportOf<int32_t (*)(int32_t, int32_t, int32_t*)>(library, "bsewire_GetErrorMsgLength");
  auto errorText = bseExportOf<int32_t (*)(int32_t, int32_t, char*, int32_t)>(library, "bsewire_GetErrorMsg");
  auto setLogging = bseExportOf<int32_t (*)(int32_t, int32_t)>(library, "bsewire_LoggingState_Set");
  auto getLogging = bseExportOf<int32_t (*)(int32_t, int32_t*)>(library, "bsewire_LoggingState_Get");
  auto shutdown = bseExportOf<int32_t (*)(int32_t)>(library, "bsewire_Shutdown");
  ASSERT_FALSE(::testing::Test::HasFailure());

  int32_t handle = 0;
  ASSERT_EQ(initialise(127, 0, 0, 1, &handle), 0);
  EXPECT_EQ(handle, 1) << "the first handle of the loaded library";
  EXPECT_EQ(setLogging(handle, -1), 0);
  int32_t state = 0;
  EXPECT_EQ(getLogging(handle, &state), 0);
  EXPECT_EQ(state, -1);
  int32_t length = 0;
  EXPECT_EQ(errorLength(handle, -6, &length), 0);
  char text[200] = {};
  EXPECT_EQ(errorText(handle, -6, text, 200), 0);
  EXPECT_STREQ(text, "Not running");
  EXPECT_EQ(shutdown(handle), 0);

  std::vector<std::string> names;
  for (const auto& call : sim.calls()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"bsewire_RemoteConnection_Set", "bsewire_LoggingState_Set",
                                             "bsewire_LoggingState_Get", "bsewire_GetErrorMsgLength",
                                             "bsewire_GetErrorMsg", "bsewire_RemoteConnection_Set"}));
  EXPECT_EQ(sim.calls().front().args, std::vector<Value>{Value::int32(-1)});
  EXPECT_EQ(sim.calls().back().args, std::vector<Value>{Value::int32(0)});
  // The plain name of a decorated-only export is what Linux callers find.
  EXPECT_NE(dlsym(library, "bsewire_RX_CentreFrequency_Get"), nullptr);
  // The library stays loaded: its threads and registries live until the process ends.
}

}  // namespace
}  // namespace bsetest
