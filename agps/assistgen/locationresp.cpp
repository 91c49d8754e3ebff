// The location response generator: a fix from the phone's pseudoranges and pilot phases, and the
// Provide Location Response content that carries it.
#include "locationresp.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "generators.h"
#include "positionsolver.h"

namespace assistgen {

namespace {}  // namespace

int uncertaintyCode(double x) {
  if (x < 0.875) return std::fabs(x - 0.75) <= 0.125 ? 1 : 0;
  const double l = std::log(x) / std::log(2.0);
  const double p = static_cast<int>(l);
  if (x > 12288) return 31;
  const double m = std::pow(2.0, p + 0.5849625);
  if (l - p >= 0.5849625) return static_cast<int>(x - m >= std::pow(2.0, p + 1) - x ? 2 * p + 4 : 2 * p + 3);
  return static_cast<int>(x - std::pow(2.0, p) < m - x ? 2 * p + 2 : 2 * p + 3);
}

std::string encodeLocationResponse(const LocationFix& f) {
  agps::BitConverter b;
  std::string bits;
  const int32_t timeRef = truncatedInt(f.time) % 16384;
  bits += b.IntToBits(timeRef, 14, false);
  bits += b.IntToBits(truncatedInt(f.lat / (180.0 / 33554432.0)), 25, true);
  bits += b.IntToBits(truncatedInt(f.lon / (360.0 / 67108864.0)), 26, true);
  bits += b.IntToBits(truncatedInt(f.angle * 0.17777777777777778), 4, false);
  bits += b.IntToBits(uncertaintyCode(f.parallel), 5, false);
  bits += b.IntToBits(uncertaintyCode(f.perpendicular), 5, false);
  bits += f.baseStations ? "0" : "1";
  bits += f.velocityIncluded ? "1" : "0";
  if (f.velocityIncluded) {
    bits += b.IntToBits(truncatedInt(f.horizontalSpeed * 4), 9, false);
    bits += b.IntToBits(truncatedInt(f.heading * 2.8444444444444446), 10, false);
    bits += b.IntToBits(truncatedInt(f.verticalSpeed * 2), 8, false);
  }
  bits += f.clockIncluded ? "1" : "0";
  if (f.clockIncluded) {
    const double bias = (f.clockTimeAfterSolve - f.clockTimeAtFix) * 1e9 + 13000;
    const double limited = std::clamp(bias, -262143.0, 262143.0);
    bits += b.IntToBits(truncatedInt(limited), 18, false);
    bits += "0000000000000000";
  }
  bits += f.heightIncluded ? "1" : "0";
  if (f.heightIncluded) {
    bits += b.IntToBits(truncatedInt(std::min(f.height + 500, 16383.0)), 14, false);
    bits += b.IntToBits(uncertaintyCode(f.vertical), 5, false);
  }
  b.PadToOctet(bits);
  return bits;
}

namespace {

class LocationResp : public com::Object<ILocationResp> {
 public:
  LocationResp() : Object(module()) {}
  HRESULT setREF_LOC(double lat, double lon, double alt) override {
    ref_ = {lat, lon, alt};
    return com::S_OK;
  }
  HRESULT setBS_LOC(double lat, double lon, double alt) override {
    bs_ = {lat, lon, alt};
    return com::S_OK;
  }
  HRESULT setRECORD(int svid, double psr, double cho, double rms, double doppler) override {
    if (psr == 0 && rms == 0 && doppler == 0) return com::S_OK;
    try {
      SatelliteRecord r;
      r.satelliteId = svid;
      r.codePhase = psr;
      r.cno = cho;
      r.rmsError = rms;
      r.doppler = doppler;
      satellites_.push_back(r);
      return com::S_OK;
    } catch (const std::exception&) {
      return core_.fail(80);
    }
  }
  HRESULT setBS_RECORD(double lat, double lon, double alt, double range, double rms) override {
    if (lat == 0 || lon == 0) return com::S_OK;
    try {
      BaseStationRecord r;
      r.lat = lat;
      r.lon = lon;
      r.height = alt;
      r.reportedRange = range;
      r.weight = 1.0;
      r.rmsError = rms;
      stations_.push_back(r);
      return com::S_OK;
    } catch (const std::exception&) {
      return core_.fail(123);
    }
  }
  HRESULT setHEIGHT_INCL(int state) override {
    heightIncl_ = state;
    return com::S_OK;
  }
  HRESULT setCLOCK_INCL(int state) override {
    clockIncl_ = state;
    return com::S_OK;
  }
  HRESULT setVELOCITY_INCL(int state) override {
    velocityIncl_ = state;
    return com::S_OK;
  }
  HRESULT setSTACK_REV(int pRev) override {
    core_.setSTACK_REV(pRev);
    return com::S_OK;
  }
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT continuePDDM(int) override { return com::S_OK; }
  HRESULT Generate(double time) override;
  HRESULT getMsgPart(int num, std::string* part) override { return message_.getMsgPart(num, part); }
  HRESULT getMsgSize(int num, int* size) override { return message_.getMsgSize(num, size); }
  HRESULT getLocation(double* lat, double* lon, double* alt) override { return out(location_, lat, lon, alt); }
  HRESULT getPosError(double* lat, double* lon, double* alt) override { return out(error_, lat, lon, alt); }
  HRESULT getVelocity(double* x, double* y, double* z) override { return out(velocity_, x, y, z); }
  HRESULT getLastError(int* errcode) override { return core_.getLastError(errcode); }

 private:
  struct Triple {
    double a = 0, b = 0, c = 0;
  };
  static HRESULT out(const Triple& t, double* a, double* b, double* c) {
    if (a == nullptr || b == nullptr || c == nullptr) return com::E_POINTER;
    *a = t.a;
    *b = t.b;
    *c = t.c;
    return com::S_OK;
  }
  HRESULT failWith(int code) {
    satellites_.clear();
    stations_.clear();
    return code != 0 ? core_.fail(code) : core_.failGeneration(84, true);
  }

  GeneratorCore core_;
  SinglePartMessage message_;
  Triple ref_, bs_, location_, error_, velocity_;
  double time_ = 0;
  int heightIncl_ = 0, clockIncl_ = 0, velocityIncl_ = 0;
  std::vector<SatelliteRecord> satellites_;
  std::vector<BaseStationRecord> stations_;
};

HRESULT LocationResp::Generate(double time) {
  location_ = {};
  time_ = time;
  const int s = static_cast<int>(satellites_.size()), b = static_cast<int>(stations_.size());
  if (!(s + b >= 4 || b == 3)) {
    std::cout << "numBSs == 13" << std::endl;
    return failWith(127);
  }
  std::vector<SatelliteRecord> sats = std::move(satellites_);
  std::vector<BaseStationRecord> stations = std::move(stations_);
  satellites_.clear();
  stations_.clear();
  try {
    PositionSolver solver(core_.scenario(), s, b);
    solver.setInitialLocation(bs_.a, bs_.b, bs_.c);
    solver.setReferenceLocation(ref_.a, ref_.b, ref_.c);
    const int result = solver.solve(time, sats, stations);
    if (result == -2) return failWith(88);
    if (result == -1) return failWith(79);
    if (result != 0) return failWith(83);
    solver.getLocation(&location_.a, &location_.b, &location_.c);
    solver.getPositionError(&error_.a, &error_.b, &error_.c);

    LocationFix fix;
    fix.time = time;
    fix.lat = location_.a;
    fix.lon = location_.b;
    fix.height = location_.c;
    fix.angle = solver.uncertaintyAngle();
    fix.parallel = solver.uncertaintyParallel();
    fix.perpendicular = solver.uncertaintyPerpendicular();
    fix.vertical = solver.uncertaintyVertical();
    fix.baseStations = b > 0;
    fix.clockIncluded = clockIncl_ == 1;
    fix.heightIncluded = heightIncl_ == 1;
    fix.clockTimeAfterSolve = solver.timeIntoScenario();
    fix.clockTimeAtFix = solver.timeIntoScenarioAt(time);
    const bool heightOut = location_.c >= 15883 || location_.c <= -500;
    if (heightOut && heightIncl_ == 1) return failWith(82);
    // Without satellites (or with a degenerate geometry) there is no velocity: the response goes
    // without it, as for a height out of range.
    if (!heightOut && velocityIncl_ == 1) {
      std::cout << "Calculating Velocity" << std::endl;
    }
    if (!heightOut && velocityIncl_ == 1 && solver.computeVelocity()) {
      solver.getVelocity(&velocity_.a, &velocity_.b, &velocity_.c);
      const double horizontal = std::sqrt(velocity_.a * velocity_.a + velocity_.b * velocity_.b);
      if (horizontal < 0 || horizontal > 127.25 || velocity_.c < -64 || velocity_.c > 63.5) return failWith(87);
      fix.velocityIncluded = true;
      solver.localVelocity(&fix.heading, &fix.horizontalSpeed, &fix.verticalSpeed);
    }
    message_.set(encodeLocationResponse(fix));
    return com::S_OK;
  } catch (const std::exception&) {
    return failWith(0);
  }
}

}  // namespace

HRESULT createLocationResp(const com::IID& iid, void** object) { return createObject<LocationResp>(iid, object); }

}  // namespace assistgen
