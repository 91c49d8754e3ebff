#include "AdditionalDevices.h"

#include <cstdlib>
#include <stdexcept>

#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "numberhelpers.h"
#include "platform/text/wholenumber.h"
#include "xml/XmlSettingsFile.h"

namespace ds = devicesettings;

namespace {

int number(const DeviceSettings& settings, const char* key) { return std::atoi(settings.Get(key).c_str()); }

// Sets a key that may be missing: created under Add_Ext_Device when it reads empty.
void setOrAdd(const DeviceSettings& settings, const char* key, const std::string& value) {
  if (settings.Get(key).empty()) {
    XmlSettingsFile file(DeviceSettingsPath());
    file.AddElement("Add_Ext_Device", key, value);
  } else {
    settings.Set(key, value);
  }
}

}  // namespace

void AdditionalDevices::Load() {
  DeviceSettings settings;
  bluetooth = number(settings, ds::kBluetoothActive) != 0;
  wifi = number(settings, ds::kWiFiActive) != 0 || number(settings, ds::kWiFiKitActive) != 0;
  rfShield = number(settings, ds::kShieldActive) != 0;
  gps = number(settings, ds::kGpsActive) != 0;
  gpsSettings = settings.Get(ds::kGpsSettings);
  OnBnClickedWifi();
  bluetoothCom = settings.Get(ds::kBluetoothSettings);
  wifiCom = settings.Get(ds::kWiFiSettings);
  wifiName = settings.Get(ds::kWiFiName);
  rfShieldCom = settings.Get(ds::kShieldSettings);
}

void AdditionalDevices::OnBnClickedWifi() {
  DeviceSettings settings;
  const bool adapter = number(settings, ds::kWiFiActive) != 0;
  const bool kit = number(settings, ds::kWiFiKitActive) != 0;
  const bool previousKit = number(settings, ds::kWiFiActivePrevious) == 1;
  wifiEntries.clear();
  if (wifi) {
    wifiEntries = {kWiFiAdapter, kWiFiHealthCheck};
    wifiListEnabled = wifiNameEnabled = true;
    if (adapter) {
      wifiSelected = 0;
    } else if (kit) {
      wifiSelected = 1;
    } else if (previousKit) {
      wifiSelected = 1;
      setOrAdd(settings, ds::kWiFiKitActive, "1");
      settings.Set(ds::kWiFiActive, "0");
    } else {
      wifiSelected = 0;
      settings.Set(ds::kWiFiActive, "1");
      if (kit) settings.Set(ds::kWiFiKitActive, "0");
    }
    wifiComEnabled = wifiSelected == 0;
    return;
  }
  if (kit && !adapter)
    setOrAdd(settings, ds::kWiFiActivePrevious, "1");
  else if (adapter && !kit)
    setOrAdd(settings, ds::kWiFiActivePrevious, "0");
  wifiEntries = {number(settings, ds::kWiFiActivePrevious) == 1 ? kWiFiHealthCheckOff : kWiFiAdapter};
  wifiSelected = 0;
  wifiListEnabled = wifiComEnabled = wifiNameEnabled = false;
  settings.Set(ds::kWiFiActive, "0");
  if (kit) settings.Set(ds::kWiFiKitActive, "0");
}

void AdditionalDevices::OnSelchangeWifiDeviceType(const std::string& text) {
  DeviceSettings settings;
  setOrAdd(settings, ds::kWiFiActivePrevious, "0");
  if (text == kWiFiAdapter) {
    wifiComEnabled = wifiNameEnabled = true;
    if (number(settings, ds::kWiFiKitActive) != 0) settings.Set(ds::kWiFiKitActive, "0");
    settings.Set(ds::kWiFiActive, "1");
    wifiSelected = 0;
  } else if (text == kWiFiHealthCheck) {
    wifiComEnabled = false;
    wifiNameEnabled = true;
    settings.Set(ds::kWiFiActive, "0");
    setOrAdd(settings, ds::kWiFiKitActive, "1");
    wifiSelected = 1;
  }
}

void AdditionalDevices::OnBnClickedGpsDevice(
    const std::function<std::optional<std::string>(const std::string&)>& tcpDialog) {
  if (!gps) return;
  const std::string stored = DeviceSettings().Get(ds::kGpsSettings);
  std::optional<std::string> text = tcpDialog(stored);
  gpsSettings = text ? *text : stored;
}

void AdditionalDevices::Store() const {
  DeviceSettings settings;
  settings.SetFlag(ds::kBluetoothActive, bluetooth);
  settings.Set(ds::kBluetoothSettings, bluetoothCom);
  settings.Set(ds::kWiFiSettings, wifiCom);
  settings.Set(ds::kWiFiName, wifiName);
  settings.SetFlag(ds::kShieldActive, rfShield);
  settings.Set(ds::kShieldSettings, rfShieldCom);
  settings.Set(ds::kGpsSettings, gpsSettings);
  settings.SetFlag(ds::kGpsActive, gps);
}

bool ReadGpsSimulatorSettings(std::string& generatorAddress, std::string& testSetAddress, int& generatorPort,
                              const std::function<void(const std::string&)>& errorBox) {
  DeviceSettings settings;
  const std::string device = settings.Get(ds::kDefaultDevice);
  if (device == "Device_8" || settings.Get(ds::kDefaultProduct) != "T610") {
    errorBox("No connection to T610 selected!");
    return false;
  }
  if (settings.Get(device + "_Transport") != "TCP") {
    errorBox("Transport of T610 isn't TCPIP!");
    return false;
  }
  const std::string generator = settings.Get(ds::kGpsSettings);
  if (generator.empty()) {
    errorBox("No settings in Additional Device for Vexor available!");
    return false;
  }
  const std::string testSet = ReadTcpAddress(settings.Get(device + "_Settings"));
  TcpSettingsFields gpsGenerator;
  ReadTcpSettings(generator, gpsGenerator);
  const std::optional<int> port = platform::wholeNumber<int>(ParseScaledNumber(gpsGenerator.port, 0));
  if (!port || *port < 1 || *port > 65535) {
    errorBox("The port \"" + gpsGenerator.port + "\" of " + ds::kGpsSettings +
             " in Config\\Settings.xml is no port number (1 to 65535)!");
    return false;
  }
  testSetAddress = testSet;
  generatorAddress = gpsGenerator.address;
  generatorPort = *port;
  return true;
}
