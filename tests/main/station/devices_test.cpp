// The settings-text codec of the parameter dialogs, the additional-device page's keys and the GPS
// generator settings of the A-GPS session.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AdditionalDevices.h"
#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

TEST(SettingsText, ComposedTextsReadBack) {
  EXPECT_EQ(ComposeSerialSettings("4", "115200", "Xon/Xoff"),
            "\"USB/RS232:COM=4,baud=115200,handshake=Xon/Xoff,time=1000\"");
  SerialSettingsFields serial;
  ReadSerialSettings(ComposeSerialSettings("4", "115200", "Xon/Xoff"), serial);
  EXPECT_EQ(serial.comPort + "|" + serial.baudRate + "|" + serial.handshake, "4|115200|Xon/Xoff");
  GpibSettingsFields gpib;
  ReadGpibSettings(ComposeGpibSettings("12", "CR/LF"), gpib);
  EXPECT_EQ(gpib.address + "|" + gpib.terminator, "12|CR/LF");
  TcpSettingsFields tcp;
  ReadTcpSettings("\"TCPIP:addr=192.168.0.20,port=49200\"", tcp);
  EXPECT_EQ(tcp.address + "|" + tcp.port, "192.168.0.20|49200");
  // Without its closing quote the port keeps its last digit; empty pieces are dropped.
  ReadTcpSettings("\"TCPIP:addr=10.0.0.1,,port=5025", tcp);
  EXPECT_EQ(tcp.port, "5025");

  // Too few fields: the fields before the gap are read, then a range error.
  SerialSettingsFields partial;
  EXPECT_THROW(ReadSerialSettings("\"USB/RS232:COM=3,baud=9600", partial), std::out_of_range);
  EXPECT_EQ(partial.baudRate, "9600");
  EXPECT_THROW(ReadTcpSettings("", tcp), std::out_of_range);
  EXPECT_THROW(ReadGpibSettings("\"GPIB", gpib), std::out_of_range);
}

class Devices : public ::testing::Test {
 protected:
  Devices() {
    dir.write("Config/Settings.xml", testsupport::readFile(std::filesystem::path(DIST_DIR) / "Config/Settings.xml"));
  }
  std::string get(const char* key) const { return DeviceSettings().Get(key); }
  void set(const char* key, const std::string& value) const { DeviceSettings().Set(key, value); }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

TEST_F(Devices, TheWiFiRowFollowsTheStoredDevice) {
  DeviceSettings().EnsureWiFiElements();
  set("WiFi_activ_prev", "1");
  AdditionalDevices page;
  page.Load();
  EXPECT_FALSE(page.wifi);
  EXPECT_EQ(page.wifiEntries, vs{"C745 - Health Check"});
  EXPECT_FALSE(page.wifiListEnabled);

  // Ticking it selects the health-check kit and writes the switches at once.
  page.wifi = true;
  page.OnBnClickedWifi();
  EXPECT_EQ(page.wifiEntries, (vs{"C743/C744 - WiFi Adapter", "C745 - WiFi Health Check"}));
  EXPECT_EQ(page.wifiSelected, 1);
  EXPECT_FALSE(page.wifiComEnabled);
  EXPECT_EQ(get("DC745_WiFi_activ"), "1");
  EXPECT_EQ(get("DC743_WiFi_activ"), "0");

  // Choosing the adapter; unticking remembers it; ticking again selects it.
  page.OnSelchangeWifiDeviceType("C743/C744 - WiFi Adapter");
  EXPECT_EQ(get("DC743_WiFi_activ"), "1");
  EXPECT_EQ(get("DC745_WiFi_activ"), "0");
  page.wifi = false;
  page.OnBnClickedWifi();
  EXPECT_EQ(get("WiFi_activ_prev"), "0");
  EXPECT_EQ(get("DC743_WiFi_activ"), "0");
  EXPECT_EQ(page.wifiEntries, vs{"C743/C744 - WiFi Adapter"});
  page.wifi = true;
  page.OnBnClickedWifi();
  EXPECT_EQ(page.wifiSelected, 0);
  EXPECT_EQ(get("DC743_WiFi_activ"), "1");
}

TEST_F(Devices, TheHealthCheckKitsKeyIsCreatedOnceWhenMissing) {
  AdditionalDevices page;
  page.Load();
  page.OnSelchangeWifiDeviceType("C745 - WiFi Health Check");
  page.OnSelchangeWifiDeviceType("C745 - WiFi Health Check");
  EXPECT_EQ(get("DC745_WiFi_activ"), "1");
  const std::string xml = testsupport::readFile(dir.path() / "Config/Settings.xml");
  EXPECT_EQ(xml.find("<DC745_WiFi_activ>"), xml.rfind("<DC745_WiFi_activ>"));
  EXPECT_EQ(xml.find("<WiFi_activ_prev>"), xml.rfind("<WiFi_activ_prev>"));
}

TEST_F(Devices, OkStoresTheFieldsAndKeepsTheGeneratorsAddressWhileItIsOff) {
  set("Vexor_1000_Settings", "\"TCPIP:addr=192.168.0.30,port=5025\"");
  set("DT680_Bluetooth_activ", "1");
  AdditionalDevices page;
  page.Load();
  EXPECT_TRUE(page.bluetooth);
  EXPECT_FALSE(page.gps);
  EXPECT_EQ(page.gpsSettings, "\"TCPIP:addr=192.168.0.30,port=5025\"");
  page.rfShield = true;
  page.rfShieldCom = "5";
  page.Store();
  EXPECT_EQ(get("DC733_RF_Shield_activ"), "1");
  EXPECT_EQ(get("DC733_RF_Shield_Settings"), "5");
  EXPECT_EQ(get("Vexor_1000_Settings"), "\"TCPIP:addr=192.168.0.30,port=5025\"");
  EXPECT_TRUE(page.anyExternalDeviceTicked());

  // Ticking the generator runs the TCP/IP dialog on the stored text; a cancel keeps it.
  vs offered;
  page.gps = true;
  page.OnBnClickedGpsDevice([&](const std::string& text) -> std::optional<std::string> {
    offered.push_back(text);
    return std::nullopt;
  });
  EXPECT_EQ(offered, vs{"\"TCPIP:addr=192.168.0.30,port=5025\""});
  EXPECT_EQ(page.gpsSettings, offered[0]);
  page.OnBnClickedGpsDevice(
      [](const std::string&) { return std::optional<std::string>("\"TCPIP:addr=1.2.3.4,port=1\""); });
  EXPECT_EQ(page.gpsSettings, "\"TCPIP:addr=1.2.3.4,port=1\"");
  AdditionalDevices generatorOnly;
  generatorOnly.gps = true;
  EXPECT_FALSE(generatorOnly.anyExternalDeviceTicked());
}

TEST_F(Devices, TheGpsGeneratorSettingsOfTheSession) {
  vs boxes;
  auto box = [&](const std::string& text) { boxes.push_back(text); };
  std::string generator = "unset", testSet = "unset";
  int port = -1;
  // The dist file's default device is the external device.
  EXPECT_FALSE(ReadGpsSimulatorSettings(generator, testSet, port, box));
  DeviceSettings settings;
  settings.SetSlot(1, "T610", "USB/RS232", "\"USB/RS232:COM=3,baud=9600,handshake=None,time=1000\"");
  settings.SelectSlot(1, "T610", "USB/RS232");
  EXPECT_FALSE(ReadGpsSimulatorSettings(generator, testSet, port, box));
  settings.SetSlot(1, "T610", "TCP", "\"TCPIP:addr=192.168.0.20,port=49200\"");
  EXPECT_FALSE(ReadGpsSimulatorSettings(generator, testSet, port, box));
  settings.SelectSlot(1, "T620", "TCP");
  EXPECT_FALSE(ReadGpsSimulatorSettings(generator, testSet, port, box));
  EXPECT_EQ(boxes, (vs{"No connection to T610 selected!", "Transport of T610 isn't TCPIP!",
                       "No settings in Additional Device for Vexor available!", "No connection to T610 selected!"}));
  EXPECT_EQ(generator + testSet + std::to_string(port), "unsetunset-1");

  settings.SelectSlot(1, "T610", "TCP");
  settings.Set("Vexor_1000_Settings", "\"TCPIP:addr=192.168.0.30,port=5025\"");
  ASSERT_TRUE(ReadGpsSimulatorSettings(generator, testSet, port, box));
  EXPECT_EQ(generator, "192.168.0.30");
  EXPECT_EQ(testSet, "192.168.0.20");
  EXPECT_EQ(port, 5025);
  settings.Set("Vexor_1000_Settings", "\"TCPIP:addr=192.168.0.30\"");
  EXPECT_THROW(ReadGpsSimulatorSettings(generator, testSet, port, box), std::out_of_range);
}

}  // namespace
