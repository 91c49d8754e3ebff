// Blocks, loops, SUB and FUNCTION calls, variables and declarations.
#include <gtest/gtest.h>
#include <malloc.h>

#include "scriptrunner.h"

// Defined when the address sanitizer is linked in; its allocator is the one in use then.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

struct StatementCase {
  const char* name;
  const char* program;
  const char* printed;
};
void PrintTo(const StatementCase& c, std::ostream* os) { *os << interptest::oneLine(c.name); }


class StatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementTest, WritesExpectedOutput) {
  interptest::ScriptRunner r;
  std::string out = r.output(GetParam().program);
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(out, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementTest,
    ::testing::Values(
        StatementCase{"ForUp", "FOR I = 1 TO 3\nPRINT #1, I;\nNEXT I", " 1 2 3"},
        StatementCase{"ForNone", "FOR I = 3 TO 1\nPRINT #1, I;\nNEXT I\nPRINT #1, \"x\"", "x\n"},
        StatementCase{"ForDownSkipsLimit", "FOR I = 3 TO 1 STEP -1\nPRINT #1, I;\nNEXT I", " 3 2"},
        StatementCase{"ForStepZeroOnce", "FOR I = 1 TO 3 STEP 0\nPRINT #1, I;\nNEXT I", " 1"},
        StatementCase{"ForFractionTolerance", "N = 0\nFOR X = 0 TO 1 STEP 0.1\nN = N + 1\nNEXT X\nPRINT #1, N", " 11\n"},
        StatementCase{"ExitForInsideIf", "FOR I = 1 TO 9\nIF I = 3 THEN\nEXIT FOR\nEND IF\nNEXT I\nPRINT #1, I", " 3\n"},
        StatementCase{"SelectList", "N = 2\nSELECT CASE N\nCASE 1, 2\nPRINT #1, \"a\"\nCASE 3\nPRINT #1, \"b\"\nEND SELECT",
             "a\n"},
        StatementCase{"SelectElse", "N = 7\nSELECT CASE N\nCASE 1\nPRINT #1, \"a\"\nCASE ELSE\nPRINT #1, \"e\"\nEND SELECT",
             "e\n"},
        StatementCase{"SelectString", "S$ = \"B\"\nSELECT CASE S$\nCASE \"A\", \"B\"\nPRINT #1, \"ab\"\nEND SELECT", "ab\n"},
        StatementCase{"SelectTagRule",
             "SELECT CASE 10 / 2\nCASE 5\nPRINT #1, \"whole\"\nCASE 5.0\nPRINT #1, \"fraction\"\nEND SELECT",
             "fraction\n"},
        StatementCase{"SelectUnitTag", "SELECT CASE 5 MHZ\nCASE 5\nPRINT #1, \"n\"\nCASE ELSE\nPRINT #1, \"u\"\nEND SELECT",
             "u\n"},
        StatementCase{"DoWhileZero", "DO WHILE 0\nPRINT #1, \"x\"\nLOOP\nPRINT #1, \"y\"", "y\n"},
        StatementCase{"DoLoopUntil", "N = 0\nDO\nN = N + 1\nLOOP UNTIL 1\nPRINT #1, N", " 1\n"},
        StatementCase{"DoUntilCount", "N = 0\nDO UNTIL N = 4\nN = N + 1\nLOOP\nPRINT #1, N", " 4\n"},
        StatementCase{"ExitDo", "DO\nN = N + 1\nIF N > 2 THEN EXIT DO\nLOOP\nPRINT #1, N", " 3\n"},
        StatementCase{"SingleLineIfElse", "X = 0\nIF X THEN Y = 1 ELSE Y = 2\nPRINT #1, Y", " 2\n"},
        StatementCase{"ElseIfChain",
             "X = 2\nIF X = 1 THEN\nPRINT #1, 1\nELSEIF X = 2 THEN\nPRINT #1, 2\nELSE\nPRINT #1, 3\nEND IF", " 2\n"},
        StatementCase{"ColonStatements", "A = 1 : B = 2 ' comment\nPRINT #1, A + B", " 3\n"},
        StatementCase{"Continuation", "PRINT #1, 1, _\n2", " 1       2\n"},
        StatementCase{"Arrays", "A(3) = 1\nB = A(3)\nA(3, 2) = 5\nPRINT #1, B; A(3); A(3, 2); A(7)", " 1 1 5 0\n"},
        StatementCase{"EraseStartsOver", "A(1) = 4\nERASE A\nPRINT #1, A(1)", " 0\n"},
        StatementCase{"GosubReturn", "GOSUB Inc\nGOSUB Inc\nPRINT #1, N\nEND\nInc:\nN = N + 1\nRETURN", " 2\n"},
        StatementCase{"GotoForward", "GOTO Skip\nPRINT #1, \"no\"\nSkip: PRINT #1, \"yes\"", "yes\n"},
        StatementCase{"SubSkippedByMainFlow", "PRINT #1, \"a\"\nSUB S()\nPRINT #1, \"in\"\nEND SUB\nPRINT #1, \"b\"", "a\nb\n"},
        StatementCase{"SubCallForms",
             "SUB Rep(A, B$)\nPRINT #1, B$; A\nEND SUB\nCALL Rep(1, \"x\")\nRep 2, \"y\"", "x 1\ny 2\n"},
        StatementCase{"ByRefAndByVal",
             "SUB Ch(BYREF A, BYVAL B)\nA = 9\nB = 9\nEND SUB\nX = 1\nY = 1\nCh X, Y\nPRINT #1, X; Y", " 9 1\n"},
        StatementCase{"ByRefElement", "SUB Ch(BYREF A$)\nA$ = \"z\"\nEND SUB\nS$(2) = \"a\"\nCh S$(2)\nPRINT #1, S$(2)", "z\n"},
        StatementCase{"LocalsVanish",
             "SUB S()\nQ = 5\nPRINT #1, M\nEND SUB\nM = 3\nS\nPRINT #1, Q", " 0\n 0\n"},
        StatementCase{"GlobalVisibleInSub", "GLOBAL G\nG = 3\nSUB S()\nPRINT #1, G\nEND SUB\nS", " 3\n"},
        StatementCase{"FunctionResult",
             "FUNCTION Twice(X)\nN = N + 1\nTwice = X * 2\nEND FUNCTION\nPRINT #1, Twice(4); Twice(5)", " 8 10\n"},
        StatementCase{"StringFunction", "FUNCTION Hi$(N$)\nHi$ = \"hi \" + N$\nEND FUNCTION\nPRINT #1, Hi$(\"x\")", "hi x\n"},
        StatementCase{"Recursion",
             "FUNCTION F(N)\nIF N <= 1 THEN\nF = 1\nELSE\nF = N * F(N - 1)\nEND IF\nEND FUNCTION\nPRINT #1, F(5)",
             " 120\n"},
        StatementCase{"ExitSub", "SUB S()\nPRINT #1, 1\nEXIT SUB\nPRINT #1, 2\nEND SUB\nS", " 1\n"},
        StatementCase{"OnErrorResumeNext", "ON ERROR RESUME NEXT\nA = 1 / 0\nPRINT #1, ERR", " 104\n"},
        StatementCase{"OnErrorGotoResumeNext",
             "ON ERROR GOTO H\nA = 1 / 0\nPRINT #1, \"back\"\nEND\nH:\nPRINT #1, ERR; ERL\nRESUME NEXT",
             " 104 3\nback\n"},
        StatementCase{"ResumeRetries",
             "ON ERROR GOTO H\nD = 0\nA = 6 / D\nPRINT #1, A\nEND\nH:\nD = 2\nRESUME", " 3.0\n"},
        StatementCase{"EndStops", "PRINT #1, 1\nEND\nPRINT #1, 2", " 1\n"},
        StatementCase{"MsgboxAndStopDoNothing", "MSGBOX whatever ( ,, \nSTOP now\nSOFTKEYS 1,2\nPRINT #1, \"ok\"", "ok\n"},
        StatementCase{"DimChecked", "DIM A, B$\nA = 2\nB$ = \"q\"\nPRINT #1, B$; A", "q 2\n"},
        StatementCase{"LineNumbersSkipped", "10 PRINT #1, \"n\"", "n\n"}));

struct StatementErrorCase {
  const char* program;
  int number;
  int line;
};
void PrintTo(const StatementErrorCase& c, std::ostream* os) { *os << interptest::oneLine(c.program); }


class StatementErrorTest : public ::testing::TestWithParam<StatementErrorCase> {};

TEST_P(StatementErrorTest, ReportsNumberAndLine) {
  interptest::ScriptRunner r;
  r.run(GetParam().program);
  EXPECT_EQ(r.interpreter().lastReportedError(), GetParam().number) << GetParam().program;
  EXPECT_EQ(r.interpreter().lastReportedStatementId(), GetParam().line) << GetParam().program;
  EXPECT_EQ(g_scriptRunState, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StatementErrorTest,
    ::testing::Values(
        StatementErrorCase{"THEN X", 62, 1}, StatementErrorCase{"A = 1\nFOR I = 1 TO 2\nA = 2", 41, -1},
        StatementErrorCase{"IF 1 THEN\nA = 1", 30, -1}, StatementErrorCase{"DO\nA = 1", 37, -1},
        StatementErrorCase{"SELECT CASE 1\nCASE 1", 23, -1}, StatementErrorCase{"EXIT FOR", 64, 1},
        StatementErrorCase{"FOR I = 1 TO 2\nNEXT J", 40, 2}, StatementErrorCase{"GOTO Nowhere", 53, 1}, StatementErrorCase{"GOTO 10", 52, 1},
        StatementErrorCase{"L1: A = 1\nL1: B = 2", 54, 2}, StatementErrorCase{"CALL Missing(1)", 82, 1}, StatementErrorCase{"RETURN", 102, 1},
        StatementErrorCase{"CONST C = 5", 10, 1}, StatementErrorCase{"LET A 1", 14, 1}, StatementErrorCase{"IF 1 A = 2", 31, 1},
        StatementErrorCase{"FOR I = 1 2\nNEXT I", 42, 1}, StatementErrorCase{"DO FOREVER\nLOOP", 38, 1},
        StatementErrorCase{"FOR A(1) = 1 TO 2\nNEXT A", 60, 1}, StatementErrorCase{"NAME \"a\" \"b\"", 72, 1},
        StatementErrorCase{"DIM A\nB = 1", 58, 2}, StatementErrorCase{"DIM A\nDIM A", 59, 2}, StatementErrorCase{"A(32765) = 1", 105, 1},
        StatementErrorCase{"A(1, 32766) = 1", 106, 1}, StatementErrorCase{"SUB S()\nEND FUNCTION", 84, 2},
        StatementErrorCase{"SUB S()\nEXIT FUNCTION\nEND SUB", 85, 2}, StatementErrorCase{"SUB S\nEND SUB", 80, 1}, StatementErrorCase{"SUB S()\nEND SUB\nSUB s()\nEND SUB", 81, 3},
        StatementErrorCase{"X = 1 : CASE 1", 24, 1}, StatementErrorCase{"CASE 1", 20, 1}, StatementErrorCase{"A$ = \"abc", 7, 1},
        StatementErrorCase{"SELECT CASE 1\nCASE \"a\"\nEND SELECT", 22, 2},
        StatementErrorCase{"SELECT CASE \"a\"\nCASE 1\nEND SELECT", 21, 2}, StatementErrorCase{"KILL \"nothing.here\"", 110, 1},
        StatementErrorCase{"KILL \"\"", 122, 1}, StatementErrorCase{"ON ERROR GOTO H\nA = 1 / 0\nEND\nH:\nON ERROR GOTO 0", 107, 5},
        StatementErrorCase{"ON ERROR GOTO H\nA = 1 / 0\nEND\nH:\nB = 1 / 0", 104, 5},
        StatementErrorCase{"PRINT 1, _\n' x _", 9, 1},
        StatementErrorCase{"PRINT 1, _\n2 ' c", 17, 1}));

TEST(Statements, ThreeHundredGosubsWorkAndTheNextFails) {
  interptest::ScriptRunner r;
  r.run("N = 0\nGOSUB Deeper\nEND\nDeeper:\nN = N + 1\nIF N < 301 THEN GOSUB Deeper\nRETURN");
  EXPECT_EQ(r.interpreter().lastReportedError(), 101);
  interptest::ScriptRunner ok;
  ok.run("N = 0\nGOSUB Deeper\nEND\nDeeper:\nN = N + 1\nIF N < 300 THEN GOSUB Deeper\nRETURN");
  EXPECT_EQ(ok.interpreter().lastReportedError(), 0);
  EXPECT_EQ(g_scriptRunState, 3);
}

TEST(Statements, UnboundedRecursionEndsWithRuntimeErrorAtTheCall) {
  struct Recursion {
    const char* program;
    const char* marked;  // the calling statement with the called name between braces
  };
  for (Recursion c : {Recursion{"SUB Forever(N)\nForever N + 1\nEND SUB\nForever 1\n", "{Forever} N + 1"},
                      Recursion{"FUNCTION F(N)\nF = F(N + 1)\nEND FUNCTION\nX = F(1)\n", "F = {F}(N + 1)"}}) {
    interptest::ScriptRunner r;
    r.run(c.program);
    EXPECT_EQ(r.interpreter().lastReportedError(), 124) << c.program;
    EXPECT_EQ(r.interpreter().lastReportedStatementId(), 2) << c.program;
    ASSERT_EQ(r.host.errorBoxes.size(), 1u);
    EXPECT_NE(r.host.errorBoxes[0].find("SUB/FUNCTION Stack overflow, too many Calls"), std::string::npos);
    EXPECT_NE(r.host.errorBoxes[0].find("in Line: 2,"), std::string::npos) << r.host.errorBoxes[0];
    EXPECT_NE(r.host.errorBoxes[0].find(std::string("\n") + c.marked + "\n"), std::string::npos)
        << r.host.errorBoxes[0];
  }
}

TEST(Statements, IndexOutOfRangeIsAnErrorOfTheRunningStatement) {
  interptest::ScriptRunner r;
  // Written as numbers, the indices still let the program run up to the statement.
  EXPECT_EQ(r.output("PRINT #1, \"ran\"\nA(32765) = 1\nPRINT #1, \"not reached\""), "ran\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 105);
  EXPECT_EQ(r.interpreter().lastReportedStatementId(), 3);
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_NE(r.host.errorBoxes[0].find("***Runtime Error: Index out of range***"), std::string::npos);

  interptest::ScriptRunner handled;
  EXPECT_EQ(handled.output("ON ERROR RESUME NEXT\nBIG(40000) = 2\nPRINT #1, ERR; ERL\nB(1, -32766) = 1\n"
                           "PRINT #1, ERR"),
            " 105 3\n 106\n");
  EXPECT_TRUE(handled.host.errorBoxes.empty());
}

TEST(Statements, SecondErrorInsideHandlerEndsRun) {
  interptest::ScriptRunner r;
  std::string out = r.output("ON ERROR GOTO H\nA = 1 / 0\nPRINT #1, \"no\"\nEND\nH:\nB = 1 / 0\nPRINT #1, \"no\"");
  EXPECT_EQ(out, "");
  EXPECT_EQ(r.host.errorBoxes.size(), 0u);  // a handler is set: no box
}

TEST(Statements, FileCommandsActOnPaths) {
  interptest::ScriptRunner r;
  r.write("old.txt", "content");
  r.run("MKDIR \"sub\"\nNAME \"old.txt\" AS \"sub\\new.txt\"\nCOPY(\".\\sub\\new.txt\", \".\\copy.txt\")\n"
        "KILL \"sub\\new.txt\"\nRMDIR \"sub\"\nSHELL \"echo shell > shell.txt\"");
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(r.read("copy.txt"), "content\n");
  EXPECT_FALSE(std::filesystem::exists(r.dir.path() / "sub"));
  EXPECT_EQ(r.read("shell.txt"), "shell\n");
}

TEST(Statements, WaitIsTheHostsWait) {
  interptest::ScriptRunner r;
  r.run("WAIT 500");
  EXPECT_EQ(r.host.waitedMs, 500u);
  EXPECT_EQ(r.host.sleptMs, 0u);
}

TEST(Statements, StopFlagEndsRunBeforeNextLine) {
  interptest::ScriptRunner r;
  r.host.stopAfterPumps = 1;
  std::string out = r.output("PRINT #1, 1\nA = INKEY\nPRINT #1, 2");
  EXPECT_EQ(out, " 1\n");
  EXPECT_EQ(g_scriptRunState, 3);
}

}  // namespace

namespace {

TEST(Statements, EraseWhileReferencedDoesNotCorruptMemory) {
  interptest::ScriptRunner r;
  std::string out = r.output(
      "GLOBAL G\nG = 1\nSUB S(BYREF A)\nERASE G\nA = 5\nPRINT #1, A\nEND SUB\nS G\nPRINT #1, G\n"
      "FUNCTION F()\nERASE H\nF = 2\nEND FUNCTION\nGLOBAL H\nH = F()\nPRINT #1, H");
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(out, " 5\n 0\n 0\n");
}

// Bytes the allocator has handed out and not taken back.
size_t heapInUse() {
  if (&__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  return mallinfo2().uordblks;
}

// Notes the heap in use whenever the program's WAIT reaches the host.
class HeapProbeHost : public interptest::RecordingHost {
 public:
  std::vector<size_t> samples;
  bool waitMs(uint32_t) override {
    samples.push_back(heapInUse());
    return true;
  }
};

TEST(Statements, LoopsThatEraseOrLeaveTheirFileKeepMemoryFlat) {
  // Each loop turn allocates something the program is done with by the end of the turn: an
  // erased text of 1000 characters, or an output file that PRINT without '#' deselects.
  for (const char* loop : {"A$ = SPACE$(1000)\nERASE A$", "OPEN \"o.txt\"\nPRINT #1, I\nPRINT \"console\""}) {
    interptest::ScriptRunner r;
    HeapProbeHost host;
    BasicInterpreter interpreter(host);
    r.write("Data/Utils/loop.rbs", std::string("WAIT 1\nFOR I = 1 TO 10\n") + loop + "\nNEXT I\nWAIT 1\n" +
                                       "FOR I = 1 TO 300\n" + loop + "\nNEXT I\nWAIT 1\n");
    EXPECT_EQ(interpreter.RunBasicProgram("Utils\\loop.rbs"), 0);
    EXPECT_TRUE(host.errorBoxes.empty()) << (host.errorBoxes.empty() ? "" : host.errorBoxes[0]);
    ASSERT_EQ(host.samples.size(), 3u) << loop;
    // 290 more turns held on to would be 290 kB and more.
    EXPECT_LT(static_cast<double>(host.samples[2]) - static_cast<double>(host.samples[1]), 64 * 1024.0) << loop;
  }
}

TEST(Statements, ResumeAtLabel) {
  interptest::ScriptRunner r;
  EXPECT_EQ(r.output("ON ERROR GOTO H\nA = 1 / 0\nPRINT #1, \"no\"\nL2:\nPRINT #1, \"at L2\"\nEND\nH:\nRESUME L2"),
            "at L2\n");
}

}  // namespace

namespace {

TEST(Statements, LabelServesTwoGotos) {
  interptest::ScriptRunner r;
  EXPECT_EQ(r.output("N = 0\nTop:\nN = N + 1\nIF N = 1 THEN GOTO Top\nIF N = 2 THEN GOTO Top\nPRINT #1, N"), " 3\n");
}

TEST(Statements, ErrorInSubEndsItAndCallerHandlerContinues) {
  interptest::ScriptRunner r;
  std::string out = r.output("SUB S()\nA = 1 / 0\nPRINT #1, \"not here\"\nEND SUB\nON ERROR RESUME NEXT\nS\nPRINT #1, \"after\"");
  EXPECT_EQ(out, "after\n");
  EXPECT_EQ(r.host.errorBoxes.size(), 1u);  // the SUB's own level has no handler
}

}  // namespace
