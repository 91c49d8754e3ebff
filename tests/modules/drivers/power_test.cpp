// The phone's DC supply: state, voltage, supply current against its fixed limits, battery test.
#include <gtest/gtest.h>

#include "MT610.h"
#include "RunHooks.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;

struct PowerRecorder {
  vs events;
  MT610* module = nullptr;
  int stopAfterPumps = -1;  // the operator presses Stop inside the n-th message pump
  void onResult(std::string line) { events.push_back("RESULT " + line); }
  void onCurrent(int p, std::string t) { events.push_back("CURRENT " + std::to_string(p) + " " + t); }
};

PowerRecorder* g_recorder = nullptr;
int g_pumps = 0;
void pump() {
  ++g_pumps;
  if (g_recorder && g_recorder->stopAfterPumps == g_pumps) g_recorder->module->stopFlag = true;
}

using drivertest::codeOf;

struct PowerTest : drivertest::ModuleTest {
  PowerRecorder rec;
  vs results;

  PowerTest() : ModuleTest(/*connected=*/false) {
    rec.module = &m;
    g_recorder = &rec;
    g_pumps = 0;
    runhooks::setMessagePump(&pump);
    m.hook_SENDRESULTEVENT(&rec, &PowerRecorder::onResult);
    m.hook_SETCURRENTPROGRESSEVENT(&rec, &PowerRecorder::onCurrent);
    m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 12340);
    m.resultPrefix = "P1,";
  }
  ~PowerTest() override {
    m.unhook_SENDRESULTEVENT(&rec, &PowerRecorder::onResult);
    m.unhook_SETCURRENTPROGRESSEVENT(&rec, &PowerRecorder::onCurrent);
    runhooks::setMessagePump(nullptr);
    g_recorder = nullptr;
  }
  vs resultLines() const {
    vs out;
    for (const auto& e : rec.events)
      if (e.rfind("RESULT ", 0) == 0) out.push_back(e.substr(7));
    return out;
  }
};

TEST_F(PowerTest, SupplyStateAndVoltageArePassedOnAsWritten) {
  m.COMMON_powSupply("ON");
  m.COMMON_powVolt("3.8");
  m.COMMON_powSupply("");
  EXPECT_EQ(fake.log, (vs{"CONNECT", "CMD :PSUPply:STATe ON", "CONNECT", "CMD :PSUPply:LEVel 3.8", "CONNECT",
                          "CMD :PSUPply:STATe "}));
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(PowerTest, SupplyCurrentByMode) {
  struct Case {
    std::string mode;
    std::string query;
    std::string answer;
    std::string line;
    std::string codes;
  } cases[] = {
      {"AVG", ":MEAS:PSUP:ACUR?", "250.5", "DC average current,-100,4000,250.5,mA,PASS", ""},
      {"avg", ":MEAS:PSUP:PCUR?", "250.5", "DC peak current,-100,4000,250.5,mA,PASS", ""},
      {"PEAK", ":MEAS:PSUP:PCUR?", "4000", "DC peak current,-100,4000,4000,mA,PASS", ""},
      {"", ":MEAS:PSUP:PCUR?", "-100", "DC peak current,-100,4000,-100,mA,PASS", ""},
      {"AVG", ":MEAS:PSUP:ACUR?", "4000.01", "DC average current,-100,4000,4000.01,mA,FAIL", "9-0,"},
      {"AVG", ":MEAS:PSUP:ACUR?", "-100.5", "DC average current,-100,4000,-100.5,mA,FAIL", "9-0,"},
      // No readable answer is not a current of 0 mA.
      {"AVG", ":MEAS:PSUP:ACUR?", "", "DC average current,-100,4000,,mA,FAIL", "9-0,"},
      {"PEAK", ":MEAS:PSUP:PCUR?", "ERROR", "DC peak current,-100,4000,ERROR,mA,FAIL", "9-0,"},
  };
  for (const Case& c : cases) {
    fake.log.clear();
    rec.events.clear();
    results.clear();
    m.failureCodes = "";
    fake.answer(c.query, c.answer);
    m.COMMON_powMeas(c.mode, results);
    EXPECT_EQ(fake.exchanges(), vs{"ASK " + c.query}) << c.mode;
    EXPECT_EQ(resultLines(), vs{c.line}) << c.mode;
    EXPECT_EQ(results, vs{"PS_CURRENT,P1,12.34," + c.mode + "," + c.answer}) << c.mode;
    EXPECT_EQ(m.failureCodes, c.codes) << c.mode;
  }
  EXPECT_EQ(log.messages("T610", "INFO").front(), "PwrSup_Measurement (AVG)");
}

TEST_F(PowerTest, FailingCurrentAddsTheSystemFailureOnceAndHealthCheckPasses) {
  fake.answer(":MEAS:PSUP:ACUR?", "5000");
  m.failureCodes = "3-4,";
  m.COMMON_powMeas("AVG", results);
  m.COMMON_powMeas("AVG", results);
  EXPECT_EQ(m.failureCodes, "3-4,9-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  m.RPT_FLG_HLTH_CHCK = true;
  rec.events.clear();
  m.COMMON_powMeas("AVG", results);
  EXPECT_EQ(resultLines(), vs{"DC average current,-100,4000,5000,mA,PASS"});
}

TEST_F(PowerTest, NoTransport) {
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_powSupply("ON"); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_powVolt("4"); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_powMeas("AVG", results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_BatteryTest(results); }), 0);  // does nothing at all
  EXPECT_TRUE(rec.events.empty());
  EXPECT_TRUE(log.messages("T610", "INFO").empty());
}

TEST_F(PowerTest, BatteryTestFollowsTheCallUntilItDrops) {
  fake.answer(":CONF:CSYS?", "\"GSM\"");
  // Connected at the start and for 27 polls (the progress counter wraps after 100), then dropped.
  vs polls(28, "4");
  polls.push_back("0");
  fake.queue(":STAT:OPER:SIGN:GSM:COND?", polls);
  fake.queue("SYSTem:ERRor:COUNt?", {"1"});
  m.COMMON_BatteryTest(results);

  vs expected{"ASK :CONF:CSYS?"};
  for (int i = 0; i < 29; ++i) expected.push_back("ASK :STAT:OPER:SIGN:GSM:COND?");
  expected.push_back("ASK SYSTem:ERRor:COUNt?");
  expected.push_back("ASK SYSTem:ERRor:NEXt?");
  EXPECT_EQ(fake.exchanges(), expected);
  EXPECT_EQ(fake.connects, 1);
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>(28, 6000));

  vs progress;
  for (const auto& e : rec.events)
    if (e.rfind("CURRENT ", 0) == 0) progress.push_back(e.substr(8));
  ASSERT_EQ(progress.size(), 29u);
  EXPECT_EQ(progress[0], "0 Battery Test");
  EXPECT_EQ(progress[25], "100 Battery Test");
  EXPECT_EQ(progress[26], "0 Battery Test");
  EXPECT_EQ(progress[27], "4 Battery Test");
  EXPECT_EQ(progress[28], "-1 ");
  EXPECT_EQ(resultLines(),
            (vs{"Beginning Battery Test", "Waiting for device to drop the call", "Battery Time,,,168,Sec,PASS"}));
  EXPECT_EQ(results, vs{"Battery Test Time is the Measurement Time,P1,180.34,"});
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(PowerTest, BatteryTestBySystem) {
  struct Case {
    std::string system;
    std::string query;
    std::string status;  // first status answer
    std::string firstLine;
  } cases[] = {
      {"\"GSM\"", ":STAT:OPER:SIGN:GSM:COND?", "8", "Device not on a call in Battery Test,,,,,FAIL"},
      {"\"GSM\"", ":STAT:OPER:SIGN:GSM:COND?", "", "Device not on a call in Battery Test,,,,,FAIL"},
      {"\"GSM\"", ":STAT:OPER:SIGN:GSM:COND?", "12", "Beginning Battery Test"},
      {"\"GSM\"", ":STAT:OPER:SIGN:GSM:COND?", "+4.0", "Beginning Battery Test"},
      {"\"WCDM\"", ":STAT:OPER:SIGN:WCDM:COND?", "8", "Beginning Battery Test"},
      {"\"WCDM\"", ":STAT:OPER:SIGN:WCDM:COND?", "4", "Device not on a call in Battery Test,,,,,FAIL"},
      {"\"CDMA\"", ":STAT:OPER:SIGN:CDMA:COND?", "7", "Device not on a call in Battery Test,,,,,FAIL"},
      {"\"EVDO\"", ":STAT:OPER:SIGN:EVDO:COND?", "0", "Device not on a call in Battery Test,,,,,FAIL"},
      {"\"AMPS\"", ":STAT:OPER:SIGN:CDMA:COND?", "8", "Device not on a call in Battery Test,,,,,FAIL"},
  };
  for (const Case& c : cases) {
    drivertest::FakeTransport local{"TCP"};
    m.transport = &local;
    rec.events.clear();
    results.clear();
    local.answer(":CONF:CSYS?", c.system);
    local.queue(c.query, {c.status, "0"});
    m.COMMON_BatteryTest(results);
    vs lines = resultLines();
    ASSERT_FALSE(lines.empty()) << c.system << c.status;
    EXPECT_EQ(lines[0], c.firstLine) << c.system << c.status;
    EXPECT_EQ(local.exchanges().at(1), "ASK " + c.query) << c.system;
  }
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(m.failureCodes, "");
  m.transport = &fake;
}

TEST_F(PowerTest, BatteryTestInAnUnsupportedSystem) {
  for (std::string system : {"\"TDSC\"", "GSM", ""}) {
    fake.log.clear();
    rec.events.clear();
    log.clear();
    fake.answer(":CONF:CSYS?", system);
    m.COMMON_BatteryTest(results);
    std::string text = "Battery Test in " + system + " is not supported";
    EXPECT_EQ(resultLines(), vs{text + ",,,,,FAIL"});
    EXPECT_EQ(fake.exchanges(), vs{"ASK :CONF:CSYS?"});
    EXPECT_EQ(log.messages("T610", "INFO").back(), text);
  }
  EXPECT_TRUE(results.empty());
}

TEST_F(PowerTest, CallDroppedBeforeTheFirstPollTakesOneRound) {
  fake.answer(":CONF:CSYS?", "\"GSM\"");
  fake.queue(":STAT:OPER:SIGN:GSM:COND?", {"4", "0"});
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(resultLines().back(), "Battery Time,,,6,Sec,PASS");
}

TEST_F(PowerTest, OperatorStopEndsTheWaitWithoutABatteryTime) {
  fake.answer(":CONF:CSYS?", "\"GSM\"");
  fake.answer(":STAT:OPER:SIGN:GSM:COND?", "4");  // the phone never drops the call
  // Stop in the third round's pause: each round pumps through its pause's slices and once after it.
  constexpr int kPumpsPerRound = 6000 / runhooks::ReplyWait::kSliceMs + 1;
  rec.stopAfterPumps = 2 * kPumpsPerRound + kPumpsPerRound / 2;
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{6000, 6000, 6000}));
  EXPECT_EQ(resultLines(), (vs{"Beginning Battery Test", "Waiting for device to drop the call"}));
  EXPECT_EQ(rec.events.back(), "CURRENT -1 ");
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(fake.exchanges().back(), "ASK SYSTem:ERRor:COUNt?");  // the error queue is still cleared
}

TEST_F(PowerTest, CdmaBatteryResultGoesToTheCdmaBuffer) {
  fake.answer(":CONF:CSYS?", "\"CDMA\"");
  fake.queue(":STAT:OPER:SIGN:CDMA:COND?", {"8", "8", "0"});
  EXPECT_EQ(codeOf([&] { m.COMMON_BatteryTest(results); }), 0);
  EXPECT_EQ(resultLines().back(), "Battery Time,,,12,Sec,PASS");
  // The tag, the 41 empty set-up entries, then mark and values: 45 commas in all.
  EXPECT_EQ(results, (vs{"CDMA_Battery Test Time is the Measurement Time" + std::string(45, ',')}));
}

}  // namespace
