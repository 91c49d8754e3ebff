/*
 * Gives the generators their shared behaviour: class lookup, time splitting, error recording and
 * message hand-out. A generator reports a failure through GeneratorCore, which keeps the code for
 * getLastError and turns it into the HRESULT. A finished bit string goes into SinglePartMessage,
 * which can be read repeatedly, or into MultiPartMessage, which counts successful reads and drops
 * its parts after the last. MultiPartMessage borrows the generator's core on its getters, so
 * hand-out failures end up in the same error code as generation failures.
 */
#include "generatorprotocol.h"

namespace assistgen {

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Its interface identifiers must equal the iid constants in
// assistgen.h.
const std::array<GeneratorIdentity, 12>& generatorIdentities() {
  static const std::array<GeneratorIdentity, 12> table = {{
      {"Acquisition", com::makeGuid("CB89640F-CF48-46BC-A63C-0F93BCE4320A"),
       com::makeGuid("8BEED4DE-907E-4777-9275-6104F9D29DEC")},
      {"Sensitivity", com::makeGuid("E4BF9E31-42CB-4B3B-8F56-2205AD8095D7"),
       com::makeGuid("E75EB4C3-7138-409A-AC6A-48A9D425C561")},
      {"Ephemeris", com::makeGuid("15139000-C2ED-478B-8B1B-962FD32C77D1"),
       com::makeGuid("AB5F40C0-877F-496A-8B64-7741B1DC7695")},
      {"Almanac", com::makeGuid("5FD0D440-2C97-4D48-AC99-964875B4BF68"),
       com::makeGuid("93D41CC8-1131-4072-9CA3-87A63DCC3B04")},
      {"SVHealth", com::makeGuid("89160036-4C61-455A-B537-B0390BF9F998"),
       com::makeGuid("00E32229-8631-421B-8A02-F9A583594670")},
      {"TruthData", com::makeGuid("503D163D-7C36-489B-906C-8E4389CBC2B6"),
       com::makeGuid("FB212D4E-E78B-4FF1-B0C6-9DCE8E2BFBAB")},
      {"ScenInfo", com::makeGuid("A70E1504-40D1-4BE7-B8DA-E6B57A945C7B"),
       com::makeGuid("608334E2-F1C3-443D-B73C-885BFB30A0B7")},
      {"RefLocation", com::makeGuid("8374FAE9-3F9F-4853-A40A-76F0977CDBCC"),
       com::makeGuid("E854E0D1-FEE0-4341-9E1B-4206982F5F13")},
      {"LocationResp", com::makeGuid("F2A8D2F0-FD8A-48F6-84B7-A3D5EEA91525"),
       com::makeGuid("9AF87E33-0423-4A28-83A8-BAAAE764787D")},
      {"SphericalLocAssist", com::makeGuid("AB33DDB3-3E5E-4F39-9E15-5ED519F24A6A"),
       com::makeGuid("026B60FC-CFE5-4EA8-827A-6D9BDC79D158")},
      {"CartesianLocAssist", com::makeGuid("5AD5548B-90FE-48FB-8206-B21D91FB99CC"),
       com::makeGuid("53F3D9AE-53CB-4354-B6A2-F87AB329F474")},
      {"BaseAlmanac", com::makeGuid("06BD6625-51EA-491D-ACAB-91032C295469"),
       com::makeGuid("6039953F-18B3-47C9-B57B-42FB23EC7381")},
  }};
  return table;
}

// The match is exact and case-sensitive: "Almanac" is found, "almanac" or "assistgen.Almanac" is
// not. The result points into the static table and must not be freed.
const GeneratorIdentity* findGenerator(const std::string& className) {
  for (const GeneratorIdentity& identity : generatorIdentities())
    if (className == identity.className) return &identity;
  return nullptr;
}

std::string versionedProgId(const GeneratorIdentity& identity) { return progId(identity) + ".1"; }
std::string progId(const GeneratorIdentity& identity) { return std::string("assistgen.") + identity.className; }

// For 1209700 s, weeks is about 2.000165, which gives week 2 and about 100 s. The seconds come
// from the fraction of a rounded product, so they can be off by a tiny amount; do not compare them
// for equality.
GpsWeekTime splitGpsTime(double gpsSeconds) {
  // 1/604800 as the generators have always written it; every conversion truncates toward zero.
  const double weeks = gpsSeconds * 1.6534391534391535e-06;
  const int week = static_cast<int>(weeks);
  return {week, (weeks - week) * 604800.0};
}

HRESULT GeneratorCore::getLastError(int* code) const {
  if (code == nullptr) return com::E_POINTER;
  *code = lastError_;
  return com::S_OK;
}

// This is the one place that changes lastError_, so a code stays until the next failure replaces
// it.
HRESULT GeneratorCore::fail(int code) {
  lastError_ = code;
  return com::generatorError(code);
}

HRESULT GeneratorCore::failGeneration(int generationErrorCode, bool firstCodeWins) {
  // After fail(104), a call with (103, true) returns 104 again and records nothing new; with false
  // it would record and return 103.
  if (firstCodeWins && lastError_ != 0) return com::generatorError(lastError_);
  return fail(generationErrorCode);
}

HRESULT SinglePartMessage::getMsgSize(int, int* size) const {
  if (size == nullptr) return com::E_POINTER;
  *size = static_cast<int>(bits_.size() / 8);
  return com::S_OK;
}

HRESULT SinglePartMessage::getMsgPart(int, std::string* bits) const {
  if (bits == nullptr) return com::E_POINTER;
  *bits = bits_;
  return com::S_OK;
}

void MultiPartMessage::set(std::vector<std::string> parts) {
  parts_ = std::move(parts);
  // The count is kept apart from parts_ because release empties the vector, while getNumParts and
  // the hand-out limit still need the number.
  numParts_ = static_cast<int>(parts_.size());
}

HRESULT MultiPartMessage::getNumParts(int* count) const {
  if (count == nullptr) return com::E_POINTER;
  *count = numParts_;
  return com::S_OK;
}

HRESULT MultiPartMessage::getMsgSize(GeneratorCore& core, int part, int* size) const {
  if (size == nullptr) return com::E_POINTER;
  // The check uses the parts still held, so after a release even part 0 fails. Asking for a size
  // does not count as a hand-out.
  if (part < 0 || part >= static_cast<int>(parts_.size())) return core.fail(codes_.sizeUnavailable);
  *size = static_cast<int>(parts_[static_cast<size_t>(part)].size() / 8);
  return com::S_OK;
}

HRESULT MultiPartMessage::getMsgPart(GeneratorCore& core, int part, std::string* bits) {
  if (bits == nullptr) return com::E_POINTER;
  // Tested before the index, so once the parts are gone any number gets partUnavailable, not
  // partInvalid. Calls that fail here or on the next check leave the count unchanged.
  if (handedOut_ >= numParts_ || parts_.empty()) return core.fail(codes_.partUnavailable);
  if (part < 0 || part >= static_cast<int>(parts_.size())) return core.fail(codes_.partInvalid);
  *bits = parts_[static_cast<size_t>(part)];
  // The release must follow the copy into the caller's string. With three parts, the third
  // successful call copies its part, empties parts_ and raises handedOut_ to 3, and a fourth call
  // fails.
  if (handedOut_ == numParts_ - 1) release();
  ++handedOut_;
  return com::S_OK;
}

}  // namespace assistgen
