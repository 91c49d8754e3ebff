// The technician's update of the station program through the main window: an "Application_T55X"
// package from the offline folder starts the program folder's installer, the staged "Install.exe",
// which stops the running main program and its older edition, unpacks the package, starts the
// main program again and removes "Update".
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "ZipHelper.h"
#include "frame/commandtable.h"
#include "frame/menuedlg.h"
#include "platform/download/updateagent.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/envscope.h"
#include "tests/tools/stagedprograms.h"

namespace installwin {

namespace fs = std::filesystem;
using namespace stagedprograms;
using testsupport::EnvScope;

constexpr int kLimitMs = 20000;

// A station whose program folder holds the installer and stubs of "Talvir3" and "Talvir2", both
// running, with a "Talvir3" of another folder running beside them; the update comes from the
// offline folder "usbstick".
class InstallStation {
 public:
  InstallStation() {
    copyProgram(fs::path(STAGE_DIR) / "Install.exe", folder() / "Install.exe");
    copyProgram(STUB_PATH, folder() / "Talvir3");
    copyProgram(STUB_PATH, folder() / "Talvir2");
    copyProgram(STUB_PATH, folder() / "elsewhere" / "Talvir3");
    main = processes.start(folder() / "Talvir3");
    older = processes.start(folder() / "Talvir2");
    foreign = processes.start(folder() / "elsewhere" / "Talvir3");
    station.setUpdateSetting("Section1", "UpdateMethod", "2");
    station.setUpdateSetting("Section1", "UpdatePath", (folder() / "usbstick").string() + "\\");
  }
  const fs::path& folder() const { return station.folder(); }

  // Offers the archive as the program package, installs it through the main window and waits for
  // the installer's end.
  void install(const fs::path& archive) {
    const std::string sha = platform::download::sha256OfFile(archive.string());
    station.write("usbstick/catalogue.ini", "[Application_T55X]\nName=Station program\nVersion=7.93\nFile=" +
                                                archive.filename().string() + "\nSHA256=" + sha + "\n");
    auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
    QString row;
    runtest::onModal([&](QWidget* dialog) {
      auto* list = dialog->findChild<QTreeWidget*>("1266");
      if (list && list->topLevelItemCount() > 0)
        row = list->topLevelItem(0)->text(0) + "|" + list->topLevelItem(0)->text(1);
      runtest::press(dialog, 1);
      // Once the installer runs, the update closes its window for it.
      EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isHidden(); }, kLimitMs));
    });
    window->OnCommand(CommandId::CheckForUpdate);
    EXPECT_EQ(row, QStringLiteral("Station program|7.93"));
    const std::vector<pid_t> installers = runningFrom(folder() / "Install.exe");
    for (pid_t pid : installers) EXPECT_TRUE(waitForEnd(pid, kLimitMs)) << "the installer did not end";
  }
  std::string boxes() const { return fs::exists(boxFile) ? testsupport::readFile(boxFile) : std::string("<no box>"); }

  uitest::Station station;
  // The installer's boxes: an unattended run writes them here.
  const fs::path boxFile = folder() / "installer boxes.txt";
  Processes processes{folder()};
  StartReports started{folder()};
  pid_t main = 0, older = 0, foreign = 0;

 private:
  EnvScope platform_{"QT_QPA_PLATFORM", "offscreen"};
  // The copied installer finds its libraries in the staged folder.
  EnvScope libraries_{"LD_LIBRARY_PATH", STAGE_DIR};
  EnvScope boxes_{"TALVIR_INSTALL_BOX_FILE", boxFile.string()};
  // A restarted "Talvir3" reports its start and stays, so the process list shows it.
  EnvScope stay_{"TALVIR_STUB_STAY", "1"};
};

// A password archive of the package folder "pack/Data", as the update's packages are made.
fs::path packageArchive(const InstallStation& s, const std::string& name) {
  const fs::path archive = s.folder() / "usbstick" / name;
  fs::create_directories(archive.parent_path());
  CZipHelper zip;
  EXPECT_TRUE(zip.CompressFolder((s.folder() / "pack/Data").string() + "/", archive.string(), "morvanq"));
  return archive;
}

TEST(InstallWindow, ProgramPackageIsInstalledBetweenStoppingAndRestartingTheMainProgram) {
  InstallStation s;
  s.station.write("pack/Data/Init/new.ini", "[New]\r\nKey=1\r\n");
  s.station.write("Update/old.part", "an earlier download");
  const fs::path archive = packageArchive(s, "App 7.93.zip");
  s.install(archive);
  EXPECT_TRUE(s.processes.ended(s.main));
  EXPECT_TRUE(s.processes.ended(s.older));
  EXPECT_FALSE(s.processes.ended(s.foreign)) << "a main program of another folder was stopped";
  EXPECT_EQ(s.station.read("Data/Init/new.ini"), "[New]\r\nKey=1\r\n");
  EXPECT_EQ(s.started.next(kLimitMs), (s.folder() / "Talvir3").string() + "\n");
  EXPECT_EQ(runningFrom(s.folder() / "Talvir3").size(), 1u);
  EXPECT_FALSE(fs::exists(s.folder() / "Update"));
  EXPECT_EQ(s.boxes(), "<no box>");
}

TEST(InstallWindow, PackageWithAnEntryOutsideTheFolderUnpacksNothing) {
  InstallStation s;
  // Unique, so a faulty unpacking can be told apart from anything else in the parent folder.
  const std::string escaped = "talvir-escape-" + std::to_string(getpid());
  s.station.write("pack/Data/Init/new.ini", "new");
  s.station.write("pack/Data/QQQQQ/" + escaped, "outside");
  const fs::path archive = packageArchive(s, "App 7.93.zip");
  {
    // "Data/QQQQQ/" becomes "Data/../../": the same length, and the names are stored in the clear.
    std::string bytes = testsupport::readFile(archive);
    const std::string from = "Data/QQQQQ/" + escaped, to = "Data/../../" + escaped;
    size_t renamed = 0;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1), ++renamed)
      bytes.replace(at, from.size(), to);
    ASSERT_EQ(renamed, 2u) << "the entry's local and central names";
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  }
  s.install(archive);
  const fs::path outside = s.folder().parent_path() / escaped;
  EXPECT_FALSE(fs::exists(outside));
  if (fs::exists(outside)) fs::remove(outside);
  EXPECT_FALSE(fs::exists(s.folder() / "Data/Init/new.ini"));
  EXPECT_EQ(s.boxes(), "ERROR: Unsafe entry in archive: Data/../../" + escaped + "\n");
  // The main program is started again all the same, and the download folder goes.
  EXPECT_TRUE(s.processes.ended(s.main));
  EXPECT_EQ(s.started.next(kLimitMs), (s.folder() / "Talvir3").string() + "\n");
  EXPECT_FALSE(fs::exists(s.folder() / "Update"));
}

}  // namespace installwin
