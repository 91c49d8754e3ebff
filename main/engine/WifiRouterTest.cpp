// The WiFi router test: scan for the router's test network with the station's WiFi adapter, report
// it and, when it is open, connect and measure.
#include "WifiRouterTest.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cstdlib>

#include "AccessPoint.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "WifiAdapterSession.h"
#include "WifiAdapterTest.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"
#include "stringhelpers.h"

namespace wifirouter {

constexpr const char* kProgress = "WiFi router test";
constexpr const char* kNotFound = "------------";

// One network of a "SCAN ANY" answer.
struct ScanEntry {
  std::vector<std::string> words;
  std::string ssid;  // words 4 onward joined with single blanks
};

std::vector<ScanEntry> scanEntries(const std::string& answer) {
  std::vector<std::string> entries;
  Tokenize(answer, ",", entries);
  std::vector<ScanEntry> out;
  for (size_t i = 1; i < entries.size(); ++i) {
    ScanEntry entry;
    Tokenize(entries[i], " ", entry.words);
    for (size_t w = 4; w < entry.words.size(); ++w) entry.ssid += (w > 4 ? " " : "") + entry.words[w];
    out.push_back(std::move(entry));
  }
  return out;
}

std::string encryptionName(const std::string& word) {
  // A code no int holds is none of the known ones.
  switch (platform::wholeNumber<int>(ParseScaledNumber(word, 0)).value_or(-1)) {
    case 0:
      return "NONE";
    case 1:
      return "WEP";
    case 2:
      return "WPA";
    case 3:
      return "WPA2";
    default:
      return "unknown";
  }
}

void perform(WifiAdapterSession& s, int selection, const std::string& port) {
  RunController& run = s.run;
  CommonTechnology& common = s.common;
  s.channel.InitCmd({port, "9600", "NONE", "500"});
  s.progress(20, kProgress);
  s.command("ver?");
  s.channel.EndCmd();

  s.channel.InitCmd({port, "9600", "NONE", "5000"});
  std::string summary;
  if (!s.stopped()) {
    s.command("PORT 3 SET");
    const std::string name = DeviceSettings().Get(devicesettings::kWiFiName);
    int answer = 0;
    if (!s.stopped())
      answer = run.AskDecision(GetSpecialUserEntry("DecisionBoxes", "WiFi Router Test",
                                                   "Please make sure the WiFi router is active *and close the RF "
                                                   "Shield to start the WiFi test.*Continue?"),
                               0);
    if (answer != 1 || s.stopped()) {
      s.command("PORT 3 CLR");
      s.failLine("WiFi Router Connect,,,,,FAIL");
      s.closeChannel();
      run.clinInfo();
      run.ShowStepProgress(0, "");
      s.rawLine(kNotFound);
      return;
    }

    ScanEntry found;
    bool isFound = false;
    for (int attempt = 0; attempt < 2 && !isFound; ++attempt) {
      s.progress(25 + 3 * attempt, kProgress);
      s.channel.SendCmd({"SCAN ANY"});
      for (ScanEntry& entry : scanEntries(ReadCommandAnswer(run))) {
        if (entry.ssid.find(name) == std::string::npos) continue;
        if (entry.words.size() < 4) {
          std::string text;
          for (const std::string& word : entry.words) text += (text.empty() ? "" : " ") + word;
          throw WifiAdapterSession::MalformedAnswer{"SCAN ANY", text};
        }
        found = std::move(entry);
        isFound = true;
        break;
      }
    }
    if (!isFound || s.stopped()) {
      s.command("PORT 3 CLR");
      s.failLine("WiFi Router Connect,,,,,FAIL");
      s.rawLine(kNotFound);
      s.closeChannel();
      run.clinInfo();
      run.ShowStepProgress(0, "");
      return;
    }

    const std::string& bssid = found.words[0];
    summary = bssid + ",";
    if (common.ESN == "WiFi_Fail") {
      std::string identity = bssid;
      identity.erase(std::remove(identity.begin(), identity.end(), ':'), identity.end());
      common.ESN = common.Imei = identity;
      run.SetCurrentImei(identity);
    }
    if (selection & 8) run.SendResultLine("WiFi Router Connect,,," + bssid + ",,PASS");
    const std::string rscp = DoubleToString(ParseScaledNumber(found.words[1], 0));
    summary += rscp + ",";
    if (selection & 16) run.SendResultLine("RSCP,,," + rscp);
    summary += found.ssid + ",";
    // The network's name is the row's item whatever it holds (commas included).
    if (selection & 32) run.SendResultRow({found.ssid, "", "", "", "", ""});
    const std::string encryption = encryptionName(found.words[3]);
    summary += encryption + ",";
    if (selection & 64) run.SendResultLine("Encryption Type,,," + encryption);

    if (!s.stopped() && encryption == "NONE" && (selection & 7) != 0) {
      std::string sent;
      for (char c : found.ssid) sent += c == ' ' ? std::string("\\032") : std::string(1, c);
      s.progress(35, kProgress);
      s.command("WLAN SSID " + sent);
      if (!s.stopped()) {
        s.progress(40, kProgress);
        s.command("WLAN MODE INFRA");
      }
      if (!s.stopped()) {
        s.progress(45, kProgress);
        s.command("IP DHCP CLIENT");
      }
      if (!s.stopped()) {
        s.progress(50, kProgress);
        s.command("RESTART");
        s.command("PORT 3 SET");
      }
      runhooks::pauseMs(2000);
      s.progress(50, kProgress);
      s.command("IP?");
      if (!s.stopped()) {
        s.channel.SendCmd({"PING 255.255.255.255"});
        s.progress(55, kProgress);
        s.channel.ReceiveCmd();
      }
      std::vector<std::string> fields;
      if (!s.stopped()) {
        s.progress(60, "WiFi test");
        s.channel.SendCmd({"WLAN?"});
        std::string wlan = ReadCommandAnswer(run);
        if (!SplitWlanAnswer(wlan, &fields)) throw WifiAdapterSession::MalformedAnswer{"WLAN?", wlan};
      }
      if (!s.stopped()) {
        WlanCounters c = EvaluateWlanFields(fields);
        bool failed = false;
        if (selection & 1) {
          std::string verdict = CheckLimit(c.txPower, common.Li_Wifi_Pow_L, common.Li_Wifi_Pow_H, "<>", &common);
          failed = failed || verdict == "FAIL";
          run.SendResultLine("TX Power," + DoubleToStringPrec(common.Li_Wifi_Pow_L, 2) + "," +
                             DoubleToStringPrec(common.Li_Wifi_Pow_H, 2) + "," + DoubleToString(c.txPower) + ",dBm," +
                             verdict);
        }
        failed = SendPacketErrorLines(run, common, c, "", selection) || failed;
        summary += DoubleToString(c.txPower) + "," + PacketCounterText(c);
        if (failed) s.markFailed();
      }
    }
  }

  s.command("PORT 3 CLR");
  s.rawLine(summary);
  run.clinInfo();
  s.closeChannel();
  run.ShowStepProgress(0, "");
}

}  // namespace wifirouter

void WifiRouterTest(RunController& run, int selection) {
  if (run.currentCommon == nullptr) return;
  CommonTechnology& common = *run.currentCommon;
  if (selection == 0) selection = 127;
  if (runconfig::wifiConnectivityTestEnabled(common) == 0) return;
  if (common.ESN == "12345678" && common.Imei == "xxxxxxxxxxxxxxx") common.ESN = common.Imei = "WiFi_Fail";

  WifiAdapterSession session(run, common, "WIFI_ROUTER", selection);
  DeviceSettings settings;
  // A switch no int holds switches no adapter on.
  if (platform::wholeNumber<int>(platform::parseDoubleC(settings.Get(devicesettings::kWiFiActive))).value_or(0) == 0) {
    run.op.messageBox("No WiFi hardware defined!", RunOperator::Icon::Stop);
    session.failLine("WiFi,,,no hardware,,FAIL");
    return;
  }

  run.ShowStepProgress(10, wifirouter::kProgress);
  run.printInfo(GetSpecialUserEntry("InformationBoxes", "WiFi router test", "WiFi router test is running ..."));
  LOG4CXX_INFO(menueLogger(), "WIFI_ROUTER_STOP");
  std::string refused;
  std::optional<AccessPointSettings> accessPoint = LoadAccessPointSettings(DeviceSettingsPath(), &refused);
  if (!accessPoint) {
    LOG4CXX_INFO(menueLogger(), "Access point setting refused: " << refused);
  } else if (AccessPointControl(*accessPoint).SendRouterRequest(WirelessModeRequest(*accessPoint, false)) ==
             RouterRequestOutcome::SocketFailed) {
    run.op.messageBox("Socket could not be created!", RunOperator::Icon::Stop);
    session.failLine("WiFi,,,,,FAIL");
    return;
  }
  const std::string port = settings.Get(devicesettings::kWiFiSettings);
  session.guarded([&] { wifirouter::perform(session, selection, port); });
}
