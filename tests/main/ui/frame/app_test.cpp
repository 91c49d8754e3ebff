// The application object and the About box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "common/uihooks.h"
#include "controls/hyperlink.h"
#include "frame/dialogs.h"
#include "frame/frameglobals.h"
#include "frame/menueapp.h"
#include "tests/main/ui/frame/station.h"

// Drives the application object and the About box through real event loops: each test queues a
// callback first, then makes the blocking call that the callback ends.
TEST(Application, RunsTheMainWindowUntilItClosesThenDropsTheRegistry) {
  uitest::Station station;
  {
    CMenueApp app;
    ASSERT_NE(theEngine, nullptr);
    bool shown = false;
    // Queued before InitInstance because that call returns only after the window closes; the zero
    // timer fires once events are processed inside it, when m_pMainWnd is set.
    QTimer::singleShot(0, [&] {
      ASSERT_NE(app.m_pMainWnd, nullptr);
      shown = app.m_pMainWnd->isVisible();
      app.m_pMainWnd->OnExit();
    });
    EXPECT_FALSE(app.InitInstance(station.parts()));
    removeUiHooks();
    EXPECT_TRUE(shown);
    EXPECT_EQ(theEngine, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The lists outlive the run as empty objects, unlike the engine and window pointers, which are
    // null by now.
    ASSERT_NE(app.m_pProductList, nullptr);
    EXPECT_TRUE(app.m_pProductList->empty());
    ASSERT_NE(app.m_pTransportList, nullptr);
    EXPECT_TRUE(app.m_pTransportList->empty());
  }
  // The shut-down ran: the view keys were stored.
  EXPECT_EQ(station.updateSetting("Talvir_Start", "View"), "0");
}

TEST(Application, AboutBoxFromTheHelpMenuAndTheSystemCommand) {
  uitest::Station station;
  auto window = station.window();
  for (int way = 0; way < 2; ++way) {
    QString title, text, target;
    // Registered before the command, which blocks until accept() ends the dialog; the texts are
    // copied out for the checks that follow.
    uitest::whenModal([&](QWidget* dialog) {
      title = dialog->windowTitle();
      text = dialog->findChild<QLabel*>(QStringLiteral("1000"))->text();
      target = dialog->findChild<CHyperLink*>(QStringLiteral("1001"))->GetTarget();
      static_cast<QDialog*>(dialog)->accept();
    });
    if (way == 0)
      window->OnCommand(CommandId::About);
    else
      window->OnSysCommand(CMenueDlg::kAboutCommand, 0);
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the b and
    // e of "ber" would join \xBC.
    EXPECT_EQ(title, QString::fromUtf8("Info \xC3\xBC"
                                       "ber Menue"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Talvir3 Version 7.92"))) << text.toStdString();
    EXPECT_EQ(target, QLatin1String(CAboutDlg::kWebAddress));
  }
}
