// Synchronisation between a temporary program folder and a temporary shared folder, with the
// files' last-write times set by the test.
#include "FolderSync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FtpAccountStore.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/tempfiles.h"
#include "settingsfiles.h"
#include "tests/support/ftpclient.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class FolderSyncTest : public ::testing::Test {
 protected:
  FolderSyncTest() : scope_(program_.path()) {
    callbacks.error = [this](const std::string& text) { errors.push_back(text); };
    callbacks.announce = [this](const std::string& name) {
      announced.push_back(name);
      if (cancelAfter > 0 && static_cast<int>(announced.size()) >= cancelAfter) cancel = true;
    };
    callbacks.cancelled = [this] { return cancel; };
  }
  // A file with a last-write time of base + minutes.
  void file(const testsupport::TempDir& root, const std::string& relative, const std::string& content, int minutes) {
    const fs::path path = root.write(relative, content);
    fs::last_write_time(path, base_ + std::chrono::minutes(minutes));
  }
  fs::file_time_type timeOf(const fs::path& path) { return fs::last_write_time(path); }
  std::string share() const { return share_.path().string(); }
  std::string at(const testsupport::TempDir& root, const std::string& relative) {
    const fs::path path = root.path() / relative;
    return fs::exists(path) ? testsupport::readFile(path) : "<none>";
  }

  testsupport::TempDir program_, share_;
  testsupport::ProgramFolderScope scope_;
  const fs::file_time_type base_ = fs::file_time_type::clock::now() - std::chrono::hours(24);
  SyncCallbacks callbacks;
  std::vector<std::string> errors, announced;
  bool cancel = false;
  int cancelAfter = 0;
};

TEST_F(FolderSyncTest, ReadingChangesOnlyTakesNewerFilesBacksUpTopLevelOnesAndSkipsDbFiles) {
  file(program_, "Data/Scripts/a.rbt", "old a", 0);
  file(program_, "Data/Scripts/b.rbt", "local b", 10);
  file(program_, "Data/Scripts/sub/c.rbt", "old c", 0);
  file(share_, "Data/Scripts/a.rbt", "new a", 5);
  file(share_, "Data/Scripts/b.rbt", "older b", 5);
  file(share_, "Data/Scripts/sub/c.rbt", "new c", 5);
  file(share_, "Data/Scripts/Thumbs.db", "cache", 5);
  file(share_, "Data/Limits/n.lim", "new limit", 5);
  FolderSync sync(callbacks);
  EXPECT_TRUE(sync.ReadSet(share(), "", true));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(at(program_, "Data/Scripts/a.rbt"), "new a");
  EXPECT_EQ(at(program_, "Data/Scripts/b.rbt"), "local b");
  EXPECT_EQ(at(program_, "Data/Scripts/sub/c.rbt"), "new c");
  EXPECT_EQ(at(program_, "Data/Scripts/Thumbs.db"), "<none>");
  EXPECT_EQ(at(program_, "Data/Limits/n.lim"), "new limit");
  // The copy keeps the time it had on the share.
  EXPECT_EQ(timeOf(program_.path() / "Data/Scripts/a.rbt"), base_ + std::chrono::minutes(5));
  // Only files directly in a folder of the set are backed up.
  EXPECT_EQ(at(program_, "Data-Backup/Data/Scripts/a.rbt"), "old a");
  EXPECT_EQ(at(program_, "Data-Backup/Data/Scripts/sub/c.rbt"), "<none>");

  // Overwrite all: the older one too.
  FolderSync all(callbacks);
  EXPECT_TRUE(all.ReadSet(share(), "", false));
  EXPECT_EQ(at(program_, "Data/Scripts/b.rbt"), "older b");
  EXPECT_EQ(at(program_, "Data-Backup/Data/Scripts/b.rbt"), "local b");
  // Nothing newer left: a second read copies nothing.
  FolderSync again(callbacks);
  EXPECT_FALSE(again.ReadSet(share(), "", true));
}

TEST_F(FolderSyncTest, AReadTakesOnlyTheWriteSetFromTheShare) {
  file(share_, "products/evil.so", "plug-in", 5);
  file(share_, "Utils/wa_PRT.rbs", "print program", 5);
  file(share_, "Talvir3", "program", 5);
  file(share_, "Data/Init/config.ini", "their config", 5);
  file(share_, "Data/Init/MobileSettings.ini", "mobile", 5);
  file(share_, "Data/Init/extra.ini", "listed", 5);
  file(program_, "Data/Init/mobilesettings.ini", "ours", 0);
  const std::string program = platform::programFolderText();
  FolderSync sync(callbacks);
  EXPECT_TRUE(sync.ReadSet(share(), program + "Data/Init/extra.ini;" + program + "Utils/wa_PRT.rbs", true));
  EXPECT_EQ(at(program_, "products/evil.so"), "<none>");
  EXPECT_EQ(at(program_, "Utils/wa_PRT.rbs"), "<none>");
  EXPECT_EQ(at(program_, "Talvir3"), "<none>");
  EXPECT_EQ(at(program_, "Data/Init/config.ini"), "<none>");
  // The set's names match the station's files whatever their letter case.
  EXPECT_EQ(at(program_, "Data/Init/mobilesettings.ini"), "mobile");
  EXPECT_EQ(at(program_, "Data/Init/extra.ini"), "listed");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderSyncTest, TheWriteSetGoesInItsOrderAndIgnoresEntriesOutsideTheProgramFolder) {
  file(program_, "Data/Scripts/s.rbt", "s", 0);
  file(program_, "Data/Limits/l.lim", "l", 0);
  file(program_, "Data/CPL_DB/Pictures/p.jpg", "p", 0);
  file(program_, "Data/Channels/c.tcf", "c", 0);
  for (const char* name :
       {"Data/Init/mobilesettings.ini", "Data/Init/carrier.ini", "Data/CPL_DB/TAC6USER.DAT", "Data/CPL_DB/MPUSER.DAT",
        "Data/CPL_DB/MPCUSER.DAT", "Data/Init/phones.ini", "Data/Init/phonesall.ini", "Utils/own.txt"})
    file(program_, name, name, 0);
  testsupport::TempDir elsewhere;
  file(elsewhere, "stranger.txt", "x", 0);
  const std::string program = platform::programFolderText();
  FolderSync sync(callbacks);
  sync.WriteSet(share(), (elsewhere.path() / "stranger.txt").string() + ";;" + program + "Utils/own.txt;" +
                             ".\\Data\\..\\..\\stranger.txt");
  EXPECT_EQ(announced, (std::vector<std::string>{"s.rbt", "l.lim", "p.jpg", "c.tcf", "MobileSettings.ini",
                                                 "Carrier.ini", "TAC6USER.DAT", "MPUSER.DAT", "MPCUSER.DAT",
                                                 "phones.ini", "phonesAll.ini", "own.txt"}));
  EXPECT_EQ(at(share_, "Utils/own.txt"), "Utils/own.txt");
  EXPECT_EQ(at(share_, "Data/CPL_DB/Pictures/p.jpg"), "p");
  EXPECT_FALSE(fs::exists(share_.path().parent_path() / "stranger.txt"));
  EXPECT_TRUE(errors.empty()) << errors.front();

  // Nothing changed since: a second write copies nothing.
  announced.clear();
  FolderSync again(callbacks);
  again.WriteSet(share(), "");
  EXPECT_TRUE(announced.empty());
}

TEST_F(FolderSyncTest, CancellingStopsBeforeTheNextEntryAndTheNextStep) {
  file(program_, "Data/Scripts/1.rbt", "1", 0);
  file(program_, "Data/Scripts/2.rbt", "2", 0);
  file(program_, "Data/Limits/l.lim", "l", 0);
  file(program_, "Data/Init/phones.ini", "p", 0);
  cancelAfter = 1;
  FolderSync sync(callbacks);
  sync.WriteSet(share(), "");
  EXPECT_EQ(announced, std::vector<std::string>{"1.rbt"});
  EXPECT_EQ(at(share_, "Data/Scripts/2.rbt"), "<none>");
  EXPECT_EQ(at(share_, "Data/Init/phones.ini"), "<none>");
}

TEST_F(FolderSyncTest, MissingFoldersAndFilesAreReportedAndNothingIsCreated) {
  const std::string missing = (share_.path() / "gone").string();
  FolderSync sync(callbacks);
  EXPECT_FALSE(sync.ReadSet(missing, "", true));
  EXPECT_FALSE(sync.SynchronizeFolder(missing, "\\Data\\Scripts", program_.path().string(), true, true));
  EXPECT_FALSE(sync.SynchronizeFileList(program_.path().string(), "\\Data\\Init\\", "none.ini", share(), false));
  file(program_, "Data/Init/phones.ini", "p", 0);
  EXPECT_FALSE(sync.SynchronizeFileList(program_.path().string(), "\\Data\\Init\\", "phones.ini", missing, false));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Synchronisation path \"" + missing + "\" not found");
  EXPECT_EQ(errors[1], "Synchronisation path \"" + missing + "/Data/Scripts\" not found");
  EXPECT_EQ(errors[2], "Synchronisation file \"" + (program_.path() / "Data/Init/none.ini").string() + "\" not found");
  EXPECT_EQ(errors[3], "Synchronisation path \"" + missing + "\" not found");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(program_.path() / "Data/Scripts"));
}

TEST_F(FolderSyncTest, ASingleFileIsCopiedOnlyWhenTheShareHasNoneOrAnOlderOne) {
  file(program_, "Data/Init/phones.ini", "new", 10);
  file(share_, "Data/Init/phones.ini", "newer on the share", 20);
  FolderSync sync(callbacks);
  EXPECT_TRUE(sync.SynchronizeFileList(program_.path().string(), "\\Data\\Init\\", "phones.ini", share(), false));
  EXPECT_EQ(at(share_, "Data/Init/phones.ini"), "newer on the share");
  EXPECT_TRUE(announced.empty());
  file(program_, "Data/Scripts/deep/er/x.rbt", "x", 0);
  EXPECT_TRUE(sync.SynchronizeFileList(program_.path().string(), "\\Data\\Scripts\\deep\\er", "x.rbt", share(), false));
  EXPECT_EQ(at(share_, "Data/Scripts/deep/er/x.rbt"), "x");
  EXPECT_TRUE(errors.empty());
}

// The temporary files in a folder, by their names.
std::vector<std::string> temporariesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (platform::isTemporaryName(entry.path().filename().string())) found.push_back(entry.path().string());
  return found;
}

// Scripts of names as long as a folder takes (the script editor saves them) are written to the
// share and read back, with the backup of the one they replace, keeping their last-write times.
TEST_F(FolderSyncTest, ScriptsOfNamesUpToTheLongestAFolderTakesAreSynchronised) {
  const std::vector<std::string> names = {std::string(246, 'L') + ".rbt", std::string(251, 'M') + ".rbt"};
  for (const std::string& name : names) file(program_, "Data/Scripts/" + name, "ours " + name.substr(0, 1), 0);
  FolderSync write(callbacks);
  EXPECT_TRUE(write.SynchronizeFolder(program_.path().string(), "\\Data\\Scripts", share(), false, true));
  for (const std::string& name : names) {
    EXPECT_EQ(at(share_, "Data/Scripts/" + name), "ours " + name.substr(0, 1)) << name.size();
    EXPECT_EQ(timeOf(share_.path() / "Data/Scripts" / name), base_);
    file(share_, "Data/Scripts/" + name, "theirs " + name.substr(0, 1), 5);
  }
  FolderSync read(callbacks);
  EXPECT_TRUE(read.ReadSet(share(), "", true));
  for (const std::string& name : names) {
    EXPECT_EQ(at(program_, "Data/Scripts/" + name), "theirs " + name.substr(0, 1)) << name.size();
    EXPECT_EQ(at(program_, "Data-Backup/Data/Scripts/" + name), "ours " + name.substr(0, 1)) << name.size();
    EXPECT_EQ(timeOf(program_.path() / "Data/Scripts" / name), base_ + std::chrono::minutes(5));
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(temporariesIn(program_.path()), std::vector<std::string>{});
  EXPECT_EQ(temporariesIn(share_.path()), std::vector<std::string>{});
}

// Two write stations copy their version of one script into the share at the same time, again and
// again: each copy goes through a temporary file of its own, so every copy succeeds and the share
// always holds one whole version.
TEST_F(FolderSyncTest, TwoStationsCopyingOneFileAtOnceNeverShareATemporaryFile) {
  constexpr size_t kSize = 1 << 20;
  constexpr int kCopies = 40;
  testsupport::TempDir first, second;
  first.write("Data/Scripts/shared.rbt", std::string(kSize, 'a'));
  second.write("Data/Scripts/shared.rbt", std::string(kSize, 'b'));
  const auto station = [&](const testsupport::TempDir& folder, std::vector<std::string>& failures) {
    SyncCallbacks own;
    own.error = [&](const std::string& text) { failures.push_back(text); };
    FolderSync sync(own);
    for (int i = 0; i < kCopies; ++i)
      sync.SynchronizeFolder(folder.path().string(), "\\Data\\Scripts", share(), false, false);
  };
  std::vector<std::string> firstFailures, secondFailures;
  std::thread a(station, std::cref(first), std::ref(firstFailures));
  std::thread b(station, std::cref(second), std::ref(secondFailures));
  a.join();
  b.join();
  EXPECT_EQ(firstFailures, std::vector<std::string>{});
  EXPECT_EQ(secondFailures, std::vector<std::string>{});
  const std::string stored = at(share_, "Data/Scripts/shared.rbt");
  EXPECT_TRUE(stored == std::string(kSize, 'a') || stored == std::string(kSize, 'b'))
      << "a mixed or cut copy of " << stored.size() << " bytes";
  EXPECT_EQ(temporariesIn(share_.path()), std::vector<std::string>{});
}

// A temporary file another station is writing into the share is no file of the set: a read
// leaves it where it is.
TEST_F(FolderSyncTest, AReadLeavesTheTemporaryFileOfAnotherStationsCopy) {
  const std::string script = (share_.path() / "Data/Scripts/a.rbt").string();
  const std::string atWork = fs::path(platform::temporaryNameOn("0123456789ab", script, 4711, 0)).filename();
  file(share_, "Data/Scripts/" + atWork, "half a", 5);
  file(share_, "Data/Scripts/b.rbt", "b", 5);
  FolderSync sync(callbacks);
  EXPECT_TRUE(sync.ReadSet(share(), "", true));
  EXPECT_EQ(at(program_, "Data/Scripts/b.rbt"), "b");
  EXPECT_EQ(at(program_, "Data/Scripts/" + atWork), "<none>");
  EXPECT_EQ(at(share_, "Data/Scripts/" + atWork), "half a");
  EXPECT_EQ(announced, std::vector<std::string>{"b.rbt"});
}

TEST_F(FolderSyncTest, TheStoredFileListIsReadWhole) {
  program_.write("Data/Init/updatesetting.ini", "");
  std::string list;
  while (list.size() < 5000)
    list += platform::programFolderText() + "Data/Scripts/x" + std::to_string(list.size()) + ".rbt;";
  ASSERT_TRUE(WriteUpdateSetting(updatesetting::kSyncSingleFileList, list));
  EXPECT_EQ(FolderSync::StoredFileList(), list);
}

TEST(FtpAccountStore, FindsTheUserInAnyLetterCaseAndGivesACopy) {
  CFtpAccountStore store;
  CUser account;
  account.m_strName = "qvz";
  account.m_strPassword = "Pw";
  account.m_strHomeDirectory = "/share";
  store.SetAccount(account);
  CUser found;
  EXPECT_TRUE(store.FindUser("QvZ", found));
  EXPECT_EQ(found.m_strPassword, "Pw");
  EXPECT_EQ(found.m_strHomeDirectory, "/share");
  EXPECT_FALSE(store.FindUser("qv", found));
  store.SetHomeDirectory("/other");
  EXPECT_TRUE(store.FindUser("qvz", found));
  EXPECT_EQ(found.m_strHomeDirectory, "/other");
}

// The station's server: the account from updatesetting.ini (default "qvz"/"qvz"), its home the
// synchronisation path.
TEST(StationFtpServer, ServesTheSyncFolderToTheSettingsAccount) {
  testsupport::TempDir program, share;
  testsupport::ProgramFolderScope scope(program.path());
  share.write("Data/Scripts/a.rbt", "script");
  auto store = CFtpAccountStore::FromSettings(share.path().string());
  StationFtpServer server(*store);
  ASSERT_TRUE(server.Start(0, 2));
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/Data/Scripts/a.rbt";
  auto get = testsupport::runCurl({"-sS", "--user", "QVZ:qvz", url});
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "script");

  // A busy port cannot be taken.
  StationFtpServer second(*store);
  EXPECT_FALSE(second.Start(server.Port(), 2));
  server.Stop();

  // An empty password in the settings lets nobody in.
  program.write("Data/Init/updatesetting.ini", "");
  ASSERT_TRUE(WriteUpdateSetting(updatesetting::kFtpPassword, ""));
  auto empty = CFtpAccountStore::FromSettings(share.path().string());
  StationFtpServer locked(*empty);
  ASSERT_TRUE(locked.Start(0, 2));
  testsupport::FtpControl control(static_cast<uint16_t>(locked.Port()));
  EXPECT_EQ(control.login("qvz", "").substr(0, 3), "530");
  EXPECT_EQ(control.login("qvz", "qvz").substr(0, 3), "530");
}

}  // namespace
