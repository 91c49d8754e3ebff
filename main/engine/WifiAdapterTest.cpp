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
#include "WifiHealthTest.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "stringhelpers.h"

namespace wifiadapter {

constexpr const char* kProgress = "WiFi test";
constexpr const char* kNoDevice = "ff:ff:ff:ff:ff:ff";
constexpr const char* kFailedIdentity = "WiFi_Fail";

// An adapter answer with fewer pieces than the test reads.
struct MalformedAnswer {
  std::string command, answer;
};

std::string withoutColons(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
  return text;
}

class AdapterRun {
 public:
  AdapterRun(RunController& run, CommonTechnology& common, int mask)
      : run_(run), common_(common), channel_(run.commandChannel()), mask_(mask) {}

  bool stopped() const { return rundatanames::stopFlag(common_); }
  void progress(int percent) { run_.ShowStepProgress(percent, kProgress); }
  std::string command(const std::string& text) {
    channel_.SendCmd({text});
    return channel_.ReceiveCmd();
  }
  // A FAIL row of the test: one more failed result and the failure code once.
  void failLine(const std::string& line) {
    run_.SendResultLine(line);
    ++rundatanames::failCount(common_);
    rundatanames::addFailureCodeOnce(common_, "0-1,");
  }
  void summary(const std::string& tail) {
    run_.state.runResults.push_back("WIFI," + DoubleToStringPrec(run_.GetElapsedSeconds(), 2) + "," +
                                    DoubleToString(mask_) + "," + tail);
  }
  void closeChannel() {
    channel_.DiscardInput();
    channel_.EndCmd();
  }
  int decision(const std::string& text, const std::string& left, const std::string& right) {
    return run_.op.decisionBox(text, false, left, right);
  }

  void run(const std::string& mode, int furtherAddresses, int firstTries);

 private:
  void evaluate(const std::string& mac, const std::vector<std::string>& counters);
  std::string perLine(const std::string& item, double total, double value, double lower, double upper, bool* failed);

  RunController& run_;
  CommonTechnology& common_;
  CommandChannel& channel_;
  int mask_;
};

std::string AdapterRun::perLine(const std::string& item, double total, double value, double lower, double upper,
                                bool* failed) {
  std::string verdict = CheckLimit(value, lower, upper, "<>", &common_);
  if (verdict == "FAIL") *failed = true;
  return item + "(" + DoubleToString(total) + ")," + DoubleToStringPrec(lower, 2) + "," +
         DoubleToStringPrec(upper, 2) + "," + DoubleToStringPrec(value, 2) + ",%," + verdict;
}

void AdapterRun::evaluate(const std::string& mac, const std::vector<std::string>& counters) {
  auto piece = [&counters](size_t i) { return ParseScaledNumber(counters[i], 0); };
  double txTotal = piece(8) + piece(9);
  double txValue = piece(9) * (txTotal / 100);
  bool failed = false;
  if (mask_ & 2)
    run_.SendResultLine(
        perLine("WiFi TX PER", txTotal, txValue, common_.Li_Wifi_TxPer_L, common_.Li_Wifi_TxPer_H, &failed));
  double rxTotal = piece(10) + piece(11);
  double rxValue = piece(11) * (rxTotal / 100);
  if (mask_ & 4)
    run_.SendResultLine(
        perLine("WiFi RX PER", rxTotal, rxValue, common_.Li_Wifi_RxPer_L, common_.Li_Wifi_RxPer_H, &failed));
  if (failed) {
    rundatanames::addFailureCodeOnce(common_, "0-1,");
    ++rundatanames::failCount(common_);
  }
  summary(mac + "," + DoubleToString(txTotal) + "," + DoubleToString(txValue) + "," + DoubleToString(rxTotal) + "," +
          DoubleToString(rxValue));
}

void AdapterRun::run(const std::string& mode, int furtherAddresses, int firstTries) {
  DeviceSettings settings;
  const std::string port = settings.Get(devicesettings::kWiFiSettings);
  AccessPointSettings accessPoint =
      LoadAccessPointSettings(DeviceSettingsPath(), nullptr).value_or(AccessPointSettings());

  // Identification: both answers only prove that the adapter answers.
  channel_.InitCmd({port, "9600", "NONE", "500"});
  progress(20);
  command("ver?");
  command("ERR?");
  channel_.EndCmd();

  channel_.InitCmd({port, "9600", "NONE", "8000"});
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
      run_.clinInfo();
      run_.ShowStepProgress(0, "");
      summary("------------");
      return;
    }

    std::string last;
    for (int attempt = 0; attempt < firstTries; ++attempt) {
      channel_.SendCmd({"PING " + accessPoint.phoneAddressPrefix + "0"});
      progress(50 + 2 * attempt);
      last = channel_.ReceiveCmd();
      if (last.find("OK") != std::string::npos || stopped()) break;
    }
    if (last.find("OK") == std::string::npos) {
      for (int k = 1; k <= furtherAddresses; ++k) {
        channel_.SendCmd({"PING " + accessPoint.phoneAddressPrefix + std::to_string(k)});
        progress(75 + 2 * k);
        last = channel_.ReceiveCmd();
        if (last.find("OK") != std::string::npos || stopped()) break;
      }
    }

    if (last.find("OK") != std::string::npos) {
      if (stopped()) break;
      progress(90);
      channel_.SendCmd({"ARP?"});
      std::string arp = ReadCommandAnswer(run_);
      std::replace(arp.begin(), arp.end(), '-', ',');
      arp.erase(std::remove(arp.begin(), arp.end(), ' '), arp.end());
      std::vector<std::string> pieces;
      Tokenize(arp, ",", pieces);
      if (pieces.size() < 2) throw MalformedAnswer{"ARP?", arp};
      mac = pieces[pieces.size() - 2];
      if (mac == kNoDevice) {
        command("PORT 3 CLR");
        if (mask_ & 1) run_.SendResultLine(std::string("WiFi connect,,,") + kNoDevice + ",,FAIL");
        ++rundatanames::failCount(common_);
        summary(kNoDevice);
        rundatanames::addFailureCodeOnce(common_, "0-1,");
        closeChannel();
        run_.clinInfo();
        run_.ShowStepProgress(0, "");
        return;
      }
      if (mask_ & 1) run_.SendResultLine("WiFi connect,,," + mac + ",,PASS");
      if (common_.ESN == kFailedIdentity) {
        common_.ESN = common_.Imei = withoutColons(mac);
        run_.SetCurrentImei(common_.ESN);
      }
      if (stopped()) break;
      progress(95);
      channel_.SendCmd({"WLAN?"});
      std::string wlan = ReadCommandAnswer(run_);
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
      run_.SendResultLine(std::string("WiFi connect,,,") + kNoDevice + ",,FAIL");
      ++rundatanames::failCount(common_);
      summary(kNoDevice);
      rundatanames::addFailureCodeOnce(common_, "0-1,");
    } else {
      evaluate(mac, counters);
    }
  }

  command("PORT 3 CLR");
  run_.clinInfo();
  closeChannel();
  run_.ShowStepProgress(0, "");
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
  try {
    adapter.run(mode, furtherAddresses, firstTries);
  } catch (TransportException* e) {
    run.clinInfo();
    LOG4CXX_INFO(menueLogger(), "WiFi module is not responding !");
    LOG4CXX_INFO(menueLogger(), e->text);
    delete e;
    run.printInfo(GetSpecialUserEntry("InformationBoxes", "WiFi no response", "WiFi module is not responding !"));
    adapter.failLine("WiFi,,,not responding,,FAIL");
    adapter.closeChannel();
    runhooks::sleepMs(3000);
    run.clinInfo();
    run.ShowStepProgress(0, "");
    adapter.summary("not_responding");
  } catch (const wifiadapter::MalformedAnswer& malformed) {
    LOG4CXX_INFO(menueLogger(), "Malformed answer to " << malformed.command << ": " << malformed.answer);
    adapter.failLine("WiFi,,,malformed answer,,FAIL");
    adapter.closeChannel();
    run.clinInfo();
    run.ShowStepProgress(0, "");
    adapter.summary("malformed_answer");
  } catch (BasicException* e) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
    delete e;
  }
}
