// The staged rrcwire.so as a C program uses it: loaded by name, its ports moved to the simulator by the
// port map in the environment, its exports found by name.
#include <dlfcn.h>

#include "rrcfixture.h"
#include "tests/support/envscope.h"

namespace rrctest {
namespace {

using t790sim::Value;

template <class Function>
Function exportOf(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<Function>(symbol);
}

TEST(RrcwireLibrary, ACallerConnectsReadsAndSetsAParameterAndDisconnects) {
  t790sim::T790Server sim;
  t790sim::rrcwire::scriptAll(sim);
  t790sim::rrcwire::ParameterStore store(sim, {{"px_duplexingscheme_cell1", "FDD"}});
  // The library reads the map when it loads: its instrument port becomes the simulator's, and it
  // listens on any free port.
  testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP", "6011=" + std::to_string(sim.port()) + ",6001=0");
  void* library = dlopen(RRCWIRE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();

  auto initialise = exportOf<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t*)>(library, "rrcwire_Initialise");
  auto valueLength =
      exportOf<int32_t (*)(int32_t, const char*, int32_t, int32_t*)>(library, "rrcwire_GetParameterValue_Length");
  auto value =
      exportOf<int32_t (*)(int32_t, const char*, int32_t, char*, int32_t)>(library, "rrcwire_GetParameterValue");
  auto setValue =
      exportOf<int32_t (*)(int32_t, const char*, int32_t, const char*, int32_t)>(library, "rrcwire_SetParameterValue");
  auto sendCommand = exportOf<int32_t (*)(int32_t, const char*, int32_t, int32_t)>(library, "rrcwire_SendCommand");
  auto shutdown = exportOf<int32_t (*)(int32_t)>(library, "rrcwire_Shutdown");
  ASSERT_FALSE(::testing::Test::HasFailure());

  int32_t handle = 0;
  ASSERT_EQ(initialise(127, 0, 0, 1, &handle), 0);
  EXPECT_EQ(handle, 1) << "the first handle of the library in this process";
  const std::string name = "px_duplexingscheme_cell1";
  const int32_t nameLength = static_cast<int32_t>(name.size());
  int32_t length = 0;
  EXPECT_EQ(valueLength(handle, name.c_str(), nameLength, &length), 0);
  ASSERT_EQ(length, 3);
  std::vector<char> text(static_cast<size_t>(length) + 1);
  EXPECT_EQ(value(handle, name.c_str(), nameLength, text.data(), length + 1), 0);
  EXPECT_STREQ(text.data(), "FDD");
  EXPECT_EQ(setValue(handle, name.c_str(), nameLength, "TDD", 3), 0);
  EXPECT_EQ(store.value(name), "TDD");
  EXPECT_EQ(sendCommand(handle, "FORW TE Activate -1", 19, 5000), 0);
  EXPECT_EQ(shutdown(handle), 0);

  std::vector<std::string> names;
  for (const auto& call : sim.calls()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"rrcwire_RemoteConnection_Set", "rrcwire_GetParameterValue_Length",
                                             "rrcwire_GetParameterValue", "rrcwire_SetParameterValue",
                                             "rrcwire_SendCommand", "rrcwire_RemoteConnection_Set"}));
  EXPECT_EQ(sim.calls().back().args, std::vector<Value>{Value::int32(0)});
  // The library stays loaded: its threads and registries live until the process ends.
}

}  // namespace
}  // namespace rrctest
