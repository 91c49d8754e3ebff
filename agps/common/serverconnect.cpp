#include "serverconnect.h"

#include <sys/socket.h>

#include <optional>

#include "platform/com/callcancel.h"
#include "platform/net/net.h"
#include "platform/waits/onewait.h"

namespace agps {

bool resolveHost(const std::string& host, uint32_t* address) {
  namespace waits = platform::waits;
  // Off the window's thread the lookup's wait is an errand's, which the cancel gives up: the wait
  // then ends within a slice, and the lookup with it.
  waits::Errand call;
  std::optional<waits::Errand::Scope> scope;
  if (!waits::onWindowThread()) scope.emplace(call);
  const com::CancelHook hook([&call] { call.giveUp(); });
  waits::Wait wait;
  return platform::net::resolveIPv4Within(host, address, -1, wait) == platform::net::Lookup::Found;
}

bool connectSocket(int socket, uint32_t address, uint16_t port) {
  platform::waits::Wait wait;
  // A shut-down ends a connect under way at once; the socket stays the caller's to close.
  const com::CancelHook hook([socket] { ::shutdown(socket, SHUT_RDWR); });
  return platform::net::connectIPv4Within(socket, address, port, -1, wait);
}

}  // namespace agps
