#pragma once
// A name server over UDP for the host-name lookups of the station: it answers the A queries of the
// names it knows (no address for another name) after a delay, or takes every query and never
// answers. It listens where the test says: 127.0.0.1 port 53 in a network namespace of the test's
// own (tests/support/netnamespace.h), where the system's resolver asks it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class NameServer {
 public:
  // answerAfterMs: the delay of every answer; negative: never answers. Throws std::runtime_error
  // when it cannot listen at the address and port.
  explicit NameServer(int answerAfterMs, const std::string& address = "127.0.0.1", uint16_t port = 53);
  ~NameServer();
  NameServer(const NameServer&) = delete;
  NameServer& operator=(const NameServer&) = delete;

  // The name (without a trailing dot, any case) gets this dotted IPv4 address.
  void add(const std::string& name, const std::string& address);
  // The queries taken so far, and those of them not answered (yet).
  int queries() const { return queries_.load(); }
  int holding() const { return holding_.load(); }
  // Waits up to timeoutMs until a query is held; true when one is.
  bool waitHolding(int timeoutMs);

 private:
  void serve();

  int answerAfterMs_;
  int socket_ = -1;
  int wake_[2] = {-1, -1};
  std::map<std::string, uint32_t> names_;  // set before the first query: read on the server's thread
  std::atomic<int> queries_{0};
  std::atomic<int> holding_{0};
  std::mutex mutex_;
  std::condition_variable queried_;
  std::thread thread_;
};

}  // namespace sim
