// The remote-call template as the exports run it: text checks, values, time-outs and log entries.
#include <chrono>
#include <climits>
#include <functional>

#include "rrcfixture.h"

namespace rrctest {
namespace {

using t790sim::Value;

TEST_F(RrcTest, SendCommandSendsTheTextItsLengthAndTheTimeOutInTheTemplatesOrder) {
  int32_t handle = connect();
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_SendCommand(handle, "FORW TE Activate -1", 19, 50000), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "rrcwire_SendCommand");
  EXPECT_EQ(calls[0].args,
            (std::vector<Value>{Value::str("FORW TE Activate -1"), Value::int32(19), Value::int32(50000)}));
  EXPECT_EQ(callEntries(logBefore),
            (std::vector<std::string>{"rrcwire_SendCommand -> Start", "Marshalling rrcwire_SendCommand",
                                      "Executing rrcwire_SendCommand with timeout nTimeOut + 10000",
                                      "Completed rrcwire_SendCommand", "rrcwire_SendCommand -> End"}));
}

TEST_F(RrcTest, ATextLongerThanItsStatedLengthGivesMinus4WithOnlyTheStartEntry) {
  int32_t handle = connect();
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_SendCommand(handle, "FORW TE Activate -1", 18, 50000), -4);
  EXPECT_EQ(callEntries(logBefore), std::vector<std::string>{"rrcwire_SendCommand -> Start"});
  // The first failing text decides, also when an earlier one is fine; a negative length never fits.
  EXPECT_EQ(rrcwire_SendCommandXML(handle, "a.xml", 5, 2, "toolong", 3, -1, nullptr, 0, 50000), -4);
  EXPECT_EQ(rrcwire_AddXmlNode(handle, "f", 1, "n", 1, "v", 1, 1, 2, "12345", 4), -4);
  EXPECT_EQ(rrcwire_LogStatus(handle, nullptr, -1), -4);
  EXPECT_EQ(rrcwire_SetParameterValue(handle, "px_TAC", 6, "1234", 3), -4);
  EXPECT_EQ(rrcwire_SendCommand(0, "FORW", 3, 1), -4) << "the check comes before the handle";
  EXPECT_EQ(callCount(), from) << "nothing was sent";
}

TEST_F(RrcTest, NullTextsGoOutEmptyAndAShorterTextKeepsItsStatedLength) {
  int32_t handle = connect();
  const size_t from = callCount();
  EXPECT_EQ(rrcwire_SendCommandXML(handle, "MacConfigDlPcch.xml", 19, -1, nullptr, 0, -1, nullptr, 0, 50000), 0);
  EXPECT_EQ(rrcwire_SetXmlNodeValue(handle, "sib2.xml", 40, "p0-NominalPUSCH", 15, "-50", 3), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::str("MacConfigDlPcch.xml"), Value::int32(19), Value::int32(-1),
                                               Value::str(""), Value::int32(0), Value::int32(-1), Value::str(""),
                                               Value::int32(0), Value::int32(50000)}));
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::str("sib2.xml"), Value::int32(40), Value::str("p0-NominalPUSCH"),
                                               Value::int32(15), Value::str("-50"), Value::int32(3)}));
}

TEST_F(RrcTest, AnUnknownHandleGivesMinus15WithThreeEntriesAndNoFlush) {
  int32_t handle = connect();
  // A stray value waiting on the connection: a flush would take it, else the next call drops it.
  const std::string stray = t790sim::encodeP3(Value::str("stray"));
  sim_.sendRaw(stray);
  ASSERT_TRUE(sim_.waitUntilDelivered(5000));
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_ListApply(0), -15);
  EXPECT_EQ(callEntries(logBefore),
            (std::vector<std::string>{
                "rrcwire_ListApply -> Start",
                "RAPI exception -15 (Remote Message Error - Invalid client handle) thrown in rrcwire_ListApply",
                "rrcwire_ListApply -> End"}));
  int32_t mode = 33;
  EXPECT_EQ(rrcwire_FadingMode_Get(77, &mode), -15);
  EXPECT_EQ(mode, 33);
  EXPECT_EQ(callCount(), from);
  const size_t beforeListApply = logEntries().size();
  EXPECT_EQ(rrcwire_ListApply(handle), 0);
  const std::vector<std::string> entries = logEntries();
  EXPECT_NE(std::find(entries.begin() + static_cast<long>(beforeListApply), entries.end(),
                      "Dropped " + std::to_string(stray.size()) +
                          " unread bytes before the call of rrcwire_ListApply: they came after the previous call had "
                          "its reply"),
            entries.end())
      << "the stray value was still there";
}

TEST_F(RrcTest, CallsWithoutValuesLogNoMarshallingAndCallsWithoutOutsNoUnmarshalling) {
  int32_t handle = connect();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_ListApply(handle), 0);
  int32_t mode = 5;
  EXPECT_EQ(rrcwire_FadingMode_Get(handle, &mode), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(callEntries(logBefore),
            (std::vector<std::string>{
                "rrcwire_ListApply -> Start", "Executing rrcwire_ListApply with default timeout",
                "Completed rrcwire_ListApply", "rrcwire_ListApply -> End", "rrcwire_FadingMode_Get -> Start",
                "Executing rrcwire_FadingMode_Get with default timeout", "Unmarshalling rrcwire_FadingMode_Get",
                "Completed rrcwire_FadingMode_Get", "rrcwire_FadingMode_Get -> End"}));
}

// How long an export waits for a reply that never comes, in scaled milliseconds.
class RrcWaits : public RrcTest {
 protected:
  // Runs `call` against a silent server and returns how long it took; the call must give -25.
  template <class Call>
  double waitedMs(const char* wireName, Call call) {
    t790sim::Fault silent;
    silent.silent = true;
    silent.times = 1;
    sim_.setFault(wireName, silent);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(), -25) << wireName;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

TEST_F(RrcWaits, EachExportWaitsItsOwnTimeOut) {
  int32_t handle = connect();
  constexpr double kScale = 0.004;  // 60000 ms become 240 ms
  setWaitScale(kScale);
  const struct {
    const char* wireName;
    double expectedMs;
    std::function<int32_t()> call;
  } cases[] = {
      {"rrcwire_LogStatus", 60000, [&] { return rrcwire_LogStatus(handle, "up", 2); }},
      {"rrcwire_SendCommand", 60000, [&] { return rrcwire_SendCommand(handle, "FORW", 4, 50000); }},
      {"rrcwire_ReceiveMessage_Length", 130000,
       [&] { return rrcwire_ReceiveMessage_Length(handle, 0, nullptr, 120000); }},
      {"rrcwire_loadAndApplyParameterFile", 180000,
       [&] { return rrcwire_loadAndApplyParameterFile(handle, 1, "a", 1, "b", 1); }},
      {"rrcwire_SetSystemMode", 270000, [&] { return rrcwire_SetSystemMode(handle, 12, 255); }},
  };
  for (const auto& c : cases) {
    const double waited = waitedMs(c.wireName, c.call);
    EXPECT_GE(waited, c.expectedMs * kScale) << c.wireName;
    EXPECT_LT(waited, c.expectedMs * kScale + 200) << c.wireName;
  }
}

TEST(RrcCallerTimeout, AddsTenSecondsWithoutOverflow) {
  EXPECT_EQ(rapiCallerTimeout(50000), 60000);
  EXPECT_EQ(rapiCallerTimeout(0), 10000);
  EXPECT_EQ(rapiCallerTimeout(INT_MAX - 10000), INT_MAX);
  EXPECT_EQ(rapiCallerTimeout(INT_MAX), INT_MAX);
  EXPECT_EQ(rapiCallerTimeout(-20000), -10000);
}

}  // namespace
}  // namespace rrctest
