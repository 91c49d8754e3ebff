#pragma once
// The mobile station's side of an IS-801 session, as a test peer: it reads the base station's
// PDDMs with a small codec of its own and answers from a scenario table (element received ->
// elements sent). Pseudoranges come from the synthetic scenario's geometry.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace agpsfixture {
class ScenarioFixture;
}

namespace phonesim {

// What the phone can send.
enum class Reply {
  ProvideMSInformation,       // LOC_CALC_CAP all zero: the phone does not compute its position
  ProvidePilotPhase,          // a pilot-phase measurement element
  RequestAcquisition,         // all four assistance fields asked
  RequestLocationAssistance,  // Cartesian coordinates
  RequestLocationResponse,    // height asked
  ProvidePseudorange,         // one part, every satellite of the scenario
  RequestEphemeris,
  RequestBSCapabilities,
};

// One element as the phone's codec reads it.
struct Element {
  bool request = false;
  bool unsolicited = false;
  std::string type;    // 4-bit REQ_TYPE or RESP_TYPE
  std::string params;  // parameter bits
};

struct Pddm {
  bool sessStart = false, sessEnd = false, sessSource = false;
  std::vector<Element> elements;
};

// Reads a PDDM; throws std::runtime_error when it is not well formed.
Pddm parsePddm(const std::string& bits);
// Writes a PDDM with requests before responses (as IS-801 orders them).
std::string writePddm(const std::vector<Element>& elements, bool sessionSource);
// PDDMs of one response the base station takes as the session's failure: a REJECT of a
// pseudorange request, and a Provide Pseudorange Measurement part too short for its fields.
std::string rejectPddm();
std::string shortPseudorangePartPddm();
// Whether a PDDM carries a Provide Pseudorange Measurement.
bool carriesPseudorange(const std::string& pddm);
// A reverse-traffic Data Burst Message around a PDDM.
std::string dataBurst(const std::string& pddm);
// The PDDM inside a forward Data Burst Message (header and NUM_FIELDS skipped).
std::string pddmOfDataBurst(const std::string& burst);

// Keys of the scenario table: "REQ xxxx" for a request received, "RESP xxxx" for a response.
using ScenarioTable = std::map<std::string, std::vector<Reply>>;
// Request MS Information -> Provide MS Information + Provide Pilot Phase; Request Pseudorange ->
// Request GPS Acquisition Assistance; Provide GPS Acquisition Assistance -> Request Location
// Response + Provide Pseudorange Measurement.
ScenarioTable defaultTable();

class SimulatedPhone {
 public:
  // gpsNow: GPS time (s) of the phone's measurements; source: SESS_SOURCE of its PDDMs.
  SimulatedPhone(const agpsfixture::ScenarioFixture& fixture, std::function<double()> gpsNow,
                 ScenarioTable table = defaultTable(), bool sessionSource = false);

  // Handles one PDDM from the base station; the PDDM that answers it (empty when none).
  std::string receive(const std::string& pddm);
  // A PDDM the phone sends of its own accord (responses in it marked unsolicited).
  std::string originate(const std::vector<Reply>& replies);

  // The C/No (dB-Hz) and the PS_RANGE_RMS_ER code (0..63; 63 is the phone's error flag, 120 m)
  // the phone reports for a satellite; 40 and 0 (0.5 m) unless set.
  void setMeasurement(int prn, int cno, int rmsCode) { measurements_[prn] = {cno, rmsCode}; }
  // The pseudorange fix goes in as many parts as offsets are given, one element a part in the same
  // PDDM, the satellites shared out in order; each part's REF_PN and MOB_SYS_T_OFFSET, or none
  // (OFFSET_INCL 0). None given: one part without an offset.
  void setFixParts(std::vector<std::optional<std::pair<int, int>>> offsets) { fixOffsets_ = std::move(offsets); }

  // What the phone has seen and sent, one name per element ("REQ 0010", "RESP 0100", ...).
  const std::vector<std::string>& received() const { return received_; }
  const std::vector<std::string>& sent() const { return sent_; }
  // The PRN and time (GPS s) of the last pseudorange measurement.
  double lastMeasurementTime() const { return lastMeasurement_; }
  bool sessionEnded() const { return ended_; }

 private:
  Element build(Reply reply);
  // The elements a built element goes out as: the fix in its parts, anything else as it is.
  std::vector<Element> parts(const Element& built) const;
  const agpsfixture::ScenarioFixture& fixture_;
  std::function<double()> gpsNow_;
  ScenarioTable table_;
  bool source_;
  std::vector<std::string> received_, sent_;
  std::map<int, std::pair<int, int>> measurements_;
  std::vector<std::optional<std::pair<int, int>>> fixOffsets_;
  double lastMeasurement_ = 0;
  bool ended_ = false;
};

}  // namespace phonesim
