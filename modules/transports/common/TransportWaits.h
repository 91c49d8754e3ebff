#pragma once
#include <cstddef>

#include "platform/waits/waits.h"

// The fixed waits of the links in milliseconds, as the product uses them, and their limits; every
// wait goes through platform::scaledWaitMs, so tests can shorten them all at once. On the window's
// thread each of them is a pumped wait that ends on Stop (docs/waits.md).
namespace transportwaits {
constexpr int kTcpWritable = 1000;        // a send waits this long for the socket to take data
constexpr int kTcpReadable = 7000;        // one read attempt waits this long for a reply
constexpr int kTcpRetryPause = 100;       // pause after each read attempt from the second on
constexpr int kTcpReadTries = 10;         // read attempts before "Device not responding"
constexpr int kTcpDisconnectPause = 500;  // pause after closing the connection
constexpr int kSerialInterval = 100;      // read ends after this much silence once bytes came
constexpr int kSerialPerByte = 2;         // read total: per byte asked for ...
constexpr int kSerialConstant = 1000;     // ... plus this
constexpr int kSerialEmptyReads = 120;    // empty reads before a receive gives up

// The longest a TCP reply may take, scaled: every attempt's wait and the pauses between them. A
// peer that keeps sending without ending its line is cut off here.
inline int tcpReadLimitMs() {
  return kTcpReadTries * platform::scaledWaitMs(kTcpReadable) +
         (kTcpReadTries - 1) * platform::scaledWaitMs(kTcpRetryPause);
}
// A TCP reply longer than this is no instrument's answer: the read fails instead of growing.
constexpr size_t kTcpMaxReplyBytes = size_t{1} << 20;
// The same for a serial reply, and for what the serial line's owed answer drops.
constexpr size_t kSerialMaxReplyBytes = size_t{1} << 20;
}  // namespace transportwaits
