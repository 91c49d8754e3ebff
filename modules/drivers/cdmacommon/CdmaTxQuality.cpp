// The transmitter-quality evaluator: the rows of one measurement judged in order against their
// averages, with the traces, VZW replacements, result lines and results-buffer rows of every model.
#include "CdmaTxQuality.h"

#include <cmath>

#include "CdmaCommon.h"
#include "DriverUtils.h"

namespace cdma {

// Works on the text, so what is cut is what would be printed: 1.2378 with 2 digits becomes 1.23,
// and -1.239 becomes -1.23, towards zero. A text without a point, or with no more digits than
// asked for, returns the value untouched.
double cutAverage(double value, int digits) {
  const std::string text = doubleToString(value);
  const size_t point = text.find('.');
  if (point == std::string::npos || text.size() - point - 1 <= static_cast<size_t>(digits)) return value;
  return stringToDouble(stringLeft(text, static_cast<int>(point) + 1 + digits), 0);
}

FerTxqPlan ferTxqPlan(int txqCode, int mask) {
  // Examples: code 3 with mask 3 gives mask 1027, "UP", 1; code 4 with the same mask gives 1024
  // alone, "DOWN", 2; code 0 gives mask 0, so nothing is judged.
  if ((txqCode & 1) == 0) mask &= 1024;
  switch (txqCode & 6) {
    case 2:
      return {mask | 1024, "UP", 1};
    case 4:
      return {mask | 1024, "DOWN", 2};
    case 6:
      return {mask | 1024, "", 3};
    default:
      return {mask & 1023, "", 0};
  }
}

bool judgeTxQuality(DriverCore& m, const std::vector<TxqRow>& rows, int mask, const std::vector<double>& averages,
                    std::vector<std::string>& results) {
  bool callFailed = false;
  for (const TxqRow& row : rows) {
    const TxqItem& item = *row.item;
    // Every bit of the item must be in the mask. The averages are indexed only after this test, so
    // they need to reach the positions of the selected items only.
    if ((mask & item.bit) != item.bit) continue;
    const double value = averages[static_cast<size_t>(item.position)];
    const std::string valueText = doubleToString(value);
    double lower = row.lower, upper = row.upper;
    const bool replaced = m.vzwLimits == 1 && !std::isnan(item.vzwUpper);
    // The traces come before the replacement below, so they show the row's own limits unless the
    // item asks for the VZW value or the row brings its own trace values.
    if (debugTrace(m) == 1) {
      const double shownUpper = std::isnan(row.upperTraceValue)
                                    ? (replaced && item.traceReplaced ? item.vzwUpper : upper)
                                    : row.upperTraceValue;
      const double shownLower = std::isnan(row.lowerTraceValue) ? lower : row.lowerTraceValue;
      if (!row.upperTrace.empty()) {
        m.SENDRESULTEVENT(row.upperTrace + doubleToString(shownUpper));
        m.SENDRESULTEVENT(row.lowerTrace + doubleToString(shownLower));
      } else if (!row.lowerTrace.empty()) {
        m.SENDRESULTEVENT(row.lowerTrace + doubleToString(lower) + "," + doubleToString(upper));
      }
    }
    if (replaced) upper = item.vzwUpper;
    const std::string lineItem = item.lineItem;
    // No value can meet a lower limit of 999 and an upper one of -999, so without this branch the
    // row would fail. It comes after the replacement: an upper limit set by VZW takes the row out
    // of this case and into the test.
    if (item.limitless && upper == -999.0 && lower == 999.0) {
      m.SENDRESULTEVENT(lineItem + ",,," + valueText + "," + item.unit + ",PASS");
      m.evCdmaResultsBufferAdd(item.bufferItem, m.blankText, valueText, "", "", results);
      continue;
    }
    const double judged = std::isnan(row.judgedValue) ? value : row.judgedValue;
    bool pass = false;
    std::string lowerText = doubleToString(lower), upperText = doubleToString(upper);
    // A NaN fails in every form, because each comparison with it is false. The limit a form does
    // not test is emptied but keeps its column.
    switch (item.form) {
      case TxqForm::TwoLimits:
        pass = judged >= lower && judged <= upper;
        break;
      case TxqForm::UpperOnly:
        pass = judged <= upper;
        lowerText.clear();
        break;
      case TxqForm::Rho:
        pass = judged >= lower;
        upperText.clear();
        break;
    }
    const std::string line =
        lineItem + "," + lowerText + "," + upperText + "," + valueText + "," + item.unit + (pass ? ",PASS" : ",FAIL");
    if (row.lineFirst) m.SENDRESULTEVENT(line);
    m.evCdmaResultsBufferAdd(item.bufferItem, pass ? m.blankText : m.starText, valueText, lowerText, upperText,
                             results);
    if (!row.lineFirst) m.SENDRESULTEVENT(line);
    if (pass) continue;
    // A failure does not end the loop; the remaining rows are still judged and reported.
    ++m.Sv_Pfc;
    if (row.marksCall) callFailed = true;
    m.addFailureCode(row.failCode);
    if (!row.failBox.empty()) m.CONTINUEEVENT(row.failBox);
  }
  return callFailed;
}

}  // namespace cdma
