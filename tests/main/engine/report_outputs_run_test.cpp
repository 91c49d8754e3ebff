// A run on the station whose print program renders the result file as HTML pages and prints it:
// the pages lie beside the result file, the print reaches the window's printer. The run's result
// files move into a phone's result folder on a disk that is full.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "appmessages.h"
#include "platform/profile/tempfiles.h"
#include "station_run.h"
#include "tests/support/fifoguard.h"
#include "tests/support/logcapture.h"
#include "tests/support/otherstation.h"
#include "tests/support/smalldisk.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// The station's HTML export settings (with or without the slim page) and its print program.
std::string htmlStation(const testsupport::TempDir& dir, bool slim) {
  writeDeviceSettings(
      dir, "T610", "TCP",
      std::string("<Picture_Path></Picture_Path><Align>1</Align><HeadLine_TEXT>Station 1</HeadLine_TEXT>"
                  "<Header_TEXT></Header_TEXT><Footer_TEXT></Footer_TEXT><HeaderLine_FontSize>12</HeaderLine_FontSize>"
                  "<TxtSelection_FontSize>8</TxtSelection_FontSize><HeaderTxt_FontSize>10</HeaderTxt_FontSize>"
                  "<FooterTxt_FontSize>10</FooterTxt_FontSize><Genrate_SlimExport>") +
          (slim ? "TRUE" : "FALSE") + "</Genrate_SlimExport>");
  return testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
}

TEST_F(StationRun, ThePrintProgramWritesTheHtmlPagesAndPrintsTheResultFile) {
  std::string program = htmlStation(dir, true);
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

// A named pipe stands where the run's HTML page is written, and one where its print program's own
// output file is: the run ends with its verdict and print-out instead of waiting on the pipes, and
// the log names each file and why it was not written.
TEST_F(StationRun, ANamedPipeAtAFileTheRunWritesEndsTheRunAndIsTold) {
  std::string program = htmlStation(dir, false);
  program.replace(program.find("SETSTORAGEPATH F$"), 17,
                  "SETSTORAGEPATH F$\nhtmlFilePath$ = F$\nOPEN \"Results\\copy.txt\"\nPRINT #1, \"copy\"\nCLOSE");
  dir.write("Data/Utils/wa_PRT.rbs", program);
  const fs::path page = dir.path() / "Results/xxxxxxxxxxxxxxx.html";
  const fs::path copy = dir.path() / "Results/copy.txt";
  fs::create_directories(page.parent_path());
  ASSERT_EQ(::mkfifo(page.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
  fs::create_symlink(dir.path() / "pipe", copy);

  testsupport::LogCapture log;
  // The print program's OPEN fails as for a file that cannot be written: its file error's box.
  op.expect({"message", "Unexpected file error"});
  {
    testsupport::FifoGuard pageGuard(page), copyGuard(dir.path() / "pipe");
    runScript({"FIXTEXT,Hello"});
    EXPECT_FALSE(pageGuard.waited()) << "the run waited on the page's named pipe";
    EXPECT_FALSE(copyGuard.waited()) << "the run waited on the output's named pipe";
  }
  op.verify();
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(run.state.scriptRunning, 0);
  const vs errors = log.messages("Menue", "ERROR");
  const std::string pipe = ": it is a named pipe (FIFO), not a regular file";
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Unable to open the Html output file (cannot write " + page.string() + pipe + ")"),
            errors.end());
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "The output file " + copy.string() + " cannot be opened (cannot write " + copy.string() + pipe +
                          ")"),
            errors.end());
  EXPECT_TRUE(fs::is_fifo(fs::status(page)));
  EXPECT_TRUE(fs::is_fifo(fs::status(copy)));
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

// The phone's result folder lies on a disk with less room than the run's result file in Data\Temp
// needs: no cut-off file is left under the phone's result name, the file stays in Data\Temp, the
// failed move is named in an error box and the log, and the run's verdict, print-out and report
// row stand.
TEST_F(StationRun, AResultFileTheFullResultFolderCannotTakeStaysWholeInDataTempAndTheRunStands) {
  if (!testsupport::inMountNamespace()) return;
  writeConfig(dir, {"Result Folder Path$=.\\Phones\\"});
  fs::create_directories(dir.path() / "Phones");
  testsupport::SmallDisk disk(dir.path() / "Phones", 64 * 1024);
  const std::string result(100 * 1024, 'r');
  dir.write("Data/Temp/xxxxxxxxxxxxxxx.txt", result);
  std::vector<std::string> boxes;
  setAppMessageHook([&](const std::string& text, AppMessageKind) { boxes.push_back(text); });
  testsupport::LogCapture log;
  runScript({"FIXTEXT,Hello"});
  setAppMessageHook(nullptr);

  EXPECT_TRUE(fs::is_empty(dir.path() / "Phones"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Temp/xxxxxxxxxxxxxxx.txt"), result);
  const std::string named = "The result file " + (dir.path() / "Data/Temp/xxxxxxxxxxxxxxx.txt").string() +
                            " cannot be moved to " + (dir.path() / "Phones/xxxxxxxxxxxxxxx.txt").string() +
                            " (No space left on device): it stays in " + (dir.path() / "Data/Temp").string() + ".";
  EXPECT_EQ(boxes, vs{named});
  const vs errors = log.messages("Menue", "ERROR");
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Message box: " + named), errors.end());
  EXPECT_EQ(display.result, "PASS");
  EXPECT_NE(resultFileText().find("Result: PASS (0 failed)"), std::string::npos) << resultFileText();
  EXPECT_EQ(display.reportRows.size(), 1u);
}

// Another station shares this station's result folders (a network share, or one volume of two
// containers): while this station's run ends, the other one writes a phone's result into the phone
// result folder and its print-out into the print program's folder. Its temporary files (those of a
// writer in a PID namespace of its own, and names of another machine whose process numbers no
// process has here) stay through the run's results move and its print program's OPEN, and the other
// station's results get their names.
TEST_F(StationRun, AnotherStationsResultsBeingWrittenInTheSharedFoldersSurviveTheRun) {
  writeConfig(dir, {"Result Folder Path$=.\\Phones\\"});
  dir.write("Data/Temp/xxxxxxxxxxxxxxx.txt", "this station's result");
  const fs::path phones = dir.path() / "Phones", printouts = dir.path() / "Results";
  fs::create_directories(phones);
  fs::create_directories(printouts);
  testsupport::OtherStationWriter result((phones / "352000000000002.txt").string(), "their result");
  testsupport::OtherStationWriter printout((printouts / "352000000000002.txt").string(), "their print-out");
  ASSERT_FALSE(result.temporary().empty());
  ASSERT_FALSE(printout.temporary().empty());
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string elsewhere = platform::thisMachine() == "0123456789ab" ? "ba9876543210" : "0123456789ab";
  vs theirs;
  for (const fs::path& folder : {phones, printouts}) {
    theirs.push_back(platform::temporaryNameOn(elsewhere, (folder / "xxxxxxxxxxxxxxx.txt").string(), ended, 0));
    dir.write(fs::relative(theirs.back(), dir.path()), "theirs at work");
  }

  runScript({"FIXTEXT,Hello"});
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(testsupport::readFile(phones / "xxxxxxxxxxxxxxx.txt"), "this station's result");
  EXPECT_NE(testsupport::readFile(printouts / "xxxxxxxxxxxxxxx.txt").find("Result: PASS"), std::string::npos);
  for (const std::string& temporary : theirs) EXPECT_TRUE(fs::exists(temporary)) << temporary;
  for (auto* writer : {&result, &printout}) {
    EXPECT_TRUE(fs::exists(writer->temporary())) << writer->temporary();
    std::string why;
    EXPECT_TRUE(writer->rename(why)) << why;
  }
  EXPECT_EQ(testsupport::readFile(phones / "352000000000002.txt"), "their result");
  EXPECT_EQ(testsupport::readFile(printouts / "352000000000002.txt"), "their print-out");
}

// The print program's result file is written under its own name (no temporary file can be made
// beside the stored one, or beside the file a link there leads to, on a disk without a free inode)
// and the disk fills part-way: the technician's box names the file, and nothing of what was written
// passes for a whole result. The stored file is removed; the file the link names is emptied, the
// link and that file kept. Where a temporary file can be made beside the file a link leads to, that
// file stays as it was.
TEST_F(StationRun, AResultFileWrittenUnderItsNameThatTheFullDiskCutsOffIsNotLeftCut) {
  if (!testsupport::inMountNamespace()) return;
  std::string program = testsupport::readFile(fs::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
  program.replace(program.find("N = VAL(RBuf_Length$)"), 21,
                  "A$ = SPACE$(1000)\nFOR J = 1 TO 200\nPRINT #1, A$\nNEXT J\nN = VAL(RBuf_Length$)");
  dir.write("Data/Utils/wa_PRT.rbs", program);
  const std::string earlier = "TEST REPORT 351000000000001\r\nResult: PASS (0 failed) \r\n";
  struct Case {
    const char* name;
    bool link;
    bool freeInodes;
  };
  for (const Case& c : {Case{"a stored file on a disk without a free inode", false, false},
                        Case{"a link to a stored file on a disk without a free inode", true, false},
                        Case{"a link to a stored file", true, true}}) {
    SCOPED_TRACE(c.name);
    const fs::path results = dir.path() / "Results";
    fs::create_directories(results);
    std::optional<testsupport::SmallDisk> disk(std::in_place, results, 64 * 1024, 16);
    if (c.link) {
      dir.write("Results/kept.txt", earlier);
      fs::create_symlink("kept.txt", results / "xxxxxxxxxxxxxxx.txt");
    } else {
      dir.write("Results/xxxxxxxxxxxxxxx.txt", earlier);
    }
    if (!c.freeInodes) disk->takeInodes();
    op.expectMessage("Results/xxxxxxxxxxxxxxx.txt cannot be written: no space left on the device.");
    runScript({"FIXTEXT,Hello"});
    op.verify();
    vs names;
    for (const auto& entry : fs::directory_iterator(results))
      if (entry.path().filename().string().rfind(".inode", 0) != 0) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    if (c.link) {
      EXPECT_EQ(names, (vs{"kept.txt", "xxxxxxxxxxxxxxx.txt"}));
      EXPECT_EQ(fs::read_symlink(results / "xxxxxxxxxxxxxxx.txt"), "kept.txt");
      EXPECT_EQ(testsupport::readFile(results / "kept.txt"), c.freeInodes ? earlier : std::string());
    } else {
      EXPECT_EQ(names, vs{});
    }
    disk.reset();
    fs::remove_all(results);
  }
}

}  // namespace
}  // namespace enginetest
