#pragma once
// Every export of a text-protocol library against the simulated T790's own table: the groups it
// sends (kinds, order, widths) and what lands in the caller's variables and buffers.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "t790sim.h"
#include "textsignatures.h"

namespace texttable {

constexpr int32_t kCapacity = 4;   // every out buffer of the cases
constexpr double kUntouched = -1;  // what out values hold before a call
constexpr int32_t kTextLength = 16;

struct Outcome {
  int32_t result = 0;
  std::vector<std::vector<double>> outs;  // each out value; a buffer with all its elements
  std::string text;                       // an out text
};

struct Case {
  std::string name;
  std::vector<double> sent;  // one number per sent group: scalars the value, arrays their first element
  std::string sentText;      // the text group's characters
  std::function<Outcome()> run;
  int32_t expectedResult = 0;
};

// Makes the simulator speak the text protocol (no handshake) and answer every export of `table`.
void speakText(t790sim::T790Server& sim, const std::vector<t790sim::text::Signature>& table);

// The names a shared library exports (nm -D).
std::set<std::string> exportedNames(const char* library);

// Checks each case against `table` on `sim` (scripted with scriptAll, result 0), then that the cases
// and the table's local exports together are exactly the table.
void checkAgainstTable(t790sim::T790Server& sim, const std::vector<Case>& cases,
                       const std::vector<t790sim::text::Signature>& table);

}  // namespace texttable
