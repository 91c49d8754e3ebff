// The LTE transmitter spectrum commands of the T790: T790_SPECTRUM_FLATNESS, T790_CARRIER_LEAKAGE,
// T790_EMISSION_NON and T790_ADJ_CH_POWER. Each brings the phone to its test power with TPC commands
// first and never lets an unmeasured value pass.
#include <log4cxx/logger.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "UplinkPower.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"

namespace t790 {
namespace {

std::string decimals1(double v) { return DoubleToStringPrec(v, 1); }
std::string decimals2(double v) { return DoubleToStringPrec(v, 2); }

std::string formatted(const char* format, double value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void logWithoutTime(const std::string& text) { LOG4CXX_INFO(support::menueLogger(), text); }

// A shown result line: item, lower limit, upper limit, value, unit and verdict.
std::string resultRow(const std::string& item, const std::string& lower, const std::string& upper,
                      const std::string& value, const std::string& unit, const std::string& verdict) {
  return item + "," + lower + "," + upper + "," + value + "," + unit + "," + verdict;
}

// A failure that no limit verdict counted (an unmeasured value, a refused argument).
void countFailure(CommonTechnology* c) {
  if (c != nullptr) ++rundatanames::failCount(*c);
}

// Ends a command with its FAIL line, shown and recorded; the phone is detached and the cell deleted.
void endCommand(Session& session, T790Call& call, const std::string& line) {
  session.showLine(line);
  call.results.push_back(line);
  session.DetachAndDeleteCell();
}

std::string droppedCallLine(const std::string& word) { return "Dropped the call during " + word + ",,,,,FAIL"; }

int allocatedBlocks(int bandwidthIndex) {
  static const int kBlocks[6] = {6, 15, 25, 50, 75, 100};
  return bandwidthIndex >= 0 && bandwidthIndex <= 5 ? kBlocks[bandwidthIndex] : 0;
}

// A whole-number argument at index i: fallback when missing or empty, nothing when it is no number.
std::optional<int> wholeArgument(const std::vector<std::string>& args, size_t i, int fallback) {
  if (i >= args.size()) return fallback;
  std::string text = args[i];
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value < 0 || value > 1000) return std::nullopt;
  return static_cast<int>(value);
}

// The seven channels of the adjacent channel power measurement: the carrier and three pairs, in MHz.
struct ChannelLayout {
  double bandwidths[7];
  double offsets[7];
  float rollOffs[7];
};
// By bandwidth index 0-5; the FDD and TDD rows differ from index 3 on.
const ChannelLayout kFddLayouts[6] = {
    {{1.08, 1.08, 1.08, 1.08, 3.84, 3.84, 3.84}, {0, -1.4, 1.4, -2.0, 2.0, -3.4, 3.4}, {0, 0, 0, 0, 0, 0.22f, 0.22f}},
    {{2.7, 2.7, 2.7, 3.84, 3.84, 2.7, 2.7}, {0, -3.0, 3.0, -4.0, 4.0, -6.0, 6.0}, {0, 0, 0, 0.22f, 0.22f, 0, 0}},
    {{4.5, 3.84, 3.84, 3.84, 3.84, 4.5, 4.5},
     {0, -5.0, 5.0, -10.0, 10.0, -5.0, 5.0},
     {0, 0.22f, 0.22f, 0.22f, 0.22f, 0, 0}},
    {{9.0, 3.84, 3.84, 3.84, 3.84, 9.0, 9.0},
     {0, -7.5, 7.5, -12.5, 12.5, -10.0, 10.0},
     {0, 0.22f, 0.22f, 0.22f, 0.22f, 0, 0}},
    {{13.5, 13.5, 13.5, 3.84, 3.84, 3.84, 3.84},
     {0, -15.0, 15.0, -10.0, 10.0, -15.0, 15.0},
     {0, 0, 0.22f, 0.22f, 0.22f, 0.22f, 0.22f}},
    {{18.0, 18.0, 18.0, 3.84, 3.84, 3.84, 3.84},
     {0, -20.0, 20.0, -12.5, 12.5, -17.5, 17.5},
     {0, 0, 0, 0.22f, 0.22f, 0.22f, 0.22f}},
};
const ChannelLayout kTddLayouts[3] = {
    {{9.0, 9.0, 9.0, 1.28, 1.28, 1.28, 1.28},
     {0, -10.0, 10.0, -5.8, 5.8, -7.4, 7.4},
     {0, 0, 0, 0.22f, 0.22f, 0.22f, 0.22f}},
    {{13.5, 13.5, 13.5, 1.28, 1.28, 1.28, 1.28},
     {0, -15.0, 15.0, -8.3, 8.3, -9.9, 9.9},
     {0, 0, 0, 0.22f, 0.22f, 0.22f, 0.22f}},
    {{18.0, 18.0, 18.0, 1.28, 1.28, 1.28, 1.28},
     {0, -20.0, 20.0, -10.8, 10.8, -12.4, 12.4},
     {0, 0, 0, 0.22f, 0.22f, 0.22f, 0.22f}},
};
const ChannelLayout* channelLayout(int bandwidthIndex, bool tdd) {
  if (bandwidthIndex < 0 || bandwidthIndex > 5) return nullptr;
  if (tdd && bandwidthIndex >= 3) return &kTddLayouts[bandwidthIndex - 3];
  return &kFddLayouts[bandwidthIndex];
}

constexpr double kMaxTarget = 23.0;
constexpr float kMaxRefLevel = 37.0f;

}  // namespace

void Session::installSpectrumCommands() {
  setCommand("T790_SPECTRUM_FLATNESS", [this](T790Call& call) { commandSpectrumFlatness(call); });
  setCommand("T790_CARRIER_LEAKAGE", [this](T790Call& call) { commandCarrierLeakage(call); });
  setCommand("T790_EMISSION_NON", [this](T790Call& call) { commandEmissionNon(call); });
  setCommand("T790_ADJ_CH_POWER", [this](T790Call& call) { commandAdjacentChannelPower(call); });
}

// ---------------------------------------------------------------------------------------------
// T790_SPECTRUM_FLATNESS

void Session::commandSpectrumFlatness(T790Call& call) {
  CommonTechnology* c = common();
  const std::string word = "T790_SPECTRUM_FLATNESS";
  banner(word, true, true);
  logStep("|Starting RF Spectrum Flatness test");
  run_.ShowStepProgress(25, "Spectrum Flatness");
  int duplex = 0, bandwidthIndex = 0, cell = 0, ulDl = 1, specialSubframe = 4;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const bool tdd = duplex == 1;
  auto dropOut = [&] { endCommand(*this, call, droppedCallLine(word)); };
  // The power starts at -100 dBm, below the connection-check threshold.
  CheckUeConnection(-100.0);
  if (stopRequested()) return dropOut();
  logStep("|setupUplinkMeasurementChannel");
  ConfigureUlScheduler(cell, 0, allocatedBlocks(bandwidthIndex), 9, 3);

  const std::string powerLog = tdd ? "### T790_SPECTRUM_FLATNESS: Initial getTDDACLRValue with Ref as "
                                   : "### T790_SPECTRUM_FLATNESS: Initial getFDDACLRValue with Ref as ";
  logWithoutTime(powerLog + decimals2(kMaxRefLevel));
  float power = -100.0f;
  const int code = measureUplinkPower(tdd ? 1 : 0, bandwidthIndex, ulDl, specialSubframe, cell, kMaxRefLevel, &power,
                                      tdd ? 1 : 0, false);
  logStep("|" + formatted("UE Output power is %f", power));
  if (stopRequested()) return dropOut();
  showLine("Spectrum Flatness Test ,,,,,");
  run_.ShowStepProgress(40, "Spectrum Flatness");

  SteerRow row;
  row.word = word;
  row.target = kMaxTarget;
  row.lower = (c ? c->Li_LTE_Pow_Max_L : 0.0) + g_fLtePowerMaxOffset;
  row.upper = std::numeric_limits<double>::infinity();
  row.passes = 6;
  row.commandsOnlyAfterZero = true;
  row.waitMs = 500;
  row.tdd = tdd;
  row.bandwidthIndex = bandwidthIndex;
  row.ulDlConfig = ulDl;
  row.specialSubframe = specialSubframe;
  row.cell = cell;
  row.tddIgnored = 1;
  row.refLevel = kMaxRefLevel;
  row.logValueOnDrop = false;
  row.logBefore = powerLog;
  const SteerResult steered = SteerUeOutputPower(row, power, code, call.results);
  if (steered.ended) return;
  run_.ShowStepProgress(70, "Spectrum Flatness");
  if (steered.power < row.lower) {
    countFailure(c);
    call.results.push_back("T790_SPECTRUM_FLATNESS_FAIL,Max Power Not Reached,,,,,,,");
    showLine("Spectrum Flatness: Max Power Not Reached,,,,,FAIL");
    return;
  }

  logWithoutTime(std::string(tdd ? "### T790_SPECTRUM_FLATNESS: Initial getTddSpectrumFlatnessValue with Ref as "
                                 : "### T790_SPECTRUM_FLATNESS: Initial getSpectrumFlatnessValue with Ref as ") +
                 decimals1(kMaxRefLevel));
  float maxR1 = 10.0f, minR1 = -3.0f, maxR2 = 10.0f, minR2 = -6.0f;
  const int flatness =
      tdd ? getTddSpectrumFlatnessValue(g_dLteUlFrequencyHz, g_iT790Band, bandwidthIndex, cell, ulDl, specialSubframe,
                                        0, kMaxRefLevel, 0.01, 0, &maxR1, &minR1, &maxR2, &minR2)
          : getSpectrumFlatnessValue(g_dLteUlFrequencyHz, g_iT790Band, bandwidthIndex, cell, 0, kMaxRefLevel, 0.01, 0,
                                     &maxR1, &minR1, &maxR2, &minR2);
  if (flatness != 0 && flatness != 2) {
    // Nothing was measured: the step fails visibly instead of ending without a line.
    countFailure(c);
    showLine("Spectrum Flatness,,,,,FAIL");
  } else {
    float limits[4] = {
        c ? static_cast<float>(c->Li_LTE_RIPPLE_RP1_H) : 0.0f, c ? static_cast<float>(c->Li_LTE_RIPPLE_RP2_H) : 0.0f,
        c ? static_cast<float>(c->Li_LTE_RIPPLE_RP12_H) : 0.0f, c ? static_cast<float>(c->Li_LTE_RIPPLE_RP21_H) : 0.0f};
    // The defaults stand in only when no limit is set at all.
    if (limits[0] <= 0 && limits[1] <= 0 && limits[2] <= 0 && limits[3] <= 0) {
      limits[0] = 5.4f;
      limits[1] = 9.4f;
      limits[2] = 6.4f;
      limits[3] = 8.4f;
    }
    const float figures[4] = {maxR1 - minR1, maxR2 - minR2, maxR1 - minR2, maxR2 - minR1};
    std::string data = "T790_SPECTRUM_FLATNESS";
    for (float limit : limits) data += "," + decimals1(limit);
    for (float figure : figures) data += "," + decimals1(figure);
    call.results.push_back(data);
    static const char* const kNames[4] = {"Ripple 1", "Ripple 2", "Max R1 - Min R2", "Max R2 - Min R1"};
    static const char* const kUnits[4] = {"dBpp", "dBpp", "dB", "dB"};
    for (int i = 0; i < 4; ++i) {
      // A figure passes only strictly below its limit.
      const bool pass = figures[i] < limits[i];
      if (!pass) countFailure(c);
      showLine(
          resultRow(kNames[i], "", decimals1(limits[i]), decimals1(figures[i]), kUnits[i], pass ? "PASS" : "FAIL"));
      if (!pass && stopRequested()) return;
    }
  }
  run_.ShowStepProgress(99, "");
  banner(word, false, true);
}

// ---------------------------------------------------------------------------------------------
// T790_CARRIER_LEAKAGE

void Session::commandCarrierLeakage(T790Call& call) {
  CommonTechnology* c = common();
  const std::string word = "T790_CARRIER_LEAKAGE";
  banner(word, true, true);
  logStep("|T790_CARRIER_LEAKAGE");
  const std::optional<int> attempts = wholeArgument(call.args, 0, 5);
  if (!attempts) {
    countFailure(c);
    showLine(word + ": the repeat count '" + call.args[0] + "' is not a whole number,,,,,FAIL");
    return;
  }
  g_iCarrierLeakageMaxAttempts = *attempts;
  int duplex = 0, bandwidthIndex = 0, cell = 0, ulDl = 1, specialSubframe = 4;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const bool tdd = duplex == 1;
  run_.ShowStepProgress(15, "Carrier Leakage");
  const int blocks = narrowUplinkBlocks(bandwidthIndex);
  logStep("|setupUplinkMeasurementChannel");
  auto endWith = [&](const std::string& line) { endCommand(*this, call, line); };
  auto dropOut = [&] { endWith(droppedCallLine(call.word)); };
  if (stopRequested()) return dropOut();
  ConfigureUlScheduler(cell, 0, blocks, 9, 1);
  showLine("Carrier Leakage,,,,,");

  float power = 0.0f;
  // The first reading is taken at 23 dBm + 14 dB; every later one and the IQ measurement at the
  // base the loop sets (3.2 dBm once a pass ran, else 0).
  float base = 23.0f;
  auto measure = [&] {
    const float ref = base + 14.0f;
    logWithoutTime(decimals2(ref));
    return measureUplinkPower(tdd ? 1 : 0, bandwidthIndex, ulDl, specialSubframe, cell, ref, &power, tdd ? 1 : 0,
                              false);
  };
  int code = measure();
  logStep("|" + formatted("UE Output power: %f", power));
  if (stopRequested()) return dropOut();
  base = 0.0f;
  run_.ShowStepProgress(40, "Carrier Leakage");
  logStep("|" + formatted("UE Output power is %f", power));
  logStep("|Trying to get ACLR now between 0.0 and 6.4");
  // A refused TPC sequence other than the tolerated -1035 ends the command.
  auto accepted = [&] {
    if (code >= 0) return true;
    if (code == -1035) {
      logStep("|RetVal == -1035, OK to continue");
      return true;
    }
    if (c != nullptr) rundatanames::stopFlag(*c) = true;
    endWith("System Invalid state: Aborting.,,,,,FAIL");
    return false;
  };
  auto inWindow = [&] { return power > 0.0 && power <= 6.4; };
  for (int n = 0; n <= 5 && !inWindow();) {
    base = 3.2f;
    const float d = 3.2f - power;
    // A reading without a whole difference (NaN, an infinity, 9.91E+37) sends nothing, as a failed
    // measurement does: the pass only measures again.
    const std::optional<TpcBlocks> blocks = tpcBlocksOf(d);
    if (blocks && code >= 0) {
      const int direction = d > 0 ? 1 : -1;
      int rest = blocks->rest;
      for (int i = 0; i < blocks->full && code == 0; ++i) {
        logStep("|T790_CARRIER_LEAKAGE, (1-2) tpc_numEntries::  128");
        code = SendUlTpcSequence(0, 1, 128, direction);
        logStep("|ts_enableTpcCommand (1-2) returned:: " + std::to_string(code));
        if (!accepted()) return;
      }
      if (rest > 0) {
        logStep("| T790_CARRIER_LEAKAGE, numTimes (2-2)::  " + std::to_string(rest));
        ++rest;
        logStep("| T790_CARRIER_LEAKAGE numTimes (2-2) after increment ::  " + std::to_string(rest));
        code = SendUlTpcSequence(0, 1, rest, direction);
        if (!accepted()) return;
      }
    }
    if (power < -20.0) CheckUeConnection(power);
    auto droppedHere = [&] {
      if (!stopRequested()) return false;
      logStep("|" + formatted("theACLRValue: %f", power));
      dropOut();
      return true;
    };
    if (droppedHere()) return;
    code = measure();
    // Single-set hardware reads twice and keeps the second reading.
    if (!m_bDualCardT790) code = measure();
    if (droppedHere()) return;
    power = static_cast<float>(power + m_dT790_Loss_TX);
    ++n;
    logStep("|" + platform::formatC("UE Output power: %f  Loop: %i", power, n));
  }
  if (m_bDualCardT790) runhooks::pauseMs(1000);
  run_.ShowStepProgress(70, "Carrier Leakage");
  logStep("|" + formatted("UE Output power is %f", power));

  const double lower = c ? c->Li_LTE_CAR_LEAK_OFF_1_L : 0.0, upper = c ? c->Li_LTE_CAR_LEAK_OFF_1_H : 0.0;
  float offset = 0.0f;
  std::string verdict;
  if (power > 0.0) {
    logStep("|Achieved ACLR > 0.0");
    const float ref = base + 14.0f;
    logWithoutTime(std::string(tdd ? "### T790_CARRIER_LEAKAGE: Initial getTddIQOriginOffset with Ref as "
                                   : "### T790_CARRIER_LEAKAGE: Initial getIQOriginOffset with Ref as ") +
                   decimals2(ref));
    const int iq = tdd ? getTddIQOriginOffset(g_dLteUlFrequencyHz, bandwidthIndex, cell, ulDl, specialSubframe, 0, ref,
                                              0.002, &offset)
                       : getIQOriginOffset(g_dLteUlFrequencyHz, bandwidthIndex, cell, 0, ref, 0.002, &offset);
    // Only a measured offset within the -25 dBc gate is judged by the limits.
    if (iq >= 0 && offset <= -25.0) verdict = CheckLimit(offset, lower, upper, "<>", c);
  }
  if (verdict.empty()) {
    verdict = "FAIL";
    countFailure(c);
  }
  logStep("|" + formatted("UE>0,  outIQOffset1: %f", offset));
  call.results.push_back("T790_CARRIER_LEAKAGE," + decimals2(offset) + "," + verdict);
  showLine(resultRow("   UE > 0 ", decimals1(lower), decimals1(upper), decimals1(offset), "dBc", verdict));
  if (stopRequested()) logStep("|Carrier Leakage (UE>0) failed; not performing further measurements");
  run_.ShowStepProgress(99, "");
  banner(word, false, true);
}

// ---------------------------------------------------------------------------------------------
// T790_EMISSION_NON

void Session::commandEmissionNon(T790Call& call) {
  CommonTechnology* c = common();
  const std::string word = "T790_EMISSION_NON";
  const char* progress = "In Band Emission for Non allocated RB";
  banner(word, true, true);
  logStep("|T790_EMISSION_NON");
  logStep("|Staring In Band emissions for non allocated RB");
  run_.ShowStepProgress(25, progress);
  const std::optional<int> attempts = wholeArgument(call.args, 0, 5);
  if (!attempts) {
    countFailure(c);
    showLine(word + ": the attempt bound '" + call.args[0] + "' is not a whole number,,,,,FAIL");
    return;
  }
  g_iInBandEmissionMaxAttempts = *attempts;
  showLine("In-Band Emission (non allocated RB)");
  int duplex = 0, bandwidthIndex = 0, cell = 0, ulDl = 1, specialSubframe = 4;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const bool tdd = duplex == 1;
  const int blocks = narrowUplinkBlocks(bandwidthIndex);
  ConfigureUlScheduler(cell, 0, blocks, 9, 1);
  auto endWith = [&](const std::string& line) { endCommand(*this, call, line); };

  float power = 0.0f;
  // The first reading is logged as 37 dBm but taken at the base 2.0 + 14 dB; a pass raises the base
  // to 3.2.
  float base = 2.0f;
  auto measure = [&](float logged) {
    logWithoutTime(decimals2(logged));
    return measureUplinkPower(tdd ? 1 : 0, bandwidthIndex, ulDl, specialSubframe, cell, base + 14.0f, &power,
                              tdd ? 1 : 0, false);
  };
  int code = measure(37.0f);
  run_.ShowStepProgress(40, progress);
  logStep("|UE Output power : " + DoubleToString(power));
  logStep("|Trying to now get Aclr Value between 0 and 6.4");
  power = static_cast<float>(power + m_dT790_Loss_TX);
  auto accepted = [&] {
    if (code >= 0) return true;
    if (code == -1035) {
      logStep("|RetVal == -1035, OK to continue");
      return true;
    }
    if (c != nullptr) rundatanames::stopFlag(*c) = true;
    endWith("System Invalid state: Aborting.,,,,,FAIL");
    return false;
  };
  auto dropped = [&] {
    if (!stopRequested()) return false;
    logStep("|ACLR Value: " + DoubleToString(power));
    endWith(droppedCallLine(call.word));
    return true;
  };
  for (int n = 0; n <= 10 && (power < 0.0 || power > 6.4);) {
    base = 3.2f;
    const float d = 3.2f - power;
    // A reading without a whole difference sends nothing, as a failed measurement does.
    const std::optional<TpcBlocks> blocks = tpcBlocksOf(d);
    if (blocks && code >= 0) {
      const int direction = d > 0 ? 1 : -1;
      int rest = blocks->rest;
      for (int i = 0; i < blocks->full && code == 0; ++i) {
        code = SendUlTpcSequence(0, 1, 128, direction);
        if (!accepted()) return;
      }
      if (rest > 0) {
        logStep("| T790_EMISSION, numTimes (2-2)::  " + std::to_string(rest));
        ++rest;
        logStep("| T790_EMISSION,  numTimes (2-2) after increment ::  " + std::to_string(rest));
        code = SendUlTpcSequence(0, 1, rest, direction);
        if (!accepted()) return;
      }
    }
    if (power < -20.0) CheckUeConnection(power);
    if (dropped()) return;
    code = measure(base + 14.0f);
    if (!m_bDualCardT790) code = measure(base + 14.0f);
    if (dropped()) return;
    power = static_cast<float>(power + m_dT790_Loss_TX);
    logStep("|UE Output power: " + DoubleToString(power) + "  count: " + std::to_string(n));
    logStep("|" + platform::formatC("UE Output power : %f count: %d m_dT790_Loss_TX: %lf", power, n, m_dT790_Loss_TX));
    ++n;
  }
  logStep("|UE Output power : " + DoubleToString(power));
  run_.ShowStepProgress(70, progress);

  const double lower = c ? c->Li_LTE_OUT_IMAGE_LEAK_1_L : 0.0, upper = c ? c->Li_LTE_OUT_IMAGE_LEAK_1_H : 0.0;
  float emission = 0.0f;
  std::string verdict = "FAIL";
  if (power >= 0.0) {
    logStep("|Got ACLR Value > 0 ");
    const float ref = base + 14.0f;
    logWithoutTime(std::string(tdd ? "### T790_EMISSION_NON: Initial getTddInBandEmissionForNonAllocatedRB with Ref as "
                                   : "### T790_EMISSION_NON: Initial getInBandEmissionForNonAllocatedRB with Ref as ") +
                   decimals2(ref));
    if (tdd)
      getTddInBandEmissionForNonAllocatedRB(g_dLteUlFrequencyHz, bandwidthIndex, cell, ulDl, specialSubframe, 0, ref,
                                            0.002, 0, blocks, &emission);
    else
      getInBandEmissionForNonAllocatedRB(g_dLteUlFrequencyHz, bandwidthIndex, cell, 0, ref, 0.002, 0, blocks,
                                         &emission);
    verdict = CheckLimit(emission, lower, upper, "<>", c);
  } else {
    // The power never reached the window: nothing was measured, so nothing can pass.
    countFailure(c);
  }
  call.results.push_back("T790_EMISSION_NON," + decimals1(emission));
  showLine(resultRow("   UE > 0", decimals1(lower), decimals1(upper), decimals1(emission), "dBc", verdict));
  if (stopRequested()) logStep("|In Band emission (UE>0) failed; not performing further measurements");
  run_.ShowStepProgress(99, "");
  banner(word, false, true);
}

// ---------------------------------------------------------------------------------------------
// T790_ADJ_CH_POWER

void Session::commandAdjacentChannelPower(T790Call& call) {
  CommonTechnology* c = common();
  const std::string word = "T790_ADJ_CH_POWER";
  const char* progress = "Tx Adjacent Channel Power";
  banner(word, true, true);
  run_.ShowStepProgress(25, progress);
  // Three upper limits are needed: limits of 0 dB would pass every value at or below 0.
  if (call.args.size() < 3 || call.args[0].empty() || call.args[1].empty() || call.args[2].empty()) {
    countFailure(c);
    showLine(word + ": three limits needed,,,,,FAIL");
    return;
  }
  const double limits[3] = {ParseScaledNumber(call.args[0], 0), ParseScaledNumber(call.args[1], 0),
                            ParseScaledNumber(call.args[2], 0)};
  showLine("Tx Adjacent Channel Power");
  logStep("|Starting RF Adjacent Channel Power test");
  int duplex = 0, bandwidthIndex = 0, cell = 0, ulDl = 1, specialSubframe = 4;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const bool tdd = duplex == 1;
  const int blocks = allocatedBlocks(bandwidthIndex);
  auto dropOut = [&] { endCommand(*this, call, droppedCallLine(call.word)); };
  // The power starts at -100 dBm, below the connection-check threshold.
  CheckUeConnection(-100.0);
  if (stopRequested()) return dropOut();
  ConfigureUlScheduler(cell, 0, blocks, 9, 3);
  run_.ShowStepProgress(50, progress);

  const std::string powerLog = tdd ? "### T790_POWER_MAX: Initial getTDDACLRValue with Ref as "
                                   : "### T790_POWER_MAX: Initial getFDDACLRValue with Ref as ";
  logWithoutTime(powerLog + decimals2(kMaxRefLevel));
  float power = -100.0f;
  int code = measureUplinkPower(tdd ? 1 : 0, bandwidthIndex, ulDl, specialSubframe, cell, kMaxRefLevel, &power,
                                tdd ? 1 : 0, false);
  logStep("|UE Output power is " + DoubleToString(power));
  if (stopRequested()) return dropOut();

  SteerRow row;
  row.word = call.word;
  row.target = kMaxTarget;
  row.lower = (c ? c->Li_LTE_Pow_Max_L : 0.0) + g_fLtePowerMaxOffset;
  row.upper = std::numeric_limits<double>::infinity();
  row.waitMs = 800;
  row.tdd = tdd;
  row.bandwidthIndex = bandwidthIndex;
  row.ulDlConfig = ulDl;
  row.specialSubframe = specialSubframe;
  row.cell = cell;
  row.tddIgnored = 1;
  row.refLevel = kMaxRefLevel;
  row.logBefore = powerLog;
  row.after = SteerRow::After::PassFirst;
  const SteerResult steered = SteerUeOutputPower(row, power, code, call.results);
  if (steered.ended) return;
  power = steered.power;
  run_.ShowStepProgress(65, progress);

  float channels[7] = {-15.0f, -15.0f, -15.0f, -15.0f, -15.0f, -15.0f, -15.0f};
  bool measured[7] = {};
  if (power >= row.lower) {
    // The routine fills only what it read; NaN marks a channel it left, which then shows -10.0.
    for (float& v : channels) v = std::numeric_limits<float>::quiet_NaN();
    logStep("|" + platform::formatC("ulBandwidth: %d ACLR: %f", bandwidthIndex, power));
    code = -1;
    if (const ChannelLayout* layout = channelLayout(bandwidthIndex, tdd)) {
      double bandwidths[7], offsets[7];
      float rollOffs[7];
      for (int i = 0; i < 7; ++i) {
        bandwidths[i] = layout->bandwidths[i] * 1e6;
        offsets[i] = layout->offsets[i] * 1e6;
        rollOffs[i] = layout->rollOffs[i];
      }
      if (tdd) {
        logWithoutTime("### T790_ADJ_CHANNEL_POWER: Initial getTDDACLRValue with Ref as " + decimals2(kMaxRefLevel));
        code = getTddRectangularFilterMeanPower(g_dLteUlFrequencyHz, bandwidthIndex, cell, ulDl, specialSubframe, 0,
                                                kMaxRefLevel, 0.002, channels, bandwidths, offsets, rollOffs, 7);
      } else {
        logWithoutTime("### T790_ADJ_CHANNEL_POWER: Initial getRectangularFilterMeanPower with Ref as " +
                       decimals2(kMaxRefLevel));
        code = getRectangularFilterMeanPower(g_dLteUlFrequencyHz, bandwidthIndex, cell, 0, kMaxRefLevel, 0.002,
                                             channels, bandwidths, offsets, rollOffs, 7);
      }
      logStep("|" + formatted("getRectangularFilterMeanPower returned: %f", code));
    }
    for (int i = 0; i < 7; ++i) {
      measured[i] = code >= 0 && !std::isnan(channels[i]);
      if (std::isnan(channels[i])) channels[i] = -10.0f;
    }
  }
  run_.ShowStepProgress(80, progress);
  ConfigureUlScheduler(cell, 0, blocks, 9, 2);

  std::string record = bandwidthIndex == 2 ? "LTE_ADJ_CH_POWER_5MHZ" : "LTE_ADJ_CH_POWER";
  for (int i = 1; i <= 6; ++i) record += "," + decimals2(channels[i]);
  for (double limit : limits) record += "," + decimals1(limit);
  call.results.push_back(record);
  static const char* const kLabels5[6] = {"-5.0", "+5.0", "-10.0", "+10.0", "-5.0", "+5.0"};
  static const char* const kLabels[6] = {"-7.5", "+7.5", "-12.5", "+12.5", "-10.0", "+10.0"};
  const char* const* labels = bandwidthIndex == 2 ? kLabels5 : kLabels;
  for (int i = 1; i <= 6; ++i) {
    char text[160];
    std::snprintf(text, sizeof text, "ACLR %sMHz (rectFilAdjACLRValue[%d]): %f", labels[i - 1], i, channels[i]);
    logStep(std::string("|") + text);
  }
  for (int i = 1; i <= 6; ++i) {
    const double limit = limits[(i - 1) / 2];
    // A channel that was not measured fails whatever its placeholder value.
    std::string verdict = "FAIL";
    if (measured[i])
      verdict = CheckLimit(channels[i], 0.0, limit, "<", c);
    else
      countFailure(c);
    showLine(resultRow(std::string("   ACLR ") + labels[i - 1] + "MHz", " ", decimals2(limit), decimals2(channels[i]),
                       "dB", verdict));
    if (verdict == "FAIL" && stopRequested()) {
      logStep("|Adj Ch Power rectFilAdjACLRValue[" + std::to_string(i) +
              "] failed; StopTest True; not continuing with further tests");
      return;
    }
  }
  run_.ShowStepProgress(99, "");
  if (stopRequested()) logWithoutTime("LTE Adj Ch Power Test case failed");
  banner(word, false, true);
}

}  // namespace t790
