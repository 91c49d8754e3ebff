#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "services/ZipHelper.h"
#include "services/appmessages.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"
#include "tests/tools/stagedprograms.h"
#include "tools/setuplauncher/launcher.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;
using namespace stagedprograms;

constexpr int kLimitMs = 20000;

class RecordingUi : public setuplauncher::LauncherUi {
 public:
  void stopBox(const std::string& text) override { boxes.push_back(text); }
  bool askYesNo(const std::string& text) override {
    boxes.push_back(text);
    return answer;
  }
  void showDialog() override { shown = true; }
  void caption(const std::string& text) override { captions.push_back(text); }
  void progress(int done, int total) override { lastProgress = {done, total}; }
  void pump() override {}

  std::vector<std::string> boxes, captions;
  std::pair<int, int> lastProgress{-1, -1};
  bool shown = false;
  bool answer = true;
};

TEST(SetupLauncher, InstallsAnArchiveBetweenStoppingAndRestartingTheMainProgram) {
  TempDir dir;
  const fs::path prog = dir.path() / "prog";
  copyProgram(INSTALL_EXE_PATH, prog / "Install.exe");
  copyProgram(STUB_PATH, prog / "Talvir3");
  copyProgram(STUB_PATH, prog / "Talvir2");
  copyProgram(STUB_PATH, dir.path() / "elsewhere" / "Talvir3");
  dir.write("prog/Update/Application.zip.part", "old download");
  dir.write("package/Data/Init/new.ini", "[New]\r\nKey=1\r\n");
  const fs::path archive = dir.path() / "download dir" / "App \"1\".zip";
  fs::create_directories(archive.parent_path());
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder((dir.path() / "package" / "Data").string() + "/", archive.string(), "morvanq"));
  StartReports started(prog);

  Processes stubs(dir.path());
  const pid_t main = stubs.start(prog / "Talvir3");
  const pid_t older = stubs.start(prog / "Talvir2");
  const pid_t foreign = stubs.start(dir.path() / "elsewhere" / "Talvir3");
  EnvScope platform("QT_QPA_PLATFORM", "offscreen");
  EnvScope libraries("LD_LIBRARY_PATH", fs::path(INSTALL_EXE_PATH).parent_path().string());
  // The update starts the installer with the archive's path in double quotes, as one argument.
  const auto run =
      platform::process::runAndWaitAtMost((prog / "Install.exe").string(), {"\"" + archive.string() + "\""}, kLimitMs);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(stubs.ended(main));
  EXPECT_TRUE(stubs.ended(older));
  EXPECT_FALSE(stubs.ended(foreign)) << "a program outside the own folder was stopped";
  EXPECT_EQ(testsupport::readFile(prog / "Data" / "Init" / "new.ini"), "[New]\r\nKey=1\r\n");
  EXPECT_FALSE(fs::exists(prog / "Update"));
  EXPECT_EQ(started.next(kLimitMs), (prog / "Talvir3").string() + "\n");
}

TEST(SetupLauncher, SetupProgramStartsWithTheOwnFolderAfterTheMainProgramsStop) {
  TempDir dir;
  const fs::path prog = dir.path() / "prog";
  copyProgram(INSTALL_EXE_PATH, prog / "Install.exe");
  copyProgram(STUB_PATH, prog / "Talvir3");
  copyProgram(STUB_PATH, prog / "Talvir2");
  dir.write("prog/Update/setup.part", "old download");
  // A fetched setup program, without the execute permission, in a folder with a blank.
  const fs::path setup = dir.path() / "down load" / "Setup 2.exe";
  copyProgram(STUB_PATH, setup, false);
  StartReports setupStarted(setup.parent_path());
  StartReports mainStarted(prog);

  Processes stubs(dir.path());
  const pid_t main = stubs.start(prog / "Talvir3");
  const pid_t older = stubs.start(prog / "Talvir2");
  EnvScope platform("QT_QPA_PLATFORM", "offscreen");
  EnvScope libraries("LD_LIBRARY_PATH", fs::path(INSTALL_EXE_PATH).parent_path().string());
  // A started main program would stay, so the process list shows it.
  EnvScope stay("TALVIR_STUB_STAY", "1");
  const auto run =
      platform::process::runAndWaitAtMost((prog / "Install.exe").string(), {"\"" + setup.string() + "\""}, kLimitMs);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(stubs.ended(main));
  EXPECT_TRUE(stubs.ended(older));
  EXPECT_EQ(setupStarted.next(kLimitMs), setup.string() + " /DIR=" + prog.string() + "/\n");
  EXPECT_FALSE(fs::exists(prog / "Update"));
  // The setup program starts the main program itself: the launcher does not.
  EXPECT_TRUE(runningFrom(prog / "Talvir3").empty());
  EXPECT_EQ(mainStarted.next(0), "");
}

// The command line as the update and as a technician give it: the archive by its absolute path (in
// double quotes or not, after switches) or relative to the current folder installs; switches alone,
// or a file that is not there, install nothing and say so.
TEST(SetupLauncher, TheUpdateFileIsTheArgumentThatNamesAFile) {
  TempDir dir;
  const fs::path prog = dir.path() / "prog";
  copyProgram(INSTALL_EXE_PATH, prog / "Install.exe");
  copyProgram(STUB_PATH, prog / "Talvir3");
  dir.write("package/Data/new.txt", "new");
  const fs::path archive = dir.path() / "pkg.zip";
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder((dir.path() / "package" / "Data").string() + "/", archive.string(), "morvanq"));
  const fs::path boxes = dir.path() / "boxes.txt";
  EnvScope platform("QT_QPA_PLATFORM", "offscreen");
  EnvScope libraries("LD_LIBRARY_PATH", fs::path(INSTALL_EXE_PATH).parent_path().string());
  EnvScope unattended("TALVIR_INSTALL_BOX_FILE", boxes.string());
  // A relative update file is found from the current folder, which the installer inherits.
  struct CurrentFolder {
    explicit CurrentFolder(const fs::path& to) : previous(fs::current_path()) { fs::current_path(to); }
    ~CurrentFolder() { fs::current_path(previous); }
    fs::path previous;
  } current(dir.path());

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool installed;
  };
  const std::string absolute = archive.string();
  const Case cases[] = {
      {"absolute", {absolute}, true},
      {"absolute in double quotes", {"\"" + absolute + "\""}, true},
      {"absolute after switches", {"/quiet", "-x", absolute}, true},
      {"relative", {"pkg.zip"}, true},
      {"relative after a switch", {"/quiet", "\"pkg.zip\""}, true},
      {"switches only", {"/quiet", "-x"}, false},
      {"absolute, missing", {(dir.path() / "missing.zip").string()}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prog / "Data");
    fs::remove(boxes);
    fs::remove(prog / "started.fifo");
    StartReports started(prog);  // a FIFO of its own: one report each
    const auto run = platform::process::runAndWaitAtMost((prog / "Install.exe").string(), c.arguments, kLimitMs);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(fs::exists(prog / "Data" / "new.txt"), c.installed);
    EXPECT_EQ(fs::exists(boxes) ? testsupport::readFile(boxes) : "", c.installed ? "" : "No update file found.     \n");
    EXPECT_EQ(started.next(c.installed ? kLimitMs : 0), c.installed ? (prog / "Talvir3").string() + "\n" : "");
  }
}

// The older edition cannot be stopped: the question decides whether the update goes on. A main
// program that cannot be stopped asks nothing.
TEST(SetupLauncher, OlderEditionThatWillNotStopAsksWhetherToGoOn) {
  using platform::process::TerminateResult;
  struct Case {
    const char* name;
    const char* refusing;  // the program whose termination fails
    TerminateResult failure;
    bool answer;
    std::string question;  // "" for none
    bool installed;
  };
  const std::string head = "The following error occurred:              \n";
  const std::string tail = "\n\nPlease close Talvir manually before continue update. \nContinue?";
  const Case cases[] = {
      {"no permission, No", "Talvir2", TerminateResult::NotPermitted, false,
       head + "No permission to terminate process." + tail, false},
      {"failed, Yes", "Talvir2", TerminateResult::Failed, true,
       head + "Unable to terminate process for some other reason." + tail, true},
      {"main program refuses", "Talvir3", TerminateResult::NotPermitted, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path prog = dir.path() / "prog";
    copyProgram(STUB_PATH, prog / "Talvir3");
    copyProgram(STUB_PATH, prog / "Talvir2");
    dir.write("prog/Update/x.part", "old download");
    dir.write("package/Data/new.txt", "new");
    const fs::path archive = dir.path() / "update.zip";
    CZipHelper packer;
    ASSERT_TRUE(packer.CompressFolder((dir.path() / "package" / "Data").string() + "/", archive.string(), "pw"));
    // A restarted main program reports its start and stays, so the process list shows it.
    StartReports started(prog);
    Processes stubs(dir.path());
    const pid_t main = stubs.start(prog / "Talvir3");
    const pid_t older = stubs.start(prog / "Talvir2");
    const pid_t refusing = std::string(c.refusing) == "Talvir2" ? older : main;
    EnvScope stay("TALVIR_STUB_STAY", "1");

    RecordingUi ui;
    ui.answer = c.answer;
    setuplauncher::Launcher launcher(ui, prog.string(), "pw");
    launcher.terminateProcess = [&](pid_t pid) {
      return pid == refusing ? c.failure : platform::process::terminate(pid);
    };
    launcher.run(archive.string());
    EXPECT_EQ(ui.boxes, c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
    EXPECT_EQ(fs::exists(prog / "Data" / "new.txt"), c.installed);
    EXPECT_EQ(ui.shown, c.installed);
    // The main program is started again only after an installation, and the download folder goes
    // in every case.
    std::vector<pid_t> mains = runningFrom(prog / "Talvir3");
    std::erase(mains, main);
    EXPECT_EQ(mains.size(), c.installed ? 1u : 0u);
    if (c.installed) {
      EXPECT_EQ(started.next(kLimitMs), (prog / "Talvir3").string() + "\n");
    }
    EXPECT_FALSE(fs::exists(prog / "Update"));
    EXPECT_EQ(stubs.ended(refusing), false) << "the refusing program keeps running";
  }
}

// An archive whose entry climbs out of the destination.
void writeEscapingArchive(const fs::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  static const char kGood[] = "good";
  static const char kBad[] = "bad";
  zip_file_add(archive, "a.txt", zip_source_buffer(archive, kGood, 4, 0), ZIP_FL_OVERWRITE);
  zip_file_add(archive, "../x", zip_source_buffer(archive, kBad, 3, 0), ZIP_FL_OVERWRITE);
  ASSERT_EQ(zip_close(archive), 0);
}

TEST(SetupLauncher, RefusedArchivesAndUnknownFilesChangeNothing) {
  TempDir dir;
  const fs::path own = dir.path() / "prog";
  fs::create_directories(own / "Update");
  const fs::path archive = dir.path() / "escape.zip";
  writeEscapingArchive(archive);
  std::vector<std::string> messages;
  const AppMessageHook old =
      setAppMessageHook([&](const std::string& text, AppMessageKind) { messages.push_back(text); });
  RecordingUi ui;
  setuplauncher::Launcher launcher(ui, own.string(), "");
  launcher.run(archive.string());
  setAppMessageHook(old);
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
  EXPECT_FALSE(fs::exists(own / "a.txt"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(".."), std::string::npos) << messages[0];
  EXPECT_FALSE(fs::exists(own / "Update"));

  // The kind comes from the file's own extension: a folder named like a setup program does not
  // count, an extension in upper case is none of the two.
  struct Case {
    std::string file, box;
  };
  const Case cases[] = {
      {dir.write("tool.exe/data.txt", "x").string(), "No valid update file found.     "},
      {dir.write("UPDATE.ZIP", "x").string(), "No valid update file found.     "},
      {(dir.path() / "missing.zip").string(), "No update file found.     "},
      {"", "No update file found.     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingUi caseUi;
    setuplauncher::Launcher(caseUi, own.string(), "").run(c.file);
    EXPECT_EQ(caseUi.boxes, std::vector<std::string>{c.box});
    EXPECT_FALSE(caseUi.shown);
  }
  EXPECT_EQ(setuplauncher::updateFileArgument({"/quiet", "-x", "\"a b.zip\""}), "a b.zip");
  EXPECT_EQ(setuplauncher::updateFileArgument({"\"a\"b\".zip\""}), "a\"b\".zip");
}

}  // namespace
