// A simulated test set on the link its demonstration station uses: a pseudo-terminal under the
// station's COM port, or a TCP server on a free loopback port. The COM port is let go at the end.
#pragma once

#include <optional>

#include "demostation.h"
#include "platform/serial/serial.h"
#include "scpisim.h"

namespace uitest {

class SimulatedLink {
 public:
  SimulatedLink(sim::TestSet& set, demo::Link link) {
    if (link == demo::Link::Serial) {
      pty_.emplace(set);
      platform::serial::setComDevice(demo::kSerialComPort, pty_->path());
    } else {
      server_.emplace(set);
    }
  }
  ~SimulatedLink() {
    if (pty_) platform::serial::setComDevice(demo::kSerialComPort, "");
  }
  SimulatedLink(const SimulatedLink&) = delete;
  SimulatedLink& operator=(const SimulatedLink&) = delete;

  // The TCP server's port, 0 on a serial line.
  int port() const { return server_ ? server_->port() : 0; }

 private:
  std::optional<sim::PtyDevice> pty_;
  std::optional<sim::TcpServer> server_;
};

}  // namespace uitest
