// The phone's open-loop power, averaged over a number of readings and judged against the window of
// the cell's base level; and the power step, which measures the open-loop power or, with the power
// control held up or down, the maximum or the minimum power.
#include <optional>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"

namespace t640 {

std::optional<int> measurementCount(MT640& m, const std::string& text, const std::string& syntax) {
  const std::optional<int> count = wholeNumberOf(text.empty() ? std::string("1") : text);
  if (count && *count >= 1) return count;
  m.PrintParameterErrorMessage(syntax, 1);
  return std::nullopt;
}

}  // namespace t640

void MT640::evCdmaMeasCurrentPower(vs& results, std::string count) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasCurrentPower", [&] {
    const std::optional<int> readings = t640::measurementCount(*this, count, "evCdmaMeasCurrentPower");
    if (!readings) return;
    const int n = *readings;
    const bool trace = cdma::debugTrace(*this) == 1;
    if (trace) {
      SENDRESULTEVENT("CDMA CdmaMeasCurrentPower");
      SENDRESULTEVENT("Open Loop Est Upper Adjust,,," + doubleToString(Li_cdma_OpenLoopEst_H));
      SENDRESULTEVENT("Open Loop Est Lower Adjust,,," + doubleToString(Li_cdma_OpenLoopEst_L));
    }
    // The window around the open-loop estimate of the cell's level; a lower limit above -4.5 dBm
    // gives way to the band's and power class's limits.
    const double level = stringToDouble(cdma::record(*this, cdma::kBaseLevel), 0);
    double lower = vzwLimits == 1 ? -73 - level - 11 : Li_cdma_OpenLoopEst_L - (level + 73);
    double upper = Li_cdma_OpenLoopEst_H - (level + 73);
    if (lower > -4.5) evCdmaOpenEstLimits(upper, lower);

    // A dropped call is reported by each check, and the readings go on. A Stop ends them: the
    // readings taken are judged and nothing more is sent.
    evCdmaGetSignCondition(1, "Open loop power", results);
    double sum = 0.0;
    int taken = 0;
    for (; taken < n && !runhooks::stepStopped(); ++taken) {
      sum += numberOrNaN(sendSCPIAsk("MEAS:POW:TRAN?"));
      evCdmaGetSignCondition(1, "Open loop power", results);
    }
    const bool stopped = taken < n;
    if (taken == 0) return;
    // A reading that is no number leaves the mean unreadable, and it fails.
    const std::string valueText = doubleToFixedString(sum / taken, 2);
    const double value = numberOrNaN(valueText);
    const bool pass = value >= lower && value <= upper;
    const std::string lowerText = doubleToString(lower), upperText = doubleToString(upper);
    evCdmaResultsBufferAdd(taken > 1 ? "POWer Ave" : "POWer", pass ? blankText : starText, valueText, lowerText,
                           upperText, results);
    SENDRESULTEVENT("MS Open Loop Power," + lowerText + "," + upperText + "," + valueText +
                    (pass ? ",dBm,PASS" : ",dBm,FAIL"));
    if (!pass) {
      ++Sv_Pfc;
      const std::string& band = cdma::record(*this, cdma::kTrafficBand);
      if (band != "NMT450") addFailureCode(t640::txqBandCode("0-", band));
    }
    if (trace) SENDRESULTEVENT("Finished CDMA CdmaMeasCurrentPower");
    if (!stopped) svCheckSystemError(results);
  });
}

void T640Routine<T640Op::CDMA_cdmaPow>::run(MT640& m, const char*, std::string name, std::vector<std::string> params,
                                            std::vector<std::string>& results) {
  if (params.empty()) return m.evCdmaMeasCurrentPower(results, "1");
  if (params.size() > 3) return m.PrintParameterErrorMessage(name, 1);
  const std::string kind = params.size() == 1 ? std::string() : params[1];
  const bool maximum = kind == "MAX POWER";
  if (!maximum && kind != "MIN POWER" && kind != "OPEN LOOP POWER" && !kind.empty())
    return m.PrintParameterErrorMessage(name, 1);
  if (!t640::measurementCount(m, params[0], name)) return;
  if (kind == "OPEN LOOP POWER" || kind.empty()) return m.evCdmaMeasCurrentPower(results, params[0]);

  // The power control held up (maximum) or down (minimum) while the power item alone is measured,
  // then the mode of before set again; an alternating mode also has its pattern reset.
  const std::string previous = keepPrintable(m.sendSCPIAsk("CALL:PCON:SEL?"));
  m.evCdmaSetPowerControl(maximum ? "UP" : "DOWN", results);
  runhooks::pauseMs(500);
  m.evCdmaMeasVectorErrorEmbedded(params[0], "1024", maximum ? 1 : 2, "SAME", results);
  m.evCdmaSetPowerControl(previous, results);
  if (previous == "ALT") m.evCdmaSetPowerControl("RESET", results);
}
