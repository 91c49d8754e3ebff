// Start-up of the main window on a station: tab pages, run panel, settings files, locks, view,
// timers and the default-device connection.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <filesystem>

#include "DeviceSettings.h"
#include "ModHub.h"
#include "RunController.h"
#include "basicinterpreter.h"
#include "common/resources.h"
#include "config/tabconfigmain.h"
#include "editor/tabtesteditor.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/tabctrl.h"
#include "frame/tabrunning.h"
#include "UpdateVersions.h"
#include "limits/tablimiteditor.h"
#include "coupling/tabcalculatecpl.h"
#include "modeleditor/tabmodeleditor.h"
#include "platform/profile/profile.h"
#include "reports/tabreports.h"
#include "scrambler.h"
#include "tests/main/ui/frame/station.h"
#include "x2t/tabx2teditor.h"

using uitest::Station;

// Walks one start from the constructed window to the shown one. The caption is read before
// OnInitDialog because the start replaces it with one that carries the identifier from config.ini,
// so that file has to be written first.
TEST(MainWindowStart, EightTabsInOrderWithThePagesOfThisBuild) {
  Station station;
  // The plain lines go through descrambleTextLines with the data file key before they are written,
  // as the start reads config.ini in that form. The 3 of Identifier& comes back further down as
  // "ID: 3" in the caption.
  station.write("Data/Init/config.ini", descrambleTextLines("[General]\nIdentifier&=3,None\n", kDefaultDataFileKey));
  auto window = station.window();
  // The caption of the window's template, until the Configuration page names the station.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrova T551 Talvir Basic"));
  // Set to a value other than the expected 4, so the check after the start proves that
  // OnInitDialog wrote it and that it was not left over from an earlier test in the same process.
  g_scriptRunState = 1;
  window->OnInitDialog();
  EXPECT_EQ(g_scriptRunState, 4);
  const char* titles[] = {
      "Configuration",      "Running",      "Report Summary", "CPL (GSM/WCDMA/LTE/TDSCDMA)", "Model Editor",
      "Test Script Editor", "Limit Editor", "X2T Editor"};
  CTabCtrlSSL* tabs = window->tabControl();
  // Fatal on purpose of the loops below: they index titles[] and the tabs with 0 to 7, so another
  // count would make their results meaningless.
  ASSERT_EQ(tabs->count(), 8);
  // The start makes the Running page it shows; every other page waits until it is first shown or
  // asked for.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tabs->tabText(i), QLatin1String(titles[i]));
    // builtTabPage only reports a page that exists and gives null otherwise, while tabPage makes
    // the page. This loop therefore has to finish before the next one starts asking for pages.
    EXPECT_EQ(window->builtTabPage(i) != nullptr, i == tabpage::kRunning);
  }
  for (int i = 0; i < 8; ++i) {
    QWidget* page = window->tabPage(i);
    ASSERT_NE(page, nullptr) << i;
    // Made later, it lies in its tab and fills it.
    EXPECT_TRUE(tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page)) << i;
    EXPECT_EQ(page->geometry(), tabs->widget(i)->rect()) << i;
    EXPECT_EQ(window->builtTabPage(i), page);
    // From here each index is matched to the class its page must have. Every branch ends in
    // continue, so a tab index without a branch reaches the ADD_FAILURE at the bottom; a new tab
    // needs a branch of its own here.
    if (i == tabpage::kRunning) {
      EXPECT_NE(qobject_cast<CTabRunning*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kTestEditor) {
      EXPECT_NE(qobject_cast<CTabTestEditor*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kReports) {
      EXPECT_NE(qobject_cast<CTabReports*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kConfiguration) {
      EXPECT_NE(qobject_cast<CTabConfigMain*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kLimitEditor) {
      EXPECT_NE(qobject_cast<CTabLimitEditor*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kModelEditor) {
      EXPECT_NE(qobject_cast<CTabModelEditor*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kCpl) {
      EXPECT_NE(qobject_cast<CTabCalculateCPL*>(page), nullptr);
      continue;
    }
    if (i == tabpage::kX2TEditor) {
      EXPECT_NE(qobject_cast<CTabX2TEditor*>(page), nullptr);
      continue;
    }
    ADD_FAILURE() << "tab " << i << " has no page of its own";
  }
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The run panel sits in the Running page with the station's first phone chosen.
  ASSERT_NE(mainRunPanel, nullptr);
  EXPECT_EQ(mainRunPanel->parentWidget(), tabs->widget(1));
  // The panel must be an embedded child of the page and not a top-level window of its own.
  EXPECT_FALSE(mainRunPanel->isWindow());
  EXPECT_EQ(mainRunPanel->GetGroup(), QStringLiteral("KESTROVA DEMO"));
  EXPECT_EQ(mainRunPanel->GetScript(), QStringLiteral("GSM_QUICK.SCR"));
  EXPECT_TRUE(mainRunPanel->runButton()->isEnabled());
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  // Start-up order of the outside calls.
  const std::vector<std::string> expected = {"engine.merge", "engine.tac", "update.inHouse", "t790.table"};
  // The whole list is compared, not just single entries. This fixes the order and also shows that
  // the fixture's settings cause no other recorded call, such as an update check or a
  // synchronisation.
  EXPECT_EQ(station.log.calls, expected);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("ID: 3  Kestrova T555 Quintora"));
  // The banner is stretched to the tab control's width less one.
  auto* banner = window->findChild<QLabel*>(QStringLiteral("2117"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->pixmap().width(), tabs->width() - 1);
  EXPECT_EQ(banner->pixmap().height(), bitmapResource(resource::kBitmapBanner).height());
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("1257"))->isVisible());
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("1259"))->isVisible());
}

// The pages other than Running are made when they are first shown; the work on the station's
// files that making them does (delivered files copied, defaults written, the CDMA user database
// grouped) is done at the start all the same, since a run reads those files.
TEST(MainWindowStart, LaterPagesWaitForTheirTabButTheirStationFilesArePreparedAtTheStart) {
  Station station;
  // Kept in a variable because the working copy limit.lim has to equal the delivered limit.def
  // byte for byte, still in its scrambled form.
  const std::string limits = descrambleTextLines("[GSM]\nPhase Error RMS=-5,5,deg\n", kDefaultDataFileKey);
  station.write("Data/Limits/limit.def", limits);
  // One delivered name is in lower case and the next in upper case, yet both lead to an upper-case
  // .DAT name below. The start must find its source files whatever their case, also on a file
  // system that tells the two apart.
  station.write("Data/CPL_DB/mpcuser.org", "DELIVERED CDMA\r\n");
  station.write("Data/CPL_DB/MPTUSER.ORG", "delivered tetra");
  station.write("Data/Init/config.ini",
                descrambleTextLines("[General]\nIdentifier&=3,None\nReport Summary Path$=.\\Sum\\\nPassword?=" +
                                        ScrambleLockPassword("pw") + "\n",
                                    kDefaultDataFileKey));
  // Empty before the start, so the password found afterwards can only have come from config.ini.
  g_storedConfigPassword.clear();
  auto window = station.window();
  window->OnInitDialog();
  // What the Configuration page's loading of config.ini gives the rest of the program.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("ID: 3  Kestrova T555 Quintora"));
  // The leading ".\" of the configured path is replaced by the station's folder and a slash, and
  // the rest stays as written: ".\Sum\" becomes "<folder>/Sum\" with its closing backslash.
  EXPECT_EQ(station.updateSetting("Report", "Path"), station.folder().string() + "/Sum\\");
  EXPECT_EQ(g_storedConfigPassword, ScrambleLockPassword("pw"));
  // The list holds the seven tabs other than Running. As none of their pages exists at this point,
  // the files checked next cannot be the work of a page's constructor.
  for (int index : {tabpage::kConfiguration, tabpage::kReports, tabpage::kCpl, tabpage::kModelEditor,
                    tabpage::kTestEditor, tabpage::kLimitEditor, tabpage::kX2TEditor})
    EXPECT_EQ(window->builtTabPage(index), nullptr) << index;
  EXPECT_EQ(station.read("Data/Limits/limit.lim"), limits);
  EXPECT_EQ(station.read("Data/CPL_DB/MPTUSER.DAT"), "delivered tetra");
  // The copied CDMA database was grouped (its ungrouped text kept beside it).
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT.bak"), "DELIVERED CDMA\r\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(station.folder() / "Data/Init/T790-LteCouplingLoss.ini"));

  // The technician picks the Limit Editor: its page is made, fills its tab and lists limit.lim.
  CTabCtrlSSL* tabs = window->tabControl();
  QTabBar* bar = tabs->tabBar();
  // A click on the tab bar takes the same route as an operator's choice. tabRect gives the tab's
  // place in the bar's own coordinates, which is what mouseClick expects for that widget.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabpage::kLimitEditor).center());
  ASSERT_EQ(tabs->currentIndex(), tabpage::kLimitEditor);
  // Read with builtTabPage and not tabPage, since tabPage would make the page itself and so hide a
  // click that failed to do it.
  auto* page = dynamic_cast<CTabLimitEditor*>(window->builtTabPage(tabpage::kLimitEditor));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->geometry(), tabs->currentWidget()->rect());
  // The controls carry their numeric identifier as object name, so they are found by the number
  // turned into text.
  auto* files = page->findChild<QComboBox*>(QString::number(CTabLimitEditor::kFiles));
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->currentText(), QStringLiteral("limit.lim"));
  // Shown again, it is the same page; the pages not shown are still to be made.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabpage::kRunning).center());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabpage::kLimitEditor).center());
  // Comparing the pointers shows that the page was kept while another tab was in front and was not
  // built a second time.
  EXPECT_EQ(window->builtTabPage(tabpage::kLimitEditor), page);
  EXPECT_EQ(window->builtTabPage(tabpage::kModelEditor), nullptr);
  EXPECT_TRUE(station.boxes.boxes.empty());
}

// The help record is raised to 7.70 when it is absent or older and is kept when it is newer. The
// application record ends as 7.92 in every case here, whether it was 7.10 before or did not exist.
TEST(MainWindowStart, VersionRecords) {
  struct Case {
    const char* storedHelp;  // null: no Version.dat
    const char* help;
  };
  // Versions compare as texts: "10.00" is older than "7.70", and "7.7a" newer.
  const Case cases[] = {{nullptr, "7.70"}, {"8.00", "8.00"},  {"7.50", "7.70"},
                        {"7.70", "7.70"},  {"10.00", "7.70"}, {"7.7a", "7.7a"}};
  for (const Case& c : cases) {
    Station station;
    const std::string file = (station.folder() / "Version.dat").string();
    if (c.storedHelp) {
      platform::writeProfileString("UpdateVersion", "Help_T55X", c.storedHelp, file);
      platform::writeProfileString("UpdateVersion", "Application_T55X", "7.10", file);
    }
    // The window is a temporary that is destroyed at the end of this statement. The records are
    // thus read after both the start and the end of the window.
    station.window()->OnInitDialog();
    EXPECT_EQ(platform::getProfileString("UpdateVersion", "Help_T55X", "", file), c.help)
        << (c.storedHelp ? c.storedHelp : "none");
    EXPECT_EQ(platform::getProfileString("UpdateVersion", "Application_T55X", "", file), "7.92");
  }
}

TEST(MainWindowStart, TimersArmedByTheSettings) {
  struct Case {
    const char* periodicUpdate;
    const char* updateCycle;
    const char* periodicSync;
    const char* syncCycle;
    int timer1;
    int timer2;
  };
  // Periods are in milliseconds, with -1 for a timer that is not armed: 3600000 is one hour,
  // 43200000 twelve hours, 86400000 a day and 432000000 five days. The same cycle number means
  // different times for the two timers: cycle 1 is a day for the update check but twelve hours for
  // the synchronisation. A PeriodicCheck of 2 arms the update timer just as 1 does, and 0 leaves
  // it off whatever the cycle says.
  const Case cases[] = {
      {"0", "0", "0", "0", -1, -1},
      {"1", "0", "1", "0", 43200000, 3600000},
      {"1", "1", "1", "1", 86400000, 43200000},
      {"2", "1", "1", "2", 86400000, 86400000},
      {"0", "1", "1", "3", -1, 432000000},
      {"0", "0", "1", "7", -1, -1},  // not a cycle the settings write: no periodic synchronisation
  };
  for (const Case& c : cases) {
    Station station;
    station.setUpdateSetting("Section1", "PeriodicCheck", c.periodicUpdate);
    station.setUpdateSetting("Section1", "TimeCycle", c.updateCycle);
    station.setUpdateSetting("SyncSettings", "PeriodicCheck", c.periodicSync);
    station.setUpdateSetting("SyncSettings", "TimeCycle", c.syncCycle);
    auto window = station.window();
    window->OnInitDialog();
    EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), c.timer1) << c.updateCycle;
    EXPECT_EQ(window->timerPeriod(CMenueDlg::kSyncTimer), c.timer2) << c.syncCycle;
    // No run is going on after a plain start, so the progress timer must stay off whatever the
    // settings are.
    EXPECT_EQ(window->timerPeriod(CMenueDlg::kProgressTimer), -1);
  }
}

TEST(MainWindowStart, StartupChecksAndTheSynchronisationMenu) {
  Station station;
  station.setUpdateSetting("Section1", "StartupCheck", "1");
  // This UpdateMethod belongs to the program update and is handed on as the argument of the check,
  // hence "update.check 2" in the log. The key of the same name in SyncSettings is a separate one
  // and chooses between reading and writing.
  station.setUpdateSetting("Section1", "UpdateMethod", "2");
  station.setUpdateSetting("SyncSettings", "StartupCheck", "1");
  auto window = station.window();
  window->OnInitDialog();
  EXPECT_EQ(station.log.count("update.check 2"), 1);
  // The fixture's station reads (UpdateMethod 1): it reads at start-up and cannot write.
  EXPECT_EQ(station.log.count("sync.readChanges"), 1);
  EXPECT_FALSE(window->commandAction(CommandId::SyncWrite)->isEnabled());
  EXPECT_FALSE(window->commandAction(CommandId::SyncSingle)->isEnabled());
  EXPECT_TRUE(window->commandAction(CommandId::SyncReadAll)->isEnabled());

  // The second station has its own folder and its own log, so the counts of the two starts do not
  // mix although both windows are alive.
  Station writer;
  writer.setUpdateSetting("SyncSettings", "UpdateMethod", "0");
  writer.setUpdateSetting("SyncSettings", "StartupCheck", "1");
  auto writing = writer.window();
  writing->OnInitDialog();
  // StartupCheck is on here as well, but a station that writes (UpdateMethod 0) must not fetch
  // changes when it starts.
  EXPECT_EQ(writer.log.count("sync.readChanges"), 0);
  EXPECT_TRUE(writing->commandAction(CommandId::SyncWrite)->isEnabled());
}

TEST(MainWindowStart, LocksFromTheSettings) {
  // "7" stands beside "0" and "1" to show that a value other than 0 and 1 also locks.
  for (const char* value : {"0", "1", "7"}) {
    Station station;
    // Filled in when the page is made, so a null pointer also tells that the page does not exist
    // yet.
    uitest::FakeConfigurationPage* configuration = nullptr;
    station.usePage(tabpage::kConfiguration, configuration);
    station.setUpdateSetting("BlockingSection", "AUDI", value);
    station.setUpdateSetting("BlockingSection", "BMW", value);
    auto window = station.window();
    window->OnInitDialog();
    const bool on = std::string(value) != "0";
    EXPECT_EQ(window->m_bConfigurationLocked, on);
    EXPECT_EQ(window->run().state.configLocked, on);
    EXPECT_EQ(window->commandAction(CommandId::ConfigurationLocked)->isChecked(), on);
    // The Configuration page, made when it is first needed, takes the lock then.
    EXPECT_EQ(configuration, nullptr);
    ASSERT_NE(window->tabPage(tabpage::kConfiguration), nullptr);
    ASSERT_NE(configuration, nullptr);
    // The recorded list has exactly one entry: the page is told its lock state once when it is
    // made, also when that state is "not locked".
    EXPECT_EQ(configuration->locked, std::vector<bool>{on});
    EXPECT_EQ(window->m_bCplTabLocked, on);
    EXPECT_EQ(window->commandAction(CommandId::CplTabLocked)->isChecked(), on);
    // 3 is the index of the CPL tab in the order checked by the first test, and -1 means that no
    // tab is locked.
    EXPECT_EQ(window->tabControl()->GetLockedPage(), on ? 3 : -1);
  }
}

TEST(MainWindowStart, CompleteGroupFileStartsAsACopyOfTheDisplayedGroups) {
  Station station;
  const std::string phones = station.read("Data/Init/phones.ini");
  // The comparison below only means something if the source has content.
  ASSERT_FALSE(phones.empty());
  station.window()->OnInitDialog();
  EXPECT_EQ(station.read("Data/Init/phonesall.ini"), phones);

  Station kept;
  // A complete group file that already exists is left alone: the copy is made only when the file
  // is absent, otherwise each start would drop groups that are not displayed.
  kept.write("Data/Init/phonesall.ini", "all groups");
  kept.window()->OnInitDialog();
  EXPECT_EQ(kept.read("Data/Init/phonesall.ini"), "all groups");

  Station without;
  // With no displayed groups to copy from, the start must get by without creating an empty
  // complete file.
  std::filesystem::remove(without.folder() / "Data/Init/phones.ini");
  without.window()->OnInitDialog();
  EXPECT_FALSE(std::filesystem::exists(without.folder() / "Data/Init/phonesall.ini"));
}

TEST(MainWindowStart, FtpServerOnlyForAConnectedT630) {
  struct Case {
    const char* product;  // null: none connected
    FtpStart answer;
    bool started;
    const char* settingAfter;
  };
  // The server is asked for only when the connected product is a T630, though the setting is on in
  // all rows. If it cannot listen, the start writes the setting back as 0 and tells the operator;
  // in the other rows the setting stays 1 and no box appears.
  const Case cases[] = {
      {"T610", FtpStart::Started, false, "1"},     {nullptr, FtpStart::Started, false, "1"},
      {"T630", FtpStart::Started, true, "1"},      {"T630", FtpStart::CannotListen, true, "0"},
  };
  for (const Case& c : cases) {
    Station station;
    uitest::FakeProduct product(c.product ? c.product : "");
    // For the null case the product object exists but is not given to the station, so the registry
    // answers with null and nothing is connected. The pointer has to be set before the start,
    // which is when the registry is made.
    if (c.product) station.startupProduct = &product;
    station.ftpAnswer = c.answer;
    station.setUpdateSetting("SyncSettings", "ActivateT630Synch", "1");
    station.window()->OnInitDialog();
    // The log entry holds the port and the number of users, and count compares whole texts.
    // Another port or user number would therefore count as 0.
    EXPECT_EQ(station.log.count("sync.ftp 21 2"), c.started ? 1 : 0) << (c.product ? c.product : "none");
    EXPECT_EQ(station.updateSetting("SyncSettings", "ActivateT630Synch"), c.settingAfter);
    if (c.answer == FtpStart::CannotListen) {
      ASSERT_EQ(station.boxes.boxes.size(), 1u);
      EXPECT_EQ(station.boxes.boxes[0].text,
                QStringLiteral("Port 21 is used, please terminate the other FTP - Server and restart Talvir"));
      EXPECT_EQ(station.boxes.boxes[0].style, win::MB_ICONEXCLAMATION | win::MB_OK);
    } else {
      EXPECT_TRUE(station.boxes.boxes.empty());
    }
  }
}

TEST(MainWindowStart, StoredCompactViewOpensTheCompactWindowAtItsPlace) {
  Station station;
  station.setUpdateSetting("Talvir_Settings", "UseCompactview", "1");
  station.setUpdateSetting("Talvir_Start", "View", "1");
  station.setUpdateSetting("Talvir_Start", "Left", "40");
  station.setUpdateSetting("Talvir_Start", "Top", "55");
  auto window = station.window();
  window->OnInitDialog();
  EXPECT_TRUE(window->m_bUseCompactView);
  EXPECT_TRUE(window->commandAction(CommandId::UseCompactView)->isChecked());
  EXPECT_EQ(station.updateSetting("Talvir_Settings", "UseCompactview"), "1");
  // The main window is minimised, not closed, while the compact window stands in the place read
  // from Left and Top.
  EXPECT_TRUE(window->isMinimized());
  ASSERT_NE(window->compactWindow(), nullptr);
  EXPECT_EQ(window->compactWindow()->pos(), QPoint(40, 55));
  EXPECT_TRUE(window->compactWindow()->isVisible());
  EXPECT_EQ(window->compactWindow()->windowTitle(), window->windowTitle());
  ASSERT_NE(compactRunPanel, nullptr);
  EXPECT_EQ(compactRunPanel->parentWidget(), window->compactWindow());

  // "View" off: the main window starts normal; "UseCompactview" 0 stays 0.
  Station plain;
  auto normal = plain.window();
  normal->OnInitDialog();
  EXPECT_FALSE(normal->m_bUseCompactView);
  EXPECT_FALSE(normal->isMinimized());
  EXPECT_EQ(normal->compactWindow(), nullptr);
  EXPECT_EQ(plain.updateSetting("Talvir_Settings", "UseCompactview"), "0");
}

TEST(MainWindowStart, DefaultDeviceFromTheSettingsThroughTheRegistry) {
  const std::filesystem::path fixtures = uitest::registryFixtureFolder();
  if (!std::filesystem::exists(fixtures / "fx_product_t610.so")) GTEST_SKIP() << "registry fixtures not built";
  struct Case {
    const char* product;
    const char* transport;
    const char* connectedProduct;  // null: none
    const char* connectedTransport;
  };
  // Product and transport are looked up independently. For GPIB no module is staged, so the
  // transport stays null while T610 still connects; for T999 it is the other way round.
  const Case cases[] = {
      {"T610", "TCP", "T610", "TCP"},
      {"T610", "none", "T610", "TCP"},  // no instrument transport chosen: the module still gets TCP
      {"T610", "GPIB", "T610", nullptr},
      {"T999", "TCP", nullptr, "TCP"},
  };
  for (const Case& c : cases) {
    Station station;
    station.stageModules({fixtures / "fx_product_t610.so"}, {fixtures / "fx_transport_tcp.so"});
    DeviceSettings(DeviceSettingsPath()).Set(devicesettings::kDefaultProduct, c.product);
    DeviceSettings(DeviceSettingsPath()).Set(devicesettings::kDefaultTransport, c.transport);
    ModHub hub;
    // The order of these declarations matters. The window is destroyed before the hub, so
    // theEngine points at a living hub for as long as the window exists, and the station's
    // destructor clears the pointer last.
    theEngine = &hub;
    FrameParts parts = station.parts();
    // The station's own engine link only records calls, so the one of this build takes its place.
    parts.engine = std::move(FrameParts::thisBuild().engine);
    parts.registry = modHubRegistryFactory();
    CMenueDlg window(std::move(parts));
    window.OnInitDialog();
    ProductModule* connectedProduct = window.run().currentProduct;
    TransportInterface* connectedTransport = window.run().currentTransport;
    if (c.connectedProduct) {
      ASSERT_NE(connectedProduct, nullptr) << c.product;
      EXPECT_EQ(connectedProduct->getModuleName(), c.connectedProduct);
    } else {
      EXPECT_EQ(connectedProduct, nullptr) << c.product;
    }
    if (c.connectedTransport) {
      ASSERT_NE(connectedTransport, nullptr) << c.transport;
      EXPECT_EQ(connectedTransport->getTransportName(), c.connectedTransport);
    } else {
      EXPECT_EQ(connectedTransport, nullptr) << c.transport;
    }
    // A default device that cannot be found is passed over silently: the rows with a null product
    // or transport must not open a box either.
    EXPECT_TRUE(station.boxes.boxes.empty());
  }
}

// No ModHub is made here, and the Station constructor has set theEngine to null. The start has to
// cope with the missing hub and leave both pointers null.
TEST(MainWindowStart, NoRegistryConnectsNothing) {
  Station station;
  FrameParts parts = station.parts();
  parts.engine = std::move(FrameParts::thisBuild().engine);
  parts.registry = modHubRegistryFactory();
  CMenueDlg window(std::move(parts));
  window.OnInitDialog();
  EXPECT_EQ(window.run().currentProduct, nullptr);
  EXPECT_EQ(window.run().currentTransport, nullptr);
}

// The start-up merges delivered data files into the working copies and gives the user TAC file
// its header line, before the pages read them.
TEST(MainWindowStart, MergesDeliveredDataFilesAndChecksTheUserTacFile) {
  Station station;
  // The delivered file and the working copy have the same section but different keys. The merge
  // must add the delivered key and keep the user's own entry with its value.
  station.write("Data/Merge/SpecialUserEntries.ini", "[DecisionBoxes]\r\nBluetooth Test=Go on?\r\n");
  station.write("Data/Init/SpecialUserEntries.ini", "[DecisionBoxes]\r\nWiFi Test Part 1=Mine\r\n");
  station.write("Data/CPL_DB/TAC6USER.DAT", "35123456,Model\r\n");
  FrameParts parts = station.parts();
  parts.engine = std::move(FrameParts::thisBuild().engine);
  CMenueDlg window(std::move(parts));
  window.OnInitDialog();
  EXPECT_EQ(testsupport::readFile(station.folder() / "Data/Init/SpecialUserEntries.ini"),
            "[DecisionBoxes]\r\nBluetooth Test=Go on?\r\nWiFi Test Part 1=Mine\r\n");
  // The delivered folder is gone after the merge, so a later start finds nothing to merge again.
  EXPECT_FALSE(std::filesystem::exists(station.folder() / "Data/Merge"));
  // The header line goes in front and the user's existing entry follows unchanged.
  EXPECT_EQ(testsupport::readFile(station.folder() / "Data/CPL_DB/TAC6USER.DAT"), "-9,SUWN\r\n35123456,Model\r\n");
  EXPECT_TRUE(station.boxes.boxes.empty());
}

TEST(VersionCheck, PrefixSuffixThenSeparator) {
  struct Case {
    const char* current;
    const char* candidate;
    bool newer;
  };
  // Parts are compared as texts, so 7.70 counts as newer than 10.00 because "7" sorts after "1".
  // The separator decides only when the parts around it are equal: between 7b92 and 7.92 the dot
  // counts as newer, and between 7a92 and 7b92 the later letter does. Equal versions are not
  // newer, and a text without a separator, such as 770 or an empty one, counts as older than 7.70.
  const Case cases[] = {
      {"7.50", "7.70", true},  {"7.70", "7.70", false}, {"8.00", "7.70", false}, {"10.00", "7.70", true},
      {"7a92", "7b92", true},  {"7b92", "7a92", false}, {"7b92", "7.92", true},  {"7.92", "7a92", false},
      {"7.92", "7b92", false}, {"0.00", "7.70", true},  {"", "7.70", true},      {"770", "7.70", true},
      {"7.70", "770", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNewerVersion(c.current, c.candidate), c.newer) << c.current << " -> " << c.candidate;
}
