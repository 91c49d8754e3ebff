#include "services/valuechecks.h"

#include <gtest/gtest.h>

namespace {

using editing::IntegerRange;

TEST(ValueChecks, IntegerRanges) {
  IntegerRange range;
  range.min = 1;
  range.max = 10;
  range.extraRangeCount = 2;
  range.lows[0] = range.highs[0] = 20;
  range.lows[1] = 30;
  range.highs[1] = 40;
  EXPECT_FALSE(editing::integerRangeRefusal("WAIT", 5, range));
  EXPECT_FALSE(editing::integerRangeRefusal("WAIT", 20, range));
  EXPECT_FALSE(editing::integerRangeRefusal("WAIT", 40, range));
  const auto refusal = editing::integerRangeRefusal("WAIT", 15, range);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "WAIT:\n\nInsert a value between 1 and 10" + std::string(17, ' ') +
                          "\n    or   value         20" + std::string(24, ' ') + "\n    or a value between 30 and 40" +
                          std::string(17, ' '));

  IntegerRange negative;
  negative.min = -120;
  negative.max = -20;
  EXPECT_FALSE(editing::integerRangeRefusal("X", 5, negative));
  negative.min = negative.max = -1;
  EXPECT_FALSE(editing::integerRangeRefusal("X", 123456, negative));
  IntegerRange halfNegative;
  halfNegative.min = -5;
  halfNegative.max = 0;
  EXPECT_TRUE(editing::integerRangeRefusal("X", 1, halfNegative));
}

TEST(ValueChecks, RealRange) {
  const auto refusal = editing::realRangeRefusal("POW_VOLT", 12.5, 0.0, 12.0);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "POW_VOLT:\nInsert a value between 0.00 and 12.00" + std::string(17, ' '));
  EXPECT_FALSE(editing::realRangeRefusal("POW_VOLT", 12.0, 0.0, 12.0));
  // The list-entry editor reads its text at single precision.
  EXPECT_EQ(editing::listItemRealValue("0.1"), static_cast<double>(0.1f));
  EXPECT_EQ(editing::listItemRealValue("abc"), 0.0);
}

TEST(ValueChecks, ChoiceLists) {
  const auto step = editing::stepEditorChoices("LOOPBACK, SPEECH ,HSDPA-LOOPBACK", "speech");
  EXPECT_EQ(step.entries, (std::vector<std::string>{"HSDPA-LOOPBACK", "LOOPBACK", "SPEECH"}));
  EXPECT_EQ(step.selected, 2);
  EXPECT_EQ(editing::reorderedChoices(step.entries, step.selected), "SPEECH,HSDPA-LOOPBACK,LOOPBACK");
  EXPECT_EQ(editing::stepEditorChoices("LOOPBACK,SPEECH", "NONE").selected, -1);
  EXPECT_EQ(editing::stepEditorChoices("850,900,1800", "9").selected, 2);  // 1800, 850, 900
  EXPECT_TRUE(editing::stepEditorChoices("", "X").entries.empty());

  // The list-entry editor: the sorted list's alphabetical order, then numeric order; the entry
  // beginning with the first piece selected.
  struct Case {
    const char* choices;
    std::vector<std::string> entries;
    int selected;
  };
  const Case cases[] = {
      {"10,2,1", {"1", "2", "10"}, 2},
      {"1,10", {"1", "10"}, 0},
      {"usb , Gpib,TCP", {"Gpib", "TCP", "usb"}, 2},
      {"NONE,LOOPBACK,SPEECH", {"LOOPBACK", "NONE", "SPEECH"}, 1},
      {"b,3,a,-1", {"-1", "a", "b", "3"}, 2},
      {"C,,A", {"A", "C"}, 1},
      {"X,A,B", {"A", "B", "X"}, 2},
      {"", {}, -1},
  };
  for (const Case& c : cases) {
    const editing::ChoiceList list = editing::listItemChoices(c.choices);
    EXPECT_EQ(list.entries, c.entries) << c.choices;
    EXPECT_EQ(list.selected, c.selected) << c.choices;
  }
  EXPECT_EQ(editing::selectChoice({"A", "B"}, "C"), -1);
}

}  // namespace
