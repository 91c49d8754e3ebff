// CDMA power of a phone on a call: the open-loop power against the open-loop estimate, the
// maximum-power limits by band and power class (also for EV-DO), the maximum-power measurement and
// the base station's closed-loop power-control modes.
#include <cmath>
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdmapower {

// The three values of a band's open-loop class table: classes 1 to 5, then any other class.
struct ClassRow {
  double upper[6];
  double lower[6];
  // Takes the place of lower when the VZW limits are chosen; the upper value is the same in both
  // cases.
  double vzwLower[6];
};

// In these three tables the last column pairs the highest upper value with the lowest lower value
// of its row, so a phone of unknown class is judged by the widest window of its band.
constexpr ClassRow kUs800 = {
    {36.5, 33.5, 29.5, 36.5, 36.5, 36.5}, {17.5, 14.5, 10.5, 10.5, 10.5, 10.5}, {16.0, 13.0, 9.0, 9.0, 9.0, 9.0}};
constexpr ClassRow kPcs = {
    {33.0, 29.5, 24.5, 19.5, 14.5, 33.0}, {14.5, 10.5, 5.5, 0.5, -4.5, -4.5}, {12.5, 8.5, 3.5, -1.5, -6.5, -6.5}};
constexpr ClassRow kNmt450 = {
    {34.5, 33.5, 29.5, 24.5, 34.5, 34.5}, {15.5, 14.5, 10.5, 5.5, 5.5, 5.5}, {15.5, 14.5, 10.5, 5.5, 5.5, 5.5}};

// A band of the maximum-power table: its word in a band name, the word its traces use, its class
// query, its class limits (lower and upper members, one pair per class), the VZW lower values of
// classes 1 to 5 (NaN: none), and the limits and trace of any other class.
struct MaxPowerBand {
  // Searched for inside a longer band name by maxPowerBand, but compared as a whole by
  // findMaxPowerBand.
  const char* match;
  const char* traceWord;
  const char* classQuery;
  // Pointers to members rather than values: the limits are read from the object handed to
  // maxPowerLimits at each call, so limits changed in that object take effect without touching
  // this table.
  double CommonTechnology::*lower[5];
  double CommonTechnology::*upper[5];
  // Entries of the two pointer arrays from this index on can be nullptr, so a class has to be
  // checked against this count before they are used.
  int classes;
  double vzwLower[5];
  double otherUpper;
  double otherLower;
  double otherVzwLower;
  const char* otherTrace;
};

// Writes the lower and the upper pointer list of a band with five classes, in that order, which
// has to match the order of the members in MaxPowerBand. US800 and NMT450 have fewer classes and
// spell out their lists, filled up with nullptr.
#define CDMAPOWER_PAIRS(b)                                                              \
  {&CommonTechnology::Li_cdma_##b##_PC1_L, &CommonTechnology::Li_cdma_##b##_PC2_L,      \
   &CommonTechnology::Li_cdma_##b##_PC3_L, &CommonTechnology::Li_cdma_##b##_PC4_L,      \
   &CommonTechnology::Li_cdma_##b##_PC5_L},                                             \
  {                                                                                     \
    &CommonTechnology::Li_cdma_##b##_PC1_H, &CommonTechnology::Li_cdma_##b##_PC2_H,     \
        &CommonTechnology::Li_cdma_##b##_PC3_H, &CommonTechnology::Li_cdma_##b##_PC4_H, \
        &CommonTechnology::Li_cdma_##b##_PC5_H                                          \
  }

// NaN marks a missing value because any ordinary number, 0 included, could be a real limit. It
// equals nothing, itself included, so it has to be tested with std::isnan. It must stay above the
// table, which copies it while being initialized.
const double kNone = std::nan("");

const MaxPowerBand kMaxPowerBands[] = {
    {"US800",
     "US800",
     ":call:cdma:msin:mscl? US800",
     {&CommonTechnology::Li_cdma_US800_PC1_L, &CommonTechnology::Li_cdma_US800_PC2_L,
      &CommonTechnology::Li_cdma_US800_PC3_L, nullptr, nullptr},
     {&CommonTechnology::Li_cdma_US800_PC1_H, &CommonTechnology::Li_cdma_US800_PC2_H,
      &CommonTechnology::Li_cdma_US800_PC3_H, nullptr, nullptr},
     3,
     {kNone, kNone, kNone, kNone, kNone},
     38.0,
     23.0,
     23.0,
     "US800 PC 'Unknown'"},
    {"USPC",
     "PCS",
     ":call:cdma:msin:mscl? USPCs",
     CDMAPOWER_PAIRS(USPCS),
     5,
     {26, 21, 16, 11, 6},
     30.0,
     23.0,
     21.0,
     "PCS PC 'Unknown',,"},
    {"KPC",
     "KPCS",
     ":call:cdma:msin:mscl? KPCS",
     CDMAPOWER_PAIRS(KPCS),
     5,
     {kNone, kNone, kNone, kNone, kNone},
     30.0,
     23.0,
     23.0,
     "KPCS PC 'Unknown',,"},
    {"NMT450",
     "NMT450",
     ":call:cdma:msin:mscl? NMT450",
     {&CommonTechnology::Li_cdma_NMT450_PC1_L, &CommonTechnology::Li_cdma_NMT450_PC2_L,
      &CommonTechnology::Li_cdma_NMT450_PC3_L, &CommonTechnology::Li_cdma_NMT450_PC4_L, nullptr},
     {&CommonTechnology::Li_cdma_NMT450_PC1_H, &CommonTechnology::Li_cdma_NMT450_PC2_H,
      &CommonTechnology::Li_cdma_NMT450_PC3_H, &CommonTechnology::Li_cdma_NMT450_PC4_H, nullptr},
     4,
     {kNone, kNone, kNone, kNone, kNone},
     40.0,
     18.0,
     18.0,
     "NMT450 PC 'Unknown',,"},
    {"AWS",
     "AWS",
     ":call:cdma:msin:mscl? AWS",
     CDMAPOWER_PAIRS(AWS),
     5,
     {26, 21, 16, 11, 6},
     30.0,
     23.0,
     21.0,
     "AWS PC 'Unknown',,"},
    {"IMT2000",
     "IMT2000",
     ":call:cdma:msin:mscl? IMT2000",
     CDMAPOWER_PAIRS(IMT2000),
     5,
     {28, 23, 18, 13, 8},
     30.0,
     23.0,
     23.0,
     "IMT2000 PC 'Unknown',,"},
};
#undef CDMAPOWER_PAIRS

// Expects a word that maxPowerBand returned: "KPC" is found, the full name "KPCS" is not. The
// pointer leads into the static table, so the caller must not free it; nullptr means that the band
// is unknown.
const MaxPowerBand* findMaxPowerBand(const std::string& word) {
  for (const MaxPowerBand& b : kMaxPowerBands)
    if (word == b.match) return &b;
  return nullptr;
}

// One power verdict: the results-buffer row, the result line, Sv_Pfc and the band's code on FAIL.
void judgePower(MT610& m, const std::string& bufferItem, const std::string& lineItem, const std::string& value,
                double lower, double upper, std::vector<std::string>& results) {
  // Both limits belong to the passing range. A NaN makes both comparisons false, so a value that
  // yields one is judged FAIL and still reported with its original text.
  const double number = numberOrNaN(value);
  const bool pass = number >= lower && number <= upper;
  const std::string lowerText = doubleToString(lower), upperText = doubleToString(upper);
  m.evCdmaResultsBufferAdd(bufferItem, pass ? m.blankText : m.starText, value, lowerText, upperText, results);
  m.SENDRESULTEVENT(lineItem + lowerText + "," + upperText + "," + value + (pass ? ",dBm,PASS" : ",dBm,FAIL"));
  if (!pass) {
    ++m.Sv_Pfc;
    // Ties the failure code to the recorded traffic band, so that record has to be current when a
    // verdict is given.
    m.addFailureCode(m.cdmaBandFailureCode("0-", m.record(cdma::kTrafficBand)));
  }
}

}  // namespace cdmapower

namespace cdma {

// Picks the row by band and the column by class. For US800, class 3 and VZW limits, the index is 2
// and the window runs from 9.0 to 29.5; without VZW the lower end is 10.5.
void openLoopClassLimits(const std::string& band, int mobileClass, bool vzw, double& upper, double& lower) {
  // Every band other than US800 and NMT450 is judged by the PCS values, so KPCS, AWS and IMT2000
  // share them with USPC.
  const cdmapower::ClassRow& row = band == "US800"    ? cdmapower::kUs800
                                   : band == "NMT450" ? cdmapower::kNmt450
                                                      : cdmapower::kPcs;
  // Classes 1 to 5 become indexes 0 to 4; anything else, such as 0 for an unreadable class, lands
  // on the last column.
  const int i = mobileClass >= 1 && mobileClass <= 5 ? mobileClass - 1 : 5;
  upper = row.upper[i];
  lower = vzw ? row.vzwLower[i] : row.lower[i];
}

// Returns the table's own word for the first row whose word occurs in the name, so "KPCS" gives
// "KPC". The other functions of the table expect this word; an empty result stands for an unknown
// band.
std::string maxPowerBand(const std::string& bandName) {
  for (const cdmapower::MaxPowerBand& b : cdmapower::kMaxPowerBands)
    if (bandName.find(b.match) != std::string::npos) return b.match;
  return "";
}

// An unknown band has an empty query, so a caller should check the band before sending it.
std::string maxPowerClassQuery(const std::string& band) {
  const cdmapower::MaxPowerBand* b = cdmapower::findMaxPowerBand(band);
  return b == nullptr ? std::string() : b->classQuery;
}

// Works out the limits and the trace lines that explain them without talking to the test set;
// evCdmaGetMaxPowerLimits finds the band and class beforehand and shows the traces afterwards.
MaxPowerLimits maxPowerLimits(const CommonTechnology& limits, const std::string& band, int powerClass, bool vzw) {
  MaxPowerLimits out;
  const cdmapower::MaxPowerBand* b = cdmapower::findMaxPowerBand(band);
  // An unknown band has no row to read, so it gets fixed limits of 8 to 40 whatever the class or
  // the VZW setting.
  if (b == nullptr) {
    out.upper = 40.0;
    out.lower = 8.0;
    out.traces.push_back("Band 'Unknown' PC 'Unknown',," + doubleToString(out.lower) + "," + doubleToString(out.upper));
    return out;
  }
  // Guards the member pointers below, which are nullptr past the band's last class. Class 4 on
  // US800, for example, takes the values for any other class.
  const bool hasLimit = powerClass >= 1 && powerClass <= b->classes;
  if (hasLimit) {
    const int i = powerClass - 1;
    out.upper = limits.*(b->upper[i]);
    // The VZW value wins only where the row has one: USPC class 2 gets 21, while KPCS holds NaN
    // and keeps its configured lower limit.
    out.lower = vzw && !std::isnan(b->vzwLower[i]) ? b->vzwLower[i] : limits.*(b->lower[i]);
  } else {
    out.upper = b->otherUpper;
    out.lower = vzw ? b->otherVzwLower : b->otherLower;
  }
  const bool us800 = band == "US800";
  // On US800 the VZW lower limit depends on the upper one, so it is worked out after that is known
  // and replaces the value chosen above. An unknown class gives 38 - 8.5 = 29.5.
  if (us800 && vzw) {
    out.lower = out.upper - 8.5;
    out.traces.push_back("US800 Lower,," + doubleToString(out.lower) + "," + doubleToString(out.upper));
  }
  if (hasLimit) {
    const std::string stem = std::string(b->traceWord) + " PC " + std::to_string(powerClass);
    const bool blank = powerClass == 3 && (band == "USPC" || band == "AWS" || band == "IMT2000");
    out.traces.push_back(stem + " Upper Limit,,," + (blank ? " " : "") + doubleToString(out.upper));
    out.traces.push_back(stem + " Lower Limit,,," + doubleToString(out.lower));
  } else if (us800) {
    // The US800 text for an unknown class ends without commas and is used for two lines, one per
    // limit; the texts of the other bands end in ",," and take both limits on one line.
    out.traces.push_back(std::string(b->otherTrace) + " Upper Limit,,," + doubleToString(out.upper));
    out.traces.push_back(std::string(b->otherTrace) + " Lower Limit,,," + doubleToString(out.lower));
  } else {
    out.traces.push_back(std::string(b->otherTrace) + doubleToString(out.lower) + "," + doubleToString(out.upper));
  }
  return out;
}

}  // namespace cdma

void MT610::evCdmaOpenEstLimits(double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaOpenEstLimits", [&] {
    std::string band;
    // A name counts only if it occurs in the recorded traffic band and the test set knows it,
    // because it is put into the class query below.
    for (const char* name : {"US800", "USPC", "KPCS", "IMT2000", "NMT450", "AWS"})
      if (record(cdma::kTrafficBand).find(name) != std::string::npos && knowsCdmaBand(name)) {
        band = name;
        break;
      }
    if (band.empty()) {
      // Without a band there is no class to ask for; these are the highest upper and the lowest
      // non-VZW lower value of the three class tables.
      upper = 36.5;
      lower = -4.5;
      return;
    }
    // A class that is no whole number is an unknown class, with the band's common limits.
    const int mobileClass = wholeNumberOf(sendSCPIAsk(":call:cdma:msin:mscl? " + band)).value_or(0);
    cdma::openLoopClassLimits(band, mobileClass, vzwLimits == 1, upper, lower);
  });
}

void MT610::evCdmaMeasCurrentPower(vs& results, std::string count) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasCurrentPower", [&] {
    if (debugTrace() == 1) {
      SENDRESULTEVENT("CDMA CdmaMeasCurrentPower");
      SENDRESULTEVENT("Open Loop Est Upper Adjust,,," + doubleToString(Li_cdma_OpenLoopEst_H));
      SENDRESULTEVENT("Open Loop Est Lower Adjust,,," + doubleToString(Li_cdma_OpenLoopEst_L));
    }
    const double base = stringToDouble(record(cdma::kBaseLevel), 0);
    // Both limits move against the base level: at -75 the term base + 73 is -2, so each adjustment
    // is raised by 2. With VZW limits the configured lower adjustment is not used, and the same
    // level gives -73 + 75 - 11 = -9.
    double upper = Li_cdma_OpenLoopEst_H - (base + 73);
    double lower = vzwLimits == 1 ? -73 - base - 11 : Li_cdma_OpenLoopEst_L - (base + 73);
    // A phone expected near its top power is judged by its class limits.
    if (lower > -4.5) evCdmaOpenEstLimits(upper, lower);
    if (count.empty()) count = "1";
    sendSCPICmd("MEAS:CDMA:ARR:RFTX:POW " + count);
    // The call is checked after the measurement has been started and before its result is fetched,
    // so a stop set here leaves without a verdict.
    evCdmaGetSignCondition(1, "Open loop power", results);
    if (stopFlag) return;
    // Fetched for both kinds of count; with more than one measurement this answer is set aside and
    // the average is asked for next. A count that reads as 0 gets no verdict at all.
    const std::string single = sendSCPIAsk("FETC:CDMA:RFTX:POW?");
    const double n = stringToDouble(count, 0);
    if (n == 1.0)
      cdmapower::judgePower(*this, "POWer", "MS Open Loop Power,", single, lower, upper, results);
    else if (n > 1.0)
      cdmapower::judgePower(*this, "POWer Ave", "MS Open Loop Power,", sendSCPIAsk("CALC:MAV?"), lower, upper, results);
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA CdmaMeasCurrentPower");
    svCheckSystemError(results);
  });
}

void MT610::evCdmaGetMaxPowerLimits(double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetMaxPowerLimits", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("Getting Max Power Limits");
    // The active system decides both where the band is recorded and where the power class comes
    // from: the settings for EV-DO, the phone's answer for CDMA.
    const bool evdo = sendSCPIAsk("CONF:CSYS?").find("EVDO") != std::string::npos;
    std::string band = cdma::maxPowerBand(evdo ? record(36) : record(cdma::kTrafficBand));
    if (band == "IMT2000" && !knowsCdmaBand(band)) band.clear();  // no class query, the common limits
    // Class 0 is in no band's range, so it selects the limits for any other class whenever no
    // whole number is found.
    int powerClass = 0;
    if (evdo) {
      const double* setting = band == "US800"     ? &evdoPowerClassUs800
                              : band == "USPC"    ? &evdoPowerClassUspcs
                              : band == "KPC"     ? &evdoPowerClassKpcs
                              : band == "NMT450"  ? &evdoPowerClassNmt450
                              : band == "AWS"     ? &evdoPowerClassAws
                              : band == "IMT2000" ? &evdoPowerClassImt2000
                                                  : nullptr;
      if (setting != nullptr) powerClass = wholeNumber<int>(*setting).value_or(0);
    } else if (!band.empty()) {
      powerClass = wholeNumberOf(sendSCPIAsk(cdma::maxPowerClassQuery(band))).value_or(0);
    }
    const cdma::MaxPowerLimits limits = cdma::maxPowerLimits(*this, band, powerClass, vzwLimits == 1);
    upper = limits.upper;
    lower = limits.lower;
    if (debugTrace() == 1)
      for (const std::string& t : limits.traces) SENDRESULTEVENT(t);
  });
}

// Takes a mode word, RESET, or a signed number of steps. RESET does its work only if the test set
// reports the alternating mode, with the quotes as part of the answer; otherwise nothing is sent
// beyond that question.
void MT610::evCdmaSetPowerControl(std::string mode, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetPowerControl", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA Power Control,,," + mode);
    if (cdma::oneOf(mode, {"UP", "DOWN", "ALTERNATING", "ALT", "ACTIVE", "ACT"})) {
      sendSCPICmd(":CONF:CDMA:BS:TCH:PCON:SEL " + mode);
    } else if (mode == "RESET") {
      if (sendSCPIAsk(":CONF:CDMA:BS:TCH:PCON:SEL?") == "\"ALT\"") {
        // Has to come before the reset: a bit left over from an earlier event would otherwise be
        // taken as the confirmation.
        sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?");  // reads and clears the event register
        sendSCPICmd(":CONF:CDMA:BS:TCH:PCON:RESET");
        constexpr int kPolls = 50;
        if (debugTrace() == 1) SENDRESULTEVENT("PWR_CTL_RESET_TIMEOU,,," + std::to_string(kPolls));
        bool confirmed = false;
        // The pauses add up to at most 50 x 100 ms = 5 s, plus the time of the queries. Leaving
        // early because the step was stopped counts as not confirmed and is reported as a failed
        // reset.
        for (int poll = 0; poll < kPolls && !confirmed; ++poll) {
          if (runhooks::stepStopped()) break;
          runhooks::pauseMs(100);
          // 16384 is bit 14 of the register, so other bits may be set beside it: 16385 confirms, 1
          // does not. An answer without a number reads as 0 and the polling goes on.
          confirmed = (std::atoi(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?").c_str()) & 16384) != 0;
        }
        if (!confirmed) {
          evCdmaResultsBufferAdd("DROPPED", starText, "Power COntrol Reset", "", "", results);
          SENDRESULTEVENT("POWER CONTROL RESET FAILED,,,, ,FAIL");
          ++Sv_Pfc;
          return;
        }
      }
      if (debugTrace() == 1) SENDRESULTEVENT("PWR CTRL RESET Finished");
    } else {
      // "-5" sends "down,5" and "5" sends "up,5". An unknown word reads as 0, and neither 0 nor a
      // number beyond 100 either way sends a command.
      const int steps = std::atoi(mode.c_str());
      if (steps >= 1 && steps <= 100)
        sendSCPICmd(":conf:cdma:bs:tch:pcon:once up," + std::to_string(steps));
      else if (steps >= -100 && steps <= -1)
        sendSCPICmd(":conf:cdma:bs:tch:pcon:once down," + std::to_string(-steps));
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA Power Control,,,");
    svCheckSystemError(results);
  });
}

void MT610::evCdmaMeasMaxMobilePower(std::string count, std::string level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaMeasMaxMobilePower", [&] {
    // This wide window stays in force while auto coupling is active, so the measurement is then
    // hardly limited by phone class.
    double upper = 50.0, lower = -60.0;
    if (autoCouplingActive == 0) evCdmaGetMaxPowerLimits(upper, lower);
    if (count.empty()) count = "1";
    if (level.empty()) level = "SAME";
    // Kept because the record is overwritten with the measurement's own level below and has to
    // describe the call's level again afterwards.
    const std::string kept = record(cdma::kBaseLevel);
    // False: a stop or an unexpected call state returns at once, without putting the level back.
    const bool finish = [&] {
      if (level != "SAME" && level != "SKIP") {
        const std::string text = level == "MINIMUM" || level == "MIN" ? doubleToString(cdmaMinimumBasePower) : level;
        const double value = stringToDouble(text, 0);
        // The number is checked, but the text is what gets sent, so both have to pass.
        if (!finiteInRange(value, -120, 0) || !cdma::sendableWord(text)) {
          stopFlag = true;
          record(cdma::kErrorParamName) = "strLevel";
          record(cdma::kErrorParamValue) = text;
          evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
          ++Sv_Pfc;
          return true;
        }
        sendSCPICmd(":CONF:CDMA:MEAS:RFTX:MAX:SPOW " + text);
      }
      record(cdma::kBaseLevel) = sendSCPIAsk(":CONF:CDMA:MEAS:RFTX:MAX:SPOW?");
      const int state = evCdmaGetSignCondition(1, "Measure Max Power", results);
      if (stopFlag) return false;
      // State 0 ends without a measurement but returns true, so the recorded level is still put
      // back.
      if (state == 0) return true;
      sendSCPICmd(":MEAS:CDMA:ARR:RFTX:MAX " + count);
      // The state is checked twice after the start, and the value is read only if both answers are
      // 1.
      const int first = evCdmaGetSignCondition(1, "Measure Max Power", results);
      if (stopFlag || first != 1) return false;
      const int second = evCdmaGetSignCondition(1, "Measure Max Power", results);
      if (stopFlag) return false;
      if (second != 1) return true;
      // The answer is dropped; the value judged is the one CALC:MAV? gives afterwards, for a
      // single measurement as well. The count only changes the names in the report.
      sendSCPIAsk(":FETC:CDMA:RFTX:MAX?");
      std::string value = sendSCPIAsk(":CALC:MAV?");
      // One decimal kept, the rest dropped (23.46 is 23.4).
      const size_t point = value.find('.');
      if (point != std::string::npos && value.size() - point - 1 > 1) value = value.substr(0, point + 2);
      const bool average = stringToDouble(count, 0) > 1;
      cdmapower::judgePower(*this, average ? "MAXIMUM Ave" : "MAXIMUM", average ? "MS Max Power Ave," : "MS Max Power,",
                            value, lower, upper, results);
      return true;
    }();
    if (!finish) return;
    record(cdma::kBaseLevel) = kept;
    svCheckSystemError(results);
  });
}
