// The display rules the Running tab and the compact window share.
#include <gtest/gtest.h>

#include "RunDisplayModel.h"

namespace enginetest {
namespace {

// The text is centred by equal blanks on both sides up to 12 characters: "PASS" gets 4 and 4,
// "FAIL (2)" gets 2 and 2. Longer texts and the empty one stay as they are.
TEST(DisplayModel, ResultBoxTextsAndColours) {
  struct Case {
    const char* text;
    const char* shown;
    unsigned tab;
    std::optional<unsigned> compact;
  };
  // A text with no known verdict still gets a colour on the tab, but none in the compact window.
  // "PASS StopOnFail" shows that PASS takes precedence over StopOnFail.
  const Case cases[] = {
      {"PASS", "    PASS    ", 0x008000, 0x008000},
      {"USER BREAK", " USER BREAK ", 0x1F54E0, 0x1F54E0},
      {"FAIL (2)", "  FAIL (2)  ", 0xE60000, 0xE60000},
      {"StopOnFail", " StopOnFail ", 0x3890FD, 0x3890FD},
      {"Finished", "  Finished  ", 0xE60000, std::nullopt},
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN", 0xE60000, std::nullopt},
      {"PASS StopOnFail", "PASS StopOnFail", 0x008000, 0x008000},
      {"", "", 0xE60000, std::nullopt},
  };
  for (const Case& c : cases) {
    // The colours are asked for the padded text, so they must be found despite the blanks around
    // the word.
    const std::string shown = RunDisplayModel::paddedResultText(c.text);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(RunDisplayModel::resultBoxColour(shown), c.tab) << c.text;
    EXPECT_EQ(RunDisplayModel::compactResultBoxColour(shown), c.compact) << c.text;
  }
  // An odd length stays one short of 12 characters.
  EXPECT_EQ(RunDisplayModel::paddedResultText("FAIL1"), "   FAIL1   ");
}

// Only the exact text "FAIL" gets the failure colour; with a trailing blank it is coloured like
// any other non-empty text.
TEST(DisplayModel, RowColoursByVerdict) {
  EXPECT_EQ(RunDisplayModel::rowColour("FAIL"), 0xC90000u);
  EXPECT_EQ(RunDisplayModel::rowColour(""), 0x1F54E0u);
  EXPECT_EQ(RunDisplayModel::rowColour("PASS"), 0x006600u);
  EXPECT_EQ(RunDisplayModel::rowColour("FAIL "), 0x006600u);
}

// 150 of 100 becomes 100, while 40 passes unchanged. A maximum of 0 holds the position at 0.
TEST(DisplayModel, ProgressIsCappedAtTheMaximum) {
  EXPECT_EQ(RunDisplayModel::progress(150, 100).position, 100);
  EXPECT_EQ(RunDisplayModel::progress(150, 100).maximum, 100);
  EXPECT_EQ(RunDisplayModel::progress(40, 100).position, 40);
  EXPECT_EQ(RunDisplayModel::progress(5, 0).position, 0);
}

// The whole text has to match: "12" gets no colour although it begins with "1".
TEST(DisplayModel, StationColours) {
  EXPECT_EQ(RunDisplayModel::stationColour("1"), 0x7E83A1u);
  EXPECT_EQ(RunDisplayModel::stationColour("2"), 0xA9635Bu);
  EXPECT_EQ(RunDisplayModel::stationColour("3"), 0x6C876Fu);
  EXPECT_EQ(RunDisplayModel::stationColour("4"), 0xA9A672u);
  for (const char* other : {"None", "0", "5", "12", ""}) EXPECT_EQ(RunDisplayModel::stationColour(other), std::nullopt);
}

}  // namespace
}  // namespace enginetest
