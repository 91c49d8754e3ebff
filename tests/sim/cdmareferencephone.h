#pragma once
// A CDMA or EV-DO reference phone on the simulated test set, for the coupling tests: per traffic
// channel the base level at which its FER (EV-DO: PER) is near the limit (3 %; 0 above it, 50 below)
// and its maximum power. It follows the channel and base level the test set receives and sets the
// error-rate answer (and, while averageIsMaxPower, what the maximum-power measurement reads) before
// the next query. A non-zero dropAtLevel drops the CDMA call once when that level is set.
// On the T640's table (t640) it follows "SOUR:POW:LEV" and the traffic and hand-off channels,
// answers "READ:FER?" and restarts the FER completion with every "MEAS:FER", reads its maximum
// power at "MEAS:POW:TRAN?" while power control is "UP" (else -25 dBm), and takes the page
// ("CALL:PAGE CDMA") and the release (":CALL:BREL") onto the call type.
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
  bool t640 = false;
  bool powerUp = false;
  double nearFer = 3.0;  // the error rate at the sensitivity

  CdmaReferencePhone(TestSet& testSet, std::map<int, double> sensitivities, std::map<int, double> maxPowers,
                     int firstChannel, bool onT640 = false)
      : set(testSet),
        sensitivityOf(std::move(sensitivities)),
        maxPowerOf(std::move(maxPowers)),
        channel(firstChannel),
        t640(onT640) {
    answer();
  }

  // Called with every line the test set receives.
  void follow(const std::string& line) {
    if (t640) return followT640(line);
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
  void followT640(const std::string& line) {
    const std::string command = !line.empty() && line.front() == ':' ? line.substr(1) : line;
    auto starts = [&](const char* head) { return command.rfind(head, 0) == 0; };
    const size_t at = command.find("CHAN ");
    if (at != std::string::npos && (starts("CALL:HOFF") || starts("CALL:INIT:CDMA")))
      channel = std::atoi(command.c_str() + at + 5);
    if (starts("SOUR:POW:LEV ")) level = std::atof(command.c_str() + 13);
    if (starts("CALL:PCON:SEL ")) powerUp = command.substr(14) == "UP";
    if (starts("CALL:PAGE CDMA")) set.setState("CALL:TYPE", "CDMA");
    if (starts("CALL:BREL")) set.setState("CALL:TYPE", "CCCA");
    if (starts("MEAS:FER") && command.find('?') == std::string::npos)
      set.setState("STATus:OPERation:COMPlete:CONDition", "8|0");
    if (dropAtLevel != 0.0 && level == dropAtLevel) {
      set.setState("CALL:TYPE", "CCCA");
      dropAtLevel = 0.0;
    }
    answer();
  }
  double fer() {
    const double sensitivity = sensitivityOf.count(channel) ? sensitivityOf[channel] : -90.0;
    return std::abs(level - sensitivity) < 0.05 ? nearFer : level > sensitivity ? 0.0 : 50.0;
  }
  void answer() {
    const std::string maxPower = std::to_string(maxPowerOf.count(channel) ? maxPowerOf[channel] : 0.0);
    if (t640) {
      set.setState("READ:FER", std::to_string(fer()));
      set.setState("MEASure:POWer:TRANsmit", powerUp ? maxPower : "-25.0");
      return;
    }
    if (evdo) {
      set.setAnswer("FETCh:EVDO:RFRX:PER?", std::to_string(fer()));
      if (averageIsMaxPower) set.setAnswer("MEASure:EVDO:ARRay:RFTX:POWer?", maxPower);
      return;
    }
    set.setAnswer("FETCh:CDMA:RFRX:FER?", std::to_string(fer()));
    // The maximum power over 10 measurements is the test set's average.
    if (averageIsMaxPower) set.setAnswer("CALCulate:MAV?", maxPower);
  }
};

}  // namespace sim
