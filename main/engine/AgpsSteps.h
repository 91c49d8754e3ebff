#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StepTables.h"

class RunController;

// The A-GPS steps: AGPS_START creates the GPS interface proxy and starts it with the addresses of
// the GPS simulator and of the test set's GPS data pipe, AGPS_ESTABLISH_SESSION runs a position
// session and judges the phone's position, AGPS_LIMIT_CHECK judges it again, AGPS_STOP ends the
// session and releases the proxy. The proxy and its session outlive a run; only AGPS_STOP ends
// them. The proxy lives on a worker thread of its own that makes every call to it; the step waits
// for each call through the one wait, so a step may be entered again while a call waits (the Stop
// button's failed result runs AGPS_STOP). A Stop ends the call under way (the proxy is told and
// ends it at once) and the session's attempts. A proxy released then goes with the last call that
// uses it. A failing proxy call, and a session attempt without a proxy, raise com::ComError out of
// the step after logging its description.
class AgpsSteps {
 public:
  explicit AgpsSteps(RunController& run);
  ~AgpsSteps();
  AgpsSteps(const AgpsSteps&) = delete;
  AgpsSteps& operator=(const AgpsSteps&) = delete;

  void Start(StepCall& call);
  void EstablishSession(StepCall& call);
  void LimitCheck(StepCall& call);
  void Stop(StepCall& call);
  // The position check: four result lines; true when the 2D error is inside the limits of
  // "CDMA AGPS 2D Error".
  bool CheckAgpsPositionLimits();

  // 0 while a proxy created by AGPS_START exists; otherwise none (the creation's error result, or
  // 1 after AGPS_STOP and at the start).
  int32_t agpsProxyState = 1;
  std::string agpsSimulatorIp, agpsDataPipeIp;
  int32_t agpsDataPipePort = 0;
  double agpsCalcLatitude = 0.0, agpsCalcLongitude = 0.0;
  double agpsTrueLatitude = 0.0, agpsTrueLongitude = 0.0;

 private:
  class ProxyThread;
  // Runs a task on the proxy's thread and waits for it with the window alive; a Stop ends the call.
  // A clean-up call made after a Stop runs whole.
  void callProxy(const std::function<void(ProxyThread&)>& task, bool cleanUp = false);
  // Lets the proxy's thread go: at once, or with the last proxy call still waiting.
  void releaseProxy();
  // De-initialises the started system and releases the proxy (AGPS_STOP once a proxy exists).
  void stopSystem();
  bool cdmaSupported(StepCall& call) const;
  void log(const std::string& text) const;
  void clearStatus() const;

  RunController& run_;
  std::unique_ptr<ProxyThread> proxy_;
  int callsInProgress_ = 0;
  // AGPS_START waits for the proxy's creation and start; an AGPS_STOP entered meanwhile (a failed
  // result with stop-on-fail) is carried out once the start has returned.
  bool startInFlight_ = false;
  bool stopAfterStart_ = false;
  std::vector<std::unique_ptr<ProxyThread>> released_;
};

// The great-circle distance in metres between the true and the calculated position (degrees), with
// pi taken as 3.14159265 and the earth's radius as 6371.1 km.
double AgpsPositionError(double trueLatitude, double trueLongitude, double calcLatitude, double calcLongitude);

// AGPS_START, AGPS_ESTABLISH_SESSION, AGPS_LIMIT_CHECK and AGPS_STOP.
const std::vector<StepEntry>& agpsSteps();
