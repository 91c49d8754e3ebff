// The synchronisation dialogs, and synchronisation and the FTP server as a technician reaches them
// through the main window's commands (offscreen, boxes and pickers answered by the recording service).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "FolderSync.h"
#include "controls/dragdroplistctrl.h"
#include "frame/menuedlg.h"
#include "frame/runtimewindows.h"
#include "packages/synclink.h"
#include "packages/syncprogress.h"
#include "packages/syncsettings.h"
#include "packages/syncsingle.h"
#include "run/promptdialogs.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/freeport.h"
#include "tests/support/ftpclient.h"

using uitest::Station;

namespace syncdialogs_test {

namespace fs = std::filesystem;

template <class T>
T* child(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString::number(id));
}

// A host that records what the settings dialog asked of the main window.
struct RecordingHost {
  SyncSettingsHost host(bool t630, bool canStart) {
    SyncSettingsHost h;
    h.t630 = t630;
    h.ftpUser = QStringLiteral("qvz");
    h.stationAddress = QStringLiteral("192.168.7.20");
    h.startFtp = [this, canStart] {
      calls.push_back("start");
      running = canStart;
      return canStart;
    };
    h.stopFtp = [this] {
      calls.push_back("stop");
      running = false;
    };
    h.ftpRunning = [this] { return running; };
    h.setSyncPath = [this](const std::string& path) { calls.push_back("path " + path); };
    h.setReadStation = [this](bool read) { calls.push_back(read ? "read station" : "write station"); };
    return h;
  }
  std::vector<std::string> calls;
  bool running = false;
};

// A main window of the station with the real synchronisation link.
std::unique_ptr<CMenueDlg> syncWindow(Station& station) {
  FrameParts parts = station.parts();
  parts.sync = std::make_unique<StationSync>();
  return std::make_unique<CMenueDlg>(std::move(parts));
}

void setFile(const fs::path& path, const std::string& content, int minutesAgo) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

TEST(SyncSettingsDialog, OkWritesTheSixKeysAndTellsTheWindow) {
  Station station;
  station.setUpdateSetting("SyncSettings", "UpdateMethod", "1");
  RecordingHost recorder;
  CSyncSettings dialog(recorder.host(false, true));
  uitest::whenModal([](QWidget* d) {
    EXPECT_TRUE(child<QCheckBox>(d, CSyncSettings::kStartupCheck)->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(d, CSyncSettings::kT630Group)->isVisible());
    EXPECT_FALSE(child<QCheckBox>(d, CSyncSettings::kT630Check)->isVisible());
    child<QCheckBox>(d, CSyncSettings::kStartupCheck)->setChecked(true);
    child<QCheckBox>(d, CSyncSettings::kPeriodicCheck)->setChecked(true);
    child<QComboBox>(d, CSyncSettings::kTimeCycle)->setCurrentIndex(2);
    child<QLineEdit>(d, CSyncSettings::kPath)->setText(QStringLiteral("/mnt/share"));
    runtest::press(d, win::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(station.updateSetting("SyncSettings", "StartupCheck"), "1");
  EXPECT_EQ(station.updateSetting("SyncSettings", "PeriodicCheck"), "1");
  EXPECT_EQ(station.updateSetting("SyncSettings", "TimeCycle"), "2");
  EXPECT_EQ(station.updateSetting("SyncSettings", "UpdateMethod"), "1");
  EXPECT_EQ(station.updateSetting("SyncSettings", "UpdatePath"), "/mnt/share");
  EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), "0");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"path /mnt/share", "read station"}));

  // A writer: the reader's checks are greyed; Cancel writes nothing.
  CSyncSettings cancelled(recorder.host(false, true));
  uitest::whenModal([](QWidget* d) {
    child<QRadioButton>(d, CSyncSettings::kWrite)->click();
    EXPECT_FALSE(child<QCheckBox>(d, CSyncSettings::kStartupCheck)->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, CSyncSettings::kPeriodicCheck)->isEnabled());
    EXPECT_FALSE(child<QComboBox>(d, CSyncSettings::kTimeCycle)->isEnabled());
    runtest::press(d, win::IDCANCEL);
  });
  EXPECT_EQ(cancelled.DoModal(), win::IDCANCEL);
  EXPECT_EQ(station.updateSetting("SyncSettings", "UpdateMethod"), "1");
}

TEST(SyncSettingsDialog, TheT630BoxStartsAndStopsTheServerAtOnce) {
  Station station;
  RecordingHost busy;
  CSyncSettings refused(busy.host(true, false));
  uitest::whenModal([](QWidget* d) {
    auto* box = child<QCheckBox>(d, CSyncSettings::kT630Check);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Activate Synchronization for T630 via Ethernet (Read and Write) Data "
                                          "transfer IP Address to be entered in T630: 192.168.7.20 User:  qvz"));
    box->click();
    EXPECT_FALSE(box->isChecked());
    runtest::press(d, win::IDOK);
  });
  refused.DoModal();
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Port 21 is used"));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONEXCLAMATION | win::MB_OK);
  EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), "0");

  RecordingHost free;
  CSyncSettings dialog(free.host(true, true));
  uitest::whenModal([](QWidget* d) {
    auto* box = child<QCheckBox>(d, CSyncSettings::kT630Check);
    box->click();  // starts
    box->click();  // stops
    box->click();  // starts again
    runtest::press(d, win::IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(free.calls, (std::vector<std::string>{"start", "stop", "start"}));
  EXPECT_TRUE(free.running);  // Cancel does not undo the box
  EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), "0");
}

TEST(SyncSingleDialog, ListsBothStoredFormsAndRefusesAFileOutsideTheProgramFolder) {
  Station station;
  const std::string program = (station.folder() / "").string();
  station.setUpdateSetting("SyncSingle", "FileList", program + "Data/Init/phones.ini;.\\Data/Limits/limit.lim");
  testsupport::TempDir elsewhere;
  station.boxes.fileAnswers.push_back(QString::fromStdString(program + "Data/Init/config.ini\n" +
                                                             (elsewhere.path() / "x.txt").string() + "\n" + program +
                                                             "Data/Init/run_combo.ini"));
  CSyncSingle dialog;
  uitest::whenModal([](QWidget* d) {
    CDragDropListCtrl* list = child<CDragDropListCtrl>(d, CSyncSingle::kList);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral(".\\Data/Init/phones.ini"));
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral(".\\Data/Limits/limit.lim"));
    runtest::press(d, CSyncSingle::kAdd);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), QStringLiteral(".\\Data/Init/config.ini"));
    runtest::press(d, win::IDCANCEL);
  });
  dialog.DoModal();
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text,
            QString::fromStdString((elsewhere.path() / "x.txt").string() + " is not part of the running Talvir data"));
  EXPECT_EQ(station.updateSetting("SyncSingle", "FileList"), program + "Data/Init/phones.ini;.\\Data/Limits/limit.lim");
  ASSERT_EQ(station.boxes.fileRequests.size(), 1u);
  EXPECT_TRUE(station.boxes.fileRequests[0].multiple);
  EXPECT_EQ(station.boxes.fileRequests[0].startFolder, QString::fromStdString(program));
}

TEST(SyncSingleDialog, AddStoresFullPathsAndWriteCopiesOnlyWhatTheShareLacksOrHasOlder) {
  Station station;
  testsupport::TempDir share;
  const std::string program = (station.folder() / "").string();
  station.setUpdateSetting("SyncSettings", "UpdatePath", share.path().string());
  setFile(station.folder() / "Data/Scripts/deep/new.rbt", "new", 10);
  setFile(station.folder() / "Data/Init/phones.ini", "older here", 30);
  setFile(share.path() / "Data/Init/phones.ini", "newer there", 5);
  station.boxes.fileAnswers.push_back(
      QString::fromStdString(program + "Data/Scripts/deep/new.rbt\n" + program + "Data/Init/phones.ini"));
  CSyncSingle dialog;
  uitest::whenModal([](QWidget* d) {
    runtest::press(d, CSyncSingle::kAdd);
    runtest::press(d, win::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(station.updateSetting("SyncSingle", "FileList"),
            program + "Data/Scripts/deep/new.rbt;" + program + "Data/Init/phones.ini");
  EXPECT_EQ(station.updateSetting("SyncSingle", "LastFilePath"), program + "Data/Init");
  EXPECT_EQ(testsupport::readFile(share.path() / "Data/Scripts/deep/new.rbt"), "new");
  EXPECT_EQ(testsupport::readFile(share.path() / "Data/Init/phones.ini"), "newer there");
  EXPECT_TRUE(station.boxes.boxes.empty());
}

// A write station's technician writes, a read station's technician reads: the files travel through
// the shared folder (a script of a name as long as a folder takes among them), and the reader's
// windows read their lists again.
TEST(SyncThroughTheWindow, AWriteStationsFilesReachAReadStation) {
  testsupport::TempDir share;
  const std::string longest = std::string(251, 'L') + ".RBT";
  {
    Station writer;
    writer.setUpdateSetting("SyncSettings", "UpdatePath", share.path().string());
    writer.setUpdateSetting("SyncSettings", "UpdateMethod", "0");
    setFile(writer.folder() / "Data/Scripts/SHARED.RBT", "shared script", 10);
    setFile(writer.folder() / "Data/Scripts" / longest, "long script", 10);
    // Everything else of the write set, so that no file is missing.
    for (const char* name : {"Data/Limits/l.lim", "Data/CPL_DB/Pictures/p.jpg", "Data/Channels/c.tcf",
                             "Data/Init/mobilesettings.ini", "Data/Init/carrier.ini", "Data/CPL_DB/TAC6USER.DAT",
                             "Data/CPL_DB/MPUSER.DAT", "Data/CPL_DB/MPCUSER.DAT", "Data/Init/phonesall.ini"})
      setFile(writer.folder() / name, name, 10);
    auto window = syncWindow(writer);
    window->OnInitDialog();
    EXPECT_TRUE(window->commandAction(CommandId::SyncWrite)->isEnabled());
    window->OnCommand(CommandId::SyncWrite);
    EXPECT_EQ(window->progressWindow(), nullptr);
    EXPECT_TRUE(writer.boxes.boxes.empty()) << writer.boxes.boxes[0].text.toStdString();
  }
  EXPECT_EQ(testsupport::readFile(share.path() / "Data/Scripts/SHARED.RBT"), "shared script");
  EXPECT_EQ(testsupport::readFile(share.path() / "Data/Scripts" / longest), "long script");
  EXPECT_TRUE(fs::exists(share.path() / "Data/Init/phones.ini"));

  Station reader;
  reader.setUpdateSetting("SyncSettings", "UpdatePath", share.path().string());
  reader.setUpdateSetting("SyncSettings", "UpdateMethod", "1");
  uitest::FakeCplPage* cpl = nullptr;
  reader.usePage(tabpage::kCpl, cpl);
  auto window = syncWindow(reader);
  window->OnInitDialog();
  EXPECT_FALSE(window->commandAction(CommandId::SyncWrite)->isEnabled());
  EXPECT_FALSE(window->commandAction(CommandId::SyncSingle)->isEnabled());
  window->OnCommand(CommandId::SyncReadChanges);
  EXPECT_EQ(testsupport::readFile(reader.folder() / "Data/Scripts/SHARED.RBT"), "shared script");
  EXPECT_EQ(testsupport::readFile(reader.folder() / "Data/Scripts" / longest), "long script");
  ASSERT_NE(cpl, nullptr);
  EXPECT_EQ(cpl->reloads, 1);
  EXPECT_TRUE(reader.boxes.boxes.empty());

  // The reader makes itself a writer through the settings dialog: the write commands come back.
  uitest::whenModal([](QWidget* d) {
    child<QRadioButton>(d, CSyncSettings::kWrite)->click();
    runtest::press(d, win::IDOK);
  });
  window->OnCommand(CommandId::SyncSettings);
  EXPECT_TRUE(window->commandAction(CommandId::SyncWrite)->isEnabled());
  EXPECT_TRUE(window->commandAction(CommandId::SyncSingle)->isEnabled());
}

TEST(SyncThroughTheWindow, AWriteWithoutTheSharedFolderSaysSoAndOpensTheSettings) {
  Station station;
  station.setUpdateSetting("SyncSettings", "UpdateMethod", "0");
  auto window = syncWindow(station);
  window->OnInitDialog();
  uitest::whenModal([](QWidget* d) {
    EXPECT_EQ(d->objectName(), QString::number(CSyncSettings::kDialogId));
    runtest::press(d, win::IDCANCEL);
  });
  window->OnCommand(CommandId::SyncWrite);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text,
            QStringLiteral("Synchronisation path \"<Select a valid synchronization path>\" not found"));
  EXPECT_EQ(window->progressWindow(), nullptr);
}

// With a T630 connected and its synchronisation on, the program's start opens the FTP server on the
// configured port; the T630 (here curl) reaches the synchronisation path with the account "qvz".
TEST(SyncThroughTheWindow, AConnectedT630ReachesTheSharedFolderThroughTheFtpServer) {
  testsupport::TempDir share;
  setFile(share.path() / "Data/Limits/T630.lim", "limits", 1);
  Station station;
  uitest::FakeProduct t630("T630");
  station.startupProduct = &t630;
  const int port = testsupport::freeLoopbackPort();
  station.setUpdateSetting("SyncSettings", "UpdatePath", share.path().string());
  station.setUpdateSetting("SyncSettings", "ActivateT630Synch", "1");
  station.setUpdateSetting("FtpServer", "Port", std::to_string(port));
  auto window = syncWindow(station);
  window->OnInitDialog();
  EXPECT_TRUE(station.boxes.boxes.empty());
  const std::string base = "ftp://127.0.0.1:" + std::to_string(port);
  auto get = testsupport::runCurl({"-sS", "--user", "QVZ:qvz", base + "/Data/Limits/T630.lim"});
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "limits");
  auto refused = testsupport::runCurl({"-sS", "--user", "qvz:wrong", base + "/"});
  EXPECT_EQ(refused.exitCode, 67) << refused.output;

  // Unticking the T630 box in the settings stops the server at once.
  uitest::whenModal([](QWidget* d) {
    auto* box = child<QCheckBox>(d, CSyncSettings::kT630Check);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    box->click();
    runtest::press(d, win::IDOK);
  });
  window->OnCommand(CommandId::SyncSettings);
  EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), "0");
  testsupport::FtpControl control(static_cast<uint16_t>(port));
  EXPECT_EQ(control.greeting(), "");
}

TEST(SyncThroughTheWindow, ABusyFtpPortGivesTheMessageAndSwitchesTheT630SynchronisationOff) {
  Station station;
  uitest::FakeProduct t630("T630");
  station.startupProduct = &t630;
  // Someone else listens on the port.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(other, 1);
  ::getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
  station.setUpdateSetting("SyncSettings", "ActivateT630Synch", "1");
  station.setUpdateSetting("FtpServer", "Port", std::to_string(ntohs(address.sin_port)));
  auto window = syncWindow(station);
  window->OnInitDialog();
  ::close(other);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text,
            QStringLiteral("Port 21 is used, please terminate the other FTP - Server and restart Talvir"));
  EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), "0");
}

// The technician closes the progress window of a write: the copy stops; the read's window cannot be
// closed.
TEST(SyncThroughTheWindow, ClosingTheProgressWindowCancelsTheSynchronisation) {
  Station station;
  testsupport::TempDir share;
  auto window = syncWindow(station);
  window->OnInitDialog();
  window->ShowProgressDialog(QStringLiteral("Synchronize..."), false, true);
  SyncCallbacks callbacks = syncprogress::callbacks(window.get());
  EXPECT_FALSE(callbacks.cancelled());
  window->progressWindow()->close();
  EXPECT_TRUE(callbacks.cancelled());
  FolderSync sync(callbacks);
  sync.WriteSet(share.path().string(), "");
  EXPECT_FALSE(fs::exists(share.path() / "Data"));
  window->CloseProgressDialog();

  window->ShowProgressDialog(QStringLiteral("Synchronize..."), false, false);
  window->progressWindow()->close();
  EXPECT_FALSE(syncprogress::callbacks(window.get()).cancelled());
  window->CloseProgressDialog();
}

// A read asks first: a write station confirms any read, "overwrite all" asks its decision box.
TEST(SyncThroughTheWindow, ReadsAskBeforeTheyOverwrite) {
  testsupport::TempDir share;
  setFile(share.path() / "Data/Scripts/NEW.RBT", "new", 1);
  Station station;
  station.setUpdateSetting("SyncSettings", "UpdatePath", share.path().string());
  station.setUpdateSetting("SyncSettings", "UpdateMethod", "0");
  auto window = syncWindow(station);
  window->OnInitDialog();
  station.boxes.answers.push_back(win::IDNO);
  window->OnCommand(CommandId::SyncReadChanges);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Are you really sure to synchronize? This synchroization "
                                                        "will overwrite your local data."));
  EXPECT_FALSE(fs::exists(station.folder() / "Data/Scripts/NEW.RBT"));

  station.setUpdateSetting("SyncSettings", "UpdateMethod", "1");
  QString asked;
  uitest::whenModal([&asked](QWidget* d) {
    asked = d->findChild<QLabel*>(QString::number(CDecisionDlg::kText))->text();
    runtest::press(d, CDecisionDlg::kNo);
  });
  window->OnCommand(CommandId::SyncReadAll);
  EXPECT_EQ(asked, QStringLiteral("Would you like to synchronize and overwrite all local data ?"));
  EXPECT_FALSE(fs::exists(station.folder() / "Data/Scripts/NEW.RBT"));
  uitest::whenModal([](QWidget* d) { runtest::press(d, CDecisionDlg::kYes); });
  window->OnCommand(CommandId::SyncReadAll);
  EXPECT_EQ(testsupport::readFile(station.folder() / "Data/Scripts/NEW.RBT"), "new");
}

}  // namespace syncdialogs_test
