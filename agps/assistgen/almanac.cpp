// The almanac generator (a fixed list of 26 satellites from the almanac block of "\Example.nav",
// split into parts) and the satellite health generator (the satellites whose health is not good).
#include <vector>

#include "generators.h"
#include "scenarioreaders.h"

namespace assistgen {

// The satellites of every almanac message, in this order.
constexpr int kAlmanacPrns[26] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15,
                                  17, 18, 20, 21, 23, 24, 25, 27, 28, 29, 30, 31, 1};
// Part sizing: the first part's estimate, the bits counted a satellite and a part's header.
constexpr int kAlmanacFirstEstimate = 207;
constexpr int kAlmanacSatelliteBits = 171;
constexpr int kAlmanacHeaderBits = 32;

namespace {

class Almanac : public com::Object<IAlmanac> {
 public:
  Almanac() : Object(module()) {}
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT Generate() override;
  HRESULT getMsgSize(int part, int* num) override { return parts_.getMsgSize(core_, part, num); }
  HRESULT getMsgPart(int num, std::string* part) override { return parts_.getMsgPart(core_, num, part); }
  HRESULT getNumParts(int* num) override { return parts_.getNumParts(num); }
  HRESULT continuePDDM(int remain) override {
    core_.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT setSTACK_REV(int state) override {
    core_.setSTACK_REV(state);
    return com::S_OK;
  }
  HRESULT getLastError(int* errocode) override { return core_.getLastError(errocode); }

 private:
  GeneratorCore core_;
  // The codes follow the member order of MultiPartCodes: 115 once the parts are used up, 116 for a
  // part outside the message, 114 for a size that cannot be given.
  MultiPartMessage parts_{{115, 116, 114}};
};

HRESULT Almanac::Generate() {
  const AlmanacFileReader almanac(core_.scenario());
  if (almanac.failed() != 0) {
    // Dropping the parts keeps an older message from being fetched after the failure; getNumParts
    // still reports its old count.
    parts_.release();
    return core_.fail(118);
  }
  constexpr int count = 26;
  int s = kAlmanacFirstEstimate, m = 0;
  // The first estimate already includes one satellite. With a room of 600, s runs 207, 378, 549,
  // 720 and m ends at 3. A room of 207 or less gives m = 0, and the first part is then sized like
  // a later one.
  while (s < core_.room()) {
    s += kAlmanacSatelliteBits;
    ++m;
  }
  // Integer division keeps whole satellites only: 1528 / 171 gives 8 for a part after the first.
  const int g = (1600 - 40 - kAlmanacHeaderBits) / kAlmanacSatelliteBits;
  if (m == 0) m = g;
  int total = 1;
  // With m = 3, h runs 3, 11, 19, 27, so total is 4 and the parts carry 3, 8, 8 and 7 satellites.
  for (int h = m; count > h; h += g) ++total;

  const agps::BitConverter& b = core_.bits();
  int q = 0;
  try {
    std::vector<std::string> built;
    int first = 0, last = m - 1;
    for (int p = 0; p < total; ++p) {
      std::string part = b.IntToBits(last - first, 6, false) + almanac.week() + almanac.toa() +
                         b.IntToBits(p, 5, false) + b.IntToBits(total - 1, 5, false);
      // q is not reset between parts, so a part goes on in kAlmanacPrns where the one before it
      // stopped.
      for (int inPart = 0; inPart < last - first + 1 && q < count; ++inPart, ++q) {
        const int prn = kAlmanacPrns[q];
        const int sv = prn - 1;
        part += b.IntToBits(prn - 1, 6, false);
        part += almanac.deltaI(sv) + almanac.m0(sv) + almanac.eccentricity(sv) + almanac.sqrtA(sv) +
                almanac.omega0(sv) + almanac.omega(sv) + almanac.omegaDot(sv) + almanac.af1(sv) + almanac.af0(sv);
      }
      b.PadToOctet(part);
      built.push_back(std::move(part));
      first = last + 1;
      last += g;
      // The last part's header must count only what is left. After parts of 3, 8 and 8, first is
      // 19 and last drops from 26 to 25, so the header carries 6 for seven satellites.
      if (last >= count) last = count - 1;
    }
    parts_.set(std::move(built));
    // Without this, a second Generate after a full hand-out would leave getMsgPart failing with
    // 115.
    parts_.resetHandout();
    return com::S_OK;
  } catch (const std::exception&) {
    // q reaches 26 once the last satellite is encoded, so the index is held at the final entry in
    // case a later step throws.
    debugLog(formatText("ERROR - Almanac - failure when encoding SVid %d, %d out of %d",
                        kAlmanacPrns[q < count ? q : count - 1], q, count));
    // Storing total empty strings before the release makes getNumParts report the planned count
    // although no part can be fetched.
    parts_.set(std::vector<std::string>(static_cast<size_t>(total)));
    parts_.release();
    return core_.failGeneration(113, true);
  }
}

class SVHealth : public com::Object<ISVHealth> {
 public:
  SVHealth() : Object(module()) {}
  HRESULT getLastError(int* error) override { return core_.getLastError(error); }
  HRESULT Generate() override;
  HRESULT continuePDDM(int remain) override {
    core_.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT getMsgPart(int num, std::string* part) override { return message_.getMsgPart(num, part); }
  HRESULT getMsgSize(int num, int* size) override { return message_.getMsgSize(num, size); }
  HRESULT getNumParts(int* num) override {
    if (num == nullptr) return com::E_POINTER;
    *num = 1;
    return com::S_OK;
  }
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }

 private:
  GeneratorCore core_;
  SinglePartMessage message_;
};

HRESULT SVHealth::Generate() {
  // A block that could not be read is empty: every satellite then reads as good.
  const AlmanacFileReader almanac(core_.scenario());
  const agps::BitConverter& b = core_.bits();
  try {
    std::string list;
    int bad = 0;
    for (int s = 0; s < 32; ++s) {
      const std::string health = almanac.health(s);
      if (b.BitsToInt(health) != 0) {
        list += b.IntToBits(s, 5, false);
        ++bad;
      }
    }
    // The count is written as one less. Bad satellites at indices 4 and 11 give flag 1, count 1
    // and two 5-bit entries, 15 bits before padding; with none bad the flag and the count are both
    // zero.
    std::string body = std::string(bad > 0 ? "1" : "0") + b.IntToBits(bad > 0 ? bad - 1 : 0, 4, false) + list;
    b.PadToOctet(body);
    // The message is replaced only after everything was encoded, so a failure with 120 leaves the
    // previous one in place.
    message_.set(std::move(body));
    return com::S_OK;
  } catch (const std::exception&) {
    return core_.fail(120);
  }
}

}  // namespace

HRESULT createAlmanac(const com::IID& iid, void** object) { return createObject<Almanac>(iid, object); }
HRESULT createSVHealth(const com::IID& iid, void** object) { return createObject<SVHealth>(iid, object); }

}  // namespace assistgen
