// Whole runs of EV-DO scripts: the engine routes the EV-DO words to the T610 plug-in, which drives
// the simulated test set.
#include <gtest/gtest.h>

#include <algorithm>

#include "evdo_station_run.h"
#include "platform/serial/serial.h"

namespace enginetest {
namespace {

// The switch goes through NON before EVDO and waits with *OPC? after each. The second network step
// only queries the system and finds EVDO, so neither the switch nor the unchanged level is sent
// again.
TEST_F(EvdoRun, NetworkSwitchesTheTestSetToEvdoOnceAndKeepsTheParametersAfterwards) {
  runScript({"EVDO_NETWORK", "EVDO_LEVEL,-60", "EVDO_NETWORK", "EVDO_LEVEL,-60", "EVDO_SHUTDOWN"});
  EXPECT_TRUE(sentInOrder({":CONF:COUP:STAT OFF", "CONF:CSYS?", ":CONF:CSYS NON", "*OPC?", ":CONF:CSYS EVDO", "*OPC?",
                           ":RFG:EVDO:BS:TXC:CAL?", ":CONF:EVDO:BS:LEV -60",
                           // the second set-up finds the test set in EV-DO already
                           ":CONF:COUP:STAT OFF", "CONF:CSYS?", ":RFG:EVDO:BS:TXC:CAL?", ":CONF:CSYS NONE"}));
  // Up to the shutdown: one switch, and the level kept from before the second set-up not sent again.
  const vs commands = set.commands();
  // The range ends at the shutdown's NONE. The switch spells its word NON, so it does not cut the
  // range short.
  const vs script(commands.begin(), std::find(commands.begin(), commands.end(), ":CONF:CSYS NONE"));
  EXPECT_EQ(std::count(script.begin(), script.end(), ":CONF:CSYS EVDO"), 1);
  EXPECT_EQ(std::count(script.begin(), script.end(), ":CONF:EVDO:BS:LEV -60"), 1);
  EXPECT_TRUE(shown("EVDO Network switched on|"));
  EXPECT_TRUE(shown("Base Level: -60|"));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

TEST_F(EvdoRun, ChangeControlChannelSendsOnlyWhatChanged) {
  // Nine empty words: each parameter keeps its present value. The first set-up has to read those
  // values from the test set; the second already knows them.
  runScript({"EVDO_NETWORK", "EVDO_CHANGE_CCH,,,,,,,,,", "EVDO_CHANGE_CCH,,,,,,,,,"});
  // The second set-up: from its fixed revision command to its closing access command.
  vs second = sentAfterLast(":CONF:EVDO:BS:NETW:PREV REVA");
  // Cuts off what follows the set-up, so that only its own commands are judged.
  second.erase(std::find(second.begin(), second.end(), ":CONF:EVDO:BS:ACC:PROB:SEQM 1") + 1, second.end());
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[second.size() - 2], ":CONF:EVDO:BS:NETW:CCH:PCCC:STAT 0");
  // Apart from the two closing commands, only PN offset commands may appear. Writing k + 2 < size
  // keeps the unsigned arithmetic from wrapping, and with exactly two entries the loop does
  // nothing.
  for (size_t k = 0; k + 2 < second.size(); ++k)
    EXPECT_EQ(second[k].rfind(":CONF:EVDO:BS:NETW:PNOF ", 0), 0u) << second[k];
  // The revision is sent by both set-ups, unlike the access values counted below, which go out
  // once.
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:NETW:PREV REVA"), 2u);
  // The first set-up read back what SAME keeps and sent the fixed access values.
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:CCH:BAND?", ":CONF:EVDO:BS:CCH:ARFC?", ":CONF:EVDO:BS:NETW:SECT:ID:MSW?",
                           ":CONF:EVDO:BS:LEV?", ":CONF:EVDO:BS:NETW:SECT:SMAS?", ":CONF:EVDO:BS:NETW:MCC?",
                           ":CONF:EVDO:BS:NETW:CCOD?", ":CONF:EVDO:BS:NETW:PREV REVA", ":CONF:EVDO:BS:NETW:PLAY:TYPE?",
                           ":CONF:EVDO:BS:NETW:CCH:DRAT?", ":CONF:EVDO:BS:ACC:PRE 6", ":CONF:EVDO:BS:ACC:PROB:NST 8",
                           ":CONF:EVDO:BS:NETW:CCH:PCCC:STAT 0", ":CONF:EVDO:BS:ACC:PROB:SEQM 1"}));
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:ACC:PRE 6"), 1u);
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:ACC:PROB:NST 8"), 1u);
  EXPECT_FALSE(shown("ILLEGAL"));
}

TEST_F(EvdoRun, IllegalColourCodeStopsTheSetUpAndResetsTheTestSet) {
  // Words are applied in order: the country code 310 has been sent when 300 is refused as colour
  // code, so the revision behind it must not appear.
  runScript({"EVDO_NETWORK", "EVDO_CHANGE_CCH,US800,283,,-60,104,310,300,REV0,R76800", "EVDO_LEVEL,-70"});
  EXPECT_TRUE(shown("ILLEGAL EVDO Color Code|"));
  // The abort follows the rejected word at once (the station's end-of-run preloading comes after).
  const vs after = sentAfterLast(":CONF:EVDO:BS:NETW:MCC 310");
  ASSERT_GE(after.size(), 2u);
  // Only the first two commands are compared, because more traffic follows at the end of the run.
  EXPECT_EQ(vs(after.begin(), after.begin() + 2), (vs{"*RST;*OPC?", ":CALL:EVDO:SESS:OPEN:ENAB 0"}));
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:NETW:PREV REVA"), 0u);
  EXPECT_FALSE(shown("Base Level: -70"));
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(EvdoRun, HighLevelIsLoweredByTheExcessTheTestSetReports) {
  // The test set refuses the level when it gets it.
  set.setObserver([this](const std::string& line) {
    // Matches only the first level, so the corrected one is accepted and a single correction is
    // enough: -30 - 2.5 = -32.5.
    if (line == ":CONF:EVDO:BS:LEV -30") set.pushError("-221,\"Settings conflict;SETUP_XMT_LEVEL   2.5 dB too high\"");
  });
  runScript({"EVDO_NETWORK", "EVDO_LEVEL,-30"});
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:LEV -30", ":CONF:EVDO:BS:LEV -32.5"}));
  EXPECT_TRUE(shown("Base Level: -32.5|"));
}

TEST_F(EvdoRun, WrongWordCountsGiveTheParameterReport) {
  // The operator's answer has to be in place before the run, because the wrong word count raises a
  // question during it.
  op.expect({"decision", "wrong number of parameters"});
  runScript({"EVDO_NETWORK", "EVDO_LEVEL,-60,-70"});
  EXPECT_TRUE(shown("Parameter Error|"));
  // Not even the first of the two levels is sent: the word count is checked before any word is
  // used.
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -60"), 0u);
}

// A second test set on the command channel that INIT_CMD opens (COM12).
class SecondTestSetRun : public EvdoRun {
 protected:
  // device is built on second, so second must be declared first. Its path is registered as COM12,
  // the port that the scripts' INIT_CMD names.
  explicit SecondTestSetRun(const char* model) : second(model), device(second) {
    platform::serial::setComDevice(12, device.path());
  }
  // The port table is kept outside the fixture, so the entry is replaced while device still
  // exists; otherwise later tests would find a stale path.
  ~SecondTestSetRun() override { platform::serial::setComDevice(12, ""); }
  sim::TestSet second;
  sim::PtyDevice device;
};

// The model name selects the command set: this one registers with CALL:REG and checks CALL:ERR?,
// while the model of NewerSecondTestSetRun is polled through its condition register.
class OlderSecondTestSetRun : public SecondTestSetRun {
 protected:
  OlderSecondTestSetRun() : SecondTestSetRun("T640-second") {}
};

class NewerSecondTestSetRun : public SecondTestSetRun {
 protected:
  NewerSecondTestSetRun() : SecondTestSetRun("T620-second") {}
};

TEST_F(OlderSecondTestSetRun, SyncSetsTheT610ClockToTheSecondTestSets) {
  runScript({"INIT_CMD,12,9600,NONE,200", "EVDO_SYNC", "END_CMD"});
  // The second set is only asked; the T610 is the one that gets the time and date. *IDN? comes
  // first, from opening the channel.
  EXPECT_EQ(second.commands(), (vs{"*IDN?", "SYST:TIME:FORM HR", "SYST:TIME?", "SYST:DATE?"}));
  // Looks at the raw bytes to check that each command ends in CR LF.
  EXPECT_NE(device.rawReceived().find("*IDN?\r\nSYST:TIME:FORM HR\r\n"), std::string::npos);
  EXPECT_TRUE(sentInOrder({":SYST:TIME 12,34,56", ":SYST:DATE 2024,1,31"}));
  EXPECT_TRUE(shown("Test Sets Synchronized|"));
}

TEST_F(OlderSecondTestSetRun, AnAnswerThatIsNoClockIsNotForwarded) {
  second.setAnswer("SYSTem:DATE?", "2024;*RST");
  runScript({"INIT_CMD,12,9600,NONE,200", "EVDO_SYNC", "END_CMD"});
  // The time answer is still good, yet it is not sent either: both answers are checked before the
  // first clock command goes out.
  for (const std::string& c : set.commands()) EXPECT_EQ(c.rfind(":SYST:", 0), std::string::npos) << c;
  EXPECT_TRUE(shown("Test Sets not Synchronized|"));
}

TEST_F(OlderSecondTestSetRun, RegistrationRestartedOnRequestThenPasses) {
  runScript({"INIT_CMD,12,9600,NONE,200", "CDMA_MS_REG_2ND_TESTSET,3", "END_CMD"});
  // The whole exchange is compared: the first CALL:ERR? asks for a restart, so CALL:REG is sent
  // once more, and the second check passes.
  EXPECT_EQ(second.commands(),
            (vs{"*IDN?", "STAT:OPER:COMP:ENAB 1", "CALL:REG:CLEA", "CALL:REG", "CALL:ERR?", "CALL:REG", "CALL:ERR?"}));
  EXPECT_TRUE(shown("CDMA Registration on 2nd Device|PASS"));
}

TEST_F(NewerSecondTestSetRun, RegistrationPassesOrTimesOutWithoutFailingThePhone) {
  runScript({"INIT_CMD,12,9600,NONE,200", "CDMA_MS_REG_2ND_TESTSET,3", "END_CMD"});
  EXPECT_TRUE(shown("CDMA Registration on 2nd Device|PASS"));
  const vs registered = second.commands();
  // Registration shows up on the third poll, within the time-out of 3.
  EXPECT_EQ(std::count(registered.begin(), registered.end(), ":STAT:OPER:SIGN:CDMA:COND?"), 3);
  // Rows and commands are cleared so that the second run is judged on its own. With the condition
  // held at 0 the phone never registers, and a time-out of 1 gives two polls.
  display.rows.clear();
  second.setState("STAT:OPER:SIGN:CDMA:COND", "0");
  second.clearCommands();
  runScript({"INIT_CMD,12,9600,NONE,200", "CDMA_MS_REG_2ND_TESTSET,1", "END_CMD"});
  EXPECT_TRUE(shown("No CDMA Registration on 2nd Device|"));
  const vs polls = second.commands();
  EXPECT_EQ(std::count(polls.begin(), polls.end(), ":STAT:OPER:SIGN:CDMA:COND?"), 2);  // time-out + 1 cycles
  // A missing registration on the second set is only reported; it does not turn the phone's result
  // into FAIL.
  EXPECT_NE(display.result, "FAIL");
}

TEST_F(EvdoRun, SecondTestSetStepsWithoutAChannelSaySo) {
  runScript({"EVDO_SYNC", "CDMA_MS_REG_2ND_TESTSET,3"});
  const vs rows = display.rowItems();
  // No INIT_CMD opened the channel, so each of the two steps gives the same line, and the first
  // does not end the script.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Com Port for 2nd Device not Open|"), 2);
}

}  // namespace
}  // namespace enginetest
