// The results-buffer line: the step's tag, the set-up record's entries 2 to 42, then the mark and
// the values in the order b, d, e, c; and the rejection of a script parameter, which adds one.
#include "CdmaCommon.h"

namespace cdma {

void evCdmaResultsBufferAdd(DriverCore& m, std::string name, std::string b, std::string c, std::string d, std::string e,
                            std::vector<std::string>& results) {
  if (!m.profile().cdmaResultsBufferAlwaysOn && resultsBufferSwitch(m) != 1) return;
  std::string line = name.compare(0, 4, "CDMA") == 0 ? name : "CDMA_" + name;
  line += ',';
  for (int entry = 2; entry <= 42; ++entry) line += record(m, entry) + ',';
  line += b + ',' + d + ',' + e + ',' + c;
  results.push_back(line);
}

void rejectCdmaParameter(DriverCore& m, const std::string& name, const std::string& text, const std::string& item,
                         const std::string& tail, const std::string& logText, std::vector<std::string>& results) {
  record(m, kErrorParamName) = name;
  record(m, kErrorParamValue) = text;
  m.stopFlag = true;
  m.evCdmaResultsBufferAdd("BAD_PARAM", m.starText, "", "", "", results);
  m.SENDRESULTEVENT(item + ",,," + text + tail);
  m.logMessage(logText + " '" + text + "' StopTest");
  ++m.Sv_Pfc;
}

}  // namespace cdma
