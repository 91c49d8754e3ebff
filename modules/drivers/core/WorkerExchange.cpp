// Exchanges on a worker thread: the test set may hold a call set-up or an attach for seconds, and
// the operator sees the progress bar move meanwhile.
#include <atomic>
#include <exception>
#include <thread>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace {

constexpr int kPollMs = 200;

// One exchange: the worker alone uses the transport until it sets done; the caller reads the
// answer and the exception only after it has seen done (release store, acquire load) and joined.
struct ScpiThreadJob {
  TransportInterface* transport;
  std::string command;
  std::string answer;
  std::exception_ptr failure;
  std::atomic<bool> done{false};
};

}  // namespace

namespace {

// Runs the job on a worker and polls it from the calling thread; returns as soon as the worker has
// ended: each poll waits for that end, at most kPollMs, so a quick answer is not held back to the
// next poll. The poll stops raising progress once the operator has stopped the run, but keeps the
// window alive and goes on until the exchange is over, so the transport is never left in the
// middle of a line; what the Stop does to the transport waits for the worker (awaitWorkerExchange).
void runJob(DriverCore& core, ScpiThreadJob& job, bool query, const std::string& progressText) {
  const std::atomic<bool>* outer = core.workerDone;
  core.workerDone = &job.done;
  std::thread worker([&job, query] {
    try {
      if (query) {
        job.answer = job.transport->sendSCPIAsk(job.command);
      } else {
        job.transport->sendSCPICmd(job.command, true);
      }
    } catch (...) {
      job.failure = std::current_exception();
    }
    job.done.store(true, std::memory_order_release);
    runhooks::wakeEndWaits();
  });
  int counter = 0;
  bool stopped = false;
  while (!job.done.load(std::memory_order_acquire)) {
    if (!stopped && runhooks::stopRequested()) {
      stopped = true;
      core.stopFlag = true;
    }
    if (!stopped) {
      counter = counter + 1 > 100 ? 0 : counter + 1;
      core.SETCURRENTPROGRESSEVENT(counter, progressText);
    } else {
      runhooks::pumpMessages();
    }
    if (runhooks::waitForEnd(job.done, kPollMs)) break;
  }
  worker.join();
  core.workerDone = outer;
  core.SETCURRENTPROGRESSEVENT(0, "");
}

}  // namespace

void DriverCore::commandOnWorker(const std::string& command, const std::string& progressText) {
  if (refusedAfterStop(command)) return;
  ScpiThreadJob job{transport, command, {}, {}};
  logMessage(stopWatchTimeToString() + "|>>SCPI| " + traced(command));
  runJob(*this, job, false, progressText);
  if (job.failure) std::rethrow_exception(job.failure);
}

std::string DriverCore::queryOnWorker(const std::string& command, const std::string& progressText) {
  if (refusedAfterStop(command)) return std::string();
  ScpiThreadJob job{transport, command, {}, {}};
  logMessage(stopWatchTimeToString() + "|>>SCPI| " + traced(command));
  runJob(*this, job, true, progressText);
  if (job.failure) std::rethrow_exception(job.failure);
  logMessage(stopWatchTimeToString() + "|SCPI>>| " + job.answer);
  return keepPrintable(job.answer);
}

void DriverCore::awaitWorkerExchange() {
  const std::atomic<bool>* done = workerDone;
  while (!done->load(std::memory_order_acquire)) {
    runhooks::pumpMessages();
    runhooks::waitForEnd(*done, runhooks::ReplyWait::kSliceMs);
  }
}
