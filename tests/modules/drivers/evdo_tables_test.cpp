// The EV-DO word, range, status and firmware tables, and the routines whose commands follow from
// them, on a recording transport.
#include <gtest/gtest.h>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "evdo_module_test.h"

namespace {

using vs = std::vector<std::string>;

TEST(EvdoTables, FirmwareRuleCountsFifteenZeroOneAsNewer) {
  struct Case {
    int major, minor, build, n;
    bool before;
  };
  for (Case c :
       {Case{15, 0, 1, 24, false}, Case{15, 0, 23, 24, true}, Case{15, 0, 24, 24, false}, Case{15, 1, 0, 24, false},
        Case{16, 0, 0, 24, false}, Case{14, 9, 99, 24, true}, Case{10, 2, 1, 24, true}, Case{15, 0, 22, 23, true},
        Case{15, 0, 22, 22, false}, Case{15, 0, 30, 31, true}, Case{15, 0, 55, 31, false}}) {
    EXPECT_EQ(evdo::firmwareBefore(c.major, c.minor, c.build, c.n), c.before)
        << c.major << "." << c.minor << "." << c.build << " before 15.0." << c.n;
  }
}

TEST(EvdoTables, StatusMasksArmTheirRegisterInItsOrder) {
  struct Case {
    const char* word;
    vs commands;
  };
  // The three builders take their numbers in the same order (enable, positive, negative
  // transition) but write them differently: this register gets PTR before NTR, the two below get
  // NTR before PTR. The vectors are compared element by element, so a swapped pair fails.
  const auto op = [](int e, int p, int n) {
    return vs{":STAT:OPER:ENAB " + std::to_string(e), ":STAT:OPER:PTR " + std::to_string(p),
              ":STAT:OPER:NTR " + std::to_string(n)};
  };
  // Takes its first list by value, because it appends to it and returns it.
  const auto join = [](vs a, const vs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto meas = [](int e, int p, int n) {
    return vs{":STAT:OPER:MEAS:ENAB " + std::to_string(e), ":STAT:OPER:MEAS:NTR " + std::to_string(n),
              ":STAT:OPER:MEAS:PTR " + std::to_string(p)};
  };
  const auto cdmaSign = [](int e, int p, int n) {
    return vs{":STAT:OPER:SIGN:CDMA:ENAB " + std::to_string(e), ":STAT:OPER:SIGN:CDMA:NTR " + std::to_string(n),
              ":STAT:OPER:SIGN:CDMA:PTR " + std::to_string(p)};
  };
  // The transition filter tells a start from an end: START_TX arms bit 1 on its rise (PTR 1), TX
  // on its fall (NTR 1). CONNECTED and DISCONNECT do the same with bit 8, SESSION_OPEN and
  // SESSION_CLOSE with bit 4. RXTX combines both measurement bits, 1 + 2 = 3. PCRESET is written
  // out because its register takes PTR before NTR, unlike the builders for the other two
  // sub-registers.
  const std::vector<Case> cases = {
      {"TX", join(op(512, 512, 0), meas(1, 0, 1))},
      {"START_TX", join(op(512, 512, 0), meas(1, 1, 0))},
      {"RX", join(op(512, 512, 0), meas(2, 0, 2))},
      {"START_RX", join(op(512, 512, 0), meas(2, 2, 0))},
      {"RXTX", join(op(512, 512, 0), meas(3, 0, 3))},
      {"RESET", join(op(0, 0, 0), meas(0, 0, 0))},
      {"PCRESET", join(op(8192, 8192, 0), {":STAT:OPER:SIGN:EVDO:ENAB 16384", ":STAT:OPER:SIGN:EVDO:PTR 16384",
                                           ":STAT:OPER:SIGN:EVDO:NTR 0"})},
      {"EVDORESET", join(op(8192, 8192, 0), cdmaSign(64, 0, 64))},
      {"CONNECTED", join(op(8192, 8192, 0), cdmaSign(8, 8, 0))},
      {"SESSION_OPEN", join(op(8192, 8192, 0), cdmaSign(4, 4, 0))},
      {"DISCONNECT", join(op(8192, 8192, 0), cdmaSign(8, 0, 8))},
      {"SESSION_CLOSE", join(op(8192, 8192, 0), cdmaSign(4, 0, 4))},
  };
  for (const Case& c : cases) EXPECT_EQ(evdo::statusMaskCommands(c.word), c.commands) << c.word;
  // Words are matched whole and in upper case; one that is not in the table arms nothing.
  EXPECT_TRUE(evdo::statusMaskCommands("tx").empty());
  EXPECT_TRUE(evdo::statusMaskCommands("CONNECT").empty());
}

TEST(EvdoTables, BandWordColumns) {
  struct Case {
    const char* word;
    const char* resolver;
    const char* traffic;  // "" rejected
    const char* control;  // "" rejected
  };
  // The three columns are separate tables and must not be merged. The resolver has a fallback, so
  // the unknown "MARS" gives US800, while the other two reject it. "KOR" resolves to US800 but is
  // KPCS as a traffic or control word, "TACS" is a traffic word alone, and "CONFIG" is accepted
  // for control but not for traffic.
  for (Case c :
       {Case{"CELL", "US800", "US800", "US800"}, Case{"US_CELL", "US800", "", ""},
        Case{"US1900", "USPC", "USPC", "USPC"}, Case{"US_PCS", "USPC", "", ""}, Case{"KOREAN", "KPCS", "KPCS", "KPCS"},
        Case{"KOR_PCS", "KPCS", "", ""}, Case{"KOR", "US800", "KPCS", "KPCS"},
        Case{"450 MHZ", "NMT450", "NMT450", "NMT450"}, Case{"TACS", "US800", "TACS", ""},
        Case{"CONFIG", "CONFIG", "", "CONFIG"}, Case{"CONF", "CONFIG", "", ""},
        Case{"PAMR400", "PAMR400", "PAMR400", "PAMR400"}, Case{"1ST", "PRIMARY", "PRIMARY", "PRIMARY"},
        Case{"2ND", "SECONDARY", "SECONDARY", "SECONDARY"}, Case{"MARS", "US800", "", ""}}) {
    EXPECT_EQ(evdo::resolverBand(c.word), c.resolver) << c.word;
    EXPECT_EQ(evdo::trafficBandWord(c.word), c.traffic) << c.word;
    EXPECT_EQ(evdo::controlBandWord(c.word), c.control) << c.word;
  }
}

TEST(EvdoTables, ChannelValidityPerBand) {
  struct Case {
    const char* band;
    const char* channel;
    bool valid;
  };
  // Pairs on both sides of a limit pin the ranges: US800 ends at 799 and resumes at 991, NMT450
  // ends at 300 and resumes at 1039.
  for (Case c : {Case{"USPC", "1", true},       Case{"USPC", "1199", true},    Case{"USPC", "0", false},
                 Case{"USPC", "1200", false},   Case{"US800", "799", true},    Case{"US800", "800", false},
                 Case{"US800", "990", false},   Case{"US800", "991", true},    Case{"US800", "1024", false},
                 Case{"NMT450", "300", true},   Case{"NMT450", "301", false},  Case{"NMT450", "1038", false},
                 Case{"NMT450", "1039", true},  Case{"NMT450", "1473", true},  Case{"NMT450", "1792", true},
                 Case{"NMT450", "2016", true},  Case{"SEC800", "ABC", true},   Case{"PAMR800", "x", true},
                 Case{"IMT2000", "?", true},    Case{"AWS", "word", true},     Case{"AWS", "900", false},
                 Case{"PAMR400", "1001", true}, Case{"PAMR400", "401", false}, Case{"", "300", false}}) {
    // A word that is no number becomes 0 here, so its verdict is that of channel 0: "word" is
    // valid on AWS, whose range starts at 0, whereas USPC starts at 1 and refuses "0".
    EXPECT_EQ(cdma::channelNumberIsValid(c.band, stringToDouble(c.channel, 0)), c.valid) << c.band << " " << c.channel;
  }
}

TEST(EvdoTables, SectorIdPnOffsetAndDataRateWords) {
  bool bad = false;
  // Blanks are removed inside the text as well as around it, and zeros fill up on the left to 32
  // digits: 27 zeros and the five of "acc82".
  EXPECT_EQ(evdo::standardSectorId(" acc 82 ", &bad), std::string(27, '0') + "acc82");
  EXPECT_FALSE(bad);
  // Two kinds of refusal share the empty result. 33 digits are too long but leave the flag false;
  // a character that is no hexadecimal digit, such as the G of "ACG", sets it. A caller has to
  // look at both.
  EXPECT_EQ(evdo::standardSectorId(std::string(33, '1'), &bad), "");
  EXPECT_FALSE(bad);
  EXPECT_EQ(evdo::standardSectorId("ACG", &bad), "");
  EXPECT_TRUE(bad);
  EXPECT_EQ(evdo::standardSectorId("", &bad), "");
  // The draws include the ends and both sides of 0.511, where a plain multiplication by 1000 would
  // leave 1 to 511: 1e-6 would give 0 and 0.512 would give 512.
  for (double draw : {1e-6, 0.0005, 0.3, 0.511, 0.512, 1.0}) {
    const int offset = evdo::pnOffsetOf(draw);
    EXPECT_GE(offset, 1) << draw;
    EXPECT_LE(offset, 511) << draw;
  }
  EXPECT_EQ(evdo::pnOffsetOf(0.3), 300);
  // A draw above the range is not cut to 511: 1.0 would be 1000 and comes out as 500.
  EXPECT_EQ(evdo::pnOffsetOf(1.0), 500);
  // The flag selects how the word is read, as a number when true and as a name when false. In both
  // readings a word that is not the low rate gives R76800, as "10" and "FAST" do.
  EXPECT_EQ(evdo::cchDataRateName("38.4", true), "R38400");
  EXPECT_EQ(evdo::cchDataRateName("76.8", true), "R76800");
  EXPECT_EQ(evdo::cchDataRateName("10", true), "R76800");
  EXPECT_EQ(evdo::cchDataRateName("Low", false), "R38400");
  EXPECT_EQ(evdo::cchDataRateName("FAST", false), "R76800");
}

using evdotest::EvdoRoutineTest;

TEST_F(EvdoRoutineTest, StateQueryFollowsTheFirmware) {
  struct Case {
    int major, minor, build;
    const char* answer;
    int connected;
    const char* query;
  };
  // 15.0.1 and 15.0.55 are asked for the state and must answer exactly CONNECTED; "CONNECTING"
  // does not count. 15.0.23 and 10.2.1 get the older query, which carries the time-out and answers
  // with a number, so the text "CONNECTED" reads as not connected there.
  for (Case c : {Case{15, 0, 1, "\"CONNECTED\"", 1, ":CALL:EVDO:STATE?"},
                 Case{15, 0, 55, "\"CONNECTING\"", 0, ":CALL:EVDO:STATE?"},
                 Case{15, 0, 23, "1", 1, ":CALL:EVDO:CONN:OPEN:STAT? 0"},
                 Case{10, 2, 1, "\"CONNECTED\"", 0, ":CALL:EVDO:CONN:OPEN:STAT? 0"}}) {
    // asked() goes through the whole log, so the queries of the case before have to go first.
    fake.log.clear();
    m.firmwareMajor = c.major;
    m.firmwareMinor = c.minor;
    m.firmwareBuild = c.build;
    fake.answer(c.query, c.answer);
    EXPECT_EQ(m.evdoCheckConnect("0", results), c.connected) << c.build;
    EXPECT_EQ(asked(), vs{c.query}) << c.build;
  }
}

TEST_F(EvdoRoutineTest, ConnectCheckTimeOutWords) {
  // Major version 10 takes the older query, the one that shows the time-out in its text.
  m.firmwareMajor = 10;
  for (const char* word : {"", "DEFAULT"}) {
    fake.log.clear();
    m.evdoCheckConnect(word, results);
    EXPECT_EQ(asked(), vs{":CALL:EVDO:CONN:OPEN:STAT? 10"}) << word;
  }
  fake.log.clear();
  // 100 is the highest time-out accepted; 100.5 below is already refused.
  EXPECT_EQ(m.evdoCheckConnect("100", results), 0);
  EXPECT_FALSE(m.stopFlag);
  for (const char* word : {"100.5", "-1", "abc"}) {
    fake.log.clear();
    // Reset for each word, since a flag left from the word before would satisfy the check below.
    m.stopFlag = false;
    // -1 marks a refused time-out and is distinct from 0, which means not connected.
    EXPECT_EQ(m.evdoCheckConnect(word, results), -1) << word;
    EXPECT_TRUE(m.stopFlag);
    // Only the abort reaches the test set.
    EXPECT_EQ(asked(), vs{"*RST;*OPC?"}) << word;
    EXPECT_EQ(commands(), vs{":CALL:EVDO:SESS:OPEN:ENAB 0"}) << word;
  }
  EXPECT_EQ(m.record(evdo::kErrorParamName), "TimeOut$");
  // One count for each of the three refused words; the accepted time-outs added none.
  EXPECT_EQ(m.Sv_Pfc, 3);
}

TEST_F(EvdoRoutineTest, SignallingConditionVerdictsByMode) {
  m.firmwareMajor = 16;
  fake.answer(":CALL:EVDO:STATE?", "\"SESSION\"");
  // Mode 2 just returns the state and gives no verdict. Mode 1 fails when there is no connection,
  // mode 0 when there is one.
  EXPECT_EQ(m.evdoGetSignCond(2, "Set_Power_Control", results), 0);
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  // "SESSION" is not "CONNECTED", so a check that expects a connection takes it for a dropped
  // call.
  m.evdoGetSignCond(1, "PER", results);
  m.evdoGetSignCond(1, "PER", results);
  EXPECT_EQ(m.failureCodes, "1-0,");  // once however often
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT Dropped Call during PER,,,,,FAIL", "RESULT Dropped Call during PER,,,,,FAIL"}));
  fake.answer(":CALL:EVDO:STATE?", "\"CONNECTED\"");
  EXPECT_EQ(m.evdoGetSignCond(0, "Close", results), 1);
  EXPECT_EQ(events.withPrefix("RESULT Unex"), (vs{"RESULT Unexpectedly on call,,,Close,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "1-0,");
  // Each of the three failed verdicts counts here, whereas the failure code they share is listed
  // once.
  EXPECT_EQ(m.Sv_Pfc, 3);
}

TEST_F(EvdoRoutineTest, ClearParamsEmptiesTheEvdoEntriesOnly) {
  // Every entry gets a text of its own first, so the loop below sees both the ones emptied and the
  // ones kept. The limits are 17 and 42: entries 16 and 43 must survive.
  for (int entry = 0; entry < 51; ++entry) m.record(entry) = "v" + std::to_string(entry);
  m.evdoClearParams();
  for (int entry = 0; entry < 51; ++entry) EXPECT_EQ(m.record(entry).empty(), entry >= 17 && entry <= 42) << entry;
}

TEST_F(EvdoRoutineTest, LevelLoweredAfterATransmitterSetUpError) {
  // The excess in the error text is taken off the level: -30 - 2.5 = -32.5. The new level is sent
  // and the error queue asked again, and "No error" ends the loop.
  fake.queue(":SYST:ERR?", {"-221,\"SETUP_XMT_LEVEL exceeded by  2.5 dB \"", "0,\"No error\""});
  m.evdoCdmaSetBaseLvl("-30", results);
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:LEV -30", ":CONF:EVDO:BS:LEV -32.5"}));
  // The record holds the level the test set accepted, not the one asked for.
  EXPECT_EQ(m.record(evdo::kBaseLevel), "-32.5");
  std::string lower;
  int error = 0;
  // An excess of 0.0 would repeat the same level, so the step is then 0.1: -32.5 becomes -32.6.
  // Without a figure in the text, as in the next error, the step is 1: -20 becomes -21.
  fake.queue(":SYST:ERR?", {"-221,\"SETUP_XMT_LEVEL exceeded by  0.0 dB \""});
  m.checkEvdoLevel("-32.5", lower, error);
  // The error flag tells the caller that the level was refused and that the text in lower is the
  // one to try next.
  EXPECT_EQ(error, 1);
  EXPECT_EQ(lower, "-32.6");
  fake.queue(":SYST:ERR?", {"-221,\"SETUP_XMT_LEVEL\""});
  m.checkEvdoLevel("-20", lower, error);
  EXPECT_EQ(lower, "-21");
}

// A test set whose set-up error never lowers the level ("-0.10 dB" too much) keeps refusing every
// level: the loop ends at its bound of settings, and on a Stop at once. The errors run out after
// the bound, so a loop without these ends is seen to go past it.
TEST_F(EvdoRoutineTest, ALevelTheTestSetKeepsRefusingEndsAtTheBoundAndOnStop) {
  m.firmwareMajor = 16;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Stop" : "bound");
    fake.log.clear();
    m.stopFlag = false;
    // A level equal to the recorded one is not sent again, so the record of the previous pass is
    // emptied.
    m.record(evdo::kBaseLevel) = "";
    // An excess of -0.10 taken off a level raises it by 0.1, so the correction runs upwards and
    // never ends by itself.
    fake.queue(":SYST:ERR?", vs(cdma::kMaxLevelSettings + 100, "-221,\"SETUP_XMT_LEVEL exceeded by -0.10 dB \""));
    fake.answer(":SYST:ERR?", "0,\"No error\"");
    // The technician presses Stop while the third answer is awaited.
    int asks = 0;
    // The flag is set while the third error query is being answered, so three levels have gone out
    // by then (-30, -29.9, -29.8) and a fourth would show that the loop ignored the Stop.
    fake.onAsk = [&](const std::string& query) {
      if (stop && query == ":SYST:ERR?" && ++asks == 3) m.stopFlag = true;
    };
    m.evdoCdmaSetBaseLvl("-30", results);
    // The hook refers to the locals of this pass and must be removed before they go out of scope.
    fake.onAsk = nullptr;
    vs levels;
    for (const std::string& c : commands())
      if (c.rfind(":CONF:EVDO:BS:LEV ", 0) == 0) levels.push_back(c);
    if (stop) {
      EXPECT_EQ(levels, (vs{":CONF:EVDO:BS:LEV -30", ":CONF:EVDO:BS:LEV -29.9", ":CONF:EVDO:BS:LEV -29.8"}));
    } else {
      // The bound counts the first setting too, not just the corrections.
      EXPECT_EQ(levels.size(), static_cast<size_t>(cdma::kMaxLevelSettings));
    }
  }
}

TEST_F(EvdoRoutineTest, LevelWordsAndRejections) {
  m.firmwareMajor = 16;
  m.evdoCdmaSetBaseLvl("-60", results);
  m.evdoCdmaSetBaseLvl("-60", results);
  m.evdoCdmaSetBaseLvl("-5", results);
  // The repeated -60 is not sent. The refused -5 never reaches the test set as a level; what goes
  // out is the command that disables the opening of a session.
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:LEV -60", ":CALL:EVDO:SESS:OPEN:ENAB 0"}));
  // The "Base Level" line appears for every one of the three calls, including the one that sent
  // nothing and the refused one, where it follows the FAIL line.
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Base Level: -60", "RESULT Base Level: -60",
                                             "RESULT ILLEGAL BASE LEVEL,,, -5,,FAIL", "RESULT Base Level: -5"}));
  EXPECT_EQ(m.record(evdo::kErrorParamName), "Level$");
}

TEST_F(EvdoRoutineTest, TrafficBandAndChannelSentWhenTheyDiffer) {
  m.record(evdo::kCchBand) = "USPC";
  m.record(evdo::kCchChannel) = "25";
  // SAME copies the control channel's band or channel, here USPC and 25. "usPC" names the band
  // already set, in another case, and adds no command.
  m.evdoCdmaSetTrafBand("SAME", "TCH", results);
  m.evdoCdmaSetTrafBand("usPC", "TCH", results);
  m.evdoCdmaSetTrafChan("SAME", "TCH", results);
  m.evdoCdmaSetTrafBand("AWS", "HAND", results);
  m.EvEVDOAwsHighChannel = 875;
  m.evdoCdmaSetTrafChan("high", "HAND", results);
  // The channel given for TCH goes to both the traffic channel and the handoff, whereas HAND
  // reaches the handoff alone. "high" is looked up in the AWS channels because the band was
  // changed first, so the band has to be set before the channel.
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:TCH:BAND USPC", ":CALL:EVDO:HAND:BAND USPC", ":CONF:EVDO:BS:TCH:ARFC 25",
                            ":CALL:EVDO:HAND:ARFC 25", ":CALL:EVDO:HAND:BAND AWS", ":CALL:EVDO:HAND:ARFC 875"}));
  // The two records part here: the handoff to AWS moves kTrafficBand and leaves kTchBand on USPC.
  EXPECT_EQ(m.record(evdo::kTchBand), "USPC");
  EXPECT_EQ(m.record(evdo::kTrafficBand), "AWS");
  fake.log.clear();
  m.evdoCdmaSetTrafChan("1200", "TCH", results);  // AWS: 0 to 899
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT ILLEGAL TRAFFIC CHANNEL,,,1200,,FAIL"}));
  EXPECT_EQ(commands(), vs{":CALL:EVDO:SESS:OPEN:ENAB 0"});
}

TEST_F(EvdoRoutineTest, ChannelWordsOfTheOtherBandsAndTheControlChannel) {
  // The band decides which numbers the channel words stand for, so it is recorded before the loop.
  m.record(evdo::kHandoffBand) = "SEC800";
  for (auto [word, number] :
       {std::pair{"LOW", "25"}, {"MEDIUM", "300"}, {"HI", "575"}, {"TRAF", "300"}, {"CONT", "589"}, {"12.0", "12"}}) {
    // The channel goes in as a word and comes back as a number in the same string, hence the copy
    // for each word. A number is normalised as well: "12.0" returns as "12".
    std::string channel = word;
    m.evdoCdmaGetChannel(1, "", channel, results);
    EXPECT_EQ(channel, number) << word;
  }
  m.controlBand = "";
  m.evdoCdmaSetCtrlBand("CONFIG", results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT ILLEGAL EVDO Control Channel BAND,,,,,FAIL"}));
}

TEST_F(EvdoRoutineTest, SectorParametersSentOnceAndWrittenAsGiven) {
  m.evdoCdmaSetSMask("ABC", results);  // counts as 0
  m.evdoCdmaSetSMask("ABC", results);
  m.evdoCdmaSetSMask("SUBNET_MASK", results);  // the carrier's 104
  m.evdoCdmaSetSectID(" acc82", results);
  m.evdoCdmaSetPRev("A", results);
  m.evdoCdmaSetPRev("REVA", results);
  m.evdoSetPNOffset("PN_OFFSET", results);
  // The repeated "ABC" is not sent, and what is sent is the word and not the 0 it counts as. The
  // sector ID is filled up to 32 digits and split into four words of eight, so "acc82" ends up in
  // the last one as "000acc82". "A" and "REVA" are the same revision, sent once as TYP2. The PN
  // offset word adds no command.
  EXPECT_EQ(commands(),
            (vs{":CONF:EVDO:BS:NETW:SECT:SMAS ABC", ":CONF:EVDO:BS:NETW:SECT:SMAS 104",
                ":CONF:EVDO:BS:NETW:SECT:ID:MSW \"00000000\"", ":CONF:EVDO:BS:NETW:SECT:ID:SSW \"00000000\"",
                ":CONF:EVDO:BS:NETW:SECT:ID:TSW \"00000000\"", ":CONF:EVDO:BS:NETW:SECT:ID:LSW \"000acc82\"",
                ":CONF:EVDO:BS:NETW:PLAY:TYPE TYP2"}));
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(EvdoRoutineTest, SectorParameterRejections) {
  struct Case {
    // Takes the module and the results as parameters, so the lambdas need no capture and all run
    // on the fixture's one module.
    std::function<void(MT610&, vs&)> set;
    const char* line;
    const char* name;
  };
  const std::vector<Case> cases = {
      {[](MT610& x, vs& r) { x.evdoCdmaSetSMask("129", r); }, "ILLEGAL SECTOR MASK,,, 129,,FAIL", "Subnet_Mask"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetSMask("-1", r); }, "ILLEGAL SECTOR MASK,,, -1,,FAIL", "Subnet_Mask"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetMCC("1\"0", r); }, "ILLEGAL EVDO Mobile Country Code,,, 1\"0,,FAIL", "MCC$"},
      // Words beyond a double's range read as infinities and lie in no range.
      {[](MT610& x, vs& r) { x.evdoCdmaSetMCC("1e999", r); }, "ILLEGAL EVDO Mobile Country Code,,, 1e999,,FAIL",
       "MCC$"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetColorCode("-1e999", r); }, "ILLEGAL EVDO Color Code,,, -1e999,,FAIL",
       "Color_Code$"},
      {[](MT610& x, vs& r) { x.evdoSetNumStep("1e999", r); }, "ILLEGAL EVDO NUM STEPS,,, 1e999,,FAIL", "NumStep$"},
      // A word that is no number reads 0, which is no number of steps.
      {[](MT610& x, vs& r) { x.evdoSetNumStep("INF", r); }, "ILLEGAL EVDO NUM STEPS,,, INF,,FAIL", "NumStep$"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetColorCode("300", r); }, "ILLEGAL EVDO Color Code,,, 300,,FAIL",
       "Color_Code$"},
      {[](MT610& x, vs& r) { x.evdoSetNumStep("0", r); }, "ILLEGAL EVDO NUM STEPS,,, 0,,FAIL", "NumStep$"},
      {[](MT610& x, vs& r) { x.evdoSetPreambleLen("7.5", r); }, "ILLEGAL EVDO PREAMBLE LENGTH,,, 7.5,,FAIL",
       "PreambleLen$"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetPRev("reva", r); }, "ILLEGAL EVDO Protocol Revision,,, reva,,FAIL",
       "Protocol$"},
      {[](MT610& x, vs& r) { x.evdoCdmaSetSectID("ACG1", r); }, "ILLEGAL EVDO Sector ID,,,ACG1,,FAIL",
       "EVDO Sector_ID$"},
  };
  for (const Case& c : cases) {
    events.events.clear();
    fake.log.clear();
    // The refusal of one case would otherwise hide a missing stop in the next.
    m.stopFlag = false;
    c.set(m, results);
    EXPECT_EQ(events.withPrefix("RESULT"), vs{std::string("RESULT ") + c.line});
    EXPECT_EQ(m.record(evdo::kErrorParamName), c.name) << c.line;
    EXPECT_TRUE(m.stopFlag) << c.line;
    // The refused value itself is not sent; the one command is the one that disables the opening
    // of a session.
    EXPECT_EQ(commands(), vs{":CALL:EVDO:SESS:OPEN:ENAB 0"}) << c.line;
  }
  m.stopFlag = false;
  events.events.clear();
  // The counterpart to the refusals: a valid number of steps on the same module neither throws nor
  // stops the run.
  EXPECT_NO_THROW(m.evdoSetNumStep("15", results));
  EXPECT_FALSE(m.stopFlag);
}

}  // namespace

namespace {

TEST(EvdoTables, PowerClassPerBand) {
  const double classes[6] = {3, 2, 3, 2, 2, 1};  // US800, USPC, NMT450, KPCS, AWS, IMT2000
  // The class is picked by the band's place in the array and returned as text: KPCS is the fourth
  // entry, 2, and IMT2000 the last, 1. "US_CELLULAR" gives the 3 of US800, and SEC800, which has
  // no entry of its own, also gives 3.
  EXPECT_EQ(evdo::powerClassOfBand("KPCS", classes), "2");
  EXPECT_EQ(evdo::powerClassOfBand("US_CELLULAR", classes), "3");
  EXPECT_EQ(evdo::powerClassOfBand("IMT2000", classes), "1");
  EXPECT_EQ(evdo::powerClassOfBand("SEC800", classes), "3");
}

TEST_F(EvdoRoutineTest, ModesAreSentOnlyWhenTheyChange) {
  // The mode is not recorded yet, so the test set's answer UP makes the first "up" a change to
  // nothing and no command follows.
  fake.answer(":CONF:EVDO:BS:TCH:PCON:SEL?", "\"UP\"");
  fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  m.evdoSetPwrCntrl("up", results);
  m.evdoSetPwrCntrl("down", results);
  m.evdoSetPwrCntrl("RESET", results);  // nothing in mode DOWN
  m.evdoSetPwrCntrl("-5", results);     // bits only in mode ALT
  // Of the four calls just "down" changes the mode.
  EXPECT_EQ(commands(), vs{":CONF:EVDO:BS:TCH:PCON:SEL DOWN"});
  fake.log.clear();
  m.firmwareMajor = 10;  // older firmware: "alternating" stays ALT
  m.evdoSetPwrCntrl("alternating", results);
  m.evdoSetPwrCntrl("-5", results);
  m.evdoSetPwrCntrl("20", results);
  m.evdoSetPwrCntrl("0.5", results);
  m.evdoSetPwrCntrl("RESET", results);
  // In mode ALT a number becomes a one-time command: the sign picks the direction and the rest is
  // the count, so -5 gives DOWN,5 and 20 gives UP,20. "0.5" sends nothing. RESET, ignored in mode
  // DOWN above, now has its command.
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:TCH:PCON:SEL ALT", ":CONF:EVDO:BS:TCH:PCON:ONCE DOWN,5",
                            ":CONF:EVDO:BS:TCH:PCON:ONCE UP,20", ":CONF:EVDO:BS:TCH:PCON:RES"}));
}

TEST_F(EvdoRoutineTest, AlternatingOnNewFirmwareWithAConnectionBecomesActive) {
  m.firmwareMajor = 15;
  m.firmwareBuild = 55;
  m.record(evdo::kPowerControlMode) = "UP";
  fake.answer(":CALL:EVDO:STATE?", "\"CONNECTED\"");
  fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  m.evdoSetPwrCntrl("ALTERNATING", results);
  // The fixed EPOW value is enabled and set to 0 before ACT is selected. The same request on older
  // firmware selects ALT with a single command.
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1", ":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:VAL 0",
                            ":CONF:EVDO:BS:TCH:PCON:SEL ACT"}));
}

TEST_F(EvdoRoutineTest, PowerClassWords) {
  m.record(evdo::kCchBand) = "KPCS";
  m.evdoSetPowClass("CONFIG", results);
  m.record(evdo::kCchBand) = "SEC800";
  m.evdoSetPowClass("DEF", results);
  // SAME asks the test set for the class of the current band and uses the part before the comma:
  // "4,x" gives 4.
  fake.answer(":CALL:EVDO:MSIN:PCL? SEC800", "4,x");
  m.evdoSetPowClass("SAME", results);
  m.evdoSetPowClass("5", results);
  // CONFIG and DEF take the class configured for the band, 2 for KPCS and 3 for SEC800. The band
  // is part of the command, so it must be recorded before the class is set.
  EXPECT_EQ(commands(), (vs{":CALL:EVDO:MSIN:PCL 2,KPCS", ":CALL:EVDO:MSIN:PCL 3,SEC800",
                            ":CALL:EVDO:MSIN:PCL 4,SEC800", ":CALL:EVDO:MSIN:PCL 5,SEC800"}));
  // 5 was accepted above, 6 is beyond the range. The words count in upper case only, so "config"
  // is refused although "CONFIG" is valid.
  for (const char* word : {"6", "config"}) {
    events.events.clear();
    m.evdoSetPowClass(word, results);
    EXPECT_EQ(events.withPrefix("RESULT"), vs{std::string("RESULT ILLEGAL Power Class,,,") + word + ",,FAIL"});
  }
  // A refused class leaves the record at the last one that was sent.
  EXPECT_EQ(m.record(evdo::kPowerClass), "5");
}

}  // namespace
