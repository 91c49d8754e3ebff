#include "main/editing/steplines.h"

#include <gtest/gtest.h>

namespace {

using editing::StepConversion;

TEST(StepLines, WordAndParametersOfALine) {
  struct Case {
    const char* line;
    const char* word;
    const char* parameters;
    size_t fields;
  };
  const Case cases[] = {
      {"WAIT", "WAIT", "", 0},
      {"WAIT,", "WAIT", "", 0},
      {"WAIT,1000", "WAIT", "1000", 1},
      {",GSM_TYPE,GSM900", "GSM_TYPE", "GSM900", 1},
      {"LIMIT,a,,b,", "LIMIT", "a,,b,", 4},
      {"X,,5", "X", ",5", 2},
      {"", "", "", 0},
      {"WAIT ,1", "WAIT ", "1", 1},
  };
  for (const Case& c : cases) {
    std::string word, parameters;
    editing::splitStepLine(c.line, word, parameters);
    EXPECT_EQ(word, c.word) << c.line;
    EXPECT_EQ(parameters, c.parameters) << c.line;
    EXPECT_EQ(editing::splitStepFields(parameters).size(), c.fields) << c.line;
  }
  EXPECT_EQ(editing::splitStepFields(",5"), (std::vector<std::string>{"", "5"}));
}

TEST(StepLines, DisablingTwiceRestoresTheLine) {
  EXPECT_EQ(editing::toggleStepEnabled("CALL_BY_BS"), ",CALL_BY_BS");
  EXPECT_EQ(editing::toggleStepEnabled(editing::toggleStepEnabled(",X,1")), ",X,1");
}

TEST(StepConversionTest, ConvertsByTheEntryAndAsksOncePerLoad) {
  const StepConversion conversion("GSM_TYPE,?,-,0\n\n$OLD_WAIT;WAIT,?\r\n");
  EXPECT_EQ(conversion.entries().size(), 2u);
  std::vector<std::string> rows = {"GSM_TYPE,900", "GSM_TYPE,850", "OLD_WAIT,5", "GSM_TYPE,900,7,0", "TX_POWER,1"};
  int questions = 0;
  EXPECT_EQ(conversion.convertRows(rows, [&] { return ++questions, true; }), 3);
  EXPECT_EQ(questions, 1);
  // Same field count as the entry: not converted.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"GSM_TYPE,900,0", "GSM_TYPE,850,0", "WAIT,5", "GSM_TYPE,900,7,0", "TX_POWER,1"}));
}

TEST(StepConversionTest, NoLeavesEveryRow) {
  const StepConversion conversion("GSM_TYPE,?,-,0");
  std::vector<std::string> rows = {"GSM_TYPE,900", "GSM_TYPE,850"};
  int questions = 0;
  EXPECT_EQ(conversion.convertRows(rows, [&] { return ++questions, false; }), 0);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"GSM_TYPE,900", "GSM_TYPE,850"}));
}

TEST(StepConversionTest, BuildsTheLineFromTheTemplate) {
  EXPECT_EQ(StepConversion::BuildConvertedStepLine("GSM_TYPE,900", "GSM_TYPE,?,-,0"), "GSM_TYPE,900,0");
  EXPECT_EQ(StepConversion::BuildConvertedStepLine("A", "A,?,?"), "A,,");
  EXPECT_EQ(StepConversion::BuildConvertedStepLine("OLD,1,2", "NEW,-,?"), "NEW,2");
}

}  // namespace
