#pragma once
// Ending a call into an in-process server early. A server runs on the thread that calls it, and one
// call may last minutes (the A-GPS simulator's set-up, a position session); the client that waits
// for it on another thread tells it to end (the technician stopped the run). The thread that makes
// the calls marks each one with a CancellableCall; cancelCall from another thread then cancels the
// call under way there. The server's code asks callCancelled() at its turns, its pauses
// (cancellablePause) end at once, and a blocking call of its own (a connect) is ended by a
// CancelHook held meanwhile. Without a CancellableCall on the thread nothing is ever cancelled.
#include <functional>
#include <thread>

namespace com {

class CancellableCall {
 public:
  CancellableCall();
  ~CancellableCall();
  CancellableCall(const CancellableCall&) = delete;
  CancellableCall& operator=(const CancellableCall&) = delete;
};

// Cancels the call marked on the thread; false when none is marked there.
bool cancelCall(std::thread::id thread);
// Whether the calling thread's call has been cancelled.
bool callCancelled();
// A pause of the calling thread that ends at once when its call is cancelled (or already is).
void cancellablePause(int milliseconds);

// While it lives, cancelling the calling thread's call runs onCancel on the cancelling thread
// (here, at once, when the call already is cancelled). onCancel must be quick and not wait: it
// runs under the lock of the cancel.
class CancelHook {
 public:
  explicit CancelHook(std::function<void()> onCancel);
  ~CancelHook();
  CancelHook(const CancelHook&) = delete;
  CancelHook& operator=(const CancelHook&) = delete;

 private:
  std::function<void()> onCancel_;
  bool registered_ = false;
};

}  // namespace com
