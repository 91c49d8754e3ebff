#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The one wait of the window's thread. Every read, write, connect and pause that may run on the
// window's thread waits through a Wait and the primitives below; docs/waits.md states the rule.
//
// On the window's thread (the thread that installed the pump) a wait pumps the window at least
// every kSliceMs of wall time and asks the Stop, a dialog's Cancel and the close at least as often,
// whether or not bytes arrived in that time; a wait that begins after a Stop lasts at most
// kStoppedMs (scaled with the links' waits). Slicing never changes what a read returns: callers
// keep their own time-outs and only the blocking calls are cut. Off the window's thread every wait
// is one plain wait that runs to its event or its own time-out.
namespace platform::waits {

class Errand;

using PumpFunction = void (*)();
using StopQueryFunction = bool (*)();

constexpr int kSliceMs = 50;
constexpr int kStoppedMs = 1000;

// The main program installs its pump on the window's thread (the calling thread becomes that
// thread) and the query of the technician's Stop; null removes them.
void setPump(PumpFunction pump);
void setStopQuery(StopQueryFunction query);
// Whether the technician has stopped the run (or closed the window during a wait); false until a
// query is installed.
bool stopRequested();
// Pumps the window now (nothing when no pump is installed or off its thread).
void pumpNow();
// Whether the calling thread is the window's thread with a pump installed.
bool onWindowThread();
// Told on the calling thread whenever setPump installs (true) or removes (false) a pump: the tests
// watch the window's thread from there.
using PumpObserver = void (*)(bool installed);
void setPumpObserver(PumpObserver observer);
// Ends every wait under way on the window's thread (a dialog's Cancel during its wait).
void endWaits();
// Whether a Wait of the window's thread is alive, outside the events its pump runs: the thread's
// sleeps are then the one wait's slices. Read from any thread (the tests' watch of the window's
// thread).
bool windowThreadInAWait();
// Whether the calling thread runs what the pump runs (an event handler pumped inside a wait or in
// a loop's turn to pump): such a handler only asks, and what it asks for goes out after the wait.
bool inPump();
// Ends every reset's wait of the window's thread, the one under way and every one begun later,
// until resumeResets(): a second Stop or the window's close during a stopped run's reset, which
// otherwise waits each reply of a silent test set at its link's own time-outs.
void endResets();
void resumeResets();
bool resetsEnded();

class Wait {
 public:
  // Reply: a wait for a peer's answer; whether it ended without one is kept for
  // lastReplyMissing(). Other: a pause, a write, a connect, a platform call's own wait. Reset: a
  // wait that only ever follows a Stop (a stopped run's reset): it pumps, and neither the Stop nor
  // the stopped wait's bound shortens it (a dialog's Cancel, the close and endResets() end it; one
  // begun after endResets() has ended from its start). Idle: a
  // wait that holds no link (a script's WAIT): it does not count as a wait under way.
  enum class For { Reply, Other, Reset, Idle };
  static constexpr int kSliceMs = waits::kSliceMs;
  static constexpr int kStoppedReplyMs = waits::kStoppedMs;

  explicit Wait(For what = For::Other);
  ~Wait();
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;

  // Whether this wait pumps the window (it was made on the window's thread).
  bool pumps() const { return pumps_; }
  // Whether its blocking calls are cut into slices: it pumps, or it is a wait of a worker that
  // runs an errand of the window's thread (the window's side may give the errand up).
  bool sliced() const { return pumps_ || errand_ != nullptr; }
  // How long the next blocking call may last: wantMs (negative: without a bound) cut to the time
  // left until the window's next pump is due. Off the window's thread wantMs as it is.
  int sliceOf(int wantMs) const;
  // Asked after every blocking call, whatever it brought: pumps the window when a slice has
  // passed since its last pump, and true when the wait must end now. Once true, always true.
  bool check() { return sliced() ? checkSliced() : false; }
  // The same with the pump made now: a test's sleeper, under which no wall time passes, counts
  // its slices itself.
  bool pumpAndCheck();
  // Before a blocking call that its descriptor bounds to at most blockMs (a socket's receive
  // time-out): pumps the window now unless a pump is still sure to come in time after the call
  // (blockMs may be passed by the kernel's timer tick), and asks the Stop with that pump; true when
  // the wait must end now. nowUs is steadyUs() as the caller has just read it. Off the window's
  // thread, what check() says.
  bool checkBefore(int blockMs, int64_t nowUs) { return pumps_ ? checkBeforePump(blockMs, nowUs) : check(); }
  // Whether check() has ended the wait.
  bool ended() const { return ended_; }
  // Whether a Stop ends this wait (all but a reset's).
  bool endsOnStop() const { return pumps_ && !resets_; }

  // Whether a wait is under way on the calling thread (a handler pumped inside it must not use
  // the link that waits).
  static bool underWay();
  // Whether the last reply wait of the window's thread (since its pump was installed) ended
  // without its reply: an exception left it (no answer in time, a Stop or Cancel, a failure).
  static bool lastReplyMissing();

 private:
  bool decide();
  // check() and checkBefore() of a wait whose calls are cut into slices (one that pumps, or an errand's).
  bool checkSliced();
  bool checkBeforePump(int blockMs, int64_t nowUs);

  bool pumps_;
  For for_;
  // A reset's wait: one of For::Reset, or any but a script's WAIT begun inside a ResetScope.
  bool resets_;
  bool ended_ = false;
  bool stoppedAtStart_ = false;
  int exceptionsAtStart_ = 0;
  int generation_ = 0;
  int64_t startUs_ = 0;  // taken only when stoppedAtStart_
  const Errand* errand_ = nullptr;
};

// While one lives on the window's thread, the run resets or releases its test set: every wait
// begun on that thread (but a script's WAIT) is a reset's wait, which neither a Stop nor the
// stopped wait's bound shortens (a dialog's Cancel and the close still end it). A reset that a Stop
// finds under way, or that follows one, so sends every line and waits every reply at the link's own
// time-outs.
class ResetScope {
 public:
  ResetScope();
  ~ResetScope();
  ResetScope(const ResetScope&) = delete;
  ResetScope& operator=(const ResetScope&) = delete;
  // Whether one lives on the calling thread.
  static bool active();
};

// What a wait for a descriptor came to.
enum class Ready { Yes, TimedOut, Failed, Ended };

// Waits up to timeoutMs (negative: without a bound, 0: only looks) for events on fd: Yes with
// the events in *revents, TimedOut, Failed (errno set; POLLNVAL counts as failed) or Ended (the
// wait's check ended it, or had ended it before the call). The wait is asked after every poll,
// also one that found the events: those are still taken (Yes), and wait.ended() then ends the
// caller's next wait at once. A signal does not restart the time-out.
Ready pollFd(int fd, short events, int timeoutMs, Wait& wait, short* revents = nullptr);
// A pause of milliseconds of real time; false when the wait ended it early. A pause begun after
// a Stop on the window's thread does not wait at all.
bool pause(int milliseconds, Wait& wait);
bool pause(int milliseconds);
// Writes size bytes to fd, waiting for it to take more through the wait when it holds them (a
// device or a pipe that does not block and answers EAGAIN: flow control, a full queue), for at
// most timeoutMs in all (negative: without a bound). The wait is asked after every part that was
// taken, so a device that takes the bytes slowly still lets the window be pumped and the Stop end
// the write. False on failure (errno kept), once the time has passed (ETIMEDOUT) or when the wait
// ended (ECANCELED); what was taken of the bytes stays taken. A descriptor that blocks (a regular
// file) is written as it is.
bool writeFd(int fd, const char* data, size_t size, int timeoutMs, Wait& wait);

// An exchange a worker thread makes for the window's thread, which waits for its end through the
// one wait (a test set may hold a call set-up for seconds; the window is pumped meanwhile). While
// the worker's Scope lives, every wait of the worker is cut into slices and ends once the window's
// side has given the errand up (its wait for it ended on a Stop, a Cancel or the close): the
// worker's exchange then ends as one of the window's thread ended by a Stop does, and the window's
// side waits only as long as the worker needs to see it.
class Errand {
 public:
  Errand();
  ~Errand();
  Errand(const Errand&) = delete;
  Errand& operator=(const Errand&) = delete;

  // On the worker's thread while it runs the errand.
  class Scope {
   public:
    explicit Scope(const Errand& errand);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const Errand* outer_;
  };

  // The worker: the errand is over (what it brought may now be read).
  void finish();
  bool finished() const;
  // The window's side: the worker's waits end now.
  void giveUp();
  bool givenUp() const;
  // Waits up to timeoutMs (negative: without a bound) for the errand's end: Yes once it is over,
  // TimedOut, Failed or Ended (the wait's check ended it).
  Ready waitFor(int timeoutMs, Wait& wait) const;

 private:
  int descriptor_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> givenUp_{false};
};

// Microseconds on the steady clock, the waits' own time.
int64_t steadyUs();

}  // namespace platform::waits
