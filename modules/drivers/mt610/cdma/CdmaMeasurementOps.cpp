// The measurement operations of the CDMA and AMPS interfaces: FER set-up and test, power control,
// power and TX-quality measurements, the AMPS transmitter test. Each checks its word count and fills
// in the defaults of its arguments, then runs its routine.
#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

using vs = std::vector<std::string>;

// Takes four or five words without counting them; a step with fewer gets the parameter-error report.
void TechRoutine<TechOp::CDMA_cdmaFerSetup>::run(MT610& m, const char*, vs a, vs& results) {
  if (a.size() < 4) {
    m.PrintParameterErrorMessage("CDMA_FER_SETUP", 4);
    return;
  }
  m.evCdmaSetFerParameters(a[0], a[1], a[2], a[3], a.size() == 5 ? a[4] : "0", results);
}

void TechRoutine<TechOp::CDMA_cdmaFerVerr>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  const size_t n = a.size();
  if (n < 3 || n > 7) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  if (n == 3 && word == "CDMA_FER") return;
  auto at = [&](size_t i, const char* fallback) { return i < n ? a[i] : std::string(fallback); };
  // The seventh word is the TX quality's maximum-power box switch, on models that have the box.
  const std::string box = m.rows().txqMaxPowerBox ? at(6, "0") : std::string("0");
  m.evCdmaMeasFer(a[0], a[1], a[2], at(3, "7"), at(4, "FALSE"), at(5, "2047"), 50, box, results);
}

void TechRoutine<TechOp::CDMA_cdmaPowerControl>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.empty()) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  if (a.size() != 2) {
    m.evCdmaSetPowerControl(a[0], results);
    return;
  }
  if (a[0] == "RESET") std::swap(a[0], a[1]);
  if (a[1] != "RESET") {
    m.stopFlag = true;
    m.runFlags[CommonTechnology::kCouplingMessageShown] = true;  // the abort flag
    m.CONTINUEEVENT("When using 2 parameters in \n" + word + "\ncommand, one must be RESET\n");
    return;
  }
  if (a[0] == "UP" || a[0] == "DOWN") {
    m.stopFlag = true;
    m.runFlags[CommonTechnology::kCouplingMessageShown] = true;
    m.PRINTINFOEVENT("Can not reset power in mode " + a[0]);
    return;
  }
  m.evCdmaSetPowerControl(a[0], results);
  m.evCdmaSetPowerControl("RESET", results);
}

void TechRoutine<TechOp::CDMA_cdmaPow>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  const size_t n = a.size();
  if (n <= 1) {
    m.evCdmaMeasCurrentPower(results, n == 0 ? "1" : a[0]);
    return;
  }
  const std::string kind = a[1];
  if (n > 3 || (kind != "OPEN LOOP POWER" && !kind.empty() && kind != "MAX POWER" && kind != "MIN POWER")) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  if (kind == "OPEN LOOP POWER" || kind.empty()) {
    m.evCdmaMeasCurrentPower(results, a[0]);
    return;
  }
  // Maximum or minimum power: the phone's power driven up or down, measured, and the power-control
  // mode put back.
  const bool max = kind == "MAX POWER";
  const std::string answer = keepPrintable(m.sendSCPIAsk(":CONF:CDMA:BS:TCH:PCON:SEL?"));
  const std::string saved = answer.size() < 2 ? std::string() : answer.substr(1, answer.size() - 2);
  m.evCdmaSetPowerControl(max ? "UP" : "DOWN", results);
  runhooks::pauseMs(500);
  const bool box = max && n == 3 && m.rows().txqMaxPowerBox;
  m.evCdmaMeasVectorErrorEmbedded(a[0], "1024", max ? 1 : 2, box ? a[2] : "0", results);
  m.evCdmaSetPowerControl(saved, results);
  if (saved == "ALT") m.evCdmaSetPowerControl("RESET", results);
}

void TechRoutine<TechOp::CDMA_cdmaTxw>::run(MT610& m, const char*, vs a, std::string word, vs& results) {
  const size_t n = a.size();
  if (n == 0 || n > 3) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  const bool box = n == 3 && m.rows().txqMaxPowerBox;
  m.evCdmaMeasVectorErrorEmbedded(a[0], n >= 2 ? a[1] : "2047", 0, box ? a[2] : "0", results);
}

// Runs only for a phone whose printout reported AMPS; such a step with fewer than two words gets the
// parameter-error report.
void TechRoutine<TechOp::AMPS_ampsStdTx>::run(MT610& m, const char*, vs a, vs& results) {
  if (m.cdmaPhoneBands.find("AMPS") == std::string::npos) return;
  if (a.size() < 2) {
    m.PrintParameterErrorMessage("AMPS_STD_TX", 2);
    return;
  }
  m.evAmpsMeasTxStd(a[0], a[1], results);
}
