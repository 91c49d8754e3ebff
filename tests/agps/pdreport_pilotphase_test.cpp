// The two AFLT pilot-phase reports, created by class identifier and fed as the stack feeds them.
#include "pdreporttest.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;

// PNPHASE1 PNPHASE2 REFPS1 REFPS2 RXPWR1 RXPWR2 PS1 PS2 runs DeltaT R1 R2 N T1 T2
const std::vector<double> kPilotLimits = {0.5, 2, 1, 2, 1, 2, 1, 3, 23, 0, 0, 1, 1, 100, 16};

// number, BS PN phase (1/16 chip), BS Ec/Ior, MOB PN phase, MOB strength, RMS, forced, error indication
using PilotRow = std::vector<double>;
// Phases are in 1/16 chip, so 4096 stands for 256 chips. The strengths stay at -7 and -7.5 and the
// error indication at 0; a test that needs an error indication passes a negative rms instead.
PilotRow pilot(double number, double bsPhase, double mobPhase, double rms = 1, double forced = 0) {
  return {number, bsPhase, -7, mobPhase, -7.5, rms, forced, 0};
}

// performance() brings a report to the state in which a run can be inserted, run() feeds one run,
// and table() and trace() look behind the COM interface at what the run left in the recordset and
// in the trace file.
class PdReportPilotPhase : public ReportFolder {
 protected:
  // With withMps false the MPS set-up is left out, which is enough to make the next run fail
  // because the front page cannot be written yet.
  Ptr<_PilotPhasePerformance> performance(bool withMps = true) {
    Ptr<_PilotPhasePerformance> r = create<_PilotPhasePerformance>(CLSID_PilotPhasePerformance);
    VariantArray init = list(kPilotLimits);
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(r->put_Name(Variant("TS3_2_1")), com::S_OK);
    // The six bse values stay default-constructed; the set-up has to accept them like that.
    Variant bse[6], ms[9] = {"Phone", "M", "S", "ESN", "1", "2", "3", "4", "5"}, mps[3] = {"MPS", "1", "x"};
    EXPECT_EQ(r->SetupBSEInfo(&bse[0], &bse[1], &bse[2], &bse[3], &bse[4], &bse[5]), com::S_OK);
    if (withMps) {
      EXPECT_EQ(r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]), com::S_OK);
    }
    EXPECT_EQ(r->SetupMSInfo(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7], &ms[8]), com::S_OK);
    VariantArray sectors = rows({{4, -7}, {8, -10}, {12, -13}}, 2);
    EXPECT_EQ(r->SetupSectorInfo(&sectors), com::S_OK);
    return r;
  }
  // Hands the HRESULT back unchecked, because several tests expect the run to fail. T2 is the
  // second 10 and N the 3, both inside kPilotLimits (at most 16, at least 1).
  static HRESULT run(const Ptr<_PilotPhasePerformance>& r, const std::vector<PilotRow>& pilots, int16_t msto = 0) {
    VariantArray header = list({-7, -7.5, -75, -75.5});
    VariantArray a = rows(pilots, 8);
    VARIANT_BOOL ok = 0;
    return r->InsertParametersForCompleteRun(msto, 10, 10, 3, &header, &a, &ok);
  }
  static const ReportTable* table(const Ptr<_PilotPhasePerformance>& r) { return reportObject(r)->reportTable(); }
  static std::vector<std::string> trace(const Ptr<_PilotPhasePerformance>& r) {
    return lines(reportObject(r)->traceFile());
  }
};

TEST_F(PdReportPilotPhase, InitializeTracesItsLimitsAndRefusesAnotherCount) {
  Ptr<_PilotPhasePerformance> r = performance();
  const std::vector<std::string> t = trace(r);
  // The trace does not follow the order of the input: RXPWR1 is traced ahead of REFPS1, although
  // Initialize takes REFPS1 first.
  const auto at = std::find(t.begin(), t.end(), "<TD>RXPWR1</TD>");
  ASSERT_NE(at, t.end());
  EXPECT_LT(at - t.begin(), std::find(t.begin(), t.end(), "<TD>REFPS1</TD>") - t.begin());
  EXPECT_TRUE(hasLine(t, "<TD>0.500000</TD>"));
  EXPECT_TRUE(hasLine(t, "<TD>N  (Provide Pilot Phase Measurement)</TD>"));
  EXPECT_TRUE(hasLine(t, "<TD width=100><B><font color=#990000>Initialisation Parameter</font><B></TD>"));
  // The counts on either side of the fifteen values that Initialize accepts.
  for (size_t count : {14u, 16u}) {
    VariantArray wrong = list(std::vector<double>(count, 1));
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&wrong, &ok), com::DISP_E_EXCEPTION);
    const com::ErrorInfo info = lastError();
    EXPECT_EQ(info.description, "Unable to initialize the Report generation.");
    EXPECT_EQ(info.source, "");
  }
  // The two refused calls added no line, so the count is checked before anything is traced.
  EXPECT_EQ(trace(r).size(), t.size());
  // Nothing has set UseMSTO on this report, so this reads its default, which is on.
  VARIANT_BOOL useMsto = 0;
  ASSERT_EQ(r->get_UseMSTO(&useMsto), com::S_OK);
  EXPECT_EQ(useMsto, com::VARIANT_TRUE);
}

TEST_F(PdReportPilotPhase, PilotPhaseErrorCountsMstoOnlyWhileUseMstoIsOn) {
  for (const VARIANT_BOOL useMsto : {com::VARIANT_TRUE, com::VARIANT_FALSE}) {
    // A fresh report per setting keeps the run under test in row 0.
    Ptr<_PilotPhasePerformance> r = performance();
    VARIANT_BOOL put = useMsto;
    ASSERT_EQ(r->put_UseMSTO(&put), com::S_OK);
    // 256.5 chips measured against 256 set, MSTO 8/16 chip.
    ASSERT_EQ(run(r, {pilot(1, 4096, 4104)}, 8), com::S_OK);
    const ReportTable* t = table(r);
    // (4104 - 4096) / 16 is 0.5 chip and the MSTO of 8/16 adds another 0.5. Together that is 1
    // chip, stored as 16.0; with UseMSTO off the 0.5 chip alone gives 8.0.
    EXPECT_EQ(field(t, 0, 7), useMsto ? "16.0" : "8.0");  // 1 or 0.5 chip, stored in 1/16 chip
    EXPECT_EQ(field(t, 0, 2), "4 (4096)");
    EXPECT_EQ(field(t, 0, 4), "4104");
    // Each strength pair that is fed lies 0.5 apart: -7 and -7.5, -75 and -75.5.
    EXPECT_EQ(field(t, 0, 8), "0.5");
    EXPECT_EQ(field(t, 0, 102), "0.5");
    // The trace shows the phase in chips, 4104 / 16 = 256.5, whereas the table keeps the 1/16 chip
    // value.
    EXPECT_TRUE(hasLine(trace(r), "<td>256.5</td>"));
  }
}

TEST_F(PdReportPilotPhase, ErrorIndicationsAndForcedErrorsEnterRAsTheirKindSays) {
  Ptr<_PilotPhasePerformance> r = performance();
  // A: 1 chip; B: forced 2, stays in R with 0; C: forced 1, left out; D: RMS -1, error indication.
  ASSERT_EQ(run(r, {pilot(1, 4096, 4112), pilot(2, 0, 5000, 1, 2), pilot(3, 8192, 0, 0, 1), pilot(4, 4096, 9000, -1)}),
            com::S_OK);
  const ReportTable* t = table(r);
  // Over A and B the mean is 0.5 and both deviate by 0.5 at RMS 1: R = 0.5.
  EXPECT_EQ(field(t, 0, 119), "0.500 (Cumulative status is PASS)");
  // 0.5 lies between R1 = 0 and R2 = 1, hence the PASS in the cumulative status.
  EXPECT_EQ(field(t, 0, 118), "0.500");
  // A pilot's fields lie eight apart, so the phase error of A is field 7, of B 15, of C 23 and of
  // D 31. A forced pilot stores a value beyond the limit whatever was measured: (2 + 1) x 16 = 48.
  EXPECT_EQ(field(t, 0, 15), "48.0");  // PNPHASE2 + 1 = 3 chips
  EXPECT_EQ(field(t, 0, 16), "4.0");   // PS2 + 1
  EXPECT_EQ(field(t, 0, 23), "48.0");
  // Field 30 is D's RMS error, 6 + 3 x 8. The -1 that was fed is replaced by 240, and D's phase
  // and strength errors become 0 with an E behind them.
  EXPECT_EQ(field(t, 0, 30), "240.00");
  EXPECT_EQ(field(t, 0, 31), "0.0 E");
  EXPECT_EQ(field(t, 0, 32), "0.0 E");
  // Only D is missing from the count of usable pilots. C still counts, although its forced kind
  // keeps it out of R.
  EXPECT_EQ(field(t, 0, 239), "3");
  const std::vector<std::string> lines = trace(r);
  // The trace numbers base stations from 0, so BS 3 is the fourth pilot, D.
  EXPECT_TRUE(hasLine(lines, "BS 3: FORCING RMS VALUE TO 240 TO SHOW ERROR<BR>"));
  EXPECT_TRUE(hasLine(lines, "<td>Err</td>"));
  EXPECT_TRUE(hasLine(lines, "<td>240</td>"));
  // A zero RMS phase error of a selected pilot fails the run instead of dividing by zero.
  EXPECT_EQ(run(r, {pilot(1, 4096, 4112, 0)}), com::DISP_E_EXCEPTION);
  EXPECT_EQ(lastError().description, "Unable to insert the values of parameters in Report.");
}

TEST_F(PdReportPilotPhase, FirstRunBeforeTheFrontPageIsSetUpFailsAndALaterRunWritesIt) {
  Ptr<_PilotPhasePerformance> r = performance(false);
  EXPECT_EQ(run(r, {pilot(1, 4096, 4096)}), com::DISP_E_EXCEPTION);
  const com::ErrorInfo info = lastError();
  EXPECT_EQ(info.description, "Unable to insert the values of parameters in Report.");
  EXPECT_EQ(info.source, "");
  Variant mps[3] = {"MPS title", "2", "none"};
  ASSERT_EQ(r->SetupMPSInfo(&mps[0], &mps[1], &mps[2]), com::S_OK);
  // A second sector set-up replaces the first; a row without its second column keeps 0.
  VariantArray sectors = rows({{20}, {24}}, 1);
  ASSERT_EQ(r->SetupSectorInfo(&sectors), com::S_OK);
  ASSERT_EQ(run(r, {pilot(1, 4096, 4096)}), com::S_OK);
  const ReportTable* t = table(r);
  // One row after two calls: the failed run left no row of its own behind, and the front page goes
  // into the row of the run that succeeded.
  ASSERT_EQ(t->rows(), 1);
  EXPECT_EQ(field(t, 0, 144), "MPS title");
  EXPECT_EQ(field(t, 0, 203), "AFLT Accuracy Test");
  // Fields 190 to 192 take the first column of the sectors and 193 to 195 the second. The fixture
  // had set up three sectors and this set-up has two, so the third pair must be empty; a leftover
  // would show 12 in field 192.
  EXPECT_EQ(field(t, 0, 190), "20");
  EXPECT_EQ(field(t, 0, 193), "0.000000");
  EXPECT_EQ(field(t, 0, 192), "");
  EXPECT_EQ(field(t, 0, 195), "");
  // The first limit, PNPHASE1 = 0.5, with six decimals.
  EXPECT_EQ(field(t, 0, 228), "0.500000");
}

TEST_F(PdReportPilotPhase, SevenPilotsStoreSixThenFailWithoutCountingTheRun) {
  Ptr<_PilotPhasePerformance> r = performance();
  std::vector<PilotRow> seven;
  for (int i = 1; i <= 7; ++i) seven.push_back(pilot(i, 4096, 4096));
  EXPECT_EQ(run(r, seven), com::DISP_E_EXCEPTION);
  // The number of the sixth pilot, at 1 + 5 x 8 = 41, was stored before the seventh made the run
  // fail.
  EXPECT_EQ(field(table(r), 0, 41), "6");
  // A run without rows writes its table's head and per-pilot rows, then fails.
  EXPECT_EQ(run(r, {}), com::DISP_E_EXCEPTION);
  EXPECT_EQ(trace(r).back(), "<tr><td>BS RXPWR</td>");
  VARIANT_BOOL ready = 0;
  ASSERT_EQ(r->CheckStatus(&ready), com::S_OK);
  // The usable pilots of the failed run stay counted, including the seventh, which has no fields
  // in the table.
  EXPECT_EQ(trace(r).back(), "CheckStatus: Satellites So Far (with no RMS Error) = 7<BR>");
}

TEST_F(PdReportPilotPhase, FortyFiveUsablePilotsGiveAllNineVerdicts) {
  Ptr<_PilotPhasePerformance> r = performance();
  std::vector<PilotRow> five;
  // The phase errors run from 1/16 to 5/16 chip. The largest, 0.3125, is below PNPHASE1 = 0.5, so
  // no pilot spoils a verdict.
  for (int i = 1; i <= 5; ++i) five.push_back(pilot(i, 4096, 4096 + i));
  for (int i = 0; i < 8; ++i) ASSERT_EQ(run(r, five), com::S_OK);
  // Eight runs of five make 40 usable pilots, which is still too few for an overall verdict; the
  // ninth run brings 45.
  EXPECT_EQ(field(table(r), 7, 128), "");
  ASSERT_EQ(run(r, five), com::S_OK);
  const ReportTable* t = table(r);
  for (int f : {120, 121, 122, 123, 124, 125, 126, 127, 128}) EXPECT_EQ(field(t, 8, f), "PASS") << f;
  EXPECT_EQ(field(t, 8, 239), "45");
  VARIANT_BOOL verdict = 0;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_TRUE);
}

// The protocol report takes just two limits, T2 at most 16 and N at least 3, and judges the
// session by them instead of by measurement errors.
class PdReportPilotPhaseProtocol : public ReportFolder {
 protected:
  Ptr<_PilotPhaseProtocol> protocol() {
    Ptr<_PilotPhaseProtocol> r = create<_PilotPhaseProtocol>(CLSID_PilotPhaseProtocol);
    VariantArray init = list({16, 3});
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(r->Initialize(&init, &ok), com::S_OK);
    EXPECT_EQ(r->put_Name(Variant("TS3_3_1")), com::S_OK);
    setupHeader(r);
    VariantArray sectors = rows({{4, -7}}, 2);
    EXPECT_EQ(r->SetupSectorInfo(&sectors), com::S_OK);
    return r;
  }
  // Rows have six columns here, without the forced and error indication columns of the performance
  // report, so a negative rms is how a test marks an error.
  static HRESULT run(const Ptr<_PilotPhaseProtocol>& r, double t2, int16_t n, double rms = 1) {
    VariantArray header = list({-7, -7.5, -75, -75.5});
    VariantArray a = rows({{1, 4096, -7, 4100, -7.5, rms}}, 6);
    VARIANT_BOOL ok = 0;
    return r->InsertParametersForCompleteRun(0, 10, t2, n, &header, &a, &ok);
  }
};

TEST_F(PdReportPilotPhaseProtocol, TheLatestRunDecidesAndEveryRowKeepsItsVerdict) {
  Ptr<_PilotPhaseProtocol> r = protocol();
  ASSERT_EQ(run(r, 16, 3, -1), com::S_OK);  // at both limits
  // One past each limit: 17 is above 16 and 2 is below 3.
  ASSERT_EQ(run(r, 17, 2), com::S_OK);
  const ReportTable* t = reportObject(r)->reportTable();
  EXPECT_EQ(field(t, 0, 203), "AFLT Position Location Session on Paging Channel Test");
  // PASS and FAIL of the same verdict go into different fields: 122 and 112, 121 and 111, and 128
  // and 204 for the overall one.
  EXPECT_EQ(field(t, 0, 122), "PASS");
  EXPECT_EQ(field(t, 0, 121), "PASS");
  EXPECT_EQ(field(t, 0, 128), "PASS");
  EXPECT_EQ(field(t, 0, 6), "240.00");
  EXPECT_EQ(field(t, 0, 2), "4096");
  EXPECT_EQ(field(t, 1, 112), "FAIL");
  EXPECT_EQ(field(t, 1, 111), "FAIL");
  EXPECT_EQ(field(t, 1, 204), "FAIL");
  EXPECT_EQ(field(t, 1, 119), "17");
  // Preset to the opposite of the expected answer, so the check also proves that the call writes
  // its result.
  VARIANT_BOOL verdict = com::VARIANT_TRUE;
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_FALSE);
  // A passing third run turns the answer back to true although the second run's row still says
  // FAIL.
  ASSERT_EQ(run(r, 10, 3), com::S_OK);
  ASSERT_EQ(r->CheckPassOrFail(&verdict), com::S_OK);
  EXPECT_EQ(verdict, com::VARIANT_TRUE);
  // The new variable already hides the helper of the same name inside its own initializer, so the
  // helper has to be called by its qualified name.
  const std::vector<std::string> lines = pdreporttest::lines(reportObject(r)->traceFile());
  EXPECT_TRUE(hasLine(lines, "BS 0: FORCING RMS VALUE TO 240 TO SHOW ERROR<BR>"));
  EXPECT_TRUE(hasLine(lines, "<td>256</td>"));
  // T2 at its limit: the run's table shows FAIL although the verdict passed.
  const auto t2Row = std::find(lines.begin(), lines.end(), "<TD>T2: </TD>");
  ASSERT_NE(t2Row, lines.end());
  EXPECT_EQ(*(t2Row + 1), "<TD>16</TD>");
  EXPECT_EQ(*(t2Row + 2), "<TD>FAIL</TD>");
}

TEST_F(PdReportPilotPhaseProtocol, FailuresCarryTheProtocolTexts) {
  Ptr<_PilotPhaseProtocol> r = protocol();
  VariantArray three = list({1, 2, 3});
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(r->Initialize(&three, &ok), com::DISP_E_EXCEPTION);
  com::ErrorInfo info = lastError();
  // This class names the failing method as the source, whereas the performance report leaves the
  // source empty.
  EXPECT_EQ(info.source, "Initialize");
  EXPECT_EQ(info.description, "AUnable to initialize the values for the measurement of Report generation.");
  VariantArray header = list({0, 0, 0, 0});
  // Seven columns where the report takes six.
  VariantArray seven = rows({{1, 2, 3, 4, 5, 6, 7}}, 7);
  EXPECT_EQ(r->InsertParametersForCompleteRun(0, 1, 1, 1, &header, &seven, &ok), com::DISP_E_EXCEPTION);
  info = lastError();
  EXPECT_EQ(info.source, "InsertParametersForCompleteRun");
  EXPECT_EQ(info.description, "Unable to insert the values of parameters in the Report.");
}

}  // namespace
