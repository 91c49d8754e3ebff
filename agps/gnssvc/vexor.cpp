// The simulator client class and the library's class registration.
#include <cstdio>

#include "connection.h"
#include "gnssvc.h"

namespace gnssvc {

namespace {

using com::HRESULT;
using com::Variant;

com::Module& module() {
  static com::Module m;
  return m;
}

HRESULT fail(const std::string& text) { return com::ReportError(text, IVexor::iid); }

std::string argumentText(const Variant& value) {
  Variant text;
  if (com::FAILED(value.changeType(com::VT_BSTR, &text))) return "";
  return text.text();
}

class Vexor final : public com::Object<IVexor> {
 public:
  Vexor() : Object(module()) {}

  HRESULT SetPower(const Variant& channel, const Variant& power, int16_t timeOut) override {
    return dollarCommand("SETPOWER," + argumentText(channel) + "\n," + argumentText(power) + "\n", timeOut,
                         "Unable to execute the Command SETPOWER",
                         "Unable to set power of a channel on Vexor Simulator");
  }
  HRESULT Shutdown() override {
    try {
      if (connection_.Send("$SHUTDOWN\r\n") != com::S_OK) return fail("Unable to execute the Command SHUTDOWN");
      return com::S_OK;
    } catch (const ConnectionError& e) {
      return fail(e.text);
    } catch (...) {
      return fail("Unable to Shutdown the Vexor Simulator");
    }
  }
  HRESULT Stop(int16_t timeOut) override {
    return dollarCommand("STOP", timeOut, "Unable to execute the Command STOP",
                         "Unable to Stop Scenario on Vexor Simulator");
  }
  HRESULT ConnectVexorSim(const Variant& host, int16_t port) override {
    if (connected_) return fail("Socket already connected to remote machine");
    try {
      if (com::FAILED(connection_.Connect(argumentText(host), port)))
        return fail("Unable to Open Socket Connection to remote machine");
    } catch (...) {
      return fail("Unable to Open Socket Connection to remote machine");
    }
    connected_ = true;
    return com::S_OK;
  }
  HRESULT DisconnectVexorSim() override {
    if (!connected_) return com::E_FAIL;
    try {
      connection_.Close();
    } catch (...) {
      return fail("Unable to disconnect Socket Connection with remote machine");
    }
    connected_ = false;
    return com::S_OK;
  }
  HRESULT StartScenario(const Variant& scenarioName, int16_t timeOut) override {
    return dollarCommand("STARTSCEN," + argumentText(scenarioName) + "\n", timeOut,
                         "Unable to execute the Command STARTSCEN", "Unable to Start Scenario on Vexor Simulator");
  }
  HRESULT SendCommand(const Variant& command) override {
    try {
      return connection_.Send(argumentText(command) + "\n");
    } catch (const ConnectionError& e) {
      return fail(e.text);
    } catch (...) {
      return fail("Unable to Send Command to Vexor Simulator");
    }
  }
  HRESULT ReceiveResponse(std::string* response) override {
    if (response == nullptr) return com::E_POINTER;
    try {
      *response = connection_.TakeNewestResponse();
      return com::S_OK;
    } catch (const ConnectionError& e) {
      return fail(e.text);
    } catch (...) {
      return fail("Unable to receive response from Vexor Simulator");
    }
  }
  HRESULT StartScenStartPulse(const Variant& scenarioName, int16_t timeOut) override {
    return dollarCommand("STARTSCENSTARTPULSE," + argumentText(scenarioName) + "\n", timeOut,
                         "Unable to execute the Command STARTSCENSTARTPULSE",
                         "Unable to Start Scenario on Vexor Simulator");
  }
  HRESULT SetLAttenuation(int32_t lChannel, const Variant& channel, const Variant& attenuation,
                          int16_t timeOut) override {
    if (lChannel != CHANNEL1 && lChannel != CHANNEL2)
      return fail("First Argument of SetLAttenuation should be 1 or 2.");
    const std::string word = lChannel == CHANNEL1 ? "SETL1ATTEN," : "SETL2ATTEN,";
    return dollarCommand(word + argumentText(channel) + "\n," + argumentText(attenuation) + "\n", timeOut,
                         "Unable to execute the Command SETL(1/2)ATTEN",
                         "Unable to SetLAttenuation of a Channel on Vexor Simulator");
  }
  HRESULT SetRFGain(int16_t rfGain, int16_t timeOut) override {
    if (rfGain < 0 || rfGain > 29) return fail("Argument out of Range of SetRFGAin");
    return dollarCommand("SETRFGAIN," + std::to_string(rfGain), timeOut, "Unable to execute the Command SETRFGAIN",
                         "Unable to Set RF Gain on Vexor Simulator");
  }
  HRESULT put_DebugLevel(int16_t level) override {
    if (level < 0) return fail("Set the DebugLevel of 1 and 2 only.");
    connection_.debugLevel = level;
    return com::S_OK;
  }
  HRESULT ClearResponseList() override {
    try {
      connection_.ClearResponses();
      return com::S_OK;
    } catch (...) {
      return fail("Unable to clear the response list.");
    }
  }
  HRESULT CurrentSimMode(std::string* simMode) override {
    if (simMode == nullptr) return com::E_POINTER;
    try {
      *simMode = connection_.FindSimMode();
      return com::S_OK;
    } catch (...) {
      return fail("CurrentSimMode Fail");
    }
  }
  HRESULT Initialise() override {
    try {
      connection_.Init();
      return com::S_OK;
    } catch (const ConnectionError& e) {
      return fail(e.text);
    } catch (...) {
      return fail("Unable to receive response from Vexor Simulator");
    }
  }
  HRESULT put_AckEveryMessage(int32_t value) override {
    connection_.ackEveryMessage = value;
    return com::S_OK;
  }

 private:
  HRESULT dollarCommand(const std::string& command, int16_t timeOut, const char* defaultText, const char* otherText) {
    try {
      std::string error;
      if (connection_.SendCommandWithAck(command, error, timeOut) == com::S_OK) return com::S_OK;
      return fail(error.empty() ? defaultText : error);
    } catch (const ConnectionError& e) {
      return fail(e.text);
    } catch (...) {
      return fail(otherText);
    }
  }

  SimulatorConnection connection_;
  bool connected_ = false;
};

HRESULT createVexor(const com::IID& iid, void** object) {
  com::Ptr<Vexor> vexor(new Vexor);
  return vexor->QueryInterface(iid, object);
}

}  // namespace

HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_Vexor) return com::CLASS_E_CLASSNOTAVAILABLE;
  com::Ptr<com::IClassFactory> factory(com::NewClassFactory(createVexor, module()));
  return factory->QueryInterface(iid, object);
}

HRESULT DllRegisterServer() {
  com::RegisterClass({CLSID_Vexor, "gnssvc.Vexor", "gnssvc.Vexor.1", "Vexor Class", createVexor});
  return com::S_OK;
}

HRESULT DllUnregisterServer() {
  com::UnregisterClass(CLSID_Vexor);
  return com::S_OK;
}

HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

namespace {
// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());
}  // namespace

}  // namespace gnssvc
