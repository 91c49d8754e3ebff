#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Where a run of the main program is in its life: one value (RunPlace) owned by the run, moved only
// by RunLife::on, which reads the one table of RunPhases.cpp. Widget-free: a test walks the table
// row by row.
//
// The value has parts that change independently of each other (a Stop comes in any phase, a reset
// goes out in most, the print program runs in a stopped run as in one that is not): each part is
// one enum, and a row of the table moves one part on one event, where the other parts are as the
// row says. An event moves every part by its first row that applies, all rows seeing the value as
// it was before the event; the work of the rows that applied goes out (RunWork).
//
// Whether the run is stopped at all (a Stop, a Cancel of the coupling wizard or the scanner) is
// state.userBreakRequested, which the windows, the modules' hooks and the print program share.

// The run's main line.
enum class RunPhase : std::uint8_t {
  // No run, or a run that ended before its records.
  Idle,
  // The run has begun: no product checked yet.
  Starting,
  // The run has only asked the test set (the option check, the calibration date): the module's
  // initialisation has not begun.
  Preparing,
  // The module's initialisation has begun: the test set is sent more than questions.
  Initialising,
  // The run is prepared (its configuration loaded): its steps run.
  Running,
  // The run's records are written. The mark stays after the run's end, until the next run.
  Recorded,
  // A Stop came after the records: it ends the wait under way and changes nothing of the run.
  LateStopped,
  // The window closes: every wait of the window's thread is as short as a stopped run's.
  Closing,
};

// Where the run's Stop is: what of its reset is still to come.
enum class StopPhase : std::uint8_t {
  // No Stop.
  None,
  // The Stop's handler runs (a Stop that comes meanwhile is the same Stop).
  Handling,
  // The Stop's handler runs, and the reset under way is the Stop's own.
  HandlingOwnReset,
  // The Stop is handled: its reset and disconnect are held for the wait's end (or nothing is to be
  // reset).
  Held,
  // The Stop's reset has gone out (or the reset under way was taken as its own): the run's later
  // stopping rows ask for no other.
  ResetDone,
  // The technician ended the stopped run's reset before it went out (a second Stop, a second
  // Cancel, the close): every later reset wait ends at once, nothing more is sent to the test set.
  EndedHeld,
  // The technician ended the reset once the Stop had it.
  EndedDone,
};

// A reset or release that the run itself sends (a stopping row's, a Stop's, the coupler check's,
// GET_LOC's, the shut-down's) is under way.
enum class ResetPhase : std::uint8_t {
  None,
  UnderWay,
  // ... and the run panel says the test set is being reset; its button ends the reset.
  Shown,
};

// The run's link to its test set.
enum class LinkPhase : std::uint8_t {
  Sound,
  // The link failed in this run (or an ended reset closed it): nothing more is sent to the test set.
  Failed,
};

// How the last run (coupling measurement, channel scan) left its test set.
enum class TestSetLeft : std::uint8_t {
  Reset,
  // Its reset was ended by the technician: the next run begins with the model's reset on a link
  // opened afresh, and the close's shut-down sends nothing.
  ResetEnded,
  // Its link failed: the close's shut-down sends nothing.
  LinkFailed,
};

// The print program.
enum class ProgramPhase : std::uint8_t {
  None,
  // It runs: a Stop ends it before its next line, adds no row to the run and has its reset held
  // until the program ends.
  Running,
};

// The instrument-restart notice.
enum class RestartPhase : std::uint8_t {
  None,
  // It is up: a run that ends takes it down.
  NoticeUp,
};

struct RunPlace {
  RunPhase phase = RunPhase::Idle;
  StopPhase stop = StopPhase::None;
  ResetPhase reset = ResetPhase::None;
  LinkPhase link = LinkPhase::Sound;
  TestSetLeft left = TestSetLeft::Reset;
  ProgramPhase program = ProgramPhase::None;
  RestartPhase restart = RestartPhase::None;
  bool operator==(const RunPlace&) const = default;
};

// The parts of RunPlace, in its order.
enum class RunPart : std::uint8_t { Phase, Stop, Reset, Link, Left, Program, Restart };
inline constexpr std::size_t kRunPartCount = 7;
// How many values each part has, in the order of RunPart.
inline constexpr std::uint8_t kRunPartValues[kRunPartCount] = {8, 7, 3, 2, 3, 2, 2};

enum class RunEvent : std::uint8_t {
  // The run panel's Run (or "Run Test Script"): a new run begins.
  Run,
  // The run has a product: its preparation begins.
  ProductFound,
  // A Stop came in the reset that the run began with (the last run's reset was ended): that
  // reset is left to the next run.
  OpeningResetStopped,
  // The module's initialisation begins (also each X2T phone's).
  InitialisationBegun,
  // The run's preparation is over.
  Prepared,
  // The print program begins and ends (the outermost one).
  ProgramBegun,
  ProgramEnded,
  // The run's result file and summary row are written.
  RecordsWritten,
  // The technician's Stop of a run that is not stopped (requestUserBreak).
  Stop,
  // The Stop's handler has ended.
  StopHandled,
  // The Stop's reset has gone out (the run's own, or the one after the stopped print program).
  StopResetSent,
  // A second Stop, a second Cancel or the close of a stopped run (endStopReset).
  SecondStop,
  // A reset of the run's own begins (outermost), one of a stopped run begins, and one ends.
  ResetBegun,
  StoppedResetBegun,
  ResetOver,
  // The run's link to its test set failed.
  LinkFailed,
  // The instrument-restart notice goes up, and down.
  RestartBegun,
  RestartOver,
  // The run end that every way out of a run passes.
  RunEnd,
  // A coupling measurement or a channel scan has ended.
  WorkEnded,
  // The window's close while no run is in progress, during a wait (endWaitsForClose).
  Close,
  // The close's shut-down reset of the test set (ResetInstrumentForShutDown): of a test set that
  // answered its last reply wait, and of one that did not.
  ShutDown,
  SilentShutDown,
  // A second close during the shut-down (endShutDownReset).
  SecondClose,
};
inline constexpr std::size_t kRunEventCount = 24;

// What a transition sends, holds or asks of the run (bits).
enum RunWork : unsigned {
  kNoWork = 0,
  // The model's reset, then the disconnect (held while the link is in use; the print program's end
  // sends it when the Stop came while the program ran).
  kModelReset = 1u << 0,
  // The shield box's release.
  kShieldBoxRelease = 1u << 1,
  // The T790's detach and cell delete (on a station whose T790 is initialised).
  kT790Reset = 1u << 2,
  // Only the wait under way ends: no row, banner or reset is added to the run.
  kEndWaitOnly = 1u << 3,
  // The Stop is the one being handled: nothing is done.
  kSameStop = 1u << 4,
  // The Stop takes the reset under way as its own: no stopping row's reset follows it.
  kOwnReset = 1u << 5,
  // The run panel's notice of a stopped run's reset goes up, or down.
  kShowResetNotice = 1u << 6,
  kHideResetNotice = 1u << 7,
  // The run begins with the model's reset.
  kResetFirst = 1u << 8,
  // The reset waits end now, and every later one at once (platform::waits::endResets).
  kEndResets = 1u << 9,
  // The wait under way ends at its next slice (platform::waits::endWaits).
  kEndWaits = 1u << 10,
  // The resets of the next wait are whole again (platform::waits::resumeResets).
  kResumeResets = 1u << 11,
  // The shut-down resets the test set.
  kShutDownReset = 1u << 12,
  // A stopping failure's reset (its row's stop-on-fail rule), held while the link is in use.
  kFailReset = 1u << 13,
};

// The work held until no wait is under way, as one queue: RunController::finishPendingResets sends
// it in one order (the shield box's release, the T790's reset, one reset of the test set for a
// stopping failure and the Stop together, the Stop's disconnect).
class HeldWork {
 public:
  void hold(unsigned work) { bits_ |= work; }
  void set(unsigned work, bool held) { bits_ = held ? (bits_ | work) : (bits_ & ~work); }
  void drop(unsigned work) { bits_ &= ~work; }
  bool holds(unsigned work) const { return (bits_ & work) != 0; }
  // Whether the work was held; it is not any more.
  bool take(unsigned work) {
    const bool held = holds(work);
    drop(work);
    return held;
  }
  unsigned bits() const { return bits_; }

 private:
  unsigned bits_ = kNoWork;
};

// A row leaves its part as it is.
inline constexpr std::uint8_t kKeep = 0xFF;
inline constexpr unsigned kEvery = ~0u;

// One row: on event, where every part is one of the values its mask holds, the part moves to `to`
// (kKeep: stays) and the work goes out.
struct RunRule {
  RunEvent event;
  RunPart part;
  std::uint8_t to = kKeep;
  unsigned work = kNoWork;
  unsigned phases = kEvery, stops = kEvery, resets = kEvery, links = kEvery, lefts = kEvery, programs = kEvery,
           restarts = kEvery;
};

// The table, in the order that decides (for each event and part the first row that applies).
std::span<const RunRule> runRules();
// Whether the row applies to the place (its event aside).
bool ruleApplies(const RunRule& rule, const RunPlace& place);
// The value of a part of the place, and the place with a part changed.
std::uint8_t partValue(const RunPlace& place, RunPart part);
void setPart(RunPlace& place, RunPart part, std::uint8_t value);
const char* runEventName(RunEvent event);
const char* runPartName(RunPart part);
// Told the index (in runRules()) of every row that moves a run: a test sees which rows its runs took.
using RunRowObserver = void (*)(std::size_t row);
void setRunRowObserver(RunRowObserver observer);
// The name of a value of a part ("Running", "Held").
const char* runValueName(RunPart part, std::uint8_t value);

class RunLife {
 public:
  RunLife() = default;
  // A life that begins at a place (a test of the table begins anywhere).
  explicit RunLife(const RunPlace& at) : place_(at) {}
  const RunPlace& place() const { return place_; }
  RunPhase phase() const { return place_.phase; }
  // Moves the run by its table and gives the work of the rows that applied.
  unsigned on(RunEvent event);

  // The run's preparation is over (its configuration is loaded).
  bool prepared() const {
    return place_.phase == RunPhase::Running || place_.phase == RunPhase::Recorded ||
           place_.phase == RunPhase::LateStopped;
  }
  // The run's records are written: a Stop has nothing left to stop.
  bool recorded() const { return place_.phase == RunPhase::Recorded || place_.phase == RunPhase::LateStopped; }
  // A Stop came after the records: the waits of the run's end end as a stopped run's.
  bool lateStopped() const { return place_.phase == RunPhase::LateStopped; }
  // The window closes: every wait is short.
  bool closing() const { return place_.phase == RunPhase::Closing; }
  // A Stop's handler runs.
  bool stopBeingHandled() const {
    return place_.stop == StopPhase::Handling || place_.stop == StopPhase::HandlingOwnReset;
  }
  // The Stop's reset has gone out, or the reset under way is its own.
  bool stopResetDone() const {
    return place_.stop == StopPhase::HandlingOwnReset || place_.stop == StopPhase::ResetDone ||
           place_.stop == StopPhase::EndedDone;
  }
  // The technician ended the stopped run's reset (or the shut-down's).
  bool resetEnded() const { return place_.stop == StopPhase::EndedHeld || place_.stop == StopPhase::EndedDone; }
  bool resetUnderWay() const { return place_.reset != ResetPhase::None; }
  bool resetNoticeShown() const { return place_.reset == ResetPhase::Shown; }
  bool linkFailed() const { return place_.link == LinkPhase::Failed; }
  TestSetLeft testSetLeft() const { return place_.left; }
  bool programRunning() const { return place_.program == ProgramPhase::Running; }
  bool restartNoticeUp() const { return place_.restart == RestartPhase::NoticeUp; }

 private:
  RunPlace place_;
};
