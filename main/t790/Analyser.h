#pragma once
// The settings of one LTE uplink analyser measurement on the T790 and the arithmetic of the
// in-band emission and spectrum flatness results.
#include <optional>
#include <utility>
#include <vector>

namespace t790 {

struct UplinkSettings {
  double frequency = 0.0;  // Hz
  int bandwidthIndex = 0;  // 0-5: 1.4, 3, 5, 10, 15, 20 MHz
  int cell = 0;
  int cyclicPrefix = 0;                     // the meter gets this plus one
  float refLevel = 0.0f;                    // dBm
  double captureTime = 0.0;                 // s
  int ulDlConfig = 0, specialSubframe = 0;  // TDD only
  int flatnessMode = 0;
};

// The power of the block in the middle of the non-allocated part (counted on from the end of the
// allocation) minus the mean power of the allocated blocks; nothing when the allocation does not fit
// the bandwidth or the trace is shorter than the bandwidth's blocks.
std::optional<double> nonAllocatedEmission(const std::vector<double>& power, int bandwidthIndex, int first, int count);

// The uplink edges of an LTE operating band in Hz; 0 and 0 for a band without a row.
std::pair<double, double> lteUplinkBandRange(int band);

// Maximum and minimum flatness inside the normal range and near the band edges (3 MHz margin for
// mode 0, 5 MHz otherwise); all start at 0.0.
struct FlatnessRipple {
  double normalMax = 0.0, normalMin = 0.0, edgeMax = 0.0, edgeMin = 0.0;
};
FlatnessRipple flatnessRipple(const std::vector<double>& subcarriers, const std::vector<double>& flatness,
                              double frequencyHz, int band, int mode);

}  // namespace t790
