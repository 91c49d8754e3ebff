// WIFI_TEST as a technician runs it: the access point set up by the step, the WiFi adapter on a
// pseudo-terminal answering from its table, the operator's boxes from a script; and the health
// test with the health-check kit against the simulated access point and a fake network.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "AccessPoint.h"
#include "BasicException.h"
#include "PingSeries.h"
#include "RunConfigFields.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "WifiHealthTest.h"
#include "WifiRouterTest.h"
#include "WifiSteps.h"
#include "accesspointsim.h"
#include "engine_fixture.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "platform/net/echo.h"
#include "platform/waits/onewait.h"
#include "tests/support/logcapture.h"
#include "tests/support/windowthread.h"
#include "wifi_test_support.h"

namespace enginetest {
namespace wifiadaptertest {

using vs = std::vector<std::string>;
using Row = std::array<std::string, 6>;

constexpr const char* kLogin = "Tk8xcUw3ZXpQbWR4S2Ywc1lBdWpHcnZoTg==";
constexpr const char* kNetworkModel = "TP-LINK Wireless Lite N Access Point WA701N";
constexpr int kAdapterCom = 47;
constexpr const char* kGuidance = "5. Connect to the follwing network:";
constexpr const char* kRetest = "To retest the device";

// The phone on the WiFi network: answers a number of echo requests by a pattern and has a MAC
// address in the neighbour table after a number of look-ups.
struct FakeNetwork : NetworkProbe {
  std::map<std::string, uint32_t> hosts{{"192.168.0.10", 0x0A00A8C0u}, {"192.168.0.15", 0x0F00A8C0u}};
  std::string replies = "1";  // per echo request, repeated: '1' answered, '0' not
  int arpFoundAfter = 0;      // look-ups that find nothing before the address is there (-1 never)
  int echoes = 0, lookups = 0, slicesWaited = 0;
  bool resolve(const std::string& host, uint32_t* address) override {
    auto it = hosts.find(host);
    if (it == hosts.end()) return false;
    *address = it->second;
    return true;
  }
  // An unanswered request waits out its time-out slice by slice, as the platform's does.
  platform::net::EchoStatus echo(uint32_t, int timeoutMs, platform::waits::Wait& wait) override {
    EXPECT_EQ(timeoutMs, 5000);
    char c = replies[static_cast<size_t>(echoes++) % replies.size()];
    if (c == '1') return platform::net::EchoStatus::Reply;
    for (int waited = 0; waited < timeoutMs; waited += runhooks::ReplyWait::kSliceMs) {
      ++slicesWaited;
      if (wait.pumpAndCheck()) break;
    }
    return platform::net::EchoStatus::NoReply;
  }
  bool arp(uint32_t, unsigned char mac[6]) override {
    if (lookups++ < arpFoundAfter || arpFoundAfter < 0) return false;
    const unsigned char found[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::copy(found, found + 6, mac);
    return true;
  }
};

class WifiStation : public EngineTest {
 protected:
  WifiStation() {
    attachProduct();
    runhooks::setSleeper(&Sleeps::sleep);
    Sleeps::list.clear();
    setAccessPointProgressWindow(&window);
    setNetworkProbe(&network);
    platform::setWaitScale(0.2);
    runconfig::wifiConnectivityTestEnabled(common) = 1;
    rundatanames::runStartClock(common) = static_cast<int>(TestClock::now - 7000);
    common.Imei = "xxxxxxxxxxxxxxx";
    common.wifiCounts[0] = 1;
    common.wifiCounts[1] = 10;
    common.Li_Wifi_TxPer_L = common.Li_Wifi_RxPer_L = 0;
    common.Li_Wifi_TxPer_H = common.Li_Wifi_RxPer_H = 20;
    startAdapter(sim::WifiAdapterTable());
    writeSettings("1", "0");
  }
  ~WifiStation() override {
    platform::serial::setComDevice(kAdapterCom, "");
    platform::setWaitScale(1.0);
    setAccessPointProgressWindow(nullptr);
    setNetworkProbe(nullptr);
  }
  void startAdapter(const sim::WifiAdapterTable& table) {
    adapter = std::make_unique<sim::LineDevice>(sim::wifiAdapter(table));
    platform::serial::setComDevice(kAdapterCom, adapter->path());
  }
  void writeSettings(const std::string& adapterActive, const std::string& kitActive) {
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
              "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>"
              "<DC743_WiFi_activ>" +
                  adapterActive + "</DC743_WiFi_activ><DC743_WiFi_Settings>" + std::to_string(kAdapterCom) +
                  "</DC743_WiFi_Settings><DC743_WiFi_Name>WiFi Test</DC743_WiFi_Name><DC745_WiFi_activ>" + kitActive +
                  "</DC745_WiFi_activ><AccessPoint_Address>127.0.0.1</AccessPoint_Address>" + "<AccessPoint_Port>" +
                  std::to_string(ap.port()) +
                  "</AccessPoint_Port><AccessPoint_Station_SSID>TP-LINK_77AB01</AccessPoint_Station_SSID>"
                  "</Add_Ext_Device></Settings>\n");
  }
  void step(vs fields) { run.dispatchScriptCommand("WIFI_TEST", &fields); }
  AccessPointSettings apSettings() const {
    AccessPointSettings s;
    s.address = "127.0.0.1";
    s.port = ap.port();
    s.stationSsid = "TP-LINK_77AB01";
    return s;
  }
  // The adapter's lines up to (not including) the step's own "WLAN SLEEP" after the test.
  vs adapterTestLines() const {
    vs lines = adapter->lines();
    auto sleep = std::find(lines.begin(), lines.end(), "WLAN SLEEP");
    return vs(lines.begin(), sleep);
  }
  // The summary line without its run time: "WIFI,<mask>,<tail>".
  std::string summary(size_t index = 0) const {
    const std::string& line = run.state.runResults.at(index);
    size_t time = line.find(',');
    size_t mask = line.find(',', time + 1);
    return line.substr(0, time) + line.substr(mask);
  }

  bool logged(const std::string& text) const {
    for (const testsupport::LogRecord& record : log.records())
      if (record.message.find(text) != std::string::npos) return true;
    return false;
  }

  sim::AccessPointSim ap{kNetworkModel, kLogin};
  std::unique_ptr<sim::LineDevice> adapter;
  RecordingProgress window;
  FakeNetwork network;
  testsupport::LogCapture log;
};

const vs kIdentifyAndOpen = {"ver?", "ERR?", "WLAN SSID WiFi\\032Test", "IP DHCP SERVER", "WLAN MODE ADHOC"};
const vs kAttempt = {"RESTART", "PORT 3 SET", "ERR?"};

vs joined(std::initializer_list<vs> parts) {
  vs out;
  for (const vs& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(WifiStation, CompleteTestConnectsMeasuresAndNamesThePhone) {
  op.expectDecision(kGuidance, 1);
  step({});
  EXPECT_EQ(adapterTestLines(),
            joined({kIdentifyAndOpen, kAttempt, {"PING 192.168.0.10", "ARP?", "WLAN?", "PORT 3 CLR"}}));
  EXPECT_EQ(adapter->lines().back(), "ERR?");  // the step sends the adapter to sleep afterwards
  EXPECT_NE(op.shown.at(0).text.find("\nWiFi Test\n\n6. When the device"), std::string::npos) << op.shown[0].text;
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi connect", "", "", "00:11:22:33:44:55", "", "PASS"},
                                            {"WiFi TX PER(100)", "0.0", "20.0", "10.0", "%", "PASS"},
                                            {"WiFi RX PER(100)", "0.0", "20.0", "5.0", "%", "PASS"}}));
  ASSERT_EQ(run.state.runResults.size(), 1u);
  EXPECT_EQ(run.state.runResults[0].substr(0, 9), "WIFI,7.0,");
  EXPECT_EQ(summary(), "WIFI,7,00:11:22:33:44:55,100,10,100,5");
  EXPECT_EQ(rundatanames::failCount(common), 0);
  EXPECT_EQ(rundatanames::failureCodes(common), "");
  // No phone was identified before: the MAC address without its colons becomes its identity.
  EXPECT_EQ(common.ESN, "001122334455");
  EXPECT_EQ(common.Imei, "001122334455");
  EXPECT_EQ(run.state.phoneSerialNumber, "001122334455");
  EXPECT_FALSE(run.commandChannel().isOpen());
  // The answers are logged as they were cleaned.
  EXPECT_TRUE(logged("|COM>>| ARP TABLE,192.168.0.10 - 00:11:22:33:44:55,OK,"));
}

TEST_F(WifiStation, FailedPacketErrorRateCountsTheLimitAndTheTestOnce) {
  common.Li_Wifi_TxPer_H = common.Li_Wifi_RxPer_H = 4;
  op.expectDecision(kGuidance, 1);
  step({"6"});
  EXPECT_EQ(display.rowItems(), (vs{"WiFi TX PER(100)|FAIL", "WiFi RX PER(100)|FAIL"}));
  // One per FAIL row from the limit check, one for the failed test.
  EXPECT_EQ(rundatanames::failCount(common), 3);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
}

TEST_F(WifiStation, CancelRecordsTheFailAndTheDashes) {
  op.expectDecision(kGuidance, 2);
  step({});
  EXPECT_EQ(adapterTestLines(), joined({kIdentifyAndOpen, kAttempt, {"PORT 3 CLR"}}));
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "", "", "FAIL"}}));
  EXPECT_EQ(summary(), "WIFI,7,------------");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_EQ(common.ESN, "WiFi_Fail");
  EXPECT_FALSE(run.commandChannel().isOpen());
}

TEST_F(WifiStation, RetestRepeatsTheAttemptUntilTheOperatorGivesUp) {
  sim::WifiAdapterTable table;
  table.answeringAddress = "192.168.0.99";
  startAdapter(table);
  op.expectDecision(kGuidance, 1).expectDecision(kRetest, 1).expectDecision(kGuidance, 1).expectDecision(kRetest, 2);
  step({"", "EXTENDED", "2", "1"});
  const vs pings = {"PING 192.168.0.10", "PING 192.168.0.11", "PING 192.168.0.12"};
  EXPECT_EQ(adapterTestLines(),
            joined({{"ver?", "ERR?", "WLAN SSID WiFi\\032Test", "IP DHCP SERVER", "WLAN MODE INFRA"},
                    kAttempt,
                    pings,
                    kAttempt,
                    pings,
                    {"PORT 3 CLR"}}));
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi connect", "", "", "ff:ff:ff:ff:ff:ff", "", "FAIL"}}));
  EXPECT_EQ(summary(), "WIFI,7,ff:ff:ff:ff:ff:ff");
  EXPECT_EQ(rundatanames::failCount(common), 1);
}

TEST_F(WifiStation, NoDeviceBehindTheAddressEndsAfterTheArpAnswer) {
  sim::WifiAdapterTable table;
  table.arpAnswer = "192.168.0.10 - ff:ff:ff:ff:ff:ff\r\nOK";
  startAdapter(table);
  op.expectDecision(kGuidance, 1);
  step({"1"});
  EXPECT_EQ(adapterTestLines(), joined({kIdentifyAndOpen, kAttempt, {"PING 192.168.0.10", "ARP?", "PORT 3 CLR"}}));
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi connect", "", "", "ff:ff:ff:ff:ff:ff", "", "FAIL"}}));
  EXPECT_EQ(summary(), "WIFI,1,ff:ff:ff:ff:ff:ff");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_EQ(common.ESN, "WiFi_Fail");
  EXPECT_FALSE(run.commandChannel().isOpen());
}

TEST_F(WifiStation, MalformedAnswersTakeTheFailurePathAndCloseTheChannel) {
  struct Case {
    const char* name;
    std::string arp, wlan;
    vs lastLines;
  };
  for (const Case& c : std::vector<Case>{
           {"ARP? with one piece", "OK", sim::WifiAdapterTable().wlanAnswer, {"PING 192.168.0.10", "ARP?"}},
           {"WLAN? with 12 fields",
            sim::WifiAdapterTable().arpAnswer,
            "a,b,c,d,e,f,g,h,90,10,95,5",
            {"PING 192.168.0.10", "ARP?", "WLAN?"}},
       }) {
    sim::WifiAdapterTable table;
    table.arpAnswer = c.arp;
    table.wlanAnswer = c.wlan;
    startAdapter(table);
    display.rows.clear();
    run.state.runResults.clear();
    rundatanames::failCount(common) = 0;
    op.expectDecision(kGuidance, 1);
    step({"6"});
    EXPECT_EQ(adapterTestLines(), joined({kIdentifyAndOpen, kAttempt, c.lastLines})) << c.name;
    EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "malformed answer", "", "FAIL"}})) << c.name;
    EXPECT_EQ(summary(), "WIFI,6,malformed_answer") << c.name;
    EXPECT_EQ(rundatanames::failCount(common), 1) << c.name;
    EXPECT_FALSE(run.commandChannel().isOpen()) << c.name;
  }
}

TEST_F(WifiStation, SilentAdapterIsNotResponding) {
  sim::WifiAdapterTable table;
  table.silentFrom = 0;
  startAdapter(table);
  platform::setWaitScale(0.01);  // ten unanswered reads of 5 ms
  // The step's own "WLAN SLEEP" after the test finds the adapter silent as well and ends the step
  // with the channel's error, which the run loop takes.
  int stepError = 0;
  try {
    step({});
  } catch (TransportException* e) {
    stepError = e->code;
    delete e;
  }
  EXPECT_EQ(stepError, 10076);
  EXPECT_EQ(adapterTestLines(), vs{"ver?"});
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "not responding", "", "FAIL"}}));
  EXPECT_EQ(summary(), "WIFI,7,not_responding");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_NE(std::find(display.calls.begin(), display.calls.end(), "info|WiFi module is not responding !"),
            display.calls.end());
  EXPECT_EQ(std::count(Sleeps::list.begin(), Sleeps::list.end(), 3000), 1);
  EXPECT_FALSE(run.commandChannel().isOpen());
}

TEST_F(WifiStation, NoHardwareDefinedFailsWithoutTouchingTheAdapter) {
  writeSettings("0", "0");
  op.expectMessage("No WiFi hardware defined!");
  step({});
  EXPECT_EQ(op.icons, std::vector<RunOperator::Icon>{RunOperator::Icon::Stop});
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "no hardware", "", "FAIL"}}));
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_TRUE(adapter->lines().empty());
}

TEST_F(WifiStation, AStoppedRunClosesWithoutAVerdict) {
  sim::WifiAdapterTable table;
  table.answeringAddress = "192.168.0.99";
  startAdapter(table);
  ScriptedOperator::Expectation retest{"decision", kRetest, 1};
  retest.action = [this] { rundatanames::stopFlag(common) = true; };
  op.expectDecision(kGuidance, 1).expect(retest);
  step({});
  EXPECT_EQ(adapterTestLines(),
            joined({kIdentifyAndOpen, kAttempt, {"PING 192.168.0.10", "PING 192.168.0.10", "PORT 3 CLR"}}));
  EXPECT_TRUE(display.rows.empty());
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_EQ(rundatanames::failCount(common), 0);
}

TEST_F(WifiStation, AWholeScriptRunEnablesTheTestFromTheConfiguration) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "C743 WiFi Connectivity Test=Enabled"});
  op.expectDecision(kGuidance, 1);
  runScript({"WIFI_TEST,3"});
  EXPECT_EQ(display.rowItems(),
            (vs{"Script: SCRIPT.RBT|", "WiFi connect|PASS", "WiFi TX PER(100)|PASS", "Test finished|"}));
  vs summaries;
  for (const std::string& line : run.state.runResults)
    if (line.rfind("WIFI,", 0) == 0) summaries.push_back(line.substr(line.find(",3,")));
  EXPECT_EQ(summaries, vs{",3,00:11:22:33:44:55,100,10,100,5"});
}

// ---- The WiFi router test ----

constexpr const char* kRouterQuestion = "Please make sure the WiFi router is active";

class WifiRouter : public WifiStation {
 protected:
  WifiRouter() {
    common.Li_Wifi_Pow_L = -30;
    common.Li_Wifi_Pow_H = 0;
  }
  void routerStep(vs fields) { run.dispatchScriptCommand("WIFI_ROUTER_TEST", &fields); }
};

TEST_F(WifiRouter, SelectionsScansAndEncryption) {
  const std::string kOpen = "<SCAN>\r\n00:1D:7E:AA:BB:01 -61 6 0 WiFi Test Router";
  const std::string kOther = "<SCAN>\r\n00:1D:7E:AA:BB:02 -70 1 0 Other Net";
  const vs kConnect = {"WLAN SSID WiFi\\032Test\\032Router",
                       "WLAN MODE INFRA",
                       "IP DHCP CLIENT",
                       "RESTART",
                       "PORT 3 SET",
                       "IP?",
                       "PING 255.255.255.255",
                       "WLAN?"};
  const std::vector<Row> kNetworkRows = {{"WiFi Router Connect", "", "", "00:1D:7E:AA:BB:01", "", "PASS"},
                                         {"RSCP", "", "", "-61", "", ""},
                                         {"WiFi Test Router", "", "", "", "", ""},
                                         {"Encryption Type", "", "", "NONE", "", ""}};
  struct Case {
    const char* name;
    vs fields;
    vs scans;
    vs lines;  // after "ver?", "PORT 3 SET"
    std::vector<Row> rows;
    std::string raw;  // after the run time
    int failCount;
  };
  std::vector<Row> all = kNetworkRows;
  all.push_back({"TX Power", "-30.0", "0.0", "-15", "dBm", "PASS"});
  all.push_back({"TX PER(100)", "0.0", "20.0", "10.0", "%", "PASS"});
  all.push_back({"RX PER(100)", "0.0", "20.0", "5.0", "%", "PASS"});
  std::vector<Row> encrypted = kNetworkRows;
  encrypted[3][3] = "WPA2";
  for (const Case& c : std::vector<Case>{
           {"no field: all seven lines",
            {},
            {kOpen},
            joined({{"SCAN ANY"}, kConnect, {"PORT 3 CLR"}}),
            all,
            "127,00:1D:7E:AA:BB:01,-61,WiFi Test Router,NONE,-15,100,10,100,5",
            0},
           {"120 reports without connecting",
            {"120"},
            {kOpen},
            {"SCAN ANY", "PORT 3 CLR"},
            kNetworkRows,
            "120,00:1D:7E:AA:BB:01,-61,WiFi Test Router,NONE,",
            0},
           {"found by the second scan",
            {"8"},
            {kOther, kOpen},
            {"SCAN ANY", "SCAN ANY", "PORT 3 CLR"},
            {kNetworkRows[0]},
            "8,00:1D:7E:AA:BB:01,-61,WiFi Test Router,NONE,",
            0},
           {"not found",
            {"x"},
            {kOther},
            {"SCAN ANY", "SCAN ANY", "PORT 3 CLR"},
            {{"WiFi Router Connect", "", "", "", "", "FAIL"}},
            "127,------------",
            1},
           {"encrypted network ends without a failure",
            {},
            {"<SCAN>\r\n00:1D:7E:AA:BB:01 -61 6 3 WiFi Test Router"},
            {"SCAN ANY", "PORT 3 CLR"},
            encrypted,
            "127,00:1D:7E:AA:BB:01,-61,WiFi Test Router,WPA2,",
            0},
       }) {
    sim::WifiAdapterTable table;
    table.scanAnswers = c.scans;
    startAdapter(table);
    display.rows.clear();
    run.state.runResults.clear();
    rundatanames::failCount(common) = 0;
    rundatanames::failureCodes(common).clear();
    op.expectDecision(kRouterQuestion, 1);
    routerStep(c.fields);
    EXPECT_EQ(adapter->lines(), joined({{"ver?", "PORT 3 SET"}, c.lines})) << c.name;
    EXPECT_EQ(display.rows, c.rows) << c.name;
    ASSERT_EQ(run.state.runResults.size(), 1u) << c.name;
    const std::string& raw = run.state.runResults[0];
    EXPECT_EQ(raw.substr(0, 12), "WIFI_ROUTER,") << c.name;
    EXPECT_EQ(raw.substr(raw.find(',', 12) + 1), c.raw) << c.name;
    EXPECT_EQ(rundatanames::failCount(common), c.failCount) << c.name;
    EXPECT_EQ(rundatanames::failureCodes(common), c.failCount ? "0-1," : "") << c.name;
    EXPECT_FALSE(run.commandChannel().isOpen()) << c.name;
  }
  // The access point was switched out of its test set-up once per run, without reading answers.
  vs requests = ap.waitForRequests(5);
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0], WirelessModeRequest(apSettings(), false));
  // The BSSID named the phone that had no identity.
  EXPECT_EQ(common.ESN, "001D7EAABB01");
}

TEST_F(WifiRouter, DeclinedAndMalformed) {
  op.expectDecision(kRouterQuestion, 2);
  routerStep({});
  EXPECT_EQ(adapter->lines(), (vs{"ver?", "PORT 3 SET", "PORT 3 CLR"}));
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi Router Connect", "", "", "", "", "FAIL"}}));
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(common.ESN, "WiFi_Fail");

  sim::WifiAdapterTable table;
  table.wlanAnswer = "a,b,c,d,e,f,g,h,90,10,95,5";
  startAdapter(table);
  display.rows.clear();
  run.state.runResults.clear();
  op.expectDecision(kRouterQuestion, 1);
  routerStep({"1"});
  EXPECT_EQ(display.rows.back(), (Row{"WiFi", "", "", "malformed answer", "", "FAIL"}));
  ASSERT_EQ(run.state.runResults.size(), 1u);
  EXPECT_EQ(run.state.runResults[0].substr(run.state.runResults[0].rfind(',')), ",malformed_answer");
  EXPECT_EQ(rundatanames::failCount(common), 2);
  EXPECT_FALSE(run.commandChannel().isOpen());
}

// An encryption code that no integer holds, or a negative one, names no encryption: "unknown",
// which ends the test as an encrypted network does, without connecting the adapter.
TEST_F(WifiRouter, AnEncryptionCodeNoIntegerHoldsIsUnknown) {
  for (const char* code : {"4294967297", "99999999999999999999", "1e400", "-1"}) {
    SCOPED_TRACE(code);
    sim::WifiAdapterTable table;
    table.scanAnswers = {std::string("<SCAN>\r\n00:1D:7E:AA:BB:01 -61 6 ") + code + " WiFi Test Router"};
    startAdapter(table);
    display.rows.clear();
    run.state.runResults.clear();
    op.expectDecision(kRouterQuestion, 1);
    routerStep({});
    EXPECT_EQ(adapter->lines(), (vs{"ver?", "PORT 3 SET", "SCAN ANY", "PORT 3 CLR"}));
    ASSERT_EQ(display.rows.size(), 4u);
    EXPECT_EQ(display.rows[3], (Row{"Encryption Type", "", "", "unknown", "", ""}));
    ASSERT_EQ(run.state.runResults.size(), 1u);
    EXPECT_NE(run.state.runResults[0].find(",WiFi Test Router,unknown,"), std::string::npos) << run.state.runResults[0];
    EXPECT_EQ(rundatanames::failCount(common), 0);
  }
}

// An adapter switch in the device settings that no integer holds defines no WiFi hardware.
TEST_F(WifiRouter, AnAdapterSwitchNoIntegerHoldsDefinesNoHardware) {
  for (const char* active : {"4294967297", "99999999999999999999", "1e400"}) {
    SCOPED_TRACE(active);
    writeSettings(active, "0");
    display.rows.clear();
    op.expectMessage("No WiFi hardware defined!");
    routerStep({});
    EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "no hardware", "", "FAIL"}}));
    EXPECT_TRUE(adapter->lines().empty());
  }
}

// ---- The health test with the health-check kit ----

class WifiHealth : public WifiStation {
 protected:
  WifiHealth() { writeSettings("0", "1"); }
  // The requests of the health test itself, after the step's own set-up (probe, network, reboot).
  vs healthRequests(size_t count) {
    vs all = ap.waitForRequests(3 + count);
    return vs(all.begin() + std::min<size_t>(3, all.size()), all.end());
  }
  std::string networkPage(bool testSetup) { return WirelessNetworkRequest(apSettings(), true, "WiFi Test", testSetup); }
};

TEST_F(WifiHealth, SetsUpTheAccessPointPingsReadsTheMacAndTearsDown) {
  op.expectDecision(kGuidance, 1);
  step({});
  EXPECT_EQ(healthRequests(5), (vs{networkPage(true), DhcpServerRequest(apSettings(), "192.168.0.10"),
                                   RebootRequest(apSettings()), networkPage(false), RebootRequest(apSettings())}));
  EXPECT_NE(healthRequests(5)[1].find("?dhcpserver=1&ip1=192.168.0.10&ip2=192.168.0.10&Lease=120&gateway=127.0.0.1&"
                                      "domain=&dnsserver=0.0.0.0&dnsserver2=0.0.0.0&Save=Save HTTP/1.1\r\n"),
            std::string::npos);
  EXPECT_TRUE(adapter->lines().empty());
  // Two restart waits: the step's (15 s) and the health test's 30 s in 27 positions.
  EXPECT_EQ(std::count(Sleeps::list.begin(), Sleeps::list.end(), 1111), 27);
  EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "pos|26"), 2);
  EXPECT_EQ(network.echoes, 10);
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi Connect (Ping)", "1", "10", "10", "", "PASS"},
                                            {"WiFi MAC ADDRESS", "", "", "00:1A:2B:3C:4D:5E", "", "PASS"}}));
  EXPECT_EQ(run.state.runResults, (vs{"WIFI_HEALTH,1,Wi-Fi Connect (Ping),1,10,10,PASS",
                                      "WIFI_HEALTH,2,WiFi MAC ADDRESS,00:1A:2B:3C:4D:5E,PASS"}));
  EXPECT_EQ(rundatanames::failCount(common), 0);
  EXPECT_EQ(rundatanames::failureCodes(common), "");
}

TEST_F(WifiHealth, FailedPingAndMissingMacAreFailRows) {
  network.replies = "0";
  network.arpFoundAfter = -1;
  op.expectDecision(kGuidance, 1);
  step({"0", "", "5"});
  // Each series ends after three unanswered requests; five series are tried.
  EXPECT_EQ(network.echoes, 15);
  EXPECT_EQ(network.lookups, 5);
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi Connect (Ping)", "1", "10", "0", "", "FAIL"},
                                            {"WiFi MAC ADDRESS", "", "", "--", "", "FAIL"}}));
  EXPECT_EQ(run.state.runResults,
            (vs{"WIFI_HEALTH,1,Wi-Fi Connect (Ping),1,10,0,FAIL", "WIFI_HEALTH,2,WiFi MAC ADDRESS, ,FAIL"}));
  EXPECT_EQ(rundatanames::failCount(common), 2);
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
}

TEST_F(WifiHealth, HealthCheckModeNeedsOneReplyAndLeavesTheLimitsOut) {
  rundatanames::healthTestMode(common) = true;
  common.wifiCounts[0] = 8;
  network.replies = "1100";  // answered 6 of 10, below the stored lower limit
  op.expectDecision(kGuidance, 1);
  step({"2"});
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi Connect (Ping)", "", "", "6", "", "PASS"}}));
  EXPECT_EQ(run.state.runResults, (vs{"WIFI_HEALTH,1,Wi-Fi Connect (Ping),8,10,6,PASS"}));
  EXPECT_EQ(network.lookups, 0);
}

TEST_F(WifiHealth, CancelFailsAndStillTearsDown) {
  op.expectDecision(kGuidance, 2);
  step({});
  EXPECT_EQ(healthRequests(5)[3], networkPage(false));
  EXPECT_EQ(display.rows, (std::vector<Row>{{"WiFi", "", "", "", "", "FAIL"}}));
  ASSERT_EQ(run.state.runResults.size(), 1u);
  EXPECT_EQ(summary(), "WIFI_HEALTH,3,------------");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(network.echoes, 0);
}

TEST_F(WifiHealth, SelectionWithoutEitherPartIsOnlyLogged) {
  step({"4"});
  EXPECT_EQ(ap.waitForRequests(3, 200).size(), 3u);  // the step's own set-up only
  EXPECT_TRUE(display.rows.empty());
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_TRUE(logged("CMenueDlg::WifiHealthTest C745 Invalid command option"));
}

TEST_F(WifiHealth, TearDownWithAClosedPortSendsNoRebootAndGivesMinusOne) {
  ap.refuseConnections();
  EXPECT_EQ(TearDownWifi_C745(), -1);
  EXPECT_TRUE(ap.requests().empty());
  EXPECT_EQ(log.messages("Menue", "INFO"), vs{"Router connect not successful"});
}

// ---- The ping series and the MAC look-up ----

class PingSeries : public EngineTest {
 protected:
  PingSeries() {
    runhooks::setSleeper(&Sleeps::sleep);
    Sleeps::list.clear();
    setNetworkProbe(&network);
  }
  ~PingSeries() override { setNetworkProbe(nullptr); }
  FakeNetwork network;
};

TEST_F(PingSeries, RepliesAndRunsOfFailures) {
  struct Case {
    const char* replies;
    int result, counted, echoes;
  };
  for (const Case& c : std::vector<Case>{{"1", 0, 10, 10},      // all answered
                                         {"01", 0, 5, 10},      // every second missed
                                         {"1000", -1, 1, 4},    // three in a row end the series
                                         {"000", -1, 0, 3}}) {  // also the first three
    network.replies = c.replies;
    network.echoes = 0;
    int replies = -5;
    EXPECT_EQ(ping_UE(run, 10, "192.168.0.10", replies), c.result) << c.replies;
    EXPECT_EQ(replies, c.counted) << c.replies;
    EXPECT_EQ(network.echoes, c.echoes) << c.replies;
  }
  int replies = -5;
  network.echoes = 0;
  EXPECT_EQ(ping_UE(run, 10, "no.such.host", replies), -1);
  EXPECT_EQ(replies, 0);
  EXPECT_EQ(network.echoes, 0);
}

TEST_F(PingSeries, MacLookUpLeavesTheBufferAloneWhenNothingIsFound) {
  unsigned char mac[6] = {1, 2, 3, 4, 5, 6};
  network.arpFoundAfter = -1;
  EXPECT_FALSE(get_mac_from_IP(mac, "192.168.0.10"));
  EXPECT_EQ(mac[0], 1);
  network.arpFoundAfter = 0;
  EXPECT_FALSE(get_mac_from_IP(mac, "192.168.0.1234"));
  EXPECT_TRUE(get_mac_from_IP(mac, "192.168.0.10"));
  EXPECT_EQ(mac[0], 0x00);
  EXPECT_EQ(mac[5], 0x5E);
}

// Makes the calling thread's network a namespace of its own with its loopback up: nothing this
// thread sends reaches another network. Needs the right to make one (root, as CI runs); why not,
// else.
std::string enterNetworkOfItsOwn() {
  if (::unshare(CLONE_NEWNET) != 0) return std::string("no network namespace of its own: ") + std::strerror(errno);
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &loopback) == 0);
  if (s >= 0) ::close(s);
  return up ? "" : "the loopback of the namespace does not come up";
}
// Whether the calling thread's namespace answers echoes (the thread opens the setting of its own).
bool answerEchoes(bool answers) {
  std::ofstream setting("/proc/sys/net/ipv4/icmp_echo_ignore_all");
  setting << (answers ? "0" : "1");
  setting.close();
  return static_cast<bool>(setting);
}

// The ping series' real echo, to a loopback that answers none, on the window's thread: a Stop 200
// ms into its 5000 ms wait ends the series at once, the window pumped throughout. The same echo
// answered first shows the wait is the system's echo and not a stand-in.
TEST_F(PingSeries, AStopEndsTheRealEchoThatNoHostAnswers) {
  setNetworkProbe(nullptr);
  std::string skipped;
  // The thread of its own enters a network namespace; the test's thread waits for it through the
  // one wait.
  windowthread::runOffTheWindowsThread([&] {
    skipped = enterNetworkOfItsOwn();
    if (!skipped.empty()) return;
    const platform::net::EchoStatus answered = platform::net::sendEcho(0x0100007Fu, 2000);
    if (answered == platform::net::EchoStatus::NoSocket) {
      skipped = "no ICMP socket is allowed here";
      return;
    }
    EXPECT_EQ(answered, platform::net::EchoStatus::Reply);
    ASSERT_TRUE(answerEchoes(false));
    EXPECT_EQ(platform::net::sendEcho(0x0100007Fu, 300), platform::net::EchoStatus::NoReply);

    const auto start = std::chrono::steady_clock::now();
    std::atomic<int64_t> stoppedAtUs{0};
    windowthread::Scope scope([&] {
      if (!windowthread::stopped && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(200)) {
        windowthread::stopped = true;
        stoppedAtUs = platform::waits::steadyUs();
      }
    });
    int replies = -5;
    EXPECT_EQ(ping_UE(run, 10, "127.0.0.1", replies), -1);
    EXPECT_EQ(replies, 0);
    ASSERT_NE(stoppedAtUs.load(), 0) << "the series ended before the Stop";
    EXPECT_LT(platform::waits::steadyUs() - stoppedAtUs.load(), 1000 * 1000) << "the echo went on after the Stop";
    EXPECT_LE(windowthread::Scope::longestGapMs(), 300);
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(PlatformEcho, NeighbourTableAndALoopbackEcho) {
  const std::string table =
      "IP address       HW type     Flags       HW address            Mask     Device\n"
      "192.168.0.11     0x1         0x0         00:00:00:00:00:00     *        wlan0\n"
      "192.168.0.10     0x1         0x2         00:1a:2b:3c:4d:5e     *        wlan0\n";
  unsigned char mac[6] = {};
  EXPECT_TRUE(platform::net::findInArpTable(table, 0x0A00A8C0u, mac));
  EXPECT_EQ(mac[1], 0x1A);
  EXPECT_FALSE(platform::net::findInArpTable(table, 0x0B00A8C0u, mac));  // incomplete entry
  EXPECT_FALSE(platform::net::findInArpTable(table, 0x0C00A8C0u, mac));

  platform::net::EchoStatus status = platform::net::sendEcho(0x0100007Fu, 2000);
  if (status == platform::net::EchoStatus::NoSocket) GTEST_SKIP() << "no ICMP socket is allowed here";
  EXPECT_EQ(status, platform::net::EchoStatus::Reply);
}

}  // namespace wifiadaptertest
}  // namespace enginetest
