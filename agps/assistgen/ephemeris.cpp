// The ephemeris generator: the broadcast ephemeris and clock of every satellite of the scenario,
// optionally after the ionospheric parameters, copied bit for bit from "\Example.nav" and split
// into parts.
#include <vector>

#include "generators.h"
#include "scenarioreaders.h"

namespace assistgen {

// The first part's size estimate and the bits counted a satellite, as existing phones expect the
// split: 394 bits with the ionospheric parameters, 458 without, and 433 bits a satellite (434 are
// written).
constexpr int kEphemerisFirstEstimateWithIono = 394;
constexpr int kEphemerisFirstEstimateWithoutIono = 458;
constexpr int kEphemerisCountedSatelliteBits = 433;

namespace {

// The parameter fields of an ephemeris record in the order they are written: IODE to IDOT, then
// t_oc, a_f2, a_f1, a_f0.
struct Span {
  int start, width;
};
constexpr Span kEphemerisFields[] = {{102, 8},  {110, 16}, {126, 16}, {142, 32}, {174, 16}, {190, 32}, {222, 16},
                                     {238, 32}, {270, 16}, {286, 16}, {302, 32}, {334, 16}, {350, 32}, {382, 16},
                                     {398, 32}, {430, 24}, {454, 14}, {40, 16},  {56, 8},   {64, 16},  {80, 22}};

class Ephemeris : public com::Object<IEphemeris> {
 public:
  Ephemeris() : Object(module()) {}
  HRESULT continuePDDM(int remain) override {
    core_.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT Generate(double time) override;
  HRESULT getMsgSize(int part, int* size) override { return parts_.getMsgSize(core_, part, size); }
  HRESULT getMsgPart(int num, std::string* part) override { return parts_.getMsgPart(core_, num, part); }
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT setAB_PAR_INCL(int state) override {
    abPar_ = state;
    return com::S_OK;
  }
  HRESULT getNumParts(int* parts) override { return parts_.getNumParts(parts); }
  HRESULT setSTACK_REV(int state) override {
    core_.setSTACK_REV(state);
    return com::S_OK;
  }
  HRESULT getLastError(int* errocode) override { return core_.getLastError(errocode); }

 private:
  GeneratorCore core_;
  MultiPartMessage parts_{{96, 112, 111}};
  int abPar_ = 0;
  int numSatellites_ = 0;
  std::string almanac_;
};

HRESULT Ephemeris::Generate(double) {
  const AlmanacFileReader almanac(core_.scenario());
  if (almanac.failed() != 0) {
    parts_.release();
    return core_.fail(118);
  }
  almanac_ = almanac.block();
  EphemerisFileReader records(core_.scenario());
  if (records.failed() != 0) {
    parts_.release();
    return core_.fail(119);
  }
  numSatellites_ = records.numSatellites();
  const bool iono = abPar_ == 1;
  const int n = numSatellites_;
  int s = iono ? kEphemerisFirstEstimateWithIono : kEphemerisFirstEstimateWithoutIono;
  int m = 0;
  while (s < core_.room()) {
    s += kEphemerisCountedSatelliteBits;
    ++m;
  }
  const int g = (1600 - 40 - (iono ? 79 : 15)) / kEphemerisCountedSatelliteBits;
  if (m == 0) m = g;
  int total = 1;
  for (int h = m; n > h; h += g) ++total;

  const agps::BitConverter& b = core_.bits();
  int i = 0, p = 0;
  try {
    std::vector<std::string> built;
    int first = 0, last = m - 1;
    for (p = 0; p < total; ++p) {
      std::string body = iono ? "1" : "0";
      if (iono)
        for (int k = 0; k < 8; ++k) body += almanac.iono(k);
      int inPart = 0;
      while (inPart < last - first + 1 && i < n) {
        const std::string record = records.record(i);
        if (record.size() < static_cast<size_t>(kNavEphemerisBytes * 8))
          throw ScenarioReadError("ephemeris record " + std::to_string(i) + " is incomplete");
        body += b.IntToBits(static_cast<int32_t>(b.BitsToInt(b.MidBits(record, 0, 6))) - 1, 6, false);
        for (const Span& f : kEphemerisFields) body += b.MidBits(record, f.start, f.width);
        ++inPart;
        ++i;
      }
      std::string part =
          b.IntToBits(inPart - 1, 4, false) + b.IntToBits(p, 5, false) + b.IntToBits(total - 1, 5, false) + body;
      b.PadToOctet(part);
      built.push_back(std::move(part));
      first = last + 1;
      last += g;
    }
    parts_.set(std::move(built));
    return com::S_OK;
  } catch (const std::exception&) {
    debugLog(formatText("Error - Ephemeris - error occoured while proccessing SV %d in message %d of %d", i, p, n));
    parts_.set(std::vector<std::string>(static_cast<size_t>(total)));
    parts_.release();
    return core_.failGeneration(108, true);
  }
}

}  // namespace

HRESULT createEphemeris(const com::IID& iid, void** object) { return createObject<Ephemeris>(iid, object); }

}  // namespace assistgen
