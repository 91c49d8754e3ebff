// Runs on a T640 station (the T640 plug-in and the serial transport through ModHub, the simulated
// T640 on a pseudo-terminal): the traffic channel's noise, data rate, power control and FER set-up,
// the call-state checks, the area code, registration, the calls and the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "basicinterpreter.h"
#include "t640_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T640SignallingRun : public T640Station {
 protected:
  bool informed(const std::string& text) const {
    return std::find(display.calls.begin(), display.calls.end(), "info|\n" + text + "\n") != display.calls.end();
  }
};

// A bad noise state is reported and the level still goes out; a state goes out as written; a level
// that is not wholly a number is refused and nothing of it is sent.
TEST_F(T640SignallingRun, TheNoiseIsSetOrItsBadFieldsReported) {
  const struct {
    const char* step;
    const char* sent;     // null: no command
    const char* refused;  // null: none
  } cases[] = {
      {"SET_AWGN,BLUE,0", ":SOUR:AWGN 0", "ILLEGAL AWGN MODE|FAIL"},
      {"SET_AWGN,on,-10", ":SOUR:AWGN:STAT on", nullptr},
      {"SET_AWGN,SKIP,5;*RST", nullptr, "ILLEGAL AWGN LEVEL|FAIL"},
      {"SET_AWGN,OFF,5.5", ":SOUR:AWGN:STAT OFF", "ILLEGAL AWGN LEVEL|FAIL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    restart();
    go({c.step, "FIXTEXT,After"});
    if (c.sent != nullptr) {
      EXPECT_EQ(sentCount(c.sent), 1u);
    }
    if (c.refused == nullptr) {
      EXPECT_TRUE(shown("After|"));
      EXPECT_EQ(sentCount(":SOUR:AWGN -10"), 1u);
      continue;
    }
    EXPECT_TRUE(shown(c.refused)) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(display.result, "FAIL");
    EXPECT_NE(resultFileText().find("CDMA_BAD_PARAM,"), std::string::npos);
  }
  EXPECT_EQ(sentStarting(":SOUR:AWGN 5"), 0u);
}

TEST_F(T640SignallingRun, TheDataRateIsSetOrReportedIncorrect) {
  go({"CDMA_DRATE,HALF", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:SERV:RATE HALF"}));
  EXPECT_TRUE(shown("CDMA Data Rate Change: HALF|"));
  EXPECT_NE(resultFileText().find("CDMA_Data Rate: HALF,"), std::string::npos);

  for (const char* step : {"CDMA_DRATE,full", "CDMA_DRATE,SAME"}) {
    SCOPED_TRACE(step);
    restart();
    go({step, "FIXTEXT,After"});
    EXPECT_TRUE(shown("Incorrect CDMA Data Rate|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(sentStarting(":CALL:SERV:RATE"), 0u);
  }
}

// Step counts of 1 to 100 either way; anything else sends nothing and the run goes on.
TEST_F(T640SignallingRun, PowerControlStepsAndModes) {
  const struct {
    const char* step;
    vs sent;
  } cases[] = {
      {"CDMA_POWER_CONTROL,5", {":CALL:PCON:ONCE UP,5"}},
      {"CDMA_POWER_CONTROL,-100", {":CALL:PCON:ONCE DOWN,100"}},
      {"CDMA_POWER_CONTROL,101", {}},
      {"CDMA_POWER_CONTROL,0", {}},
      {"CDMA_POWER_CONTROL,UPWARD", {}},
      {"CDMA_POWER_CONTROL,5;*RST", {}},
      {"CDMA_POWER_CONTROL,ALT", {":CALL:PCON:SEL ALT"}},
      {"CDMA_POWER_CONTROL,ACTIVE,RESET", {":CALL:PCON:SEL ACTIVE", ":CALL:PCON:RESET:IMM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    restart();
    go({c.step, "FIXTEXT,After"});
    vs sent;
    for (const std::string& line : set.commands())
      if (line.rfind(":CALL:PCON", 0) == 0) sent.push_back(line);
    EXPECT_EQ(sent, c.sent);
    EXPECT_TRUE(shown("After|"));
  }
  EXPECT_NE(std::find(Waits::sleeps.begin(), Waits::sleeps.end(), 2000), Waits::sleeps.end());
}

TEST_F(T640SignallingRun, TheFerSetUpStopsAtABadFrameCountAndSendsNothingElse) {
  go({"CDMA_FER_SETUP,100,95,1,ON", "FIXTEXT,After"});
  EXPECT_TRUE(
      sentInOrder({":MEAS:FER:FRAM:MAX 100", ":MEAS:FER:CONF 95", ":MEAS:FER:LIM:MAX 1", ":MEAS:FER:LIM:ENAB ON"}));
  EXPECT_TRUE(shown("After|"));

  restart();
  go({"CDMA_FER_SETUP,9,95,1,ON", "FIXTEXT,After"});
  EXPECT_TRUE(shown("ILLEGAL MAX FRAMES|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(sentStarting(":MEAS:FER"), 0u);
  EXPECT_NE(resultFileText().find(",strMaxFram,9,"), std::string::npos);
}

// A call that is gone while the phone should be on it: the dropped-call line, "1-0," and the
// origination's FAIL with "2-0,"; the set's budget used up, it is reset.
TEST_F(T640SignallingRun, ACallByThePhoneThatNeverComesIsADroppedCall) {
  go({"CDMA_CALL_BY_MS,0,2", "FIXTEXT,After"});
  EXPECT_TRUE(informed("Originate a call !"));
  EXPECT_EQ(sentCount(":CALL:TYPE?"), 3u);  // two polls, the check
  EXPECT_TRUE(sentInOrder({":CALL:ORIG CDMA", ":CALL:TYPE?", ":CALL:TYPE?", ":CALL:FCC OFF;*OPC?", "*RST;*OPC?",
                           ":CALL:TYPE?", ":SYSTEM:ERROR?"}));
  EXPECT_TRUE(shown("Dropped Call during Call from mobile station|FAIL"));
  EXPECT_TRUE(shown("Mobile Origination on channel:|FAIL"));
  EXPECT_TRUE(shown("Band:  ; Chan:  ; RC:  ; SO: |"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "1-0,2-0,");
  EXPECT_EQ(common().Sv_Pfc, 1);
}

// The phone on an AMPS call while none is expected: the unexpected-call line, no failure code.
TEST_F(T640SignallingRun, AnAmpsCallAfterTheReleaseIsUnexpected) {
  afterStart({{"CALL:TYPE", "AMPS|NAMP"}});
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:TYPE?", ":CALL:BREL", ":CALL:ERR?", ":CALL:TYPE?"}));
  EXPECT_TRUE(shown("Unexpectedly on call Base Release|"));
  EXPECT_TRUE(shown("Base Release: |FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "");
  EXPECT_EQ(common().Sv_Pfc, 1);
}

TEST_F(T640SignallingRun, TheReleaseOfACallPassesAndAnIdleSetIsLeftAlone) {
  afterStart({{"CALL:TYPE", "CDMA|CCCA"}, {"CALL:ERRor", "3|3|0"}});
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 3u);
  EXPECT_TRUE(shown("Base Release: |PASS"));
  EXPECT_TRUE(shown("After|"));

  // Idle: only the call type is asked.
  restart();
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentStarting(":CALL:BREL"), 0u);
  EXPECT_EQ(sentStarting(":CALL:ERR?"), 0u);
  EXPECT_FALSE(shown("Base Release: |PASS"));
  EXPECT_TRUE(shown("After|"));
}

// A set whose call never ends is polled 20 times, then the release fails.
TEST_F(T640SignallingRun, AReleaseThatNeverEndsFailsAtItsBound) {
  afterStart({{"CALL:TYPE", "CDMA"}, {"CALL:ERRor", "3"}});
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 20u);
  EXPECT_TRUE(shown("Base Release: |FAIL"));
  EXPECT_FALSE(shown("After|"));

  // The same with the call gone but the set still busy: the release fails and counts.
  restart();
  afterStart({{"CALL:TYPE", "CDMA|CCCA"}, {"CALL:ERRor", "3"}});
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 20u);
  EXPECT_TRUE(shown("Base Release: |FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 1);
}

// The operator's Stop during the release survives the error-queue drain at its end.
TEST_F(T640SignallingRun, AStopDuringTheReleaseSurvivesTheClosingDrain) {
  afterStart({{"CALL:TYPE", "CDMA|CCCA"}, {"CALL:ERRor", "3"}});
  CommonTechnology& c = common();
  Waits::onSleep = [&c] {
    if (Waits::sleeps.back() == 500) c.stopFlag = true;
  };
  go({"CDMA_REL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 1u);
  EXPECT_TRUE(sentInOrder({":CALL:ERR?", ":CALL:TYPE?", ":SYSTEM:ERROR?"}));
  EXPECT_TRUE(shown("Base Release: |PASS"));
  EXPECT_FALSE(shown("After|"));
}

TEST_F(T640SignallingRun, TheAreaCodeFailsOnlyAboveTheScriptsCode) {
  const struct {
    const char* step;
    const char* min;
    vs rows;  // FAIL rows
  } cases[] = {
      {"AREA_CODE_LESS_THAN_OR_EQUAL,123", "\"3101234567890\"", {}},
      {"AREA_CODE_LESS_THAN_OR_EQUAL,123", "\"0501234567\"", {}},
      {"AREA_CODE_LESS_THAN_OR_EQUAL,123", "\"9991234567\"", {"Mobile Area Code|FAIL"}},
      {"AREA_CODE_LESS_THAN_OR_EQUAL,1000", "\"1234567890\"", {"Incorrect Area Code|FAIL"}},
      {"AREA_CODE_LESS_THAN_OR_EQUAL,1000", "\"9991234567\"", {"Incorrect Area Code|FAIL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + c.min);
    restart();
    afterStart({{"CALL:MDATa:MIN", c.min}});
    go({c.step, "FIXTEXT,After"});
    vs failed;
    for (const std::string& row : display.rowItems())
      if (row.size() > 5 && row.compare(row.size() - 5, 5, "|FAIL") == 0 && row != "Print-out|FAIL")
        failed.push_back(row);
    EXPECT_EQ(failed, c.rows);
    EXPECT_EQ(sentCount(":CALL:MDAT:MIN?"), 1u);
    EXPECT_EQ(shown("After|"), c.rows.empty());
  }
  EXPECT_NE(resultFileText().find("CDMA_BAD_PARAM,"), std::string::npos);
}

// The script's area code is read as a decimal number: a word that is no number ("NAN") reads 0 and
// hexadecimal ("0x200") stops at its "x", so the phone's 123 is greater and fails, once, as the
// only failure of the run.
TEST_F(T640SignallingRun, AnAreaCodeThatIsNoDecimalNumberReadsZero) {
  for (const std::string code : {"NAN", "0x200"}) {
    SCOPED_TRACE(code);
    restart();
    afterStart({{"CALL:MDATa:MIN", "\"1234567890\""}});
    go({"AREA_CODE_LESS_THAN_OR_EQUAL," + code, "FIXTEXT,After"});
    EXPECT_EQ(rowsStartingWith("Mobile Area Code"), vs{"Mobile Area Code,," + code + ",123,,FAIL"});
    EXPECT_FALSE(shown("Incorrect Area Code|FAIL"));
    EXPECT_EQ(common().Sv_Pfc, 1);
  }
}

// A registration time-out of 0 polls once; the time-out counts twice and stops the run.
TEST_F(T640SignallingRun, ARegistrationTimeOutPollsOnceMoreThanItsSeconds) {
  afterStart({{"CALL:ERRor", "3"}});
  go({"CHANGE_CCCH,CELL,283,1,-60,310,26,1", "MS_REG,0", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 1u);
  EXPECT_TRUE(sentInOrder({":STAT:OPER:COMP:ENAB 1", ":CALL:REG:CLEA", ":CALL:REG", ":CALL:ERR?"}));
  EXPECT_TRUE(informed("Please \n switch the phone (off and) on."));
  EXPECT_TRUE(shown("Mobile Registration on channel: |FAIL"));
  EXPECT_NE(resultFileText().find("CDMA_MS_REGISTRATION,"), std::string::npos);
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 2);

  restart();
  afterStart({{"CALL:ERRor", "3"}});
  go({"MS_REG,3", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 4u);
}

// The phone registering its applications: told at the second busy answer in a row, and the
// registration asked again after every busy answer.
TEST_F(T640SignallingRun, APhoneRegisteringItsApplicationsIsToldOnce) {
  afterStart({{"CALL:ERRor", "5|1|1|3"}});
  go({"MS_REG,3", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:REG"), 3u);
  size_t told = 0;
  for (const std::string& call : display.calls)
    if (call.find("Registering Applications") != std::string::npos) ++told;
  EXPECT_EQ(told, 1u);
  EXPECT_TRUE(shown("Mobile Registration on channel: |FAIL"));
}

// A page with a time-out of 0 fails before its first poll.
TEST_F(T640SignallingRun, APageWithATimeOutOfZeroFailsAtOnce) {
  go({"CDMA_CALL_BY_BS,0,5551234,0", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:ALER:CNI1 \"5551234\"", ":CALL:ALER:SEL CNI1", ":STAT:OPER:COMP:ENAB 1",
                           ":CALL:PAGE CDMA", ":CALL:TYPE?"}));
  EXPECT_EQ(sentCount(":CALL:ERR?"), 0u);
  EXPECT_TRUE(shown("Mobile page to channel: |FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "2-0,");
  EXPECT_EQ(common().Sv_Pfc, 1);

  // A traffic band other than the control band: the page goes out on the control band's middle
  // channel.
  restart();
  go({"CHANGE_CCCH,CELL,283,1,-60,310,26,1", "CDMA_TRAF,PCS,25,1,2", "CDMA_CALL_BY_BS,0,,0"});
  EXPECT_TRUE(sentInOrder({":CALL:INIT:CDMA:BAND PCS", ":CALL:INIT:CDMA:CHAN 25", ":CALL:ALER:SEL NONE",
                           ":CALL:INIT:CDMA:BAND CELL", ":CALL:HOFF:BAND CELL", ":CAL:CABL:SEL 2", ":CALL:PAGE CDMA"}));
  EXPECT_TRUE(shown("Mobile page to channel: |FAIL"));
}

// A page the phone does not answer in time: re-paged after every busy answer and after 18 waiting
// polls; 0.75 s a second of the time-out.
TEST_F(T640SignallingRun, APageIsRepeatedWhileThePhoneDoesNotAnswer) {
  afterStart({{"CALL:ERRor", "1|3"}});
  go({"CDMA_CALL_BY_BS,0,,20", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:ERR?"), 30u);
  EXPECT_EQ(sentCount(":CALL:ALER:SEL NONE"), 1u);
  // The first page, the one after "1", the one after 18 waiting polls.
  EXPECT_EQ(sentCount(":CALL:PAGE CDMA"), 3u);
  EXPECT_EQ(sentCount(":DRNW:CALL:ABORT;*OPC?"), 1u);
  EXPECT_TRUE(shown("Mobile page to channel: |FAIL"));
}

// A registration that succeeds reads an MEID phone's identity on a set that knows MEIDs (blanks and
// "-" dropped); a page that succeeds reads the ESN of an ESN phone from its two parts.
TEST_F(T640SignallingRun, ARegistrationAndAPageThatSucceedReadThePhonesIdentity) {
  set.setAnswer(":CALL:MDAT:MEID?", "1");
  set.setAnswer(":CALL:MDAT:MEID:DEC?", "\"27000 12345-67890123\"");
  go({"CDMA_NETWORK", "CHANGE_CCCH,CELL,283,1,-60,310,26,1", "MS_REG,5", "FIXTEXT,Registered"});
  EXPECT_TRUE(shown("Mobile Registration on channel: |PASS")) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(sentInOrder({":CALL:REG", ":CALL:ERR?", ":CALL:MDAT:MEID?", ":CALL:MDAT:MEID:DEC?"}));
  EXPECT_EQ(sentCount(":CALL:MDAT:MEID:DEC?"), 1u);
  EXPECT_EQ(common().ESN, "270001234567890123");
  EXPECT_EQ(common().Imei, "270001234567890123");
  EXPECT_TRUE(shown("Registered|"));
  EXPECT_EQ(display.result, "PASS");

  restart();
  set.setAnswer(":CALL:MDAT:MEID?", "0");
  afterStart({{"CALL:TYPE", "CDMA"}});
  go({"CHANGE_CCCH,CELL,283,1,-60,310,26,1", "CDMA_TRAF,CELL,384,1,2", "CDMA_CALL_BY_BS,0,,20", "FIXTEXT,Paged"});
  EXPECT_TRUE(shown("Mobile page to channel: |PASS")) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(sentInOrder({":CALL:PAGE CDMA", ":CALL:MDAT:ESN:MCOD?", ":CALL:MDAT:ESN:SNUM?"}));
  EXPECT_EQ(sentCount(":CALL:MDAT:MEID:DEC?"), 0u);
  EXPECT_EQ(common().ESN, "00500004096");  // maker code 5, serial number 4096
  EXPECT_TRUE(shown("Paged|"));
  EXPECT_EQ(common().failureCodes, "");
}

// A "CALL:ERR?" answer that is no whole number an int holds is no code: the registration, the page
// and the release end at that answer with the module's error, the answer named in the log.
TEST_F(T640SignallingRun, AnErrorAnswerBeyondAnIntegerEndsTheWaitWithTheModuleError) {
  testsupport::LogCapture log;
  const auto loggedError = [&log](const std::string& text) {
    for (const testsupport::LogRecord& r : log.records())
      if (r.level == "ERROR" && r.message.find(text) != std::string::npos) return true;
    return false;
  };
  for (const std::string wild : {"9.91E+37", "1e999", "-1e999", "1e308", "-9.91E+37"}) {
    for (const char* step : {"MS_REG,3", "CDMA_CALL_BY_BS,0,,20", "CDMA_REL_BY_BS"}) {
      SCOPED_TRACE(wild + " " + step);
      restart();
      log.clear();
      afterStart({{"CALL:TYPE", "CDMA"}, {"CALL:ERRor", wild}});
      op.expectMessage(GetEngineErrorText(10100));
      go({step, "FIXTEXT,After"});
      EXPECT_EQ(sentCount(":CALL:ERR?"), 1u);
      EXPECT_FALSE(shown("After|"));
      EXPECT_TRUE(loggedError("Answer '" + wild + "' to CALL:ERR? is no whole number"));
    }
  }
}

}  // namespace
}  // namespace enginetest
