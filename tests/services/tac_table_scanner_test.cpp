// The TAC table scanner: lines read with their numbers and directives, and the end of a scan at a
// table read twice.
#include <gtest/gtest.h>
#include <log4cxx/logger.h>

#include "services/TacTableScanner.h"
#include "tests/support/tempdir.h"

namespace {

TacLine lineOf(const std::string& text) {
  testsupport::TempDir dir;
  const std::string path = dir.write("T.DAT", text + "\r\n").string();
  TacTableScanner scanner(log4cxx::Logger::getLogger("Menue"), path);
  TacLine line;
  EXPECT_TRUE(scanner.next(line));
  return line;
}

TEST(TacTableScanner, DirectivesAndActionWords) {
  struct Case {
    const char* text;
    TacDirective directive;
    TacAction action;
    const char* value;
  };
  const Case cases[] = {
      {"-1, TAC6 USER.DAT", TacDirective::Continue, TacAction::None, "TAC6USER.DAT"},
      {"-2,USERTAC.DAT", TacDirective::UserList, TacAction::None, "USERTAC.DAT"},
      {"-3,note", TacDirective::Comment, TacAction::None, "note"},
      {"-5, *** add", TacDirective::Comment, TacAction::None, "***add"},
      {"-4,Acme Maker", TacDirective::Label, TacAction::None, "AcmeMaker"},
      {"-6,Compare 6 digits", TacDirective::Compare6, TacAction::None, "Compare6digits"},
      {"-7,MPUSER.DAT", TacDirective::Database, TacAction::None, "MPUSER.DAT"},
      {"-8,Compare 8 digits", TacDirective::Compare8, TacAction::None, "Compare8digits"},
      {"-9, ANT", TacDirective::Action, TacAction::Assign, "ANT"},
      {"-9,STD", TacDirective::Action, TacAction::Standard, "STD"},
      {"-9,SUWN", TacDirective::Action, TacAction::SwitchToDelivered, "SUWN"},
      {"-9,SUWS", TacDirective::Action, TacAction::SkipNext, "SUWS"},
      {"-9,XYZ", TacDirective::Action, TacAction::None, "XYZ"},
      {"-10,x", TacDirective::None, TacAction::None, "x"},
      {"351234,Acme X1, Acme X2", TacDirective::None, TacAction::None, "Acme X1, Acme X2"},
      {"text without number", TacDirective::None, TacAction::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TacLine line = lineOf(c.text);
    EXPECT_EQ(line.directive(), c.directive);
    EXPECT_EQ(line.action(), c.action);
    EXPECT_EQ(line.value(), c.value);
  }
  EXPECT_EQ(tacDatabaseLabel("MPUSER.DAT"), "User Database");
  EXPECT_EQ(tacDatabaseLabel("MPOTHER.DAT"), "Various");
}

TEST(TacTableScanner, AContinuationIntoATableReadAlreadyEndsTheScan) {
  testsupport::TempDir dir;
  const std::string first = dir.write("A.DAT", "-1,B.DAT\r\n1,a\r\n").string();
  const std::string second = dir.write("B.DAT", "-1,A.DAT\r\n2,b\r\n").string();
  TacTableScanner scanner(log4cxx::Logger::getLogger("Menue"), first);
  TacLine line;
  ASSERT_TRUE(scanner.next(line));
  EXPECT_TRUE(scanner.continueWith(second));
  ASSERT_TRUE(scanner.next(line));
  EXPECT_EQ(line.text, "-1,A.DAT");
  EXPECT_FALSE(scanner.continueWith(first));
  EXPECT_TRUE(scanner.cycled());
  EXPECT_FALSE(scanner.next(line));
}

}  // namespace
