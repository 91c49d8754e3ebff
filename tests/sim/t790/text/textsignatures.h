#pragma once
// What the simulated T790 expects of each tddmeter and sgenctl export: the groups it reads after the
// function name and the groups it sends after the result code. Kinds: 'i' int32 (flags too), 'f' float,
// 'd' double, 'I' int32 array, 'F' float array, 'D' double array, 's' text. Written apart from the
// libraries' own tables, so a wrong type, order or width on either side shows.
#include <string>
#include <vector>

#include "fddsignatures.h"
#include "t790sim.h"

namespace t790sim::text {

struct Signature {
  std::string exportName;
  std::string wireName;  // empty: the export makes no request of its own
  std::string args;
  std::string outs;
};

const std::vector<Signature>& tddmeterSignatures();
const std::vector<Signature>& sgenctlSignatures();
const Signature& signature(const std::string& exportName);  // throws std::out_of_range

// The out values scriptAll answers with: scalars kOutSample, arrays kOutCount elements from it, texts
// kOutCount characters 'x'.
constexpr double kOutSample = 11;
constexpr int kOutCount = 2;

// A value of the kind: scalars carry `number`, arrays `count` elements number, number+1, ...; a text
// `count` characters 'x' (the same samples as fddmeter's table).
using t790sim::fddmeter::sample;
// The group the simulator writes for a value of the kind.
std::string item(const Value& value);
// Scripts one export by its export name with the given reply values after the result code.
void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs);
// Scripts every export of the table: result `code`, then one sample of each out kind.
void scriptAll(T790Server& server, const std::vector<Signature>& signatures, int32_t code = 0);

}  // namespace t790sim::text
