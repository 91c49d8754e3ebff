#pragma once
// The simulated GPS interface proxy: while a GpsProxySim exists, the proxy's class identifier
// creates its objects. Each object records every call with its arguments (and the thread that made
// it) and answers from the script below.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gpsproxymain.h"
#include "platform/com/com.h"

namespace sim {

class GpsProxySim {
 public:
  GpsProxySim();
  ~GpsProxySim();
  GpsProxySim(const GpsProxySim&) = delete;
  GpsProxySim& operator=(const GpsProxySim&) = delete;

  // One session's answer: the result and the five values it fills.
  struct Session {
    com::VARIANT_BOOL result = com::VARIANT_TRUE;
    double calcLatitude = 0, calcLongitude = 0, trueLatitude = 0, trueLongitude = 0, mobileCNo = 0;
  };
  struct Call {
    std::string member;
    std::vector<std::string> arguments;  // the values given, as text
    std::thread::id thread;
  };

  // ---- Script (set before the calls) ----
  struct Script {
    // The creation's result (a failure creates nothing).
    com::HRESULT createResult = com::S_OK;
    int16_t startStatus = 4;
    // Session answers by call; the last one answers every later call.
    std::vector<Session> sessions{Session{}};
    com::VARIANT_BOOL stopResult = com::VARIANT_TRUE;
    // A member named here fails with that result and the description in the error information.
    std::string failingMember;
    com::HRESULT failure = com::E_FAIL;
    std::string failureText = "The GPS simulator does not answer";
    // A member named here holds its call until the client ends it (at most ten seconds): a start
    // then answers status 0, a session false, a stop false. A call the client ended is recorded
    // once more as "ended <member>".
    std::string holdingMember;
  };

 private:
  class Proxy;

 public:
  // Shared with every proxy object, which may outlive the simulator.
  struct State;

 private:
  std::shared_ptr<State> state_;

 public:
  // The script's fields, read by the proxies at each call.
  com::HRESULT& createResult;
  int16_t& startStatus;
  std::vector<Session>& sessions;
  com::VARIANT_BOOL& stopResult;
  std::string& failingMember;
  com::HRESULT& failure;
  std::string& failureText;
  std::string& holdingMember;

  // ---- Record ----
  std::vector<Call> calls() const;
  std::vector<std::string> members() const;
  // Proxy objects alive.
  int liveObjects() const;
  // Whether the holding member's call holds now.
  bool holding() const;
};

}  // namespace sim
