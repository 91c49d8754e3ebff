/*
 * Answers the GPIB library calls from one TestSet held in a shared State. ibwrt hands its line to
 * the set at once and parks the reply with its fault settings on the device; ibrd later takes that
 * reply out piece by piece. A descriptor must come from ibdev first, which also settles which test
 * set is used if none was attached. The entry points lock the State's mutex, and the GPIB calls
 * report through finish, which fills the status globals.
 */
#include "simgpib.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scpisim.h"

#define SIMGPIB_EXPORT __attribute__((visibility("default")))

extern "C" {
SIMGPIB_EXPORT int ibsta = 0;
SIMGPIB_EXPORT int iberr = 0;
SIMGPIB_EXPORT long ibcntl = 0;
}

namespace {

struct Device {
  int args[6] = {};
  bool online = true;
  bool gone = false;              // a disconnect fault took it off the bus
  std::string reply;              // bytes not read yet
  std::vector<size_t> pieceEnds;  // offsets into reply where a read stops early
  int delayMs = 0;                // applied to the next read
};

// The set pointer is what the calls use. It points either to an attached set, which the caller
// owns and must keep alive, or to the one held by own.
struct State {
  std::mutex mutex;
  sim::TestSet* set = nullptr;
  std::unique_ptr<sim::TestSet> own;  // created from $SIMGPIB_MODEL when nothing is attached
  std::map<int, Device> devices;
  bool fail[3] = {false, false, false};
  std::vector<std::string> writes;
  int timeoutMs = 0;  // > 0: a read waits at most this long (the device's time-out, scaled)
};

State& state() {
  static State s;
  return s;
}

// A success leaves iberr as it was, so iberr means something only while ibsta has the ERR bit.
int finish(int status, int error, long count) {
  ibsta = status;
  if (status & SIMGPIB_ERR) iberr = error;
  ibcntl = count;
  return status;
}

// An offline device counts as unknown here although its map entry remains. The pointer is good
// only while the lock is held, since simgpib_attach clears the map.
Device* find(State& s, int ud) {
  auto it = s.devices.find(ud);
  return it == s.devices.end() || !it->second.online ? nullptr : &it->second;
}

// Takes off at most one LF and then one CR: "A\r\n" gives "A", but "A\n\r" gives "A\n".
std::string stripTerminator(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace

extern "C" {

SIMGPIB_EXPORT int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eosmode) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fail[0]) {
    finish(SIMGPIB_ERR, SIMGPIB_ENEB, 0);
    return -1;
  }
  if (!s.set) {
    const char* model = std::getenv("SIMGPIB_MODEL");
    if (!model || !*model) {
      finish(SIMGPIB_ERR, SIMGPIB_ENEB, 0);
      return -1;
    }
    // An exception must not cross the C interface, so a bad model table becomes an ordinary ENEB
    // failure.
    try {
      s.own = std::make_unique<sim::TestSet>(model);
    } catch (...) {
      finish(SIMGPIB_ERR, SIMGPIB_ENEB, 0);
      return -1;
    }
    s.set = s.own.get();
  }
  // A closed descriptor is free again: with 0 and 1 online, closing 0 makes the next ibdev return
  // 0 and overwrite the old entry with a fresh Device.
  int ud = 0;
  while (s.devices.count(ud) && s.devices[ud].online) ++ud;  // the lowest free descriptor
  Device device;
  int args[6] = {board_index, pad, sad, timo, send_eoi, eosmode};
  std::copy(args, args + 6, device.args);
  s.devices[ud] = device;
  finish(SIMGPIB_CMPL, 0, 0);
  return ud;
}

SIMGPIB_EXPORT int ibonl(int ud, int onl) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Device* device = find(s, ud);
  if (!device) return finish(SIMGPIB_ERR, SIMGPIB_EDVR, 0);
  // Going offline is final for this descriptor, because find then rejects it, even for ibonl(ud,
  // 1). The online call only drops the unread reply; a device marked gone stays gone.
  if (!onl) {
    device->online = false;
  } else {
    device->reply.clear();
    device->pieceEnds.clear();
  }
  return finish(SIMGPIB_CMPL, 0, 0);
}

SIMGPIB_EXPORT int ibwrt(int ud, const void* buf, long count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Device* device = find(s, ud);
  if (!device) return finish(SIMGPIB_ERR, SIMGPIB_EDVR, 0);
  if (s.fail[1] || device->gone) return finish(SIMGPIB_ERR, SIMGPIB_ENOL, 0);
  if (count < 0) count = 0;
  std::string bytes(static_cast<const char*>(buf), static_cast<size_t>(count));
  // Recorded with its terminator, and only after the failure checks, so refused writes do not
  // count.
  s.writes.push_back(bytes);
  std::string line = stripTerminator(bytes);
  // A new message discards a reply nobody read, as an instrument clears its output queue.
  device->reply.clear();
  device->pieceEnds.clear();
  device->delayMs = 0;
  // The set processes the line before the fault is looked at, so a silent or disconnecting fault
  // still changes the set's state. A fault's answer replaces an existing reply but creates none
  // for a line without one.
  std::optional<std::string> reply = s.set->receive(line);
  sim::Fault fault = s.set->takeFault(line);
  if (reply && fault.answer) reply = fault.answer;
  if (fault.disconnect) {
    device->gone = true;
  } else if (reply && !fault.silent) {
    device->reply = *reply + fault.terminator;
    device->delayMs = fault.delayMs;
    // Cuts at 0 or at the end of the reply are dropped as they would make empty pieces. ibrd
    // relies on ascending order, as it looks only at the front.
    for (size_t cut : fault.splitAt)
      if (cut > 0 && cut < device->reply.size()) device->pieceEnds.push_back(cut);
    std::sort(device->pieceEnds.begin(), device->pieceEnds.end());
  }
  return finish(SIMGPIB_CMPL, 0, count);
}

SIMGPIB_EXPORT int ibrd(int ud, void* buf, long count) {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  Device* device = find(s, ud);
  if (!device) return finish(SIMGPIB_ERR, SIMGPIB_EDVR, 0);
  if (s.fail[2]) return finish(SIMGPIB_ERR, SIMGPIB_EABO, 0);
  if (device->gone || device->reply.empty()) return finish(SIMGPIB_ERR | SIMGPIB_TIMO, SIMGPIB_EABO, 0);
  if (device->delayMs > 0) {
    // A reply later than the time-out is not read: the read times out, and the reply waits in the
    // device's output queue, which the next message clears.
    const bool timesOut = s.timeoutMs > 0 && device->delayMs > s.timeoutMs;
    int delay = timesOut ? s.timeoutMs : device->delayMs;
    // The rest of the delay carries over to the next read. With a delay of 250 and a time-out of
    // 100, two reads time out after 100 ms each, leaving 150 and then 50; a third waits 50 ms and
    // gets the reply.
    device->delayMs = timesOut ? device->delayMs - s.timeoutMs : 0;
    // Other calls may run during the sleep. They can close the device, clear the map or replace
    // the reply, so the device is looked up again afterwards.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    lock.lock();
    device = find(s, ud);
    if (timesOut || !device || device->reply.empty()) return finish(SIMGPIB_ERR | SIMGPIB_TIMO, SIMGPIB_EABO, 0);
  }
  size_t n = device->reply.size();
  if (!device->pieceEnds.empty()) n = device->pieceEnds.front();
  // A negative count reads nothing. A count smaller than the piece leaves the remainder for the
  // next read, with the cut still in place.
  n = std::min(n, static_cast<size_t>(std::max(count, 0L)));
  std::memcpy(buf, device->reply.data(), n);
  device->reply.erase(0, n);
  // Cuts are offsets into what is left, so they move along with it. "ABCDEF\n" with cuts 2 and 5
  // reads as "AB", "CDE", "F\n": after the first read the cuts are 0 and 3, and the 0 is removed.
  // As n never exceeds the front cut, the subtraction cannot wrap.
  for (size_t& end : device->pieceEnds) end -= n;
  while (!device->pieceEnds.empty() && device->pieceEnds.front() == 0)
    device->pieceEnds.erase(device->pieceEnds.begin());
  int status = SIMGPIB_CMPL | (device->reply.empty() ? SIMGPIB_END : 0);
  return finish(status, 0, static_cast<long>(n));
}

SIMGPIB_EXPORT void simgpib_attach(sim::TestSet* set) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Attaching starts afresh: failure switches, time-out, recorded writes and descriptors all go.
  // After a null attach the next ibdev consults the environment again.
  s.set = set;
  s.own.reset();
  s.devices.clear();
  s.writes.clear();
  std::fill(s.fail, s.fail + 3, false);
  s.timeoutMs = 0;
  ibsta = iberr = 0;
  ibcntl = 0;
}

SIMGPIB_EXPORT void simgpib_set_timeout_ms(int ms) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.timeoutMs = ms;
}

SIMGPIB_EXPORT void simgpib_fail(int operation, int fail) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A switch stays on until it is cleared or a set is attached; other operation numbers are
  // ignored.
  if (operation >= 0 && operation < 3) s.fail[operation] = fail != 0;
}

SIMGPIB_EXPORT int simgpib_device_args(int ud, int args[6]) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Looks in the map directly rather than through find, so the arguments can still be read after
  // the device went offline, until its descriptor is reused.
  auto it = s.devices.find(ud);
  if (it == s.devices.end()) return -1;
  std::copy(it->second.args, it->second.args + 6, args);
  return 0;
}

SIMGPIB_EXPORT int simgpib_online(int ud) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return find(s, ud) ? 1 : 0;
}

SIMGPIB_EXPORT int simgpib_write_count(void) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.writes.size());
}

SIMGPIB_EXPORT long simgpib_write_at(int index, char* buf, long size) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (index < 0 || static_cast<size_t>(index) >= s.writes.size()) return -1;
  const std::string& w = s.writes[static_cast<size_t>(index)];
  // The full length is returned even when less was copied, so a call with a null buffer asks for
  // the size. No terminating zero is added.
  if (buf && size > 0) std::memcpy(buf, w.data(), std::min(w.size(), static_cast<size_t>(size)));
  return static_cast<long>(w.size());
}

}  // extern "C"
