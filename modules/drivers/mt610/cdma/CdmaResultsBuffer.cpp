// The results-buffer line: the step's tag, the set-up record's entries 2 to 42, then the mark and
// the values in the order b, d, e, c.
#include "CdmaRoutines.h"

void MT610::evCdmaResultsBufferAdd(std::string name, std::string b, std::string c, std::string d, std::string e,
                                   vs& results) {
  if (resultsBufferOn() != 1) return;
  std::string line = name.compare(0, 4, "CDMA") == 0 ? name : "CDMA_" + name;
  line += ',';
  for (int entry = 2; entry <= 42; ++entry) line += record(entry) + ',';
  line += b + ',' + d + ',' + e + ',' + c;
  results.push_back(line);
}
