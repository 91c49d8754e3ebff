// The end-of-run report: the result folder, the identity the result file is named after, the print
// program against the live run data, the Report Summary row and the test-result SMS.
#include <gtest/gtest.h>

#include "RunDataNames.h"
#include "TechnologyInterfaces.h"
#include "engine_fixture.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A GSM interface whose operations do nothing.
class GsmNoOps : public GSMTechnology {
 public:
#define FAKE_OP(name, pattern) \
  TECH_RESULT_##pattern name TECH_PARAMS_##pattern override { return TECH_RESULT_##pattern(); }
  TECHNOLOGY_OPS_GSM(FAKE_OP)
#undef FAKE_OP
};
// ... except that it records the SMS it is asked to send.
class FakeGsm : public GsmNoOps {
 public:
  vs sms;
  void GSM_SendSmsAfterTest(std::string mode, std::string text, std::string number, vs& results) override {
    sms = {mode, text, number, std::to_string(results.size())};
  }
};
#pragma GCC diagnostic pop

class Report : public EngineTest {
 protected:
  Report() {
    attachProduct();
    common.sv_hardDriveResultsPath = (dir.path() / "Results").string() + "\\";
  }
};

TEST_F(Report, TheTeiIsAskedUntilItCanNameAFile) {
  common.Sv_network_type = "TETRA";
  common.TEI = "unknown";
  common.TETRA_FileNameFormat = 1;
  op.expectInput("Please, enter TEI: ", "a/b");
  op.expectInput("Please, enter TEI: ", ".hidden");
  op.expectInput("Please, enter TEI: ", "TEI-01_x.2");
  run.reportGeneration();
  EXPECT_EQ(common.TEI, "TEI-01_x.2");
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "TEI-01_x.2");

  // Patterns 9 and 10 name the file after date and time: nothing is asked.
  common.TEI = "unknown";
  common.TETRA_FileNameFormat = 10;
  run.reportGeneration();
  EXPECT_EQ(display.reportRows[1][0], "unknown");
}

// An entry left empty ends the prompt as a cancel does: the TEI stays "unknown" and names the file.
TEST_F(Report, AnEmptyTeiEndsThePromptAndKeepsTheTei) {
  common.Sv_network_type = "TETRA";
  common.TEI = "unknown";
  common.TETRA_FileNameFormat = 1;
  for (auto button : {RunOperator::Input::Button::Ok, RunOperator::Input::Button::Cancel}) {
    op.expectInput("Please, enter TEI: ", "a/b");
    op.expectInput("Please, enter TEI: ", "", button);
    run.reportGeneration();
    EXPECT_EQ(common.TEI, "unknown");
    ASSERT_FALSE(display.reportRows.empty());
    EXPECT_EQ(display.reportRows.back()[0], "unknown");
  }
  EXPECT_TRUE(op.queue.empty());
}

TEST_F(Report, AScannedNumberPatternAsksForTheFileName) {
  common.Sv_network_type = "GSM 900/1800";
  common.GSM_FileNameFormat = 9;
  op.expectInput("Please enter a name for the test result file:", "Phone 1");
  op.expectInput("Please enter a name for the test result file:", "Phone-1");
  run.reportGeneration();
  EXPECT_EQ(common.barcode_imei, "Phone-1");
  EXPECT_EQ(common.TEI, "Phone-1");
  EXPECT_EQ(display.reportRows[0][0], "Phone-1");

  // Cancelled: the identity stays as it was.
  common.barcode_imei.clear();
  op.expectInput("Please enter a name", "x", RunOperator::Input::Button::Cancel);
  run.reportGeneration();
  EXPECT_EQ(common.barcode_imei, "");
}

TEST_F(Report, TheTestResultSms) {
  FakeGsm gsm;
  product.technologies.insert("GSM");
  product.interfaces["GSM"] = &gsm;
  run.state.resultSmsMode = 1;
  run.state.scriptName = "GSM.RBT";
  run.state.headerUserName = "Op";
  run.state.runResults = {"a", "b"};
  common.Sv_network_type = "GSM 900/1800";
  run.reportGeneration();
  ASSERT_EQ(gsm.sms.size(), 4u);
  EXPECT_EQ(gsm.sms[0], "1");
  EXPECT_EQ(gsm.sms[2], "1234567890");
  EXPECT_EQ(gsm.sms[3], "2");
  vs parts;
  for (size_t start = 0;;) {
    size_t cr = gsm.sms[1].find('\r', start);
    parts.push_back(gsm.sms[1].substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], "PASS");
  EXPECT_EQ(parts[1], "0-0");
  EXPECT_EQ(parts[2].size(), 10u);
  EXPECT_EQ(parts[3].size(), 8u);
  EXPECT_EQ(parts[4], "SCRIPT.RBT");  // the run panel's script, refreshed by the run's end
  EXPECT_EQ(parts[5], "");            // no user name in the result-file header settings

  // No SMS for a failed WCDMA run, a GPRS run, a stopped or a broken-off run.
  const std::pair<std::string, std::function<void()>> none[] = {
      {"WCDMA", [&] { common.Sv_Pfc = 1; }},
      {"GPRS", [] {}},
      {"GSM 900/1800", [&] { common.stopFlag = true; }},
      {"GSM 850/900/1900", [&] { common.userbreak = 1; }},
  };
  for (const auto& [network, setUp] : none) {
    gsm.sms.clear();
    common.Sv_network_type = network;
    setUp();
    run.reportGeneration();
    EXPECT_TRUE(gsm.sms.empty()) << network;
  }
}

TEST_F(Report, TempFilesMoveAndThePrintProgramSeesTheRunData) {
  dir.write("Data/Temp/extra.txt", "temporary result");
  writePrintProgram(dir,
                    "Imei$ = \"\"\nRBuf_Length$ = \"\"\nEndVariablesInit = 1\n"
                    "F$ = \"" +
                        (dir.path() / "Results").string() +
                        "/print.txt\"\n"
                        "OPEN F$\nPRINT #1, \"IMEI \"; Imei$; \" lines \"; RBuf_Length$\nCLOSE\n"
                        "SETSTORAGEPATH F$\nSENDRESULT \"Print-out\", \"\", \"\", F$, \"\", \"PASS\"\nEND\n");
  common.Imei = "356938035643809";
  run.state.runResults = {"one", "two"};
  testsupport::LogCapture log;
  run.reportGeneration();
  EXPECT_EQ(testsupport::readFile(dir.path() / "Results/extra.txt"), "temporary result");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Temp/extra.txt"));
  EXPECT_EQ(display.rowItems(), vs{"Print-out|PASS"});
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(run.state.resultFilePath, (dir.path() / "Results").string() + "/print.txt");
  auto info = log.messages("Menue", "INFO");
  ASSERT_GE(info.size(), 2u);
  EXPECT_EQ(info[info.size() - 2], "generate the Final report");
  EXPECT_EQ(info.back().substr(0, 30), "IMEI 356938035643809 lines 2\n");
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(run.state.scriptRunState, 3);
}

TEST_F(Report, AFailingPrintProgramGivesNoSummaryRow) {
  dir.write("Data/Temp/kept.txt", "result");
  writePrintProgram(dir, "X = 1 +\nEND\n");
  op.expect({"message", "", 0});  // the interpreter's error box
  testsupport::LogCapture log;
  run.reportGeneration();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Results/kept.txt"));
  EXPECT_TRUE(display.reportRows.empty());
  EXPECT_EQ(log.messages("Menue", "INFO").back(), "!result file could not be read!");
}

// With the stopwatch in use, printing the result file completes its section verdicts first; the end
// of the run then leaves them alone (one unmatched mark, one box).
TEST_F(Report, PrintingTheResultFileEvaluatesTheStopwatchMarksOnce) {
  const std::string folder = (dir.path() / "Results").string();
  dir.write("Results/sw.txt", "one\nSPLIT,STOP,Audio\n");
  writePrintProgram(dir, "EndVariablesInit = 1\nSETSTORAGEPATH \"" + folder +
                             "/sw.txt\"\nSENDRESULT \"Print-out\", \"\", \"\", \"\", \"\", \"PASS\"\n"
                             "PRINTOUT(\"" +
                             folder + "\", \"sw.txt\")\nEND\n");
  run.state.stopwatchInUse = true;
  op.expect({"message", "Scriptcommand: FIXTEXT,START,Audio not available!", 0});
  run.reportGeneration();
  EXPECT_TRUE(run.state.printoutEvaluated);
  EXPECT_EQ(display.printedFiles, vs{folder + "\\sw.txt|sw.txt"});
  EXPECT_EQ(display.reportRows.size(), 1u);
}

}  // namespace
}  // namespace enginetest
