#pragma once
// The test set's GPS data pipe as a test peer on a loopback port: it acknowledges the
// synchronisation frame, answers the CDMA system-time request, and carries data-burst frames to and
// from a handler standing for the phone (big-endian burst header words in, little-endian out).
// It serves one connection at a time; a connection that stays silent too long is dropped, and the
// pipe's destruction never waits for a peer that keeps its connection open.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class DataPipeSim {
 public:
  enum class SyncFault {
    None,           // FF 03 and the sync frame's sequence number
    WrongSequence,  // FF 03 and the sequence number plus one
    Silent,         // no acknowledgement at all
  };

  DataPipeSim();
  ~DataPipeSim();
  DataPipeSim(const DataPipeSim&) = delete;
  DataPipeSim& operator=(const DataPipeSim&) = delete;

  uint16_t port() const { return port_; }

  // ---- Behaviour (set before the proxy connects) ----
  std::atomic<SyncFault> syncFault{SyncFault::None};
  // The CDMA system time (ms) answered to a time request.
  std::function<uint64_t()> systemTimeMs = [] { return uint64_t{0}; };
  // The phone: a PDDM (bits) from the base station in, the PDDM that answers it (bits, empty for
  // none) out. An answer of several PDDMs separated by "," goes out as one data burst each, all in
  // one send.
  std::function<std::string(const std::string&)> phone;
  // The next data burst to the proxy goes out in two parts; the second waits for releaseHeld().
  std::atomic<bool> splitNextBurst{false};
  void releaseHeld();
  // Closes the proxy's connection after this many data bursts from the proxy (-1: never).
  std::atomic<int> closeAfterBursts{-1};
  // A connection that sends nothing for this long (ms) counts as gone and is closed.
  std::atomic<int> silentLimitMs{30000};

  // ---- Record ----
  // Every byte received, and the bytes handled so far (their answers sent).
  std::string received() const;
  uint64_t bytesHandled() const;
  // Waits (bounded, real time) until the bytes handled reach count, or a connection has come and gone
  // and no further one waits to be taken.
  bool waitHandled(uint64_t count, int timeoutMs = 5000) const;
  int connections() const { return connections_; }
  int burstsFromProxy() const { return burstsIn_; }
  int burstsToProxy() const { return burstsOut_; }

 private:
  void serve();
  void handle(int client, std::string& buffer);
  void send(int client, const std::string& bytes);

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> client_{-1};
  std::atomic<bool> done_{false};
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::string received_;
  uint64_t handled_ = 0;
  bool connected_ = false;
  std::string held_;
  std::atomic<int> connections_{0}, burstsIn_{0}, burstsOut_{0};
  std::thread thread_;
};

}  // namespace sim
