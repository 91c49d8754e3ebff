// The LTE uplink power steering and the transmitter commands of the T790: the maximum-power loops
// (MaxUEPower before T790_MEAS, MeasureMaxPower for the coupling measurement), T790_MEAS (EVM,
// frequency error, occupied bandwidth), T790_POWER_MAX and T790_POWER_MIN.
#include <log4cxx/logger.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "UplinkPower.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace t790 {
namespace {

log4cxx::LoggerPtr powerLog() { return support::menueLogger(); }

// The log and result texts of the measurements, with a decimal point in every locale.
template <class... Values>
std::string printed(const char* format, Values... values) {
  return platform::formatC(format, values...);
}

std::string fmt0(double v) { return DoubleToStringPrec(v, 0); }
std::string fmt1(double v) { return DoubleToStringPrec(v, 1); }
std::string fmt2(double v) { return DoubleToStringPrec(v, 2); }

// Turns a bandwidth index into the number of resource blocks handed to ConfigureUlScheduler. Index
// 3 gives 50, the pair MeasureMaxPower passes as fixed numbers. An index outside 0 to 5 gives 0
// instead of reading past the table.
int uplinkResourceBlocks(int bandwidthIndex) {
  static const int kBlocks[6] = {6, 15, 25, 50, 75, 100};
  return bandwidthIndex >= 0 && bandwidthIndex <= 5 ? kBlocks[bandwidthIndex] : 0;
}

// The level the power loops steer the raw reading towards. The measurements use it plus 14 as
// reference level, so 23 gives 37, and MeasureMaxPower has that 37 as a literal.
constexpr double kTargetPower = 23.0;
// A negative code of SendUlTpcSequence that the callers treat as success. It has to be compared
// before the general test for negative codes, otherwise it would end the test.
constexpr int kTpcTolerated = -1035;

}  // namespace

void Session::installPowerCommands() {
  setCommand("T790_MEAS", [this](T790Call& call) { commandMeasure(call); });
  setCommand("T790_POWER_MAX", [this](T790Call& call) { commandPowerMax(call); });
  setCommand("T790_POWER_MIN", [this](T790Call& call) { commandPowerMin(call); });
}

// Picks the TDD or FDD power reading at the global uplink frequency. The result code is returned
// and the reading comes back through power. Duplex 1 means TDD and any other value takes the FDD
// call, where ulDl, specialSubframe and retry have no effect.
int Session::measureUplinkPower(int duplex, int bandwidthIndex, int ulDl, int specialSubframe, int cell, float refLevel,
                                float* power, int unused, bool retry) {
  if (duplex == 1)
    return getTddACLRValue(g_dLteUlFrequencyHz, bandwidthIndex, ulDl, specialSubframe, cell, 0, refLevel, 0.002, power,
                           unused, retry);
  return getACLRValue(g_dLteUlFrequencyHz, bandwidthIndex, cell, 0, refLevel, 0.002, power, unused);
}

// ---------------------------------------------------------------------------------------------
// Maximum power before the modulation measurement

void Session::MaxUEPower() {
  // Measures once, then alternates power control sequences and new measurements until the reading
  // plus the TX loss reaches the lower limit, for at most five passes. It returns nothing, so
  // modulationMeasurement learns of an abort by asking stopRequested() afterwards.
  CommonTechnology* c = common();
  int duplex = 0, bandwidthIndex = 0, cell = 0;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  const int blocks = uplinkResourceBlocks(bandwidthIndex);
  if (stopRequested()) return;
  ConfigureUlScheduler(cell, 0, blocks, 9, 3);
  float power = 0.0f;
  int code = 0;
  std::string passText;
  // Refreshes power, code and passText together, which the loop below relies on. TDD is measured
  // with the fixed configuration 1 and 4, not with the cell's own. A duplex value other than 0 or
  // 1 leaves all three as they were.
  auto measure = [&] {
    if (duplex == 0)
      code = getACLRValue(g_dLteUlFrequencyHz, bandwidthIndex, cell, 0, kTargetPower + 14.0, 0.002, &power, 0);
    else if (duplex == 1)
      code = getTddACLRValue(g_dLteUlFrequencyHz, bandwidthIndex, 1, 4, cell, 0, kTargetPower + 14.0, 0.002, &power, 1,
                             false);
    else
      return;
    LOG4CXX_INFO(powerLog(), "### T790_MEAS::MaxUEPower() Ref level -30");
    passText = printed("At -30.0, UE Output power: %f", power);
  };
  measure();
  if (stopRequested()) return;
  // Without a CommonTechnology object the limit falls back to 0, so the loop then steers against
  // g_fLtePowerMaxOffset alone.
  const double lower = c != nullptr ? c->Li_LTE_Pow_Max_L : 0.0;
  // The loss is added here because the limit applies to the level after coupling loss. With a
  // limit of 21, an offset of 0, a loss of 1.5 and a reading of 18, 21 > 19.5 holds and a pass
  // runs; a reading of 19.5 would end the loop. There is no upper bound here, unlike in
  // commandPowerMax.
  for (int pass = 0; pass < 5 && g_fLtePowerMaxOffset + lower > power + m_dT790_Loss_TX; ++pass) {
    runhooks::pumpMessages();
    if (stopRequested()) return;
    // Taken from the raw reading without the loss: a reading of 18 gives 5, whatever
    // m_dT790_Loss_TX is.
    const double delta = kTargetPower - power;
    LOG4CXX_INFO(powerLog(), "### T790_MEAS::MaxUEPower() power_diff" + DoubleToStringPrec(delta, 2));
    // A reading without a whole difference sends nothing, as a failed measurement does.
    const std::optional<TpcBlocks> blocks = tpcBlocksOf(delta);
    if (blocks && code >= 0) {
      // The sign of the difference picks the direction. A reading of 18 gives 5 and step 3, a
      // reading of 24 gives -1 and step -1. A difference of exactly 0 counts as downwards.
      const int step = delta <= 0 ? -1 : 3;
      const TpcBlocks& split = *blocks;
      // A refused sequence other than the tolerated code ends the test.
      auto checked = [&]() {
        // Judges the code of the sequence just sent; false means the cell is already detached and
        // the caller must return at once. The tolerated code is left in code, which the block loop
        // below depends on.
        if (code >= 0) return true;
        if (code == kTpcTolerated) {
          passText = "RetVal == -1035, OK to continue";
          return true;
        }
        // The flag is raised before detaching because it is the trace of the refusal that outlives
        // this void method.
        if (c != nullptr) rundatanames::stopFlag(*c) = true;
        DetachAndDeleteCell();
        return false;
      };
      // Full blocks go out while code is exactly 0. If the second of three blocks returns the
      // tolerated code, the third is not sent, but the remainder below still is.
      for (int i = 0; i < split.full; ++i) {
        if (code == 0) code = SendUlTpcSequence(0, 1, kTpcBlock, step);
        if (!checked()) return;
      }
      if (split.rest > 0) {
        code = SendUlTpcSequence(0, 1, split.rest, step);
        if (!checked()) return;
      }
    }
    // The connection check comes before the stop test, so a stop raised while it runs is honoured
    // before another measurement starts.
    if (power < -20.0) CheckUeConnection(power);
    if (stopRequested()) return;
    measure();
    logStep("|" + passText);
    logStep("|" + printed("(After considering Coupling loss)..Loop: %d UE Output power: %f Losses: %f", pass,
                          power + m_dT790_Loss_TX, m_dT790_Loss_TX));
  }
}

// ---------------------------------------------------------------------------------------------
// Maximum power of the coupling measurement

int Session::MeasureMaxPower(double frequency, float& power) {
  // Raises the power with fixed settings (cell 0, 50 blocks, bandwidth index 3) at the caller's
  // frequency and returns the reading of the last pass. On success it returns 0. On failure it
  // returns -1 and power keeps the 999 set on entry, so callers can tell the two apart by either
  // value.
  CommonTechnology* c = common();
  power = 999.0f;
  logStep("|Starting MAX_POWER");
  ConfigureUlScheduler(0, 0, 50, 9, 3);
  // A running coupling measurement gets three rounds of sequence, pause and reading; otherwise one
  // round has to do.
  const int passes = couplingMeasurementRunning() ? 3 : 1;
  float reading = 999.0f;
  int code = 0;
  // The exit for a stop: it logs the last reading, which is still 999 if nothing was measured,
  // detaches the cell and hands -1 to the return statement.
  auto fail = [&] {
    logStep("|" + printed("theACLRValue: %f", reading));
    DetachAndDeleteCell();
    return -1;
  };
  for (int pass = 0; pass < passes; ++pass) {
    // The sequence code is kept apart from code, so a tolerated refusal here cannot be mistaken
    // for a failed measurement after the loop.
    const int sent = SendUlTpcSequence(0, 1, 128, 3);
    if (sent == kTpcTolerated) {
      logStep("|RetVal == -1035, OK to continue");
    } else if (sent < 0) {
      if (c != nullptr) rundatanames::stopFlag(*c) = true;
      DetachAndDeleteCell();
      return -1;
    }
    // The sequence gets half a second to take effect before the power is read.
    runhooks::pauseMs(500);
    if (pass > 0 && reading < -20.0) CheckUeConnection(reading);
    if (stopRequested()) return fail();
    // The duplex mode comes from the member here, not from GetDuplexingScheme as in the other
    // power methods.
    if (m_iLteDuplexMode == 1)
      code = getTddACLRValue(frequency, 3, 1, 4, 0, 0, 37.0f, 0.002, &reading, 1, true);
    else
      code = getACLRValue(frequency, 3, 0, 0, 37.0f, 0.002, &reading, 1);
    // Code -1 raises the stop flag straight away. Other negative codes let the loop go on, so a
    // later pass can still replace them with a good reading.
    if (code == -1) {
      if (c != nullptr) rundatanames::stopFlag(*c) = true;
      const std::string text = "[Loop2]:Dropping the call due to ULSIGDATAIND";
      rrcfront_LogMessage(0, 1, 1, 2, text.c_str(), static_cast<int32_t>(text.size()));
    }
    if (stopRequested()) return fail();
    logStep("|" + printed("Loop: %d UE Output power: %f", pass, reading));
  }
  // This judges the last pass alone: a first pass that failed with a code other than -1 does no
  // harm if the third one succeeds. The failure raises the stop flag but, unlike fail(), does not
  // detach the cell.
  if (code < 0) {
    std::string name;
    RapiErrorName(code, name, false);
    logStep("|MAX_POWER failed: " + name);
    if (c != nullptr) rundatanames::stopFlag(*c) = true;
    return -1;
  }
  // The caller's value is written here and not inside the loop, so a reading from an unfinished
  // run never reaches it.
  power = reading;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// T790_MEAS

// The calls of T790_MEAS on one meter.
template <class Handle>
struct ModulationMeter {
  // Put in front of the short call names for PROT_CHK, so shared code reports
  // "fddmeter_Measurement_Start" or "tddmeter_Measurement_Start" as fits the meter.
  const char* prefix;
  // The first argument selects the card: 1 on dual-card hardware, 0 otherwise.
  int (*create)(int, Handle*);
  int (*enable)(Handle, int, int);
  int (*runMode)(Handle, int);
  int (*start)(Handle);
  // Fills a flag that stays 0 until the results are ready; modulationMeasurement polls it.
  int (*available)(Handle, int32_t*);
  // Delivers a second handle of the same type. It is owned separately from the measurement object
  // and is given back through the same remove call.
  int (*resultsSet)(Handle, Handle*);
  int (*evm)(Handle, float*);
  int (*freqError)(Handle, float*);
  int (*bandwidth)(Handle, double*);
  int (*abort)(Handle);
  int (*remove)(Handle);
  // The order has to match enableNames, since one loop index walks both arrays.
  int items[3];                // frequency error, EVM RMS, occupied bandwidth
  const char* enableNames[3];  // their names for the result-code check
  const char* createFailLine;
};

namespace {

// The table is filled by position, so its entries must stay in the order of the struct's fields.
// The lambdas capture nothing, which lets them convert to plain function pointers, and the casts
// give both meters the same int return type.
const ModulationMeter<FddObjectRecord*> kFddModulation{
    "fddmeter_",
    [](int k, FddObjectRecord** h) { return static_cast<int>(fddmeter_CreateObject(k, h)); },
    [](FddObjectRecord* h, int i, int v) { return static_cast<int>(fddmeter_Measurement_Enabled_Set(h, i, v)); },
    [](FddObjectRecord* h, int v) { return static_cast<int>(fddmeter_Measurement_RunMode_Set(h, v)); },
    [](FddObjectRecord* h) { return static_cast<int>(fddmeter_Measurement_Start(h)); },
    [](FddObjectRecord* h, int32_t* f) { return static_cast<int>(fddmeter_Measurement_ResultsAvailable_Get(h, f)); },
    [](FddObjectRecord* h, FddObjectRecord** r) { return static_cast<int>(fddmeter_ResultsSet_Get(h, r)); },
    [](FddObjectRecord* h, float* v) { return static_cast<int>(fddmeter_Evm_Rms_Get(h, v)); },
    [](FddObjectRecord* h, float* v) { return static_cast<int>(fddmeter_FreqError_Get(h, v)); },
    [](FddObjectRecord* h, double* v) { return static_cast<int>(fddmeter_OccupiedBandwidth_Get(h, v)); },
    [](FddObjectRecord* h) { return static_cast<int>(fddmeter_Measurement_Abort(h)); },
    [](FddObjectRecord* h) { return static_cast<int>(fddmeter_DeleteObject(h)); },
    {28, 25, 6},
    {"fddmeter_Measurement_Enabled_Set fddctl_miFreqError", "fddmeter_Measurement_Enabled_Set fddctl_miEvmRms",
     "fddmeter_Measurement_Enabled_Set fddctl_miOccupiedBandwidth"},
    "FDDUplink Object Create,,,,,FAIL"};

// The TDD counterpart, with an int32_t as handle instead of a pointer. The item numbers differ
// from the FDD ones but keep the order frequency error, EVM, occupied bandwidth.
const ModulationMeter<int32_t> kTddModulation{
    "tddmeter_",
    [](int k, int32_t* h) { return static_cast<int>(tddmeter_CreateObject(k, h)); },
    [](int32_t h, int i, int v) { return static_cast<int>(tddmeter_Measurement_Enabled_Set(h, i, v)); },
    [](int32_t h, int v) { return static_cast<int>(tddmeter_Measurement_RunMode_Set(h, v)); },
    [](int32_t h) { return static_cast<int>(tddmeter_Measurement_Start(h)); },
    [](int32_t h, int32_t* f) { return static_cast<int>(tddmeter_Measurement_ResultsAvailable_Get(h, f)); },
    [](int32_t h, int32_t* r) { return static_cast<int>(tddmeter_ResultsSet_Get(h, r)); },
    [](int32_t h, float* v) { return static_cast<int>(tddmeter_Evm_Rms_Get(h, v)); },
    [](int32_t h, float* v) { return static_cast<int>(tddmeter_FreqError_Get(h, v)); },
    [](int32_t h, double* v) { return static_cast<int>(tddmeter_OccupiedBandwidth_Get(h, v)); },
    [](int32_t h) { return static_cast<int>(tddmeter_Measurement_Abort(h)); },
    [](int32_t h) { return static_cast<int>(tddmeter_DeleteObject(h)); },
    {13, 10, 4},
    {"tddmeter_Measurement_Enabled_Set_miFreqError", "tddmeter_Measurement_Enabled_Set_miEvmRms",
     "tddmeter_Measurement_Enabled_Set_miOccupiedBandwidth"},
    "TDDUplink Object Create,,,,,FAIL"};

}  // namespace

// Runs T790_MEAS on either meter: create the object, enable three items, bring the phone to
// maximum power, then try up to six times to get a results set with a readable EVM. The frequency
// error and bandwidth are read from that same set, so it must stay alive until the bandwidth is
// done.
template <class Handle>
void Session::modulationMeasurement(const ModulationMeter<Handle>& m, T790Call& call, int bandwidthIndex) {
  CommonTechnology* c = common();
  const bool dual = m_bDualCardT790;
  const double f = g_dLteUlFrequencyHz;
  // These values are reported when a reading is never obtained: -1 for EVM, 999 for the frequency
  // error and 9999 for the bandwidth.
  float evm = -1.0f, freqError = 999.0f;
  double bandwidth = 9999.0;
  auto name = [&](const char* call) { return std::string(m.prefix) + call; };
  auto check = [&](int code, const std::string& function) { return PROT_CHK(code, function.c_str()); };
  // Pushes the three result entries in the order of a full run, so an early failure still delivers
  // all of them.
  auto startValues = [&] {
    call.results.push_back("LTE_EVM_RMS," + fmt2(evm));
    call.results.push_back("LTE_FREQUENCY_ERROR," + fmt2(freqError) + "," + fmt0(f));
    call.results.push_back("LTE_OCC_BANDWIDTH," + fmt2(bandwidth));
  };
  // Ends the command before any limit check has run, which is why the failure is counted here by
  // hand.
  auto failEarly = [&](const char* line) {
    showLine(line);
    if (c != nullptr) ++rundatanames::failCount(*c);
    startValues();
  };
  auto description = [&](const std::string& text) {
    std::vector<std::string> fields{text};
    run_.dispatchScriptCommand("DESCRIPTION", &fields);
  };
  auto limit = [&](double value, double lower, double upper) { return CheckLimit(value, lower, upper, "<>", c); };

  Handle meter{}, results{};
  bool haveResults = false;
  int code = check(m.create(dual ? 1 : 0, &meter), name(dual ? "CreateObject_1" : "CreateObject_0"));
  if (code < 0) return failEarly(m.createFailLine);
  // Stops at the first item that cannot be enabled, because the loop condition looks at the code
  // of the previous one.
  for (int i = 0; i < 3 && code >= 0; ++i) code = check(m.enable(meter, m.items[i], -1), m.enableNames[i]);
  if (code < 0) return failEarly("Measurements Enable,,,,,FAIL");
  run_.ShowStepProgress(40, "Measurements in Progress");

  MaxUEPower();
  // Covers both a stop by the operator and an abort inside MaxUEPower, which reports nothing else
  // to this method.
  if (stopRequested()) {
    const std::string line = std::string("Dropped the call during ") + "T790_MEAS" + ",,,,,FAIL";
    showLine(line);
    call.results.push_back(line);
    DetachAndDeleteCell();
    return;
  }
  // The results set and, on dual-set hardware, the measurement object go at every end below.
  auto release = [&] {
    // The results set goes before the measurement object it came from. Clearing haveResults keeps
    // it from being deleted a second time.
    if (haveResults) check(m.remove(results), name("DeleteObject"));
    haveResults = false;
    if (dual) check(m.remove(meter), name("DeleteObject"));
  };
  // Returns true when the caller has to leave. The meter objects are released before the cell is
  // detached.
  auto stopAfterLine = [&] {
    if (!stopRequested()) return false;
    release();
    DetachAndDeleteCell();
    return true;
  };

  // An attempt counts as good once the EVM has been read. A failed one drops its results set and
  // starts again; after the sixth, code stays negative and haveResults false, so all three
  // verdicts below remain FAIL.
  for (int attempt = 0; attempt < 6; ++attempt) {
    // The code of the previous attempt has to be cleared, or the start below would be skipped.
    code = 0;
    int32_t ready = 0;
    haveResults = false;
    if (dual) code = check(m.runMode(meter, 2), name("Measurement_RunMode_Set"));
    if (code >= 0) code = check(m.start(meter), name("Measurement_Start"));
    // Polls every 400 ms; a stop or the poll limit ends the attempt as a failed one.
    for (int waited = 0; code >= 0 && ready == 0;) {
      if (stopRequested()) {
        code = kAnalyserStopped;
        break;
      }
      // Counts the pauses alone, 400 per poll, so five polls make 2000. Time spent inside the
      // meter calls is not included, and the real wait can be longer.
      if (waited >= kPollLimitMs) {
        logStep("|T790_MEAS: no results from " + std::string(m.prefix) + " within " +
                    std::to_string(kPollLimitMs / 1000) + " s",
                true);
        code = kAnalyserNoResults;
        break;
      }
      runhooks::pauseMs(400);
      waited += 400;
      code = check(m.available(meter, &ready), name("Measurement_ResultsAvailable_Get"));
    }
    if (code >= 0) {
      code = check(m.resultsSet(meter, &results), name("ResultsSet_Get"));
      haveResults = code >= 0;
    }
    if (code >= 0) {
      runhooks::pauseMs(600);
      float value = 0.0f;
      code = check(m.evm(results, &value), name("Evm_Rms_Get"));
      // The reading goes through a local value, so a failed read leaves the start value of evm in
      // place.
      if (code >= 0) evm = value;
    }
    if (code >= 0) break;
    // Each attempt fetches a new results set, so the one of a failed attempt must be given back
    // before the handle is overwritten.
    if (haveResults) check(m.remove(results), name("DeleteObject"));
    haveResults = false;
    if (stopRequested()) break;
  }

  run_.ShowStepProgress(70, "EVM RMS");
  std::string verdict = "FAIL";
  // The abort stands first in the condition so that it runs even when the attempts failed. If the
  // abort itself fails, the verdict stays FAIL although an EVM value was read.
  if (check(m.abort(meter), name("Measurement_Abort")) >= 0 && code >= 0)
    verdict = limit(evm, c ? c->Li_LTE_EVM_RMS_L : 0.0, c ? c->Li_LTE_EVM_RMS_H : 0.0);
  call.results.push_back("LTE_EVM_RMS," + fmt2(evm));
  const std::string evmLine = "EVM RMS Error," + fmt1(c ? c->Li_LTE_EVM_RMS_L : 0.0) + "," +
                              fmt1(c ? c->Li_LTE_EVM_RMS_H : 0.0) + "," + fmt1(evm) + ",%," + verdict;
  if (verdict == "FAIL") {
    logStep("|" + printed("EVM RMS failed; Meas Value: %f\n", evm));
    description("RESULT:305");
  }
  showLine(evmLine);
  logStep("End of EVM ");
  if (stopRequested()) {
    logStep("End of EVM after test case reurn >m_bStopTest == true");
    release();
    DetachAndDeleteCell();
    return;
  }

  verdict = "FAIL";
  run_.ShowStepProgress(80, "Frequency Error");
  // The limits are given in parts per million of the carrier and become Hz here: at 1950000000 Hz
  // a limit of 0.1 gives 195 Hz.
  const double lowerHz = f * 0.000001 * (c ? c->Li_LTE_Freq_L : 0.0);
  const double upperHz = f * 0.000001 * (c ? c->Li_LTE_Freq_H : 0.0);
  // A failed read keeps the start value.
  if (float value = 0.0f; haveResults && check(m.freqError(results, &value), name("FreqError_Get")) >= 0) {
    freqError = value;
    verdict = limit(freqError, lowerHz, upperHz);
  }
  call.results.push_back("LTE_FREQUENCY_ERROR," + fmt2(freqError) + "," + fmt0(f));
  const std::string freqLine =
      "Frequency Error," + fmt1(lowerHz) + "," + fmt1(upperHz) + "," + fmt1(freqError) + ",Hz," + verdict;
  if (verdict == "FAIL") {
    logStep("|" + printed("Freq Error failed; Meas Value: %f\n", freqError));
    description("RESULT:306s");
  }
  showLine(freqLine);
  if (stopAfterLine()) return;

  verdict = "FAIL";
  run_.ShowStepProgress(95, "Occupied Bandwidth");
  // Index 2 stands for 25 blocks in uplinkResourceBlocks. The value is written into the
  // CommonTechnology object itself, so it stays there after this command and also appears in the
  // line shown below.
  if (bandwidthIndex == 2 && c != nullptr) c->Li_LTE_Occ_Band_H = 5.0;
  if (double value = 0.0; haveResults && check(m.bandwidth(results, &value), name("OccupiedBandwidth_Get")) >= 0) {
    // The meter delivers Hz while limits and results are in MHz: 4500000 becomes 4.5.
    bandwidth = value / 1000000.0;
    verdict = limit(bandwidth, c ? c->Li_LTE_Occ_Band_L : 0.0, c ? c->Li_LTE_Occ_Band_H : 0.0);
  }
  call.results.push_back("LTE_OCC_BANDWIDTH," + fmt2(bandwidth));
  const std::string bandwidthLine = "Occupied Bandwidth," + fmt2(c ? c->Li_LTE_Occ_Band_L : 0.0) + "," +
                                    fmt2(c ? c->Li_LTE_Occ_Band_H : 0.0) + "," + fmt2(bandwidth) + ",MHz," + verdict;
  if (verdict == "FAIL") {
    logStep("|" + printed("Occupied bandwidth failed; Meas Value: %f\n", bandwidth));
    description("RESULT:308");
  }
  if (stopAfterLine()) return;
  if (haveResults) check(m.remove(results), name("DeleteObject"));
  haveResults = false;
  showLine(bandwidthLine);
  // On dual-card hardware the measurement object is left alone for a second before it is deleted.
  if (dual) runhooks::pauseMs(1000);
  run_.ShowStepProgress(99, "");
  if (dual) check(m.remove(meter), name("DeleteObject"));
  banner("T790_MEAS", false, true);
}

// Pushes the uplink parameters as the first result entry, then hands over to the meter for the
// duplex mode. Duplex 1 selects TDD and everything else FDD, the same split as in
// measureUplinkPower. The bandwidth index passed on matters only for the occupied bandwidth limit.
void Session::commandMeasure(T790Call& call) {
  banner("T790_MEAS", true, false);
  run_.state.scriptRunning = 1;
  int duplex = 0, bandwidthIndex = 0;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  call.results.push_back("LTE_PARAMETER," + fmt0(g_dLteUlFrequencyHz) + "," + fmt0(g_iLteUlBandwidthIndex));
  LOG4CXX_INFO(powerLog(), "UL Frequency = " + DoubleToString(g_dLteUlFrequencyHz));
  LOG4CXX_INFO(powerLog(), "Bandwidth_1 = " + DoubleToString(g_dLteUlBandwidth));
  LOG4CXX_INFO(powerLog(), "Bandwidth_2 = " + DoubleToString(g_iLteUlBandwidthIndex));
  run_.ShowStepProgress(20, "Measurements in Progress");
  if (duplex == 1)
    modulationMeasurement(kTddModulation, call, bandwidthIndex);
  else
    modulationMeasurement(kFddModulation, call, bandwidthIndex);
}

// ---------------------------------------------------------------------------------------------
// T790_POWER_MAX

void Session::commandPowerMax(T790Call& call) {
  // Measures the power and, while it lies outside the limits, sends power control sequences and
  // measures again, at most eleven times. The last reading with the TX loss added is judged and
  // reported. Unlike MaxUEPower it also steers down when the upper limit is exceeded.
  CommonTechnology* c = common();
  banner("T790_POWER_MAX", true, false);
  logStep("|Starting MAX_POWER");
  run_.ShowStepProgress(5, "Uplink Max Power");
  int duplex = 0, bandwidthIndex = 0, ulDl = 0, specialSubframe = 0;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const std::string dropped = std::string("Dropped the call during ") + "T790_POWER_MAX" + ",,,,,FAIL";
  // The common exit for a stop: the same text is shown and stored as a result, then the cell is
  // detached.
  auto dropOut = [&] {
    showLine(dropped);
    call.results.push_back(dropped);
    DetachAndDeleteCell();
  };
  if (stopRequested()) return dropOut();
  ConfigureUlScheduler(0, 0, uplinkResourceBlocks(bandwidthIndex), 9, 3);

  const float refLevel = static_cast<float>(kTargetPower + 14.0);
  float power = 0.0f;
  auto firstLog = [&] {
    LOG4CXX_INFO(powerLog(), std::string(duplex == 1 ? "### T790_POWER_MAX: Initial getTDDACLRValue with Ref as "
                                                     : "### T790_POWER_MAX: Initial getFDDACLRValue with Ref as ") +
                                 fmt2(refLevel));
  };
  firstLog();
  int code = measureUplinkPower(duplex, bandwidthIndex, ulDl, specialSubframe, 0, refLevel, &power, 1, false);
  logStep("|***** GetAClr RetVal = " + DoubleToString(code));
  logStep("|" + printed("### T790_Power_Max :: At pumax + 14, UE Output power: %f", power));
  // Code -1 raises the stop flag at once. Any other negative code goes into the loop, which then
  // sends no sequence but measures again, so a passing failure can recover.
  if (code == -1 && c != nullptr) rundatanames::stopFlag(*c) = true;
  if (stopRequested()) return dropOut();
  run_.ShowStepProgress(50, "Uplink Max Power");

  // The offset moves the lower limit alone: a limit of 21 with an offset of -0.5 accepts 20.5,
  // while the upper limit stays as configured.
  const double lower = (c ? c->Li_LTE_Pow_Max_L : 0.0) + g_fLtePowerMaxOffset;
  const double upper = c ? c->Li_LTE_Pow_Max_H : 0.0;
  double corrected = power + m_dT790_Loss_TX;
  for (int n = 0; n <= 10 && (corrected < lower || corrected > upper); ++n) {
    // The limits are compared with the corrected power, but the steering uses the raw reading.
    // With a reading of 20 and a loss of 1.5, corrected is 21.5 and the difference is 3.
    const double difference = kTargetPower - power;
    logStep("|" + printed("### T790_Power_Max :: power_diff: %f", difference));
    // A reading without a whole difference sends nothing, as a failed measurement does.
    const std::optional<TpcBlocks> blocks = tpcBlocksOf(difference);
    if (blocks && code >= 0) {
      const int step = difference <= 0 ? -1 : 3;
      const TpcBlocks& split = *blocks;
      // As in MaxUEPower, false means the caller must return at once; here the abort is also shown
      // and stored as a result line.
      auto checked = [&] {
        if (code >= 0) return true;
        if (code == kTpcTolerated) {
          logStep("|RetVal == -1035, OK to continue");
          return true;
        }
        if (c != nullptr) rundatanames::stopFlag(*c) = true;
        const std::string line = std::string("System Invalid state: Aborting.") + ",,,,,FAIL";
        showLine(line);
        call.results.push_back(line);
        DetachAndDeleteCell();
        return false;
      };
      for (int i = 0; i < split.full; ++i) {
        // A full block is followed, 100 ms later, by an equally long sequence with step 0. The
        // code of that second sequence decides whether the loop goes on.
        if (code == 0) {
          SendUlTpcSequence(0, 1, kTpcBlock, step);
          runhooks::pauseMs(100);
          code = SendUlTpcSequence(0, 1, kTpcBlock, 0);
        }
        if (!checked()) return;
      }
      if (split.rest > 0) {
        code = SendUlTpcSequence(0, 1, split.rest, step);
        if (!checked()) return;
      }
    }
    if (power < -20.0) CheckUeConnection(power);
    if (stopRequested()) {
      logStep("|" + printed("theACLRValue: %f", power));
      return dropOut();
    }
    firstLog();
    code = measureUplinkPower(duplex, bandwidthIndex, ulDl, specialSubframe, 0, refLevel, &power, 1, false);
    LOG4CXX_INFO(powerLog(), "### T790_POWER_MAX: Inside Loop getACLRValue with Ref as 37.0");
    if (code == -1 && c != nullptr) rundatanames::stopFlag(*c) = true;
    if (stopRequested()) {
      logStep("|" + printed("theACLRValue: %f", power));
      return dropOut();
    }
    corrected = power + m_dT790_Loss_TX;
    logStep("|" + printed("Loop: %d UE Output power: %f", n, corrected));
    logStep("|" + printed("Loop: %d :: UEPowerWithoutLoss %f :: m_dT790_Loss_TX  %f", n, power, m_dT790_Loss_TX));
    run_.ShowStepProgress(50 + 5 * (n + 1), "Uplink Max Power");
  }
  std::string verdict = "FAIL";
  // A failed last measurement skips the limit check and keeps FAIL, yet the corrected value is
  // still shown and stored.
  if (code < 0) {
    std::string name;
    RapiErrorName(code, name, false);
    logStep("|MAX_POWER failed: " + name);
  } else {
    verdict = CheckLimit(corrected, lower, upper, "<>", c);
  }
  showLine("Uplink Power MAX," + fmt2(lower) + "," + fmt2(upper) + "," + fmt2(corrected) + ",dBm," + verdict);
  call.results.push_back("LTE_MAX_POWER," + fmt2(corrected) + "," + verdict + "," + fmt2(g_fLtePowerMaxOffset));
  run_.ShowStepProgress(99, "");
  banner("T790_POWER_MAX", false, true);
}

// ---------------------------------------------------------------------------------------------
// T790_POWER_MIN

double Session::readMinPowerAdjustment() {
  // Reads the correction for the minimum power from a small text file and falls back to 2.5. If
  // the file does not exist it is created with that default, so it can be edited later; a failed
  // write is just logged.
  double adjustment = 2.5;
  const std::string path = GetInitDataPath("T790-LteMinPowerCplAdjust.ini");
  std::string bytes;
  // Cleared first so that an ENOENT left by an earlier call cannot make an unreadable file look
  // missing and get it overwritten.
  errno = 0;
  if (!platform::readWholeFile(path, bytes)) {
    // A file that is there but cannot be read is kept as it is.
    if (errno != ENOENT) {
      logStep("|" + platform::lastReadError(), true);
      return adjustment;
    }
    platform::FileWriteStream out(path, std::ios::binary);
    out << "LTE_MIN_POWER," << DoubleToString(adjustment);
    if (!out) logStep("|Cannot write " + path, true);
    return adjustment;
  }
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at the line feed, so a file with Windows line ends leaves a carriage return
    // that would end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> pieces;
    Tokenize(line, ",", pieces);
    // The first line with exactly two fields wins, and its name is not compared:
    // "LTE_MIN_POWER,3.5" gives 3.5. Lines with any other number of fields are passed over.
    if (pieces.size() == 2) return platform::atofC(pieces[1].c_str());
  }
  return adjustment;
}

// Measures once at reference level -40. If that reading less the adjustment is at or below both
// limits, it is reported as it is. Otherwise the phone is stepped down, raised by a known amount
// and measured again, and the amount is taken off the reading.
void Session::commandPowerMin(T790Call& call) {
  CommonTechnology* c = common();
  banner("T790_POWER_MIN", true, true);
  const double adjustment = readMinPowerAdjustment();
  logStep("|Starting MIN_POWER");
  run_.ShowStepProgress(25, "Uplink Min Power");
  int bandwidthIndex = 0, cell = 0, duplex = 0, ulDl = 0, specialSubframe = 0;
  GetUlBandwidth(&bandwidthIndex);
  GetCellId(&cell);
  GetDuplexingScheme(&duplex);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  const int blocks = uplinkResourceBlocks(bandwidthIndex);
  ConfigureUlScheduler(cell, 0, blocks, 9, 1);

  // The two duplex modes differ in the last two arguments: TDD passes 1 and true, FDD passes 0 and
  // false.
  auto measure = [&](float refLevel, float* reading) {
    return duplex == 1
               ? measureUplinkPower(duplex, bandwidthIndex, ulDl, specialSubframe, cell, refLevel, reading, 1, true)
               : measureUplinkPower(duplex, bandwidthIndex, ulDl, specialSubframe, cell, refLevel, reading, 0, false);
  };
  // The start value of second is what gets reported if the later measurement fails without writing
  // a reading.
  float first = 0.0f, second = -99.99f;
  measure(-40.0f, &first);
  logStep("|" + printed("At -40.0, UE Output power: %f", first));
  run_.ShowStepProgress(50, "Uplink Min Power");

  const double lower = c ? c->Li_LTE_Pow_Min_L : 0.0, upper = c ? c->Li_LTE_Pow_Min_H : 0.0;
  std::string verdict = "FAIL";
  const double d = first - adjustment;
  double reported = second;
  auto checked = [&](int code) {
    if (code >= 0) return true;
    if (code == kTpcTolerated) {
      logStep("|RetVal == -1035, OK to continue");
      return true;
    }
    if (c != nullptr) rundatanames::stopFlag(*c) = true;
    const std::string line = std::string("System Invalid state: Aborting.") + ",,,,,FAIL";
    showLine(line);
    call.results.push_back(line);
    DetachAndDeleteCell();
    return false;
  };
  if (d <= lower && d <= upper) {
    reported = d;
    verdict = CheckLimit(d, lower, upper, "<>", c);
  } else {
    for (int count = 1; count <= 3; ++count) {
      // Three rounds of 127 steps downwards, 381 in all, with a pause after each. A refused
      // sequence leaves the command before LTE_MIN_POWER is pushed; the abort line takes its
      // place.
      if (!checked(SendUlTpcSequence(0, 1, 127, -1))) return;
      runhooks::pauseMs(300);
      run_.ShowStepProgress(50 + 5 * count, "Uplink Min Power");
    }
    // The 7 steps up are taken off again after the measurement, so this count and the 7.0 below
    // must change together.
    if (!checked(SendUlTpcSequence(0, 1, 7, 1))) return;
    runhooks::pauseMs(200);
    const int code = measure(-30.0f, &second);
    reported = second;
    // Corrections and the limit check need a code of exactly 0; otherwise the raw reading is
    // reported with FAIL.
    if (code == 0) {
      reported = second - 7.0;
      // The adjustment applies only above -40. A reading of -38 becomes -45 and stays so, while
      // -30 becomes -37 and, with an adjustment of 2.5, ends as -39.5.
      if (reported > -40.0) reported -= adjustment;
      verdict = CheckLimit(reported, lower, upper, "<>", c);
    }
  }
  call.results.push_back("LTE_MIN_POWER," + fmt2(reported));
  showLine("Uplink Power MIN," + fmt2(lower) + "," + fmt2(upper) + "," + fmt2(reported) + ",dBm," + verdict);
  // Puts the last scheduler argument back from 1 to 3, the value the maximum-power methods use.
  ConfigureUlScheduler(cell, 0, blocks, 9, 3);
  run_.ShowStepProgress(99, "");
  banner("T790_POWER_MIN", false, true);
}

}  // namespace t790

namespace t790 {

// ---------------------------------------------------------------------------------------------
// Average power through the analysers

int Session::averagePowerFdd(float& power, const double* target) {
  // On dual-card hardware the flag is set only after the plugin start returned 0, so a failed
  // start is tried again on the next call. On a single card no start is needed and the flag is set
  // directly.
  if (!m_bFddPluginStarted) {
    if (!m_bDualCardT790 || appfront_StartPlugin(1, 1) == 0) m_bFddPluginStarted = true;
  }
  const bool dual = m_bDualCardT790;
  FddObjectRecord* meter = nullptr;
  FddObjectRecord* results = nullptr;
  bool created = false, haveResults = false;
  int code = fddmeter_CreateObject(dual ? 1 : 0, &meter);
  // created and haveResults record what has to be cleaned up, because code is overwritten by the
  // later steps and can no longer tell.
  created = code == 0;
  // From here each step needs a code of exactly 0, so a positive code also ends the chain;
  // modulationMeasurement accepts positive codes.
  if (code == 0) code = fddmeter_Measurement_Enabled_Set(meter, 21, -1);
  if (code == 0 && target != nullptr) {
    int32_t enabled = 0;
    code = fddmeter_Measurement_Enabled_Get(meter, 21, &enabled);
  }
  if (code == 0) code = fddmeter_Measurement_Start(meter);
  if (code == 0) {
    int32_t available = 0;
    code = fddmeter_Measurement_ResultsAvailable_Get(meter, &available);
  }
  if (code == 0) {
    code = fddmeter_ResultsSet_Get(meter, &results);
    haveResults = code == 0;
  }
  // The caller's power changes only with a successful read.
  auto read = [&] {
    float value = 0.0f;
    code = fddmeter_AveragePower_Get(results, &value);
    if (code == 0) power = value;
  };
  if (code == 0) read();
  // With a target, the first reading serves as the starting point for the power steps, and a
  // second read then replaces both power and code. If the first read failed, no steps are sent.
  if (code == 0 && target != nullptr) {
    SendTpcSteps(*target, power);
    read();
  }
  // The meter and results set go on every path; the code stays the last reading's.
  if (created) fddmeter_Measurement_Abort(meter);
  if (haveResults) fddmeter_DeleteObject(results);
  if (dual && created) fddmeter_DeleteObject(meter);
  return code;
}

int Session::MeasureAveragePowerFdd(float& power) { return averagePowerFdd(power, nullptr); }

// Steers the power to the target and returns the code of the last step reached; the reading itself
// is dropped.
int Session::AdjustUePowerFdd(double target) {
  float power = 0.0f;
  return averagePowerFdd(power, &target);
}

// The TDD reading, without steering and without a result code. On failure power keeps the caller's
// value, so a caller who needs to notice that must preset it.
void Session::MeasureAveragePowerTdd(float& power) {
  const bool dual = m_bDualCardT790;
  int32_t meter = 0, results = 0;
  int code = tddmeter_CreateObject(dual ? 1 : 0, &meter);
  const bool created = code == 0;
  bool haveResults = false;
  // Unlike the FDD path, the analysis mode is set before the item is enabled, and a failure here
  // skips everything up to the cleanup.
  if (code == 0) code = PROT_CHK(tddmeter_AnalysisMode_Set(meter, 0), "tddmeter_AnalysisMode_Set");
  if (code == 0) code = tddmeter_Measurement_Enabled_Set(meter, 2, -1);
  if (code == 0) code = tddmeter_Measurement_Start(meter);
  if (code == 0) {
    int32_t available = 0;
    code = tddmeter_Measurement_ResultsAvailable_Get(meter, &available);
  }
  if (code == 0) {
    code = tddmeter_ResultsSet_Get(meter, &results);
    haveResults = code == 0;
  }
  if (float value = 0.0f; code == 0 && tddmeter_AveragePower_Get(results, &value) == 0) power = value;
  // The cleanup depends on the two flags, not on code, so objects are given back after a failure
  // in the middle too. As in averagePowerFdd, the meter object itself is deleted on dual-card
  // hardware only.
  if (created) tddmeter_Measurement_Abort(meter);
  if (haveResults) tddmeter_DeleteObject(results);
  if (dual && created) tddmeter_DeleteObject(meter);
}

}  // namespace t790
