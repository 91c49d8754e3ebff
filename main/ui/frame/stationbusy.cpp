#include "frame/stationbusy.h"

#include <log4cxx/logger.h>

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include "RunHooks.h"
#include "common/boxservice.h"

namespace stationbusy {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

StationBusy* instance = nullptr;

const char* reasonText(StationBusy::Reason reason) {
  switch (reason) {
    case StationBusy::Reason::CplDownload:
      return "the coupling factor database is being downloaded";
    case StationBusy::Reason::ShutDown:
      return "the program is shutting down";
    case StationBusy::Reason::Run:
      return "a test run is in progress";
    case StationBusy::Reason::ReplyWait:
      return "a reply of the test set is awaited";
    case StationBusy::Reason::Command:
      return "another command works with the test set";
    case StationBusy::Reason::None:
      break;
  }
  return "";
}

}  // namespace stationbusy

const char* const StationBusy::kDownloadText =
    "The coupling factor database is being downloaded for the T635 Ferrimo.\n"
    "Please wait until the download has finished.";

StationBusy::StationBusy(QObject* parent, Flags flags) : QObject(parent), flags_(std::move(flags)) {
  actions_ = new QActionGroup(this);
  actions_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  timer_.setInterval(runhooks::ReplyWait::kSliceMs);
  connect(&timer_, &QTimer::timeout, this, &StationBusy::refresh);
  stationbusy::instance = this;
}

StationBusy::~StationBusy() {
  if (stationbusy::instance == this) stationbusy::instance = nullptr;
}

StationBusy* StationBusy::current() { return stationbusy::instance; }

StationBusy::Reason StationBusy::reason() const {
  if (download_ != nullptr && download_->load()) return Reason::CplDownload;
  if (flags_.runInProgress && flags_.runInProgress()) return Reason::Run;
  if (runhooks::ReplyWait::underWay()) return Reason::ReplyWait;
  if (commands_ > 0) return Reason::Command;
  if (flags_.shuttingDown && flags_.shuttingDown()) return Reason::ShutDown;
  return Reason::None;
}

bool StationBusy::refuses(const char* command, QWidget* boxParent) {
  const Reason why = reason();
  if (why == Reason::None) return false;
  LOG4CXX_INFO(stationbusy::logger(), command << " refused: " << stationbusy::reasonText(why));
  // A box inside a reply wait would hold the wait up; the download goes on without the window.
  if (why == Reason::CplDownload)
    MessageBox(boxParent, QString::fromLatin1(kDownloadText), stationCaption(), win::MB_OK | win::MB_ICONINFORMATION);
  return true;
}

StationBusy::Command::~Command() {
  --busy_.commands_;
  busy_.refresh();
}

StationBusy::Download::Download(StationBusy& busy, const std::atomic<bool>& flag)
    : busy_(busy), saved_(busy.download_) {
  busy_.download_ = &flag;
}

StationBusy::Download::~Download() {
  busy_.download_ = saved_;
  busy_.refresh();
}

void StationBusy::guard(QAction* action, std::function<bool()> applies) {
  if (!applies) {
    actions_->addAction(action);
    actions_->setEnabled(!held_);
    return;
  }
  auto* group = new QActionGroup(this);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  group->addAction(action);
  conditionalActions_.push_back({group, std::move(applies)});
  refresh();
}

void StationBusy::guard(QWidget* widget, std::function<bool()> applies, std::function<bool()> enabledByWindow) {
  if (widget == nullptr) return;
  widget->installEventFilter(this);
  widgets_.push_back({widget, std::move(applies), std::move(enabledByWindow), false});
  refresh();
}

void StationBusy::refresh() {
  if (refreshing_ || QThread::currentThread() != thread()) return;
  refreshing_ = true;
  const bool busy = this->busy();
  actions_->setEnabled(!busy);
  for (const GuardedAction& guarded : conditionalActions_) guarded.group->setEnabled(!holds(guarded.applies, busy));
  std::erase_if(widgets_, [](const Guarded& guarded) { return guarded.widget.isNull(); });
  for (Guarded& guarded : widgets_) {
    if (holds(guarded.applies, busy)) {
      if (!guarded.widget->isEnabled()) continue;
      guarded.held = true;
      guarded.widget->setEnabled(false);
    } else if (guarded.held) {
      guarded.held = false;
      guarded.widget->setEnabled(guarded.enabledByWindow ? guarded.enabledByWindow() : true);
    }
  }
  const bool ended = held_ && !busy;
  held_ = busy;
  if (busy && !timer_.isActive()) timer_.start();
  if (!busy) timer_.stop();
  refreshing_ = false;
  if (ended && becameIdle) becameIdle();
}

bool StationBusy::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut: {
      const bool busy = this->busy();
      for (const Guarded& guarded : widgets_)
        if (guarded.widget == watched && holds(guarded.applies, busy)) return true;
      break;
    }
    case QEvent::EnabledChange:
      // Enabled by other code while the rule holds it: disabled again at once.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isEnabled()) refresh();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
