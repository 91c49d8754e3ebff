// GPRS network set-up, GPRS attach, GPRS and EGPRS detach and the multislot channel and levels: the
// exact command lines the simulated test set receives over the TCP transport, the events, the
// data lines and the failure bookkeeping; the waits run on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "TechnologyRoutines.h"
#include "gsm_host.h"
#include "platform/clock/clock.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

// The two detach operations poll with different spellings, and only the GPRS form has a leading
// colon. The expected lines are compared as text, so both must stay exactly as written.
const char* const kGprsCondition = ":STATUS:OPERATION:SIGNALLING:GPRS:COND?";
const char* const kEgprsNetworkCondition = "STATus:OPERation:SIGNalling:EGPRS:CONDition?";

// Sets up a GPRS run with the option present and firmware recent enough for the newer command
// order, and keeps a pointer to each technology object for the calls that go through them.
struct PacketNetworkTest : GsmSimTest {
  PacketNetworkTest() {
    m.sv_option_gprs = 1;
    m.firmwareVersionText = "16.1";
    m.resultPrefix = "-85.0,5,5,62,";
    m.bandNumber = 1800;
    m.Sv_network_type = "GPRS";
    m.selectTechnology("GPRS");
    gprs = static_cast<GPRSTechnology*>(m.getModuleReference());
    m.selectTechnology("EDGE");
    edge = static_cast<EDGETechnology*>(m.getModuleReference());
    // EDGE was selected last to fetch its pointer, so the name is put back to GPRS; a test below
    // checks that a network set-up leaves it alone.
    m.technologyName = "GPRS";
  }
  GPRSTechnology* gprs = nullptr;
  EDGETechnology* edge = nullptr;

  // The LAC command among the lines, or "" when none.
  std::string lacCommand() const {
    // Prefix test: the blank after LAC keeps out the query, which ends in "LAC?" and is sent
    // before the command.
    for (const auto& l : sent())
      if (l.rfind(":CONFigure:GPRS:BS:LAI:LAC ", 0) == 0) return l;
    return {};
  }
  // Gives each table row a fresh start, including the progress counter, the failure count and the
  // codes. Values held by the simulated test set, its fixed answers and host->stopAtProgress stay,
  // so tests set those themselves.
  void resetRun() {
    set.clearCommands();
    host->events.clear();
    host->progressCount = 0;
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
  }
  // The nominal powers by power control level that the run start fills in.
  void fillPowerTables() {
    // Row 0 falls by 2 per level: level 0 is 43, level 5 is 33 and level 19 is 5.
    for (int level = 0; level <= 19; ++level) m.gsmLevelTables[0][level] = 43 - 2 * level;
    // Row 1 runs from 30 at level 0 down to 0 at level 15, and levels 29 to 31 are higher powers
    // added below. Levels 16 to 28 stay unfilled, and the table test relies on level 16 being
    // refused.
    for (int level = 0; level <= 15; ++level) m.gsmLevelTables[1][level] = 30 - 2 * level;
    m.gsmLevelTables[1][29] = 36;
    m.gsmLevelTables[1][30] = 34;
    m.gsmLevelTables[1][31] = 32;
  }
};

// ---- Network set-up ----

TEST_F(PacketNetworkTest, NetworkSetUpSendsTheTypeOnlyWhenItDiffersAndRecordsGprs) {
  // typeCommand is empty where the test set already has the right type; bands 900 and 1800 share
  // one type, 850 and 1900 the other.
  struct Case {
    int band;
    Lines typeCommand;
    const char* line;
    const char* event;
  };
  for (const Case& c :
       {Case{1800, {}, "NETWORK,GPRS 900/1800", "RESULT|GPRS 900/1800"},
        Case{900, {}, "NETWORK,GPRS 900/1800", "RESULT|GPRS 900/1800"},
        Case{1900, {":CONFIGURE:GPRS:TYPE GSM9001900"}, "NETWORK,GPRS 850/1900", "RESULT|GPRS 850/1900"},
        Case{850, {":CONFIGURE:GPRS:TYPE GSM9001900"}, "NETWORK,GPRS 850/1900", "RESULT|GPRS 850/1900"}}) {
    // Restored for each row, because the 1900 row leaves GSM9001900 in the test set and the 850
    // row would then need no type command.
    set.setState("CONF:GPRS:TYPE", "GSM9001800");
    set.setState("CONF:CSYS", "\"GPRS\"");
    resetRun();
    // Starts on another system so that the check below proves the set-up recorded GPRS.
    m.Sv_network_type = "WCDMA";
    m.svGprsNetwork(c.band, results);
    Lines expected{":CONFIGURE:CSYStem?", ":CONFIGURE:GPRS:TYPE?"};
    expected.insert(expected.end(), c.typeCommand.begin(), c.typeCommand.end());
    expected.insert(expected.end(),
                    {":CONFigure:GPRS:BS:LAI:LAC?", lacCommand(), ":CONF:GPRS:BS:MSLot:LEVel:MODe?", kErrorCount});
    EXPECT_EQ(sent(), expected) << c.band;
    EXPECT_EQ(results, Lines{c.line}) << c.band;
    EXPECT_EQ(host->only("RESULT"), Lines{c.event}) << c.band;
    EXPECT_EQ(m.Sv_network_type, "GPRS");
  }
  // The technology the main program selected stays; the first set-up of the run fills the preload.
  EXPECT_EQ(m.technologyName, "GPRS");
  EXPECT_EQ(m.preloadTechnology, "GPRS");
  // The loop began with band 1800, and the later set-ups did not replace it.
  EXPECT_EQ(m.preloadArgument, "1800");
}

// Firmware 14.9 switches the system before the type command, firmware 15.0 after the new LAC. A
// test set already on GPRS gets no switch in either order.
TEST_F(PacketNetworkTest, NetworkSetUpSwitchesTheSystemBeforeTheTypeOnOldFirmwareAndAfterTheLacOnNew) {
  struct Case {
    const char* firmware;
    const char* system;
    int switchAt;  // index of the system switch among the lines, -1 for none
  };
  for (const Case& c : {Case{"14.9", "\"GSM\"", 2}, Case{"15.0", "\"GSM\"", 5}, Case{"14.2", "\"GPRS\"", -1},
                        Case{"15", "\"GPRS\"", -1}}) {
    set.setState("CONF:CSYS", c.system);
    set.setState("CONF:GPRS:TYPE", "GSM9001800");
    resetRun();
    m.firmwareVersionText = c.firmware;
    m.svGprsNetwork(1900, results);
    Lines expected{":CONFIGURE:CSYStem?",
                   ":CONFIGURE:GPRS:TYPE?",
                   ":CONFIGURE:GPRS:TYPE GSM9001900",
                   ":CONFigure:GPRS:BS:LAI:LAC?",
                   lacCommand(),
                   ":CONF:GPRS:BS:MSLot:LEVel:MODe?",
                   kErrorCount};
    // The switch brings a second line, the phase length, directly behind it. Index 2 puts the pair
    // in front of the type command, index 5 between the LAC command and the level mode query.
    if (c.switchAt >= 0)
      expected.insert(expected.begin() + c.switchAt, {":CONFIGURE:CSYStem GPRS;*OPC?", ":CONF:MEAS:PHAS:LENG 145"});
    EXPECT_EQ(sent(), expected) << c.firmware << c.system;
  }
  EXPECT_EQ(set.stateOf("CONF:CSYS"), "\"GPRS\"");
}

// The first value the run-clock seed gives the generator.
int firstDraw(uint32_t seed) {
  // Reseeds the shared generator, so each call restarts its sequence and drops the position it
  // had.
  platform::winSrand(seed);
  return platform::winRand();
}

// Checks both ends of the LAC range through the real clock seeding: the lowest draw, 0, gives LAC
// 1, and the highest, 32767, gives 65533.
TEST_F(PacketNetworkTest, NewLacStaysWithinSixteenBitsAndNeverRepeatsTheCurrentOne) {
  // Seeds whose first draw is the generator's highest and lowest value.
  uint32_t highest = 0;
  uint32_t lowest = 0;
  // Zero stands for "not found yet", so the search starts at seed 1. It ends as soon as both seeds
  // are known, and the assertions below stop the test if the range held no such seed.
  for (uint32_t seed = 1; seed < 2000000 && (highest == 0 || lowest == 0); ++seed) {
    const int draw = firstDraw(seed);
    if (draw == 32767 && highest == 0) highest = seed;
    if (draw == 0 && lowest == 0) lowest = seed;
  }
  ASSERT_NE(highest, 0u);
  ASSERT_NE(lowest, 0u);
  struct Case {
    uint32_t seed;
    const char* lac;
  };
  for (const Case& c :
       {Case{highest, ":CONFigure:GPRS:BS:LAI:LAC 65533"}, Case{lowest, ":CONFigure:GPRS:BS:LAI:LAC 1"}}) {
    // 77 is neither of the expected codes, so the first draw is accepted and can be compared
    // exactly.
    set.setState("CONF:GPRS:BS:LAI:LAC", "77");
    resetRun();
    // With the run start at 0, the fake clock value itself is the seed.
    m.runStartTicks = 0;
    FakeTime::now = c.seed;
    m.svGprsNetwork(900, results);
    EXPECT_EQ(lacCommand(), c.lac);
  }

  // The test set holding the code the seed draws first: the next draw follows.
  set.setState("CONF:GPRS:BS:LAI:LAC", "65533");
  resetRun();
  FakeTime::now = highest;
  m.svGprsNetwork(900, results);
  const std::string lac = lacCommand();
  ASSERT_FALSE(lac.empty());
  // Takes the number after the last blank of the command.
  const int value = std::atoi(lac.substr(lac.rfind(' ') + 1).c_str());
  EXPECT_NE(value, 65533);
  EXPECT_GE(value, 1);
  EXPECT_LE(value, 65533);
}

// The missing option is refused before anything is sent. A band outside the four is refused later:
// the type command and the data line are left out, while the LAC is renewed and GPRS is recorded.
TEST_F(PacketNetworkTest, NetworkSetUpWithoutTheOptionOrWithAWrongBand) {
  m.sv_option_gprs = 0;
  m.Sv_network_type = "WCDMA";
  m.svGprsNetwork(900, results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Missing Option,,,,,FAIL"});
  EXPECT_EQ(m.Sv_network_type, "WCDMA");  // nothing set up

  m.sv_option_gprs = 1;
  m.Sv_network_type = "GSM 900/1800";
  resetRun();
  m.svGprsNetwork(1700, results);
  EXPECT_FALSE(lacCommand().empty());
  EXPECT_EQ(count(":CONFIGURE:GPRS:TYPE GSM9001900") + count(":CONFIGURE:GPRS:TYPE GSM9001800"), 0u);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.Sv_network_type, "GPRS");
  // A wrong band is logged as an error here, whereas the EGPRS set-up logs its counterpart at INFO
  // level.
  EXPECT_EQ(log.messages("T610", "ERROR"), Lines{"ERR: Wrong parameter for GPRS Network selection"});
}

// ---- Attach ----

TEST_F(PacketNetworkTest, AttachShowsTheBoxesAndCountsTheRegistration) {
  // The configured text, with its star turned into a line break, fills the first part of the box,
  // and the standard request to switch the phone on fills the second.
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini",
                          {"[InformationBoxes]", "GPRS Attach w C733=Shield*box"});
  // The second answer, 3, does not end the wait although its lowest bit is set; the 1 at the third
  // poll does. The EGPRS attach, in contrast, accepts a 3.
  set.setState("STAT:OPER:SIGN:GPRS:COND", "0|3|1");
  m.registrationCount = 2;
  gprs->GPRS_GprsAttach({"3"}, results);
  EXPECT_EQ(sent(), (Lines{kGprsCondition, kGprsCondition, kGprsCondition, kErrorCount}));
  EXPECT_EQ(host->events.front(),
            "QUERY733|LOCK:STATus?|locked|\nShield\nbox\n|\nPlease \n switch the phone (off and) on. \n \n waiting "
            "for GPRS-Attach...\n");
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|GPRS Attach", "PROGRESS|1|GPRS Attach", "PROGRESS|2|GPRS Attach", "PROGRESS|-1|"}));
  EXPECT_EQ(host->only("CLEAN").size(), 1u);
  EXPECT_EQ(results, Lines{"GPRS_attached,GPRS connection attached,-85.0,5,5,62,"});
  // The GPRS attach adds one to the earlier count of 2, where the EGPRS attach would set it to 1.
  EXPECT_EQ(m.registrationCount, 3);
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
  // One wait of 1000 belongs to each poll. Counting only these leaves other recorded waits out of
  // the check.
  EXPECT_EQ(std::count(FakeTime::sleeps.begin(), FakeTime::sleeps.end(), 1000), 3);
}

TEST_F(PacketNetworkTest, AttachTimeOutResetsFailsAndTagsTheBandOnce) {
  struct Case {
    Lines args;
    size_t polls;
  };
  // The argument is the number of polls, with the fraction cut off: "60.9" gives 60. Without an
  // argument it is 120, and zero or a negative number still polls once.
  for (const Case& c : {Case{{"3"}, 3}, Case{{"60.9"}, 60}, Case{{}, 120}, Case{{"0"}, 1}, Case{{"-5"}, 1}}) {
    set.setState("STAT:OPER:SIGN:GPRS:COND", "0");
    resetRun();
    // Begins with the code of another band to show that a new code is appended rather than
    // replacing what is there.
    m.failureCodes = "4-3,";
    gprs->GPRS_GprsAttach(c.args, results);
    EXPECT_EQ(count(kGprsCondition), c.polls) << c.polls;
    const Lines lines = sent();
    ASSERT_GE(lines.size(), 2u);
    // The reset stands between the last poll and the closing error query.
    EXPECT_EQ(lines[lines.size() - 2], "*RST;*OPC?");
    EXPECT_EQ(lines.back(), kErrorCount);
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Attach failed!,,,,,FAIL"});
    EXPECT_EQ(m.failureCodes, "4-3,4-4,");
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_TRUE(results.empty());
  }
  // A second time-out does not add the tag again.
  resetRun();
  m.failureCodes = "4-4,";
  m.svGprsAttach(2, results);
  EXPECT_EQ(m.failureCodes, "4-4,");
}

TEST_F(PacketNetworkTest, AttachOnTheLastPollCountsAndAStopEndsTheWaitWithoutAReset) {
  // The attach arrives with the third and last allowed poll and still counts as a success.
  set.setState("STAT:OPER:SIGN:GPRS:COND", "0|0|1");
  m.svGprsAttach(3, results);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(m.stopFlag);

  set.setState("STAT:OPER:SIGN:GPRS:COND", "0");
  resetRun();
  // The Stop button ends the wait at the second poll. It is reported like a time-out, with the
  // same text and code, but the test set is not reset.
  host->stopAtProgress = 2;
  m.svGprsAttach(120, results);
  EXPECT_EQ(sent(), (Lines{kGprsCondition, kGprsCondition, kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Attach failed!,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "4-4,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

// ---- Detach ----

TEST_F(PacketNetworkTest, GprsDetachWaitsForAnEvenCondition) {
  // The detach command itself loads the sequence 1, 3, 2. The odd values keep the loop waiting and
  // the even 2 ends it, which gives three queries.
  set.setAnswer("CALL:GPRS:MODE DETACH", "@set:STAT:OPER:SIGN:GPRS:COND=1|3|2");
  gprs->GPRS_GprsDetach(results);
  EXPECT_EQ(sent(), (Lines{":CALL:GPRS:MODE DETACH", kGprsCondition, kGprsCondition, kGprsCondition, kErrorCount}));
  EXPECT_EQ(results, Lines{"GPRS_detach,GPRS connection detached,-85.0,5,5,62,"});
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|GPRS Detach", "PROGRESS|1|GPRS Detach", "PROGRESS|2|GPRS Detach", "PROGRESS|-1|"}));
  EXPECT_TRUE(host->only("RESULT").empty());
  const auto infos = log.messages("T610", "INFO");
  EXPECT_NE(std::find(infos.begin(), infos.end(), "*** GPRS detached ! ***"), infos.end());
}

// The detach command leaves the condition at an odd value, so both waits run out. They share
// limit, result text and code and differ in where the reset falls and in how progress is counted.
TEST_F(PacketNetworkTest, DetachTimeOutResetsBeforeTheLastQueryAndFails) {
  set.setAnswer("CALL:GPRS:MODE DETACH", "@set:STAT:OPER:SIGN:GPRS:COND=1");
  set.setAnswer("CALL:EGPRS:MODE DETACH", "@set:STAT:OPER:SIGN:EGPRS:COND=3");
  struct Case {
    std::function<void()> detach;
    std::string query;
    bool resetFirst;  // the reset comes before the 201st query (GPRS) or after it (EGPRS)
    const char* progressText;
  };
  for (const Case& c : {Case{[&] { m.svGprsDetach(results); }, kGprsCondition, true, "GPRS Detach"},
                        Case{[&] { edge->EDGE_EgprsDetach(results); }, kEgprsNetworkCondition, false, "EGPRS Detach"}}) {
    resetRun();
    m.bandNumber = 850;
    c.detach();
    EXPECT_EQ(count(c.query), 201u) << c.query;
    const Lines lines = sent();
    const auto reset = std::find(lines.begin(), lines.end(), "*RST;*OPC?");
    ASSERT_NE(reset, lines.end());
    // Searching for a range of one element finds the last occurrence of the query; the two
    // pointers around c.query form that range.
    const auto lastQuery = std::find_end(lines.begin(), lines.end(), &c.query, &c.query + 1);
    EXPECT_EQ(reset < lastQuery, c.resetFirst) << c.query;
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Detach failed!,,,,,FAIL"});
    // The EGPRS detach also files a code beginning with 4 here, where the signalling system is set
    // to GPRS.
    EXPECT_EQ(m.failureCodes, "4-2,");
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_TRUE(results.empty());
    const Lines progress = host->only("PROGRESS");
    // One line for each of the 201 queries, plus the closing one.
    ASSERT_EQ(progress.size(), 202u);
    // GPRS counts its polls from 0 and EGPRS from 1, so the 101st line shows 100 or 101. After it
    // the counter wraps, to 0 for GPRS and to 1 for EGPRS.
    EXPECT_EQ(progress[100], std::string("PROGRESS|") + (c.resetFirst ? "100|" : "101|") + c.progressText);
    EXPECT_EQ(progress[101], std::string("PROGRESS|") + (c.resetFirst ? "0|" : "1|") + c.progressText);
  }
}

// The EGPRS detach sends its command without a leading colon, ends without the error query that
// closes the GPRS one, and numbers its progress from 1.
TEST_F(PacketNetworkTest, EgprsDetachFormAndNoErrorCheck) {
  m.Sv_network_type = "EGPRS";
  edge->EDGE_EgprsDetach(results);
  EXPECT_EQ(sent(), (Lines{"CALL:EGPRS:MODE DETACH", kEgprsNetworkCondition, kEgprsNetworkCondition}));
  EXPECT_EQ(results, Lines{"EGPRS_detach,EDGE connection detached,-85.0,5,5,62,"});
  EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|1|EGPRS Detach", "PROGRESS|2|EGPRS Detach", "PROGRESS|-1|"}));
}

TEST_F(PacketNetworkTest, StopEndsEveryDetachWaitWithTheFailure) {
  set.setAnswer("CALL:GPRS:MODE DETACH", "@set:STAT:OPER:SIGN:GPRS:COND=1");
  set.setAnswer("CALL:EGPRS:MODE DETACH", "@set:STAT:OPER:SIGN:EGPRS:COND=1");
  // The two lambdas have different types, so both are wrapped in std::function to give the list a
  // single element type.
  for (const auto& detach : {std::function<void()>([&] { m.svGprsDetach(results); }),
                             std::function<void()>([&] { m.egprsDetach(results); })}) {
    resetRun();
    host->stopAtProgress = 3;
    detach();
    // Three polls up to the stop and the closing line. Unlike an interrupted test mode stop, an
    // interrupted detach is reported as failed.
    EXPECT_EQ(host->only("PROGRESS").size(), 4u);
    EXPECT_EQ(count("*RST;*OPC?"), 0u);
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Detach failed!,,,,,FAIL"});
    EXPECT_EQ(m.failureCodes, "4-4,");
  }
}

// ---- Multislot channel and levels ----

TEST_F(PacketNetworkTest, MultislotSetUpSendsLevelsOnlyWhenChanged) {
  fillPowerTables();
  // Set beforehand so that the check below proves the channel set-up clears it.
  m.stopFlag = true;
  m.svConfigMSLChannel("-85", "5", "7", 62, results);
  // Channel 62 uses the first power table: level 5 gives 43 - 10 = 33 and level 7 gives 43 - 14 =
  // 29. The command alternates them, the first level for slots 1 and 3, the second for 2 and 4.
  EXPECT_EQ(sent(), (Lines{":CONFigure:GPRS:BS:LEVEL -85", ":CONFigure:GPRS:BS:TCH:ARFCn 62",
                           ":CONFigure:GPRS:MSTA:PSL 33,29,33,29", kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|BS-LEVEL: -85dBm", "RESULT|MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62"}));
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.bsLevel(), -85.0);
  EXPECT_EQ(m.msPowerLevel(), 5.0);
  // In a multislot set-up this field holds the second power level, 7, and not a channel; the
  // channel 62 is kept in mslTchChannel.
  EXPECT_EQ(m.tchChannel(), 7.0);
  EXPECT_EQ(m.mslTchChannel, 62.0);
  EXPECT_EQ(m.resultPrefix, "-85.0,5,7,62,");
  // The band follows the channel: 62 turns the 1800 of the fixture into 900.
  EXPECT_EQ(m.bandNumber, 900);

  // The same channel and levels: only the BS level goes out; the prefix follows the new BS level.
  resetRun();
  m.svConfigMSLChannel("-60.5", "5", "7", 62, results);
  EXPECT_EQ(sent(), (Lines{":CONFigure:GPRS:BS:LEVEL -60.5", kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|BS-LEVEL: -60.5dBm"});
  EXPECT_EQ(m.resultPrefix, "-60.5,5,7,62,");
}

TEST_F(PacketNetworkTest, MultislotCommandFormFollowsTheNetwork) {
  fillPowerTables();
  struct Case {
    const char* network;
    Lines lines;
  };
  // The network name must match exactly: "EGPRS " with a blank at the end gets no commands, just
  // like a GSM network. For channel 700 the second table applies, so level 5 gives 20 and level 29
  // gives 36.
  for (const Case& c : {Case{"EGPRS",
                             {":CONFigure:EGPRs:BS:LEVEL -70", ":CONFigure:EGPRs:BS:TCH:ARFCn 700",
                              ":CONFigure:EGPRs:MSTA:PSL 20,36,20,36", kErrorCount}},
                        Case{"GSM 900/1800", {kErrorCount}}, Case{"EGPRS ", {kErrorCount}}}) {
    resetRun();
    // Clears the stored set-up, because levels and channel equal to the stored ones are not sent
    // again and the rows share the same values.
    m.msPowerLevel() = m.tchChannel() = m.mslTchChannel = 0;
    m.Sv_network_type = c.network;
    m.svConfigMSLChannel("-70", "5", "29", 700, results);
    EXPECT_EQ(sent(), c.lines) << c.network;
    // The prefix and the two result lines are produced even when no command goes out.
    EXPECT_EQ(m.resultPrefix, "-70.0,5,29,700,") << c.network;
    EXPECT_EQ(host->only("RESULT").size(), 2u) << c.network;
  }
}

// Channels 512 to 954 use the second power table, and those outside that range the first. At the
// border, level 15 gives 0 on channel 512 but 13 on channel 511.
TEST_F(PacketNetworkTest, PowerTableByChannelAndLevelsOutsideTheTables) {
  fillPowerTables();
  struct Case {
    double channel;
    const char* level;
    const char* psl;  // nullptr: the level has no table entry
  };
  // A fraction is cut off, so "31.9" reads entry 31, which is 32. Rows with nullptr cover a level
  // past the end of the first table, one found only in the second, an unfilled entry, a negative
  // number and one far too large for an index.
  for (const Case& c : {Case{512, "15", "0"}, Case{954, "29", "36"}, Case{954, "31.9", "32"}, Case{511, "15", "13"},
                        Case{955, "19", "5"}, Case{62, "0", "43"}, Case{62, "20", nullptr}, Case{955, "29", nullptr},
                        Case{700, "16", nullptr}, Case{700, "-1", nullptr}, Case{700, "1e300", nullptr}}) {
    resetRun();
    // Known old values, so that a refused level can be seen to leave the stored set-up and the
    // prefix untouched.
    m.msPowerLevel() = m.tchChannel() = 3;
    m.mslTchChannel = 1;
    m.resultPrefix = "old,";
    m.svConfigMslTchMSlevel(c.channel, c.level, "3", results);
    const std::string name = std::to_string(c.channel) + "/" + c.level;
    if (c.psl != nullptr) {
      // Power of the second level, 3, in the table for this channel: 30 - 6 = 24 or 43 - 6 = 37.
      const std::string other = c.channel > 511 && c.channel < 955 ? "24" : "37";
      EXPECT_EQ(sent()[1], std::string(":CONFigure:GPRS:MSTA:PSL ") + c.psl + "," + other + "," + c.psl + "," + other)
          << name;
      EXPECT_EQ(m.Sv_Pfc, 0) << name;
    } else {
      // The levels are checked before anything goes out, so a refused one also holds back the
      // channel command.
      EXPECT_EQ(sent(), Lines{kErrorCount}) << name;
      EXPECT_EQ(host->only("RESULT").back(), "RESULT|MS_1&3 Power Level,,,,,FAIL") << name;
      EXPECT_EQ(m.Sv_Pfc, 1) << name;
      EXPECT_EQ(m.msPowerLevel(), 3.0) << name;  // the set-up stays as it was
      EXPECT_EQ(m.mslTchChannel, 1.0) << name;
      EXPECT_EQ(m.resultPrefix, "old,") << name;
    }
  }
  // Both levels outside: a line for each.
  resetRun();
  m.svConfigMslTchMSlevel(62, "25", "21", results);
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|MS_1&3: 25 ; MS_2&4: 21 ; TCH: 62",
                                         "RESULT|MS_1&3 Power Level,,,,,FAIL", "RESULT|MS_2&4 Power Level,,,,,FAIL"}));
  // Each refused level counts as a failure of its own.
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// With three arguments one level serves all slots; with four, slots 1 and 3 and slots 2 and 4 get
// their own. The channel comes last, and a fifth argument is ignored.
TEST_F(PacketNetworkTest, ChannelStepsTakeThreeOrFourArgumentsAndTheChannelWords) {
  fillPowerTables();
  // Rows base, _UP, _TRI of the last allocation; columns LOW, MID, HIGH, BCCH.
  m.allocatedChannels[0][0] = 1;
  m.allocatedChannels[1][0] = 512;
  m.allocatedChannels[1][2] = 885;
  m.allocatedChannels[2][1] = 661;
  // Filled so that the "BCCH" row below means something: this operation does not accept the word
  // and yields 0, not 20.
  m.allocatedChannels[0][3] = 20;
  struct Case {
    Lines args;
    double channel;
    double level13;
    double level24;
  };
  // The words are case-sensitive, so "low" is read as a number and gives 0, while "124.0" gives
  // 124. "LOW_UP" picks the first column of the second row, 512.
  for (const Case& c : {Case{{"-85", "5", "LOW"}, 1, 5, 5}, Case{{"-85", "5", "7", "LOW_UP"}, 512, 5, 7},
                        Case{{"-85", "6", "8", "HIGH_UP", "x"}, 885, 6, 8}, Case{{"-85", "6", "MID_TRI"}, 661, 6, 6},
                        Case{{"-85", "6", "low"}, 0, 6, 6}, Case{{"-85", "6", "BCCH"}, 0, 6, 6},
                        Case{{"-85", "6", "124.0"}, 124, 6, 6}}) {
    resetRun();
    // A value no row expects, so that a result of 0 is seen to have been written.
    m.mslTchChannel = -1;
    gprs->GPRS_ConfigGprsChannel(c.args, results);
    EXPECT_EQ(m.mslTchChannel, c.channel) << c.args.back();
    EXPECT_EQ(m.msPowerLevel(), c.level13) << c.args.back();
    EXPECT_EQ(m.tchChannel(), c.level24) << c.args.back();
  }
  m.Sv_network_type = "EGPRS";
  resetRun();
  edge->EDGE_ConfigEgprsCh({"-70", "3", "4", "HIGH_UP"}, results);
  // HIGH_UP gives channel 885, which lies in the range of the second table: level 3 is 30 - 6 = 24
  // and level 4 is 30 - 8 = 22.
  EXPECT_EQ(sent(), (Lines{":CONFigure:EGPRs:BS:LEVEL -70", ":CONFigure:EGPRs:BS:TCH:ARFCn 885",
                           ":CONFigure:EGPRs:MSTA:PSL 24,22,24,22", kErrorCount}));

  // Fewer than three arguments: refused before anything is sent.
  resetRun();
  std::string text;
  EXPECT_EQ(drivertest::codeOf([&] { gprs->GPRS_ConfigGprsChannel({"-85", "5"}, results); }, &text), 10101);
  EXPECT_EQ(text, "GPRS_ConfigGprsChannel needs 3 arguments");
  EXPECT_TRUE(sent().empty());
}

// The band is stored before the set-up checks it, so 1700 remains in bandNumber. The results are
// not cleared between the two calls, and the single line at the end shows that the rejected one
// filed nothing.
TEST_F(PacketNetworkTest, TypeOperationStoresTheBandEvenWhenTheSetUpRejectsIt) {
  gprs->GPRS_GprsType(1700, results);
  EXPECT_EQ(m.bandNumber, 1700);
  EXPECT_EQ(m.Sv_network_type, "GPRS");
  gprs->GPRS_GprsType(1900, results);
  EXPECT_EQ(m.bandNumber, 1900);
  EXPECT_EQ(results, Lines{"NETWORK,GPRS 850/1900"});
}

}  // namespace
