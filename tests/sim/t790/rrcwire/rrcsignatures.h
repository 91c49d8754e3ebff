#pragma once
// What the simulated T790 expects of each rrcwire export: the values it reads after the function name
// and the values it sends after the result code. Kinds: 'i' int32, 'd' double, 's' text, 'B' byte
// array.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "signaturetable.h"
#include "t790sim.h"

namespace t790sim::rrcwire {

using Signature = ExportSignature;

// The table of every export, in the order of the interface.
const SignatureTable& table();
const std::vector<Signature>& signatures();
const Signature& signature(const std::string& exportName);  // throws std::out_of_range

// A value of the kind: scalars carry `number`; a text is `count` times 'x', a byte array `count` bytes
// number, number+1, ...
Value sample(char kind, double number, int count = 0);
// Scripts every remote export: result `code`, then one sample of each out kind (0, an empty text, an
// empty byte array).
void scriptAll(T790Server& server, int32_t code = 0);
// Scripts one export by its export name with the given reply values after the result code.
void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs);

// The instrument's parameter store: rrcwire_GetParameterValue_Length, rrcwire_GetParameterValue and
// rrcwire_SetParameterValue answered by name. An unknown name is answered -6 with empty outs.
class ParameterStore {
 public:
  ParameterStore(T790Server& server, std::map<std::string, std::string> values);
  std::string value(const std::string& name) const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::map<std::string, std::string> values;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace t790sim::rrcwire
