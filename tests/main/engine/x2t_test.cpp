// X2T test-selection files (header, line kinds, saving, relative script paths) and the station
// loops that run them: number and MEID look-up, IMEI validation, the technology-scope look-up, and
// whole X2T runs of several phones through the run start.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

#include "RunDataNames.h"
#include "RunHooks.h"
#include "X2tFile.h"
#include "X2tRuns.h"
#include "engine_fixture.h"
#include "platform/fs/programfolder.h"
#include "scrambler.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;
using testsupport::readFile;

// ---------------------------------------------------------------- the file model

TEST(X2tFileModel, HeaderOfEveryKind) {
  testsupport::TempDir dir;
  struct Case {
    int kind;
    std::string scope, bytes;
  };
  // The expected bytes pin the CR LF line ends and the order of the lines: the kind line, the
  // scope line for kinds 2 and 3, then the comment line. Kind 0 is given the scope "ignored" and
  // writes no trace of it, while kind 3 still writes its scope line when the scope is empty.
  const Case cases[] = {
      {0, "ignored",
       "-7,TAC2TEST\r\n-5,The first line MUST be \"-7,TAC2TEST\" to identify this file as 'TAC2TEST'\r\n"},
      {1, "", "-7,MEID2TEST\r\n-5,The first line MUST be \"-7,MEID2TEST\" to identify this file as 'MEID2TEST'\r\n"},
      {2, "GSM900,LTE BAND 3",
       "-7,TECH2TEST\r\n-7,TESTSCOPEGSM900,LTE BAND 3\r\n"
       "-5,The first line MUST be \"-7,TECH2TEST\" to identify this file as 'TECH2TEST'\r\n"},
      {3, "",
       "-7,HEALTH2TEST\r\n-7,TESTSCOPE\r\n"
       "-5,The first line MUST be \"-7,HEALTH2TEST\" to identify this file as 'HEALTH2TEST'\r\n"},
  };
  for (const Case& c : cases) {
    std::string path = (dir.path() / ("kind" + std::to_string(c.kind) + ".X2T")).string();
    WriteX2THeader(path, c.kind, c.scope);
    EXPECT_EQ(readFile(path), c.bytes) << c.kind;
  }
  // A kind outside 0-3 writes nothing, not even an empty file; an existing file is truncated.
  for (int kind : {-1, 4}) {
    std::string path = (dir.path() / ("bad" + std::to_string(kind) + ".X2T")).string();
    WriteX2THeader(path, kind, "");
    EXPECT_FALSE(std::filesystem::exists(path)) << kind;
  }
  std::string existing = dir.write("old.X2T", "-7,TAC2TEST\r\n4901,a.rbt\r\n").string();
  WriteX2THeader(existing, 1, "");
  EXPECT_EQ(readFile(existing).find("4901"), std::string::npos);
}

// Labels are display text and not the words of the file. Kind 1 is labelled CODE2TEST although its
// file begins with "-7,MEID2TEST", and a file beginning with "-7,CODE2TEST" is of no known kind
// for a run. Kinds outside 0-3 fall back to the label of kind 0.
TEST(X2tFileModel, KindLabels) {
  const std::pair<int, std::string> cases[] = {
      {0, "TAC2TEST  (GSM/WCDMA/LTE)"}, {1, "CODE2TEST (GSM/WCDMA/CDMA2000/LTE)"}, {2, "TECH2TEST (GSM/WCDMA/LTE)"},
      {3, "HEALTH2TEST (GSM/WCDMA)"},   {4, "TAC2TEST  (GSM/WCDMA/LTE)"},          {-1, "TAC2TEST  (GSM/WCDMA/LTE)"}};
  for (const auto& [kind, label] : cases) EXPECT_EQ(GetKindLabel(kind), label) << kind;
}

// The scope serves as the title of the first column, so a file without any entry still shows which
// systems it covers. The document keeps its header text with plain LF ends although the file has
// CR LF.
TEST(X2tFileModel, ANewTechFileReadsBackWithItsScopeAsFirstColumn) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "T.X2T").string();
  WriteX2THeader(path, kTech2Test, "A,B");
  X2tDocument doc;
  ASSERT_TRUE(doc.load(path));
  EXPECT_EQ(doc.kind, kTech2Test);
  EXPECT_EQ(doc.headerText,
            "-7,TECH2TEST\n-7,TESTSCOPEA,B\n-5,The first line MUST be \"-7,TECH2TEST\" to identify this file as "
            "'TECH2TEST'\n");
  ASSERT_EQ(doc.columns.size(), 2u);
  EXPECT_EQ(doc.columns[0].title, "A,B");
  EXPECT_EQ(doc.columns[1].title, "Test Script");
  EXPECT_TRUE(doc.rows.empty());
}

// One document takes all lines in turn, so the later checks build on the kind, columns and rows
// left by the earlier ones. A header line needs exactly "-7" or "-5" followed by a comma: "-5"
// alone, " -7,..." with a blank in front and "-7x,..." all become entries.
TEST(X2tFileModel, LinesAreClassifiedByTheirFirstField) {
  X2tDocument doc;
  struct Case {
    std::string line;
    X2tDocument::LineKind kind;
  };
  const Case cases[] = {
      {"-7,MEID2TEST", X2tDocument::LineKind::Header},
      {"-5,a comment, with a comma", X2tDocument::LineKind::Header},
      {"A1000000,MAKER,MODEL,.\\Data\\Scripts\\m.rbt,extra", X2tDocument::LineKind::Entry},
      {"-5", X2tDocument::LineKind::Entry},
      {"", X2tDocument::LineKind::Entry},
      {" -7,TAC2TEST", X2tDocument::LineKind::Entry},
      {"-7x,TAC2TEST", X2tDocument::LineKind::Entry},
  };
  // The MEID2TEST line has to come first, because it sets the four columns by which the entries
  // after it are cut.
  for (const Case& c : cases) EXPECT_EQ(doc.addLine(c.line), c.kind) << c.line;
  EXPECT_EQ(doc.kind, kMeid2Test);
  EXPECT_EQ(doc.headerText, "-7,MEID2TEST\n-5,a comment, with a comma\n");
  ASSERT_EQ(doc.columns.size(), 4u);
  // Fields beyond the four columns are dropped; a line without a comma is a first column only.
  EXPECT_EQ(doc.rows, (std::vector<vs>{{"A1000000", "MAKER", "MODEL", ".\\Data\\Scripts\\m.rbt"},
                                       {"-5"},
                                       {""},
                                       {" -7", "TAC2TEST"},
                                       {"-7x", "TAC2TEST"}}));

  // A further "-7" line is kept in the header but leaves the grid without columns (and the kind).
  doc.addLine("-7,SOMETHING");
  EXPECT_EQ(doc.kind, kMeid2Test);
  EXPECT_TRUE(doc.columns.empty());
  doc.addLine("123,x.rbt");
  // Without columns just the first field is kept: "123,x.rbt" becomes the row {"123"} and its
  // script is lost.
  EXPECT_EQ(doc.rows.back(), vs{"123"});

  // Every "-7,TESTSCOPE" of a scope line is removed for the column title.
  doc.addLine("-7,TESTSCOPEGSM900,-7,TESTSCOPEIUT");
  // The scope line "-7,TESTSCOPEGSM900,-7,TESTSCOPEIUT" loses both markers and leaves
  // "GSM900,IUT". It also gives the grid its columns back after the unknown "-7" line had emptied
  // them.
  EXPECT_EQ(doc.scopeText, "GSM900,IUT");
  EXPECT_EQ(doc.columns[0].title, "GSM900,IUT");
}

// The number of fields written depends on the kind and not on the number of fields read. A kind 2
// file has two columns in the grid but is saved with four fields, so "A+B,t.rbt" gets two more
// commas at its end.
TEST(X2tFileModel, SavingPutsTheHeaderFirstAndWritesFixedFieldCounts) {
  testsupport::TempDir dir;
  struct Case {
    std::string file, saved;
  };
  const Case cases[] = {
      // kind 0: two fields; comments between entries move in front; an empty line is a lone comma
      {"-7,TAC2TEST\n4901,.\\a.rbt\n-5,later comment\n\n35,b.rbt,extra\n",
       "-7,TAC2TEST\r\n-5,later comment\r\n4901,.\\a.rbt\r\n,\r\n35,b.rbt\r\n"},
      // kind 1: four fields, missing ones empty
      {"-7,MEID2TEST\nA1,G,S,m.rbt\nA2\n\n", "-7,MEID2TEST\r\nA1,G,S,m.rbt\r\nA2,,,\r\n,,,\r\n"},
      // kind 2: systems, script and two empty fields; CR LF read as well as LF
      {"-7,TECH2TEST\r\n-7,TESTSCOPEA,B\r\nA+B,.\\Data\\Scripts\\t.rbt\r\n",
       "-7,TECH2TEST\r\n-7,TESTSCOPEA,B\r\nA+B,.\\Data\\Scripts\\t.rbt,,\r\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir.write("F.X2T", c.file).string();
    X2tDocument doc;
    ASSERT_TRUE(doc.load(path));
    // The document is saved over the file it was loaded from, so a further load sees the
    // rearranged form. That form has to be stable, or each save from an editor would change the
    // file again.
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(readFile(path), c.saved) << c.file;
    // Saving what was read back changes nothing more.
    X2tDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.text(), doc.text());
    EXPECT_EQ(again.kind, doc.kind);
    ASSERT_TRUE(again.save(path));
    EXPECT_EQ(readFile(path), c.saved);
  }
}

// A failed load has already emptied the rows and the header but leaves the kind and the columns
// alone. A document used for a second file therefore keeps the layout of the first until a kind
// line replaces it.
TEST(X2tFileModel, AFileThatCannotBeOpenedKeepsKindAndColumns) {
  testsupport::TempDir dir;
  X2tDocument doc;
  doc.addLine("-7,MEID2TEST");
  doc.addLine("A1,G,S,m.rbt");
  EXPECT_FALSE(doc.load((dir.path() / "missing.X2T").string()));
  EXPECT_TRUE(doc.rows.empty());
  EXPECT_TRUE(doc.headerText.empty());
  EXPECT_EQ(doc.kind, kMeid2Test);
  EXPECT_EQ(doc.columns.size(), 4u);
  // A file without a kind line shows its rows under the columns it had.
  std::string path = dir.write("nokind.X2T", "1,a,b,c,d\n").string();
  ASSERT_TRUE(doc.load(path));
  // The four columns still come from the MEID2TEST line added at the start, so "1,a,b,c,d" is cut
  // to four fields and "d" is dropped.
  EXPECT_EQ(doc.rows, (std::vector<vs>{{"1", "a", "b", "c"}}));
}

TEST(X2tFileModel, ScriptPathsInTheProgramFolderAreStoredRelative) {
  testsupport::TempDir dir;
  // The scope makes the temporary folder the program folder, so that paths can lie inside or
  // outside it whatever the machine.
  testsupport::ProgramFolderScope scope{dir.path()};
  std::string folder = platform::programFolderText();
  const std::pair<std::string, std::string> cases[] = {
      {folder + "Data/Scripts/a.rbt", ".\\Data\\Scripts\\a.rbt"},
      {folder + "Data\\Scripts\\b.rbt", ".\\Data\\Scripts\\b.rbt"},
      {"/elsewhere/Scripts/c.rbt", "/elsewhere/Scripts/c.rbt"},
      {"c.rbt", "c.rbt"},
  };
  // Inside the program folder the stored path gets backslashes throughout, so "Data/Scripts/a.rbt"
  // comes back as ".\Data\Scripts\a.rbt". A path outside the folder, or a bare file name, keeps
  // its own spelling, slashes included.
  for (const auto& [path, stored] : cases) EXPECT_EQ(MakeRelativePath(path), stored) << path;
  // Only the leading ".\" is replaced by the folder text, which already ends in a separator. The
  // backslashes stay, so a path first given with slashes does not return letter for letter.
  EXPECT_EQ(MakeAbsolutePath(".\\Data\\Scripts\\a.rbt"), folder + "Data\\Scripts\\a.rbt");
  EXPECT_EQ(MakeAbsolutePath("/elsewhere/c.rbt"), "/elsewhere/c.rbt");
}

// ---------------------------------------------------------------- the runs

// The operator of the X2T tests: the scripted technician plus the technology-assignment dialog,
// answered from its own queue and recorded among the prompts.
class X2tOperator : public ScriptedOperator {
 public:
  // Answers are used from the front, one for each dialog. An empty optional stands for a dialog
  // the technician cancels.
  std::deque<std::optional<TechAssignment>> assignments;
  std::optional<TechAssignment> techAssignBox(const std::string& fileName, const std::string& title,
                                              const std::string& scopeText, const std::string& systems) override {
    // The call is recorded before the queue is checked, so even an unexpected dialog shows up
    // among the prompts. The systems go into the text, and the file name, title and scope into the
    // extra values.
    shown.push_back({"tech", systems, {fileName, title, scopeText}});
    // An unexpected dialog fails the test but is answered like a cancel, so the run can come to
    // its end instead of using a missing queue entry.
    if (assignments.empty()) {
      ADD_FAILURE() << "unexpected technology dialog for \"" << systems << "\"";
      return std::nullopt;
    }
    auto answer = assignments.front();
    assignments.pop_front();
    return answer;
  }
  // An answer left over means the run skipped a dialog the test counted on. The check sits in the
  // destructor so that no test has to ask for it.
  ~X2tOperator() override {
    if (!assignments.empty()) ADD_FAILURE() << "technology dialog never shown";
  }
};

// The fixture joins a real run controller to a scripted operator, a recording display and fake
// modules, all on a temporary program folder. Tests either call runX2t for a whole station run,
// with all operator answers queued beforehand, or attach() and then the look-ups directly.
class X2tRunTest : public ::testing::Test {
 protected:
  X2tRunTest() {
    runhooks::setClock(&TestClock::read);
    modules.products = {{"T610", &product}};
    writeDeviceSettings(dir, "T610", "none");
    writeConfig(dir, basicConfig());
    writePrintProgram(dir, "' the print-out of a test run\nEND\n");
    // The result lines are copied at the moment of each report, because the next phone of the same
    // run starts its results anew in the same state.
    display.onReportRow = [this] { passes.push_back(run.state.runResults); };
    run.RecreateEngine();
  }
  // The clock hook is shared by the whole process and must not outlive the test that set it.
  ~X2tRunTest() override { runhooks::setClock(nullptr); }

  // Writes the X2T file under Data\Scripts and runs it through the run start.
  std::string runX2t(const std::string& name, const std::string& text) {
    std::string path = dir.write("Data/Scripts/" + name, text).string();
    // The selection is a comma list with the script path first. OnRunTestScript returns when the
    // station loop has ended, so a loop without a cancel, a Stop or a refusal would ask for input
    // the test has not queued.
    display.selection = path + ",Maker,X100,";
    run.OnRunTestScript();
    return path;
  }
  // Attaches the product for the look-ups without a run start.
  void attach() {
    run.currentProduct = &product;
    run.currentCommon = &common;
    run.state.scriptRunning = 1;
  }
  // The lines go through the real script parser, so the look-ups get their words and parameters
  // split as in a run and not as a test might imagine them.
  ScriptStepMap table(const vs& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    ScriptStepMap steps;
    ScriptParser(dir.write("Data/Scripts/t.X2T", text).string()).ParseScript(steps);
    return steps;
  }
  vs prompts() const {
    vs out;
    for (const auto& s : op.shown) out.push_back(s.kind + "|" + s.text);
    return out;
  }

  // The order of the members matters: the folder must exist before the scope that points to it,
  // and the operator, display and modules before the controller that refers to them. Destruction
  // runs the other way, so the controller goes before what it uses.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  X2tOperator op;
  RecordingDisplay display;
  FakeCommon common;
  FakeProduct product{"T610", common};
  FakeModules modules;
  RunController run{op, display, modules.factory()};
  std::vector<vs> passes;  // the result lines each report saw
};

TEST_F(X2tRunTest, NumberLookUpTakesTheFirstPrefixInFileOrder) {
  ScriptStepMap t = table({"-7,TAC2TEST", "-5,comment", "4901,four.rbt", "490154,six.rbt",
                           "35123456789012345678,long.rbt", "-35,minus.rbt", "3512,,x.rbt", "12,twelve.rbt"});
  // The search ends at the first entry that is a prefix of the number, even if that entry has no
  // script. For "351234567890123" the 20-digit entry is too long, then "3512,,x.rbt" matches and
  // gives its empty second field; "x.rbt" in the third field is not looked at.
  const std::pair<std::string, std::string> cases[] = {
      {"490154203237518", "four.rbt"},  // the earlier, shorter prefix wins over the longer one
      {"4901", "four.rbt"},             // the whole number
      {"490", ""},                      // an entry longer than the number never matches
      {"-35000", ""},                   // words beginning with "-" are never entries
      {"351234567890123", ""},          // the entry with an empty script field gives ""
      {"123", "twelve.rbt"},
      {"", ""},
  };
  for (const auto& [number, script] : cases) EXPECT_EQ(X2tRuns::FindX2TScriptByNumber(t, number), script) << number;

  // An entry with an empty word (an empty line) matches every number.
  ScriptStepMap withEmpty = t;
  // Step 1 comes before the 4901 entry, so its "any.rbt" is returned although "4901" would match
  // the number as well.
  withEmpty[1].command = "";
  withEmpty[1].parameters = {"any.rbt"};
  EXPECT_EQ(X2tRuns::FindX2TScriptByNumber(withEmpty, "490154203237518"), "any.rbt");
}

// The group text is made of the second and third field, joined by a blank. It is set as soon as an
// entry matches, also when that entry has no script, and a number without a match leaves the
// earlier text in place.
TEST_F(X2tRunTest, MeidLookUpSetsTheGroupText) {
  attach();
  ScriptStepMap t = table({"-7,MEID2TEST", "A0000012,MAKER,MODEL A,.\\Data\\Scripts\\m.rbt", "A00000,G,S"});
  X2tRuns runs(run);
  EXPECT_EQ(runs.FindX2TScriptByMeid(t, "A0000012345678"), ".\\Data\\Scripts\\m.rbt");
  EXPECT_EQ(run.state.phoneGroupText, "MAKER MODEL A");
  EXPECT_EQ(runs.FindX2TScriptByMeid(t, "A0000099"), "");  // matches the entry without a script
  EXPECT_EQ(run.state.phoneGroupText, "G S");
  run.state.phoneGroupText = "kept";
  EXPECT_EQ(runs.FindX2TScriptByMeid(t, "B1"), "");
  EXPECT_EQ(run.state.phoneGroupText, "kept");
}

// An outcome has three forms: 1 for a valid number, -1 for an empty text without a message, and
// for an invalid one a message with the result left as the caller had it. The start value 7 makes
// that last form visible, so callers must set a value of their own first.
TEST_F(X2tRunTest, NumberValidation) {
  attach();
  X2tRuns runs(run);
  // The bounds are thirteen and fifteen nines. By value 12345678901234 lies between them, while
  // "0123456789012" counts as 123456789012 and falls below the lower one.
  const long long lo = 9999999999999LL, hi = 999999999999999LL;
  struct Case {
    std::string text;
    long long lower, upper;
    int result;  // from a start value of 7
  };
  const Case cases[] = {
      {"", lo, hi, -1},
      {"012345678901234", lo, hi, 1},   // 15 digits beginning with 0: valid whatever the bounds
      {"01234567890123", 5, 6, 1},      // 14
      {"0123456789012345", lo, hi, 1},  // 16
      {"0123456789012", lo, hi, 7},     // 13 digits with a leading 0: by value, too small
      {"12345678901234", lo, hi, 1},    // 14 digits within the IMEI bounds
      {"123456789012", lo, hi, 7},      // 12 digits: only with the lower bound 0
      {"123456789012", 0, hi, 1},
      {"1234567890123456", lo, hi, 7},        // above the upper bound
      {"99999999999999999999999", 0, hi, 7},  // too large for any number
      {"4901542032375A8", lo, hi, 7},         // a letter
      {" 490154203237518", lo, hi, 7},        // a blank
      {"-1", -5, hi, 7},
  };
  for (const Case& c : cases) {
    int result = 7;
    // The operator's record grows over all cases, so the messages of one case are counted as a
    // difference.
    size_t before = op.shown.size();
    if (c.result == 7) op.expectDecision("Invalid Input!", 0);
    runs.ValidateNumberInput(c.text, c.lower, c.upper, &result);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(op.shown.size() - before, c.result == 7 ? 1u : 0u) << c.text;
  }
}

// Joins the bits of several bands into one set, the form in which the look-up gets a phone's
// abilities. The order of the words is lost in it.
ScopeBits bits(const vs& words) {
  ScopeBits b;
  for (const auto& w : words) b |= BandToScopeBits(w);
  return b;
}

// The look-up takes the systems that the phone and the scope line share, drops those whose test
// set is not connected and searches the entries for the rest. Its one return text has three
// meanings: a script, the reason why no test is possible, or "" when no entry fits, so callers
// must tell these apart.
TEST_F(X2tRunTest, ScopeLookUpByTheConnectedTestSets) {
  attach();
  struct Case {
    const char* name;
    bool t790, testSet;
    std::string scopeLine;
    vs phone;
    std::string result, systems;
    vs boxes;  // information boxes shown
  };
  // The blank after TESTSCOPE does no harm to the first word: GSM900 is still found. A blank
  // behind a word does, as the last case shows with "GSM1800 ".
  const std::string both = "-7,TESTSCOPE GSM900,GSM1800,WCDMA BAND I,LTE BAND 3,LTE BAND 7";
  // In the second case the phone also has GSM850, which the scope lacks, so the systems are
  // "GSM900+LTE BAND 3". With the T790 alone, the mixed phone keeps only LTE BAND 3, and the
  // technician is told that the 2G/3G part is skipped.
  const Case cases[] = {
      {"nothing connected", false, false, both, {"GSM900"}, "No device is Connected", "", {}},
      {"both connected", true, true, both, {"GSM900", "LTE BAND 3", "GSM850"}, "both.rbt", "GSM900+LTE BAND 3", {}},
      {"no entry hands the text back", true, true, both, {"GSM1800", "WCDMA BAND I"}, "", "GSM1800+WCDMA BAND I", {}},
      {"T790 only, mixed phone",
       true,
       false,
       "-7,TESTSCOPEGSM900,LTE BAND 3",
       {"GSM900", "LTE BAND 3"},
       "lte3.rbt",
       "LTE BAND 3",
       {"2G\\3G Test equipment not connected\n2G\\3G test will be skipped!\nPress CONTINUE"}},
      {"2G/3G only, mixed phone",
       false,
       true,
       both,
       {"GSM900", "LTE BAND 3"},
       "gsm900.rbt",
       "GSM900",
       {"T790 Not Connected\nLTE test will be skipped!\nPress CONTINUE"}},
      {"2G/3G only, LTE-only phone and scope",
       false,
       true,
       "-7,TESTSCOPE,LTE BAND 3,LTE BAND 7",
       {"LTE BAND 7"},
       "T790 is not Connected",
       "",
       {}},
      {"2G/3G only, LTE phone, 2G scope",
       false,
       true,
       "-7,TESTSCOPEGSM850",
       {"LTE BAND 7"},
       "Coupling losses not available",
       "",
       {}},
      {"T790 only, 2G/3G phone and scope",
       true,
       false,
       "-7,TESTSCOPEGSM850",
       {"GSM850"},
       "2G/3G is not Connected",
       "",
       {}},
      {"T790 only, 2G phone, LTE scope",
       true,
       false,
       "-7,TESTSCOPELTE BAND 3",
       {"GSM900"},
       "Coupling losses not available",
       "",
       {}},
      {"both, 2G phone, LTE scope", true, true, "-7,TESTSCOPELTE BAND 3", {"GSM900"}, "Wrong Subgroup", "", {}},
      {"both, LTE phone, 2G scope", true, true, "-7,TESTSCOPEGSM900", {"LTE BAND 3"}, "Wrong Subgroup", "", {}},
      {"words are exact", true, true, "-7,TESTSCOPEgsm900,GSM1800 ", {"GSM900", "GSM1800"}, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.state.t790InUse = c.t790;
    run.state.defaultTransportSet = c.testSet;
    // The line ",comment" is an entry with an empty first field. It must not be taken when no
    // system is left: the last case has empty systems and still expects "" and not "comment".
    ScriptStepMap t = table({"-7,TECH2TEST", c.scopeLine, "-5,x", "GSM900+LTE BAND 3,both.rbt,,",
                             "LTE BAND 3,lte3.rbt,,", "GSM900,gsm900.rbt,,", ",comment"});
    for (const auto& box : c.boxes) op.expectDecision(box, 0);
    size_t before = op.shown.size();
    std::string systems = "untouched";
    EXPECT_EQ(X2tRuns(run).FindX2TScriptByScope(t, bits(c.phone), &systems), c.result);
    // The systems text matters when no entry was found, because the caller then offers it to the
    // technician for linking to a script.
    if (c.result.empty()) {
      EXPECT_EQ(systems, c.systems);
    }
    EXPECT_EQ(op.shown.size() - before, c.boxes.size());
  }
}

// With both test sets connected, the missing scope line is the sole reason for the miss. The
// systems are overwritten with "", although the GSM900 entry fits the phone.
TEST_F(X2tRunTest, ScopeLookUpWithoutAScopeLineNeverFindsAnEntry) {
  attach();
  run.state.t790InUse = run.state.defaultTransportSet = true;
  ScriptStepMap t = table({"-7,TECH2TEST", "GSM900,gsm900.rbt,,"});
  std::string systems = "untouched";
  EXPECT_EQ(X2tRuns(run).FindX2TScriptByScope(t, bits({"GSM900"}), &systems), "");
  EXPECT_EQ(systems, "");
}

// Five numbers are typed and one is taken over by the last-value button, which gives three tested
// phones: 35123456789012 finds the entry 3512 and runs A, 35999999999999 finds 359 and runs B, and
// the button repeats B. The 13-digit number, the one without an entry and the empty one each lead
// back to the prompt without a report.
TEST_F(X2tRunTest, TwoPhonesOfATac2TestFile) {
  writeScript(dir, "A.RBT", {"FIXTEXT,phone A"});
  writeScript(dir, "B.RBT", {"FIXTEXT,phone B", "WAIT,5"});
  common.imeiCompareMode = 1;
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "IMEI Comparison&=Always"});
  common.preloadTechnology = "GSM";
  // The longer prompt appears once after an invalid number. After a valid number without an entry
  // the plain prompt is back.
  std::string again = "Please, enter IMEI again:" + std::string(43, ' ') + "The last one was not a valid IMEI.";
  op.expectInput("Please, enter IMEI: ", "35123456789012")
      .expectInput("Please, enter IMEI: ", "4901542032375")  // 13 digits: not an IMEI
      .expectDecision("Invalid Input!", 0)
      .expectInput(again, "490154203237518")
      .expectDecision("No entry found in *.X2T-File,please,\nPlease try again ...\nPress CONTINUE", 0)
      .expectInput("Please, enter IMEI: ", "")  // empty: asked again without a message
      .expectInput("Please, enter IMEI: ", "35999999999999")
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::LastValue)
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  testsupport::LogCapture log;
  // The script field of entry 359 has blanks on both sides. The log keeps them, but the script is
  // still found and run.
  runX2t("TAC.X2T", "-7,TAC2TEST\r\n-5,comment\r\n3512,.\\Data\\Scripts\\A.RBT\r\n359, .\\Data\\Scripts\\B.RBT \r\n");

  EXPECT_EQ(common.callsOf("COMMON_"), (vs{"COMMON_fixText|phone A", "COMMON_fixText|phone B", "COMMON_wait|5",
                                           "COMMON_fixText|phone B", "COMMON_wait|5"}));
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0], vs{"FIXTEXT,phone A"});
  EXPECT_EQ(passes[1], vs{"FIXTEXT,phone B"});
  // The last-value button offers the last valid IMEI (even one without an entry).
  EXPECT_EQ(op.shown[0].extra, vs{""});
  // The record holds messages as well as prompts, so the prompts looked at are 0, 3, 5 and 7.
  // Prompt 3 offers 35123456789012 and not the 13-digit number typed just before, since an invalid
  // number is not remembered.
  EXPECT_EQ(op.shown[3].extra, vs{"35123456789012"});
  EXPECT_EQ(op.shown[5].extra, vs{"490154203237518"});
  EXPECT_EQ(op.shown[7].extra, vs{"35999999999999"});
  EXPECT_EQ(common.barcode_imei, "");  // cleared for the cancelled prompt
  EXPECT_EQ(common.preloadTechnology, "");
  EXPECT_EQ(display.reportRows.size(), 3u);

  vs scripts;
  for (const auto& m : log.messages("Menue", "INFO"))
    if (m.find("TAC2TEST - Script:") == 0) scripts.push_back(m);
  EXPECT_EQ(scripts,
            (vs{"TAC2TEST - Script:   .\\Data\\Scripts\\A.RBT", "TAC2TEST - Script:    .\\Data\\Scripts\\B.RBT ",
                "TAC2TEST - Script:    .\\Data\\Scripts\\B.RBT "}));
  // Each phone starts with a fresh run display.
  EXPECT_EQ(display.callsOf("clearresults").size(), 3u);
  // The empty result before each PASS wipes the verdict of the phone before, so a new phone is not
  // tested under an old PASS.
  EXPECT_EQ(display.callsOf("result"),
            (vs{"result|", "result|PASS", "result|", "result|PASS", "result|", "result|PASS"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
  EXPECT_EQ(common.x2tRun, 1);
}

// With compare mode 0 the number need not have the length of an IMEI: "351" is accepted and runs
// the entry 35. It must still consist of digits, and after "35X" the prompt keeps its plain text,
// unlike in mode 1.
TEST_F(X2tRunTest, ImeiComparisonNeverAcceptsShortNumbersAndKeepsThePrompt) {
  writeScript(dir, "A.RBT", {"FIXTEXT,phone A"});
  common.imeiCompareMode = 0;
  op.expectInput("Please, enter IMEI: ", "35X")
      .expectDecision("Invalid Input!", 0)
      .expectInput("Please, enter IMEI: ", "351")
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  runX2t("TAC.X2T", "-7,TAC2TEST\n35,.\\Data\\Scripts\\A.RBT\n");
  EXPECT_EQ(common.callsOf("COMMON_"), vs{"COMMON_fixText|phone A"});
}

// An empty MEID is asked for again without a message, an unknown one with a message. The group
// text from the matching entry is still set after the loop has ended with the cancel.
TEST_F(X2tRunTest, Meid2TestRunsTheEntryOfTheNumberAndAsksAgain) {
  writeScript(dir, "M.RBT", {"FIXTEXT,meid"});
  op.expectInput("Please, enter MEID/ESN: ", "")
      .expectInput("Please, enter MEID/ESN: ", "B0000001")
      .expectDecision("No entry found in *.X2T-File,please,\nPlease try again ...\nPress CONTINUE", 0)
      .expectInput("Please, enter MEID/ESN: ", "A0000012345678")
      .expectInput("Please, enter MEID/ESN: ", "", RunOperator::Input::Button::Cancel);
  runX2t("M.X2T", "-7,MEID2TEST\n-5,c\nA0000012,MAKER,MODEL,.\\Data\\Scripts\\M.RBT\n");
  EXPECT_EQ(common.callsOf("COMMON_"), vs{"COMMON_fixText|meid"});
  EXPECT_EQ(run.state.phoneGroupText, "MAKER MODEL");
  EXPECT_EQ(passes.size(), 1u);
}

TEST_F(X2tRunTest, StopDuringAPhoneEndsTheStationLoop) {
  writeScript(dir, "A.RBT", {"WAIT,1", "WAIT,2"});
  // The Stop comes from inside the first step. The second WAIT must then not run, and no second
  // prompt is queued, so a loop that went on would fail at the operator.
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_wait|1") run.requestUserBreak();
  };
  common.preloadTechnology = "WCDMA";
  op.expectInput("Please, enter IMEI: ", "35123456789012");
  runX2t("TAC.X2T", "-7,TAC2TEST\n35,.\\Data\\Scripts\\A.RBT\n");
  EXPECT_EQ(common.callsOf("COMMON_wait"), vs{"COMMON_wait|1"});
  EXPECT_EQ(common.preloadTechnology, "");
  EXPECT_EQ(passes.size(), 1u);  // the broken-off phone still gets its report
}

// A Stop before a phone's first step (in its initialisation, at its identity prompt) on a station
// whose fail lock is at one failed run in a row: that phone was not tested and gets no records, and
// the fail lock counts the X2T run by the phones that got their report, and not at all without one.
TEST_F(X2tRunTest, AStopBeforeAPhonesFirstStepLeavesItWithoutRecordsAndUncounted) {
  struct Case {
    const char* name;
    int phones;        // the IMEIs typed before the Stop
    bool atThePrompt;  // the Stop at the next identity prompt, else in the last phone's initialisation
    size_t reports;
    // Each run starts from 3 runs with 1 failure, which is 33.33 percent. One reported phone that
    // passes makes it 4 runs with 1 failure, or 25.00; without a report the file must stay as it
    // was.
    const char* counters;  // faillock.ini after the run
  };
  const Case cases[] = {
      {"TheFirstPhonesInitialisation", 1, false, 0, "3,1,0,33.33,1,"},
      {"TheSecondPhonesInitialisation", 2, false, 1, "4,1,0,25.00,1,"},
      {"TheFirstPrompt", 0, true, 0, "3,1,0,33.33,1,"},
      {"TheSecondPrompt", 1, true, 1, "4,1,0,25.00,1,"},
  };
  writeDeviceSettings(dir, "T610", "TCP");
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Lock Run Test Script Button&=n consecutive DUT failures,No",
                    "consecutive DUT failures to Lock Run Test Script=1", "Password$=" + ScrambleLockPassword("pw")});
  // The constructor has already built an engine on the basic settings, so it is built again once
  // the device settings and the lock settings are written.
  run.RecreateEngine();
  writeScript(dir, "A.RBT", {"WAIT,1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run can change the counters, so each case puts them back to the same start.
    dir.write("Data/Init/faillock.ini", "3,1,0,33.33,1,");
    // The new display drops the records of the case before and also its report hook, which
    // therefore has to be set again.
    display = RecordingDisplay();
    display.onReportRow = [this] { passes.push_back(run.state.runResults); };
    passes.clear();
    common.calls.clear();
    int initialisations = 0;
    // The hook refers to the variables of the current case, so it is set anew for each one before
    // the run.
    common.onCall = [&](const std::string& call) {
      // The first is the station run's own preparation; the module clears the run's failures.
      if (call != "InitProgram") return;
      rundatanames::failCount(common) = 0;
      rundatanames::failureCodes(common).clear();
      // With one phone the second initialisation is that phone's own, because the first belongs to
      // the station run. Hence the Stop falls on number phones + 1.
      if (!c.atThePrompt && ++initialisations == c.phones + 1) run.requestUserBreak();
    };
    for (int phone = 0; phone < c.phones; ++phone) op.expectInput("Please, enter IMEI: ", "35123456789012");
    if (c.atThePrompt) {
      // The action runs while the prompt is being answered, which places the Stop between two
      // phones, before the next one has an identity.
      ScriptedOperator::Expectation prompt{"input", "Please, enter IMEI: "};
      prompt.action = [&] { run.requestUserBreak(); };
      op.expect(prompt);
    }
    runX2t("TAC.X2T", "-7,TAC2TEST\n35,.\\Data\\Scripts\\A.RBT\n");
    op.verify();
    EXPECT_EQ(common.callsOf("COMMON_wait").size(), c.reports);
    EXPECT_EQ(display.reportRows.size(), c.reports);
    EXPECT_EQ(readFile(dir.path() / "Data/Init/faillock.ini"), c.counters);
    if (!c.atThePrompt) {
      EXPECT_EQ(display.callsOf("steptext").back(), "steptext|Stopped before the first step: no records written");
    }
    EXPECT_EQ(run.state.scriptRunning, 0);
  }
}

// The phone has GSM900, LTE BAND 3 and LTE BAND 7, the scope just the two LTE bands, so the
// systems are "LTE BAND 3+LTE BAND 7". The entry "LTE BAND 3" does not match, since a combination
// must fit as a whole and not as a prefix as with numbers.
TEST_F(X2tRunTest, Tech2TestAssignsAMissingCombinationAndRunsIt) {
  writeScript(dir, "T.RBT", {"FIXTEXT,tech"});
  run.state.t790Initialised = true;  // the T790 is in use; no 2G/3G test set
  int tacLookUps = 0;
  run.state.findTacEntry = [&](const std::string& imei) {
    EXPECT_EQ(imei, "35123456789012");
    ++tacLookUps;
    // The look-up of the phone also reports whether its coupling losses are known. With 0 here the
    // run would ask for them to be calculated and test nothing.
    common.phoneIdentified = 1;
    return bits({"GSM900", "LTE BAND 3", "LTE BAND 7"});
  };
  op.assignments.push_back(RunOperator::TechAssignment{"LTE BAND 3+LTE BAND 7", ".\\Data\\Scripts\\T.RBT"});
  op.expectInput("Please, enter IMEI: ", "35123456789012")
      .expectDecision("No entry found in *.X2T-File,please,\nPlease link technology to test script!\nPress CONTINUE", 0)
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  std::string path =
      runX2t("NEW.X2T", "-7,TECH2TEST\r\n-7,TESTSCOPELTE BAND 3,LTE BAND 7\r\n-5,comment\r\nLTE BAND 3,x.rbt,,\r\n");

  EXPECT_EQ(prompts(), (vs{"input|Please, enter IMEI: ",
                           "decision|No entry found in *.X2T-File,please,\nPlease link "
                           "technology to test script!\nPress CONTINUE",
                           "tech|LTE BAND 3+LTE BAND 7", "input|Please, enter IMEI: "}));
  EXPECT_EQ(op.shown[2].extra, (vs{"NEW.X2T", "TECH2TEST (GSM/WCDMA/LTE)", "LTE BAND 3,LTE BAND 7"}));
  // The new entry is appended to the file as it stands, with its four fields and no line end
  // behind it. The lines before it keep their bytes.
  EXPECT_EQ(readFile(path),
            "-7,TECH2TEST\r\n-7,TESTSCOPELTE BAND 3,LTE BAND 7\r\n-5,comment\r\nLTE BAND 3,x.rbt,,\r\n"
            "LTE BAND 3+LTE BAND 7,.\\Data\\Scripts\\T.RBT,,");
  EXPECT_EQ(common.callsOf("COMMON_"), vs{"COMMON_fixText|tech"});
  // The phone is looked up once: the newly linked script runs straight away, without another
  // look-up or another IMEI prompt.
  EXPECT_EQ(tacLookUps, 1);
}

// Each refusal ends the whole station run and not just the phone: one IMEI prompt is queued and no
// cancel, so a second prompt would fail. The file must stay unchanged too, even when the
// technician was asked to link a script.
TEST_F(X2tRunTest, Tech2TestRefusals) {
  struct Case {
    const char* name;
    int lossesKnown;
    bool t790;
    std::string phone;
    std::function<void(X2tOperator&)> expect;
  };
  const Case cases[] = {
      {"no coupling losses", 0, true, "LTE BAND 3",
       [](X2tOperator& o) { o.expectDecision("Please calculate CPL values", 0); }},
      {"no test set", 1, false, "LTE BAND 3",
       [](X2tOperator& o) {
         o.expectMessage("Test Equipment Not Connected.Connect to Test Equipement and Start the Test");
       }},
      {"2G/3G phone, LTE scope, T790 only", 1, true, "GSM900",
       [](X2tOperator& o) { o.expectMessage("Coupling losses not available. Test cannot be done."); }},
      {"assignment cancelled", 1, true, "LTE BAND 7",
       [](X2tOperator& o) {
         o.expectDecision("Please link technology", 0);
         o.assignments.push_back(std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common.calls.clear();
    // Both flags are set in each case, because the controller is shared and would otherwise carry
    // the T790 state over from the case before.
    run.state.t790Initialised = run.state.t790InUse = c.t790;
    run.state.findTacEntry = [&](const std::string&) {
      common.phoneIdentified = c.lossesKnown;
      return bits({c.phone});
    };
    op.expectInput("Please, enter IMEI: ", "35123456789012");
    c.expect(op);
    std::string file = "-7,TECH2TEST\n-7,TESTSCOPELTE BAND 3,LTE BAND 7\nLTE BAND 3,.\\Data\\Scripts\\T.RBT,,\n";
    std::string path = runX2t("R.X2T", file);
    op.verify();
    EXPECT_TRUE(common.callsOf("COMMON_fixText").empty());
    EXPECT_EQ(readFile(path), file);
    EXPECT_EQ(run.state.scriptRunning, 0);
  }
}

TEST_F(X2tRunTest, Health2TestRunsWithTheHealthModeAndAnUnknownKindRunsNothing) {
  writeScript(dir, "H.RBT", {"FIXTEXT,health"});
  run.state.t790Initialised = true;
  run.state.findTacEntry = [&](const std::string&) {
    common.phoneIdentified = 1;
    return bits({"LTE BAND 3"});
  };
  bool healthDuringRun = false;
  common.onCall = [&](const std::string& call) {
    // The health flag is read during the step itself, since it is already false again when runX2t
    // returns.
    if (call == "COMMON_fixText|health") healthDuringRun = common.RPT_FLG_HLTH_CHCK;
  };
  op.expectInput("Please, enter IMEI: ", "35123456789012")
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  runX2t("H.X2T", "-7,HEALTH2TEST\n-7,TESTSCOPE LTE BAND 3\nLTE BAND 3,.\\Data\\Scripts\\H.RBT,,\n");
  EXPECT_TRUE(healthDuringRun);
  EXPECT_FALSE(common.RPT_FLG_HLTH_CHCK);
  EXPECT_EQ(passes.size(), 1u);

  // A first line of no kind, or an empty file: no prompt, no script, the run ends.
  for (const std::string& text : vs{"-7,CODE2TEST\n35,.\\Data\\Scripts\\H.RBT\n", ""}) {
    common.calls.clear();
    passes.clear();
    runX2t("U.X2T", text);
    EXPECT_TRUE(common.callsOf("COMMON_fixText").empty());
    EXPECT_TRUE(passes.empty());
    EXPECT_EQ(run.state.scriptRunning, 0);
  }
}

}  // namespace
}  // namespace enginetest
