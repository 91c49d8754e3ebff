#include <cstdio>

#include "pdstack.h"
#include "platform/fs/paths.h"

namespace pdstack {

PdStack::PdStack() : decoder(*this), encoder(*this) {}

std::string PdStack::debugLogPath() const {
  const size_t at = scenarioFolder.find("Scenarios");
  const std::string base = at == std::string::npos ? std::string() : scenarioFolder.substr(0, at);
  return base + "..\\DebugLogs\\pdstackDebug.txt";
}

void PdStack::Log(const std::string& text) const {
  if (debugLevel.load() < 4) return;
  std::string path = debugLogPath();
  // A rooted folder without a drive stands for the C drive, as on the station.
  if (!path.empty() && path[0] == '\\') path = "C:" + path;
  std::FILE* file = std::fopen(platform::resolvePath(path).c_str(), "a+");
  if (!file) return;
  std::fprintf(file, "\n %s", text.c_str());
  std::fclose(file);
}

void PdStack::SetSessionState(int value) { state.store(value); }

IS801_Exception PdStack::error(int code) {
  lastErrorCode.store(code);
  return IS801_Exception(code);
}

void PdStack::AddReceivedMessage(double time, const std::string& bits) {
  std::lock_guard<std::mutex> lock(rxLock);
  rxQueue.push_back({time, bits});
}

void PdStack::AddResponseMessage(const std::string& bits, int id) {
  try {
    std::lock_guard<std::mutex> lock(txLock);
    txQueue.push_back({bits, id});
  } catch (const std::exception&) {
    throw error(2);
  }
}

bool PdStack::TakeResponseMessage(TxEntry& entry) {
  std::lock_guard<std::mutex> lock(txLock);
  if (txQueue.empty()) return false;
  entry = std::move(txQueue.front());
  txQueue.pop_front();
  return true;
}

void PdStack::SetSendTime(int id, double time) {
  std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
  sendTimes[id] = time;
}

double PdStack::SendTime(int id) const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(sendTimeLock));
  auto it = sendTimes.find(id);
  return it != sendTimes.end() ? it->second : 0;
}

}  // namespace pdstack
