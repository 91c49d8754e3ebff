// Runs of the T640's transmitter steps on a station (the T640 plug-in and the GPIB transport
// through ModHub, the simulated T640 behind the simulated GPIB library): the open-loop, maximum and minimum
// power, and the TX quality with its items settled, averaged and judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <tuple>
#include <utility>

#include "filehelpers.h"
#include "platform/waits/onewait.h"
#include "t640_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T640MeasureRun : public T640Station {
 protected:
  explicit T640MeasureRun(bool gpib = true) : T640Station(gpib) {
    writeLimits({"CDMA Open Loop Estimate=-9,9", "CDMA Waveform Quality=0.944,1", "CDMA Freq. Error US800=-100,100",
                 "CDMA Time Error=-1,1", "CDMA Carrier FeedThrough=-100,-25", "CDMA I/Q Imbalance=-100,-25",
                 "CDMA Peak Phase Error=0,10", "CDMA RMS Phase Error=0,5", "CDMA RMS EVM=0,15",
                 "CDMA Peak Mag. Error=0,30", "CDMA RMS Mag. Error=0,10", "CDMA Minimum Power=-60,-40",
                 "CDMA US800 Power Class 3=23,30"});
    // A call is up from the script's start; the settings of a test take effect before its steps.
    set.setObserver([this](const std::string& line) {
      if (line == ":CALL:FCC OFF;*OPC?") set.setState("CALL:TYPE", "CDMA");
      if (line == ":MARK")
        for (const auto& [header, value] : atSteps) set.setState(header, value);
    });
  }
  // The open-loop power of a phone at a base level of -60 dBm: -73 + 60.
  std::vector<std::pair<std::string, std::string>> atSteps = {{"MEASure:POWer:TRANsmit", "-13"}};
  // A call on a cellular traffic channel at a base level of -60 dBm, then the steps.
  void measure(const vs& steps) {
    vs lines = {"CDMA_TRAF,CELL,384,1,2", "CDMA_LEVEL,-60", "SCPI_CMD,MARK"};
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.push_back("FIXTEXT,After");
    go(lines);
  }
  // The queries the steps after the set-up asked of the set (the closing "*OPC?" left out).
  vs measured() const {
    const vs commands = set.commands();
    auto at = std::find(commands.begin(), commands.end(), ":MARK");
    vs out;
    for (at = at == commands.end() ? at : at + 1; at != commands.end(); ++at)
      if (!at->empty() && at->back() == '?' && *at != "*OPC?") out.push_back(*at);
    return out;
  }
  // The results-file lines of a CDMA results-buffer key.
  vs bufferLines(const std::string& key) const {
    std::istringstream text(resultFileText());
    vs out;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("CDMA_" + key + ",", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// Without words one reading; "3" and "" average three, and the buffer line ends in the mean with
// two decimals.
TEST_F(T640MeasureRun, TheOpenLoopPowerIsReadAveragedAndJudgedAgainstTheBaseLevelsWindow) {
  measure({"CDMA_POW"});
  EXPECT_EQ(measured(), (vs{":CALL:TYPE?", ":MEAS:POW:TRAN?", ":CALL:TYPE?", ":SYST:ERR?"}));
  EXPECT_EQ(rowsStartingWith("MS Open Loop Power"), (vs{"MS Open Loop Power,-22,-4,-13.00,dBm,PASS"}));
  EXPECT_TRUE(shown("After|"));

  display = RecordingDisplay();
  set.clearCommands();
  atSteps = {{"MEASure:POWer:TRANsmit", "-13|-14|-14"}};
  measure({"CDMA_POW,3,"});
  const vs queries = measured();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:POW:TRAN?"), 3);
  EXPECT_EQ(rowsStartingWith("MS Open Loop Power"), (vs{"MS Open Loop Power,-22,-4,-13.67,dBm,PASS"}));
  const vs lines = bufferLines("POWer Ave");
  ASSERT_EQ(lines.size(), 1u) << resultFileText();
  EXPECT_EQ(lines[0].substr(lines[0].rfind(',') + 1), "-13.67");
}

// Every item after its own call-state check, in the order they are measured; the lines in the
// order they are judged.
TEST_F(T640MeasureRun, TheTxQualityMeasuresAndJudgesAllElevenItems) {
  measure({"CDMA_TX_WQU,1"});
  EXPECT_EQ(measured(), (vs{":CALL:TYPE?",      ":CALL:TYPE?",          ":MEAS:WQU?",
                            ":CALL:TYPE?",      ":MEAS:FREQ:ERR:RF?",   ":CALL:TYPE?",
                            ":MEAS:TIME:ERR?",  ":CALL:TYPE?",          ":MEAS:VERR:RMS?",
                            ":CALL:TYPE?",      ":READ:VERR:OOFF?",     ":CALL:TYPE?",
                            ":READ:VERR:IQIM?", ":CALL:TYPE?",          ":READ:VERR:PHAS:PEAK?",
                            ":CALL:TYPE?",      ":READ:VERR:PHAS:RMS?", ":CALL:TYPE?",
                            ":READ:VERR:RMS?",  ":CALL:TYPE?",          ":READ:VERR:MAGN:PEAK?",
                            ":CALL:TYPE?",      ":READ:VERR:MAGN:RMS?", ":CALL:TYPE?",
                            ":CALL:TYPE?",      ":MEAS:POW:TRAN?",      ":CALL:TYPE?",
                            ":SYST:ERR?"}));
  const vs rows = rowsStartingWith("");
  auto heading = std::find(rows.begin(), rows.end(), "TX Quality Tests,,,,,");
  ASSERT_LE(std::distance(heading, rows.end()), static_cast<long>(rows.size()));
  ASSERT_GE(std::distance(heading, rows.end()), 12) << ::testing::PrintToString(rows);
  EXPECT_EQ(vs(heading + 1, heading + 12),
            (vs{"MS Waveform Quality ,0.944,,0.98,,PASS", "MS Frequency Error ,-100,100,12,Hz,PASS",
                "MS Time Error ,-1,1,0.5,us,PASS", "Carrier Feedthru ,,-25,-30,dBc,PASS",
                "IQ Imbalance ,,-25,-30,dBc,PASS", "Peak Phase Error ,0,10,4,deg,PASS", "Phase Error ,,5,2,deg,PASS",
                "RMS Error Vector Magnitude ,,15,8,%,PASS", "Peak Magnitude Error ,,30,20,%,PASS",
                "Magnitude Error ,,10,5,%,PASS", "MS Open Loop Power,-22,-4,-13,dBm,PASS"}));
  EXPECT_EQ(bufferLines("BASIC_RF").size(), 1u);
  EXPECT_EQ(bufferLines("WQUAlity").size(), 1u);
  EXPECT_EQ(common().failureCodes, "");
  EXPECT_TRUE(shown("After|"));
}

// A limit file's numbers are read as decimal numbers: an upper limit "INF" or "0x10" is 0, and a
// peak phase error of 6 fails it.
TEST_F(T640MeasureRun, ALimitThatIsNoDecimalNumberReadsZero) {
  for (const std::string upper : {"INF", "0x10"}) {
    SCOPED_TRACE(upper);
    display = RecordingDisplay();
    set.clearCommands();
    writeLimits({"CDMA Peak Phase Error=0," + upper});
    atSteps = {{"MEASure:POWer:TRANsmit", "-13"}, {"READ:VERRor:PHASe:PEAK", "6"}};
    measure({"CDMA_TX_WQU,1,32"});
    EXPECT_EQ(rowsStartingWith("Peak Phase Error"), vs{"Peak Phase Error ,0,0,6,deg,FAIL"});
  }
}

// The selection: the power item alone has no heading; 0 only the heading; the vector-error items
// are measured before they are read; a third word is ignored.
TEST_F(T640MeasureRun, TheSelectionMaskChoosesTheItems) {
  const struct {
    const char* step;
    bool heading;
    vs queries;
    vs rows;  // the judged rows
  } cases[] = {
      {"CDMA_TX_WQU,1,1024",
       false,
       {":CALL:TYPE?", ":CALL:TYPE?", ":CALL:TYPE?", ":MEAS:POW:TRAN?", ":CALL:TYPE?", ":SYST:ERR?"},
       {"MS Open Loop Power,-22,-4,-13,dBm,PASS"}},
      {"CDMA_TX_WQU,1,0", true, {":CALL:TYPE?", ":CALL:TYPE?", ":SYST:ERR?"}, {}},
      {"CDMA_TX_WQU,1,128,SAME",
       true,
       {":CALL:TYPE?", ":CALL:TYPE?", ":MEAS:VERR:RMS?", ":CALL:TYPE?", ":READ:VERR:RMS?", ":CALL:TYPE?", ":SYST:ERR?"},
       {"RMS Error Vector Magnitude ,,15,8,%,PASS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    display = RecordingDisplay();
    set.clearCommands();
    measure({c.step});
    EXPECT_EQ(measured(), c.queries);
    EXPECT_EQ(shown("TX Quality Tests|"), c.heading);
    vs judged;
    for (const std::string& row : rowsStartingWith(""))
      if (row.rfind("Print-out", 0) != 0 && row.size() > 5 &&
          (row.substr(row.size() - 5) == ",PASS" || row.substr(row.size() - 5) == ",FAIL"))
        judged.push_back(row);
    EXPECT_EQ(judged, c.rows);
    EXPECT_TRUE(shown("After|"));
  }
}

// A failed frequency error has its own code and leaves the call's band code alone; any other
// failure marks the measurement with the band code. A reading outside +-150 Hz is read four times.
TEST_F(T640MeasureRun, AFailedItemAddsTheBandsFailureCode) {
  const struct {
    const char* header;
    const char* value;
    const char* row;
    const char* codes;
    long frequencyReadings;
  } cases[] = {
      {"MEASure:FREQuency:ERRor:RF", "120", "MS Frequency Error ,-100,100,120,Hz,FAIL", "1-16,", 1},
      {"MEASure:FREQuency:ERRor:RF", "200", "MS Frequency Error ,-100,100,200,Hz,FAIL", "1-16,", 4},
      {"MEASure:TIME:ERRor", "1.5", "MS Time Error ,-1,1,1.5,us,FAIL", "0-16,", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " " + c.value);
    display = RecordingDisplay();
    set.clearCommands();
    atSteps = {{"MEASure:POWer:TRANsmit", "-13"}, {c.header, c.value}};
    measure({"CDMA_TX_WQU,1,7"});
    const vs queries = measured();
    EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:FREQ:ERR:RF?"), c.frequencyReadings);
    vs failed;
    for (const std::string& row : rowsStartingWith("MS "))
      if (row.substr(row.size() - 5) == ",FAIL") failed.push_back(row);
    EXPECT_EQ(failed, (vs{c.row}));
    EXPECT_EQ(common().failureCodes, c.codes);
    EXPECT_EQ(common().Sv_Pfc, 1);
  }
}

// Two repetitions: the averages cut to their field's decimals, never rounded; one repetition keeps
// the reading as it is.
TEST_F(T640MeasureRun, RepetitionsAreAveragedAndCut) {
  atSteps = {{"MEASure:WQUality", "0.95|0.96"}, {"MEASure:TIME:ERRor", "0.12345"}};
  measure({"CDMA_TX_WQU,2,5"});
  EXPECT_EQ(rowsStartingWith("MS "),
            (vs{"MS Waveform Quality ,0.944,,0.955,,PASS", "MS Time Error ,-1,1,0.123,us,PASS"}));
  const vs queries = measured();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:WQU?"), 2);

  display = RecordingDisplay();
  measure({"CDMA_TX_WQU,1,4"});
  EXPECT_EQ(rowsStartingWith("MS "), (vs{"MS Time Error ,-1,1,0.12345,us,PASS"}));
}

// The call gone at the check before the frequency error: the dropped call is reported and the
// measurement ends there, without lines of its own.
TEST_F(T640MeasureRun, ADroppedCallEndsTheTxQualityAtOnce) {
  atSteps = {{"CALL:TYPE", "CDMA|CDMA|CCCA"}};
  measure({"CDMA_TX_WQU,2"});
  const vs queries = measured();
  ASSERT_GE(queries.size(), 4u);
  EXPECT_EQ(vs(queries.begin(), queries.begin() + 4), (vs{":CALL:TYPE?", ":CALL:TYPE?", ":MEAS:WQU?", ":CALL:TYPE?"}));
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:WQU?"), 1);
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:FREQ:ERR:RF?"), 0);
  EXPECT_TRUE(shown("Dropped Call during Vector Error|FAIL"));
  EXPECT_TRUE(rowsStartingWith("MS ").empty());
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "1-0,");
}

// An answer that never gives its field (an empty list) leaves the reading short of twelve fields
// in all three attempts: the measurement fails without judging an item.
TEST_F(T640MeasureRun, AReadingShortOfAFieldAfterThreeAttemptsFailsTheMeasurement) {
  atSteps = {{"MEASure:POWer:TRANsmit", "-13"}, {"READ:VERRor:IQIMbalance", ","}};
  common().cdmaCoreWords[1] = 1;  // the step messages
  measure({"CDMA_TX_WQU,2,17"});
  // Three attempts of the first repetition, the second never comes; the unreadable I/Q imbalance is
  // read four times an attempt, measured anew between the tries.
  const vs queries = measured();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:WQU?"), 3);
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":READ:VERR:IQIM?"), 3 * 4);
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:VERR:RMS?"), 3 * (1 + 3));
  EXPECT_EQ(rowsStartingWith("Verr Results"),
            (vs{"Verr Results NULL,,,1,,", "Verr Results NULL,,,2,,", "Verr Results NULL,,,3,,"}));
  EXPECT_TRUE(shown("TX Quality Tests|FAIL"));
  EXPECT_TRUE(rowsStartingWith("MS ").empty());
  EXPECT_EQ(common().failureCodes, "0-16,");
  EXPECT_EQ(common().Sv_Pfc, 1);
}

// The maximum and minimum power with the power control held, and the mode of before set again;
// an alternating mode is reset after it.
TEST_F(T640MeasureRun, MaximumAndMinimumPowerHoldThePowerControlAndSetTheModeBack) {
  const struct {
    const char* step;
    const char* previous;
    const char* power;
    vs sent;
    const char* row;
    long readings;
  } cases[] = {
      {"CDMA_POW,1,MAX POWER",
       "ACT",
       "25",
       {":CALL:PCON:SEL?", ":CALL:PCON:SEL UP", ":MEAS:POW:TRAN?", ":CALL:PCON:SEL ACT"},
       "MS Max Power,23,30,25,dBm,PASS",
       1},
      {"CDMA_POW,1,MAX POWER",
       "ALT",
       "25",
       {":CALL:PCON:SEL?", ":CALL:PCON:SEL UP", ":MEAS:POW:TRAN?", ":CALL:PCON:SEL ALT", ":CALL:PCON:RESET:IMM"},
       "MS Max Power,23,30,25,dBm,PASS",
       1},
      // Below its lower limit the maximum power is read again, four times at most.
      {"CDMA_POW,1,MAX POWER",
       "ACT",
       "20",
       {":CALL:PCON:SEL?", ":CALL:PCON:SEL UP", ":MEAS:POW:TRAN?", ":CALL:PCON:SEL ACT"},
       "MS Max Power,23,30,20,dBm,FAIL",
       4},
      {"CDMA_POW,1,MIN POWER,x",
       "UP",
       "-50",
       {":CALL:PCON:SEL?", ":CALL:PCON:SEL DOWN", ":MEAS:POW:TRAN?", ":CALL:PCON:SEL UP"},
       "MS Min Power,-60,-40,-50,dBm,PASS",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " after " + c.previous + ", power " + c.power);
    display = RecordingDisplay();
    set.clearCommands();
    Waits::sleeps.clear();
    atSteps = {{"MEASure:POWer:TRANsmit", c.power}, {"CALL:PCONtrol:SELect", c.previous}};
    measure({c.step});
    EXPECT_TRUE(sentInOrder(c.sent));
    EXPECT_EQ(sentCount(":CALL:PCON:RESET:IMM"), std::string(c.previous) == "ALT" ? 1u : 0u);
    EXPECT_EQ(sentCount(":MEAS:POW:TRAN?"), static_cast<size_t>(c.readings));
    EXPECT_EQ(rowsStartingWith("MS "), (vs{c.row}));
    EXPECT_FALSE(shown("TX Quality Tests|"));
    EXPECT_NE(std::find(Waits::sleeps.begin(), Waits::sleeps.end(), 500), Waits::sleeps.end());
  }
}

// Wrong numbers of words, a power kind in other letters and counts below 1 are parameter errors:
// nothing is measured and the run stops.
TEST_F(T640MeasureRun, ParameterErrorsMeasureNothing) {
  for (const char* step :
       {"CDMA_POW,1,max power", "CDMA_POW,1,OPEN LOOP POWER,1,1", "CDMA_POW,0", "CDMA_POW,0,MAX POWER", "CDMA_TX_WQU",
        "CDMA_TX_WQU,1,2047,1,1", "CDMA_TX_WQU,0,2047", "CDMA_TX_WQU,x"}) {
    SCOPED_TRACE(step);
    display = RecordingDisplay();
    set.clearCommands();
    op.expectDecision("wrong number of parameters", 1);
    measure({step});
    EXPECT_TRUE(shown("Parameter Error|FAIL")) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    for (const std::string& query : measured()) {
      EXPECT_NE(query.rfind(":MEAS", 0), 0u) << query;
      EXPECT_NE(query.rfind(":READ", 0), 0u) << query;
      EXPECT_NE(query.rfind(":CALL:PCON", 0), 0u) << query;
    }
    EXPECT_EQ(common().failureCodes, "9-0,");
  }
}

// Two thousand readings of the phone's power, each answered within a fifth of a slice, on either
// link, the technician clicking Stop at the 50th: the open-loop readings, the TX quality's
// repetitions and the FER step's TX-quality pass. The window is pumped throughout (on GPIB, whose
// reads only block, by the steps' own Stop tests), the click ends the readings within a few, and
// the stopped step tries to send nothing more.
struct ReadingsCase {
  const char* name;
  const char* step;
};

class T640ReadingsStop : public T640MeasureRun, public ::testing::WithParamInterface<std::tuple<bool, ReadingsCase>> {
 protected:
  T640ReadingsStop() : T640MeasureRun(std::get<0>(GetParam())) {}
};

TEST_P(T640ReadingsStop, AStopEndsTheReadingsAndTheWindowIsPumpedThroughout) {
  std::atomic<int> readings{0};
  std::atomic<int> atClick{0};
  set.setObserver([&](const std::string& line) {
    if (line == ":CALL:FCC OFF;*OPC?") set.setState("CALL:TYPE", "CDMA");
    if (line == ":MARK")
      for (const auto& [header, value] : atSteps) set.setState(header, value);
    if (line == ":MEAS:POW:TRAN?" && ++readings == 50) atClick = 50;
  });
  int pumps = 0, readingsAtStop = -1;
  int64_t lastPumpUs = 0, longestGapUs = 0;
  setMessagePumpHook([&] {
    const int64_t now = platform::waits::steadyUs();
    if (readings > 0 && readingsAtStop < 0) {
      if (lastPumpUs != 0) longestGapUs = std::max(longestGapUs, now - lastPumpUs);
      ++pumps;
    }
    lastPumpUs = now;
    if (atClick != 0 && readingsAtStop < 0) {
      readingsAtStop = readings;
      run.requestUserBreak();
    }
    return false;
  });
  testsupport::LogCapture log;
  sim::Fault reading;
  reading.delayMs = platform::waits::kSliceMs / 5;
  set.setFault(":MEAS:POW:TRAN?", reading);
  measure({std::get<1>(GetParam()).step});
  setMessagePumpHook(nullptr);

  ASSERT_GE(readingsAtStop, 50);
  // A pump is due a slice after the last: at most five readings later.
  EXPECT_LE(readings - 50, 6) << "readings after the click";
  EXPECT_GT(pumps, 0);
  EXPECT_LT(longestGapUs / 1000, 500) << "the window went unpumped";
  EXPECT_TRUE(shown(">> USER BREAK <<|FAIL"));
  EXPECT_FALSE(shown("After|"));
  // Nor does the stopped step go on to try its further lines, each one refused: at most the line
  // whose exchange took the Stop.
  vs refused;
  for (const testsupport::LogRecord& r : log.records())
    if (r.message.find("not sent: ") != std::string::npos) refused.push_back(r.message);
  EXPECT_LE(refused.size(), 1u) << ::testing::PrintToString(refused);
}

INSTANTIATE_TEST_SUITE_P(
    Links, T640ReadingsStop,
    ::testing::Combine(::testing::Values(false, true),
                       ::testing::Values(ReadingsCase{"OpenLoopPower", "CDMA_POW,2000"},
                                         ReadingsCase{"TxQuality", "CDMA_TX_WQU,2000,1024"},
                                         ReadingsCase{"FerTxQuality", "CDMA_FER_VERR,2000,-50,-10,2"})),
    [](const ::testing::TestParamInfo<std::tuple<bool, ReadingsCase>>& info) {
      return std::string(std::get<0>(info.param) ? "Gpib" : "Serial") + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace enginetest
