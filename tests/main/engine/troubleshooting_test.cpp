// The support archive: what it collects from the program folder, the T790's logs through the
// fetch script, the password and the desktop copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "Troubleshooting.h"
#include "ZipHelper.h"
#include "appmessages.h"
#include "platform/registry/registry.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace troubleshoottest {
namespace {

namespace fs = std::filesystem;

class TroubleshootingArchive : public ::testing::Test {
 protected:
  TroubleshootingArchive() {
    // The program folder and drive C: are folders of the test; nothing is written beside them.
    fs::create_directories(app);
    fs::create_directories(drive);
    setAppMessageHook([this](const std::string& text, AppMessageKind) { messages.push_back(text); });
  }
  ~TroubleshootingArchive() override { setAppMessageHook(nullptr); }

  TroubleshootingSources sources(const std::string& password = "Qwerty") const {
    TroubleshootingSources s;
    s.desktopFolder = desktop.string();
    s.password = password;
    return s;
  }
  void write(const std::string& relative, const std::string& bytes) const { root.write("app/" + relative, bytes); }
  // An executable fetch script of the given shell body.
  void writeFetchScript(const std::string& body) const {
    const fs::path script = root.write("app/T790_Log_Fetch.bat", "#!/bin/sh\n" + body);
    ::chmod(script.c_str(), 0755);
  }
  // Unpacks the desktop copy; true when the password opened it.
  bool unpack(const std::string& password, const fs::path& into) const {
    CZipHelper zip;
    return zip.Unzip((desktop / "Troubleshooting.zip").string(), into.string(), password);
  }

  testsupport::TempDir root;
  fs::path app = root.path() / "app";
  fs::path drive = root.path() / "c";
  fs::path desktop = root.path() / "home/Desktop";
  testsupport::ProgramFolderScope scope{app};
  testsupport::EnvScope driveC{"TALVIR_DRIVE_C", drive.string()};
  std::vector<std::string> messages;
  testsupport::LogCapture log;

  // Whether a record of the "Menue" logger holds the text.
  bool logged(const std::string& text) const {
    for (const std::string& message : log.messages("Menue"))
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TroubleshootingArchive, CollectsLogsUpToTheFirstGapAndTheStationFiles) {
  write("log.txt", "today");
  write("log.txt.1", "yesterday");
  write("log.txt.3", "older");
  write("Data/CPL_DB/MPUSER.dat", "user coupling");
  write("Data/Init/config.ini", "config");
  write("Combined_PosLog.Log", "positions");
  write("Data/Init/other.ini", "not collected");
  // The script and an old T790 archive are there, but without the T790 up neither is used.
  writeFetchScript("touch \"$2/ran\"\n");
  write("T790.zip", "old");
  write("RAPI4_Client.log", "old");

  const std::string text = CollectTroubleshootingData(sources());

  EXPECT_NE(text.find("Troubleshooting.zip"), std::string::npos);
  EXPECT_NE(text.find(desktop.string()), std::string::npos);
  EXPECT_NE(text.find((app / "Troubleshooting.zip").string()), std::string::npos);
  EXPECT_TRUE(fs::exists(app / "Troubleshooting.zip"));
  EXPECT_FALSE(fs::exists(app / "TroubleshootData"));
  EXPECT_FALSE(fs::exists(drive / "T790_logs/ran"));
  EXPECT_EQ(testsupport::readFile(app / "T790.zip"), "old");

  const fs::path out = root.path() / "out";
  messages.clear();
  EXPECT_FALSE(unpack("wrong", root.path() / "refused"));
  EXPECT_FALSE(unpack("", root.path() / "refused"));
  EXPECT_FALSE(messages.empty());
  ASSERT_TRUE(unpack("Qwerty", out));
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), out).string());
  const std::set<std::string> expected = {"TroubleshootData/log.txt", "TroubleshootData/log.txt.1",
                                          "TroubleshootData/MPUSER.dat", "TroubleshootData/Config.ini",
                                          "TroubleshootData/Combined_PosLog.Log"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(testsupport::readFile(out / "TroubleshootData/log.txt.1"), "yesterday");
}

TEST_F(TroubleshootingArchive, WithTheT790UpTheFetchScriptsLogsAndTheClientLogAreAdded) {
  write("log.txt", "today");
  write("RAPI4_Client.log", "rapi");
  // The script writes its arguments into the log folder it was given.
  writeFetchScript("printf '%s|' \"$@\" > \"$2/args.txt\"\n");
  // A stale collection folder and stale T790 logs are replaced.
  write("TroubleshootData/stale.txt", "old");
  root.write("c/T790_logs/stale.log", "old");
  TroubleshootingSources s = sources();
  s.t790Initialized = true;
  s.t790QuotedAddress = "\"10.0.0.7\"";

  CollectTroubleshootingData(s);

  const std::string logFolder = (drive / "T790_logs").string();
  EXPECT_EQ(testsupport::readFile(drive / "T790_logs/args.txt"), "10.0.0.7|" + logFolder + "|");
  // The password is never written to the log.
  EXPECT_TRUE(logged("T790_Log_Fetch.bat"));
  EXPECT_FALSE(logged("Qwerty"));
  EXPECT_FALSE(logged("not protected"));
  EXPECT_FALSE(fs::exists(drive / "T790_logs/stale.log"));
  ASSERT_TRUE(fs::exists(app / "T790.zip"));
  const fs::path out = root.path() / "out";
  ASSERT_TRUE(unpack("Qwerty", out));
  EXPECT_EQ(testsupport::readFile(out / "TroubleshootData/T790_Logs/RAPI4_Client.log"), "rapi");
  EXPECT_FALSE(fs::exists(out / "TroubleshootData/stale.txt"));
  // The T790 archive holds the script's logs and needs no password.
  CZipHelper zip;
  ASSERT_TRUE(zip.Unzip((out / "TroubleshootData/T790.zip").string(), (root.path() / "t790").string(), ""));
  EXPECT_EQ(testsupport::readFile(root.path() / "t790/T790_logs/args.txt"), "10.0.0.7|" + logFolder + "|");
}

TEST_F(TroubleshootingArchive, AFetchScriptThatHangsIsStoppedAndTheArchiveStillMade) {
  write("log.txt", "today");
  writeFetchScript("echo started > \"$2/started\"\nexec sleep 30\n");
  TroubleshootingSources s = sources();
  s.t790Initialized = true;
  s.t790QuotedAddress = "\"10.0.0.7\"";
  s.fetchLimitMs = 200;
  CollectTroubleshootingData(s);
  EXPECT_TRUE(fs::exists(drive / "T790_logs/started"));
  ASSERT_TRUE(unpack("Qwerty", root.path() / "out"));
  EXPECT_TRUE(fs::exists(root.path() / "out/TroubleshootData/T790.zip"));
}

TEST_F(TroubleshootingArchive, ASecondCollectionReplacesTheDesktopCopy) {
  write("log.txt", "first");
  CollectTroubleshootingData(sources(""));
  write("log.txt", "second");
  CollectTroubleshootingData(sources(""));
  // Without a password the archive opens without one, and the log says so.
  EXPECT_TRUE(logged("no archive password is set"));
  ASSERT_TRUE(unpack("", root.path() / "out"));
  EXPECT_EQ(testsupport::readFile(root.path() / "out/TroubleshootData/log.txt"), "second");
}

TEST_F(TroubleshootingArchive, NothingToCollectMakesNoArchiveAndKeepsNoStaleOne) {
  write("log.txt", "first");
  CollectTroubleshootingData(sources());
  ASSERT_TRUE(fs::exists(app / "Troubleshooting.zip"));
  fs::remove(app / "log.txt");
  messages.clear();
  const std::string text = CollectTroubleshootingData(sources());
  // The archive helper says why; the collection still ends with its box text.
  EXPECT_EQ(messages, std::vector<std::string>{"No file(s) found     "});
  EXPECT_FALSE(fs::exists(app / "Troubleshooting.zip"));
  EXPECT_FALSE(fs::exists(app / "TroubleshootData"));
  EXPECT_NE(text.find("Troubleshooting.zip"), std::string::npos);
}

TEST_F(TroubleshootingArchive, TheDesktopAndThePasswordComeFromTheUsersSettings) {
  {
    testsupport::EnvScope xdg{"XDG_DESKTOP_DIR", std::nullopt};
    testsupport::EnvScope home{"HOME", (root.path() / "home").string()};
    EXPECT_EQ(TroubleshootingDesktopFolder(), (root.path() / "home/Desktop").string());
  }
  testsupport::EnvScope xdg{"XDG_DESKTOP_DIR", "/srv/desk"};
  EXPECT_EQ(TroubleshootingDesktopFolder(), "/srv/desk");

  testsupport::EnvScope registry{"TALVIR_REGISTRY_FILE", (root.path() / "registry").string()};
  EXPECT_EQ(TroubleshootingArchivePassword(), "");
  ASSERT_TRUE(platform::appWriteProfileString("Support", "ArchivePassword", "Zylinx"));
  EXPECT_EQ(TroubleshootingArchivePassword(), "Zylinx");
}

}  // namespace
}  // namespace troubleshoottest
