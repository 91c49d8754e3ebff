// The AT-command line to the phone under test: a serial port that the main program opened and
// configured (rate, handshake, read time-outs) and whose handle the speech loop-back test stored in
// atPort. The channel never opens the port and never changes its settings.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "DriverCore.h"
#include "RunHooks.h"
#include "platform/clock/clock.h"
#include "platform/serial/linestate.h"
#include "platform/serial/serial.h"

namespace {

constexpr size_t kMaxReadBytes = 255;
constexpr int kMaxEmptyReads = 10;
constexpr size_t kMaxAnswerBytes = size_t{1} << 20;
constexpr size_t kOwedCommandHead = 256;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

TransportException* transportException(int code) {
  auto* e = new TransportException();
  e->code = code;
  return e;
}

// How long one read of the port that brings nothing lasts: its total read time-out for a read of
// kMaxReadBytes (0 when the port has none: a read then waits until the Stop, and owes nothing).
int64_t readTimeMs(platform::serial::PortHandle port) {
  platform::serial::Timeouts timeouts;
  if (!platform::serial::getTimeouts(port, &timeouts)) return 0;
  return int64_t{timeouts.readTotalConstantMs} + int64_t{timeouts.readTotalPerByteMs} * int64_t{kMaxReadBytes};
}

bool writeWithin(platform::serial::PortHandle port, const std::string& text, platform::waits::Wait& wait) {
  return platform::serial::writePortWithin(port, text, platform::serial::writeBoundMs(port, text.size()), wait);
}

// The line (the device behind the port) keeps what its device still owes from one opening of the
// port to the next, so the next run's command settles what this run's read gave up on. What it
// owes is read and dropped before the next line goes out, at the longest until the later of its
// own time and one whole answer's time (kMaxEmptyReads reads). Once its time is over, what came is
// dropped as every line drops unread input. False when the drain's wait ended (a Stop, a Cancel,
// the close): the answer stays owed.
bool settleOwedAnswer(platform::serial::PortHandle port, const log4cxx::LoggerPtr& logger) {
  platform::serial::LineState& line = platform::serial::lineOf(port);
  const int64_t owedTill = line.owedUntilMs;
  const int64_t now = platform::msSinceStart();
  if (owedTill == 0) return true;
  if (now >= owedTill) {
    line.owedUntilMs = 0;
    line.identitiesOwed = 0;
    return true;
  }
  const int64_t until = std::max(owedTill, now + int64_t{kMaxEmptyReads} * readTimeMs(port));
  const platform::serial::DrainEnd end = platform::serial::drainOwedAnswer(
      line, until, kMaxAnswerBytes,
      [port](const std::string& query) {
        runhooks::ReplyWait wait(runhooks::ReplyWait::For::Other);
        writeWithin(port, query + "\r\n", wait);
      },
      [port, &line](char* buffer, size_t size, platform::waits::Wait& wait) {
        long n = platform::serial::readPort(port, buffer, size, wait);
        // The LF of a CR LF that an earlier read cut is no line end of the owed answer.
        if (n > 0 && std::exchange(line.dropLeadingLf, false) && buffer[0] == '\n')
          std::memmove(buffer, buffer + 1, static_cast<size_t>(--n));
        return n;
      });
  // The rest of what came (the LF of a CR LF among it) is no answer of the next line.
  if (end.last != 0) line.dropLeadingLf = end.last == '\r';
  if (end.how == platform::serial::Drain::Ended) {
    LOG4CXX_WARN(logger, "The settle of the answer a stopped exchange (" << line.owedCommand
                                                                          << ") still owes was ended: it stays owed; "
                                                                             "dropped so far: "
                                                                          << end.shown);
    return false;
  }
  LOG4CXX_WARN(logger, "The answer a stopped exchange ("
                           << line.owedCommand << ") still owed was dropped"
                           << (end.how == platform::serial::Drain::Settled ? "" : " (not settled in its time)") << ": "
                           << end.shown);
  return true;
}

}  // namespace

// Before the line goes out, what the device still owes an earlier read is settled and what arrived
// unasked is dropped: either would be taken for this line's answer. The settle is this line's
// wait: the Stop that ends it ends the line, unsent (10076; the port stays open, what is owed stays
// owed).
void DriverCore::writeSerialLine(void* port, const std::string& line) {
  if (port == nullptr) return;
  const platform::serial::PortHandle handle = platform::serial::opaqueToPort(port);
  if (!settleOwedAnswer(handle, logger)) throw transportException(10076);
  platform::serial::LineState& state = platform::serial::lineOf(handle);
  if (const long dropped = platform::serial::discardInput(handle); dropped > 0) {
    LOG4CXX_WARN(logger, "Discarded " << dropped << " bytes of unread input");
    state.dropLeadingLf = false;
  }
  // The head of the line is what an answer owed to it is named by.
  size_t head = line.size();
  while (head > 0 && (line[head - 1] == '\r' || line[head - 1] == '\n')) --head;
  state.owedCommand.assign(line, 0, std::min(head, kOwedCommandHead));
  // A phone that holds the output (XOFF) is given the port's time-out for the line; on the window's
  // thread the wait is the one wait, ended by a Stop.
  runhooks::ReplyWait wait(runhooks::ReplyWait::For::Other);
  if (!writeWithin(handle, line, wait)) throw transportException(10073);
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
  const int64_t readMs = readTimeMs(handle);
  std::string answer;
  int emptyReads = 0;
  // Owed for the rest of the read's own time, at least one read's time; a read that gave up by its
  // own count or cap owes the answer for one more whole answer's time.
  const auto owe = [&](int reads) { line.owedUntilMs = platform::msSinceStart() + int64_t{reads} * readMs; };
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
  // Traced once it has gone out: a write that the Stop or the phone kept back is no line sent.
  writeSerialLine(atPort, line);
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
