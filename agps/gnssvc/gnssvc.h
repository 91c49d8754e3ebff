#pragma once
// The GPS signal simulator's remote-control client (libgnssvc.so, class "gnssvc.Vexor"): typed
// `$`-commands that wait for the simulator's acknowledgement, free text commands and the answers
// the simulator sends back. Loading the library registers the class.
#include <cstdint>
#include <string>

#include "platform/com/com.h"
#include "platform/com/variant.h"

namespace gnssvc {

constexpr com::GUID LIBID_GNSSVCLib = com::makeGuid("D4E0B58E-E261-4BCE-A504-3A6F785170A3");
constexpr com::CLSID CLSID_Vexor = com::makeGuid("A7C0D975-E88C-45CC-895C-1D6C9978A71A");

enum LChannels { CHANNEL1 = 1, CHANNEL2 = 2 };

// Failures come back as DISP_E_EXCEPTION with the description in the thread's error information.
class IVexor : public com::IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("AE97510A-0E98-4F7D-916D-D2D649E68014");
  enum Dispid {
    DISPID_SetPower = 1,
    DISPID_Shutdown = 6,
    DISPID_Stop = 7,
    DISPID_ConnectVexorSim = 12,
    DISPID_DisconnectVexorSim = 13,
    DISPID_StartScenario = 14,
    DISPID_SendCommand = 15,
    DISPID_ReceiveResponse = 16,
    DISPID_StartScenStartPulse = 20,
    DISPID_SetLAttenuation = 21,
    DISPID_SetRFGain = 22,
    DISPID_DebugLevel = 23,
    DISPID_ClearResponseList = 24,
    DISPID_CurrentSimMode = 25,
    DISPID_Initialise = 26,
    DISPID_AckEveryMessage = 27
  };
  virtual com::HRESULT SetPower(const com::Variant& channel, const com::Variant& power, int16_t timeOut = 10000) = 0;
  virtual com::HRESULT Shutdown() = 0;
  virtual com::HRESULT Stop(int16_t timeOut = 10000) = 0;
  virtual com::HRESULT ConnectVexorSim(const com::Variant& host, int16_t port) = 0;
  virtual com::HRESULT DisconnectVexorSim() = 0;
  virtual com::HRESULT StartScenario(const com::Variant& scenarioName, int16_t timeOut = 10000) = 0;
  virtual com::HRESULT SendCommand(const com::Variant& command) = 0;
  virtual com::HRESULT ReceiveResponse(std::string* response) = 0;
  virtual com::HRESULT StartScenStartPulse(const com::Variant& scenarioName, int16_t timeOut = 10000) = 0;
  virtual com::HRESULT SetLAttenuation(int32_t lChannel, const com::Variant& channel, const com::Variant& attenuation,
                                       int16_t timeOut = 10000) = 0;
  virtual com::HRESULT SetRFGain(int16_t rfGain, int16_t timeOut = 10000) = 0;
  virtual com::HRESULT put_DebugLevel(int16_t level) = 0;
  virtual com::HRESULT ClearResponseList() = 0;
  virtual com::HRESULT CurrentSimMode(std::string* simMode) = 0;
  virtual com::HRESULT Initialise() = 0;
  virtual com::HRESULT put_AckEveryMessage(int32_t value) = 0;

 protected:
  ~IVexor() = default;
};

// Every answer (non-empty text) the receivers of the process have filed so far, and a bounded wait until that count
// reaches a value: lets a caller with a fake clock see the simulator's answers arrive without
// sleeping for real.
uint64_t responsesFiled();
bool waitForResponsesFiled(uint64_t count, int timeoutMs);
// Bytes the clients of the process have sent to simulators so far.
uint64_t bytesSent();

com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
com::HRESULT DllRegisterServer();
com::HRESULT DllUnregisterServer();
com::HRESULT DllCanUnloadNow();

}  // namespace gnssvc
