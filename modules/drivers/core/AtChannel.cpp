// The AT-command line to the phone under test: a serial port that the main program opened and
// configured (rate, handshake, read time-outs) and whose handle the speech loop-back test stored in
// atPort. The channel never opens the port and never changes its settings.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "DriverCore.h"
#include "RunHooks.h"
#include "platform/serial/linestate.h"
#include "platform/serial/serial.h"

namespace {

constexpr size_t kMaxReadBytes = 255;
constexpr int kMaxEmptyReads = 10;
constexpr size_t kMaxAnswerBytes = size_t{1} << 20;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

TransportException* transportException(int code) {
  auto* e = new TransportException();
  e->code = code;
  return e;
}

// One whole answer's time on the port: kMaxEmptyReads reads that bring nothing.
int64_t wholeAnswerMs(platform::serial::PortHandle port) {
  return int64_t{kMaxEmptyReads} * platform::serial::readTimeMs(port, kMaxReadBytes);
}

}  // namespace

// Before the line goes out, what the device still owes an earlier read is settled and what arrived
// unasked is dropped (platform::serial::readyForLine): either would be taken for this line's
// answer. The settle is this line's wait: the Stop that ends it ends the line, unsent (10076; the
// port stays open, what is owed stays owed).
void DriverCore::writeSerialLine(void* port, const std::string& line) {
  if (port == nullptr) return;
  const platform::serial::PortHandle handle = platform::serial::opaqueToPort(port);
  if (!platform::serial::readyForLine(handle, line, wholeAnswerMs(handle),
                                      [this](const std::string& text) { LOG4CXX_WARN(logger, text); }))
    throw transportException(10076);
  // A phone that holds the output (XOFF) is given the port's time-out for the line; on the window's
  // thread the wait is the one wait, ended by a Stop.
  runhooks::ReplyWait wait(runhooks::ReplyWait::For::Other);
  if (!platform::serial::writePortWithin(handle, line, platform::serial::writeBoundMs(handle, line.size()), wait))
    throw transportException(10073);
}

// The port belongs to whoever opened it (the main program's INIT_CMD): a failed read leaves it
// open for END_CMD to close, since a descriptor closed here could be reused by someone else. Every
// read keeps the port's time-outs and waits through the one wait: a Stop, a dialog's Cancel or the
// close ends the answer as a silent device's (10076). Every read that ends without its line end (a
// Stop, a Cancel, its own count of empty reads, its megabyte cap, a failed read) leaves the answer
// noted as owed on the line, for the next line written to settle.
std::string DriverCore::readSerialAnswer(void* port, bool phoneLine) {
  const platform::serial::PortHandle handle = platform::serial::opaqueToPort(port);
  platform::serial::LineState& line = platform::serial::lineOf(handle);
  const int64_t readMs = platform::serial::readTimeMs(handle, kMaxReadBytes);
  std::string answer;
  int emptyReads = 0;
  // Owed for the rest of the read's own time, at least one read's time; a read that gave up by its
  // own count or cap owes the answer for one more whole answer's time.
  const auto owe = [&](int reads) { platform::serial::noteOwed(line, int64_t{reads} * readMs); };
  const auto oweTheRest = [&] { owe(std::max(kMaxEmptyReads - emptyReads, 1)); };
  runhooks::ReplyWait wait;
  for (;;) {
    char buffer[kMaxReadBytes];
    long n = platform::serial::readPort(handle, buffer, sizeof buffer, wait);
    if (n < 0) {
      oweTheRest();
      throw transportException(10074);
    }
    if (phoneLine) logMessage("RECEIVE COMMAND :::::::");
    std::string_view piece(buffer, static_cast<size_t>(n));
    // The LF of a CR LF whose CR ended what a settle dropped belongs to the owed answer.
    if (line.dropLeadingLf && !piece.empty()) {
      line.dropLeadingLf = false;
      if (piece[0] == '\n') piece.remove_prefix(1);
    }
    const bool lineEnd = piece.find_first_of(std::string_view("\n\x11")) != std::string_view::npos;
    if (wait.ended()) {
      if (!lineEnd) oweTheRest();
      throw transportException(10076);
    }
    answer += piece;
    // Empty reads count over the whole answer, not in a row.
    if (n == 0 && ++emptyReads >= kMaxEmptyReads) {
      owe(kMaxEmptyReads);
      throw transportException(10076);
    }
    // Only the new piece is searched (earlier ones held no line end), so the cost grows with the
    // bytes read. A phone that sends a megabyte without a line end sends no answer.
    if (lineEnd) break;
    if (answer.size() > kMaxAnswerBytes) {
      owe(kMaxEmptyReads);
      throw transportException(10076);
    }
  }
  std::string cleaned;
  cleaned.reserve(answer.size());
  for (char c : answer)
    if (c != kXon && c != kXoff) cleaned += c;
  size_t start = cleaned.find_first_not_of("\r\n");
  cleaned.erase(0, start == std::string::npos ? cleaned.size() : start);
  return cleaned;
}

void DriverCore::AtComSend(std::vector<std::string> parts) {
  const std::string& command = parts.at(0);  // no parts: out-of-range, before anything is logged
  logMessage(" Start - Send_Cmd,COMMAND:" + command);
  std::string line;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) line += ",";
    line += parts[i];
  }
  if (atAppendCrLf) line += "\r\n";
  // The log names a line once it has gone out: the settle before it (which a Stop ends) or the
  // write may keep it back.
  try {
    writeSerialLine(atPort, line);
  } catch (...) {
    logMessage("COMMAND NOT SENT::::::: " + line);
    throw;
  }
  logMessage("SEND COMMAND:::::::");
  logMessage(line);
}

std::string DriverCore::AtComReceive() {
  const std::string cleaned = readSerialAnswer(atPort, true);
  if (logger->isInfoEnabled()) logMessage(stopWatchTimeToString() + "|COM>>| " + cleaned);
  return cleaned;
}

void DriverCore::AtComEnd() {
  if (atPort == nullptr) return;
  if (!platform::serial::closePort(platform::serial::opaqueToPort(atPort))) throw transportException(10075);
  atPort = nullptr;
  logMessage("End_Cmd executed");
}
