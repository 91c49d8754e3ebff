// The settings records of the result outputs: the HTML page's keys of Config\Settings.xml and the
// result file header's txtfileformat.ini, as the dialogs save them and the run reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "ResultFormatSettings.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "tests/support/tempdir.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

const char* kHtmlKeys =
    "<Config><Html><Picture_Path>.\\logo.bmp</Picture_Path><Align>7</Align><HeadLine_TEXT>Head</HeadLine_TEXT>"
    "<Header_TEXT>H</Header_TEXT><Footer_TEXT>F</Footer_TEXT><HeaderLine_FontSize>14</HeaderLine_FontSize>"
    "<TxtSelection_FontSize>8</TxtSelection_FontSize><HeaderTxt_FontSize>9</HeaderTxt_FontSize>"
    "<FooterTxt_FontSize></FooterTxt_FontSize><Genrate_SlimExport>xTRUEx</Genrate_SlimExport></Html></Config>";

class ResultFormats : public ::testing::Test {
 protected:
  std::string settingsPath() const { return (dir.path() / "Config/Settings.xml").string(); }
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

TEST_F(ResultFormats, HtmlKeysRoundTrip) {
  dir.write("Config/Settings.xml", kHtmlKeys);
  HtmlSettings html;
  html.alignment = 1;
  html.Load(settingsPath());
  // "Align" 7 keeps the alignment; "TRUE" anywhere switches the slim page on; sizes stay as stored.
  EXPECT_EQ(html.alignment, 1);
  EXPECT_EQ(html.AlignmentText(), "center");
  EXPECT_TRUE(html.slim);
  EXPECT_EQ(html.picturePath, ".\\logo.bmp");
  EXPECT_EQ(html.headlineFontSize, "14");
  EXPECT_EQ(html.footerFontSize, "");

  html.alignment = 2;
  html.slim = false;
  html.headlineText = "New head";
  html.footerFontSize = "10";
  EXPECT_EQ(html.Save(settingsPath()), std::nullopt);
  HtmlSettings again;
  again.Load(settingsPath());
  EXPECT_EQ(again.alignment, 2);
  EXPECT_FALSE(again.slim);
  EXPECT_EQ(again.headlineText, "New head");
  EXPECT_EQ(again.headlineFontSize, "14");
  EXPECT_EQ(again.footerFontSize, "10");
  const std::string xml = testsupport::readFile(settingsPath());
  EXPECT_NE(xml.find("<Align>2</Align>"), std::string::npos);
  EXPECT_NE(xml.find("<Genrate_SlimExport>FALSE</Genrate_SlimExport>"), std::string::npos);
}

TEST_F(ResultFormats, AnHtmlSaveNamesTheFirstKeyThatDidNotTake) {
  dir.write("Config/Settings.xml", "<Config><Picture_Path/><Align>0</Align></Config>");
  HtmlSettings html;
  html.Load(settingsPath());
  html.headlineText = "x";
  EXPECT_EQ(html.Save(settingsPath()), "HeadLine_TEXT");
  // A file that cannot be loaded fails at the first key, even for an empty value.
  fs::remove(settingsPath());
  html.picturePath.clear();
  EXPECT_EQ(html.Save(settingsPath()), "Picture_Path");
}

TEST_F(ResultFormats, TxtFileFormatDefaultsCutsAndWrites) {
  TxtFileFormat format;
  format.Load(TxtFileFormatPath());
  EXPECT_EQ(format.date, 0);
  EXPECT_FALSE(format.calibration || format.user || format.company || format.additional);
  EXPECT_TRUE(format.cplInfo && format.cplFactor);
  EXPECT_EQ(format.userName, "UserName");
  EXPECT_EQ(format.additionalText, "Comments:");
  EXPECT_EQ(format.companyText, "");

  fs::create_directories(dir.path() / "Data/Init");
  format.user = true;
  format.date = 1;
  format.cplFactor = false;
  format.userName = std::string(100, 'u');
  EXPECT_EQ(format.Save(TxtFileFormatPath()), std::nullopt);
  const std::string ini = testsupport::readFile(dir.path() / "Data/Init/txtfileformat.ini");
  EXPECT_NE(ini.find("Username=" + std::string(100, 'u')), std::string::npos);
  TxtFileFormat again;
  again.Load(TxtFileFormatPath());
  EXPECT_EQ(again.userName, std::string(79, 'u'));
  EXPECT_TRUE(again.user);
  EXPECT_FALSE(again.cplFactor);
  EXPECT_EQ(again.date, 1);

  // A folder where the file should be: the write fails and names the first key.
  fs::remove(dir.path() / "Data/Init/txtfileformat.ini");
  fs::create_directories(dir.path() / "Data/Init/txtfileformat.ini");
  EXPECT_EQ(format.Save(TxtFileFormatPath()), "[Header] Date");
}

// The run's result-file header reads the same record.
TEST_F(EngineTest, TheResultFileHeaderReadsTheTxtFileFormatRecord) {
  dir.write("Data/Init/txtfileformat.ini", "[Header]\r\nUser=1\r\nAdditional=1\r\nDate=2\r\nCPLInfo=0\r\n");
  run.WriteResultFileHeader();
  EXPECT_EQ(run.state.headerUserName, "UserName");
  EXPECT_EQ(run.state.headerAdditional, "Comments:");
  EXPECT_EQ(run.state.headerCompany, "");
  EXPECT_EQ(run.state.headerDateFormat, 2);
  EXPECT_EQ(run.state.headerCplInfo, 0);
  EXPECT_EQ(run.state.headerCplFactors, 1);
}

// The header values the print program reads: the user-name rules, flags that switch texts off,
// numbers as written and the defaults of a missing file.
TEST_F(EngineTest, TheResultFileHeaderValues) {
  std::string networkUser;
  ASSERT_TRUE(GetNetworkUserName(networkUser));
  struct Case {
    const char* ini;  // nullptr: no file
    std::string user, company, additional;
    int cplInfo, cplFactors, calibration, date;
  };
  const Case cases[] = {
      {nullptr, "", "", "", 1, 1, 0, 0},
      {"[Header]\r\nUser=1\r\n[Text]\r\nUsername= <win Login>\r\n", networkUser, "", "", 1, 1, 0, 0},
      {"[Header]\r\nUser=1\r\n[Text]\r\nUsername=Max  muster\r\n", "Max  muster", "", "", 1, 1, 0, 0},
      {"[Header]\r\nUser=0\r\nCompany=1\r\nAdditional=x\r\n[Text]\r\nUsername=Max\r\nCompany=ACME\r\n",
       "", "ACME", "", 1, 1, 0, 0},
      {"[Header]\r\nCPLInfo=2\r\nCPLFactor=0\r\nCalibration=3 days\r\nDate=1\r\n", "", "", "", 2, 0, 3, 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() / "Data/Init/txtfileformat.ini");
    if (c.ini != nullptr) dir.write("Data/Init/txtfileformat.ini", c.ini);
    run.state.headerUserName = "stale";
    run.WriteResultFileHeader();
    const std::string label = c.ini ? c.ini : "no file";
    EXPECT_EQ(run.state.headerUserName, c.user) << label;
    EXPECT_EQ(run.state.headerCompany, c.company) << label;
    EXPECT_EQ(run.state.headerAdditional, c.additional) << label;
    EXPECT_EQ(run.state.headerCplInfo, c.cplInfo) << label;
    EXPECT_EQ(run.state.headerCplFactors, c.cplFactors) << label;
    EXPECT_EQ(run.state.headerCalibration, c.calibration) << label;
    EXPECT_EQ(run.state.headerDateFormat, c.date) << label;
  }
}

}  // namespace
}  // namespace enginetest
