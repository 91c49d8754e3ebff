// The T790's LTE uplink analyser routines against the simulated fddmeter and tddmeter servers: the
// settings of single- and dual-set hardware, the bounded result polls, the attempt limits of carrier
// leakage and in-band emission, the TDD ACLR retry and the failed flatness read.
#include <gtest/gtest.h>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "Session.h"
#include "appsignatures.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

// Drives the session's analyser routines directly, without a step script, and checks them from
// three sides: the calls the simulated meters record, the waits collected in sleeps, and the lines
// written to the log. A test scripts the meter's answers, chooses single- or dual-set hardware
// through m_bDualCardT790, calls one routine and compares the call list. The constructor
// initialises the station first and then marks where the recorded calls stand, so the helpers show
// only what came after start-up.
class T790AnalyserRun : public T790Station {
 protected:
  T790AnalyserRun() {
    t790sim::appwire::signatures().script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    initialise();
    // The marks must follow initialise(): taken earlier, the calls recorded during start-up would
    // appear in front of each expected list.
    fddStart_ = callsSince(servers.fdd).size();
    tddStart_ = callsSince(servers.tdd).size();
    // Tests compare sleeps as a whole list, so the waits of the initialisation have to go.
    sleeps.clear();
  }
  std::vector<t790sim::RecordedCall> fddCalls() const { return tail(servers.fdd, fddStart_); }
  std::vector<t790sim::RecordedCall> tddCalls() const { return tail(servers.tdd, tddStart_); }
  // Clamping the mark to the list's length keeps the start iterator inside the list when fewer
  // calls are recorded than were marked; the result is then empty.
  std::vector<t790sim::RecordedCall> tail(const t790sim::T790Server& server, size_t from) const {
    auto all = callsSince(server);
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Removes the prefix only where a name begins with it. A call to another function keeps its full
  // name, so it stands out in a comparison instead of being dropped.
  static vs names(const std::vector<t790sim::RecordedCall>& calls, const std::string& prefix) {
    vs out;
    for (const auto& call : calls) out.push_back(call.name.substr(call.name.rfind(prefix) == 0 ? prefix.size() : 0));
    return out;
  }
  static size_t count(const vs& list, const std::string& name) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), name));
  }
  // Takes the name without its prefix and scripts the code and output values of that meter
  // function. The answer holds for repeated calls too, which the attempt-limit tests rely on.
  void fdd(const std::string& name, int code, const std::vector<Value>& outs = {}) {
    t790sim::fddmeter::script(servers.fdd, "fddmeter_" + name, code, outs);
  }
  void tdd(const std::string& name, int code, const std::vector<Value>& outs = {}) {
    t790sim::text::script(servers.tdd, "tddmeter_" + name, code, outs);
  }
  // Cuts each message at the match, so whatever stands in front of the text does not matter.
  // Comparing the result with a one-element list also proves that the line was logged only once.
  vs logged(const std::string& text) const {
    vs out;
    for (const std::string& m : log.messages("Menue"))
      if (size_t at = m.find(text); at != std::string::npos) out.push_back(m.substr(at));
    return out;
  }
  // As a member it is constructed before the constructor's body runs, so it also holds what
  // initialise() logs.
  testsupport::LogCapture log;
  size_t fddStart_ = 0, tddStart_ = 0;
};

TEST_F(T790AnalyserRun, AclrOnSingleSetHardwareSendsNoSettingAndKeepsTheMeter) {
  session.m_bDualCardT790 = false;
  // Results are ready at the first query, which gives one 300 ms wait before the single 700 ms one
  // checked at the end.
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 0);
  fdd("Aclr_GetLength", 0, {Value::int32(3)});
  // Three values are offered and only the first, 21.5, is expected back in power.
  fdd("Aclr_Get", 0, {Value::floatArray({21.5, -30.0, -31.0})});
  // 999 is a value the meter never answers here, so an output the routine did not write is
  // recognised. The poll-limit test uses it the other way round, to show that power stays
  // untouched.
  float power = 999.0f;
  EXPECT_EQ(session.getACLRValue(1950e6, 3, 0, 0, 37.0f, 0.002, &power, 1), 0);
  EXPECT_FLOAT_EQ(power, 21.5f);
  const auto calls = fddCalls();
  EXPECT_EQ(names(calls, "fddmeter_"), (vs{"CreateObject", "Measurement_Enabled_Set", "AclrConfig_Set",
                                           "Measurement_Start", "Measurement_ResultsAvailable_Get", "ResultsSet_Get",
                                           "Aclr_GetLength", "Aclr_Get", "Measurement_Abort", "DeleteObject"}));
  // The first argument of CreateObject follows the hardware: 0 for a single set, 1 for a dual set.
  EXPECT_EQ(calls[0].args.at(0).integer, 0);
  EXPECT_EQ(sleeps, (std::vector<int>{300, 700}));
}

TEST_F(T790AnalyserRun, AclrOnDualSetHardwareSendsEverySettingInOrderAndDeletesBoth) {
  session.m_bDualCardT790 = true;
  // Two queries find nothing and the third succeeds, hence three ResultsAvailable calls below and
  // three waits of 300 ms.
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 2);
  fdd("Aclr_GetLength", 0, {Value::int32(1)});
  fdd("Aclr_Get", 0, {Value::floatArray({22.25})});
  float power = 999.0f;
  EXPECT_EQ(session.getACLRValue(1950e6, 3, 7, 0, 37.0f, 0.002, &power, 1), 0);
  EXPECT_FLOAT_EQ(power, 22.25f);
  const auto calls = fddCalls();
  // The order is part of the check: the settings lie between enabling the measurement and starting
  // it, and the results are read before the abort. One CreateObject is followed by two
  // DeleteObject calls on dual-set hardware.
  EXPECT_EQ(names(calls, "fddmeter_"), (vs{"CreateObject",
                                           "Measurement_Enabled_Set",
                                           "NumberOfSlots_Set",
                                           "RefLevel_Set",
                                           "CellID_Set",
                                           "UplinkFrequency_Set",
                                           "CyclicPrefix_Set",
                                           "Bandwidth_Set",
                                           "MinCaptureTime_Set",
                                           "Measurement_RunMode_Set",
                                           "AclrConfig_Set",
                                           "Measurement_Start",
                                           "Measurement_ResultsAvailable_Get",
                                           "Measurement_ResultsAvailable_Get",
                                           "Measurement_ResultsAvailable_Get",
                                           "ResultsSet_Get",
                                           "Aclr_GetLength",
                                           "Aclr_Get",
                                           "Measurement_Abort",
                                           "DeleteObject",
                                           "DeleteObject"}));
  EXPECT_EQ(calls[0].args.at(0).integer, 1);
  // Returns the arguments of the first call with the name, which is enough because each setting
  // occurs once in the list above.
  auto argsOf = [&](const std::string& name) {
    for (const auto& call : calls)
      if (call.name == "fddmeter_" + name) return call.args;
    return std::vector<Value>{};
  };
  EXPECT_EQ(argsOf("Measurement_Enabled_Set").at(1).integer, 5);
  EXPECT_EQ(argsOf("NumberOfSlots_Set").back().integer, 2);
  // The call's third argument, 7, arrives as the cell ID, its second, 3, as the bandwidth, and
  // 1950e6 unchanged as the uplink frequency.
  EXPECT_EQ(argsOf("CellID_Set").back().integer, 7);
  EXPECT_DOUBLE_EQ(argsOf("UplinkFrequency_Set").back().real, 1950e6);
  EXPECT_EQ(argsOf("CyclicPrefix_Set").back().integer, 1);
  EXPECT_EQ(argsOf("Bandwidth_Set").back().integer, 3);
  EXPECT_EQ(argsOf("Measurement_RunMode_Set").back().integer, 2);
  const auto aclr = argsOf("AclrConfig_Set");
  // Stops here if the call carried fewer arguments, because the next lines index up to the sixth.
  ASSERT_GE(aclr.size(), 6u);
  EXPECT_EQ(aclr[1].reals, std::vector<double>{10e6});
  EXPECT_EQ(aclr[3].reals, std::vector<double>{0.0});
  EXPECT_EQ(aclr[5].reals, std::vector<double>{0.0});
  EXPECT_EQ(sleeps, (std::vector<int>{300, 300, 300, 700}));
}

TEST_F(T790AnalyserRun, AMeterWithoutResultsEndsAtThePollLimit) {
  session.m_bDualCardT790 = true;
  // The query itself succeeds with code 0 but keeps answering that no results are there, so only
  // the poll limit can end the loop.
  fdd("Measurement_ResultsAvailable_Get", 0, {Value::int32(0)});
  float power = 999.0f;
  EXPECT_EQ(session.getACLRValue(1950e6, 3, 0, 0, 37.0f, 0.002, &power, 1), t790::Session::kAnalyserNoResults);
  EXPECT_FLOAT_EQ(power, 999.0f);
  int waited = 0;
  for (int ms : sleeps) waited += ms;
  // The 700 ms wait is spent even when no results came, so the total is the limit plus 700.
  EXPECT_EQ(waited, t790::Session::kPollLimitMs + 700);
  const vs called = names(fddCalls(), "fddmeter_");
  // Without results nothing is read, yet the measurement is still aborted once and the object
  // deleted, so a timeout leaves no measurement running.
  EXPECT_EQ(count(called, "ResultsSet_Get"), 0u);
  EXPECT_EQ(called.back(), "DeleteObject");
  EXPECT_EQ(count(called, "Measurement_Abort"), 1u);
  EXPECT_EQ(logged("getACLRValue: no results").size(), 1u);
  // A stop ends the polling at once.
  sleeps.clear();
  rundatanames::stopFlag(common) = true;
  EXPECT_EQ(session.getACLRValue(1950e6, 3, 0, 0, 37.0f, 0.002, &power, 1), t790::Session::kAnalyserStopped);
  // With the stop flag set there is one 300 ms wait instead of the full poll limit, and the
  // closing 700 ms still follows.
  EXPECT_EQ(sleeps, (std::vector<int>{300, 700}));
}

TEST_F(T790AnalyserRun, CarrierLeakageAndEmissionAttemptLimits) {
  session.m_bDualCardT790 = false;
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 0);
  // Each read fails with -5, so the routine repeats the measurement until its attempt limit ends
  // it.
  fdd("IQOriginOffset_Get", -5, {Value::float32(0)});
  session.g_iCarrierLeakageMaxAttempts = 5;
  float value = 42.0f;
  session.getIQOriginOffset(1950e6, 3, 0, 0, 37.0f, 0.002, &value);
  // The two limits count differently: a limit of 5 gives six carrier leakage measurements here,
  // but five in-band emission measurements further down.
  EXPECT_EQ(logged("Number of times Carrier Leakage (IQOriginOffset) measurement done:: "),
            vs{"Number of times Carrier Leakage (IQOriginOffset) measurement done:: 6"});
  EXPECT_EQ(count(names(fddCalls(), "fddmeter_"), "Measurement_Start"), 6u);
  // After nothing but failed reads the caller's value stays as it was.
  EXPECT_FLOAT_EQ(value, 42.0f);

  fdd("PowerVsResourceBlock_GetTraceLength", -5, {Value::int32(0)});
  session.g_iInBandEmissionMaxAttempts = 5;
  // fddCalls() still holds the carrier leakage calls, so the second count starts from this mark.
  const size_t before = fddCalls().size();
  session.getInBandEmissionForNonAllocatedRB(1950e6, 2, 0, 0, 37.0f, 0.002, 0, 8, &value);
  EXPECT_EQ(logged("Number of times In Band Emission measurement done:: "),
            vs{"Number of times In Band Emission measurement done:: 5"});
  const auto calls = fddCalls();
  EXPECT_EQ(count(names({calls.begin() + static_cast<long>(before), calls.end()}, "fddmeter_"), "Measurement_Start"),
            5u);
  EXPECT_FLOAT_EQ(value, 42.0f);
}

TEST_F(T790AnalyserRun, InBandEmissionReadsTheMiddleOfTheFreeBlocks) {
  session.m_bDualCardT790 = false;
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 0);
  std::vector<double> x, y;
  for (int i = 0; i < 25; ++i) {
    x.push_back(i);
    // The allocated blocks 0-7 hold 10 to 17 and the free blocks 8-24 hold -28 to -44. The middle
    // free block is (8 + 24) / 2 = 16 with -36, so the expected result is -49.5.
    y.push_back(i < 8 ? 10.0 + i : -20.0 - i);
  }
  fdd("PowerVsResourceBlock_GetTraceLength", 0, {Value::int32(25)});
  fdd("PowerVsResourceBlock_GetTrace", 0, {Value::doubleArray(x), Value::doubleArray(y)});
  float value = 0.0f;
  session.getInBandEmissionForNonAllocatedRB(1950e6, 2, 0, 0, 37.0f, 0.002, 0, 8, &value);
  // Block 16 minus the mean of blocks 0-7 (13.5).
  EXPECT_FLOAT_EQ(value, -36.0f - 13.5f);
  EXPECT_EQ(logged("Number of times In Band Emission measurement done:: "),
            vs{"Number of times In Band Emission measurement done:: 1"});
}

TEST_F(T790AnalyserRun, TddAclrRetriesABusyAnalyserOnlyWhenAsked) {
  session.m_bDualCardT790 = true;
  // The code stands for every length read of this test, so a retry can never succeed and the
  // number of attempts shows the limit.
  tdd("Aclr_GetLength", -16417, {Value::int32(0)});
  float power = 999.0f;
  EXPECT_EQ(session.getTddACLRValue(1950e6, 3, 1, 4, 0, 0, 37.0f, 0.002, &power, 1, false), -16417);
  EXPECT_EQ(count(names(tddCalls(), "tddmeter_"), "Measurement_Start"), 1u);
  const size_t before = tddCalls().size();
  EXPECT_EQ(session.getTddACLRValue(1950e6, 3, 1, 4, 0, 0, 37.0f, 0.002, &power, 1, true), -16417);
  const auto calls = tddCalls();
  const vs after = names({calls.begin() + static_cast<long>(before), calls.end()}, "tddmeter_");
  // One first attempt and ten retries. Each enables and starts the measurement again, while
  // AnalysisMode_Set is sent once, ahead of the retries.
  EXPECT_EQ(count(after, "Measurement_Start"), 11u);
  EXPECT_EQ(count(after, "Measurement_Enabled_Set"), 11u);
  EXPECT_EQ(count(after, "AnalysisMode_Set"), 1u);
  EXPECT_EQ(after.back(), "DeleteObject");
}

TEST_F(T790AnalyserRun, AFailedFlatnessReadReturnsItsCodeAndZeroRipples) {
  session.m_bDualCardT790 = true;
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 0);
  fdd("SpectrumFlatness_GetTraceLength", -7, {Value::int32(0)});
  // Preset to 5 so that the zeros below prove the routine cleared the outputs on failure.
  float ripples[4] = {5, 5, 5, 5};
  EXPECT_EQ(session.getSpectrumFlatnessValue(1922e6, 1, 3, 0, 0, 37.0f, 0.01, 0, &ripples[0], &ripples[1], &ripples[2],
                                             &ripples[3]),
            -7);
  for (float r : ripples) EXPECT_FLOAT_EQ(r, 0.0f);
  const vs called = names(fddCalls(), "fddmeter_");
  EXPECT_EQ(called[1], "OperatingBand_Set");
  EXPECT_EQ(count(called, "Measurement_Abort"), 1u);
  EXPECT_EQ(logged("fddmeter_OperatingBand_Set = "), vs{"fddmeter_OperatingBand_Set = 1"});

  // A good read returns the abort's code and splits the points at the edge margin.
  fdd("SpectrumFlatness_GetTraceLength", 0, {Value::int32(3)});
  // 1922 MHz + k * 15 kHz: 1921.4 MHz and 1922.9 MHz lie in the edge range, 1923.5 MHz does not.
  fdd("SpectrumFlatness_GetTrace", 0,
      {Value::doubleArray({-40.0, 60.0, 100.0}), Value::doubleArray({2.5, -1.5, 1.25})});
  EXPECT_EQ(session.getSpectrumFlatnessValue(1922e6, 1, 3, 0, 0, 37.0f, 0.01, 0, &ripples[0], &ripples[1], &ripples[2],
                                             &ripples[3]),
            0);
  // The inner range has only the point 1.25, which becomes its maximum, while its minimum stays 0.
  // The two edge points give 2.5 and -1.5.
  EXPECT_FLOAT_EQ(ripples[0], 1.25f);
  EXPECT_FLOAT_EQ(ripples[1], 0.0f);
  EXPECT_FLOAT_EQ(ripples[2], 2.5f);
  EXPECT_FLOAT_EQ(ripples[3], -1.5f);
}

}  // namespace
}  // namespace enginetest
