// The AMPS helpers the models with AMPS share: the averages' cut, the SAT frequencies and the MAC power
// limits.
#include <cstdio>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "platform/text/numtext.h"

namespace cdma {

double ampsCut(double value, int digits) {
  if (doubleToString(value).find('.') == std::string::npos) return value;
  const std::string fixed = platform::formatC("%.5f", value);
  const size_t point = fixed.find('.');
  return stringToDouble(fixed.substr(0, digits == 0 ? point : point + 1 + static_cast<size_t>(digits)), 0);
}

std::string ampsSatFrequency(const std::string& code) {
  static const char* const kSat[] = {"5970", "6000", "6030"};
  if (code == "0" || code == "1" || code == "2") return kSat[code[0] - '0'];
  return "-9999";
}

void ampsMacPowerLimits(DriverCore& m, const std::string& mac, double& upper, double& lower, bool trace) {
  const double* pairs[8][2] = {{&m.Li_amps_Pow_0_L, &m.Li_amps_Pow_0_H}, {&m.Li_amps_Pow_1_L, &m.Li_amps_Pow_1_H},
                               {&m.Li_amps_Pow_2_L, &m.Li_amps_Pow_2_H}, {&m.Li_amps_Pow_3_L, &m.Li_amps_Pow_3_H},
                               {&m.Li_amps_Pow_4_L, &m.Li_amps_Pow_4_H}, {&m.Li_amps_Pow_5_L, &m.Li_amps_Pow_5_H},
                               {&m.Li_amps_Pow_6_L, &m.Li_amps_Pow_6_H}, {&m.Li_amps_Pow_7_L, &m.Li_amps_Pow_7_H}};
  std::string digit = "?";
  if (mac.size() == 1 && mac[0] >= '0' && mac[0] <= '7') {
    digit = mac;
    lower = *pairs[mac[0] - '0'][0];
    upper = *pairs[mac[0] - '0'][1];
  } else {
    upper = 36.5;
    lower = 2.5;
  }
  if (trace) {
    m.SENDRESULTEVENT("AMPS MAC " + digit + " Upper Limit,,," + doubleToString(upper));
    m.SENDRESULTEVENT("AMPS MAC " + digit + " Lower Limit,,," + doubleToString(lower));
  }
}

}  // namespace cdma
