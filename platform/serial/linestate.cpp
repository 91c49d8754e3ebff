#include "platform/serial/linestate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/waits/onewait.h"

namespace platform::serial {
namespace {

// A line is the device a descriptor reaches: a character device by its device number (the same
// terminal however it was named or opened), anything else by its file; either with the time its
// node was made, so that a device made anew under the same number (a new pseudo-terminal, an
// adapter plugged in again) is a line of its own and owes nothing of the old one's.
using LineKey = std::tuple<uint64_t, uint64_t, int64_t, int64_t>;

LineKey keyOf(const struct stat& st) {
  const auto made = std::pair<int64_t, int64_t>(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  if (S_ISCHR(st.st_mode)) return {0, static_cast<uint64_t>(st.st_rdev), made.first, made.second};
  return {static_cast<uint64_t>(st.st_dev) + 1, static_cast<uint64_t>(st.st_ino), made.first, made.second};
}

struct Ledger {
  std::mutex mutex;
  // Entries are never erased: a link holds a reference to its line's state.
  std::map<LineKey, LineState> lines;
  // The state of a port whose device cannot be told (it is not open): owes nothing anyone keeps.
  LineState unknown;
};

Ledger& ledger() {
  static Ledger* const instance = new Ledger();  // used up to the process's end, by every plug-in
  return *instance;
}

}  // namespace

LineState& lineOf(PortHandle port) {
  Ledger& l = ledger();
  struct stat st {};
  const std::lock_guard<std::mutex> lock(l.mutex);
  if (port < 0 || ::fstat(port, &st) != 0) {
    l.unknown = LineState();
    return l.unknown;
  }
  return l.lines[keyOf(st)];
}

DrainEnd drainOwedAnswer(LineState& state, int64_t untilMs, size_t mostBytes,
                         const std::function<void(const std::string&)>& sendLine,
                         const std::function<long(char*, size_t, waits::Wait&)>& readSome) {
  DrainEnd end;
  const bool synchronise =
      !state.identity.empty() && (state.identitiesOwed > 0 || state.owedCommand != kIdentityQuery);
  // An identity asked by a drain that the Stop ended is still to come: it is waited for, not asked again.
  if (synchronise && state.identitiesOwed == 0) {
    sendLine(kIdentityQuery);
    state.identitiesOwed = 1;
  }
  waits::Wait wait;
  constexpr size_t kShown = 200;
  std::string line;
  bool lineTooLong = false;
  size_t total = 0;
  char buffer[256];
  bool settled = false;
  while (!settled && total < mostBytes && platform::msSinceStart() < untilMs) {
    const long n = readSome(buffer, sizeof buffer, wait);
    if (n < 0 || wait.ended()) break;
    const auto count = static_cast<size_t>(n);
    total += count;
    if (count > 0) end.last = buffer[count - 1];
    end.shown.append(buffer, std::min(count, kShown - std::min(kShown, end.shown.size())));
    for (size_t i = 0; i < count && !settled; ++i) {
      const char c = buffer[i];
      if (c != '\r' && c != '\n') {
        // Only a line as long as the identity can be it.
        if (line.size() <= state.identity.size())
          line += c;
        else
          lineTooLong = true;
        continue;
      }
      // Settled at a line end, or, synchronising, once every identity asked for has come.
      if (!synchronise)
        settled = true;
      else if (!lineTooLong && line == state.identity && state.identitiesOwed > 0)
        settled = --state.identitiesOwed == 0;
      line.clear();
      lineTooLong = false;
    }
  }
  if (!settled && wait.ended()) {
    state.owedUntilMs = untilMs;
    end.how = Drain::Ended;
    return end;
  }
  state.owedUntilMs = 0;
  state.identitiesOwed = 0;
  end.how = settled ? Drain::Settled : Drain::NotInItsTime;
  return end;
}

int64_t readTimeMs(PortHandle port, size_t bytes) {
  Timeouts timeouts;
  if (!getTimeouts(port, &timeouts)) return 0;
  return int64_t{timeouts.readTotalConstantMs} + int64_t{timeouts.readTotalPerByteMs} * static_cast<int64_t>(bytes);
}

void noteOwed(LineState& state, int64_t forMs) { state.owedUntilMs = platform::msSinceStart() + forMs; }

namespace {

constexpr size_t kMaxSettleBytes = size_t{1} << 20;
constexpr size_t kOwedCommandHead = 256;

bool writeWithin(PortHandle port, const std::string& text, waits::Wait& wait) {
  return writePortWithin(port, text, writeBoundMs(port, text.size()), wait);
}

// Settles what the device on the line still owes. False when the drain's wait ended: it stays owed.
bool settleOwedAnswer(PortHandle port, LineState& line, int64_t wholeAnswerMs,
                      const std::function<void(const std::string&)>& warn) {
  const int64_t owedTill = line.owedUntilMs;
  const int64_t now = platform::msSinceStart();
  if (owedTill == 0) return true;
  // Once its time is over, what came is dropped as every line drops unread input.
  if (now >= owedTill) {
    line.owedUntilMs = 0;
    line.identitiesOwed = 0;
    return true;
  }
  const DrainEnd end = drainOwedAnswer(
      line, std::max(owedTill, now + wholeAnswerMs), kMaxSettleBytes,
      [port](const std::string& query) {
        waits::Wait wait(waits::Wait::For::Other);
        writeWithin(port, query + "\r\n", wait);
      },
      [port, &line](char* buffer, size_t size, waits::Wait& wait) {
        long n = readPort(port, buffer, size, wait);
        // The LF of a CR LF that an earlier read cut is no line end of the owed answer.
        if (n > 0 && std::exchange(line.dropLeadingLf, false) && buffer[0] == '\n')
          std::memmove(buffer, buffer + 1, static_cast<size_t>(--n));
        return n;
      });
  // The rest of what came (the LF of a CR LF among it) is no answer of the next line.
  if (end.last != 0) line.dropLeadingLf = end.last == '\r';
  std::ostringstream text;
  if (end.how == Drain::Ended) {
    text << "The settle of the answer a stopped exchange (" << line.owedCommand
         << ") still owes was ended: it stays owed; dropped so far: " << end.shown;
    warn(text.str());
    return false;
  }
  text << "The answer a stopped exchange (" << line.owedCommand << ") still owed was dropped"
       << (end.how == Drain::Settled ? "" : " (not settled in its time)") << ": " << end.shown;
  warn(text.str());
  return true;
}

}  // namespace

bool readyForLine(PortHandle port, const std::string& line, int64_t wholeAnswerMs,
                  const std::function<void(const std::string&)>& warn) {
  LineState& state = lineOf(port);
  if (!settleOwedAnswer(port, state, wholeAnswerMs, warn)) return false;
  if (const long dropped = discardInput(port); dropped > 0) {
    warn("Discarded " + std::to_string(dropped) + " bytes of unread input");
    state.dropLeadingLf = false;
  }
  // The head of the line is what an answer owed to it is named by.
  size_t head = line.size();
  while (head > 0 && (line[head - 1] == '\r' || line[head - 1] == '\n')) --head;
  state.owedCommand.assign(line, 0, std::min(head, kOwedCommandHead));
  return true;
}

}  // namespace platform::serial
