// BLUETOOTH_DIRECT and BLUETOOTH_DIRECT_ONLY: the Bluetooth module on a serial port runs an
// inquiry while the phone is visible; the first device found passes the test. The two words differ
// only when the test is switched off or declined: the _ONLY form then records a failure.
#include <log4cxx/logger.h>

#include <cstdlib>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "ProductModule.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "WifiSteps.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/serial/serial.h"
#include "stringhelpers.h"

namespace {

constexpr const char* kProgressText = "Bluetooth";
constexpr const char* kNoDevice = "------------";
// The phone's identity before it was read (ESN/MEID and IMEI).
constexpr const char* kEsnPlaceholder = "12345678";
constexpr const char* kImeiPlaceholder = "xxxxxxxxxxxxxxx";

void recordFailure(RunController& run, CommonTechnology& common, const std::string& status) {
  run.SendResultLine("Bluetooth,,," + status + ",,FAIL");
  rundatanames::addFailureCodeOnce(common, "0-1,");
  ++rundatanames::failCount(common);
}

void appendRawResult(RunController& run, const std::string& status) {
  run.state.runResults.push_back("BLUETOOTH," + DoubleToStringPrec(run.GetElapsedSeconds(), 2) + "," + status);
}

// The inquiry on an open channel: up to five reads of its answer, two seconds apart; the last.
// The pauses are pumped; a Stop during one ends the inquiry with nothing found and no further read.
std::string inquire(RunController& run, CommandChannel& channel) {
  run.ShowStepProgress(30, kProgressText);
  if (!runhooks::pauseMs(500)) return std::string();
  channel.SendCmd({"AT+BTINQ?"});
  std::string answer;
  for (int read = 0; read < 5; ++read) {
    run.ShowStepProgress(35 + 5 * read, kProgressText);
    answer = channel.ReceiveCmd();
    if (!answer.empty()) break;
    LOG4CXX_INFO(menueLogger(), "|COM>>| " << answer);
    if (read < 4 && !runhooks::pauseMs(2000)) break;
  }
  LOG4CXX_INFO(menueLogger(), "|COM>>| " << answer);
  return answer;
}

// A module that stopped answering: the FAIL row, the channel closed, the raw line.
void notResponding(RunController& run, CommonTechnology& common, TransportException* e) {
  CommandChannel& channel = run.commandChannel();
  run.clinInfo();
  LOG4CXX_INFO(menueLogger(), e->text);
  run.printInfo(
      GetSpecialUserEntry("InformationBoxes", "BLUETOOTH not responce", "Bluetooth module is not responding !"));
  recordFailure(run, common, "not responding");
  channel.DiscardInput();
  channel.EndCmd();
  runhooks::pauseMs(3000);
  run.clinInfo();
  delete e;
  appendRawResult(run, "not responding");
}

// The verdict on the device pieces (address, name), the raw line, and the module's inquiry ended.
void verdictAndClose(RunController& run, CommonTechnology& common, const std::vector<std::string>& tokens) {
  std::string status;
  if (tokens.size() >= 2) {
    run.SendResultLine("Bluetooth,,," + tokens[1] + ",,PASS");
    status = tokens[0] + " : " + tokens[1];
  } else {
    status = kNoDevice;
    recordFailure(run, common, status);
  }
  appendRawResult(run, status);

  CommandChannel& channel = run.commandChannel();
  channel.SendCmd({"AT+BTCANCEL"});
  channel.ReceiveCmd();
  run.clinInfo();
  channel.DiscardInput();
  channel.EndCmd();
  run.ShowStepProgress(0, "");
}

bool isT680(const RunController& run) {
  return run.currentProduct != nullptr && run.currentProduct->getModuleName() == "T680";
}

void setPhoneIdentity(RunController& run, CommonTechnology& common, const std::string& identity) {
  common.ESN = common.Imei = identity;
  run.SetCurrentImei(identity);
}

void bluetoothTest(RunController& run, CommonTechnology& common, const std::string& identitySource) {
  DeviceSettings settings;
  const std::string question =
      GetSpecialUserEntry("DecisionBoxes", "Bluetooth Test", "Do you want to perform a BLUETOOTH test ?");
  const bool external = settings.Get(devicesettings::kDefaultDevice) == "Device_8";
  const bool moduleAttached = std::atoi(settings.Get(devicesettings::kBluetoothActive).c_str()) != 0;
  const int mode = rundatanames::bluetoothTestMode(common);
  if (!external) {
    if (!moduleAttached) {
      common.COMMON_bluetooth(run.state.runResults);
      return;
    }
    if (mode == 1 && run.AskDecision(question, 0) == 2) return;
  } else if (moduleAttached && mode == 1 && run.AskDecision(question, 0) == 2) {
    run.op.messageBox("Bluetooth Test is disabled !", RunOperator::Icon::Stop);
    recordFailure(run, common, "disabled");
    appendRawResult(run, "disabled");
    return;
  }
  if (!moduleAttached) return;
  if (common.ESN == kEsnPlaceholder && common.Imei == kImeiPlaceholder) common.ESN = common.Imei = "BT_Fail";

  run.ShowStepProgress(10, kProgressText);
  if (mode == 1) {
    const std::string& prompt = rundatanames::bluetoothText(common);
    run.AskDecision(prompt.empty() ? "Please enable the Bluetooth on the Device under Test.\n"
                                     "Make the device visible/discoverable. \n\n Press 'CONTINUE' when completed.\n"
                                   : prompt,
                    1);
  }
  run.printInfo(GetSpecialUserEntry("InformationBoxes", "BLUETOOTH test", "BLUETOOTH test is running ..."));
  run.ShowStepProgress(20, kProgressText);

  CommandChannel& channel = run.commandChannel();
  const std::string port = settings.Get(devicesettings::kBluetoothSettings);
  std::vector<std::string> tokens;
  try {
    channel.InitCmd({port, "9600", "RTS", "500"});
    channel.SendCmd({"AT"});
    if (channel.ReceiveCmd() == "OK") {
      channel.SendCmd({"ATZ"});
      channel.ReceiveCmd();
    }
    const std::string retestText = GetSpecialUserEntry("DecisionBoxes", "Bluetooth Test Restart",
                                                       "Bluetooth test failed!* Please check the Bluetoothsettings "
                                                       "on the device.");
    std::string answer;
    for (int attempt = 0;; ++attempt) {
      channel.InitCmd({port, "9600", "RTS", "5000"});
      answer = inquire(run, channel);
      // A stopped run is offered no retest.
      if ((!answer.empty() && answer != "OK") || attempt == 1 || rundatanames::stopFlag(common)) break;
      if (run.op.decisionBox(retestText, false, "Retest", "Cancel") != 1) break;
    }
    Tokenize(answer, ",", tokens);

    if (external) {
      const std::string prompt =
          GetSpecialUserEntry("InformationBoxes", "BLUETOOTH_DIRECT_ONLY", "Please, enter MEID/ESN: ");
      if (identitySource == "MAC") {
        if (tokens.at(0) == "OK")
          common.ESN = common.Imei = "BT_Fail";
        else
          setPhoneIdentity(run, common, tokens[0]);
      } else if (isT680(run)) {
        std::string typed;
        if (run.AskInput(prompt, &typed, ""))
          setPhoneIdentity(run, common, typed);
        else
          common.ESN = common.Imei = "NoInput";
      }
    }
  } catch (TransportException* e) {
    notResponding(run, common, e);
    return;
  } catch (BasicException* e) {
    delete e;
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
    channel.EndCmd();
    return;
  } catch (const std::exception&) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
    channel.EndCmd();
    return;
  }
  verdictAndClose(run, common, tokens);
}

}  // namespace

void BluetoothDirectStep(StepCall& c, bool failWhenOff) {
  RunController& run = c.run;
  CommonTechnology& common = c.common();
  // The ESN and IMEI members of the shared run data: the phone's identity.
  std::string& phoneEsn = common.ESN;
  std::string& phoneImei = common.Imei;
  if (phoneEsn == kEsnPlaceholder && phoneImei == kImeiPlaceholder) phoneEsn = phoneImei = "BT_Fail";

  std::string question =
      GetSpecialUserEntry("DecisionBoxes", "Bluetooth Test", "Do you want to perform a BLUETOOTH test ?");
  int mode = rundatanames::bluetoothTestMode(common);
  bool declined = mode == 0 || (mode == 1 && run.AskDecision(question, 0) == 2);
  if (declined) {
    if (!failWhenOff) return;
    run.op.messageBox("Bluetooth Test is disabled !", RunOperator::Icon::Stop);
    recordFailure(run, common, "disabled");
    appendRawResult(run, "disabled");
    return;
  }

  run.ShowStepProgress(10, kProgressText);
  if (mode == 1) {
    const std::string& instruction = rundatanames::bluetoothText(common);
    run.AskDecision(instruction.empty() ? "Please enable the Bluetooth feature\nthe visibility of the device.\n"
                                          "Press 'CONTINUE' when completed.\n"
                                        : instruction,
                    1);
  }
  run.printInfo(GetSpecialUserEntry("InformationBoxes", "BLUETOOTH test", "BLUETOOTH test is running ..."));
  run.ShowStepProgress(20, kProgressText);

  CommandChannel& channel = run.commandChannel();
  std::vector<std::string> tokens;
  try {
    const std::string& port = c.field(1);
    channel.InitCmd({port, "9600", "RTS", "500"});
    channel.SendCmd({"AT"});
    channel.ReceiveCmd();
    channel.EndCmd();

    channel.InitCmd({port, "9600", "RTS", "5000"});
    std::string answer = inquire(run, channel);
    Tokenize(answer, ",", tokens);

    if (c.hasField(2) && c.fields[1] == "MAC") {
      if (!tokens.empty()) phoneEsn = tokens[0] == "OK" ? "BT_Fail" : tokens[0];
    } else if (run.currentProduct != nullptr && run.currentProduct->getModuleName() == "T680") {
      std::string prompt =
          c.hasField(3) ? c.fields[2]
                        : GetSpecialUserEntry("InformationBoxes", "BLUETOOTH_DIRECT_ONLY", "Please, enter MEID/ESN: ");
      std::string typed;
      phoneEsn = run.AskInput(prompt, &typed, "") ? typed : "NoInput";
    }
  } catch (TransportException* e) {
    notResponding(run, common, e);
    return;
  } catch (...) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
  }

  verdictAndClose(run, common, tokens);
}

void BluetoothStep(StepCall& c) {
  if (rundatanames::bluetoothTestMode(c.common()) == 0) return;
  try {
    bluetoothTest(c.run, c.common(), c.hasField(1) ? c.fields[0] : std::string());
  } catch (BasicException* e) {
    delete e;
    LOG4CXX_INFO(menueLogger(), "Unknown exception of Bluetoothhandling.");
  } catch (const std::exception&) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception of Bluetoothhandling.");
  }
}
