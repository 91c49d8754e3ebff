#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QWidget;

// The waits this rule guards, and the rule itself, are described in docs/waits.md.
//
// The one rule for whether the main window may start work with the station now: an exchange with a
// test set, a run, a new module registry or the update of the program or a device. Not while a
// reply wait of the window's thread is under way (a command pumped inside it would send on the link
// that waits, or replace the module whose code is below it on the stack), nor while another such
// command, a run, the coupling-database download or the shut-down is under way. Every command that
// starts such work consults it; the controls that start it are disabled while it holds, and when it
// ends each gets the state the window gives it.
class StationBusy : public QObject {
 public:
  // Why the rule holds, the first that applies in this order.
  enum class Reason { None, CplDownload, Run, ReplyWait, Command, ShutDown };

  // The window's own busy flags, read whenever the rule is asked: a run in progress (a stopped one
  // until it has unwound), the shut-down under way or due.
  struct Flags {
    std::function<bool()> runInProgress;
    std::function<bool()> shuttingDown;
  };

  StationBusy(QObject* parent, Flags flags);
  ~StationBusy() override;
  StationBusy(const StationBusy&) = delete;
  StationBusy& operator=(const StationBusy&) = delete;

  Reason reason() const;
  bool busy() const { return reason() != Reason::None; }
  // The rule as a command consults it: true when the command must not start now. A refusal is
  // logged; during the download a box tells why (inside a reply wait none: the wait would last as
  // long as the box).
  bool refuses(const char* command, QWidget* boxParent);
  // The text that tells the technician why nothing can start during the download.
  static const char* const kDownloadText;

  // Marks a command that works with the station for its lifetime.
  class Command {
   public:
    explicit Command(StationBusy& busy) : busy_(busy) { ++busy_.commands_; }
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

   private:
    StationBusy& busy_;
  };
  // Watches the coupling-database download's flag while it lives.
  class Download {
   public:
    Download(StationBusy& busy, const std::atomic<bool>& flag);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

   private:
    StationBusy& busy_;
    const std::atomic<bool>* saved_;
  };

  // Controls that start such work, each while applies says so (null: always; Collect Data works
  // with the station only with the T790 in use, a run panel's button is the Stop of its own run).
  // An action is disabled through a group while the rule holds (its own enabled state stays as the
  // window sets it). A widget is disabled while the rule holds and takes no input then; whatever
  // enables it meanwhile, the rule disables it again. When the rule ends a widget it disabled gets
  // the window's state of it: enabledByWindow, asked then (null: the window always enables it), so
  // that what the window decided while the rule held stands.
  void guard(QAction* action, std::function<bool()> applies = {});
  void guard(QWidget* widget, std::function<bool()> applies = {}, std::function<bool()> enabledByWindow = {});

  // Applies the rule to the guarded controls: before the window's thread pumps its events, after
  // the commands, and by a timer while it holds. Tells becameIdle when it has ended.
  void refresh();
  std::function<void()> becameIdle;

  // The window's instance, for the message pump (null without a window).
  static StationBusy* current();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Guarded {
    QPointer<QWidget> widget;
    std::function<bool()> applies;
    std::function<bool()> enabledByWindow;
    bool held = false;  // disabled by the rule
  };
  // An action guarded while its condition holds, alone in its group.
  struct GuardedAction {
    QActionGroup* group;
    std::function<bool()> applies;
  };
  static bool holds(const std::function<bool()>& applies, bool busy) { return busy && (!applies || applies()); }

  Flags flags_;
  QActionGroup* actions_;
  std::vector<GuardedAction> conditionalActions_;
  std::vector<Guarded> widgets_;
  QTimer timer_;
  const std::atomic<bool>* download_ = nullptr;
  int commands_ = 0;
  bool held_ = false;
  bool refreshing_ = false;
};
