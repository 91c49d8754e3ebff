#pragma once
// The transmitter-quality evaluator every model with CDMA shares: each technology or model gives its
// own item table (the positions of its averages, its line and results-buffer items) and the rows with
// its limits; the evaluator judges them the same way for all (CdmaTxQuality.cpp).
#include <limits>
#include <string>
#include <vector>

#include "DriverCore.h"

namespace cdma {

// A transmitter-quality item as the evaluator judges it for every item table: its bit in the item
// mask, the average it is judged on, its result-line and results-buffer items, its line form, and
// how VZW limits change it.
enum class TxqForm { TwoLimits, UpperOnly, Rho };
struct TxqItem {
  int bit;
  int position;  // index of its average
  const char* lineItem;
  const char* unit;
  const char* bufferItem;
  TxqForm form;
  bool limitless;      // a pair with upper -999 and lower 999 is reported without a test
  double vzwUpper;     // upper limit while vzwLimits is 1 (NaN: unchanged)
  bool traceReplaced;  // the upper-limit trace shows the VZW replacement
};
// One item of a measurement with its limits resolved for the band and power mode.
struct TxqRow {
  const TxqItem* item;
  double lower;
  double upper;
  std::string upperTrace;  // trace texts, each followed by its value; an empty upperTrace makes
  std::string lowerTrace;  // lowerTrace one line followed by lower, "," and upper
  double upperTraceValue;  // the values the traces show (the adjustments of the open loop)
  double lowerTraceValue;
  std::string failCode;    // added at once on FAIL (the CDMA frequency error)
  bool marksCall = true;   // a FAIL marks the call failed (the band code follows at the end)
  bool lineFirst = false;  // the result line goes before the results-buffer row (power)
  std::string failBox;     // CONTINUEEVENT text after a FAIL (the maximum-power hint)
  // The value the limits test when it is not the average (the smallest single reading); NaN: the
  // average. The lines show the average either way.
  double judgedValue = std::numeric_limits<double>::quiet_NaN();
};
// Judges the rows whose bit the mask holds, in order: traces, VZW replacement, the test by the
// item's form, the results-buffer row and result line, Sv_Pfc + 1 on FAIL. True when a failure
// marked the call.
bool judgeTxQuality(DriverCore& m, const std::vector<TxqRow>& rows, int mask, const std::vector<double>& averages,
                    std::vector<std::string>& results);
// An average cut to the given digits after the point as doubleToString writes it (no rounding).
double cutAverage(double value, int digits);

// The transmit-quality plan of a FER test's code: bit 0 keeps the other items of the mask (else only
// the power item, 1024, stays), bits 1 and 2 the closed-loop power-control direction of the
// measurement (2 up, 4 down, both: direction 3 with nothing sent, neither: direction 0 and no power
// item). The power-control word ("UP", "DOWN", "" none) goes out in the model's own command.
struct FerTxqPlan {
  int mask;
  const char* powerControl;
  int powerMode;
};
FerTxqPlan ferTxqPlan(int txqCode, int mask);

}  // namespace cdma
