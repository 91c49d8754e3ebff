// The location-assistance generators (the serving area's pilots and every satellite's geometry,
// seen from the reference location or as ECEF positions) and the base-station almanac generator.
#include <cmath>
#include <vector>

#include "generators.h"
#include "positionsolver.h"
#include "scenarioreaders.h"

namespace assistgen {

namespace {

constexpr int kMaxPilots = 3;
constexpr int kPilotFixedValue = 189;

double fraction(double v) { return v - static_cast<double>(static_cast<int64_t>(v)); }

// The scenario as both location-assistance forms read it.
struct Scenario {
  explicit Scenario(const std::string& folder)
      : info(folder),
        solver(folder, std::max(info.numSatellites(), 0), 0),
        acquisition(std::max(info.numSatellites(), 0)) {
    if (info.numSatellites() < 0) throw ScenarioReadError("Example.acq not found");
    if (EphemerisFileReader(folder).failed() != 0) throw ScenarioReadError("Example.nav not found");
    acquisition.open(folder);
  }
  ScenarioInfoReader info;
  PositionSolver solver;
  AcquisitionFileReader acquisition;
};

// The pilots and options both forms keep.
class LocAssistCore {
 public:
  HRESULT setDLY_ONEWAY(double delay) {
    if (!(delay >= 0 && delay <= 127.9375)) return core.fail(125);
    delay_ = delay * 16;
    return com::S_OK;
  }
  HRESULT setPILOT_PN(double pilot) {
    if (static_cast<int>(pilots_.size()) >= kMaxPilots) return com::E_INVALIDARG;
    pilots_.push_back(pilot);
    return com::S_OK;
  }
  std::string pilotFields(int satellites) const {
    const agps::BitConverter& b = core.bits();
    std::string bits =
        b.IntToBits(static_cast<int32_t>(pilots_.size()), 3, false) + b.IntToBits(satellites - 1, 4, false);
    for (double pn : pilots_)
      bits += b.IntToBits(truncatedInt(pn), 9, false) + b.IntToBits(kPilotFixedValue, 11, false);
    return bits;
  }
  HRESULT getNumParts(int* num) const {
    if (num == nullptr) return com::E_POINTER;
    *num = 1;
    return com::S_OK;
  }

  GeneratorCore core;
  std::string message = "Yeah";

 private:
  double delay_ = 0.0;
  std::vector<double> pilots_;
};

HRESULT messageSize(const std::string& message, int* size) {
  if (size == nullptr) return com::E_POINTER;
  *size = static_cast<int>(message.size() / 8);
  return com::S_OK;
}

HRESULT messagePart(const std::string& message, std::string* part) {
  if (part == nullptr) return com::E_POINTER;
  *part = message;
  return com::S_OK;
}

class SphericalLocAssist : public com::Object<ISphericalLocAssist> {
 public:
  SphericalLocAssist() : Object(module()) { c_.core.setSCENARIO("NULL"); }
  HRESULT setREF_LOC(double lat, double lon, double alt) override {
    lat_ = lat;
    lon_ = lon;
    alt_ = alt;
    return com::S_OK;
  }
  HRESULT setDLY_ONEWAY(double delay) override { return c_.setDLY_ONEWAY(delay); }
  HRESULT setPILOT_PN(double pilot) override { return c_.setPILOT_PN(pilot); }
  HRESULT setSCENARIO(const std::string& path) override {
    c_.core.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT continuePDDM(int remain) override {
    c_.core.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT Generate(double time) override;
  HRESULT getNumParts(int* num) override { return c_.getNumParts(num); }
  HRESULT getMsgSize(int, int* size) override { return messageSize(c_.message, size); }
  HRESULT getMsgPart(int, std::string* part) override { return messagePart(c_.message, part); }
  HRESULT getLastError(int* errcode) override { return c_.core.getLastError(errcode); }

 private:
  LocAssistCore c_;
  double lat_ = 0, lon_ = 0, alt_ = 0;
};

HRESULT SphericalLocAssist::Generate(double) {
  try {
    const agps::BitConverter& b = c_.core.bits();
    Scenario scenario(c_.core.scenario());
    const int n = scenario.info.numSatellites();
    std::string bits = b.IntToBits(truncatedInt(lat_ * 5825.422222222222), 20, true) +
                       b.IntToBits(truncatedInt(lon_ * 2912.711111111111), 20, true) +
                       b.IntToBits(truncatedInt((alt_ + 400) * 0.025), 7, false) + c_.pilotFields(n);
    const geo::Ecef p = geo::geodeticToEcef(lat_, lon_, alt_);
    const double horizontal = std::sqrt(p.x * p.x + p.y * p.y);
    const double norm = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (horizontal == 0.0) throw agps::BitConversionError("no azimuth at a pole");
    for (int k = 0; k < n; ++k) {
      // Everything is taken at the scenario start: the message does not depend on the time.
      const double a = scenario.acquisition.doppler(k, 0.0);
      const double c = scenario.acquisition.codePhase(k, 0.0);
      const SatelliteRecord s = scenario.solver.channelState(k, scenario.info.startTime());
      const double dx = s.x - p.x, dy = s.y - p.y, dz = s.z - p.z;
      const double dn = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (dn == 0.0) throw agps::BitConversionError("a satellite at the reference location");
      const double ux = dx / dn, uy = dy / dn, uz = dz / dn;
      const double up = (ux * p.x + uy * p.y + uz * p.z) / norm;
      const double east = (-ux * p.y + uy * p.x) / horizontal;
      const double north = (-ux * p.x * p.z - uy * p.y * p.z + uz * horizontal * horizontal) / (norm * horizontal);
      const double elevation = std::asin(up) * (180.0 / geo::kPi);
      const double azimuth =
          (north == 0.0 ? (east == 0.0 ? 0.0 : std::copysign(M_PI / 2, east)) : std::atan(east / north)) *
          (180.0 / geo::kPi);
      bits += b.IntToBits(truncatedInt(fraction(a) * 6.4), 4, false);
      bits += b.IntToBits(truncatedInt(fraction(c) * 1024), 10, false);
      bits += b.IntToBits(truncatedInt(fraction(azimuth) * 182.04444444444445), 11, false);
      bits += b.IntToBits(truncatedInt(fraction(elevation) * 182.04444444444445), 11, false);
    }
    b.PadToOctet(bits);
    c_.message = std::move(bits);
    return com::S_OK;
  } catch (const std::exception&) {
    return c_.core.fail(126);
  }
}

class CartesianLocAssist : public com::Object<ICartesianLocAssist> {
 public:
  CartesianLocAssist() : Object(module()) { c_.core.setSCENARIO("WOW"); }
  HRESULT setDLY_ONEWAY(double delay) override { return c_.setDLY_ONEWAY(delay); }
  HRESULT setPILOT_PN(double pilot) override { return c_.setPILOT_PN(pilot); }
  HRESULT setSCENARIO(const std::string& path) override {
    c_.core.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT continuePDDM(int remain) override {
    c_.core.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT Generate(double time) override;
  HRESULT getNumParts(int* num) override { return c_.getNumParts(num); }
  HRESULT getMsgSize(int, int* size) override { return messageSize(c_.message, size); }
  HRESULT getMsgPart(int, std::string* part) override { return messagePart(c_.message, part); }
  HRESULT getLastError(int* errcode) override { return c_.core.getLastError(errcode); }

 private:
  LocAssistCore c_;
};

HRESULT CartesianLocAssist::Generate(double time) {
  try {
    const agps::BitConverter& b = c_.core.bits();
    Scenario scenario(c_.core.scenario());
    const int n = scenario.info.numSatellites();
    const double x = time * 1.6534391534391535e-6;
    const double weekTime = fraction(x) * 604800;
    std::string bits = c_.pilotFields(n);
    for (int k = 0; k < n; ++k) {
      const double a = scenario.acquisition.doppler(k, weekTime - scenario.info.startTime());
      const SatelliteRecord s = scenario.solver.channelState(k, weekTime);
      bits += b.IntToBits(truncatedInt(fraction(a) * 6.4), 4, false);
      bits += b.IntToBits(truncatedInt(s.x * 2.4242424242424243), 27, true);
      bits += b.IntToBits(truncatedInt(s.y * 2.4242424242424243), 27, true);
      bits += b.IntToBits(truncatedInt(s.z * 2.4242424242424243), 27, true);
    }
    b.PadToOctet(bits);
    c_.message = std::move(bits);
    return com::S_OK;
  } catch (const std::exception&) {
    return c_.core.fail(124);
  }
}

class BaseAlmanac : public com::Object<IBaseAlmanac> {
 public:
  BaseAlmanac() : Object(module()) {}
  HRESULT setREF_PN(int pn) override {
    refPn_ = pn;
    return com::S_OK;
  }
  HRESULT setPILOT_PN_1(int offset) override {
    pilot1_ = offset;
    return com::S_OK;
  }
  HRESULT setPILOT_PN_2(int offset) override {
    pilot2_ = offset;
    return com::S_OK;
  }
  // Appends one more copy of the element; a PN that does not fit its 9 bits leaves the message
  // as it was and fails.
  HRESULT Generate() override {
    const agps::BitConverter& b = bits_;
    try {
      std::string e = b.IntToBits(refPn_, 9, false) + b.IntToBits(189, 9, true) + b.IntToBits(1065600, 23, true) +
                      b.IntToBits(-3513600, 24, true) + b.IntToBits(38, 10, true) + "000" + "000";
      e += pilot2_ != 0 ? "000000010" : (pilot1_ != 0 ? "000000001" : "000000000");
      if (pilot1_ != 0)
        e += b.IntToBits(pilot1_, 9, false) + "0000000000000001" + b.IntToBits(189, 9, true) + "0" +
             b.IntToBits(-1124, 16, true) + b.IntToBits(808, 16, true) + b.IntToBits(38, 10, false);
      if (pilot2_ != 0)
        e += b.IntToBits(pilot2_, 9, false) + "0000000000000010" + b.IntToBits(189, 9, true) + "0" +
             b.IntToBits(-1124, 16, true) + b.IntToBits(-808, 16, true) + b.IntToBits(38, 10, false);
      std::string message = message_ + e;
      message.append(8 - message.size() % 8, '0');
      message_ = std::move(message);
      return com::S_OK;
    } catch (const std::exception&) {
      return com::E_INVALIDARG;
    }
  }
  HRESULT getNumParts(int* num) override {
    if (num == nullptr) return com::E_POINTER;
    *num = 1;
    return com::S_OK;
  }
  HRESULT getMsgSize(int, int* size) override { return messageSize(message_, size); }
  HRESULT getMsgPart(int, std::string* part) override { return messagePart(message_, part); }

 private:
  agps::BitConverter bits_;
  std::string message_;
  int refPn_ = 0, pilot1_ = 0, pilot2_ = 0;
};

}  // namespace

HRESULT createSphericalLocAssist(const com::IID& iid, void** object) {
  return createObject<SphericalLocAssist>(iid, object);
}
HRESULT createCartesianLocAssist(const com::IID& iid, void** object) {
  return createObject<CartesianLocAssist>(iid, object);
}
HRESULT createBaseAlmanac(const com::IID& iid, void** object) { return createObject<BaseAlmanac>(iid, object); }

}  // namespace assistgen
