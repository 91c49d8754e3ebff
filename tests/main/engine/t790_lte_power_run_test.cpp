// The LTE transmitter commands of a T790 station run through the engine against the simulated T790:
// T790_MEAS (EVM, frequency error, occupied bandwidth), T790_POWER_MAX and T790_POWER_MIN with their
// TPC steering, and a link lost in the middle of a measurement.
#include <gtest/gtest.h>

#include <fstream>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "t790_transmitter_station.h"
#include "tests/support/logcapture.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class T790PowerRun : public T790TransmitterRun {};

// ---------------------------------------------------------------------------------------------
// T790_MEAS

TEST_F(T790PowerRun, ModulationMeasurementOnAnFddCellJudgesThreeQualities) {
  common.Li_LTE_EVM_RMS_L = 0.0;
  common.Li_LTE_EVM_RMS_H = 17.5;
  common.Li_LTE_Freq_L = -0.1;
  common.Li_LTE_Freq_H = 0.1;
  common.Li_LTE_Occ_Band_L = 0.0;
  common.Li_LTE_Occ_Band_H = 10.0;
  common.Li_LTE_Pow_Max_L = 20.0;
  readings({23.0});
  fdd("Evm_Rms_Get", 0, {Value::float32(2.3f)});
  fdd("FreqError_Get", 0, {Value::float32(12.5f)});
  fdd("OccupiedBandwidth_Get", 0, {Value::float64(9.1e6)});
  runScript({"T790_MEAS"});

  EXPECT_EQ(recorded("LTE_"), (vs{"LTE_PARAMETER,1950000000,3", "LTE_EVM_RMS,2.3",
                                  "LTE_FREQUENCY_ERROR,12.5,1950000000", "LTE_OCC_BANDWIDTH,9.1"}));
  EXPECT_EQ(shown(), (vs{"EVM RMS Error,0,17.5,2.3,%,PASS", "Frequency Error,-195,195,12.5,Hz,PASS",
                         "Occupied Bandwidth,0.0,10.0,9.1,MHz,PASS"}));
  // The modulation object and its three enables, the maximum-power reading on its own object, then
  // the modulation measurement (the result polls left out).
  vs names = fddNames();
  names.erase(std::remove(names.begin(), names.end(), "Measurement_ResultsAvailable_Get"), names.end());
  ASSERT_GE(names.size(), 13u);
  EXPECT_EQ(vs(names.begin(), names.begin() + 4),
            (vs{"CreateObject", "Measurement_Enabled_Set", "Measurement_Enabled_Set", "Measurement_Enabled_Set"}));
  EXPECT_EQ(vs(names.end() - 9, names.end()),
            (vs{"Measurement_RunMode_Set", "Measurement_Start", "ResultsSet_Get", "Evm_Rms_Get", "Measurement_Abort",
                "FreqError_Get", "OccupiedBandwidth_Get", "DeleteObject", "DeleteObject"}));
  std::vector<int64_t> items;
  for (const auto& call : callsSince(servers.fdd))
    if (call.name == "fddmeter_Measurement_Enabled_Set") items.push_back(call.args.at(1).integer);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(std::vector<int64_t>(items.begin(), items.begin() + 3), (std::vector<int64_t>{28, 25, 6}));
  EXPECT_EQ(logged("T790_MEAS END").size(), 1u);
  EXPECT_TRUE(common.callsOf("COMMON_description").empty());
  EXPECT_EQ(sleeps.back(), 1000);
}

TEST_F(T790PowerRun, ModulationMeasurementWithoutMeterObjectFailsOnce) {
  fdd("Instrument_CreateObject", -5, {Value::int32(0)});
  const int failsBefore = rundatanames::failCount(common);
  runScript({"T790_MEAS"});
  EXPECT_EQ(shown(), vs{"FDDUplink Object Create,,,,,FAIL"});
  EXPECT_EQ(recorded("LTE_"), (vs{"LTE_PARAMETER,1950000000,3", "LTE_EVM_RMS,-1.0",
                                  "LTE_FREQUENCY_ERROR,999.0,1950000000", "LTE_OCC_BANDWIDTH,9999.0"}));
  EXPECT_GE(rundatanames::failCount(common), failsBefore + 1);
  EXPECT_TRUE(logged("T790_MEAS END").empty());
}

TEST_F(T790PowerRun, ModulationMeasurementOnATddCellEnablesTheTddItems) {
  t790sim::rrcwire::ParameterStore tdd(servers.rrc, transmitterCellParameters("1"));
  common.Li_LTE_Pow_Max_L = -100.0;  // no correction passes
  const size_t before = callsSince(servers.tdd).size();
  runScript({"T790_MEAS"});
  vs items;  // the item numbers as the text protocol carries them (little-endian hexadecimal)
  auto calls = callsSince(servers.tdd);
  for (size_t i = before; i < calls.size(); ++i)
    if (calls[i].name.find("Measurement_Enabled_Set") != std::string::npos) items.push_back(calls[i].argBytes.at(1));
  // The maximum-power ACLR measurement enables item 3 first.
  EXPECT_EQ(items, (vs{"(n=0d000000)", "(n=0a000000)", "(n=04000000)", "(n=03000000)"}));
}

// ---------------------------------------------------------------------------------------------
// T790_POWER_MAX

TEST_F(T790PowerRun, MaximumPowerSteersWithTpcBlocks) {
  common.Li_LTE_Pow_Max_L = 21.0;
  common.Li_LTE_Pow_Max_H = 25.0;
  struct Case {
    const char* name;
    std::vector<double> readings;
    vs sequences;
  };
  const Case cases[] = {
      {"a small step", {20.2, 22.5}, {tpcSequence(2, 3)}},
      {"two blocks and a rest",
       {-277.7, 22.5},
       {tpcSequence(128, 3), tpcSequence(128, 1), tpcSequence(128, 3), tpcSequence(128, 1), tpcSequence(44, 3)}},
      {"already in the window", {22.0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rrcStart_ = callsSince(servers.rrc).size();
    sleeps.clear();
    display.rows.clear();
    readings(c.readings);
    runScript({"T790_POWER_MAX"});
    EXPECT_EQ(sequences(), c.sequences);
    EXPECT_EQ(static_cast<size_t>(std::count(sleeps.begin(), sleeps.end(), 100)), c.sequences.size() / 2);
    const std::string shownPower = c.readings.back() == 22.0 ? "22.0" : "22.5";
    EXPECT_EQ(shown(), vs{"Uplink Power MAX,21.0,25.0," + shownPower + ",dBm,PASS"});
  }
}

TEST_F(T790PowerRun, MaximumPowerWindowTakesTheBandOffset) {
  common.Li_LTE_Pow_Max_L = 21.0;
  common.Li_LTE_Pow_Max_H = 25.0;
  session.g_fLtePowerMaxOffset = -1.5f;
  readings({20.0});
  runScript({"T790_POWER_MAX"});
  EXPECT_EQ(shown(), vs{"Uplink Power MAX,19.5,25.0,20.0,dBm,PASS"});
  EXPECT_EQ(recorded("LTE_MAX_POWER,"), vs{"LTE_MAX_POWER,20.0,PASS,-1.5"});
  EXPECT_TRUE(sequences().empty());
}

TEST_F(T790PowerRun, MaximumPowerEndsOnADroppedCallAndGoesOnAfterTheToleratedCode) {
  common.Li_LTE_Pow_Max_L = 21.0;
  common.Li_LTE_Pow_Max_H = 25.0;
  readings({20.0, 22.0});
  servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [](const std::vector<Value>& args) {
    return Reply::result(args.at(0).text.find("PhySendUlTpcSequence") != std::string::npos ? -1035 : 0);
  });
  runScript({"T790_POWER_MAX"});
  EXPECT_EQ(logged("RetVal == -1035"), vs{"RetVal == -1035, OK to continue"});
  EXPECT_EQ(shown(), vs{"Uplink Power MAX,21.0,25.0,22.0,dBm,PASS"});

  display.rows.clear();
  fdd("Aclr_Get", -1, {Value::floatArray({0.0})});
  runScript({"T790_POWER_MAX"});
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "Dropped the call during T790_POWER_MAX,,,,,FAIL");
  EXPECT_EQ(recorded("Dropped the call"), vs{"Dropped the call during T790_POWER_MAX,,,,,FAIL"});
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

TEST_F(T790PowerRun, ALinkLostDuringMaximumPowerEndsTheSession) {
  op.expectDecision("T790 Connection Lost \nCheck T790 Hardware\nRestart Talvir", 1);
  t790sim::Fault close;
  close.closeInstead = true;
  servers.fdd.setFault("fddmeter_Measurement_Start", close);
  runScript({"T790_POWER_MAX"});
  EXPECT_EQ(logged("PROT_CHK::Error::fddmeter_Measurement_Start").front(),
            "PROT_CHK::Error::fddmeter_Measurement_Start-25");
  size_t lost = 0;
  for (const std::string& line : shown()) lost += line == "T790 Connection Lost,,,,,";
  EXPECT_EQ(lost, 2u);
  EXPECT_FALSE(session.m_bT790Initialized);
  servers.fdd.clearFaults();
  window.boxes.clear();
  runScript({"T790_CMD,FORW,TE"});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "T790 is not initialized!!");
}

// ---------------------------------------------------------------------------------------------
// T790_POWER_MIN

TEST_F(T790PowerRun, MinimumPowerStepsDownAndCorrectsTheSecondReading) {
  common.Li_LTE_Pow_Min_L = -100.0;
  common.Li_LTE_Pow_Min_H = -39.0;
  struct Case {
    const char* name;
    const char* adjustFile;  // nullptr: none
    double second;
    const char* reported;
  };
  const Case cases[] = {{"below -40 after the raise", nullptr, -43.0, "LTE_MIN_POWER,-50.0"},
                        {"default adjustment", nullptr, -30.0, "LTE_MIN_POWER,-39.5"},
                        {"file without a line that counts", ",,,2", -30.0, "LTE_MIN_POWER,-39.5"},
                        {"adjustment from the file", "LTE_MIN_POWER,3", -30.0, "LTE_MIN_POWER,-40.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.path() / "Data/Init/T790-LteMinPowerCplAdjust.ini");
    if (c.adjustFile != nullptr) dir.write("Data/Init/T790-LteMinPowerCplAdjust.ini", c.adjustFile);
    rrcStart_ = callsSince(servers.rrc).size();
    run.state.runResults.clear();
    readings({-20.0, c.second});
    runScript({"T790_POWER_MIN"});
    EXPECT_EQ(sequences(), (vs{tpcSequence(127, 0), tpcSequence(127, 0), tpcSequence(127, 0), tpcSequence(7, 2)}));
    EXPECT_EQ(recorded("LTE_MIN_POWER,"), vs{c.reported});
  }
  // A missing file is written with the default.
  std::filesystem::remove(dir.path() / "Data/Init/T790-LteMinPowerCplAdjust.ini");
  readings({-20.0, -30.0});
  runScript({"T790_POWER_MIN"});
  std::ifstream in(dir.path() / "Data/Init/T790-LteMinPowerCplAdjust.ini");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "LTE_MIN_POWER,2.5");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// ---------------------------------------------------------------------------------------------
// The maximum-power loops

TEST_F(T790PowerRun, ModulationMeasurementRaisesThePhoneBeforeMeasuring) {
  common.Li_LTE_Pow_Max_L = 21.0;
  // 20.4 dBm: 2.6 dB below the target, one sequence of two +3 dB commands, then in the window.
  readings({20.4, 23.0});
  runScript({"T790_MEAS"});
  EXPECT_EQ(sequences(), vs{tpcSequence(2, 3)});
  EXPECT_EQ(logged("### T790_MEAS::MaxUEPower() power_diff"), vs{"### T790_MEAS::MaxUEPower() power_diff2.6"});
  // A reading above the target with a negative path loss steps down by 1 dB.
  rrcStart_ = callsSince(servers.rrc).size();
  session.m_dT790_Loss_TX = -4.0;
  readings({24.0, 23.0, 23.0, 23.0, 23.0, 23.0});
  runScript({"T790_MEAS"});
  const vs down = sequences();
  ASSERT_FALSE(down.empty());
  EXPECT_EQ(down.front(), tpcSequence(1, 0));
}

TEST_F(T790PowerRun, CouplingMaximumPowerMakesThreePassesAndChecksTheCallAfterALowReading) {
  session.m_bDualCardT790 = false;
  rundatanames::autoCouplingRunning(common) = 1;
  readings({-30.0, -10.0, 22.0});
  servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [](const std::vector<Value>& args) {
    return Reply::result(args.at(0).text.find("PhySendUlTpcSequence") != std::string::npos ? -1035 : 0);
  });
  float power = 0.0f;
  EXPECT_EQ(session.MeasureMaxPower(1950e6, power), 0);
  EXPECT_FLOAT_EQ(power, 22.0f);
  EXPECT_EQ(sequences(), (vs{tpcSequence(128, 3), tpcSequence(128, 3), tpcSequence(128, 3)}));
  EXPECT_EQ(logged("RetVal == -1035").size(), 3u);
  // Only the reading of -30 dBm (before the second pass) asks for the call's state.
  size_t checks = 0;
  for (const std::string& s : scenariosRun()) checks += s == "CHECK UE CONNECTION STATUS";
  EXPECT_EQ(checks, 1u);
  EXPECT_EQ(logged("Loop: 2 UE Output power: "), vs{"Loop: 2 UE Output power: 22.000000"});

  // Outside a coupling measurement one pass is made.
  rrcStart_ = callsSince(servers.rrc).size();
  rundatanames::autoCouplingRunning(common) = 0;
  readings({21.0});
  EXPECT_EQ(session.MeasureMaxPower(1950e6, power), 0);
  EXPECT_EQ(sequences().size(), 1u);
  // A dropped call ends with -1 and the cell deleted.
  fdd("Aclr_Get", -1, {Value::floatArray({0.0})});
  EXPECT_EQ(session.MeasureMaxPower(1950e6, power), -1);
  EXPECT_FLOAT_EQ(power, 999.0f);
  EXPECT_TRUE(rundatanames::stopFlag(common));
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(T790PowerRun, AveragePowerReadsOnceAndSteersTowardsTheTarget) {
  session.m_bFddPluginStarted = false;
  t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 0);
  const auto& s = t790sim::fddmeter::signature("fddmeter_AveragePower_Get");
  servers.fdd.onCallAfter(s.wireName, static_cast<int>(s.args.size()), {Reply::result(0, {Value::float32(18.0f)})},
                          Reply::result(0, {Value::float32(21.5f)}));
  float power = 0.0f;
  EXPECT_EQ(session.MeasureAveragePowerFdd(power), 0);
  EXPECT_FLOAT_EQ(power, 18.0f);
  EXPECT_TRUE(session.m_bFddPluginStarted);
  EXPECT_EQ(fddNames(),
            (vs{"CreateObject", "Measurement_Enabled_Set", "Measurement_Start", "Measurement_ResultsAvailable_Get",
                "ResultsSet_Get", "AveragePower_Get", "Measurement_Abort", "DeleteObject", "DeleteObject"}));
  // 21.5 dBm towards 23.0: 1.5 dB rounds half away from zero to two +1 dB commands.
  fddStart_ = callsSince(servers.fdd).size();
  EXPECT_EQ(session.AdjustUePowerFdd(23.0), 0);
  EXPECT_EQ(sequences(), vs{"FORW TE PhySendUlTpcSequence 0 1 2{2, 2}"});
  const vs names = fddNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "AveragePower_Get"), 2);
  EXPECT_EQ(names[2], "Measurement_Enabled_Get");
  // A failing start leaves the power, still aborts and deletes the meter.
  fddStart_ = callsSince(servers.fdd).size();
  fdd("Measurement_Start", -4);
  power = 5.0f;
  EXPECT_EQ(session.MeasureAveragePowerFdd(power), -4);
  EXPECT_FLOAT_EQ(power, 5.0f);
  EXPECT_EQ(fddNames().back(), "DeleteObject");
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(T790PowerRun, ModulationFailuresGiveTheirDescriptions) {
  common.Li_LTE_EVM_RMS_H = 17.5;
  common.Li_LTE_Freq_L = -0.1;
  common.Li_LTE_Freq_H = 0.1;
  common.Li_LTE_Occ_Band_H = 10.0;
  common.Li_LTE_Pow_Max_L = 20.0;
  readings({23.0});
  fdd("Evm_Rms_Get", 0, {Value::float32(20.0f)});
  fdd("FreqError_Get", 0, {Value::float32(12.5f)});
  fdd("OccupiedBandwidth_Get", -6, {Value::float64(0.0)});
  runScript({"T790_MEAS"});
  EXPECT_EQ(common.callsOf("COMMON_description"),
            (vs{"COMMON_description|RESULT:305", "COMMON_description|RESULT:308"}));
  const vs lines = shown();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "EVM RMS Error,0,17.5,20,%,FAIL");
  // A failed read keeps the start value and fails without a limit check.
  EXPECT_EQ(lines[2], "Occupied Bandwidth,0.0,10.0,9999.0,MHz,FAIL");
  EXPECT_EQ(recorded("LTE_OCC_BANDWIDTH,"), vs{"LTE_OCC_BANDWIDTH,9999.0"});
}

}  // namespace
}  // namespace enginetest
