// The AMPS transmitter measurements on the T640: carrier frequency error, power, SAT deviation and
// SAT frequency error, each read once per reading, averaged, cut and judged; and the power limits of
// the phone's mobile attenuation code.
#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "T640Text.h"

namespace {

// The items in the order they are read; maskIndex is the index of the item's bit in
// ampsTxItemMasks, digits the decimals its average keeps.
struct Item {
  int maskIndex;
  const char* query;
  int digits;
  const char* bufferItem;
  const char* unit;
};
enum { kFrequency, kPower, kSatDeviation, kSatFrequency };
constexpr Item kItems[4] = {
    {1, "MEAS:FREQ:ERR:RF?", 0, "AMPS_FREQ_ERROR", ",Hz,"},
    {2, "MEAS:POW:TRAN?", 2, "AMPS_POWER", ",dBm,"},
    {4, "MEAS:DEV:SAT?", 0, "AMPS_SAT_DEV", ",Hz,"},
    {3, "MEAS:FREQ:ERR:SAT?", 2, "AMPS_SAT_ERROR", ",Hz,"},
};

}  // namespace

void MT640::evAmpsGetPowerLimits(std::string mac, double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsGetPowerLimits", [&] {
    const bool trace = cdmaCoreWords[1] == 1;
    if (trace) SENDRESULTEVENT("Getting AMPS Power Limits for MAC,,," + mac);
    cdma::ampsMacPowerLimits(*this, mac, upper, lower, trace);
  });
}

void MT640::evAmpsMeasTxStd(std::string count, std::string itemMask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsMeasTxStd", [&] {
    const bool trace = cdmaCoreWords[1] == 1;
    if (trace) SENDRESULTEVENT("AMPS TX Standard Measurements");
    [&] {
      if (cdmaPhoneBands.find("AMPS") == std::string::npos) return;
      if (count.empty()) count = "1";
      if (stringToDouble(itemMask, 0) == 0) itemMask = "15";
      // Averages need at least one reading: a count below 1, or one that is no number an int holds,
      // is a bad parameter; so is a mask that is no such number.
      const std::optional<int> checkedCount = wholeNumberOf(count);
      if (!t640::isPlainNumber(count) || !checkedCount || *checkedCount < 1)
        return cdma::rejectCdmaParameter(*this, "strCount", count, "ILLEGAL COUNT", ",,FAIL", "ILLEGAL COUNT", results);
      const std::optional<int> checkedMask = wholeNumberOf(itemMask);
      if (!t640::isPlainNumber(itemMask) || !checkedMask)
        return cdma::rejectCdmaParameter(*this, "strItemMask", itemMask, "ILLEGAL ITEM MASK", ",,FAIL",
                                         "ILLEGAL ITEM MASK", results);
      const int n = *checkedCount;
      const int mask = *checkedMask;
      if ((ampsTxItemMasks[0] & mask) > 0) {
        evCdmaResultsBufferAdd("AMPS_STDTX", blankText, "", "", "", results);
        SENDRESULTEVENT("AMPS TX Tests");
      }
      auto selected = [&](const Item& item) {
        const int bit = ampsTxItemMasks[item.maskIndex];
        return (mask & bit) == bit;
      };
      std::string mac, sat;
      double sums[4] = {};
      for (int reading = 1; reading <= n; ++reading) {
        if (evCdmaGetSignCondition(1, "AMPS Transmit", results) != 2 || stopFlag) return;
        if (reading == 1) {
          evAMPSGetMissingMAC(mac);
          evAMPSGetMissingSAT(sat);
        }
        for (int p = 0; p < 4; ++p)
          if (selected(kItems[p]) && !runhooks::stepStopped())
            sums[p] += stringToDouble(sendSCPIAsk(kItems[p].query), 0);
      }
      double averages[4];
      for (int p = 0; p < 4; ++p) averages[p] = cdma::ampsCut(sums[p] / n, kItems[p].digits);
      struct Limits {
        double lower, upper;
      } limits[4] = {{Li_amps_Freq_L, Li_amps_Freq_H},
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
      evAmpsGetPowerLimits(mac, limits[kPower].upper, limits[kPower].lower);
      const std::string lineItems[4] = {"AMPS Freq Error", "AMPS PL " + mac, "AMPS SAT Deviation  " + sat,
                                        "AMPS SAT Freq Error " + sat};
      for (int p : {kFrequency, kPower, kSatFrequency, kSatDeviation}) {
        if (!selected(kItems[p])) continue;
        const double value = averages[p];
        const bool pass = value >= limits[p].lower && value <= limits[p].upper;
        const std::string valueText = doubleToString(value), lowerText = doubleToString(limits[p].lower),
                          upperText = doubleToString(limits[p].upper);
        evCdmaResultsBufferAdd(kItems[p].bufferItem, pass ? blankText : starText, valueText, lowerText, upperText,
                               results);
        SENDRESULTEVENT(lineItems[p] + "," + lowerText + "," + upperText + "," + valueText + kItems[p].unit +
                        (pass ? "PASS" : "FAIL"));
        if (!pass) {
          ++Sv_Pfc;
          addFailureCode("0-20,");
        }
      }
    }();
    if (trace) SENDRESULTEVENT("Finished AMPS TX Standard Measurements");
    svCheckSystemError(results);
  });
}

void T640Routine<T640Op::AMPS_ampsStdTx>::run(MT640& m, const char*, std::vector<std::string> args,
                                              std::vector<std::string>& results) {
  args.resize(std::max<size_t>(args.size(), 2));
  m.evAmpsMeasTxStd(args[0], args[1], results);
}
