#include "serverconnect.h"

#include <sys/socket.h>

#include "platform/com/callcancel.h"
#include "platform/net/net.h"
#include "platform/waits/onewait.h"

namespace agps {

bool connectSocket(int socket, uint32_t address, uint16_t port) {
  platform::waits::Wait wait;
  // A shut-down ends a connect under way at once; the socket stays the caller's to close.
  const com::CancelHook hook([socket] { ::shutdown(socket, SHUT_RDWR); });
  return platform::net::connectIPv4Within(socket, address, port, -1, wait);
}

}  // namespace agps
