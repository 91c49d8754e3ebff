// The RF shield box with its lid lock on a serial port: opened when a run starts, unlocked and
// closed when it ends; the product modules query it (until the lid is locked) and send it commands
// through two run events.
#include <cstdlib>

#include "DeviceSettings.h"
#include "RunController.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "portchannel.h"

namespace {

constexpr int kShieldBoxBaud = 38400;
constexpr int kShieldBoxReadTimeoutMs = 500;
constexpr int kPollPauseMs = 300;
// Polls after which an empty answer ends a query.
constexpr int kPollsBeforeSilence = 10;

// The answer up to its first line end.
std::string firstLine(const std::string& answer) { return answer.substr(0, answer.find_first_of("\r\n")); }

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
  if (shieldBoxPort == nullptr) return;
  shieldBoxPort->write("LOCK:REL");
  shieldBoxPort->close();
}

bool RunController::SendToShieldBox(const std::string& command) {
  if (shieldBoxPort == nullptr) return false;
  shieldBoxPort->write(command);
  return true;
}

bool RunController::QueryShieldBox(const std::string& command, const std::string& expected, const std::string& prompt,
                                   const std::string& noBoxText) {
  if (shieldBoxPort == nullptr) {
    if (!noBoxText.empty()) printInfo(noBoxText);
    return true;
  }
  printInfo(prompt);
  shieldBoxPort->write(command);
  std::string answer = firstLine(shieldBoxPort->read());
  // The count is of polls, not of silent polls: a box that fell silent after ten polls ends the
  // wait at its first empty answer; one that keeps answering something else is asked on.
  // The pause after every poll is pumped; a Stop (or the window's close) ends the polling there.
  int polls = 0;
  while (answer != expected) {
    shieldBoxPort->write(command);
    answer = firstLine(shieldBoxPort->read());
    if (!runhooks::pauseMs(kPollPauseMs)) return false;
    if (polls == kPollsBeforeSilence && answer.empty()) {
      op.messageBox("No responce of the shieldbox C732/C733!", RunOperator::Icon::Information);
      return false;
    }
    if (polls < kPollsBeforeSilence) ++polls;
  }
  return true;
}
