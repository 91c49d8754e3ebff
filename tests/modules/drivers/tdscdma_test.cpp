// The TD-SCDMA operations and routines against the simulated test set: the command lines it
// receives, the result and data lines, the operator prompts and the failure bookkeeping. The waits
// run on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TdscdmaRoutines.h"
#include "gsm_host.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::GsmSimTest;


// Fixture for the TD-SCDMA tests, built on GsmSimTest, which supplies the simulated set, the host
// and the result lines. The tests share one pattern: setUpCell brings up band 39, scripted answers
// go into the set, one operation runs through ops, and the commands, host lines and failure fields
// are compared. State carries over between the steps of a test, so a later step often relies on
// what an earlier one left in the cell.
struct TdscdmaTest : GsmSimTest {
  TdscdmaTest() {
    m.sv_option_tdscdma = 1;
    std::fill(std::begin(m.openLoopValues), std::end(m.openLoopValues), -999.0);
    // Slot 7 holds the band 39 channels. The word MID is turned into the middle one, which is why
    // 9500 shows up in the UARFcn command and in the result lines.
    m.TdscdmaLowChannel[7] = 9404;  // band 39
    m.TdscdmaMidChannel[7] = 9500;
    m.TdscdmaHighChannel[7] = 9596;
    m.selectTechnology("TDSCDMA");
    // The cast is unchecked and holds only because TDSCDMA was selected on the line before;
    // selecting another technology first would make ops point to the wrong type.
    ops = static_cast<TDSCDMATechnology*>(m.getModuleReference());
    m.hook_LISTBOXENTRYEVENT(this, &TdscdmaTest::onList);
  }
  // The hook keeps a pointer to this fixture, so the same object and method pair has to be removed
  // before the fixture is gone, or a later prompt would call into a dead object.
  ~TdscdmaTest() override { m.unhook_LISTBOXENTRYEVENT(this, &TdscdmaTest::onList); }
  // Plays the operator: it logs the prompt and answers at once with listAnswer. An empty
  // listAnswer stands for a cancelled prompt.
  void onList(std::string prompt, std::string, std::string* answer) {
    prompts.push_back(prompt);
    *answer = listAnswer;
  }
  TDSCDMATechnology* ops = nullptr;
  Lines prompts;
  // Doubles as power class 3 when the class is asked for, so the power limits under test are the
  // entries at index 3.
  std::string listAnswer = "3";

  // Forgets what a run recorded, so that counts and exact line lists cover only the next step. It
  // leaves the cell's level and channel, callActive, PwrClass, the scripted answers and the logged
  // prompts alone; tests that need those changed do it themselves.
  void clearRun() {
    set.clearCommands();
    host->events.clear();
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
  }
  // The cell set up in band 39 on its mid channel at -60 dBm with UL target 21.
  void setUpCell() {
    // The class must be known before configCh: the UL target word 99 is not sent as such but
    // becomes the target of the class, 21 for class 3. The closing clearRun keeps the setup
    // traffic out of the counts of the test that follows.
    m.PwrClass = 3;
    ops->TDSCDMA_TDScdmaType({"39"}, results);
    ops->TDSCDMA_SetChannel("TDSCDMA");
    ops->TDSCDMA_configCh({"-60", "99", "MID"}, results);
    clearRun();
  }
  // Drops every copy of one line and keeps the order of the rest. With kErrorCount it takes out
  // the error queries sent between commands, so the expected lists need to name only the real
  // commands.
  Lines sentExcept(const std::string& line) const {
    Lines lines = sent();
    lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
    return lines;
  }
  // The driver throws its exceptions as pointers, so the handler owns the object: the code is
  // copied out before the delete. A step that throws nothing gives 0, and an exception of another
  // type passes through and fails the test.
  int errorCode(const std::function<void()>& step) {
    try {
      step();
    } catch (ProductModuleException* e) {
      const int code = e->code;
      delete e;
      return code;
    }
    return 0;
  }
};

// ---- Cell and channel configuration ----

TEST_F(TdscdmaTest, BandNetworkAndChannelAreSentOnceAndAgainAfterAReset) {
  m.PwrClass = 3;
  ops->TDSCDMA_TDScdmaType({"39"}, results);
  const Lines setUp = sent();
  // Stops the test here if too little was sent, since the checks below index into the list.
  ASSERT_GE(setUp.size(), 8u);
  EXPECT_EQ(setUp[0], ":CONFigure:CSYStem NONe");
  EXPECT_EQ(setUp[1], ":CONFIGURE:CSYStem?");
  EXPECT_EQ(setUp[2], ":CONFigure:TDSCdma:NB:CELL:LAC?");
  EXPECT_EQ(setUp[3].rfind(":CONFigure:TDSCdma:NB:CELL:LAC ", 0), 0u);
  EXPECT_NE(setUp[3], ":CONFigure:TDSCdma:NB:CELL:LAC 1");
  EXPECT_EQ(setUp[4], ":CONFigure:TDSCdma:NB:CELL:CID?");
  EXPECT_NE(setUp[5], ":CONFigure:TDSCdma:NB:CELL:CID 1");
  EXPECT_EQ(setUp[6], ":CONFigure:CSYStem TDSCdma;*OPC?");
  EXPECT_EQ(host->only("RESULT|"), (Lines{"RESULT|TDSCDMA", "RESULT|Band 39"}));
  EXPECT_EQ(results, (Lines{"NETWORK,TDSCDMA", "TDSCDMA_TYPE,39"}));

  ops->TDSCDMA_SetChannel("TDSCDMA");
  clearRun();
  ops->TDSCDMA_configCh({"-60", "99", "MID"}, results);
  // Only these five commands may go out: level, UL target and channel, with *OPC? after the first
  // two. The words -60, 99 and MID end up as -60, 21 and 9500, and the same three values form the
  // resultPrefix that opens later result lines.
  const Lines configuration{":CONFigure:TDSCdma:NB:LEVel -60", "*OPC?", ":CALL:TDSCdma:POWER:ULTArget 21", "*OPC?",
                            ":CONFigure:TDSCdma:NB:UARFcn 9500"};
  EXPECT_EQ(sentExcept(kErrorCount), configuration);
  EXPECT_EQ(results, Lines{"TDSCDMA_CHANNEL,-60.0,21,9500,1.00,9500"});
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9500");

  // The same step again sends nothing but still writes its line.
  clearRun();
  ops->TDSCDMA_configCh({"-60", "99", "MID"}, results);
  EXPECT_EQ(sentExcept(kErrorCount), Lines{});
  EXPECT_EQ(results.size(), 1u);

  // A reset forgets what the cell holds.
  m.svReset();
  // Cleared after the reset, so the commands of the reset itself do not mix with the configuration
  // that must be sent again.
  clearRun();
  ops->TDSCDMA_configCh({"-60", "99", "MID"}, results);
  EXPECT_EQ(sentExcept(kErrorCount), configuration);

  // The network already up sends nothing; a band outside 33 to 40 keeps the band.
  clearRun();
  // A letter before the number is accepted: B39 gives band 39. Only the type line is written this
  // time, without the NETWORK line of the first setup.
  ops->TDSCDMA_TDScdmaType({"B39"}, results);
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(results, Lines{"TDSCDMA_TYPE,39"});
  // Without any word the band becomes 34, although 39 was in use just before.
  ops->TDSCDMA_TDScdmaType({}, results);
  EXPECT_EQ(m.tdscdmaBand, 34);
}

// The first configCh makes the second one a plain repeat. As clearRun empties the log in between,
// a count of 1 can only come from the repeat, so the reset must have dropped the remembered WCDMA
// level and uplink channel as well.
TEST_F(TdscdmaTest, WcdmaConfigurationIsSentAgainAfterAReset) {
  m.Sv_network_type = "WCDMA";
  m.WCDMA_Band = 1;
  m.configCh({"-60", "21", "9612", "10562"}, results);
  m.svReset();
  clearRun();
  m.configCh({"-60", "21", "9612", "10562"}, results);
  EXPECT_EQ(count(":CONFigure:WCDMA:NB:LEVel -60"), 1u);
  EXPECT_EQ(count(":CONFigure:WCDMa:NB:ULUarfcn 9612"), 1u);
}

// ---- Registration, calls, loopback ----

TEST_F(TdscdmaTest, RegistrationThatNeverComesFailsAfterItsPollsAndResets) {
  setUpCell();
  set.setState("CALL:TDSCdma:UE:REGistration", "NO");
  // The second word is the number of polls: 3 gives exactly three registration queries. The
  // failure then uses the code 2-0, without a band part, resets the set once and raises stopFlag,
  // while the result line is still written.
  ops->TDSCDMA_Registration({"YES", "3"}, results);
  EXPECT_EQ(count(":CALL:TDSCdma:UE:REGistration?"), 3u);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Registration failed !,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "2-0,");
  EXPECT_EQ(count("*RST;*OPC?"), 1u);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("TDSCDMA_REGISTR,-60.0,21,9500,", 0), 0u) << results[0];

  // A step without words is refused before anything is sent.
  clearRun();
  EXPECT_EQ(errorCode([&] { ops->TDSCDMA_Registration({}, results); }), 10101);
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(TdscdmaTest, LoopbackComesOnAndItsEndGivesUpAfterTwentyPolls) {
  setUpCell();
  set.setState("CALL:TDSCdma:UE:REGistration", "YES");
  ops->TDSCDMA_CallByNb({"LOOPBACK", "10"}, results);
  EXPECT_EQ(m.callActive, 1);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(count(":CALL:TDSCdma:NB:LOOPBACK:STARt;*OPC?"), 1u);

  // The loopback does not go off.
  clearRun();
  // The scripted answer to the release sets the loopback state back to ON, so the polls never see
  // it go off and the routine has to run out of tries. callActive stays 1 because the loopback is
  // still up.
  set.setAnswer("CALL:TDSCdma:NB:LOOPback:RELease", "@set:CALL:TDSCdma:NB:LOOPback=ON");
  ops->TDSCDMA_TermByNb("LOOPBACK");
  EXPECT_EQ(count(":CALL:TDSCdma:NB:LOOPBACK?"), 21u);  // the check, then 20 polls
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Terminate Loopback failed,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.callActive, 1);

  // A loopback that does not come on in time.
  clearRun();
  // Cleared by hand, since the failed release above left the call marked active. The state is then
  // held at OFF even after the start command, so the wait of 3 must time out.
  m.callActive = 0;
  set.setState("CALL:TDSCdma:NB:LOOPback", "OFF");
  set.setAnswer("CALL:TDSCdma:NB:LOOPback:STARt", "@set:CALL:TDSCdma:NB:LOOPback=OFF");
  ops->TDSCDMA_CallByNb({"LOOPBACK", "3"}, results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Timeout! Loopback failed!,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "2-0,");
  EXPECT_EQ(m.callActive, 0);
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(TdscdmaTest, CallByTheNetworkRingsOnceAndConnects) {
  setUpCell();
  set.setState("CALL:TDSCdma:UE:REGistration", "YES");
  set.setState("STATus:OPERation:SIGNalling:WCDMA:CONDition", "2");
  // With no words this is an ordinary call, sent as ORIGinate instead of the loopback start. The
  // phone has to be registered first, and the signalling condition is prepared under the WCDMA
  // name.
  ops->TDSCDMA_CallByNb({}, results);
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(host->only("SEND733|").size(), 2u);
  EXPECT_EQ(host->only("PRINTINFO|\nPhone \n is \n ringing").size(), 1u);
  EXPECT_EQ(count(":CALL:TDSCdma:NB:ORIGinate;*OPC?"), 1u);
}

// ---- Receiver ----

TEST_F(TdscdmaTest, BlerAboveItsLimitIsMeasuredTwiceAndReportedOnce) {
  setUpCell();
  m.Li_tdscdma_bler_L = 0;
  m.Li_tdscdma_bler_H = 1;
  set.setAnswer("MEASure:TDSCdma:RFRX:BLER?", "5.0");
  // A reading of 5.0 against the limits 0 to 1 fails, is measured once more, and only then gives
  // one result line and the code 8-31 of band 39.
  ops->TDSCDMA_TdscdmaBler({"100", "-105.3"}, results);
  EXPECT_EQ(count(":MEAS:TDSCdma:RFRX:BLER?"), 2u);
  const Lines lines = sent();
  const auto down = std::find(lines.begin(), lines.end(), ":CONFigure:TDSCdma:NB:LEVel -105.30");
  ASSERT_NE(down, lines.end());
  // The search starts at the lowered level, so the return to -60.00 must come after it. The data
  // line carries -105.3, the level of the measurement, while resultPrefix must be back at -60.0
  // for the steps that follow.
  EXPECT_NE(std::find(down, lines.end(), ":CONFigure:TDSCdma:NB:LEVel -60.00"), lines.end());
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|BLER at -105.3dBm,0.00,1.00,5.0,%,FAIL"});
  EXPECT_EQ(results, Lines{"TDSCDMA_BLER,-105.3,21,9500,1.00,5.0"});
  EXPECT_EQ(m.failureCodes, "8-31,");
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9500");

  clearRun();
  EXPECT_EQ(errorCode([&] { ops->TDSCDMA_TdscdmaBer({"100"}, results); }), 10101);
  EXPECT_EQ(sent(), Lines{});
}

// ---- Handover ----

TEST_F(TdscdmaTest, HandoverTakesTheInterSystemCommandOnFirmwareTwo) {
  setUpCell();
  m.EGsm900BcchChannel = 20;
  m.firmwareVersionText = "2";
  set.setState("CALL:TDSCdma:UE:REGistration", "YES");
  set.setState("STATus:OPERation:SIGNalling:WCDMA:CONDition", "2");
  // GSM9001800 resolves to band 900, so the BCCH channel 20 is taken from the EGsm900 value. The
  // last two words change places in the data line: 5 and 62 are written as 62,5 there, but stay
  // 5,62 in resultPrefix.
  ops->TDSCDMA_TdscdmaHandoverToGsm({"GSM9001800", "-85", "5", "62"}, results);
  const Lines lines = sent();
  const auto type = std::find(lines.begin(), lines.end(), ":CONFIGURE:GSM:TYPE GSM9001800");
  ASSERT_NE(type, lines.end());
  EXPECT_NE(std::find(type, lines.end(), "CALL:TDSCDMA:IRHO:PERF"), lines.end());
  EXPECT_EQ(count(":CONF:GSM:BS:LEVEL -85"), 1u);
  EXPECT_EQ(host->only("RESULT|Handover"), Lines{"RESULT|Handover TDSCDMA to GSM 900/1800"});
  ASSERT_FALSE(results.empty());
  const std::string& line = results.back();
  EXPECT_EQ(line.rfind("TDSCDMA_Handover_GSM,-60.0,21,9500,", 0), 0u) << line;
  const std::string tail = ",GSM 900/1800,20,62,5,0";
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EXPECT_EQ(m.resultPrefix, "-85.0,5,62,");
  EXPECT_EQ(m.bandNumber, 900);
}

TEST_F(TdscdmaTest, HandoverFallsBackToAGsmCallOnOlderFirmwareAndRejectsAnUnknownBand) {
  setUpCell();
  m.firmwareVersionText = "1.9";
  // Firmware 1.9 lacks the inter-system command, so the registration is cleared and a GSM call is
  // originated instead. The call still becomes active, but no handover line is reported.
  ops->TDSCDMA_TdscdmaHandoverToGsm({"GSM9001800", "-85", "5", "62"}, results);
  EXPECT_EQ(count("CALL:TDSCDMA:IRHO:PERF"), 0u);
  EXPECT_EQ(count(":CALL:WCDMa:UE:REGistration:CLEar"), 1u);
  EXPECT_EQ(count(":CALL:GSM:BSOriginate"), 1u);
  EXPECT_EQ(host->only("RESULT|Handover"), Lines{});
  EXPECT_EQ(m.callActive, 1);

  clearRun();
  // DCS holds no known GSM band, so the step fails with the code of band 39 before anything is
  // sent.
  ops->TDSCDMA_TdscdmaHandoverToGsm({"DCS", "-85", "5", "62"}, results);
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(m.failureCodes, "0-31,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

// ---- Transmitter ----

TEST_F(TdscdmaTest, UplinkPowerMeanAndMaxWithOnePowerClassPrompt) {
  setUpCell();
  // The limits are offsets around this expected value: 10 - 4 = 6 and 10 + 4 = 14, so 9.84 passes.
  m.openLoopValues[1] = 10;
  m.Li_tdscdma_Pow_chan_L = -4;
  m.Li_tdscdma_Pow_chan_H = 4;
  set.setAnswer(":CALC:MAV?", "9.84");
  ops->TDSCDMA_UlPowerMean("10", results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Power Mean (10),6,14,9.84,dBm,PASS"});
  EXPECT_EQ(count(":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 10"), 1u);

  clearRun();
  // Class 0 means unknown and brings up the prompt. The answer 3 is kept, so the second UlPowerMax
  // reuses it and a single prompt is logged for two measurements.
  m.PwrClass = 0;
  m.Tdscdma_pow_MAX_L[3] = 9;
  m.Tdscdma_pow_MAX_H[3] = 11;
  ops->TDSCDMA_UlPowerMax("10", results);
  ops->TDSCDMA_UlPowerMax("10", results);
  EXPECT_EQ(prompts, Lines{"Please enter TDSCDMA Power Class of the tested mobile: "});
  EXPECT_EQ(host->only("RESULT|"),
            (Lines{"RESULT|UL Power MAX,9.0,11.0,9.84,dBm,PASS", "RESULT|UL Power MAX,9.0,11.0,9.84,dBm,PASS"}));

  // A cancelled prompt fails the item with empty limits.
  clearRun();
  // The class has to be unknown again or no prompt would appear. Without a class there are no
  // limits to compare with, so even the good reading 9.84 fails.
  m.PwrClass = 0;
  listAnswer = "";
  ops->TDSCDMA_UlPowerMax("10", results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|UL Power MAX,,,9.84,dBm,FAIL"});
  EXPECT_EQ(m.failureCodes, "0-31,");
}

TEST_F(TdscdmaTest, AclrOrderAndEmissionMaskRanges) {
  setUpCell();
  // Entry 0 limits both 1.6 MHz offsets and entry 1 both 3.2 MHz offsets. -40 and -41 lie above
  // -43 and fail: Sv_Pfc counts both, but the failure code is entered once.
  m.Li_tdscdma_aclr_L[0] = -60;
  m.Li_tdscdma_aclr_H[0] = -33;
  m.Li_tdscdma_aclr_L[1] = -60;
  m.Li_tdscdma_aclr_H[1] = -43;
  ops->TDSCDMA_Aclr("5", results);
  EXPECT_EQ(host->only("RESULT|"),
            (Lines{"RESULT|ACLR -1.6 MHz,-60,-33,-38,dBc,PASS", "RESULT|ACLR +1.6 MHz,-60,-33,-39,dBc,PASS",
                   "RESULT|ACLR -3.2 MHz,-60,-43,-40,dBc,FAIL", "RESULT|ACLR +3.2 MHz,-60,-43,-41,dBc,FAIL"}));
  EXPECT_EQ(m.failureCodes, "0-31,");
  EXPECT_EQ(m.Sv_Pfc, 2);

  // A 700-point trace failing ranges 1 and 3: two FAIL lines, one code, no count.
  clearRun();
  std::string trace;
  // The centre is point 350 and a point is 10 kHz wide, so point 200 is 1.5 MHz below it, in range
  // 1 (0.8 to 1.8 MHz), and point 650 is 3 MHz above it, in range 3 (2.4 to 3.5 MHz). At -80 the
  // points of range 2 stay under its line.
  for (int i = 0; i < 700; ++i) trace += (i ? "," : "") + std::string(i == 200 || i == 650 ? "-10" : "-80");
  set.setAnswer("MEASure:TDSCdma:RFSPectrum:SEM:AVG?", trace);
  m.Li_tdscdma_SEM1_L = -30, m.Li_tdscdma_SEM1_H = -50;
  m.Li_tdscdma_SEM2_L = -50, m.Li_tdscdma_SEM2_H = -60;
  m.Li_tdscdma_SEM3_L = -60, m.Li_tdscdma_SEM3_H = -70;
  ops->TDSCDMA_Sem("10", results);
  EXPECT_EQ(host->only("RESULT|SEM").size(), 3u);
  EXPECT_EQ(host->only("RESULT|").at(0).find(",1,stat,FAIL") != std::string::npos, true);
  EXPECT_EQ(host->only("RESULT|").at(1).find(",0,stat,PASS") != std::string::npos, true);
  EXPECT_EQ(host->only("RESULT|").at(2).find(",1,stat,FAIL") != std::string::npos, true);
  EXPECT_EQ(m.failureCodes, "0-31,");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(count(":MEASure:TDSCdma:RFSPectrum:SEM:AVG? 10;*OPC?"), 1u);
}

TEST_F(TdscdmaTest, InnerLoopAllRunsEightSequencesInOrder) {
  setUpCell();
  // The limits lie in pairs, the lower one at the even index and the upper one after it.
  for (int i = 0; i < 10; i += 2) {
    m.innerLoopValues[i] = 0.5;
    m.innerLoopValues[i + 1] = 1.5;
  }
  m.Tdscdma_pow_MAX_L[3] = 20;
  m.Tdscdma_pow_MAX_H[3] = 25;
  m.Tdscdma_pow_MIN_L = 20;
  m.Tdscdma_pow_MIN_H = 25;
  ops->TDSCDMA_InnerLoop({"ALL"}, results);
  Lines selections;
  for (const std::string& line : sent())
    if (line.rfind(":CONFigure:TDSCdma:MEASure:RFTX:INNErloop:SEQuence:SELEct ", 0) == 0)
      selections.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(selections, (Lines{"SEQA", "SEQB", "SEQC", "SEQD", "SEQE", "SEQF", "SEQG", "SEQH"}));
  // Sequence A writes two lines, maximum and minimum, and B to H one each: 2 + 7 = 9. So index 1
  // is the minimum of A and index 2 is B.
  EXPECT_EQ(host->only("RESULT|Inner Loop").size(), 9u);
  EXPECT_EQ(host->only("RESULT|UL Power").size(), 9u);
  // A: steps 1.1, 0.9, 1.0, 1.0 from the second pair: max 1.1 passes, min 0 (start) fails 0.5.
  EXPECT_EQ(host->only("RESULT|Inner Loop").at(1), "RESULT|Inner Loop (Sequence A) Min,0.5,0.00,0.000,dBc,FAIL");
  EXPECT_EQ(host->only("RESULT|Inner Loop").at(2), "RESULT|Inner Loop (Sequence B),0.5,1.5,1.000,dBc,PASS");
  EXPECT_EQ(m.failureCodes, "0-25,");
  EXPECT_EQ(prompts, Lines{});  // class 3 known
}

// ---- UE information, report, RSCP, open loop ----

TEST_F(TdscdmaTest, UeInformationSetsImeiAndPowerClassAndRefusesAShortAnswer) {
  setUpCell();
  m.PwrClass = 0;
  set.setState("CALL:TDSCdma:UE:POWClass", "2");
  ops->TDSCDMA_MsInfo(results);
  EXPECT_EQ(m.PwrClass, 2);
  // The 16-digit IMEISV is turned into a 15-digit IMEI: the last two digits, 01, are the software
  // version and fall away, and the check digit over 35432198765432 is added. The digit sum with
  // every second digit doubled is 64, so the check digit is 6.
  EXPECT_EQ(host->only("PHONEIMEI|"), Lines{"PHONEIMEI|354321987654326"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "UE_INFO,-60.0,21,9500,1.00,\"001010123456789\",\"3543219876543201\",2");
  // A class 0 keeps the class; an answer of two fields is refused.
  set.setState("CALL:TDSCdma:UE:POWClass", "0");
  ops->TDSCDMA_MsInfo(results);
  EXPECT_EQ(m.PwrClass, 2);
  set.setAnswer("CALL:TDSCdma:UE:IMEIsv?", "");
  set.setAnswer("CALL:TDSCdma:UE:POWClass?", "");
  clearRun();
  EXPECT_EQ(errorCode([&] { ops->TDSCDMA_MsInfo(results); }), 10101);
}

TEST_F(TdscdmaTest, UeReportLinesAndRscpAgainstTheCellLevel) {
  setUpCell();
  ops->TDSCDMA_UEReport({}, results);
  EXPECT_EQ(host->only("RESULT|"),
            (Lines{"RESULT|UE Power,,,10.2,dBm,", "RESULT|P-CCPCH RSCP,,,-64.0,dBm,", "RESULT|Path Loss,,,80.5,dB,"}));
  // Level -60 takes the extreme-condition offsets: -64 dBm against -60 + (-6, 6).
  clearRun();
  m.Li_tdscdma_RSCP_Ext_L = -6;
  m.Li_tdscdma_RSCP_Ext_H = 6;
  // Index 52 stands for 52 - 116 = -64 dBm. The host line shows the dBm value, the data line the
  // raw index.
  ops->TDSCDMA_Rscp(results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|RSCP,-66.0,-54.0,-64.0,dBm,PASS"});
  EXPECT_EQ(results, Lines{"TDSCDMA_RSCP,-60.0,21,9500,1.00,52"});
  // A first FAIL is measured again and not counted; the second FAIL counts with the band code.
  clearRun();
  // The window is now -60 to -59 dBm, so the unchanged -64 dBm fails both times.
  m.Li_tdscdma_RSCP_Ext_L = 0;
  m.Li_tdscdma_RSCP_Ext_H = 1;
  ops->TDSCDMA_Rscp(results);
  EXPECT_EQ(count("MEASure:TDSCdma:ARRay:UEReport:PCCPch:RSCP? 1"), 2u);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "1-31,");
  // No report after three tries: not tested.
  clearRun();
  set.setAnswer("MEASure:TDSCdma:ARRay:UEReport:PCCPch:RSCP?", "-9999");
  ops->TDSCDMA_Rscp(results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|RSCP,,,not tested"});
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(TdscdmaTest, OpenLoopReportsExpectedMinusMeasured) {
  setUpCell();
  set.setState("CALL:TDSCdma:UE:REGistration", "YES");
  m.Li_tdscdma_Open_Loop_L = -1;
  m.Li_tdscdma_Open_Loop_H = 1;
  ops->TDSCDMA_OpenLoop(results);
  EXPECT_EQ(host->only("RESULT|OLPC"), Lines{"RESULT|OLPC (Ior = -60dBm),-1.0,1.0,0.5,dB,PASS"});
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back().substr(results.back().size() - 4), ",0.5");
  clearRun();
  // -9999 marks a missing reading. It gives a line without limits and no failure code, so an
  // absent measurement is not counted as a bad one.
  set.setAnswer("FETCh:TDSCdma:RFTX:OPENloop?", "-9999");
  ops->TDSCDMA_OpenLoop(results);
  EXPECT_EQ(host->only("RESULT|OLPC"), Lines{"RESULT|OLPC (Ior = -60dBm),,,not tested"});
  EXPECT_EQ(m.failureCodes, "");
}

// ---- Modulation, code domain, minimum and off power, on/off mask ----

TEST_F(TdscdmaTest, ModulationSelectionAndCodeDomainConfiguration) {
  setUpCell();
  m.Li_tdscdma_EVM_RMS_L = 0;
  m.Li_tdscdma_EVM_RMS_H = 3;  // 3.5 fails
  m.Li_tdscdma_WPhaseRMS_L = 0;
  m.Li_tdscdma_WPhaseRMS_H = 5;
  // The bits do not follow the item order: 33 is 32 + 1, where 32 selects item 0 (EVM RMS) and 1
  // selects item 4 (phase error RMS). The result format is switched to 3 for the query and must be
  // back at 2 afterwards.
  ops->TDSCDMA_ModulationAll("10", 33, results);
  EXPECT_EQ(host->only("RESULT|"),
            (Lines{"RESULT|EVM RMS,0.0,3.0,3.5,%,FAIL", "RESULT|Phase Err. RMS,0.0,5.0,1.2,deg,PASS"}));
  EXPECT_EQ(sentExcept(kErrorCount),
            (Lines{":FORM:RES 3", ":MEASure:TDSCdma:ARRay:RFTX:MODQuality:ALL? 10", ":FORM:RES 2"}));
  EXPECT_EQ(m.failureCodes, "0-31,");
  // A selected item the answer lacks fails without reading past it.
  clearRun();
  // 128 selects item 7, but this answer has only two fields.
  set.setAnswer("MEASure:TDSCdma:ARRay:RFTX:MODQuality:ALL?", "3.5,9.8");
  ops->TDSCDMA_ModulationAll("10", 128, results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Rho,,,,,FAIL"});

  clearRun();
  m.Li_tdscdma_PCDE_L = -60;
  m.Li_tdscdma_PCDE_H = -20;
  ops->TDSCDMA_Pcde({"MULTI", "5"}, results);
  // The uplink code setting is changed for the MULTI measurement and put back to SINGle, so later
  // steps find the cell as before.
  EXPECT_EQ(sentExcept(kErrorCount),
            (Lines{"CONFigure:TDSCdma:NB:RMC:ULCode MULTi", ":MEASure:TDSCdma:RFTX:CDOMain:PCDe:AVG? 5",
                   "CONFigure:TDSCdma:NB:RMC:ULCode SINGle"}));
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Peak Code Domain ( MULTI ) ,-60,-20,-30.5,dB,PASS"});
  EXPECT_EQ(results, Lines{"TDSCDMA_PCDE,-60.0,21,9500,1.00,MULTI,-30.5"});
}

TEST_F(TdscdmaTest, MinimumPowerInBand34AndOffPowerAndOnOffMask) {
  setUpCell();
  m.tdscdmaBand = 34;
  // The cell still sits on channel 9500, which is above the stored 0, so entry 2 is the coupling
  // used. 17.5 gives a correction of 1.05, and -50 - 1.05 = -51.05 dBm is reported.
  m.ULWCDMA[2] = 17.5;  // the high value: stored channels all 0
  m.Tdscdma_pow_MIN_L = -60;
  m.Tdscdma_pow_MIN_H = -40;
  set.setAnswer(":CALC:MAV?", "-50");
  ops->TDSCDMA_UlPowerMin("10", results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|UL Power MIN,-60.0,-40.0,-51.05,dBm,PASS"});
  EXPECT_EQ(count(":CALL:TDSCdma:POWER:ULTArget:FORCe Min;*OPC?"), 1u);

  clearRun();
  m.tdscdmaBand = 39;
  m.Li_tdscdma_pow_OFF_L = -100;
  m.Li_tdscdma_pow_OFF_H = -70;
  ops->TDSCDMA_UlPowOff({}, results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|UL-Power Off,-100.0,-70.0,-65.2,dBm,FAIL"});
  // Off power and the on/off mask use the code 0-25 here, not the 0-31 that other transmitter
  // items give in band 39.
  EXPECT_EQ(m.failureCodes, "0-25,");

  clearRun();
  set.setAnswer("CALCulate:TDSCdma:RFTX:ONOFFpower:LIMit:FAIL?", "1");
  ops->TDSCDMA_OnOff({}, results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|On/Off Time Mask,,,1,stat,FAIL"});
  EXPECT_EQ(m.failureCodes, "0-25,");
}

TEST_F(TdscdmaTest, CallByThePhoneChecksTheDialledNumber) {
  setUpCell();
  set.setState("CALL:TDSCdma:UE:REGistration", "YES");
  set.setState("STATus:OPERation:SIGNalling:TDSCdma:CONDition", "2|2|10");
  // The set reports the number in quotes and with A in place of the star key; it must be turned
  // into 12* before the comparison, or a correctly dialled number would fail.
  set.setState("CALL:TDSCdma:UE:NUMBer", "\"12A\"");
  ops->TDSCDMA_CallByUe({"12*"}, results);
  EXPECT_EQ(host->only("RESULT|"), Lines{"RESULT|Dialed No.,12*,,12*,,PASS"});
  EXPECT_EQ(m.callActive, 1);
}

}  // namespace
