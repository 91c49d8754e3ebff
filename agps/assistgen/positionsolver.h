#pragma once
// The position solver: GPS code phases, base-station ranges or both turned into a fix by an
// iterated weighted least-squares fit in ECEF coordinates on the WGS-84 ellipsoid, starting from
// the base station's location. Satellite states come from the scenario's broadcast ephemeris.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitstrings.h"

namespace assistgen {

class AcquisitionFileReader;
class EphemerisFileReader;
class ScenarioInfoReader;

namespace geo {
constexpr double kPi = 3.1415926535898;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kSpeedOfLight = 299792458.0;
constexpr double kLightMetresPerMs = 299792.458;
constexpr double kCodeChips = 1023.0;
constexpr double kCdmaChipRate = 1228800.0;
constexpr double kBaseRangeUnit = 0.0625;
constexpr double kL1WavelengthFactor = -6.347513678891978e-10;  // times c: -c / 1575420000 m
constexpr double kSemiMajor = 6378137.0;
constexpr double kSemiMinor = 6356752.31;
constexpr double kInverseFlattening = 298.257224;
constexpr double kMu = 3.986005e14;
constexpr double kEarthRate = 7.2921151467e-5;
constexpr int kIterationLimit = 10;
constexpr double kConvergence = 0.1;

struct Ecef {
  double x = 0, y = 0, z = 0;
};
Ecef geodeticToEcef(double latDeg, double lonDeg, double height);
// Bowring's closed form; latitude and longitude in degrees.
void ecefToGeodetic(const Ecef& p, double* latDeg, double* lonDeg, double* height);
}  // namespace geo

// A dense matrix of doubles, zero-filled at creation.
class Matrix {
 public:
  Matrix(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  double& operator()(int r, int c) { return data_[static_cast<size_t>(r * cols_ + c)]; }
  double operator()(int r, int c) const { return data_[static_cast<size_t>(r * cols_ + c)]; }
  // A zero matrix of the result's shape (and a console line) when the shapes do not match.
  Matrix operator*(const Matrix& right) const;
  Matrix transpose() const;
  // Gaussian elimination without scaled pivoting; rows exchanged only for an exact zero pivot.
  double determinant() const;
  // Cofactors over the determinant; a zero matrix (and a console line) for a zero determinant.
  Matrix inverse() const;
  std::string print() const;

 private:
  int rows_, cols_;
  std::vector<double> data_;
};

struct SatelliteRecord {
  double x = 0, y = 0, z = 0;     // ECEF position (m)
  double vx = 0, vy = 0, vz = 0;  // ECEF velocity (m/s)
  double transmitTime = 0;        // s
  double fullPseudorange = 0;     // m
  double codePhase = 0;           // chips
  int32_t satelliteId = 0;
  double cno = 0;       // the weight
  double rmsError = 0;  // m
  double doppler = 0;   // Hz
};

struct BaseStationRecord {
  double lat = 0, lon = 0, height = 0;  // replaced by the station's ECEF X, Y, Z when the solve starts
  double range = 0;                     // m
  double reportedRange = 0;             // 1/16 CDMA chip
  double weight = 1.0;
  double rmsError = 0;
};

// The broadcast orbit of one satellite as the ephemeris record gives it.
struct BroadcastEphemeris {
  double crs, deltaN, m0, cuc, e, cus, sqrtA, toe, cic, omega0, cis, i0, crc, omega, omegaDot, idot;
};
BroadcastEphemeris decodeEphemeris(const std::string& record);
// Position and velocity at t seconds of the week.
void satelliteState(const BroadcastEphemeris& eph, double t, SatelliteRecord& out);

// The full pseudorange (m) of a code phase (chips) nearest to a predicted range (m).
double resolvePseudorange(double codePhaseChips, double predictedRange);

class PositionSolver {
 public:
  PositionSolver(const std::string& folder, int numSatellites, int numBaseStations);
  ~PositionSolver();
  PositionSolver(const PositionSolver&) = delete;
  PositionSolver& operator=(const PositionSolver&) = delete;

  void setInitialLocation(double lat, double lon, double height);
  void setReferenceLocation(double lat, double lon, double height);
  // 0 success, -1 failure in the computation (a singular geometry among them), -2 "\Example.acq"
  // not opened. Satellite records are paired with the scenario channel of their PRN; records of
  // PRNs the scenario lacks are dropped.
  int solve(double time, std::vector<SatelliteRecord>& satellites, std::vector<BaseStationRecord>& stations);
  void getLocation(double* lat, double* lon, double* height) const;
  void getPositionError(double* north, double* east, double* up) const;
  // From the Doppler of the satellite records of the last solve; false when their geometry is singular.
  bool computeVelocity();
  void getVelocity(double* x, double* y, double* z) const;
  // East, north, up of the velocity at the estimate; heading in degrees.
  void localVelocity(double* heading, double* horizontal, double* vertical) const;
  double uncertaintyAngle() const { return angle_; }
  double uncertaintyParallel() const { return parallel_; }
  double uncertaintyPerpendicular() const { return perpendicular_; }
  double uncertaintyVertical() const { return vertical_; }
  double timeIntoScenario() const { return timeIntoScenario_; }
  double timeIntoScenarioAt(double time) const;
  double startTime() const { return startTime_; }
  // The satellite position (ECEF) of scenario channel `channel` at t seconds of the week.
  SatelliteRecord channelState(int channel, double t);

 private:
  struct Corrections {
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  };
  Corrections corrections(int channel, int time);
  int solveHybrid(double time, std::vector<SatelliteRecord>& sats, std::vector<BaseStationRecord>& stations);
  int solveStations(std::vector<BaseStationRecord>& stations);
  void computeUncertainty();

  std::string folder_;
  int numSatellites_, numBaseStations_;
  double refLat_ = 0, refLon_ = 0, refHeight_ = 0;
  double bsLat_ = 0, bsLon_ = 0, bsHeight_ = 0;
  double lat_ = 0, lon_ = 0, height_ = 0;
  double vx_ = 0, vy_ = 0, vz_ = 0;
  double angle_ = 0, parallel_ = 0, perpendicular_ = 0, vertical_ = 0;
  double startTime_ = 0, timeIntoScenario_ = 0, fixTime_ = 0;
  bool acquisitionOpened_ = false;
  bool correctionsMissingLogged_ = false;
  std::unique_ptr<AcquisitionFileReader> acquisition_;
  std::unique_ptr<EphemerisFileReader> ephemeris_;
  std::unique_ptr<ScenarioInfoReader> info_;
  // What the last solve used: satellites paired with channels, and the stations.
  std::vector<SatelliteRecord> solvedSatellites_;
  std::vector<geo::Ecef> solvedStations_;
  std::vector<double> stationRms_;
  agps::BitConverter bits_;
};

}  // namespace assistgen
