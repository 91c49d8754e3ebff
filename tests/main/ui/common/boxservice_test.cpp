/*
 * Checks message boxes at three levels: the real Qt box, a recording substitute that answers from
 * a queue, and the hooks through which service code reaches either one. A real box blocks its
 * caller, so the click is queued on a timer before the box opens. BoxServiceScope puts the
 * recording service in place for the MessageBox calls. The hooks are installed and removed within
 * each test that uses them.
 */
#include "common/boxservice.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <thread>

#include "appmessages.h"
#include "common/uihooks.h"
#include "filehelpers.h"

namespace boxservice_test {

// Clicks the button with the given text in the next message box that opens.
void clickInNextBox(const QString& buttonText, QString* seenTitle = nullptr, QString* seenText = nullptr) {
  // The timer fires only once the box runs its own event loop, so this must be called before the
  // box is opened. The lambda copies the pointers, so the strings behind them must live until
  // then.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (seenTitle) *seenTitle = box->windowTitle();
    if (seenText) *seenText = box->text();
    for (QAbstractButton* button : box->buttons()) {
      // Button texts may carry an "&" for the shortcut key: "&Yes" has to match "Yes".
      if (button->text().remove(QLatin1Char('&')) == buttonText) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    // Closes the box all the same, or the caller would wait in it for ever.
    box->reject();
  });
}

struct ButtonCase {
  unsigned style;
  const char* button;
  int result;
};

}  // namespace boxservice_test

TEST(QtBoxService, EachButtonOfEachSetGivesItsResult) {
  using boxservice_test::ButtonCase;
  const ButtonCase cases[] = {
      {win::MB_OK, "OK", win::IDOK},
      {win::MB_OKCANCEL, "Cancel", win::IDCANCEL},
      {win::MB_YESNO, "Yes", win::IDYES},
      {win::MB_YESNO, "No", win::IDNO},
      {win::MB_YESNOCANCEL, "Cancel", win::IDCANCEL},
      {win::MB_RETRYCANCEL, "Retry", win::IDRETRY},
      {win::MB_ABORTRETRYIGNORE, "Ignore", win::IDIGNORE},
  };
  QtBoxService service;
  for (const ButtonCase& c : cases) {
    QString title, text;
    boxservice_test::clickInNextBox(QLatin1String(c.button), &title, &text);
    // The trailing blanks in text and caption must arrive untrimmed.
    EXPECT_EQ(service.messageBox(nullptr, QStringLiteral("Text  "), QStringLiteral("Caption "), c.style), c.result)
        << c.button;
    EXPECT_EQ(title, QStringLiteral("Caption "));
    EXPECT_EQ(text, QStringLiteral("Text  "));
  }
}

TEST(RecordingBoxService, RecordsBoxesAndAnswersFromItsQueue) {
  RecordingBoxService service;
  BoxServiceScope scope(service);
  service.answers = {win::IDNO};
  EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Really?"), QStringLiteral("Question"), win::MB_YESNO), win::IDNO);
  // Without a queued answer the first button of the set is taken.
  EXPECT_EQ(AfxMessageBox(QStringLiteral("Done"), win::MB_ICONINFORMATION), win::IDOK);
  EXPECT_EQ(AfxMessageBox(QStringLiteral("Again?"), win::MB_RETRYCANCEL), win::IDRETRY);
  ASSERT_EQ(service.boxes.size(), 3u);
  EXPECT_EQ(service.boxes[1].caption, QStringLiteral("Talvir3"));
  EXPECT_EQ(service.boxes[1].style, win::MB_ICONINFORMATION);
  EXPECT_EQ(service.boxes[2].text, QStringLiteral("Again?"));
}

TEST(UiHooks, ServicesBoxesReachTheBoxServiceFromAnyThread) {
  RecordingBoxService service;
  BoxServiceScope scope(service);
  installUiHooks();
  // The text comes in single bytes: 0xB5 is the micro sign, which is C2 B5 in UTF-8 as expected
  // below.
  ShowAppMessage("Unzip failed \xB5", AppMessageKind::Error);
  std::atomic<bool> done{false};
  // The main thread goes on processing events until the worker is done, so a box handed over to it
  // can be served. Waiting in join alone would process none.
  std::thread worker([&] {
    ShowAppMessage("From a worker", AppMessageKind::Warning);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  removeUiHooks();
  // With the hooks removed this adds no box; the count stays at 2.
  ShowAppMessage("Only logged", AppMessageKind::Plain);
  ASSERT_EQ(service.boxes.size(), 2u);
  EXPECT_EQ(service.boxes[0].text, QString::fromUtf8("Unzip failed \xC2\xB5"));
  EXPECT_EQ(service.boxes[0].style, win::MB_ICONERROR);
  EXPECT_EQ(service.boxes[1].text, QStringLiteral("From a worker"));
  EXPECT_EQ(service.boxes[1].style, win::MB_ICONEXCLAMATION);
}

TEST(UiHooks, MessagePumpDispatchesWaitingEvents) {
  installUiHooks();
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // The zero timer is due at once; one pump runs it.
  for (int i = 0; i < 100 && !ran; ++i) PumpPendingMessages();
  removeUiHooks();
  EXPECT_TRUE(ran);
  bool ranWithoutHook = false;
  QTimer::singleShot(0, [&] { ranWithoutHook = true; });
  // Without the hook the pump dispatches nothing, so the timer is still pending.
  PumpPendingMessages();
  EXPECT_FALSE(ranWithoutHook);
  // Runs the leftover timer while ranWithoutHook, which it refers to, still exists.
  QCoreApplication::processEvents();
}
