#pragma once
// What the simulated T790 expects of each fddmeter export: the values it reads after the function
// name and the values it sends after the result code. Kinds: 'i' int32, 'f' float, 'd' double,
// 'I' int32 array, 'F' float array, 'D' double array, 's' text.
#include <string>
#include <vector>

#include "t790sim.h"

namespace t790sim::fddmeter {

struct Signature {
  std::string exportName;
  std::string wireName;  // empty: the export makes no remote call of its own
  std::string args;      // object exports start with the remote id
  std::string outs;
};

const std::vector<Signature>& signatures();
const Signature& signature(const std::string& exportName);  // throws std::out_of_range

// A value of the kind: scalars carry `number`, arrays `count` elements number, number+1, ...
Value sample(char kind, double number, int count = 0);
// The tag the kind travels with.
uint16_t tagOf(char kind);
// Scripts every remote export: result `code`, then one sample of each out kind (scalars 0, arrays
// empty); fddmeter_CreateObject and fddmeter_ResultsSet_Get answer with the remote id `objectId`.
void scriptAll(T790Server& server, int32_t code = 0, int32_t objectId = 7);
// Scripts one export by its export name with the given reply values after the result code.
void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs);
// Makes the measurement's results available after `polls` calls of the availability query: the
// earlier polls answer 0, the later ones 1.
void resultsAvailableAfter(T790Server& server, int polls);

}  // namespace t790sim::fddmeter
