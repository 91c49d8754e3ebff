#pragma once
// What the simulated T790 expects of each export of one client library: the values it reads after the
// function name and the values it sends after the result code. Kinds: 'i' int32, 'f' 32-bit real,
// 'd' 64-bit real, 's' text, 'B' byte array, 'D' array of 64-bit reals.
#include <string>
#include <vector>

#include "t790sim.h"

namespace t790sim {

struct ExportSignature {
  std::string exportName;
  std::string wireName;  // empty: the export makes no remote call
  std::string args;
  std::string outs;
};

// A library's exports, in the order of its interface, from rows "Name args>outs" written without the
// library's prefix: a row without '>' makes no remote call, "Install:<Kind>" is the installation of
// an event kind (two int32 ids, nothing back).
class SignatureTable {
 public:
  SignatureTable(const std::string& prefix, const std::vector<std::string>& rows);

  const std::vector<ExportSignature>& all() const { return signatures_; }
  const ExportSignature& of(const std::string& exportName) const;  // throws std::out_of_range
  // Scripts every remote export: result `code`, then one sample of each out kind (0, an empty text,
  // an empty array).
  void scriptAll(T790Server& server, int32_t code = 0) const;
  // Scripts one export by its export name with the given reply values after the result code.
  void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs) const;

 private:
  std::vector<ExportSignature> signatures_;
};

// A value of the kind: scalars carry `number`; a text is `count` times 'x', a byte array `count` bytes
// number, number+1, ..., a real array `count` values number, number+1, ...
Value sampleOf(char kind, double number, int count = 0);

}  // namespace t790sim
