// The channel ranges of the CDMA and EV-DO band classes: one table for the CDMA and EV-DO routines
// of every model.
#include <cstdlib>
#include <vector>

#include "CdmaCommon.h"
#include "DriverUtils.h"

namespace cdma {

namespace {

struct Range {
  double low, high;
};
struct BandRanges {
  const char* band;
  std::vector<Range> ranges;
};
const BandRanges kChannelRanges[] = {
    {"US800", {{1, 799}, {991, 1023}}},
    {"USPC", {{1, 1199}}},
    {"KPCS", {{1, 599}}},
    {"NMT450", {{1, 300}, {1039, 1473}, {1792, 2016}}},
    {"AWS", {{0, 899}}},
    {"IMT2000", {{0, 1199}}},
    {"SEC800", {{0, 919}}},
    {"PAMR400", {{1, 400}, {1001, 1400}}},
    {"PAMR800", {{0, 239}}},
    {"TACS", {{0, 1000}, {1329, 2047}}},
    {"JTACS", {{1, 799}, {801, 1039}, {1041, 1199}, {1201, 1600}}},
    {"900M", {{0, 699}}},
    {"1800M", {{0, 1499}}},
};

}  // namespace

bool channelNumberIsValid(const std::string& band, double channel) {
  for (const BandRanges& b : kChannelRanges) {
    if (band != b.band) continue;
    for (const Range& r : b.ranges)
      if (channel >= r.low && channel <= r.high) return true;
    return false;
  }
  return false;
}

bool channelIsValid(const std::string& band, const std::string& channel) {
  return channelNumberIsValid(band, band == "NMT450" ? std::atoi(channel.c_str()) : stringToDouble(channel, 0));
}

}  // namespace cdma
