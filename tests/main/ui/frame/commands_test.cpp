// The main window's command table, its commands, the two locks and the shut-down.
#include <gtest/gtest.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "RunController.h"
#include "ZipHelper.h"
#include "common/boxservice.h"
#include "connection/parameterdialogs.h"
#include "controls/xipaddressctrl.h"
#include "frame/compactdlg.h"
#include "frame/dialogs.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/menueapp.h"
#include "frame/tabctrl.h"
#include "modeleditor/activatedlg.h"
#include "platform/registry/registry.h"
#include "platform/waits/waits.h"
#include "scrambler.h"
#include "tests/main/ui/findcontrol.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"

using uitest::Station;

namespace commands_test {

// The shipped logging configuration in force, as the program starts it in the station's folder;
// the test's own appenders come back afterwards.
class ShippedLogging {
 public:
  // The initialiser list saves the appenders and the level before the body runs, because
  // configureLogging then puts the shipped set-up on the same root logger. Saving any later would
  // record the shipped state as the one to restore.
  explicit ShippedLogging(const Station& station)
      : root_(log4cxx::Logger::getRootLogger()), saved_(root_->getAllAppenders()), level_(root_->getLevel()) {
    // The properties file is written into the station's folder first, so that configureLogging
    // finds it there.
    station.write("logging.properties", testsupport::readFile(std::filesystem::path(DIST_DIR) / "logging.properties"));
    CMenueApp::configureLogging();
  }
  // The order matters. resetConfiguration strips the root logger of its appenders and puts its
  // level back to the library's default, so the saved appenders and level can only go back after
  // it. The other way round, the reset would throw them away again.
  ~ShippedLogging() {
    log4cxx::LogManager::resetConfiguration();
    for (const log4cxx::AppenderPtr& appender : saved_) root_->addAppender(appender);
    root_->setLevel(level_);
  }
  // The rolling file's turn: the current file becomes the first numbered copy.
  void rollOver() const {
    // Finds the appender by the name "file", which the shipped configuration has to keep. The cast
    // gives null when there is no such appender or it is not a rolling one. The assertion leaves
    // only this function, so the calling test runs on after a failure.
    auto file = log4cxx::cast<log4cxx::rolling::RollingFileAppender>(root_->getAppender(LOG4CXX_STR("file")));
    ASSERT_NE(file, nullptr);
    log4cxx::helpers::Pool pool;
    file->rollover(pool);
  }

 private:
  // Stays declared first: members are initialised in the order of their declaration, and both
  // saved_ and level_ are read through root_.
  log4cxx::LoggerPtr root_;
  log4cxx::AppenderList saved_;
  log4cxx::LevelPtr level_;
};

// The texts of the menu path down to a command's item.
QStringList menuPathOf(QMenuBar* bar, QAction* action) {
  // A std::function and not auto, because the lambda calls itself by name for sub-menus. It
  // searches depth first and reports through its result whether path now ends at the action.
  std::function<bool(QMenu*, QStringList&)> find = [&](QMenu* menu, QStringList& path) {
    for (QAction* item : menu->actions()) {
      if (item == action) {
        path << item->text();
        return true;
      }
      if (item->menu()) {
        // The sub-menu's title goes on the path before the descent and comes off again when that
        // branch lacks the action, so a hit leaves only the titles on the way down. Show Logfile,
        // for example, gives "&Help", "&Troubleshooting", "&Show Logfile".
        path << item->text();
        if (find(item->menu(), path)) return true;
        path.removeLast();
      }
    }
    return false;
  };
  for (QAction* top : bar->actions()) {
    QStringList path{top->text()};
    if (top->menu() && find(top->menu(), path)) return path;
  }
  // An empty list means that no menu holds the action. The table test relies on this for commands
  // that have an action but no menu item.
  return {};
}

// Answers the password prompt with the entry (OK) or cancels it.
void answerPrompt(const QString& entry, bool ok, QString* title = nullptr) {
  // The callers open the prompt only after this function has returned, so the handler captures
  // copies of entry and ok. The title pointer is copied too, but not the string behind it: the
  // caller's QString must outlive the prompt.
  uitest::whenModal([=](QWidget* dialog) {
    if (title) *title = dialog->windowTitle();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("1014"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClicks(edit, entry);
    // The buttons are found by object name, "1" for OK and "2" for Cancel. The entry is typed in
    // both cases, so a cancelling caller passes an empty one.
    QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? QStringLiteral("1") : QStringLiteral("2")), Qt::LeftButton);
  });
}

}  // namespace commands_test

// Checks the command table against the menu bar the window really built. An entry placed in a menu
// must be found under exactly its path, one with another placement has an action that no menu
// holds, and one with placement None has no action at all.
TEST(MainWindowCommands, EveryMenuItemOfTheTableCarriesItsCommand) {
  Station station;
  auto window = station.window();
  auto* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList tops;
  for (QAction* top : bar->actions()) tops << top->text();
  EXPECT_EQ(tops, (QStringList{"&Program", "&Connection", "&View", "&Extras", "&Help"}));
  int items = 0;
  for (const CommandEntry& entry : commandTable()) {
    EXPECT_NE(entry.handler, nullptr);
    QAction* action = window->commandAction(entry.id);
    if (entry.placement == MenuPlacement::None) {
      EXPECT_EQ(action, nullptr);
      continue;
    }
    ASSERT_NE(action, nullptr) << static_cast<int>(entry.id);
    EXPECT_EQ(action->objectName(), QString::number(static_cast<int>(entry.id)));
    QStringList expected;
    // Unused levels of the path are null and are skipped, so a two-level entry compares equal to a
    // two-level menu path.
    for (const char* level : entry.path)
      if (level) expected << QLatin1String(level);
    if (entry.placement == MenuPlacement::Menu) {
      EXPECT_EQ(commands_test::menuPathOf(bar, action), expected);
      ++items;
    } else {
      EXPECT_TRUE(commands_test::menuPathOf(bar, action).isEmpty()) << static_cast<int>(entry.id);
    }
  }
  // The loop alone would still pass if an entry lost its menu placement, since it would just be
  // checked by the other rule. The fixed count catches that, and it has to be raised when a menu
  // item is added.
  EXPECT_EQ(items, 30);
  // An id that is not in the table gives null and not some neighbouring entry.
  EXPECT_EQ(findCommand(static_cast<CommandId>(4711)), nullptr);
}

// Gives each command by its id through OnCommand, without the menu, and reads from the station's
// log which of the recording parts was called. The four settings commands at the end show the
// dialogs' effect on the timers instead.
TEST(MainWindowCommands, CommandsReachTheirHandlers) {
  struct Case {
    CommandId id;
    const char* call;
  };
  const Case cases[] = {
      {CommandId::ImportScriptPackage, "packages.import"},
      {CommandId::DeleteScriptPackage, "packages.delete"},
      {CommandId::ExportScriptPackage, "packages.export"},
      {CommandId::ActivateScriptPackage, "packages.activate"},
      {CommandId::UndoScriptPackageImport, "packages.undo"},
      {CommandId::CheckConnection, "engine.connectionInfo"},
      {CommandId::CheckForUpdate, "update.open"},
      {CommandId::FerrimoCplUpdate, "update.ferrimo"},
      {CommandId::SyncReadChanges, "sync.readChanges"},
      {CommandId::SyncReadAll, "sync.readAll"},
      {CommandId::SyncWrite, "sync.write"},
      {CommandId::SyncSingle, "sync.single"},
      {CommandId::CalibrationCheck, "dialogs.calibration"},
      {CommandId::HtmlResultFormat, "dialogs.html"},
      {CommandId::TxtResultFormat, "dialogs.txt"},
      {CommandId::CollectData, "engine.collect"},
      {CommandId::T790Settings, "t790.settings 32866"},
      {CommandId::T790SecondSettings, "t790.settings 32869"},
  };
  Station station;
  auto window = station.window();
  for (const Case& c : cases) {
    // Cleared before each command, so comparing the whole list shows that the expected call came
    // once and that nothing else was called with it.
    station.log.calls.clear();
    window->OnCommand(c.id);
    EXPECT_EQ(station.log.calls, std::vector<std::string>{c.call}) << static_cast<int>(c.id);
  }
  // The settings dialogs re-read the periodic settings afterwards.
  station.setUpdateSetting("Section1", "PeriodicCheck", "1");
  station.setUpdateSetting("SyncSettings", "PeriodicCheck", "1");
  station.setUpdateSetting("SyncSettings", "TimeCycle", "3");
  window->OnCommand(CommandId::UpdateSettings);
  window->OnCommand(CommandId::SyncSettings);
  // 43200000 is 12 hours in milliseconds and 432000000 is five days. TimeCycle 3 gives the five
  // days, so the stored value is not itself a number of days.
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), 43200000);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), 432000000);
  station.setUpdateSetting("Section1", "PeriodicCheck", "0");
  station.setUpdateSetting("SyncSettings", "PeriodicCheck", "0");
  window->OnCommand(CommandId::UpdateSettings);
  window->OnCommand(CommandId::SyncSettings);
  // A timer that is not running reports -1. TimeCycle is still stored as 3 here, so PeriodicCheck
  // alone decides whether the sync timer runs.
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), -1);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), -1);
}

// The T790 connection settings (commands 32866 and 32869, no menu item): the "Settings for TCP/IP"
// dialog on "T790-settings.ini".
TEST(MainWindowCommands, T790SettingsDialogStoresTheAddressOnOkOnly) {
  Station station;
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  window->OnInitDialog();
  const std::string file = "Data/Init/T790-settings.ini";
  // Without this check the file's absence after Cancel would prove nothing, as the dialog might
  // have found one from the start.
  ASSERT_FALSE(std::filesystem::exists(station.folder() / file));

  // The handler is registered before the command is given, because OnCommand returns only once the
  // modal dialog has been closed. The same order holds wherever a test answers a dialog.
  runtest::onModal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings for TCP/IP"));
    QString address;
    uitest::control<CXIPAddressCtrl>(dialog, CTcpConnection::kAddress)->GetAddressText(address);
    EXPECT_EQ(address, QStringLiteral("192.168.0.100")) << "the default address";
    EXPECT_EQ(uitest::control<QLineEdit>(dialog, CTcpConnection::kPort)->text(), QStringLiteral("49200"));
    runtest::press(dialog, CTcpConnection::kCancel);
  });
  window->OnCommand(CommandId::T790Settings);
  EXPECT_FALSE(std::filesystem::exists(station.folder() / file)) << "Cancel changes nothing";
  EXPECT_FALSE(window->run().state.t790InUse);

  runtest::onModal([&](QWidget* dialog) {
    // The first field is typed as 010 and expected in the file as 10: the leading zero is dropped
    // and the number stays decimal, where an octal reading would give 8.
    uitest::control<CXIPAddressCtrl>(dialog, CTcpConnection::kAddress)->SetAddressText(QStringLiteral("010.0.0.2"));
    uitest::control<QLineEdit>(dialog, CTcpConnection::kPort)->setText(QStringLiteral("49201"));
    runtest::press(dialog, CTcpConnection::kOk);
  });
  // The OK goes through the second command while the Cancel went through the first, so the test
  // also shows that both ids lead to a dialog on the same file.
  window->OnCommand(CommandId::T790SecondSettings);
  EXPECT_EQ(station.read(file), "[T790]\r\nAdr=10.0.0.2\r\nPort=49201\r\n");
  EXPECT_TRUE(window->run().state.t790InUse);
  EXPECT_TRUE(station.boxes.boxes.empty());
}

TEST(MainWindowCommands, ScriptPackageActivationAndDeletionRewriteTheCatalogue) {
  Station station;
  // The station's files are stored scrambled. The test uses descrambleTextLines with the same key
  // both to make them and to read them back, so the function has to be its own inverse.
  // phonesall.ini holds every group, A and B, while phones.ini holds the displayed ones, at first
  // only A.
  station.write("Data/Init/phonesall.ini",
                descrambleTextLines("[A]\n(A1)\nTST=X.RBT\n[B]\n(B1)\nTST=Y.RBT\n", kDefaultDataFileKey));
  station.write("Data/Init/phones.ini", descrambleTextLines("[A]\n(A1)\nTST=X.RBT\n", kDefaultDataFileKey));
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  QString title;
  runtest::onModal([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    // The group list's rows count from 1 here: 1 is A and 2 is B. A is already displayed and is
    // left alone, so ticking B adds to phones.ini and does not replace what it holds.
    qobject_cast<CActivateDlg*>(dialog)->OnClickGroupList(2, true);  // B as well
    runtest::press(dialog, 1);
  });
  window->OnCommand(CommandId::ActivateScriptPackage);
  EXPECT_EQ(title, QStringLiteral("Activate Displayed Phone Configuration"));
  EXPECT_EQ(descrambleTextLines(station.read("Data/Init/phones.ini"), kDefaultDataFileKey),
            "[A]\n(A1)\nTST=X.RBT\n[B]\n(B1)\nTST=Y.RBT\n");

  // The Yes for the deletion's question is queued before the command is given, since the station's
  // boxes take their answers from this list and no user is there to press a button.
  station.boxes.answers.push_back(win::IDYES);
  runtest::onModal([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    qobject_cast<CActivateDlg*>(dialog)->OnClickGroupList(1, true);  // A
    runtest::press(dialog, 1);
  });
  window->OnCommand(CommandId::DeleteScriptPackage);
  EXPECT_EQ(title, QStringLiteral("Delete Phone Configuration"));
  // Deleting removes A from both files, not just from the full catalogue. Otherwise phones.ini
  // would go on displaying a group that no longer exists.
  EXPECT_EQ(descrambleTextLines(station.read("Data/Init/phonesall.ini"), kDefaultDataFileKey),
            "[B]\n(B1)\nTST=Y.RBT\n");
  EXPECT_EQ(descrambleTextLines(station.read("Data/Init/phones.ini"), kDefaultDataFileKey), "[B]\n(B1)\nTST=Y.RBT\n");
}

TEST(MainWindowCommands, DefineInterfaceOpensTheConnectionDialog) {
  Station station;
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  QString caption;
  runtest::onModal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    runtest::press(dialog, 2);
  });
  window->OnCommand(CommandId::DefineInterface);
  EXPECT_EQ(caption, QStringLiteral("Connection"));
  EXPECT_TRUE(station.boxes.boxes.empty());
}

TEST(MainWindowCommands, DefineInterfaceRefreshesTheDeviceAfterOk) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  // The tip is emptied after the set-up so that any text found later comes from the command. The
  // dialog that ends without OK leaves it empty; the one that ends with OK fills it with the
  // product and its connection.
  mainRunPanel->SetRunButtonTip(QString());
  window->OnCommand(CommandId::DefineInterface);
  EXPECT_TRUE(mainRunPanel->GetRunButtonTip().isEmpty());
  station.defineInterfaceAnswer = true;
  window->OnCommand(CommandId::DefineInterface);
  EXPECT_EQ(mainRunPanel->GetRunButtonTip(), QStringLiteral("T610 @ TCPIP:addr=192.168.0.10,port=5025"));
}

TEST(MainWindowCommands, DocumentsAndTheLastInformationMessage) {
  Station station;
  auto window = station.window();
  window->OnCommand(CommandId::HelpDocument);
  window->OnCommand(CommandId::DeltaList);
  window->OnCommand(CommandId::SupportedPhones);
  window->OnCommand(CommandId::ShowLogfile);
  // The documents are expected with their full path in the station's folder, in the order the
  // commands were given.
  const QString folder = QString::fromStdString(station.folder().string()) + QLatin1Char('/');
  const std::vector<QString> expected = {folder + "Help.pdf", folder + "DeltaList T55X.pdf",
                                         folder + "Supported Phones.pdf", folder + "log.txt"};
  EXPECT_EQ(station.openedDocuments, expected);

  // Without a stored message the command ends silently: no box, not even an empty one.
  window->OnCommand(CommandId::LastInformationMessage);
  EXPECT_TRUE(station.boxes.boxes.empty());
  station.write("Update/Application/Info/InfoMessage.txt", "New limits\r\nfor the T610\xB5\r\n");
  window->OnCommand(CommandId::LastInformationMessage);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  // The file's text is converted twice on its way to the box. Each CR LF becomes a plain LF, and
  // the single byte B5, the micro sign in Latin-1, becomes the same character in Unicode, written
  // here as the UTF-8 bytes C2 B5. Reading the file as UTF-8 would fail on that byte.
  EXPECT_EQ(station.boxes.boxes[0].text, QString::fromUtf8("New limits\nfor the T610\xC2\xB5\n"));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONINFORMATION | win::MB_OK);
}

// Without a program that opens it, Show Logfile names the log in a box.
TEST(MainWindowCommands, ShowLogfileSaysWhenTheLogCannotBeOpened) {
  Station station;
  station.documentsOpen = false;
  auto window = station.window();
  window->OnCommand(CommandId::ShowLogfile);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  const QString log = QString::fromStdString(station.folder().string()) + QStringLiteral("/log.txt");
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("The file ") + log + QStringLiteral(" cannot be opened."));
  EXPECT_EQ(station.boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONSTOP);
}

// "Collect Data" of this build: the archive with the program's log files as the shipped logging
// configuration writes them and the T790's logs, and the box that names it; "Show Logfile" opens
// the same log.
TEST(MainWindowCommands, CollectDataPacksTheArchiveAndSaysWhereItIs) {
  Station station;
  auto window = station.window();
  const std::filesystem::path desktop = station.folder() / "desk";
  // Both variables are set before the collection runs, so the archive and the fetched T790 logs
  // land under the station's folder and not on the real desktop of whoever runs the test.
  testsupport::EnvScope desktopScope{"XDG_DESKTOP_DIR", desktop.string()};
  testsupport::EnvScope driveC{"TALVIR_DRIVE_C", (station.folder() / "c").string()};
  ASSERT_TRUE(platform::appWriteProfileString("Support", "ArchivePassword", "Tulpex"));
  const commands_test::ShippedLogging logging(station);
  const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  LOG4CXX_INFO(logger, "record of yesterday");
  // Rolling over between the two records puts the first into log.txt.1 and leaves the second in
  // log.txt. The archive has to contain both files, so a collection that takes only the current
  // log fails further down.
  logging.rollOver();
  LOG4CXX_INFO(logger, "record of today");
  // Stands in for the script that fetches the T790's logs. It writes its first argument to
  // address.txt in the folder named by its second, which shows what the program passed. It needs
  // the execute permission set below to be started.
  station.write("T790_Log_Fetch.bat", "#!/bin/sh\nprintf '%s' \"$1\" > \"$2/address.txt\"\n");
  std::filesystem::permissions(station.folder() / "T790_Log_Fetch.bat", std::filesystem::perms::owner_all);
  window->run().state.t790Initialised = true;
  // The address is kept with quotation marks around it, but the script must receive it without
  // them, as the check of address.txt shows.
  window->run().state.t790IpAddress = "\"10.1.2.3\"";

  // Calls this build's engine directly, because the window's own engine is the station's recording
  // one, whose collect only adds a line to the log.
  FrameParts::thisBuild().engine->CollectTroubleshootingData(*window);

  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONINFORMATION | win::MB_OK);
  EXPECT_TRUE(station.boxes.boxes[0].text.contains(QStringLiteral("Troubleshooting.zip")));
  EXPECT_TRUE(station.boxes.boxes[0].text.contains(QString::fromStdString(desktop.string())));
  EXPECT_EQ(station.read("c/T790_logs/address.txt"), "10.1.2.3");
  CZipHelper zip;
  const std::string out = (station.folder() / "out").string();
  // Unpacked inside the station's folder, so that station.read reaches the entries. The password
  // is the one stored in the profile above, which shows that the collection used it.
  ASSERT_TRUE(zip.Unzip((desktop / "Troubleshooting.zip").string(), out, "Tulpex"));
  EXPECT_NE(station.read("out/TroubleshootData/log.txt").find("[Menue] record of today"), std::string::npos);
  EXPECT_NE(station.read("out/TroubleshootData/log.txt.1").find("[Menue] record of yesterday"), std::string::npos);

  window->OnCommand(CommandId::ShowLogfile);
  ASSERT_EQ(station.openedDocuments.size(), 1u);
  // Reads the document that Show Logfile opened and looks for today's record in it, which ties the
  // command to the file the logger really writes and not just to a name.
  EXPECT_NE(testsupport::readFile(station.openedDocuments[0].toStdString()).find("record of today"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(station.folder() / "out/TroubleshootData/T790.zip"));
}

TEST(MainWindowCommands, InformationButtonStoresTheVersionShown) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  QWidget* button = window->findChild<QWidget*>(QStringLiteral("1259"));
  button->show();
  // The version is set before the click, because the command stores whatever m_strInfoVersion
  // holds at that moment. Here that gives the line INFO=2.14, and the button hides itself once the
  // version is stored.
  window->m_strInfoVersion = QStringLiteral("2.14");
  QTest::mouseClick(static_cast<QPushButton*>(button), Qt::LeftButton);
  EXPECT_EQ(station.log.count("update.info"), 1);
  EXPECT_FALSE(button->isVisible());
  EXPECT_NE(station.read("Version.dat").find("INFO=2.14"), std::string::npos);
}

TEST(MainWindowLocks, PasswordDecidesWhetherALockChanges) {
  struct Case {
    const char* stored;  // the password set, empty for none
    const char* entry;   // null: the prompt is cancelled
    bool prompted;
    bool switched;
  };
  const Case cases[] = {
      {"", nullptr, false, true},
      {"Secret7", "Secret7", true, true},
      {"Secret7", "secret7", true, false},
      {"Secret7", nullptr, true, false},
  };
  // Both locks go through the same four cases, each with a station and window of its own. A lock
  // therefore starts off every time, and "switched" is also the state expected at the end.
  for (CommandId lock : {CommandId::ConfigurationLocked, CommandId::CplTabLocked}) {
    for (const Case& c : cases) {
      Station station;
      uitest::FakeConfigurationPage* configuration = nullptr;
      station.usePage(tabpage::kConfiguration, configuration);
      auto window = station.window();
      window->OnInitDialog();
      ASSERT_NE(window->tabPage(tabpage::kConfiguration), nullptr);
      ASSERT_NE(configuration, nullptr);
      // Drops what the window told the page while setting up, so that the list afterwards holds
      // only what the command itself sent.
      configuration->locked.clear();
      if (*c.stored) g_storedConfigPassword = ScrambleLockPassword(c.stored);
      bool prompted = false;
      QString title;
      // The answer is prepared only for the cases that must ask. With no password stored the lock
      // changes straight away.
      if (c.prompted) {
        prompted = true;
        commands_test::answerPrompt(QLatin1String(c.entry ? c.entry : ""), c.entry != nullptr, &title);
      }
      // Chosen from the menu: the action toggles its own mark before the command decides.
      window->commandAction(lock)->trigger();
      const bool on = c.switched;
      const char* key = lock == CommandId::ConfigurationLocked ? "AUDI" : "BMW";
      // Choosing the action has already toggled its mark, so after a wrong or cancelled password
      // the command has to take the mark back. "Secret7" against "secret7" shows that the
      // comparison minds upper and lower case.
      EXPECT_EQ(window->commandAction(lock)->isChecked(), on) << key << " " << c.stored << " " << c.entry;
      // A refused change writes nothing at all: the key stays missing and does not become "0".
      EXPECT_EQ(station.updateSetting("BlockingSection", key), on ? "1" : "<missing>") << key;
      if (lock == CommandId::ConfigurationLocked) {
        // The configuration lock lives in three places, the window, the run's state and the page,
        // and they have to change together. On a refusal the page is not told anything.
        EXPECT_EQ(window->m_bConfigurationLocked, on);
        EXPECT_EQ(window->run().state.configLocked, on);
        EXPECT_EQ(configuration->locked, on ? std::vector<bool>{true} : std::vector<bool>{});
      } else {
        EXPECT_EQ(window->m_bCplTabLocked, on);
        // The locked page is held as a tab index, 3 for the CPL tab, with -1 for no lock.
        EXPECT_EQ(window->tabControl()->GetLockedPage(), on ? 3 : -1);
      }
      if (prompted) {
        EXPECT_EQ(title, QStringLiteral("Enter current password!"));
      }
      EXPECT_TRUE(station.boxes.boxes.empty());
    }
  }
}

TEST(MainWindowLocks, LockedCplTabRefusesTheSwitchAndReloadsNothing) {
  Station station;
  uitest::FakeCplPage* cpl = nullptr;
  // The pointer stays null until the window makes the page, which happens when the page is first
  // needed. The test uses this to tell a switch that was refused from one that was undone.
  station.usePage(tabpage::kCpl, cpl);
  auto window = station.window();
  window->OnInitDialog();
  CTabCtrlSSL* tabs = window->tabControl();
  QTabBar* bar = tabs->tabBar();
  window->OnCommand(CommandId::CplTabLocked);
  ASSERT_EQ(tabs->GetLockedPage(), 3);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The refused switch did not even make the page.
  EXPECT_EQ(cpl, nullptr);
  // The lock holds for its own tab only; a neighbour can still be chosen.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(5).center());
  EXPECT_EQ(tabs->currentIndex(), 5);

  window->OnCommand(CommandId::CplTabLocked);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  EXPECT_EQ(tabs->currentIndex(), 3);
  ASSERT_NE(cpl, nullptr);
  // The first permitted switch makes the page and reloads it once. The count must still be 1 after
  // the later refusal.
  EXPECT_EQ(cpl->reloads, 1);
  // Locked while shown: the page stays until the user leaves it, then it is refused.
  window->OnCommand(CommandId::CplTabLocked);
  EXPECT_EQ(tabs->currentIndex(), 3);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(cpl->reloads, 1);
  // While a test runs no page can be chosen.
  tabs->SetSwitchingBlocked(true);
  // This block is separate from the page lock: tab 6 is not locked, and yet the click on it leaves
  // the current page at 0.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(6).center());
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST(MainWindowShutDown, AThrowingModuleResetStillSavesEverything) {
  Station station;
  testsupport::LogCapture capture;
  uitest::RecordingTechnology technology;
  technology.resetThrows = true;
  uitest::FakeTransport transport;
  // The run panel is replaced by one with entries in its lists, so that the indices 2, 1 and 0 set
  // below can be selected and then found in run_combo.ini.
  station.runPanels = [&](QWidget* parent) { return new uitest::ListedRunPanel(parent, station.log); };
  auto window = station.window();
  window->OnInitDialog();
  // Both timers are started so that the -1 after the shut-down means they were stopped and not
  // that they never ran.
  window->SetTimer(CMenueDlg::kUpdateCheckTimer, 1000);
  window->SetTimer(CMenueDlg::kSyncTimer, 1000);
  mainRunPanel->SetGroupIndex(2);
  mainRunPanel->SetSubgroupIndex(1);
  mainRunPanel->SetScriptIndex(0);
  window->m_nCompactLeft = 17;
  window->m_nCompactTop = 23;
  window->run().state.t790Initialised = true;
  uitest::FakeProduct product("T610", &technology);
  // Set after OnInitDialog, so that nothing the set-up chooses can replace the test's product and
  // transport.
  window->run().currentProduct = &product;
  window->run().currentTransport = &transport;
  station.log.calls.clear();
  window->runDisplay().showPhoneUnderTestWindow("", "", "Maker X100", "");
  ASSERT_TRUE(window->runDisplay().phoneUnderTestWindowOpen());

  window->OnCommand(CommandId::Exit);
  EXPECT_FALSE(window->runDisplay().phoneUnderTestWindowOpen());
  EXPECT_EQ(technology.resets, 1);
  EXPECT_EQ(window->result(), win::IDOK);
  EXPECT_FALSE(window->isVisible());
  // The reset has thrown by now, yet the three selections are saved, in the order group, subgroup,
  // script. A shut-down that let the exception out would lose them, the view settings and the
  // T790's shut-down.
  EXPECT_EQ(station.read("Data/Init/run_combo.ini"),
            "[MANUFACTOR]\r\nCOMBOSETTING= 2\r\n[MODEL]\r\nCOMBOSETTING= 1\r\n[TEST]\r\nCOMBOSETTING= 0");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "View"), "0");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "Left"), "17");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "Top"), "23");
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), -1);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), -1);
  const std::vector<std::string> calls = {"t790.shutdown"};
  EXPECT_EQ(station.log.calls, calls);
  // The shut-down clears both pointers. The product is declared after the window and so is
  // destroyed before it; a pointer left in the window would dangle.
  EXPECT_EQ(window->run().currentTransport, nullptr);
  EXPECT_EQ(window->run().currentProduct, nullptr);
  const auto errors = capture.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Shut-down, resetting the instrument: svReset failed (10101)");

  // The shut-down runs once, also when the close box follows.
  window->OnClose();
  EXPECT_EQ(technology.resets, 1);
}

// A test set that is switched off refuses the reset: the record says what the link's code means.
TEST(MainWindowShutDown, ARefusedResetIsRecordedWithItsReason) {
  Station station;
  testsupport::LogCapture capture;
  uitest::RecordingTechnology technology;
  technology.resetLinkFailure = 10061;
  uitest::FakeTransport transport;
  auto window = station.window();
  window->OnInitDialog();
  uitest::FakeProduct product("T610", &technology);
  window->run().currentProduct = &product;
  window->run().currentTransport = &transport;
  window->OnCommand(CommandId::Exit);
  EXPECT_EQ(technology.resets, 1);
  EXPECT_EQ(window->result(), win::IDOK);
  const auto errors = capture.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  // The link reports only a number. The record has to give its meaning in words and keep the code
  // in brackets, so that a reader of the log needs no table of codes.
  EXPECT_EQ(errors[0], "Shut-down, resetting the instrument: Connection refused. Check the destination port (10061)");
}

TEST(MainWindowShutDown, CloseBoxEndsWithTheCancelResultAndKeepsTheCompactView) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  window->EnterCompactView();
  window->compactWindow()->move(31, 41);
  window->close();
  EXPECT_EQ(window->result(), win::IDCANCEL);
  EXPECT_FALSE(window->isVisible());
  // The position is taken from the compact window only when the compact view is left.
  EXPECT_EQ(station.updateSetting("Talvir_Start", "View"), "1");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "Left"), "-999");

  // Escape does not take that road: the window stays and no shut-down runs.
  Station other;
  auto second = other.window();
  second->OnInitDialog();
  QTest::keyClick(second.get(), Qt::Key_Escape);
  EXPECT_TRUE(second->isVisible());
  // run_combo.ini is written by the shut-down, so its emptiness shows that Escape saved nothing.
  EXPECT_TRUE(other.read("Data/Init/run_combo.ini").empty());
}

TEST(MainWindowShutDown, ClosingTheCompactWindowClosesTheProgram) {
  Station station;
  auto window = station.window();
  window->OnInitDialog();
  window->EnterCompactView();
  window->compactWindow()->move(61, 71);
  window->compactWindow()->close();
  // Lets the events posted by the closing run before anything is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->compactWindow(), nullptr);
  EXPECT_EQ(window->result(), win::IDCANCEL);
  // Closing the compact window leaves the compact view first, so View is 0 and the position 61, 71
  // is stored. Closing the main window in the test above keeps View at 1 and the position at -999.
  EXPECT_EQ(station.updateSetting("Talvir_Start", "View"), "0");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "Left"), "61");
  EXPECT_EQ(station.updateSetting("Talvir_Start", "Top"), "71");
}

TEST(MainWindowShutDown, FerrimoShutDownFollowsTheRememberedAnswer) {
  struct Case {
    const char* remembered;
    const char* product;
    bool transportChosen;
    int answer;  // 0: no question expected; IDOK / IDCANCEL: the user's answer
    bool tick;
    bool sent;
    const char* rememberedAfter;
  };
  // The remembered value is "0" for ask, "1" for send and "2" for do not send. Asking with the box
  // ticked turns OK into "1" and Cancel into "2", while an unticked Cancel leaves "0". The last
  // two rows have "1" stored but send nothing, as the product is not a T630 or no transport has
  // been chosen.
  const Case cases[] = {
      {"1", "T630", true, 0, false, true, "1"},
      {"2", "T630", true, 0, false, false, "2"},
      {"0", "T630", true, win::IDCANCEL, false, false, "0"},
      {"0", "T630", true, win::IDOK, true, true, "1"},
      {"0", "T630", true, win::IDCANCEL, true, false, "2"},
      {"1", "T610", true, 0, false, false, "1"},
      {"1", "T630", false, 0, false, false, "1"},
  };
  for (const Case& c : cases) {
    Station station;
    // The send waits at most 600 ms for the connect thread: unscaled, so a loaded machine still
    // lets the thread finish in time (it returns at once on the fake transport).
    platform::setWaitScale(1.0);
    station.setUpdateSetting("Ferrimo", "FerrimoShutDown", c.remembered);
    uitest::RecordingTechnology technology;
    uitest::FakeProduct product(c.product, &technology);
    uitest::FakeTransport transport;
    auto window = station.window();
    window->OnInitDialog();
    window->run().currentProduct = &product;
    window->run().currentTransport = &transport;
    window->run().state.defaultTransportSet = c.transportChosen;
    bool asked = false;
    QString caption, question;
    // The handler is registered only where a question is expected, so asked stays false in the
    // other rows.
    if (c.answer) {
      uitest::whenModal([&](QWidget* dialog) {
        asked = true;
        caption = dialog->windowTitle();
        question = dialog->findChild<QWidget*>(QStringLiteral("1273"))->property("text").toString();
        auto* remember = dialog->findChild<QCheckBox*>(QStringLiteral("2149"));
        EXPECT_EQ(remember->text(), QStringLiteral("Remember my answer."));
        remember->setChecked(c.tick);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(c.answer)), Qt::LeftButton);
      });
    }
    window->OnClose();
    EXPECT_EQ(asked, c.answer != 0) << c.remembered << " " << c.product;
    if (asked) {
      EXPECT_EQ(caption, QStringLiteral("T635 Ferrimo shutdown"));
      // The 32 blanks are part of the text the dialog shows and are compared with it.
      EXPECT_EQ(question, QStringLiteral("Would you like to shut down the connected T635") + QString(32, ' ') +
                              QStringLiteral("Ferrimo as well?"));
    }
    EXPECT_EQ(technology.commands, c.sent ? std::vector<std::string>{"SYST:SHUT"} : std::vector<std::string>{});
    // The shut-down command makes a connect of its own, so the count is 1 exactly when the command
    // is sent.
    EXPECT_EQ(transport.connects, c.sent ? 1 : 0);
    EXPECT_EQ(station.updateSetting("Ferrimo", "FerrimoShutDown"), c.rememberedAfter);
    // The connected instrument is reset before, whatever the answer.
    EXPECT_EQ(technology.resets, 1);
  }
}

TEST(MainWindowShutDown, NoShutDownCommandWhileTheConnectStillRuns) {
  Station station;
  testsupport::LogCapture capture;
  station.setUpdateSetting("Ferrimo", "FerrimoShutDown", "1");
  uitest::RecordingTechnology technology;
  uitest::FakeProduct product("T630", &technology);
  uitest::FakeTransport transport;
  // Holds the connect, so that the shut-down's limited wait runs out while the thread is still at
  // work. The command must then be dropped with a warning, as there is no finished connection to
  // send it on.
  transport.hold = true;
  auto window = station.window();
  window->OnInitDialog();
  window->run().currentProduct = &product;
  window->run().currentTransport = &transport;
  window->run().state.defaultTransportSet = true;
  window->OnClose();
  EXPECT_TRUE(technology.commands.empty());
  EXPECT_EQ(capture.messages("Menue", "WARN"),
            std::vector<std::string>{"T635 shut-down: the connection did not finish; SYST:SHUT not sent"});
  EXPECT_EQ(product.selected, "COMMON");
  // The connect thread finishes on the transport it was handed.
  transport.hold = false;
  while (window->run().ShutDownConnectBusy()) std::this_thread::yield();
  // The thread works on a transport that belongs to this test, hence the wait above before the
  // test may end. The connect does complete, and still no command follows it late.
  EXPECT_EQ(transport.connects, 1);
  EXPECT_TRUE(technology.commands.empty());
}
