// The WiFi adapter test: the adapter on the serial command channel opens the test network, the
// operator connects the device, the adapter pings it, reads its MAC address and packet counters.
#include "WifiAdapterTest.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "AccessPoint.h"
#include "BasicException.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "WifiAdapterSession.h"
#include "WifiHealthTest.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "stringhelpers.h"

namespace wifiadapter {

constexpr const char* kProgress = "WiFi test";
constexpr const char* kNoDevice = "ff:ff:ff:ff:ff:ff";
constexpr const char* kFailedIdentity = "WiFi_Fail";

std::string withoutColons(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
  return text;
}

class AdapterRun : public WifiAdapterSession {
 public:
  AdapterRun(RunController& run, CommonTechnology& common, int mask)
      : WifiAdapterSession(run, common, "WIFI", mask), mask_(mask) {}

  void progress(int percent) { WifiAdapterSession::progress(percent, kProgress); }
  int decision(const std::string& text, const std::string& left, const std::string& right) {
    return run.op.decisionBox(text, false, left, right);
  }
  void perform(const std::string& mode, int furtherAddresses, int firstTries);

 private:
  void evaluate(const std::string& mac, const std::vector<std::string>& counters);
  int mask_;
};

void AdapterRun::evaluate(const std::string& mac, const std::vector<std::string>& counters) {
  WlanCounters c = EvaluateWlanFields(counters);
  if (SendPacketErrorLines(run, common, c, "WiFi ", mask_)) markFailed();
  rawLine(mac + "," + PacketCounterText(c));
}

void AdapterRun::perform(const std::string& mode, int furtherAddresses, int firstTries) {
  DeviceSettings settings;
  const std::string port = settings.Get(devicesettings::kWiFiSettings);
  AccessPointSettings accessPoint =
      LoadAccessPointSettings(DeviceSettingsPath(), nullptr).value_or(AccessPointSettings());

  // Identification: both answers only prove that the adapter answers.
  channel.InitCmd({port, "9600", "NONE", "500"});
  progress(20);
  command("ver?");
  command("ERR?");
  channel.EndCmd();

  channel.InitCmd({port, "9600", "NONE", "8000"});
  const std::string name = settings.Get(devicesettings::kWiFiName);
  if (!stopped()) {
    std::string sent;
    for (char c : name) sent += c == ' ' ? std::string("\\032") : std::string(1, c);
    progress(25);
    command("WLAN SSID " + sent);
  }
  if (!stopped()) {
    progress(30);
    command("IP DHCP SERVER");
  }
  if (!stopped()) {
    progress(35);
    command(AsciiUpper(mode) == "EXTENDED" ? "WLAN MODE INFRA" : "WLAN MODE ADHOC");
  }

  bool retest = true;
  std::string mac;
  std::vector<std::string> counters;
  for (;;) {
    if (!stopped()) {
      progress(40);
      command("RESTART");
      command("PORT 3 SET");
      progress(45);
      command("ERR?");
    }
    if (stopped()) break;
    int answer = decision(WifiGuidanceText(name), "Start Test", "Cancel");
    if (stopped() || answer != 1) {
      command("PORT 3 CLR");
      failLine("WiFi,,,,,FAIL");
      closeChannel();
      run.clinInfo();
      run.ShowStepProgress(0, "");
      rawLine("------------");
      return;
    }

    std::string last;
    for (int attempt = 0; attempt < firstTries; ++attempt) {
      channel.SendCmd({"PING " + accessPoint.phoneAddressPrefix + "0"});
      progress(50 + 2 * attempt);
      last = channel.ReceiveCmd();
      if (last.find("OK") != std::string::npos || stopped()) break;
    }
    if (last.find("OK") == std::string::npos) {
      for (int k = 1; k <= furtherAddresses; ++k) {
        channel.SendCmd({"PING " + accessPoint.phoneAddressPrefix + std::to_string(k)});
        progress(75 + 2 * k);
        last = channel.ReceiveCmd();
        if (last.find("OK") != std::string::npos || stopped()) break;
      }
    }

    if (last.find("OK") != std::string::npos) {
      if (stopped()) break;
      progress(90);
      channel.SendCmd({"ARP?"});
      std::string arp = ReadCommandAnswer(run);
      std::replace(arp.begin(), arp.end(), '-', ',');
      arp.erase(std::remove(arp.begin(), arp.end(), ' '), arp.end());
      std::vector<std::string> pieces;
      Tokenize(arp, ",", pieces);
      if (pieces.size() < 2) throw MalformedAnswer{"ARP?", arp};
      mac = pieces[pieces.size() - 2];
      if (mac == kNoDevice) {
        command("PORT 3 CLR");
        if (mask_ & 1) run.SendResultLine(std::string("WiFi connect,,,") + kNoDevice + ",,FAIL");
        markFailed();
        rawLine(kNoDevice);
        closeChannel();
        run.clinInfo();
        run.ShowStepProgress(0, "");
        return;
      }
      if (mask_ & 1) run.SendResultLine("WiFi connect,,," + mac + ",,PASS");
      if (common.ESN == kFailedIdentity) {
        common.ESN = common.Imei = withoutColons(mac);
        run.SetCurrentImei(common.ESN);
      }
      if (stopped()) break;
      progress(95);
      channel.SendCmd({"WLAN?"});
      std::string wlan = ReadCommandAnswer(run);
      if (!SplitWlanAnswer(wlan, &counters)) throw MalformedAnswer{"WLAN?", wlan};
      break;
    }

    if (stopped()) break;
    std::string retestText = GetSpecialUserEntry(
                                 "DecisionBoxes", "WiFi Test Retest 1",
                                 "The WiFi test failed. To retest the device please follow these steps or press "
                                 "'Cancel':*For phones:*1. Disable WiFi *2. Restart the phone*3. Press 'Retest'*") +
                             "\n" +
                             GetSpecialUserEntry("DecisionBoxes", "WiFi Test Retest 2",
                                                 "For netbooks:*1. Repair the WiFi connection in case of using WinXP "
                                                 "on a netbook*2. Press 'Retest' immediately*");
    if (decision(retestText, "Retest", "Cancel") != 1) {
      retest = false;
      break;
    }
  }

  if (!stopped()) {
    if (!retest) {
      failLine(std::string("WiFi connect,,,") + kNoDevice + ",,FAIL");
      rawLine(kNoDevice);
    } else {
      evaluate(mac, counters);
    }
  }

  command("PORT 3 CLR");
  run.clinInfo();
  closeChannel();
  run.ShowStepProgress(0, "");
}

}  // namespace wifiadapter

std::string WifiGuidanceText(const std::string& networkName) {
  return GetSpecialUserEntry("DecisionBoxes", "WiFi Test Part 1",
                             "1. Please make sure that no active WiFi connection is present.*"
                             "2. Please activate WiFi in the phone/netbook now.*"
                             "3. Scan for WiFi networks, make sure*Ad-Hoc networks are visible.*") +
         GetSpecialUserEntry("DecisionBoxes", "WiFi Test Part 2",
                             "4. In case of a netbook make sure that the firewall is switched off.*"
                             "5. Connect to the follwing network:*") +
         "\n" + networkName + "\n\n" +
         GetSpecialUserEntry("DecisionBoxes", "WiFi Test Part 3",
                             "6. When the device confirms the*connection please press 'Start Test'*");
}

std::string ReadCommandAnswer(RunController& run) {
  CommandChannel& channel = run.commandChannel();
  CommonTechnology* common = run.currentCommon;
  std::string raw =
      channel.ReceiveChunks([common] { return common != nullptr && rundatanames::stopFlag(*common); });
  std::string answer;
  for (char c : raw) {
    if (c == 0x13 || c == 0x11 || c == '\r' || c == '<' || c == '>') continue;
    answer.push_back(c == '\n' ? ',' : c);
  }
  channel.LogAnswer(answer);
  return answer;
}

bool SplitWlanAnswer(const std::string& answer, std::vector<std::string>* fields) {
  fields->clear();
  Tokenize(answer, ",", *fields);
  return fields->size() >= 13;
}

WlanCounters EvaluateWlanFields(const std::vector<std::string>& fields) {
  auto field = [&fields](size_t i) { return ParseScaledNumber(fields.at(i), 0); };
  WlanCounters c;
  c.txPower = field(12) - 110;
  c.txTotal = field(8) + field(9);
  c.txPer = field(9) * (c.txTotal / 100);
  c.rxTotal = field(10) + field(11);
  c.rxPer = field(11) * (c.rxTotal / 100);
  return c;
}

namespace wifiadapter {

std::string packetErrorLine(const std::string& item, double total, double value, double lower, double upper,
                            CommonTechnology& common, bool* failed) {
  std::string verdict = CheckLimit(value, lower, upper, "<>", &common);
  if (verdict == "FAIL") *failed = true;
  return item + "(" + DoubleToString(total) + ")," + DoubleToStringPrec(lower, 2) + "," +
         DoubleToStringPrec(upper, 2) + "," + DoubleToStringPrec(value, 2) + ",%," + verdict;
}

}  // namespace wifiadapter

bool SendPacketErrorLines(RunController& run, CommonTechnology& common, const WlanCounters& c,
                          const std::string& prefix, int selection) {
  bool failed = false;
  if (selection & 2)
    run.SendResultLine(wifiadapter::packetErrorLine(prefix + "TX PER", c.txTotal, c.txPer, common.Li_Wifi_TxPer_L,
                                                    common.Li_Wifi_TxPer_H, common, &failed));
  if (selection & 4)
    run.SendResultLine(wifiadapter::packetErrorLine(prefix + "RX PER", c.rxTotal, c.rxPer, common.Li_Wifi_RxPer_L,
                                                    common.Li_Wifi_RxPer_H, common, &failed));
  return failed;
}

std::string PacketCounterText(const WlanCounters& c) {
  return DoubleToString(c.txTotal) + "," + DoubleToString(c.txPer) + "," + DoubleToString(c.rxTotal) + "," +
         DoubleToString(c.rxPer);
}

void WifiTest(RunController& run, int testMask, const std::string& mode, int furtherAddresses, int firstTries) {
  if (run.currentCommon == nullptr) return;
  CommonTechnology& common = *run.currentCommon;
  if (testMask == 0) testMask = 7;
  if (runconfig::wifiConnectivityTestEnabled(common) == 0) return;
  if (common.ESN == "12345678" && common.Imei == "xxxxxxxxxxxxxxx") common.ESN = common.Imei = wifiadapter::kFailedIdentity;

  wifiadapter::AdapterRun adapter(run, common, testMask);
  DeviceSettings settings;
  int adapterActive = std::atoi(settings.Get(devicesettings::kWiFiActive).c_str());
  int kitActive = std::atoi(settings.Get(devicesettings::kWiFiKitActive).c_str());
  if (adapterActive == 0 && kitActive == 0) {
    run.op.messageBox("No WiFi hardware defined!", RunOperator::Icon::Stop);
    adapter.failLine("WiFi,,,no hardware,,FAIL");
    return;
  }
  if (kitActive == 1) {
    run.ShowStepProgress(10, wifiadapter::kProgress);
    WifiHealthTest(run, testMask, mode, furtherAddresses, firstTries);
    return;
  }

  run.ShowStepProgress(10, wifiadapter::kProgress);
  run.printInfo(GetSpecialUserEntry("InformationBoxes", "WiFi test", "Preparing WiFi Connectivity ..."));
  adapter.guarded([&] { adapter.perform(mode, furtherAddresses, firstTries); });
}
