#include "common/uihooks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include "appmessages.h"
#include "common/boxservice.h"
#include "filehelpers.h"
#include "frame/stationbusy.h"

namespace uihooks {

unsigned styleOf(AppMessageKind kind) {
  switch (kind) {
    case AppMessageKind::Information:
      return win::MB_ICONINFORMATION;
    case AppMessageKind::Warning:
      return win::MB_ICONEXCLAMATION;
    case AppMessageKind::Error:
      return win::MB_ICONERROR;
    default:
      return win::MB_OK;
  }
}

// Before the window's events are served inside a wait, the controls that would start other work
// with the station are disabled (the busy rule): a click queued meanwhile finds them so.
bool pumpEvents() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return false;
  if (StationBusy* busy = StationBusy::current()) busy->refresh();
  return dispatcher->processEvents(QEventLoop::AllEvents);
}

void showAppMessage(const std::string& text, AppMessageKind kind) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  auto show = [text, kind] { AfxMessageBox(QString::fromLatin1(text.c_str()), styleOf(kind)); };
  if (QThread::currentThread() == app->thread())
    show();
  else
    QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

}  // namespace uihooks

void installUiHooks() {
  setMessagePumpHook(uihooks::pumpEvents);
  setAppMessageHook(uihooks::showAppMessage);
}

void removeUiHooks() {
  setMessagePumpHook(MessagePumpHook());
  setAppMessageHook(AppMessageHook());
}
