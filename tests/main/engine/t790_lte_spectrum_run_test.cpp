// The output-power steering of the LTE transmitter and receiver commands against the simulated T790:
// the TPC traffic of each pass, the window, the tolerated refusal and the dropped call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "fddsignatures.h"
#include "numberhelpers.h"
#include "rrcsignatures.h"
#include "t790_transmitter_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class T790SpectrumRun : public T790TransmitterRun {
 protected:
  void tpcAnswers(int code) {
    servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [code](const std::vector<Value>& args) {
      return Reply::result(args.at(0).text.find("PhySendUlTpcSequence") != std::string::npos ? code : 0);
    });
  }
  // The two steering callers' rows.
  t790::Session::SteerRow selectivityRow() const { return session.selectivitySteerRow(0, 0, 0); }
  static t790::Session::SteerRow maxPowerRow(double lower) {
    t790::Session::SteerRow row;
    row.word = "T790_ADJ_CH_POWER";
    row.target = 23.0;
    row.lower = lower;
    row.upper = std::numeric_limits<double>::infinity();
    row.waitMs = 800;
    row.refLevel = 37.0f;
    row.bandwidthIndex = 3;
    row.logBefore = "### T790_POWER_MAX: Initial getFDDACLRValue with Ref as ";
    row.after = t790::Session::SteerRow::After::PassFirst;
    return row;
  }
  vs results;
};

// ---------------------------------------------------------------------------------------------
// Output-power steering

TEST_F(T790SpectrumRun, SteeringSendsTheDifferenceInBlocksAndARest) {
  struct Case {
    const char* name;
    t790::Session::SteerRow row;
    float first;
    int firstCode;
    std::vector<double> readings;  // after each pass
    vs sequences;
    size_t reads;
    float power;
  };
  const Case cases[] = {
      {"5.3 dBm against 0 dBm: five -1 dB commands", selectivityRow(), 5.3f, 0, {0.3}, {tpcSequence(5, 0)}, 1, 0.3f},
      {"300.7 dB short: two blocks and 44",
       maxPowerRow(21.0),
       -277.7f,
       0,
       {23.0},
       {tpcSequence(128, 2), tpcSequence(128, 2), tpcSequence(44, 2)},
       1,
       23.0f},
      {"exactly 128 dB: no rest", maxPowerRow(21.0), -105.0f, 0, {23.0}, {tpcSequence(128, 2)}, 1, 23.0f},
      {"already in the window", maxPowerRow(21.0), 22.0f, 0, {0.0}, {}, 0, 22.0f},
      // Less than 1 dB short sends nothing: the pass counter ends the loop after eleven readings.
      {"0.6 dB short of the target", maxPowerRow(22.5), 22.4f, 0, {22.4}, {}, 11, 22.4f},
      // A failed first measurement sends nothing in the next pass, it only measures again.
      {"failed first measurement", maxPowerRow(21.0), 10.0f, -5, {23.0}, {}, 1, 23.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rrcStart_ = callsSince(servers.rrc).size();
    fddStart_ = callsSince(servers.fdd).size();
    readings(c.readings);
    const auto out = session.SteerUeOutputPower(c.row, c.first, c.firstCode, results);
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(sequences(), c.sequences);
    EXPECT_EQ(aclrReads(), c.reads);
    EXPECT_NEAR(out.power, c.power, 1e-4);
  }
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(scenariosRun().empty() || scenariosRun().back() != "DELETE PRIMARY CELL");
}

TEST_F(T790SpectrumRun, SteeringAddsThePathLossAfterTheFirstReadingAndLogsEachPass) {
  session.m_dT790_Loss_TX = 1.5;
  // 20.0 as read is below 21.0; 19.75 read again is 21.25 with the loss: in the window.
  readings({19.75});
  const auto out = session.SteerUeOutputPower(maxPowerRow(21.0), 20.0f, 0, results);
  EXPECT_NEAR(out.power, 21.25, 1e-4);
  EXPECT_EQ(sequences(), vs{tpcSequence(3, 2)});
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 800), 1);
  EXPECT_EQ(logged("### T790_POWER_MAX: Initial getFDDACLRValue with Ref as "),
            vs{"### T790_POWER_MAX: Initial getFDDACLRValue with Ref as 37.0"});
  EXPECT_EQ(logged(" Loop: 0 UE Output power is "), vs{" Loop: 0 UE Output power is 21.250000"});
  // The selectivity row counts its passes from 1 and waits nowhere.
  sleeps.clear();
  session.m_dT790_Loss_TX = 0.0;
  readings({3.0, 1.0});
  session.SteerUeOutputPower(selectivityRow(), 4.0f, 0, results);
  EXPECT_EQ(logged("UE Output power: 1.000000  Loop: 2"), vs{"UE Output power: 1.000000  Loop: 2"});
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 800), 0);
}

TEST_F(T790SpectrumRun, SteeringGoesOnAfterTheToleratedRefusalAndEndsOnOthers) {
  // -1035 on the first block skips the second block but still sends the rest.
  tpcAnswers(-1035);
  readings({23.0});
  auto out = session.SteerUeOutputPower(maxPowerRow(21.0), -277.7f, 0, results);
  EXPECT_FALSE(out.ended);
  EXPECT_EQ(sequences(), (vs{tpcSequence(128, 2), tpcSequence(44, 2)}));
  EXPECT_EQ(logged("RetVal == -1035, OK to continue").size(), 2u);
  EXPECT_EQ(aclrReads(), 1u);

  // Any other refusal ends the command with the detach.
  rrcStart_ = callsSince(servers.rrc).size();
  tpcAnswers(-7);
  out = session.SteerUeOutputPower(maxPowerRow(21.0), 10.0f, 0, results);
  EXPECT_TRUE(out.ended);
  EXPECT_TRUE(rundatanames::stopFlag(common));
  EXPECT_EQ(results, vs{"System Invalid state: Aborting.,,,,,FAIL"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "System Invalid state: Aborting.,,,,,FAIL");
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

TEST_F(T790SpectrumRun, SteeringEndsWithTheCallersWordWhenTheCallDrops) {
  onScenario("CHECK UE CONNECTION STATUS", {-1});
  const auto out = session.SteerUeOutputPower(maxPowerRow(21.0), -30.0f, 0, results);
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(aclrReads(), 0u);
  EXPECT_EQ(results, vs{"Dropped the call during T790_ADJ_CH_POWER,,,,,FAIL"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "Dropped the call during T790_ADJ_CH_POWER,,,,,FAIL");
  EXPECT_EQ(logged("|ACLR Value: "), vs{"|ACLR Value: -30.0"});
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

// ---------------------------------------------------------------------------------------------
// T790_SPECTRUM_FLATNESS

class T790FlatnessRun : public T790SpectrumRun {
 protected:
  T790FlatnessRun() {
    session.g_iT790Band = 1;
    common.Li_LTE_Pow_Max_L = 21.0;
  }
  // Equaliser points of band 1 at 1950 MHz: two inside the band's 3 MHz margins, two at its edge.
  void trace(double maxR1, double minR1, double maxR2, double minR2) {
    fdd("SpectrumFlatness_GetTraceLength", 0, {Value::int32(4)});
    fdd("SpectrumFlatness_GetTrace", 0,
        {Value::doubleArray({0.0, 1.0, 2000.0, 2001.0}), Value::doubleArray({maxR1, minR1, maxR2, minR2})});
  }
  void limits(double rp1, double rp2, double rp12, double rp21) {
    common.Li_LTE_RIPPLE_RP1_H = rp1;
    common.Li_LTE_RIPPLE_RP2_H = rp2;
    common.Li_LTE_RIPPLE_RP12_H = rp12;
    common.Li_LTE_RIPPLE_RP21_H = rp21;
  }
};

TEST_F(T790FlatnessRun, FourFiguresAgainstStoredOrDefaultLimits) {
  struct Case {
    const char* name;
    double limits[4];
    vs lines;
    int fails;
  };
  // Figures: ripple 1 3.0, ripple 2 5.0, max R1 - min R2 4.0, max R2 - min R1 4.0 (one decimal,
  // a trailing ".0" cut).
  const Case cases[] = {
      {"no limit set: the defaults",
       {0, 0, 0, 0},
       {"Ripple 1,,5.4,3,dBpp,PASS", "Ripple 2,,9.4,5,dBpp,PASS", "Max R1 - Min R2,,6.4,4,dB,PASS",
        "Max R2 - Min R1,,8.4,4,dB,PASS"},
       0},
      {"one limit set: no defaults",
       {5.0, 0, 0, 0},
       {"Ripple 1,,5,3,dBpp,PASS", "Ripple 2,,0,5,dBpp,FAIL", "Max R1 - Min R2,,0,4,dB,FAIL",
        "Max R2 - Min R1,,0,4,dB,FAIL"},
       3},
      {"a figure equal to its limit fails",
       {3.0, 9.0, 9.0, 9.0},
       {"Ripple 1,,3,3,dBpp,FAIL", "Ripple 2,,9,5,dBpp,PASS", "Max R1 - Min R2,,9,4,dB,PASS",
        "Max R2 - Min R1,,9,4,dB,PASS"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.rows.clear();
    run.state.runResults.clear();
    limits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
    readings({23.0});
    trace(2.0, -1.0, 3.0, -2.0);
    runScript({"T790_SPECTRUM_FLATNESS"});
    vs expected{"Spectrum Flatness Test ,,,,,"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(rundatanames::failCount(common), c.fails);
    const vs data = recorded("T790_SPECTRUM_FLATNESS");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].substr(data[0].size() - 8), ",3,5,4,4");
  }
  EXPECT_EQ(recorded("T790_SPECTRUM_FLATNESS,"), vs{"T790_SPECTRUM_FLATNESS,3,9,9,9,3,5,4,4"});
  EXPECT_TRUE(sequences().empty());
  EXPECT_EQ(logged("T790_SPECTRUM_FLATNESS END").size(), 3u);
}

TEST_F(T790FlatnessRun, SteersToTheWindowInSixPassesAtMost) {
  // 10.0 dBm: thirteen +1 dB commands in one sequence, then 500 ms.
  readings({10.0, 23.0});
  trace(1.0, -1.0, 1.0, -1.0);
  runScript({"T790_SPECTRUM_FLATNESS"});
  EXPECT_EQ(sequences(), vs{tpcSequence(13, 2)});
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500), 1);
  EXPECT_EQ(shown().size(), 5u);

  // 22.0 dBm as read is already in a window starting at 21.0.
  rrcStart_ = callsSince(servers.rrc).size();
  session.m_dT790_Loss_TX = -5.0;
  readings({22.0});
  runScript({"T790_SPECTRUM_FLATNESS"});
  EXPECT_TRUE(sequences().empty());

  // Still below the window after six passes: no flatness measurement, no detach.
  rrcStart_ = callsSince(servers.rrc).size();
  fddStart_ = callsSince(servers.fdd).size();
  session.m_dT790_Loss_TX = 0.0;
  display.rows.clear();
  run.state.runResults.clear();
  readings({10.0});
  const int failsBefore = rundatanames::failCount(common);
  runScript({"T790_SPECTRUM_FLATNESS"});
  EXPECT_EQ(sequences(), vs(6, tpcSequence(13, 2)));
  EXPECT_EQ(aclrReads(), 7u);
  EXPECT_EQ(shown(), (vs{"Spectrum Flatness Test ,,,,,", "Spectrum Flatness: Max Power Not Reached,,,,,FAIL"}));
  EXPECT_EQ(run.state.runResults, vs{"T790_SPECTRUM_FLATNESS_FAIL,Max Power Not Reached,,,,,,,"});
  EXPECT_EQ(rundatanames::failCount(common), failsBefore + 1);
  EXPECT_EQ(fddCalls("SpectrumFlatness"), 0u);
  EXPECT_TRUE(scenariosRun().empty() || scenariosRun().back() != "DELETE PRIMARY CELL");
}

TEST_F(T790FlatnessRun, AFailedReadOrADroppedCallFailsTheStep) {
  readings({23.0});
  fdd("SpectrumFlatness_GetTraceLength", -7, {Value::int32(0)});
  const int failsBefore = rundatanames::failCount(common);
  runScript({"T790_SPECTRUM_FLATNESS"});
  EXPECT_EQ(shown(), (vs{"Spectrum Flatness Test ,,,,,", "Spectrum Flatness,,,,,FAIL"}));
  EXPECT_TRUE(recorded("T790_SPECTRUM_FLATNESS").empty());
  EXPECT_EQ(rundatanames::failCount(common), failsBefore + 1);

  // The call is checked before anything is measured.
  display.rows.clear();
  fddStart_ = callsSince(servers.fdd).size();
  onScenario("CHECK UE CONNECTION STATUS", {-1});
  runScript({"T790_SPECTRUM_FLATNESS"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "Dropped the call during T790_SPECTRUM_FLATNESS,,,,,FAIL");
  EXPECT_EQ(recorded("Dropped the call"), vs{"Dropped the call during T790_SPECTRUM_FLATNESS,,,,,FAIL"});
  EXPECT_EQ(aclrReads(), 0u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

// ---------------------------------------------------------------------------------------------
// T790_CARRIER_LEAKAGE

TEST_F(T790SpectrumRun, CarrierLeakageSteersIntoTheWindowAboveZero) {
  struct Case {
    const char* name;
    std::vector<double> readings;
    vs sequences;
    const char* iqRef;  // the reference level of the IQ measurement
  };
  const Case cases[] = {
      {"first reading in the window", {3.0}, {}, "14.0"},
      {"exactly 0.0 starts the loop", {0.0, 3.0}, {tpcSequence(4, 2)}, "17.2"},
      {"133.2 dB short: a block and six", {-130.0, 3.0}, {tpcSequence(128, 2), tpcSequence(6, 2)}, "17.2"},
      {"5.9 dB short: six", {-2.7, 3.0}, {tpcSequence(6, 2)}, "17.2"},
      {"above 6.4: down", {8.0, 3.0}, {tpcSequence(5, 0)}, "17.2"},
  };
  common.Li_LTE_CAR_LEAK_OFF_1_L = -100.0;
  common.Li_LTE_CAR_LEAK_OFF_1_H = -25.0;
  fdd("IQOriginOffset_Get", 0, {Value::float32(-32.0f)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rrcStart_ = callsSince(servers.rrc).size();
    display.rows.clear();
    run.state.runResults.clear();
    log.clear();
    readings(c.readings);
    runScript({"T790_CARRIER_LEAKAGE"});
    EXPECT_EQ(sequences(), c.sequences);
    EXPECT_EQ(logged("Initial getIQOriginOffset with Ref as "),
              vs{std::string("Initial getIQOriginOffset with Ref as ") + c.iqRef});
    EXPECT_EQ(shown(), (vs{"Carrier Leakage,,,,,", "   UE > 0 ,-100,-25,-32,dBc,PASS"}));
    EXPECT_EQ(recorded("T790_CARRIER_LEAKAGE,"), vs{"T790_CARRIER_LEAKAGE,-32.0,PASS"});
  }
  // Six passes ending outside the window still measure; at or below 0 dBm nothing is measured.
  fddStart_ = callsSince(servers.fdd).size();
  display.rows.clear();
  readings({8.0});
  runScript({"T790_CARRIER_LEAKAGE"});
  EXPECT_EQ(aclrReads(), 7u);
  EXPECT_EQ(fddCalls("IQOriginOffset_Get"), 1u);
  display.rows.clear();
  fddStart_ = callsSince(servers.fdd).size();
  readings({-5.0});
  runScript({"T790_CARRIER_LEAKAGE"});
  EXPECT_EQ(fddCalls("IQOriginOffset_Get"), 0u);
  EXPECT_EQ(shown().back(), "   UE > 0 ,-100,-25,0,dBc,FAIL");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  // Single-set hardware reads twice per pass.
  session.m_bDualCardT790 = false;
  fddStart_ = callsSince(servers.fdd).size();
  readings({0.0, 0.0, 3.0});
  runScript({"T790_CARRIER_LEAKAGE"});
  EXPECT_EQ(aclrReads(), 3u);
}

TEST_F(T790SpectrumRun, CarrierLeakageGatesAtMinus25AndStoresTheRepeatCount) {
  struct Case {
    const char* name;
    float offset;
    double lower, upper;
    const char* verdict;
  };
  const Case cases[] = {
      {"-24.9 dBc fails whatever the limits", -24.9f, -100.0, 0.0, "FAIL"},
      {"-25.0 dBc is judged: inside", -25.0f, -30.0, -20.0, "PASS"},
      {"-25.0 dBc is judged: outside", -25.0f, -40.0, -26.0, "FAIL"},
  };
  readings({3.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.state.runResults.clear();
    common.Li_LTE_CAR_LEAK_OFF_1_L = c.lower;
    common.Li_LTE_CAR_LEAK_OFF_1_H = c.upper;
    fdd("IQOriginOffset_Get", 0, {Value::float32(c.offset)});
    runScript({"T790_CARRIER_LEAKAGE"});
    EXPECT_EQ(recorded("T790_CARRIER_LEAKAGE,"),
              vs{"T790_CARRIER_LEAKAGE," + DoubleToStringPrec(c.offset, 2) + "," + c.verdict});
    EXPECT_EQ(rundatanames::failCount(common), std::string(c.verdict) == "FAIL" ? 1 : 0);
  }
  EXPECT_EQ(session.g_iCarrierLeakageMaxAttempts, 5);
  runScript({"T790_CARRIER_LEAKAGE,2"});
  EXPECT_EQ(session.g_iCarrierLeakageMaxAttempts, 2);
  display.rows.clear();
  runScript({"T790_CARRIER_LEAKAGE,two"});
  EXPECT_EQ(shown(), vs{"T790_CARRIER_LEAKAGE: the repeat count 'two' is not a whole number,,,,,FAIL"});
  EXPECT_EQ(session.g_iCarrierLeakageMaxAttempts, 2);
}

TEST_F(T790SpectrumRun, CarrierLeakageWithTheStopSetOnlyDetaches) {
  fddStart_ = callsSince(servers.fdd).size();
  rundatanames::stopFlag(common) = true;
  vs fields, out;
  session.DispatchT790Command("T790_CARRIER_LEAKAGE", fields, out);
  EXPECT_EQ(out, vs{"Dropped the call during T790_CARRIER_LEAKAGE,,,,,FAIL"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "Dropped the call during T790_CARRIER_LEAKAGE,,,,,FAIL");
  EXPECT_EQ(aclrReads(), 0u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

// ---------------------------------------------------------------------------------------------
// T790_EMISSION_NON

class T790EmissionRun : public T790SpectrumRun {
 protected:
  // A 10 MHz trace of 50 blocks: the twelve allocated ones at 0 dB, the others at emission dB.
  void emissionTrace(double emission) {
    std::vector<double> x, y;
    for (int i = 0; i < 50; ++i) {
      x.push_back(i);
      y.push_back(i < 12 ? 0.0 : emission);
    }
    fdd("PowerVsResourceBlock_GetTraceLength", 0, {Value::int32(50)});
    fdd("PowerVsResourceBlock_GetTrace", 0, {Value::doubleArray(x), Value::doubleArray(y)});
  }
};

TEST_F(T790EmissionRun, RecordsTheValueWithoutVerdictAndJudgesItByTheLimits) {
  common.Li_LTE_OUT_IMAGE_LEAK_1_L = -40.0;
  common.Li_LTE_OUT_IMAGE_LEAK_1_H = -30.0;
  emissionTrace(-32.46);
  readings({3.0});
  runScript({"T790_EMISSION_NON"});
  EXPECT_EQ(recorded("T790_EMISSION_NON"), vs{"T790_EMISSION_NON,-32.5"});
  EXPECT_EQ(shown(), (vs{"In-Band Emission (non allocated RB),,,,,", "   UE > 0,-40,-30,-32.5,dBc,PASS"}));
  EXPECT_TRUE(sequences().empty());
  EXPECT_EQ(logged("Initial getInBandEmissionForNonAllocatedRB with Ref as "),
            vs{"Initial getInBandEmissionForNonAllocatedRB with Ref as 16.0"});
  EXPECT_EQ(session.g_iInBandEmissionMaxAttempts, 5);

  // A first reading corrected to exactly 0.0 dBm is in the window; the argument bounds the attempts.
  session.m_dT790_Loss_TX = -1.5;
  readings({1.5});
  runScript({"T790_EMISSION_NON,1"});
  EXPECT_TRUE(sequences().empty());
  EXPECT_EQ(session.g_iInBandEmissionMaxAttempts, 1);
  EXPECT_EQ(fddCalls("PowerVsResourceBlock_GetTrace"), 4u);  // two measurements, length and trace each
}

TEST_F(T790EmissionRun, APowerNeverInTheWindowFailsInsteadOfJudgingZero) {
  // Limits that hold 0: an unmeasured 0 must not pass.
  common.Li_LTE_OUT_IMAGE_LEAK_1_L = -100.0;
  common.Li_LTE_OUT_IMAGE_LEAK_1_H = 10.0;
  readings({-5.0});
  runScript({"T790_EMISSION_NON"});
  // 8.2 dB short each pass: eight, plus one.
  EXPECT_EQ(sequences(), vs(11, tpcSequence(9, 2)));
  EXPECT_EQ(aclrReads(), 12u);
  EXPECT_EQ(fddCalls("PowerVsResourceBlock"), 0u);
  EXPECT_EQ(shown().back(), "   UE > 0,-100,10,0,dBc,FAIL");
  EXPECT_EQ(recorded("T790_EMISSION_NON"), vs{"T790_EMISSION_NON,0"});
  EXPECT_EQ(rundatanames::failCount(common), 1);

  // A drop found by the connection check ends with the dropped-call line.
  display.rows.clear();
  onScenario("CHECK UE CONNECTION STATUS", {-1});
  readings({-30.0});
  runScript({"T790_EMISSION_NON"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown()[1], "Dropped the call during T790_EMISSION_NON,,,,,FAIL");
  EXPECT_EQ(logged("|ACLR Value: ").back(), "|ACLR Value: -30");
}

// ---------------------------------------------------------------------------------------------
// T790_ADJ_CH_POWER

class T790AdjacentPowerRun : public T790SpectrumRun {
 protected:
  T790AdjacentPowerRun() {
    common.Li_LTE_Pow_Max_L = 21.0;
    fdd("Aclr_GetLength", 0, {Value::int32(7)});
  }
  // The first ACLR array is the power reading (its first value), the last one stays.
  void aclrArrays(const std::vector<std::vector<double>>& arrays) {
    const auto& s = t790sim::fddmeter::signature("fddmeter_Aclr_Get");
    std::vector<Reply> earlier;
    for (size_t i = 0; i + 1 < arrays.size(); ++i) earlier.push_back(Reply::result(0, {Value::floatArray(arrays[i])}));
    servers.fdd.onCallAfter(s.wireName, static_cast<int>(s.args.size()), earlier,
                            Reply::result(0, {Value::floatArray(arrays.back())}));
  }
  // The channel offsets (MHz) and bandwidths (MHz) of the last channel configuration sent.
  std::pair<std::vector<double>, std::vector<double>> layoutSent() const {
    std::pair<std::vector<double>, std::vector<double>> out;
    for (const auto& call : callsSince(servers.fdd))
      if (call.name == "fddmeter_AclrConfig_Set" && call.args.at(1).reals.size() == 7) {
        out = {};
        for (double v : call.args.at(3).reals) out.first.push_back(v / 1e6);
        for (double v : call.args.at(1).reals) out.second.push_back(v / 1e6);
      }
    return out;
  }
};

TEST_F(T790AdjacentPowerRun, FiveMegahertzCellRecordsAndJudgesSixChannels) {
  t790sim::rrcwire::ParameterStore fiveMegahertz(servers.rrc, transmitterCellParameters("0", "2"));
  aclrArrays({{23.0}, {23.0, -40.0, -33.0, -36.0, -50.0, -29.0, -31.0}});
  runScript({"T790_ADJ_CH_POWER,-33,-36,-30"});
  EXPECT_EQ(recorded("LTE_ADJ_CH_POWER"), vs{"LTE_ADJ_CH_POWER_5MHZ,-40.0,-33.0,-36.0,-50.0,-29.0,-31.0,-33,-36,-30"});
  // A value equal to its limit passes.
  EXPECT_EQ(shown(), (vs{"Tx Adjacent Channel Power,,,,,", "   ACLR -5.0MHz, ,-33.0,-40.0,dB,PASS",
                         "   ACLR +5.0MHz, ,-33.0,-33.0,dB,PASS", "   ACLR -10.0MHz, ,-36.0,-36.0,dB,PASS",
                         "   ACLR +10.0MHz, ,-36.0,-50.0,dB,PASS", "   ACLR -5.0MHz, ,-30.0,-29.0,dB,FAIL",
                         "   ACLR +5.0MHz, ,-30.0,-31.0,dB,PASS"}));
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_TRUE(sequences().empty());
  const auto [offsets, bandwidths] = layoutSent();
  EXPECT_EQ(offsets, (std::vector<double>{0, -5.0, 5.0, -10.0, 10.0, -5.0, 5.0}));
  EXPECT_EQ(bandwidths, (std::vector<double>{4.5, 3.84, 3.84, 3.84, 3.84, 4.5, 4.5}));
}

TEST_F(T790AdjacentPowerRun, LayoutsAndLabelsFollowTheBandwidth) {
  struct Case {
    const char* index;
    std::vector<double> offsets, bandwidths;
  };
  const Case cases[] = {
      {"5", {0, -20.0, 20.0, -12.5, 12.5, -17.5, 17.5}, {18.0, 18.0, 18.0, 3.84, 3.84, 3.84, 3.84}},
      {"3", {0, -7.5, 7.5, -12.5, 12.5, -10.0, 10.0}, {9.0, 3.84, 3.84, 3.84, 3.84, 9.0, 9.0}},
      {"0", {0, -1.4, 1.4, -2.0, 2.0, -3.4, 3.4}, {1.08, 1.08, 1.08, 1.08, 3.84, 3.84, 3.84}},
  };
  aclrArrays({{23.0}, {23.0, -40.0, -40.0, -40.0, -40.0, -40.0, -40.0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    display.rows.clear();
    t790sim::rrcwire::ParameterStore cellStore(servers.rrc, transmitterCellParameters("0", c.index));
    runScript({"T790_ADJ_CH_POWER,-30,-30,-30"});
    const auto [offsets, bandwidths] = layoutSent();
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(bandwidths, c.bandwidths);
    // Every index but 2 shows the 10 MHz labels.
    const vs lines = shown();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "   ACLR -7.5MHz, ,-30.0,-40.0,dB,PASS");
    EXPECT_EQ(lines[6], "   ACLR +10.0MHz, ,-30.0,-40.0,dB,PASS");
  }
}

TEST_F(T790AdjacentPowerRun, UnmeasuredChannelsAndMissingLimitsFail) {
  // Maximum power missed in eleven passes: the placeholders -15.0 fail even against -5 dB.
  aclrArrays({{10.0}});
  runScript({"T790_ADJ_CH_POWER,-5,-5,-5"});
  EXPECT_EQ(sequences().size(), 11u);
  EXPECT_EQ(recorded("LTE_ADJ_CH_POWER"), vs{"LTE_ADJ_CH_POWER,-15.0,-15.0,-15.0,-15.0,-15.0,-15.0,-5,-5,-5"});
  const vs lines = shown();
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 21), ", ,-5.0,-15.0,dB,FAIL");
  EXPECT_EQ(rundatanames::failCount(common), 6);
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 800), 11);

  // A failed channel measurement leaves -10.0 placeholders, which fail too.
  display.rows.clear();
  aclrArrays({{23.0}});
  fdd("AclrNumberOfChannels_Get", -4, {Value::int32(0)});
  runScript({"T790_ADJ_CH_POWER,-5,-5,-5"});
  ASSERT_EQ(shown().size(), 7u);
  EXPECT_EQ(shown()[1], "   ACLR -7.5MHz, ,-5.0,-10.0,dB,FAIL");

  // Missing limits are a parameter error, not limits of 0 dB.
  display.rows.clear();
  runScript({"T790_ADJ_CH_POWER,-33,-36"});
  EXPECT_EQ(shown(), vs{"T790_ADJ_CH_POWER: three limits needed,,,,,FAIL"});
  EXPECT_EQ(rundatanames::failCount(common), 1);
}

TEST_F(T790AdjacentPowerRun, TheBandOffsetLowersTheMaximumPowerWindow) {
  session.g_fLtePowerMaxOffset = -1.5f;
  aclrArrays({{19.5}, {19.5, -40.0, -40.0, -40.0, -40.0, -40.0, -40.0}});
  runScript({"T790_ADJ_CH_POWER,-30,-30,-30"});
  EXPECT_TRUE(sequences().empty());
  EXPECT_EQ(recorded("LTE_ADJ_CH_POWER"), vs{"LTE_ADJ_CH_POWER,-40.0,-40.0,-40.0,-40.0,-40.0,-40.0,-30,-30,-30"});
}

TEST_F(T790AdjacentPowerRun, ADroppedCallDuringTheSteeringEndsTheStep) {
  // The check at the start passes; the one in the loop, after a reading below -20 dBm, finds the drop.
  onScenario("CHECK UE CONNECTION STATUS", {-1, 2});
  aclrArrays({{-30.0}});
  runScript({"T790_ADJ_CH_POWER,-30,-30,-30"});
  EXPECT_EQ(recorded("Dropped the call"), vs{"Dropped the call during T790_ADJ_CH_POWER,,,,,FAIL"});
  EXPECT_TRUE(recorded("LTE_ADJ_CH_POWER").empty());
  EXPECT_EQ(sequences().size(), 1u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

// ---------------------------------------------------------------------------------------------
// Readings no int holds

// A reading of the "no value" 9.91E+37, an infinity, NaN or a number far out of range gives no whole
// difference to steer by: every steering loop sends no TPC commands for it and measures again, as
// after a failed measurement, and judges the reading that follows.
TEST_F(T790EmissionRun, ReadingsNoIntHoldsSendNoTpcCommands) {
  common.Li_LTE_Pow_Max_L = 21.0;
  common.Li_LTE_Pow_Max_H = 25.0;
  common.Li_LTE_CAR_LEAK_OFF_1_L = -100.0;
  common.Li_LTE_CAR_LEAK_OFF_1_H = -25.0;
  common.Li_LTE_OUT_IMAGE_LEAK_1_L = -40.0;
  common.Li_LTE_OUT_IMAGE_LEAK_1_H = -30.0;
  fdd("IQOriginOffset_Get", 0, {Value::float32(-32.0f)});
  emissionTrace(-32.46);
  struct Case {
    const char* word;
    double next;  // the reading after the wild one, in the window
    const char* row;
    bool steersOnNaN;  // the other loops' window tests let NaN through without steering
  };
  const Case cases[] = {
      {"T790_CARRIER_LEAKAGE", 3.0, "   UE > 0 ,-100,-25,-32,dBc,PASS", true},
      {"T790_EMISSION_NON", 3.0, "   UE > 0,-40,-30,-32.5,dBc,PASS", false},
      {"T790_POWER_MAX", 22.5, "Uplink Power MAX,21.0,25.0,22.5,dBm,PASS", false},
      {"T790_MEAS", 23.0, "Occupied Bandwidth,0.0,10.0,9.1,MHz,PASS", false},
  };
  common.Li_LTE_Occ_Band_H = 10.0;
  fdd("OccupiedBandwidth_Get", 0, {Value::float64(9.1e6)});
  for (const char* wild : {"9.91E+37", "inf", "NaN", "1e308", "-9.91E+37", "-inf"}) {
    const double reading = std::strtod(wild, nullptr);
    for (const Case& c : cases) {
      if (std::isnan(reading) && !c.steersOnNaN) continue;
      SCOPED_TRACE(std::string(c.word) + " after " + wild);
      rrcStart_ = callsSince(servers.rrc).size();
      display.rows.clear();
      readings({reading, c.next});
      runScript({c.word});
      EXPECT_EQ(sequences(), vs{});
      ASSERT_FALSE(shown().empty());
      EXPECT_EQ(shown().back(), c.row);
    }
    // The shared loop of the adjacent-channel and selectivity measurements, and the fixed steps.
    SCOPED_TRACE(wild);
    rrcStart_ = callsSince(servers.rrc).size();
    readings({22.0});
    t790::Session::SteerRow row = maxPowerRow(21.0);
    row.upper = 25.0;
    const auto out = session.SteerUeOutputPower(row, static_cast<float>(reading), 0, results);
    EXPECT_FALSE(out.ended);
    EXPECT_NEAR(out.power, 22.0, 1e-4);
    session.SendTpcSteps(23.0, reading);
    EXPECT_EQ(sequences(), vs{});
  }
  EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace enginetest
