/*
 * Fills the shared set-up list from two row arrays, looks up report titles and computes the
 * horizontal position error. The simulator rows must go in first: addSimulatorRows sets gpsCount
 * to the resulting list size, and addSectorRows uses that count as the offset of its own rows. The
 * distance converts both positions to earth-centred coordinates and resolves their difference
 * along the east and north axes at the true position.
 */
#include "locationresp/locationcommon.h"

#include <cmath>
#include <map>

namespace pdreport {

namespace {

constexpr double kPi = 3.14159265358979;

double degreesToRadians(double x) { return x * kPi / 180; }

struct Ecef {
  double x, y, z;
};

Ecef geodeticToEcef(double phi, double lambda, double h) {
  const double a = 6378137.0;
  const double f = 1 / 298.257223563;
  const double e2 = f * (2 - f);
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + h) * std::cos(phi) * std::cos(lambda), (n + h) * std::cos(phi) * std::sin(lambda),
          (n * (1 - e2) + h) * std::sin(phi)};
}

// A null array or a failed bound query gives no rows; an upper bound of 2 calls apply with 0, 1
// and 2.
template <class Apply>
void eachRow(VariantArray* info, Apply apply) {
  int32_t upper = -1;
  if (info == nullptr || com::FAILED(info->uBound(1, &upper))) return;
  for (int32_t i = 0; i <= upper; ++i) apply(i);
}

double readOrZero(VariantArray* info, int32_t row, int32_t column) {
  try {
    return toReal(element(*info, row, column));
  } catch (const Failure&) {
    return 0;
  }
}

}  // namespace

void addSimulatorRows(std::vector<SetupEntry>& list, int16_t& gpsCount, VariantArray* info) {
  eachRow(info, [&](int32_t i) {
    list.emplace_back();
    SetupEntry& e = list[static_cast<size_t>(i)];
    e.first = readOrZero(info, i, 0);
    e.second = 0;
    // The subtraction stays inside the try so that an unreadable level leaves 0; readOrZero minus
    // 130 would give -130.
    try {
      e.second = toReal(element(*info, i, 1)) - 130;
    } catch (const Failure&) {
    }
  });
  gpsCount = static_cast<int16_t>(list.size() > INT16_MAX ? INT16_MAX : list.size());
}

void addSectorRows(std::vector<SetupEntry>& list, int16_t gpsCount, VariantArray* info) {
  eachRow(info, [&](int32_t i) {
    list.emplace_back();
    // After three simulator rows, sector row 0 lands at index 3, the entry just appended.
    const size_t at = static_cast<size_t>(gpsCount) + static_cast<size_t>(i);
    if (at >= list.size()) return;
    list[at].first = readOrZero(info, i, 0);
    list[at].second = readOrZero(info, i, 1);
  });
}

std::string locationReportTitle(const std::string& testName) {
  static const std::map<std::string, std::string> titles = {
      {"TS2_1_1_1", "Stationary Location Test - GPS Accuracy Test"},
      {"TS2_1_1_2", "Stationary Location Test - GPS Dynamic Range Test"},
      {"TS2_1_1_3", "Stationary Location Test - GPS Sensitivity Test"},
      {"TS2_1_1_4", "Stationary Location Test - GPS Multipath Accuracy Test"},
      {"TS2_1_2_1", "Moving Scenario Test - Moving Scenario GPS Accuracy Test"},
      {"TS3_2_1", "AFLT Accuracy Test"},
      {"TS3_2_2", "AFLT Sensitivity Test"},
      {"TS4_2_1", "One Base Station + Three Satellites hybrid Test"},
      {"TS4_2_2", "Two Base Stations + One Satellite hybrid Test"}};
  const auto it = titles.find(testName);
  return it == titles.end() ? testName : it->second;
}

double horizontalDistance(double lat, double lon, double height, double trueLat, double trueLong, double trueHeight) {
  const double phiT = degreesToRadians(trueLat), lambdaT = degreesToRadians(trueLong);
  const Ecef t = geodeticToEcef(phiT, lambdaT, trueHeight);
  const Ecef m = geodeticToEcef(degreesToRadians(lat), degreesToRadians(lon), height);
  // Turning by the true longitude plus 90 degrees makes the first axis point east and the second
  // towards the earth's axis.
  const double alpha = lambdaT + kPi / 2;
  auto rotate = [&](const Ecef& p) {
    return std::pair{p.x * std::cos(alpha) + p.y * std::sin(alpha), p.y * std::cos(alpha) - p.x * std::sin(alpha)};
  };
  const auto [xm, ym] = rotate(m);
  const auto [xt, yt] = rotate(t);
  const double dx = xm - xt, dy = ym - yt, dz = m.z - t.z;
  const double beta = kPi / 2 - phiT;
  const double east = dx;
  // A pure height difference cancels between these two terms. With the true position at 0, 0 and
  // both heights 0, a reported longitude of 0.001 degrees gives about 111.3 m, all of it in east.
  const double north = dz * std::sin(beta) + dy * std::cos(beta);
  return std::sqrt(east * east + north * north);
}

}  // namespace pdreport
