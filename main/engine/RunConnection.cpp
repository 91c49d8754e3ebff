// The instrument connection: the module registry, the default product and transport of
// Config\Settings.xml, and the "&Check Connection" command.
#include <log4cxx/logger.h>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "RunController.h"
#include "TransportInterface.h"
#include "basicinterpreter.h"

namespace {

log4cxx::LoggerPtr connectionLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

class ModHubRegistry : public ModuleRegistry {
 public:
  ProductModule* getProductReference(const std::string& name) override { return hub_.getProductReference(name); }
  TransportInterface* getTransportReference(const std::string& name) override {
    return hub_.getTransportReference(name);
  }

 private:
  ModHub hub_;
};

}  // namespace

RegistryFactory modHubRegistryFactory() {
  return [] { return std::unique_ptr<ModuleRegistry>(new ModHubRegistry); };
}

void RunController::ConnectDefaultDevice() {
  try {
    std::string product, transport;
    {
      DeviceSettings settings;
      product = settings.Get(devicesettings::kDefaultProduct);
      transport = settings.Get(devicesettings::kDefaultTransport);
    }
    if (theEngine_ == nullptr) return;
    currentProduct = theEngine_->getProductReference(product);
    currentTransport = theEngine_->getTransportReference(transport != "none" ? transport : "TCP");
    if (currentProduct != nullptr && currentTransport != nullptr && currentProduct->getModuleName() != "T680")
      currentProduct->selectTransport(currentTransport->getTransportName());
  } catch (TransportException* e) {
    op.messageBox(e->text, RunOperator::Icon::Error);
    LOG4CXX_INFO(connectionLogger(), e->text);
    delete e;
  } catch (ProductModuleException* e) {
    op.messageBox(e->text, RunOperator::Icon::Error);
    LOG4CXX_ERROR(connectionLogger(), e->text);
    delete e;
  } catch (const std::exception& e) {
    op.messageBox(e.what(), RunOperator::Icon::Error);
    LOG4CXX_INFO(connectionLogger(), e.what());
  } catch (...) {
    LOG4CXX_INFO(connectionLogger(), "Unknown exception.");
  }
}

namespace {

// The handlers that RecreateEngine and ShowConnectionInfo share. A failure that comes of a wait the
// close (or a Stop) has ended is logged only: the test set was not found wanting, and a box would
// hold the closing window up.
template <typename Body>
void guardedConnection(RunController& run, Body body) {
  auto tell = [&run](const std::string& text) {
    if (!run.waitsStopped()) run.op.messageBox(text, RunOperator::Icon::Error);
  };
  try {
    body();
  } catch (TransportException* e) {
    run.clinInfo();
    tell(GetEngineErrorText(e->code));
    LOG4CXX_INFO(connectionLogger(), e->text);
    delete e;
    run.display.setRunState("Run Test Script", false);
    run.display.setCompleteProgressText("Finished");
  } catch (ProductModuleException* e) {
    run.clinInfo();
    tell(GetEngineErrorText(e->code));
    LOG4CXX_ERROR(connectionLogger(), e->text);
    delete e;
  } catch (const std::exception& e) {
    run.clinInfo();
    tell(e.what());
    LOG4CXX_INFO(connectionLogger(), e.what());
  } catch (...) {
    if (run.currentCommon != nullptr) {
      try {
        run.currentCommon->disconnectTransport();
      } catch (BasicException* e) {
        delete e;
      } catch (...) {
      }
    }
    run.clinInfo();
    LOG4CXX_INFO(connectionLogger(), "Unknown exception.");
  }
}

}  // namespace

void RunController::RecreateEngine() {
  guardedConnection(*this, [this] {
    currentTransport = nullptr;
    currentProduct = nullptr;
    // The module objects, the common interface among them, go with the old registry.
    currentCommon = nullptr;
    theEngine_.reset();
    registryFailure_.clear();
    try {
      theEngine_ = registryFactory_();
    } catch (TransportException* e) {
      registryFailure_ = GetEngineErrorText(e->code);
      throw;
    } catch (ProductModuleException* e) {
      registryFailure_ = GetEngineErrorText(e->code);
      throw;
    } catch (const std::exception& e) {
      registryFailure_ = e.what();
      throw;
    }
    ConnectDefaultDevice();
  });
}

// Why the station's configured device (DefaultProduct, not the external device) is not connected:
// no modules were loaded, its module is not among them, or its transport is not.
std::string RunController::NotConnectedText(const std::string& product, const std::string& transport) const {
  const std::string device =
      "Not connected: the station's device " + product + " (DefaultProduct of " + DeviceSettingsPath() + ")";
  if (theEngine_ == nullptr)
    return device + " is not loaded: Talvir3 has loaded no modules" +
           (registryFailure_.empty() ? "." : " (" + registryFailure_ + ").");
  if (currentProduct == nullptr)
    return device + " is not loaded: the program folder's products folder holds no module " + product + ".";
  return device + " has no transport: the program folder's transports folder holds no transport " + transport + ".";
}

void RunController::ShowConnectionInfo() {
  guardedConnection(*this, [this] {
    const std::string connected = "Successfully connected to:\n\nDevice Type:    ";
    std::string product, transport;
    {
      DeviceSettings settings;
      product = settings.Get(devicesettings::kDefaultProduct);
      transport = settings.Get(devicesettings::kDefaultTransport);
    }
    if (transport == "none") transport = "TCP";
    // A station whose device is a test set (not the external device, nor none named) without its
    // module or its transport is told that it is not connected, and why.
    const bool testSet = !product.empty() && product != "T680";
    if (testSet &&
        (currentProduct == nullptr || (currentTransport == nullptr && currentProduct->getModuleName() != "T680"))) {
      op.messageBox(NotConnectedText(product, transport), RunOperator::Icon::Error);
      return;
    }
    if (currentProduct != nullptr && currentProduct->supportsTechnology("COMMON")) {
      currentProduct->selectTechnology("COMMON");
      auto* common = static_cast<CommonTechnology*>(currentProduct->getModuleReference());
      std::string text;
      if (state.defaultTransportSet || !state.t790Initialised) text = common->identifyDevice();
      if (state.t790Initialised) text += GetT790InfoText();
      // The close cut the check short (during one of its pauses): the closing window tells nothing.
      if (waitsStopped()) return;
      if (text.empty())
        op.messageBox("Device not found", RunOperator::Icon::Error);
      else
        op.messageBox(connected + " " + text, RunOperator::Icon::Information);
    } else {
      op.messageBox(connected + " External", RunOperator::Icon::Information);
    }
  });
}

std::string RunController::GetT790InfoText() const {
  return "\n\n Device Type:\tT790\nSerial Number:\t" + state.t790SerialNumber + "\nFW-Version:\t" +
         state.t790FirmwareVersion + "\nTCP/IP address:\t" + state.t790IpAddress;
}

void RunController::ReadConnectionFlags() {
  DeviceSettings settings;
  state.defaultTransportSet = settings.Get(devicesettings::kDefaultTransport) != "none";
  state.t790InUse = settings.Get(devicesettings::kCheckBoxT790) == "Checked";
}
