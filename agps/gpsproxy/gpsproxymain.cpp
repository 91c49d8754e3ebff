// The proxy's entry class and the library's registration.
#include <memory>
#include <mutex>

#include "gpsproxy.h"
#include "server.h"

namespace gpsproxy {

namespace {

using com::HRESULT;

// Built on first use, so it exists before the first object or factory that is handed it.
// DllCanUnloadNow answers from the same instance.
com::Module& module() {
  static com::Module m;
  return m;
}

// The server instance: created with the first entry object, dropped with the last, so that a new
// start after a stop begins with a fresh frame counter and results.
std::shared_ptr<ServerState> serverInstance() {
  // The lock keeps two threads from each creating a server. The weak pointer lets the server go
  // with its last owner, since this function holds no share of its own.
  static std::mutex lock;
  static std::weak_ptr<ServerState> current;
  std::lock_guard<std::mutex> guard(lock);
  std::shared_ptr<ServerState> server = current.lock();
  if (!server) {
    // The hub may already be gone after DeInitailiseAGPSSystem, hence the test. The socket must be
    // shut down before the delete, because ClientSocket reaches the handle through the server.
    server = std::shared_ptr<ServerState>(new ServerState, [](ServerState* s) {
      // Whatever a client left open goes with the server.
      if (s->hub && s->hub->socket) s->hub->socket->ShutdownSocket();
      delete s;
    });
    current = server;
  }
  return server;
}

class GpsProxyMain final : public com::Object<agps::_GpsProxyMain> {
 public:
  GpsProxyMain() : Object(module()), server_(serverInstance()) {
    // A fresh hub is built even when the server already exists, so a new object can work after an
    // earlier one has de-initialised the shared server.
    server_->hub = std::make_unique<MainProxyClassImpl>(*server_);
    server_->debugFlag = 0;
  }

  HRESULT InitailiseAGPSSystem(std::string* simulatorIp, std::string* dataPipeIp, int32_t* dataPipePort,
                               double* cableLoss, int16_t* debugLevel, int16_t* status) override {
    if (!simulatorIp || !dataPipeIp || !dataPipePort || !cableLoss || !debugLevel || !status) return com::E_POINTER;
    if (!server_->hub) return deinitialised();
    ServerState& s = *server_;
    try {
      s.simulatorAddress = *simulatorIp;
      s.dataPipeAddress = *dataPipeIp;
      s.dataPipePort = *dataPipePort;
      s.cableLoss = *cableLoss;
      // Set before the first log call, because WriteLogFile writes only while this flag is 1.
      s.debugFlag = *debugLevel;
      s.log("InitailiseAGPSSystem Function Call; ");
      s.log("GPS Sim IP: " + s.simulatorAddress + ", Datapipe IP: " + s.dataPipeAddress +
            ", Datapipe Port no: " + std::to_string(s.dataPipePort) + ", Cableloss: " + numberText(s.cableLoss));
      MainProxyClassImpl& hub = s.main();
      hub.socket->StartWinsock();
      // A data pipe left open by an earlier start is given up before the new connection.
      if (s.dataPipeSocket != -1) hub.socket->ShutdownSocket();
      // A failed connect leaves -1: the synchronisation then fails and the code is 1.
      s.dataPipeSocket = hub.socket->ConnectSock(s.dataPipeAddress, s.dataPipePort);
      // Satellites and powers are paired by index, so both lists need the same length, here eight.
      const std::vector<int16_t> prns = {14, 15, 17, 18, 21, 23, 29, 31};
      const std::vector<double> powers(8, 0.0);
      // SetMinSpecificationsGPSPerformance reads these by position, indices 0 to 17, and sets
      // index 10 to 0 itself. Inserting a value would shift every later meaning.
      std::vector<double> parameters = {4, 16000, 0.05, 0.15, 0.22, 0.32,  30, 50, 4, 6,
                                        0, 0,     3,    750,  1,    16000, 25, 75, 0};
      // The code is 4 when both simulator and stack are ready, 1 when the simulator or its
      // synchronisation failed, 2 when the stack failed and 0 for another error.
      const int16_t code =
          hub.procedure->CreatePositionDeterminationSetUp("TS2_1_1_1", GPS_PERF, prns, powers, parameters);
      s.log("InitailiseAGPSSystem Function Result: " + std::to_string(code));
      *status = code >= 1 && code <= 4 ? code : 0;
    } catch (...) {
      // The error that passOn returns is dropped on purpose of the interface: the client gets S_OK
      // and learns of the failure from the status 0.
      passOn(s, "Err InitailiseAGPSSystem : ", "");
      *status = 0;
    }
    return com::S_OK;
  }

  HRESULT EstablishAGPSSession(double* calcLatitude, double* calcLongitude, double* trueLatitude, double* trueLongitude,
                               double* mobileCNo, com::VARIANT_BOOL* result) override {
    if (!calcLatitude || !calcLongitude || !trueLatitude || !trueLongitude || !mobileCNo || !result)
      return com::E_POINTER;
    if (!server_->hub) return deinitialised();
    ServerState& s = *server_;
    try {
      s.log("EstablishAGPSSession Function Call.");
      // Session failures come back as false, not as an exception. The values are copied out in
      // that case too and are then whatever the server holds, so the client should use them only
      // with VARIANT_TRUE.
      const bool done = s.main().pdStack->EstablishPosLocSession_TestMode4(GPS_MT);
      *calcLatitude = s.calcLatitude;
      *calcLongitude = s.calcLongitude;
      *trueLatitude = s.trueLatitude;
      *trueLongitude = s.trueLongitude;
      *mobileCNo = s.mobileCNo;
      *result = done ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    } catch (...) {
      passOn(s, "Err EstablishAGPSSession : ", "");
      *result = com::VARIANT_FALSE;
    }
    return com::S_OK;
  }

  HRESULT DeInitailiseAGPSSystem(com::VARIANT_BOOL* result) override {
    if (!result) return com::E_POINTER;
    if (!server_->hub) return deinitialised();
    ServerState& s = *server_;
    *result = com::VARIANT_TRUE;
    try {
      s.log("DeInitailiseAGPSSystem Function Call.");
      // Throws only after all its steps have run, so the release below happens at the same point
      // whether or not one failed.
      s.main().procedure->CleanupSetup();
    } catch (...) {
      passOn(s, "Err DeInitailiseAGPSSystem : ", "");
      *result = com::VARIANT_FALSE;
    }
    // The workers go in any case: the simulator and the data pipe have been released above.
    s.hub->Class_DeInitialize();
    // The empty hub is the mark of a de-initialised server. Every object that shares the server
    // now gets the error from deinitialised.
    s.hub.reset();
    return com::S_OK;
  }

 private:
  HRESULT deinitialised() {
    return com::ReportError("The GPS proxy has been de-initialised.", agps::_GpsProxyMain::iid, "GpsProxyMain");
  }
  // This share keeps the server, and with it the data pipe handle and frame counter, alive between
  // calls.
  std::shared_ptr<ServerState> server_;
};

HRESULT createMain(const com::IID& iid, void** object) {
  // The pointer holds the new object during QueryInterface, so it is destroyed on return if the
  // requested interface is not supported.
  com::Ptr<GpsProxyMain> main(new GpsProxyMain);
  return main->QueryInterface(iid, object);
}

}  // namespace

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  // The result is cleared before the class is checked, so a caller never sees a stale pointer
  // after a failure.
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  if (clsid != agps::CLSID_GpsProxyMain) return com::CLASS_E_CLASSNOTAVAILABLE;
  com::Ptr<com::IClassFactory> factory(com::NewClassFactory(createMain, module()));
  return factory->QueryInterface(iid, object);
}

// Fills the class table under both the plain and the versioned name. It also runs while the
// library loads, so it must not depend on anything set up later.
HRESULT DllRegisterServer() {
  com::RegisterClass(
      {agps::CLSID_GpsProxyMain, "GpsProxy.GpsProxyMain", "GpsProxy.GpsProxyMain.1", "GpsProxyMain", createMain});
  return com::S_OK;
}

HRESULT DllUnregisterServer() {
  com::UnregisterClass(agps::CLSID_GpsProxyMain);
  return com::S_OK;
}

HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

namespace {
// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());
}  // namespace

}  // namespace gpsproxy
