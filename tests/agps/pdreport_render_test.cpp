// The report renderer: templates of ours and a recordset become an RTF document, read back here
// by a reader of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "ReportRender.h"
#include "platform/fs/programfolder.h"
#include "rtfreader.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using pdreport::render::renderRtf;
using pdreport::render::Table;
using testsupport::readFile;
using testsupport::TempDir;

// The signature line comes first, comments and blank lines aside. FRONT and COLUMN take a field
// number, and the rest of the line is the caption, so "SV 1 PRN" may hold digits. "128+2" shows
// two fields in one column, for a verdict that writes PASS into one and FAIL into the other. The
// braces in the title have to be escaped in RTF.
const char* kTemplate =
    "# a test report\n"
    "REPORT TEMPLATE 1\n"
    "\n"
    "TITLE Pseudorange {Test} Report\n"
    "FRONT 203 Test\n"
    "FRONT 136 Mobile model\n"
    "COLUMN 147 Time\n"
    "COLUMN 1 SV 1 PRN\n"
    "COLUMN 128+2 Overall\n";

// A recordset of rows whose fields hold "r<row>f<field>", with a few fields set apart.
struct Recordset {
  int rows = 0;
  std::map<std::pair<int, int>, std::string> values;
  // The returned table reads through this object, so the recordset must outlive it; a temporary
  // lasts until the end of the full expression that renders it. A field that was never set reads
  // as an empty string.
  Table table() const {
    return {rows, [this](int row, int field) {
              const auto it = values.find({row, field});
              return it == values.end() ? std::string() : it->second;
            }};
  }
};

// Front page fields go into row 0 only, as the reports store them. Even rows hold PASS in field
// 128 and odd rows FAIL in field 2, so each row fills one half of the "128+2" column.
Recordset runs(int count, const std::string& phone) {
  Recordset r;
  r.rows = count;
  r.values[{0, 203}] = "Stationary Location Test - GPS Accuracy Test";
  r.values[{0, 136}] = phone;
  for (int row = 0; row < count; ++row) {
    r.values[{row, 147}] = std::to_string(row * 2) + ".000";
    r.values[{row, 1}] = std::to_string(row % 32 + 1);
    r.values[{row, row % 2 ? 2 : 128}] = row % 2 ? "FAIL" : "PASS";
  }
  return r;
}

// Counts the braces that open and close groups (escaped ones excluded); false when a group closes
// that was never opened or one stays open.
bool bracesBalance(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    // Skipping the character after a backslash passes over \{, \} and \\. For a control word it
    // skips one letter, which cannot be a brace.
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

// The files of a folder, by name.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory iterator has no set order, so the names are sorted for comparison. The order is by
  // bytes, which puts "Reports" before "blocked.rtf".
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReportRender, FrontPageAndEveryRunComeBackFromTheDocument) {
  TempDir dir;
  const fs::path tpl = dir.write("Reports/Test.rpt", kTemplate);
  // The UserReports folder does not exist yet; the renderer has to create it.
  const fs::path out = dir.path() / "UserReports" / "TS2_1_1_1_18-Dec-2026 10.00.00.rtf";
  const std::string phone = "Phone {X} C:\\models\\1";
  const Recordset rs = runs(45, phone);

  const auto result = renderRtf(tpl, rs.table(), out);
  ASSERT_TRUE(result.ok) << result.description;

  const std::string rtf = readFile(out);
  // Searching from position 0 backwards can match at the very start only, so this is a starts-with
  // test.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_TRUE(bracesBalance(rtf));
  // Looks at the raw bytes too, since a reader that undoes the escapes shows only the text that
  // results.
  EXPECT_NE(rtf.find("Phone \\{X\\} C:\\\\models\\\\1"), std::string::npos);

  const rtftest::Document doc = rtftest::readRtf(rtf);
  ASSERT_FALSE(doc.paragraphs.empty());
  EXPECT_EQ(doc.paragraphs[0], "Pseudorange {Test} Report");
  // One table for the front page and one for the runs.
  ASSERT_EQ(doc.tables.size(), 2u);
  const std::vector<std::vector<std::string>> front{{"Test", "Stationary Location Test - GPS Accuracy Test"},
                                                    {"Mobile model", phone}};
  EXPECT_EQ(doc.tables[0], front);
  const auto& rows = doc.tables[1];
  // The heading row and 45 runs.
  ASSERT_EQ(rows.size(), 46u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Time", "SV 1 PRN", "Overall"}));
  for (int row = 0; row < 45; ++row)
    EXPECT_EQ(rows[row + 1], (std::vector<std::string>{std::to_string(row * 2) + ".000", std::to_string(row % 32 + 1),
                                                       row % 2 ? "FAIL" : "PASS"}))
        << "run " << row;
  // The document is alone in its folder, so no temporary file was left beside it.
  EXPECT_EQ(filesIn(out.parent_path()), std::vector<std::string>{out.filename().string()});
}

TEST(ReportRender, TextIsEscapedAndReadsBackUnchanged) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"a\\b", "a\\\\b"},
      {"{x}", "\\{x\\}"},
      {"caf\xC3\xA9", "caf\\u233?"},                // UTF-8 e-acute
      {"\xE2\x82\xAC 5", "\\u8364? 5"},             // euro sign
      {"\xF0\x9D\x84\x9E", "\\u-10188?\\u-8930?"},  // beyond 16 bits: a surrogate pair
      {"5 \xB5s", "5 \\'b5s"},                      // a code-page byte, not UTF-8
      {"\xC3(", "\\'c3("},                          // a broken UTF-8 sequence
      {"-12.5?", "-12.5?"},
  };
  TempDir dir;
  const fs::path tpl = dir.write("T.rpt", "REPORT TEMPLATE 1\nTITLE t\nCOLUMN 5 Value\n");
  for (const Case& c : cases) {
    Recordset rs;
    rs.rows = 1;
    rs.values[{0, 5}] = c.text;
    const fs::path out = dir.path() / "out.rtf";
    ASSERT_TRUE(renderRtf(tpl, rs.table(), out).ok);
    const std::string rtf = readFile(out);
    // Includes the cell's start and end marks, so the whole cell must match and not just a part of
    // it.
    EXPECT_NE(rtf.find("\\intbl " + c.escaped + "\\cell"), std::string::npos) << c.escaped << "\n" << rtf;
    // The byte is read as unsigned; as a signed char a value from 0x80 up would be negative and
    // pass the comparison.
    for (unsigned char ch : rtf) EXPECT_LT(ch, 0x80) << "a raw non-ASCII byte for " << c.escaped;
    const auto doc = rtftest::readRtf(rtf);
    ASSERT_EQ(doc.tables.size(), 1u);
    // Without FRONT entries the runs are the only table, and its row 0 is the heading.
    EXPECT_EQ(doc.tables[0].at(1).at(0), c.text);
  }
}

TEST(ReportRender, SecondRenderReplacesTheDocumentAndFailuresKeepIt) {
  TempDir dir;
  const fs::path tpl = dir.write("Reports/Test.rpt", kTemplate);
  const fs::path out = dir.path() / "report.rtf";
  ASSERT_TRUE(renderRtf(tpl, runs(3, "first").table(), out).ok);
  const auto second = renderRtf(tpl, runs(5, "second").table(), out);
  ASSERT_TRUE(second.ok) << second.description;
  const auto doc = rtftest::readRtf(readFile(out));
  // The second front page line is the mobile model, and its second cell is the value.
  EXPECT_EQ(doc.tables.at(0).at(1).at(1), "second");
  EXPECT_EQ(doc.tables.at(1).size(), 6u);
  const std::string kept = readFile(out);

  // A missing template names it and leaves the document alone.
  const fs::path missing = dir.path() / "Reports" / "Gone.rpt";
  auto failed = renderRtf(missing, runs(7, "third").table(), out);
  EXPECT_FALSE(failed.ok);
  // A template fault names the template, while a failure in reading the data or in placing the
  // document names the output path.
  EXPECT_NE(failed.description.find(missing.string()), std::string::npos) << failed.description;
  EXPECT_EQ(readFile(out), kept);

  // A recordset that fails while being read leaves it too.
  Table broken{2, [](int row, int) -> std::string {
                 if (row == 1) throw std::runtime_error("row gone");
                 return "x";
               }};
  failed = renderRtf(tpl, broken, out);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.description.find(out.string()), std::string::npos) << failed.description;
  EXPECT_EQ(readFile(out), kept);

  // A document that cannot be put in place (a folder holds its name) fails naming it, leaving no
  // temporary file behind.
  const fs::path blocked = dir.path() / "blocked.rtf";
  // The folder is not empty, so it cannot simply be removed to make room for the document.
  fs::create_directories(blocked / "inside");
  failed = renderRtf(tpl, runs(1, "x").table(), blocked);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.description.find(blocked.string()), std::string::npos) << failed.description;
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"Reports", "blocked.rtf", "report.rtf"}));
}

// A report whose name is as long as a folder takes (a long test name) is written and replaced
// through a temporary name that fits.
TEST(ReportRender, AReportOfTheLongestNameIsWrittenAndReplaced) {
  TempDir dir;
  const fs::path tpl = dir.write("Reports/Test.rpt", kTemplate);
  // 251 + 4 = 255 bytes, the usual Linux limit for one name. A temporary name made by adding a
  // suffix to it would be refused.
  const std::string name = std::string(251, 'R') + ".rtf";
  const fs::path out = dir.path() / name;
  // The first pass creates the document and the second replaces it; both go through the temporary
  // name.
  for (const char* phone : {"first", "second"}) {
    const auto rendered = renderRtf(tpl, runs(2, phone).table(), out);
    ASSERT_TRUE(rendered.ok) << rendered.description;
    EXPECT_EQ(rtftest::readRtf(readFile(out)).tables.at(0).at(1).at(1), phone);
  }
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{name, "Reports"}));
}

TEST(ReportRender, EmptyRecordsetGivesTheHeadingsOnly) {
  TempDir dir;
  const fs::path tpl = dir.write("T.rpt", kTemplate);
  const fs::path out = dir.path() / "Sub" / "empty.rtf";
  // The recordset has no row 0 to take the front page from; its captions must still appear, with
  // empty values.
  ASSERT_TRUE(renderRtf(tpl, Recordset{}.table(), out).ok);
  const auto doc = rtftest::readRtf(readFile(out));
  ASSERT_EQ(doc.tables.size(), 2u);
  EXPECT_EQ(doc.tables[0][0], (std::vector<std::string>{"Test", ""}));
  EXPECT_EQ(doc.tables[1].size(), 1u);
}

TEST(ReportRender, MalformedTemplateFailsNamingFileAndLineAndWritesNothing) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"", "is not a report template"},
      {"TITLE x\nCOLUMN 1 a\n", "is not a report template"},
      {"REPORT TEMPLATE 2\nTITLE x\nCOLUMN 1 a\n", "is not a report template"},
      {"REPORT TEMPLATE 1\nCOLUMN 1 a\n", "has no TITLE"},
      {"REPORT TEMPLATE 1\nTITLE x\nFRONT 1 a\n", "has no COLUMN"},
      {"REPORT TEMPLATE 1\nTITLE x\nTITLE y\nCOLUMN 1 a\n", "line 3: a second TITLE"},
      {"REPORT TEMPLATE 1\nTITLE\nCOLUMN 1 a\n", "line 2: TITLE without text"},
      {"REPORT TEMPLATE 1\nTITLE x\nCOLUMN 0 a\n", "line 3: field number \"0\" is not 1 to 250"},
      {"REPORT TEMPLATE 1\nTITLE x\nCOLUMN 251 a\n", "line 3: field number \"251\" is not 1 to 250"},
      {"REPORT TEMPLATE 1\nTITLE x\n# note\nFRONT 12a a\nCOLUMN 1 a\n", "line 4: field number \"12a\""},
      {"REPORT TEMPLATE 1\nTITLE x\nCOLUMN 120+ a\n", "line 3: field number \"\""},
      {"REPORT TEMPLATE 1\nTITLE x\nCOLUMN 1\n", "line 3: field 1 has no caption"},
      {"REPORT TEMPLATE 1\nTITLE x\nCOLUMN 1 a\nROW 2 b\n", "line 4: unknown entry \"ROW\""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const fs::path tpl = dir.write("Reports/Bad.rpt", c.text);
    const fs::path out = dir.path() / "UserReports" / "bad.rtf";
    const auto result = renderRtf(tpl, runs(2, "p").table(), out);
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_NE(result.description.find("\"" + tpl.string() + "\""), std::string::npos) << result.description;
    EXPECT_NE(result.description.find(c.fault), std::string::npos) << result.description;
    // Not even the output folder may appear, so the template has to be checked in full before
    // anything is created.
    EXPECT_FALSE(fs::exists(dir.path() / "UserReports")) << c.text;
  }
}

// A template name that is no regular file is refused with the reason, and a named pipe is never
// waited on for a writer (a renderer that opened it would wait until one came: here one comes two
// seconds on, so that such a test ends and fails).
TEST(ReportRender, ATemplateThatIsNoRegularFileIsRefusedNamingWhyWithoutWaitingOnIt) {
  TempDir dir;
  fs::create_directories(dir.path() / "Reports");
  const fs::path pipe = dir.path() / "Reports" / "Pipe.rpt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(dir.path() / "Reports" / "Folder.rpt");
  // Tells the writer thread that the cases are over, so it ends at once instead of sitting out its
  // two seconds.
  std::promise<void> over;
  std::thread writer([&pipe, done = over.get_future()] {
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return;
    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it, so this
    // thread cannot hang. If a renderer is waiting in its open, this call lets it go on, and the
    // close gives it end of file.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  struct Case {
    const char* name;
    const char* fault;
  } cases[] = {
      {"Pipe.rpt", "cannot be read: it is a named pipe (FIFO), not a regular file"},
      {"Folder.rpt", "cannot be read: it is a folder, not a regular file"},
      {"Missing.rpt", "not found"},
  };
  // The checks in this loop are EXPECTs, so a failure still reaches the join below; destroying a
  // thread that was not joined would terminate the program.
  for (const Case& c : cases) {
    const fs::path tpl = dir.path() / "Reports" / c.name;
    const auto start = std::chrono::steady_clock::now();
    const auto result = renderRtf(tpl, runs(2, "p").table(), dir.path() / "UserReports" / "out.rtf");
    // One second is less than the writer's two, so a renderer that waited on the pipe would return
    // too late and fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.description, "Report template \"" + tpl.string() + "\" " + c.fault);
  }
  over.set_value();
  writer.join();
  EXPECT_FALSE(fs::exists(dir.path() / "UserReports"));
}

TEST(ReportRender, ReportsFolderLiesBesideTheProgramFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "app");
  testsupport::ProgramFolderScope program(dir.path() / "app");
  // Neither spelling exists yet, so the path comes back under its default name.
  EXPECT_EQ(pdreport::render::reportsFolder(), dir.path() / "Reports");
  // The folder's name is matched as Windows would.
  fs::create_directories(dir.path() / "reports");
  // The existing folder wins with the spelling it has on disk, which matters where file names are
  // case-sensitive.
  EXPECT_EQ(pdreport::render::reportsFolder(), dir.path() / "reports");
}

// The delivered templates are staged beside the program folder and each renders a report.
TEST(ReportRender, DeliveredTemplatesAreStagedAndRender) {
  const fs::path staged = fs::path(TALVIR_STAGE).parent_path() / "Reports";
  TempDir dir;
  for (const char* name :
       {"PilotPhaseReport.rpt", "PilotPhaseProtocolReport.rpt", "PseudorangeReport.rpt",
        "PseudorangeProtocolReport.rpt", "LocationRespReport.rpt", "LocationRespProtocolReport.rpt"}) {
    const fs::path delivered = fs::path(TALVIR_SOURCE_DIR) / "dist" / "Reports" / name;
    ASSERT_TRUE(fs::exists(staged / name)) << name;
    // Compares contents as well, so an outdated staged copy fails even though it still renders.
    EXPECT_EQ(readFile(staged / name), readFile(delivered)) << name;
    const auto result = renderRtf(staged / name, runs(2, "phone").table(), dir.path() / "r.rtf");
    EXPECT_TRUE(result.ok) << result.description;
    const auto doc = rtftest::readRtf(readFile(dir.path() / "r.rtf"));
    EXPECT_EQ(doc.tables.size(), 2u) << name;
  }
  // The templates belong beside the program folder and not inside it.
  EXPECT_FALSE(fs::exists(fs::path(TALVIR_STAGE) / "Reports"));
}

}  // namespace
