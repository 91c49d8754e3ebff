#pragma once
// What the assistance generators share: their identities, the options every generator keeps, how
// a failure becomes a result and the error code kept for getLastError, the GPS time convention, and
// the hand-out of single- and multi-part messages as bit strings.
#include <array>
#include <string>
#include <vector>

#include "bitstrings.h"
#include "platform/com/com.h"

namespace assistgen {

using com::HRESULT;

constexpr com::GUID LIBID_ASSISTGENLib = com::makeGuid("B7EC4F49-43C7-4FAA-AE59-ECEAF754D480");

struct GeneratorIdentity {
  const char* className;  // ProgIDs "assistgen.<className>.1" and "assistgen.<className>"
  com::CLSID clsid;
  com::IID iid;
};
// The twelve classes of the server.
const std::array<GeneratorIdentity, 12>& generatorIdentities();
// The identity of a class by name; null for an unknown one.
const GeneratorIdentity* findGenerator(const std::string& className);
std::string versionedProgId(const GeneratorIdentity& identity);
std::string progId(const GeneratorIdentity& identity);

// GPS time in seconds from the GPS epoch split into the week and the seconds of the week, as every
// generator computes it (the week truncated toward zero).
struct GpsWeekTime {
  int week;
  double secondsOfWeek;
};
GpsWeekTime splitGpsTime(double gpsSeconds);

// The options and the last error code that every generator keeps, and its converter.
class GeneratorCore {
 public:
  // The scenario folder as single-byte text; file names are appended to it as they stand.
  void setSCENARIO(const std::string& path) { scenario_ = path; }
  void setSTACK_REV(int revision) { stackRev_ = revision; }
  // The room in bits that the PDDM being filled has left.
  void continuePDDM(int remain) { room_ = remain; }
  HRESULT getLastError(int* code) const;

  const std::string& scenario() const { return scenario_; }
  int stackRev() const { return stackRev_; }
  int room() const { return room_; }
  int lastError() const { return lastError_; }

  // A failure with a code of its own: recorded and returned as 0x80110000 | code.
  HRESULT fail(int code);
  // A generation failure without a code of its own: the class's generation-error code, or, where
  // the first code wins, the code recorded earlier (when there is one) reported again.
  HRESULT failGeneration(int generationErrorCode, bool firstCodeWins);

  const agps::BitConverter& bits() const { return converter_; }

 private:
  std::string scenario_;
  int stackRev_ = 0;
  int room_ = 0;
  int lastError_ = 0;
  agps::BitConverter converter_;
};

// The message of a single-part generator: asked any number of times, whatever part is named.
class SinglePartMessage {
 public:
  void set(std::string bits) { bits_ = std::move(bits); }
  void clear() { bits_.clear(); }
  // Octets: bits / 8.
  HRESULT getMsgSize(int part, int* size) const;
  HRESULT getMsgPart(int part, std::string* bits) const;
  const std::string& bits() const { return bits_; }

 private:
  std::string bits_;
};

// The codes a multi-part generator fails with.
struct MultiPartCodes {
  int partUnavailable;  // getMsgPart after every part was handed out
  int partInvalid;      // getMsgPart of a part outside the message
  int sizeUnavailable;  // getMsgSize of a part outside the message or after the release
};

// The parts of a multi-part generator's message. The hand-out counts calls, not indices: after as
// many getMsgPart calls as there are parts the parts are released.
class MultiPartMessage {
 public:
  explicit MultiPartMessage(MultiPartCodes codes) : codes_(codes) {}
  // A new message; the hand-out count starts again only where resetHandout is called.
  void set(std::vector<std::string> parts);
  // A failed generation leaves no parts.
  void release() { parts_.clear(); }
  void resetHandout() { handedOut_ = 0; }

  HRESULT getNumParts(int* count) const;
  HRESULT getMsgSize(GeneratorCore& core, int part, int* size) const;
  HRESULT getMsgPart(GeneratorCore& core, int part, std::string* bits);

 private:
  MultiPartCodes codes_;
  std::vector<std::string> parts_;
  int numParts_ = 0;
  int handedOut_ = 0;
};

}  // namespace assistgen
