#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "services/ZipHelper.h"
#include "services/appmessages.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"
#include "tools/setuplauncher/launcher.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

constexpr int kLimitMs = 20000;

// Stub processes started by the test; whatever still runs at the end is killed and reaped.
class Stubs {
 public:
  ~Stubs() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t start(const fs::path& program) {
    pid_t pid = 0;
    std::string path = program.string();
    std::string wait = "wait";
    char* argv[] = {path.data(), wait.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    pids_.push_back(pid);
    return pid;
  }
  // True when the stub has ended (it is reaped then).
  bool ended(pid_t pid) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) std::erase(pids_, pid);
    return got == pid;
  }

 private:
  std::vector<pid_t> pids_;
};

void copyProgram(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all);
}

// Waits at most limitMs for a line on the FIFO the stub programs report their start through.
std::string waitForStart(int fifo, int limitMs) {
  pollfd p{fifo, POLLIN, 0};
  if (::poll(&p, 1, limitMs) <= 0 || !(p.revents & POLLIN)) return "";
  char buffer[512];
  const ssize_t n = ::read(fifo, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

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
  ASSERT_EQ(::mkfifo((prog / "started.fifo").c_str(), 0600), 0);
  const int fifo = ::open((prog / "started.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);

  Stubs stubs;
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
  EXPECT_EQ(waitForStart(fifo, kLimitMs), (prog / "Talvir3").string() + "\n");
  ::close(fifo);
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
