#pragma once
// The A-GPS servers' host-name lookup and TCP connect. The connect is the one wait's connect with
// the system's time-out (on the window's thread it pumps the window and ends on Stop, elsewhere it
// is one plain wait), ended at once when the calling thread's call is cancelled
// (platform/com/callcancel.h). False, with platform::net::lastError() set, when no connection came.
#include <cstdint>
#include <string>

namespace agps {

bool connectSocket(int socket, uint32_t address, uint16_t port);
// The A-GPS servers' host-name lookup (platform::net::resolveIPv4Within with the connect's bound,
// the system's: kLongestLookupMs), ended at once when the calling thread's call is cancelled, as
// the connect is; false, with platform::net::lastError() set, when no address came.
bool resolveHost(const std::string& host, uint32_t* address);

}  // namespace agps
