// CDMA runs on a station whose test set is a T620: registration, calls paged by the test set,
// hand-offs, voice checks, power, FER and TX quality through the T620 plug-in and ModHub, against
// the simulated T620.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommonTechnology.h"
#include "TechnologyInterfaces.h"
#include "cdma_station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

vs cdmaScript(const char* traffic, std::initializer_list<const char*> steps) {
  vs lines = {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", traffic};
  lines.insert(lines.end(), steps.begin(), steps.end());
  return lines;
}

class T620CdmaRun : public CdmaStationRun {
 protected:
  T620CdmaRun() : CdmaStationRun({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620") {}
  std::string phoneFile() { return resultFileText(); }
  size_t sentStartingWith(const std::string& prefix) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  size_t occurrences(const std::string& text, const std::string& part) const {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// ---- Registration ----

// An already registered phone: the access probes, the clearing and the condition query, then
// nothing: no prompt, no line, no identity read.
TEST_F(T620CdmaRun, AnAlreadyRegisteredPhoneEndsTheRegistrationAtOnce) {
  set.setState("STAT:OPER:SIGN:CDMA:COND", "258");
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,1", {"MS_REG", "FIXTEXT,After"}));
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:ACC:PNOM 3", ":CONF:CDMA:BS:ACC:PIN 3", ":CONF:CDMA:BS:ACC:PST 3",
                           ":CONF:CDMA:BS:ACC:PNOM 0", ":CONF:CDMA:BS:ACC:PIN 0", ":CONF:CDMA:BS:ACC:PST 0",
                           ":CALL:CDMA:REGistration:CLEAr", ":STAT:OPER:SIGN:CDMA:COND?"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:REGistration"), 0u);
  EXPECT_EQ(sentCount(":CALL:CDMA:MSIN:MEID:DEC?"), 0u);
  EXPECT_FALSE(shown("Mobile Registration"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_TRUE(op.shown.empty());
}

TEST_F(T620CdmaRun, ARegistrationSeenAtTheSecondPollPassesAndReadsTheIdentity) {
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,1", {"MS_REG"}));
  EXPECT_EQ(row("Mobile Registration on channel: "),
            (std::array<std::string, 6>{"Mobile Registration on channel: ", "", "", "283", "", "PASS"}));
  EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:EVENT?"), 3u);  // the clearing read and two polls
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "270113177601193046");
}

// The registration step takes at most two numbers: no second channel, the first time-out fails
// and counts once.
TEST_F(T620CdmaRun, TheRegistrationStepTakesAtMostTwoNumbers) {
  set.setAnswer("CALL:CDMA:REGistration:CLEAr", "@set:STATus:OPERation:SIGNalling:CDMA:EVENt=0");
  struct Case {
    const char* step;
    size_t eventReads;  // the clearing read and the polls up to the limit
  };
  for (Case c : {Case{"MS_REG,60,2,PCS,25,,3", 62}, Case{"MS_REG,abc", 2}, Case{"MS_REG,,", 201}}) {
    display.rows.clear();
    set.clearCommands();
    runScript(cdmaScript("CDMA_TRAF,US800,384,3,1", {c.step}));
    EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:EVENT?"), c.eventReads) << c.step;
    EXPECT_FALSE(shown("Register on Second Channel")) << c.step;
    EXPECT_EQ(sentCount(":CONFIGURE:CDMA:BS:CCH:BAND USPC"), 0u) << c.step;
    EXPECT_EQ(row("Mobile Registration on channel: ")[5], "FAIL") << c.step;
    EXPECT_NE(phoneFile().find("Result: FAIL (1 failed)"), std::string::npos) << c.step << "\n" << phoneFile();
  }
}

// ---- Calls paged by the test set ----

// A voice call that never rings: the wait ends after the time-out's cycles with the FAIL line and
// "2-0,"; the completion query has its colon.
TEST_F(T620CdmaRun, AVoiceCallThatNeverRingsEndsAtTheTimeOut) {
  set.setAnswer("CALL:CDMA:BSORiginate", "@set:STATus:OPERation:COMPlete:CONDition=1");
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,1", {"CDMA_CALL_BY_BS,0,,10", "FIXTEXT,After"}));
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 10u);
  EXPECT_EQ(sentCount("STAT:OPER:COMP:COND?"), 0u);
  EXPECT_EQ(row("Mobile page to channel: ")[5], "FAIL");
  EXPECT_FALSE(shown("After|"));
  EXPECT_NE(phoneFile().find("Result: FAIL (1 failed) 2-0,"), std::string::npos) << phoneFile();
}

// A completion that stays "0": the page is repeated with the short command until 0.7 of the
// time-out, then the wait ends without the abort flag.
TEST_F(T620CdmaRun, AVoiceCallWithoutCompletionIsPagedAgainUntilSevenTenthsOfTheTimeOut) {
  set.setAnswer("CALL:CDMA:BSORiginate", "@set:STATus:OPERation:COMPlete:CONDition=0");
  set.setAnswer(":STAT:OPER:SIGN:CDMA:COND?", "2");
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,1", {"CDMA_CALL_BY_BS,0,,10"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:BSOR"), 6u);
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 7u);
  EXPECT_EQ(row("Mobile page to channel: ")[5], "FAIL");
}

// The phone's application registration restarts the wait once only.
TEST_F(T620CdmaRun, ApplicationRegistrationRestartsTheWaitOnce) {
  set.setAnswer("CALL:CDMA:BSORiginate", "@set:STATus:OPERation:COMPlete:CONDition=1");
  set.setAnswer(":STAT:OPER:SIGN:CDMA:EVENT?", "1024");
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,2", {"CDMA_CALL_BY_BS,0,,10"}));
  // Ten cycles, the wait restarted at the first: 1 + 10 cycles, each with one event read, and the
  // clearing read before them.
  EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:EVENT?"), 12u);
  EXPECT_EQ(row("Mobile page to channel: ")[5], "FAIL");
}

// ---- Hand-offs ----

TEST_F(T620CdmaRun, HandOffToTheCellularBandWithTheCurrentRcAndSo) {
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,2", {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_HOFF_TRAF,cell,991,,"}));
  EXPECT_TRUE(sentInOrder({":CALL:CDMA:HAND:BAND?", ":CALL:CDMA:HAND:BAND US800;TCH 991;RCON 3;SOPT 2",
                           ":STAT:OPER:COMP:ENAB 1", ":CALL:CDMA:HAND:IMM;*WAI", ":STAT:OPER:COMP:ERR?"}));
  EXPECT_EQ(row("Handoff to US800 991 ;RC 3 ;SO 2")[5], "PASS");
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T620CdmaRun, RejectedHandOffs) {
  struct Case {
    const char* step;
    vs rows;  // item|verdict rows the run must show
    const char* failures;
  };
  const Case cases[] = {
      {"CDMA_HOFF_TRAF,US800,800,,",
       {"ILLEGAL US800 CHANNEL|FAIL", "Dropped Call during Handoff|FAIL"},
       "Result: FAIL (2 failed)"},
      {"CDMA_HOFF_TRAF,US800,991;*RST,,",
       {"ILLEGAL US800 CHANNEL|FAIL", "Dropped Call during Handoff|FAIL"},
       "Result: FAIL (2 failed)"},
      {"CDMA_HOFF_TRAF,IMT2000,100,3,2", {"Incorrect CDMA Band|FAIL"}, "Result: FAIL (1 failed)"},
  };
  for (const Case& c : cases) {
    display.rows.clear();
    set.clearCommands();
    runScript(cdmaScript("CDMA_TRAF,US800,384,3,2", {"MS_REG", "CDMA_CALL_BY_BS", c.step}));
    const vs items = display.rowItems();
    for (const std::string& r : c.rows)
      EXPECT_NE(std::find(items.begin(), items.end(), r), items.end()) << c.step << ": " << r;
    for (const std::string& line : set.commands()) EXPECT_EQ(line.find(";RCON "), std::string::npos) << line;
    EXPECT_EQ(sentStartingWith(":CALL:CDMA:HAND:IMM"), 0u) << c.step;
    EXPECT_NE(phoneFile().find(c.failures), std::string::npos) << c.step << "\n" << phoneFile();
  }
}

// A hand-off the call does not survive adds the band's "8-" code once.
TEST_F(T620CdmaRun, AFailedHandOffOnKoreanPcsAddsItsCodeOnce) {
  set.setObserver([this](const std::string& line) {
    if (line == ":CALL:CDMA:HAND:IMM;*WAI") set.setState("STAT:OPER:SIGN:CDMA:COND", "2");
  });
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,2", {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_HOFF_TRAF,KPCS,100,3,2"}));
  EXPECT_EQ(row("Handoff to KPCS 100 ;RC 3 ;SO 2")[5], "FAIL");
  EXPECT_EQ(occurrences(phoneFile(), "8-19"), 1u) << phoneFile();
}

// ---- Voice checks and open-loop power: the failure codes of the T620's band classes ----

TEST_F(T620CdmaRun, FailureCodesOfTheBandClasses) {
  struct Case {
    const char* traffic;
    const char* step;
    const char* code;
  };
  const Case cases[] = {
      {"CDMA_TRAF,AWS,100,3,2", "CDMA_VOICE_CHECK", "3-20,"},
      {"CDMA_TRAF,KPCS,100,3,2", "CDMA_VOICE_CHECK", "3-19,"},
      {"CDMA_TRAF,NMT450,100,3,2", "CDMA_POW,1", "0-18,"},
      {"CDMA_TRAF,AWS,100,3,2", "CDMA_POW,1", "0-21,"},
  };
  set.setAnswer("FETC:CDMA:RFTX:POW?", "60");  // far above any open-loop limit
  for (const Case& c : cases) {
    display.rows.clear();
    set.clearCommands();
    // The voice check runs without a call: the check fails without asking the operator.
    const bool voice = std::string(c.step) == "CDMA_VOICE_CHECK";
    runScript(voice ? cdmaScript(c.traffic, {c.step}) : cdmaScript(c.traffic, {"MS_REG", "CDMA_CALL_BY_BS", c.step}));
    EXPECT_NE(phoneFile().find(c.code), std::string::npos) << c.traffic << " " << c.step << "\n" << phoneFile();
  }
}

// ---- Power ----

// Maximum power: the power control driven up, the power alone measured with the full fetch, the
// mode put back and reset; a failing maximum power shows no box.
TEST_F(T620CdmaRun, MaximumPowerThroughThePowerControl) {
  set.setAnswer(":CONF:CDMA:BS:TCH:PCON:SEL?", "\"ALT\"");
  set.setAnswer(":FETCH:CDMA:RFTX:POW?", "40");
  runScript(cdmaScript("CDMA_TRAF,USPC,25,3,2", {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_POW,4,MAX POWER,1"}));
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:TCH:PCON:SEL?", ":CONF:CDMA:BS:TCH:PCON:SEL UP", ":MEAS:CDMA:ARR:RFTX:POW 1",
                           ":FETCH:CDMA:RFTX:POW?", ":CONF:CDMA:BS:TCH:PCON:SEL ALT", ":CONF:CDMA:BS:TCH:PCON:RESET"}));
  EXPECT_EQ(sentCount(":FETCH:CDMA:RFTX:POW?"), 4u);  // every reading taken at the first attempt
  EXPECT_EQ(sentCount(":FETC:CDMA:RFTX:POW?"), 0u);
  // US PCS with a class outside 1 to 5: 23 to 30 dBm.
  EXPECT_EQ(row("MS Max Power"), (std::array<std::string, 6>{"MS Max Power", "23", "30", "40", "dBm", "FAIL"}));
  EXPECT_TRUE(op.shown.empty()) << "no maximum-power box";
}

TEST_F(T620CdmaRun, PowerWordsOtherThanTheKnownOnesAreAParameterError) {
  for (const char* step : {"CDMA_POW,4,max power", "CDMA_POW,4,MAX POWER,1,2"}) {
    display.rows.clear();
    set.clearCommands();
    op.expect({"decision", "CDMA ERROR ! ", 1});
    runScript(cdmaScript("CDMA_TRAF,USPC,25,3,2", {step}));
    EXPECT_TRUE(shown("Parameter Error|FAIL")) << step;
    EXPECT_EQ(sentStartingWith(":CONF:CDMA:BS:TCH:PCON:SEL"), 0u) << step;
    EXPECT_EQ(sentStartingWith(":MEAS:CDMA:ARR:RFTX"), 0u) << step;
  }
}

// ---- FER ----

TEST_F(T620CdmaRun, FerWaitsAtMostTheFramesTimeAndChecksTheBaseLevel) {
  set.setAnswer(":FETC:CDMA:RFRX:FER:STAT?", "\"RUN\"");
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,2",
                       {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_FER_SETUP,1000,95,0.5,ON", "CDMA_FER_VERR,1,-120,-15.6,0"}));
  EXPECT_EQ(sentCount(":FETC:CDMA:RFRX:FER:STAT?"), 100u);  // (1000 x 0.02 + 5) x 4
  EXPECT_FALSE(shown("ILLEGAL BASE POWER LEVEL"));

  for (const char* level : {"-121", "1"}) {
    display.rows.clear();
    set.clearCommands();
    runScript(cdmaScript("CDMA_TRAF,US800,384,3,2", {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_FER_SETUP,1000,95,0.5,ON",
                                                     (std::string("CDMA_FER_VERR,1,") + level + ",-15.6,0").c_str()}));
    EXPECT_EQ(row("ILLEGAL BASE POWER LEVEL"),
              (std::array<std::string, 6>{"ILLEGAL BASE POWER LEVEL", "", "", level, "dBm", "FAIL"}));
    EXPECT_EQ(sentCount(":FETC:CDMA:RFRX:FER:STAT?"), 0u) << level;
    EXPECT_NE(phoneFile().find("Result: FAIL (1 failed)"), std::string::npos) << phoneFile();
  }
}

// A TX quality embedded in the FER reads the measurement condition first at every attempt: a "0"
// (the call is gone) is a dropped call, logged with the T620's text, and ends the run's FER step.
TEST_F(T620CdmaRun, AMeasurementConditionOfZeroDuringTheEmbeddedTxQualityIsADroppedCall) {
  testsupport::LogCapture log;
  // The call drops during the wait before the embedded TX quality.
  Waits::onSleep = [this] {
    if (Waits::sleeps.back() == 1300) set.setAnswer(":STAT:OPER:MEAS:COND?", "0");
  };
  runScript(cdmaScript("CDMA_TRAF,US800,384,3,2",
                       {"MS_REG", "CDMA_CALL_BY_BS", "CDMA_FER_SETUP,1000,95,0.5,ON", "CDMA_FER_VERR,1,-60,-15.6,1"}));
  EXPECT_EQ(row("Dropped Call during TX Quality Tests"),
            (std::array<std::string, 6>{"Dropped Call during TX Quality Tests", "", "", "", "", "FAIL"}));
  size_t logged = 0;
  for (const testsupport::LogRecord& r : log.records()) {
    EXPECT_NE(r.message, "Dropped Call during TX Quality Tests StopTest");
    if (r.message == "Dropped Call during TX Quality Tests; StopTest") ++logged;
  }
  EXPECT_EQ(logged, 1u);
  // Nothing of the TX quality was measured, and the FER went no further.
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFTX:GRO 1"), 0u);
  EXPECT_EQ(sentCount(":FETC:CDMA:RFRX:FER?"), 0u);
  EXPECT_NE(phoneFile().find("Result: FAIL"), std::string::npos) << phoneFile();
}

// ---- Coupler position finders ----

// The T620's finders search nothing: they answer whether the last reference coupling ran to its
// end, and send nothing.
TEST_F(T620CdmaRun, PositionFindersReportTheLastReferenceCoupling) {
  runScript({"FIXTEXT,Hello"});
  ASSERT_NE(run.currentProduct, nullptr);
  run.currentProduct->selectTechnology("CDMA");
  auto* cdma = static_cast<CDMATechnology*>(run.currentProduct->getModuleReference());
  ASSERT_NE(cdma, nullptr);
  set.clearCommands();
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderYOnly("x"));
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderBestXY(""));
  run.currentProduct->selectTechnology("COMMON");
  auto* common = static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  common->couplingAbortFlag = 1;
  EXPECT_FALSE(cdma->CPL_CDMA_positionFinderYOnly("x"));
  EXPECT_FALSE(cdma->CPL_CDMA_positionFinderBestXY("x"));
  EXPECT_EQ(common->couplingAbortFlag, 1);
  EXPECT_TRUE(set.commands().empty());
}

}  // namespace
}  // namespace enginetest
