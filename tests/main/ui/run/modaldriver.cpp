#include "tests/main/ui/run/modaldriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <set>

namespace runtest {
namespace {

// Ends a modal window whatever it is: a dialog ends rejected (a message box without an Escape
// button ignores a close), any other window closes.
void closeModal(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->done(QDialog::Rejected);
  else
    modal->close();
}

// With TALVIR_GALLERY naming a folder, every dialog a test answers is also saved there as it first
// shows, named by the test and a count, for looking at by eye (texts cut off, overlapping controls).
void pictureForGallery(QWidget* dialog) {
  static const QString folder = qEnvironmentVariable("TALVIR_GALLERY");
  if (folder.isEmpty()) return;
  static int count = 0;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const QString name = test ? QString::fromStdString(std::string(test->test_suite_name()) + "." + test->name())
                            : QStringLiteral("dialog");
  dialog->grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name).arg(++count), "PNG");
}

class ModalWatcher;
std::set<ModalWatcher*>& liveWatchers() {
  static std::set<ModalWatcher*> watchers;
  return watchers;
}

class ModalWatcher : public QObject {
 public:
  ModalWatcher(std::function<void(QWidget*)> action, std::chrono::milliseconds wait)
      : QObject(qApp), action_(std::move(action)), wait_(wait), deadline_(wait.count()) {
    liveWatchers().insert(this);
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start(1);
  }
  ~ModalWatcher() override { liveWatchers().erase(this); }

  bool waiting() const { return state_ == State::Waiting; }

 private:
  enum class State { Waiting, Done, Closing };

  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (state_ == State::Closing) {
      if (modal) closeModal(modal);
      return;
    }
    if (state_ != State::Waiting) return;
    if (modal) {
      state_ = State::Done;
      timer_.stop();
      act(modal);
      deleteLater();
    } else if (deadline_.hasExpired()) {
      ADD_FAILURE() << "The expected dialog did not open within " << wait_.count() << " ms";
      state_ = State::Closing;
    }
  }

  void act(QWidget* dialog) {
    QPointer<QWidget> shown(dialog);
    pictureForGallery(dialog);
    action_(dialog);
    if (shown && shown->isVisible() && shown->isModal()) {
      ADD_FAILURE() << "The dialog \"" << shown->windowTitle().toStdString() << "\" is still open after its action";
      closeModal(shown);
    }
  }

  std::function<void(QWidget*)> action_;
  std::chrono::milliseconds wait_;
  QDeadlineTimer deadline_;
  QTimer timer_;
  State state_ = State::Waiting;
};

// Ends every watcher when its test ends, so none acts in a later test.
class WatcherCleanup : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { endModalWatchers(); }
};

[[maybe_unused]] const bool cleanupListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new WatcherCleanup);
  return true;
}();

}  // namespace

void onModal(std::function<void(QWidget* dialog)> action, std::chrono::milliseconds wait) {
  new ModalWatcher(std::move(action), wait);
}

int endModalWatchers() {
  const std::set<ModalWatcher*> watchers = liveWatchers();
  for (ModalWatcher* watcher : watchers) {
    if (watcher->waiting()) ADD_FAILURE() << "The test ended before the expected dialog opened";
    delete watcher;
  }
  return static_cast<int>(watchers.size());
}

int waitingModalWatchers() {
  int waiting = 0;
  for (const ModalWatcher* watcher : liveWatchers()) waiting += watcher->waiting();
  return waiting;
}

}  // namespace runtest
