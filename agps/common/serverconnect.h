#pragma once
// The A-GPS servers' TCP connect: the one wait's connect with the system's time-out (on the
// window's thread it pumps the window and ends on Stop, elsewhere it is one plain wait), ended at
// once when the calling thread's call is cancelled (platform/com/callcancel.h). False, with
// platform::net::lastError() set, when no connection came.
#include <cstdint>

namespace agps {

bool connectSocket(int socket, uint32_t address, uint16_t port);

}  // namespace agps
