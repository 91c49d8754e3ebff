// The rules of the coupler operations, free of any instrument: GSM scores and choices, channel
// orders, losses with their clamps, nominal powers, band lists and key lines.
#include <algorithm>
#include <cmath>
#include <utility>

#include "CouplingRoutines.h"
#include "DriverUtils.h"

namespace coupling {

double gsmScore(double txMax, double txMin, double rxMax, double rxMin, double nominalPower) {
  return (60.0 - (rxMax + rxMin) / 2.0) + (nominalPower - (txMax + txMin) / 2.0) + absValue(txMax - txMin) +
         absValue(rxMax - rxMin);
}

int bestTruncatedPosition(const double scores[6]) {
  int best = 0;
  double bound = 999.0;
  for (int p = 1; p <= 5; ++p) {
    if (scores[p] < bound) {
      bound = std::trunc(scores[p]);
      best = p;
    }
  }
  return best;
}

void orderGsmChannels(double slots[3], bool extendedGsm) {
  if (slots[1] > slots[2]) std::swap(slots[1], slots[2]);
  if (slots[0] > slots[1]) std::swap(slots[0], slots[1]);
  if (!extendedGsm) return;
  // The E-GSM extension (975 to 1023) lies below channel 1 in frequency.
  if (slots[2] > 974 && slots[1] < 974) std::swap(slots[1], slots[2]);
  if (slots[1] > 974 && slots[0] < 974) std::swap(slots[0], slots[1]);
}

double gsmTxLoss(double nominalPower, double measured, double splitterLoss, double* unclamped) {
  double loss = roundToInt((nominalPower - measured) * 10.0) * 0.1 - splitterLoss;
  if (unclamped != nullptr) *unclamped = loss;
  if (loss >= -1.0 && loss <= 0.0) loss = 0.0;
  return loss;
}

double gsmRxLoss(double rxLevel, double splitterLoss, double* unclamped) {
  double loss = (-60.0 + 110.0) - rxLevel - splitterLoss;
  if (unclamped != nullptr) *unclamped = loss;
  if (loss == -1.0) loss = 0.0;
  return loss;
}

std::string keyLine(const std::string& key, const double values[3]) {
  return key + doubleToFixedString(values[0], 1) + "," + doubleToFixedString(values[1], 1) + "," +
         doubleToFixedString(values[2], 1) + "\n";
}

double wcdmaNominalPower(int powerClass) {
  static const double kPowers[] = {33.0, 27.0, 24.0, 21.0};
  return powerClass >= 1 && powerClass <= 4 ? kPowers[powerClass - 1] : 0.0;
}

double tdscdmaNominalPower(int powerClass) {
  static const double kPowers[] = {29.0, 23.0, 21.0, 10.0};
  return powerClass >= 1 && powerClass <= 4 ? kPowers[powerClass - 1] : 0.0;
}

namespace {

// The bands whose word equals a whole field of the text (fields split at ",", not trimmed).
std::vector<int> bandsNamed(const std::string& setupText, const std::vector<std::pair<std::string, int>>& words) {
  std::vector<std::string> fields;
  tokenize(setupText, ",", fields);
  std::vector<int> bands;
  for (const std::string& field : fields)
    for (const auto& [word, band] : words)
      if (field == word) bands.push_back(band);
  return bands;
}

}  // namespace

std::vector<int> wcdmaBandList(const std::string& setupText) {
  static const std::vector<std::pair<std::string, int>> kWords = {
      {"WCDMABANDI", 1},  {"WCDMABANDII", 2},  {"WCDMABANDIII", 3},  {"WCDMABANDIV", 4}, {"WCDMABANDV", 5},
      {"WCDMABANDVI", 6}, {"WCDMABANDVII", 7}, {"WCDMABANDVIII", 8}, {"WCDMABANDIX", 9}, {"WCDMABANDX", 10}};
  return bandsNamed(setupText, kWords);
}

std::vector<int> tdscdmaBandList(const std::string& setupText) {
  std::vector<std::pair<std::string, int>> words;
  for (int band = 33; band <= 40; ++band) words.push_back({"TDSCDMABAND" + std::to_string(band), band});
  return bandsNamed(setupText, words);
}

double uplinkLoss(double nominalPower, double measured, double splitterLoss, double* unclamped) {
  const double difference = nominalPower == 0.0 ? measured : nominalPower - measured;
  double loss = roundToInt(difference * 10.0) * 0.1 - splitterLoss;
  if (unclamped != nullptr) *unclamped = loss;
  if (loss > -1.0 && loss <= 0.0) loss = 0.0;
  return loss;
}

double downlinkLoss(double level, double pilotOffset, double report, double splitterLoss, double* unclamped) {
  double loss = roundToInt(level + 115.0 + pilotOffset) - report - splitterLoss;
  if (unclamped != nullptr) *unclamped = loss;
  if (loss == -1.0) loss = 0.0;
  return loss;
}

void orderUplinkChannels(double channels[3]) {
  if (channels[1] > channels[2]) std::swap(channels[1], channels[2]);
  if (channels[0] > channels[1]) channels[0] = channels[1];
}

void orderDownlinkChannels(double channels[3]) {
  if (channels[1] > channels[2]) std::swap(channels[1], channels[2]);
  if (channels[0] > channels[1]) std::swap(channels[0], channels[1]);
}

std::string wcdmaKey(bool downlink, int band) {
  const std::string number = band >= 2 && band <= 10 ? std::to_string(band) : std::string();
  return (downlink ? "DLWCDMA" : "ULWCDMA") + number + "=";
}

std::string tdscdmaKey(bool downlink, int band) {
  const std::string number = band >= 33 && band <= 40 ? std::to_string(band) : std::string();
  return (downlink ? "DLTDSCDMA" : "ULTDSCDMA") + number + "=";
}

}  // namespace coupling
