// Whole station runs whose accessories answer at the pace of their 9600-baud lines, about a
// millisecond a byte: the Bluetooth module's inquiry answer and the WiFi adapter's answers last
// longer than one of the window's slices. The run goes on the window's thread (the run controller
// installs the window's pump on the thread that makes it), and every answer is read whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AccessPoint.h"
#include "accesspointsim.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "station_run.h"

namespace enginetest {
namespace {

constexpr int kByteMs = 1;  // 9600 baud

// The last field of the run's raw result of a test ("BLUETOOTH,<time>,<status>").
std::string rawStatus(const vs& results, const std::string& test) {
  for (const std::string& line : results)
    if (line.rfind(test + ",", 0) == 0) return line.substr(line.find(',', test.size() + 1) + 1);
  return "no " + test + " result in " + ::testing::PrintToString(results);
}

// The settings' external devices: an element for each name and value.
std::string externalDevices(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string xml = "  <Add_Ext_Device>\n";
  for (const auto& [name, value] : entries) xml += "    <" + name + ">" + value + "</" + name + ">\n";
  return xml + "  </Add_Ext_Device>\n";
}

// BLUETOOTH_DIRECT without pop-up messages, the module on a serial line. It frames its inquiry
// answer with line ends, as an AT module does: 60 bytes, 60 ms.
class PacedBluetoothRun : public StationRun {
 protected:
  static constexpr int kModuleCom = 48;
  static inline const std::string kAddress = "0012A1B2C3D4";
  static inline const std::string kName = "Phone of the technician at the second bench";

  PacedBluetoothRun() {
    platform::serial::setComDevice(kModuleCom, module.path());
    vs config = basicConfig();
    config.push_back("Bluetooth Test&=Enabled (without pop-up messages)");
    writeConfig(dir, config);
  }
  ~PacedBluetoothRun() override { platform::serial::setComDevice(kModuleCom, ""); }

  // The inquiry's read keeps the product's 5000 ms, which the module's pause before it answers
  // fits in.
  testsupport::WaitScaleScope productWaits{1.0};
  sim::LineDevice module{sim::bluetoothModule({"\r\n" + kAddress + "," + kName}), kByteMs};
};

TEST_F(PacedBluetoothRun, TheInquiryAnswerAByteAMillisecondGivesTheAddressAndTheNameWhole) {
  runScript({"BLUETOOTH_DIRECT," + std::to_string(kModuleCom)});

  EXPECT_EQ(module.lines(), (vs{"AT", "AT+BTINQ?", "AT+BTCANCEL"}));
  EXPECT_EQ(rowsStartingWith("Bluetooth"), vs{"Bluetooth,,," + kName + ",,PASS"});
  EXPECT_EQ(rawStatus(run.state.runResults, "BLUETOOTH"), kAddress + " : " + kName);
  EXPECT_EQ(display.result, "PASS");
}

// WIFI_TEST with the adapter (C743) and the access point present: the adapter's ARP table (51
// bytes) and its WLAN counters (75 bytes) come at 9600 baud.
class PacedWifiRun : public StationRun {
 protected:
  static constexpr int kAdapterCom = 49;

  PacedWifiRun() {
    platform::serial::setComDevice(kAdapterCom, adapter.path());
    writeDeviceSettings(dir, "T610", "TCP",
                        externalDevices({{"DC743_WiFi_activ", "1"},
                                         {"DC743_WiFi_Settings", std::to_string(kAdapterCom)},
                                         {"DC745_WiFi_activ", "0"},
                                         {"AccessPoint_Address", "127.0.0.1"},
                                         {"AccessPoint_Port", std::to_string(ap.port())}}));
    vs config = basicConfig();
    config.push_back("C743 WiFi Connectivity Test&=Enabled");
    writeConfig(dir, config);
    writeLimits({"WiFi TX PER=0,25,%", "WiFi RX PER=0,5,%"});
  }
  ~PacedWifiRun() override { platform::serial::setComDevice(kAdapterCom, ""); }

  static sim::WifiAdapterTable table() {
    sim::WifiAdapterTable t;
    // TX 80 good and 20 bad, RX 96 good and 4 bad.
    t.wlanAnswer = "<WiFi Test Bench No. 2,ADHOC,5,11,54,00:0A:0B:0C:0D:0E,1,0,80,20,96,4,95>";
    return t;
  }

  testsupport::WaitScaleScope accessPointWaits{0.2};  // its answers are waited for 1 s
  sim::AccessPointSim ap{"TP-LINK Wireless Lite N Access Point WA701N", AccessPointSettings().credential};
  sim::LineDevice adapter{sim::wifiAdapter(table()), kByteMs};
};

TEST_F(PacedWifiRun, TheAdaptersAnswersAt9600BaudGiveItsAddressAndCounters) {
  ASSERT_EQ(table().wlanAnswer.size() + 2, 75u);
  op.expectDecision("5. Connect to the follwing network:", 1);
  runScript({"WIFI_TEST"});

  const vs lines = adapter.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(vs(lines.end() - 6, lines.end()),
            (vs{"PING 192.168.0.10", "ARP?", "WLAN?", "PORT 3 CLR", "WLAN SLEEP", "ERR?"}));
  EXPECT_EQ(rowsStartingWith("WiFi"),
            (vs{"WiFi connect,,,00:11:22:33:44:55,,PASS", "WiFi TX PER(100),0.0,25.0,20.0,%,PASS",
                "WiFi RX PER(100),0.0,5.0,4.0,%,PASS"}));
  EXPECT_EQ(rawStatus(run.state.runResults, "WIFI"), "7,00:11:22:33:44:55,100,20,100,4");
  EXPECT_EQ(display.result, "PASS");
}

}  // namespace
}  // namespace enginetest
