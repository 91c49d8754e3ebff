// The two GPS pseudorange reports, created by class identifier and fed as the stack feeds them.
#include "pdreporttest.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;

// CODE1A CODE2A CODE1R CODE2R DPR1 DPR2 CNO1 CNO2 runs DeltaT R1 R2 N T1 T2
const std::vector<double> kLimits = {1, 2, 1, 2, 5, 10, 2, 4, 45, 0, 0, 10, 4, 100, 16};

// svid, prn, mob CP, mob Dop, mob CNo, sat CP, sat Dop, sat CNo, RMS, forced, error indication
using Row = std::vector<double>;
// The defaults give a code phase error of 0.01 chip and no Doppler or C/No error, so a test
// changes just the entries it is about. By index, 3 is the mobile's Doppler, 4 its C/No, 8 the RMS
// error, 9 the forced kind and 10 the error indication.
Row satellite(int prn, double mobCp = 100.01, double satCp = 100) {
  return {double(prn), double(prn), mobCp, 10, 40, satCp, 10, 40, 1, 0, 0};
}

// performance() prepares a report up to the point where the first run can write the front page;
// run(), table() and trace() then feed it and read back the recordset and the trace file.
class PdReportPseudorange : public ReportFolder {
 protected:
  // The limits come by value because they are fixed at Initialize: a test that needs another
  // DeltaT has to pass a changed copy and create a new report.
  Ptr<_PseudorangePerformance> performance(std::vector<double> limits = kLimits, const std::string& phone = "Phone") {
    Ptr<_PseudorangePerformance> r = create<_PseudorangePerformance>(CLSID_PseudorangePerformance);
    VariantArray init = list(limits);
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(ok, com::VARIANT_TRUE);
    EXPECT_EQ(r->put_Name(Variant("TS2_1_1_1")), com::S_OK);
    EXPECT_EQ(r->put_Description(Variant("Given by the client")), com::S_OK);
    setupHeader(r, phone);
    // A satellite number and its level relative to -130 for each simulator channel; the 0 and -5
    // come out on the front page as -130 and -135.
    VariantArray gps = rows({{3, 0}, {7, -5}}, 2);
    EXPECT_EQ(r->SetupGPSSimulatorInfo(&gps), com::S_OK);
    return r;
  }
  // N is fixed at 9, above its limit of 4, and t2 defaults to 10, below its limit of 16, so
  // neither fails a run unless the test asks for it.
  static HRESULT run(const Ptr<_PseudorangePerformance>& r, const std::vector<Row>& sats, int16_t msto = 0,
                     double t2 = 10, double time = 12.5) {
    VariantArray a = rows(sats, 11);
    VARIANT_BOOL ok = 0;
    const HRESULT hr = r->InsertParametersForCompleteRun(msto, 10, t2, 9, time, &a, &ok);
    // The out value is checked after a success only; tests of failing runs look at the HRESULT.
    if (hr == com::S_OK) {
      EXPECT_EQ(ok, com::VARIANT_TRUE);
    }
    return hr;
  }
  static const ReportTable* table(const Ptr<_PseudorangePerformance>& r) { return reportObject(r)->reportTable(); }
  static std::vector<std::string> trace(const Ptr<_PseudorangePerformance>& r) {
    return lines(reportObject(r)->traceFile());
  }
};

TEST_F(PdReportPseudorange, FirstRunWritesTheFrontPageFromTheSetUp) {
  Ptr<_PseudorangePerformance> r = performance();
  ASSERT_EQ(r->CreateRecordsetIfNecessary(), com::S_OK);
  // The second call must succeed as well and change nothing; neither call adds a row.
  ASSERT_EQ(r->CreateRecordsetIfNecessary(), com::S_OK);
  EXPECT_EQ(table(r)->rows(), 0);
  // The calculated latitude, longitude and altitude come first, then the true ones.
  ASSERT_EQ(r->SetMSLocation(51.5, -0.25, 80, 51.12345, -0.5, 100), com::S_OK);
  ASSERT_EQ(run(r, {satellite(3), satellite(7)}), com::S_OK);
  const ReportTable* t = table(r);
  ASSERT_EQ(t->rows(), 1);
  // The location goes into the trace only.
  const std::vector<std::string> located = trace(r);
  const auto trueLat = std::find(located.begin(), located.end(), "<TD>True Lat</TD>");
  ASSERT_NE(trueLat, located.end());
  // The cell after the label holds its value. 51.12345 is cut to three decimals, while -0.25 below
  // is not padded to three.
  EXPECT_EQ(*(trueLat + 1), "<TD>51.123</TD>");
  EXPECT_TRUE(hasLine(located, "<TD>-0.25</TD>"));
  EXPECT_TRUE(hasLine(located, "<TD>100.0</TD>"));
  EXPECT_EQ(field(t, 0, 186), "3");
  EXPECT_EQ(field(t, 0, 187), "7");
  // The levels from the set-up on the -130 base: -130 + 0 and -130 - 5.
  EXPECT_EQ(field(t, 0, 194), "-130.000000");
  EXPECT_EQ(field(t, 0, 195), "-135.000000");
  // The title comes from the test name, not from the description the client gave.
  EXPECT_EQ(field(t, 0, 203), "Stationary Location Test - GPS Accuracy Test");
  EXPECT_EQ(field(t, 0, 210), "0.000");
  EXPECT_EQ(field(t, 0, 135), "Phone");
  EXPECT_EQ(field(t, 0, 147), "12.500");
  EXPECT_TRUE(hasLine(trace(r), "MS Calculated Location and True Location at Time into Scenario: 12.5 sec<BR>"));
  ASSERT_EQ(run(r, {satellite(3)}), com::S_OK);
  EXPECT_EQ(t->rows(), 2);
  // The front page fields are written into the first row only; later rows leave them empty.
  EXPECT_EQ(field(t, 1, 203), "");
  // The count runs on over the runs: two usable satellites, then one more.
  EXPECT_EQ(field(t, 1, 239), "3");

  // Fourteen values are refused with the class's own text.
  VariantArray fourteen = list(std::vector<double>(14, 1));
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->Initialize(&fourteen, &ok), com::DISP_E_EXCEPTION);
  const com::ErrorInfo info = lastError();
  EXPECT_EQ(info.source, "Initialize");
  EXPECT_EQ(info.description, "Unable to initialize the values for the measurement in Report.");
}

// A code period has 1023 chips, so a difference is brought into -511 to 511 by adding or taking
// away 1023: 700 - 100 = 600 becomes -423, and 100 - 612 = -512 becomes 511. The table field holds
// the magnitude.
TEST_F(PdReportPseudorange, CodePhaseErrorsFoldIntoOneCodePeriodAndCountDeltaTAndMsto) {
  struct Case {
    double mobCp, satCp, deltaT;
    int16_t msto;
    const char* absError;
  };
  const Case cases[] = {{100.5, 100, 0, 0, "0.500"},
                        {700, 100, 0, 0, "423.000"},  // 600 folds to -423
                        {100, 612, 0, 0, "511.000"},
                        {611, 100, 0, 0, "511.000"},    // -512 folds, 511 stays
                        {100.5, 100, 1, 16, "0.310"}};  // 0.5 - (1 us - 16/19660800 s) x 1023000 chips/s
  for (const Case& c : cases) {
    std::vector<double> limits = kLimits;
    // Index 9 is DeltaT, in microseconds. In the last case 16/19660800 s is about 0.814 us, which
    // leaves 0.186 us or 0.190 chip, and 0.5 - 0.190 gives 0.310.
    limits[9] = c.deltaT;
    Ptr<_PseudorangePerformance> r = performance(limits);
    ASSERT_EQ(run(r, {satellite(1, c.mobCp, c.satCp)}, c.msto), com::S_OK);
    EXPECT_EQ(field(table(r), 0, 9), c.absError) << c.mobCp << " " << c.satCp;
  }
}

TEST_F(PdReportPseudorange, RunMeansRmsAndErrorIndicationsReachTraceAndTable) {
  Ptr<_PseudorangePerformance> r = performance();
  // Each satellite differs from its defaults where its error should show. The run means are taken
  // over a and b alone: (0.5 - 423) / 2 = -211.25 for the code phase and (6 - 2) / 2 = 2 for the
  // Doppler.
  Row a = satellite(1, 100.5, 100);  // e = 0.5
  a[3] = 16, a[4] = 38;              // Doppler difference 6, C/No error 2
  Row b = satellite(2, 700, 100);    // e = -423
  b[3] = 8;                          // Doppler difference -2
  Row c = satellite(3);
  c[10] = 1;  // error indication: no errors
  c[8] = -1;  // a negative RMS error is forced to 120
  ASSERT_EQ(run(r, {a, b, c}), com::S_OK);
  const ReportTable* t = table(r);
  // Relative errors around the run mean -211.25; Doppler errors around the mean 2.
  EXPECT_EQ(field(t, 0, 10), "211.750");
  EXPECT_EQ(field(t, 0, 22), "211.750");
  EXPECT_EQ(field(t, 0, 11), "4.0");
  EXPECT_EQ(field(t, 0, 23), "4.0");
  EXPECT_EQ(field(t, 0, 12), "2.0");
  // Field 33 is the absolute error of c, 9 + 2 x 12. The E marks it as an error indication rather
  // than a measured zero.
  EXPECT_EQ(field(t, 0, 33), "0.000 E");
  // RMS errors have a run of fields of their own, one per satellite; this is the third.
  EXPECT_EQ(field(t, 0, 99), "120.00");
  EXPECT_EQ(field(t, 0, 116), "2.000");
  EXPECT_EQ(field(t, 0, 117), "-211.250");
  // R: deviations of +-211.75 over RMS 1 give 211.75, outside 0..10.
  EXPECT_EQ(field(t, 0, 119), "211.750 (Cumulative status is FAIL)");
  // c does not count as usable; GetNoErrorIndCount below has to agree with this field.
  EXPECT_EQ(field(t, 0, 239), "2");
  const std::vector<std::string> lines = trace(r);
  EXPECT_TRUE(hasLine(lines, "Sat 2: FORCING RMS VALUE TO 120 TO SHOW ERROR<BR>"));
  EXPECT_TRUE(hasLine(lines, "<td>0.000(ERROR)</td>"));
  // This heading counts satellites from 1 while the forcing message above counts from 0; both mean
  // c.
  EXPECT_TRUE(hasLine(lines, "<td><b>Satellite 3</b></td>"));
  EXPECT_TRUE(hasLine(lines, "<TD>R: </TD>"));
  int16_t usable = 0;
  ASSERT_EQ(r->GetNoErrorIndCount(&usable), com::S_OK);
  EXPECT_EQ(usable, 2);
}

TEST_F(PdReportPseudorange, FortyFiveUsableSatellitesGiveTheVerdicts) {
  Ptr<_PseudorangePerformance> r = performance();
  std::vector<Row> nine;
  // The errors run from 0 to 0.08 chip, far below CODE1A = 1. Nine satellites a run reach 45 with
  // the fifth run.
  for (int i = 0; i < 9; ++i) nine.push_back(satellite(i + 1, 100 + 0.01 * i));
  ASSERT_EQ(r->SetDeviantSatelliteCount(2, 1, 0), com::S_OK);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(run(r, nine), com::S_OK);
  const ReportTable* t = table(r);
  // 36 usable satellites: no verdict yet.
  EXPECT_EQ(field(t, 3, 239), "36");
  EXPECT_EQ(field(t, 3, 128), "");
  EXPECT_EQ(field(t, 3, 2), "");
  // Preset to true: as long as there are too few satellites, the call has to write false rather
  // than leave the value alone.
  VARIANT_BOOL verdict = com::VARIANT_TRUE;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_FALSE);
  ASSERT_EQ(run(r, nine), com::S_OK);
  for (int f : {120, 121, 122, 123, 124, 125, 126, 127, 128}) EXPECT_EQ(field(t, 4, f), "PASS") << f;
  EXPECT_EQ(field(t, 4, 174), "2");
  EXPECT_EQ(field(t, 4, 175), "1");
  EXPECT_EQ(field(t, 4, 176), "0");
  EXPECT_EQ(field(t, 4, 182), "0.080000");  // the largest absolute code phase error
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_TRUE);
  // trace() returns a copy of the lines, so it is taken after CheckPassOrFail to include the line
  // that call adds.
  const std::vector<std::string> lines = trace(r);
  EXPECT_TRUE(hasLine(lines, "Sigma-1 Sigma-2 Test on 45 values:<BR>"));
  EXPECT_EQ(lines.back(), "Checking for pass or failure: PASS<BR>");
  // A late response fails T2 (above the limit), which fails the overall verdict into field 2.
  ASSERT_EQ(run(r, nine, 0, 17), com::S_OK);
  EXPECT_EQ(field(t, 5, 112), "FAIL");
  EXPECT_EQ(field(t, 5, 2), "FAIL");
  EXPECT_EQ(field(t, 5, 128), "");
}

TEST_F(PdReportPseudorange, FailedRunsKeepWhatWasDoneAndCountNothing) {
  Ptr<_PseudorangePerformance> r = performance();
  // The set-up has already traced lines, so the refusal is measured against this count and not
  // against an empty file.
  const size_t before = trace(r).size();
  // Ten columns: refused before anything is traced.
  VariantArray ten = rows({satellite(1)}, 10);
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->InsertParametersForCompleteRun(0, 1, 1, 1, 0, &ten, &ok), com::DISP_E_EXCEPTION);
  EXPECT_EQ(trace(r).size(), before);
  // Eleven satellites: ten are stored, then the run fails.
  std::vector<Row> eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back(satellite(i));
  EXPECT_EQ(run(r, eleven), com::DISP_E_EXCEPTION);
  com::ErrorInfo info = lastError();
  EXPECT_EQ(info.source, "InsertParametersForCompleteRun");
  EXPECT_EQ(info.description, "Unable to insert the values of parameters in Report.");
  EXPECT_EQ(field(table(r), 0, 162), "10");
  // A zero RMS error of a usable satellite cannot normalise R: the run fails instead of storing
  // an infinite R.
  Row zero = satellite(1);
  zero[8] = 0;
  EXPECT_EQ(run(r, {zero}), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Unable to insert the values of parameters in Report.");
  VARIANT_BOOL ready = 0;
  ASSERT_EQ(r->CheckStatus(&ready), com::S_OK);
  const std::vector<std::string> lines = trace(r);
  // No run counted; the 12 satellites appended by the failed runs count as usable.
  EXPECT_EQ(lines[lines.size() - 7], "<TD>0</TD>");
  EXPECT_EQ(lines.back(), "CheckStatus: Satellites So Far (with no RMS Error) = 12<BR>");
}

TEST_F(PdReportPseudorange, MessageSequenceIsTracedWithThePilotPhaseRequests) {
  Ptr<_PseudorangePerformance> r = performance();
  // The sequence starts with a separator, as it would when every message is appended with one in
  // front. The trace drops it and adds a PilotPhase request after each of the two BS requests.
  std::string sequence =
      ", BS : Request MS Information, MS : Provide MS Information, BS : Request Pseudorange Measurement, MS : "
      "Provide Pseudorange Measurement";
  ASSERT_EQ(r->AddMessageSequenceInfo(&sequence), com::S_OK);
  std::string empty;
  ASSERT_EQ(r->AddMessageSequenceInfo(&empty), com::S_OK);
  const std::vector<std::string> lines = trace(r);
  EXPECT_TRUE(hasLine(lines,
                      "<TD>BS : Request MS Information, BS : Request PilotPhase Measurement, MS : Provide MS "
                      "Information, BS : Request Pseudorange Measurement, BS : Request PilotPhase Measurement, MS : "
                      "Provide Pseudorange Measurement</TD>"));
  // An empty sequence succeeds and gives an empty cell.
  EXPECT_TRUE(hasLine(lines, "<TD></TD>"));
  // The string is handed over by pointer, yet the separator is taken off a copy: the caller's text
  // must stay as it was.
  EXPECT_EQ(sequence.substr(0, 2), ", ");
}

// The limits are T2 at most 16 and N at least 4, and a row has nine columns, without the forced
// and error indication ones.
class PdReportPseudorangeProtocol : public ReportFolder {
 protected:
  Ptr<_PseudorangeProtocol> protocol() {
    Ptr<_PseudorangeProtocol> r = create<_PseudorangeProtocol>(CLSID_PseudorangeProtocol);
    VariantArray init = list({16, 4});
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(r->put_Name(Variant("TS2_2_1")), com::S_OK);
    setupHeader(r);
    VariantArray gps = rows({{3, 0}}, 2);
    EXPECT_EQ(r->SetupGPSSimulatorInfo(&gps), com::S_OK);
    return r;
  }
  static HRESULT run(const Ptr<_PseudorangeProtocol>& r, double t2, int16_t n, std::vector<Row> sats = {}) {
    // An empty list stands for one ordinary satellite, so this helper cannot feed a run without
    // rows; the test of that case builds its array itself.
    if (sats.empty()) sats = {{3, 3, 100, 10, 40, 100, 10, 40, 1}};
    VariantArray a = rows(sats, 9);
    VARIANT_BOOL ok = 0;
    return r->InsertParametersForCompleteRun(0, 10, t2, n, 1.5, &a, &ok);
  }
};

TEST_F(PdReportPseudorangeProtocol, TheFirstRunDecidesTheVerdictOfEveryRow) {
  Ptr<_PseudorangeProtocol> r = protocol();
  ASSERT_EQ(run(r, 17, 4), com::S_OK);  // T2 above its limit
  ASSERT_EQ(run(r, 16, 4), com::S_OK);  // at the limit: would pass alone
  const ReportTable* t = reportObject(r)->reportTable();
  EXPECT_EQ(field(t, 0, 203), "GPS Position Location Session on the Paging Channel Test");
  // The second run's T2 of 16 is within the limit, but the row carries the verdict of the first
  // run. Its measured values are its own, as the 16 in field 117 shows.
  EXPECT_EQ(field(t, 1, 112), "FAIL");
  EXPECT_EQ(field(t, 1, 121), "PASS");
  EXPECT_EQ(field(t, 1, 2), "FAIL");
  EXPECT_EQ(field(t, 1, 128), "");
  EXPECT_EQ(field(t, 1, 117), "16");
  EXPECT_EQ(field(t, 1, 118), "1.500");
  VARIANT_BOOL verdict = com::VARIANT_TRUE;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_FALSE);

  // The first report can no longer pass, since its first run failed, so the passing case needs a
  // report of its own.
  Ptr<_PseudorangeProtocol> good = protocol();
  std::vector<Row> three(3, Row{5, 5, 100, 10, 40, 100, 10, 40, 1});
  // The third satellite gets a negative RMS error. It is forced to 120 and traced, but the verdict
  // still passes because T2 and N alone decide it.
  three[2][8] = -1;
  ASSERT_EQ(run(good, 16, 4, three), com::S_OK);
  const ReportTable* g = reportObject(good)->reportTable();
  EXPECT_EQ(field(g, 0, 122), "PASS");
  EXPECT_EQ(field(g, 0, 128), "PASS");
  EXPECT_EQ(field(g, 0, 99), "120.00");
  const std::vector<std::string> lines = pdreporttest::lines(reportObject(good)->traceFile());
  EXPECT_TRUE(hasLine(lines, "Sat 2: FORCING RMS VALUE TO 120 TO SHOW ERROR<BR>"));
  EXPECT_TRUE(hasLine(lines, "Checking state of \"other\" values:<BR>"));
  ASSERT_EQ(good->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_TRUE);
}

TEST_F(PdReportPseudorangeProtocol, ARunWithoutRowsFailsAndAppendsNothing) {
  Ptr<_PseudorangeProtocol> r = protocol();
  // No rows but the expected nine columns, so the run gets past the column check and starts its
  // trace table before it fails.
  VariantArray none({{0, 0}, {9, 0}});
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->InsertParametersForCompleteRun(0, 1, 1, 1, 0, &none, &ok), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Unable to insert the values of parameters in Report.");
  EXPECT_EQ(lines(reportObject(r)->traceFile()).back(), "<tr><td>MSTO</td>");
  // Checking before any stored run fails: there is no first run to judge.
  EXPECT_EQ(r->CheckOtherValues(), com::DISP_E_EXCEPTION);
  ASSERT_EQ(run(r, 10, 4), com::S_OK);
  // The stored run lands in row 0, so the failed one had appended no row.
  EXPECT_EQ(field(reportObject(r)->reportTable(), 0, 1), "3");
}

}  // namespace
