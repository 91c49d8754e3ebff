#pragma once
#include <atomic>
#include <cstdint>

// The rule for every wait on the window's thread, and for what may start while one is under way,
// is in docs/waits.md.
//
// Services of the main program that a product module calls while it runs, installed by the main
// program (and by tests). Without an installation: the message pump does nothing, sleeping blocks
// the thread and the clock is the platform's milliseconds since start.
namespace runhooks {

using PumpFunction = void (*)();
using SleepFunction = void (*)(int milliseconds);
using ClockFunction = int64_t (*)();
using StopQueryFunction = bool (*)();

// Keeps the operator's window alive during a wait (Stop button); a no-op until installed.
void setMessagePump(PumpFunction pump);
void pumpMessages();

// The waits of the product modules sleep through this (tests install a recording sleeper).
void setSleeper(SleepFunction sleeper);
void sleepMs(int milliseconds);

// A wait of the calling thread for another thread's work: true as soon as `ended` holds (the
// other thread sets it, then calls wakeEndWaits()), false once `milliseconds` have passed without
// it. A real wait without a sleeper installed. Under a test's sleeper the real part lasts at most
// kTestSliceMs and the sleeper is then told the whole time, so the polls of a caller move the
// test's clock as its sleeps do, while the other thread's real work is waited for without spinning.
constexpr int kTestSliceMs = 2;
bool waitForEnd(const std::atomic<bool>& ended, int milliseconds);
void wakeEndWaits();

// Milliseconds since the process started: the platform clock unless a test installs another.
void setClock(ClockFunction clock);
int64_t msSinceStart();

// Whether the operator has stopped the run (or closed the window during a wait), for waits that
// must end on Stop even where the module has set stopFlag itself; false until the main program
// installs its query.
void setStopQuery(StopQueryFunction query);
bool stopRequested();

namespace detail {
// The installed pump, read inline so that a reply wait where none is installed makes no call.
extern std::atomic<PumpFunction> pumpHook;
bool pumpThreadIsThisOne();
}  // namespace detail

// Whether the calling thread is the one that installed the message pump (the window's thread):
// only waits on that thread pump the window and end on Stop or Cancel.
inline bool pumpsOnThisThread() { return detail::pumpHook.load() != nullptr && detail::pumpThreadIsThisOne(); }

// A wait that a script asks for (its WAIT step). On the window's thread it sleeps in slices of
// kScriptWaitSliceMs with the window pumped between them, and ends early once the operator stops
// the run (false then); elsewhere it is one sleep.
constexpr int kScriptWaitSliceMs = 50;
bool scriptWaitMs(int milliseconds);

// Ends every reply wait under way on the window's thread (a dialog's Cancel during its wait).
void endReplyWaits();

// A product module's own pause between its commands. On the window's thread it is a wait as the
// reply wait below is: it sleeps in slices of ReplyWait::kSliceMs with the window pumped between
// them, counts as a wait under way, and ends once the operator stops the run or a dialog is
// cancelled; a pause that begins after the Stop does not wait at all. It keeps its whole time
// otherwise (the time the pumps take counts). Elsewhere it is one sleepMs. Under a test's sleeper
// no real time passes on the window's thread: the slices are pumps only, and the sleeper is told
// the time that passed once the pause is over (the whole pause unless it ended early). False when
// the pause ended early.
bool pauseMs(int milliseconds);
// A link's own pause (the time a transport waits after closing its connection, between read
// attempts): the same pumped pause on the window's thread, but its time is real, as the links'
// reply waits are (tests shorten both with the links' wait scale; a test's sleeper is not told).
// Elsewhere one plain wait.
bool linkPauseMs(int milliseconds);

// One wait for the reply of the test set or an accessory. On the window's thread (a pump
// installed there) it waits in short slices and pumps the window between them, and it ends once
// the operator stops the run or a dialog is cancelled during it. A wait that begins after the
// Stop (the reset of the stopped run) lasts at most kStoppedReplyMs. Elsewhere (a worker thread)
// it is one plain wait: the worker's exchange runs until its own reply or time-out.
class ReplyWait {
 public:
  static constexpr int kSliceMs = 50;
  static constexpr int kStoppedReplyMs = 1000;  // scaled with the links' waits
  // What the wait is for: a reply, or only the time of a module's pause.
  enum class For { Reply, Pause };
  explicit ReplyWait(For what = For::Reply) : pumps_(pumpsOnThisThread()), forReply_(what == For::Reply) {
    if (pumps_) begin();
  }
  ~ReplyWait() {
    if (pumps_) end();
  }
  ReplyWait(const ReplyWait&) = delete;
  ReplyWait& operator=(const ReplyWait&) = delete;
  bool pumps() const { return pumps_; }
  // After a slice that brought nothing: pumps the window; true when the wait must end now.
  bool pumpAndCheckEnded();
  // Whether a reply wait is under way on the calling thread (a handler pumped inside it must not
  // use the link that waits).
  static bool underWay();
  // Whether the last reply wait of the window's thread (since its pump was installed) ended
  // without its reply: the link's exchange left it by an exception (no answer in time, a Stop or
  // Cancel, the link's failure).
  static bool lastReplyMissing();

 private:
  void begin();
  void end();

  bool pumps_;
  bool forReply_;
  int exceptionsAtStart_ = 0;
  bool stoppedAtStart_ = false;
  int generation_ = 0;
  int64_t startMs_ = 0;
};

}  // namespace runhooks
