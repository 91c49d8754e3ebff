// Expressions and built-in functions as PRINT writes them.
#include <gtest/gtest.h>

#include <regex>

#include "scriptrunner.h"

namespace {

// One table row: the expression, and what PRINT writes for it without the line end, which the test
// adds. A number keeps a place for its sign, so 5 is expected as " 5" and -7 as "-7"; a string
// gets no such blank.
struct ExpressionCase {
  const char* expression;
  const char* printed;
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct; a failing row is then named by its script text.
void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << interptest::oneLine(c.expression); }


class ExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

// The expression is pasted unchanged behind "PRINT #1, ", and each row gets a fresh runner, so no
// variable or error carries over. The text from output() ends its lines with \n, where read() of
// the file itself shows \r\n.
TEST_P(ExpressionTest, PrintsExpectedText) {
  interptest::ScriptRunner r;
  std::string out = r.output(std::string("PRINT #1, ") + GetParam().expression);
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(out, std::string(GetParam().printed) + "\n") << GetParam().expression;
}

// Some rows pin down results that differ from other BASICs. 8 / 4 / 2 is 8 / (4 / 2) = 4.0, and 1
// < 2 + 3 - 4 is (1 < 5) - 4 = -3. An integer factor keeps the unit (2 MHZ * 3 is 6.0 MHz), while
// the factor 1.5 gives the plain number 3000000.0. CINT behaves as adding 0.5 and cutting toward
// zero: 2.5 gives 3, -2.7 becomes -2.2 and gives -2. SGN(0) is 1, HEX$(0) is empty, and a negative
// LEFT$ count returns the whole text. CAST_FLOAT_TO_INT(1) is the bit pattern of the float 1.0,
// 0x3F800000.
INSTANTIATE_TEST_SUITE_P(
    UnitsPrecedenceAndFunctions, ExpressionTest,
    ::testing::Values(
        // unit tags and their text
        ExpressionCase{"10 MHZ + 500 KHZ", " 10.5 MHz"}, ExpressionCase{"2 MHZ * 3", " 6.0 MHz"}, ExpressionCase{"2 MHZ * 1.5", " 3000000.0"},
        ExpressionCase{"-20 DBM", "-20.0 dBm"}, ExpressionCase{"50 %", " 50.0 %"}, ExpressionCase{"3 MW", " 3.0 mW"},
        ExpressionCase{"1.5E3", " 1500.0"}, ExpressionCase{"5", " 5"}, ExpressionCase{"-7", "-7"},
        // integer division, MOD and division tags
        ExpressionCase{"7 \\ 2", " 3"}, ExpressionCase{"-7 \\ 2", "-3"}, ExpressionCase{"-7 MOD 2", "-1"}, ExpressionCase{"7 / 2", " 3.5"},
        ExpressionCase{"6 / 2", " 3.0"}, ExpressionCase{"6 \\ 2", " 3"},
        // precedence quirks: divisions group to the right, comparisons bind before '-'
        ExpressionCase{"8 / 4 / 2", " 4.0"}, ExpressionCase{"2 + 3 * 4 - 1", " 13"}, ExpressionCase{"1 - 2 - 3", "-4"},
        ExpressionCase{"1 < 2 + 3 - 4", "-3"}, ExpressionCase{"1 = 1 AND 2 = 2", " 1"}, ExpressionCase{"1 = 1 AND 2 = 3", " 0"},
        ExpressionCase{"NOT 0", " 1"}, ExpressionCase{"NOT 5", " 0"}, ExpressionCase{"&H1F", " 31"}, ExpressionCase{"&B101", " 5"}, ExpressionCase{"&O17", " 15"},
        ExpressionCase{"6 AND 3", " 2"}, ExpressionCase{"6 OR 3", " 7"}, ExpressionCase{"6 XOR 3", " 5"},
        // string comparisons
        ExpressionCase{"(\"ABC\" < \"ABD\")", " 1"}, ExpressionCase{"(\"\" < \"A\")", " 1"}, ExpressionCase{"(\"B\" = \"B\")", " 1"},
        // numeric functions
        ExpressionCase{"CINT(2.5)", " 3"}, ExpressionCase{"CINT(-2.5)", "-2"}, ExpressionCase{"CINT(-2.7)", "-2"}, ExpressionCase{"SGN(0)", " 1"},
        ExpressionCase{"SGN(-3)", "-1"}, ExpressionCase{"ASC(CHR$(233))", " 233"}, ExpressionCase{"ABS(-2 DB)", " 2.0 dB"},
        ExpressionCase{"LEN(\"abc\")", " 3"}, ExpressionCase{"INSTR(3, \"ABCABC\", \"B\")", " 5"}, ExpressionCase{"INSTR(\"ABC\", \"\")", " 1"},
        ExpressionCase{"INSTR(\"\", \"A\")", " 0"}, ExpressionCase{"VAL(\"2.5 MHZ\")", " 2.5 MHz"}, ExpressionCase{"VAL(\"\")", " 0"},
        ExpressionCase{"VAL(\" -4\")", "-4"}, ExpressionCase{"HEX(\"ff\")", " 255"}, ExpressionCase{"BIN(\" -101\")", "-5"},
        ExpressionCase{"ISFLOAT(2)", " 0"}, ExpressionCase{"ISFLOAT(2.0)", " 1"}, ExpressionCase{"CFLOAT(2)", " 2.0"},
        ExpressionCase{"CAST_FLOAT_TO_INT(1)", " 1065353216"}, ExpressionCase{"CAST_INT_TO_FLOAT(1065353216)", " 1.0"},
        ExpressionCase{"RED", " 16711680"}, ExpressionCase{"DCYAN", " 32928"}, ExpressionCase{"EOF(0)", " 1"}, ExpressionCase{"FREEFILE", " 1"},
        // string functions
        ExpressionCase{"VAL$(3)", "3"}, ExpressionCase{"VAL$(2.5)", "2.5"}, ExpressionCase{"VAL$(2.0)", "2.0"}, ExpressionCase{"VAL$(1 / 3, 2)", "0.33"},
        ExpressionCase{"HEX$(255)", "FF"}, ExpressionCase{"HEX$(255, 4)", "00FF"}, ExpressionCase{"\"[\" + HEX$(0) + \"]\"", "[]"},
        ExpressionCase{"HEX$(-1)", "FFFFFFFF"}, ExpressionCase{"BIN$(5, 8)", "00000101"}, ExpressionCase{"OCT$(8)", "10"},
        ExpressionCase{"\"[\" + MID$(\"0123456789\", 12) + \"]\"", "[]"}, ExpressionCase{"MID$(\"0123456789\", 3, 2)", "23"},
        ExpressionCase{"MID$(\"0123456789\", 0)", "0123456789"}, ExpressionCase{"RIGHT$(\"abc\", 100)", "abc"},
        ExpressionCase{"RIGHT$(\"abcdef\", 2)", "ef"}, ExpressionCase{"LEFT$(\"abcdef\", -1)", "abcdef"}, ExpressionCase{"LEFT$(\"abcdef\", 2)", "ab"},
        ExpressionCase{"\"a\" + SPACE$(3) + \"b\"", "a   b"}, ExpressionCase{"\"say \"\"hi\"\"\"", "say \"hi\""},
        ExpressionCase{"\"[\" + CMDLINE$ + \"]\"", "[]"}));

struct ErrorCase {
  const char* statement;
  int number;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << interptest::oneLine(c.statement); }


class ExpressionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// An error that no handler takes must leave three traces that agree: run state 2, the number kept
// by the interpreter, and exactly one box shown to the operator.
TEST_P(ExpressionErrorTest, RaisesNumberedError) {
  interptest::ScriptRunner r;
  r.run(GetParam().statement);
  EXPECT_EQ(g_scriptRunState, 2);
  EXPECT_EQ(r.interpreter().lastReportedError(), GetParam().number) << GetParam().statement;
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ExpressionErrorTest,
    ::testing::Values(ErrorCase{"A = 10 MHZ + 3 DBM", 109}, ErrorCase{"A = 1 / 0", 104}, ErrorCase{"A = 5 \\ 0.5", 104},
                      ErrorCase{"A = VAL(\"abc\")", 103}, ErrorCase{"A = 2 MHZ * 3 DB", 109},
                      ErrorCase{"A = 1 MHZ AND 1", 109}, ErrorCase{"IF LEFT$(\"a\", 1) = \"a\" THEN", 51},
                      ErrorCase{"IF -\"a\" = \"a\" THEN", 50}, ErrorCase{"IF \"a\" THEN", 66},
                      ErrorCase{"A = ABS 3", 11}, ErrorCase{"A = (1 + 2", 12}, ErrorCase{"A$ = 5", 16},
                      ErrorCase{"A = &Z1", 8}, ErrorCase{"A$ = SPACE$(40000) + SPACE$(40000)", 108}));

// Seeding twice with 7 must give the same first number. Inside PRINT, A = B is a comparison and
// not an assignment, hence the 1. C counts the draws outside 0 to 1, both ends allowed, and has to
// stay 0 over 200 draws.
TEST(Expressions, RndStaysInRangeAndRandomizeRepeatsSequence) {
  interptest::ScriptRunner r;
  std::string out = r.output(
      "RANDOMIZE 7\nA = RND\nRANDOMIZE 7\nB = RND\nPRINT #1, A = B\nC = 0\nFOR I = 1 TO 200\n"
      "X = RND\nIF X < 0 OR X > 1 THEN C = C + 1\nNEXT I\nPRINT #1, C");
  EXPECT_EQ(out, " 1\n 0\n");
}

// The first INKEY returns the decision's answer and uses it up, so the second one reads 0.
TEST(Expressions, InkeyTakesDecisionAnswerOnce) {
  interptest::ScriptRunner r;
  r.host.decisionAnswers = {2};
  std::string out = r.output("DECISION \"Go on?\"\nPRINT #1, INKEY\nPRINT #1, INKEY");
  EXPECT_EQ(out, " 2\n 0\n");
  ASSERT_FALSE(r.host.calls.empty());
  EXPECT_EQ(r.host.calls[0], "decision|Go on?||");
}

// No answer is queued, so the wait can end only by the stop at the fifth pump. A stop leaves state
// 3, not the 2 of an error, and the PRINT behind the wait must not run.
TEST(Expressions, InkeywaitEndsWhenOperatorStops) {
  interptest::ScriptRunner r;
  r.host.stopAfterPumps = 5;
  r.run("OPEN \"out.txt\"\nA = INKEYWAIT\nPRINT #1, \"after\"\nCLOSE\n");
  EXPECT_EQ(r.host.pumps, 5);
  EXPECT_EQ(g_scriptRunState, 3);
  EXPECT_EQ(r.read("out.txt"), "");
}

TEST(Expressions, DirListsFolderAfterDotEntries) {
  interptest::ScriptRunner r;
  r.write("Lst/b.txt", "x");
  r.write("Lst/A.txt", "x");
  // The brackets make empty results visible. The first DIR$ call returns an empty text although
  // files follow, so a script cannot take that as the end of the list; the empty text after b.txt
  // is the end. FINDFILE ignores case (B.TXT finds b.txt) and gives 0 for a missing file or an
  // empty folder name.
  std::string out = r.output(
      "PRINT #1, \"[\" + DIR$(\"Lst\") + \"]\"\nPRINT #1, DIR$\nPRINT #1, DIR$\nPRINT #1, \"[\" + DIR$ + \"]\"\n"
      "PRINT #1, FINDFILE(\"Lst\", \"B.TXT\"); FINDFILE(\"Lst\", \"c.txt\"); FINDFILE(\"\", \"b.txt\")");
  EXPECT_EQ(out, "[]\nA.txt\nb.txt\n[]\n 1 0 0\n");
}

// Both functions get the same answer from the host: LISTBOX returns its index, LISTBOXENTRY its
// text.
TEST(Expressions, ListBoxSplitsEntriesAtTilde) {
  interptest::ScriptRunner r;
  r.host.listOk = true;
  r.host.listIndex = 3;
  r.host.listEntry = "three";
  std::string out = r.output("PRINT #1, LISTBOX \"Pick\", \"one~two~\", \"three\"\nPRINT #1, LISTBOXENTRY \"P\", \"x\"");
  EXPECT_EQ(out, " 3\nthree\n");
  // The host keeps the entries of the latest list only, so these are those of LISTBOXENTRY.
  EXPECT_EQ(r.host.listEntries, std::vector<std::string>({"x"}));
}

// Every name is followed by a tilde, the last one too; key lines and the REMARKS section are left
// out.
TEST(Expressions, GetPhonesListsSectionsExceptRemarks) {
  interptest::ScriptRunner r;
  r.host.phoneDatabase = std::string("[Maker A]\nX=1\n[REMARKS]\nY\n[Maker B]\n");
  EXPECT_EQ(r.output("PRINT #1, GETPHONES(\"MP.DAT\")"), "Maker A~Maker B~\n");
}

}  // namespace

namespace {

// The same script runs under coupling modes 1 and 2, because the mode decides what GETAUTOCPLDATA
// and GETCDMAPARAMETER return. The interpreters are built on the local host with its fixed
// answers; the runner only supplies the folder and the files.
TEST(Expressions, HostBackedTextFunctions) {
  struct Host : interptest::RecordingHost {
    std::string runSelection() override { return "Maker,X100,Full.rbt"; }
    std::string chooseFolder(const std::string&) override { return "/chosen"; }
    std::string couplingPageBands(int mode) override { return mode == 1 ? "GSM900,DCS" : "WCDMA1"; }
    int couplingSecondPageFlag() override { return 0; }
    std::string modelEditorSelectedBands() override { return "US800"; }
    int couplingCableOption() override { return 1; }
    // The fractions at both ends show how the values are turned into integers: they are cut toward
    // zero, 1.9 to 1 and -12.7 to -12.
    std::array<double, 12> couplingCdmaValues() override { return {1.9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12.7}; }
    std::string couplingPageFieldText() override { return "field"; }
  };
  Host host;
  interptest::ScriptRunner r;
  r.write("Data/Utils/f.rbs",
          "OPEN \"out.txt\"\nPRINT #1, GETTESTFILE\nPRINT #1, SEARCHPATH$(\"C:\\x\")\nPRINT #1, GETAUTOCPLDATA\n"
          "PRINT #1, \"[\" + GETCDMAPARAMETER + \"]\"\nPRINT #1, IMEICOMPAREFAILSURE(\"a\", \"b\", \"c\")\n"
          "PRINT #1, APPDIR$\nPRINT #1, CURDIR$\nCLOSE\n");
  host.coupling = 1;
  BasicInterpreter first(host);
  first.RunBasicProgram("Utils\\f.rbs");
  std::string folder = r.dir.path().string();
  // Mode 1 adds AUTO to the band list and leaves the CDMA parameter empty. APPDIR$ ends with a
  // slash, CURDIR$ does not.
  EXPECT_EQ(r.read("out.txt"), "Maker,X100,Full.rbt\r\n/chosen\r\nGSM900,DCS,AUTO\r\n[]\r\n 1\r\n" + folder + "/\r\n" +
                                   folder + "\r\n");
  host.coupling = 2;
  BasicInterpreter second(host);
  second.RunBasicProgram("Utils\\f.rbs");
  // In mode 2 the bands come without AUTO, and the parameter joins the model editor's bands, the
  // cable option, the twelve values in two groups of six and the field text with semicolons. The
  // second OPEN has replaced the first run's output.
  EXPECT_NE(r.read("out.txt").find("WCDMA1\r\n[US800;Cable + Coupler;1,2,3,4,5,6;7,8,9,10,11,-12;field]"),
            std::string::npos);
}

// The values change from run to run, so only their form is checked; regex_match has to cover the
// whole output, which also rules out extra text.
TEST(Expressions, DateTimeAndClockShapes) {
  interptest::ScriptRunner r;
  std::string out = r.output("PRINT #1, DATE$\nPRINT #1, TIME$\nPRINT #1, ISFLOAT(CLOCK); CLOCK >= 0");
  EXPECT_TRUE(std::regex_match(out, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\n[0-9]{2}:[0-9]{2}:[0-9]{2}\n 1 1\n")))
      << out;
}

}  // namespace
