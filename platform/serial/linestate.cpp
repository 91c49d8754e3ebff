#include "platform/serial/linestate.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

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

}  // namespace platform::serial
