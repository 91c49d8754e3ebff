// GPRS and EGPRS transmitter measurements of one uplink timeslot: the averaged array measurement,
// its data line and one judged result line per selected item.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "PacketMeasurements.h"
#include "platform/text/numtext.h"

using namespace gsmmeasure;

namespace {

using Results = std::vector<std::string>;

// Answer "-9999" with no further value: the test set has no result for the slot.
bool isNoResultAnswer(const std::string& answer, const Results& values) {
  return answer.find("-9999") != std::string::npos && values.size() <= 1;
}

// How an EGPRS item finds its limits and its value.
enum class EgprsLimits { Power, Frequency, Pair, BurstBits };

struct EgprsItem {
  int bit;
  size_t position;
  const char* item;
  EgprsLimits limits;
  double CommonTechnology::*lower;  // the pair of EgprsLimits::Pair and BurstBits
  double CommonTechnology::*upper;
  const char* format;  // of the limits
  const char* unit;
};

// In the order they are judged. The phase errors come after position 18 of the answer.
const EgprsItem kEgprsItems[] = {
    {egprsitem::kTxPower, 7, "TX-Power,", EgprsLimits::Power, nullptr, nullptr, "%.2f", "dBm"},
    {egprsitem::kFrequencyError, 4, "Frequency Error,", EgprsLimits::Frequency, nullptr, nullptr, "%.2f", "Hz"},
    {egprsitem::kTemplate, 8, "Template Check,", EgprsLimits::Pair, &CommonTechnology::Ptt_checkL,
     &CommonTechnology::Ptt_checkH, "%.0f", "stat"},
    {egprsitem::kEvmRms, 0, "TX-EVM RMS,", EgprsLimits::Pair, &CommonTechnology::Li_edge_rms_L,
     &CommonTechnology::Li_edge_rms_H, "%.1f", "%"},
    {egprsitem::kEvmPeak, 1, "TX-EVM Peak,", EgprsLimits::Pair, &CommonTechnology::Li_edge_peak_L,
     &CommonTechnology::Li_edge_peak_H, "%.1f", "%"},
    {egprsitem::kEvm95, 2, "TX-EVM 95th%,", EgprsLimits::Pair, &CommonTechnology::Li_edge_evm95_L,
     &CommonTechnology::Li_edge_evm95_H, "%.1f", "%"},
    {egprsitem::kOriginOffset, 3, "Origin Offset,", EgprsLimits::Pair, &CommonTechnology::Li_edge_offset_L,
     &CommonTechnology::Li_edge_offset_H, "%.1f", "dBc"},
    {egprsitem::kBurstLength, 5, "Burst Length,", EgprsLimits::Pair, &CommonTechnology::Li_edge_burst_sec_L,
     &CommonTechnology::Li_edge_burst_sec_H, "%.1f", "\xB5s"},
    {egprsitem::kBurstLengthBits, 5, "Burst Length Bits,", EgprsLimits::BurstBits,
     &CommonTechnology::Li_edge_burst_bit_L, &CommonTechnology::Li_edge_burst_bit_H, "%.1f", "bits"},
    {egprsitem::kPhaseErrorRms, 18, "Phase Error RMS,", EgprsLimits::Pair, &CommonTechnology::Li_edge_phase_rms_L,
     &CommonTechnology::Li_edge_phase_rms_H, "%.1f", "deg"},
    {egprsitem::kPhaseErrorPeak, 17, "Phase Error Peak,", EgprsLimits::Pair, &CommonTechnology::Li_edge_phase_peak_L,
     &CommonTechnology::Li_edge_phase_peak_H, "%.1f", "deg"},
};

// An answer this short carries no phase error; the phase items are then reported as not tested.
constexpr size_t kValuesWithPhaseError = 19;

bool isPhaseItem(const EgprsItem& it) {
  return it.bit == egprsitem::kPhaseErrorRms || it.bit == egprsitem::kPhaseErrorPeak;
}

// A burst length in microseconds as bits (one bit per 3.6928 us), in whole hundredths.
double burstBits(double micro) {
  return std::isnan(micro) ? micro : roundToInt(micro * 0.27079722703639514 * 100) * 0.01;
}

// Judges the enabled EGPRS items; true when one failed. Positions the answer does not have fail
// their item with an empty value; a power control level without a table entry fails TX-Power
// with empty limits.
bool judgeEgprsItems(MT610& m, const Results& values, int itemMask, double channel, double powerLevel) {
  size_t needed = 0;
  for (const EgprsItem& it : kEgprsItems)
    if ((itemMask & it.bit) != 0 && !isPhaseItem(it) && it.position + 1 > needed) needed = it.position + 1;
  if (values.size() < needed)
    logError(m, "EGPRS TX ALL answer holds " + std::to_string(values.size()) + " values, " + std::to_string(needed) +
                    " needed for the selected items");

  bool failed = false;
  for (const EgprsItem& it : kEgprsItems) {
    if ((itemMask & it.bit) == 0) continue;
    if (isPhaseItem(it) && values.size() < kValuesWithPhaseError) {
      m.SENDRESULTEVENT(std::string(it.item) + ",,not tested");
      continue;
    }
    double lower = 0.0, upper = 0.0;
    bool haveLimits = true;
    switch (it.limits) {
      case EgprsLimits::Power:
        haveLimits = powerLimits(m, powerLevel, channel, lower, upper);
        break;
      case EgprsLimits::Frequency:
        frequencyLimits(m, channel, lower, upper);
        break;
      default:
        lower = m.*it.lower;
        upper = m.*it.upper;
        break;
    }
    const std::string limits =
        haveLimits ? platform::formatC(it.format, lower) + "," + platform::formatC(it.format, upper) : ",";
    if (it.position >= values.size()) {
      reportFailedItem(m, it.item, limits, "", it.unit);
      failed = true;
      continue;
    }
    double value = valueOf(values[it.position]);
    std::string shown = values[it.position];
    if (it.limits == EgprsLimits::BurstBits) {
      value = burstBits(value);
      shown = std::isnan(value) ? std::string() : platform::formatC("%.2f", value);
    }
    if (!haveLimits) {
      reportFailedItem(m, it.item, limits, shown, it.unit);
      failed = true;
      continue;
    }
    const std::string verdict = m.svPfCheck(value, lower, upper, "<>");
    m.SENDRESULTEVENT(std::string(it.item) + limits + "," + shown + "," + it.unit + "," + verdict);
    if (verdict == "FAIL") failed = true;
  }
  return failed;
}

}  // namespace

void svMeasureGprs(MT610& m, int arrayCount, int resultSlot, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureGprs", __FILE__, __LINE__, [&] {
    if (resultSlot == 0) resultSlot = 1;
    if (itemMask == 0) itemMask = gprsitem::kAll;
    if (m.rows().gprsBurstDetection) m.sendSCPICmd(":CONF:MEAS:PHAS:TBDE ON");
    if (m.rows().packetSlotResults) m.sendSCPICmd("CONFigure:GPRS:MSLot:RESult " + doubleToString(resultSlot));
    m.sendSCPIAsk(":MEASure:GPRS:ARRay:RFTX:ALL? " + doubleToFixedString(arrayCount, 0));
    const std::string answer = m.sendSCPIAsk(":CALC:MAV?");
    results.push_back(m.measurementDataLine("TX_ALL_GPRS,", doubleToString(resultSlot) + "," + answer + "," +
                                                                doubleToString(m.bandNumber) + "," +
                                                                doubleToString(itemMask)));
    m.SENDRESULTEVENT("TX-ALL; Slot " + doubleToString(resultSlot));
    // The expected level of the slot: the second multislot level for every slot but 1 and 3, or for
    // slot 2 alone (the model's row).
    const bool secondLevel = m.rows().gprsSecondLevelSlot2Only ? resultSlot == 2 : resultSlot != 1 && resultSlot != 3;
    const double level = secondLevel ? m.tchChannel() : m.msPowerLevel();
    Results values;
    tokenize(answer, ",", values);
    bool failed = false;
    if (values.size() < 2) {
      logError(m, "GPRS TX ALL answer holds " + std::to_string(values.size()) + " values, 2 expected");
      reportFailedItem(m, "TX-ALL,", ",", "", "");
      failed = true;
    } else {
      failed = judgeTxItems(m, values, itemMask, {m.mslTchChannel, level, false, true});
    }
    if (failed) addBandTag(m, "4-");
    m.svCheckSystemError(results);
  });
}

void svMeasureEgprs(MT610& m, int arrayCount, int resultSlot, int itemMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureEgprs", __FILE__, __LINE__, [&] {
    if (resultSlot == 0) resultSlot = 1;
    if (itemMask == 0) itemMask = egprsitem::kAll;
    if (m.rows().packetSlotResults) m.sendSCPICmd(":CONFigure:EGPRs:MSLot:RESult " + doubleToString(resultSlot));
    m.sendSCPIAsk(":MEASure:EGPRs:ARRay:RFTX:ALL? " + doubleToFixedString(arrayCount, 0));
    const std::string answer = m.sendSCPIAsk(":CALC:MAV?");
    m.SENDRESULTEVENT("TX-ALL; Slot " + doubleToString(resultSlot));
    Results values;
    tokenize(answer, ",", values);
    // Slots 2 and 4 take the level of slots 2 and 4, every other slot that of slots 1 and 3.
    const double level = resultSlot == 2 || resultSlot == 4 ? m.tchChannel() : m.msPowerLevel();
    bool failed = false;
    if (isNoResultAnswer(answer, values)) {
      reportFailedItem(m, "TX-ALL,", ",", "", "");
      failed = true;
    } else {
      results.push_back(m.measurementDataLine("TX_ALL_EDGE,", doubleToString(resultSlot) + "," + answer + "," +
                                                                  doubleToString(m.bandNumber) + "," +
                                                                  doubleToString(itemMask)));
      failed = judgeEgprsItems(m, values, itemMask, m.mslTchChannel, level);
    }
    if (failed) addBandTag(m, "5-");
    m.svCheckSystemError(results);
  });
}
