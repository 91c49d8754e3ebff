// barmaker on the result file of a whole station run: a CDMA call handed off to AMPS through ModHub,
// the TCP transport and the T610 module against the simulated test set, the print-out written by the
// station's print program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process/process.h"
#include "tests/main/engine/cdma_station_run.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// A label template: line 5 names the failing test, lines 7, 8 and 14 receive the codes.
std::string labelTemplate() {
  return "^XA\r\n^FO10,10^FDIMEI^FS\r\n^FO10,40^FDModel X100^FS\r\n^FO10,70^FDResult^FS\r\n"
         "^FO10,100^FDCDMA_AMPS_HANDOFF: FAIL^FS\r\n^FO10,130^FDx^FS\r\n^FO10,160^FDold code^FS\r\n"
         "^FO10,190^FDold 3 2^FS\r\nl9\r\nl10\r\nl11\r\nl12\r\nl13\r\nX100;VZW;2026;ST1;op;c1;c3;c2;end\r\n^XZ\r\n";
}

class BarMakerStation : public CdmaStationRun {
 protected:
  // Runs a call with an AMPS hand-off; returns the print-out the run wrote.
  fs::path runAmpsHandoff() {
    runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF",
               "CDMA_TRAF,US800,384,3,1", "MS_REG", "CDMA_CALL_BY_BS", "AMPS_HOFF,300,3,6000"});
    return dir.path() / "Results/270113177601193046.txt";
  }
  // Puts the label template beside the result file and runs barmaker on it as the station starts it:
  // the result file's name as the one argument, from the program folder.
  std::string labelAfterBarMaker(const fs::path& resultFile) {
    const fs::path label = dir.write("Results/270113177601193046_BC.txt", labelTemplate());
    EXPECT_TRUE(fs::exists(resultFile));
    const auto run = platform::process::runAndWait(BARMAKER_PATH, {"Results/270113177601193046.txt"});
    EXPECT_TRUE(run.started) << run.error;
    return testsupport::readFile(label);
  }
};

TEST_F(BarMakerStation, FailedHandoffOfARunGoesIntoTheLabel) {
  // The phone stays on the CDMA traffic channel: the hand-off fails and the run stops there.
  const fs::path resultFile = runAmpsHandoff();
  EXPECT_EQ(row("Handoff to AMPS 300 ;MAC 3 ;SAT 6000")[5], "FAIL");
  const std::string result = testsupport::readFile(resultFile);
  // The failing line of the print-out, in its columns: the test in 1-26, 51-57 and 58-62.
  const std::string failing =
      "CDMA_AMPS_HANDOFF,,US800,US800,300,283,3,1,,,-60,3,1,6000,,,,,,,,,,,,,,,,,,,,,,,,,,,,,*,,,";
  ASSERT_NE(result.find("\r\n" + failing + "\r\n"), std::string::npos) << result;

  const std::string label = labelAfterBarMaker(resultFile);
  EXPECT_EQ(label,
            "^XA\r\n^FO10,10^FDIMEI^FS\r\n^FO10,40^FDModel X100^FS\r\n^FO10,70^FDResult^FS\r\n"
            "^FO10,100^FDCDMA_AMPS_HANDOFF: FAIL^FS\r\n^FO10,130^FDx^FS\r\n"
            "^FO10,160^FDCDMA_AMPS_HANDOFF,,US800,U^FS\r\n^FO10,190^FD,1,6000 ,,,,,^FS\r\n"
            "l9\r\nl10\r\nl11\r\nl12\r\nl13\r\nX100;VZW;2026;ST1;op;CDMA_AMPS_HANDOFF,,US800,U;,1,6000;,,,,,;end\r\n"
            "^XZ\r\n\r\n");
  // The result file itself is left as the run wrote it.
  EXPECT_EQ(testsupport::readFile(resultFile), result);
}

TEST_F(BarMakerStation, PassedRunLeavesTheLabelAsItWas) {
  // The test set puts the call on the AMPS voice channel: the hand-off passes.
  set.setAnswer("CALL:CDMA:HAND:IMMediate", "@set:STATus:OPERation:SIGNalling:CDMA:CONDition=64");
  const fs::path resultFile = runAmpsHandoff();
  EXPECT_EQ(row("Handoff to AMPS 300 ;MAC 3 ;SAT 6000")[5], "PASS");
  EXPECT_NE(testsupport::readFile(resultFile).find("Result: PASS"), std::string::npos);
  EXPECT_EQ(labelAfterBarMaker(resultFile), labelTemplate());
}

}  // namespace
}  // namespace enginetest
