// The coupler blocks of a grouped model record: split, shown as rows, rebuilt and written back.
#include <gtest/gtest.h>

#include "CouplerBlocks.h"

namespace couplerblockstest {

// Checks the path of a coupler record from the database text to tags and blocks, on to editable
// rows, and back into the text. Keys listed here hold one undivided value, so the comma in
// "AGPS=9,1" stays in low.
const std::vector<std::string> kSingle = {"POSITION", "AGPS"};
// Holds the awkward cases: blanks around "=", a line without "=", a tag that begins like another,
// and model M in two groups.
const std::string kDatabase =
    "{REMARKS}\n[REMARKS]\nA=1\n{G}\n[M]\nBANDS = US800\n(C716)\nPOSITION = 3\nRXUS800=1.0,2.0,3.0\nTXUS800=4.0,5.0\n"
    "NOTE\nAGPS=9.0\n(C716XY)\nPOSITION=2B\nRXAWS=1,1,1\n[N]\n(C716)\n{H}\n[M]\n(SBC733)\n";

TEST(CouplerBlocks, SplitsTheRecordIntoTagsAndTheirKeyLines) {
  const std::string record = GroupedRecordText(kDatabase, "G", "M");
  CouplerBlocks blocks;
  blocks.Split(record);
  EXPECT_EQ(blocks.tags, (std::vector<std::string>{"C716", "C716XY"}));
  // "POSITION = 3" loses its blanks, and NOTE is dropped because it has no "=".
  EXPECT_EQ(blocks.blocks[0], "POSITION=3\nRXUS800=1.0,2.0,3.0\nTXUS800=4.0,5.0\nAGPS=9.0\n");
  EXPECT_EQ(blocks.Text(),
            "(C716)\nPOSITION=3\nRXUS800=1.0,2.0,3.0\nTXUS800=4.0,5.0\nAGPS=9.0\n(C716XY)\n"
            "POSITION=2B\nRXAWS=1,1,1\n");
  // The same model in another group is another record.
  blocks.Split(GroupedRecordText(kDatabase, "H", "M"));
  EXPECT_EQ(blocks.tags, std::vector<std::string>{"SBC733"});
  EXPECT_TRUE(GroupedRecordText(kDatabase, "G", "X").empty());

  const std::vector<CouplingValueRow> rows =
      CouplingRows("POSITION=3\nRXUS800=1.0,2.0,3.0\nTXUS800=4.0,5.0\nAGPS=9,1\n", kSingle);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].low, "3");
  EXPECT_EQ(rows[1].high, "3.0");
  EXPECT_EQ(rows[2].mid, "5.0");
  // Two values fill low and mid; high stays empty.
  EXPECT_EQ(rows[2].high, "");
  EXPECT_EQ(rows[3].low, "9,1");
}

TEST(CouplerBlocks, RebuiltBlocksAskBeforeAPositionChanges) {
  const std::string old = "POSITION=3\nRXUS800=1,1,1\n";
  std::vector<CouplingValueRow> rows = CouplingRows(old, kSingle);
  rows[1].low = "7";
  int asked = 0;
  auto keep = [&asked](bool answer) {
    return [&asked, answer] {
      ++asked;
      return answer;
    };
  };
  EXPECT_EQ(CouplingBlockOfRows(rows, kSingle, old, keep(true)), "POSITION=3\nRXUS800=7,1,1\n");
  EXPECT_EQ(asked, 0);
  rows[0].low = "4";
  // Refusing restores only the old position; the changed 7 is still taken.
  EXPECT_EQ(CouplingBlockOfRows(rows, kSingle, old, keep(false)), "POSITION=3\nRXUS800=7,1,1\n");
  EXPECT_EQ(CouplingBlockOfRows(rows, kSingle, old, keep(true)), "POSITION=4\nRXUS800=7,1,1\n");
  // One question for each rebuild with a changed position; the first rebuild asked nothing.
  EXPECT_EQ(asked, 2);
}

TEST(CouplerBlocks, BandEntriesGoInPairsAndThePositionStays) {
  const std::vector<CouplingValueRow> rows =
      CouplingRows("POSITION=3\nRXUS800=1,1,1\nTXUS800=2,2,2\nDLLTE1=1,1,1\nULLTE1=2,2,2\nAGPS=1\n", kSingle);
  EXPECT_EQ(CouplingPairStart(rows, 0), -1);
  EXPECT_EQ(CouplingPairStart(rows, 1), 1);
  // TX at row 2 leads back to its RX at row 1, and UL at row 4 to its DL at row 3. Single-value
  // rows and an index of -1 give -1.
  EXPECT_EQ(CouplingPairStart(rows, 2), 1);
  EXPECT_EQ(CouplingPairStart(rows, 4), 3);
  EXPECT_EQ(CouplingPairStart(rows, 5), -1);
  EXPECT_EQ(CouplingPairStart(rows, -1), -1);
}

TEST(CouplerBlocks, WritingBackKeepsTheGeneralKeysAndTheOtherRecords) {
  // Both old blocks of M go, while BANDS before the first tag, record N and group H stay.
  EXPECT_EQ(
      ReplaceRecordBlocks(kDatabase, "G", "M", "(C716)\nPOSITION=1\n"),
      "{REMARKS}\n[REMARKS]\nA=1\n{G}\n[M]\nBANDS = US800\n(C716)\nPOSITION=1\n[N]\n(C716)\n{H}\n[M]\n(SBC733)\n");
  EXPECT_EQ(ReplaceRecordBlocks(kDatabase, "K", "M", "(C716)\n"), "");
  // A record without a block gives an empty text, just as an unknown group does.
  EXPECT_EQ(ReplaceRecordBlocks("{G}\n[M]\nBANDS=X\n", "G", "M", "(C716)\n"), "");
}

}  // namespace couplerblockstest
