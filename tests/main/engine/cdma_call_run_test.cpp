// Whole runs of CDMA calls, voice checks, releases and hand-offs against the simulated T610: a
// registered phone paged by the test set, judged by the operator, released, and handed off to
// another band class or to AMPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

vs cdmaCallScript(std::initializer_list<const char*> steps) {
  vs lines = {
      "SET_CARR,VZW", "CDMA_NETWORK",   "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,1",
      "MS_REG",       "CDMA_CALL_BY_BS"};
  lines.insert(lines.end(), steps.begin(), steps.end());
  return lines;
}

class CdmaCallRun : public CdmaStationRun {
 protected:
  std::string phoneFile() { return testsupport::readFile(dir.path() / "Results/270113177601193046.txt"); }
};

TEST_F(CdmaCallRun, PagedCallFailedVoiceCheckAndBaseRelease) {
  op.expectDecision("Perform Mobile Voice Check", 0);
  runScript(cdmaCallScript({"CDMA_VOICE_CHECK", "CDMA_REL_BY_BS"}));
  EXPECT_TRUE(sentInOrder({":CALL:CDMA:ALER:CLGP:ENAB 0", ":CALL:CDMA:BSORiginate", ":SYSTEM:ERROR?",
                           ":STAT:OPER:SIGN:CDMA:EVENT?", "STAT:OPER:COMP:COND?", ":STAT:OPER:SIGN:CDMA:COND?",
                           ":STAT:OPER:SIGN:CDMA:EVENT?", ":CALL:CDMA:MSIN:ALL?", ":CALL:CDMA:BSR"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:BSORiginate"), 1u) << "the phone answers at the second poll";
  EXPECT_EQ(row("Mobile page to channel: ")[3], "384");
  EXPECT_EQ(row("Mobile page to channel: ")[5], "PASS");
  EXPECT_TRUE(shown("Band: US800 ; Chan: 384 ; RC: 3 ; SO: 1|"));
  EXPECT_EQ(row("CDMA Voice Check")[5], "FAIL");
  EXPECT_EQ(row("Base Release: "), (std::array<std::string, 6>{"Base Release: ", "", "", "283", "", "PASS"}));
  // The printout: the number in its quoted form, the ESN fields by the MEID, the current band's
  // class mark and the other bands the phone supports.
  const std::string file = phoneFile();
  EXPECT_NE(file.find("CDMA_REGISTRATION_NOT,"), std::string::npos) << file;
  EXPECT_NE(file.find("0,\"(555) 123-4567\",\"A1000000123456\",2,1,1,0,0,MEID2701131776,01193046,US 800-3; US PCS-42; "
                      "AMPS "),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("Result: FAIL (1 failed) 3-16"), std::string::npos) << file;
}

// A test set that takes no MEID commands for this phone: the printout carries the ESN form, the
// hexadecimal ESN's two parts and the decimal parts padded with zeros.
TEST_F(CdmaCallRun, APhoneWithoutMeidIsPrintedInTheEsnForm) {
  set.setAnswer("CALL:CDMA:MSINfo:MEID:SUPPorted?", "NO");
  op.expectDecision("Perform Mobile Voice Check", 1);
  runScript(cdmaCallScript({"CDMA_VOICE_CHECK"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:MSIN:MEID:HEX?"), 0u);
  std::string file;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Results"))
    if (entry.path().extension() == ".txt") file += testsupport::readFile(entry.path());
  EXPECT_NE(file.find("0,\"(555) 123-4567\",\"A1000123\",2,1,1,0,0,161,00000291,US 800-3; US PCS-42; AMPS "),
            std::string::npos)
      << file;
}

// The printout's AWS probe: a test set that refuses the AWS band word is never asked for the
// phone's AWS capability, even when it would answer YES; one that takes it is asked, and the class
// mark of the supported band follows.
TEST_F(CdmaCallRun, PrintoutAsksForAwsOnlyWhenTheTestSetKnowsIt) {
  set.setAnswer("CALL:CDMA:MSINfo:CAP? AWS", "YES");
  for (bool knowsAws : {false, true}) {
    display.rows.clear();
    set.clearCommands();
    set.setObserver([this, knowsAws](const std::string& line) {
      if (!knowsAws && line == ":CALC:CDMA:RFTX:POW:LIM:UPP 33.0,PCL1,AWS")
        set.pushError("-101,\"Invalid character data\"");
    });
    op.expectDecision("Perform Mobile Voice Check", 1);
    runScript(cdmaCallScript({"CDMA_VOICE_CHECK"}));
    set.setObserver(nullptr);
    EXPECT_TRUE(sentInOrder({":CALC:CDMA:RFTX:POW:LIM:UPP 33.0,PCL1,AWS", ":SYSTEM:ERROR?", ":CALL:CDMA:MSIN:CAP? USPC",
                             ":CALL:CDMA:MSIN:ALL?"}))
        << knowsAws;
    EXPECT_EQ(sentCount(":CALL:CDMA:MSIN:CAP? AWS"), knowsAws ? 1u : 0u);
    EXPECT_EQ(sentCount(":CALL:CDMA:MSIN:MSCL? AWS"), knowsAws ? 1u : 0u);
    const bool awsLabel = phoneFile().find("; AWS-42") != std::string::npos;
    EXPECT_EQ(awsLabel, knowsAws) << phoneFile();
  }
}

// A phone that originates onto the AMPS voice channel has no CDMA call up: the printout asks for
// no capability and no class mark, and its line carries no other band.
TEST_F(CdmaCallRun, PrintoutWithoutACdmaCallAsksForNoCapabilities) {
  set.setAnswer("CALL:CDMA:MSORiginate", "@set:STATus:OPERation:SIGNalling:CDMA:CONDition=72");
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF",
             "CDMA_TRAF,US800,384,3,1", "MS_REG", "CDMA_CALL_BY_MS,0"});
  EXPECT_EQ(row("Mobile Origination on channel")[5], "PASS");
  EXPECT_TRUE(sentInOrder({":CALL:CDMA:MSOR", ":CALC:CDMA:RFTX:POW:LIM:UPP 33.0,PCL1,AWS", ":SYSTEM:ERROR?",
                           ":CALL:CDMA:MSIN:ALL?"}));
  const vs sent = set.commands();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::string& c) {
                            return c.rfind(":CALL:CDMA:MSIN:CAP?", 0) == 0 || c.rfind(":CALL:CDMA:MSIN:MSCL?", 0) == 0;
                          }),
            0);
  const std::string file = phoneFile();
  EXPECT_NE(file.find("CDMA_REGISTRATION_NOT,"), std::string::npos) << file;
  EXPECT_EQ(file.find("; US PCS-"), std::string::npos) << file;
}

// A step with a word count its operation does not take shows the parameter error, runs no worker
// and stops the run: the step after it never reaches the test set.
TEST_F(CdmaCallRun, WrongWordCountsRunNoWorkerAndStopTheRun) {
  struct Case {
    const char* step;
    const char* workerCommand;  // a part of a command only the worker sends
  };
  for (Case c : {Case{"CDMA_CALL_BY_BS,0,,120,9", "BSOR"}, Case{"CDMA_CALL_BY_MS", "MSOR"},
                 Case{"CDMA_CALL_BY_MS,1,120,0,9", "MSOR"}, Case{"CDMA_HOFF_TRAF,PCS,25,3", "HAND"},
                 Case{"CDMA_LEVEL,-50,1", "LEV -50"}, Case{"CDMA_TRAF,US800,500,3", "TCH"},
                 Case{"CDMA_VOICE_CHECK,1", "SIGN:CDMA:COND?"}, Case{"AREA_CODE_LESS_THAN_OR_EQUAL,555,1", "IMSI?"},
                 Case{"CDMA_TX_WQU,3,2047,0,1", "RFTX"}}) {
    display.rows.clear();
    set.clearCommands();
    op.expect({"decision", "CDMA ERROR ! ", 1});
    runScript({"SET_CARR,VZW", "CDMA_NETWORK", c.step, "CDMA_LEVEL,-77"});
    EXPECT_EQ(row("Parameter Error")[5], "FAIL") << c.step;
    const vs sent = set.commands();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [&](const std::string& line) { return line.find(c.workerCommand) != std::string::npos; }),
              0)
        << c.step << testing::PrintToString(sent);
    EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV -77"), 0u) << c.step << ": the run stops";
    EXPECT_EQ(display.result, "FAIL") << c.step;
  }
}

TEST_F(CdmaCallRun, APhoneThatIsNeverReachedFailsThePageAfterTheTimeOutTimes13) {
  // The test set pages, but the phone neither rings nor answers.
  set.setAnswer("CALL:CDMA:BSORiginate", "@set:STATus:OPERation:COMPlete:CONDition=1");
  struct Case {
    const char* traffic;
    size_t originations;  // a voice service option never re-originates while the page is pending
  };
  for (Case c : {Case{"CDMA_TRAF,US800,384,3,2", 4}, Case{"CDMA_TRAF,US800,384,3,1", 1}}) {
    display.rows.clear();
    set.clearCommands();
    runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", c.traffic, "MS_REG",
               "CDMA_CALL_BY_BS", "CDMA_DRATE,HALF"});
    // 156 passes: the first page and one more every 40 passes without a voice service option.
    EXPECT_EQ(sentCount(":CALL:CDMA:BSORiginate"), c.originations) << c.traffic;
    EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:COND?"), 156u + 3u) << c.traffic;
    EXPECT_EQ(row("Mobile page to channel: ")[5], "FAIL") << c.traffic;
    EXPECT_FALSE(shown("Band: ")) << c.traffic;
    EXPECT_FALSE(shown("CDMA Data Rate Change")) << c.traffic;
    EXPECT_NE(phoneFile().find("Result: FAIL (1 failed) 2-0"), std::string::npos) << phoneFile();
  }
}

TEST_F(CdmaCallRun, HandOffToAnotherBandClassAndARejectedServiceOption) {
  runScript(cdmaCallScript({"CDMA_HOFF_TRAF,PCS,25,3,1"}));
  EXPECT_TRUE(
      sentInOrder({":CALL:CDMA:HAND:BAND?", ":CALL:CDMA:HAND:TCH?", ":CALL:CDMA:HAND:BAND USPC;TCH 25;RCON 3;SOPT 1",
                   ":STAT:OPER:COMP:ENAB 1", ":CALL:CDMA:HAND:IMM;*WAI", ":STAT:OPER:COMP:ERR?"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:HAND:IMM;*WAI"), 1u) << "the error answer 0 ends the attempts";
  EXPECT_EQ(row("Handoff to USPC 25 ;RC 3 ;SO 1")[5], "PASS");
  EXPECT_TRUE(shown("Band: USPC ; Chan: 25 ; RC: 3 ; SO: 1|"));
  EXPECT_EQ(display.result, "PASS");

  display.rows.clear();
  set.clearCommands();
  runScript(cdmaCallScript({"CDMA_HOFF_TRAF,PCS,25,2,3"}));
  EXPECT_EQ(row("ILLEGAL SERVICE OPTION"),
            (std::array<std::string, 6>{"ILLEGAL SERVICE OPTION", "", "", "3", "", "FAIL"}));
  EXPECT_EQ(row("Dropped Call during Handoff")[5], "FAIL");
  EXPECT_EQ(sentCount(":CALL:CDMA:HAND:IMM;*WAI"), 0u);
  EXPECT_NE(phoneFile().find("Result: FAIL (2 failed)"), std::string::npos) << phoneFile();
}

TEST_F(CdmaCallRun, AmpsHandOffOfAPhoneThatReportsAmps) {
  // The test set puts the call on the AMPS voice channel when the hand-off executes.
  set.setAnswer("CALL:CDMA:HAND:IMMediate", "@set:STATus:OPERation:SIGNalling:CDMA:CONDition=64");
  runScript(cdmaCallScript({"AMPS_HOFF,300,3,6000", "AMPS_HOFF,300,9,6000"}));
  EXPECT_TRUE(
      sentInOrder({":CALL:CDMA:HAND:BAND AMPS;TCH 300", ":CONF:AMPS:BS:MAC 3;SAT 1",
                   ":CALL:AMPS:HAND:VCH 300;MAC 3;SAT 1", ":STAT:OPER:COMP:ENAB 1", ":CALL:CDMA:HAND:IMM;*WAI"}));
  EXPECT_EQ(row("Handoff to AMPS 300 ;MAC 3 ;SAT 6000")[5], "PASS");
  // The second hand-off finds the call on AMPS and rejects its MAC.
  EXPECT_EQ(row("ILLEGAL AMPS MAC LEVEL")[3], "9");
  EXPECT_EQ(row("Dropped Call during AMPS Hand off")[5], "FAIL");

  // A step short of its three words gets the parameter-error report.
  display.rows.clear();
  op.expect({"decision", "CDMA ERROR ! ", 1});
  runScript(cdmaCallScript({"AMPS_HOFF,300"}));
  EXPECT_EQ(row("Parameter Error")[5], "FAIL");
  EXPECT_FALSE(shown("Handoff to AMPS"));
}

TEST_F(CdmaCallRun, CallByThePhoneWithKeypadThreeButtonCheckAndReleaseByThePhone) {
  op.expect({"decision3", "How does the audio being played back sound?", 3});  // POOR/LOW
  // The technician presses END once asked to: the phone goes back to the control channel.
  Waits::onSleep = [&] {
    const auto& calls = display.calls;
    if (std::any_of(calls.begin(), calls.end(),
                    [](const std::string& c) { return c.find("END key") != std::string::npos; }))
      set.setState("STAT:OPER:SIGN:CDMA:COND", "258");
  };
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF",
             "CDMA_TRAF,US800,384,3,1", "MS_REG", "CDMA_CALL_BY_MS,1", "CDMA_VOICE_3BTN_CHECK", "CDMA_REL_BY_MS"});
  EXPECT_TRUE(sentInOrder(
      {":CALL:CDMA:MSOR", ":STAT:OPER:SIGN:CDMA:COND?", ":STAT:OPER:SIGN:CDMA:COND?", ":CALL:CDMA:MSINFO:NUMBER?"}));
  EXPECT_EQ(row("Mobile Origination on channel")[5], "PASS");
  EXPECT_EQ(row("Keypad Check"), (std::array<std::string, 6>{"Keypad Check", "", "", "*#0123456789", "", "PASS"}));
  EXPECT_TRUE(shown("Band: US800 ; Chan: 384 ; RC: 3 ; SO: 1|"));
  EXPECT_EQ(row("CDMA Voice Check"), (std::array<std::string, 6>{"CDMA Voice Check", "", "", "LAUD", "", "FAIL"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:BSR"), 0u) << "the phone ends the call";
  const std::string file = phoneFile();
  EXPECT_NE(file.find("CDMA_ORIGINATION,"), std::string::npos) << file;
  EXPECT_NE(file.find("CDMA Voice Check" + std::string(46, ' ') + "LAUD,"), std::string::npos) << file;
  EXPECT_NE(file.find("Result: FAIL (1 failed) 3-16"), std::string::npos) << file;
  EXPECT_EQ(set.stateOf("STAT:OPER:SIGN:CDMA:COND"), "258");
}

}  // namespace
}  // namespace enginetest
