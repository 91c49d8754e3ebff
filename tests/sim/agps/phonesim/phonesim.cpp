/*
 * Models PDDMs as strings of '0' and '1' characters, packed and unpacked by small helpers that
 * work most significant bit first. An incoming message is parsed into elements, each element's key
 * is looked up in the scenario table, and the replies found there are built, split into parts
 * where asked, and written back as one PDDM. Pseudorange replies sample the clock and the
 * fixture's geometry when they are built, so building one also updates the last measurement time.
 * The bit layouts in build, parts and the data burst functions depend on each other's field widths
 * and must change together.
 */
#include "phonesim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "scenariofixture.h"

namespace phonesim {

namespace {

// Fills from the right, so short values get leading zeros: bits(5, 4) gives "0101". Bits of the
// value above the width are dropped without an error.
std::string bits(uint64_t value, int width) {
  std::string out(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value; --i, value >>= 1) out[static_cast<size_t>(i)] = (value & 1) ? '1' : '0';
  return out;
}

// A signed field in two's complement.
std::string signedBits(int64_t value, int width) {
  // Width 64 has its own case because shifting a 64-bit value by 64 is undefined. For width 14, -1
  // becomes fourteen ones.
  const uint64_t mask = (width == 64) ? ~0ull : ((1ull << width) - 1);
  return bits(static_cast<uint64_t>(value) & mask, width);
}

uint64_t number(const std::string& field) {
  uint64_t v = 0;
  for (char c : field) v = v * 2 + (c == '1' ? 1 : 0);
  return v;
}

// Reads width bits at pos; a field past the end is a malformed PDDM.
std::string read(const std::string& text, size_t& pos, size_t width) {
  // The check comes before pos moves, so substr cannot return a shortened field that would be
  // taken for a whole one.
  if (pos + width > text.size()) throw std::runtime_error("phone: PDDM ends inside a field");
  std::string field = text.substr(pos, width);
  pos += width;
  return field;
}

void padOctets(std::string& text) {
  while (text.size() % 8) text += '0';
}

}  // namespace

Pddm parsePddm(const std::string& text) {
  Pddm p;
  size_t pos = 0;
  p.sessStart = read(text, pos, 1) == "1";
  p.sessEnd = read(text, pos, 1) == "1";
  p.sessSource = read(text, pos, 1) == "1";
  read(text, pos, 5);  // SESS_TAG
  read(text, pos, 8);  // PD_MSG_TYPE
  const uint64_t requests = number(read(text, pos, 4));
  const uint64_t responses = number(read(text, pos, 4));
  // Element headers do not say whether they are requests; only the position does, the first ones
  // counted by the requests field being requests. Bits left after the last element are ignored.
  for (uint64_t i = 0; i < requests + responses; ++i) {
    Element e;
    e.request = i < requests;
    const std::string reserved = read(text, pos, 4);
    // The last of the four reserved bits marks an unsolicited response; in a request it is
    // ignored.
    e.unsolicited = !e.request && reserved[3] == '1';
    e.type = read(text, pos, 4);
    const uint64_t octets = number(read(text, pos, 8));
    e.params = read(text, pos, octets * 8);
    p.elements.push_back(e);
  }
  return p;
}

std::string writePddm(const std::vector<Element>& elements, bool sessionSource) {
  std::string body;
  int requests = 0, responses = 0;
  // The first pass writes the requests and the second the responses, each keeping the order given,
  // since the reader tells them apart by position alone.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Element& e : elements) {
      if (e.request != (pass == 0)) continue;
      std::string params = e.params;
      padOctets(params);
      body += std::string(e.request ? "0000" : (e.unsolicited ? "0001" : "0000")) + e.type +
              bits(params.size() / 8, 8) + params;
      (e.request ? requests : responses)++;
    }
  }
  // Start and end flags are always written as 0. The header is 24 bits and each element is padded
  // to whole octets, so the PDDM's length is a multiple of 8. The 4-bit counts hold at most 15
  // requests and 15 responses.
  return std::string("0") + "0" + (sessionSource ? "1" : "0") + "00000" + "00000000" + bits(requests, 4) +
         bits(responses, 4) + body;
}

std::string rejectPddm() {
  return writePddm({{false, false, "0000",
                     "0100"
                     "010"
                     "0"}},
                   false);
}

std::string shortPseudorangePartPddm() { return writePddm({{false, false, "0100", "00000000"}}, false); }

bool carriesPseudorange(const std::string& pddm) {
  const std::vector<Element> elements = parsePddm(pddm).elements;
  return std::any_of(elements.begin(), elements.end(), [](const Element& e) { return !e.request && e.type == "0100"; });
}

std::string dataBurst(const std::string& pddm) {
  // MSG_TYPE, ACK_SEQ, MSG_SEQ, ACK_REQ, ENCRYPTION, MSG_NUMBER, BURST_TYPE, NUM_MSGS, NUM_FIELDS.
  return "00000100"
         "000"
         "000"
         "0"
         "00"
         "00000001"
         "000101"
         "00000001" +
         bits(pddm.size() / 8, 8) + pddm;
}

std::string pddmOfDataBurst(const std::string& burst) {
  // 47 is the sum of the header widths dataBurst writes: 8+3+3+1+2+8+6+8+8.
  if (burst.size() < 47 || burst.substr(0, 8) != "00000100") throw std::runtime_error("phone: not a data burst");
  return burst.substr(47);
}

ScenarioTable defaultTable() {
  return {
      {"REQ 0010", {Reply::ProvideMSInformation, Reply::ProvidePilotPhase}},
      {"REQ 0100", {Reply::RequestAcquisition}},
      {"RESP 0100", {Reply::RequestLocationResponse, Reply::ProvidePseudorange}},
  };
}

// The fixture is kept by reference and must outlive the phone.
SimulatedPhone::SimulatedPhone(const agpsfixture::ScenarioFixture& fixture, std::function<double()> gpsNow,
                               ScenarioTable table, bool sessionSource)
    : fixture_(fixture), gpsNow_(std::move(gpsNow)), table_(std::move(table)), source_(sessionSource) {}

std::string SimulatedPhone::receive(const std::string& pddm) {
  // Parsing comes first, so a malformed PDDM throws before the phone's state changes.
  const Pddm in = parsePddm(pddm);
  if (in.sessEnd) ended_ = true;
  std::vector<Element> out;
  for (const Element& e : in.elements) {
    const std::string key = (e.request ? "REQ " : "RESP ") + e.type;
    // Recorded even when the table has no row for it and the phone stays silent.
    received_.push_back(key);
    auto row = table_.find(key);
    if (row == table_.end()) continue;
    for (Reply reply : row->second)
      for (const Element& part : parts(build(reply))) out.push_back(part);
  }
  if (out.empty()) return "";
  // Listed in the order built, one entry per part; the PDDM itself puts requests first, so the two
  // orders can differ.
  for (const Element& e : out) sent_.push_back((e.request ? "REQ " : "RESP ") + e.type);
  return writePddm(out, source_);
}

std::string SimulatedPhone::originate(const std::vector<Reply>& replies) {
  std::vector<Element> out;
  for (Reply reply : replies) {
    for (Element e : parts(build(reply))) {
      e.unsolicited = !e.request;
      sent_.push_back((e.request ? "REQ " : "RESP ") + e.type);
      out.push_back(e);
    }
  }
  // With no replies this still gives a PDDM, one with zero counts, where receive gives an empty
  // string.
  return writePddm(out, source_);
}

std::vector<Element> SimulatedPhone::parts(const Element& built) const {
  if (built.request || built.type != "0100" || fixOffsets_.empty()) return {built};
  // PART_NUM, TOTAL_PARTS, NUM_PS_RANGES_P, TIME_REF, TIME_REF_SRC, OFFSET_INCL; 57 bits a satellite.
  constexpr size_t kHeader = 39, kSatellite = 57;
  const std::string timeRef = built.params.substr(12, 24);
  // The built fix is 39 header bits plus 57 per satellite, without padding yet, so the division is
  // exact.
  const size_t satellites = (built.params.size() - kHeader) / kSatellite;
  const size_t count = fixOffsets_.size();
  std::vector<Element> out;
  for (size_t i = 0, from = 0; i < count; ++i) {
    // The first parts take one more satellite when the split is uneven: 7 satellites in 3 parts go
    // 3, 2, 2.
    const size_t taken = satellites / count + (i < satellites % count ? 1 : 0);
    Element part = built;
    part.params = bits(i, 3) + bits(count - 1, 3) + bits(taken - 1, 6) + timeRef + "00";
    const auto& offset = fixOffsets_[i];
    // The offset flag and its two fields lengthen the part's header by 23 bits, so satellites
    // start later than in the built fix.
    part.params += offset ? "1" + bits(static_cast<uint64_t>(offset->first), 9) + signedBits(offset->second, 14) : "0";
    part.params += built.params.substr(kHeader + from * kSatellite, taken * kSatellite);
    from += taken;
    out.push_back(part);
  }
  return out;
}

Element SimulatedPhone::build(Reply reply) {
  Element e;
  switch (reply) {
    case Reply::ProvideMSInformation:
      // MS_LS_REV, MS_MODE, PILOT_PH_CAP, GPS_ACQ_CAP, LOC_CALC_CAP.
      e.type = "0010";
      e.params = bits(0, 6) + bits(0, 4) + bits(0x2F, 6) + bits(0xFFF, 12) + bits(0, 12);
      break;
    case Reply::ProvidePilotPhase:
      // TIME_REF_MS, OFFSET_INCL, REF_PN, REF_PILOT_STRENGTH, BAND_CLASS, CDMA_FREQ, BASE_ID, SID, NID,
      // TOTAL_RX_PWR, NUM_PILOTS_P: a reference pilot and no others.
      e.type = "0101";
      e.params = bits(0, 16) + "0" + bits(0, 9) + bits(10, 6) + bits(0, 5) + bits(0, 11) + bits(0, 16) + bits(0, 15) +
                 bits(0, 16) + bits(20, 5) + bits(0, 6);
      break;
    case Reply::RequestAcquisition:
      e.request = true;
      e.type = "0100";
      e.params =
          "1111"
          "0000";
      break;
    case Reply::RequestLocationAssistance:
      e.request = true;
      e.type = "0110";
      e.params =
          "0"
          "0000000";
      break;
    case Reply::RequestLocationResponse:
      e.request = true;
      e.type = "0001";
      e.params =
          "1"
          "0"
          "0"
          "00000";
      break;
    case Reply::RequestBSCapabilities:
      e.request = true;
      e.type = "0010";
      break;
    case Reply::RequestEphemeris:
      e.request = true;
      e.type = "1001";
      e.params =
          "0"
          "0000000";
      break;
    case Reply::ProvidePseudorange: {
      // Measured at a whole millisecond; TIME_REF counts milliseconds modulo four hours.
      const double t = std::floor(gpsNow_() * 1000.0) / 1000.0;
      lastMeasurement_ = t;
      const double secondsOfWeek = std::fmod(t, 604800.0);
      // Rounded because t is a binary fraction and may fall just below the millisecond. A time of
      // 14401.5 s gives 1500; the largest value, 14399999, fits 24 bits.
      const int64_t timeRef = static_cast<int64_t>(std::llround(std::fmod(t, 14400.0) * 1000.0));
      const int n = fixture_.numSatellites();
      e.type = "0100";
      e.params = bits(0, 3) + bits(0, 3) + bits(static_cast<uint64_t>(n - 1), 6) +
                 bits(static_cast<uint64_t>(timeRef), 24) + "00" + "0";
      for (int c = 0; c < n; ++c) {
        const int prn = fixture_.options().prns[static_cast<size_t>(c)];
        const double phase = fixture_.codePhase(c, secondsOfWeek);
        // The phase is sent as a whole part and 1024ths: 511.25 gives 511 and 256.
        const int whole = static_cast<int>(std::floor(phase));
        const int fraction = static_cast<int>(std::lround((phase - whole) * 1024.0)) % 1024;
        // Sent in steps of 0.2, so -100 becomes -500.
        const int64_t doppler = std::llround(fixture_.doppler(c, secondsOfWeek) / 0.2);
        const auto set = measurements_.find(prn);
        const int cno = set == measurements_.end() ? 40 : set->second.first;
        const int rms = set == measurements_.end() ? 0 : set->second.second;
        // PRNs are sent less one, PRN 1 as 0. These fields add up to the 57 bits by which parts
        // cuts the satellites.
        e.params += bits(static_cast<uint64_t>(prn - 1), 6) + bits(static_cast<uint64_t>(cno), 6) +
                    signedBits(doppler, 16) + bits(static_cast<uint64_t>(whole), 10) +
                    bits(static_cast<uint64_t>(fraction), 10) + "000" + bits(static_cast<uint64_t>(rms), 6);
      }
      break;
    }
  }
  return e;
}

}  // namespace phonesim
