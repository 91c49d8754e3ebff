#pragma once
// A CDMA or EV-DO reference phone on the simulated test set, for the coupling tests: per traffic
// channel the base level at which its FER (EV-DO: PER) is near the limit (3 %; 0 above it, 50 below)
// and its maximum power. It follows the channel and base level the test set receives and sets the
// error-rate answer (and, while averageIsMaxPower, what the maximum-power measurement reads) before
// the next query. A non-zero dropAtLevel drops the CDMA call once when that level is set.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "scpisim.h"

namespace sim {

struct CdmaReferencePhone {
  TestSet& set;
  std::map<int, double> sensitivityOf;
  std::map<int, double> maxPowerOf;
  bool averageIsMaxPower = true;
  int channel = 0;
  double level = -50.0;
  double dropAtLevel = 0.0;
  bool evdo = false;

  CdmaReferencePhone(TestSet& testSet, std::map<int, double> sensitivities, std::map<int, double> maxPowers,
                     int firstChannel)
      : set(testSet), sensitivityOf(std::move(sensitivities)), maxPowerOf(std::move(maxPowers)), channel(firstChannel) {
    answer();
  }

  // Called with every line the test set receives.
  void follow(const std::string& line) {
    for (const char* key : {"ARFCN ", "ARFC ", "TCH "}) {
      const size_t at = line.find(key);
      if (at != std::string::npos) channel = std::atoi(line.c_str() + at + std::string(key).size());
    }
    for (const std::string levelCommand : {":CONF:CDMA:BS:LEV ", ":CONF:EVDO:BS:LEV "})
      if (line.rfind(levelCommand, 0) == 0) level = std::atof(line.c_str() + levelCommand.size());
    if (dropAtLevel != 0.0 && level == dropAtLevel) {
      set.setState("STATus:OPERation:SIGNalling:CDMA:CONDition", "2");
      dropAtLevel = 0.0;
    }
    answer();
  }
  void answer() {
    const double sensitivity = sensitivityOf.count(channel) ? sensitivityOf[channel] : -90.0;
    const double fer = std::abs(level - sensitivity) < 0.05 ? 3.0 : level > sensitivity ? 0.0 : 50.0;
    const std::string maxPower = std::to_string(maxPowerOf.count(channel) ? maxPowerOf[channel] : 0.0);
    if (evdo) {
      set.setAnswer("FETCh:EVDO:RFRX:PER?", std::to_string(fer));
      if (averageIsMaxPower) set.setAnswer("MEASure:EVDO:ARRay:RFTX:POWer?", maxPower);
      return;
    }
    set.setAnswer("FETCh:CDMA:RFRX:FER?", std::to_string(fer));
    // The maximum power over 10 measurements is the test set's average.
    if (averageIsMaxPower) set.setAnswer("CALCulate:MAV?", maxPower);
  }
};

}  // namespace sim
