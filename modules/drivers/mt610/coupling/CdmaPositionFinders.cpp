// The CDMA steps of the position search combined with the main program's LTE search: the Y-only
// finder leaves the CDMA loss of each row of one column, the best-XY finder measures the columns of
// the row the main program chose and reports the slot with the smallest CDMA + LTE loss.
#include "CdmaRoutines.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

namespace cdmafinder {

const char* const kColumns = "ABCDE";

// The CDMA loss of one position: nominal maximum power less the measured power, summed over the
// band classes measured. False when the coupling was abandoned.
bool positionLoss(MT610& m, const std::string& caption, const double nominal[6], double& loss) {
  double powers[6];
  bool measured[6];
  if (!measureCdmaPosition(m, caption, powers, measured)) return false;
  loss = 0.0;
  for (int b = 0; b < 6; ++b)
    if (measured[b]) loss += nominal[b] - powers[b];
  return true;
}

std::string slotPrompt(const std::string& slot) {
  return "Position \n" + slot + "\n please.\n\nClick on NO if this position is not possible.\n";
}

std::string sliderPrompt(const std::string& slot, const char* next) {
  return "Please,\nset slider to position\n" + slot + "\nand press CONTINUE to start the\n" + next + "\n";
}

bool finder(MT610& m, const std::string& setupArgument, bool bestXY) {
  CouplingSettings settings;
  prepareCouplingRun(m, settings);
  const std::optional<BandChoice> choice = bandInSetupText(setupArgument);
  if (!choice) {
    m.CONTINUEEVENT("Wrong band");
    return false;
  }
  fillWorkingSet(m, *choice, settings);
  const bool xy = m.couplingSetupText.find("CouplerXY") != std::string::npos;
  const std::string row = std::to_string(m.combinedBestY);
  if (bestXY && (m.combinedBestY < 1 || m.combinedBestY > 5 || (xy && m.ltePositionLosses().size() < 5))) {
    // Without a chosen row and the LTE losses of its five columns there is nothing to combine.
    m.CONTINUEEVENT("Test Not Possible");
    return false;
  }
  m.InitProgram();
  progressEvent(m, 5, "Initialize");
  m.CONTINUEEVENT(bestXY ? "Starting Position Finder Test (CDMA) XY" : "Starting Position Finder Test (CDMA) Y Only");
  std::string column;
  if (!bestXY) {
    for (const char* letter : {"C", "B", "A"})
      if (m.DECISIONEVENT(slotPrompt(std::string("1") + letter)) != 2) {
        column = letter;
        break;
      }
    if (column.empty()) {
      m.CONTINUEEVENT("Test Not Possible");
      return false;
    }
  }

  vs results;
  if (!setUpCdmaPositionCall(m, results)) return false;
  if (!bestXY) m.evPrintCdmaMobileInfo("Print_NOT", results);
  // A class that is no whole number is an unknown class.
  const int mobileClass = wholeNumberOf(m.sendSCPIAsk(":CALL:CDMA:MSINfo:MSCLass?")).value_or(0);
  double nominal[6];
  for (int b = 0; b < 6; ++b) nominal[b] = nominalMaxPower(mobileClass, b);
  progressEvent(m, 0, " ");
  m.SENDRESULTEVENT("Call is active now, test starts");

  if (!bestXY) {
    std::vector<double> totals(5, 0.0);
    for (int r = 1; r <= 5; ++r) {
      const std::string slot = std::to_string(r) + (xy ? column : "");
      const std::string caption = "Meas Pos " + (r > 1 ? slot : std::to_string(r));
      progressStep(m, 0, caption);
      if (r > 1) m.CONTINUEEVENT("Position \n" + slot + "\n please.\n");
      if (!positionLoss(m, caption, nominal, totals[static_cast<size_t>(r - 1)])) return false;
    }
    m.cdmaPositionLosses() = totals;
  } else if (!xy) {
    m.SENDRESULTEVENT("Overall best position is ,,," + row);
    m.CONTINUEEVENT(sliderPrompt(row, "Auto-Coupling measurement"));
    m.couplingText = "POSITION=" + row + "\n";
  } else {
    m.CONTINUEEVENT("Please,\nset slider to Y-position\n" + row +
                    "\nand press CONTINUE to start the\nX-Position-Finder\n");
    std::vector<double> totals(5, 0.0);
    std::vector<bool> accepted(5, false);
    for (size_t x = 0; x < 5; ++x) {
      const std::string slot = row + kColumns[x];
      progressStep(m, 0, "Meas Pos " + slot);
      if (m.DECISIONEVENT(slotPrompt(slot)) != 1) continue;
      if (!positionLoss(m, "Meas Pos " + slot, nominal, totals[x])) return false;
      accepted[x] = true;
    }
    for (size_t x = 0; x < 5; ++x) totals[x] += m.ltePositionLosses()[x];
    const std::optional<int> best = bestSlot(totals, accepted, true);
    if (!best) {
      m.evCdmaRelByBS(results);
      m.CONTINUEEVENT("Test Not Possible");
      return false;
    }
    const std::string bestSlotText = row + kColumns[*best];
    const std::string separator(52, '#');
    PositionLog log;
    log.open("Combined_LteCdmaPosLog.Log", true);
    log.line(separator);
    log.line("TOTAL Lossed (CDMA+LTE) at Best Y-Position = " + row);
    for (size_t x = 0; x < 5; ++x)
      log.line("Total LTE+CDMA LOSS " + row + kColumns[x] + "= " + doubleToString(totals[x]));
    log.line(separator);
    log.line(std::string("Best X-Position Loss = ") + kColumns[*best]);
    log.line("Best Overall-Position Based on Loss= " + bestSlotText);
    log.line(separator);
    log.close();
    m.CONTINUEEVENT(sliderPrompt(bestSlotText, "Auto-Coupling measurement"));
    m.couplingText = "POSITION=" + bestSlotText + "\n";
  }
  m.evCdmaRelByBS(results);
  m.sendSCPICmd(":CONF:CSYS NONe");
  runhooks::pauseMs(10000);
  return true;
}

}  // namespace cdmafinder

bool cdmaPositionFinderYOnly(MT610& m, const std::string& setupArgument) {
  return cdmafinder::finder(m, setupArgument, false);
}

bool cdmaPositionFinderBestXY(MT610& m, const std::string& setupArgument) {
  return cdmafinder::finder(m, setupArgument, true);
}

}  // namespace coupling
