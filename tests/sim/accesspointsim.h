#pragma once
// The station's WiFi access point as its web pages answer over loopback HTTP: a request without
// the right Basic credential gets the authentication demand that names the model in its realm,
// one with it gets a short page. Every request is recorded byte for byte, one per connection, and
// the connection is closed after the answer. Faults: a refused connection, a peer that reads the
// request and never answers, and one that answers but keeps the connection open.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class AccessPointSim {
 public:
  enum class Fault {
    None,
    Silent,     // reads the request, never answers, keeps the connection open
    KeepAlive,  // answers, then keeps the connection open
    NoRealm,    // answers a request without credential with a plain page (no authentication demand)
  };

  // realm: the model text of the authentication demand; credential: the Base64 text the pages
  // accept after "Authorization: Basic ".
  AccessPointSim(std::string realm, std::string credential);
  ~AccessPointSim();
  AccessPointSim(const AccessPointSim&) = delete;
  AccessPointSim& operator=(const AccessPointSim&) = delete;

  uint16_t port() const;
  // The fault for requests from the given request number on (0 the first request).
  void setFault(Fault fault, int fromRequest = 0);
  // Closes the listening socket: every later connection is refused.
  void refuseConnections();
  // The requests received so far, each up to and including its empty line.
  std::vector<std::string> requests() const;
  // The requests once count of them have come (or the time-out has passed), for clients that do
  // not wait for the answer.
  std::vector<std::string> waitForRequests(size_t count, int timeoutMs = 5000) const;
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A loopback port that never answers a connection attempt, as an address where nothing is
// switched on: its listener takes no connection and its one queue place is taken, so the system
// drops every further attempt unanswered and a plain connect waits out the system's time-out.
class UnansweredPort {
 public:
  UnansweredPort();
  ~UnansweredPort();
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;
  uint16_t port() const { return port_; }
  // Closes the listener: the next attempt (a waiting connect's next try) is refused.
  void refuse();

 private:
  int listener_ = -1;
  int queued_ = -1;
  uint16_t port_ = 0;
};

}  // namespace sim
