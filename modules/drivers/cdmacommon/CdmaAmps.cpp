// The AMPS helpers the models with AMPS share: the averages' cut and the SAT frequencies.
#include <cstdio>

#include "CdmaCommon.h"
#include "DriverUtils.h"

namespace cdma {

double ampsCut(double value, int digits) {
  if (doubleToString(value).find('.') == std::string::npos) return value;
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", value);
  const std::string fixed = text;
  const size_t point = fixed.find('.');
  return stringToDouble(fixed.substr(0, digits == 0 ? point : point + 1 + static_cast<size_t>(digits)), 0);
}

std::string ampsSatFrequency(const std::string& code) {
  static const char* const kSat[] = {"5970", "6000", "6030"};
  if (code == "0" || code == "1" || code == "2") return kSat[code[0] - '0'];
  return "-9999";
}

}  // namespace cdma
