/*
 * Turns test ids into report titles, formats the location heading and expands a session's message
 * sequence for the trace. The title functions look the id up in a fixed table, and the expansion
 * is built from two passes of replaceAll. Nothing here keeps state between calls apart from the
 * constant tables.
 */
#include "pseudorange/pseudorangecommon.h"

#include <map>

#include "report/support.h"

namespace pdreport {

std::string scenarioLocationTitle(double timeIntoScenario) {
  return "MS Calculated Location and True Location at Time into Scenario: " + general(timeIntoScenario) + " sec";
}

// Searches with find, so an unknown id adds nothing to the table and comes back as its own title.
std::string pseudorangeTitle(const std::string& testName) {
  static const std::map<std::string, std::string> titles = {
      {"TS2_1_1_1", "Stationary Location Test - GPS Accuracy Test"},
      {"TS2_1_1_2", "Stationary Location Test - GPS Dynamic Range Test"},
      {"TS2_1_1_3", "Stationary Location Test - GPS Sensitivity Test"},
      {"TS2_1_1_4", "Stationary Location Test - GPS Multipath Accuracy Test"},
      {"TS2_1_2_1", "Moving Scenario Test - Moving Scenario GPS Accuracy Test"}};
  const auto it = titles.find(testName);
  return it == titles.end() ? testName : it->second;
}

std::string pseudorangeProtocolTitle(const std::string& testName) {
  static const std::map<std::string, std::string> titles = {
      {"TS2_2_1", "GPS Position Location Session on the Paging Channel Test"},
      {"TS2_2_2_1", "Mobile Station Originated GPS Position Location Session on the Access Channel Test"},
      {"TS2_2_2_2", "Mobile Station Originated GPS Position Location Session on the Dedicated Channel Test"},
      {"TS15_1_4_1", "Position Determination Test for GPS"}};
  const auto it = titles.find(testName);
  return it == titles.end() ? testName : it->second;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  // An empty search text matches at every position, so the loop below would not end.
  if (what.empty()) return text;
  // The search resumes behind the inserted text. expandMessageSequence relies on this, because its
  // replacements contain the very text being searched for.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::string expandMessageSequence(const std::string& sequence) {
  std::string text = replaceAll(sequence, ", BS : Request MS Information",
                                "BS : Request MS Information, BS : Request PilotPhase Measurement");
  return replaceAll(text, "Request Pseudorange Measurement",
                    "Request Pseudorange Measurement, BS : Request PilotPhase Measurement");
}

}  // namespace pdreport
