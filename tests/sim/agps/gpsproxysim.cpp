#include "gpsproxysim.h"

#include <algorithm>
#include <charconv>

#include "platform/com/callcancel.h"

namespace sim {

namespace {

std::string number(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

struct GpsProxySim::State {
  Script script;
  std::mutex lock;
  std::vector<Call> calls;
  int sessionCalls = 0;
  bool holding = false;
  com::Module module;

  void record(Call call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(std::move(call));
  }
};

// Holds the shared state; a base of its own so that it goes after the object has left the count.
struct StateHolder {
  explicit StateHolder(std::shared_ptr<GpsProxySim::State> s) : state_(std::move(s)) {}
  std::shared_ptr<GpsProxySim::State> state_;
};

class GpsProxySim::Proxy : private StateHolder, public com::Object<agps::_GpsProxyMain> {
 public:
  explicit Proxy(std::shared_ptr<State> state) : StateHolder(std::move(state)), Object(state_->module) {}

  com::HRESULT InitailiseAGPSSystem(std::string* simulatorIp, std::string* dataPipeIp, int32_t* dataPipePort,
                                    double* cableLoss, int16_t* debugLevel, int16_t* status) override {
    if (!simulatorIp || !dataPipeIp || !dataPipePort || !cableLoss || !debugLevel || !status) return com::E_POINTER;
    state_->record(
        {"InitailiseAGPSSystem",
         {*simulatorIp, *dataPipeIp, std::to_string(*dataPipePort), number(*cableLoss), std::to_string(*debugLevel)},
         std::this_thread::get_id()});
    if (state_->script.failingMember == "InitailiseAGPSSystem") return fail();
    *status = hold("InitailiseAGPSSystem") ? 0 : state_->script.startStatus;
    return com::S_OK;
  }

  com::HRESULT EstablishAGPSSession(double* calcLatitude, double* calcLongitude, double* trueLatitude,
                                    double* trueLongitude, double* mobileCNo, com::VARIANT_BOOL* result) override {
    if (!calcLatitude || !calcLongitude || !trueLatitude || !trueLongitude || !mobileCNo || !result)
      return com::E_POINTER;
    state_->record({"EstablishAGPSSession",
                    {number(*calcLatitude), number(*calcLongitude), number(*trueLatitude), number(*trueLongitude),
                     number(*mobileCNo)},
                    std::this_thread::get_id()});
    if (state_->script.failingMember == "EstablishAGPSSession") return fail();
    if (hold("EstablishAGPSSession")) {
      *result = com::VARIANT_FALSE;
      return com::S_OK;
    }
    Session s;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      const std::vector<Session>& sessions = state_->script.sessions;
      const size_t at = static_cast<size_t>(state_->sessionCalls++);
      if (!sessions.empty()) s = sessions[std::min(at, sessions.size() - 1)];
    }
    *calcLatitude = s.calcLatitude;
    *calcLongitude = s.calcLongitude;
    *trueLatitude = s.trueLatitude;
    *trueLongitude = s.trueLongitude;
    *mobileCNo = s.mobileCNo;
    *result = s.result;
    return com::S_OK;
  }

  com::HRESULT DeInitailiseAGPSSystem(com::VARIANT_BOOL* result) override {
    if (!result) return com::E_POINTER;
    state_->record({"DeInitailiseAGPSSystem", {}, std::this_thread::get_id()});
    if (state_->script.failingMember == "DeInitailiseAGPSSystem") return fail();
    *result = hold("DeInitailiseAGPSSystem") ? com::VARIANT_FALSE : state_->script.stopResult;
    return com::S_OK;
  }

 private:
  // The holding member waits for the client to end its call; true when it did.
  bool hold(const std::string& member) {
    if (state_->script.holdingMember != member) return false;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->holding = true;
    }
    com::cancellablePause(10000);
    const bool ended = com::callCancelled();
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->holding = false;
    }
    if (ended) state_->record({"ended " + member, {}, std::this_thread::get_id()});
    return ended;
  }

  com::HRESULT fail() {
    com::SetErrorInfo({state_->script.failureText, agps::_GpsProxyMain::iid, "GpsProxy.GpsProxyMain"});
    return state_->script.failure;
  }
};

GpsProxySim::GpsProxySim()
    : state_(std::make_shared<State>()),
      createResult(state_->script.createResult),
      startStatus(state_->script.startStatus),
      sessions(state_->script.sessions),
      stopResult(state_->script.stopResult),
      failingMember(state_->script.failingMember),
      failure(state_->script.failure),
      failureText(state_->script.failureText),
      holdingMember(state_->script.holdingMember) {
  std::weak_ptr<State> weak = state_;
  com::RegisterClass({agps::CLSID_GpsProxyMain, "GpsProxy.GpsProxyMain", "GpsProxy.GpsProxyMain.1", "GpsProxyMain",
                      [weak](const com::IID& iid, void** object) {
                        std::shared_ptr<State> state = weak.lock();
                        if (!state) return com::REGDB_E_CLASSNOTREG;
                        state->record({"create", {}, std::this_thread::get_id()});
                        if (com::FAILED(state->script.createResult)) return state->script.createResult;
                        com::Ptr<Proxy> proxy(new Proxy(state));
                        return proxy->QueryInterface(iid, object);
                      }});
}

GpsProxySim::~GpsProxySim() { com::UnregisterClass(agps::CLSID_GpsProxyMain); }

std::vector<GpsProxySim::Call> GpsProxySim::calls() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->calls;
}

std::vector<std::string> GpsProxySim::members() const {
  std::vector<std::string> names;
  for (const Call& c : calls()) names.push_back(c.member);
  return names;
}

int GpsProxySim::liveObjects() const { return static_cast<int>(state_->module.objects()); }

bool GpsProxySim::holding() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->holding;
}

}  // namespace sim
