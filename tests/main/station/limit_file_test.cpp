#include <gtest/gtest.h>

#include "LimitFile.h"
#include "scrambler.h"
#include "station_files.h"
#include "tests/support/tempdir.h"

namespace {

using stationtest::plainFile;

TEST(LimitFile, SectionsAreFoundWithoutTheirBlanksAndTheTextBeforeThemIsKept) {
  LimitFile file;
  file.Parse("; factory limits\n[ GSM ]\nPhase Error RMS = -5 , 5 , deg\n\n[WCDMA]  \nx\n[open\nrest\n");
  EXPECT_EQ(file.preamble, "; factory limits\n");
  EXPECT_EQ(file.names, (std::vector<std::string>{"GSM", "WCDMA"}));
  EXPECT_EQ(file.texts[0], "Phase Error RMS = -5 , 5 , deg\n\n");
  // A "[" without "]" ends the scan: the last section runs up to it.
  EXPECT_EQ(file.texts[1], "x\n");
  EXPECT_EQ(file.Text(), "; factory limits\n[GSM]\nPhase Error RMS = -5 , 5 , deg\n\n[WCDMA]\nx\n");

  LimitFile none;
  none.Parse("Phase Error RMS=-5,5\n");
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.Text(), "Phase Error RMS=-5,5\n");
}

TEST(LimitFile, RowsShowFourColumnsAndGoBackWithTheirCommas) {
  struct Case {
    const char* line;
    LimitRow row;
    const char* written;
  };
  const Case cases[] = {
      {"Phase Error RMS = -5 , 5 , deg", {"Phase Error RMS", "-5", "5", "deg"}, "Phase Error RMS=-5,5,deg"},
      {"Power=1,2,dBm, at 900", {"Power", "1", "2", "dBm, at 900"}, "Power=1,2,dBm, at 900"},
      {"Only=7", {"Only", "7", "", ""}, "Only=7,,"},
      {"Two=7,8", {"Two", "7", "8", ""}, "Two=7,8,"},
      {"x", {"x", "", "", ""}, "x=,,"},
      {"", {"", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<LimitRow> rows = LimitSectionRows(std::string(c.line) + "\n");
    ASSERT_EQ(rows.size(), 1u) << c.line;
    EXPECT_EQ(rows[0], c.row) << c.line;
    EXPECT_EQ(LimitSectionText(rows), std::string(c.written) + "\n") << c.line;
  }
  // Text after the last line feed is not a row.
  EXPECT_EQ(LimitSectionRows("a=1,2,3\nb=1").size(), 1u);
}

TEST(LimitFile, SavedFilesAreScrambledLineByLine) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope program{dir.path()};  // the failed open writes its note there
  const std::filesystem::path path =
      dir.write("own.lim", descrambleTextLines("[GSM]\nA=1,2,dB\n", kDefaultDataFileKey));
  LimitFile file;
  ASSERT_TRUE(file.Load(path.string()));
  std::vector<LimitRow> rows = LimitSectionRows(file.texts[0]);
  rows[0][1] = "0.5";
  file.texts[0] = LimitSectionText(rows);
  ASSERT_TRUE(file.Save(path.string()));
  EXPECT_EQ(plainFile(path), "[GSM]\nA=0.5,2,dB\n");
  EXPECT_NE(testsupport::readFile(path).find("\r\n"), std::string::npos);
  EXPECT_FALSE(LimitFile().Load((dir.path() / "missing.lim").string()));
}

}  // namespace
