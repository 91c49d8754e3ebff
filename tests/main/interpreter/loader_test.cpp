// Loading: CHAIN files, protected files, statement ids and the error box.
#include <gtest/gtest.h>

#include "protectedscrambler.h"
#include "scriptrunner.h"
#include "tests/support/envscope.h"

namespace {

TEST(Loader, MissingProgramIsErrorTwo) {
  interptest::ScriptRunner r;
  EXPECT_EQ(r.runFile("none.rbs"), 2);
  EXPECT_EQ(g_scriptRunState, 2);
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_NE(r.host.errorBoxes[0].find("***Syntax Error: Program file not found***"), std::string::npos);
  EXPECT_NE(r.host.errorBoxes[0].find("in Line: -1"), std::string::npos);
}

TEST(Loader, EmptyOrCommentOnlyProgramRunsOffTheEnd) {
  interptest::ScriptRunner r;
  EXPECT_EQ(r.run("' nothing but a comment\nREM more\n"), 0);
  EXPECT_EQ(g_scriptRunState, 1);
  EXPECT_TRUE(r.host.errorBoxes.empty());
}

TEST(Loader, ErrorBoxNamesLineFileAndMarksToken) {
  interptest::ScriptRunner r;
  std::string program;
  for (int i = 1; i < 12; ++i) program += "A = " + std::to_string(i) + "\n";
  program += "LET A 1\n";
  EXPECT_EQ(r.run(program), 14);
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  std::string path = r.dir.path().string() + "/Data/Utils/test.rbs";
  EXPECT_EQ(r.host.errorBoxes[0],
            "\n***Syntax Error: '=' expected***\nERROR No:  14   in Line: 12,   in File:\n" + path + "\nLET A {1}\n");
}

TEST(Loader, RuntimeErrorInChainedFileNamesThatFile) {
  interptest::ScriptRunner r;
  r.write("Data/Utils/first.inc", "A = 1\n");
  r.write("Data/Utils/second.inc", "B = 2\nC = 3\nKILL \"no-such-file\"\n");
  r.run("CHAIN first.inc\nCHAIN second.inc\n");
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_NE(r.host.errorBoxes[0].find("***Runtime Error: No such file or directory***"), std::string::npos);
  EXPECT_NE(r.host.errorBoxes[0].find("in Line: 3,"), std::string::npos);
  EXPECT_NE(r.host.errorBoxes[0].find("second.inc\n"), std::string::npos);
  EXPECT_EQ(r.interpreter().lastReportedStatementId(), 2000003);
}

TEST(Loader, ChainRunsInPlaceOnceAndLabelsAreGlobal) {
  interptest::ScriptRunner r;
  r.write("Data/Utils/lib.inc", "PRINT #1, \"lib\"\nGOTO Done\n");
  std::string out = r.output("PRINT #1, \"a\"\nCHAIN lib.inc\nCHAIN lib.inc\nPRINT #1, \"skipped\"\nDone:\nPRINT #1, \"z\"");
  EXPECT_EQ(out, "a\nlib\nz\n");
}

TEST(Loader, ChainNestingDepthAndMissingFile) {
  interptest::ScriptRunner r;
  r.write("Data/Utils/c1.inc", "CHAIN c2.inc\n");
  r.write("Data/Utils/c2.inc", "CHAIN c3.inc\n");
  r.write("Data/Utils/c3.inc", "CHAIN c4.inc\n");
  r.write("Data/Utils/c4.inc", "A = 1\n");
  EXPECT_EQ(r.run("CHAIN c1.inc\n"), 46);
  interptest::ScriptRunner m;
  EXPECT_EQ(m.run("CHAIN gone.inc\n"), 47);
}

TEST(Loader, WithoutADataFolderTheProgramComesFromTheFallbackFolderOnDriveC) {
  testsupport::TempDir driveC;
  testsupport::EnvScope drive("TALVIR_DRIVE_C", driveC.path().string());
  // Error 14 of the last line shows that the program and the file it chains (which holds the SUB it
  // calls) were both found.
  driveC.write("Velmora2/App/service/lib.inc", "SUB Hello()\nEND SUB\n");
  driveC.write("Velmora2/App/service/fb.rbs", "CHAIN lib.inc\nHello\nLET A 1\n");
  testsupport::TempDir program;  // no Data folder
  testsupport::ProgramFolderScope scope(program.path());
  interptest::RecordingHost host;
  BasicInterpreter interp(host);
  EXPECT_EQ(interp.RunBasicProgram("fb.rbs"), 14);
  ASSERT_EQ(host.errorBoxes.size(), 1u);
  // The box names the program as this machine names it.
  EXPECT_NE(host.errorBoxes[0].find("in File:\n" + driveC.path().string() + "/Velmora2/App/service/fb.rbs\n"),
            std::string::npos)
      << host.errorBoxes[0];
}

TEST(Loader, ProtectedFileCountsHeaderLine) {
  interptest::ScriptRunner r;
  r.write("Data/Utils/p.rbs", makeProtectedFileText("A = 1\nLET B 2\n"));
  EXPECT_EQ(r.runFile("p.rbs"), 14);
  EXPECT_EQ(r.interpreter().lastReportedStatementId(), 3);
}

TEST(Loader, ContinuationIdCountsBothPhysicalLines) {
  interptest::ScriptRunner r;
  r.run("PRINT A, _\nB\nLET C 1\n");
  EXPECT_EQ(r.interpreter().lastReportedStatementId(), 3);
}

TEST(Loader, SingleLineIfWithThenAloneAddsNoEndIf) {
  interptest::ScriptRunner r;
  std::string out = r.output("X = 1\nIF X THEN\nPRINT #1, \"yes\"\nEND IF");
  EXPECT_EQ(out, "yes\n");
}

TEST(Loader, UserBreakLeftSetResetsTestSet) {
  struct BreakHost : interptest::RecordingHost {
    bool userBreakSet() override { return true; }
    void resetTestSetBeforeProgram() override { calls.push_back("reset"); }
  };
  BreakHost host;
  interptest::ScriptRunner r;
  r.write("Data/Utils/b.rbs", "A = 1\n");
  BasicInterpreter interp(host);
  interp.RunBasicProgram("Utils\\b.rbs");
  EXPECT_EQ(host.calls, std::vector<std::string>{"reset"});
  EXPECT_EQ(host.sleptMs, 100u);
}

TEST(ErrorTexts, TableAndEngineTexts) {
  EXPECT_STREQ(ScriptErrorText(41), "FOR Command: Missing NEXT ");
  EXPECT_STREQ(ScriptErrorText(200), "Unknown Errornumber");
  EXPECT_STREQ(ScriptErrorText(199), "USER BREAK");
  EXPECT_EQ(GetEngineErrorText(10061), "Connection refused. Check the destination port");
  EXPECT_EQ(GetEngineErrorText(10104), "Unknown Exception");
  EXPECT_EQ(GetEngineErrorText(12345), "Unknown Exception");
}

TEST(ErrorTexts, ErrorStatementShowsRuntimeHeadingForLargeNumbers) {
  interptest::ScriptRunner r;
  r.run("ERROR 200");
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_EQ(r.host.errorBoxes[0].rfind("\n***Runtime Error: Unknown Errornumber***", 0), 0u);
  interptest::ScriptRunner s;
  s.run("ERROR 5");
  ASSERT_EQ(s.host.errorBoxes.size(), 1u);
  EXPECT_EQ(s.host.errorBoxes[0].rfind("\n***Syntax Error: String expected***", 0), 0u);
  interptest::ScriptRunner z;
  z.run("ERROR 0");
  EXPECT_TRUE(z.host.errorBoxes.empty());
  EXPECT_EQ(g_scriptRunState, 1);
}

}  // namespace
