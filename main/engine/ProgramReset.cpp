// The test-set reset after a print program that a Stop left flagged, by the legacy connection
// record.
#include <log4cxx/logger.h>

#include "MenueLogger.h"
#include "RunController.h"
#include "RunHooks.h"
#include "platform/gpib/gpib.h"

StopBox RunController::stopBox() {
  return [this](const std::string& text) { op.messageBox(text, RunOperator::Icon::Stop); };
}

bool RunController::ResetTestSetBeforeProgram(const LegacyConnection& c) {
  // The reset follows a Stop: the Stop shortens none of its waits.
  const ResetUnderWay resetting(*this);
  std::unique_ptr<PortChannel> channel;
  switch (c.kind) {
    case 0:
    case 3:
      channel = OpenComPortChannel(stopBox(), c.comPort, c.baudRate, c.xonXoff != 0, c.rts != 0, c.timeout);
      break;
    case 1:
      channel = OpenTcpChannel(stopBox(), c.address, c.port);
      break;
    case 2: {
      // Board 0, time-out code 15 (100 s), EOI on, reads end on a line feed; no answer is read.
      const int device = platform::gpib::ibdev(0, c.gpibAddress, 0, 15, 1, 0x1C0A);
      platform::gpib::ibwrt(device, "*RST", 4);
      return true;
    }
    default:
      return false;
  }
  if (!channel) return false;
  // A reset that did not go out is no reset: nothing is read, and the held reset stays as it does
  // for a channel that did not open.
  if (!channel->write("*RST")) {
    LOG4CXX_ERROR(menueLogger(), "The reset after the stopped print program: *RST could not be written");
    channel->close();
    return false;
  }
  // The test set's time to take its reset before the answer is read. This reset only ever follows
  // a Stop, so a Stop does not shorten it; the window is pumped meanwhile.
  runhooks::resetPauseMs(500);
  std::string answer = channel->read();
  channel->close();
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  LOG4CXX_INFO(menueLogger(), "The reset after the stopped print program: "
                                  << (answer.empty() ? std::string("no answer within the port's time-out")
                                                     : "the test set answered \"" + answer + "\""));
  return true;
}

void RunController::ResetTestSetAfterStoppedProgram() {
  if (!held_.holds(kModelReset) || life_.stopResetDone() || life_.linkFailed() || currentCommon == nullptr) return;
  // A T790 station keeps its instrument as it is after a Stop.
  if (state.t790Initialised && !held_.holds(kFailReset)) return;
  const LegacyConnection connection = ReadLegacyInterfaceSettings();
  if (connection.kind < 0 || connection.kind > 3) return;
  disconnectQuietly();
  if (!ResetTestSetBeforeProgram(connection)) return;
  held_.drop(kModelReset | kFailReset);
  moveRun(RunEvent::StopResetSent);
}
