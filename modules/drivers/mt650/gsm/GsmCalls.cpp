// Calls set up by the base station and by the phone, and their release. The call command is held
// by the test set while its serial time-out runs (on a worker thread, so the progress bar moves);
// the outcome is read afterwards from the questionable-status event register.
#include <cmath>

#include "DriverUtils.h"
#include "MT650.h"

namespace {

// Bit 9 of the questionable-status event register: the call command did not succeed.
constexpr long long kCallFailed = 0x200;
// Bit 6 of the operation-signalling register: a call is up.
constexpr long long kCallUp = 0x40;

// An answer that yields no whole number counts as 0, so all bits are clear and a test for a
// running call finds none.
long long statusWord(const std::string& answer) {
  return wholeNumber<long long>(stringToDouble(answer, 0)).value_or(0);
}

std::string infoBox(const std::string& key, const std::string& defaultText) {
  return getSpecialUserEntry("InformationBoxes", key, defaultText);
}

}  // namespace

void MT650::svEstablishCallByBS(int& status, int timeout, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByBS", [&] {
    std::string text;
    // The count is 0 after svGsmNetwork, so the first call asks the operator to restart the phone
    // and later calls ask just for the Send key. It is raised before the outcome is known, whereas
    // svEstablishCallByMS raises it after a successful location update.
    if (registrationCount == 0) {
      text = infoBox("Wait Alerting ",
                     "Please * switch the phone (off and) on. *  As soon as the phone is alerting, * press the Send "
                     "key to accept the call.");
      ++registrationCount;
    } else {
      text = infoBox("Alerting w/o wait", "As soon as the phone is alerting, * press the Send key to accept the call.");
    }
    PRINTINFOEVENT("\n" + text);
    sendSCPICmd("SYST:COMM:SER:TIM " + doubleToString(timeout));
    // The time-out has to run before the call command goes out, since that command is held until
    // the call stands or the time is over.
    sendSCPICmd("SYST:COMM:SER:TIM:STAT ON");
    commandOnWorker(":CALL:BSORiginate", "Establish call by BS");
    sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
    // Reading a SCPI event register clears it, so the answer is kept in a variable and tested from
    // there.
    const long long question = statusWord(sendSCPIAsk("STAT:QUES:EVEN?"));
    sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
    // 0x200 is 512: an answer of 512 or 576 is a failure, while 64 leaves the masked value at 0
    // and counts as a call.
    if ((question & kCallFailed) != 0) {
      SENDRESULTEVENT("Establish Call by BS failed!,,,,,FAIL");
      ++Sv_Pfc;
      status = 0;
      stopFlag = true;
      addFailureCode("2-0,");
      results.push_back(callDataLine("BS_CALL,", "FAIL"));
    } else {
      callActive = 1;
      status = 4;
      results.push_back(callDataLine("BS_CALL,", "PASS"));
    }
    svCheckSystemError(results);
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
  });
}

void MT650::svEstablishCallByMS(int timeout, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByMS", [&] {
    // Stays true when the phone is already registered, so the method goes straight to dialling; a
    // failed location update clears it and the dialling part is skipped.
    bool located = true;
    if (registrationCount == 0) {
      PRINTINFOEVENT("\n" +
                     infoBox("Please wait network", "Please * switch the phone (off and) on * Wait for the network *") +
                     Sv_network_type + "\n");
      sendSCPICmd("SYST:COMM:SER:TIM " + doubleToString(timeout));
      sendSCPICmd("SYST:COMM:SER:TIM:STAT ON");
      commandOnWorker(":CALL:LOC", "Location update");
      CLEANINFOEVENT();
      // This read also clears the register, so the read after the call command below does not see
      // bits left by the location update.
      const long long question = statusWord(sendSCPIAsk("STAT:QUES:EVEN?"));
      sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
      if ((question & kCallFailed) != 0) {
        SENDRESULTEVENT("Location update failed!,,,,,FAIL");
        ++Sv_Pfc;
        stopFlag = true;
        addFailureCode("2-0,");
        results.push_back(callDataLine("LOCATION_UPDATE,", "FAIL"));
        located = false;
      } else {
        ++registrationCount;
      }
    }
    if (located) {
      PRINTINFOEVENT(infoBox("Dial number", "Dial number below * and press the Send key ! * ") + Dialed_no);
      sendSCPICmd("SYST:COMM:SER:TIM:STAT ON");
      commandOnWorker(":CALL:MSORiginate", "Establish call by MS");
      CLEANINFOEVENT();
      const long long question = statusWord(sendSCPIAsk("STAT:QUES:EVEN?"));
      sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
      if ((question & kCallFailed) != 0) {
        SENDRESULTEVENT("Call by MS failed!,,,,,FAIL");
        ++Sv_Pfc;
        stopFlag = true;
        addFailureCode("2-0,");
      } else {
        callActive = 1;
        svCheckSystemError(results);
      }
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
  });
}

void MT650::svTerminateCallByMs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateCallByMs", [&] {
    logMessage("Terminate_call_by_MS()");
    // Bit 6 has the value 64. With a call up the operator is asked to hang up; without one the
    // call is marked as lost. The release command follows in both cases.
    if ((statusWord(sendSCPIAsk(":STAT:OPER:SIGN?")) & kCallUp) != 0)
      PRINTINFOEVENT(infoBox("Disconnect call", "Please, disconnect the call !"));
    else
      callLostFlag = 1;
    commandOnWorker("CALL:MSR", "Mobile Release");
    // The verdict comes from stopFlag and not from an answer to the release, so a stop set by an
    // earlier step also gives FAIL.
    results.push_back(callDataLine("MS_RELEASE,", stopFlag ? "FAIL" : "PASS"));
    CLEANINFOEVENT();
    svCheckSystemError(results);
    callActive = 0;
  });
}

void MT650::svTerminateCallByBs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateCallByBs", [&] {
    logMessage("TerminateCallByBs()");
    // Unlike the release by the phone, nothing is sent when the call is already gone: the FAIL
    // line is written and the lambda ends before the release command.
    if ((statusWord(sendSCPIAsk("STAT:OPER:SIGN?")) & kCallUp) == 0) {
      callLostFlag = 1;
      logMessage("ERR:WARNING:Call already terminated");
      callActive = 0;
      results.push_back(callDataLine("BS_RELEASE,", "FAIL"));
      return;
    }
    sendSCPICmd(":CALL:BSR");
    results.push_back(callDataLine("BS_RELEASE,", "PASS"));
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
  });
}
