// WIFI_TEST: the station's access point is switched into its test set-up, the WiFi adapter test
// runs, then the access point is switched back and the adapter sent to sleep.
#include "WifiSteps.h"

#include <log4cxx/logger.h>

#include <cstdlib>

#include "AccessPoint.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "PhoneUnderTestWindow.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "WifiAdapterTest.h"
#include "WifiRouterTest.h"
#include "numberhelpers.h"

namespace {

// The network the access point opens in its test set-up.
constexpr const char* kTestNetworkName = "WiFi_Test_01";
constexpr int kRestartWaitMs = 15000;

// Switches the access point; -1 when its settings are refused or it could not be set up.
int switchAccessPoint(bool testSetup, int waitMs) {
  std::string refused;
  std::optional<AccessPointSettings> settings = LoadAccessPointSettings(DeviceSettingsPath(), &refused);
  if (!settings) {
    LOG4CXX_INFO(menueLogger(), "Access point setting refused: " << refused);
    return -1;
  }
  std::vector<std::string> requests = WifiStepRequests(*settings, testSetup);
  return AccessPointControl(*settings).ConfigureAccessPoint(requests[0], requests[1], requests[2], requests[3], waitMs);
}

// A WiFi test that could not run: the row "WiFi,,,<what>,,FAIL", the summary line with the test
// selection and the reason, counted like every failed WiFi test.
void recordWifiFailure(StepCall& c, int selection, const std::string& what, const std::string& reason) {
  c.run.SendResultLine("WiFi,,," + what + ",,FAIL");
  c.run.state.runResults.push_back("WIFI," + DoubleToStringPrec(c.run.GetElapsedSeconds(), 2) + "," +
                                   DoubleToString(selection == 0 ? 7 : selection) + "," + reason);
  ++rundatanames::failCount(c.common());
  rundatanames::addFailureCodeOnce(c.common(), "0-1,");
}

void wifiTest(StepCall& c) {
  CommonTechnology& common = c.common();
  RunController& run = c.run;
  int& enabled = runconfig::wifiConnectivityTestEnabled(common);
  if (enabled == 0) return;

  int selection = c.optionalNumber(1, 0);
  std::string mode = !c.hasField(2) ? "STANDARD" : c.fields[1].empty() ? "EXTENDED" : c.fields[1];
  int number = c.optionalNumber(3, 0);
  int count = c.optionalNumber(4, 2);

  LOG4CXX_INFO(menueLogger(), "WIFI_START");
  if (switchAccessPoint(true, kRestartWaitMs) == -1) {
    // An access point whose answer a Stop ended has not failed.
    if (rundatanames::stopFlag(common)) return;
    run.op.messageBox("No Wi-Fi Hardware detected,\nPlease check Hw connections!", RunOperator::Icon::Stop);
    recordWifiFailure(c, selection, "no hardware", "no_hardware");
    enabled = 0;
    return;
  }

  // A Stop during the access point's restart wait ends the step there: no adapter or health test
  // and none of their boxes; the access point is switched back.
  if (rundatanames::stopFlag(common)) {
    LOG4CXX_INFO(menueLogger(), "WIFI_STOP");
    switchAccessPoint(false, 0);
    return;
  }

  LOG4CXX_INFO(menueLogger(), "WIFI_TEST");
  WifiTest(run, selection, mode, number, count);

  DeviceSettings settings;
  if (std::atoi(settings.Get(devicesettings::kWiFiKitActive).c_str()) == 1) return;

  LOG4CXX_INFO(menueLogger(), "WIFI_STOP");
  if (switchAccessPoint(false, 0) == -1) return;
  if (std::atoi(settings.Get(devicesettings::kWiFiActive).c_str()) == 0) {
    rundatanames::addFailureCodeOnce(common, "0-1,");
    return;
  }
  CommandChannel& channel = run.commandChannel();
  channel.InitCmd({settings.Get(devicesettings::kWiFiSettings), "9600", "NONE", "1000"});
  channel.SendCmd({"WLAN SLEEP"});
  channel.ReceiveCmd();
  channel.SendCmd({"ERR?"});
  channel.ReceiveCmd();
  channel.EndCmd();
}

}  // namespace

std::vector<std::string> WifiStepRequests(const AccessPointSettings& settings, bool testSetup) {
  return {WirelessModeRequest(settings, testSetup),
          WirelessNetworkRequest(settings, false, kTestNetworkName, testSetup), RebootRequest(settings),
          WirelessNetworkRequest(settings, true, kTestNetworkName, testSetup)};
}

const std::vector<StepEntry>& accessorySteps() {
  static const std::vector<StepEntry> table = {
      {"BLUETOOTH_DIRECT", 0, [](StepCall& c) { BluetoothDirectStep(c, false); }},
      {"BLUETOOTH_DIRECT_ONLY", 0, [](StepCall& c) { BluetoothDirectStep(c, true); }},
      {"BLUETOOTH", 0, BluetoothStep},
      {"WIFI_TEST", 0, wifiTest},
      {"WIFI_ROUTER_TEST", 0, [](StepCall& c) { WifiRouterTest(c.run, c.optionalNumber(1, 0)); }},
      {"CDMA_PHONEPOPUP_OPEN", 0, [](StepCall& c) { ShowPhoneUnderTestWindow(c.run); }},
  };
  return table;
}
