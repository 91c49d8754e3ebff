// The station's print program (Utils\wa_PRT.rbs) as a run ends: the phone list of a phone
// database, the answer of the "IMEI Comparison Failed" dialog and the chosen folder reach the
// program; a Stop during the program resets the test set of the legacy connection record once,
// with its pause between the command and the read; a Stop that the run has reset already, a link
// that failed in the run and a T790 station get no reset of the legacy record.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "RunHooks.h"
#include "filehelpers.h"
#include "platform/registry/registry.h"
#include "services/port/CPort.h"
#include "station_run.h"

namespace enginetest {
namespace {

constexpr const char* kLegacyKey = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";

// The legacy connection record names the simulated test set over TCP while the scope lasts.
class LegacyRecord {
 public:
  explicit LegacyRecord(uint16_t port) {
    platform::regSetDword(kLegacyKey, "ConnectionActive", 1);
    platform::regSetString(kLegacyKey, "VIF2", "\"tcpip:addr=127.0.0.1,port=" + std::to_string(port) + "&\"");
  }
  ~LegacyRecord() { platform::regDeleteKey(kLegacyKey); }
};

class PrintProgramRun : public StationRun {
 protected:
  // The station's print program with its last statement, END, replaced by the lines.
  void writePrintProgram(const std::string& ending) {
    std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
    const size_t end = program.rfind("END");
    ASSERT_NE(end, std::string::npos);
    program.replace(end, std::string::npos, ending + "\n");
    dir.write("Data/Utils/wa_PRT.rbs", program);
  }
  // The sent count of a line once the simulated test set has taken what came (its thread reads
  // the last connection a little after the run's end).
  size_t settledCount(const std::string& line, size_t expected) const {
    for (int i = 0; i < 2000 && sentCount(line) < expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sentCount(line);
  }
  // A test set of its own behind the legacy record: what it received, once it has served every
  // connection made before (it serves one at a time; a probe's "*IDN?" comes last).
  vs legacyLinesReceived() {
    CPort probe;
    probe.ConnectSocket("127.0.0.1", legacyServer.port());
    probe.Write("*IDN?");
    std::string answer;
    probe.Read(answer);
    probe.Close();
    return legacySet.commands();
  }
  // Runs the script; the technician stops the run while the print program's list is up.
  void stopInThePrintProgramsList(const vs& script) {
    writePrintProgram("choice = LISTBOX \"Pick one\", \"A~B\"");
    ScriptedOperator::Expectation list{"list", "Pick one", 0};
    list.action = [this] { run.requestUserBreak(); };
    op.expect(list);
    runScript(script);
    op.verify();
  }

  sim::TestSet legacySet{"T610"};
  sim::TcpServer legacyServer{legacySet};
};

TEST_F(PrintProgramRun, ThePrintProgramGetsThePhoneListTheImeiAnswerAndTheChosenFolder) {
  dir.write("Data/CPL_DB/MPUSER.DAT", "[REMARKS]\nuser phones\n[PHONE A]\nPOSITION=1\n[PHONE B]\n");
  std::string scrambled;
  for (const char* line : {"[REMARKS]", "[PHONE C]", "POSITION=2"})
    scrambled += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  dir.write("Data/CPL_DB/MPT610.DAT", scrambled);
  std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
  program.replace(program.find("CLOSE\n"), 6,
                  "PRINT #1, \"user=\"; GETPHONES(\"MPUSER.DAT\")\n"
                  "PRINT #1, \"scrambled=\"; GETPHONES(\"MPT610.DAT\")\n"
                  "PRINT #1, \"missing=\"; GETPHONES(\"NONE.DAT\")\n"
                  "PRINT #1, \"continue=\"; IMEICOMPAREFAILSURE(\"111\", \"222\", \"Wrong phone\")\n"
                  "PRINT #1, \"stop=\"; IMEICOMPAREFAILSURE(\"333\", \"444\", \"Other phone\")\n"
                  "PRINT #1, \"chosen=\"; SEARCHPATH$(\"C:\\X\")\n"
                  "PRINT #1, \"none=\"; SEARCHPATH$(\"C:\\Y\")\n"
                  "CLOSE\n");
  dir.write("Data/Utils/wa_PRT.rbs", program);
  op.expect({"imei", "Wrong phone", 1});
  op.expect({"imei", "Other phone", 2});
  op.expect({"folder", "Select Path", 0, "D:\\Results\\Today"});
  op.expect({"folder", "Select Path"});

  runScript({"FIXTEXT,Hello"});
  op.verify();
  const std::string text = resultFileText();
  for (const char* line : {"user=PHONE A~PHONE B~\r\n", "scrambled=PHONE C~\r\n", "missing=\r\n", "continue= 1\r\n",
                           "stop= 0\r\n", "chosen=D:\\Results\\Today\r\n", "none=C:\\Y\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
  ASSERT_EQ(op.shown.size(), 4u);
  EXPECT_EQ(op.shown[0].extra, (vs{"111", "222"}));
  EXPECT_EQ(op.shown[2].text, "Select Path");
  EXPECT_EQ(op.shown[2].extra, vs{"C:\\X"});
}

// The technician presses Stop while the print program's list is up. The program ends before its
// next line, so the flag stands at its end whether or not a statement follows the list: the reset
// goes to the test set of the legacy record, and the run's own reset for the Stop is not sent
// besides.
TEST_F(PrintProgramRun, AStopDuringThePrintProgramsListResetsTheTestSetOnce) {
  struct Case {
    const char* ending;
    size_t legacyResets, runResets;
  };
  for (const Case& c : {Case{"choice = LISTBOX \"Pick one\", \"A~B\"", 1, 0},
                        Case{"choice = LISTBOX \"Pick one\", \"A~B\"\nafter = 1", 1, 0}}) {
    SCOPED_TRACE(c.ending);
    set.clearCommands();
    display.rows.clear();
    LegacyRecord record(server.port());
    writePrintProgram(c.ending);
    ScriptedOperator::Expectation list{"list", "Pick one", 0};
    list.action = [this] { run.requestUserBreak(); };
    op.expect(list);
    runScript({"FIXTEXT,Hello"});
    op.verify();
    // A Stop in the print program changes no verdict: no break row.
    EXPECT_TRUE(rowsStartingWith(">> USER BREAK <<").empty());
    EXPECT_EQ(settledCount("*RST", c.legacyResets), c.legacyResets);
    EXPECT_EQ(settledCount("*RST;*OPC?", c.runResets), c.runResets);
    EXPECT_TRUE(op.shown.back().kind == "list");
    op.shown.clear();
  }
}

// A Stop in the print program's INPUT between its OPEN and its CLOSE: the program ends with its
// error 199 (told in its box), which as a rule leaves the run without a summary row; here the row is
// written, saying that no print-out was written, and nothing of the output takes its name.
TEST_F(PrintProgramRun, AStopInTheInputOfAnOpenOutputKeepsTheSummaryRow) {
  LegacyRecord record(server.port());
  writePrintProgram("OPEN \"Results\\second.txt\"\nPRINT #1, \"second\"\nINPUT \"Fixture number\", N$\nCLOSE\nEND");
  ScriptedOperator::Expectation input{"input", "Fixture number", 0};
  input.action = [this] { run.requestUserBreak(); };
  op.expect(input);
  op.expect({"message", "USER BREAK"});
  runScript({"FIXTEXT,Hello"});
  op.verify();
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][3], "");
  EXPECT_EQ(display.reportRows[0][6], "no print-out written: the Stop ended the print program");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Results/second.txt"));
  EXPECT_EQ(settledCount("*RST", 1), 1u);
}

// A Stop during a step: the run resets the test set for it at once. A print program without a
// statement leaves the flag standing, and its end adds no second reset.
TEST_F(PrintProgramRun, AStopTheRunHasResetAlreadyGetsNoSecondReset) {
  LegacyRecord record(server.port());
  dir.write("Data/Utils/wa_PRT.rbs", "' nothing to print\n");
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs &&
        !runhooks::ReplyWait::underWay()) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"WAIT,600000", "FIXTEXT,Never run"});
  setMessagePumpHook(nullptr);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(settledCount("*RST;*OPC?", 1), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sentCount("*RST"), 0u) << ::testing::PrintToString(set.commands());
}

// The reset's command, its 500 ms and its read: the pause begins after the Stop, yet lasts its
// whole time, and the window is pumped meanwhile.
TEST_F(PrintProgramRun, TheResetOfAStoppedProgramWaits500msBeforeItReads) {
  LegacyRecord record(legacyServer.port());
  writePrintProgram("choice = LISTBOX \"Pick one\", \"A~B\"");
  int64_t stoppedAt = -1;
  ScriptedOperator::Expectation list{"list", "Pick one", 0};
  list.action = [&] {
    run.requestUserBreak();
    stoppedAt = TestClock::now;
  };
  op.expect(list);
  std::vector<int64_t> pumpsAfterTheStop;
  setMessagePumpHook([&] {
    if (stoppedAt >= 0) pumpsAfterTheStop.push_back(TestClock::now - stoppedAt);
    return false;
  });
  int64_t programOver = -1;
  display.onReportRow = [&] { programOver = TestClock::now - stoppedAt; };
  runScript({"FIXTEXT,Hello"});
  setMessagePumpHook(nullptr);
  op.verify();
  ASSERT_GE(stoppedAt, 0);
  EXPECT_EQ(legacyLinesReceived(), (vs{"*RST", "*IDN?"}));
  // 100 ms after the program's last line, then the reset's 500 ms; the read is not counted on the
  // sleeper's clock.
  EXPECT_EQ(programOver, 600);
  const auto inThePause = std::count_if(pumpsAfterTheStop.begin(), pumpsAfterTheStop.end(),
                                        [](int64_t at) { return at > 100 && at < 600; });
  EXPECT_GE(inThePause, 9) << ::testing::PrintToString(pumpsAfterTheStop);
}

// The print-out's own FAIL row stops the run (stop-on-fail), and the technician's Stop comes while
// the test set takes that row's reset: the reset under way is the Stop's. The program's end, with
// the flag still set, sends no second one.
TEST_F(PrintProgramRun, AStopDuringTheResetOfThePrintOutsStoppingRowGetsNoSecondReset) {
  vs config = basicConfig();
  config.push_back("Stop Test After Fail&=After 1st Fail");
  writeConfig(dir, config);
  LegacyRecord record(legacyServer.port());
  writePrintProgram("SENDRESULT \"Verdict\", \"\", \"\", \"\", \"\", \"FAIL\"");
  silence("*OPC?");
  bool stopped = false;
  setMessagePumpHook([&] {
    if (!stopped && sentCount("*RST;*OPC?") == 1 && runhooks::ReplyWait::underWay()) {
      stopped = true;
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"FIXTEXT,Hello"});
  setMessagePumpHook(nullptr);
  ASSERT_TRUE(stopped);
  // A Stop in the print program changes no verdict: no break row.
  EXPECT_TRUE(rowsStartingWith(">> USER BREAK <<").empty());
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u) << ::testing::PrintToString(set.commands());
  EXPECT_EQ(legacyLinesReceived(), vs{"*IDN?"});
}

// The run's link failed (its connection refused): a Stop in the print program that follows resets
// no test set.
TEST_F(PrintProgramRun, AStopAfterTheRunsLinkFailedResetsNothing) {
  LegacyRecord record(legacyServer.port());
  server.stop();
  op.expect({"message", "Connection refused. Check the destination port"});
  stopInThePrintProgramsList({"FIXTEXT,Never run"});
  EXPECT_EQ(rowsStartingWith("T610 (TCP)"), vs{"T610 (TCP),,,Connection refused. Check the destination port,,FAIL"});
  // A Stop in the print program changes no verdict: no break row.
  EXPECT_TRUE(rowsStartingWith(">> USER BREAK <<").empty());
  EXPECT_EQ(legacyLinesReceived(), vs{"*IDN?"});
}

// A T790 station keeps its instrument as it is after a Stop: the print program's Stop resets
// nothing, over the run's link or the legacy record.
TEST_F(PrintProgramRun, AStopOnAT790StationResetsNothing) {
  LegacyRecord record(legacyServer.port());
  run.state.t790Initialised = true;
  stopInThePrintProgramsList({"FIXTEXT,Hello"});
  // A Stop in the print program changes no verdict: no break row.
  EXPECT_TRUE(rowsStartingWith(">> USER BREAK <<").empty());
  EXPECT_EQ(legacyLinesReceived(), vs{"*IDN?"});
  EXPECT_EQ(sentCount("*RST;*OPC?"), 0u) << ::testing::PrintToString(set.commands());
}

}  // namespace
}  // namespace enginetest
