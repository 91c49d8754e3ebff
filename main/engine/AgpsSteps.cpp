// The A-GPS steps and the worker thread that owns the GPS interface proxy.
#include "AgpsSteps.h"

#include <log4cxx/logger.h>
#include <poll.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "AdditionalDevices.h"
#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "ProductModule.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "gpsproxymain.h"
#include "numberhelpers.h"
#include "platform/com/callcancel.h"
#include "platform/com/com.h"
#include "platform/waits/onewait.h"
#include "settingsfiles.h"

// Runs the proxy's calls on one thread of its own, which creates the proxy object, keeps it and
// releases it. A call is waited for through the one wait; an exception the task throws comes back
// to the caller. A Stop in that wait ends the call: the proxy is told (it ends the call at its next
// turn, pause or connect) and its return is waited for with the window still pumped. A call made
// after a Stop first ends the call the Stop found under way (the clean-up of a stopped step waits
// behind it).
class AgpsSteps::ProxyThread {
 public:
  ProxyThread() : thread_([this] { loop(); }) {}
  ~ProxyThread() {
    // No pumping here: the thread may end while its window is being destroyed.
    submit(
        [this] {
          proxy.reset();
          com::CoUninitialize();
        },
        std::nullopt);
    {
      std::lock_guard<std::mutex> guard(lock_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  ProxyThread(const ProxyThread&) = delete;
  ProxyThread& operator=(const ProxyThread&) = delete;

  // what: the kind of the one wait; Reset for the clean-up after a Stop, which the Stop does not
  // end.
  void run(const std::function<void()>& task, platform::waits::Wait::For what) { submit(task, what); }

  // Touched on the worker thread only.
  com::Ptr<agps::_GpsProxyMain> proxy;
  // The proxy object for a call; a call without one fails as a COM error.
  agps::_GpsProxyMain& object() {
    if (!proxy) throw com::ComError(com::E_POINTER, "No GPS proxy");
    return *proxy.get();
  }

 private:
  struct Call {
    std::function<void()> task;
    WaitableEvent done;
    std::exception_ptr failure;
    bool endsOnStop = false;
    bool cancelled = false;  // under lock_
  };

  void submit(const std::function<void()>& task, std::optional<platform::waits::Wait::For> what) {
    Call call;
    call.task = task;
    call.endsOnStop = what.has_value() && *what != platform::waits::Wait::For::Reset;
    if (what && platform::waits::stopRequested()) cancelRunning();
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.push_back(&call);
    }
    wake_.notify_one();
    if (what && !waitFor(call, *what)) {
      cancel(&call);
      // The proxy ends the call at its next turn: its return is waited for in a wait that the Stop
      // does not shorten (a Cancel or the close ends it; the return is then waited for unpumped).
      waitFor(call, platform::waits::Wait::For::Reset);
    }
    while (!call.done.wait(1000)) {
    }
    if (call.failure) std::rethrow_exception(call.failure);
  }

  // The one wait for the call's end; false when the wait ended first.
  static bool waitFor(const Call& call, platform::waits::Wait::For what) {
    platform::waits::Wait wait(what);
    return platform::waits::pollFd(call.done.descriptor(), POLLIN, -1, wait) != platform::waits::Ready::Ended;
  }

  // Tells the proxy to end the call, whether it is under way or still waits for its turn.
  void cancel(Call* call) {
    std::lock_guard<std::mutex> guard(lock_);
    cancelLocked(call);
  }
  void cancelRunning() {
    std::lock_guard<std::mutex> guard(lock_);
    cancelLocked(running_);
  }
  void cancelLocked(Call* call) {
    if (call == nullptr || !call->endsOnStop || call->cancelled) return;
    call->cancelled = true;
    if (call == running_) com::cancelCall(thread_.get_id());
  }

  void loop() {
    com::CoInitialize();
    for (;;) {
      Call* call = nullptr;
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] { return quit_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        call = tasks_.front();
        tasks_.pop_front();
        running_ = call;
      }
      {
        const com::CancellableCall cancellable;
        {
          // Cancelled before its turn came: it ends at its first turn.
          std::lock_guard<std::mutex> guard(lock_);
          if (call->cancelled) com::cancelCall(std::this_thread::get_id());
        }
        try {
          call->task();
        } catch (...) {
          call->failure = std::current_exception();
        }
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = nullptr;
      }
      call->done.set();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Call*> tasks_;
  Call* running_ = nullptr;  // under lock_
  bool quit_ = false;
  std::thread thread_;
};

namespace {

constexpr double kPi = 3.14159265;
constexpr int kPositionCheckWaitMs = 1500;

// A proxy call's failure: its description (taken on the worker thread, whose error information it
// is) as the exception.
void checkProxyCall(com::HRESULT hr) {
  if (com::FAILED(hr)) throw com::ComError(hr);
}

// A step field read as a number with its fraction cut off; fallback when it is missing or outside
// the 32-bit range.
int32_t wholeNumber(const StepCall& call, size_t n, int32_t fallback) {
  if (!call.hasField(n)) return fallback;
  const double value = std::trunc(ParseScaledNumber(call.fields[n - 1], 0));
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return fallback;
  return static_cast<int32_t>(value);
}

// "LoggingMethod" as a whole number, clamped to the 16-bit range.
int16_t debugLevel() {
  const std::string text = GetUpdateSetting(updatesetting::kAgpsLoggingMethod);
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < -32768) return -32768;
  if (value > 32767) return 32767;
  return static_cast<int16_t>(value);
}

}  // namespace

double AgpsPositionError(double trueLatitude, double trueLongitude, double calcLatitude, double calcLongitude) {
  const double toRadians = kPi / 180.0;
  const double phi1 = trueLatitude * toRadians, phi2 = calcLatitude * toRadians;
  const double dPhi = (trueLatitude - calcLatitude) * toRadians;
  const double dLambda = (trueLongitude - calcLongitude) * toRadians;
  const double a =
      std::pow(std::sin(dPhi / 2), 2) + std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
  return 2 * std::asin(std::sqrt(a)) * 6371.1 * 1000;
}

AgpsSteps::AgpsSteps(RunController& run) : run_(run) {}

AgpsSteps::~AgpsSteps() = default;

void AgpsSteps::callProxy(const std::function<void(ProxyThread&)>& task, bool cleanUp) {
  ProxyThread& thread = *proxy_;
  // The thread stays while this call waits, even when a step entered meanwhile releases it; the
  // last call to return lets the released threads go.
  struct Leave {
    AgpsSteps& steps;
    ~Leave() {
      if (--steps.callsInProgress_ == 0) steps.released_.clear();
    }
  } leave{*this};
  ++callsInProgress_;
  // The clean-up of a stopped run (the break's AGPS_STOP) runs whole; every other call ends on
  // Stop.
  const bool reset = cleanUp && run_.waitsStopped();
  thread.run([&thread, &task] { task(thread); },
             reset ? platform::waits::Wait::For::Reset : platform::waits::Wait::For::Other);
}

void AgpsSteps::releaseProxy() {
  if (!proxy_) return;
  if (callsInProgress_ > 0)
    released_.push_back(std::move(proxy_));
  else
    proxy_.reset();
}

bool AgpsSteps::cdmaSupported(StepCall& call) const {
  if (run_.currentProduct != nullptr && run_.currentProduct->supportsTechnology("CDMA")) return true;
  call.notSupported = true;
  return false;
}

void AgpsSteps::log(const std::string& text) const { LOG4CXX_INFO(menueLogger(), run_.GetElapsedTimeText() + text); }

void AgpsSteps::clearStatus() const { run_.ShowStepProgress(0, ""); }

void AgpsSteps::Start(StepCall& call) {
  RunState& state = run_.state;
  CommonTechnology& common = call.common();
  int16_t level = debugLevel();

  std::string simulator, dataPipe;
  int port = 0;
  if (ReadGpsSimulatorSettings(simulator, dataPipe, port, [this](const std::string& text) {
        run_.op.messageBox(text, RunOperator::Icon::Information);
      })) {
    agpsSimulatorIp = simulator;
    agpsDataPipeIp = dataPipe;
    agpsDataPipePort = port;
  } else {
    if (call.hasField(1)) agpsSimulatorIp = call.fields[0];
    if (call.hasField(2)) agpsDataPipeIp = call.fields[1];
    agpsDataPipePort = wholeNumber(call, 3, agpsDataPipePort);
  }
  if (rundatanames::autoCouplingRunning(common) == 0) state.agpsCableLoss = rundatanames::agpsCouplingLoss(common);

  if (!cdmaSupported(call)) return;
  run_.ShowStepProgress(0, "Starting AGPS-System...");
  log("|AGPS Start");
  log(" NAV_IP: " + agpsSimulatorIp);
  log(" Data_Pipe_IP: " + agpsDataPipeIp);
  log(" Data_Pipe_Port: " + DoubleToStringPrec(agpsDataPipePort, 0));
  log(" Cable Loss: " + DoubleToStringPrec(state.agpsCableLoss, 0));

  // A proxy that an earlier start left goes with its thread; the new one gets a thread of its own.
  // Until the creation has answered there is none.
  releaseProxy();
  agpsProxyState = 1;
  proxy_ = std::make_unique<ProxyThread>();
  std::string simulatorIp = agpsSimulatorIp, dataPipeIp = agpsDataPipeIp;
  int32_t dataPipePort = agpsDataPipePort;
  double cableLoss = state.agpsCableLoss;
  com::HRESULT created = com::S_OK;
  int16_t status = state.agpsStartStatus;
  // A stop entered while the start waits comes due when the start has returned, however it ends.
  struct InFlight {
    AgpsSteps& steps;
    explicit InFlight(AgpsSteps& s) : steps(s) {
      steps.startInFlight_ = true;
      steps.stopAfterStart_ = false;
    }
    ~InFlight() { steps.startInFlight_ = false; }
  };
  try {
    const InFlight inFlight(*this);
    callProxy([&](ProxyThread& thread) {
      created = com::CoCreateInstance(agps::CLSID_GpsProxyMain, nullptr, com::CLSCTX_ALL, agps::_GpsProxyMain::iid,
                                      thread.proxy.putVoid());
      if (created != com::S_OK) return;
      checkProxyCall(
          thread.object().InitailiseAGPSSystem(&simulatorIp, &dataPipeIp, &dataPipePort, &cableLoss, &level, &status));
    });
  } catch (const com::ComError& e) {
    agpsProxyState = created;
    LOG4CXX_ERROR(menueLogger(),
                  "InitailiseAGPSSystem failed: " + e.description() + " (" + com::hresultText(e.error()) + ")");
    if (std::exchange(stopAfterStart_, false) && agpsProxyState == 0) {
      try {
        stopSystem();
      } catch (const com::ComError&) {
        // Logged by the stop; the start's own failure ends the step.
      }
    }
    throw;
  }
  agpsProxyState = created;
  if (created != com::S_OK) {
    LOG4CXX_INFO(menueLogger(), "The GPS proxy could not be created: " + com::hresultText(created));
    releaseProxy();
  } else {
    state.agpsStartStatus = status;
  }

  const std::string statusText = DoubleToStringPrec(state.agpsStartStatus, 0);
  if (state.agpsStartStatus == 4) {
    run_.SendResultLine("AGPS-System started,,," + statusText + ",,PASS");
    log("|AGPS Start passed");
  } else {
    run_.SendResultLine("AGPS-System,,," + statusText + ",,FAIL");
    log("|AGPS Start failed");
    state.runResults.push_back("AGPS_POSITION,FAIL");
    ++rundatanames::failCount(common);
  }
  clearStatus();
  if (std::exchange(stopAfterStart_, false) && agpsProxyState == 0) stopSystem();
}

void AgpsSteps::EstablishSession(StepCall& call) {
  RunState& state = run_.state;
  CommonTechnology& common = call.common();
  agpsCalcLatitude = agpsCalcLongitude = -9999;
  agpsTrueLatitude = agpsTrueLongitude = 0;
  state.agpsMobileCNo = 0;
  int32_t attempts = wholeNumber(call, 1, 0);
  const int32_t wait = wholeNumber(call, 2, 0);

  if (!cdmaSupported(call)) return;
  run_.ShowStepProgress(0, "Establishing AGPS connection...");
  log("|AGPS Establish");

  com::VARIANT_BOOL established = com::VARIANT_FALSE;
  for (bool first = true;; first = false) {
    // Every attempt needs the proxy: an AGPS_STOP run while the last attempt waited (a failed
    // result with stop-on-fail) has ended it.
    if (agpsProxyState != 0 || !proxy_) {
      const com::ComError error(com::E_POINTER, first ? "No GPS proxy: AGPS_START has not started one"
                                                      : "No GPS proxy: AGPS_STOP has ended it during the session");
      LOG4CXX_ERROR(menueLogger(), "EstablishAGPSSession failed: " + error.description());
      throw error;
    }
    double values[5] = {agpsCalcLatitude, agpsCalcLongitude, agpsTrueLatitude, agpsTrueLongitude, state.agpsMobileCNo};
    try {
      callProxy([&](ProxyThread& thread) {
        checkProxyCall(thread.object().EstablishAGPSSession(&values[0], &values[1], &values[2], &values[3], &values[4],
                                                            &established));
      });
    } catch (const com::ComError& e) {
      LOG4CXX_ERROR(menueLogger(),
                    "EstablishAGPSSession failed: " + e.description() + " (" + com::hresultText(e.error()) + ")");
      throw;
    }
    agpsCalcLatitude = values[0], agpsCalcLongitude = values[1];
    agpsTrueLatitude = values[2], agpsTrueLongitude = values[3];
    state.agpsMobileCNo = values[4];
    if (established == com::VARIANT_TRUE) break;
    --attempts;
    runhooks::pauseMs(wait > 0 ? wait : 0);
    // A Stop ends the attempts: the one under way has ended with it, and no other starts.
    if (attempts <= 0 || run_.waitsStopped()) break;
  }

  log(" Calc-Latitude: " + DoubleToString(agpsCalcLatitude) +
      " , Calc-Longitude: " + DoubleToString(agpsCalcLongitude));
  log(" True-Latitude: " + DoubleToString(agpsTrueLatitude) +
      " , True-Longitude: " + DoubleToString(agpsTrueLongitude));
  log(" CN-Ratio: " + DoubleToString(state.agpsMobileCNo));

  if (established == com::VARIANT_TRUE) {
    run_.SendResultLine("Establish AGPS connection,,,,,PASS");
    log("|AGPS Establish passed");
    if (rundatanames::autoCouplingRunning(common) == 0) {
      if (CheckAgpsPositionLimits()) {
        state.runResults.push_back("AGPS_POSITION,PASS");
      } else {
        state.runResults.push_back("AGPS_POSITION,FAIL");
        ++rundatanames::failCount(common);
      }
    }
  } else {
    run_.SendResultLine("Establish AGPS connection,,,,,FAIL");
    log("|AGPS Establish failed");
    state.runResults.push_back("AGPS_POSITION,FAIL");
    ++rundatanames::failCount(common);
  }
  clearStatus();
}

void AgpsSteps::LimitCheck(StepCall& call) {
  if (runconfig::agpsTestEnabled(call.common()) != 1) return;
  if (!cdmaSupported(call)) return;
  CheckAgpsPositionLimits();
}

bool AgpsSteps::CheckAgpsPositionLimits() {
  CommonTechnology& common = *run_.currentCommon;
  log("|AGPS LIMIT CHECK");
  runhooks::pauseMs(kPositionCheckWaitMs);
  run_.SendResultLine("AGPS Position");
  run_.SendResultLine("Latitude (" + DoubleToString(agpsTrueLatitude) + " deg),,," + DoubleToString(agpsCalcLatitude) +
                      ",deg,");
  run_.SendResultLine("Longitude (" + DoubleToString(agpsTrueLongitude) + " deg),,," +
                      DoubleToString(agpsCalcLongitude) + ",deg,");
  const double error = AgpsPositionError(agpsTrueLatitude, agpsTrueLongitude, agpsCalcLatitude, agpsCalcLongitude);
  const double lower = common.Li_cdma_AGPS_2D_Error_L, upper = common.Li_cdma_AGPS_2D_Error_H;
  const std::string verdict = CheckLimit(error, lower, upper, "<>");
  run_.SendResultLine("2D Error," + DoubleToStringPrec(lower, 3) + "," + DoubleToStringPrec(upper, 3) + "," +
                      DoubleToStringPrec(error, 3) + ",m," + verdict);
  return verdict == "PASS";
}

void AgpsSteps::Stop(StepCall& call) {
  if (!cdmaSupported(call)) return;
  log("|AGPS Stop");
  if (startInFlight_) {
    stopAfterStart_ = true;
    return;
  }
  if (agpsProxyState != 0 || !proxy_) return;
  stopSystem();
}

void AgpsSteps::stopSystem() {
  run_.ShowStepProgress(0, "Stopping AGPS-System...");
  // The proxy counts as gone from here on, whatever the call answers: a step entered while the
  // call waits finds none.
  agpsProxyState = 1;
  com::VARIANT_BOOL stopped = com::VARIANT_FALSE;
  std::exception_ptr failure;
  try {
    callProxy(
        [&](ProxyThread& thread) {
          const com::HRESULT hr = thread.object().DeInitailiseAGPSSystem(&stopped);
          thread.proxy.reset();
          checkProxyCall(hr);
        },
        true);
  } catch (const com::ComError& e) {
    LOG4CXX_ERROR(menueLogger(),
                  "DeInitailiseAGPSSystem failed: " + e.description() + " (" + com::hresultText(e.error()) + ")");
    failure = std::current_exception();
  }
  releaseProxy();
  run_.state.agpsStartStatus = 0;
  if (failure) std::rethrow_exception(failure);

  if (stopped == com::VARIANT_TRUE) {
    run_.SendResultLine("AGPS-System stopped,,,,,PASS");
    log("|AGPS Stop passed");
  } else {
    log("|AGPS Stop failed");
  }
  clearStatus();
}

const std::vector<StepEntry>& agpsSteps() {
  static const std::vector<StepEntry> table = {
      {"AGPS_START", 0, [](StepCall& c) { c.run.agps().Start(c); }},
      {"AGPS_ESTABLISH_SESSION", 0, [](StepCall& c) { c.run.agps().EstablishSession(c); }},
      {"AGPS_LIMIT_CHECK", 0, [](StepCall& c) { c.run.agps().LimitCheck(c); }},
      {"AGPS_STOP", 0, [](StepCall& c) { c.run.agps().Stop(c); }},
  };
  return table;
}
