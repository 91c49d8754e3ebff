// The two location-response reports, created by class identifier and fed as the stack feeds them.
#include <cstdlib>

#include "pdreporttest.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;

// LAT, LONG, HEIGHT, LOC_UNCRTNTY_A, LOC_UNCRTNTY_P, TRUE LAT, TRUE LONG, TRUE HEIGHT[, error]
std::vector<double> response(double lat, double lon, double height = 100, double error = 0) {
  // The true position is 0, 0 at height 100, which is also the default height. A response
  // therefore differs from the truth only by what the caller passes.
  return {lat, lon, height, 3, 4, 0, 0, 100, error};
}

class PdReportLocation : public ReportFolder {
 protected:
  // The defaults give three set-up rows, well within the front page. Other counts are for the test
  // that overfills it.
  Ptr<_LocationRespPerformance> performance(int gpsRows = 2, int sectorRows = 1) {
    Ptr<_LocationRespPerformance> r = create<_LocationRespPerformance>(CLSID_LocationRespPerformance);
    // T1, T2, N, LATLONG1, LATLONG2
    VariantArray init = list({100, 16, 1, 50, 100});
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(r->put_Name(Variant("TS4_2_1")), com::S_OK);
    setupHeader(r);
    std::vector<std::vector<double>> gps, sectors;
    for (int i = 0; i < gpsRows; ++i) gps.push_back({double(i + 1), 10});
    // Sector numbers start at 100 and satellite numbers at 1, so a front-page value shows which
    // list it came from.
    for (int i = 0; i < sectorRows; ++i) sectors.push_back({double(100 + i), -7});
    VariantArray g = rows(gps, 2), s = rows(sectors, 2);
    EXPECT_EQ(r->SetupGPSSimulatorInfo(&g), com::S_OK);
    EXPECT_EQ(r->SetupSectorInfo(&s), com::S_OK);
    return r;
  }
  // Returns the result unchecked so that tests can also expect failures. The default t2 of 10 is
  // inside the limit of 16 set above.
  static HRESULT run(const Ptr<_LocationRespPerformance>& r, const std::vector<double>& values, double t2 = 10) {
    VariantArray a = list(values);
    VARIANT_BOOL ok = 0;
    return r->InsertParametersForCompleteRun(10, t2, 1, 2.5, &a, &ok);
  }
  // atof stops at the first character that is not part of a number, so it also accepts a field
  // that has a mark after the value.
  static double error(const ReportTable* t, int row) { return std::atof(field(t, row, 119).c_str()); }
};

TEST_F(PdReportLocation, TheErrorIsTheHorizontalDistanceToTheTruePosition) {
  Ptr<_LocationRespPerformance> r = performance();
  ASSERT_EQ(run(r, response(0.001, 0)), com::S_OK);   // north of the true position at the equator
  ASSERT_EQ(run(r, response(0, 0.001)), com::S_OK);   // east of it
  // 800 m above the true height; the distance expected for this run is still 0.000, so height
  // plays no part in the error.
  ASSERT_EQ(run(r, response(0, 0, 900)), com::S_OK);  // above it
  const ReportTable* t = reportObject(r)->reportTable();
  // One thousandth of a degree at 100 m above the ellipsoid: (M + h) and (N + h) times the angle.
  EXPECT_NEAR(error(t, 0), 110.576, 0.002);
  // At the equator N is 6378137 m, and (6378137 + 100) times 0.001 degree in radians is 111.321 m.
  // M is smaller there, which is why the same angle to the north gives only 110.576 m.
  EXPECT_NEAR(error(t, 1), 111.321, 0.002);
  EXPECT_EQ(field(t, 2, 119), "0.000");
  // The front page: set-up rows, the simulator rows first with their level less 130.
  EXPECT_EQ(field(t, 0, 186), "1");
  // The simulator level 10 less 130. The sector level below is written as it was given, -7.
  EXPECT_EQ(field(t, 0, 194), "-120.000000");
  // Two simulator rows fill the first two places from field 186, so the sector number lands in the
  // third, 188.
  EXPECT_EQ(field(t, 0, 188), "100");
  EXPECT_EQ(field(t, 0, 196), "-7.000000");
  EXPECT_EQ(field(t, 0, 203), "One Base Station + Three Satellites hybrid Test");
  EXPECT_EQ(field(t, 2, 80), "2.500");
  EXPECT_EQ(field(t, 2, 118), "900");
}

// The skipped run still takes a row: the 45 usable runs are rows 1 to 45, and the verdicts appear
// in row 45, not in row 44.
TEST_F(PdReportLocation, FortyFiveErrorFreeRunsGiveTheVerdicts) {
  Ptr<_LocationRespPerformance> r = performance();
  ASSERT_EQ(run(r, response(0.001, 0, 100, 1)), com::S_OK);  // an error indication: skipped
  for (int i = 0; i < 44; ++i) ASSERT_EQ(run(r, response(0.0001, 0)), com::S_OK);
  const ReportTable* t = reportObject(r)->reportTable();
  EXPECT_EQ(field(t, 0, 119), "0.000 E");
  // Row 44 is the 45th run but only the 44th usable one, so no verdict may be there yet.
  EXPECT_EQ(field(t, 44, 120), "");
  int16_t usable = 0;
  ASSERT_EQ(r->GetNoErrorIndCount(&usable), com::S_OK);
  EXPECT_EQ(usable, 44);
  ASSERT_EQ(run(r, response(0.0001, 0)), com::S_OK);
  for (int f : {120, 121, 122, 123, 128}) EXPECT_EQ(field(t, 45, f), "PASS") << f;
  // A ten-thousandth of a degree north is a tenth of the 110.576 m of the test above. All usable
  // runs have this same error, so both fields show 11.058.
  EXPECT_EQ(field(t, 45, 124), "11.058");
  EXPECT_EQ(field(t, 45, 125), "11.058");
  VARIANT_BOOL verdict = 0;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_TRUE);
  // The local variable hides the helper of the same name, hence the qualified call.
  const std::vector<std::string> lines = pdreporttest::lines(reportObject(r)->traceFile());
  EXPECT_TRUE(hasLine(lines, "<TD>0.000(ERROR)</TD>"));
  EXPECT_TRUE(hasLine(lines, "Performing Sigma-1 Sigma-2 Type test for LATLONG Error:  <BR>"));
  EXPECT_TRUE(hasLine(lines, "Time into Scenario: 2.5 sec<BR>"));
  // A late answer fails T2 into field 149 and the overall verdict into field 127.
  ASSERT_EQ(run(r, response(0.0001, 0), 17), com::S_OK);
  EXPECT_EQ(field(t, 46, 149), "FAIL");
  EXPECT_EQ(field(t, 46, 127), "FAIL");
}

TEST_F(PdReportLocation, WrongCountsAndSetUpListsFailWithTheirTexts) {
  Ptr<_LocationRespPerformance> r = performance();
  // Dropping the error indication leaves eight values, one fewer than this class demands.
  std::vector<double> eight = response(0, 0);
  eight.pop_back();
  EXPECT_EQ(run(r, eight), com::DISP_E_EXCEPTION);
  com::ErrorInfo info = lastError();
  EXPECT_EQ(info.source, "InsertParametersForCompleteRun");
  EXPECT_EQ(info.description, "Please pass 9 values for each mobile");
  // The count is checked before any table exists, so a refused run leaves no trace in the report.
  EXPECT_EQ(reportObject(r)->reportTable(), nullptr);
  // Nine set-up rows do not fit the front page's eight.
  Ptr<_LocationRespPerformance> nine = performance(5, 4);
  EXPECT_EQ(run(nine, response(0, 0)), com::DISP_E_EXCEPTION);
  info = lastError();
  EXPECT_EQ(info.source, "InsertParametersForCompleteRun");
  EXPECT_EQ(info.description, "InsertToDatabase Failed");
  // One value fewer than the five that performance() passes.
  VariantArray four = list({1, 2, 3, 4});
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->Initialize(&four, &ok), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "An error occurred while initializing the values for the measurement");
}

class PdReportLocationProtocol : public ReportFolder {
 protected:
  // The defaults make eleven set-up rows, exactly what the front page of this class holds.
  Ptr<_LocationRespProtocol> protocol(int gpsRows = 8, int sectorRows = 3) {
    Ptr<_LocationRespProtocol> r = create<_LocationRespProtocol>(CLSID_LocationRespProtocol);
    VariantArray init = list({16, 1});  // T2, N
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(r->put_Name(Variant("TS15_1_4_3")), com::S_OK);
    setupHeader(r);
    std::vector<std::vector<double>> gps, sectors;
    for (int i = 0; i < gpsRows; ++i) gps.push_back({double(i + 1), 10});
    for (int i = 0; i < sectorRows; ++i) sectors.push_back({double(100 + i), -7});
    VariantArray g = rows(gps, 2), s = rows(sectors, 2);
    EXPECT_EQ(r->SetupGPSSimulatorInfo(&g), com::S_OK);
    EXPECT_EQ(r->SetupSectorInfo(&s), com::S_OK);
    return r;
  }
  // The response is far from the true position 0, 0 and the runs can still pass, so this class
  // judges the answer but not its accuracy. pop_back removes the error indication, which this
  // class does not take.
  static HRESULT run(const Ptr<_LocationRespProtocol>& r, double t2, int16_t n) {
    std::vector<double> values = response(1, 2);
    values.pop_back();
    VariantArray a = list(values);
    VARIANT_BOOL ok = 0;
    return r->InsertParametersForCompleteRun(5, t2, n, 0, &a, &ok);
  }
};

TEST_F(PdReportLocationProtocol, T2AtItsLimitPassesAndElevenSetUpRowsFit) {
  Ptr<_LocationRespProtocol> r = protocol();
  // Exactly at the limit; the limit itself counts as a pass, and the object named late shows that
  // 17 does not.
  ASSERT_EQ(run(r, 16, 1), com::S_OK);
  ASSERT_EQ(run(r, 30, 0), com::S_OK);  // the first run still decides
  const ReportTable* t = reportObject(r)->reportTable();
  EXPECT_EQ(field(t, 0, 122), "PASS");
  EXPECT_EQ(field(t, 0, 121), "PASS");
  EXPECT_EQ(field(t, 1, 122), "PASS");
  EXPECT_EQ(field(t, 1, 128), "PASS");
  // The second run came in at 30, yet its row repeats the 16 of the first run, the one that
  // decided.
  EXPECT_EQ(field(t, 1, 115), "16");
  EXPECT_EQ(field(t, 0, 203), "Position Determination Test for HYBRID");
  EXPECT_EQ(field(t, 0, 193), "8");
  // The places are not in one block: the eighth simulator number is in field 193, while the sector
  // numbers continue at 204.
  EXPECT_EQ(field(t, 0, 204), "100");
  EXPECT_EQ(field(t, 0, 206), "102");
  EXPECT_EQ(field(t, 0, 209), "-7.000000");
  // A twelfth set-up row has no field.
  Ptr<_LocationRespProtocol> twelve = protocol(8, 4);
  // Eight and four rows. As in the performance class, the set-up calls accept the lists and the
  // first inserted run fails.
  EXPECT_EQ(run(twelve, 16, 1), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "InsertToDatabase Failed");
  Ptr<_LocationRespProtocol> late = protocol();
  ASSERT_EQ(run(late, 17, 1), com::S_OK);
  // A failure goes to a different field from a pass: 124 here, where the run at the limit wrote
  // PASS into 122.
  EXPECT_EQ(field(reportObject(late)->reportTable(), 0, 124), "FAIL");
  EXPECT_EQ(field(reportObject(late)->reportTable(), 0, 127), "FAIL");
}

}  // namespace
