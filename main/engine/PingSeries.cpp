#include "PingSeries.h"

#include <arpa/inet.h>
#include <log4cxx/logger.h>

#include <cstring>

#include "BasicException.h"
#include "MenueLogger.h"
#include "RunController.h"
#include "RunHooks.h"
#include "platform/net/net.h"

namespace {

constexpr int kEchoTimeoutMs = 5000;
constexpr int kEchoPauseMs = 80;
constexpr int kFailuresInARow = 3;

class PlatformProbe : public NetworkProbe {
 public:
  // On the window's thread the lookup of a host name is the one wait: a Stop ends it, and the
  // series then starts no request. It lasts at most an echo's time.
  bool resolve(const std::string& host, uint32_t* address) override {
    runhooks::ReplyWait wait(runhooks::ReplyWait::For::Other);
    return platform::net::resolveIPv4Within(host, address, kEchoTimeoutMs, wait) == platform::net::Lookup::Found;
  }
  platform::net::EchoStatus echo(uint32_t address, int timeoutMs, platform::waits::Wait& wait) override {
    return platform::net::sendEcho(address, timeoutMs, wait);
  }
  bool arp(uint32_t address, unsigned char mac[6]) override { return platform::net::lookupArp(address, mac); }
};

NetworkProbe* installedProbe = nullptr;

NetworkProbe& probe() {
  static PlatformProbe platformProbe;
  return installedProbe != nullptr ? *installedProbe : platformProbe;
}

}  // namespace

void setNetworkProbe(NetworkProbe* probe) { installedProbe = probe; }

int ping_UE(RunController& run, int count, const std::string& host, int& replies) {
  replies = 0;
  uint32_t address = 0;
  if (!probe().resolve(host, &address)) return -1;
  int result = 0;
  int failedInARow = 0;
  try {
    for (int i = 0; i < count; ++i) {
      run.ShowStepProgress(50 + 2 * i, "WiFi test");
      runhooks::pumpMessages();
      if (runhooks::stopRequested()) return -1;
      platform::net::EchoStatus status;
      bool ended = false;
      {
        runhooks::ReplyWait wait;
        status = probe().echo(address, kEchoTimeoutMs, wait);
        ended = wait.ended();
      }
      if (status == platform::net::EchoStatus::NoSocket || ended) return -1;
      if (status == platform::net::EchoStatus::Reply) {
        ++replies;
        failedInARow = 0;
      } else if (++failedInARow >= kFailuresInARow) {
        result = -1;
        break;
      }
      if (!runhooks::pauseMs(kEchoPauseMs)) return -1;
    }
  } catch (ProductModuleException*) {
    LOG4CXX_INFO(menueLogger(), "Exception in CMenueDlg::ping_UE");
    throw;
  }
  return result;
}

bool get_mac_from_IP(unsigned char* mac, const std::string& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  unsigned char found[6];
  if (!probe().arp(parsed.s_addr, found)) return false;
  std::memcpy(mac, found, 6);
  return true;
}
