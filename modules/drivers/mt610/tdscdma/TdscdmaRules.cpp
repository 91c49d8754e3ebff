// The pure rules of the TD-SCDMA routines: failure codes, UL target by power class, RSCP, the band-34
// minimum-power correction, ACLR field order, the emission-mask ranges and limit, the handover's GSM
// band, the modulation item selection and the inner-loop step statistics.
#include <cmath>

#include "DriverUtils.h"
#include "TdscdmaRoutines.h"

namespace tdscdma {

// Bands 33 to 40 map to 25 to 32, so group 0 and band 34 give "0-26,". For another band the empty
// text means there is no code to add.
std::string bandCode(int group, int band) {
  if (band < 33 || band > 40) return std::string();
  return std::to_string(group) + "-" + std::to_string(band - 8) + ",";
}

// The group changes at band 38, and a band outside 33 to 40 still ends up empty through bandCode.
std::string blerCode(int band) { return bandCode(band >= 38 ? 8 : 2, band); }

double ulTargetOfClass(int powerClass) {
  static const double kTargets[4] = {30, 24, 21, 10};
  return powerClass >= 1 && powerClass <= 4 ? kTargets[powerClass - 1] : 99;
}

// Index 46 gives -70. The absolute value makes the result rise with the index only up to 116;
// beyond that it would fall again.
double rscpDbm(double index) { return -roundToInt(absValue(index - 116)); }

int levelMagnitude(double level) { return roundToInt(absValue(level)); }

bool rscpExtreme(double level) { return -levelMagnitude(level) > -70; }

double band34Correction(double coupling) {
  int steps = 0;
  // The loop stops at the first threshold not reached, so a coupling below 15 gives no correction
  // and one of 22 or more gives the full eight steps, 2.8 dB.
  for (int threshold = 15; threshold <= 22 && coupling >= threshold; ++threshold) ++steps;
  return steps * 0.35;
}

int couplingIndex(double u, double low, double mid, double high) {
  // The tests expect low < mid < high, and their order matters. With 100, 200 and 300, channel 150
  // gives 0 although it would pass the next test too, 200 to 299 give 1, and 300 upwards gives 2.
  if (u < mid && u < high) return 0;
  if (u > low && u < high) return 1;
  if (u > low && u > mid) return 2;
  return -1;
}

// Field 2 of the answer belongs to none of the four items.
const size_t kAclrFields[4] = {1, 3, 0, 4};

namespace {

// Points of an offset in a trace of n points spanning 7 MHz, in single precision, truncated.
int pointsOf(double offsetHz, size_t n) {
  // A trace of 700 points has 10 kHz per point, so an offset of 800 kHz is 80 points.
  const float perHz = 1.0f / (7000000.0f / static_cast<float>(n));
  return static_cast<int>(perHz * static_cast<float>(offsetHz));
}

}  // namespace

bool semRangePasses(const std::vector<float>& trace, double innerHz, double outerHz, float innerLimit, float outerLimit,
                    void (*log)(void*, float), void* context) {
  const size_t n = trace.size();
  // An empty trace has no point to fail and passes.
  if (n == 0) return true;
  const float centre = static_cast<float>(n) * 0.5f;
  const int pi = pointsOf(innerHz, n), po = pointsOf(outerHz, n);
  auto check = [&](long from, long to, float start, float end) {
    // The range is cut to the trace before the limit line is laid over it, so the line spans only
    // the points that remain; a range with none left passes.
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(n));
    const long count = to - from;
    if (count <= 0) return true;
    for (long k = 0; k < count; ++k) {
      // The line starts at the first limit and stops one step short of the second: from -49 to -35
      // over 14 points, the last point is held against -36.
      const float limit = start + static_cast<float>(k) * (end - start) / static_cast<float>(count);
      const float value = trace[static_cast<size_t>(from + k)];
      if (log != nullptr) log(context, value);
      // The first failing point ends the check, so log sees no point after it and a failure on the
      // lower side skips the upper side.
      if (value >= limit) return false;
    }
    return true;
  };
  // Lower side from the outermost point, rising from the outer towards the inner limit; upper side
  // from the innermost point, falling from the inner towards the outer limit.
  if (!check(static_cast<long>(std::floor(centre - static_cast<float>(po))),
             static_cast<long>(std::floor(centre - static_cast<float>(pi))), outerLimit, innerLimit))
    return false;
  // With 700 points and offsets of 80 and 180 points, the lower side covers 170 to 269 and the
  // upper side 430 to 529.
  return check(static_cast<long>(std::ceil(centre + static_cast<float>(pi))),
               static_cast<long>(std::ceil(centre + static_cast<float>(po))), innerLimit, outerLimit);
}

float calcPowerLimit(int offsetKhz) {
  const float f = static_cast<float>(offsetKhz) * 0.001f;
  // The two slopes meet at -49 dBc at 1800 kHz; 1300 kHz gives -42 and 2300 kHz gives -57.5.
  if (f >= 0.8f && f < 1.8f) return -35.0f - (f - 0.8f) * 14.0f;
  if (f >= 1.8f && f < 2.4f) return -49.0f - (f - 1.8f) * 17.0f;
  return -999.0f;
}

int gsmBandOf(const std::string& networkType) {
  // 1900 has to be tried before 900, because the text "1900" also contains "900".
  for (int band : {850, 1900, 900, 1800})
    if (networkType.find(std::to_string(band)) != std::string::npos) return band;
  return 0;
}

// The position in this table is also the field position in the modulation answer and the row of
// the limit pairs, so a reordering must be made in all of them. The bits are independent of the
// order.
const ModulationItem kModulationItems[10] = {
    {32, "TDSCDMA_EVM_RMS,", "EVM RMS", "%", 1},
    {64, "TDSCDMA_EVM_Peak,", "EVM Peak", "%", 1},
    {8, "TDSCDMA_Mag_Err_RMS,", "Mag. Err. RMS", "%", 1},
    {16, "TDSCDMA_Mag_Err_Peak,", "Mag. Err. Peak", "%", 1},
    {1, "TDSCDMA_Phase_Err_RMS,", "Phase Err. RMS", "deg", 1},
    {2, "TDSCDMA_Phase_Err_Peak,", "Phase Err. Peak", "deg", 1},
    {4, "TDSCDMA_Frequency,", "Frequency Error", "Hz", 1},
    {128, "TDSCDMA_Rho,", "Rho", " ", -1},
    {256, "TDSCDMA_IQ_Offset,", "I/Q Offset", "dBc", 0},
    {512, "TDSCDMA_IQ_Imbalance,", "I/Q Imbalance", "dBc", 0},
};

std::vector<size_t> selectedModulationItems(int selection) {
  // 1023 is the sum of the ten item bits. Higher bits select nothing, so 1024 alone gives an empty
  // list.
  if (selection == 0) selection = 1023;
  std::vector<size_t> items;
  for (size_t i = 0; i < 10; ++i)
    if ((selection & kModulationItems[i].bit) == kModulationItems[i].bit) items.push_back(i);
  return items;
}

InnerLoopStats innerLoopStats(char sequence, const std::vector<double>& fields, InnerLoopStats s) {
  if (fields.size() <= 2) return s;
  // The integer division drops an unpaired last field: seven fields make three pairs, and the last
  // power is field 4.
  const size_t pairs = fields.size() / 2;
  s.firstPower = fields[0];
  s.lastPower = fields[2 * pairs - 2];
  if (sequence == 'A') {
    // Sequence A leaves out the first pair's step and starts both extremes at 0, so steps of 1.1
    // and 0.9 give a maximum of 1.1 and a minimum of 0. The mean stays as it was passed in.
    s.maximum = s.minimum = 0.0;
    for (size_t p = 1; p < pairs; ++p) {
      const double step = fields[2 * p + 1];
      if (step > s.maximum)
        s.maximum = step;
      else if (step < s.minimum)
        s.minimum = step;
    }
    s.used = pairs - 1;
    return s;
  }
  size_t used = pairs;
  // From sequence D on, the statistics stop before the first power within 0.5 of the last one.
  // Powers of 0, 5, 10 and 10.2 match at the third pair, so two pairs are used.
  if (sequence >= 'D') {
    for (size_t p = 0; p < pairs; ++p) {
      const double power = fields[2 * p];
      if (power > s.lastPower - 0.5 && power < s.lastPower + 0.5) {
        used = p;
        break;
      }
    }
  }
  s.maximum = s.minimum = fields[1];
  double sum = 0.0;
  for (size_t p = 0; p < used; ++p) {
    const double step = fields[2 * p + 1];
    sum += step;
    if (step > s.maximum)
      s.maximum = step;
    else if (step < s.minimum)
      s.minimum = step;
  }
  s.used = used;
  // When the very first power is already near the last one, no pair is used; the mean is then 0
  // instead of a division by zero, and both extremes hold the first step.
  s.mean = used > 0 ? sum / static_cast<double>(used) : 0.0;
  return s;
}

}  // namespace tdscdma
