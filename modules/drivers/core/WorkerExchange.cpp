// Exchanges on a worker thread: the test set may hold a call set-up or an attach for seconds, and
// the operator sees the progress bar move meanwhile.
#include <exception>
#include <thread>
#include <utility>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "platform/waits/onewait.h"

namespace {

constexpr int kPollMs = 200;

// One exchange: the worker alone uses the transport until the errand is over; the caller reads
// the answer and the exception only after it has seen the errand's end and joined.
struct ScpiThreadJob {
  ScpiThreadJob(TransportInterface* link, std::string line) : transport(link), command(std::move(line)) {}
  TransportInterface* transport;
  std::string command;
  std::string answer;
  std::exception_ptr failure;
  platform::waits::Errand errand;
};

// The caller's wait for a worker that has been given up: pumped, but a Stop does not shorten it;
// the worker's own waits have ended, so it returns within a slice (a GPIB transfer keeps its own
// time-out).
void awaitGivenUp(const platform::waits::Errand& errand) {
  platform::waits::Wait wait(platform::waits::Wait::For::Reset);
  errand.waitFor(-1, wait);
}

// Runs the job on a worker while the calling thread waits for its end through the one wait,
// raising the progress every kPollMs; returns as soon as the worker has ended. A Stop (a dialog's
// Cancel, the close) ends the wait: the caller gives the errand up, so the worker's exchange ends
// as a stopped one of the window's thread does (a read fails as a silent device's), and waits for
// the worker to see it before it returns, so the transport is never used by two threads.
void runJob(DriverCore& core, ScpiThreadJob& job, bool query, const std::string& progressText) {
  platform::waits::Errand* outer = core.workerErrand;
  core.workerErrand = &job.errand;
  std::thread worker([&job, query] {
    platform::waits::Errand::Scope errand(job.errand);
    try {
      if (query) {
        job.answer = job.transport->sendSCPIAsk(job.command);
      } else {
        job.transport->sendSCPICmd(job.command, true);
      }
    } catch (...) {
      job.failure = std::current_exception();
    }
    job.errand.finish();
  });
  {
    platform::waits::Wait wait;
    int counter = 0;
    for (;;) {
      const platform::waits::Ready ready = runhooks::waitForErrand(job.errand, kPollMs, wait);
      if (ready == platform::waits::Ready::Yes) break;
      if (ready == platform::waits::Ready::TimedOut) {
        counter = counter + 1 > 100 ? 0 : counter + 1;
        core.SETCURRENTPROGRESSEVENT(counter, progressText);
        continue;
      }
      job.errand.giveUp();
      awaitGivenUp(job.errand);
      break;
    }
  }
  // A Stop seen at any time of the exchange ends the step, also one that came before it or that
  // the worker's quick end outran.
  if (runhooks::stopRequested()) core.stopFlag = true;
  worker.join();
  core.workerErrand = outer;
  core.SETCURRENTPROGRESSEVENT(0, "");
}

}  // namespace

void DriverCore::commandOnWorker(const std::string& command, const std::string& progressText) {
  if (refusedAfterStop(command)) return;
  ScpiThreadJob job(transport, command);
  {
    // Traced by the worker once the line has gone out.
    const SentTrace trace(*this, transport, command);
    runJob(*this, job, false, progressText);
  }
  if (job.failure) std::rethrow_exception(job.failure);
}

std::string DriverCore::queryOnWorker(const std::string& command, const std::string& progressText) {
  if (refusedAfterStop(command)) return std::string();
  ScpiThreadJob job(transport, command);
  {
    // Traced by the worker once the line has gone out.
    const SentTrace trace(*this, transport, command);
    runJob(*this, job, true, progressText);
  }
  if (job.failure) std::rethrow_exception(job.failure);
  logMessage(stopWatchTimeToString() + "|SCPI>>| " + job.answer);
  return keepPrintable(job.answer);
}

void DriverCore::awaitWorkerExchange() {
  platform::waits::Errand& errand = *workerErrand;
  // Only a Stop or the close reaches the module inside a worker's exchange: the exchange is given
  // up, as the caller's own wait for it gives it up.
  if (runhooks::stopRequested()) errand.giveUp();
  awaitGivenUp(errand);
}
