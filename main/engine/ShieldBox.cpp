// The RF shield box with its lid lock on a serial port: opened when a run starts, unlocked and
// closed when it ends; the product modules query it (until the lid is locked) and send it commands
// through two run events.
#include <log4cxx/logger.h>

#include <cstdlib>
#include <optional>

#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "RunController.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "platform/waits/onewait.h"
#include "portchannel.h"

namespace {

constexpr int kShieldBoxBaud = 38400;
constexpr int kShieldBoxReadTimeoutMs = 500;
constexpr int kPollPauseMs = 300;
// Polls after which an empty answer ends a query.
constexpr int kPollsBeforeSilence = 10;
constexpr const char* kNoResponse = "No responce of the shieldbox C732/C733!";

// The answer up to its first line end.
std::string firstLine(const std::string& answer) { return answer.substr(0, answer.find_first_of("\r\n")); }

// Writes the command to the box; false when it did not go out: the box was released (its port is
// closed), or the write did not finish (a box that holds the output past the write's bound, a Stop
// during the write), which is logged.
bool writeToBox(PortChannel& port, const std::string& command) {
  if (!port.isOpen()) return false;
  if (port.write(command)) return true;
  LOG4CXX_ERROR(menueLogger(), "RF shield box: " << command << " could not be written to its port");
  return false;
}

}  // namespace

void RunController::OpenShieldBox() {
  DeviceSettings settings;
  // A connection still held from an earlier run is closed first, so the same port can be opened
  // again.
  shieldBoxPort.reset();
  if (std::atoi(settings.Get(devicesettings::kShieldActive).c_str()) == 0) return;
  int port = std::atoi(settings.Get(devicesettings::kShieldSettings).c_str());
  shieldBoxPort = OpenComPortChannel(stopBox(), port, kShieldBoxBaud, true, false, kShieldBoxReadTimeoutMs);
}

void RunController::ReleaseShieldBox() {
  // A released box's port is closed: nothing more goes to it.
  if (shieldBoxPort == nullptr || !shieldBoxPort->isOpen()) return;
  // Nothing is written to the box inside a wait (its own query's among them) or by what the pump
  // runs: the release goes out once the wait has ended (finishPendingResets, the run's end).
  if (platform::waits::Wait::underWay() || platform::waits::inPump()) {
    held_.hold(kShieldBoxRelease);
    return;
  }
  held_.drop(kShieldBoxRelease);
  writeToBox(*shieldBoxPort, "LOCK:REL");
  shieldBoxPort->close();
}

bool RunController::SendToShieldBox(const std::string& command) {
  if (shieldBoxPort == nullptr) return false;
  return writeToBox(*shieldBoxPort, command);
}

bool RunController::QueryShieldBox(const std::string& command, const std::string& expected, const std::string& prompt,
                                   const std::string& noBoxText) {
  if (shieldBoxPort == nullptr) {
    if (!noBoxText.empty()) printInfo(noBoxText);
    return true;
  }
  printInfo(prompt);
  // A query that could not be written is answered by nobody: it ends as a silent box's does, at
  // once (after a Stop that ended the write, without the message).
  const auto ask = [&]() -> std::optional<std::string> {
    // A stopped run asks the box nothing more (its release follows once the wait has ended).
    if (runhooks::stopRequested()) return std::nullopt;
    if (writeToBox(*shieldBoxPort, command)) return firstLine(shieldBoxPort->read());
    if (!runhooks::stopRequested()) op.messageBox(kNoResponse, RunOperator::Icon::Information);
    return std::nullopt;
  };
  std::optional<std::string> answer = ask();
  if (!answer) return false;
  // The count is of polls, not of silent polls: a box that fell silent after ten polls ends the
  // wait at its first empty answer; one that keeps answering something else is asked on.
  // The pause after every poll is pumped; a Stop (or the window's close) ends the polling there.
  int polls = 0;
  while (*answer != expected) {
    answer = ask();
    if (!answer) return false;
    if (!runhooks::pauseMs(kPollPauseMs)) return false;
    if (polls == kPollsBeforeSilence && answer->empty()) {
      op.messageBox(kNoResponse, RunOperator::Icon::Information);
      return false;
    }
    if (polls < kPollsBeforeSilence) ++polls;
  }
  return true;
}
