// appwire's own behaviours: a failed set-up's code, the octet check, the plug-in start's wait, a result
// that is the configuration, text capacities and the local version.
#include <array>

#include "appfixture.h"
#include "rapitestseam.h"

namespace apptest {
namespace {

using t790sim::Value;

TEST_F(AppTest, AClosedPortGivesTheThrownCodeAndOneExceptionEntry) {
  uint16_t closedPort;
  {
    t790sim::T790Server gone;
    closedPort = gone.port();
    gone.stop();
  }
  RapiTestSeam seam = rapiTestSeam();
  seam.outgoingPort = closedPort;
  setRapiTestSeam(seam);
  int32_t handle = -7;
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(appwire_Initialise(127, 0, 0, 1, &handle), -15) << "not the set-up's -14";
  EXPECT_EQ(handle, -7);
  EXPECT_EQ(callEntries(logBefore), std::vector<std::string>{"RAPI Exception -15 Occurred in appwire_Initialise"});
  const size_t afterFailure = logEntries().size();
  EXPECT_EQ(appwire_Initialise(192, 168, 0, 256, &handle), -16);
  EXPECT_EQ(appwire_Initialise(0, -1, 0, 0, &handle), -16);
  EXPECT_EQ(handle, -7);
  EXPECT_EQ(logEntries().size(), afterFailure);
}

TEST_F(AppTest, StartingAPluginWaitsLongerAndTheConfigurationIsTheResult) {
  int32_t handle = connect();
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(appwire_StartPlugin(handle, 19, -1), 0);
  EXPECT_EQ(callsFrom(from).at(0).args, (std::vector<Value>{Value::int32(19), Value::int32(-1)}));
  auto entries = callEntries(logBefore);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Executing appwire_StartPlugin with timeout 180000"),
            entries.end());
  table().script(sim_, "appwire_GetPXIConfig", 12, {});
  EXPECT_EQ(appwire_GetPXIConfig(handle), 12);
}

TEST_F(AppTest, ASoftwareVersionNeedsItsLengthAndOneMore) {
  int32_t handle = connect();
  table().script(sim_, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(5)});
  table().script(sim_, "appwire_SoftwareVersion_Get", 0, {Value::str("4.1.2")});
  int32_t length = 0;
  ASSERT_EQ(appwire_SoftwareVersionLength_Get(handle, &length), 0);
  ASSERT_EQ(length, 5);
  std::array<char, 6> text{'k', 'k', 'k', 'k', 'k', 'k'};
  EXPECT_EQ(appwire_SoftwareVersion_Get(handle, text.data(), length), -13);
  EXPECT_EQ(text, (std::array<char, 6>{'k', 'k', 'k', 'k', 'k', 'k'}));
  EXPECT_EQ(appwire_SoftwareVersion_Get(handle, text.data(), length + 1), 0);
  EXPECT_STREQ(text.data(), "4.1.2");
}

TEST_F(AppTest, AHandleNeverIssuedOrShutDownGivesMinus15) {
  int32_t handle = connect();
  const size_t from = callCount();
  EXPECT_EQ(appwire_RemoteConnection_Set(handle + 50, -1), -15);
  EXPECT_EQ(callCount(), from);
  EXPECT_EQ(appwire_Shutdown(handle), 0);
  EXPECT_EQ(appwire_Shutdown(handle), -15);
  handle_ = 0;
}

TEST(AppwireVersion, IsAnsweredLocally) {
  std::array<int32_t, 4> version{-1, -1, -1, -1};
  EXPECT_EQ(appwire_GetServerVersion(0, version.data()), 0);
  EXPECT_EQ(version, (std::array<int32_t, 4>{2, 0, 0, 0}));
}

}  // namespace
}  // namespace apptest
