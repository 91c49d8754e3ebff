// The phone's GPRS attach and detach: the attach waits on worker threads for the location update
// and the attach while the test set's serial time-out runs, then reads the questionable-status
// event register.
#include <cmath>

#include "DriverUtils.h"
#include "MT650.h"

void MT650::svGprsAttach(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsAttach", [&] {
    if (!hasGprsOption()) return getMissingOption("GPRS_GO_NOGO");
    PRINTINFOEVENT("\n" +
                   getSpecialUserEntry("InformationBoxes", "GPRS Attach ",
                                       "Please * switch the phone (off and) on. * * waiting for GPRS-Attach..."));
    commandOnWorker(":CALL:LOC", "Location update");
    sendSCPICmd("SYST:COMM:SER:TIM 120");
    sendSCPICmd("SYST:COMM:SER:TIM:STAT ON");
    commandOnWorker("CALL:GPRS:ATTACH", "GPRS Attach");
    const std::string question = sendSCPIAsk("STAT:QUES:EVEN?");
    sendSCPICmd("SYST:COMM:SER:TIM:STAT OFF");
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    sendSCPIAsk("STAT:OPER:SIGN?");
    const long long word = wholeNumber<long long>(stringToDouble(question, 0)).value_or(0);
    if ((word & 0x200) != 0) {
      // A phone that did not attach fails the run here: the measurements after it would only
      // report a dropped connection.
      callLostFlag = 1;
      logMessage("ERR:WARNING:MS not attached");
      SENDRESULTEVENT("GPRS Attach failed!,,,,,FAIL");
      ++Sv_Pfc;
      stopFlag = true;
    }
    (void)results;
  });
}

void MT650::svGprsDetach(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsDetach", [&] {
    commandOnWorker(":CALL:GPRS:DETACH", "GPRS Detach");
    logMessage("*** GPRS detached ! ***");
    results.push_back("GPRS_detach,GPRS connection detached");
    svCheckSystemError(results);
  });
}
