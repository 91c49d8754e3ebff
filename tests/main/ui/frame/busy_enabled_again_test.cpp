// A control that the window enables again while the busy rule holds it (here while "&Check
// Connection" waits for the simulated test set's identity, the answer held by the test): the rule
// disables it again at once, so the technician's click on it starts nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "RunHooks.h"
#include "config/tabconfigtestchannels.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/stationbusy.h"
#include "frame/tabpages.h"
#include "scpisim.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace busyenabledagain {

TEST(BusyEnabledAgain, TheChannelScanOfferedDuringTheCheckIsDisabledAtOnceAndItsClickStartsNothing) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), server.port());
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale{0.05};
  FrameParts parts = station.moduleParts();
  parts.engine = std::move(FrameParts::thisBuild().engine);  // the check asks the test set
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  window->OnInitDialog();
  QWidget* page = window->tabPage(tabpage::kConfiguration);
  ASSERT_NE(page, nullptr);
  auto* scan = page->findChild<QPushButton*>(QString::number(CTabConfigTestChannels::kChannelScan));
  ASSERT_NE(scan, nullptr);
  // Offered as the window offers it for a T660 (the station's T610 has no scan).
  window->configurationPage()->EnableChannelScan(true, false);
  ASSERT_TRUE(scan->isEnabled());

  // The scan's dialog, once it opens, is counted and closed at once, so that it cannot hold the test.
  int scansOpened = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++scansOpened;
      dialog->done(QDialog::Rejected);
    }
  });
  closer.start(1);

  uitest::HeldReply identity(set, "*IDN?");
  bool ran = false, heldBefore = false, enabledAgain = true;
  int openedDuring = -1;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (ran || !identity.held()) return;
    ran = true;
    EXPECT_TRUE(runhooks::ReplyWait::underWay());
    heldBefore = !scan->isEnabled();
    window->configurationPage()->EnableChannelScan(true, false);
    enabledAgain = scan->isEnabled();
    QTest::mouseClick(scan, Qt::LeftButton);
    QCoreApplication::processEvents();
    openedDuring = scansOpened;
    identity.release();
  });
  probe.start();
  window->commandAction(CommandId::CheckConnection)->trigger();
  probe.stop();

  EXPECT_TRUE(ran);
  EXPECT_FALSE(identity.expired());
  EXPECT_TRUE(heldBefore) << "the rule did not hold the scan";
  EXPECT_FALSE(enabledAgain) << "the scan stayed enabled while the rule held it";
  EXPECT_EQ(openedDuring, 0) << "the click started the scan";
  // Once the rule has ended, the same click on the scan the window offers starts it.
  ASSERT_FALSE(window->stationBusy().busy());
  window->configurationPage()->EnableChannelScan(true, false);
  QTest::mouseClick(scan, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(scansOpened, 1);
}

}  // namespace busyenabledagain
