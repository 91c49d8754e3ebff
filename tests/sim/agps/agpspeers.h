#pragma once
// The peers of a GPS position test in one process, on loopback ports: the GPS simulator (the
// test-set simulator with the simulator's table), the test set's data pipe and the phone behind it,
// with the fake A-GPS clock whose waits let the peers catch up (bounded, in real time) instead of
// sleeping.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "agpsclock.h"
#include "datapipesim.h"
#include "gnssvc.h"
#include "gpsproxy.h"
#include "pdstack.h"
#include "phonesim.h"
#include "scenariofixture.h"
#include "scpisim.h"
#include "sessionclasses.h"

namespace sim {

class AgpsPeers {
 public:
  // The fake clock's start (seconds of the day) and the system time the test set reports then: the
  // proxy's fixed session start plus ten seconds.
  static constexpr double kClockStart = 36000;
  static constexpr double kSystemStart = 681929930;

  explicit AgpsPeers(const agpsfixture::ScenarioFixture& fixture)
      : phone(fixture, [] { return pdstack::currentServerStack()->BSTime(); }) {
    current() = this;
    simulatorBytesBase_ = gnssvc::bytesSent();
    pipeBytesBase_ = gpsproxy::dataPipeBytesSent();
    filedBase_ = gnssvc::responsesFiled();
    seconds() = kClockStart;
    agps::setTimeOfDay(&timeOfDay);
    agps::setSleeper(&sleep);
    gpsproxy::setPipeWait(&pipeWait);
    pipe.systemTimeMs = [] {
      return static_cast<uint64_t>(std::llround((kSystemStart + seconds() - kClockStart) * 1000));
    };
    pipe.phone = [this](const std::string& pddm) { return phone.receive(pddm); };
  }
  ~AgpsPeers() {
    gpsproxy::setPipeWait(nullptr);
    agps::setSleeper(nullptr);
    agps::setTimeOfDay(nullptr);
    current() = nullptr;
  }
  AgpsPeers(const AgpsPeers&) = delete;
  AgpsPeers& operator=(const AgpsPeers&) = delete;

  static double& seconds() {
    static double s = kClockStart;
    return s;
  }
  uint16_t simulatorPort() const { return simulatorServer.port(); }

  TestSet simulator{"VEXOR"};
  TcpServer simulatorServer{simulator};
  DataPipeSim pipe;
  phonesim::SimulatedPhone phone;

 private:
  static AgpsPeers*& current() {
    static AgpsPeers* p = nullptr;
    return p;
  }
  static SYSTEMTIME timeOfDay() {
    SYSTEMTIME t{};
    const int64_t ms = static_cast<int64_t>(std::llround(seconds() * 1000)) % 86400000;
    t.wHour = static_cast<uint16_t>(ms / 3600000);
    t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
    t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
    t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
    return t;
  }
  static void sleep(uint32_t ms) {
    seconds() += ms / 1000.0;
    if (current()) current()->settle();
  }
  static void pipeWait(int, int ms) {
    seconds() += ms / 1000.0;
    if (!current()) return;
    current()->pipe.releaseHeld();
    current()->settle();
  }
  // Every byte sent to the peers has been taken and answered, the answers have reached the proxy,
  // and the stack's codec has caught up.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto received = [this] {
      const std::string raw = simulatorServer.rawReceived();
      return raw.size() >= gnssvc::bytesSent() - simulatorBytesBase_ &&
             static_cast<size_t>(std::count(raw.begin(), raw.end(), '\n')) == simulator.commands().size();
    };
    while (std::chrono::steady_clock::now() < deadline && !received()) std::this_thread::yield();
    uint64_t answers = 0;
    for (const std::string& line : simulator.commands())
      if (!line.empty() && (line.back() == '?' || line[0] == '$')) ++answers;
    gnssvc::waitForResponsesFiled(filedBase_ + answers, 5000);
    pipe.waitHandled(gpsproxy::dataPipeBytesSent() - pipeBytesBase_);
    if (auto stack = pdstack::currentServerStack()) stack->WaitForCodec();
  }

  uint64_t simulatorBytesBase_ = 0, pipeBytesBase_ = 0, filedBase_ = 0;
};

}  // namespace sim
