// Runs on a station whose test set is a T650: cell codes and the exchanges on a worker thread,
// network and cell set-up in the band-prefix dialect, calls, GPRS attach and the coupling step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "filehelpers.h"
#include "tests/support/logcapture.h"
#include "platform/waits/onewait.h"

#include "t650_station.h"

namespace enginetest {
namespace {

// Holds the test set's reply to a line until the run's waits have polled a number of times: the
// exchange then lasts that many 200 ms polls of the fake clock.
class HeldLine {
 public:
  HeldLine(sim::TestSet& set, std::string prefix, int polls) : set_(set), prefix_(std::move(prefix)), polls_(polls) {
    set.setObserver([this](const std::string& line) {
      if (line.rfind(prefix_, 0) != 0) return;
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = true;
      // A guard against a run that never polls: the test then fails instead of hanging.
      if (!released_.wait_for(lock, std::chrono::seconds(30), [&] { return polled_ >= polls_; }))
        ADD_FAILURE() << "the run did not poll while \"" << prefix_ << "\" was held";
    });
    Waits::onSleep = [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      if (held_ && ++polled_ >= polls_) released_.notify_all();
    };
  }
  ~HeldLine() {
    set_.setObserver(nullptr);
    Waits::onSleep = nullptr;
  }

 private:
  sim::TestSet& set_;
  std::string prefix_;
  int polls_;
  int polled_ = 0;
  bool held_ = false;
  std::mutex mutex_;
  std::condition_variable released_;
};

class T650Signalling : public T650Run {
 protected:
  // The progress values raised with a label, in order.
  std::vector<int> progressOf(const std::string& label) const {
    std::vector<int> values;
    for (const auto& [position, text] : progress.current)
      if (text == label) values.push_back(position);
    return values;
  }
  bool infoShown(const std::string& part) const {
    return std::any_of(display.calls.begin(), display.calls.end(), [&](const std::string& call) {
      return call.rfind("info|", 0) == 0 && call.find(part) != std::string::npos;
    });
  }
};

// ---- Cell codes on the worker ----

TEST_F(T650Signalling, TheImsiSetsTheCellCodesOnTheWorker) {
  HeldLine held(set, "CALL:CELL:LAI:MNC", 3);
  runRecorded({"IMSI,001010123456789", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CALL:CELL:LAI:MCC 001", "CALL:CELL:LAI:MNC 01"}));
  // The test set holds the reply for three polls; the poll may go round once more before the
  // worker has read it.
  const std::vector<int> mnc = progressOf("Set MNC");
  ASSERT_GE(mnc.size(), 3u);
  EXPECT_EQ(std::vector<int>(mnc.begin(), mnc.begin() + 3), (std::vector<int>{1, 2, 3}));
  // The exchange ends with the cleared progress display.
  auto last = std::find_if(progress.current.rbegin(), progress.current.rend(),
                           [](const auto& event) { return event.second == "Set MNC"; });
  ASSERT_NE(last, progress.current.rend());
  ASSERT_NE(last.base(), progress.current.end());
  EXPECT_EQ(*last.base(), std::make_pair(0, std::string()));
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Signalling, AnExchangeOfTwentyOneSecondsRunsTheProgressBarRound) {
  HeldLine held(set, "CALL:CELL:LAI:MCC", 105);
  runRecorded({"IMSI,001010123456789"});
  const std::vector<int> values = progressOf("Set MCC");
  ASSERT_GE(values.size(), 102u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(values[i], i + 1);
  EXPECT_EQ(values[100], 0);
  EXPECT_EQ(values[101], 1);
}

TEST_F(T650Signalling, ADisconnectDuringAWorkerExchangeFailsTheStep) {
  sim::Fault fault;
  fault.disconnect = true;
  set.setFault("CALL:CELL:LAI:MNC", fault);
  op.expect({"message", "USB/RS232 communication errror"});
  runScript({"IMSI,001010123456789", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CALL:CELL:LAI:MCC 001", "CALL:CELL:LAI:MNC 01"}));
  EXPECT_FALSE(shown("After|"));
  EXPECT_NE(display.result, "PASS");
}

// The test set never answers the worker's command, and the Stop is clicked meanwhile: the click
// reaches the run through the pump of the wait for the worker, the worker's exchange ends on it (its
// read fails as a silent device's), and the Stop's reset goes out once the worker has ended (the
// worker alone uses the serial line until then), within a second of the click. The line keeps the
// product's waits, under which the silent set held the worker for three minutes.
TEST_F(T650Signalling, AStopEndsAWorkerExchangeThatTheTestSetNeverAnswers) {
  testsupport::WaitScaleScope productWaits(1.0);
  sim::Fault silent;
  silent.silent = true;
  set.setFault("CALL:CELL:LAI:MNC", silent);
  testsupport::LogCapture log;
  std::atomic<int64_t> resetUs{0};
  set.setObserver([&](const std::string& line) {
    if (line.find("SYST:UBR") != std::string::npos && resetUs == 0) resetUs = platform::waits::steadyUs();
  });
  int64_t stopUs = 0;
  setMessagePumpHook([&] {
    if (stopUs == 0 && sentCount("CALL:CELL:LAI:MNC 01") == 1) {
      stopUs = platform::waits::steadyUs();
      run.requestUserBreak();
    }
    return stopUs != 0;
  });
  runScript({"IMSI,001010123456789", "FIXTEXT,After"});
  setMessagePumpHook(nullptr);
  set.setObserver(nullptr);
  ASSERT_NE(stopUs, 0);
  ASSERT_NE(resetUs.load(), 0) << "no reset after the Stop";
  EXPECT_LT(resetUs - stopUs, 1'000'000) << "the reset went out " << (resetUs - stopUs) / 1000 << " ms after the Stop";
  EXPECT_TRUE(sentInOrder({"CALL:CELL:LAI:MNC 01", "SYST:UBR", "*RST", "*CLS"}));
  EXPECT_TRUE(shown(">> USER BREAK <<|FAIL"));
  EXPECT_FALSE(shown("After|"));
  // The worker's read ended before the reset's first line went out.
  const std::vector<testsupport::LogRecord> records = log.records();
  auto at = [&](const std::string& part) {
    return std::find_if(records.begin(), records.end(),
                        [&](const testsupport::LogRecord& r) { return r.message.find(part) != std::string::npos; });
  };
  const auto workerEnd = at("10076");
  ASSERT_NE(workerEnd, records.end()) << "the worker's read did not end";
  EXPECT_LT(workerEnd, at("|>>SCPI| SYST:UBR"));
}

TEST_F(T650Signalling, AnImsiThatIsNoNumberIsReportedAndNothingSent) {
  op.expect({"decision", "wrong parameter in IMSI: 00101x", 1});
  runScript({"IMSI,00101x", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Parameter Error|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom("CALL:CELL").empty());
}

// ---- Network and cell ----

TEST_F(T650Signalling, TheGsmNetworkSwitchesTheCellSystemOnlyWhenNeeded) {
  for (const char* system : {"GSM,PCS", "GSM,PCN"}) {
    SCOPED_TRACE(system);
    set.clearCommands();
    set.setState("CONFigure:CSYStem", system);
    display = RecordingDisplay();
    runScript({"GSM_TYPE,900"});
    // The commands of the run before the end-of-test preloading (which starts with "*RST").
    const vs commands = set.commands();
    const vs run(commands.begin(), std::find(commands.begin(), commands.end(), "*RST"));
    EXPECT_EQ(std::count(run.begin(), run.end(), ":CONFigure:CSYStem GSM,PCN"),
              std::string(system) == "GSM,PCS" ? 1 : 0);
    EXPECT_TRUE(shown("GSM 900/1800|"));
    EXPECT_NE(resultFileText().find("NETWORK,GSM 900/1800"), std::string::npos);
  }
}

TEST_F(T650Signalling, TheBsLevelStaysBelowTheBandCeilingWithTheAttenuation) {
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,5,62", "CONFIG_BS_LEVEL,-30", "CONFIG_BS_LEVEL,-30", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CONF:GSM:BS:TCH:ARFC 62", "CONF:GSM:MS:CCH:PLEV 5", "CONF:GSM:MS:TCH:PLEV 5",
                           "SYST:SETT:PATT:LEV 15.0,15.0", "SYST:SETT:PATT:LEV?", "RFG:GSM:LEV -53.0;*ESR?"}));
  EXPECT_EQ(sentCount("RFG:GSM:LEV -53.0;*ESR?"), 1u);
  EXPECT_TRUE(shown("BS-LEVEL: -53dBm|"));
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T650Signalling, TheBcchCarriesTheBandWordOfItsAllocation) {
  runScript({"GSM_TYPE,900", "SET_CHANNEL,GSM9001800", "SET_BCCH,700", "SET_CHANNEL,GSM8501900", "SET_BCCH,700",
             "SET_BCCH,62"});
  EXPECT_TRUE(sentInOrder({"CONF:PCN:BS:CCH:ARFCn 700", "CONF:PCS:BS:CCH:ARFCn 700", "CONF:GSM:BS:CCH:ARFCn 62"}));
}

// ---- Calls ----

TEST_F(T650Signalling, AFailedCallByTheBaseStationStopsTheRunWithItsCode) {
  set.setState("STAT:QUES:EVEN", "512");
  runScript({"GSM_TYPE,900", "CALL_BY_BS", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"SYST:COMM:SER:TIM 120", "SYST:COMM:SER:TIM:STAT ON", ":CALL:BSORiginate",
                           "SYST:COMM:SER:TIM:STAT OFF", "STAT:QUES:EVEN?", "SYST:COMM:SER:TIM:STAT OFF"}));
  EXPECT_TRUE(shown("Establish Call by BS failed!|FAIL"));
  EXPECT_FALSE(shown("After|"));
  const std::string file = resultFileText();
  EXPECT_NE(file.find("2-0,"), std::string::npos) << file;
  EXPECT_EQ(file.find("2-0,"), file.rfind("2-0,")) << file;
  EXPECT_NE(file.find("BS_CALL,"), std::string::npos) << file;
}

TEST_F(T650Signalling, ASecondCallByTheBaseStationDoesNotAskToSwitchThePhoneOn) {
  runScript({"GSM_TYPE,900", "CALL_BY_BS,45", "TERM_BY_BS", "CALL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount("SYST:COMM:SER:TIM 45"), 1u);
  EXPECT_EQ(sentCount(":CALL:BSORiginate"), 2u);
  EXPECT_TRUE(infoShown("switch the phone (off and) on"));
  EXPECT_TRUE(std::count_if(display.calls.begin(), display.calls.end(), [](const std::string& call) {
                return call.rfind("info|\nAs soon as the phone is alerting", 0) == 0;
              }) == 1);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T650Signalling, TheFirstCallByThePhoneWaitsForTheLocationUpdate) {
  runScript({"GSM_TYPE,900", "CALL_BY_MS", "CALL_BY_MS,0123"});
  EXPECT_EQ(sentCount(":CALL:LOC"), 1u);
  EXPECT_TRUE(sentInOrder({"SYST:COMM:SER:TIM 120", ":CALL:LOC", "SYST:COMM:SER:TIM:STAT ON", ":CALL:MSORiginate",
                           "SYST:COMM:SER:TIM:STAT ON", ":CALL:MSORiginate"}));
  EXPECT_TRUE(infoShown("1234567890"));
  EXPECT_TRUE(infoShown("0123"));
}

TEST_F(T650Signalling, AReleaseWithoutACallSendsNothing) {
  set.setState("STAT:OPER:SIGN", "0");
  runScript({"GSM_TYPE,900", "TERM_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:BSR"), 0u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_NE(resultFileText().find("BS_RELEASE,"), std::string::npos);
}

// ---- GPRS ----

TEST_F(T650Signalling, AFailedGprsAttachStopsTheRun) {
  set.setState("STAT:QUES:EVEN", "512");
  runScript({"GPRS_TYPE,900", "GPRS_ATTACH", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:LOC", "SYST:COMM:SER:TIM 120", "SYST:COMM:SER:TIM:STAT ON", "CALL:GPRS:ATTACH",
                           "STAT:QUES:EVEN?", "SYST:COMM:SER:TIM:STAT OFF", "STAT:OPER:SIGN?"}));
  EXPECT_TRUE(shown("GPRS Attach failed!|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(T650Signalling, GprsWithoutItsOptionsIsOnlyReported) {
  set.setAnswer("SYST:TYPE:OPT?", "8");
  op.expect({"option", "GPRS_GO_NOGO"});
  runScript({"GPRS_ATTACH", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_EQ(sentCount(":CALL:LOC"), 0u);
  EXPECT_EQ(sentCount("CALL:GPRS:ATTACH"), 0u);
}

TEST_F(T650Signalling, TheDetachIsRecorded) {
  runScript({"GPRS_TYPE,900", "GPRS_ATTACH", "GPRS_DETACH", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:GPRS:DETACH"), 1u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_NE(resultFileText().find("GPRS_detach,GPRS connection detached"), std::string::npos);
}

// ---- Phone identity ----

// The operator stops at an IMEI mismatch: the phone is released from the network it is on, the
// failure is counted with "0-9," and the run ends.
TEST_F(T650Signalling, AStoppedImeiComparisonReleasesThePhoneAndEndsTheRun) {
  struct Case {
    vs setUp;
    const char* release;
  };
  const Case cases[] = {{{"GSM_TYPE,900", "CALL_BY_BS"}, ":CALL:BSR"},
                        {{"GPRS_TYPE,900", "GPRS_ATTACH"}, ":CALL:GPRS:DETACH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    display = RecordingDisplay();
    set.setState("STAT:OPER:SIGN", "64");
    writeConfig(dir, {"Result Folder Path$=.\\Results\\", "IMEI Comparison&=Always"});
    run.RecreateEngine();
    op.expectInput("Please, Enter IMEI", "123456789012345");
    op.expect({"imei", "Do you want to continue the test anyway?", 2});
    vs script = c.setUp;
    script.insert(script.end(), {"IMEI_RDCMP", "FIXTEXT,After"});
    runScript(script);
    EXPECT_EQ(sentCount(c.release), 1u) << ::testing::PrintToString(set.commands());
    EXPECT_TRUE(shown("IMEI Comparison|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(display.result, "FAIL");
    const std::string file = resultFileText();
    EXPECT_NE(file.find("IMEI_CMP,FAIL  **"), std::string::npos) << file;
    EXPECT_EQ(file.find("0-9,"), file.rfind("0-9,")) << file;
    EXPECT_NE(file.find("0-9,"), std::string::npos) << file;
  }
}

// The health-check selection reads the phone before it chooses a script: the T650 tells the
// operator it reads the phone's parameters and shows the phone with its coupler position, health
// check or not. (No coupling values are known here, so the selection then ends.)
TEST_F(T650Signalling, TheHealthCheckSelectionShowsThePhoneWithItsPosition) {
  const std::string selection = writeScript(dir, "HEALTH.X2T", {"-7,HEALTH2TEST", "4901,.\\Data\\Scripts\\PHONE.RBT"});
  op.expectInput("Please, enter IMEI: ", "490154203237518");
  op.expect({"decision", "Please calculate CPL values", 1});
  display.selection = selection + ",Maker,X100,";
  run.OnRunTestScript();
  EXPECT_TRUE(infoShown("Reading mobile parameters")) << ::testing::PrintToString(display.calls);
  EXPECT_NE(std::find(display.calls.begin(), display.calls.end(), "phoneinfo|  ;  Pos: \n\rIMEI: 490154203237518"),
            display.calls.end())
      << ::testing::PrintToString(display.calls);
}

// ---- The tripleband instruction ----

TEST_F(T650Signalling, TheTriplebandInstructionAsksForTheOtherBandsAndRecordsIt) {
  op.expect(
      {"decision", "Please,switch the mobile into the 850 and 1900 MHz band,\nwait for the network GSM 900/1800", 1});
  runScript({"GSM_TYPE,900", "TRIPLEBAND", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(common().Gsm_triple, 1);
  EXPECT_NE(resultFileText().find("TRIPLEBAND,"), std::string::npos) << resultFileText();
}

// ---- Errors of the test set ----

TEST_F(T650Signalling, AnInstrumentErrorAbortsAndResetsTheTestSet) {
  set.setObserver([this](const std::string& line) {
    if (line == "RFG:GSM:LEV -60.0;*ESR?") set.pushError("-222,\"Data out of range\"");
  });
  runScript({"GSM_TYPE,900", "CONFIG_BS_LEVEL,-60", "FIXTEXT,After"});
  EXPECT_TRUE(shown("System Error - Test Aborted|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentInOrder({"RFG:GSM:LEV -60.0;*ESR?", "*RST", "SYST:UBR", "*RST", "*CLS"}));
  const std::string file = resultFileText();
  EXPECT_NE(file.find("SYST_ERROR,"), std::string::npos) << file;
  EXPECT_EQ(file.find("9-0,"), file.rfind("9-0,")) << file;
}

// ---- Coupling ----

TEST_F(T650Signalling, AutomaticCouplingNeedsAGsmNetworkWord) {
  op.expect({"decision", "No network for auto-coupling defined in the script!", 1});
  runScript({"GSM_TYPE,900", "COUPLING_AUTO,WCDMA", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Network for Auto-Coupling|FAIL"));
  EXPECT_FALSE(shown("After|"));
}

// ---- End of the run ----

TEST_F(T650Signalling, TheEndOfTheRunPreloadsTheGsmNetworkAndGoesLocal) {
  runRecorded({"GSM_TYPE,900"});
  const vs end = sentFrom("*RST");
  EXPECT_EQ(end,
            (vs{"*RST", "CALL:CELL:LAI:MCC ", "CALL:CELL:LAI:MNC ", ":CONFigure:CSYStem?", ":CONFigure:CSYStem GSM,PCN",
                "SYST:SETT:PATT:LEV?", "RFG:GSM:LEV -110.0;*ESR?", ":SYSTem:ERRor:COUNt?", "SYST:COMM:LOC"}));
  EXPECT_EQ(progressOf("preloading system..."), (std::vector<int>{25, 75, 99}));
  EXPECT_EQ(progress.current.back(), std::make_pair(-1, std::string()));
}

TEST_F(T650Signalling, AnEndWithoutANetworkResetsAndGoesLocal) {
  runScript({"FIXTEXT,Hello"});
  EXPECT_EQ(sentFrom("*RST"), (vs{"*RST", "SYST:COMM:LOC"}));
}

// ---- Transmitter ----

TEST_F(T650Signalling, TheTxPowerIsJudgedAgainstTheLimitOfItsLevel) {
  writeLimits({"Power Level 10 (GSM850,GSM900)=28,34", "Power Time Template=0,1"});
  set.setAnswer("MEAsure:ARRay:RFTRansmit:POWer:MAVerage?", "31.234");
  set.setAnswer("MEAS:RFTR:TEMPLATE?", "1,0");
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,10,62", "TX_POWER,25", "TX_TEMPLATE,2", "FIXTEXT,After"});
  EXPECT_EQ(sentCount("MEAsure:ARRay:RFTRansmit:POWer:MAVerage? 10"), 1u);
  EXPECT_EQ(sentCount("MEAS:RFTR:TEMPLATE?"), 2u);
  EXPECT_TRUE(shown("TX-Power|PASS"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  EXPECT_NE(resultFileText().find("TX_POWER,-60.0,10,62,"), std::string::npos) << resultFileText();
}

// A power-control level without limits fails the measurement and names the missing limit.
TEST_F(T650Signalling, ALevelWithoutLimitsFailsAndNamesTheLimit) {
  set.setAnswer("MEAsure:ARRay:RFTRansmit:POWer:MAVerage?", "31.2");
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,25,62", "TX_POWER,1", "FIXTEXT,After"});
  EXPECT_TRUE(shown("TX-Power|FAIL"));
  EXPECT_TRUE(shown("No limit for Power Level 25 (GSM850/GSM900)|FAIL"));
  EXPECT_NE(resultFile().find("0-3,"), std::string::npos) << resultFile();
}

// The world handover releases the call, switches from 900/1800 to 850/1900 with the channels of
// 850/1900, calls the phone again and takes its coupling for the new network (none here: the
// operator stops the test).
TEST_F(T650Signalling, TheWorldHandoverSwitchesToTheOtherBandPair) {
  set.setState("STAT:OPER:SIGN", "64");
  set.setState("CONFigure:CSYStem", "GSM,PCN");
  op.expect({"decision", "The coupling values of this phone", 1});
  runScript({"GSM_TYPE,900", "WORLDHANDOVER,-60,5,LOW,CALL_BY_BS", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"STAT:OPER:SIGN?", ":CALL:BSR", ":CONFigure:CSYStem GSM,PCS", "CONF:GSM:BS:CCH:ARFCn 0",
                           ":CALL:BSORiginate", "CALL:MSIN:IMEI?"}));
  EXPECT_TRUE(shown("GSM 850/1900|"));
  EXPECT_TRUE(shown("No Coupling Values|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_NE(resultFileText().find("NETWORK,GSM 850/1900"), std::string::npos);
}

// The timing advance and the BER loop carry the band word of the current band and network.
TEST_F(T650Signalling, TimingAdvanceAndBerLoopCarryTheBandWords) {
  runScript({"GSM_TYPE,1900", "SET_CHANNEL,GSM8501900", "CONFIG_CH,-60,5,600", "SET_TADV,3", "BER_LOOP,1,10000,0",
             "FIXTEXT,After"});
  EXPECT_TRUE(
      sentInOrder({"CONF:PCS:BS:TCH:ARFC 600", ":CONF:PCS:MS:TADVance 3", "*STB?", "CONF:GSM:BER:ERR:COUN 10000",
                   "CONF:GSM:BER:FER:COUN 10000", "CONF:PCS:BER:ERR:COUN 10000", "CONF:PCS:BER:FER:COUN 10000"}));
  EXPECT_TRUE(shown("After|"));
}

}  // namespace
}  // namespace enginetest
