// GPRS and EGPRS test mode, EGPRS network set-up and attach, the EGPRS mobile information and the
// GPRS and EDGE operations that convert their arguments: the command lines the simulated test set
// receives, the events and the failure bookkeeping; the waits run on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DriverUtils.h"
#include "gsm_host.h"
#include "phone_host.h"
#include "platform/clock/clock.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

// The two GPRS constants ask for the same condition in different spellings. The tests compare
// whole command lines as text, so each constant must keep exactly the form its operation sends.
const char* const kGprsStartCondition = ":STATUS:OPERATION:SIGNALLING:GPRS:CONDition?";
const char* const kGprsStopCondition = ":STATUS:OPERATION:SIGNALLING:GPRS:COND?";
const char* const kEgprsStopCondition = ":STATUS:OPERATION:SIGNALLING:EGPRs:COND?";

// Holds both technology objects of one test set, m. Each pointer is fetched right after its own
// selectTechnology() call, because getModuleReference() returns whichever module was selected last
// and the static_cast does not check the type.
struct PacketModeTest : GsmSimTest {
  GPRSTechnology* gprs = nullptr;
  EDGETechnology* edge = nullptr;

  PacketModeTest() {
    m.sv_option_edge = 1;
    // The band decides the digit after the dash in a failure code: with 1800 a failed GPRS start
    // files "4-4," and a failed EGPRS start "5-4,".
    m.bandNumber = 1800;
    // Appears unchanged inside the data lines the tests expect, for example "EGPRS_attached,EDGE
    // connection attached,-85.0,5,7,62,".
    m.resultPrefix = "-85.0,5,7,62,";
    m.selectTechnology("GPRS");
    gprs = static_cast<GPRSTechnology*>(m.getModuleReference());
    m.selectTechnology("EDGE");
    edge = static_cast<EDGETechnology*>(m.getModuleReference());
  }
  // True only when the whole message text matches at the given level; a partial match does not
  // count.
  bool logged(const char* level, const std::string& text) const {
    const auto messages = log.messages("T610", level);
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  // Clears what one call leaves behind, but not Sv_Pfc, failureCodes, host->progressCount or
  // FakeTime::sleeps. Tests that compare those reset them on their own, and some rely on them
  // carrying over from one call to the next.
  void restart() {
    set.clearCommands();
    host->events.clear();
    results.clear();
    m.stopFlag = false;
  }
};

// ---- Test mode ----

TEST_F(PacketModeTest, StartSendsTheMultislotAndTheModeCommandWhileIdleThenRuns) {
  struct Case {
    bool egprs;
    const char* multislot;
    Lines expected;
  };
  // Expected lines for a start from idle: the first poll reads 1, so the mode command goes out,
  // and the second poll finds the test mode up. A multislot of "0" is sent as 1, while "12" is
  // passed on as it is.
  const Case cases[] = {
      {false,
       "0",
       {":CONFigure:GPRS:MSTAtion:MSLot 1", ":CONFigure:GPRS:MSTAtion:PSL?", kGprsStartCondition, "CALL:GPRS:MODE TX",
        kGprsStartCondition, kErrorCount}},
      {true,
       "0",
       {":CONFigure:EGPRS:MSTAtion:MSLot 1", ":CONF:EGPRs:MSTA:PSL?", kEgprsCondition, ":CALL:EGPRS:MODE TX",
        kEgprsCondition, kErrorCount}},
      {true,
       "12",
       {":CONFigure:EGPRS:MSTAtion:MSLot 12", ":CONF:EGPRs:MSTA:PSL?", kEgprsCondition, ":CALL:EGPRS:MODE TX",
        kEgprsCondition, kErrorCount}},
  };
  for (const Case& c : cases) {
    // The previous pass ended with a test mode running, so both conditions go back to 1, the idle
    // value at which the mode command is sent.
    set.setState("STAT:OPER:SIGN:GPRS:COND", "1");
    set.setState("STAT:OPER:SIGN:EGPR:COND", "1");
    restart();
    // restart() keeps the recorded waits, so without this the comparison below would also see
    // those of earlier passes.
    FakeTime::sleeps.clear();
    if (c.egprs)
      edge->EDGE_StartEgprsTest(c.multislot, results);
    else
      gprs->GPRS_StartGprsTest(c.multislot, results);
    EXPECT_EQ(sent(), c.expected) << c.multislot;
    EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{500, 500, 800}));
    const std::string name = c.egprs ? "EGPRS" : "GPRS";
    // Each poll reports one progress line counted from 0, and a closing line carries -1. Two polls
    // therefore give 0, 1 and -1, which is why the poll limit test expects polls + 1 lines.
    EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|Starting " + name + "-Test",
                                             "PROGRESS|1|Starting " + name + "-Test", "PROGRESS|-1|"}));
    EXPECT_TRUE(host->only("RESULT").empty());
    EXPECT_FALSE(m.stopFlag);
    EXPECT_TRUE(logged("INFO", "*** " + name + "-Test running ! ***"));
  }
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_TRUE(results.empty());

  // Any other text, an empty one too, goes out unchanged.
  restart();
  gprs->GPRS_StartGprsTest("", results);
  // Stops the test on an empty list, since the next line reads element 0.
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent()[0], ":CONFigure:GPRS:MSTAtion:MSLot ");
}

// Follows an IMEI to the mode command: 123456000000000 begins with 123456, which the TAC table
// maps to Model A, whose SPECIALS entry lists IUT, so ",IUT" is appended. 654321 leads to Model B,
// which has no such entry, and the plain command goes out.
TEST_F(PacketModeTest, StartIdentifiesThePhoneAndAddsIutForAPhoneThatListsIt) {
  drivertest::HookedPhoneHost phone(m, dir.path().string());
  for (const char* name : {"Standard\\TAC6N.DAT", "TAC6N.DAT"})
    fixtures::writeCplDbFile(dir.path(), name, {"-7,MPN.DAT", "123456,Model A", "654321,Model B"});
  fixtures::writeCplDbFile(dir.path(), "MPN.DAT", {"[REMARKS]"});
  for (const char* model : {"Model A", "Model B"})
    phone.msParam["MPN.DAT|[" + std::string(model) + "]"] = "1;S;2;(C716)";
  phone.records["MPN.DAT|[Model A]"] = {"[ModelA]", "SPECIALS=WHO_GSM,IUT"};
  phone.records["MPN.DAT|[Model B]"] = {"[ModelB]", "SPECIALS=WHO_GSM"};
  // Source 1 together with coupler (C716) selects TAC6N.DAT, the table written above. Another
  // pairing would select TAC6USER.DAT, which this test does not provide.
  m.couplingFactorSource = 1;
  m.couplerType = "(C716)";
  struct Case {
    const char* imei;
    bool egprs;
    const char* mode;
  };
  for (Case c :
       {Case{"123456000000000", false, "CALL:GPRS:MODE TX,IUT"}, Case{"654321000000000", false, "CALL:GPRS:MODE TX"},
        Case{"123456000000000", true, ":CALL:EGPRS:MODE TX,IUT"},
        Case{"654321000000000", true, ":CALL:EGPRS:MODE TX"}}) {
    set.setState("STAT:OPER:SIGN:GPRS:COND", "1");
    set.setState("STAT:OPER:SIGN:EGPR:COND", "1");
    restart();
    m.phoneIut = 1;  // left from an earlier phone: the identification decides
    // Starts out false so that the check at the end of the loop proves the start itself set it.
    m.keepLastShown = false;
    m.Imei = c.imei;
    if (c.egprs)
      edge->EDGE_StartEgprsTest("2", results);
    else
      gprs->GPRS_StartGprsTest("2", results);
    EXPECT_EQ(count(c.mode), 1u) << c.imei;
    EXPECT_EQ(m.tacStartFile, "TAC6N.DAT");
    EXPECT_TRUE(m.keepLastShown);
  }
}

// TAC6N.DAT needs both conditions: source 1 or 3 and the coupler (C716). Source 1 with (USER)
// falls back to TAC6USER.DAT, and so do sources 2 and 0 with (C716). Only the chosen name is
// checked, so no table files are written here.
TEST_F(PacketModeTest, StartChoosesTheTacTableByDatabaseAndCoupler) {
  struct Case {
    int source;
    const char* coupler;
    const char* table;
  };
  for (Case c : {Case{1, "(C716)", "TAC6N.DAT"}, Case{3, "(C716)", "TAC6N.DAT"}, Case{1, "(USER)", "TAC6USER.DAT"},
                 Case{2, "(C716)", "TAC6USER.DAT"}, Case{0, "(C716)", "TAC6USER.DAT"}}) {
    set.setState("STAT:OPER:SIGN:GPRS:COND", "1");
    restart();
    m.couplingFactorSource = c.source;
    m.couplerType = c.coupler;
    gprs->GPRS_StartGprsTest("1", results);
    EXPECT_EQ(m.tacStartFile, c.table) << c.source << c.coupler;
  }
}

// Holds the condition at one value so that each start runs to its poll limit, 101 for GPRS and 100
// for EGPRS, and then checks the verdict. Held at 1, every poll sees an idle test set and sends
// the mode command again, hence 101 or 100 mode commands.
TEST_F(PacketModeTest, StartPollLimitsAndWhatCountsAsRunning) {
  struct Case {
    bool egprs;
    const char* held;  // the condition the test set keeps answering
    size_t polls;
    size_t modeCommands;
    bool runs;
  };
  // Among the GPRS rows, the values accepted as running after the last poll, 6 and 12, contain the
  // bit worth 4, while 0, 1 and 9 do not. EGPRS is stricter: 4 and 6 contain that bit too and
  // still fail.
  for (Case c : {Case{false, "0", 101, 0, false}, Case{false, "abc", 101, 0, false}, Case{false, "1", 101, 101, false},
                 Case{false, "9", 101, 0, false}, Case{false, "6", 101, 0, true}, Case{false, "12", 101, 0, true},
                 Case{true, "0", 100, 0, false}, Case{true, "6", 100, 0, false}, Case{true, "4", 100, 0, false},
                 Case{true, "1", 100, 100, false}}) {
    const std::string query = c.egprs ? kEgprsCondition : kGprsStartCondition;
    // A fixed answer to this query, unlike a state, is not moved by the mode command, so the wait
    // cannot end early.
    set.setAnswer(query, c.held);
    restart();
    // The failure count and codes survive restart(); without clearing them each failing row would
    // add to the row before it.
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    if (c.egprs)
      edge->EDGE_StartEgprsTest("1", results);
    else
      gprs->GPRS_StartGprsTest("1", results);
    const std::string label = std::string(c.egprs ? "EGPRS " : "GPRS ") + c.held;
    EXPECT_EQ(count(query), c.polls) << label;
    EXPECT_EQ(count(c.egprs ? ":CALL:EGPRS:MODE TX" : "CALL:GPRS:MODE TX"), c.modeCommands) << label;
    EXPECT_EQ(host->only("PROGRESS").size(), c.polls + 1) << label;
    if (c.runs) {
      EXPECT_TRUE(host->only("RESULT").empty()) << label;
      EXPECT_FALSE(m.stopFlag) << label;
      EXPECT_EQ(m.Sv_Pfc, 0) << label;
    } else {
      // The two starts report different texts for the same outcome: GPRS names the TX mode, EGPRS
      // names the test.
      EXPECT_EQ(host->only("RESULT"), Lines{c.egprs ? "RESULT|EGPRS-Test,,,,,FAIL" : "RESULT|TX-Mode failed!,,,,,FAIL"})
          << label;
      EXPECT_TRUE(m.stopFlag) << label;
      EXPECT_EQ(m.Sv_Pfc, 1) << label;
      EXPECT_EQ(m.failureCodes, c.egprs ? "5-4," : "4-4,") << label;
    }
  }
}

// Separates the failure count from the failure codes. Two rounds of two failing starts raise
// Sv_Pfc to 4, yet each code is filed once, so band 850 ends with "4-2,5-2,". Band 0 has no code
// but its failures are still counted.
TEST_F(PacketModeTest, FailedStartsAddTheBandCodeOnceAndOnlyForTheFourBands) {
  set.setAnswer(kGprsStartCondition, "0");
  set.setAnswer(kEgprsCondition, "0");
  struct Case {
    int band;
    const char* gprsCode;
    const char* egprsCode;
  };
  for (Case c : {Case{850, "4-2,", "5-2,"}, Case{900, "4-3,", "5-3,"}, Case{1900, "4-5,", "5-5,"}, Case{0, "", ""}}) {
    m.bandNumber = c.band;
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    for (int i = 0; i < 2; ++i) {
      // A failed start leaves stopFlag set, so it is cleared before each start. failureCodes is
      // left alone on purpose here, because the second round must find the codes of the first.
      restart();
      gprs->GPRS_StartGprsTest("1", results);
      restart();
      edge->EDGE_StartEgprsTest("1", results);
    }
    EXPECT_EQ(m.failureCodes, std::string(c.gprsCode) + c.egprsCode) << c.band;
    EXPECT_EQ(m.Sv_Pfc, 4) << c.band;
  }
}

// Runs the same two scenarios for GPRS and EGPRS: a stop confirmed at the second poll, then one
// that is not confirmed at all.
TEST_F(PacketModeTest, StopWaitsForIdleAndAStopNotConfirmedFailsTheRun) {
  for (bool egprs : {false, true}) {
    m.bandNumber = 850;
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    const std::string name = egprs ? "EGPRS" : "GPRS";
    const std::string query = egprs ? kEgprsStopCondition : kGprsStopCondition;
    auto stop = [&] {
      if (egprs)
        edge->EDGE_StopEgprsTest(results);
      else
        gprs->GPRS_StopGprsTest(results);
    };
    // Running, then idle at the second poll.
    set.setState(egprs ? "STAT:OPER:SIGN:EGPR:COND" : "STAT:OPER:SIGN:GPRS:COND", "5");
    // The answer is an action: receiving the stop command loads the condition with the sequence 5,
    // then 1. The first query reads 5, still running, and the second reads 1, idle. The key has no
    // leading colon, although the command is sent with one.
    set.setAnswer(egprs ? "CALL:EGPRs:MODE STOP" : "CALL:GPRS:MODE STOP",
                  egprs ? "@set:STAT:OPER:SIGN:EGPR:COND=5|1" : "@set:STAT:OPER:SIGN:GPRS:COND=5|1");
    restart();
    FakeTime::sleeps.clear();
    stop();
    EXPECT_EQ(sent(), (Lines{egprs ? ":CALL:EGPRs:MODE STOP" : ":CALL:GPRS:MODE STOP", query, query, kErrorCount}));
    // One wait of 1000 for each of the two polls.
    EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|Stopping " + name + "-Test",
                                             "PROGRESS|1|Stopping " + name + "-Test", "PROGRESS|-1|"}));
    EXPECT_TRUE(host->only("RESULT").empty());
    EXPECT_FALSE(m.stopFlag);
    EXPECT_TRUE(logged("INFO", "Stop " + name + " Test()"));

    // Never idle: 101 polls, then a FAIL line, failCount and the band's code, once per run text.
    set.setAnswer(query, "5");
    // The second round shows the difference between count and code: Sv_Pfc goes from 1 to 2 while
    // failureCodes still holds a single entry.
    for (int i = 1; i <= 2; ++i) {
      restart();
      stop();
      // Both stops poll 101 times; the limit of 100 seen for EGPRS belongs to its start only.
      EXPECT_EQ(count(query), 101u) << name;
      EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Stopping " + name + "-Test failed!,,,,,FAIL"}) << name;
      EXPECT_TRUE(m.stopFlag);
      EXPECT_EQ(m.Sv_Pfc, i);
      EXPECT_EQ(m.failureCodes, egprs ? "5-2," : "4-2,");
    }
  }
}

// The fixed answers keep all four loops waiting: 0 is not running for a start and 5 is not idle
// for a stop. Only the simulated Stop button can then end a loop before its limit.
TEST_F(PacketModeTest, StopDuringEveryTestModeLoopEndsIt) {
  set.setAnswer(kGprsStartCondition, "0");
  set.setAnswer(kEgprsCondition, "0");
  set.setAnswer(kGprsStopCondition, "5");
  set.setAnswer(kEgprsStopCondition, "5");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* query;
    // False for the two stops: interrupted by the operator, they report no result line and count
    // no failure, although the same stop running to its limit does both.
    bool failLine;  // a start that did not come up is still reported
  };
  const Case cases[] = {
      {"GPRS start", [&] { gprs->GPRS_StartGprsTest("1", results); }, kGprsStartCondition, true},
      {"EGPRS start", [&] { edge->EDGE_StartEgprsTest("1", results); }, kEgprsCondition, true},
      {"GPRS stop", [&] { gprs->GPRS_StopGprsTest(results); }, kGprsStopCondition, false},
      {"EGPRS stop", [&] { edge->EDGE_StopEgprsTest(results); }, kEgprsStopCondition, false},
  };
  for (const Case& c : cases) {
    restart();
    m.Sv_Pfc = 0;
    // restart() does not touch the progress counter, so it is zeroed here; otherwise the count
    // would run on from the previous loop and the stop would not fall on the third poll.
    host->progressCount = 0;
    host->stopAtProgress = 3;
    c.call();
    EXPECT_EQ(count(c.query), 3u) << c.name;
    EXPECT_EQ(host->only("RESULT").size(), c.failLine ? 1u : 0u) << c.name;
    EXPECT_EQ(m.Sv_Pfc, c.failLine ? 1 : 0) << c.name;
  }
}

// ---- EGPRS network ----

// The LAC command among the lines, or "" when none.
std::string lacCommand(const Lines& lines) {
  // Returns the first line that begins with the LAC command. The blank at the end of the prefix
  // keeps the query, which ends in "LAC?", from matching; the query is sent first and would
  // otherwise be returned.
  for (const auto& l : lines)
    if (l.rfind(":CONFigure:EGPRs:BS:LAI:LAC ", 0) == 0) return l;
  return {};
}

// The switch to EGPRS comes at one of two places. Firmware 14.2 sends it after the two queries and
// before the type, firmware 15 and 15.3 after the new LAC. A version that is not a number, "abc",
// takes the old order. No switch is sent when the test set already reports EGPRS, quoted or not.
TEST_F(PacketModeTest, NetworkSwitchesTheSystemBeforeTheTypeOnOldFirmwareAndAfterTheLacOnNew) {
  struct Case {
    const char* firmware;
    const char* system;
    int switchAt;  // index of the system switch among the lines, -1 for none
  };
  for (Case c : {Case{"14.2", "\"GSM\"", 2}, Case{"15", "\"GSM\"", 5}, Case{"15.3", "\"WCDMA\"", 5},
                 Case{"abc", "\"GSM\"", 2}, Case{"14.2", "\"EGPRS\"", -1}, Case{"16", "EGPRS", -1}}) {
    set.setState("CONF:CSYS", c.system);
    // Set again for each row so that band 850 needs the type command every time and the indexes in
    // switchAt stay valid.
    set.setState("CONF:EGPR:TYPE", "GSM9001800");
    restart();
    m.firmwareVersionText = c.firmware;
    edge->EDGE_EgprsType("850", results);
    const Lines lines = sent();
    // The LAC is random, so the line actually sent is put into the expected list. That checks its
    // position, and still fails when none was sent, because lacCommand() then yields an empty
    // string.
    Lines expected{":CONFIGURE:CSYStem?",          ":CONFIGURE:EGPRs:TYPE?", "CONFigure:EGPRs:TYPE GSM9001900",
                   ":CONFigure:EGPRs:BS:LAI:LAC?", lacCommand(lines),        kErrorCount};
    // Index 2 lands in front of the type command, index 5 between the LAC command and the error
    // query.
    if (c.switchAt >= 0) expected.insert(expected.begin() + c.switchAt, ":CONFigure:CSYStem EGPRs;*OPC?");
    EXPECT_EQ(lines, expected) << c.firmware << c.system;
    EXPECT_EQ(results, Lines{"NETWORK,EDGE 850/1900"});
  }
}

TEST_F(PacketModeTest, NetworkBandPairsTypeOnlyWhenDifferentAndTheSystemName) {
  struct Case {
    const char* band;
    const char* typeBefore;
    bool typeSent;
    const char* line;
  };
  for (Case c :
       {Case{"1900", "GSM9001800", true, "EDGE 850/1900"}, Case{"850", "GSM9001900", false, "EDGE 850/1900"},
        Case{"900", "GSM9001900", true, "EDGE 900/1800"}, Case{"1800x", "GSM9001800", false, "EDGE 900/1800"}}) {
    set.setState("CONF:EGPR:TYPE", c.typeBefore);
    set.setState("CONF:CSYS", "EGPRS");
    restart();
    // The technology name and the signalling system start out different, so the checks below can
    // tell which of the two the set-up changes.
    m.technologyName = "EDGE";
    m.Sv_network_type = "GSM 900/1800";
    edge->EDGE_EgprsType(c.band, results);
    // Reading stops at the first character that is not a digit, so "1800x" counts as band 1800.
    EXPECT_EQ(m.bandNumber, std::atoi(c.band));
    const bool gsm9001900 = std::string(c.line) == "EDGE 850/1900";
    EXPECT_EQ(count(gsm9001900 ? "CONFigure:EGPRs:TYPE GSM9001900" : "CONFigure:EGPRs:TYPE GSM9001800"),
              c.typeSent ? 1u : 0u)
        << c.band;
    EXPECT_EQ(results, Lines{std::string("NETWORK,") + c.line}) << c.band;
    EXPECT_EQ(host->only("RESULT"), Lines{std::string("RESULT|") + c.line}) << c.band;
    EXPECT_EQ(m.Sv_network_type, "EGPRS");
    EXPECT_EQ(m.technologyName, "EDGE");  // the selected interface, not the signalling system
    EXPECT_FALSE(m.stopFlag);
  }
  // The first set-up of the run fills the preload, later ones keep it.
  EXPECT_EQ(m.preloadTechnology, "EGPRS");
  // The loop began with band 1900, and the three later set-ups left that value in place.
  EXPECT_EQ(m.preloadArgument, "1900");
}

// Covers the two reasons for drawing a LAC again: the value is reserved, or the test set already
// uses it.
TEST_F(PacketModeTest, NetworkLacIsNeverTheCurrentOneNorAReservedCode) {
  // A run time whose first draw is a reserved code (65534 and up): the code sent is drawn again.
  int seed = 0;
  // Tries seeds upwards until the first draw rounds to 65534 or more. The formula repeats the one
  // behind the LAC draw, so the two must stay in step, or the seed found here no longer leads to a
  // reserved code.
  for (;; ++seed) {
    platform::winSrand(static_cast<uint32_t>(seed));
    if (roundToInt(randomUnit() * 65535 + 1) > 65533) break;
  }
  // The generator is seeded with the time since the run start, so moving the fake clock to start
  // plus seed reproduces exactly the sequence found above.
  FakeTime::now = m.runStartTicks + seed;
  set.setState("CONF:EGPR:BS:LAI:LAC", "1");
  edge->EDGE_EgprsType("900", results);
  const std::string first = lacCommand(sent());
  ASSERT_FALSE(first.empty());
  const int lac = std::atoi(first.substr(first.rfind(' ') + 1).c_str());
  EXPECT_GE(lac, 1);
  EXPECT_LE(lac, 65533);
  // Rebuilding the line from the parsed number proves that nothing follows the digits, which
  // std::atoi alone would overlook.
  EXPECT_EQ(first, ":CONFigure:EGPRs:BS:LAI:LAC " + std::to_string(lac));

  // The same run time again: the test set now holds the first draw, so another code follows.
  restart();
  FakeTime::now = m.runStartTicks + seed;
  edge->EDGE_EgprsType("900", results);
  const std::string second = lacCommand(sent());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
}

// A wrong band is noticed only part of the way through: the run is stopped and no data line is
// filed, but the LAC is renewed and the system recorded. A missing option is checked earlier, so
// nothing is sent and the recorded system stays.
TEST_F(PacketModeTest, NetworkWithAWrongBandStopsButStillRenewsTheLacAndWithoutTheOptionDoesNothing) {
  edge->EDGE_EgprsType("GSM1900", results);
  // The text starts with a letter and converts to 0, which belongs to neither band pair.
  EXPECT_EQ(m.bandNumber, 0);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(logged("INFO", "ERR: Wrong parameter for EGPRS Network selection"));
  EXPECT_FALSE(lacCommand(sent()).empty());
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(host->only("RESULT").empty());
  EXPECT_EQ(m.Sv_network_type, "EGPRS");

  restart();
  m.sv_option_edge = 0;
  m.Sv_network_type = "GSM 900/1800";
  edge->EDGE_EgprsType("900", results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->only("MISSINGOPTION").size(), 1u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Missing Option,,,,,FAIL"});
  // restart() keeps failureCodes, so this exact match also shows that the wrong band above filed
  // no code.
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_network_type, "GSM 900/1800");
}

// ---- EGPRS attach ----

TEST_F(PacketModeTest, AttachShowsTheBoxAndSucceedsOnTheAttachBit) {
  // A star in the configured text becomes a line break, so "Switch*on" appears as two lines at the
  // end of the box.
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "EGPRS Attach =Switch*on"});
  // Successive queries read 0, 0 and 3. The lowest bit marks the attach, so 3 ends the wait at the
  // third poll.
  set.setState("STAT:OPER:SIGN:EGPR:COND", "0|0|3");
  // The EGPRS attach sets the count to 1 whatever it held before, where the GPRS attach adds one
  // to it.
  m.registrationCount = 5;
  edge->EDGE_EgprsAttach({}, results);
  EXPECT_EQ(sent(), (Lines{kEgprsCondition, kEgprsCondition, kEgprsCondition, kErrorCount}));
  EXPECT_EQ(host->withoutProgress(),
            (Lines{"QUERY733|LOCK:STATus?|locked|\nPlease, \n switch the phone (off and) on. \n \n waiting for "
                   "EGPRS-Attach... \n Please\n close the RF Shield \nafterwards.\n|\nSwitch\non\n",
                   "CLEAN"}));
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|EGPRS Attach", "PROGRESS|1|EGPRS Attach", "PROGRESS|2|EGPRS Attach", "PROGRESS|-1|"}));
  EXPECT_EQ(results, Lines{"EGPRS_attached,EDGE connection attached,-85.0,5,7,62,"});
  EXPECT_EQ(m.registrationCount, 1);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_TRUE(logged("INFO", "*** EGPRS attached ! ***"));
}

// The argument is the number of polls. A fraction is cut off, so "2.9" gives 2, and "0" still
// polls once.
TEST_F(PacketModeTest, AttachTimeOutPollsItsCountResetsAndFailsOnce) {
  struct Case {
    Lines args;
    size_t polls;
  };
  set.setAnswer(kEgprsCondition, "2");  // no attach bit
  for (const Case& c : {Case{{"3"}, 3}, Case{{"2.9"}, 2}, Case{{"0"}, 1}}) {
    restart();
    m.Sv_Pfc = 0;
    edge->EDGE_EgprsAttach(c.args, results);
    EXPECT_EQ(count(kEgprsCondition), c.polls) << c.args[0];
    // With c.polls queries at the front of the list, this index is the line right after the last
    // poll, where the reset belongs.
    EXPECT_EQ(sent()[c.polls], "*RST;*OPC?") << c.args[0];
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Attach failed!,,,,,FAIL"});
    // Not cleared between rows, so the three time-outs together leave just one code.
    EXPECT_EQ(m.failureCodes, "5-4,");
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(m.registrationCount, 0);
  }
}

TEST_F(PacketModeTest, AttachEdgeCases) {
  // One allowed poll that already shows the bit attaches.
  set.setAnswer(kEgprsCondition, "1");
  // The limit and the attach bit arrive with the same poll, and the attach wins.
  edge->EDGE_EgprsAttach({"1"}, results);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(m.stopFlag);

  // A stop request before the attach: one poll, the failure, no reset.
  restart();
  // Must follow restart(), which clears the flag. The attach does not clear it either, so the wait
  // ends after its first poll.
  m.stopFlag = true;
  set.setAnswer(kEgprsCondition, "0");
  edge->EDGE_EgprsAttach({"120"}, results);
  EXPECT_EQ(sent(), (Lines{kEgprsCondition, kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Timeout! Attach failed!,,,,,FAIL"});

  // The Stop button during the wait ends it at once, without a reset.
  restart();
  host->progressCount = 0;
  host->stopAtProgress = 4;
  edge->EDGE_EgprsAttach({"120"}, results);
  EXPECT_EQ(count(kEgprsCondition), 4u);
  EXPECT_EQ(count("*RST;*OPC?"), 0u);

  // A long attach: the progress counter runs 0 to 100, then 0 again.
  restart();
  // Zero switches the simulated Stop button off, so all 150 polls run against the condition still
  // fixed at 0.
  host->stopAtProgress = 0;
  edge->EDGE_EgprsAttach({"150"}, results);
  const Lines progress = host->only("PROGRESS");
  ASSERT_EQ(progress.size(), 151u);
  EXPECT_EQ(progress[100], "PROGRESS|100|EGPRS Attach");
  // The counter restarts after 100, so poll 102 shows 0 again.
  EXPECT_EQ(progress[101], "PROGRESS|0|EGPRS Attach");
}

// ---- EGPRS mobile information ----

TEST_F(PacketModeTest, MobileInformationFilesTheAnswerAndTakesTheImeiWithItsOwnCheckDigit) {
  // The BCCH channel becomes the second field of the data line, without padding: 30 stays "30"
  // and, further down, 62.5 becomes "62.5".
  m.bcchChannel = 30;
  m.Imei = "490154203237518";
  edge->EDGE_EgprsMsInfoAll(results);
  EXPECT_EQ(sent(), Lines{":CALL:EGPRs:MSINfo:ALL?"});
  // The answer's IMEI ends in 9; the check digit of its first 14 digits is 6.
  EXPECT_EQ(results, Lines{"EGPRS_MS_INFO_ALL,30,-85.0,5,7,62,0.00,001010123456789,\"354321987654329\",4,1,1"});
  // The Luhn sum of 35432198765432 is 64: the doubled digits give 31 and the others 33. The digit
  // that fills it up to 70 is 6, which replaces the 9 of the answer. The data line keeps the
  // answer as received.
  EXPECT_EQ(m.Imei, "354321987654326");
  EXPECT_EQ(host->only("PHONEIMEI"), Lines{"PHONEIMEI|354321987654326"});
  EXPECT_TRUE(logged("INFO", "Get_EGPRS_MS_INFO_ALL()"));

  // An answer without the IMEI field is filed; the IMEI stays.
  restart();
  m.bcchChannel = 62.5;
  set.setAnswer(":CALL:EGPRs:MSINfo:ALL?", "0");
  edge->EDGE_EgprsMsInfoAll(results);
  EXPECT_EQ(results, Lines{"EGPRS_MS_INFO_ALL,62.5,-85.0,5,7,62,0.00,0"});
  EXPECT_EQ(m.Imei, "354321987654326");
  EXPECT_TRUE(host->only("PHONEIMEI").empty());
  // The log is not cleared between the two calls, so this single error belongs to the short answer
  // and the complete one caused none.
  EXPECT_EQ(log.messages("T610", "ERROR").size(), 1u);
}

// ---- The converting operations ----

TEST_F(PacketModeTest, ChannelBcchAndIdentityOperationsFollowTheSignallingSystem) {
  // These two channels feed the BCCH column of the allocation: 700 ends up in row 1, column 3, the
  // cell that the word BCCH_UP reads.
  m.EGsm900BcchChannel = 20;
  m.Gsm1800BcchChannel = 700;
  gprs->GPRS_SetChannel("GSM9001800");
  EXPECT_EQ(m.bandName, "GSM9001800");
  EXPECT_EQ(m.allocatedChannels[1][3], 700);
  edge->EDGE_SetChannel("GSM900");
  EXPECT_EQ(m.bandName, "GSM900");

  m.Sv_network_type = "GPRS";
  // Still resolves to 700, although GSM900 was selected last: that selection left the second row
  // as it was.
  gprs->GPRS_SetBCCH("BCCH_UP");
  gprs->GPRS_Imsi("262019876543210");
  EXPECT_EQ(m.imsiText, "262019876543210");
  m.Sv_network_type = "EGPRS";
  edge->EDGE_SetBcch("31");
  edge->EDGE_Imsi("001010123456789");
  EXPECT_EQ(m.imsiText, "001010123456789");
  EXPECT_EQ(m.bcchChannel, 31);
  // The first three digits of the IMSI go out as MCC and the next two as MNC, under the current
  // signalling system. The command with the whole IMSI stays in its GPRS form even under EGPRS.
  // The two channel selections send nothing.
  EXPECT_EQ(sent(), (Lines{":CONFigure:GPRS:BS:BCH:ARFCn 700", ":CONF:GPRS:BS:LAI:MCC 262", ":CONF:GPRS:BS:LAI:MNC 01",
                           ":CALL:GPRS:MSINFO:IMSI \"262019876543210\"", ":CONFigure:EGPRs:BS:BCH:ARFCn 31",
                           ":CONF:EGPRS:BS:LAI:MCC 001", ":CONF:EGPRS:BS:LAI:MNC 01",
                           ":CALL:GPRS:MSINFO:IMSI \"001010123456789\""}));
}

// The first argument, the count, is required; the slot defaults to 1 and the mask to 63, for which
// "ALL" is another spelling. So {"5", "3", "7"} measures slot 3 and its data line ends in ",7".
TEST_F(PacketModeTest, TxAllUsfArgumentsAndDefaults) {
  struct Case {
    Lines args;
    const char* slotAndMask;  // result slot and item mask as the data line ends
    const char* slotCommand;
  };
  m.mslTchChannel = 62;
  m.Sv_network_type = "GPRS";
  set.setAnswer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
  set.setAnswer(":CALC:MAV?", "1,2,3,4,5,6,7");
  for (const Case& c : {Case{{"5"}, "1,", "CONFigure:GPRS:MSLot:RESult 1"},
                        Case{{"5", "2", "ALL"}, "2,", "CONFigure:GPRS:MSLot:RESult 2"},
                        Case{{"5", "3", "7"}, "3,", "CONFigure:GPRS:MSLot:RESult 3"}}) {
    restart();
    gprs->GPRS_TxAllUsf(c.args, results);
    EXPECT_EQ(count(c.slotCommand), 1u) << c.args.size();
    EXPECT_EQ(count(":MEASure:GPRS:ARRay:RFTX:ALL? 5"), 1u) << c.args.size();
    ASSERT_FALSE(results.empty());
    const std::string mask = c.args.size() > 2 && c.args[2] != "ALL" ? c.args[2] : "63";
    EXPECT_EQ(results[0], "TX_ALL_USF,-85.0,5,7,62,0.00," + std::string(c.slotAndMask) + "1,2,3,4,5,6,7,1800," + mask);
  }
  restart();
  // Too few arguments raise error 10101 before any command goes out, as the empty list of sent
  // lines confirms.
  EXPECT_EQ(drivertest::codeOf([&] { gprs->GPRS_TxAllUsf({}, results); }), 10101);
  EXPECT_EQ(drivertest::codeOf([&] { gprs->GPRS_Acpm({"AVG"}, 0, results); }), 10101);
  EXPECT_TRUE(sent().empty());
}

TEST_F(PacketModeTest, AcpmPassesModeCountAndMaskAndAnUnknownModeFails) {
  m.sv_option_acpm = 1;
  m.Sv_network_type = "GPRS";
  set.setAnswer(":CONF:GPRS:BS:LEVEL?", "-85");
  set.setAnswer(":CONF:GSM:BS:LEVEL?", "-85");
  set.setAnswer(":MEAS:GPRS:ARRay:RFSPectrum:ACPM:MODulation?", "0");
  set.setAnswer(":CALC:MAV?", "0");
  gprs->GPRS_Acpm({"AVG", "4"}, 3, results);
  EXPECT_EQ(count(":MEAS:GPRS:ARRay:RFSPectrum:ACPM:MODulation? 4"), 1u);
  ASSERT_FALSE(results.empty());
  // The mask is the second parameter of the call, not part of the argument list, and closes the
  // data line.
  EXPECT_EQ(results[0].substr(results[0].size() - 2), ",3");

  // A mode other than AVG and MAX measures nothing and fails the step with the band's code.
  struct Case {
    const char* system;
    const char* code;
  };
  // Mode names are case-sensitive, so "avg" is refused. The first digit of the code follows the
  // signalling system: 4 under GPRS, 0 under GSM 900/1800.
  for (Case c : {Case{"GPRS", "4-4,"}, Case{"GSM 900/1800", "0-4,"}}) {
    restart();
    m.Sv_network_type = c.system;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    gprs->GPRS_Acpm({"avg", "4"}, 0, results);
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|ACPM mode avg invalid,,,,,FAIL"}) << c.system;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, c.code);
    // Other lines may still be sent in this case; only a measurement is ruled out.
    for (const auto& line : sent()) EXPECT_EQ(line.find(":MEAS:"), std::string::npos) << line;
    EXPECT_TRUE(results.empty());
  }
}

}  // namespace
