#pragma once
// The connection behind each simulator client object: command framing, the acknowledgement wait,
// and a receiver thread that files everything the simulator sends into a response list.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/com.h"
#include "socketlib.h"

namespace gnssvc {

// Thrown texts, reported unchanged by the client class.
struct ConnectionError {
  std::string text;
};

class SimulatorConnection {
 public:
  SimulatorConnection() = default;
  ~SimulatorConnection();
  SimulatorConnection(const SimulatorConnection&) = delete;
  SimulatorConnection& operator=(const SimulatorConnection&) = delete;

  void Init();
  com::HRESULT Connect(const std::string& host, int16_t port);
  int Close();
  com::HRESULT Send(const std::string& bytes);
  com::HRESULT SendCommandWithAck(const std::string& command, std::string& error, int16_t timeOutMs);
  com::HRESULT BuildAndSend(const std::string& command);
  bool WaitForAck(const std::string& command, std::string& error, int16_t timeOutMs);
  void AddResponse(const std::string& text);
  void RemoveResponseAt(size_t index);
  std::string TakeNewestResponse();
  std::string FindSimMode();
  void ClearResponses();

  std::atomic<int16_t> debugLevel{0};
  std::atomic<int32_t> ackEveryMessage{0};
  // The received-message log, set at each connect: "ResponseReceived.txt" in the program folder.
  std::string logPath;

  size_t responseCount();

 private:
  void receiver();
  void stopReceiver();

  std::recursive_mutex lock_;
  std::deque<std::string> responses_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closed_{false};
  std::atomic<bool> connected_{false};
  std::unique_ptr<SocketLib> transport_;
  std::thread thread_;
};

// Milliseconds since local midnight on the A-GPS clock, and the time passed since such a value
// (across midnight too).
int64_t millisecondsOfDay();
int64_t elapsedSince(int64_t start);

}  // namespace gnssvc
