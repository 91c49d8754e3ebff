// The software update's model: check, list, download and installation against the FTP server, the
// HTTP file server and a folder source, and the T635 coupling-database update over a fake module.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "SoftwareUpdate.h"
#include "UpdateVersions.h"
#include "ZipHelper.h"
#include "engine_fakes.h"
#include "httpfileserver.h"
#include "platform/ftp/ftpserver.h"
#include "platform/profile/profile.h"
#include "platform/profile/tempfiles.h"
#include "platform/waits/waits.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"
#include "tests/support/watchdog.h"

namespace updtest {

namespace fs = std::filesystem;

// The update's boxes and dialogs and the main window's progress window and cursor, answered from
// flags and recorded.
struct ScriptedUi : UpdateUi, CplUpdateWindow {
  std::vector<std::string> boxes, lines, notes, opened;
  bool acceptLicence = true, answerYes = true;
  int route = 1;
  std::string folder;
  int activations = 0;
  std::string caption;

  void messageBox(const std::string& text, UpdateBox) override {
    boxes.push_back(text);
    windowLog.push_back(text);
  }
  bool question(const std::string& text) override {
    boxes.push_back(text);
    windowLog.push_back(text);
    return answerYes;
  }
  bool licence(const std::string& title, const std::string&) override {
    boxes.push_back("licence:" + title);
    return acceptLicence;
  }
  void note(const platform::download::AdditionalNote& n, bool) override { notes.push_back(n.titel); }
  void openDocument(const std::string& path) override { opened.push_back(path); }
  void activateGroups() override { ++activations; }
  GroupAnswer groupAnswer = GroupAnswer::Cancel;
  int imports = 0;
  GroupAnswer phoneGroupExists(const std::string& text) override {
    boxes.push_back(text);
    return groupAnswer;
  }
  void phoneConfigurationImported() override { ++imports; }
  int decision(const std::string&, const std::string&, const std::string&) override { return route; }
  std::string chooseFolder(const std::string&) override { return folder; }
  void progressLine(const std::string& line) override { lines.push_back(line); }
  void currentFile(const std::string&) override {}
  void fileBar(int, int) override {}
  void overallBar(int, int) override {}
  void windowCaption(const std::string& text) override { caption = text; }
  int installStarts = 0;
  void installing() override { ++installStarts; }
  // The boxes and the progress window in their order.
  std::vector<std::string> windowLog;
  std::vector<int> positions;
  std::function<void()> onPosition;
  void openProgressWindow(const std::string& text) override { windowLog.push_back("progress: " + text); }
  void progressWindowPosition(int position) override {
    positions.push_back(position);
    if (onPosition) onPosition();
  }
  void closeProgressWindow() override { windowLog.push_back("progress closed"); }
  std::function<void()> onCursor;
  void waitCursor(bool on) override {
    windowLog.push_back(on ? "wait cursor" : "cursor restored");
    if (onCursor) onCursor();
  }
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program folder with Data\Init and a source folder for the catalogue and the packages.
struct Station {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path() / "prog"};
  std::string catalogueText;
  Station() {
    fs::create_directories(program() / "Data/Init");
    fs::create_directories(program() / "Data/CPL_DB");
    fs::create_directories(source());
  }
  fs::path program() const { return dir.path() / "prog"; }
  fs::path source() const { return dir.path() / "source"; }
  std::string programText() const { return program().string() + "/"; }
  void setting(const UpdateSettingKey& key, const std::string& value) { WriteUpdateSetting(key, value); }
  // A package of the catalogue; sha empty: the file's own checksum.
  void package(const std::string& group, const std::string& version, const std::string& file,
               const std::string& content, const std::string& extra = "", const std::string& sha = "") {
    const fs::path path = dir.write("source/" + file, content);
    catalogueText += "[" + group + "]\nName=" + group + " package\nVersion=" + version + "\nFile=" + file +
                     "\nSHA256=" + (sha.empty() ? platform::download::sha256OfFile(path.string()) : sha) + "\n" + extra;
    dir.write("source/catalogue.ini", catalogueText);
  }
  // A zip with one entry ("Data/..."), packed with a password.
  std::string zip(const std::string& entry, const std::string& content, const std::string& password) {
    const fs::path folder = dir.path() / "pack" / entry.substr(0, entry.find('/'));
    fs::remove_all(dir.path() / "pack");
    dir.write("pack/" + entry, content);
    const fs::path archive = dir.path() / "packed.zip";
    CZipHelper helper;
    EXPECT_TRUE(helper.CompressFolder(folder.string() + "/", archive.string(), password));
    return readFile(archive);
  }
  std::string recorded(const std::string& group, const char* section = versiondat::kInstalled) {
    return ReadRecordedVersion(section, group, programText() + "Version.dat");
  }
};

TEST(UpdateVersions, TablesOfPeriodsNamesAndProxyPassword) {
  struct Case {
    int cycle, ms;
  };
  for (const Case& c : {Case{0, 43200000}, Case{1, 86400000}, Case{-1, 43200000}, Case{5, 43200000}})
    EXPECT_EQ(UpdateCheckPeriodMs(c.cycle), c.ms) << c.cycle;

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope program{dir.path()};  // the failed open writes its note there
  // XML: attribute values unescaped, names in document order, text outside attributes ignored.
  const fs::path xml =
      dir.write("fetchagent.xml",
                "<?xml version=\"1.0\"?>\n<fetchagent><a Name=\"INFO\"/><b Name= \"R&amp;D &lt;&quot;x&apos;&gt;\"/>"
                "<c Name='Name=\"CPL\"'>Name=\"Text\"</c></fetchagent>");
  EXPECT_EQ(ReadFetchAgentFile(xml.string()), (std::vector<std::string>{"INFO", "R&D <\"x'>", "Name=\"CPL\""}));
  // Not XML: the text rule.
  const fs::path text = dir.write("other.xml", "<a Name=\"INFO\"/> Name=\"FerrimoCPL\" <unclosed");
  EXPECT_EQ(ReadFetchAgentFile(text.string()), (std::vector<std::string>{"INFO", "FerrimoCPL"}));
  EXPECT_TRUE(ReadFetchAgentFile((dir.path() / "none.xml").string()).empty());

  const std::string stored = ProtectProxyPassword("s3cret pass");
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(UnprotectProxyPassword(stored), "s3cret pass");
  EXPECT_EQ(UnprotectProxyPassword("plainOld"), "plainOld");
}

// Method 0 against the FTP server: the package is listed, installed with the archive password and
// recorded; a tampered package fails without extraction or record.
class UpdateOverFtp : public ::testing::Test {
 protected:
  Station station;
  platform::ftp::Server server{[this](const std::string& user, platform::ftp::Account& account) {
                                 if (user != "upd") return false;
                                 account.name = user;
                                 account.password = "pw";
                                 account.home = station.source().string();
                                 return true;
                               },
                               [](platform::ftp::LogLevel, const std::string&) {}};
  ScriptedUi ui;
  void SetUp() override {
    platform::ftp::Options options;
    options.port = 0;
    options.bindAddress = "127.0.0.1";
    ASSERT_EQ(server.start(options), platform::ftp::StartResult::Started);
    station.dir.write("prog/InhouseFTP.txt", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/\r\nupd\r\npw\r\n");
  }
  void TearDown() override { server.stop(); }
};

TEST_F(UpdateOverFtp, ListsInstallsRecordsAndFinishDeletesUpdate) {
  station.package("INFO", "1.00", "info.txt", "news");
  station.package("FerrimoCPL", "9.99", "Ferrimo_CPL_DB/cpldbs.tar.gz", "db");
  station.package("CPL", "7.92", "cpl.zip", station.zip("Data/CPL_DB/new.dat", "factors", "morvanq"));
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(rows, info)) << (ui.boxes.empty() ? "" : ui.boxes.back());
  ASSERT_EQ(rows.size(), 1u);  // neither INFO nor FerrimoCPL is a row with method 0
  EXPECT_EQ(rows[0].group, "CPL");
  EXPECT_TRUE(info.hasInfo);
  EXPECT_TRUE(info.infoNewer);

  EXPECT_EQ(update.DownloadSelected(rows), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(readFile(station.program() / "Data/CPL_DB/new.dat"), "factors");
  EXPECT_EQ(station.recorded("CPL"), "7.92");
  EXPECT_EQ(ui.lines, (std::vector<std::string>{"Downloading...   CPL package", "Complete",
                                                "Installing...   CPL package", "Complete"}));
  update.DeleteUpdateFolder();
  EXPECT_FALSE(fs::exists(station.program() / "Update"));

  // Installed: the next listing offers nothing.
  SoftwareUpdate again(ui, station.programText());
  EXPECT_FALSE(again.BuildList(rows, info));
  EXPECT_EQ(ui.boxes.back(), updatetext::kNoUpdates);
}

TEST_F(UpdateOverFtp, TamperedPackageFailsWithoutExtractionOrRecord) {
  station.package("CPL", "7.92", "cpl.zip", station.zip("Data/CPL_DB/new.dat", "factors", "morvanq"), "",
                  std::string(64, 'a'));
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(rows, info));
  EXPECT_EQ(update.DownloadSelected(rows), SoftwareUpdate::Outcome::Failed);
  EXPECT_EQ(ui.lines.back(), "Failed");
  EXPECT_FALSE(fs::exists(station.program() / "Data/CPL_DB/new.dat"));
  EXPECT_FALSE(fs::exists(station.program() / "Update/cpl.zip"));
  EXPECT_EQ(station.recorded("CPL"), "0.00");
}

TEST_F(UpdateOverFtp, CheckFindsTheNewerPackageAndStopsAtAnError) {
  station.package("CPL", "7.92", "cpl.zip", "x");
  SoftwareUpdate update(ui, station.programText());
  std::vector<int> positions;
  const auto result = update.CheckForUpdates([&](int p) { positions.push_back(p); });
  EXPECT_TRUE(result.updateFound);
  EXPECT_EQ(positions, std::vector<int>{100});

  station.dir.write("prog/InhouseFTP.txt", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/\nupd\nwrong\n");
  SoftwareUpdate refused(ui, station.programText());
  const auto failed = refused.CheckForUpdates();
  EXPECT_FALSE(failed.agentReady);
  EXPECT_EQ(ui.boxes.back().rfind("fetchagent:                  \n", 0), 0u);
}

// The check at start-up and the periodic one with a proxy port that is no port number: a box names
// the setting and the check ends; nothing is asked of the server.
TEST_F(UpdateOverFtp, AProxyPortThatIsNoNumberIsNamedAndTheCheckEnds) {
  station.package("CPL", "7.92", "cpl.zip", "x");
  station.setting(updatesetting::kUseProxy, "1");
  station.setting(updatesetting::kProxyUrl, "http://127.0.0.1");
  for (const char* port : {"abc", "99999999999999999999", "70000"}) {
    SCOPED_TRACE(port);
    station.setting(updatesetting::kProxyPort, port);
    ui.boxes.clear();
    SoftwareUpdate update(ui, station.programText());
    SoftwareUpdate::CheckResult result;
    ASSERT_NO_THROW(result = update.CheckForUpdates());
    EXPECT_FALSE(result.agentReady);
    EXPECT_FALSE(result.updateFound);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].find("The proxy port \"" + std::string(port) + "\" (Proxy_Port of the update settings)"),
              std::string::npos)
        << ui.boxes[0];
  }
}

// Group names with XML's special characters and "Name=" go through fetchagent.xml unchanged: every
// group is listed under its own name and a later group's newer package is still found.
TEST_F(UpdateOverFtp, GroupNamesWithMarkupCharactersSurviveTheNamesFile) {
  const std::string lab = "R&D <\"lab's\">";
  station.package(lab, "7.00", "lab.gz", "lab");
  station.package("Name=CPL", "1.00", "namecpl.gz", "n");
  station.package("CPL", "7.92", "cpl.gz", "c");
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(rows, info)) << (ui.boxes.empty() ? "" : ui.boxes.back());
  std::vector<std::string> groups;
  for (const UpdateRow& row : rows) groups.push_back(row.group);
  EXPECT_EQ(groups, (std::vector<std::string>{lab, "Name=CPL", "CPL"}));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();

  // The lab package is installed: the check passes it and finds the newer CPL behind it.
  ASSERT_TRUE(WriteRecordedVersion(versiondat::kInstalled, lab, "7.00", station.programText() + "Version.dat"));
  EXPECT_EQ(station.recorded(lab), "7.00");
  SoftwareUpdate check(ui, station.programText());
  EXPECT_TRUE(check.CheckForUpdates().updateFound);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();
}

TEST_F(UpdateOverFtp, AnOversizedCatalogueIsRefusedWithItsReason) {
  station.package("CPL", "7.92", "cpl.gz", "c");
  station.dir.write("source/catalogue.ini", station.catalogueText + ";" + std::string(1024 * 1024, '-') + "\n");
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  EXPECT_FALSE(update.BuildList(rows, info));
  EXPECT_TRUE(rows.empty());
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back(),
            "fetchagent:                  \nThe update catalogue catalogue.ini is larger than 1048576 bytes");
}

TEST(UpdateOverHttp, CancelMidDownloadLeavesNoPartFile) {
  Station station;
  station.package("CPL", "7.92", "cpl.zip", std::string(400000, 'q'));
  sim::HttpFileServer http(station.source().string());
  station.setting({"UpdateServer", "Server", "", 200}, http.url());
  ScriptedUi ui;
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(rows, info));
  http.holdAfter(500);
  auto worker = std::async(std::launch::async, [&] { return update.DownloadSelected(rows); });
  ASSERT_TRUE(http.waitHeld(10000));
  update.Cancel();
  EXPECT_EQ(worker.get(), SoftwareUpdate::Outcome::Canceled);
  http.release();
  for (const auto& e : fs::recursive_directory_iterator(station.program()))
    EXPECT_FALSE(platform::isTemporaryName(e.path().filename().string())) << e.path();
  EXPECT_EQ(station.recorded("CPL"), "0.00");
}

// A phone-configuration package fetched over HTTP goes through the import: a declined group question
// restores the station and records nothing; Overwrite All merges, records and offers the groups.
TEST(UpdateOverHttp, PhoneConfigurationPackageIsImportedWithItsQuestion) {
  Station station;
  station.dir.write("prog/Data/Init/phonesall.ini",
                    descrambleTextLines("[OWN]\n(OLD)\nTST=.\\OLD.RBT\n", kDefaultDataFileKey));
  station.dir.write("prog/Data/Scripts/OLD.RBT", "old");
  station.dir.write("pack/Data/Init/phonesimport.ini",
                    descrambleTextLines("[OWN]\n(NEW)\nTST=.\\NEW.RBT\n", kDefaultDataFileKey));
  station.dir.write("pack/Data/Scripts/NEW.RBT", "new script");
  CZipHelper zip;
  ASSERT_TRUE(zip.CompressFolder((station.dir.path() / "pack/Data").string() + "/",
                                 (station.dir.path() / "phones.pcf").string(), ""));
  station.package("PCF", "6.00", "phones.pcf", readFile(station.dir.path() / "phones.pcf"));
  sim::HttpFileServer http(station.source().string());
  station.setting({"UpdateServer", "Server", "", 200}, http.url());
  auto install = [&](ScriptedUi& ui) {
    SoftwareUpdate update(ui, station.programText());
    std::vector<UpdateRow> rows;
    SoftwareUpdate::CheckResult info;
    EXPECT_TRUE(update.BuildList(rows, info));
    return update.DownloadSelected(rows);
  };
  const std::string question = "The Group \"OWN\" exists already.\nYou have the following options:";

  ScriptedUi declining;
  EXPECT_EQ(install(declining), SoftwareUpdate::Outcome::Installed);
  EXPECT_NE(std::find(declining.boxes.begin(), declining.boxes.end(), question), declining.boxes.end());
  EXPECT_EQ(declining.lines.back(), "Canceled");
  EXPECT_EQ(station.recorded("PCF"), "0.00");
  EXPECT_FALSE(fs::exists(station.program() / "Data/Scripts/NEW.RBT"));
  EXPECT_EQ(descrambleTextLines(readFile(station.program() / "Data/Init/phonesall.ini"), kDefaultDataFileKey),
            "[OWN]\n(OLD)\nTST=.\\OLD.RBT\n");
  EXPECT_EQ(declining.imports, 0);

  ScriptedUi overwriting;
  overwriting.groupAnswer = GroupAnswer::OverwriteAll;
  EXPECT_EQ(install(overwriting), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(overwriting.lines.back(), "Complete");
  EXPECT_EQ(station.recorded("PCF"), "6.00");
  EXPECT_EQ(readFile(station.program() / "Data/Scripts/NEW.RBT"), "new script");
  EXPECT_EQ(descrambleTextLines(readFile(station.program() / "Data/Init/phonesall.ini"), kDefaultDataFileKey),
            "[OWN]\n(NEW)\nTST=.\\NEW.RBT\n");
  EXPECT_EQ(overwriting.imports, 1);
  EXPECT_EQ(overwriting.activations, 1);
}

// Install kinds from a folder source (method 2).
class UpdateKinds : public ::testing::Test {
 protected:
  Station station;
  ScriptedUi ui;
  void SetUp() override {
    station.setting(updatesetting::kUpdateMethod, "2");
    station.setting(updatesetting::kUpdatePath, station.source().string() + "\\");
  }
  SoftwareUpdate::Outcome install(std::vector<UpdateRow>& rows) {
    SoftwareUpdate update(ui, station.programText());
    SoftwareUpdate::CheckResult info;
    if (!update.BuildList(rows, info)) return SoftwareUpdate::Outcome::Failed;
    return update.DownloadSelected(rows);
  }
};

TEST_F(UpdateKinds, ArchivesExecutablesAndRecordsByKind) {
  station.package("ZIPEXE", "2.00", "pack.zip.exe", station.zip("Data/Init/z.ini", "z", "morvanq"));
  station.package("GZ", "3.00", "data.gz", "gz-bytes");
  station.package("BAD", "4.00", "bad.exe", "#!/bin/sh\nexit 1\n");
  station.package("GOOD", "5.00", "good.exe", "#!/bin/sh\nexit 0\n");
  station.package("PCF", "6.00", "phones.pcf", "pcf");
  fs::permissions(station.source() / "bad.exe", fs::perms::owner_exec, fs::perm_options::add);
  fs::permissions(station.source() / "good.exe", fs::perms::owner_exec, fs::perm_options::add);
  std::vector<UpdateRow> rows;
  EXPECT_EQ(install(rows), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(readFile(station.program() / "Data/Init/z.ini"), "z");
  EXPECT_EQ(station.recorded("ZIPEXE"), "2.00");
  EXPECT_EQ(station.recorded("GZ"), "3.00");
  EXPECT_EQ(station.recorded("BAD"), "0.00");
  EXPECT_EQ(station.recorded("GOOD"), "5.00");
  EXPECT_EQ(station.recorded("PCF"), "0.00");  // not an archive: nothing imported
  EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "Canceled"), ui.lines.end());
  EXPECT_EQ(ui.imports, 0);
  EXPECT_EQ(ui.installStarts, 1);  // the dialog's buttons are disabled once, for all packages
  EXPECT_EQ(ui.caption, "Installation complete");
}

TEST_F(UpdateKinds, DeclinedLicenceSkipsThePackage) {
  station.package("CPL", "1.00", "cpl.gz", "x", "Licence.Title=Terms\nLicence.Text=Agree?\n");
  station.package("DOC", "1.00", "doc.gz", "y");
  ui.acceptLicence = false;
  std::vector<UpdateRow> rows;
  EXPECT_EQ(install(rows), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(ui.boxes.front(), "licence:Terms");
  EXPECT_FALSE(rows[0].ticked);
  EXPECT_FALSE(fs::exists(station.program() / "Update/cpl.gz"));
  EXPECT_EQ(station.recorded("CPL"), "0.00");
  EXPECT_EQ(station.recorded("DOC"), "1.00");
}

TEST_F(UpdateKinds, UserFilesAndUserArchivesStayBelowData) {
  station.dir.write("source/User/MPUSER.DAT", "[REMARKS]\n");
  station.dir.write("source/User/evil.zip", station.zip("Utils/evil.txt", "x", ""));
  station.dir.write("source/catalogue.ini", "");
  std::vector<UpdateRow> rows;
  {
    SoftwareUpdate update(ui, station.programText());
    SoftwareUpdate::CheckResult info;
    ASSERT_TRUE(update.BuildList(rows, info));
  }
  ASSERT_EQ(rows.size(), 2u);
  std::sort(rows.begin(), rows.end(), [](const UpdateRow& a, const UpdateRow& b) { return a.name < b.name; });
  EXPECT_EQ(rows[0].name, "MPUSER.DAT");
  EXPECT_EQ(rows[0].group, "User");
  EXPECT_EQ(rows[0].version.find("  "), 10u) << rows[0].version;  // "%m/%d/%Y  %H:%M"
  EXPECT_EQ(rows[1].name, "evil.zip");
  SoftwareUpdate update(ui, station.programText());
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(rows, info));
  EXPECT_EQ(update.DownloadSelected(rows), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(readFile(station.program() / "Data/CPL_DB/MPUSER.DAT"), "[REMARKS]\n");
  EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "Failed"), ui.lines.end());
  EXPECT_FALSE(fs::exists(station.program() / "Utils/evil.txt"));
  EXPECT_EQ(station.recorded("User"), "0.00");
}

TEST_F(UpdateKinds, ApplicationStartsInstallWithTheQuotedPath) {
  const fs::path args = station.dir.path() / "install-args.fifo";
  ASSERT_EQ(::mkfifo(args.c_str(), 0600), 0);
  station.dir.write("prog/Install.exe", "#!/bin/sh\nprintf '%s' \"$1\" > '" + args.string() + "'\n");
  fs::permissions(station.program() / "Install.exe", fs::perms::owner_exec, fs::perm_options::add);
  station.package("Application_T55X", "3.10", "T55X.exe", "program");
  std::vector<UpdateRow> rows;
  EXPECT_EQ(install(rows), SoftwareUpdate::Outcome::InstallerStarted);
  std::ifstream in(args);  // waits for what Install writes
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\"" + rows[0].text + "\"");
  EXPECT_EQ(station.recorded("Application_T55X"), "0.00");

  fs::remove(station.program() / "Install.exe");
  std::vector<UpdateRow> again;
  EXPECT_EQ(install(again), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(ui.boxes.back(), updatetext::kInstallExeMissing);
}

TEST_F(UpdateKinds, NoteShownUntilItsKeyIsOneAndUnreadablePackagesAreNamed) {
  station.package("CPL", "1.00", "cpl.gz", "x");
  station.package("DOC", "1.00", "doc.exe", "#!/bin/sh\nexit 0\n", "Note.Titel=DocNote\nNote.Text=Read me\n");
  fs::permissions(station.source() / "doc.exe", fs::perms::owner_exec, fs::perm_options::add);
  std::vector<UpdateRow> rows;
  EXPECT_EQ(install(rows), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(ui.notes, std::vector<std::string>{"DocNote"});

  platform::writeProfileString("AdditionalNote", "DocNote", "1", UpdateSettingPath());
  platform::writeProfileString("UpdateVersion", "DOC", "0.00", station.programText() + "Version.dat");
  std::vector<UpdateRow> again;
  EXPECT_EQ(install(again), SoftwareUpdate::Outcome::Installed);
  EXPECT_EQ(ui.notes.size(), 1u);

  // A package whose file cannot be read is named, the others are still listed.
  station.package("GONE", "2.00", "gone.zip", "x");
  station.package("MORE", "2.00", "more.gz", "x");
  fs::remove(station.source() / "gone.zip");
  SoftwareUpdate update(ui, station.programText());
  std::vector<UpdateRow> listed;
  SoftwareUpdate::CheckResult info;
  ASSERT_TRUE(update.BuildList(listed, info));
  EXPECT_EQ(ui.boxes.back(), "fetchagent:                  \nProblems with offline GONE path!");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].group, "MORE");
}

TEST(UpdateCopy, ChangesOnlyRecordsCopiedVersions) {
  Station station;
  const fs::path target = station.dir.path() / "carry";
  fs::create_directories(target);
  station.setting(updatesetting::kUpdateMethod, "1");
  station.setting(updatesetting::kChangesOnly, "1");
  station.setting(updatesetting::kUpdatePath, target.string());
  station.package("CPL", "7.92", "cpl.zip", "z");
  station.package("FerrimoCPL", "2.00", "Ferrimo_CPL_DB/cpldbs.tar.gz", "db");
  sim::HttpFileServer http(station.source().string());
  station.setting({"UpdateServer", "Server", "", 200}, http.url());
  ScriptedUi ui;
  std::vector<UpdateRow> rows;
  SoftwareUpdate::CheckResult info;
  SoftwareUpdate update(ui, station.programText());
  ASSERT_TRUE(update.BuildList(rows, info));
  ASSERT_EQ(rows.size(), 2u);  // FerrimoCPL is listed with method 1
  EXPECT_EQ(update.DownloadSelected(rows), SoftwareUpdate::Outcome::Copied);
  EXPECT_TRUE(fs::exists(target / "cpl.zip"));
  EXPECT_EQ(station.recorded("CPL", versiondat::kCopied), "7.92");
  EXPECT_EQ(station.recorded("CPL"), "0.00");
  SoftwareUpdate next(ui, station.programText());
  EXPECT_FALSE(next.BuildList(rows, info));
  EXPECT_EQ(ui.boxes.back(), updatetext::kNoUpdates);
}

// The T635 update against the fake module's common technology.
class FerrimoUpdate : public ::testing::Test {
 protected:
  Station station;
  ScriptedUi ui;
  enginetest::FakeCommon common;
  SoftwareUpdate::FtpServerState ftp;
  testsupport::EnvScope drive{"TALVIR_DRIVE_E", (station.dir.path() / "usb").string()};
  void SetUp() override {
    fs::create_directories(station.dir.path() / "usb/sub");
    station.setting(updatesetting::kUpdateMethod, "2");
    station.setting(updatesetting::kUpdatePath, station.source().string());
    station.package("FerrimoCPL", "2.00", "Ferrimo_CPL_DB/cpldbs.tar.gz", "db");
    ftp.user = "qvz";
    ftp.password = "qvzpw";
  }
  std::unique_ptr<SoftwareUpdate> update;
  std::vector<std::string> run(const std::string& version) {
    common.scpiAnswers = {"0,\"No error\"", "\"" + version + "\"", "", "0,\"No error\""};
    update = std::make_unique<SoftwareUpdate>(ui, station.programText());
    RunFerrimoCplUpdate(&common, *update, ftp, ui, ui);
    return common.calls;
  }
};

TEST_F(FerrimoUpdate, EqualVersionShowsOnlyTheUpToDateBox) {
  std::vector<size_t> callsAtCursor;
  ui.onCursor = [&] { callsAtCursor.push_back(common.calls.size()); };
  const auto calls = run("2.00");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(ui.boxes, std::vector<std::string>{"The coupling factor database of your T635 Ferrimo is up to date."});
  // The wait cursor while the device is asked for its version (the second query), before the box.
  EXPECT_EQ(callsAtCursor, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(ui.windowLog,
            (std::vector<std::string>{"wait cursor", "cursor restored",
                                      "The coupling factor database of your T635 Ferrimo is up to date."}));
}

TEST_F(FerrimoUpdate, UsbRouteCommandsTheDeviceWithThePathBelowTheDrive) {
  ui.folder = "E:\\sub";
  const auto calls = run("1.00");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"COMMON_ScpiAsk|SYST:ERR?", "COMMON_ScpiAsk|CONFigure:COUPloss:AUTo:VERSion?",
                                      "COMMON_ScpiAsk|SYST:ERR:CODE:ALL?",
                                      "COMMON_ScpiCmd|SYSTem:UPDate:USB \"sub/Ferrimo_CPL_DB/cpldbs.tar.gz\"",
                                      "COMMON_ScpiCmd|SYSTem:UPDate", "COMMON_ScpiAsk|SYST:ERR?"}));
  EXPECT_TRUE(fs::exists(station.dir.path() / "usb/sub/Ferrimo_CPL_DB/cpldbs.tar.gz"));
  EXPECT_EQ(ui.boxes.back(), "The database has been updated successfully.");
}

TEST_F(FerrimoUpdate, FtpRouteGivesTheInstructionsAndAFailedDownloadStops) {
  ui.route = 2;
  ftp.running = true;
  station.setting(updatesetting::kSyncUpdatePath, (station.dir.path() / "sync").string() + "\\");
  fs::create_directories(station.dir.path() / "sync");
  EXPECT_EQ(run("1.00").size(), 2u);
  EXPECT_TRUE(fs::exists(station.dir.path() / "sync/cpldbs.tar.gz"));
  EXPECT_FALSE(fs::exists(station.dir.path() / "sync/Ferrimo_CPL_DB"));
  const std::string& box = ui.boxes.back();
  EXPECT_NE(box.find("IP Address:\t" + StationIpv4Address() + "\nUser:\t\tqvz\nPassword:\tqvzpw"), std::string::npos);
  EXPECT_EQ(box.find("127.0.1.1"), std::string::npos);

  // A download that fails (tampered database): nothing after the version query.
  station.catalogueText.clear();
  station.package("FerrimoCPL", "3.00", "Ferrimo_CPL_DB/cpldbs.tar.gz", "db", "", std::string(64, 'b'));
  ui.route = 1;
  ui.folder = "E:\\sub";
  common.calls.clear();
  EXPECT_EQ(run("1.00").size(), 2u);
  EXPECT_EQ(ui.boxes.back().rfind("fetchagent:", 0), 0u);
}

// The database from the update server over HTTP, held part-way until the waiting thread has moved
// the progress window a dozen times: the download runs on the worker while the caller animates.
class FerrimoWorker : public FerrimoUpdate {
 protected:
  std::unique_ptr<sim::HttpFileServer> http;
  double savedScale = platform::waitScale();
  void SetUp() override {
    FerrimoUpdate::SetUp();
    platform::setWaitScale(0.001);  // the 300 ms of the progress counter become 1 ms
    station.setting(updatesetting::kUpdateMethod, "0");
    http = std::make_unique<sim::HttpFileServer>(station.source().string());
    station.setting({"UpdateServer", "Server", "", 200}, http->url());
  }
  void TearDown() override { platform::setWaitScale(savedScale); }
};

TEST_F(FerrimoWorker, TheDownloadRunsOnTheWorkerWhileTheProgressWindowMoves) {
  const std::string usbText = "progress: Downloading and copying database to the flash drive.";
  const std::string ftpText = "progress: Downloading and copying database to the ftp - path.";
  const std::string tampered(64, 'b');
  struct Case {
    const char* name;
    int route;
    std::string sha;                     // empty: the database's own checksum
    bool blockedDrive;                   // the database's name on the drive is taken by a folder
    std::vector<std::string> windowLog;  // from the progress window on
    size_t calls;                        // commands and queries to the device
  };
  const std::vector<Case> cases = {
      {"USB",
       1,
       "",
       false,
       {usbText, "progress closed",
        "Please detach the USB flash drive from the PC \nand connect it to the front USB connector of the T635 "
        "Ferrimo.",
        "The database has been updated successfully."},
       6},
      {"FTP", 2, "", false, {ftpText, "progress closed", "instructions"}, 2},
      {"USB, the download fails",
       1,
       tampered,
       false,
       {usbText, "fetchagent:                  \nThe checksum of Ferrimo_CPL_DB/cpldbs.tar.gz does not match",
        "progress closed"},
       2},
      {"FTP, the download fails",
       2,
       tampered,
       false,
       {ftpText, "fetchagent:                  \nThe checksum of Ferrimo_CPL_DB/cpldbs.tar.gz does not match",
        "progress closed"},
       2},
      {"USB, the copy to the drive fails", 1, "", true, {usbText, "fetchagent", "progress closed"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui = ScriptedUi();
    common.calls.clear();
    ui.route = c.route;
    ui.folder = "E:\\sub";
    ftp.running = true;
    const fs::path sync = station.dir.path() / "sync";
    fs::remove_all(sync);
    fs::create_directories(sync);
    station.setting(updatesetting::kSyncUpdatePath, sync.string() + "\\");
    fs::remove_all(station.dir.path() / "usb/sub");
    fs::create_directories(station.dir.path() / "usb/sub");
    if (c.blockedDrive) station.dir.write("usb/sub/Ferrimo_CPL_DB/cpldbs.tar.gz/kept", "");
    station.catalogueText.clear();
    station.package("FerrimoCPL", "2.00", "Ferrimo_CPL_DB/cpldbs.tar.gz", std::string(8192, 'd'), "", c.sha);
    http->holdAfter(4096);  // the catalogue passes, the database stops half-way
    testsupport::Watchdog watchdog(10000, [this] { http->release(); });
    bool heldWhileWaiting = false;
    std::vector<bool> busy;
    ui.onPosition = [&] {
      if (ui.positions.size() == 1) heldWhileWaiting = http->waitHeld(5000);
      busy.push_back(update->cplBusy.load());
      if (ui.positions.size() == 12) http->release();
    };
    EXPECT_EQ(run("1.00").size(), c.calls);
    EXPECT_FALSE(watchdog.expired());
    EXPECT_TRUE(heldWhileWaiting);
    EXPECT_FALSE(update->cplBusy.load());
    ASSERT_GE(ui.positions.size(), 12u);
    for (size_t i = 0; i < ui.positions.size(); ++i) EXPECT_EQ(ui.positions[i], static_cast<int>(i % 11)) << i;
    // The worker can end between the loop's look at its flag and the tick it makes: only the last
    // tick may see it ended.
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(std::count(busy.begin(), busy.end() - 1, false), 0);
    // The boxes and the progress window from its opening on, the instructions and the agent's
    // message of a failed copy by their start.
    const auto opened = std::find_if(ui.windowLog.begin(), ui.windowLog.end(),
                                     [](const std::string& entry) { return entry.rfind("progress: ", 0) == 0; });
    std::vector<std::string> log(opened, ui.windowLog.end());
    for (std::string& entry : log) {
      if (entry.rfind("Please start the CPL update on the Ferrimo now:", 0) == 0) entry = "instructions";
      if (c.blockedDrive && entry.rfind("fetchagent:                  \nCannot write ", 0) == 0) entry = "fetchagent";
    }
    EXPECT_EQ(log, c.windowLog);
    const bool delivered = c.sha.empty() && !c.blockedDrive;
    EXPECT_EQ(fs::exists(sync / "cpldbs.tar.gz"), delivered && c.route == 2);
    EXPECT_EQ(fs::is_regular_file(station.dir.path() / "usb/sub/Ferrimo_CPL_DB/cpldbs.tar.gz"),
              delivered && c.route == 1);
    if (delivered && c.route == 1) {
      EXPECT_EQ(update->cplDestination, "sub/Ferrimo_CPL_DB/cpldbs.tar.gz");
    }
  }
}

TEST_F(FerrimoUpdate, CopyMethodOnlyHints) {
  station.setting(updatesetting::kUpdateMethod, "1");
  EXPECT_EQ(run("1.00").size(), 2u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].find("\"Online Update and Copy\""), std::string::npos);
}

}  // namespace updtest
