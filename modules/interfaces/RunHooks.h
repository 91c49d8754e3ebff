#pragma once
#include <cstdint>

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

// Milliseconds since the process started: the platform clock unless a test installs another.
void setClock(ClockFunction clock);
int64_t msSinceStart();

// Whether the operator has stopped the run, for waits that must end on Stop even where the module
// has set stopFlag itself; false until the main program installs its query.
void setStopQuery(StopQueryFunction query);
bool stopRequested();

// While one of these lives (on the window thread), the transports wait for a reply in short
// slices, pump the window's messages between them and give the wait up with their "no answer"
// error once the operator has stopped the run. For a wait the window must stay alive through
// (the calibration-date query at the run start).
class PumpedReplyWaits {
 public:
  PumpedReplyWaits();
  ~PumpedReplyWaits();
  PumpedReplyWaits(const PumpedReplyWaits&) = delete;
  PumpedReplyWaits& operator=(const PumpedReplyWaits&) = delete;
};
bool replyWaitsPump();

}  // namespace runhooks
