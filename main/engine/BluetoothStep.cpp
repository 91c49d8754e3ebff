// BLUETOOTH_DIRECT and BLUETOOTH_DIRECT_ONLY: the Bluetooth module on a serial port runs an
// inquiry while the phone is visible; the first device found passes the test. The two words differ
// only when the test is switched off or declined: the _ONLY form then records a failure.
#include <log4cxx/logger.h>

#include "BasicException.h"
#include "MenueLogger.h"
#include "CommonTechnology.h"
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
    run.ShowStepProgress(30, kProgressText);
    runhooks::sleepMs(500);
    channel.SendCmd({"AT+BTINQ?"});
    std::string answer;
    for (int read = 0; read < 5; ++read) {
      run.ShowStepProgress(35 + 5 * read, kProgressText);
      answer = channel.ReceiveCmd();
      if (!answer.empty()) break;
      LOG4CXX_INFO(menueLogger(), "|COM>>| " << answer);
      if (read < 4) runhooks::sleepMs(2000);
    }
    LOG4CXX_INFO(menueLogger(), "|COM>>| " << answer);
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
    run.clinInfo();
    LOG4CXX_INFO(menueLogger(), e->text);
    run.printInfo(
        GetSpecialUserEntry("InformationBoxes", "BLUETOOTH not responce", "Bluetooth module is not responding !"));
    recordFailure(run, common, "not responding");
    channel.DiscardInput();
    channel.EndCmd();
    runhooks::sleepMs(3000);
    run.clinInfo();
    delete e;
    appendRawResult(run, "not responding");
    return;
  } catch (...) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
  }

  std::string status;
  if (tokens.size() >= 2) {
    run.SendResultLine("Bluetooth,,," + tokens[1] + ",,PASS");
    status = tokens[0] + " : " + tokens[1];
  } else {
    status = kNoDevice;
    recordFailure(run, common, status);
  }
  appendRawResult(run, status);

  channel.SendCmd({"AT+BTCANCEL"});
  channel.ReceiveCmd();
  run.clinInfo();
  channel.DiscardInput();
  channel.EndCmd();
  run.ShowStepProgress(0, "");
}
