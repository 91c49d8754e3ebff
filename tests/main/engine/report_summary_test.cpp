// The report summary without its window: storage codes and file names, the comma-separated and the
// bar-table files with their manufacturer copies, the reader, the exports, the run's verdict, and
// the failure reasons of FailureCodes.ini.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BlankTrim.h"
#include "FailureCodes.h"
#include "ReportSummary.h"
#include "engine_fixture.h"
#include "pinned_time.h"
#include "platform/profile/atomicfile.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

ReportRow row(const std::string& serial, const std::string& result = "PASS") {
  reportsummary::RunFacts run;
  run.serialNumber = serial;
  run.group = "DEMO";
  run.subgroup = "DEMO PHONE";
  run.resultFilePath = "C:\\Results\\" + serial + ".txt";
  run.failureCodes = result == "PASS" ? "" : "9-0;4-0";
  run.phoneText = "Kestrova K100 extra";
  run.script = "DEMO.RBT";
  return reportsummary::MakeRow(run, result, pinnedTime());
}

class Summary : public ::testing::Test {
 protected:
  Summary() { fs::create_directories(dir.path() / "Reports"); }
  ReportSummarySettings settings(int mode) const { return {(dir.path() / "Reports").string() + "\\", mode}; }
  std::string file(const std::string& name) const { return readFile(dir.path() / "Reports" / name); }
  // Stores a row the way the tab does: the list holds it with the earlier rows.
  bool store(int mode, const ReportRow& r, const std::string& phoneType = "") {
    list.push_back(r);
    return reportsummary::StoreRow(settings(mode), r, list, phoneType, pinnedTime());
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  std::vector<ReportRow> list;
};

TEST(SummaryStorage, TextsCodesFileNamesAndForms) {
  struct Case {
    std::string text;
    int code;
    std::string fileName;
    bool bar;
  };
  const Case cases[] = {
      {"Date(DD.MM.YYYY).csv", 1, "2010-05-20.csv", false},
      {"Date(YYYY-MM-DD).csv", 1, "2010-05-20.csv", false},
      {"Date(DD.MM.YYYY).txt", 2, "2010-05-20.txt", true},
      {"Date(YYYY-MM-DD).txt", 2, "2010-05-20.txt", true},
      {"Fixed txt file", 3, "report summary.txt", true},
      {"Fixed csv file", 4, "report summary.csv", false},
      {"Never", 5, "", false},
      {"Manufacturer (DD.MM.YYYY).csv", 6, "2010-05-20.csv", false},
      {"Manufacturer/(YYYY-MM-DD).csv", 6, "2010-05-20.csv", false},
      {"Manufacturer Fixed csv file", 7, "report summary.csv", false},
      {"Manufacturer/Fixed csv file", 7, "report summary.csv", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reportsummary::StorageCode(c.text, 0), c.code) << c.text;
    EXPECT_EQ(reportsummary::FileName(c.code, pinnedTime()), c.fileName) << c.text;
    EXPECT_EQ(reportsummary::BarTableMode(c.code), c.bar) << c.text;
    EXPECT_EQ(reportsummary::StorageCode(reportsummary::StorageText(c.code), 0), c.code);
  }
  // Another text keeps the previous code; a code outside 1-7 names no file.
  EXPECT_EQ(reportsummary::StorageCode("fixed csv file", 3), 3);
  EXPECT_EQ(reportsummary::FileName(0, pinnedTime()), "");
  EXPECT_EQ(reportsummary::FileName(8, pinnedTime()), "");
  EXPECT_EQ(reportsummary::StorageTexts().size(), 11u);
}

TEST(SummaryRow, ColumnsVerdictAndTitle) {
  ReportRow r = row("356938035643809");
  EXPECT_EQ(r, (ReportRow{"05/20/10 19:23:12", "DEMO.RBT", "356938035643809", "Kestrova", "K100", "DEMO", "DEMO PHONE",
                          "PASS", "", "", "C:\\Results\\356938035643809.txt"}));
  reportsummary::RunFacts empty;
  ReportRow noPhone = reportsummary::MakeRow(empty, "PASS", pinnedTime());
  EXPECT_EQ(noPhone[reportcolumn::kMaker], "");
  EXPECT_EQ(noPhone[reportcolumn::kModel], "");
  EXPECT_EQ(reportsummary::PrintTitle(pinnedTime()), "Test Report  20 May 2010");

  using Rows = std::vector<RunDisplayModel::Row>;
  auto verdict = [](const std::vector<std::string>& verdicts) {
    Rows rows;
    for (const std::string& v : verdicts) rows.push_back({"item", "", "", "", "", v});
    return reportsummary::RunVerdict(rows);
  };
  EXPECT_EQ(verdict({}), std::nullopt);
  EXPECT_EQ(verdict({"PASS", "", "PASS"}), "PASS");
  EXPECT_EQ(verdict({"PASS", "FAIL", "PASS"}), "FAIL");
  EXPECT_EQ(verdict({"", "n/a"}), "FAIL");
}

TEST(SummaryRow, MakerFolderNames) {
  EXPECT_EQ(reportsummary::MakerFolder("Kestrova K100", "DEMO"), "Kestrova");
  EXPECT_EQ(reportsummary::MakerFolder("", "A\\B/C"), "A B C");
  EXPECT_EQ(reportsummary::MakerFolder("a/b x", "DEMO"), "a b");
  // "", "." and ".." never name a folder: the group stands in, and a group giving such a name none.
  EXPECT_EQ(reportsummary::MakerFolder("..", "DEMO"), "DEMO");
  EXPECT_EQ(reportsummary::MakerFolder(".", ".."), std::nullopt);
  EXPECT_EQ(reportsummary::MakerFolder("", "/"), std::nullopt);
}

TEST_F(Summary, ACommaSeparatedFileStartsWithItsHeaderAndRowsAreAppended) {
  ASSERT_TRUE(store(4, row("111")));
  ASSERT_TRUE(store(4, row("222", "FAIL")));
  EXPECT_EQ(file("report summary.csv"),
            "Date, TestScript, Serial Number,Phone Manufacturer, Phone Model, Group, Subgroup, Result, Failure Codes, "
            "Comment\r\n"
            "05/20/10 19:23:12,DEMO.RBT,111,Kestrova,K100,DEMO,DEMO PHONE,PASS,,,C:\\Results\\111.txt\r\n"
            "05/20/10 19:23:12,DEMO.RBT,222,Kestrova,K100,DEMO,DEMO PHONE,FAIL,9-0;4-0,,C:\\Results\\222.txt\r\n");
  EXPECT_EQ(reportsummary::LoadRows(settings(4), pinnedTime()), list);
  // Mode 5 writes nothing and loads nothing.
  ASSERT_TRUE(store(5, row("333")));
  EXPECT_EQ(reportsummary::LoadRows(settings(5), pinnedTime()).size(), 0u);
}

TEST_F(Summary, ABarTableFileByteForByteAndReadBackWithItsFillingBlanks) {
  ASSERT_TRUE(store(3, row("356938035643809")));
  const std::string expected =
      "|Date              |TestScript |Serial Number   |Phone Manufact.    |Phone Model   |Group              "
      "|Subgroup   |Result |Failure Codes |Comment |\r\n"
      "|==================|===========|================|===================|==============|==================="
      "|===========|=======|==============|========|\r\n"
      "| 05/20/10 19:23:12|   DEMO.RBT| 356938035643809|        Kestrova|            K100|               DEMO"
      "|         DEMO PHONE|   PASS|              |        |C:\\Results\\356938035643809.txt|\r\n";
  EXPECT_EQ(file("report summary.txt"), expected);

  std::vector<ReportRow> loaded = reportsummary::LoadRows(settings(3), pinnedTime());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0][reportcolumn::kDate], " 05/20/10 19:23:12");
  EXPECT_EQ(loaded[0][reportcolumn::kScript], "   DEMO.RBT");
  EXPECT_EQ(loaded[0][reportcolumn::kComment], "        ");
  EXPECT_EQ(loaded[0][reportcolumn::kPath], "C:\\Results\\356938035643809.txt");
}

TEST_F(Summary, TheReaderTakesEightToElevenValuesAndKeepsTheLast200Rows) {
  std::string text = "Date, TestScript\n";
  text += "d,s,n,g,sg,r,f,c\n";                             // 8: no manufacturer, model or path
  text += "d,s,n,g,sg,r,f,c,p\n";                           // 9: with the path
  text += "d,s,n,m,mo,g,sg,r,f,c\n";                        // 10: no path
  text += "  d,s,n,m,mo,g,sg,r,f,c,p  \n";                  // 11, blanks around the line dropped
  text += "d,s,n,g,sg,r,f\nd,s,n,m,mo,g,sg,r,f,c,p,x\n\n";  // 7 and 12: skipped
  std::vector<ReportRow> rows = reportsummary::ParseRows(text, false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (ReportRow{"d", "s", "n", "", "", "g", "sg", "r", "f", "c", ""}));
  EXPECT_EQ(rows[1], (ReportRow{"d", "s", "n", "", "", "g", "sg", "r", "f", "c", "p"}));
  EXPECT_EQ(rows[2], (ReportRow{"d", "s", "n", "m", "mo", "g", "sg", "r", "f", "c", ""}));
  EXPECT_EQ(rows[3], (ReportRow{"d", "s", "n", "m", "mo", "g", "sg", "r", "f", "c", "p"}));

  std::string many = reportsummary::CsvHeader() + "\n";
  for (int i = 0; i < 250; ++i) many += std::to_string(i) + ",s,n,m,mo,g,sg,r,f,c,p\n";
  rows = reportsummary::ParseRows(many, false);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front()[0], "50");
  EXPECT_EQ(rows.back()[0], "249");
}

TEST_F(Summary, ManufacturerCopies) {
  ASSERT_TRUE(store(6, row("111"), "Kestrova K100"));
  EXPECT_EQ(file("Kestrova/2010-05-20.csv"),
            "Date, TestScript, Serial Number, Phone Manufacturer, Phone Model,Group, Subgroup, Result, Failure Codes, "
            "Comment\r\n"
            "05/20/10 19:23:12,DEMO.RBT,111,Kestrova,K100,DEMO,DEMO PHONE,PASS,,,C:\\Results\\111.txt\r\n");
  EXPECT_TRUE(fs::exists(dir.path() / "Reports/2010-05-20.csv"));

  // Without a phone type the group names the folder, its "\" and "/" as blanks.
  ReportRow grouped = row("222");
  grouped[reportcolumn::kGroup] = "EU/Phones";
  ASSERT_TRUE(store(7, grouped, ""));
  EXPECT_TRUE(fs::exists(dir.path() / "Reports/EU Phones/report summary.csv"));

  // A group that names no folder writes the summary but no copy, and says so.
  testsupport::LogCapture log;
  ReportRow dots = row("333");
  dots[reportcolumn::kGroup] = "..";
  ASSERT_TRUE(store(7, dots, ""));
  EXPECT_NE(file("report summary.csv").find(",333,"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "report summary.csv"));
  EXPECT_EQ(log.messages("Menue", "ERROR").size(), 1u);
}

// The bytes of every write call of the file layer.
struct RecordedWrites {
  static inline std::vector<std::string> calls;
  static ssize_t write(int fd, const void* data, size_t size) {
    calls.emplace_back(static_cast<const char*>(data), size);
    return ::write(fd, data, size);
  }
  RecordedWrites() {
    calls.clear();
    platform::setWriteCallForTest(&RecordedWrites::write);
  }
  ~RecordedWrites() { platform::setWriteCallForTest(nullptr); }
};

TEST_F(Summary, ALongRowGoesOutInOneWrite) {
  ASSERT_TRUE(store(4, row("111")));
  ReportRow longRow = row("222", "FAIL");
  longRow[reportcolumn::kFailureCodes] = std::string(3000, '7');
  RecordedWrites writes;
  ASSERT_TRUE(store(4, longRow));
  EXPECT_EQ(writes.calls, std::vector<std::string>{reportsummary::CsvLine(longRow) + "\r\n"});
}

TEST_F(Summary, ARowTornByAKillIsEndedBeforeTheNextRow) {
  struct Case {
    const char* name;
    std::string tail;  // what the killed write left after the last whole row
    std::string end;   // what ends it
  };
  const Case cases[] = {
      {"half a row", "05/20/10 19:23:12,DEMO.RBT,22", "\r\n"},
      {"a row without its line feed", reportsummary::CsvLine(row("222")) + "\r", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir.path() / "Reports" / "report summary.csv");
    list.clear();
    ASSERT_TRUE(store(4, row("111")));
    const std::string whole = file("report summary.csv");
    {
      std::ofstream out(dir.path() / "Reports" / "report summary.csv", std::ios::binary | std::ios::app);
      out << c.tail;
    }
    // The next start appends its first row.
    ASSERT_TRUE(store(4, row("333")));
    EXPECT_EQ(file("report summary.csv"), whole + c.tail + c.end + reportsummary::CsvLine(row("333")) + "\r\n");
    const std::vector<ReportRow> loaded = reportsummary::LoadRows(settings(4), pinnedTime());
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.front(), row("111"));
    EXPECT_EQ(loaded.back(), row("333"));
  }
}

// A disk that takes the first half of the next write of the file layer and then is full.
struct DiskFullHalfWay {
  static inline bool full = false;
  static ssize_t write(int fd, const void* data, size_t size) {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    full = true;
    return ::write(fd, data, size / 2);
  }
  DiskFullHalfWay() {
    full = false;
    platform::setWriteCallForTest(&DiskFullHalfWay::write);
  }
  ~DiskFullHalfWay() { platform::setWriteCallForTest(nullptr); }
};

// A row (or a new file's header) that the disk takes only half of is taken back: the file keeps its
// length (a file the row would have started is not left), the failure is logged with its reason,
// and the next row, written whole, is read back after the earlier ones with nothing between.
TEST_F(Summary, WhatCannotBeWrittenWholeIsTakenBackAndTheNextRowFollowsTheEarlierOnes) {
  struct Case {
    const char* name;
    int mode;
    const char* file;
    bool existing;
  };
  const Case cases[] = {
      {"a comma-separated row", 4, "report summary.csv", true},
      {"a bar-table row", 3, "report summary.txt", true},
      {"the header of a new file", 4, "report summary.csv", false},
  };
  auto serials = [this](int mode) {
    std::vector<std::string> out;
    for (const ReportRow& r : reportsummary::LoadRows(settings(mode), pinnedTime()))
      out.push_back(TrimBlanks(r[reportcolumn::kSerial]));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.path() / "Reports" / c.file;
    fs::remove(path);
    list.clear();
    if (c.existing) {
      ASSERT_TRUE(store(c.mode, row("111")));
    }
    const std::string before = c.existing ? file(c.file) : "";
    {
      testsupport::LogCapture log;
      DiskFullHalfWay full;
      EXPECT_FALSE(store(c.mode, row("222")));
      const std::vector<std::string> errors = log.messages("Menue", "ERROR");
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(": No space left on device"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(fs::exists(path), c.existing);
    if (c.existing) {
      EXPECT_EQ(file(c.file), before);
    }

    ASSERT_TRUE(store(c.mode, row("333")));
    EXPECT_EQ(serials(c.mode), c.existing ? (std::vector<std::string>{"111", "333"}) : std::vector<std::string>{"333"});
    EXPECT_EQ(file(c.file).find("222"), std::string::npos);
  }
}

TEST_F(Summary, FilesThatCannotBeCreatedOrAppendedToFailAndAreLogged) {
  testsupport::LogCapture log;
  // The folder does not exist: the file cannot be created.
  ReportSummarySettings missing{(dir.path() / "none" / "deeper").string(), 4};
  EXPECT_FALSE(reportsummary::StoreRow(missing, row("1"), {row("1")}, "", pinnedTime()));
  // The name is taken by a folder: it exists but cannot be opened for appending.
  fs::create_directories(dir.path() / "Reports" / "report summary.csv");
  EXPECT_FALSE(store(4, row("2")));
  // A code outside 1-7 names the folder itself.
  EXPECT_FALSE(store(0, row("3")));
  EXPECT_EQ(log.messages("Menue", "ERROR").size(), 3u);
}

TEST_F(Summary, SaveAsExports) {
  ReportRow commented = row("111");
  commented[reportcolumn::kComment] = "scratched";
  std::vector<ReportRow> rows = {commented, row("22222222222222222222")};
  std::optional<std::string> csv = reportsummary::ExportText("C:\\x\\X.CSV", rows);
  ASSERT_TRUE(csv);
  EXPECT_EQ(
      *csv,
      reportsummary::MakerCsvHeader() + "\r\n" +
          "05/20/10 19:23:12,DEMO.RBT,111,Kestrova,K100,DEMO,DEMO PHONE,PASS,,scratched,C:\\Results\\111.txt\r\n" +
          reportsummary::CsvLine(rows[1]) + "\r\n");

  std::optional<std::string> text = reportsummary::ExportText("x.txt", rows);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      "|Date              |TestScript |Serial Number        |Phone Manufacturer |Phone Model   |Group              "
      "|Subgroup   |Result |Failure Codes |Comment   |\r\n"
      "|==================|===========|=====================|===================|==============|==================="
      "|===========|=======|==============|==========|\r\n"
      "|05/20/10 19:23:12 |DEMO.RBT   |111                  |Kestrova           |K100          |DEMO               "
      "|DEMO PHONE |PASS   |              |scratched |\r\n"
      "|05/20/10 19:23:12 |DEMO.RBT   |22222222222222222222 |Kestrova           |K100          |DEMO               "
      "|DEMO PHONE |PASS   |              |          |\r\n");
  EXPECT_EQ(reportsummary::ExportText("x.doc", rows), std::nullopt);
}

TEST_F(Summary, TheSettingsComeFromTheStationsConfiguration) {
  writeConfig(dir,
              {"Report Summary Path$=.\\Results\\", "Report Summary Storage$=Fixed txt file,Never,Fixed txt file"});
  ReportSummarySettings s = reportsummary::ReadSettings();
  EXPECT_EQ(s.folder, dir.path().string() + "/Results\\");
  EXPECT_EQ(s.mode, 3);
  writeConfig(dir, {"Report Summary Path$=/data/summary", "Report Summary Storage$=unknown"});
  s = reportsummary::ReadSettings();
  EXPECT_EQ(s.folder, "/data/summary");
  EXPECT_EQ(s.mode, 0);
}

class Failures : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

TEST_F(Failures, ListsShowTheCodesThatASemicolonEnds) {
  dir.write("Data/Init/FailureCodes.ini",
            "9-0;System error\r\n  4-0 ;User break; test stopped  \r\nno semicolon line\r\n4-00;Other\r\n");
  FailureCodes codes;
  ASSERT_TRUE(codes.LoadDefault());
  using Rows = std::vector<std::vector<std::string>>;
  auto rows = [&](const std::string& list) {
    Rows out;
    for (const FailureCodes::Row& r : codes.Rows(list)) out.push_back({r.group, r.dash, r.number, r.description});
    return out;
  };
  // The tab appends ";0" so the last code is shown; without it only the first is.
  EXPECT_EQ(rows("9-0;4-0;0"), (Rows{{"9", "-", "0", "System error"}, {"4", "-", "0", ""}}));
  EXPECT_EQ(rows("9-0;4-0"), (Rows{{"9", "-", "0", "System error"}}));
  // Blanks around ";" are dropped; codes without "-" give no row; a description keeps its ";".
  EXPECT_EQ(rows(" 4-00 ; 7 ;12-3;"), (Rows{{"4", "-", "00", "Other"}, {"12", "-", "3", ""}}));
  EXPECT_EQ(codes.LookupDescription("4-0 "), "User break; test stopped");
  EXPECT_EQ(codes.LookupDescription("9-1"), "");

  FailureCodes none;
  fs::remove(dir.path() / "Data/Init/FailureCodes.ini");
  EXPECT_FALSE(none.LoadDefault());
}

// The FailureCodes.ini the program ships describes the codes the engine and the T610 module add.
TEST(ShippedFailureCodes, DescribeTheCodesOfTheRun) {
  FailureCodes shipped;
  ASSERT_TRUE(shipped.Load((fs::path(TALVIR_DIST) / "Data/Init/FailureCodes.ini").string()));
  for (const char* code : {"0-1", "0-2", "0-9", "1-0", "2-0", "3-0", "3-5", "4-0", "4-6", "5-0", "5-5", "7-1", "9-0"})
    EXPECT_NE(shipped.LookupDescription(code), "") << code;
}

}  // namespace
}  // namespace enginetest
