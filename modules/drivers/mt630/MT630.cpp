#include "MT630.h"

#include "DriverUtils.h"
#include "GsmRoutines.h"

MT630::MT630() : MT610(t630Profile(), t630Rows()) {}

void MT630::CPL_TDSCDMA_measTdscdma(std::string& text) {
  // The coupling measurement ends its TD-SCDMA band run on this marker.
  CONTINUEEVENT("TDSCDMA CPL_Wizard not supported with this Hardware");
  text = "xT630";
}

bool MT630::CPL_TDSCDMA_positionFinder(std::string) {
  CONTINUEEVENT("TDSCDMA Position Finder not Supported with this Hardware\n");
  return false;
}

void MT630::TDSCDMA_Sem(std::string, vs&) {}

void MT630::GSM_Attach(vs args, vs& results) {
  MT610_WRAP(WrapForm::Full, "GSM_Attach",
             [&] { svGSMAttach(args.empty() ? 120 : gsm::truncated(stringToDouble(args[0], 0)), results); });
}

void MT630::svGSMAttach(int timeOut, vs& results) {
  const std::string plain = "\n" + gsm::infoBox("GSM Attach ", "Please * switch the phone (off and) on. *");
  const std::string shield = gsm::infoBox(
      "GSM Attach w C733", "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards.");
  query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
  // The first poll at once, then one a second: at most timeOut + 1 polls.
  std::string answer;
  int counter = 0;
  for (int attempt = 0; attempt <= timeOut; ++attempt) {
    if (counter == 101) counter = 0;
    SETCURRENTPROGRESSEVENT(counter++, "GSM Attach");
    if (attempt > 0) gsm::pause(1000);
    answer = sendSCPIAsk(":CALL:GSM:MSINfo:ATT?");
    if (answer == "1") break;
  }
  SETCURRENTPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  if (answer == "1") {
    SENDRESULTEVENT("GSM Attach passed!,,,,,PASS");
    results.push_back("GSM_ATTACH," + resultPrefix + doubleToFixedString(getClock(), 2) + ",PASS");
    svGetMsInfo(results);
    return;
  }
  SENDRESULTEVENT("GSM Attach failed!,,,,,FAIL");
  ++Sv_Pfc;
  results.push_back("GSM_ATTACH," + resultPrefix + doubleToFixedString(getClock(), 2) + ",FAIL");
}
