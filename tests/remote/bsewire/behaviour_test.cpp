// bsewire's own behaviours: real widths, the version it answers itself, result handles and traces,
// the protocol reset's settling wait and the message-count callback.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "bsefixture.h"
#include "bseresults.h"
#include "callbackidtable.h"

namespace bsetest {
namespace {

using t790sim::Value;

TEST_F(BseTest, LevelsTravelAsSingleRealsAndFrequenciesAsDoubleOnes) {
  int32_t handle = connect();
  const size_t from = callCount();
  EXPECT_EQ(bsewire_RX_InputLevel_Set(handle, 3, -30.5f), 0);
  EXPECT_EQ(bsewire_RX_CentreFrequency_Set(handle, 3, 1950.1e6), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(3), Value::float32(-30.5f)}));
  EXPECT_EQ(calls[0].args[1].tag, 0x0204);
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::int32(3), Value::float64(1950.1e6)}));
}

TEST_F(BseTest, ARealOfTheWrongWidthIsATypeMismatch) {
  int32_t handle = connect();
  table().script(sim_, "bsewire_LTE_Results_GetHandle", 0, {Value::int32(9)});
  int32_t result = 0;
  ASSERT_EQ(bsewire_LTE_Results_GetHandle(handle, 1, &result), 0);
  table().script(sim_, "bsewire_LTE_Results_FreqError_Get", 0, {Value::float64(1.25)});
  float value = 8.0f;
  EXPECT_EQ(bsewire_LTE_Results_FreqError_Get(result, &value), -5);
  EXPECT_EQ(value, 8.0f);
  // The connection was flushed: the next call works.
  table().script(sim_, "bsewire_LTE_Results_FreqError_Get", 0, {Value::float32(1.25f)});
  EXPECT_EQ(bsewire_LTE_Results_FreqError_Get(result, &value), 0);
  EXPECT_EQ(value, 1.25f);
}

TEST(BsewireVersion, IsAnsweredLocally) {
  std::array<int32_t, 4> version{-1, -1, -1, -1};
  EXPECT_EQ(bsewire_GetServerVersion(0, version.data()), 0);
  EXPECT_EQ(version, (std::array<int32_t, 4>{7, 0, 0, 0}));
}

TEST_F(BseTest, ResultHandlesAreDistinctAndCarryTheirRemoteIdAndConnection) {
  int32_t handle = connect();
  table().script(sim_, "bsewire_Protocol_Results_GetHandle", 0, {Value::int32(500)});
  int32_t first = 0;
  int32_t second = 0;
  ASSERT_EQ(bsewire_Protocol_Results_GetHandle(handle, &first), 0);
  table().script(sim_, "bsewire_Protocol_Results_GetHandle", 2, {Value::int32(501)});
  EXPECT_EQ(bsewire_Protocol_Results_GetHandle(handle, &second), 2) << "a warning still makes a handle";
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);

  const size_t from = callCount();
  int32_t cell = 0;
  table().script(sim_, "bsewire_LTE_Results_Cell_Get", 0, {Value::int32(4)});
  EXPECT_EQ(bsewire_LTE_Results_Cell_Get(second, &cell), 0) << "a protocol handle serves an LTE call";
  EXPECT_EQ(cell, 4);
  EXPECT_EQ(bsewire_Results_DeleteHandle(first), 0);
  EXPECT_EQ(bsewire_Results_DeleteHandle(first), 0) << "the record stays";
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(501)});
  EXPECT_EQ(calls[1].args, std::vector<Value>{Value::int32(500)});
  EXPECT_EQ(calls[2].args, std::vector<Value>{Value::int32(500)});
}

TEST_F(BseTest, AHandleTheLibraryNeverIssuedSendsNothing) {
  connect();
  const size_t from = callCount();
  const size_t logFrom = logEntries().size();
  float value = 3.0f;
  EXPECT_EQ(bsewire_LTE_Results_Evm_Rms_Get(0, &value), -15);
  EXPECT_EQ(bsewire_LTE_Results_Evm_Rms_Get(-7, &value), -15);
  EXPECT_EQ(bsewire_LTE_Results_Evm_Rms_Get(1 << 30, &value), -15);
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(callCount(), from);
  auto entries = callEntries(logFrom);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "bsewire_LTE_Results_Evm_Rms_Get -> Start"), 3);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "bsewire_LTE_Results_Evm_Rms_Get -> End"), 3);
}

TEST_F(BseTest, ATraceFillsOnlyWhatArrivedAndRefusesTooLittleRoom) {
  int32_t handle = connect();
  table().script(sim_, "bsewire_LTE_Results_GetHandle", 0, {Value::int32(12)});
  int32_t result = 0;
  ASSERT_EQ(bsewire_LTE_Results_GetHandle(handle, 0, &result), 0);
  std::vector<double> xs(80), ys(80);
  for (int i = 0; i < 80; ++i) {
    xs[static_cast<size_t>(i)] = i;
    ys[static_cast<size_t>(i)] = -i;
  }
  table().script(sim_, "bsewire_LTE_Results_GetTrace", 0, {Value::doubleArray(xs), Value::doubleArray(ys)});
  std::vector<double> x(100, 99.0), y(100, 99.0);
  const size_t from = callCount();
  ASSERT_EQ(bsewire_LTE_Results_GetTrace(result, 2, x.data(), y.data(), 100), 0);
  EXPECT_EQ(callsFrom(from).at(0).args, (std::vector<Value>{Value::int32(12), Value::int32(2), Value::int32(100)}));
  for (size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(x[i], i < 80 ? static_cast<double>(i) : 99.0) << i;
    EXPECT_EQ(y[i], i < 80 ? -static_cast<double>(i) : 99.0) << i;
  }

  std::vector<double> smallX(50, 7.0), smallY(50, 7.0);
  EXPECT_EQ(bsewire_LTE_Results_GetTrace(result, 2, smallX.data(), smallY.data(), 50), -13);
  EXPECT_EQ(smallX, std::vector<double>(50, 7.0));
  EXPECT_EQ(smallY, std::vector<double>(50, 7.0));

  // Tied to the connection that made it: gone with it, also once a new connection exists.
  ASSERT_EQ(bsewire_Shutdown(handle), 0);
  handle_ = 0;
  connect();
  const size_t after = callCount();
  float value = 0;
  EXPECT_EQ(bsewire_LTE_Results_Evm_Rms_Get(result, &value), -15);
  EXPECT_EQ(callCount(), after);
}

TEST(BsewireResultTable, UnknownHandlesResolveToNoConnection) {
  BseResultTable table;
  const int32_t a = table.add(5, 3);
  const int32_t b = table.add(5, 3);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(table.find(a).remoteId, 5);
  EXPECT_EQ(table.find(b).connection, 3);
  EXPECT_EQ(table.find(0).connection, 0);
  EXPECT_EQ(table.find(b + 1).connection, 0);
}

TEST_F(BseTest, TheProtocolResetWaitsInsideTheCallAndNotAfterAFailure) {
  int32_t handle = connect();
  setWaitScale(0.001);
  size_t logFrom = logEntries().size();
  EXPECT_EQ(bsewire_FullProtocolReset(handle), 0);
  EXPECT_EQ(callEntries(logFrom),
            (std::vector<std::string>{"bsewire_FullProtocolReset -> Start",
                                      "Executing bsewire_FullProtocolReset with timeout 180000",
                                      "Wait for GUI to complete the FPR!! ", "Wait for GUI DONE.",
                                      "Completed bsewire_FullProtocolReset", "bsewire_FullProtocolReset -> End"}));

  t790sim::Fault silent;
  silent.silent = true;
  silent.times = 1;
  sim_.setFault("bsewire_FullProtocolReset", silent);
  logFrom = logEntries().size();
  EXPECT_EQ(bsewire_FullProtocolReset(handle), -25);
  auto entries = callEntries(logFrom);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind("Wait for GUI", 0) == 0; }),
            0);
}

std::mutex bseSeenMutex;
std::vector<std::string> bseSeen;
void countChanged(int32_t key, int32_t count) {
  std::lock_guard<std::mutex> lock(bseSeenMutex);
  bseSeen.push_back(std::to_string(key) + " " + std::to_string(count));
}

TEST_F(BseTest, TheMessageCountReachesTheHandlerOfItsKeyOnly) {
  CallbackIdTable::instance().clear();
  int32_t handle = connect();
  ASSERT_EQ(bsewire_Install_ProtocolLogs_MessageCountChanged_HandlerCallback(handle, countChanged, 31), 0);
  const std::string name = "bsewire_ProtocolLogs_MessageCountChanged_Handler_t";
  const uint16_t port = callbackPort(handle);
  auto error = [](int32_t code) { return std::vector<Value>{Value::str(""), Value::int32(code)}; };

  t790sim::ClientReply unknown = t790sim::callClient(port, 3, name, {Value::int32(4242), Value::int32(3)}, 3);
  ASSERT_TRUE(unknown.connected);
  ASSERT_GE(unknown.values.size(), 1u);
  EXPECT_EQ(std::vector<Value>(unknown.values.begin() + 1, unknown.values.end()), error(-15));
  // A key with an id but no handler: refused, nothing called.
  bsewire_Install_ProtocolLogs_MessageCountChanged_HandlerCallback(handle, nullptr, 32);
  t790sim::ClientReply empty = t790sim::callClient(port, 3, name, {Value::int32(1002), Value::int32(3)}, 3);
  ASSERT_GE(empty.values.size(), 1u);
  EXPECT_EQ(std::vector<Value>(empty.values.begin() + 1, empty.values.end()), error(-15));
  {
    std::lock_guard<std::mutex> lock(bseSeenMutex);
    EXPECT_TRUE(bseSeen.empty());
  }

  t790sim::ClientReply known = t790sim::callClient(port, 3, name, {Value::int32(1001), Value::int32(17)}, 1);
  EXPECT_TRUE(known.connected);
  // The reply, sent once the handler has returned, is the echoed name alone.
  EXPECT_EQ(known.values, std::vector<Value>{Value::str(name)});
  std::lock_guard<std::mutex> lock(bseSeenMutex);
  EXPECT_EQ(bseSeen, std::vector<std::string>{"31 17"});
}

}  // namespace
}  // namespace bsetest
