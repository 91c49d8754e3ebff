// The T640's band names, channel look-ups (each selecting the cable-compensation set of its
// channel) and the transmit frequency of a CDMA traffic channel.
#include <cctype>
#include <cmath>

#include "DriverUtils.h"
#include "MT640.h"

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool oneOf(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text == w) return true;
  return false;
}

// The channel table's entries of a band ("CELL", "PCS", "KOR"); null for any other band.
struct BandChannels {
  double *low, *mid, *high, *traffic;
};
BandChannels channelsOf(MT640& m, const std::string& band) {
  const std::string b = upper(band);
  if (b == "PCS") return {&m.EvUspcsLowChannel, &m.EvUspcsMidChannel, &m.EvUspcsHighChannel, &m.cdmaEvdoDoubles[1]};
  if (b == "CELL")
    return {&m.EvUsCellularLowChannel, &m.EvUsCellularMidChannel, &m.EvUsCellularHighChannel, &m.cdmaEvdoDoubles[0]};
  if (b == "KOR")
    return {&m.EvKoreanPcsLowChannel, &m.EvKoreanPcsMidChannel, &m.EvKoreanPcsHighChannel, &m.cdmaEvdoDoubles[2]};
  return {nullptr, nullptr, nullptr, nullptr};
}

enum class Column { Low, Mid, High, Traffic };

double lookUp(MT640& m, int mode, std::string band, Column column) {
  m.evCdmaGetMissingBand(mode, band);
  const BandChannels c = channelsOf(m, band);
  switch (column) {
    case Column::Low:
      return c.low != nullptr ? *c.low : 25;
    case Column::Mid:
      return c.mid != nullptr ? *c.mid : 300;
    case Column::High:
      return c.high != nullptr ? *c.high : 575;
    case Column::Traffic:
      break;
  }
  return c.traffic != nullptr ? *c.traffic : 300;
}

}  // namespace

void MT640::evCdmaGetMissingBand(int mode, std::string& band) {
  if (band.empty() || band == "SAME" || band == "SKIP") {
    const std::string answer = sendSCPIAsk(mode == 1 ? "CALL:INIT:CDMA:BAND?" : "CALL:CONT:BAND?");
    // The first of these the answer holds, in this order.
    band.clear();
    for (const char* b : {"CELL", "PCS", "KOR"})
      if (band.empty() && answer.find(b) != std::string::npos) band = b;
  }
  if (band.size() >= 2 && band.front() == '"' && band.back() == '"') band = band.substr(1, band.size() - 2);
  const std::string b = upper(band);
  if (oneOf(b, {"PCS", "US_PCS", "USPC", "USPCS", "US1900"}))
    band = "PCS";
  else if (oneOf(b, {"KOREAN_PCS", "KOR_PCS", "KOREAN", "KPCS", "KOR"}))
    band = "KOR";
  else if (oneOf(b, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"}))
    band = "NMT450";
  else
    band = "CELL";
  lastBand = band;
}

void MT640::evCdmaGetChannel(int mode, std::string band, std::string& channel) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetChannel", [&] {
    const std::string word = upper(channel);
    double value = 0;
    if (oneOf(word, {"CONTROL", "CONT", "CONFIG", "CONF"})) {
      value = std::trunc(cdmaControlChannel);
    } else if (oneOf(word, {"TRAF", "TRAFFIC", "TRAFF"})) {
      value = lookUp(*this, mode, band, Column::Traffic);
      sendSCPICmd(":CAL:CABL:SEL 2");
    } else if (oneOf(word, {"LOW", "LO"})) {
      value = lookUp(*this, mode, band, Column::Low);
      sendSCPICmd(":CAL:CABL:SEL 1");
    } else if (oneOf(word, {"MID", "MIDDLE", "MED", "MEDIUM"})) {
      value = lookUp(*this, mode, band, Column::Mid);
      sendSCPICmd(":CAL:CABL:SEL 2");
    } else if (oneOf(word, {"HIGH", "HI"})) {
      value = lookUp(*this, mode, band, Column::High);
      sendSCPICmd(":CAL:CABL:SEL 3");
    } else {
      value = stringToDouble(channel, 0);
      sendSCPICmd(":CAL:CABL:SEL 2");
    }
    channel = doubleToString(value);
  });
}

void MT640::evCdmaGetTrafficChannel(int mode, std::string band, double& channel) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetTrafficChannel",
             [&] { channel = lookUp(*this, mode, band, Column::Traffic); });
}
void MT640::evCdmaGetLowChannel(int mode, std::string band, double& channel) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetLowChannel", [&] { channel = lookUp(*this, mode, band, Column::Low); });
}
void MT640::evCdmaGetMidChannel(int mode, std::string band, double& channel) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetMidChannel", [&] { channel = lookUp(*this, mode, band, Column::Mid); });
}
void MT640::evCdmaGetHighChannel(int mode, std::string band, double& channel) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetHighChannel", [&] { channel = lookUp(*this, mode, band, Column::High); });
}

double MT640::evFreqOfCdmaTch(double band, double channel) {
  struct Range {
    double band, first, last, base, step, offset;
  };
  static const Range kRanges[] = {
      {1, 1, 799, 825, 0.03, 0},        {1, 991, 1023, 824.04, 0.03, 991}, {2, 0, 1199, 1850, 0.05, 0},
      {3, 0, 599, 1750, 0.05, 0},       {5, 1, 300, 450, 0.025, 1},        {5, 1039, 1473, 451, 0.02, 1024},
      {5, 1792, 2016, 479, 0.02, 1792},
  };
  for (const Range& r : kRanges)
    if (band == r.band && channel >= r.first && channel <= r.last) return r.base + r.step * (channel - r.offset);
  return channel;
}
