#pragma once
// What the two pseudorange reports share: the location title with the time into the scenario,
// the performance report's titles and the message sequence as the trace shows it.
#include <string>

namespace pdreport {

std::string scenarioLocationTitle(double timeIntoScenario);
// The report title of a performance test id; any other id is its own title.
std::string pseudorangeTitle(const std::string& testName);
// The protocol report's title of a test id.
std::string pseudorangeProtocolTitle(const std::string& testName);
// The session's message sequence with the pilot-phase requests the station sends with the MS
// information and pseudorange requests.
std::string expandMessageSequence(const std::string& sequence);
// Every occurrence of what, left to right, by with; the replacement is not searched again.
std::string replaceAll(std::string text, const std::string& what, const std::string& with);

}  // namespace pdreport
