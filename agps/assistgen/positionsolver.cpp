/*
 * Turns measurements into a position by repeated linearised least squares, then derives error and
 * velocity figures from what that fit left behind. solve picks solveHybrid or solveStations; both
 * build a residual vector, a direction matrix and a diagonal weight matrix, solve the normal
 * equations and move the estimate until the step is small. Orbits are decoded and evaluated
 * through channelState, again on each hybrid pass because the send times shift. The estimate, the
 * solved satellites and the solved stations stay in the object, so computeVelocity and then
 * getVelocity or localVelocity make sense only after a successful solve. Failures inside the
 * computation travel as exceptions, which solve turns into its return code.
 */
#include "positionsolver.h"

#include <log4cxx/logger.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "platform/fs/readopen.h"
#include "scenarioreaders.h"

namespace assistgen {

namespace {

log4cxx::LoggerPtr logger() {
  // A function-local static is created on first use, so logging does not depend on the
  // initialisation order of globals.
  static log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("assistgen");
  return l;
}

// A failure inside the computation: solve reports -1.
class SolveError : public std::runtime_error {
 public:
  // Deriving from runtime_error lets the std::exception handler in solve catch this together with
  // library exceptions. channelState and timeIntoScenarioAt are public and throw it too, so direct
  // callers have to catch it themselves.
  explicit SolveError(const std::string& what) : std::runtime_error(what) {}
};

// atan(num / den) with the quotient's limits for a zero divisor.
double atanRatio(double num, double den) {
  // 0/0 gives 0. The result stays within -pi/2 to pi/2, so unlike atan2 a pair and its negation
  // give the same angle: (1, 1) and (-1, -1) are both 45 degrees.
  if (den == 0.0) return num == 0.0 ? 0.0 : std::copysign(M_PI / 2, num);
  return std::atan(num / den);
}

std::string number(double v) {
  std::ostringstream out;
  // Seventeen significant digits already tell any two doubles apart; with 25, a logged value reads
  // back as the same double.
  out << std::setprecision(25) << v;
  return out.str();
}

double distance(const geo::Ecef& a, double x, double y, double z) {
  return std::sqrt((x - a.x) * (x - a.x) + (y - a.y) * (y - a.y) + (z - a.z) * (z - a.z));
}

// The rotation R(alpha, beta, gamma) of a vector.
void rotate(double a, double b, double g, double& x, double& y, double& z) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
               sg = std::sin(g);
  // Euler angles in z-x-z order: a turns about z, b about the new x, g about the new z. With b = g
  // = 0 this row is just ca * x + sa * y. All three results are computed before the references are
  // written, since each row needs the old x, y and z.
  const double nx = (cg * ca - sg * cb * sa) * x + (sa * cg + ca * cb * sg) * y + sb * sg * z;
  const double ny = (-sa * cb * cg - ca * sg) * x + (ca * cb * cg - sa * sg) * y + sb * cg * z;
  const double nz = sa * sb * x - ca * sb * y + cb * z;
  x = nx;
  y = ny;
  z = nz;
}

// Arguments run row by row; the expansion is along the first row.
double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace

namespace geo {

// k is the squared ratio of the polar to the equatorial axis, and kSemiMajor * n is the radius of
// curvature in the prime vertical. At latitude 0, longitude 0, height 0, n is 1 and the result is
// (6378137, 0, 0). At a pole n grows to 1 / sqrt(k), which makes z the polar radius.
Ecef geodeticToEcef(double latDeg, double lonDeg, double height) {
  const double phi = latDeg * kDegToRad, lambda = lonDeg * kDegToRad;
  const double k = (1.0 - 1.0 / kInverseFlattening) * (1.0 - 1.0 / kInverseFlattening);
  const double n = 1.0 / std::sqrt(std::cos(phi) * std::cos(phi) + k * std::sin(phi) * std::sin(phi));
  return {std::cos(phi) * std::cos(lambda) * (kSemiMajor * n + height),
          std::cos(phi) * std::sin(lambda) * (kSemiMajor * n + height), std::sin(phi) * (kSemiMajor * n * k + height)};
}

void ecefToGeodetic(const Ecef& p, double* latDeg, double* lonDeg, double* height) {
  // b2 is kSemiMinor squared, written out as a literal, so the two have to change together. This
  // direction works from the two axes while geodeticToEcef uses the flattening; a change of
  // ellipsoid touches all of these constants.
  constexpr double a = kSemiMajor, b = kSemiMinor, b2 = 40408299930690.33;
  const double e2 = (a * a - b2) / (a * a), ep2 = (a * a - b2) / b2;
  const double rho = std::sqrt(p.x * p.x + p.y * p.y);
  double lambda;
  // y = 0 counts as positive here, so a point on the axis gets longitude 90, not the 0 that atan2
  // would give.
  if (p.x == 0.0) {
    lambda = p.y >= 0 ? 90.0 * kDegToRad : -90.0 * kDegToRad;
  } else {
    lambda = std::atan2(p.y, p.x);
  }
  *lonDeg = lambda * kRadToDeg;
  // On the axis the closed form divides by zero: the pole itself.
  if (rho == 0.0) {
    *latDeg = p.z >= 0 ? 90.0 : -90.0;
    *height = std::fabs(p.z) - b;
    return;
  }
  // theta is the auxiliary (parametric) latitude from which phi follows without iteration. For the
  // point (a, 0, 0), theta and phi are 0, n equals a, and the height is a / 1 - a = 0.
  const double theta = atanRatio(p.z * a, rho * b);
  const double st = std::sin(theta), ct = std::cos(theta);
  const double phi = atanRatio(p.z + ep2 * b * st * st * st, rho - e2 * a * ct * ct * ct);
  const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  const double cphi = std::cos(phi);
  *height = cphi == 0.0 ? std::fabs(p.z) - b : rho / cphi - n;
  *latDeg = phi * kRadToDeg;
}

}  // namespace geo

// ---- Matrix ----

Matrix::Matrix(int rows, int cols) : rows_(rows), cols_(cols), data_(static_cast<size_t>(rows * cols), 0.0) {}

Matrix Matrix::operator*(const Matrix& right) const {
  Matrix out(rows_, right.cols_);
  if (cols_ != right.rows_) {
    LOG4CXX_INFO(logger(), "Cannot perform dot product between [" << rows_ << "] and [" << right.cols_ << "]");
    return out;
  }
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < right.cols_; ++c) {
      double sum = 0;
      for (int k = 0; k < cols_; ++k) sum += (*this)(r, k) * right(k, c);
      out(r, c) = sum;
    }
  return out;
}

Matrix Matrix::transpose() const {
  Matrix out(cols_, rows_);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) out(c, r) = (*this)(r, c);
  return out;
}

double Matrix::determinant() const {
  // A non-square or empty matrix reports 0, which also sends inverse() down its not-invertible
  // exit.
  if (rows_ != cols_ || rows_ == 0) return 0.0;
  // Elimination destroys its input, so it runs on a copy.
  Matrix m = *this;
  const int n = rows_;
  double sign = 1.0;
  for (int col = 0; col < n; ++col) {
    // Example: for rows (0, 1) and (1, 0) the first pivot is 0, the rows are exchanged, the sign
    // becomes -1 and the determinant is -1.
    if (m(col, col) == 0.0) {
      int swap = col + 1;
      while (swap < n && m(swap, col) == 0.0) ++swap;
      // With no non-zero entry left in the column the matrix is singular, and dividing by the
      // pivot below would be a division by zero.
      if (swap == n) return 0.0;
      for (int k = 0; k < n; ++k) std::swap(m(col, k), m(swap, k));
      sign = -sign;
    }
    for (int r = col + 1; r < n; ++r) {
      // The factor is taken before the inner loop, because that loop's first step overwrites m(r,
      // col). Columns left of col are already zero in these rows and are skipped.
      const double f = m(r, col) / m(col, col);
      for (int k = col; k < n; ++k) m(r, k) -= f * m(col, k);
    }
  }
  double det = sign;
  for (int i = 0; i < n; ++i) det *= m(i, i);
  return det;
}

Matrix Matrix::inverse() const {
  Matrix out(rows_, cols_);
  const double det = determinant();
  if (det == 0.0) {
    LOG4CXX_INFO(logger(), "Determinant is 0 - not invertable!");
    return out;
  }
  const int n = rows_;
  // A 1 x 1 matrix has an empty minor, for which determinant() returns 0, so the general path
  // would yield 0 instead of the reciprocal.
  if (n == 1) {
    out(0, 0) = 1.0 / det;
    return out;
  }
  // One scratch matrix serves every cofactor; each round overwrites all of its entries. The method
  // computes n * n determinants, which stays cheap for the 3 x 3 and 4 x 4 normal matrices the
  // solver inverts.
  Matrix minor(n - 1, n - 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Copies everything except row i and column j; mr and mc advance only for kept rows and
      // columns. For rows (2, 1) and (1, 1), i = 1 and j = 0 leave the single entry 1, so out(0,
      // 1) becomes -1 / 1 = -1.
      for (int r = 0, mr = 0; r < n; ++r) {
        if (r == i) continue;
        for (int c = 0, mc = 0; c < n; ++c) {
          if (c == j) continue;
          minor(mr, mc++) = (*this)(r, c);
        }
        ++mr;
      }
      // The cofactor of (i, j) goes to (j, i): the adjugate.
      out(j, i) = ((i + j) % 2 == 0 ? 1.0 : -1.0) * minor.determinant() / det;
    }
  return out;
}

std::string Matrix::print() const {
  std::ostringstream out;
  // XSIZE is the column count and comes first: a zero matrix of one row and two columns prints
  // "XSIZE=2 YSIZE=1", then "|0, 0|" on the next line.
  out << "XSIZE=" << cols_ << " YSIZE=" << rows_;
  for (int r = 0; r < rows_; ++r) {
    out << "\n|";
    for (int c = 0; c < cols_; ++c) out << (c ? ", " : "") << number((*this)(r, c));
    out << "|";
  }
  return out.str();
}

// ---- Satellite orbits ----

BroadcastEphemeris decodeEphemeris(const std::string& record) {
  agps::BitConverter b;
  // u reads a field as unsigned, s as signed. The fields read below adjoin: each start is the
  // previous start plus the previous width, so changing one width shifts all that follow.
  auto u = [&](int start, int width) { return static_cast<double>(b.BitsToInt(b.MidBits(record, start, width))); };
  auto s = [&](int start, int width) {
    return static_cast<double>(b.SignedBitsToInt(b.MidBits(record, start, width)));
  };
  // Angles are broadcast in semicircles and become radians through this factor. It is the rounded
  // pi that the GPS interface specification prescribes for these parameters, not M_PI.
  constexpr double pi = geo::kPi;
  BroadcastEphemeris e{};
  e.crs = s(110, 16) * std::ldexp(1.0, -5);
  e.deltaN = s(126, 16) * std::ldexp(1.0, -43) * pi;
  e.m0 = s(142, 32) * std::ldexp(1.0, -31) * pi;
  e.cuc = s(174, 16) * std::ldexp(1.0, -29);
  // Unsigned 32 bits scaled by 2^-33 stay below 0.5. This keeps 1 - e * cos(E) positive and the
  // square root of 1 - e * e real in satelliteState.
  e.e = u(190, 32) * std::ldexp(1.0, -33);
  e.cus = s(222, 16) * std::ldexp(1.0, -29);
  e.sqrtA = u(238, 32) * std::ldexp(1.0, -19);
  // The reference time is stored in units of 16 s: a raw 25200 means 403200 s of the week.
  e.toe = u(270, 16) * 16.0;
  e.cic = s(286, 16) * std::ldexp(1.0, -29);
  e.omega0 = s(302, 32) * std::ldexp(1.0, -31) * pi;
  e.cis = s(334, 16) * std::ldexp(1.0, -29);
  e.i0 = s(350, 32) * std::ldexp(1.0, -31) * pi;
  e.crc = s(382, 16) * std::ldexp(1.0, -5);
  e.omega = s(398, 32) * std::ldexp(1.0, -31) * pi;
  e.omegaDot = s(430, 24) * std::ldexp(1.0, -43) * pi;
  e.idot = s(454, 14) * std::ldexp(1.0, -43) * pi;
  return e;
}

void satelliteState(const BroadcastEphemeris& eph, double t, SatelliteRecord& out) {
  const double a = eph.sqrtA * eph.sqrtA;
  // An all-zero record decodes to a = 0, and the mean motion below would divide by zero.
  if (a == 0.0) throw SolveError("ephemeris with a zero semi-major axis");
  double tk = t - eph.toe;
  // Brings the difference into half a week either side of zero, so an ephemeris still works across
  // the week change. With t = 100 and toe = 604000, tk is -603900 and becomes 900.
  if (tk >= 302400.0) {
    tk -= 604800.0;
  } else if (tk < -302400.0) {
    tk += 604800.0;
  }
  const double n = std::sqrt(geo::kMu / (a * a * a)) + eph.deltaN;
  const double m = eph.m0 + n * tk;
  double e = m + eph.e * std::sin(m);
  // Fixed-point iteration of Kepler's equation E = M + e * sin(E). Each step shrinks the error by
  // at least the factor e, so the small eccentricities of GPS orbits settle well within the limit,
  // often ending early on an exact repeat.
  for (int step = 0; step < 11; ++step) {
    const double next = m + eph.e * std::sin(e);
    if (next == e) break;
    e = next;
  }
  const double oneMinus = 1.0 - eph.e * std::cos(e);
  const double root = std::sqrt(1.0 - eph.e * eph.e);
  const double v = std::atan2(root * std::sin(e), std::cos(e) - eph.e);
  const double phi = v + eph.omega;
  const double s2 = std::sin(2 * phi), c2 = std::cos(2 * phi);
  const double u = phi + eph.cus * s2 + eph.cuc * c2;
  const double r = a * oneMinus + eph.crs * s2 + eph.crc * c2;
  const double inc = eph.i0 + eph.cis * s2 + eph.cic * c2 + eph.idot * tk;
  const double xp = r * std::cos(u), yp = r * std::sin(u);
  // Longitude of the ascending node in the rotating Earth frame. omega0 refers to the start of the
  // week, so the Earth's rotation is taken off for toe as well as for tk.
  const double om = eph.omega0 + (eph.omegaDot - geo::kEarthRate) * tk - geo::kEarthRate * eph.toe;
  const double co = std::cos(om), so = std::sin(om), ci = std::cos(inc), si = std::sin(inc);
  out.x = xp * co - yp * ci * so;
  out.y = xp * so + yp * ci * co;
  out.z = yp * si;

  // From here on each quantity is the time derivative of its counterpart above, by the chain rule:
  // Kepler's equation gives eDot, and the angle, radius and inclination rates follow from it.
  const double eDot = n / oneMinus;
  const double vDot = eDot * root / oneMinus;
  const double uDot = vDot * (1 + 2 * (eph.cus * c2 - eph.cuc * s2));
  const double rDot = a * eph.e * std::sin(e) * eDot + 2 * vDot * (eph.crs * c2 - eph.crc * s2);
  const double iDot = eph.idot + 2 * vDot * (eph.cis * c2 - eph.cic * s2);
  const double omDot = eph.omegaDot - geo::kEarthRate;
  const double xpDot = rDot * std::cos(u) - r * uDot * std::sin(u);
  const double ypDot = rDot * std::sin(u) + r * uDot * std::cos(u);
  // The last term is the turning of the node and uses out.y (out.x in the next line), so the
  // position has to be stored before the velocity is computed.
  out.vx = xpDot * co - ypDot * ci * so + yp * si * so * iDot - out.y * omDot;
  out.vy = xpDot * so + ypDot * ci * co - yp * si * iDot * co + out.x * omDot;
  out.vz = ypDot * si + yp * ci * iDot;
}

double resolvePseudorange(double chips, double predictedRange) {
  // A code phase far outside the code (or not a number) is no measurement: bringing it into the
  // code's range would not end.
  if (!(std::fabs(chips) < 1e9) || !std::isfinite(predictedRange))
    throw SolveError("code phase " + number(chips) + " chips cannot be resolved");
  while (chips > geo::kCodeChips) chips -= geo::kCodeChips;
  while (chips < 0) chips += geo::kCodeChips;
  // A code period of 1023 chips lasts 1 ms, so f is the known fraction of a millisecond and the
  // whole milliseconds come from the prediction. With 102.3 chips and a prediction of 70.9 ms, f
  // is 0.1, the candidates are 69.1, 70.1 and 71.1, and 71.1 ms wins, about 21315244 m. The
  // prediction therefore has to be good to half a millisecond, roughly 150 km.
  const double f = chips / geo::kCodeChips;
  const double r = predictedRange / geo::kLightMetresPerMs;
  const double n = static_cast<double>(static_cast<int64_t>(r));
  const double below = n - 1 + f, at = n + f, above = n + 1 + f;
  double best = at;
  // Ties: n + f wins over n - 1 + f; n + 1 + f wins over either.
  if (std::fabs(below - r) < std::fabs(best - r)) best = below;
  if (std::fabs(above - r) <= std::fabs(best - r)) best = above;
  return best * geo::kLightMetresPerMs;
}

// ---- The solver ----

PositionSolver::PositionSolver(const std::string& folder, int numSatellites, int numBaseStations)
    : folder_(folder), numSatellites_(numSatellites), numBaseStations_(numBaseStations) {
  // Without satellites the three readers stay null. If satellite records are passed to solve
  // anyway, acquisitionOpened_ is still false and it returns -2 before touching them.
  if (numSatellites_ <= 0) return;
  info_ = std::make_unique<ScenarioInfoReader>(folder_);
  acquisition_ = std::make_unique<AcquisitionFileReader>(numSatellites_);
  // A failed open is only remembered here; solve reports it later as -2.
  acquisitionOpened_ = acquisition_->open(folder_);
  ephemeris_ = std::make_unique<EphemerisFileReader>(folder_);
}

PositionSolver::~PositionSolver() = default;

void PositionSolver::setInitialLocation(double lat, double lon, double height) {
  // This location is also the starting estimate. solve overwrites lat_, lon_ and height_ as it
  // iterates, so a further solve continues from the last estimate unless this is called again.
  bsLat_ = lat_ = lat;
  bsLon_ = lon_ = lon;
  bsHeight_ = height_ = height;
}

void PositionSolver::setReferenceLocation(double lat, double lon, double height) {
  // Used only to measure the error of a fix; it has no influence on the fit.
  refLat_ = lat;
  refLon_ = lon;
  refHeight_ = height;
}

double PositionSolver::timeIntoScenarioAt(double time) const {
  // The conversion to int32_t below is undefined outside its range. Writing the test as a negated
  // "less than" also rejects NaN.
  if (!(std::fabs(time) < 2147483648.0)) throw SolveError("time " + number(time) + " out of range");
  const int32_t n = static_cast<int32_t>(time);
  // Whole weeks are dropped and the fraction is added back afterwards. With startTime_ = 40 and
  // time = 1209700.5, n is 1209700, tow is 100 and the result is 60.5. startTime_ is 0 until a
  // hybrid solve has read it from the scenario.
  const int32_t tow = n % 604800;
  return tow - startTime_ + (time - n);
}

SatelliteRecord PositionSolver::channelState(int channel, double t) {
  if (!ephemeris_ || ephemeris_->failed() != 0) throw SolveError("Example.nav is not open");
  const std::string record = ephemeris_->record(channel);
  // The record holds one character per bit, hence the factor 8.
  if (record.size() < static_cast<size_t>(kNavEphemerisBytes * 8))
    throw SolveError("ephemeris record " + std::to_string(channel) + " is incomplete");
  SatelliteRecord state;
  satelliteState(decodeEphemeris(record), t, state);
  return state;
}

PositionSolver::Corrections PositionSolver::corrections(int channel, int time) {
  // The file is opened and scanned from the top for each call. A line reads "time channel v v v
  // v"; "345600 3 1.5 0 -20.25 0.1" serves channel 3 at second 345600. The first complete match
  // wins, and no match gives zeros, just like a missing file.
  platform::FileReadStream file(scenarioFile(folder_, "Corrections.txt"));
  if (!file.is_open()) {
    // The flag limits the warning to one per solver, although each satellite of each solve comes
    // through here.
    if (!correctionsMissingLogged_)
      LOG4CXX_WARN(logger(), "No corrections file \"" << folder_ << "Corrections.txt\": corrections are 0");
    correctionsMissingLogged_ = true;
    return {};
  }
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const char* p = line.data();
    const char* end = p + line.size();
    int t = 0, c = 0;
    double v[4] = {0, 0, 0, 0};
    auto r = std::from_chars(p, end, t);
    // Exactly one space may separate the fields: from_chars does not skip blanks, so a second
    // space makes the next number fail and the line is passed over.
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') continue;
    r = std::from_chars(r.ptr + 1, end, c);
    if (r.ec != std::errc() || t != time || c != channel) continue;
    bool ok = true;
    for (double& value : v) {
      // A matching line with fewer than four readable values is ignored, and the search goes on
      // with the next line.
      if (r.ptr == end || *r.ptr != ' ') {
        ok = false;
        break;
      }
      r = std::from_chars(r.ptr + 1, end, value);
      if (r.ec != std::errc()) {
        ok = false;
        break;
      }
    }
    if (ok) return {v[0], v[1], v[2], v[3]};
  }
  return {};
}

int PositionSolver::solve(double time, std::vector<SatelliteRecord>& satellites,
                          std::vector<BaseStationRecord>& stations) {
  fixTime_ = time;
  try {
    // One satellite record, or a solver built for satellites, selects the hybrid path even if
    // stations alone would be enough for a fix.
    if (!satellites.empty() || numSatellites_ > 0) {
      if (!acquisitionOpened_) return -2;
      return solveHybrid(time, satellites, stations);
    }
    return solveStations(stations);
  } catch (const std::exception& e) {
    // The estimate may already have moved, and the station records may already hold ECEF values,
    // when a failure ends up here.
    LOG4CXX_INFO(logger(), "Location calculation failed: " << e.what());
    return -1;
  }
}

int PositionSolver::solveHybrid(double time, std::vector<SatelliteRecord>& records,
                                std::vector<BaseStationRecord>& stations) {
  // timeIntoScenarioAt subtracts startTime_, so this assignment has to come first.
  startTime_ = info_->startTime();
  timeIntoScenario_ = timeIntoScenarioAt(time);
  // Each record with the scenario channel of its PRN.
  std::vector<SatelliteRecord> sats;
  std::vector<int> channels;
  const int scenarioSatellites = info_->numSatellites();
  for (const SatelliteRecord& r : records) {
    // Matching stops at the first channel with the record's PRN and looks at no more than 12
    // channels. The work is done on copies in sats; sats and channels stay index for index in
    // step.
    for (int c = 0; c < scenarioSatellites && c < 12; ++c)
      if (info_->ids()[static_cast<size_t>(c)] == r.satelliteId) {
        sats.push_back(r);
        channels.push_back(c);
        break;
      }
  }
  const int s = static_cast<int>(sats.size());
  const int b = static_cast<int>(stations.size());
  const int m = s + b;
  // Four unknowns: three coordinates and the clock bias. The count is taken after unmatched
  // satellites have been dropped.
  if (s + b < 4) throw SolveError("not enough measurements for a fix: " + std::to_string(m));

  const geo::Ecef estimate = geo::geodeticToEcef(lat_, lon_, height_);
  const double weekTime = startTime_ + timeIntoScenario_;
  std::vector<Corrections> corr(static_cast<size_t>(s));
  std::vector<double> predicted(static_cast<size_t>(s)), y(static_cast<size_t>(m));
  Matrix w(m, m);
  std::ostringstream ranges;
  ranges << "mag Full Ranges : ";
  for (int i = 0; i < s; ++i) {
    SatelliteRecord state = channelState(channels[static_cast<size_t>(i)], weekTime);
    // Corrections are looked up by whole second of the week, so the fraction is cut off.
    corr[static_cast<size_t>(i)] = corrections(channels[static_cast<size_t>(i)], static_cast<int>(weekTime));
    // c3 is added because the measured pseudorange contains it too; the whole milliseconds are
    // then chosen by comparing like with like. It is taken off again in y.
    predicted[static_cast<size_t>(i)] = distance(estimate, state.x, state.y, state.z) + corr[static_cast<size_t>(i)].c3;
    w(i, i) = sats[static_cast<size_t>(i)].cno;
    ranges << number(predicted[static_cast<size_t>(i)]) << " ";
  }
  LOG4CXX_INFO(logger(), ranges.str());
  LOG4CXX_INFO(logger(), Matrix(m, 4).print());
  for (int i = 0; i < s; ++i) {
    SatelliteRecord& r = sats[static_cast<size_t>(i)];
    const Corrections& c = corr[static_cast<size_t>(i)];
    r.fullPseudorange = resolvePseudorange(r.codePhase, predicted[static_cast<size_t>(i)]);
    y[static_cast<size_t>(i)] = r.fullPseudorange - (c.c1 + c.c2 + c.c3 + c.c4);
  }
  std::vector<geo::Ecef> stationPos(static_cast<size_t>(b));
  for (int j = 0; j < b; ++j) {
    BaseStationRecord& st = stations[static_cast<size_t>(j)];
    const geo::Ecef p = geo::geodeticToEcef(st.lat, st.lon, st.height);
    // The caller's records are overwritten, so each solve needs fresh ones: passed in again, these
    // metres would be read as degrees.
    st.lat = p.x;
    st.lon = p.y;
    st.height = p.z;
    stationPos[static_cast<size_t>(j)] = p;
    // Sixteen units make one chip, and one chip at 1228800 chips per second is about 243.97 m.
    st.range = st.reportedRange * geo::kBaseRangeUnit / geo::kCdmaChipRate * geo::kSpeedOfLight;
    // The reported value counts as an offset from the distance at the starting estimate. It is
    // therefore fixed here, before the iteration moves u.
    y[static_cast<size_t>(s + j)] = distance(estimate, p.x, p.y, p.z) + st.range;
    w(s + j, s + j) = st.weight;
  }

  // The iteration starts on the ellipsoid, at height 0, and the height comes out of the fit; the
  // predicted ranges above used height_.
  geo::Ecef u = geo::geodeticToEcef(lat_, lon_, 0.0);
  LOG4CXX_INFO(logger(), number(u.x) << " : " << number(u.y) << " : " << number(u.z));
  double bias = 0.0, size = 0.0;
  int iteration = 0;
  while (iteration < geo::kIterationLimit) {
    ++iteration;
    Matrix h(m, 4), v(m, 1);
    for (int i = 0; i < s; ++i) {
      SatelliteRecord& r = sats[static_cast<size_t>(i)];
      const double transit = (r.fullPseudorange - corr[static_cast<size_t>(i)].c3) / geo::kSpeedOfLight;
      // The orbit is evaluated at the time of sending, not of reception. The time moves with each
      // pass, so the satellite state is computed anew.
      const double sent = startTime_ + timeIntoScenario_ - transit;
      SatelliteRecord state = channelState(channels[static_cast<size_t>(i)], sent);
      r.x = state.x;
      r.y = state.y;
      r.z = state.z;
      r.vx = state.vx;
      r.vy = state.vy;
      r.vz = state.vz;
      r.transmitTime = sent;
      const double f = distance(u, r.x, r.y, r.z);
      if (f == 0.0) throw SolveError("a satellite at the receiver's position");
      v(i, 0) = bias + y[static_cast<size_t>(i)] - f;
      // Unit vector from the receiver to the satellite. It is the negative of the distance's
      // gradient, which is why the step d is subtracted from u below.
      h(i, 0) = (r.x - u.x) / f;
      h(i, 1) = (r.y - u.y) / f;
      h(i, 2) = (r.z - u.z) / f;
      h(i, 3) = -1.0;
    }
    for (int j = 0; j < b; ++j) {
      const geo::Ecef& p = stationPos[static_cast<size_t>(j)];
      const double g = distance(u, p.x, p.y, p.z);
      if (g == 0.0) throw SolveError("a base station at the receiver's position");
      // Station rows have no bias term and keep 0 in the fourth column. Without at least one
      // satellite that column is all zero and the determinant check below ends the solve.
      v(s + j, 0) = y[static_cast<size_t>(s + j)] - g;
      h(s + j, 0) = (p.x - u.x) / g;
      h(s + j, 1) = (p.y - u.y) / g;
      h(s + j, 2) = (p.z - u.z) / g;
    }
    const Matrix ht = h.transpose();
    const Matrix normal = ht * w * h;
    // This test has to precede inverse(), which returns zeros for a singular matrix: the step
    // would then be 0 and pass for convergence.
    if (normal.determinant() == 0.0) throw SolveError("singular geometry");
    const Matrix d = normal.inverse() * ht * w * v;
    u.x -= d(0, 0);
    u.y -= d(1, 0);
    u.z -= d(2, 0);
    // The fourth unknown is in metres; divided by the speed of light it shifts the time used for
    // the next pass's send times.
    timeIntoScenario_ -= d(3, 0) / geo::kSpeedOfLight;
    bias += d(3, 0);
    geo::ecefToGeodetic(u, &lat_, &lon_, &height_);
    // The factor 0.25 under the root makes this half the length of the step, so the 0.1 limit
    // corresponds to a step of 0.2 m, clock term included. Reaching the iteration limit without
    // getting there is not an error: the last estimate stands and 0 is returned.
    size = std::sqrt((d(0, 0) * d(0, 0) + d(1, 0) * d(1, 0) + d(2, 0) * d(2, 0) + d(3, 0) * d(3, 0)) * 0.25);
    if (size < geo::kConvergence) break;
    LOG4CXX_INFO(logger(), "ITERATION = " << iteration << " " << number(lat_) << "\t: " << number(lon_)
                                          << "\t: " << number(height_));
  }
  // computeUncertainty and computeVelocity read these members, so they are filled before the call
  // below. A solve that throws earlier leaves the previous solve's values in place.
  solvedSatellites_ = sats;
  solvedStations_ = stationPos;
  stationRms_.clear();
  for (const BaseStationRecord& st : stations) stationRms_.push_back(st.rmsError);
  computeUncertainty();
  double north, east, up;
  getPositionError(&north, &east, &up);
  LOG4CXX_INFO(logger(),
               "ITERATIONS NEEDED = " << iteration << " " << number(north) << " " << number(east) << " " << number(up));
  LOG4CXX_INFO(logger(), "Update Error = " << number(size));
  LOG4CXX_INFO(logger(), "Absolute Location Error = " << number(std::sqrt(east * east + north * north)) << " : "
                                                      << number(east) << " : " << number(north) << " : " << number(up));
  LOG4CXX_INFO(logger(), "m_ang: " << number(angle_) << "  m_parl: " << number(parallel_)
                                   << "  m_perp: " << number(perpendicular_) << "  m_vert: " << number(vertical_));
  return 0;
}

int PositionSolver::solveStations(std::vector<BaseStationRecord>& stations) {
  const int b = static_cast<int>(stations.size());
  // Three unknowns only: there is no clock term on this path, and the scenario time is not
  // touched.
  if (b < 3) throw SolveError("not enough base stations for a fix: " + std::to_string(b));
  geo::Ecef u = geo::geodeticToEcef(lat_, lon_, height_);
  std::vector<geo::Ecef> pos(static_cast<size_t>(b));
  std::vector<double> y(static_cast<size_t>(b));
  Matrix w(b, b);
  for (int j = 0; j < b; ++j) {
    BaseStationRecord& st = stations[static_cast<size_t>(j)];
    const geo::Ecef p = geo::geodeticToEcef(st.lat, st.lon, st.height);
    st.lat = p.x;
    st.lon = p.y;
    st.height = p.z;
    pos[static_cast<size_t>(j)] = p;
    st.range = st.reportedRange * geo::kBaseRangeUnit / geo::kCdmaChipRate * geo::kSpeedOfLight;
    // Measured from the starting estimate, so it has to be computed before the loop changes u.
    y[static_cast<size_t>(j)] = distance(u, p.x, p.y, p.z) + st.range;
    w(j, j) = st.weight;
  }
  double size = 0.0;
  int iteration = 0;
  while (iteration < geo::kIterationLimit) {
    ++iteration;
    Matrix h(b, 3), v(b, 1);
    for (int j = 0; j < b; ++j) {
      const geo::Ecef& p = pos[static_cast<size_t>(j)];
      const double g = distance(u, p.x, p.y, p.z);
      if (g == 0.0) throw SolveError("a base station at the receiver's position");
      v(j, 0) = y[static_cast<size_t>(j)] - g;
      h(j, 0) = (p.x - u.x) / g;
      h(j, 1) = (p.y - u.y) / g;
      h(j, 2) = (p.z - u.z) / g;
    }
    const Matrix ht = h.transpose();
    const Matrix normal = ht * w * h;
    // As in the hybrid fit, a singular matrix has to be caught before inverse() turns it into a
    // zero step.
    if (normal.determinant() == 0.0) throw SolveError("singular geometry");
    const Matrix d = normal.inverse() * ht * w * v;
    u.x -= d(0, 0);
    u.y -= d(1, 0);
    u.z -= d(2, 0);
    geo::ecefToGeodetic(u, &lat_, &lon_, &height_);
    // Three terms, but the same factor 0.25 as in the hybrid fit, so the limit again means a step
    // shorter than 0.2 m.
    size = std::sqrt((d(0, 0) * d(0, 0) + d(1, 0) * d(1, 0) + d(2, 0) * d(2, 0)) * 0.25);
    if (size < geo::kConvergence) break;
    LOG4CXX_INFO(logger(), "ITERATION = " << iteration << " " << number(lat_) << "\t: " << number(lon_)
                                          << "\t: " << number(height_));
  }
  // Drops the satellites of an earlier hybrid solve; computeVelocity then finds a zero determinant
  // and returns false.
  solvedSatellites_.clear();
  solvedStations_ = pos;
  stationRms_.clear();
  for (const BaseStationRecord& st : stations) stationRms_.push_back(st.rmsError);
  computeUncertainty();
  double north, east, up;
  getPositionError(&north, &east, &up);
  LOG4CXX_INFO(logger(),
               "ITERATIONS NEEDED = " << iteration << " " << number(north) << " " << number(east) << " " << number(up));
  LOG4CXX_INFO(logger(), "Update Error = " << number(size));
  return 0;
}

void PositionSolver::computeUncertainty() {
  const geo::Ecef u = geo::geodeticToEcef(lat_, lon_, height_);
  const double lambda = lon_ * geo::kDegToRad, phi = lat_ * geo::kDegToRad;
  double sh = 0, ss = 0, sc = 0, sz = 0;
  auto add = [&](double sx, double sy, double sz2, double rms) {
    const double t = distance(u, sx, sy, sz2);
    if (t == 0.0) throw SolveError("a measurement source at the receiver's position");
    // The unit vector from the source to the receiver, scaled by the source's rms error.
    double p = rms * (u.x - sx) / t, q = rms * (u.y - sy) / t, r = rms * (u.z - sz2) / t;
    rotate(lambda + geo::kPi / 2, 0, 0, p, q, r);
    rotate(0, phi - geo::kPi / 2, geo::kPi / 2, p, q, r);
    const double h2 = p * p + q * q;
    const double theta = atanRatio(q, p);
    sh += h2;
    // Doubling the angle makes opposite directions add up instead of cancelling, as both describe
    // the same axis.
    ss += h2 * std::sin(2 * theta);
    sc += h2 * std::cos(2 * theta);
    sz += r * r;
  };
  for (const SatelliteRecord& s : solvedSatellites_) add(s.x, s.y, s.z, s.rmsError);
  // stationRms_ was filled in the order of the stations, so one index serves both vectors.
  for (size_t j = 0; j < solvedStations_.size(); ++j)
    add(solvedStations_[j].x, solvedStations_[j].y, solvedStations_[j].z, stationRms_[j]);
  const double theta = atanRatio(ss, sc) / 2;
  // The horizontal sum sh is split by the angle, so the squares of parallel_ and perpendicular_
  // add up to sh.
  parallel_ = std::fabs(std::sqrt(sh) * std::cos(theta));
  perpendicular_ = std::fabs(std::sqrt(sh) * std::sin(theta));
  vertical_ = std::sqrt(sz);
  angle_ = std::fabs(theta * geo::kRadToDeg);
}

void PositionSolver::getLocation(double* lat, double* lon, double* height) const {
  *lat = lat_;
  *lon = lon_;
  *height = height_;
}

void PositionSolver::getPositionError(double* north, double* east, double* up) const {
  // The difference is taken in ECEF and then projected on the east, north and up axes at the
  // reference location, so positive values mean the estimate lies east, north or above it.
  const geo::Ecef ref = geo::geodeticToEcef(refLat_, refLon_, refHeight_);
  const geo::Ecef est = geo::geodeticToEcef(lat_, lon_, height_);
  const double dx = est.x - ref.x, dy = est.y - ref.y, dz = est.z - ref.z;
  const double phi = refLat_ * geo::kDegToRad, lambda = refLon_ * geo::kDegToRad;
  *east = -std::sin(lambda) * dx + std::cos(lambda) * dy;
  *north = -std::sin(phi) * std::cos(lambda) * dx - std::sin(phi) * std::sin(lambda) * dy + std::cos(phi) * dz;
  *up = std::cos(phi) * std::cos(lambda) * dx + std::cos(phi) * std::sin(lambda) * dy + std::sin(phi) * dz;
}

bool PositionSolver::computeVelocity() {
  const geo::Ecef u = geo::geodeticToEcef(lat_, lon_, height_);
  double a[3][3] = {}, rhs[3] = {};
  for (const SatelliteRecord& s : solvedSatellites_) {
    const double d = distance(u, s.x, s.y, s.z);
    if (d == 0.0) return false;
    const double e[3] = {(s.x - u.x) / d, (s.y - u.y) / d, (s.z - u.z) / d};
    // Doppler to range rate in m/s with the sign reversed: +1000 Hz gives about -190.3 m/s, a
    // closing satellite.
    const double rr = geo::kSpeedOfLight * geo::kL1WavelengthFactor * s.doppler;
    // The satellite's own speed along the line of sight less the range rate leaves the receiver's
    // speed along that line. Each satellite adds one such equation to the 3 x 3 normal equations,
    // all with equal weight.
    const double proj = e[0] * s.vx + e[1] * s.vy + e[2] * s.vz - rr;
    for (int i = 0; i < 3; ++i) {
      rhs[i] += e[i] * proj;
      for (int j = 0; j < 3; ++j) a[i][j] += e[i] * e[j];
    }
  }
  const double det = det3(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]);
  // No satellites, or directions that do not span space, can end here; vx_, vy_ and vz_ then keep
  // their earlier values.
  if (det == 0.0) return false;
  // Cramer's rule: the right-hand side replaces the column of the unknown being solved for.
  vx_ = det3(rhs[0], a[0][1], a[0][2], rhs[1], a[1][1], a[1][2], rhs[2], a[2][1], a[2][2]) / det;
  vy_ = det3(a[0][0], rhs[0], a[0][2], a[1][0], rhs[1], a[1][2], a[2][0], rhs[2], a[2][2]) / det;
  vz_ = det3(a[0][0], a[0][1], rhs[0], a[1][0], a[1][1], rhs[1], a[2][0], a[2][1], rhs[2]) / det;
  LOG4CXX_INFO(logger(), "Vx Vy Vz: " << number(vx_) << " : " << number(vy_) << " : " << number(vz_));
  return true;
}

void PositionSolver::getVelocity(double* x, double* y, double* z) const {
  *x = vx_;
  *y = vy_;
  *z = vz_;
}

void PositionSolver::localVelocity(double* heading, double* horizontal, double* vertical) const {
  // The axes are those at the estimate, unlike getPositionError, which uses the reference
  // location. The components are 0 until computeVelocity has succeeded once.
  const double phi = lat_ * geo::kDegToRad, lambda = lon_ * geo::kDegToRad;
  const double east = -std::sin(lambda) * vx_ + std::cos(lambda) * vy_;
  const double north = -std::sin(phi) * (std::cos(lambda) * vx_ + std::sin(lambda) * vy_) + std::cos(phi) * vz_;
  const double up = std::cos(phi) * (std::cos(lambda) * vx_ + std::sin(lambda) * vy_) + std::sin(phi) * vz_;
  *heading = atanRatio(east, north) * geo::kRadToDeg;
  *horizontal = std::sqrt(east * east + north * north);
  *vertical = up;
}

}  // namespace assistgen
