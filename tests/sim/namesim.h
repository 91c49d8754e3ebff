#pragma once
// A name server for the host-name lookups of the station: over UDP it answers the A queries of the
// names it knows (no address for another name) after a delay, or takes every query and never
// answers, or answers every query "truncated" at once and then takes the query's TCP connection
// and never answers there. Its behaviour can change while it runs. It listens where the test says
// (UDP and TCP): 127.0.0.1 port 53 in a network namespace of the test's own
// (tests/support/netnamespace.h), where the system's resolver asks it.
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
  enum class Holds { Silently, TruncatedThenOverTcp };
  explicit NameServer(int answerAfterMs, const std::string& address = "127.0.0.1", uint16_t port = 53);
  ~NameServer();
  NameServer(const NameServer&) = delete;
  NameServer& operator=(const NameServer&) = delete;

  // The name (without a trailing dot, any case) gets this dotted IPv4 address.
  void add(const std::string& name, const std::string& address);
  // From now on every query is held as the way says (the queries held so far stay held).
  void hold(Holds way);
  // From now on every query is answered after answerAfterMs.
  void answerAfter(int answerAfterMs);
  // The queries taken so far (over UDP, and the TCP connections), and those of them not answered
  // (yet): a TCP connection counts while it is open.
  int queries() const { return queries_.load(); }
  int holding() const { return holding_.load(); }
  // The TCP connections taken so far.
  int connections() const { return connections_.load(); }
  // Waits up to timeoutMs until a query is held; true when one is.
  bool waitHolding(int timeoutMs);

 private:
  void serve();

  std::atomic<int> answerAfterMs_;
  std::atomic<bool> truncates_{false};
  int socket_ = -1;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::map<std::string, uint32_t> names_;  // set before the first query: read on the server's thread
  std::atomic<int> queries_{0};
  std::atomic<int> holding_{0};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable queried_;
  std::thread thread_;
};

}  // namespace sim
