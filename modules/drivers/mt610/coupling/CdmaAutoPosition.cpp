// The CDMA auto position: the phone's maximum power in the named band classes at five slider
// positions (and five X positions of an X/Y coupler) over a CDMA loopback call; the position with
// the highest sum wins.
#include "CdmaRoutines.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"

namespace coupling {

bool measureCdmaPosition(MT610& m, const std::string& caption, double powers[6], bool measured[6]) {
  const std::string& setup = m.couplingSetupText;
  const bool cdmaChannels = setup.find("CDMA") != std::string::npos;
  for (int b = 0; b < 6; ++b) {
    powers[b] = 0.0;
    measured[b] = false;
    const std::string band = kPositionBands[b];
    if (setup.find(band) == std::string::npos || m.cdmaPhoneBands.find(band) == std::string::npos) continue;
    double channels[3];
    bandChannels(m, band, !cdmaChannels, channels);
    double power = -9999.0;
    evMeasCdmaAutoPos(m, band, channels[1], caption, power);
    if (m.couplingAbortFlag == 1) return false;
    powers[b] = power;
    measured[b] = true;
  }
  return true;
}

bool setUpCdmaPositionCall(MT610& m, vs& results) {
  cdma::evCdmaSetupCcch(m, "PRIMARY", doubleToFixedString(crefControlChannel(m), 0), doubleToString(crefSid(m)),
                        "-50.0", m.cdmaMcc, m.cdmaMnc, m.cdmaNid);
  m.evCdmaSetSectorOne("-7", "-16", "-5", "OFF", "-12", "-7.4", "-7.4");
  const std::string mid = doubleToFixedString(crefChannels(m)[1], 0);
  m.evCdmaSetTrafBand(crefBand(m), results);
  m.evCdmaSetTrafChan(mid, results);
  if (!checkLoopBackServiceOption(m)) return false;
  m.evCdmaSetTrafRadioConAndServOption(doubleToString(crefRadioConfig(m)), doubleToString(crefServiceOption(m)),
                                       results);
  m.record(cdma::kRegistrationStatus) = m.cdmaRegistrationResult;
  m.evCdmaRegisterMobile(199, 0, "", "", "", -1, results);
  if (m.record(cdma::kRegistrationStatus) == m.cdmaRegistrationResult) {
    crefCallProcFail(m, "Mobile failed to Register");
    m.couplingAbortFlag = 1;
    return false;
  }
  int pageOk = 0;
  crefPage(m, pageOk, crefBand(m), mid);
  if (pageOk == 0) {
    m.couplingAbortFlag = 1;
    return false;
  }
  return true;
}

namespace autopos {

double sumOf(const double values[6]) {
  double sum = 0.0;
  for (int b = 0; b < 6; ++b) sum += values[b];
  return sum;
}

}  // namespace autopos

std::string autoPositionSliderText(MT610& m) {
  const bool xy = m.couplingSetupText.find("CouplerXY") != std::string::npos;
  return std::string("Set Slider Position to\n") + (xy ? "1C" : "1") + "\n please.\n";
}

ScanEnd autoPositionScan(MT610& m, const PositionMeasure& measure) {
  const bool xy = m.couplingSetupText.find("CouplerXY") != std::string::npos;
  std::vector<double> sums(5, 0.0);
  double powers[6];
  for (int p = 1; p <= 5; ++p) {
    const std::string slot = std::to_string(p) + (xy && p > 1 ? "C" : "");
    progressStep(m, 0, "Meas Pos " + slot);
    if (p > 1) m.CONTINUEEVENT("Position \n" + std::to_string(p) + (xy ? "C" : "") + "\n please.\n");
    if (!measure("Meas Pos " + slot, powers)) return ScanEnd::kAbandoned;
    sums[static_cast<size_t>(p - 1)] = autopos::sumOf(powers);
  }
  const std::string y = std::to_string(*bestSlot(sums, std::vector<bool>(5, true), false) + 1);
  if (!xy) {
    m.SENDRESULTEVENT("Overall best position is ,,," + y);
    m.CONTINUEEVENT("Please,\nset slider to position\n" + y +
                    "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
    m.couplingText = "POSITION=" + y + "\n";
    return ScanEnd::kReported;
  }
  m.CONTINUEEVENT("Please,\nset slider to Y-position\n" + y + "\nand press CONTINUE to start the\nX-Position-Finder\n");
  std::vector<bool> accepted(5, false);
  sums.assign(5, 0.0);
  for (size_t x = 0; x < 5; ++x) {
    const std::string slot = y + "ABCDE"[x];
    progressStep(m, 0, "Meas Pos " + slot);
    if (m.DECISIONEVENT("Position \n" + slot + "\n please.\n\nClick on NO if this position is not possible.\n") != 1)
      continue;
    if (!measure("Meas Pos " + slot, powers)) return ScanEnd::kAbandoned;
    accepted[x] = true;
    sums[x] = autopos::sumOf(powers);
  }
  const std::optional<int> best = bestSlot(sums, accepted, false);
  if (!best) {
    // Every X position was refused: no slot can be reported.
    m.CONTINUEEVENT("Test Not Possible");
    m.couplingAbortFlag = 1;
    return ScanEnd::kRefused;
  }
  const std::string slot = y + "ABCDE"[*best];
  m.CONTINUEEVENT("Please,\nset slider to position\n" + slot +
                  "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
  m.couplingText = "POSITION=" + slot + "\n";
  return ScanEnd::kReported;
}

void evCdmaAutoPos(MT610& m) {
  m.wrapped(WrapForm::CatchOnly, "evCdmaAutoPos", __FILE__, __LINE__, [&] {
    m.couplingAbortFlag = 0;
    if (!resumeAfterStep(m)) return;
    m.InitProgram();
    progressEvent(m, 5, "Initialize");
    m.CONTINUEEVENT("Starting Position Finder Test (CDMA)");
    m.CONTINUEEVENT(autoPositionSliderText(m));
    vs results;
    if (!setUpCdmaPositionCall(m, results)) return;
    m.evPrintCdmaMobileInfo("Print_NOT", results);
    progressEvent(m, 0, " ");
    m.SENDRESULTEVENT("Call is active now, test starts");
    const ScanEnd end = autoPositionScan(m, [&](const std::string& caption, double powers[6]) {
      bool measured[6];
      return measureCdmaPosition(m, caption, powers, measured);
    });
    // A refused X scan releases the call too; an abandoned measurement leaves it as it is.
    if (end != ScanEnd::kAbandoned) m.evCdmaRelByBS(results);
  });
}

}  // namespace coupling
