// The splitter losses of SplitterLoss.ini and the LTE test channels and coupling offsets of the
// loaded configuration.
#include <log4cxx/logger.h>

#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace {

// The text after the first occurrence of key in the block up to the line feed, without the blanks
// before the line feed; empty when the key is missing.
std::string splitterValue(const std::string& block, const std::string& key) {
  size_t at = block.find(key);
  if (at == std::string::npos) return std::string();
  at += key.size();
  size_t end = block.find('\n', at);
  std::string value = block.substr(at, end == std::string::npos ? std::string::npos : end - at);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

bool ReadSplitterLossValues(RunController& run, std::string splitterName) {
  if (splitterName.empty()) splitterName = "Default";
  RunState& state = run.state;
  state.lteDlSplitterLoss.fill(0.0);
  state.lteUlSplitterLoss.fill(0.0);
  CommonTechnology* common = run.currentCommon;
  if (common != nullptr) {
    for (double& loss : common->splitterLosses) loss = 0.0;
    for (double& loss : common->cdmaSplitterLosses) loss = 0.0;
  }
  LOG4CXX_INFO(menueLogger(), "In ReadSplitterLossValues()");
  LOG4CXX_INFO(menueLogger(), "SplitterName = " + splitterName);

  std::string scrambled;
  if (!ReadTextFile(GetInitDataPath("SplitterLoss.ini"), scrambled)) {
    LOG4CXX_INFO(menueLogger(), "Unable to Open SplitterLoss.ini file");
    return false;
  }
  const std::string text = descrambleTextLines(scrambled);
  const std::string header = "[" + splitterName + "]";
  size_t at = text.find(header);
  std::string block;
  if (at != std::string::npos) {
    size_t from = at + header.size();
    size_t next = text.find('[', from);
    block = text.substr(from, next == std::string::npos ? std::string::npos : next - from);
  }
  if (block.empty()) {
    LOG4CXX_INFO(menueLogger(), "No Splitter Block found corresponding to splitterName");
    return false;
  }

  for (int band = 1; band <= 50; ++band) {
    for (int uplink = 0; uplink < 2; ++uplink) {
      std::string value = splitterValue(block, (uplink ? "ULLTE" : "DLLTE") + std::to_string(band) + "=");
      if (value.empty()) continue;
      std::vector<std::string> pieces;
      Tokenize(value, ",", pieces);
      // A value of commas only has no number: the loss stays 0.
      if (pieces.empty()) continue;
      (uplink ? state.lteUlSplitterLoss : state.lteDlSplitterLoss)[static_cast<size_t>(band)] =
          leadingNumber(pieces.front());
    }
  }

  if (common == nullptr) return true;
  struct FixedKey {
    std::string key;
    double* target;
  };
  std::vector<FixedKey> keys;
  for (int band = 1; band <= 10; ++band) {
    const std::string suffix = band == 1 ? std::string("=") : std::to_string(band) + "=";
    keys.push_back({"DLWCDMA" + suffix, &common->splitterLosses[runconfig::wcdmaDownlinkEntry(band)]});
    keys.push_back({"ULWCDMA" + suffix, &common->splitterLosses[runconfig::wcdmaUplinkEntry(band)]});
  }
  for (int band = 33; band <= 40; ++band)
    keys.push_back({"TDSCDMA" + std::to_string(band) + "=", &common->splitterLosses[runconfig::tdscdmaEntry(band)]});
  // cdmaSplitterLosses: uplink then downlink of each band class in this order.
  const char* const cdmaClasses[] = {"US800", "USPCS", "KPCS", "NMT450", "IMT2000", "AWS"};
  for (int i = 0; i < 6; ++i) {
    keys.push_back({"DLCDMA" + std::string(cdmaClasses[i]) + "=", &common->cdmaSplitterLosses[2 * i + 1]});
    keys.push_back({"ULCDMA" + std::string(cdmaClasses[i]) + "=", &common->cdmaSplitterLosses[2 * i]});
  }
  const char* const gsmBands[] = {"850", "900", "1800", "1900"};
  for (int i = 0; i < 4; ++i) {
    keys.push_back({"RX" + std::string(gsmBands[i]) + "=", &common->splitterLosses[runconfig::gsmRxEntry(i)]});
    keys.push_back({"TX" + std::string(gsmBands[i]) + "=", &common->splitterLosses[runconfig::gsmTxEntry(i)]});
  }
  for (const FixedKey& k : keys) {
    std::string value = splitterValue(block, k.key);
    if (!value.empty()) *k.target = leadingNumber(value);
  }
  return true;
}

void ApplyLteChannelConfiguration(RunController& run) {
  RunState& state = run.state;
  const char* const levels[] = {"LTE LOW Channel Uplink_Bd", "LTE MID Channel Uplink_Bd", "LTE HIGH Channel Uplink_Bd"};
  for (const runconfig::LteBand& band : runconfig::lteTestChannelBands())
    for (size_t level = 0; level < 3; ++level) {
      const double uplink = leadingNumber(run.GetConfigField(false, levels[level] + std::to_string(band.band)));
      state.lteUlChannel[level][static_cast<size_t>(band.band)] = uplink;
      state.lteDlChannel[level][static_cast<size_t>(band.band)] = uplink + band.duplexMHz;
    }
  for (size_t band = 1; band <= 49; ++band) {
    const std::string number = std::to_string(band);
    state.lteUlCouplingOffset[band] =
        leadingNumber(run.GetConfigField(false, "LTE Coupling Offset Uplink_Bd" + number + "\xA7"));
    state.lteDlCouplingOffset[band] =
        leadingNumber(run.GetConfigField(false, "LTE Coupling Offset Downlink_Bd" + number + "\xA7"));
  }
}
