// The GSM channel scan from the Test Channels page of the main window: the T610 plug-in against the
// simulated test set, a scanning module that moves the bar and replaces a channel, the technician's
// Cancel during a scan, and a station without an instrument connection; the T650's scan against the
// simulated T650 on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <map>
#include <memory>

#include "BasicException.h"
#include "ModuleRegistry.h"
#include "RunHooks.h"
#include "basicinterpreter.h"
#include "config/tabconfigmain.h"
#include "config/tabconfigtestchannels.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "run/questiondialogs.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/support/waitscale.h"
#include "tests/main/ui/frame/serialtestset.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace chscantest {

using runtest::press;

const char* const kBands =
    "[GSM]\n"
    "LOW Channel_850=128,128,251\n"
    "MID Channel_850=190,128,251\n"
    "HIGH Channel_850=251,128,251\n"
    "LOW E-Channel_900=975,0,124,1,975,1023\n"
    "MID E-Channel_900=37,0,124,1,975,1023\n"
    "HIGH E-Channel_900=124,0,124,1,975,1023\n"
    "BCCH E-Channel_900=60,0,124,1,975,1023\n"
    "LOW Channel_1800=512,512,885\n"
    "MID Channel_1800=698,512,885\n"
    "HIGH Channel_1800=885,512,885\n"
    "LOW Channel_1900=512,512,810\n"
    "MID Channel_1900=661,512,810\n"
    "HIGH Channel_1900=810,512,810\n";

std::string configText() {
  return std::string("[General]\nResult Folder Path$=.\\Results\\\nIdentifier&=None,1\n") + kBands;
}

// A module whose scan moves the scanner's bar through its progress events and finds channel 37 of
// E-GSM 900 disturbed (38 is free); the technician may press a button of the scanner meanwhile.
class ScanningTechnology : public FixtureTechnology {
 public:
  void COMMON_ReadChannelLimits(std::string text) override { limitsText = text; }
  void COMMON_ChScan(std::string request) override {
    requests.push_back(request);
    if (failScan) {
      auto* e = new ProductModuleException;
      e->code = 10101;
      e->text = "the scan broke off";
      throw e;
    }
    for (int event = 0; event < 100; ++event) {
      SETCHANNELSCANPROGRESSEVENT(event);
      bars.push_back(bar != nullptr ? bar->value() : -1);
      if (event == 10 && pressDuringScan >= 0) press(scanner, pressDuringScan);
      if (stopFlag) return;
    }
    scannedChannel = EGsm900MidChannel;
    EGsm900MidChannel = 38;
  }
  void svReset() override { ++resets; }
  void disconnectTransport() override { ++disconnects; }

  QWidget* scanner = nullptr;
  QProgressBar* bar = nullptr;
  int pressDuringScan = -1;
  bool failScan = false;
  std::string limitsText;
  std::vector<std::string> requests;
  std::vector<int> bars;
  double scannedChannel = 0;
  int resets = 0, disconnects = 0;
};

// The scanning module as the only product, behind a transport.
class ScanRegistry : public ModuleRegistry {
 public:
  ScanRegistry(ProductModule& product, TransportInterface& transport) : product_(product), transport_(transport) {}
  ProductModule* getProductReference(const std::string&) override { return &product_; }
  TransportInterface* getTransportReference(const std::string&) override { return &transport_; }

 private:
  ProductModule& product_;
  TransportInterface& transport_;
};

class ChannelScan : public ::testing::Test {
 protected:
  ChannelScan() {
    station.write("Data/Init/config.ini", descrambleTextLines(configText(), kDefaultDataFileKey));
    station.write("Data/Channels/site.tcf", descrambleTextLines(configText(), kDefaultDataFileKey));
  }
  std::unique_ptr<CMenueDlg> window(RegistryFactory registry) {
    FrameParts parts = station.parts();
    if (registry) parts.registry = std::move(registry);
    auto w = std::make_unique<CMenueDlg>(std::move(parts));
    w->OnInitDialog();
    return w;
  }
  // The window of the T610 station over TCP to the simulated test set, its scan offered (the main
  // window offers the scan for a T660 or T650 test set; this build's T610 stands in).
  std::unique_ptr<CMenueDlg> t610Window(const sim::TcpServer& server) {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.write("Data/Init/config.ini", descrambleTextLines(configText(), kDefaultDataFileKey));
    auto w = window(modHubRegistryFactory());
    w->configurationPage()->EnableChannelScan(true, false);
    return w;
  }
  static CTabConfigTestChannels& channelsPage(CMenueDlg& w) {
    return *dynamic_cast<CTabConfigMain&>(*w.tabPage(tabpage::kConfiguration)).testChannels();
  }
  static QPushButton* scanButton(CTabConfigTestChannels& page) {
    return page.findChild<QPushButton*>(QString::number(CTabConfigTestChannels::kChannelScan));
  }
  static void chooseSet(CTabConfigTestChannels& page, const QString& name) {
    auto* files = page.findChild<QComboBox*>(QString::number(CTabConfigTestChannels::kChannelFiles));
    const int index = files->findText(name);
    ASSERT_GE(index, 0);
    files->setCurrentIndex(index);
    emit files->activated(index);
  }
  // Ticks the bands of the scanner's list.
  static void tick(QWidget* scanner, const QStringList& bands) {
    auto* list = scanner->findChild<QListWidget*>(QString::number(CChannelScanDlg::kBands));
    for (const QString& band : bands) list->findItems(band, Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
  }
  static QPushButton* startButton(QWidget* scanner) { return scanner->findChild<QPushButton*>(QStringLiteral("1")); }
  std::string plain(const std::string& relative) const {
    return descrambleTextLines(station.read(relative), kDefaultDataFileKey);
  }
  // The value shown for a field of the page's shown section.
  static QString shownValue(CTabConfigTestChannels& page, const QString& field) {
    const auto found = page.fieldList()->findItems(field, Qt::MatchExactly, 0);
    return found.isEmpty() ? QString() : found[0]->text(1);
  }

  uitest::Station station;
};

// The T610 leaves its channels as they are: the scan of "DEFAULT" resets the test set and "Save"
// writes config.ini's channels back unchanged.
TEST_F(ChannelScan, TheT610ScanResetsTheTestSetAndSavesTheChannelsItHas) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  auto w = t610Window(server);
  CTabConfigTestChannels& page = channelsPage(*w);
  set.clearCommands();

  QString afterScan, shownFile;
  bool enabledAfterScan = false;
  int barAfterScan = -1;
  uitest::whenModal([&](QWidget* scanner) {
    shownFile = scanner->findChild<QLabel*>(QString::number(CChannelScanDlg::kChannelFile))->text();
    tick(scanner, {QStringLiteral("900"), QStringLiteral("1800")});
    press(scanner, 1);
    afterScan = startButton(scanner)->text();
    enabledAfterScan = startButton(scanner)->isEnabled();
    barAfterScan = scanner->findChild<QProgressBar*>(QString::number(CChannelScanDlg::kProgress))->value();
    press(scanner, 1);  // "Save"
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  EXPECT_EQ(shownFile, QStringLiteral("DEFAULT"));
  EXPECT_EQ(set.commands(), std::vector<std::string>{"*RST;*OPC?"});
  EXPECT_EQ(afterScan, QStringLiteral("Save"));
  EXPECT_TRUE(enabledAfterScan);
  EXPECT_EQ(barAfterScan, 0);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(plain("Data/Init/config.ini"), configText());
  page.sectionList()->setCurrentRow(0);
  EXPECT_EQ(shownValue(page, QStringLiteral("MID E-Channel_900")), QStringLiteral("37"));
  EXPECT_EQ(w->run().state.scriptRunning, 0);
}

// The scanner's Cancel while the scan's reset waits for the test set: the reset goes out whole (its
// answer is waited for) and the Cancel shows no box, since no device failed.
TEST_F(ChannelScan, ACancelDuringTheScansResetLetsItFinishWithoutABox) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  auto w = t610Window(server);
  CTabConfigTestChannels& page = channelsPage(*w);
  set.clearCommands();
  // The test set holds its answer to the reset until the technician has cancelled.
  uitest::HeldReply reset(set, "*RST;*OPC?");
  // The link waits for the held answer as a station's does, pumping the window as the program's.
  const testsupport::WaitScaleScope scale{testsupport::kStationWaitScale};
  uitest::UiHooksScope hooks;
  bool cancelled = false, releasedBeforeTheEnd = false;
  QWidget* shown = nullptr;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (shown == nullptr || !reset.held()) return;
    if (!cancelled) {
      cancelled = true;
      press(shown, 2);
      return;
    }
    // The pumps after the Cancel come while the reset still waits: its answer comes now.
    poll.stop();
    releasedBeforeTheEnd = true;
    reset.release();
  });
  uitest::whenModal([&](QWidget* scanner) {
    tick(scanner, {QStringLiteral("900")});
    shown = scanner;
    poll.start();
    press(scanner, 1);
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  EXPECT_TRUE(cancelled);
  // The scan's reset waited for its answer after the Cancel.
  EXPECT_TRUE(releasedBeforeTheEnd);
  EXPECT_FALSE(reset.expired());
  EXPECT_EQ(set.commands(), std::vector<std::string>{"*RST;*OPC?"});
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(w->run().state.userBreakRequested, 0);
  EXPECT_EQ(plain("Data/Init/config.ini"), configText());
}

TEST_F(ChannelScan, TheBarFollowsTheModuleAndSaveStoresTheReplacedChannelInTheSet) {
  ScanningTechnology technology;
  uitest::FakeProduct product("T660", &technology);
  uitest::FakeTransport transport;
  auto w = window([&] { return std::make_unique<ScanRegistry>(product, transport); });
  CTabConfigTestChannels& page = channelsPage(*w);
  chooseSet(page, QStringLiteral("site.tcf"));
  w->configurationPage()->EnableChannelScan(true, false);

  uitest::whenModal([&](QWidget* scanner) {
    technology.bar = scanner->findChild<QProgressBar*>(QString::number(CChannelScanDlg::kProgress));
    tick(scanner, {QStringLiteral("900"), QStringLiteral("1800")});
    press(scanner, 1);
    technology.bar = nullptr;
    press(scanner, 1);  // "Save"
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  EXPECT_EQ(technology.requests, std::vector<std::string>{"900,1800,site.tcf"});
  // The module got the set's channels and its text, and reset and released the test set after.
  EXPECT_EQ(technology.scannedChannel, 37.0);
  EXPECT_EQ(technology.limitsText, configText());
  EXPECT_EQ(technology.resets, 1);
  EXPECT_GE(technology.disconnects, 1);
  ASSERT_EQ(technology.bars.size(), 100u);
  EXPECT_EQ(technology.bars[0], 2);
  EXPECT_EQ(technology.bars[98], 100);
  EXPECT_EQ(technology.bars[99], 1);  // the counter wraps
  // Only the scanned channel changed in the file; config.ini stays as it was.
  std::string expected = configText();
  expected.replace(expected.find("MID E-Channel_900=37"), 20, "MID E-Channel_900=38");
  EXPECT_EQ(plain("Data/Channels/site.tcf"), expected);
  EXPECT_EQ(plain("Data/Init/config.ini"), configText());
  page.sectionList()->setCurrentRow(0);
  EXPECT_EQ(shownValue(page, QStringLiteral("MID E-Channel_900")), QStringLiteral("38"));
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

TEST_F(ChannelScan, CancelDuringTheScanBreaksItAndSavesNothing) {
  ScanningTechnology technology;
  technology.pressDuringScan = 2;
  uitest::FakeProduct product("T650", &technology);
  uitest::FakeTransport transport;
  auto w = window([&] { return std::make_unique<ScanRegistry>(product, transport); });
  CTabConfigTestChannels& page = channelsPage(*w);
  w->configurationPage()->EnableChannelScan(true, true);

  QStringList bands;
  uitest::whenModal([&](QWidget* scanner) {
    technology.scanner = scanner;
    auto* list = scanner->findChild<QListWidget*>(QString::number(CChannelScanDlg::kBands));
    for (int row = 0; row < list->count(); ++row) bands << list->item(row)->text();
    tick(scanner, {QStringLiteral("850")});
    press(scanner, 1);
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  EXPECT_EQ(bands, (QStringList{"850", "900", "1800", "1900"}));
  EXPECT_EQ(technology.bars.size(), 11u);  // the module saw the break at its next poll
  // The break ended with the scan it broke.
  EXPECT_EQ(w->run().state.userBreakRequested, 0);
  EXPECT_EQ(technology.resets, 1);
  EXPECT_EQ(plain("Data/Init/config.ini"), configText());
}

TEST_F(ChannelScan, WithoutAConnectionOnlyTheBoxIsShown) {
  ScanningTechnology technology;
  uitest::FakeProduct product("T660", &technology);
  station.startupProduct = &product;  // the station's registry has no transport
  auto w = window(nullptr);
  CTabConfigTestChannels& page = channelsPage(*w);
  w->configurationPage()->EnableChannelScan(true, false);

  bool startEnabled = true;
  uitest::whenModal([&](QWidget* scanner) {
    tick(scanner, {QStringLiteral("1900")});
    press(scanner, 1);
    startEnabled = startButton(scanner)->isEnabled();
    press(scanner, 2);
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text,
            QStringLiteral("No active connection has been defined. Please go to Connection --> Define Interface and "
                           "establish a connection to your instrument."));
  EXPECT_FALSE(startEnabled);
  EXPECT_TRUE(technology.requests.empty());
  // Cancel after a scan that never ran breaks nothing.
  EXPECT_EQ(w->run().state.userBreakRequested, 0);
}

// A scan that the module's error ends lets the instrument go, offers the start button again (no
// "Save") and shows the error in a stop box.
TEST_F(ChannelScan, AScanThatFailsIsUndoneAndCanBeStartedAgain) {
  ScanningTechnology technology;
  technology.failScan = true;
  uitest::FakeProduct product("T650", &technology);
  uitest::FakeTransport transport;
  auto w = window([&] { return std::make_unique<ScanRegistry>(product, transport); });
  CTabConfigTestChannels& page = channelsPage(*w);
  w->configurationPage()->EnableChannelScan(true, true);

  QString startText;
  bool startEnabled = false;
  uitest::whenModal([&](QWidget* scanner) {
    tick(scanner, {QStringLiteral("900")});
    press(scanner, 1);
    startEnabled = startButton(scanner)->isEnabled();
    startText = startButton(scanner)->text();
    press(scanner, 2);
  });
  QTest::mouseClick(scanButton(page), Qt::LeftButton);

  EXPECT_EQ(technology.requests.size(), 1u);
  EXPECT_EQ(technology.disconnects, 1);
  EXPECT_TRUE(startEnabled);
  EXPECT_NE(startText, QStringLiteral("Save"));
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text.toStdString(), GetEngineErrorText(10101));
  EXPECT_EQ(station.boxes.boxes[0].style & 0xF0u, static_cast<unsigned>(win::MB_ICONSTOP));
  EXPECT_EQ(g_scriptRunState, 3);
  EXPECT_EQ(plain("Data/Init/config.ini"), configText());
}

#ifdef MT650_PLUGIN
// The T650 over the serial line: the test set answers the RX level of the traffic channel it was
// last given (levels, else 20).
class T650ChannelScan : public ChannelScan {
 protected:
  static constexpr int kCom = 32;
  T650ChannelScan() {
    set.setObserver([this](const std::string& line) {
      const std::string head = "CONF:GSM:BS:TCH:ARFC ";
      if (line.rfind(head, 0) != 0) return;
      std::vector<std::string>& queued = levels[line.substr(head.size())];
      std::string level = "20";
      if (!queued.empty()) {
        level = queued.front();
        queued.erase(queued.begin());
      }
      set.setState("CALL:MSINFO:RXLevel", level);
    });
    std::string config = configText();
    config.replace(config.find("LOW E-Channel_900=975,0,124,1,975,1023"), 38, "LOW E-Channel_900=62,1,70");
    station.write("Data/Init/config.ini", descrambleTextLines(config, kDefaultDataFileKey));
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<cplstation::Technician>();
      technician = op.get();
      return op;
    };
    runhooks::setClock(&cplstation::StationClock::read);
    runhooks::setSleeper(&cplstation::StationClock::sleep);
  }
  ~T650ChannelScan() override {
    set.setObserver(nullptr);
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
  }
  // Runs the scan of the bands on config.ini, "Save" pressed when offered.
  void scan(const QStringList& bands) {
    technician = nullptr;
    w = window(modHubRegistryFactory());
    CTabConfigTestChannels& page = channelsPage(*w);
    w->configurationPage()->EnableChannelScan(true, false);
    uitest::whenModal([&](QWidget* scanner) {
      tick(scanner, bands);
      press(scanner, 1);
      press(scanner, startButton(scanner)->text() == QStringLiteral("Save") ? 1 : 2);
    });
    QTest::mouseClick(scanButton(page), Qt::LeftButton);
    page.sectionList()->setCurrentRow(0);
    lowChannel = shownValue(page, QStringLiteral("LOW E-Channel_900"));
  }
  std::string scanLog() const { return station.read("ScanLog.Log"); }
  // The CONTINUE texts the technician was shown; the station has no limit file, so the scan's
  // start tells about it first.
  std::vector<std::string> decisions() const {
    std::vector<std::string> shown;
    if (technician == nullptr) return shown;
    for (const std::string& text : technician->texts)
      if (text.rfind("decision:", 0) == 0) shown.push_back(text.substr(9));
    return shown;
  }
  std::vector<std::string> scanTexts(const std::string& last) const {
    return {"An error has occurred!\n\nLimit file does not exist ...\npress 'CONTINUE'\n", last};
  }

  sim::TestSet set{"T650"};
  uitest::SerialTestSet serial{station, set, MT650_PLUGIN, USBLINK_PLUGIN, "T650", kCom};
  std::map<std::string, std::vector<std::string>> levels;
  cplstation::Technician* technician = nullptr;  // the open window's
  std::unique_ptr<CMenueDlg> w;
  QString lowChannel;
};

TEST_F(T650ChannelScan, ADisturbedChannelIsReplacedAndTheScanEndsWithItsNotice) {
  levels["62"] = {"21", "20"};
  scan({QStringLiteral("900")});

  const std::string log = scanLog();
  EXPECT_NE(log.find("Channel:62 ; RX-Level: 21\r\nInterference on channel:62\r\nChannel:63 ; RX-Level: 20\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(lowChannel, QStringLiteral("63"));
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(decisions(), scanTexts("All used channels for the selected bands have been scanned.\n Please press 'Save' "
                                   "to store the new channels \n or press 'Cancel' to use the current onces."));
  // Saved: config.ini holds the replacement.
  EXPECT_NE(plain("Data/Init/config.ini").find("LOW E-Channel_900=63,1,70"), std::string::npos);
}

TEST_F(T650ChannelScan, ALostCallEndsTheScanOnItsChannel) {
  levels["62"] = {"255"};
  scan({QStringLiteral("900")});
  EXPECT_EQ(scanLog(),
            "CHANNEL SCAN\t(GSM test channels)\r\nChannel:62 ; RX-Level: 255\r\nCall was lost on channel:62\r\n");
  EXPECT_EQ(lowChannel, QStringLiteral("62"));
  EXPECT_EQ(decisions(), scanTexts("Call was lost on channel: 62\n\n Scan will be aborted!"));
}

TEST_F(T650ChannelScan, AScanWithoutInterferenceSaysSo) {
  scan({QStringLiteral("900")});
  EXPECT_EQ(lowChannel, QStringLiteral("62"));
  EXPECT_EQ(decisions(), scanTexts("No interferences with the used channels have been found."));
}
#endif

}  // namespace chscantest
