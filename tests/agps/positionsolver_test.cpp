#include "positionsolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "generators.h"
#include "locationresp.h"
#include "scenariofixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using namespace assistgen;
using agpsfixture::ScenarioFixture;
using agpsfixture::ScenarioOptions;
using testsupport::TempDir;

com::CLSID pdrecordsLikeClsid() { return com::makeGuid("9463C0D4-9005-4042-AFF7-B67588F3BBA1"); }

// GPS time of a second of the scenario week (week 2000).
double gpsTime(double secondsOfWeek) { return 2000.0 * 604800.0 + secondsOfWeek; }

class SolverTest : public ::testing::Test {
 protected:
  explicit SolverTest(ScenarioOptions options = {}) : fixture(std::move(options)) {}
  void SetUp() override {
    fixture.write(dir.path() / "s");
    folder = agpsfixture::folderText(dir.path() / "s");
  }
  // The fixture's exact code phases at t (seconds of the week) as satellite records.
  std::vector<SatelliteRecord> exactRecords(double t) const {
    std::vector<SatelliteRecord> records;
    for (int c = 0; c < fixture.numSatellites(); ++c) {
      SatelliteRecord r;
      r.codePhase = fixture.codePhase(c, t);
      r.satelliteId = fixture.options().prns[static_cast<size_t>(c)];
      r.cno = 1.0;
      r.rmsError = 10.0;
      r.doppler = fixture.doppler(c, t);
      records.push_back(r);
    }
    return records;
  }
  struct Fix {
    double lat, lon, height, north, east, up;
  };
  Fix solve(std::vector<SatelliteRecord> records, double t, int* result = nullptr) {
    PositionSolver solver(folder, static_cast<int>(records.size()), 0);
    // Starting about 20 km off.
    solver.setInitialLocation(37.15, -122.1, 0.0);
    solver.setReferenceLocation(37.0, -122.0, 100.0);
    std::vector<BaseStationRecord> none;
    const int r = solver.solve(gpsTime(t), records, none);
    if (result) *result = r;
    Fix f{};
    solver.getLocation(&f.lat, &f.lon, &f.height);
    solver.getPositionError(&f.north, &f.east, &f.up);
    return f;
  }

  TempDir dir;
  ScenarioFixture fixture;
  std::string folder;
};

TEST_F(SolverTest, ExactCodePhasesGiveTheGeneratingPosition) {
  const double t = 320320.0 + 123.4;
  int result = -9;
  const Fix f = solve(exactRecords(t), t, &result);
  ASSERT_EQ(result, 0);
  const agpsfixture::Vec3 enu =
      agpsfixture::enuDifference(fixture.receiver(), agpsfixture::geodeticToEcef(f.lat, f.lon, f.height), 37.0, -122.0);
  EXPECT_LT(std::sqrt(enu.x * enu.x + enu.y * enu.y + enu.z * enu.z), 1.0);
  EXPECT_NEAR(f.north, 0.0, 1.0);
  EXPECT_NEAR(f.east, 0.0, 1.0);
  EXPECT_NEAR(f.up, 0.0, 1.0);
}

TEST_F(SolverTest, RecordsArePairedWithTheChannelOfTheirPrn) {
  const double t = 320320.0 + 50.0;
  const Fix inOrder = solve(exactRecords(t), t);
  // Reversed, and with a PRN the scenario lacks in front: the same fix.
  std::vector<SatelliteRecord> records = exactRecords(t);
  std::reverse(records.begin(), records.end());
  SatelliteRecord stranger = records.front();
  stranger.satelliteId = 2;
  stranger.codePhase = 500.0;
  records.insert(records.begin(), stranger);
  int result = -9;
  const Fix shuffled = solve(records, t, &result);
  ASSERT_EQ(result, 0);
  EXPECT_NEAR(shuffled.lat, inOrder.lat, 1e-9);
  EXPECT_NEAR(shuffled.lon, inOrder.lon, 1e-9);
  EXPECT_NEAR(shuffled.height, inOrder.height, 1e-3);
  EXPECT_NEAR(shuffled.north, 0.0, 1.0);
}

TEST_F(SolverTest, TooFewSatellitesAndAMissingScenarioFail) {
  const double t = 320320.0 + 10.0;
  std::vector<SatelliteRecord> three = exactRecords(t);
  three.resize(3);
  int result = 0;
  solve(three, t, &result);
  EXPECT_EQ(result, -1);
  // Four records of one satellite: a singular geometry fails instead of standing still.
  std::vector<SatelliteRecord> same(4, exactRecords(t)[0]);
  solve(same, t, &result);
  EXPECT_EQ(result, -1);

  PositionSolver missing(agpsfixture::folderText(dir.path() / "none"), 4, 0);
  std::vector<SatelliteRecord> records = exactRecords(t);
  std::vector<BaseStationRecord> none;
  EXPECT_EQ(missing.solve(gpsTime(t), records, none), -2);
}

TEST_F(SolverTest, CorrectionsShiftTheFixAndAMissingFileCountsAsZero) {
  const double t = 320320.0 + 70.0;
  const Fix plain = solve(exactRecords(t), t);
  // 30 m on one satellite's range (c1) moves the fix.
  {
    ScenarioOptions options;
    options.corrections[2] = {30.0, 0.0, 0.0, 0.0};
    ScenarioFixture(options).write(dir.path() / "s");
    const Fix corrected = solve(exactRecords(t), t);
    EXPECT_GT(std::hypot(corrected.north - plain.north, corrected.east - plain.east, corrected.up - plain.up), 5.0);
  }
  // No corrections file: zero corrections, said once in the log.
  ScenarioFixture().write(dir.path() / "s");
  std::filesystem::remove(dir.path() / "s/Corrections.txt");
  testsupport::LogCapture log;
  const Fix without = solve(exactRecords(t), t);
  EXPECT_NEAR(without.lat, plain.lat, 1e-12);
  EXPECT_NEAR(without.lon, plain.lon, 1e-12);
  EXPECT_EQ(log.recordsOf("assistgen", "WARN").size(), 1u);
  // The progress lines go to the log, not to the console.
  EXPECT_FALSE(log.recordsOf("assistgen", "INFO").empty());
}

TEST_F(SolverTest, BaseStationsAloneUseTheThreeQuantitySolve) {
  // Three stations around the receiver, each reporting the range excess 0: the fix stays where the
  // iteration starts (on the ellipsoid below the base station).
  PositionSolver solver("unused", 0, 3);
  solver.setInitialLocation(37.0, -122.0, 0.0);
  solver.setReferenceLocation(37.0, -122.0, 0.0);
  std::vector<BaseStationRecord> stations(3);
  stations[0].lat = 37.1, stations[0].lon = -122.0;
  stations[1].lat = 36.9, stations[1].lon = -122.1;
  stations[2].lat = 36.95, stations[2].lon = -121.85;
  for (auto& s : stations) s.rmsError = 50.0;
  std::vector<SatelliteRecord> none;
  ASSERT_EQ(solver.solve(gpsTime(320400.0), none, stations), 0);
  double lat, lon, height;
  solver.getLocation(&lat, &lon, &height);
  EXPECT_NEAR(lat, 37.0, 1e-6);
  EXPECT_NEAR(lon, -122.0, 1e-6);
  // The stations were turned into ECEF in place.
  EXPECT_GT(std::fabs(stations[0].lat), 1e6);
  EXPECT_GT(solver.uncertaintyParallel(), 0.0);
  EXPECT_EQ(solver.timeIntoScenario(), 0.0);
}

TEST(SolverMath, MatrixOperations) {
  Matrix m(3, 3);
  const double values[3][3] = {{0, 2, 1}, {2, 5, 3}, {1, 3, 4}};  // a zero first pivot: one exchange
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m(r, c) = values[r][c];
  EXPECT_DOUBLE_EQ(m.determinant(), -9.0);
  const Matrix product = m * m.inverse();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-12) << r << c;
  Matrix singular(2, 2);
  singular(0, 0) = 1, singular(0, 1) = 2, singular(1, 0) = 2, singular(1, 1) = 4;
  EXPECT_EQ(singular.determinant(), 0.0);
  const Matrix zero = singular.inverse();
  EXPECT_EQ(zero(0, 0), 0.0);
  // Shapes that do not match give a zero matrix of the result's shape.
  const Matrix mismatch = Matrix(2, 3) * Matrix(2, 2);
  EXPECT_EQ(mismatch.rows(), 2);
  EXPECT_EQ(mismatch.cols(), 2);
  EXPECT_EQ(m.transpose()(0, 1), 2.0);
}

TEST(SolverMath, CoordinatesPseudorangesAndOrbitTimes) {
  double lat, lon, height;
  geo::ecefToGeodetic({0.0, 0.0, 6356752.31 + 10.0}, &lat, &lon, &height);
  EXPECT_NEAR(lat, 90.0, 1e-9);
  EXPECT_EQ(lon, 90.0);
  EXPECT_NEAR(height, 10.0, 1e-6);
  const geo::Ecef p = geo::geodeticToEcef(37.0, -122.0, 100.0);
  geo::ecefToGeodetic(p, &lat, &lon, &height);
  // Bowring's closed form with these constants is good to millimetres.
  EXPECT_NEAR(lat, 37.0, 1e-7);
  EXPECT_NEAR(lon, -122.0, 1e-9);
  EXPECT_NEAR(height, 100.0, 0.01);

  // The code phase brought into [0, 1023] and the candidate nearest to the predicted range.
  const double ms = geo::kLightMetresPerMs;
  struct Case {
    double chips, predicted, expectedMs;
  };
  const Case cases[] = {
      {511.5, 70.3 * ms, 70.5},  {511.5, 70.9 * ms, 70.5},
      {1023.0, 70.2 * ms, 70.0}, {-0.5, 70.9 * ms, 70.0 + 1022.5 / 1023},
      {0.0, 70.5 * ms, 71.0},  // half-way between 70 and 71: the upper candidate
  };
  for (const Case& c : cases)
    EXPECT_NEAR(resolvePseudorange(c.chips, c.predicted) / ms, c.expectedMs, 1e-9) << c.chips << " " << c.predicted;

  // tk of exactly half a week is taken as the week before; -302400 is kept.
  BroadcastEphemeris eph{};
  eph.sqrtA = 5153.7;
  eph.toe = 302400.0;
  SatelliteRecord a, b, c;
  satelliteState(eph, 604800.0, a);  // tk = 302400 -> -302400
  satelliteState(eph, 0.0, b);       // tk = -302400
  satelliteState(eph, 302400.0 + 1.0, c);
  EXPECT_DOUBLE_EQ(a.x, b.x);
  EXPECT_NE(a.x, c.x);
}

TEST(AssistgenModule, ClassObjectsAndUnloading) {
  ASSERT_EQ(DllCanUnloadNow(), com::S_OK);
  com::Ptr<com::IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(findGenerator("RefLocation")->clsid, com::IID_IClassFactory, factory.putVoid()),
            com::S_OK);
  {
    com::Ptr<IRefLocation> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IRefLocation::iid, object.putVoid()), com::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
  factory->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
  void* none = nullptr;
  EXPECT_EQ(DllGetClassObject(pdrecordsLikeClsid(), com::IID_IClassFactory, &none), com::CLASS_E_CLASSNOTAVAILABLE);
}

TEST(LocationEncoding, UncertaintyCodesAndFieldsThatDoNotFit) {
  struct Case {
    double metres;
    int code;
  };
  const Case cases[] = {{0.5, 0}, {0.7, 1}, {1.0, 2}, {1.5, 3}, {2.0, 4}, {3.0, 5}, {12288.0, 29}, {20000.0, 31}};
  for (const Case& c : cases) EXPECT_EQ(uncertaintyCode(c.metres), c.code) << c.metres;

  LocationFix fix;
  fix.time = 1234567.0;
  fix.lat = 37.0;
  fix.lon = -122.0;
  fix.parallel = fix.perpendicular = 1.0;
  const std::string bits = encodeLocationResponse(fix);
  EXPECT_EQ(bits.size(), 88u);                      // 14 + 25 + 26 + 4 + 5 + 5 + 1 + 1 + 1 + 1 = 83, padded
  EXPECT_EQ(bits.substr(0, 14), "01011010000111");  // 1234567 mod 16384 = 11527
  fix.lat = 90.0;
  EXPECT_THROW(encodeLocationResponse(fix), agps::BitConversionError);
  fix.lat = 0.0;
  fix.lon = -180.0;
  EXPECT_THROW(encodeLocationResponse(fix), agps::BitConversionError);
}

}  // namespace
