#pragma once
#include <atomic>
#include <cstdint>

#include "platform/waits/onewait.h"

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

// Under a test's sleeper a wait for another thread's work waits for real at most this long and then
// tells the sleeper its whole time, so the polls of a caller move the test's clock as its sleeps do.
constexpr int kTestSliceMs = 2;
// The window's side of a worker's errand: waits up to `milliseconds` for its end through the one
// wait (Yes, TimedOut, Failed, or Ended when the wait's check ended it). Under a test's sleeper the
// real part lasts at most kTestSliceMs and the sleeper is told the whole time when it ends without
// the errand's end.
platform::waits::Ready waitForErrand(const platform::waits::Errand& errand, int milliseconds,
                                     platform::waits::Wait& wait);

// Milliseconds since the process started: the platform clock unless a test installs another.
void setClock(ClockFunction clock);
int64_t msSinceStart();

// Whether the operator has stopped the run (or closed the window during a wait), for waits that
// must end on Stop even where the module has set stopFlag itself; false until the main program
// installs its query.
void setStopQuery(StopQueryFunction query);
bool stopRequested();

// Whether the step under way has been stopped by the operator: from the Stop until the run has
// ended, except while the run itself resets or releases the test set (that reset goes out after
// the Stop). False until the main program installs its query; stopRequested() alone does not stop
// a step. A stopped step sends nothing more to the test set (the SCPI exchange refuses its lines)
// and its loops end.
void setStepStopQuery(StopQueryFunction query);
// The Stop test of a step, asked before each exchange with the test set and between the rounds of
// its loops. On the window's thread it is also the one wait's turn to pump the window once a slice
// has passed since its last pump, so a step whose exchanges never wait a slice (a test set that
// answers at once, a link whose reads only block) keeps the window alive and sees the Stop. It
// counts as a wait under way while it pumps: a Stop taken in it resets the test set after the
// step, not inside it.
bool stepStopped();

// Whether the calling thread is the one that installed the message pump (the window's thread):
// only waits on that thread pump the window and end on Stop or Cancel.
inline bool pumpsOnThisThread() { return platform::waits::onWindowThread(); }

// A wait that a script asks for (its WAIT step, the print program's WAIT): the one wait on the
// window's thread, ended early once the operator stops the run (false then; one that begins after
// the Stop does not wait), and not a wait under way (it holds no link); elsewhere one sleep. A
// test's sleeper is told each slice of kScriptWaitSliceMs as it passes.
constexpr int kScriptWaitSliceMs = 50;
bool scriptWaitMs(int milliseconds);

// Ends every reply wait under way on the window's thread (a dialog's Cancel during its wait).
void endReplyWaits();

// A product module's own pause between its commands. On the window's thread it is the one wait,
// as the reply wait below is: the window is pumped at least every ReplyWait::kSliceMs, it counts
// as a wait under way, and it ends once the operator stops the run or a dialog is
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
// The pause of a reset that only ever follows a Stop (the reset of a stopped print program): pumped
// as pauseMs, but neither that Stop nor the stopped wait's bound shortens it; a test's sleeper is
// told each slice as it passes.
bool resetPauseMs(int milliseconds);

// The one wait (platform/waits/onewait.h) as a module's exchange takes it: a wait for a reply by
// default. On the window's thread it pumps the window and ends once the operator stops the run or
// a dialog is cancelled; one that begins after the Stop (the reset of the stopped run) lasts at
// most kStoppedReplyMs. Elsewhere (a worker thread) it is one plain wait.
class ReplyWait : public platform::waits::Wait {
 public:
  explicit ReplyWait(For what = For::Reply) : Wait(what) {}
};

}  // namespace runhooks
