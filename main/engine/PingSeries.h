#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/echo.h"

class RunController;

// The network services behind the ping series and the MAC look-up. The platform's are used until
// another is installed (tests install a fake network).
class NetworkProbe {
 public:
  virtual ~NetworkProbe() = default;
  // A host name or dotted address to its IPv4 address (network byte order).
  virtual bool resolve(const std::string& host, uint32_t* address) = 0;
  // One echo request; the wait for its reply goes through the one wait given, which ends it early.
  virtual platform::net::EchoStatus echo(uint32_t address, int timeoutMs, platform::waits::Wait& wait) = 0;
  // The six bytes of the neighbour's hardware address.
  virtual bool arp(uint32_t address, unsigned char mac[6]) = 0;
};
void setNetworkProbe(NetworkProbe* probe);

// A series of count echo requests (5000 ms each, 80 ms apart, the step progress "WiFi test" at 50 +
// 2 x i) to host. replies receives the echo replies. 0 when the series ran through; -1 when the
// host is unknown, no echo can be sent, or three requests in a row went unanswered. On the window's
// thread the waits are pumped; a Stop (or the window's close) ends the series at once with -1 and
// no further request.
int ping_UE(RunController& run, int count, const std::string& host, int& replies);

// The hardware address behind a dotted IPv4 address: true with its six bytes copied to mac; false
// (mac untouched) when the address is not valid or has no neighbour entry.
bool get_mac_from_IP(unsigned char* mac, const std::string& address);
