#include <gtest/gtest.h>

#include "PhoneDbText.h"
#include "filehelpers.h"
#include "phonedbheads.h"
#include "tests/support/tempdir.h"

namespace {

std::string lines(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) text += line + "\n";
  return text;
}

TEST(PhoneDbText, ANewTacGoesBeforeTheSixDigitBlockAndAListedOneIsReplacedInPlace) {
  const std::string head = lines(Tac6UserHead());
  const std::string added = InsertTacEntry(head, "35693803", "PHONE A1");
  EXPECT_NE(added.find("-5, *** add your tac numbers here (eight digits)\n35693803,PHONE A1\n-6,Compare 6 digits\n"),
            std::string::npos)
      << added;
  const std::string replaced = InsertTacEntry(added, "35693803", "PHONE B2");
  EXPECT_EQ(replaced, InsertTacEntry(head, "35693803", "PHONE B2"));
  // A TAC inside a comment or another entry is not its line.
  const std::string other = InsertTacEntry("-5, old 35693803 note\n135693803,X\n-6,C\n", "35693803", "NEW");
  EXPECT_EQ(other, "-5, old 35693803 note\n135693803,X\n35693803,NEW\n-6,C\n");
  EXPECT_EQ(InsertTacEntry("", "12345678", "M"), "12345678,M\n");
}

TEST(PhoneDbText, RecordsAreFoundInCapitalsAndTheirHeadersLoseTheirBlanks) {
  std::string text = "[REMARKS]\nA = x\n[ phone a1 ]\nBANDS=GSM900\n(C716XY)\nPOSITION=2B\n[B]\nX=1\n";
  RecordSpan span;
  ASSERT_TRUE(FindRecord(text, "PHONE A1", span));
  EXPECT_EQ(text.substr(span.begin, span.keys - span.begin), "[phone a1]\n");
  EXPECT_EQ(text.substr(span.keys, span.end - span.keys), "BANDS=GSM900\n(C716XY)\nPOSITION=2B\n");
  EXPECT_FALSE(FindRecord(text, "PHONE", span));
  EXPECT_EQ(RecordNames(text), (std::vector<std::string>{"phone a1", "B"}));

  // In a grouped file the same model in two groups is two records.
  std::string grouped = "{MAKER A}\n[M]\nX=1\n{MAKER B}\n[M]\nX=2\n";
  const std::string blockB = GroupBlock(grouped, "{MAKER B}");
  ASSERT_TRUE(FindRecord(grouped, "M", span, grouped.find("{MAKER B}")));
  EXPECT_EQ(grouped.substr(span.keys, span.end - span.keys), "X=2\n");
  EXPECT_EQ(blockB, "{MAKER B}\n[M]\nX=2\n");
  ASSERT_TRUE(FindRecord(grouped, "M", span, 0, grouped.find("{MAKER B}")));
  EXPECT_EQ(grouped.substr(span.keys, span.end - span.keys), "X=1\n");
}

TEST(PhoneDbText, UserFilesAreReadForARewriteInCapitals) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  dir.write("Data/CPL_DB/MPUSER.DAT", "[phone]\nrx900 = 1.0, 2.0,3.0\n");
  std::string text;
  EXPECT_EQ(ReadUserFileForRewrite(GetCplDbPath("MPUSER.DAT"), text), UserFileState::Read);
  EXPECT_EQ(text, "[PHONE]\nRX900=1.0,2.0,3.0\n");
  EXPECT_EQ(ReadUserFileForRewrite(GetCplDbPath("MPCUSER.DAT"), text), UserFileState::Missing);
  EXPECT_EQ(text, "");
  std::filesystem::create_directories(dir.path() / "Data/CPL_DB/MPTUSER.DAT");
  EXPECT_EQ(ReadUserFileForRewrite(GetCplDbPath("MPTUSER.DAT"), text), UserFileState::Unreadable);

  EXPECT_TRUE(isUserDatabase("mp user.dat"));
  EXPECT_FALSE(isUserDatabase("MPN.DAT"));
  EXPECT_EQ(phoneDbCouplerTag("C716 Antenna Coupler (XY Shuttle)"), "C716XY");
  EXPECT_EQ(phoneDbCouplerTag("C714 + C721 RF Shield (XY Shuttle)"), "C714SBC721XY");
  EXPECT_EQ(UserDatabaseHead("MPUSER.DAT")[6], "H = File : MPUSER.DAT");
}

}  // namespace
