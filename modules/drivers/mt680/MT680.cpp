#include "MT680.h"

#include "DriverUtils.h"

namespace {

const char* const kLimitKeys[] = {"WiFi TX Power", "WiFi TX PER", "WiFi RX PER", "WiFi Ping"};

// The instrument commands of the COMMON set: nothing, or a text naming external devices. None
// counts as a failure.
const CommonRefusal kRefusals[] = {
    {"COMMON_audioOption", RefusalKind::Silent, "", WrapForm::CatchOnly},
    {"COMMON_bluetooth", RefusalKind::BluetoothBox, "Bluetooth test isn't supported by external devices.",
     WrapForm::CatchOnly},
    {"COMMON_checkVersion", RefusalKind::ContinueBox, "Check version command isn't supported by external devices.",
     WrapForm::CatchOnly},
    {"COMMON_couplingData", RefusalKind::ContinueBox, "COUPLING_DATA command is not supported by external devices.",
     WrapForm::CatchOnly},
    {"COMMON_couplingLoss", RefusalKind::ContinueBox, "COUPLING_LOSS is not supported by external devices.",
     WrapForm::CatchOnly},
    {"COMMON_powMeas", RefusalKind::Silent, "", WrapForm::CatchOnly},
    {"COMMON_powSupply", RefusalKind::Silent, "", WrapForm::CatchOnly},
    {"COMMON_powVolt", RefusalKind::Silent, "", WrapForm::CatchOnly},
    // The text is compared in result files as it stands.
    {"COMMON_BatteryTest", RefusalKind::FailRow, "Battery Test not implmented for T680", WrapForm::CatchOnly},
};

}  // namespace

const ProductProfile& t680Profile() {
  static const ProductProfile profile{
      .moduleName = "T680",
      .moduleVersion = "0.1",
      .loggerName = "T680",
      .instrumentName = "T680",
      .technologies = {},
      .transports = {},
      .cdmaBands = {},
      .commonRefusals = kRefusals,
      .limitKeys = kLimitKeys,
      .readsChannelLimits = true,
      .imeiStopRelease = ImeiStopRelease::Nothing,
  };
  return profile;
}

MT680::MT680() : DriverCore(t680Profile()) { defaultLimitInitialization(); }

std::string MT680::identifyDevice() { return "External"; }

void MT680::disconnectTransport() {}

void MT680::COMMON_getLocal(vs) {}

void MT680::COMMON_channel(std::string) {}

void MT680::COMMON_ScpiCmd(std::string) {}

std::string MT680::COMMON_ScpiAsk(std::string) { return {}; }

void MT680::svReset() {}

void MT680::COMMON_ChScan(std::string) {}

int MT680::COMMON_ScanChannel(double) { return 3; }

SYSTEMTIME MT680::COMMON_CalibrationAsk() { return SYSTEMTIME{}; }

void MT680::InitProgram() { COMMON_limit("limit.lim"); }

void MT680::svCheckOption() { equip = "Dornwel T680"; }

std::bitset<86> MT680::svGetMobileDbEntry(std::string) { return phonePropertyBits_; }

// Only the two whole captions count; the "Test finished" row is raised here since the end of the
// test (COMMON_getLocal) raises none.
void MT680::COMMON_timeStamp(std::string eventName, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "COMMON_timeStamp", [&] {
    if (eventName == "Measurement finished") {
      Stop_measurement_time = getClock();
      logMessage("Measurement finished:" + stopWatchTimeToString());
    } else if (eventName == "Test finished") {
      SENDRESULTEVENT("Test finished");
      stopFlag = true;
      runFlags[kCouplingMessageShown] = true;
      runFlags[kRunContinueFlag] = false;
    }
  });
}
