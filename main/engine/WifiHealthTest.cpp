// The WiFi health test with the health-check kit: access point set-up over its web pages, operator
// guidance, ping series and ARP look-up of the phone, access point set back.
#include "WifiHealthTest.h"

#include <log4cxx/logger.h>

#include <cstdio>
#include <optional>

#include "AccessPoint.h"
#include "BasicException.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "PingSeries.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "WifiAdapterTest.h"
#include "numberhelpers.h"

namespace wifihealth {

constexpr const char* kProgress = "WiFi test";
constexpr int kRestartWaitMs = 30000;
constexpr int kPingsPerSeries = 10;
constexpr int kTries = 5;

std::optional<AccessPointSettings> loadSettings() {
  std::string refused;
  std::optional<AccessPointSettings> settings = LoadAccessPointSettings(DeviceSettingsPath(), &refused);
  if (!settings) LOG4CXX_INFO(menueLogger(), "Access point setting refused: " << refused);
  return settings;
}

// Sends a request where the settings allow one; a refused setting counts as an unreachable access
// point, and a request that went out only in part as one that was not sent.
bool send(const std::optional<AccessPointSettings>& settings, const std::string& request) {
  return settings && AccessPointControl(*settings).SendRouterRequest(request) == RouterRequestOutcome::Sent;
}

std::string macText(const unsigned char mac[6]) {
  char text[18];
  std::snprintf(text, sizeof text, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// A FAIL row of the test: one more failed result and the failure code once.
void failLine(RunController& run, CommonTechnology& common, const std::string& line) {
  run.SendResultLine(line);
  ++rundatanames::failCount(common);
  rundatanames::addFailureCodeOnce(common, "0-1,");
}

void runTest(RunController& run, CommonTechnology& common, int selection, int addressNumber) {
  run.ShowStepProgress(12, kProgress);
  DeviceSettings deviceSettings;
  const std::string networkName = deviceSettings.Get(devicesettings::kWiFiName);
  std::optional<AccessPointSettings> settings = loadSettings();
  const AccessPointSettings& values = settings ? *settings : AccessPointSettings();
  const std::string phoneAddress = values.phoneAddressPrefix + std::to_string(addressNumber);
  const std::string requests[] = {WirelessNetworkRequest(values, true, networkName, true),
                                  DhcpServerRequest(values, phoneAddress), RebootRequest(values)};

  if (selection == 7) selection = 3;
  if ((selection & 3) == 0) {
    LOG4CXX_INFO(menueLogger(), "CMenueDlg::WifiHealthTest C745 Invalid command option");
    return;
  }
  for (const std::string& request : requests) send(settings, request);
  AccessPointControl(values).restartWait(kRestartWaitMs);

  run.ShowStepProgress(40, kProgress);
  // A Stop during the restart wait ends the test as a cancel does, without the box.
  const int answer = rundatanames::stopFlag(common)
                         ? 2
                         : run.op.decisionBox(WifiGuidanceText(networkName), false, "Start Test", "Cancel");
  if (rundatanames::stopFlag(common) || answer != 1) {
    failLine(run, common, "WiFi,,,,,FAIL");
    run.ShowStepProgress(0, "");
    run.state.runResults.push_back("WIFI_HEALTH," + DoubleToStringPrec(run.GetElapsedSeconds(), 2) + "," +
                                   DoubleToString(selection) + ",------------");
    TearDownWifi_C745();
    return;
  }
  run.ShowStepProgress(50, kProgress);

  if (selection & 2) {
    int replies = 0;
    // A Stop ends the series under way; a further one then sends no request.
    for (int series = 0; series < kTries; ++series)
      if (ping_UE(run, kPingsPerSeries, phoneAddress, replies) != -1) break;
    const int lower = common.wifiCounts[0], upper = common.wifiCounts[1];
    const int needed = rundatanames::healthTestMode(common) ? 1 : lower;
    const char* verdict = replies >= needed ? "PASS" : "FAIL";
    const std::string limits = DoubleToString(lower) + "," + DoubleToString(upper);
    std::string line = "WiFi Connect (Ping)," + (rundatanames::healthTestMode(common) ? std::string(",") : limits) +
                       "," + DoubleToString(replies) + ",," + verdict;
    if (replies >= needed)
      run.SendResultLine(line);
    else
      failLine(run, common, line);
    run.state.runResults.push_back("WIFI_HEALTH,1,Wi-Fi Connect (Ping)," + limits + "," + DoubleToString(replies) +
                                   "," + verdict);
  }
  run.ShowStepProgress(70, kProgress);

  if (selection & 1) {
    unsigned char mac[6];
    bool found = false;
    for (int attempt = 0; attempt < kTries && !found; ++attempt) found = get_mac_from_IP(mac, phoneAddress);
    if (found) {
      run.SendResultLine("WiFi MAC ADDRESS,,," + macText(mac) + ",,PASS");
      run.state.runResults.push_back("WIFI_HEALTH,2,WiFi MAC ADDRESS," + macText(mac) + ",PASS");
    } else {
      failLine(run, common, "WiFi MAC ADDRESS,,,--,,FAIL");
      run.state.runResults.push_back("WIFI_HEALTH,2,WiFi MAC ADDRESS, ,FAIL");
    }
  }
  run.ShowStepProgress(85, kProgress);
  TearDownWifi_C745();
  run.ShowStepProgress(100, kProgress);
}

}  // namespace wifihealth

void WifiHealthTest(RunController& run, int selection, const std::string& /*mode*/, int addressNumber, int /*fourth*/) {
  if (run.currentCommon == nullptr) return;
  try {
    wifihealth::runTest(run, *run.currentCommon, selection, addressNumber);
  } catch (ProductModuleException*) {
    LOG4CXX_INFO(menueLogger(), "Exception in CMenueDlg::WifiHealthTest");
    throw;
  }
}

int TearDownWifi_C745() {
  try {
    const std::string networkName = DeviceSettings().Get(devicesettings::kWiFiName);
    std::optional<AccessPointSettings> settings = wifihealth::loadSettings();
    if (!settings) return -1;
    if (!wifihealth::send(settings, WirelessNetworkRequest(*settings, true, networkName, false))) return -1;
    if (!wifihealth::send(settings, RebootRequest(*settings))) return -1;
    return 0;
  } catch (ProductModuleException*) {
    LOG4CXX_INFO(menueLogger(), "Exception in CMenueDlg::TearDownWifi_C745()");
    throw;
  }
}
