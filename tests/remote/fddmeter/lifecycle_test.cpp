// Connecting, shutting down, creating objects and results sets, the record check and the error texts.
#include <algorithm>
#include <functional>

#include "fddfixture.h"
#include "rapitestseam.h"

using t790sim::Value;
using namespace fddtest;

namespace {

bool contains(const std::vector<std::string>& entries, const std::string& text) {
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}

}  // namespace

TEST_F(FddTest, InitialiseConnectsAndRaisesTheRemoteConnectionFlag) {
  size_t logBefore = logEntries().size();
  connect();
  // Handles are issued 1, 2, ... per process: 1 when this test runs alone.
  EXPECT_EQ(fddmeter::moduleConnectionHandle, connectionsMade);
  auto calls = callsFrom(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "fddmeter_RemoteConnection_Set");
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(-1)});

  std::vector<std::string> log = logEntries();
  // The frame's own entries; the protocol's detail entries in between are the runtime's.
  std::vector<std::string> added;
  for (size_t i = logBefore; i < log.size(); ++i) {
    for (const char* head : {"Completed ", "Marshalling ", "Executing ", "Unmarshalling ", "fddmeter_"}) {
      if (log[i].rfind(head, 0) == 0) {
        added.push_back(log[i]);
        break;
      }
    }
  }
  auto at = std::find(added.begin(), added.end(), "Completed fddctl -> createConnection");
  ASSERT_NE(at, added.end());
  std::vector<std::string> expected = {
      "Completed fddctl -> createConnection",      "fddmeter_RemoteConnection_Set -> Start",
      "Marshalling fddmeter_RemoteConnection_Set", "Executing fddmeter_RemoteConnection_Set with default timeout",
      "Completed fddmeter_RemoteConnection_Set",   "fddmeter_RemoteConnection_Set -> End",
      "Completed fddctl -> RemoteConnection_Set"};
  EXPECT_EQ(std::vector<std::string>(at, added.end()), expected);
  // The older frame writes no start and end entries of its own.
  EXPECT_FALSE(contains(added, "fddmeter_Instrument_Initialise -> Start"));
}

TEST_F(FddTest, InitialiseRefusesOctetsOutsideAByteWithoutLogging) {
  int32_t before = fddmeter::moduleConnectionHandle;
  size_t logBefore = logEntries().size();
  const int32_t octets[][4] = {{192, 168, 0, 256}, {-1, 0, 0, 1}, {0, 300, 0, 0}, {0, 0, -5, 0}};
  for (const auto& o : octets) EXPECT_EQ(fddmeter_Initialise(o[0], o[1], o[2], o[3]), -16) << o[0] << "." << o[3];
  int32_t handle = 55;
  EXPECT_EQ(fddmeter_Instrument_Initialise(1, 2, 3, 999, &handle), -16);
  EXPECT_EQ(handle, 55);
  EXPECT_EQ(fddmeter::moduleConnectionHandle, before);
  EXPECT_EQ(logEntries().size(), logBefore);
  EXPECT_EQ(sim_.connections(), 0);
}

TEST_F(FddTest, InitialiseOnAClosedPortGivesMinus14AndKeepsTheHandle) {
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
  EXPECT_EQ(fddmeter_Instrument_Initialise(127, 0, 0, 1, &handle), -14);
  EXPECT_EQ(handle, -7);
  EXPECT_TRUE(contains(logEntries(), "RAPI Exception -15 Occurred in fddmeter_Instrument_Initialise"));
}

TEST_F(FddTest, ANullPointerForAValueTheExportStoresIsRefusedBeforeAnythingIsSent) {
  connect();
  FddObjectRecord* measurement = object();
  ASSERT_NE(measurement, nullptr);
  const size_t calls = callCount();
  const int connections = sim_.connections();
  const size_t logBefore = logEntries().size();
  const struct {
    const char* what;
    std::function<int32_t()> run;
  } cases[] = {
      {"fddmeter_CreateObject", [] { return fddmeter_CreateObject(0, nullptr); }},
      {"fddmeter_Instrument_CreateObject",
       [] { return fddmeter_Instrument_CreateObject(fddmeter::moduleConnectionHandle, 0, nullptr); }},
      {"fddmeter_ResultsSet_Get", [&] { return fddmeter_ResultsSet_Get(measurement, nullptr); }},
      {"fddmeter_GetServerVersion", [] { return fddmeter_GetServerVersion(nullptr); }},
      {"fddmeter_Instrument_Initialise", [] { return fddmeter_Instrument_Initialise(127, 0, 0, 1, nullptr); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), -16) << c.what;
  const std::vector<std::string> after = logEntries();
  ASSERT_GE(after.size(), logBefore);
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(logBefore), after.end()),
            std::vector<std::string>{});
  EXPECT_EQ(sim_.connections(), connections);
  // The next call the server sees is the one made after them.
  EXPECT_EQ(fddmeter_Measurement_Start(measurement), 0);
  ASSERT_TRUE(sim_.waitForCalls(calls + 1, 5000));
  auto sent = callsFrom(calls);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "fddmeter_Measurement_Start");
}

TEST_F(FddTest, ShutdownTwiceGivesMinus15TheSecondTime) {
  connect();
  size_t from = callCount();
  EXPECT_EQ(fddmeter_Shutdown(), 0);
  connected_ = false;
  ASSERT_TRUE(sim_.waitForConnectionEnd(1, 5000));
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(0)});
  EXPECT_EQ(fddmeter_Shutdown(), -15);
  EXPECT_EQ(callsFrom(from).size(), 1u);
  // Nothing is connected any more: the handle-less exports fail the same way.
  int32_t length = 3;
  EXPECT_EQ(fddmeter_GetErrorMsgLength(-5, &length), -15);
  EXPECT_EQ(length, 3);
}

TEST_F(FddTest, ShutdownStillDisconnectsWhenTheServerRefusesTheFlag) {
  connect();
  t790sim::fddmeter::script(sim_, "fddmeter_RemoteConnection_Set", -8, {});
  EXPECT_EQ(fddmeter_Shutdown(), -8);
  connected_ = false;
  EXPECT_TRUE(sim_.waitForConnectionEnd(1, 5000));
  EXPECT_EQ(fddmeter_Shutdown(), -15);
}

TEST_F(FddTest, ResultsBecomeAvailableAfterSomePolls) {
  connect();
  FddObjectRecord* measurement = object();
  ASSERT_NE(measurement, nullptr);
  t790sim::fddmeter::resultsAvailableAfter(sim_, 2);
  std::vector<int32_t> seen;
  for (int poll = 0; poll < 4; ++poll) {
    int32_t available = -1;
    EXPECT_EQ(fddmeter_Measurement_ResultsAvailable_Get(measurement, &available), 0);
    seen.push_back(available);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(FddTest, AScenarioSendsItsCallsWithTheirArguments) {
  connect();
  size_t from = callCount();
  FddObjectRecord* measurement = object();
  ASSERT_NE(measurement, nullptr);
  EXPECT_EQ(measurement->remoteId, 7);
  EXPECT_EQ(measurement->handle, fddmeter::moduleConnectionHandle);
  EXPECT_EQ(measurement->self, measurement);
  EXPECT_EQ(fddmeter_Measurement_Enabled_Set(measurement, 28, -1), 0);
  EXPECT_EQ(fddmeter_RefLevel_Set(measurement, 12.5f), 0);
  EXPECT_EQ(fddmeter_Measurement_RunMode_Set(measurement, 2), 0);
  EXPECT_EQ(fddmeter_Measurement_Start(measurement), 0);
  t790sim::fddmeter::script(sim_, "fddmeter_Measurement_ResultsAvailable_Get", 0, {Value::int32(1)});
  int32_t available = 0;
  EXPECT_EQ(fddmeter_Measurement_ResultsAvailable_Get(measurement, &available), 0);
  EXPECT_EQ(available, 1);
  t790sim::fddmeter::script(sim_, "fddmeter_ResultsSet_Get", 0, {Value::int32(9)});
  FddObjectRecord* results = nullptr;
  EXPECT_EQ(fddmeter_ResultsSet_Get(measurement, &results), 0);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->remoteId, 9);
  t790sim::fddmeter::script(sim_, "fddmeter_FreqError_Get", 0, {Value::float32(-3.25f)});
  float error = 0;
  EXPECT_EQ(fddmeter_FreqError_Get(results, &error), 0);
  EXPECT_EQ(error, -3.25f);
  EXPECT_EQ(fddmeter_Measurement_Abort(measurement), 0);
  EXPECT_EQ(fddmeter_DeleteObject(results), 0);

  struct Expected {
    const char* name;
    std::vector<Value> args;
  };
  const std::vector<Expected> expected = {
      {"fddmeter_CreateObject", {Value::int32(0)}},
      {"fddmeter_Measurement_Enabled_Set", {Value::int32(7), Value::int32(28), Value::int32(-1)}},
      {"fddmeter_RefLevel_Set", {Value::int32(7), Value::float32(12.5f)}},
      {"fddmeter_Measurement_RunMode_Set", {Value::int32(7), Value::int32(2)}},
      {"fddmeter_Measurement_Start", {Value::int32(7)}},
      {"fddmeter_Measurement_ResultsAvailable_Get", {Value::int32(7)}},
      {"fddmeter_ResultsSet_Get", {Value::int32(7)}},
      {"fddmeter_FreqError_Get", {Value::int32(9)}},
      {"fddmeter_Measurement_Abort", {Value::int32(7)}},
      {"fddmeter_DeleteObject", {Value::int32(9)}},
  };
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].name);
    EXPECT_EQ(calls[i].args, expected[i].args) << expected[i].name;
  }
  // A deleted record stays readable and still reaches the server.
  EXPECT_EQ(fddmeter_Measurement_Start(results), 0);
  EXPECT_EQ(callsFrom(from).back().args, std::vector<Value>{Value::int32(9)});
}

TEST_F(FddTest, AForeignRecordIsRefusedWithoutTraffic) {
  connect();
  FddObjectRecord* measurement = object();
  ASSERT_NE(measurement, nullptr);
  FddObjectRecord foreign = *measurement;  // a copy: its self names the original
  measurement->self = nullptr;
  size_t from = callCount();
  float level = 1.5f;
  double frequency = 2.5;
  int32_t length = 4;
  double x[2] = {8, 8};
  EXPECT_EQ(fddmeter_Measurement_Start(measurement), -15);
  EXPECT_EQ(fddmeter_RefLevel_Get(measurement, &level), -15);
  EXPECT_EQ(fddmeter_UplinkFrequency_Get(&foreign, &frequency), -15);
  EXPECT_EQ(fddmeter_Pusch_Dmrs2_Set(&foreign, 1, 2), -15);
  EXPECT_EQ(fddmeter_PowerVsFreq_GetTraceLength(measurement, &length), -15);
  EXPECT_EQ(fddmeter_PowerVsFreq_GetTrace(measurement, x, x, 2), -15);
  EXPECT_EQ(fddmeter_Aclr_Get(nullptr, nullptr, 0), -15);
  EXPECT_EQ(level, 1.5f);
  EXPECT_EQ(frequency, 2.5);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(x[0], 8);
  EXPECT_EQ(callsFrom(from).size(), 0u);

  // The results set is the exception: it asks the server with remote id 0.
  FddObjectRecord* results = nullptr;
  EXPECT_EQ(fddmeter_ResultsSet_Get(measurement, &results), 0);
  ASSERT_NE(results, nullptr);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(0)});
  // Each call makes a new record, also for the same remote id.
  FddObjectRecord* again = nullptr;
  EXPECT_EQ(fddmeter_ResultsSet_Get(measurement, &again), 0);
  EXPECT_NE(again, results);
  EXPECT_EQ(again->remoteId, results->remoteId);
}

TEST_F(FddTest, ObjectsNeedARegisteredConnection) {
  size_t logBefore = logEntries().size();
  FddObjectRecord* untouched = reinterpret_cast<FddObjectRecord*>(0x10);
  FddObjectRecord* object = untouched;
  EXPECT_EQ(fddmeter_Instrument_CreateObject(0, 1, &object), -15);
  EXPECT_EQ(object, untouched);
  std::vector<std::string> log = logEntries();
  EXPECT_TRUE(contains(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end()),
                       "RAPI Exception -15 Occurred in fddmeter_Instrument_CreateObject"));
}

TEST_F(FddTest, AServerErrorStillYieldsARecord) {
  connect();
  t790sim::fddmeter::script(sim_, "fddmeter_Instrument_CreateObject", -3, {Value::int32(12)});
  FddObjectRecord* record = nullptr;
  EXPECT_EQ(fddmeter_CreateObject(1, &record), -3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->remoteId, 12);
  EXPECT_EQ(sim_.calls().back().args, std::vector<Value>{Value::int32(1)});
}

TEST_F(FddTest, ServerVersionNeedsNoConnection) {
  int32_t version[4] = {9, 9, 9, 9};
  EXPECT_EQ(fddmeter_GetServerVersion(version), 0);
  EXPECT_EQ(std::vector<int32_t>(version, version + 4), (std::vector<int32_t>{1, 0, 0, 0}));
}

TEST_F(FddTest, ErrorTextsComeFromTheServer) {
  connect();
  t790sim::fddmeter::script(sim_, "fddmeter_GetErrorMsgLength", 0, {Value::int32(12)});
  int32_t length = 0;
  EXPECT_EQ(fddmeter_GetErrorMsgLength(-13, &length), 0);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(sim_.calls().back().args, std::vector<Value>{Value::int32(-13)});

  t790sim::fddmeter::script(sim_, "fddmeter_GetErrorMsg", 0, {Value::str("Buffer small")});
  char text[16] = "untouched";
  EXPECT_EQ(fddmeter_GetErrorMsg(-13, text, 16), 0);
  EXPECT_STREQ(text, "Buffer small");
  EXPECT_EQ(sim_.calls().back().args, (std::vector<Value>{Value::int32(-13), Value::int32(16)}));

  char small[8] = "keep";
  EXPECT_EQ(fddmeter_GetErrorMsg(-13, small, 8), -13);
  EXPECT_STREQ(small, "keep");
  // A null buffer: the text is read and dropped; the result is the server's.
  t790sim::fddmeter::script(sim_, "fddmeter_GetErrorMsg", 2, {Value::str("Buffer small")});
  EXPECT_EQ(fddmeter_GetErrorMsg(-13, nullptr, 0), 2);
}
