// The unattended technician of a station test: a Qt generic plug-in that Talvir3 loads when
// QT_QPA_GENERIC_PLUGINS names "talvirrundriver" (QT_PLUGIN_PATH naming the folder above
// "generic"). It presses "Run Test Script" once the main window offers it, answers every box of the
// run with its first button ("1": OK, Yes, Continue), and when the run has ended pictures the main
// window and closes it, which ends Talvir3. What it saw goes into TALVIR_RUN_DRIVER_OUT (a folder):
// "driver.txt" with one line per box (its class and texts) and "finished", and "main-window.png".
// With TALVIR_RUN_DRIVER_HOLD naming a file, the driver notes "holding" once the window offers the
// run and leaves the window alone until that file exists. With TALVIR_RUN_DRIVER_UNREADABLE set,
// what Talvir3 runs and its working folder are shown to no process without the right to trace
// others, as another user's processes are.
#include <sys/prctl.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

class RunDriver : public QObject {
 public:
  RunDriver()
      : out_(qEnvironmentVariable("TALVIR_RUN_DRIVER_OUT")), hold_(qEnvironmentVariable("TALVIR_RUN_DRIVER_HOLD")) {
    if (qEnvironmentVariableIsSet("TALVIR_RUN_DRIVER_UNREADABLE") && ::prctl(PR_SET_DUMPABLE, 0) != 0)
      note(QStringLiteral("cannot hide Talvir3"));
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &RunDriver::tick);
    timer->start(20);
  }

 private:
  void note(const QString& line) {
    if (out_.isEmpty()) return;
    QFile file(QDir(out_).filePath(QStringLiteral("driver.txt")));
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write((line + QLatin1Char('\n')).toUtf8());
  }

  static QPushButton* runButton() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      for (QPushButton* button : top->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Run Test Script") && button->isVisible()) return button;
    }
    return nullptr;
  }

  // A box of the run: noted with its texts and ended with its first button (Escape without one).
  void answer(QWidget* box) {
    if (answered_ == box) return;
    answered_ = box;
    QString line = QStringLiteral("box ") + QLatin1String(box->metaObject()->className());
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) line += QStringLiteral(" | ") + label->text().simplified();
    note(line);
    QPointer<QWidget> target = box;
    QTimer::singleShot(0, box, [target] {
      if (!target) return;
      if (auto* ok = target->findChild<QPushButton*>(QStringLiteral("1")); ok && ok->isVisible())
        ok->click();
      else
        target->close();
    });
  }

  void tick() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) {
      answer(modal);
      return;
    }
    switch (state_) {
      case State::Waiting: {
        QPushButton* button = runButton();
        if (!button || !button->isEnabled()) return;
        if (!hold_.isEmpty() && !QFile::exists(hold_)) {
          if (!held_) note(QStringLiteral("holding"));
          held_ = true;
          return;
        }
        window_ = button->window();
        button_ = button;
        state_ = State::Running;
        // The run goes on inside the click, its boxes answered by later ticks.
        QTimer::singleShot(0, button, [this, button] {
          button->click();
          state_ = State::Ended;
        });
        return;
      }
      case State::Running:
        return;
      case State::Ended: {
        if (!button_ || button_->text() != QStringLiteral("Run Test Script")) return;
        state_ = State::Closing;
        if (!out_.isEmpty()) window_->grab().save(QDir(out_).filePath(QStringLiteral("main-window.png")), "PNG");
        note(QStringLiteral("finished"));
        QTimer::singleShot(0, window_, [window = window_] {
          if (window) window->close();
        });
        return;
      }
      case State::Closing:
        return;
    }
  }

  enum class State { Waiting, Running, Ended, Closing };
  State state_ = State::Waiting;
  QString out_;
  QString hold_;
  bool held_ = false;
  QPointer<QWidget> window_;
  QPointer<QPushButton> button_;
  QPointer<QWidget> answered_;
};

class RunDriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "rundriver.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    return key.compare(QStringLiteral("talvirrundriver"), Qt::CaseInsensitive) == 0 ? new RunDriver : nullptr;
  }
};

}  // namespace

#include "rundriver.moc"
