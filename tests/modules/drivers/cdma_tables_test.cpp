// The CDMA word, range and level tables, and the routines whose commands follow from them, on a
// recording transport.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "event_log.h"
#include "fake_transport.h"

namespace {

using vs = std::vector<std::string>;

TEST(CdmaTables, BandWordsOfResolutionAndSetUp) {
  struct Case {
    const char* word;
    const char* resolved;  // resolution (upper-cased word)
    const char* setup;     // traffic/control set-up ("" rejected)
  };
  for (Case c : {Case{"CELLULAR", "US800", "US800"}, Case{"US_CELL", "US800", ""}, Case{"PCS", "USPC", "USPC"},
                 Case{"US1900", "USPC", "USPC"}, Case{"KOR", "US800", "KPCS"}, Case{"KOREAN_PCS", "KPCS", ""},
                 Case{"450 MHZ", "NMT450", "NMT450"}, Case{"NMT-450", "NMT450", "NMT450"}, Case{"AWS", "AWS", "AWS"},
                 Case{"IMT2000", "IMT2000", "IMT2000"}, Case{"PRIMARY", "PRIMARY", "PRIMARY"},
                 Case{"2ND", "US800", "SECONDARY"}, Case{"MARS", "US800", ""}}) {
    EXPECT_EQ(cdma::resolvedBandWord(c.word), c.resolved) << c.word;
    EXPECT_EQ(cdma::setupBandWord(c.word), c.setup) << c.word;
  }
  EXPECT_EQ(cdma::setupBandWord("cell"), "");  // the set-up words are exact
  EXPECT_EQ(cdma::bandInAnswer("\"IMT2000\""), "IMT2000");
  EXPECT_EQ(cdma::bandInAnswer("\"NONE\""), "");
}

TEST(CdmaTables, ChannelValidityPerBandClass) {
  struct Case {
    const char* band;
    const char* channel;
    bool valid;
  };
  for (Case c : {Case{"US800", "0", false},     Case{"US800", "799", true},    Case{"US800", "800", false},
                 Case{"US800", "991", true},    Case{"US800", "1023", true},   Case{"USPC", "0", false},
                 Case{"USPC", "1199", true},    Case{"USPC", "1200", false},   Case{"KPCS", "599", true},
                 Case{"AWS", "0", true},        Case{"AWS", "899", true},      Case{"AWS", "900", false},
                 Case{"NMT450", "300", true},   Case{"NMT450", "301", false},  Case{"NMT450", "1038", false},
                 Case{"NMT450", "1039", true},  Case{"NMT450", "300.7", true},  // read with atoi
                 Case{"IMT2000", "1199", true}, Case{"TACS", "1329", true},    Case{"JTACS", "800", false},
                 Case{"900M", "699", true},     Case{"1800M", "1500", false},  Case{"MARS", "1", false}}) {
    EXPECT_EQ(cdma::channelIsValid(c.band, c.channel), c.valid) << c.band << " " << c.channel;
  }
}

TEST(CdmaTables, TransmitFrequencies) {
  EXPECT_NEAR(cdma::transmitFrequency(1, 1), 825.03, 1e-9);
  EXPECT_NEAR(cdma::transmitFrequency(1, 1013), 824.70, 1e-9);
  EXPECT_NEAR(cdma::transmitFrequency(2, 25), 1851.25, 1e-9);
  EXPECT_NEAR(cdma::transmitFrequency(5, 1), 450.0, 1e-9);
  EXPECT_EQ(cdma::transmitFrequency(5, 1024), 1024);  // outside every NMT450 range
  EXPECT_EQ(cdma::transmitFrequency(4, 100), 100);    // no such code
  // A code that is no whole number an int holds is no code either.
  for (const double code : {9.91e37, -9.91e37, 1e308, HUGE_VAL, std::nan(""), 1.5})
    EXPECT_EQ(cdma::transmitFrequency(code, 100), 100) << code;
}

TEST(CdmaTables, LevelLoweringAndServiceOptions) {
  EXPECT_DOUBLE_EQ(cdma::loweredLevel(-20, 2.35), -22.4);
  EXPECT_DOUBLE_EQ(cdma::loweredLevel(-20, 0), -20.1);
  EXPECT_DOUBLE_EQ(cdma::loweredLevel(-20, 2), -22);
  EXPECT_EQ(cdma::legalServiceOptions(3), "1; 2; 3; or 55");
  EXPECT_EQ(cdma::legalServiceOptions(5), "9; 17; 55; or 32768");
  EXPECT_TRUE(cdma::serviceOptionFits(2, "32768"));
  EXPECT_FALSE(cdma::serviceOptionFits(3, "9"));
  EXPECT_FALSE(cdma::serviceOptionFits(6, "1"));
}

TEST(CdmaTables, InterfaceWordsAndSentWords) {
  EXPECT_EQ(cdma::channelWord("LO"), 0);
  EXPECT_EQ(cdma::channelWord("MEDIUM"), 1);
  EXPECT_EQ(cdma::channelWord("HI"), 2);
  EXPECT_EQ(cdma::channelWord("TRAFF"), 3);
  EXPECT_EQ(cdma::channelWord("CONF"), 4);
  EXPECT_EQ(cdma::channelWord("384"), -1);
  for (const char* bad : {"31;0", "3\"1", "3\n1", "\t"}) EXPECT_FALSE(cdma::sendableWord(bad)) << bad;
  EXPECT_TRUE(cdma::sendableWord("-55.5"));
}

TEST(CdmaTables, NetworkTextBreaksAfterABreakCharacterOrHard) {
  const std::string thirty(30, 'a');
  EXPECT_EQ(cdma::brokenText(thirty), thirty);
  EXPECT_EQ(cdma::brokenText("Please switch the phone on now; then wait"),
            "Please switch the phone on now;\n then wait\n");
  EXPECT_EQ(cdma::brokenText(std::string(35, 'b')), std::string(30, 'b') + "\n" + std::string(5, 'b') + "\n");
}

class CdmaRoutineTest : public drivertest::ModuleTest {
 protected:
  vs commands() const {
    vs out;
    for (const std::string& e : fake.log)
      if (e.rfind("CMD ", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
  drivertest::HookedEventLog events{m};
  vs results;
};

TEST_F(CdmaRoutineTest, HighPowerWarningLowersTheLevelUntilAccepted) {
  fake.queue(":SYST:ERR?", {"-221,\"Warning:high Power:Level 2.35 dBm\"", "0,\"No error\""});
  m.CheckSetCDMALevel("-20", results);
  EXPECT_EQ(commands(), (vs{":CONF:CDMA:BS:LEV -20", ":CONF:CDMA:BS:LEV -22.4"}));
  EXPECT_EQ(m.record(cdma::kBaseLevel), "-22.4");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Base Level: -22.4"}));
}

TEST_F(CdmaRoutineTest, LevelRefusedForAnotherReasonStopsWithALine) {
  fake.answer(":SYST:ERR?", "-222,\"Data out of range\"");
  m.CheckSetCDMALevel("-20", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT ILLEGAL BASE LEVEL ,,,-20,dBm,FAIL"}));
}

// Words whose magnitude is beyond a double's range read as infinities and are refused as a level
// out of range is: nothing is sent, the run stops, and the closing line names the word.
TEST_F(CdmaRoutineTest, LevelsThatAreNoFiniteNumberAreRefusedAsOutOfRange) {
  fake.answer(":SYST:ERR?", "0,\"No error\"");
  for (const std::string word : {"1e999", "-1e999", "-130"}) {
    SCOPED_TRACE(word);
    fake.log.clear();
    events.events.clear();
    m.stopFlag = false;
    m.CheckSetCDMALevel(word, results);
    EXPECT_EQ(commands(), vs{});
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.record(cdma::kErrorParamValue), word);
    EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Base Level: " + word}));
  }
}

// Words of other steps that are no finite number are refused as out-of-range ones are: the area code
// and the level of the maximum-power measurement.
TEST_F(CdmaRoutineTest, OtherWordsThatAreNoFiniteNumberAreRefusedAsOutOfRange) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> run;
    const char* outOfRange;
  };
  const Case cases[] = {
      {"area code", [this](const std::string& w) { m.evCdmaCheckAreaCode(w, results); }, "1000"},
      {"maximum power", [this](const std::string& w) { m.evCdmaMeasMaxMobilePower("1", w, results); }, "-121"},
  };
  fake.answer(":SYST:ERR?", "0,\"No error\"");
  for (const Case& c : cases) {
    for (const std::string& word : vs{"1e999", "-1e999", c.outOfRange}) {
      SCOPED_TRACE(std::string(c.name) + " " + word);
      m.stopFlag = false;
      m.record(cdma::kErrorParamValue) = "";
      c.run(word);
      EXPECT_TRUE(m.stopFlag);
      EXPECT_EQ(m.record(cdma::kErrorParamValue), word);
    }
  }
}

// The sector-one levels and the AWGN level refuse a word outside their ranges, and a word that
// reaches the check as no finite number (whichever of these the number parser still reads so):
// nothing of the level is sent, the run stops, and the line names the word. A word inside the
// range is sent.
TEST_F(CdmaRoutineTest, SectorOneAndAwgnLevelsRefuseWordsOutsideTheirRanges) {
  vs nonFinite;
  for (const char* word : {"NAN", "-nan", "nan(1)", "INF", "-inf", "1e999"})
    if (!std::isfinite(stringToDouble(word, 0))) nonFinite.push_back(word);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> run;
    vs outOfRange;
    const char* inRange;
    const char* command;  // the level's command, up to the value
    const char* item;     // the refusal's line, up to the value
  };
  const Case cases[] = {
      {"pilot",
       [this](const std::string& w) { m.evCdmaSetSectorOne(w, "", "", "", "", "", ""); },
       {"-4.9", "-32.1"},
       "-7",
       ":RFG:CDMA:PIL1 ",
       "ILLEGAL PILOT LEVEL"},
      {"FCH",
       [this](const std::string& w) { m.evCdmaSetSectorOne("", "", "", "", "", w, ""); },
       {"0", "-33"},
       "-7.4",
       ":RFG:CDMA:FCH1 ",
       "ILLEGAL FCH LEVEL"},
      {"AWGN",
       [this](const std::string& w) { m.evCdmaSetAwgn("SKIP", w, results); },
       {"5.1", "-10.1"},
       "-3",
       ":RFG:CDMA:AWGN ",
       "ILLEGAL AWGN LEVEL"},
  };
  fake.answer(":SYST:ERR?", "0,\"No error\"");
  for (const Case& c : cases) {
    vs refused = c.outOfRange;
    refused.insert(refused.end(), nonFinite.begin(), nonFinite.end());
    for (const std::string& word : refused) {
      SCOPED_TRACE(std::string(c.name) + " " + word);
      fake.log.clear();
      events.events.clear();
      m.stopFlag = false;
      c.run(word);
      EXPECT_EQ(commands(), vs{});
      EXPECT_TRUE(m.stopFlag);
      EXPECT_EQ(m.record(cdma::kErrorParamValue), word);
      EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT " + std::string(c.item) + ",,," + word + ",,FAIL"}));
    }
    SCOPED_TRACE(std::string(c.name) + " " + c.inRange);
    fake.log.clear();
    m.stopFlag = false;
    c.run(c.inRange);
    EXPECT_EQ(commands(), vs{c.command + std::string(c.inRange)});
    EXPECT_FALSE(m.stopFlag);
  }
}

// A test set whose warning never lowers the level ("-0.10 dB" too high) keeps refusing every level
// it is given: the loop ends at its bound of settings with the refusal's line, and on a Stop at
// once without a further setting or line. The warnings run out (the set then accepts) after the
// bound, so a loop without these ends is seen to go past it.
TEST_F(CdmaRoutineTest, ALevelTheTestSetKeepsRefusingEndsAtTheBoundAndOnStop) {
  const std::string warning = "-221,\"Warning:high Power:Level -0.10 dBm\"";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Stop" : "bound");
    fake.log.clear();
    events.events.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.record(cdma::kBaseLevel) = "";
    fake.queue(":SYST:ERR?", vs(cdma::kMaxLevelSettings + 100, warning));
    fake.answer(":SYST:ERR?", "0,\"No error\"");
    // The technician presses Stop while the third answer is awaited.
    int asks = 0;
    fake.onAsk = [&](const std::string& query) {
      if (stop && query == ":SYST:ERR?" && ++asks == 3) m.stopFlag = true;
    };
    m.CheckSetCDMALevel("-20", results);
    fake.onAsk = nullptr;
    const vs sent = commands();
    EXPECT_TRUE(m.stopFlag);
    if (stop) {
      EXPECT_EQ(sent, (vs{":CONF:CDMA:BS:LEV -20", ":CONF:CDMA:BS:LEV -19.9", ":CONF:CDMA:BS:LEV -19.8"}));
      EXPECT_EQ(events.withPrefix("RESULT"), vs{});
      EXPECT_EQ(m.Sv_Pfc, 0);
    } else {
      ASSERT_EQ(sent.size(), static_cast<size_t>(cdma::kMaxLevelSettings));
      EXPECT_EQ(events.withPrefix("RESULT"),
                (vs{"RESULT ILLEGAL BASE LEVEL ,,," + sent.back().substr(18) + ",dBm,FAIL"}));
      EXPECT_EQ(m.Sv_Pfc, 1);
    }
  }
}

TEST_F(CdmaRoutineTest, LowLevelsAreSentOnceWithoutAskingAndEqualLevelsNotAgain) {
  m.evCdmaSetBaseLevel("-60", results);
  m.evCdmaSetBaseLevel("-60", results);
  EXPECT_EQ(commands(), (vs{":CONF:CDMA:BS:LEV -60"}));
  m.evCdmaSetBaseLevel("-130", results);  // ignored without a message
  EXPECT_EQ(events.withPrefix("RESULT Base Level"), (vs{"RESULT Base Level: -60"}));
}

TEST_F(CdmaRoutineTest, ResultsBufferLineRepeatsTheSetUpRecord) {
  m.record(cdma::kTrafficBand) = "USPC";
  m.record(cdma::kAmpsSatFrequency) = "6000";
  m.record(42) = "R76800";
  m.evCdmaResultsBufferAdd("BAD_PARAM", "*", "c", "d", "e", results);
  m.evCdmaResultsBufferAdd("CDMA_FER", " ", "", "", "", results);
  ASSERT_EQ(results.size(), 2u);
  std::string middle = ",";  // entry 2
  middle += "USPC,";         // 3
  middle += std::string(10, ',') + "6000," + std::string(27, ',') + "R76800,";
  EXPECT_EQ(results[0], "CDMA_BAD_PARAM," + middle + "*,d,e,c");
  EXPECT_EQ(results[1], "CDMA_FER," + middle + " ,,,");
  m.resultsBufferOn() = 0;
  m.evCdmaResultsBufferAdd("X", "", "", "", "", results);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(CdmaRoutineTest, TrafficChannelWordsAndRanges) {
  fake.answer(":CALL:CDMA:HAND:BAND?", "\"AWS\"");
  m.record(cdma::kTrafficBand) = "AWS";
  m.EvAwsMidChannel = 450;
  m.evCdmaSetTrafChan("mid", results);
  m.evCdmaSetTrafChan("900", results);
  EXPECT_EQ(commands(), (vs{":CONFIGURE:CDMA:BS:TCH:ARFCN 450,AWS", ":CALL:CDMA:HAND:TCH 450"}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT ILLEGAL TRAFFIC CHANNEL,,,900,,FAIL"}));
  EXPECT_EQ(m.record(cdma::kErrorParamName), "Chan$");
  EXPECT_EQ(results.size(), 1u);  // the BAD_PARAM buffer line
}

TEST_F(CdmaRoutineTest, ControlChannelWordHoldingACommandSeparatorIsRejected) {
  m.evCdmaCcch("US800", "384", "300", "-60", "310", "0;*RST", "1", results);
  EXPECT_EQ(events.withPrefix("RESULT ILLEGAL"), (vs{"RESULT ILLEGAL MNC,,,0;*RST,,FAIL"}));
  for (const std::string& c : commands()) EXPECT_EQ(c.find("*RST"), std::string::npos) << c;
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.record(cdma::kControlBand), "");  // nothing stored after a rejection
}

}  // namespace
