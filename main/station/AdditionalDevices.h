#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The additional devices at the PC (the connection dialog's second page): Bluetooth adapter, one
// of two WiFi devices (adapter or health-check kit), RF shield box and GPS generator, kept as the
// additional-device keys of Config\Settings.xml. The WiFi switches are written at once; the other
// keys on OK.
class AdditionalDevices {
 public:
  static constexpr const char* kWiFiAdapter = "C743/C744 - WiFi Adapter";
  static constexpr const char* kWiFiHealthCheck = "C745 - WiFi Health Check";
  static constexpr const char* kWiFiHealthCheckOff = "C745 - Health Check";

  // Check boxes and fields as the page shows them.
  bool bluetooth = false, wifi = false, rfShield = false, gps = false;
  std::string bluetoothCom, wifiCom, wifiName, rfShieldCom, gpsSettings;
  // The WiFi device-type list and the enabled state of its row.
  std::vector<std::string> wifiEntries;
  int wifiSelected = -1;
  bool wifiListEnabled = false, wifiComEnabled = false, wifiNameEnabled = false;

  // Fills the page from the file. The generator's settings are always loaded (the page greys them
  // while the generator is off), so OK keeps them.
  void Load();
  // The WiFi box changed (wifi holds its new state).
  void OnBnClickedWifi();
  // The WiFi device-type list changed to entry text.
  void OnSelchangeWifiDeviceType(const std::string& text);
  // The GPS generator box changed (gps holds its new state); when ticked, the TCP/IP dialog runs
  // pre-filled with the stored text and its new text after OK becomes the field.
  void OnBnClickedGpsDevice(const std::function<std::optional<std::string>(const std::string&)>& tcpDialog);
  // Writes the keys that OK stores.
  void Store() const;
  // A Bluetooth adapter, WiFi device or RF shield box is ticked (the GPS generator does not count).
  bool anyExternalDeviceTicked() const { return bluetooth || wifi || rfShield; }
};

// The A-GPS session's addresses from Config\Settings.xml: the GPS generator's TCP/IP settings and
// those of the default device, which must be a T610 over TCP. False after showing why not (the
// step then takes the values from its own fields); a settings text with too few fields throws
// std::out_of_range.
bool ReadGpsSimulatorSettings(std::string& generatorAddress, std::string& testSetAddress, int& generatorPort,
                              const std::function<void(const std::string&)>& errorBox);
