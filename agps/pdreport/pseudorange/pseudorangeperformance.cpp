// The GPS pseudorange performance report: per run and satellite the absolute and relative code
// phase, Doppler and C/No errors, the normalised RMS error R over all runs, and from 45 usable
// satellites on the sigma-1/sigma-2 tests and the verdicts.
#include <cmath>

#include "pseudorange/pseudorangecommon.h"
#include "report/reportframe.h"
#include "statistics/series.h"
#include "statistics/sigma.h"

namespace pdreport {
namespace {

using com::E_POINTER;

// One satellite in one run: the measured and simulated inputs, the errors derived from them and
// the run's own parameters. The code phase and Doppler means are the same in all entries of a run.
// The eta values and the normalised error are worked out again for older entries whenever a new
// run arrives.
struct SatelliteEntry {
  int16_t svid = 0, svPrn = 0;
  double mobCodePhase = 0, mobDoppler = 0, mobCNo = 0;
  double satCodePhase = 0, satDoppler = 0, satCNo = 0;
  double rangeRmsError = 0;
  // Set from a non-zero last input column. The error calculations skip such an entry, so its
  // errors keep their initial 0 and the output marks them instead.
  bool errorIndication = false;
  // Any non-zero value replaces the four computed errors with the second limit plus 1 and keeps
  // the entry out of the run means.
  int16_t forcedError = 0;
  // The deviation keeps its sign because the overall R value needs it, while relCodePhaseError is
  // its absolute value.
  double absCodePhaseError = 0, codePhaseMean = 0, codePhaseDeviation = 0;
  double etaMean = 0, etaDeviation = 0, normalisedError = 0;
  double relCodePhaseError = 0, dopplerError = 0, dopplerMean = 0, cnoError = 0;
  int16_t msto = 0;
  int32_t runT1 = 0, runT2 = 0;
  int16_t runN = 0;
};

// Positional like any aggregate, so a value moved here silently lands in another member of the
// same type.
const ClassProfile kPseudorangePerformanceProfile = {
    "PseudorangeReport.rpt",
    &pseudorangePerformanceMap,
    12,
    1014,
    "Satellite number must be between 1 and 12",
    "Use only REF_ReportFields for AddReportDataField",
    "An error occurred while adding a Report Info Field",
    nullptr,
    "You must setup the report front page information before calling InsertToDatabase",
    FrontPageErrors::PrefixCaught,
    FrontPageOrder::DeltaT,
    1013,
    1014,
    false};

// insertRun drives the class: it appends a run, derives the errors, updates R over all runs,
// traces the result and stores it. The verdict flags are filled only once enough usable entries
// have gathered, or when the caller asks for the tests. Initialize must come first, because
// limits, deltaT_ and the R range enter the calculations.
class PseudorangePerformance final : public PseudorangeReport<_PseudorangePerformance> {
 public:
  PseudorangePerformance() : PseudorangeReport(kPseudorangePerformanceProfile) {}

  // The three counts are kept for the report and take no part in the verdict. Set them before the
  // run that is to show them, since they are written while that run is stored.
  HRESULT SetDeviantSatelliteCount(int16_t missed, int16_t duplicate, int16_t unsimulated) override {
    missedSatellites_ = missed;
    duplicateSatellites_ = duplicate;
    unsimulatedSatellites_ = unsimulated;
    return com::S_OK;
  }
  HRESULT CheckStatus(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] { *result = checkStatus(noErrorCount()) ? com::VARIANT_TRUE : com::VARIANT_FALSE; });
  }
  HRESULT ContinueRuns(int16_t runs) override {
    return call([&] { continueRuns(runs); });
  }
  // Writes the same member as setTestDescription, so whichever of the two runs later decides the
  // title.
  HRESULT put_Description(const Variant& value) override {
    return call([&] { h_.testDescription = toText(value); });
  }
  // Combines the stored flags without repeating the tests, and writes a trace line on each call.
  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] { *result = checkPassOrFail() ? com::VARIANT_TRUE : com::VARIANT_FALSE; });
  }
  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        initialize(init);
      } catch (const Failure&) {
        fail("Initialize", "Unable to initialize the values for the measurement in Report.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  // Counts entries, not different satellites: one satellite usable in three runs counts three
  // times.
  HRESULT GetNoErrorIndCount(int16_t* result) override {
    if (result == nullptr) return E_POINTER;
    *result = noErrorCount();
    return com::S_OK;
  }
  // Runs the tests on request. insertToDatabase runs the same ones itself once there are enough
  // usable entries.
  HRESULT PerformSigma1Sigma2TypeTests() override {
    return call([&] { performSigmaTests(); });
  }
  // Checks a list supplied by the caller against limits supplied by the caller. The outcome goes
  // back through the pointers and leaves sigmaPass_ alone, so it has no influence on this report's
  // verdict.
  HRESULT CheckSigma1Sigma2Limits(VariantArray* ordered, double sigma1, double sigma2, double* error67, double* error95,
                                  VARIANT_BOOL* result) override {
    if (result == nullptr || error67 == nullptr || error95 == nullptr) return E_POINTER;
    return call([&] {
      const bool pass = checkSigma1Sigma2Limits(ordered, sigma1, sigma2, error67, error95, *trace_,
                                                [this] { return noErrorCount(); });
      *result = pass ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    });
  }
  // The caller's string is only read; the expanded form goes to messageSequence_ and the trace.
  HRESULT AddMessageSequenceInfo(std::string* sequence) override {
    if (sequence == nullptr) return E_POINTER;
    return call([&] {
      messageSequence_ = expandMessageSequence(*sequence);
      trace_->StartTable({"Message Sequence"});
      trace_->AddTableRow({messageSequence_});
      trace_->EndTable();
    });
  }

 private:
  void setTestDescription() override { h_.testDescription = pseudorangeTitle(h_.testName); }

  void initialize(VariantArray* init) {
    // The highest index is 14 for fifteen values. The check comes first, so a wrong count leaves
    // the earlier limits in place.
    if (upperBound(init, 1) != 14) fail("", "Please pass 15 values in the initialize method.");
    // The order of this list is the order of the first eight inputs: each error kind gives its
    // first limit and then its second, so value 2 is CODE1R and value 5 is DPR2.
    double* limits[] = {&code1A_, &code2A_, &code1R_, &code2R_, &dpr1_, &dpr2_, &cno1_, &cno2_};
    for (int i = 0; i < 8; ++i) *limits[i] = toReal(element(*init, i));
    requiredIterations_ = toShort(element(*init, 8));
    deltaT_ = toReal(element(*init, 9));
    r1_ = toReal(element(*init, 10));
    r2_ = toReal(element(*init, 11));
    nMinimum_ = toShort(element(*init, 12));
    t1Limit_ = toLong(element(*init, 13));
    t2Limit_ = toLong(element(*init, 14));

    trace_->StartTable({"Initialisation Parameter", "Value"});
    trace_->AddTableRow({"CODE1A", fixed(code1A_, 2)});
    trace_->AddTableRow({"CODE2A", fixed(code2A_, 2)});
    trace_->AddTableRow({"CODE1R", fixed(code1R_, 2)});
    trace_->AddTableRow({"CODE2R", fixed(code2R_, 2)});
    trace_->AddTableRow({"DPR1", dpr1_});
    trace_->AddTableRow({"DPR2", dpr2_});
    trace_->AddTableRow({"CNO1", cno1_});
    trace_->AddTableRow({"CNO2", cno2_});
    trace_->AddTableRow({"Delta T", fixed(deltaT_, 3)});
    trace_->AddTableRow({"R1", r1_});
    trace_->AddTableRow({"R2", r2_});
    trace_->AddTableRow({"T1", t1Limit_});
    trace_->AddTableRow({"N  (Provide Pseudorange Measurement)", nMinimum_});
    trace_->AddTableRow({"T2 (Provide Pseudorange Measurement)", t2Limit_});
    trace_->EndTable();
    iterationCount_ = 0;
    extraIterations_ = 0;
  }

  // The columns of values are SVID, PRN, the mobile's code phase, Doppler and C/No, the simulated
  // three in the same order, the RMS error, the forced error and the error indication. A failure
  // at any step ends the run before it is counted.
  void insertRun(int16_t msto, double t1, double t2, int16_t n, double timeOfApp, VariantArray* values) override {
    if (upperBound(values, 2) != 10) fail("", "Please pass 11 values for each satellite");
    const int32_t rows = upperBound(values, 1) + 1;
    ClsTrace& t = *trace_;
    t.Output("<table><tr>");
    t.Output("<td><b>Value</b></td>");
    for (int32_t i = 0; i < rows; ++i) t.Output("<td><b>Satellite " + std::to_string(i + 1) + "</b></td>");
    t.Output("</tr>");
    // A run must have at least one row, because the single values and the summary are read from
    // its first entry.
    if (rows <= 0) fail("", "Subscript out of range");
    const int32_t first = static_cast<int32_t>(entries_.size());
    const int32_t last = first + rows - 1;
    // Checked before the loop so that a refused run adds no entries. The highest index allowed is
    // 32767.
    if (last > INT16_MAX) fail("", "Overflow");

    const int32_t runT1 = toLong(t1), runT2 = toLong(t2);
    for (int32_t i = 0; i < rows; ++i) {
      SatelliteEntry& e = entries_.emplace_back();
      e.svid = toShort(element(*values, i, 0));
      e.svPrn = toShort(element(*values, i, 1));
      e.mobCodePhase = toReal(element(*values, i, 2));
      e.mobDoppler = toReal(element(*values, i, 3));
      e.mobCNo = toReal(element(*values, i, 4));
      e.satCodePhase = toReal(element(*values, i, 5));
      e.satDoppler = toReal(element(*values, i, 6));
      e.satCNo = toReal(element(*values, i, 7));
      e.rangeRmsError = toReal(element(*values, i, 8));
      e.forcedError = toShort(element(*values, i, 9));
      e.errorIndication = toReal(element(*values, i, 10)) != 0;
      e.msto = msto;
      e.runT1 = runT1;
      e.runT2 = runT2;
      e.runN = n;
      // The replacement also enters the R calculation, where it is the divisor: a deviation of 6
      // with a forced 120 contributes 0.05.
      if (e.rangeRmsError < 0) {
        t.OutputLine("Sat " + std::to_string(i) + ": FORCING RMS VALUE TO 120 TO SHOW ERROR");
        e.rangeRmsError = 120;
      }
    }

    // The entries must be complete before this point. The relative step has to precede
    // calculateOverallRmsError, which reads the deviations it leaves, and all four steps have to
    // precede the table that prints them.
    calculateAbsoluteCodePhaseErrors(first, last);
    calculateRelativeCodePhaseErrors(first, last);
    calculateDopplerErrors(first, last);
    calculateCNoErrors(first, last);
    writeRunTable(first, last);
    t.OutputLine("Calculating overall RMS Error so far");
    // Must run before the summary and the database step, as both print R and etaMean.
    calculateOverallRmsError(last);
    writeRunSummary(entries_[static_cast<size_t>(first)]);
    // Set before the location is inserted, because the title is built from it and locationTitle
    // reads the same member.
    timeIntoScenario_ = timeOfApp;
    insertLocationInformation(scenarioLocationTitle(timeIntoScenario_));
    insertToDatabase(first, last, timeOfApp);
    iterationCount_ = add16(iterationCount_, 1);
  }

  // Signed code phase error of the mobile against the simulator, after removing the offset that
  // deltaT_ and the run's MSTO explain. With phases 100 and 98, deltaT_ 1 and MSTO 0, the offset
  // is 1.023 and the error is 2 - 1.023 = 0.977. A larger MSTO makes the offset smaller.
  double codePhaseError(const SatelliteEntry& e) const {
    double err = (e.mobCodePhase - e.satCodePhase) - (deltaT_ / 1000000.0 - e.msto / 19660800.0) * 1023000.0;
    // Code phase wraps at 1023, so two close phases on either side of the wrap would look far
    // apart. With no offset, 1020 against 2 gives 1018, which becomes -5. The correction is
    // applied once, not repeated.
    if (err < -511)
      err += 1023;
    else if (err > 511)
      err -= 1023;
    return err;
  }

  // Entries of the run that enter the run means: no error indication and no forced error.
  static bool inRunMean(const SatelliteEntry& e) { return !e.errorIndication && e.forcedError == 0; }

  // Each entry is judged alone, without a run mean, so an offset common to all satellites stays in
  // the result.
  void calculateAbsoluteCodePhaseErrors(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      if (e.errorIndication) continue;
      // The forced value lies just beyond the second limit: with code2A_ at 2.5 the error becomes
      // 3.5, whatever was measured.
      e.absCodePhaseError = e.forcedError != 0 ? code2A_ + 1 : std::fabs(codePhaseError(e));
    }
  }

  // Two passes are needed, since the mean must be known before any deviation. Errors of 1, 2 and 6
  // give a mean of 3, deviations of -2, -1 and 3, and relative errors of 2, 1 and 3.
  void calculateRelativeCodePhaseErrors(int32_t first, int32_t last) {
    double sum = 0;
    int count = 0;
    for (int32_t i = first; i <= last; ++i)
      if (inRunMean(entries_[static_cast<size_t>(i)])) sum += codePhaseError(entries_[static_cast<size_t>(i)]), ++count;
    // With no entry fit for the mean, 0 is used instead of dividing by zero.
    const double mean = count > 0 ? sum / count : 0.0;
    for (int32_t i = first; i <= last; ++i) {
      SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      // Stored before the skip below, because the summary and the report read the mean from the
      // run's first entry, which may itself be one that is left out.
      e.codePhaseMean = mean;
      if (e.errorIndication) continue;
      if (e.forcedError != 0) {
        // codePhaseDeviation is left at 0 here; only the relative error is forced.
        e.relCodePhaseError = code2R_ + 1;
      } else {
        e.codePhaseDeviation = codePhaseError(e) - mean;
        e.relCodePhaseError = std::fabs(e.codePhaseDeviation);
      }
    }
  }

  // Works on the differences between mobile and simulator and removes their mean, so a shift
  // shared by all satellites does not count as error. Differences of 10, 12 and 14 have a mean of
  // 12 and give errors of 2, 0 and 2.
  void calculateDopplerErrors(int32_t first, int32_t last) {
    double sum = 0;
    int count = 0;
    for (int32_t i = first; i <= last; ++i) {
      const SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      if (inRunMean(e)) sum += e.mobDoppler - e.satDoppler, ++count;
    }
    const double mean = count > 0 ? sum / count : 0.0;
    for (int32_t i = first; i <= last; ++i) {
      SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      // Set for skipped entries too, for the same reason as the code phase mean.
      e.dopplerMean = mean;
      if (e.errorIndication) continue;
      e.dopplerError = e.forcedError != 0 ? dpr2_ + 1 : std::fabs(e.mobDoppler - e.satDoppler - mean);
    }
  }

  // The plain difference is used, with no mean taken off, so a constant offset between mobile and
  // simulator counts in full.
  void calculateCNoErrors(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      if (e.errorIndication) continue;
      e.cnoError = e.forcedError != 0 ? cno2_ + 1 : std::fabs(e.mobCNo - e.satCNo);
    }
  }

  // Starts again from the first entry of the first run each time, because a new run shifts etaMean
  // and with it the deviations of all earlier entries. Only the latest run is written afterwards,
  // so rows already stored keep the eta mean and R of their time.
  void calculateOverallRmsError(int32_t last) {
    auto selected = [](const SatelliteEntry& e) { return !e.errorIndication && e.forcedError != 1; };
    double sum = 0;
    int count = 0;
    for (int32_t i = 0; i <= last; ++i)
      if (selected(entries_[static_cast<size_t>(i)]))
        sum += entries_[static_cast<size_t>(i)].codePhaseDeviation, ++count;
    const double etaMean = count > 0 ? sum / count : 0.0;
    double squares = 0;
    for (int32_t i = 0; i <= last; ++i) {
      SatelliteEntry& e = entries_[static_cast<size_t>(i)];
      e.etaMean = etaMean;
      if (!selected(e)) continue;
      // A zero RMS error cannot normalise the deviation: the run fails instead of dividing by it.
      if (e.rangeRmsError == 0) fail("", "Division by zero");
      e.etaDeviation = e.codePhaseDeviation - etaMean;
      e.normalisedError = e.etaDeviation / e.rangeRmsError;
      squares += e.normalisedError * e.normalisedError;
    }
    // Root mean square of the normalised deviations. Deviations of 3 and -3 around a mean of 0,
    // with RMS errors of 2 and 3, give 1.5 and -1; the squares sum to 3.25, and R is the root of
    // 1.625, about 1.275. With nothing selected R is 0.
    rValue_ = count > 0 ? std::sqrt(squares / count) : 0.0;
    // Both ends of the range pass.
    rRangePass_ = r1_ <= rValue_ && rValue_ <= r2_;
  }

  // Values that differ by satellite get a cell per entry; MSTO, T1, T2 and N get one cell from the
  // first entry. The reference taken from entries_ holds because nothing is appended while the
  // table is written.
  void writeRunTable(int32_t first, int32_t last) {
    ClsTrace& t = *trace_;
    auto row = [&](const char* start, auto cell) {
      t.Output(start);
      for (int32_t i = first; i <= last; ++i) t.Output("<td>" + cell(entries_[static_cast<size_t>(i)]) + "</td>");
      t.Output("</tr>");
    };
    auto single = [&](const char* start, const std::string& text) {
      t.Output(start);
      t.Output("<td>" + text + "</td>");
      t.Output("</tr>");
    };
    // The mark separates a value that was not computed from a true zero: a flagged entry prints as
    // 0.000(ERROR).
    auto error = [](double value, const SatelliteEntry& e) {
      return fixed(value, 3) + (e.errorIndication ? "(ERROR)" : "");
    };
    const SatelliteEntry& f = entries_[static_cast<size_t>(first)];
    row("<tr><td>SVID</td>", [](const SatelliteEntry& e) { return std::to_string(e.svid); });
    row("<tr><td>SV PRN</td>", [](const SatelliteEntry& e) { return std::to_string(e.svPrn); });
    row("<tr><td>Mob CP</td>", [](const SatelliteEntry& e) { return fixed(e.mobCodePhase, 3); });
    row("<tr><td>Mob Dop</td>", [](const SatelliteEntry& e) { return fixed(e.mobDoppler, 3); });
    row("<tr><td>Mob CNo</td>", [](const SatelliteEntry& e) { return general(e.mobCNo); });
    row("<tr><td>Sat CP</td>", [](const SatelliteEntry& e) { return fixed(e.satCodePhase, 3); });
    row("<tr><td>Sat Dop</td>", [](const SatelliteEntry& e) { return fixed(e.satDoppler, 3); });
    row("<tr><td>Sat CNo</td>", [](const SatelliteEntry& e) { return general(e.satCNo); });
    row("<tr><td>PS_RANGE_RMS_ERR</td>", [](const SatelliteEntry& e) { return general(e.rangeRmsError); });
    row("<tr><td>Err Ind</td>",
        [](const SatelliteEntry& e) { return std::string(e.errorIndication ? "Err" : "No Err"); });
    single("<tr><td>MSTO</td>", std::to_string(f.msto));
    single("<tr><td>T1</td>", std::to_string(f.runT1));
    single("<tr><td>T2</td>", std::to_string(f.runT2));
    single("<tr><td>N</td>", std::to_string(f.runN));
    row("<tr><td>Abs CPE</td>", [&](const SatelliteEntry& e) { return error(e.absCodePhaseError, e); });
    row("<tr><td>Rel CPE</td>", [&](const SatelliteEntry& e) { return error(e.relCodePhaseError, e); });
    row("<tr><td>Dop Err</td>", [&](const SatelliteEntry& e) { return error(e.dopplerError, e); });
    row("<tr><td>C/No Err</td>", [&](const SatelliteEntry& e) { return error(e.cnoError, e); });
    t.Output("</table>");
  }

  // The states for T1, N and T2 describe this run and are not stored; the verdicts over all runs
  // come from checkOtherValues. The R row is cumulative.
  void writeRunSummary(const SatelliteEntry& f) {
    ClsTrace& t = *trace_;
    t.StartTable({"Result", "Value", "State (if applicable)"});
    t.AddTableRow({"T1: ", f.runT1, passText(f.runT1 < t1Limit_)});
    t.AddTableRow({"N: ", f.runN, passText(f.runN >= nMinimum_)});
    t.AddTableRow({"T2: ", f.runT2, passText(f.runT2 < t2Limit_)});
    t.AddTableRow({"dMean: ", fixed(f.dopplerMean, 3)});
    t.AddTableRow({"eMean: ", fixed(f.codePhaseMean, 3)});
    t.AddTableRow({"etaMean: ", fixed(f.etaMean, 3)});
    t.AddTableRow({"R: ", fixed(rValue_, 3), passText(rRangePass_)});
    t.EndTable();
  }

  // Each run stores its limits, satellites and run values. The verdict fields follow only when the
  // usable entries of all runs together reach the minimum.
  void insertToDatabase(int32_t first, int32_t last, double timeOfApp) {
    try {
      frontPageOrNewRow();
      addReportInfoField(230, fixed(code1A_, 6));
      addReportInfoField(231, fixed(code2A_, 6));
      addReportInfoField(228, fixed(code1R_, 6));
      addReportInfoField(229, fixed(code2R_, 6));
      addReportInfoField(232, dpr1_);
      addReportInfoField(233, dpr2_);
      addReportInfoField(234, cno1_);
      addReportInfoField(235, cno2_);
      addReportInfoField(238, fixed(deltaT_, 3));
      addReportInfoField(236, r1_);
      addReportInfoField(237, r2_);
      addReportInfoField(225, t1Limit_);
      addReportInfoField(226, nMinimum_);
      addReportInfoField(227, t2Limit_);
      for (int32_t i = first; i <= last; ++i) {
        const SatelliteEntry& e = entries_[static_cast<size_t>(i)];
        // Satellite columns count from 1 within the run, whatever the position in entries_.
        const int s = i - first + 1;
        // Goes on the four error fields only, where a skipped entry would otherwise read as an
        // error of 0.
        const std::string mark = e.errorIndication ? " E" : "";
        addReportDataField(1001, s, e.svPrn);
        addReportDataField(1002, s, fixed(e.satCodePhase, 3));
        addReportDataField(1003, s, fixed(e.satDoppler, 1));
        addReportDataField(1004, s, fixed(e.satCNo, 0));
        addReportDataField(1005, s, fixed(e.mobCodePhase, 3));
        addReportDataField(1006, s, fixed(e.mobDoppler, 1));
        addReportDataField(1007, s, fixed(e.mobCNo, 0));
        addReportDataField(1008, s, fixed(e.rangeRmsError, 2));
        addReportDataField(1010, s, fixed(e.absCodePhaseError, 3) + mark);
        addReportDataField(1009, s, fixed(e.relCodePhaseError, 3) + mark);
        addReportDataField(1011, s, fixed(e.dopplerError, 1) + mark);
        addReportDataField(1012, s, fixed(e.cnoError, 1) + mark);
      }
      const SatelliteEntry& f = entries_[static_cast<size_t>(first)];
      addReportInfoField(113, f.runT1);
      addReportInfoField(114, f.runN);
      addReportInfoField(115, f.runT2);
      addReportInfoField(116, fixed(f.dopplerMean, 3));
      addReportInfoField(117, fixed(f.codePhaseMean, 3));
      addReportInfoField(118, fixed(f.etaMean, 3));
      addReportInfoField(119, fixed(rValue_, 3) + " (Cumulative status is" + (rRangePass_ ? " PASS" : " FAIL") + ")");
      addReportInfoField(147, fixed(timeOfApp, 3));
      // Taken over all runs, not just the one being stored.
      const int16_t usable = countWithoutErrorIndication(entries_);
      addReportInfoField(239, usable);
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      // Ends normally, leaving the row without verdicts. With the minimum of 45 and 8 usable
      // satellites per run, the fifth run stops here at 40 and the sixth goes on with 48.
      if (usable < kSigmaMinValues) return;
      // Both calls must come before the table below, which copies the flags when it is built;
      // later changes would not reach the report.
      performSigmaTests();
      checkOtherValues();
      // Each flag is paired with its field for pass and its field for fail, in that order, and the
      // loop fills one of the two.
      const std::pair<bool, std::pair<int, int>> verdicts[] = {{t1Pass_, {120, 110}},       {nPass_, {121, 111}},
                                                               {t2Pass_, {122, 112}},       {sigmaPass_[0], {123, 105}},
                                                               {sigmaPass_[1], {124, 106}}, {sigmaPass_[2], {125, 107}},
                                                               {sigmaPass_[3], {126, 108}}, {rRangePass_, {127, 109}}};
      for (const auto& [pass, fields] : verdicts)
        addReportInfoField(pass ? fields.first : fields.second, passText(pass));
      addReportInfoField(175, duplicateSatellites_);
      addReportInfoField(174, missedSatellites_);
      addReportInfoField(176, unsimulatedSatellites_);
      // Asked after the tests so that it sees this run's flags; it also traces the outcome.
      const bool overall = checkPassOrFail();
      addReportInfoField(overall ? 128 : 2, passText(overall));
    } catch (const Failure&) {
      // The original text is dropped here, and InsertParametersForCompleteRun replaces this one in
      // turn.
      fail("InsertToDatabase", "InsertToDatabase Failed");
    }
  }

  // Each kind carries its title, its two limits and a pointer into sigmaPass_, through which the
  // outcome reaches the verdicts. The series asks for the values of a kind by its index.
  void performSigmaTests() {
    const SigmaKind kinds[4] = {
        {"Performing Sigma-1 Sigma-2 Type test for Absolute Code Phase Error:  ", code1A_, code2A_, &sigmaPass_[0]},
        {"Performing Sigma-1 Sigma-2 Type test for Relative Code Phase Error:  ", code1R_, code2R_, &sigmaPass_[1]},
        {"Performing Sigma-1 Sigma-2 Type test for Doppler Error:  ", dpr1_, dpr2_, &sigmaPass_[2]},
        {"Performing Sigma-1 Sigma-2 Type test for C/No Error:  ", cno1_, cno2_, &sigmaPass_[3]}};
    performSigmaSeries(
        kinds,
        [&](int kind) {
          return orderedValues(entries_, kinds[kind].limit2, [kind](const SatelliteEntry& e) {
            // The order must match kinds above: index 2 has to pick the Doppler error, because
            // that is the error tested against the DPR limits.
            const double errors[] = {e.absCodePhaseError, e.relCodePhaseError, e.dopplerError, e.cnoError};
            return errors[kind];
          });
        },
        rValue_, [this] { return noErrorCount(); });
  }

  // Starts from pass and lets any usable entry of any run take it away, so one bad run keeps the
  // verdict at fail even if later runs are good. Values equal to a limit pass: T2 of 20 against a
  // limit of 20 is accepted, 21 is not.
  void checkOtherValues() override {
    t1Pass_ = t2Pass_ = nPass_ = true;
    // Without entries there is nothing to judge, so the call fails before it traces any state.
    if (entries_.empty()) fail("", "Subscript out of range");
    for (const SatelliteEntry& e : entries_) {
      // T1, T2 and N are repeated in each entry of a run, so a run is left out of the check only
      // if all its satellites are flagged.
      if (e.errorIndication) continue;
      if (e.runT1 > t1Limit_) t1Pass_ = false;
      if (e.runT2 > t2Limit_) t2Pass_ = false;
      if (e.runN < nMinimum_) nPass_ = false;
    }
    trace_->OutputLine("Checking state of \"other\" values:");
    trace_->StartTable({"Param", "State"});
    trace_->AddTableRow({"T1", passText(t1Pass_)});
    trace_->AddTableRow({"T2", passText(t2Pass_)});
    trace_->AddTableRow({"N", passText(nPass_)});
    trace_->EndTable();
  }

  // All eight flags must hold. They start false, so there can be no overall pass until the sigma
  // tests and checkOtherValues have run.
  bool checkPassOrFail() {
    const bool pass =
        t1Pass_ && t2Pass_ && nPass_ && sigmaPass_[0] && sigmaPass_[1] && sigmaPass_[2] && sigmaPass_[3] && rRangePass_;
    trace_->OutputLine(std::string("Checking for pass or failure: ") + passText(pass));
    return pass;
  }

  int16_t noErrorCount() const { return countWithoutErrorIndication(entries_); }

  // For each error kind the first and second limit of the sigma tests; the second also sets the
  // size of a forced error.
  double code1A_ = 0, code2A_ = 0, code1R_ = 0, code2R_ = 0, dpr1_ = 0, dpr2_ = 0, cno1_ = 0, cno2_ = 0;
  double r1_ = 0, r2_ = 0;
  int16_t nMinimum_ = 0;
  int32_t t1Limit_ = 0, t2Limit_ = 0;
  // Grows with each run and is the basis for R, the usable count and the verdicts.
  std::vector<SatelliteEntry> entries_;
  // R over all entries up to the latest run, with rRangePass_ as its verdict; both are set
  // together.
  double rValue_ = 0;
  bool rRangePass_ = false, t1Pass_ = false, t2Pass_ = false, nPass_ = false;
  // In the order absolute code phase, relative code phase, Doppler, C/No, which the report fields
  // rely on.
  bool sigmaPass_[4] = {false, false, false, false};
  int16_t missedSatellites_ = 0, duplicateSatellites_ = 0, unsimulatedSatellites_ = 0;
  std::string messageSequence_;
};

}  // namespace

// Gives other source files their way to the class, which is local to this one.
HRESULT createPseudorangePerformance(const com::IID& iid, void** object) {
  return createReport<PseudorangePerformance, _PseudorangePerformance>(iid, object);
}

}  // namespace pdreport
