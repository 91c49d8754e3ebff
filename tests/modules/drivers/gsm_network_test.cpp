// GSM network set-up, channel words and allocation, BCCH, identity, levels and channels: the exact
// command lines the simulated test set receives over the TCP transport, the data-line context and
// the failure bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gsm_host.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::GsmSimTest;

// The LAC command among the lines, or "" when none.
std::string lacCommand(const Lines& lines) {
  // A prefix test: rfind with start position 0 can match only at the beginning of the line. The
  // blank at the end of the prefix keeps the query ":CONFigure:GSM:BS:LAI:LAC?" from being taken
  // for the setting command.
  for (const auto& l : lines)
    if (l.rfind(":CONFigure:GSM:BS:LAI:LAC ", 0) == 0) return l;
  // The empty result lets callers tell "no LAC was set" from a LAC line. In a list of expected
  // lines it makes the comparison fail, since no received line is empty there.
  return {};
}

// Gives the sixteen channel fields different values, so a number found in an allocation identifies
// both its band and its column. Call it before setChannelAllocation or setBcch, because the
// allocation takes its numbers from these fields.
void fillChannelTable(MT610& m) {
  m.EGsm900LowChannel = 1, m.EGsm900MidChannel = 62, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
  m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 200;
  m.Gsm1800LowChannel = 512, m.Gsm1800MidChannel = 698, m.Gsm1800HighChannel = 885, m.Gsm1800BcchChannel = 700;
  m.Gsm1900LowChannel = 513, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 810, m.Gsm1900BcchChannel = 600;
}

// The expected LAC line is copied from the received lines, because its value is drawn at run time.
// This test therefore checks the presence and place of that command; the next tests check its
// value.
TEST_F(GsmSimTest, NetworkSetUpSendsTheTypeOnlyWhenItDiffersAndAFreshLac) {
  struct Case {
    const char* word;
    Lines typeCommand;
    const char* network;
    const char* line;
  };
  // The simulated set starts with type GSM9001800, so "1800" and "900" need no type command while
  // "1900abc" and "850" do. "1900abc" also shows that text after the leading digits is ignored.
  for (const Case& c : {Case{"1800", {}, "GSM 900/1800", "NETWORK,GSM 900/1800"},
                        Case{"900", {}, "GSM 900/1800", "NETWORK,GSM 900/1800"},
                        Case{"1900abc", {":CONFIGURE:GSM:TYPE GSM9001900"}, "GSM 850/900/1900", "NETWORK,GSM 850/1900"},
                        Case{"850", {":CONFIGURE:GSM:TYPE GSM9001900"}, "GSM 850/900/1900", "NETWORK,GSM 850/1900"}}) {
    // Put back for each case: the type command of the "1900abc" case would otherwise leave
    // GSM9001900 behind, and the "850" case would have nothing to change.
    set.setState("CONF:GSM:TYPE", "GSM9001800");
    set.clearCommands();
    results.clear();
    // Values other than zero, so that the zeros checked after the call can only come from the
    // set-up itself.
    m.registrationCount = 3;
    m.Gsm_triple = 1;
    m.firmwareVersionText = "16.1";
    m.svGsmNetwork(c.word, results);
    Lines expected{":CONFIGURE:CSYStem?", ":CONFIGURE:GSM:TYPE?"};
    expected.insert(expected.end(), c.typeCommand.begin(), c.typeCommand.end());
    expected.push_back(":CONFigure:GSM:BS:LAI:LAC?");
    expected.push_back(lacCommand(sent()));
    expected.push_back(":SYSTem:ERRor:COUNt?");
    EXPECT_EQ(sent(), expected) << c.word;
    EXPECT_EQ(results, Lines{c.line}) << c.word;
    EXPECT_EQ(m.Sv_network_type, c.network);
    EXPECT_EQ(m.registrationCount, 0);
    EXPECT_EQ(m.Gsm_triple, 0);
  }
  // The host's events are not cleared in the loop, so one line per case has accumulated, in call
  // order. The stored name "GSM 850/900/1900" is reported as "GSM 850/1900".
  EXPECT_EQ(host->only("RESULT"),
            (Lines{"RESULT|GSM 900/1800", "RESULT|GSM 900/1800", "RESULT|GSM 850/1900", "RESULT|GSM 850/1900"}));
  // The first set-up of the run fills the preload, later ones leave it.
  EXPECT_EQ(m.preloadTechnology, "GSM");
  // "1800" is the word of the first case; the three later set-ups did not replace it.
  EXPECT_EQ(m.preloadArgument, "1800");
}

// Index 2 lies behind the two queries and before the type command; index 5 lies behind the LAC
// command and before the error count. "15" itself already counts as new firmware, and a set that
// already runs GSM gets no switch at all.
TEST_F(GsmSimTest, NetworkSetUpSwitchesTheSystemBeforeTheTypeOnOldFirmwareAndAfterTheLacOnNew) {
  struct Case {
    const char* firmware;
    const char* system;
    int switchAt;  // index of the system switch among the lines, -1 for none
  };
  for (const Case& c : {Case{"14.9", "\"WCDMA\"", 2}, Case{"15", "\"WCDMA\"", 5}, Case{"14.9", "\"GSM\"", -1}}) {
    set.setState("CONF:CSYS", c.system);
    set.setState("CONF:GSM:TYPE", "GSM9001800");
    set.clearCommands();
    m.firmwareVersionText = c.firmware;
    m.svGsmNetwork("1900", results);
    // Taken once, so that the LAC line put into the expected list comes from the same record that
    // is compared with it.
    Lines lines = sent();
    Lines expected{":CONFIGURE:CSYStem?",        ":CONFIGURE:GSM:TYPE?", ":CONFIGURE:GSM:TYPE GSM9001900",
                   ":CONFigure:GSM:BS:LAI:LAC?", lacCommand(lines),      ":SYSTem:ERRor:COUNt?"};
    // The switch brings two lines, the system command and the phase length, and they stay next to
    // each other at either position. With -1 the list is left as it is.
    if (c.switchAt >= 0)
      expected.insert(expected.begin() + c.switchAt, {":CONFIGURE:CSYStem GSM;*OPC?", ":CONF:MEAS:PHAS:LENG 145"});
    EXPECT_EQ(lines, expected) << c.firmware << c.system;
  }
}

TEST_F(GsmSimTest, NewLacIsSeededByTheRunClockAndNeverTheCurrentOne) {
  // A fixed clock makes the draw repeatable, which the second half of the test relies on.
  drivertest::FakeTime::now = 100000 + 4711;
  m.svGsmNetwork("900", results);
  const std::string first = lacCommand(sent());
  ASSERT_FALSE(first.empty());
  // The number is what follows the last blank of the command. The missing '.' checked below shows
  // that it was written as an integer.
  const int lac = std::atoi(first.substr(first.rfind(' ') + 1).c_str());
  EXPECT_GE(lac, 1);
  EXPECT_LE(lac, 65535);
  EXPECT_EQ(first.find('.'), std::string::npos);
  EXPECT_EQ(set.stateOf("CONF:GSM:BS:LAI:LAC"), std::to_string(lac));

  // The same run time draws the same first value: now that the test set holds it, a second draw
  // follows, so the phone always sees a new area.
  set.clearCommands();
  // Set again to the same value, so the second set-up starts from the same seed even if the clock
  // moved during the first one.
  drivertest::FakeTime::now = 100000 + 4711;
  m.svGsmNetwork("900", results);
  const std::string second = lacCommand(sent());
  ASSERT_FALSE(second.empty());
  // The simulated set still holds the first LAC, so an equal value here would mean that the
  // current area was not compared with the draw.
  EXPECT_NE(second, first);
}

// "GSM900" has no leading digits and matches no band. The network name stays as preset and no
// result line appears, yet the LAC is renewed and gsmCallReleased is set, so rejection does not
// end the set-up early.
TEST_F(GsmSimTest, WrongBandWordStillRenewsTheLacAndOptionlessSetUpDoesNothing) {
  m.Sv_network_type = "WCDMA";
  m.svGsmNetwork("GSM900", results);
  EXPECT_FALSE(lacCommand(sent()).empty());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.Sv_network_type, "WCDMA");
  EXPECT_EQ(m.gsmCallReleased, 1);
  const auto infos = log.messages("T610", "INFO");
  EXPECT_NE(std::find(infos.begin(), infos.end(), "ERR: Wrong parameter for Network selection"), infos.end());
  EXPECT_TRUE(host->only("RESULT").empty());

  set.clearCommands();
  // With the option off the call ends before its first command. registrationCount keeps its 2,
  // although a normal set-up clears it, and the failure shows up as a result line and a failure
  // code.
  m.sv_option_gsm = 0;
  m.registrationCount = 2;
  m.svGsmNetwork("900", results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(m.registrationCount, 2);
  EXPECT_EQ(host->only("RESULT").back(), "RESULT|Missing Option,,,,,FAIL");
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(GsmSimTest, ChannelWordsAndAllocationTable) {
  // Words are matched exactly: lower case, a trailing blank, an unknown suffix, empty text and a
  // plain number all give 99, the value for "no channel word".
  for (const char* word : {"bcch", "LOW ", "BCCH_UP2", "", "62"}) EXPECT_EQ(m.getTchType(word), 99) << word;
  EXPECT_EQ(m.getTchType("HIGH_TRI"), 11);
  EXPECT_EQ(m.getTchType("BCCH_UP"), 4);

  fillChannelTable(m);
  struct Case {
    const char* word;
    double base[4], up[4], tri[4];
  };
  // Columns are low, mid, high and BCCH; the rows are the plain, _UP and _TRI words. -1 marks a
  // cell the call did not write. "GSM900" fills the plain row and, in the _UP row, just the BCCH
  // cell, with 700 from the 1800 band.
  const Case cases[] = {
      {"GSM850", {128, 190, 251, 200}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
      {"GSM8501900", {128, 190, 251, 200}, {513, 661, 810, 600}, {-1, -1, -1, -1}},
      {"GSM900", {1, 62, 124, 20}, {-1, -1, -1, 700}, {-1, -1, -1, -1}},
      {"GSM1800", {-1, -1, -1, -1}, {512, 698, 885, 700}, {-1, -1, -1, -1}},
      {"GSM1900", {-1, -1, -1, -1}, {513, 661, 810, 600}, {-1, -1, -1, -1}},
      {"GSM9001800", {1, 62, 124, 20}, {512, 698, 885, 700}, {-1, -1, -1, -1}},
      {"E-GSM9001800", {1, 62, 124, 20}, {512, 698, 885, 700}, {-1, -1, -1, -1}},
      {"GSM9001900", {1, 62, 124, 20}, {513, 661, 810, 600}, {-1, -1, -1, -1}},
      {"E-GSM9001900", {1, 62, 124, 20}, {513, 661, 810, 600}, {-1, -1, -1, -1}},
      {"E-GSM90018001900", {1, 62, 124, 20}, {512, 698, 885, 700}, {513, 661, 810, 600}},
      {"gsm900", {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // The allocation writes only the cells its word covers. Without this reset, "GSM900" would
    // still show the 1900 channels of the case before it in the _UP row.
    for (auto& row : m.allocatedChannels)
      for (double& v : row) v = -1;
    log.clear();
    m.setChannelAllocation(c.word);
    // The word is stored even when it is unknown: "gsm900" ends up in bandName, fills no cell and
    // logs one error.
    EXPECT_EQ(m.bandName, c.word);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m.allocatedChannels[0][i], c.base[i]) << c.word << " base " << i;
      EXPECT_EQ(m.allocatedChannels[1][i], c.up[i]) << c.word << " _UP " << i;
      EXPECT_EQ(m.allocatedChannels[2][i], c.tri[i]) << c.word << " _TRI " << i;
    }
    EXPECT_EQ(log.recordsOf("T610", "ERROR").size(), std::string(c.word) == "gsm900" ? 1u : 0u) << c.word;
  }
  // The channel words read the allocation (the BCCH word the fourth column); other text is a number.
  m.setChannelAllocation("E-GSM90018001900");
  // "BCCH" reads row 0, column 3 (20), "MID_UP" row 1, column 1 (698) and "HIGH_TRI" row 2, column
  // 2 (810). "62.5" keeps its fraction, and "mid" is neither a word nor a number, so it becomes 0.
  EXPECT_EQ(m.channelOrNumber("BCCH"), 20);
  EXPECT_EQ(m.channelOrNumber("MID_UP"), 698);
  EXPECT_EQ(m.channelOrNumber("HIGH_TRI"), 810);
  EXPECT_EQ(m.channelOrNumber("62.5"), 62.5);
  EXPECT_EQ(m.channelOrNumber("mid"), 0);
  // Allocating channels and reading channel words only changes or reads the module's own tables;
  // nothing reaches the test set.
  EXPECT_TRUE(sent().empty());
}

TEST_F(GsmSimTest, ChannelAllocationFollowsTheWord) {
  // "WCDMA"/"HSDPA" and "TDSCDMA" go to their own allocations whatever system runs; any other word
  // is a GSM allocation and is kept in bandName.
  m.Sv_network_type = "WCDMA";
  m.bandName = "GSM9001800";
  // The band number is used directly as the index into the downlink table, so band 2 reads
  // WcdmaDlHighChannel[2]. That value arrives in wcdmaTestChannels[5].
  m.WCDMA_Band = 2;
  m.WcdmaDlHighChannel[2] = 9938;
  for (const char* word : {"WCDMA", "HSDPA"}) {
    // Cleared for each word, so "HSDPA" has to write the channel itself and cannot pass on what
    // "WCDMA" left there.
    m.wcdmaTestChannels[5] = 0;
    m.setChannelAllocation(word);
    EXPECT_EQ(m.wcdmaTestChannels[5], 9938) << word;
    EXPECT_EQ(m.bandName, "GSM9001800");
  }
  // "TDSCDMA" copies the low, mid and high channel of the TD-SCDMA band.
  m.tdscdmaBand = 39;
  m.TdscdmaLowChannel[7] = 9404;
  m.TdscdmaMidChannel[7] = 9500;
  m.TdscdmaHighChannel[7] = 9596;
  m.setChannelAllocation("TDSCDMA");
  EXPECT_EQ(std::vector<double>(m.tdscdmaTestChannels, m.tdscdmaTestChannels + 3),
            (std::vector<double>{9404, 9500, 9596}));
  EXPECT_EQ(m.bandName, "GSM9001800");
  fillChannelTable(m);
  // Sv_network_type is still "WCDMA" here, so the word alone selects the GSM allocation. Cell
  // [1][3] then holds the 1900 BCCH, 600.
  m.setChannelAllocation("GSM8501900");
  EXPECT_EQ(m.bandName, "GSM8501900");
  EXPECT_EQ(m.allocatedChannels[1][3], 600);
}

TEST_F(GsmSimTest, BcchChangeResendsTheIdentityUnderGsmOnly) {
  fillChannelTable(m);
  m.setChannelAllocation("GSM9001800");
  m.Sv_network_type = "GSM 900/1800";
  // "BCCH_UP" is looked up in the allocation made above, in the _UP row, where GSM9001800 put 700.
  // The band number follows the word to 1800.
  m.setBcch("BCCH_UP");
  EXPECT_EQ(m.bcchChannel, 700);
  // Before any IMSI step the identity commands carry empty values.
  EXPECT_EQ(sent(), (Lines{":CONFigure:GSM:BS:BCH:ARFCn 700", ":CONF:GSM:BS:LAI:MCC ", ":CONF:GSM:BS:LAI:MNC ",
                           ":CALL:MSINFO:IMSI \"\""}));
  EXPECT_EQ(m.bandNumber, 1800);

  struct Case {
    const char* system;
    const char* bcch;
    Lines expected;
  };
  // The system name selects the command header. The identity lines follow under GSM alone, and a
  // WCDMA network sends nothing. "abc" is no channel word and becomes channel 0, while "LOW" reads
  // 1 from the allocation.
  const Case cases[] = {
      {"GSM 850/900/1900",
       "62",
       {":CONFigure:GSM:BS:BCH:ARFCn 62", ":CONF:GSM:BS:LAI:MCC 001", ":CONF:GSM:BS:LAI:MNC 01",
        ":CALL:MSINFO:IMSI \"001012345678901\""}},
      {"GPRS", "abc", {":CONFigure:GPRS:BS:BCH:ARFCn 0"}},
      {"EGPRS", "LOW", {":CONFigure:EGPRs:BS:BCH:ARFCn 1"}},
      {"WCDMA", "62", {}},
  };
  // From now on the identity commands have content: the first three characters go out as MCC 001
  // and the next two as MNC 01.
  m.imsiText = "001012345678901";
  for (const Case& c : cases) {
    set.clearCommands();
    m.Sv_network_type = c.system;
    m.setBcch(c.bcch);
    EXPECT_EQ(sent(), c.expected) << c.system;
  }
  EXPECT_EQ(set.stateOf("CALL:MSINFO:IMSI"), "\"001012345678901\"");
}

TEST_F(GsmSimTest, IdentityCommandsPerSystem) {
  struct Case {
    const char* system;
    const char* imsi;
    Lines expected;
  };
  // The IMSI is cut by position, three characters for the MCC and the next two for the MNC:
  // "26201" gives 262 and 01. A text that is too short gives what it has, so "23" becomes MCC 23
  // with an empty MNC. HSDPA gets no IMSI command and TDSCDMA gets nothing.
  const Case cases[] = {
      {"GSM 900/1800",
       "001012345678901",
       {":CONF:GSM:BS:LAI:MCC 001", ":CONF:GSM:BS:LAI:MNC 01", ":CALL:MSINFO:IMSI \"001012345678901\""}},
      {"GPRS", "26201", {":CONF:GPRS:BS:LAI:MCC 262", ":CONF:GPRS:BS:LAI:MNC 01", ":CALL:GPRS:MSINFO:IMSI \"26201\""}},
      {"EGPRS", "23", {":CONF:EGPRS:BS:LAI:MCC 23", ":CONF:EGPRS:BS:LAI:MNC ", ":CALL:GPRS:MSINFO:IMSI \"23\""}},
      {"HSDPA", "310260", {":CONFigure:WCDMa:NB:CELL:MCC 310", ":CONFigure:WCDMa:NB:CELL:MNC 26"}},
      {"TDSCDMA", "310260", {}},
  };
  for (const Case& c : cases) {
    set.clearCommands();
    m.Sv_network_type = c.system;
    m.svSetIMSI(c.imsi);
    EXPECT_EQ(sent(), c.expected) << c.system;
  }
  // The IMSI step keeps its text for the next BCCH change.
  set.clearCommands();
  m.Sv_network_type = "GSM 900/1800";
  // This must come before the cast below: static_cast does not check the object's type, so the
  // module reference has to be the GSM one already.
  m.selectTechnology("GSM");
  static_cast<GSMTechnology*>(m.getModuleReference())->GSM_imsi("262019876543210");
  EXPECT_EQ(m.imsiText, "262019876543210");
  EXPECT_EQ(sent().back(), ":CALL:MSINFO:IMSI \"262019876543210\"");
}

TEST_F(GsmSimTest, BsLevelIsSentOnceAndBuildsTheDataLineContext) {
  m.Sv_network_type = "GPRS";
  // The second, identical call sends and shows nothing, which is why one command and one result
  // line are expected. The prefix holds the level with one decimal, then MS level and channel,
  // both still 0.
  m.svConfigBsLevel(-60, results);
  m.svConfigBsLevel(-60, results);
  EXPECT_EQ(sent(), (Lines{":CONF:GPRS:BS:LEVel -60", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|BS-LEVEL: -60dBm"});
  EXPECT_EQ(m.resultPrefix, "-60.0,0,0,");

  set.clearCommands();
  m.Sv_network_type = "GSM 900/1800";
  m.svConfigBsLevel(-50.5, results);
  EXPECT_EQ(sent().front(), ":CONF:GSM:BS:LEVEL -50.5");
  // A level of 0 right after the start of a script counts as unchanged.
  set.clearCommands();
  m.bsLevel() = 0;
  m.svConfigBsLevel(0, results);
  EXPECT_TRUE(sent().empty());
}

TEST_F(GsmSimTest, TrafficChannelAndMsLevelWithTheInterfrequencyHandoverCheck) {
  m.Sv_network_type = "GSM 900/1800";
  m.bandName = "GSM9001800";
  m.bsLevel() = -60;
  // The arguments are MS level, then channel, but the command carries the channel first: (5, 62)
  // becomes "62,5". The prefix keeps the order BS level, MS level, channel.
  m.svConfigTchMsLevel(5, 62, results);
  EXPECT_EQ(sent(), (Lines{":CONF:GSM:ASSALL 62,5", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|MS: 5 ; TCH: 62"});
  EXPECT_EQ(m.resultPrefix, "-60.0,5,62,");
  EXPECT_EQ(m.bandNumber, 900);  // the band follows the channel

  // The same level and channel again: nothing sent or shown, the check still runs.
  set.clearCommands();
  // A dummy text, to prove that the prefix is rebuilt even when level and channel are unchanged
  // and no assignment is sent.
  m.resultPrefix = "x";
  m.svConfigTchMsLevel(5, 62, results);
  EXPECT_EQ(sent(), Lines{":SYSTem:ERRor:COUNt?"});
  EXPECT_EQ(m.resultPrefix, "-60.0,5,62,");
  EXPECT_EQ(host->only("RESULT").size(), 1u);

  // Under another system nothing is sent, but the state and the context follow.
  set.clearCommands();
  m.Sv_network_type = "GPRS";
  m.svConfigTchMsLevel(3, 70, results);
  EXPECT_EQ(sent(), Lines{":SYSTem:ERRor:COUNt?"});
  EXPECT_EQ(m.tchChannel(), 70);
}

TEST_F(GsmSimTest, InterfrequencyHandoverFailureTagsTheBandOfTheChannelOnce) {
  m.Sv_network_type = "GSM 850/900/1900";
  m.bandName = "GSM8501900";
  // Two different channels, because repeating the same one would send no assignment. Both belong
  // to the 1900 half of GSM8501900, so the band number ends at 1900.
  for (double channel : {600.0, 610.0}) {
    set.pushError("-300,\"L2L3 handover failed\"");
    // Clears the record of received lines only; the error queued just before stays and is found by
    // the check after the assignment.
    set.clearCommands();
    // The failure of the previous round set the flag, so it is lowered to let this round prove
    // that it is set again.
    m.stopFlag = false;
    m.svConfigTchMsLevel(5, channel, results);
    Lines lines = sent();
    // An ASSERT, because the iterator range and the index below would run past the end of a
    // shorter list.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
              (Lines{":CONF:GSM:ASSALL " + std::to_string(static_cast<int>(channel)) + ",5", ":SYSTem:ERRor:COUNt?",
                     ":SYSTem:ERRor:NEXT?"}));
    EXPECT_EQ(lines[3], ":SYSTEM:ERROR?");
    EXPECT_EQ(lines.back(), "*RST;*OPC?");
    EXPECT_TRUE(m.stopFlag);
  }
  EXPECT_EQ(m.bandNumber, 1900);
  // The tag is stored once although the failure happened twice; Sv_Pfc counts both.
  EXPECT_EQ(m.failureCodes, "0-5,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(host->only("RESULT|GSM Interfrequency Handover").size(), 2u);
  EXPECT_EQ(results.back(), "  GSM Interfrequency Handover                                FAIL  **");

  // Another error in the queue is no handover failure.
  set.pushError("-222,\"Data out of range\"");
  m.stopFlag = false;
  // The changed MS level makes this a new assignment. The check then reads the -222 error, which
  // neither raises the stop flag nor adds to the count of 2.
  m.svConfigTchMsLevel(6, 600, results);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 2);
}

TEST_F(GsmSimTest, ChannelWithBsLevelTimeslotTimingAdvanceAndTchType) {
  fillChannelTable(m);
  m.setChannelAllocation("E-GSM90018001900");
  m.Sv_network_type = "GSM 900/1800";
  // The fields are BS level, MS level and channel. This step comes first because the later TSLOT
  // line repeats all three in its prefix, with HIGH_TRI already resolved to 810.
  m.configCh({"-60", "5", "HIGH_TRI"}, results);
  m.svSetTimeSlot(3, results);
  m.svSetTimingAdvance(12, results);
  m.svTchType("EFR", results);
  EXPECT_EQ(sent(), (Lines{":CONF:GSM:BS:LEVEL -60", ":CONF:GSM:ASSALL 810,5", ":SYSTem:ERRor:COUNt?",
                           ":CONFigure:GSM:BS:TCH:TSLot 3", ":CONF:GSM:MSTATION:TADVance 12", ":SYSTem:ERRor:COUNt?",
                           ":CONF:GSM:BS:TCH:TYPE EFR", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|BS-LEVEL: -60dBm", "RESULT|MS: 5 ; TCH: 810"}));
  EXPECT_EQ(results, Lines{"TSLOT,-60.0,5,810,0.00,3"});

  // The lower-case word is a number (channel 0); a WCDMA network takes the WCDMA branch.
  set.clearCommands();
  m.configCh({"-70", "7", "low"}, results);
  EXPECT_EQ(sent()[1], ":CONF:GSM:ASSALL 0,7");
  m.Sv_network_type = "WCDMA";
  set.clearCommands();
  m.configCh({"-60", "21", "9612"}, results);
  EXPECT_EQ(sent().front(), ":CONFigure:WCDMA:NB:LEVel -60");
  // With the channel field missing, the call ends with code 10101.
  EXPECT_EQ(drivertest::codeOf([&] { m.configCh({"-60", "21"}, results); }), 10101);
}

TEST_F(GsmSimTest, GsmOperationsConvertTheirArguments) {
  m.selectTechnology("GSM");
  auto* gsmOps = static_cast<GSMTechnology*>(m.getModuleReference());
  fillChannelTable(m);
  m.setChannelAllocation("GSM9001800");
  m.Sv_network_type = "GSM 900/1800";

  // The band word's integer is kept before the set-up rejects it.
  gsmOps->GSM_gsmType("GSM1800", results);
  EXPECT_EQ(m.bandNumber, 0);
  gsmOps->GSM_gsmType("1800", results);
  EXPECT_EQ(m.bandNumber, 1800);

  struct Case {
    Lines args;
    std::string assign;
  };
  // The operation takes the channel first and the MS level second, the reverse of
  // svConfigTchMsLevel. "MID_UP" becomes 698 from the allocation, and "mid" becomes 0.
  for (const Case& c : {Case{{"MID_UP", "4"}, ":CONF:GSM:ASSALL 698,4"}, Case{{"62", "5"}, ":CONF:GSM:ASSALL 62,5"},
                        Case{{"mid", "6"}, ":CONF:GSM:ASSALL 0,6"}}) {
    set.clearCommands();
    gsmOps->GSM_configTchMslevel(c.args, results);
    EXPECT_EQ(sent().at(0), c.assign);
  }
  set.clearCommands();
  // "7x" is cut to the integer 7, whereas the timeslot "2.5" keeps its fraction. GSM_setChannel
  // sends nothing, so its effect is checked in the allocation table.
  gsmOps->GSM_setTadv("7x", results);
  gsmOps->GSM_setTslot("2.5", results);
  gsmOps->GSM_setChannel("GSM1900");
  EXPECT_EQ(sent(),
            (Lines{":CONF:GSM:MSTATION:TADVance 7", ":SYSTem:ERRor:COUNt?", ":CONFigure:GSM:BS:TCH:TSLot 2.5"}));
  EXPECT_EQ(m.allocatedChannels[1][3], 600);

  // A step with fewer arguments than the operation reads is refused before anything is sent.
  set.clearCommands();
  EXPECT_EQ(drivertest::codeOf([&] { gsmOps->GSM_configBsLevel({}, results); }), 10101);
  EXPECT_EQ(drivertest::codeOf([&] { gsmOps->GSM_configTchMslevel({"LOW"}, results); }), 10101);
  EXPECT_EQ(drivertest::codeOf([&] { gsmOps->GSM_berLoop({"1", "100"}, results); }), 10101);
  EXPECT_TRUE(sent().empty());
}

}  // namespace
