// Runs on a T640 station (the T640 plug-in and the GPIB transport through ModHub, the simulated
// T640 behind the simulated GPIB library): the identity checks after a registration, the three-button voice
// check, the header lines, and the CDMA finders that do not search.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "t640_station.h"

namespace enginetest {
namespace {

class T640IdentityRun : public T640Station {
 protected:
  T640IdentityRun() : T640Station(true) {}
  // The shown row of an item (empty fields when there is none).
  std::array<std::string, 6> row(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r;
    return {};
  }
  // The shield-box events the module raises, recorded beside the run's own handlers.
  struct ShieldBoxEvents {
    vs raised;
    void onSend(std::string command) { raised.push_back("send " + command); }
    void onQuery(std::string command, std::string expected, std::string, std::string) {
      raised.push_back("query " + command + " " + expected);
    }
  };
};

const vs kRegistered = {"CDMA_NETWORK", "CHANGE_CCCH,CELL,283,1,-60,310,26,1", "MS_REG,5"};

vs withSteps(vs lines, std::initializer_list<const char*> steps) {
  lines.insert(lines.end(), steps.begin(), steps.end());
  return lines;
}

// The identity read by the registration decides: a null ESN or MEID fails "Mobile ID All Zeros" and
// stops the run before the all-F check, an all-ones one fails "Mobile ID All F's", any other passes
// both checks without a line.
TEST_F(T640IdentityRun, TheIdentityChecksFailANullOrAllOnesIdentityAndStopTheRun) {
  const struct {
    const char* name;
    const char* maker;  // the ESN's parts (an ESN phone)
    const char* serial;
    const char* meid;    // null: an ESN phone; else the MEID answer
    const char* esn;     // the identity read
    const char* failed;  // the failing item; null: both pass
  } cases[] = {
      {"good ESN", "5", "4096", nullptr, "00500004096", nullptr},
      {"null ESN", "0", "0", nullptr, "00000000000", "Mobile ID All Zeros"},
      {"all-ones ESN", "255", "16777215", nullptr, "25516777215", "Mobile ID All F's"},
      {"all-ones MEID", "5", "4096", "\"4294967295-16777215\"", "429496729516777215", "Mobile ID All F's"},
      {"good MEID", "5", "4096", "\"27000 12345-67890123\"", "270001234567890123", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    set.setAnswer(":CALL:MDAT:MEID?", c.meid != nullptr ? "1" : "0");
    if (c.meid != nullptr) set.setAnswer(":CALL:MDAT:MEID:DEC?", c.meid);
    afterStart({{"CALL:MDATa:ESN:MCOD", c.maker}, {"CALL:MDATa:ESN:SNUM", c.serial}});
    go(withSteps(kRegistered, {"ESN_MEID_NOT_ALL_0", "ESN_MEID_NOT_ALL_F", "FIXTEXT,After"}));
    ASSERT_TRUE(shown("Mobile Registration on channel: |PASS")) << ::testing::PrintToString(display.rowItems());
    EXPECT_EQ(common().ESN, c.esn);
    EXPECT_EQ(shown("Mobile ID All Zeros|FAIL"), c.failed != nullptr && std::string(c.failed) == "Mobile ID All Zeros");
    EXPECT_EQ(shown("Mobile ID All F's|FAIL"), c.failed != nullptr && std::string(c.failed) == "Mobile ID All F's");
    EXPECT_EQ(shown("After|"), c.failed == nullptr);
    EXPECT_EQ(display.result, c.failed == nullptr ? "PASS" : "FAIL");
    if (c.failed == nullptr) continue;
    // The results-buffer line: the item padded to 62 characters, "FAIL **", then the fail mark.
    const std::string item = c.failed;
    EXPECT_NE(resultFileText().find("CDMA_" + item + std::string(62 - item.size(), ' ') + "FAIL **,"),
              std::string::npos);
    EXPECT_EQ(common().Sv_Pfc, 1);
  }
}

// Each answer takes its result word, verdict and description; a box closed without a button fails
// with no word. A failure adds the traffic band's code from the T640's band table; the run goes on.
// The T640 neither unlocks nor asks for the shield box.
TEST_F(T640IdentityRun, TheThreeButtonVoiceCheckJudgesEachAnswerByItsBand) {
  const struct {
    const char* band;
    int answer;  // 1 GOOD, 3 POOR/LOW, 2 NONE, 0 the box closed
    const char* word;
    const char* verdict;
    // null: none stored; the definition's last field keeps the line break the entry reader ends it with
    const char* description;
    const char* codes;
  } cases[] = {
      {"CELL", 1, "PASS", "PASS", "RESULT: 000", ""},
      {"CELL", 3, "LAUD", "FAIL", "RESULT: 031", "3-16,"},
      {"PCS", 2, "NAUD", "FAIL", "RESULT: 030\n", "3-17,"},
      {"CELL", 0, "", "FAIL", nullptr, "3-16,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " " + std::to_string(c.answer));
    restart();
    ShieldBoxEvents box;
    common().hook_send2SBC733Event(&box, &ShieldBoxEvents::onSend);
    common().hook_query2SBC733Event(&box, &ShieldBoxEvents::onQuery);
    op.expect({"decision3", "How does the audio being played back sound?", c.answer});
    const std::string traffic =
        std::string("CDMA_TRAF,") + c.band + (std::string(c.band) == "PCS" ? ",25,1,2" : ",384,1,2");
    go({"DESCRIPTION,before", "CHANGE_CCCH,CELL,283,1,-60,310,26,1", traffic, "CDMA_VOICE_3BTN_CHECK",
        "FIXTEXT,After"});
    common().unhook_send2SBC733Event(&box, &ShieldBoxEvents::onSend);
    common().unhook_query2SBC733Event(&box, &ShieldBoxEvents::onQuery);
    ASSERT_FALSE(op.shown.empty());
    EXPECT_EQ(op.shown.back().extra, (vs{"GOOD", "POOR/LOW", "NONE"}));
    EXPECT_EQ(row("CDMA Voice Check"), (std::array<std::string, 6>{"CDMA Voice Check", "", "", c.word, "", c.verdict}));
    const std::string word = c.word;
    EXPECT_NE(resultFileText().find("CDMA Voice Check" + std::string(50 - word.size(), ' ') + word + ","),
              std::string::npos);
    EXPECT_EQ(common().sv_Test_description, c.description != nullptr ? c.description : "before");
    EXPECT_EQ(common().failureCodes, c.codes);
    EXPECT_EQ(common().Sv_Pfc, std::string(c.verdict) == "FAIL" ? 1 : 0);
    EXPECT_TRUE(shown("After|"));
    EXPECT_EQ(box.raised, vs{});
  }
}

// Words after the step, or a site's definition of fewer than 14 fields, are a parameter error: no
// box, and the run stops.
TEST_F(T640IdentityRun, TheThreeButtonVoiceCheckRefusesWordsAndAShortDefinition) {
  for (const bool shortDefinition : {false, true}) {
    SCOPED_TRACE(shortDefinition ? "short definition" : "a word");
    restart();
    if (shortDefinition)
      dir.write("Data/Init/SpecialUserEntries.ini",
                "[DecisionBoxes]\r\nCDMA VOICE CHECK 3 BTN=How was it?,Voice,GOOD,BAD,NONE\r\n");
    op.expect({"decision", "CDMA ERROR ! ", 1});
    go({shortDefinition ? "CDMA_VOICE_3BTN_CHECK" : "CDMA_VOICE_3BTN_CHECK,1", "FIXTEXT,After"});
    EXPECT_FALSE(shown("CDMA Voice Check|PASS"));
    EXPECT_FALSE(shown("CDMA Voice Check|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(common().failureCodes, "9-0,");
  }
}

// The header step's line: its word with "CDMA_" before it, the set-up record's entries 2 to 42 (the
// control channel's band, channel and level here), then four empty fields; the box step's the same.
TEST_F(T640IdentityRun, TheHeaderStepsAddTheSetUpRecordAsABufferLine) {
  go({"CHANGE_CCCH,CELL,283,1,-60,310,26,1", "MEASUREMENT_HEADERS", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  // Entries 2 to 42: 4 the control band, 6 the control channel, 11 the base level.
  std::string setUp;
  for (int entry = 2; entry <= 42; ++entry)
    setUp += std::string(entry == 4 ? "CELL" : entry == 6 ? "283" : entry == 11 ? "-60" : "") + ",";
  const std::string line = "CDMA_MEASUREMENT_HEADERS," + setUp + ",,,";
  const std::string file = resultFileText();
  EXPECT_NE(file.find(line + "\r"), std::string::npos) << file;

  vs results;
  cdma().CDMA_boxNew("BOX_NEW", results);
  EXPECT_EQ(results, vs{"CDMA_BOX_NEW," + setUp + ",,,"});
  cdma().CDMA_boxNew("CDMA_SECTION", results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], "CDMA_SECTION," + setUp + ",,,");
}

// The Y-only and best-XY finders send nothing and answer whether the last reference coupling or auto
// position ran to its end.
TEST_F(T640IdentityRun, TheCdmaFindersSendNothingAndAnswerByTheCouplingsEnd) {
  go({"CDMA_NETWORK"});
  for (const int aborted : {0, 1}) {
    SCOPED_TRACE(aborted);
    common().couplingAbortFlag = aborted;
    set.clearCommands();
    EXPECT_EQ(cdma().CPL_CDMA_positionFinderYOnly("CDMA US800"), aborted == 0);
    EXPECT_EQ(cdma().CPL_CDMA_positionFinderBestXY("CDMA US800"), aborted == 0);
    common().COMMON_ScpiAsk("*OPC?");
    EXPECT_EQ(set.commands(), vs{"*OPC?"});
  }
}

}  // namespace
}  // namespace enginetest
