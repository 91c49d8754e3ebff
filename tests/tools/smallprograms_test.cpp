#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/profile/atomicfile.h"
#include "tests/support/tempdir.h"
#include "tools/barmaker/barmaker.h"
#include "tools/resultsort/resultsort.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

TEST(ResultSort, RecordsComeBackGroupedWithoutBlanksAfterSemicolons) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"groups first", "A002;x\r\nB;y\r\nA001;z\r\n", "A001;z\r\nA002;x\r\nB;y\r\n"},
      {"blanks after semicolons", "a; b;   c\r\n", "a;b;c\r\n"},
      {"other A00 records kept after the groups", "A000;q\r\nx\r\nA0010;r\r\nA00\r\nA003;s\r\n",
       "A003;s\r\nA000;q\r\nA0010;r\r\nA00\r\nx\r\n"},
      {"commas, quotes, blank lines", "  one,two\r\n\"quoted, text\"\r\n\r\nlast",
       "one\r\ntwo\r\nquoted, text\r\n\r\nlast\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resultsort::sortRecords(resultsort::readRecords(c.in)), c.out);
  }
}

// The blanks after semicolons go as if the first "; " were replaced by ";" until none is left: the
// rule itself, applied here to records with runs of blanks, tabs and semicolons, and to one long
// record, gives the same text byte for byte.
TEST(ResultSort, BlanksAfterSemicolonsGoAsByRepeatedReplacement) {
  const auto byReplacement = [](std::string record) {
    for (size_t at; (at = record.find("; ")) != std::string::npos;) record.replace(at, 2, ";");
    return record;
  };
  std::vector<std::string> records = {"",       ";",       " ;",        "; ",     ";; ;  ;   x",
                                      "a ;  b", "a;\t b",  "a; \t; c ", ";;;   ", "A001;   1;  2; 3",
                                      "  ;  ",  "x;y; z;", "A00 ;  ;"};
  std::string big = "A005";
  for (int i = 0; i < 3000; ++i)
    big += std::string(";") + std::string(static_cast<size_t>(i % 4), ' ') + "v" + std::to_string(i) +
           (i % 7 == 0 ? " ;" : "");
  records.push_back(big);
  std::string expected;
  for (const std::string& r : records) {
    EXPECT_EQ(resultsort::withoutBlanksAfterSemicolons(r), byReplacement(r)) << r.substr(0, 40);
    if (r.rfind("A00", 0) != 0) expected += byReplacement(r) + "\r\n";
  }
  const std::string sorted = resultsort::sortRecords(records);
  EXPECT_EQ(sorted.substr(0, byReplacement("A001;   1;  2; 3").size() + 2), "A001;1;2;3\r\n");
  EXPECT_EQ(sorted.substr(sorted.size() - expected.size()), expected);
}

TEST(ResultSort, ProgramSortsTheFileInPlaceAndAFailedWriteLeavesItWhole) {
  TempDir dir;
  const fs::path file = dir.write("result 1.txt", "A002;x\r\nother; y\r\nA001;z\r\n");
  const auto run = platform::process::runAndWait(RESULTSORT_PATH, {file.string()});
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(readFile(file), "A001;z\r\nA002;x\r\nother;y\r\n");
  EXPECT_EQ(platform::process::runAndWait(RESULTSORT_PATH, {(dir.path() / "missing.txt").string()}).exitCode, 1);

  const fs::path second = dir.write("second.txt", "B\r\nA001; a\r\n");
  platform::setWriteCallForTest([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_FALSE(resultsort::sortResultFile(second.string()));
  platform::setWriteCallForTest(nullptr);
  EXPECT_EQ(readFile(second), "B\r\nA001; a\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(BarMaker, FailureLinesGiveTheirCodes) {
  struct Case {
    std::string line, code1, code2, code3;
  };
  // Fixed columns: the test's name in 1-26, code 3 in 51-57, code 2 in 58-62.
  const std::string fixed = std::string("Tx Power Max").append(38, ' ') + "24.00  dBm   FAIL *";
  const Case cases[] = {
      {"  Handoff to AMPS failed  FAIL", "Handoff", "", ""},
      {"Mobile page not answered FAIL", "Mobile Page", "", ""},
      {"mobile page not answered at all FAIL", "mobile page not answered a", "", ""},
      {"Step 4 AGPS fix timeout *", "AGPS fix timeout", "", ""},
      {"Rx Level.: -104.5 dBm    limit: -100 *  Spurious here", "Rx Level", "-104.5 dBm    limit: -1", "00 *  Spur"},
      {fixed, "Tx Power Max", "dBm", "24.00"},
      {"short *", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const barmaker::Codes codes = barmaker::classifyFailure(c.line);
    EXPECT_EQ(codes.code1, c.code1);
    EXPECT_EQ(codes.code2, c.code2);
    EXPECT_EQ(codes.code3, c.code3);
  }
  EXPECT_EQ(barmaker::trimCode(" \t:x. :\t "), ":x");
  EXPECT_EQ(barmaker::trimCode(" .:\t"), "");
}

// A label template: line 5 names the failing test, lines 7, 8 and 14 receive the codes.
std::string labelTemplate(const std::string& line5, const std::string& line14) {
  return "^XA\r\n^FO10,10^FDIMEI 35^FS\r\n^FO10,40^FDModel^FS\r\n^FO10,70^FDResult^FS\r\n" + line5 +
         "\r\n^FO10,130^FDx^FS\r\n^FO10,160^FDold code^FS\r\n^FO10,190^FDold 3 "
         "2^FS\r\nl9\r\nl10\r\nl11\r\nl12\r\nl13\r\n" +
         line14 + "\r\n^XZ\r\n";
}

TEST(BarMaker, ProgramWritesTheFailureOfARunIntoTheLabel) {
  TempDir dir;
  const std::string result =
      "Station run 2026-03-04\r\nCDMA Registration   PASS\r\nCall Handoff Test\r\n"
      "  Handoff to AMPS: no answer from the phone            FAIL\r\nEnd of run\r\n";
  const fs::path resultFile = dir.write("phone 7.txt", result);
  const fs::path label =
      dir.write("phone 7_BC.txt", labelTemplate("^FO10,100^FDCall Handoff Test: FAIL^FS", "a;b;c;d;e;f;g;h;i"));
  const auto run = platform::process::runAndWait(BARMAKER_PATH, {resultFile.string()});
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  const auto lines = barmaker::splitString(readFile(label), "\r\n");
  ASSERT_EQ(lines.size(), 17u);  // the template's end CR LF adds one empty line
  EXPECT_EQ(lines[6], "^FO10,160^FDHandoff^FS");
  EXPECT_EQ(lines[7], "^FO10,190^FD ^FS");
  EXPECT_EQ(lines[13], "a;b;c;d;e;Handoff;;;i");
  EXPECT_EQ(lines[4], "^FO10,100^FDCall Handoff Test: FAIL^FS");

  // Eight fields end with code 2 and ";"; the line before the key line is taken when it fails.
  const fs::path second = dir.write("p2.txt", "x\r\nMobile page lost FAIL\r\nPage Test\r\nok\r\n");
  const fs::path secondLabel = dir.write("p2_BC.txt", labelTemplate("^FO1^FDPage Test:FAIL^FS", "1;2;3;4;5;6;7;8"));
  ASSERT_TRUE(barmaker::writeLabel(second.string()));
  EXPECT_EQ(barmaker::splitString(readFile(secondLabel), "\r\n")[13], "1;2;3;4;5;Mobile Page;;;");
}

TEST(BarMaker, UnmetConditionsLeaveTheLabelByteForByte) {
  TempDir dir;
  const fs::path resultFile = dir.write("r.txt", "Test A\r\nvalue FAIL\r\n");
  struct Case {
    const char* name;
    std::string line5, argument;
  };
  const Case cases[] = {
      {"line 5 without FAIL", "^FO1^FDPASSED Test A^FS", resultFile.string()},
      {"key not in the result", "^FO1^FDTest B:FAIL^FS", resultFile.string()},
      {"name without .txt", "^FO1^FDTest A:FAIL^FS", (dir.path() / "r").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = labelTemplate(c.line5, "a;b");
    const fs::path label = dir.write("r_BC.txt", text);
    const auto run = platform::process::runAndWait(BARMAKER_PATH, {c.argument});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(label), text);
  }
}

}  // namespace
