// The channel words of the scripts ("LOW", "BCCH_UP", "HIGH_TRI" ...) and the channels of the last
// channel allocation they stand for.
#include <cstdlib>

#include "DriverCore.h"
#include "DriverUtils.h"

namespace {

// The allocatedChannels entry of a channel-word index (0 BCCH, 1 LOW, 2 MID, 3 HIGH per row).
double allocatedEntry(const DriverCore& m, int index) {
  const int row = index / 4;
  const int word = index % 4;
  return m.allocatedChannels[row][word == 0 ? 3 : word - 1];
}

}  // namespace

int DriverCore::getTchType(const std::string& word) {
  static const char* const kWords[12] = {"BCCH",   "LOW",     "MID",      "HIGH",    "BCCH_UP", "LOW_UP",
                                         "MID_UP", "HIGH_UP", "BCCH_TRI", "LOW_TRI", "MID_TRI", "HIGH_TRI"};
  for (int i = 0; i < 12; ++i)
    if (word == kWords[i]) return i;
  return 99;
}

double DriverCore::channelOfWord(const std::string& text) {
  const int index = getTchType(text);
  return index == 99 ? std::atoi(text.c_str()) : allocatedEntry(*this, index);
}

double DriverCore::channelOrNumber(const std::string& text) {
  const int index = getTchType(text);
  return index == 99 ? stringToDouble(text, 0) : allocatedEntry(*this, index);
}
