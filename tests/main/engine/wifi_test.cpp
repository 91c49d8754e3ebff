// The WiFi connectivity step and the access point control against the simulated access point:
// the requests byte for byte, the models, the faults, and the step around the WiFi adapter test.
#include <gtest/gtest.h>

#include <algorithm>

#include "AccessPoint.h"
#include "RunHooks.h"
#include "WifiSteps.h"
#include "accesspointsim.h"
#include "engine_fixture.h"
#include "platform/waits/waits.h"
#include "tests/support/logcapture.h"
#include "wifi_test_support.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;
using Fault = sim::AccessPointSim::Fault;

constexpr const char* kLogin = "Tk8xcUw3ZXpQbWR4S2Ywc1lBdWpHcnZoTg==";
constexpr const char* kModeModel = "TP-LINK Wireless AP WA501G";
constexpr const char* kNetworkModel = "TP-LINK Wireless Lite N Access Point WA701N";
constexpr const char* kExtendedModel = "TP-LINK Wireless N Access Point WA701ND";

const std::string kHeaders =
    "Host: 10.1.2.3\r\n"
    "User-Agent: Talvir\r\n"
    "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
    "Connection: Close\r\n";
const std::string kAuthorization = std::string("Authorization: Basic ") + kLogin + "\r\n\r\n";
const std::string kBridge =
    "apBroadcast=2&staSsid=TP-LINK_77AB01&staBssid=&rptBssid=&urptBssid=&pptBssid=&mptBssid1=&mptBssid2=&mptBssid3=&"
    "mptBssid4=&mptBssid5=&mptBssid6=";
const std::string kNetworkQuery = "?operMode=0&ssid1=WiFi_Test_01&region=32&channel=5&mode=2&chanWidth=1&rate=7&";
const std::string kNetworkTail =
    "broadcast=2&brlssid=&brlbssid=&keytype=1&wepindex=1&authtype=1&keytext=&Save=Save HTTP/1.1\r\n";
const std::string kNetworkReferer = "Referer: http://10.1.2.3/userRpm/WlanNetworkRpm.htm\r\n";

std::string modeRequest(const char* apMode) {
  std::string first = kBridge;
  first.insert(first.find("&staSsid"), "&staType=0");
  return std::string("GET /userRpm/WlanModeRpm.htm?apMode=") + apMode + "&" + first + "&" + kBridge +
         "&Save=Save HTTP/1.1\r\n" + kHeaders + kAuthorization;
}
std::string networkRequest(const char* page, bool test) {
  return std::string("GET /userRpm/") + page + kNetworkQuery + (test ? "ap=1&" : "") + kNetworkTail + kHeaders +
         kNetworkReferer + kAuthorization;
}
const std::string kReboot = "GET /userRpm/SysRebootRpm.htm?Reboot=Reboot HTTP/1.1\r\n" + kHeaders +
                            "Referer: http://10.1.2.3/userRpm/SysRebootRpm.htm\r\n" + kAuthorization;

AccessPointSettings labSettings() {
  AccessPointSettings s;
  s.address = "10.1.2.3";
  s.stationSsid = "TP-LINK_77AB01";
  return s;
}

TEST(AccessPointRequests, TheStepsRequestsByteForByte) {
  EXPECT_EQ(WifiStepRequests(labSettings(), true), (vs{modeRequest("1"), networkRequest("WlanNetworkRpm.htm", true),
                                                       kReboot, networkRequest("WlanNetworkExRpm.htm", true)}));
  EXPECT_EQ(WifiStepRequests(labSettings(), false), (vs{modeRequest("0"), networkRequest("WlanNetworkRpm.htm", false),
                                                        kReboot, networkRequest("WlanNetworkExRpm.htm", false)}));
  EXPECT_EQ(AccessPointProbeRequest(labSettings()),
            "GET / HTTP/1.1\r\nHost: 10.1.2.3\r\nUser-Agent: Talvir\r\n"
            "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\nConnection: close\r\n"
            "Referer: http://10.1.2.3/userRpm/SysRebootRpm.htm\r\n\r\n");
}

TEST(AccessPointRequests, SettingValuesArePercentEncodedIntoOneField) {
  AccessPointSettings s = labSettings();
  s.stationSsid = "Lab AP&x=1/é~";
  std::string request = WirelessModeRequest(s, true);
  EXPECT_NE(request.find("&staSsid=Lab%20AP%26x%3D1%2F%C3%A9~&staBssid="), std::string::npos) << request;
  EXPECT_NE(WirelessNetworkRequest(s, true, "Net #2", false).find("&ssid1=Net%20%232&region="), std::string::npos);
}

class AccessPointSettingsFile : public ::testing::Test {
 protected:
  std::optional<AccessPointSettings> load(const std::string& elements, std::string* refused = nullptr) {
    std::string path = dir.write("Config/Settings.xml", "<?xml version=\"1.0\"?>\n<Settings><Add_Ext_Device>" +
                                                            elements + "</Add_Ext_Device></Settings>\n")
                           .string();
    return LoadAccessPointSettings(path, refused);
  }
  testsupport::TempDir dir;
};

TEST_F(AccessPointSettingsFile, MissingElementsKeepTheDefaults) {
  std::optional<AccessPointSettings> s = load("<AccessPoint_Address></AccessPoint_Address>");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->port, 80);
  EXPECT_EQ(s->credential, kLogin);
  EXPECT_EQ(s->stationSsid.substr(0, 8), "TP-LINK_");
  EXPECT_EQ(s->stationSsid.size(), 14u);
  EXPECT_FALSE(s->address.empty());

  s = load(
      "<AccessPoint_Address>10.0.0.9</AccessPoint_Address><AccessPoint_Port>8080</AccessPoint_Port>"
      "<AccessPoint_Login>dXNlcjpwdw==</AccessPoint_Login><AccessPoint_Station_SSID>Uplink_1</AccessPoint_Station_SSID>"
      "<AccessPoint_Phone_Prefix>10.0.0.1</AccessPoint_Phone_Prefix>");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->address, "10.0.0.9");
  EXPECT_EQ(s->port, 8080);
  EXPECT_EQ(s->credential, "dXNlcjpwdw==");
  EXPECT_EQ(s->stationSsid, "Uplink_1");
  EXPECT_EQ(s->phoneAddressPrefix, "10.0.0.1");
}

TEST_F(AccessPointSettingsFile, APrettyPrintedLoginIsTakenWithoutItsLayout) {
  std::optional<AccessPointSettings> s = load(
      "\n    <AccessPoint_Address>10.1.2.3</AccessPoint_Address>\n    <AccessPoint_Login>\n      dXNlcjpwdw==\n"
      "    </AccessPoint_Login>\n  ");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->credential, "dXNlcjpwdw==");
  std::string reboot = RebootRequest(*s);
  EXPECT_EQ(reboot.substr(reboot.find("Authorization:")), "Authorization: Basic dXNlcjpwdw==\r\n\r\n");
}

TEST_F(AccessPointSettingsFile, ValuesThatWouldBreakTheRequestAreRefused) {
  struct Case {
    std::string elements;
    std::string refused;
  };
  for (const Case& c : std::vector<Case>{
           {"<AccessPoint_Address>10.0.0.9&#13;&#10;X-Extra: 1</AccessPoint_Address>", "AccessPoint_Address"},
           {"<AccessPoint_Address>10.0.0.9 evil</AccessPoint_Address>", "AccessPoint_Address"},
           {"<AccessPoint_Station_SSID>My Router</AccessPoint_Station_SSID>", "AccessPoint_Station_SSID"},
           {"<AccessPoint_Station_SSID>Up&#10;link</AccessPoint_Station_SSID>", "AccessPoint_Station_SSID"},
           {"<AccessPoint_Port>80a</AccessPoint_Port>", "AccessPoint_Port"},
           {"<AccessPoint_Port>70000</AccessPoint_Port>", "AccessPoint_Port"},
           {"<AccessPoint_Login> dXNl&#13;&#10;X-Extra: 1 </AccessPoint_Login>", "AccessPoint_Login"},
           {"<AccessPoint_Login>dXNl\ncjpwdw==</AccessPoint_Login>", "AccessPoint_Login"},
       }) {
    std::string refused;
    EXPECT_FALSE(load(c.elements, &refused)) << c.elements;
    EXPECT_EQ(refused, c.refused) << c.elements;
  }
}

class AccessPointControlTest : public ::testing::Test {
 protected:
  AccessPointControlTest() {
    Sleeps::list.clear();
    runhooks::setSleeper(&Sleeps::sleep);
    setAccessPointProgressWindow(&progress);
    platform::setWaitScale(0.2);  // answers are waited for 1 s
  }
  ~AccessPointControlTest() override {
    runhooks::setSleeper(nullptr);
    setAccessPointProgressWindow(nullptr);
    platform::setWaitScale(1.0);
  }
  AccessPointSettings settingsFor(const sim::AccessPointSim& ap) {
    AccessPointSettings s = labSettings();
    s.address = "127.0.0.1";
    s.port = ap.port();
    return s;
  }
  // ConfigureAccessPoint with the step's test requests.
  int configure(const sim::AccessPointSim& ap, int waitMs) {
    AccessPointSettings s = settingsFor(ap);
    vs r = WifiStepRequests(s, true);
    return AccessPointControl(s).ConfigureAccessPoint(r[0], r[1], r[2], r[3], waitMs);
  }
  std::string probe(const sim::AccessPointSim& ap) { return AccessPointProbeRequest(settingsFor(ap)); }
  vs requestsFor(const sim::AccessPointSim& ap, const std::vector<int>& which) {
    vs r = WifiStepRequests(settingsFor(ap), true);
    vs out{probe(ap)};
    for (int i : which) out.push_back(r[static_cast<size_t>(i)]);
    return out;
  }

  RecordingProgress progress;
  testsupport::LogCapture log;
};

TEST_F(AccessPointControlTest, NetworkPageModelGetsNetworkPageRebootAndTheWaitInTwentySevenSteps) {
  sim::AccessPointSim ap(kNetworkModel, kLogin);
  EXPECT_EQ(configure(ap, 15000), 0);
  EXPECT_EQ(ap.requests(), requestsFor(ap, {1, 2}));
  vs expected{"open|initializing WiFi", "range|0|27"};
  for (int i = 0; i < 27; ++i) expected.push_back("pos|" + std::to_string(i));
  expected.push_back("close");
  EXPECT_EQ(progress.calls, expected);
  EXPECT_EQ(Sleeps::list, std::vector<int>(27, 555));
  EXPECT_EQ(log.messages("Menue", "INFO"),
            (vs{"Router connect successful", "Router connect successful", "Router connect successful"}));
}

TEST_F(AccessPointControlTest, EachModelGetsItsOwnRequests) {
  struct Case {
    const char* realm;
    std::vector<int> requests;
  };
  for (const Case& c : std::vector<Case>{{kModeModel, {0}}, {kNetworkModel, {1, 2}}, {kExtendedModel, {3, 2}}}) {
    sim::AccessPointSim ap(c.realm, kLogin);
    EXPECT_EQ(configure(ap, 0), 0) << c.realm;
    EXPECT_EQ(ap.requests(), requestsFor(ap, c.requests)) << c.realm;
  }
  // A wait of 0 shows no window and does not sleep.
  EXPECT_TRUE(progress.calls.empty());
  EXPECT_TRUE(Sleeps::list.empty());
}

TEST_F(AccessPointControlTest, FailuresGiveMinusOneWithoutHanging) {
  struct Case {
    const char* name;
    const char* realm;
    Fault fault;
    int faultFrom;
    size_t requestsSeen;
    const char* lastLog;
  };
  for (const Case& c : std::vector<Case>{
           {"unknown model", "Some Other Router", Fault::None, 0, 1, "Router not recognized"},
           {"no authentication demand", kNetworkModel, Fault::NoRealm, 0, 1, "Router not recognized"},
           {"silent probe", kNetworkModel, Fault::Silent, 0, 1, "Router did not answer"},
           {"probe kept open", kNetworkModel, Fault::KeepAlive, 0, 1, "Router did not answer"},
           {"silent network page", kNetworkModel, Fault::Silent, 1, 2, "Router did not answer"},
           {"reboot kept open", kNetworkModel, Fault::KeepAlive, 2, 3, "Router did not answer"},
       }) {
    log.clear();
    sim::AccessPointSim ap(c.realm, kLogin);
    ap.setFault(c.fault, c.faultFrom);
    EXPECT_EQ(configure(ap, 15000), -1) << c.name;
    EXPECT_EQ(ap.requests().size(), c.requestsSeen) << c.name;
    vs messages = log.messages("Menue", "INFO");
    ASSERT_FALSE(messages.empty()) << c.name;
    EXPECT_EQ(messages.back(), c.lastLog) << c.name;
  }
  // Nothing restarted, so nothing was waited for.
  EXPECT_TRUE(progress.calls.empty());
  EXPECT_TRUE(Sleeps::list.empty());
}

TEST_F(AccessPointControlTest, UnreachableAccessPointGetsNoRequest) {
  sim::AccessPointSim ap(kNetworkModel, kLogin);
  ap.refuseConnections();
  EXPECT_EQ(configure(ap, 15000), -1);
  EXPECT_TRUE(ap.requests().empty());
  EXPECT_EQ(log.messages("Menue", "INFO"), vs{"Router connect not successful"});
  EXPECT_EQ(log.messages("Menue", "ERROR"),
            vs{"Access point 127.0.0.1:" + std::to_string(ap.port()) + ": connection failed, error 10061"});
}

TEST_F(AccessPointControlTest, AnAddressThatNeverAnswersIsGivenUpAfterTheConnectWait) {
  platform::setWaitScale(0.01);
  sim::UnansweredPort dead;
  AccessPointSettings s = labSettings();
  s.address = "127.0.0.1";
  s.port = dead.port();
  vs r = WifiStepRequests(s, true);
  EXPECT_EQ(AccessPointControl(s).ConfigureAccessPoint(r[0], r[1], r[2], r[3], 15000), -1);
  EXPECT_EQ(log.messages("Menue", "INFO"), vs{"Router connect not successful"});
  EXPECT_EQ(log.messages("Menue", "ERROR"),
            vs{"Access point 127.0.0.1:" + std::to_string(dead.port()) + ": no connection within 30 ms"});
  EXPECT_TRUE(progress.calls.empty());
}

TEST_F(AccessPointControlTest, ARefusedLoginCountsAsFailureAndTheLoginIsNeverLogged) {
  sim::AccessPointSim ap(kExtendedModel, "b3RoZXI6bG9naW4=");
  EXPECT_EQ(configure(ap, 15000), -1);
  EXPECT_EQ(ap.requests(), requestsFor(ap, {3}));  // the reboot is not sent after a refusal
  EXPECT_EQ(log.messages("Menue", "INFO").back(), "Router refused the request: HTTP/1.1 401 N/A");
  for (const testsupport::LogRecord& record : log.records())
    EXPECT_EQ(record.message.find(kLogin), std::string::npos) << record.message;
}

TEST(AccessPointAnswers, StatusAndRealm) {
  struct Case {
    const char* answer;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{"HTTP/1.1 200 OK\r\n\r\n", true},
                                         {"HTTP/1.0 302 Found\r\nLocation: /\r\n\r\n", true},
                                         {"HTTP/1.1 401 N/A\r\n\r\n", false},
                                         {"HTTP/1.1 500 Error\r\n\r\n", false},
                                         {"HTTP/1.1 2\r\n\r\n", false},
                                         {"200 OK\r\n", false},
                                         {"", false}})
    EXPECT_EQ(AccessPointControl::StatusAccepted(c.answer), c.accepted) << c.answer;
  EXPECT_EQ(AccessPointControl::Realm("HTTP/1.1 401 N/A\r\nWWW-Authenticate: Basic realm=\"A B\"\r\n\r\n"), "A B");
  EXPECT_EQ(AccessPointControl::Realm("HTTP/1.1 401 N/A\r\nWWW-Authenticate: Digest realm=\"A B\"\r\n\r\n"), "");
}

}  // namespace
}  // namespace enginetest
