// AMPS transmitter measurements of a dual-mode phone on an AMPS voice channel: carrier frequency
// error, power by the mobile attenuation code, SAT deviation and SAT frequency error, averaged over
// an array and judged against the limit set.

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace ampstx {

// The four items in the order the test set reports them per measurement.
struct Item {
  // Index 0 belongs to no item: it decides whether the heading row is written.
  int maskIndex;  // index of its bit in ampsTxItemMasks
  int digits;     // digits its average keeps
  const char* bufferItem;
  // Carries its own commas, since it sits between the value and PASS or FAIL in the event line.
  const char* unit;
};
// The rows follow the FREQ, POW, SATD, SATF order of the configure command, because the position
// here is also the position in the fetched answer. The mask indices do not follow it: SAT
// deviation uses 4 and SAT frequency 3.
constexpr Item kItems[4] = {
    {1, 0, "AMPS_FREQ_ERROR", ",Hz,"},
    {2, 2, "AMPS_POWER", ",dBm,"},
    {4, 0, "AMPS_SAT_DEV", ",Hz,"},
    {3, 2, "AMPS_SAT_ERROR", ",Hz,"},
};
// These index kItems, averages, limits and lineItems alike, so all four must keep the same order.
enum { kFrequency, kPower, kSatDeviation, kSatFrequency };

}  // namespace ampstx

// Takes mac by value, so raising it below changes only the limit look-up and not the code the
// caller prints.
void MT610::evAmpsGetPowerLimits(std::string mac, double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsGetPowerLimits", [&] {
    const bool trace = debugTrace() == 1;
    if (trace) SENDRESULTEVENT("Getting AMPS Power Limits for MAC,,," + mac);
    const double powerClass = stringToDouble(sendSCPIAsk(":call:cdma:msin:mscl? US800"), 0);
    // Power classes from 3 up have no separate limits for codes 0 and 1: class 3 with code "1" is
    // judged as "2", while class 2 keeps "1".
    if (powerClass >= 3 && (mac == "0" || mac == "1")) mac = "2";
    cdma::ampsMacPowerLimits(*this, mac, upper, lower, trace);
    // The window widens by 8 dB in all: limits of 20 and 30 would become 17.5 and 35.5.
    if (vzwLimits == 1) {
      upper += 5.5;
      lower -= 2.5;
      if (trace)
        SENDRESULTEVENT("Adjusted Lower Limit / Upper Limit,," + doubleToString(lower) + "," + doubleToString(upper));
    }
  });
}

// Configures the group measurement, fetches it in up to four attempts, averages each item and
// reports those the mask selects. Failures are counted in Sv_Pfc.
void MT610::evAmpsMeasTxStd(std::string count, std::string itemMask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsMeasTxStd", [&] {
    const bool trace = debugTrace() == 1;
    if (trace) SENDRESULTEVENT("AMPS TX Standard Measurements");
    // False: a stop returns at once, without the closing error check.
    const bool finish = [&] {
      // A phone without AMPS is not measured, yet the closing error check still runs.
      if (cdmaPhoneBands.find("AMPS") == std::string::npos) return true;
      if (count.empty()) count = "1";
      // A mask that reads as 0 becomes 15, the four lowest bits.
      if (stringToDouble(itemMask, 0) == 0) itemMask = "15";
      const std::optional<int> checkedCount = wholeNumberOf(count), checkedMask = wholeNumberOf(itemMask);
      if (!checkedCount || !checkedMask) {
        // When both parameters are bad, only the count is reported.
        const bool badCount = !checkedCount;
        cdma::rejectCdmaParameter(*this, badCount ? "strCount" : "strItemMask", badCount ? count : itemMask,
                                  badCount ? "ILLEGAL COUNT" : "ILLEGAL ITEM MASK", ",,FAIL",
                                  badCount ? "ILLEGAL COUNT" : "ILLEGAL ITEM MASK", results);
        return false;
      }
      const int n = *checkedCount;
      const int mask = *checkedMask;
      if ((mask & ampsTxItemMasks[0]) != 0) {
        evCdmaResultsBufferAdd("AMPS_STDTX", blankText, "", "", "", results);
        SENDRESULTEVENT("AMPS TX Tests");
      }
      sendSCPICmd(":CONF:AMPS:MEAS:GRO:RFTX FREQ, POW, SATD, SATF");
      // State 2 is the one value that lets the measurement go on; another state ends it quietly,
      // with the closing error check.
      int state = evCdmaGetSignCondition(1, "AMPS Transmit", results);
      if (stopFlag) return false;
      if (state != 2) return true;
      std::string mac, sat;
      // Both codes come back as "-9999" when the recorded one is out of range, and that text then
      // shows in the report lines.
      evAMPSGetMissingMAC(mac);
      evAMPSGetMissingSAT(sat);

      vs values;
      bool complete = false;
      for (int attempt = 1; attempt <= 4 && !complete; ++attempt) {
        sendSCPICmd(":MEAS:AMPS:ARR:RFTX:GRO " + std::to_string(n));
        if (trace) SENDRESULTEVENT("AMPS_Std_TX_TIMEOUT:,,," + std::to_string(ampsCountFactor * n));
        // A stop seen right after the measurement is started is recorded as a dropped call and
        // counted as a failure; the other stop checks return without a result row.
        if (stopFlag) {
          evCdmaResultsBufferAdd("DROPPED", starText, "AMPS Standard TX", "", "", results);
          SENDRESULTEVENT("AMPS STANDARD TX MEASUREMENT FAILED,,,,,FAIL");
          logMessage("     Dropped Call");
          ++Sv_Pfc;
          return false;
        }
        if (trace) SENDRESULTEVENT("AMPS_Std_TX_TIMEOUT Finished");
        // The link state is read again before the fetch, so an answer is taken only while the
        // state is still 2.
        state = evCdmaGetSignCondition(1, "AMPS Transmit", results);
        if (stopFlag) return false;
        if (state != 2) return true;
        tokenize(sendSCPIAsk("FETC:AMPS:RFTX:GRO?"), ",", values);
        // A count of 3 needs exactly 12 values. Requiring n >= 1 also keeps the averages below
        // from dividing by zero.
        complete = n >= 1 && values.size() == static_cast<size_t>(4 * n);
        if (trace)
          SENDRESULTEVENT((complete ? "AMPS Std TX        OK,,," : "AMPS Std TX        NULL,,,") +
                          std::to_string(attempt));
      }
      // Short of four values per measurement after the fourth answer: nothing to average.
      if (!complete) {
        SENDRESULTEVENT("AMPS STANDARD TX MEASUREMENT FAILED,,,,,FAIL");
        ++Sv_Pfc;
        return true;
      }
      double averages[4] = {};
      for (int p = 0; p < 4; ++p) {
        double sum = 0;
        // The answer is interleaved by measurement: with n = 2, the power values (p = 1) sit at
        // positions 1 and 5.
        for (int i = 0; i < n; ++i) sum += numberOrNaN(values[static_cast<size_t>(4 * i + p)]);
        averages[p] = cdma::ampsCut(sum / n, ampstx::kItems[p].digits);
      }
      struct Limits {
        double lower, upper;
      };
      // Listed in kItems order. The power entry is a placeholder until evAmpsGetPowerLimits fills
      // it, as it depends on the mobile attenuation code.
      Limits limits[4] = {{Li_amps_Freq_L, Li_amps_Freq_H},
                          {0, 0},
                          {Li_amps_SAT_Dev_L, Li_amps_SAT_Dev_H},
                          {Li_amps_SAT_Freq_L, Li_amps_SAT_Freq_H}};
      if (trace) {
        SENDRESULTEVENT("AMPS Frequency Error Upper Limit:,,," + doubleToString(Li_amps_Freq_H));
        SENDRESULTEVENT("AMPS Frequency Error Lower Limit:,,," + doubleToString(Li_amps_Freq_L));
        SENDRESULTEVENT("SAT Frequency Error Upper Limit:,,," + doubleToString(Li_amps_SAT_Freq_H));
        SENDRESULTEVENT("SAT Frequency Error Lower Limit:,,," + doubleToString(Li_amps_SAT_Freq_L));
        SENDRESULTEVENT("SAT Deviation Upper Limit:,,," + doubleToString(Li_amps_SAT_Dev_H));
        SENDRESULTEVENT("SAT Deviation Lower Limit:,,," + doubleToString(Li_amps_SAT_Dev_L));
      }
      evAmpsGetPowerLimits(mac, limits[ampstx::kPower].upper, limits[ampstx::kPower].lower);
      const std::string lineItems[4] = {"AMPS Freq Error", "AMPS PL " + mac, "AMPS SAT Deviation  " + sat,
                                        "AMPS SAT Freq Error " + sat};
      // The report order differs from the answer order: SAT frequency comes before SAT deviation.
      for (int p : {ampstx::kFrequency, ampstx::kPower, ampstx::kSatFrequency, ampstx::kSatDeviation}) {
        const ampstx::Item& item = ampstx::kItems[p];
        const int bit = ampsTxItemMasks[item.maskIndex];
        // All bits of the item's mask must be set, whereas the heading row needs just one bit in
        // common.
        if ((mask & bit) != bit) continue;
        const double value = averages[p];
        // Both limits are inclusive. A NaN average fails, since comparisons with NaN are false.
        const bool pass = value >= limits[p].lower && value <= limits[p].upper;
        const std::string valueText = doubleToString(value), lowerText = doubleToString(limits[p].lower),
                          upperText = doubleToString(limits[p].upper);
        evCdmaResultsBufferAdd(item.bufferItem, pass ? blankText : starText, valueText, lowerText, upperText, results);
        SENDRESULTEVENT(lineItems[p] + "," + lowerText + "," + upperText + "," + valueText + item.unit +
                        (pass ? "PASS" : "FAIL"));
        if (!pass) {
          ++Sv_Pfc;
          addFailureCode("0-20,");
        }
      }
      return true;
    }();
    if (!finish) return;
    if (trace) SENDRESULTEVENT("Finished AMPS TX Standard Measurements");
    svCheckSystemError(results);
  });
}
