// Phone-configuration packages and the T635 coupling-database update as a technician reaches them
// through the main window (offscreen; dialogs answered by the modal watcher, boxes and pickers by
// the recording service).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "ZipHelper.h"
#include "basicinterpreter.h"
#include "common/uihooks.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/stationbusy.h"
#include "httpfileserver.h"
#include "packages/packagelink.h"
#include "packages/pcfdialogs.h"
#include "packages/synclink.h"
#include "platform/download/updateagent.h"
#include "scrambler.h"
#include "tests/main/engine/engine_fakes.h"
#include "tests/main/ui/frame/menubar.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/envscope.h"
#include "tests/support/freeport.h"
#include "tests/support/heldremoval.h"
#include "tests/support/watchdog.h"
#include "update/updatelink.h"

using uitest::Station;

namespace pcfwindow {

namespace fs = std::filesystem;

class FakeLimitPage : public QWidget, public LimitEditorPageLink {
 public:
  explicit FakeLimitPage(QWidget* parent) : QWidget(parent) {}
  void LoadLimitFiles() override { ++loads; }
  int loads = 0;
};

class FakeModelEditorPage : public QWidget, public ModelEditorPageLink {
 public:
  explicit FakeModelEditorPage(QWidget* parent) : QWidget(parent) {}
  void ResetSelection() override { calls.push_back("reset"); }
  void ResetAndReload() override { calls.push_back("reload"); }
  void LoadCarrierSettings() override { calls.push_back("carriers"); }
  void LoadChannelSettings() override { calls.push_back("channels"); }
  std::vector<std::string> calls;
};

void scrambled(Station& station, const std::string& relative, const std::string& plain) {
  station.write(relative, descrambleTextLines(plain, kDefaultDataFileKey));
}
std::string plainOf(Station& station, const std::string& relative) {
  return descrambleTextLines(station.read(relative), kDefaultDataFileKey);
}

bool undoOffered(CMenueDlg& window) {
  return window.packageMenu()->actions().contains(window.commandAction(CommandId::UndoScriptPackageImport));
}

QListWidget* list(QWidget* dialog, int id) { return dialog->findChild<QListWidget*>(QString::number(id)); }
QLineEdit* edit(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }

// Acts on the next modal dialog of a control id, leaving other modal dialogs alone; fails the test
// when none comes within the modal driver's wait.
void onModalWithId(int id, std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(qApp);
  auto deadline = std::make_shared<QDeadlineTimer>(runtest::kModalWait.count());
  QObject::connect(timer, &QTimer::timeout, [timer, id, action, deadline] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == QString::number(id)) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (deadline->hasExpired()) {
      ADD_FAILURE() << "Dialog " << id << " did not open";
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(1);
}

// A station whose OWN group links a script with its own limit and channel files.
void ownGroup(Station& station) {
  scrambled(station, "Data/Init/phonesall.ini", "[OWN]\n(ALPHA)\nPIC=A.JPG\nTST=.\\OWN\\X.RBT\nTECH=GSM\n");
  scrambled(station, "Data/Init/phones.ini", "[OWN]\n(ALPHA)\nPIC=A.JPG\nTST=.\\OWN\\X.RBT\nTECH=GSM\n");
  station.write("Data/Scripts/OWN/X.RBT", "LIMIT,OWN.LIM\r\nTEST_CHANNEL,OWN.TCF\r\n");
  station.write("Data/Limits/OWN.LIM", "own limits");
  station.write("Data/Channels/OWN.TCF", "own channels");
  station.write("Data/CPL_DB/Pictures/A.JPG", "picture");
}

TEST(PackageWindow, ExportImportAndUndoFromTheScriptPackageMenu) {
  Station station;
  ownGroup(station);
  uitest::FakeConfigurationPage* configuration = nullptr;
  FakeLimitPage* limits = nullptr;
  FakeModelEditorPage* editor = nullptr;
  station.usePage(tabpage::kConfiguration, configuration);
  station.usePage(tabpage::kLimitEditor, limits);
  station.usePage(tabpage::kModelEditor, editor);
  FrameParts parts = station.parts();
  parts.packages = std::make_unique<StationPackages>();
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();
  const fs::path package = station.folder() / "own.pcf";

  uitest::whenModal([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Export Phone Configuration"));
    ASSERT_EQ(list(d, CExportDialog::kGroups)->count(), 1);
    list(d, CExportDialog::kGroups)->item(0)->setCheckState(Qt::Checked);
    edit(d, CExportDialog::kPath)->setText(QString::fromStdString(package.string()));
    runtest::press(d, win::IDOK);
  });
  window->OnCommand(CommandId::ExportScriptPackage);
  ASSERT_TRUE(fs::exists(package));
  EXPECT_FALSE(fs::exists(station.folder() / "Export"));
  EXPECT_FALSE(undoOffered(*window));

  // The station changes; the import asks about OWN, adds its subgroup and offers the groups.
  scrambled(station, "Data/Init/phonesall.ini", "[OWN]\n(BETA)\nTST=.\\B.RBT\n");
  station.write("Data/Scripts/OWN/X.RBT", "changed");
  fs::remove(station.folder() / "Data/Limits/OWN.LIM");
  // No page the import reads again has been shown yet: the import is the first to reach them and
  // makes them.
  EXPECT_EQ(configuration, nullptr);
  EXPECT_EQ(limits, nullptr);
  EXPECT_EQ(editor, nullptr);
  QString question;
  uitest::whenModal([&](QWidget* d) {
    EXPECT_FALSE(runtest::button(d, win::IDOK)->isEnabled());
    edit(d, CImport::kPath)->clear();
    QTest::keyClicks(edit(d, CImport::kPath), QString::fromStdString(package.string()));
    EXPECT_TRUE(runtest::button(d, win::IDOK)->isEnabled());
    uitest::whenModal([&](QWidget* groupQuestion) {
      question = groupQuestion->findChild<QLabel*>("2176")->text();
      uitest::whenModal([](QWidget* activation) {
        EXPECT_EQ(activation->windowTitle(), QStringLiteral("Activate Displayed Phone Configuration"));
        runtest::press(activation, win::IDCANCEL);
      });
      runtest::press(groupQuestion, 1026);  // Add New
    });
    runtest::press(d, win::IDOK);
  });
  window->OnCommand(CommandId::ImportScriptPackage);
  EXPECT_EQ(question, QStringLiteral("The Group \"OWN\" exists already.\nYou have the following options:"));
  EXPECT_EQ(plainOf(station, "Data/Init/phonesall.ini"),
            "[OWN]\n(BETA)\nTST=.\\B.RBT\n(ALPHA)\nPIC=A.JPG\nTST=.\\OWN\\X.RBT\nTECH=GSM\n");
  EXPECT_EQ(station.read("Data/Scripts/OWN/X.RBT"), "LIMIT,OWN.LIM\r\nTEST_CHANNEL,OWN.TCF\r\n");
  EXPECT_EQ(station.read("Data/Limits/OWN.LIM"), "own limits");
  EXPECT_EQ(station.updateSetting("Import", "ImportFilePath"), package.string());
  EXPECT_TRUE(undoOffered(*window));
  EXPECT_EQ(window->packageMenu()->actions().back(), window->commandAction(CommandId::UndoScriptPackageImport));
  ASSERT_NE(configuration, nullptr);
  ASSERT_FALSE(configuration->channelFileLoads.empty());
  EXPECT_TRUE(configuration->channelFileLoads.back());
  ASSERT_NE(limits, nullptr);
  EXPECT_GT(limits->loads, 0);
  EXPECT_EQ(window->progressWindow(), nullptr);
  // The Model Editor reads its files anew: carriers and channel setups, then everything.
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"carriers", "channels", "carriers", "channels", "reload"}));
  editor->calls.clear();

  // Undo gives back the station from before the import and takes its item off the menu.
  window->OnCommand(CommandId::UndoScriptPackageImport);
  EXPECT_FALSE(undoOffered(*window));
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"carriers", "channels", "reload"}));
  EXPECT_EQ(plainOf(station, "Data/Init/phonesall.ini"), "[OWN]\n(BETA)\nTST=.\\B.RBT\n");
  EXPECT_EQ(station.read("Data/Scripts/OWN/X.RBT"), "changed");
  EXPECT_FALSE(fs::exists(station.folder() / "Data/Limits/OWN.LIM"));

  // Cancel at the group question restores the station and offers no Undo.
  uitest::whenModal([&](QWidget* d) {
    EXPECT_EQ(edit(d, CImport::kPath)->text(), QString::fromStdString(package.string()));
    QTest::keyClicks(edit(d, CImport::kPath), QStringLiteral(" "));  // typing enables Import
    edit(d, CImport::kPath)->setText(QString::fromStdString(package.string()));
    uitest::whenModal([](QWidget* groupQuestion) { runtest::press(groupQuestion, win::IDCANCEL); });
    runtest::press(d, win::IDOK);
  });
  window->OnCommand(CommandId::ImportScriptPackage);
  EXPECT_FALSE(undoOffered(*window));
  EXPECT_EQ(plainOf(station, "Data/Init/phonesall.ini"), "[OWN]\n(BETA)\nTST=.\\B.RBT\n");
  EXPECT_EQ(station.read("Data/Scripts/OWN/X.RBT"), "changed");
  EXPECT_TRUE(station.boxes.boxes.empty());
}

// A package that holds a file outside a phone configuration, imported through the menu while every
// removal of its unpacked tree and the import's work folders is held as a file system holds a large
// one: the window is pumped through each, the refusal names the entry, and nothing of the package
// or the work folders is left.
TEST(PackageWindow, ARefusedPackagesTreesAreRemovedWithTheWindowPumped) {
  Station station;
  uitest::UiHooksScope hooks;
  ownGroup(station);
  station.write("pack/Data/Scripts/OWN/X.RBT", "from the package");
  station.write("pack/Data/evil.txt", "not a phone configuration's");
  const fs::path package = station.folder() / "evil.pcf";
  CZipHelper zip;
  ASSERT_TRUE(zip.CompressFolder((station.folder() / "pack/Data").string() + "/", package.string(), ""));
  FrameParts parts = station.parts();
  parts.packages = std::make_unique<StationPackages>();
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();

  uitest::whenModal([&](QWidget* d) {
    edit(d, CImport::kPath)->clear();
    QTest::keyClicks(edit(d, CImport::kPath), QString::fromStdString(package.string()));
    runtest::press(d, win::IDOK);
  });
  QTimer pumps;
  pumps.setInterval(0);
  QObject::connect(&pumps, &QTimer::timeout, [] { removalhold::pumped(); });
  std::vector<std::string> held, unpumped;
  {
    removalhold::Scope hold;
    pumps.start();
    window->OnCommand(CommandId::ImportScriptPackage);
    pumps.stop();
    held = hold.held();
    unpumped = hold.unpumped();
  }

  std::vector<std::string> names;
  for (const std::string& path : held) names.push_back(fs::path(path).filename().string());
  EXPECT_NE(std::find_if(names.begin(), names.end(),
                         [](const std::string& n) { return n.rfind(".Import.unpack-", 0) == 0; }),
            names.end())
      << "the unpacked tree was not removed as a large one";
  EXPECT_NE(std::find(names.begin(), names.end(), "Import"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Temp.part"), names.end());
  EXPECT_TRUE(unpumped.empty()) << "a removal held the window: " << (unpumped.empty() ? "" : unpumped[0]);
  ASSERT_FALSE(station.boxes.boxes.empty());
  EXPECT_NE(station.boxes.boxes.back().text.toStdString().find("\"Data/evil.txt\", which is not part of a phone configuration"),
            std::string::npos)
      << station.boxes.boxes.back().text.toStdString();
  EXPECT_EQ(station.read("Data/Scripts/OWN/X.RBT"), "LIMIT,OWN.LIM\r\nTEST_CHANNEL,OWN.TCF\r\n");
  for (const auto& entry : fs::directory_iterator(station.folder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "Import" && name != "Temp.part" && name.find(".unpack-") == std::string::npos) << name;
  }
  EXPECT_FALSE(undoOffered(*window));
}

TEST(PackageDialogs, ImportEnablesOnPcfAndRefusesAMissingFile) {
  Station station;
  station.setUpdateSetting("Import", "ImportFilePath", "/stored/last.pcf");
  struct Case {
    const char* typed;
    bool enabled;
  };
  for (const Case& c : {Case{".pcf", false}, Case{"a.pcf", true}, Case{"/x/y.PCF", false}, Case{"/x/.pcfs", true}}) {
    CImport dialog;
    uitest::whenModal([&](QWidget* d) {
      EXPECT_EQ(edit(d, CImport::kPath)->text(), QStringLiteral("/stored/last.pcf"));
      edit(d, CImport::kPath)->clear();
      QTest::keyClicks(edit(d, CImport::kPath), QString::fromLatin1(c.typed));
      EXPECT_EQ(runtest::button(d, win::IDOK)->isEnabled(), c.enabled) << c.typed;
      runtest::press(d, win::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), win::IDCANCEL);
  }
  EXPECT_TRUE(station.boxes.boxes.empty());

  CImport missing;
  uitest::whenModal([](QWidget* d) {
    edit(d, CImport::kPath)->clear();
    QTest::keyClicks(edit(d, CImport::kPath), QStringLiteral("/nowhere/none.pcf"));
    runtest::press(d, win::IDOK);
  });
  EXPECT_EQ(missing.DoModal(), win::IDCANCEL);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("File /nowhere/none.pcf not found!"));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONSTOP | win::MB_OK);
  EXPECT_EQ(station.updateSetting("Import", "ImportFilePath"), "/stored/last.pcf");

  // "..." takes a chosen package and enables Import.
  station.write("chosen.pcf", "x");
  station.boxes.fileAnswers.push_back(QString::fromStdString((station.folder() / "chosen.pcf").string()));
  CImport browsed;
  uitest::whenModal([](QWidget* d) {
    runtest::press(d, CImport::kBrowse);
    EXPECT_TRUE(runtest::button(d, win::IDOK)->isEnabled());
    runtest::press(d, win::IDOK);
  });
  EXPECT_EQ(browsed.DoModal(), win::IDOK);
  EXPECT_EQ(station.updateSetting("Import", "ImportFilePath"), (station.folder() / "chosen.pcf").string());
}

TEST(PackageDialogs, ExportListsTickAsTheRulesSayAndChecksBeforeWriting) {
  Station station;
  ownGroup(station);
  scrambled(station, "Data/Init/phonesall.ini", "[OWN]\n(ALPHA)\nTST=.\\OWN\\X.RBT\n[REM]\n(R)\nINF$=a:b\n");
  station.write("existing.pcf", "old package");
  const QString existing = QString::fromStdString((station.folder() / "existing.pcf").string());
  CExportDialog dialog;
  uitest::whenModal([&](QWidget* d) {
    QListWidget* groups = list(d, CExportDialog::kGroups);
    QListWidget* data = list(d, CExportDialog::kData);
    ASSERT_EQ(groups->count(), 2);
    ASSERT_EQ(data->count(), 8);
    EXPECT_EQ(data->item(7)->text(), QStringLiteral("TETRA System Settings"));
    // One group at most.
    groups->item(0)->setCheckState(Qt::Checked);
    groups->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(groups->item(0)->checkState(), Qt::Unchecked);
    // "(Select All)" ticks every row; clearing one row clears it.
    data->item(0)->setCheckState(Qt::Checked);
    for (int row = 1; row < 8; ++row) EXPECT_EQ(data->item(row)->checkState(), Qt::Checked) << row;
    data->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(data->item(0)->checkState(), Qt::Unchecked);
    data->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(data->item(0)->checkState(), Qt::Checked);

    // No path; then a ":" in the group: the dialog stays open, nothing is written.
    runtest::press(d, win::IDOK);
    edit(d, CExportDialog::kPath)->setText(existing);
    runtest::press(d, win::IDOK);
    EXPECT_TRUE(d->isVisible());
    // An existing package declined at the overwrite question.
    groups->item(0)->setCheckState(Qt::Checked);
    station.boxes.answers.push_back(win::IDNO);
    runtest::press(d, win::IDOK);
    EXPECT_TRUE(d->isVisible());
    runtest::press(d, win::IDOK);  // Yes: written
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  ASSERT_EQ(station.boxes.boxes.size(), 5u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Please enter a name for the phone configuration, before!"));
  EXPECT_EQ(station.boxes.boxes[1].text, existing + QStringLiteral(" already exists.            \nOverwrite?"));
  EXPECT_EQ(station.boxes.boxes[2].text.left(60),
            QStringLiteral("There is an absolute path used for linking a test script fil"));
  EXPECT_EQ(station.boxes.boxes[3].result, win::IDNO);
  EXPECT_EQ(station.boxes.boxes[4].result, win::IDYES);
  testsupport::TempDir unpacked;
  CZipHelper zip;
  ASSERT_TRUE(zip.Unzip(existing.toStdString(), unpacked.path().string() + "/", ""));
  EXPECT_TRUE(fs::exists(unpacked.path() / "Data/Limits/OWN.LIM"));
  EXPECT_TRUE(fs::exists(unpacked.path() / "Data/Init/carrier.new") ==
              fs::exists(station.folder() / "Data/Init/carrier.ini"));

  // Without a ticked group: the information box, the dialog stays.
  CExportDialog none;
  station.boxes.boxes.clear();
  uitest::whenModal([](QWidget* d) {
    runtest::press(d, win::IDOK);
    EXPECT_TRUE(d->isVisible());
    runtest::press(d, win::IDCANCEL);
  });
  EXPECT_EQ(none.DoModal(), win::IDCANCEL);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Please select one group which will be exported, before!"));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONINFORMATION);
}

// The update installs a phone-configuration package served over HTTP: the group question and the
// activation come up over the update dialog, the pages read the station's files again.
TEST(PackageWindow, UpdateInstallsAPhoneConfigurationPackage) {
  Station station;
  ownGroup(station);
  uitest::FakeConfigurationPage* configuration = nullptr;
  station.usePage(tabpage::kConfiguration, configuration);
  scrambled(station, "pack/Data/Init/phonesimport.ini", "[OWN]\n(GAMMA)\nTST=.\\G.RBT\n");
  station.write("pack/Data/Scripts/G.RBT", "gamma");
  fs::create_directories(station.folder() / "server");
  CZipHelper zip;
  ASSERT_TRUE(zip.CompressFolder((station.folder() / "pack/Data").string() + "/",
                                 (station.folder() / "server/phones.pcf").string(), ""));
  const std::string sha = platform::download::sha256OfFile((station.folder() / "server/phones.pcf").string());
  station.write("server/catalogue.ini", "[PCF]\nName=Phones\nVersion=6.00\nFile=phones.pcf\nSHA256=" + sha + "\n");
  sim::HttpFileServer http((station.folder() / "server").string());
  station.setUpdateSetting("UpdateServer", "Server", http.url());
  FrameParts parts = station.parts();
  parts.update = makeUpdateLink();
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();
  EXPECT_EQ(configuration, nullptr);  // not shown yet: the update's reload makes it

  QString finished;
  bool activated = false;
  uitest::whenModal([&](QWidget* update) {
    // The installation's dialogs open over the update dialog, which stays the modal below them.
    onModalWithId(278, [](QWidget* groupQuestion) { runtest::press(groupQuestion, 1026); });  // Add New
    onModalWithId(212, [&](QWidget* activation) {
      activated = activation->windowTitle() == QLatin1String("Activate Displayed Phone Configuration");
      runtest::press(activation, win::IDCANCEL);
    });
    runtest::press(update, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runtest::button(update, 1)->text() == QLatin1String("Finish"); }, 10000));
    auto* progress = update->findChild<QListWidget*>("1276");
    finished = progress->item(progress->count() - 1)->text();
    runtest::press(update, 1);
  });
  window->OnCommand(CommandId::CheckForUpdate);
  EXPECT_EQ(finished, QStringLiteral("Complete"));
  EXPECT_TRUE(activated);
  EXPECT_EQ(plainOf(station, "Data/Init/phonesall.ini"),
            "[OWN]\n(ALPHA)\nPIC=A.JPG\nTST=.\\OWN\\X.RBT\nTECH=GSM\n(GAMMA)\nTST=.\\G.RBT\n");
  EXPECT_EQ(station.read("Data/Scripts/G.RBT"), "gamma");
  ASSERT_NE(configuration, nullptr);
  EXPECT_FALSE(configuration->channelFileLoads.empty());
}

// While on, counts every modal dialog that opens and closes it at once.
class DialogCloser {
 public:
  DialogCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!on || dialog == nullptr) return;
      dialogs.push_back(dialog->objectName().toStdString());
      dialog->done(QDialog::Rejected);
    });
    timer_.start(1);
  }
  bool on = false;
  std::vector<std::string> dialogs;

 private:
  QTimer timer_;
};

// The T635 command of the main window against a fake T630 whose common interface answers the
// device's queries: run flags and the Running tab's events while it talks to the device, the USB
// route or the FTP-information route by the station's FTP server.
class FerrimoWindow : public ::testing::Test {
 protected:
  Station station;
  enginetest::FakeCommon common;
  uitest::FakeProduct t630{"T630", &common};
  uitest::FakeRunningPage* running = nullptr;
  testsupport::EnvScope drive{"TALVIR_DRIVE_E", (station.folder() / "usb").string()};
  std::unique_ptr<CMenueDlg> window;
  std::vector<std::string> duringQuery;

  // A database in the update source, with its catalogue entry (version 2.00).
  void serveDatabase(const std::string& database) {
    station.write("source/Ferrimo_CPL_DB/cpldbs.tar.gz", database);
    station.write(
        "source/catalogue.ini",
        "[FerrimoCPL]\nName=Ferrimo\nVersion=2.00\nFile=Ferrimo_CPL_DB/cpldbs.tar.gz\nSHA256=" +
            platform::download::sha256OfFile((station.folder() / "source/Ferrimo_CPL_DB/cpldbs.tar.gz").string()) +
            "\n");
  }

  void SetUp() override {
    fs::create_directories(station.folder() / "usb/sub");
    station.write("source/Ferrimo_CPL_DB/cpldbs.tar.gz", "db");
    const std::string sha =
        platform::download::sha256OfFile((station.folder() / "source/Ferrimo_CPL_DB/cpldbs.tar.gz").string());
    station.write("source/catalogue.ini",
                  "[FerrimoCPL]\nName=Ferrimo\nVersion=2.00\nFile=Ferrimo_CPL_DB/cpldbs.tar.gz\n"
                  "SHA256=" +
                      sha + "\n");
    station.setUpdateSetting("Section1", "UpdateMethod", "2");
    station.setUpdateSetting("Section1", "UpdatePath", (station.folder() / "source").string() + "\\");
    station.startupProduct = &t630;
    station.usePage(tabpage::kRunning, running);
    common.scpiAnswers = {"0,\"No error\"", "\"1.00\"", "", "0,\"No error\""};
    // While the device is asked for its version, a result the module sends reaches the Running tab.
    common.onCall = [this](const std::string& call) {
      if (call != "COMMON_ScpiAsk|CONFigure:COUPloss:AUTo:VERSion?") return;
      duringQuery.push_back("scriptRunning " + std::to_string(window->run().state.scriptRunning));
      duringQuery.push_back("runState " + std::to_string(g_scriptRunState));
      const QCursor* cursor = QGuiApplication::overrideCursor();
      duringQuery.push_back(cursor && cursor->shape() == Qt::WaitCursor ? "wait cursor" : "no wait cursor");
      common.SENDRESULTEVENT("Version query,,,,,PASS");
    };
    FrameParts parts = station.parts();
    parts.update = makeUpdateLink();
    parts.sync = std::make_unique<StationSync>();
    window = std::make_unique<CMenueDlg>(std::move(parts));
    window->OnInitDialog();
    window->run().state.userBreakRequested = 1;
  }
  void expectIdleAfterwards() {
    EXPECT_EQ(duringQuery, (std::vector<std::string>{"scriptRunning 1", "runState 1", "wait cursor"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(running->rows.size(), 1u);
    EXPECT_EQ(window->run().state.scriptRunning, 0);
    EXPECT_EQ(window->run().state.userBreakRequested, 0);
    EXPECT_EQ(g_scriptRunState, 3);
    const size_t rows = running->rows.size();
    common.SENDRESULTEVENT("After the update,,,,,PASS");  // unhooked: nothing arrives
    EXPECT_EQ(running->rows.size(), rows);
  }
  // The update over the USB route from its command, the database served by http; during is given
  // once the download is held half-way (none: the download is not held). The update goes on to its
  // end once during has returned.
  void updateOverUsb(sim::HttpFileServer& http, const std::function<void()>& during) {
    common.scpiAnswers = {"0,\"No error\"", "\"1.00\"", "", "0,\"No error\""};
    http.holdAfter(during ? 4096 : -1);
    testsupport::Watchdog watchdog(10000, [&http] { http.release(); });
    bool given = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (given || !during || !http.waitHeld(0)) return;
      given = true;
      during();
      http.release();
    });
    probe.start();
    station.boxes.folderAnswers.push_back(QStringLiteral("E:\\sub"));
    uitest::whenModal([](QWidget* decision) { runtest::press(decision, 1); });
    window->OnCommand(CommandId::FerrimoCplUpdate);
    probe.stop();
    EXPECT_FALSE(watchdog.expired());
    EXPECT_EQ(given, static_cast<bool>(during));
    EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("The database has been updated successfully."));
  }
  int downloadBoxes() const {
    return static_cast<int>(std::count_if(station.boxes.boxes.begin(), station.boxes.boxes.end(), [](const auto& box) {
      return box.text == QString::fromLatin1(StationBusy::kDownloadText);
    }));
  }
  std::vector<QString> boxTexts() const {
    std::vector<QString> texts;
    for (const auto& box : station.boxes.boxes) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(FerrimoWindow, UsbRouteCommandsTheDevice) {
  station.boxes.folderAnswers.push_back(QStringLiteral("E:\\sub"));
  uitest::whenModal([](QWidget* decision) { runtest::press(decision, 1); });  // USB
  window->OnCommand(CommandId::FerrimoCplUpdate);
  EXPECT_EQ(common.calls, (std::vector<std::string>{
                              "COMMON_ScpiAsk|SYST:ERR?", "COMMON_ScpiAsk|CONFigure:COUPloss:AUTo:VERSion?",
                              "COMMON_ScpiAsk|SYST:ERR:CODE:ALL?",
                              "COMMON_ScpiCmd|SYSTem:UPDate:USB \"sub/Ferrimo_CPL_DB/cpldbs.tar.gz\"",
                              "COMMON_ScpiCmd|SYSTem:UPDate", "COMMON_ScpiAsk|SYST:ERR?", "disconnectTransport"}));
  ASSERT_FALSE(station.boxes.boxes.empty());
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("The database has been updated successfully."));
  expectIdleAfterwards();
}

TEST_F(FerrimoWindow, FtpRouteFollowsTheStationsFtpServer) {
  station.setUpdateSetting("FtpServer", "Password", "secret");
  station.setUpdateSetting("SyncSettings", "UpdatePath", (station.folder() / "sync").string() + "/");
  fs::create_directories(station.folder() / "sync");
  // The server stopped: the FTP information only, nothing fetched.
  uitest::whenModal([](QWidget* decision) { runtest::press(decision, 1026); });  // FTP
  window->OnCommand(CommandId::FerrimoCplUpdate);
  EXPECT_EQ(station.boxes.boxes.back().text,
            QStringLiteral("Please start the FTP - Server in Extras->Synchronize->Sync Settings... before."));
  EXPECT_FALSE(fs::exists(station.folder() / "sync/cpldbs.tar.gz"));
  expectIdleAfterwards();

  // The server running: the database lands in the synchronisation path and the operator is told
  // the station's account.
  ASSERT_EQ(window->parts().sync->StartFtpServer(testsupport::freeLoopbackPort(), 2), FtpStart::Started);
  common.scpiAnswers = {"0,\"No error\"", "\"1.00\""};
  common.calls.clear();
  duringQuery.clear();
  running->rows.clear();
  uitest::whenModal([](QWidget* decision) { runtest::press(decision, 1026); });
  window->OnCommand(CommandId::FerrimoCplUpdate);
  EXPECT_EQ(station.read("sync/cpldbs.tar.gz"), "db");
  const QString instructions = station.boxes.boxes.back().text;
  EXPECT_TRUE(instructions.startsWith(QStringLiteral("Please start the CPL update on the Ferrimo now:")))
      << instructions.toStdString();
  EXPECT_TRUE(instructions.endsWith(
      QStringLiteral("\nUser:\t\tqvz\nPassword:\tsecret\n\nPress SW Update and select cpldbs.tar.gz")));
  EXPECT_EQ(common.calls.back(), "disconnectTransport");
  EXPECT_EQ(common.calls.size(), 3u);  // two queries, no device command
  expectIdleAfterwards();
  window.reset();  // stops the server
}

// While the database downloads (held half-way by the HTTP server) the main window keeps serving
// its events: a timer of the test finds the progress window with its target's title, has its close
// refused and only then lets the download go on. Without the served events the download would
// stay held until the watchdog let it go.
TEST_F(FerrimoWindow, TheWindowServesItsEventsWhileTheDatabaseDownloads) {
  const std::string database(8192, 'd');
  serveDatabase(database);
  sim::HttpFileServer http((station.folder() / "source").string());
  station.setUpdateSetting("Section1", "UpdateMethod", "0");
  station.setUpdateSetting("UpdateServer", "Server", http.url());
  station.setUpdateSetting("SyncSettings", "UpdatePath", (station.folder() / "sync").string() + "/");
  fs::create_directories(station.folder() / "sync");
  ASSERT_EQ(window->parts().sync->StartFtpServer(testsupport::freeLoopbackPort(), 2), FtpStart::Started);
  uitest::UiHooksScope hooks;

  struct Case {
    const char* name;
    int button;  // of the decision dialog
    std::string title;
    const char* delivered;
  };
  const Case cases[] = {
      {"USB", 1, "T55X Talvir - Downloading and copying database to the flash drive.",
       "usb/sub/Ferrimo_CPL_DB/cpldbs.tar.gz"},
      {"FTP", 1026, "T55X Talvir - Downloading and copying database to the ftp - path.", "sync/cpldbs.tar.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common.scpiAnswers = {"0,\"No error\"", "\"1.00\"", "", "0,\"No error\""};
    common.calls.clear();
    duringQuery.clear();
    running->rows.clear();
    http.holdAfter(4096);  // the catalogue passes, the database stops half-way
    testsupport::Watchdog watchdog(10000, [&http] { http.release(); });
    std::string title, message;
    bool closable = true, refusedClose = false, released = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      CDlgProgress* progress = window->progressWindow();
      if (released || progress == nullptr || !http.waitHeld(0)) return;
      title = progress->windowTitle().toStdString();
      message = progress->GetMessage().toStdString();
      closable = progress->IsClosable() || progress->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      progress->close();
      refusedClose = window->progressWindow() == progress && progress->isVisible();
      released = true;
      http.release();
    });
    probe.start();
    if (c.button == 1) station.boxes.folderAnswers.push_back(QStringLiteral("E:\\sub"));
    uitest::whenModal([&c](QWidget* decision) { runtest::press(decision, c.button); });
    window->OnCommand(CommandId::FerrimoCplUpdate);
    probe.stop();
    EXPECT_FALSE(watchdog.expired());
    EXPECT_TRUE(released);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ("T55X Talvir - " + message, c.title);  // the whole text, which a title bar cuts
    EXPECT_FALSE(closable);
    EXPECT_TRUE(refusedClose);
    EXPECT_EQ(window->progressWindow(), nullptr);
    EXPECT_EQ(station.read(c.delivered), database);
    expectIdleAfterwards();
  }
  window.reset();  // stops the FTP server
}

// While the database downloads (held half-way by the HTTP server) the window serves its events, but
// choosing the update again, "Run Test Script" and closing the window start nothing: no second update
// talks to the device, no run makes a module registry, the window stays open; the update and the
// close say why. The update then goes on to its end, and each works again.
TEST_F(FerrimoWindow, NothingElseStartsWhileTheDatabaseDownloads) {
  serveDatabase(std::string(8192, 'd'));
  sim::HttpFileServer http((station.folder() / "source").string());
  station.setUpdateSetting("Section1", "UpdateMethod", "0");
  station.setUpdateSetting("UpdateServer", "Server", http.url());
  uitest::UiHooksScope hooks;
  ASSERT_NE(mainRunPanel, nullptr);
  ASSERT_TRUE(mainRunPanel->runButton()->isEnabled());
  auto versionQueries = [this] {
    return std::count(common.calls.begin(), common.calls.end(), "COMMON_ScpiAsk|CONFigure:COUPloss:AUTo:VERSion?");
  };
  // The update over the USB route, with during given once the download is held.
  auto update = [&](const std::function<void()>& during) { updateOverUsb(http, during); };
  // A dialog that a command given during the download opens is counted and closed at once.
  DialogCloser closer;

  struct Case {
    const char* name;
    std::function<void()> give;
    bool told;  // a box says why nothing starts
  };
  const Case cases[] = {
      {"update again", [&] { window->OnCommand(CommandId::FerrimoCplUpdate); }, true},
      {"run", [&] { QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton); }, false},
      {"close", [&] { window->close(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common.calls.clear();
    const auto boxesBefore = downloadBoxes();
    const int registries = station.registriesMade;
    update([&] {
      closer.on = true;
      c.give();
      closer.on = false;
    });
    EXPECT_EQ(closer.dialogs, std::vector<std::string>{});
    EXPECT_EQ(versionQueries(), 1);
    EXPECT_EQ(station.registriesMade, registries + 1);  // the update's own
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(downloadBoxes() - boxesBefore, c.told ? 1 : 0);
  }

  // After the update each starts again.
  common.calls.clear();
  update({});
  EXPECT_EQ(versionQueries(), 1);
  const int beforeRun = station.registriesMade;
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  EXPECT_EQ(station.registriesMade, beforeRun + 1);
  window->close();
  EXPECT_FALSE(window->isVisible());
  window.reset();
}

// The synchronisations and the window's timers during the download (held half-way by the HTTP
// server): a read or a write from the Synchronize menu or by its command, the periodic
// synchronisation and the periodic update check. None takes the download's progress window away:
// it stays shown with its title, which tells why the run panel is greyed, and the close is still
// refused with its box. No synchronisation copies anything while the database downloads: the menu
// items are greyed, the command says why, the timer's synchronisation waits (its indicator shown).
// Once the download has ended, Read Manually reads again.
TEST_F(FerrimoWindow, TheDownloadKeepsItsProgressWindowWhileTheStationSynchronises) {
  serveDatabase(std::string(8192, 'd'));
  sim::HttpFileServer http((station.folder() / "source").string());
  station.setUpdateSetting("Section1", "UpdateMethod", "0");
  station.setUpdateSetting("UpdateServer", "Server", http.url());
  const fs::path share = station.folder() / "share";
  station.write("share/Data/Scripts/NEW.RBT", "new script");
  station.setUpdateSetting("SyncSettings", "UpdatePath", share.string());
  uitest::UiHooksScope hooks;
  auto shareFiles = [&share] {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(share))
      if (entry.is_regular_file()) ++files;
    return files;
  };
  auto closeMenus = [] {
    for (int menus = 0; menus < 4 && QApplication::activePopupWidget() != nullptr; ++menus)
      QApplication::activePopupWidget()->close();
  };
  // A dialog that something given during the download opens is counted and closed at once.
  DialogCloser closer;
  QWidget* waiting = window->findChild<QWidget*>(QString::number(CMenueDlg::kSyncWaitingButton));
  ASSERT_NE(waiting, nullptr);

  struct Case {
    const char* name;
    std::function<void()> give;
    int told;    // boxes that say the download is under way
    bool waits;  // the synchronisation's waiting indicator shows
  };
  auto menu = [this](const char* item) {
    return [this, item] {
      EXPECT_TRUE(uitest::chooseFromMenuBar(
          *window, {QStringLiteral("&Extras"), QStringLiteral("&Synchronize"), QLatin1String(item)}));
    };
  };
  const Case cases[] = {
      {"read changes from the menu", menu("Read Manually (changes only)"), 0, false},
      {"read all from the menu", menu("Read Manually (overwrite all)"), 0, false},
      {"read changes by its command", [this] { window->OnCommand(CommandId::SyncReadChanges); }, 1, false},
      {"write by its command", [this] { window->OnCommand(CommandId::SyncWrite); }, 1, false},
      {"periodic synchronisation", [this] { window->OnTimer(CMenueDlg::kSyncTimer); }, 0, true},
      {"periodic update check", [this] { window->OnTimer(CMenueDlg::kUpdateCheckTimer); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waiting->hide();
    bool greyed = false, stillShown = false, closeRefused = false;
    int told = -1, toldOnClose = -1;
    QString title;
    updateOverUsb(http, [&] {
      CDlgProgress* progress = window->progressWindow();
      ASSERT_NE(progress, nullptr);
      title = progress->windowTitle();
      greyed = !window->commandAction(CommandId::SyncReadChanges)->isEnabled() &&
               !window->commandAction(CommandId::SyncReadAll)->isEnabled();
      const int before = downloadBoxes();
      closer.on = true;
      c.give();
      closeMenus();
      closer.on = false;
      told = downloadBoxes() - before;
      stillShown = window->progressWindow() == progress && progress->isVisible() && progress->windowTitle() == title;
      window->close();
      closeRefused = window->isVisible() && window->progressWindow() == progress && progress->isVisible();
      toldOnClose = downloadBoxes() - before - told;
    });
    EXPECT_EQ(title, QStringLiteral("T55X Talvir - Downloading and copying database to the flash drive."));
    EXPECT_TRUE(greyed);
    EXPECT_EQ(told, c.told);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(toldOnClose, 1);
    EXPECT_EQ(waiting->isVisible(), c.waits);
    EXPECT_EQ(closer.dialogs, std::vector<std::string>{});
    EXPECT_EQ(window->progressWindow(), nullptr);
    EXPECT_FALSE(fs::exists(station.folder() / "Data/Scripts/NEW.RBT"));
    EXPECT_EQ(shareFiles(), 1);
  }

  // After the download the menu's read copies the shared script.
  ASSERT_TRUE(window->commandAction(CommandId::SyncReadChanges)->isEnabled());
  EXPECT_TRUE(uitest::chooseFromMenuBar(*window, {QStringLiteral("&Extras"), QStringLiteral("&Synchronize"),
                                                  QStringLiteral("Read Manually (changes only)")}));
  closeMenus();
  EXPECT_EQ(station.read("Data/Scripts/NEW.RBT"), "new script");
  EXPECT_EQ(window->progressWindow(), nullptr);
}

TEST_F(FerrimoWindow, AnInstrumentErrorEndsTheCommandWithItsBox) {
  common.onCall = [this](const std::string& call) {
    if (call != "COMMON_ScpiAsk|CONFigure:COUPloss:AUTo:VERSion?") return;
    auto* e = new TransportException;
    e->code = 10001;
    e->text = "link lost";
    throw e;
  };
  window->OnCommand(CommandId::FerrimoCplUpdate);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_EQ(station.boxes.boxes[0].text.toStdString(), GetEngineErrorText(10001));
  EXPECT_EQ(common.calls.back(), "disconnectTransport");
  EXPECT_EQ(window->run().state.scriptRunning, 0);
  EXPECT_EQ(g_scriptRunState, 3);
  EXPECT_EQ(window->run().currentCommon, nullptr);
  common.SENDRESULTEVENT("After the error,,,,,PASS");
  EXPECT_TRUE(running->rows.empty());
}

}  // namespace pcfwindow
