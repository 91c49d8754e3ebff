// A run on the station whose print program renders the result file as HTML pages and prints it:
// the pages lie beside the result file, the print reaches the window's printer.
#include <gtest/gtest.h>

#include <filesystem>

#include "station_run.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

TEST_F(StationRun, ThePrintProgramWritesTheHtmlPagesAndPrintsTheResultFile) {
  writeDeviceSettings(
      dir, "T610", "TCP",
      "<Picture_Path></Picture_Path><Align>1</Align><HeadLine_TEXT>Station 1</HeadLine_TEXT>"
      "<Header_TEXT></Header_TEXT><Footer_TEXT></Footer_TEXT><HeaderLine_FontSize>12</HeaderLine_FontSize>"
      "<TxtSelection_FontSize>8</TxtSelection_FontSize><HeaderTxt_FontSize>10</HeaderTxt_FontSize>"
      "<FooterTxt_FontSize>10</FooterTxt_FontSize><Genrate_SlimExport>TRUE</Genrate_SlimExport>");
  std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
  program.replace(program.find("SETSTORAGEPATH F$"), 17,
                  "SETSTORAGEPATH F$\nhtmlFilePath$ = F$\nPRINTOUT(\"Results\", Imei$ + \".txt\")");
  dir.write("Data/Utils/wa_PRT.rbs", program);

  runScript({"FIXTEXT,Hello <world>"});
  EXPECT_EQ(display.result, "PASS");
  const std::string page = testsupport::readFile(dir.path() / "Results/xxxxxxxxxxxxxxx.html");
  EXPECT_NE(page.find("<center><strong><p class='style2'>Station 1</p></strong></center>"), std::string::npos);
  EXPECT_NE(page.find("Hello&nbsp;&lt;world&gt;<br> \r\n"), std::string::npos) << page;
  EXPECT_TRUE(fs::exists(dir.path() / "Results/xxxxxxxxxxxxxxxSlim.html"));
  EXPECT_EQ(display.printedFiles, vs{"Results\\xxxxxxxxxxxxxxx.txt|xxxxxxxxxxxxxxx.txt"});
}

// A print program that asks for its failure codes to be shown: the window's Failure Reasons
// dialog gets the list (commas turned into ';'), no message box is shown.
TEST_F(StationRun, ThePrintProgramShowsItsFailureCodesInTheFailureReasons) {
  std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
  program.replace(program.find("SETSTORAGEPATH F$"), 17, "SETSTORAGEPATH F$\nSETFAILURECODES \"9-0,4-1,1\"");
  dir.write("Data/Utils/wa_PRT.rbs", program);
  runScript({"FIXTEXT,Hello"});
  EXPECT_EQ(display.failureCodesShown, vs{"9-0;4-1;1"});
}

}  // namespace
}  // namespace enginetest
