// The T670's limit items: four WiFi items and six TETRA transmitter items in the shared run data,
// the TX power and receiver items in the TETRA record, and the TX power grids derived from them.
#include <cstring>

#include "DriverUtils.h"
#include "MT670.h"

namespace {

const char* const kWifiItems[] = {"WiFi TX Power", "WiFi TX PER", "WiFi RX PER", "WiFi Ping"};

struct SharedItem {
  const char* key;
  double CommonTechnology::*lower;
  double CommonTechnology::*upper;
};
const SharedItem kSharedItems[] = {
    {"Tetra Frequency Error", &CommonTechnology::Li_Tetra_FrequError_L, &CommonTechnology::Li_Tetra_FrequError_H},
    {"Tetra Frame Alignment", &CommonTechnology::Li_Tetra_FrameAlign_L, &CommonTechnology::Li_Tetra_FrameAlign_H},
    {"Tetra Residual Carrier Power", &CommonTechnology::Li_Tetra_ResCarPow_L, &CommonTechnology::Li_Tetra_ResCarPow_H},
    {"Tetra Vector Error RMS", &CommonTechnology::Li_Tetra_VectRms_L, &CommonTechnology::Li_Tetra_VectRms_H},
    {"Tetra Vector Error Peak", &CommonTechnology::Li_Tetra_VectPeak_L, &CommonTechnology::Li_Tetra_VectPeak_H},
    {"Tetra Power/Time Template", &CommonTechnology::Li_Tetra_PttCheck_L, &CommonTechnology::Li_Tetra_PttCheck_H},
};

// The TX items in the record's order: classes 1, 1L ... 4, 4L, then the power steps 5 to 7.
const char* const kTxItems[] = {
    "MAX TX Power (Power Class 1)",  "MAX TX Power (Power Class 1L)", "MAX TX Power (Power Class 2)",
    "MAX TX Power (Power Class 2L)", "MAX TX Power (Power Class 3)",  "MAX TX Power (Power Class 3L)",
    "MAX TX Power (Power Class 4)",  "MAX TX Power (Power Class 4L)", "TX Power (Power Step 5)",
    "TX Power (Power Step 6)",       "TX Power (Power Step 7)"};
static_assert(std::size(kTxItems) == std::extent_v<decltype(TetraCommon2Record::txItems)>);

// The receiver items in the record's order (TetraRxItem).
const char* const kRxItems[] = {"Tetra Paging Sensitivity",
                                "TT BER Class 0",
                                "TT BER Class 1",
                                "TT BER Class 2",
                                "TT MER",
                                "TT BER Class 0 (>-80dBm)",
                                "TT BER Class 1 (>-80dBm)",
                                "TT BER Class 2 (>-80dBm)",
                                "TT MER (>-80dBm)",
                                "T1 BER",
                                "T1 BER (>-80dBm)",
                                "T1 MER"};
static_assert(std::size(kRxItems) == std::extent_v<decltype(TetraCommon2Record::rxItems)>);

// A missing value keeps the limit it had.
void store(const vs& values, double& lower, double& upper) {
  if (values.size() > 0) lower = stringToDouble(values[0], 0);
  if (values.size() > 1) upper = stringToDouble(values[1], 0);
}

}  // namespace

void MT670::COMMON_limit(std::string name) {
  loadLimitFile(name);
  buildTxPowerGrid();
}

void MT670::initLimit(std::string item) {
  for (const char* key : kWifiItems)
    if (item == key) return DriverCore::initLimit(item);
  for (const SharedItem& s : kSharedItems)
    if (item == s.key) return store(settingsLines, this->*s.lower, this->*s.upper);
  for (size_t i = 0; i < std::size(kTxItems); ++i)
    if (item == kTxItems[i]) return store(settingsLines, record.txItems[i][0], record.txItems[i][1]);
  for (size_t i = 0; i < std::size(kRxItems); ++i)
    if (item == kRxItems[i]) return store(settingsLines, record.rxItems[i][0], record.rxItems[i][1]);
}

void MT670::buildTxPowerGrid() {
  for (int row = 1; row <= 8; ++row) {
    const int powerClass = row <= 4 ? row : row - 4;
    const bool low = row > 4;
    for (int step = 1; step <= 7; ++step) {
      const int m = std::max(powerClass, step);
      // Classes 1..4 are record items 0, 2, 4, 6 (their "L" forms 1, 3, 5, 7); steps 5..7 items 8..10.
      const int item = m <= 4 ? 2 * (m - 1) + (low ? 1 : 0) : m + 3;
      record.txPowerLower[row][step] = record.txItems[item][0];
      record.txPowerUpper[row][step] = record.txItems[item][1];
    }
  }
  record.txPowerLower[0][0] = record.txPowerUpper[0][0] = 0.0;
}
