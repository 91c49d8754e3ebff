// The instrument's part of the program's shut-down: the reset of the connected test set and the
// optional shut-down of a connected T635, whose connect runs on a thread of its own.
#include <log4cxx/logger.h>

#include <thread>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "RunHooks.h"
#include "TransportInterface.h"
#include "platform/clock/clock.h"
#include "platform/waits/onewait.h"
#include "platform/waits/waits.h"

namespace {

// Connects the transport it is handed and then clears busy; the connect's result is not used. The
// flag is shared, so a connect that outlives the wait (and the controller) still has it to clear.
void connectForShutDown(TransportInterface* transport, std::shared_ptr<std::atomic<bool>> busy) {
  try {
    transport->connect_();
  } catch (BasicException* e) {
    delete e;
  } catch (...) {
  }
  *busy = false;
}

}  // namespace

void RunController::ResetInstrumentForShutDown() {
  if (currentProduct == nullptr || currentTransport == nullptr) return;
  // The link that an ended reset closed, or that failed in the run, gets no reset: it would be one
  // more wait on a test set that did not answer (the next start's run begins with the reset).
  // A test set that has just failed to answer has its reply waits end as a stopped run's do.
  const unsigned work =
      moveRun(runhooks::ReplyWait::lastReplyMissing() ? RunEvent::SilentShutDown : RunEvent::ShutDown);
  if ((work & kShutDownReset) == 0) {
    LOG4CXX_INFO(log4cxx::Logger::getLogger("Menue"),
                 "Shut-down: the test set is not reset (the last run left it without its reset)");
    return;
  }
  currentProduct->selectTechnology("COMMON");
  if (auto* common = static_cast<CommonTechnology*>(currentProduct->getModuleReference())) common->svReset();
}

void RunController::endShutDownReset() {
  if (life_.resetEnded()) return;
  LOG4CXX_INFO(log4cxx::Logger::getLogger("Menue"), "Shut-down: the test set's reset ended by the second close");
  // The wait under way ends at its next slice, every later one at once, and the exchange sends
  // nothing more (stepStopped).
  moveRun(RunEvent::SecondClose);
}

void RunController::ShutDownT635(int rememberedAnswer, const std::function<bool()>& confirm) {
  if (!state.defaultTransportSet || currentTransport == nullptr || currentProduct == nullptr ||
      currentProduct->getModuleName() != "T630" || rememberedAnswer == 2)
    return;
  currentProduct->selectTechnology("COMMON");
  auto* common = static_cast<CommonTechnology*>(currentProduct->getModuleReference());
  if (common == nullptr) return;
  if (rememberedAnswer != 1 && !confirm()) return;
  // The send waits for the connect at most six times 100 ms and never uses the transport while the
  // connect still runs.
  *shutDownConnectBusy_ = true;
  std::thread connect(connectForShutDown, currentTransport, shutDownConnectBusy_);
  for (int wait = 0; wait < 6 && *shutDownConnectBusy_; ++wait)
    platform::sleepMs(static_cast<uint32_t>(platform::scaledWaitMs(100)));
  if (*shutDownConnectBusy_) {
    connect.detach();
    LOG4CXX_WARN(log4cxx::Logger::getLogger("Menue"),
                 "T635 shut-down: the connection did not finish; SYST:SHUT not sent");
    return;
  }
  connect.join();
  common->COMMON_ScpiCmd("SYST:SHUT");
}
