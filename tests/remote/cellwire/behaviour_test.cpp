// cellwire's own behaviours: a failed set-up's code, the octet check, the test scripts' wait and text
// checks, the local version and the CallboxState callback.
#include <array>
#include <mutex>

#include "callbackidtable.h"
#include "cellfixture.h"
#include "rapitestseam.h"

namespace celltest {
namespace {

using t790sim::Value;

TEST_F(CellTest, AClosedPortGivesTheThrownCodeAndOneExceptionEntry) {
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
  EXPECT_EQ(cellwire_Initialise(127, 0, 0, 1, &handle), -15) << "not the set-up's -14";
  EXPECT_EQ(handle, -7);
  EXPECT_EQ(callEntries(logBefore), std::vector<std::string>{"RAPI Exception -15 Occurred in cellwire_Initialise"});
}

TEST_F(CellTest, AnOctetOutsideItsRangeIsRefusedWithoutALogEntry) {
  const size_t logBefore = logEntries().size();
  int32_t handle = -7;
  EXPECT_EQ(cellwire_Initialise(192, 168, 0, 256, &handle), -16);
  EXPECT_EQ(cellwire_Initialise(-1, 0, 0, 0, &handle), -16);
  EXPECT_EQ(handle, -7);
  EXPECT_EQ(logEntries().size(), logBefore);
  EXPECT_EQ(sim_.connections(), 0);
}

TEST_F(CellTest, ATestScriptWaitsLongAndChecksItsTextsFirst) {
  int32_t handle = connect();
  size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(cellwire_RunTestScript(handle, "DETACH", 6, "T790_system_param.xml", 21), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::str("DETACH"), Value::int32(6),
                                               Value::str("T790_system_param.xml"), Value::int32(21)}));
  auto entries = callEntries(logBefore);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Executing cellwire_RunTestScript with timeout 620000"),
            entries.end());

  from = callCount();
  EXPECT_EQ(cellwire_RunTestScript(handle, "DETACH", 5, "T790_system_param.xml", 21), -4);
  EXPECT_EQ(cellwire_RunScenario(handle, "a", 1, "too long", 2), -4);
  EXPECT_EQ(callCount(), from) << "nothing sent";
  EXPECT_EQ(cellwire_RunTestScript(handle, nullptr, 0, "T790_system_param.xml", 21), 0);
  EXPECT_EQ(callsFrom(from).at(0).args.at(0), Value::str(""));
}

TEST_F(CellTest, MeasurementsAndAnswersComeBackInTheReplysOrder) {
  int32_t handle = connect();
  table().script(sim_, "cellwire_getRSRP_RSRQ", 0, {Value::float64(-95.5), Value::float64(-11.0)});
  double rsrp = 0, rsrq = 0;
  EXPECT_EQ(cellwire_getRSRP_RSRQ(handle, &rsrp, &rsrq), 0);
  EXPECT_EQ(rsrp, -95.5);
  EXPECT_EQ(rsrq, -11.0);
  table().script(sim_, "cellwire_IsCombinedAttachWrapper", -1, {});
  EXPECT_EQ(cellwire_IsCombinedAttachWrapper(handle), -1);
  table().script(sim_, "cellwire_Group_Name_Get", 0, {Value::str("LTE")});
  std::array<char, 4> name{'k', 'k', 'k', 'k'};
  EXPECT_EQ(cellwire_Group_Name_Get(handle, 0, name.data(), 3), -13);
  EXPECT_EQ(name, (std::array<char, 4>{'k', 'k', 'k', 'k'}));
  EXPECT_EQ(cellwire_Group_Name_Get(handle, 0, name.data(), 4), 0);
  EXPECT_STREQ(name.data(), "LTE");
  const size_t from = callCount();
  EXPECT_EQ(cellwire_ChannelChange(handle + 100, 7, 3100), -15);
  EXPECT_EQ(callCount(), from);
}

TEST(CellwireVersion, IsAnsweredLocally) {
  std::array<int32_t, 4> version{-1, -1, -1, -1};
  EXPECT_EQ(cellwire_GetServerVersion(0, version.data()), 0);
  EXPECT_EQ(version, (std::array<int32_t, 4>{2, 0, 0, 0}));
}

std::mutex cellSeenMutex;
std::vector<std::string> cellSeen;
void callboxState(int32_t key, int32_t value1, int32_t value2) {
  std::lock_guard<std::mutex> lock(cellSeenMutex);
  cellSeen.push_back(std::to_string(key) + " " + std::to_string(value1) + " " + std::to_string(value2));
}

TEST_F(CellTest, CallboxStatePassesTheKeyAndBothValues) {
  CallbackIdTable::instance().clear();
  int32_t handle = connect();
  ASSERT_EQ(cellwire_Install_CallboxState_HandlerCallback(handle, callboxState, 44), 0);
  const std::string name = "cellwire_CallboxState_Handler_t";
  t790sim::ClientReply unknown =
      t790sim::callClient(callbackPort(handle), 3, name, {Value::int32(5555), Value::int32(1), Value::int32(2)}, 3);
  ASSERT_GE(unknown.values.size(), 1u);
  EXPECT_EQ(std::vector<Value>(unknown.values.begin() + 1, unknown.values.end()),
            (std::vector<Value>{Value::str(""), Value::int32(-15)}));
  t790sim::ClientReply known =
      t790sim::callClient(callbackPort(handle), 3, name, {Value::int32(1001), Value::int32(3), Value::int32(-9)}, 1);
  EXPECT_EQ(known.values, std::vector<Value>{Value::str(name)});
  std::lock_guard<std::mutex> lock(cellSeenMutex);
  EXPECT_EQ(cellSeen, std::vector<std::string>{"44 3 -9"});
}

}  // namespace
}  // namespace celltest
