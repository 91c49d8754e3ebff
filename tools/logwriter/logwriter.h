#pragma once
#include <cstddef>
#include <ctime>
#include <string>

// The writing half of remote logging: outside test clients send one binary record per message
// through the local pipe "myremotenamedpipe"; each protocol, information, error or CDMA record
// becomes one PIXIT line of the connection's protocol log, each PPP record one line of its PPP
// log, in "<Remote Path>/Logs/temp/".
extern "C" {
// Starts one server thread on the pipe. 0 on success; -1 when the pipe cannot be made, -2 when
// the thread cannot be started (with an ERROR line on the "logwriter" logger).
__attribute__((visibility("default"))) int hrpdlink_InitializeLogger();
}

namespace logwriter {

constexpr size_t kMaxRecord = 171416;
constexpr const char* kPipeName = "myremotenamedpipe";
constexpr const char* kRegistryKey = "SOFTWARE\\Kestrova\\Remote";

// The PIXIT line of one record (without line end), or "" for a kind that is not logged. ppp tells
// which log it belongs to.
std::string formatRecord(const char* data, size_t length, short logId, bool& ppp);

// Escapes a value for a double-quoted XML attribute.
std::string escapeAttribute(const std::string& value);

// Test seam: the time whose local date and time name a new connection's logs (the system's clock
// when null).
using StampClock = std::time_t (*)();
void setStampClockForTest(StampClock clock);

// Served counts, so a client can wait until its records are written: records handled (logged or
// skipped) and connections ended since the library was loaded.
struct Served {
  long records = 0;
  long connectionsEnded = 0;
};
Served served();
// Waits at most limitMs until both counts have reached the given ones.
bool waitForServed(long records, long connectionsEnded, int limitMs);

}  // namespace logwriter

// An exported class and value kept for callers that link against them; neither does anything.
class __attribute__((visibility("default"))) CLogWriter {
 public:
  CLogWriter() = default;
  CLogWriter& operator=(const CLogWriter&) { return *this; }
};
extern "C" __attribute__((visibility("default"))) int nLogWriter;
