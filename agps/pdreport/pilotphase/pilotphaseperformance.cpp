// The AFLT pilot-phase performance report: per run and pilot the pilot phase, pilot strength,
// reference pilot strength and total Rx power errors, the normalised RMS error R over all runs,
// and from 45 usable pilots on the sigma-1/sigma-2 tests and the verdicts.
#include <cmath>

#include "pilotphase/pilotphasecommon.h"
#include "report/reportframe.h"
#include "statistics/series.h"
#include "statistics/sigma.h"

namespace pdreport {
namespace {

using com::E_POINTER;

// One pilot of one run. insertRun fills the measured values, calculateErrors the error values and
// calculateOverallRmsError the eta values and the normalised error. Values that belong to the
// whole run are copied into each of its pilots, so the first pilot of a run can stand for the run
// in the trace and in the report.
struct PilotEntry {
  int16_t pilotNumber = 0;
  double bsRefPilotStrength = 0, mobRefPilotStrength = 0, bsRxPower = 0, mobRxPower = 0;
  // Both PN phases are held in chips, after insertRun has divided the incoming values by 16.
  double mobPnPhase = 0, mobPilotStrength = 0, rmsErrPhase = 0;
  int16_t forcedError = 0;
  bool errorIndication = false;
  double bsPnPhase = 0, bsPilotStrength = 0;
  // These errors are magnitudes, or a limit plus one for a forced error. They stay zero when
  // errorIndication is set, because calculateErrors skips such a pilot.
  double pnPhaseError = 0, pilotStrengthError = 0, refPilotStrengthError = 0, rxPowerError = 0;
  // Unlike pnPhaseError, pilotPhaseError keeps its sign, which the mean and the deviations behind
  // R depend on.
  double pilotPhaseError = 0, etaMean = 0, etaDeviation = 0, normalisedError = 0;
  int32_t msto = 0, runT1 = 0, runT2 = 0;
  int16_t runN = 0;
};

// The values are matched by position, so their order has to follow the members of ClassProfile.
const ClassProfile kPilotPhasePerformanceProfile = {
    "PilotPhaseReport.rpt",
    &pilotPhasePerformanceMap,
    6,
    1010,
    "Base Station number must be between 1 and 6",
    "Use only XXXX_REF_ ReportFields for AddReportDataField",
    "An error occurred while adding a Report Info Field",
    "An error occurred while adding a Data Info Field",
    "You must setup the report front page information before calling InsertToDatabase",
    FrontPageErrors::SetupText,
    FrontPageOrder::PilotPhase,
    1009,
    1010,
    false};

// Keeps the pilots of all inserted runs in entries_ and works R out again over the whole list
// after each run. Initialize supplies the limits that the runs are judged by, so it has to come
// before InsertParametersForCompleteRun. The public methods check their result pointers first and
// then, in nearly every case, run the private method of similar name inside call().
class PilotPhasePerformance final : public PilotPhaseReport<_PilotPhasePerformance> {
 public:
  PilotPhasePerformance() : PilotPhaseReport(kPilotPhasePerformanceProfile) {}

  // Takes effect for runs inserted afterwards. The pilot phase errors already stored in entries_
  // are not worked out again.
  HRESULT put_UseMSTO(VARIANT_BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    useMsto_ = *value;
    return com::S_OK;
  }
  HRESULT get_UseMSTO(VARIANT_BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = useMsto_;
    return com::S_OK;
  }
  HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N, VariantArray* header,
                                         VariantArray* values, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      // A Failure raised anywhere in insertRun is replaced by one general message. *result is
      // written only after the run has gone through completely, so it is left untouched on
      // failure.
      try {
        insertRun(MSTO, T1, T2, N, header, values);
      } catch (const Failure&) {
        fail("", "Unable to insert the values of parameters in Report.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  HRESULT CheckStatus(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] { *result = checkStatus(noErrorCount()) ? com::VARIANT_TRUE : com::VARIANT_FALSE; });
  }
  HRESULT ContinueRuns(int16_t runs) override {
    return call([&] { continueRuns(runs); });
  }
  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] { *result = checkPassOrFail() ? com::VARIANT_TRUE : com::VARIANT_FALSE; });
  }
  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      // Same pattern as for inserting a run: the detailed text, such as the one about 15 values,
      // gives way to a general message, and *result is set only on success.
      try {
        initialize(init);
      } catch (const Failure&) {
        fail("", "Unable to initialize the Report generation.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  HRESULT GetNoErrorIndCount(int16_t* result) override {
    if (result == nullptr) return E_POINTER;
    *result = noErrorCount();
    return com::S_OK;
  }
  // Runs the same tests that insertToDatabase performs by itself once enough pilots are usable,
  // and overwrites the sigma verdicts.
  HRESULT PerformSigma1Sigma2TypeTests() override {
    return call([&] { performSigmaTests(); });
  }
  // Tests a list and limits given by the caller instead of the stored limits. The outcome goes to
  // the three output pointers, and sigmaPass_ is not changed, so CheckPassOrFail does not see it.
  HRESULT CheckSigma1Sigma2Limits(VariantArray* ordered, double sigma1, double sigma2, double* error67, double* error95,
                                  VARIANT_BOOL* result) override {
    if (result == nullptr || error67 == nullptr || error95 == nullptr) return E_POINTER;
    return call([&] {
      const bool pass = checkSigma1Sigma2Limits(ordered, sigma1, sigma2, error67, error95, *trace_,
                                                [this] { return noErrorCount(); });
      *result = pass ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    });
  }
  HRESULT CheckOtherValues() override {
    return call([&] { checkOtherValues(); });
  }
  HRESULT GenerateReport() override { return generateReport(iid, "", "Unable to add Data to Report."); }

 private:
  static constexpr const com::IID& iid = _PilotPhasePerformance::iid;

  // A test name other than these two serves as its own description.
  void setTestDescription() override {
    if (h_.testName == "TS3_2_1")
      h_.testDescription = "AFLT Accuracy Test";
    else if (h_.testName == "TS3_2_2")
      h_.testDescription = "AFLT Sensitivity Test";
    else
      h_.testDescription = h_.testName;
  }

  void initialize(VariantArray* init) {
    // The upper bound is the last index, so 14 means the 15 elements 0 to 14.
    if (upperBound(init, 1) != 14) fail("", "Please pass 15 values in the initialize method.");
    // The order of this list is the order of elements 0 to 7 in the caller's array: pilot phase,
    // reference strength, Rx power, pilot strength. It differs from the order of the trace table
    // below, so the two must not be aligned with each other.
    double* limits[] = {&pnPhase1_, &pnPhase2_, &refPs1_, &refPs2_, &rxPwr1_, &rxPwr2_, &ps1_, &ps2_};
    for (int i = 0; i < 8; ++i) *limits[i] = toReal(element(*init, i));
    requiredIterations_ = toShort(element(*init, 8));
    deltaT_ = toReal(element(*init, 9));
    r1_ = toReal(element(*init, 10));
    r2_ = toReal(element(*init, 11));
    nMinimum_ = toShort(element(*init, 12));
    t1Limit_ = toLong(element(*init, 13));
    t2Limit_ = toLong(element(*init, 14));

    ClsTrace& t = *trace_;
    t.StartTable({"Initialisation Parameter", "Value"});
    t.AddTableRow({"PNPHASE1", fixed(pnPhase1_, 6)});
    t.AddTableRow({"PNPHASE2", fixed(pnPhase2_, 6)});
    t.AddTableRow({"RXPWR1", fixed(rxPwr1_, 6)});
    t.AddTableRow({"RXPWR2", fixed(rxPwr2_, 6)});
    t.AddTableRow({"REFPS1", fixed(refPs1_, 6)});
    t.AddTableRow({"REFPS2", fixed(refPs2_, 6)});
    t.AddTableRow({"PS1", fixed(ps1_, 6)});
    t.AddTableRow({"PS2", fixed(ps2_, 6)});
    t.AddTableRow({"No of Iterations", requiredIterations_});
    t.AddTableRow({"Delta T", fixed(deltaT_, 3)});
    t.AddTableRow({"R1", r1_});
    t.AddTableRow({"R2", r2_});
    t.AddTableRow({"T1", t1Limit_});
    t.AddTableRow({"N  (Provide Pilot Phase Measurement)", nMinimum_});
    t.AddTableRow({"T2 (Provide Pilot Phase Measurement)", t2Limit_});
    t.EndTable();
    // Both counters start again with each initialisation; insertRun advances iterationCount_.
    iterationCount_ = 0;
    extraIterations_ = 0;
  }

  // Stores one run and reports it. The first dimension of values is the pilot and the second its
  // eight columns; header holds the four strengths and powers shared by the run. The steps after
  // the loop build on each other: the run table prints the errors, the summary prints R, and the
  // database step uses both.
  void insertRun(int16_t msto, double t1, double t2, int16_t n, VariantArray* header, VariantArray* values) {
    if (upperBound(values, 2) != 7) fail("", "Please pass 8 values for each base station");
    const int32_t rows = upperBound(values, 1) + 1;
    ClsTrace& t = *trace_;
    writeBaseStationHead(t, rows);
    // The new pilots are appended behind those of earlier runs. With 8 pilots stored and 4 new
    // ones, first is 8 and last is 11.
    const int32_t first = static_cast<int32_t>(entries_.size());
    const int32_t last = first + rows - 1;
    // Keeps the index of each stored pilot within 16 bits; the check comes before anything is
    // appended.
    if (last > INT16_MAX) fail("", "Overflow");
    const int32_t runT1 = toLong(t1), runT2 = toLong(t2);
    for (int32_t i = 0; i < rows; ++i) {
      // The reference holds only until the next emplace_back, which may move the vector's storage,
      // so it must not outlive this pass of the loop.
      PilotEntry& e = entries_.emplace_back();
      e.pilotNumber = toShort(element(*values, i, 0));
      // Phases arrive in sixteenths of a chip: 12288 becomes 768 chips. The report multiplies by
      // 16 again to show the incoming value.
      e.bsPnPhase = toReal(element(*values, i, 1)) / 16;
      e.bsPilotStrength = toReal(element(*values, i, 2));
      e.mobPnPhase = toReal(element(*values, i, 3)) / 16;
      e.mobPilotStrength = toReal(element(*values, i, 4));
      e.rmsErrPhase = toReal(element(*values, i, 5));
      e.forcedError = toShort(element(*values, i, 6));
      e.errorIndication = toReal(element(*values, i, 7)) != 0;
      e.bsRefPilotStrength = toReal(element(*header, 0));
      e.mobRefPilotStrength = toReal(element(*header, 1));
      e.bsRxPower = toReal(element(*header, 2));
      e.mobRxPower = toReal(element(*header, 3));
      e.msto = msto;
      e.runT1 = runT1;
      e.runT2 = runT2;
      e.runN = n;
      // A negative RMS value marks the pilot as failed. The 240 is there to be seen in the table
      // and the report; as errorIndication is set too, it never enters the calculation of R.
      if (e.rmsErrPhase < 0) {
        t.OutputLine("BS " + std::to_string(i) + ": FORCING RMS VALUE TO 240 TO SHOW ERROR");
        e.rmsErrPhase = 240;
        e.errorIndication = true;
      }
    }
    calculateErrors(first, last);
    writeRunTable(first, last, rows);
    t.OutputLine("");
    t.OutputLine("<B>Calculating overall RMS Error so far</B>");
    calculateOverallRmsError(last);
    // The index is valid here because writeRunTable has already failed for a run without rows.
    writeRunSummary(entries_[static_cast<size_t>(first)]);
    insertLocationInformation(kPilotLocationTitle);
    t.OutputLine("Inserting test information into report...");
    insertToDatabase(first, last);
    // Reached only when the steps before it succeeded, so a run that failed in the database step
    // is not counted.
    iterationCount_ = add16(iterationCount_, 1);
  }

  // The signed pilot phase error in chips, folded once into the PN period of 32768 chips.
  double pilotPhaseError(const PilotEntry& e) const {
    // Example with no MSTO and no delta: a mobile phase of 32760 and a base station phase of 8
    // give 32752, which is above 16384 and folds to -16 chips.
    double m = e.mobPnPhase - e.bsPnPhase;
    // msto is in sixteenths of a chip like the incoming phases, so 32 adds 2 chips. The divisor
    // 16.0 keeps fractions that integer division would drop.
    if (useMsto_ != 0) m += e.msto / 16.0;
    // A deltaT_ of 10 takes 12.288 chips off.
    m -= deltaT_ * 1.2288;
    if (m < -16384)
      m += 32768;
    else if (m > 16384)
      m -= 32768;
    return m;
  }

  // Works on the pilots first to last of the new run only; errors of earlier runs stay as they
  // are. Pilots with an error indication are passed over and keep zeros.
  void calculateErrors(int32_t first, int32_t last) {
    // Pilot phase, pilot strength, reference pilot strength and total Rx power errors, in this order.
    for (int32_t i = first; i <= last; ++i) {
      PilotEntry& e = entries_[static_cast<size_t>(i)];
      if (e.errorIndication) continue;
      // A forced error is set to one above the second limit, so a limit of 3 gives 4 and the pilot
      // is bound to exceed it. pilotPhaseError stays zero in this branch.
      if (e.forcedError != 0) {
        e.pnPhaseError = pnPhase2_ + 1;
      } else {
        e.pilotPhaseError = pilotPhaseError(e);
        e.pnPhaseError = std::fabs(e.pilotPhaseError);
      }
    }
    for (int32_t i = first; i <= last; ++i) {
      PilotEntry& e = entries_[static_cast<size_t>(i)];
      if (e.errorIndication) continue;
      e.pilotStrengthError = e.forcedError != 0 ? ps2_ + 1 : std::fabs(e.mobPilotStrength - e.bsPilotStrength);
      e.refPilotStrengthError =
          e.forcedError != 0 ? refPs2_ + 1 : std::fabs(e.mobRefPilotStrength - e.bsRefPilotStrength);
      e.rxPowerError = e.forcedError != 0 ? rxPwr2_ + 1 : std::fabs(e.mobRxPower - e.bsRxPower);
    }
  }

  // Needs two passes, since the deviations require the finished mean. Example: signed phase errors
  // 1 and 3 with RMS values of 0.5 give a mean of 2, deviations of -1 and 1, normalised errors of
  // -2 and 2, and R = sqrt(8 / 2) = 2.
  void calculateOverallRmsError(int32_t last) {
    auto selected = [](const PilotEntry& e) { return !e.errorIndication && e.forcedError != 1; };
    double sum = 0;
    int count = 0;
    // Starts at 0 and not at the new run, because each new run shifts the mean and with it the
    // deviation of every selected pilot before it.
    for (int32_t i = 0; i <= last; ++i)
      if (selected(entries_[static_cast<size_t>(i)])) sum += entries_[static_cast<size_t>(i)].pilotPhaseError, ++count;
    const double etaMean = count > 0 ? sum / count : 0.0;
    double squares = 0;
    for (int32_t i = 0; i <= last; ++i) {
      PilotEntry& e = entries_[static_cast<size_t>(i)];
      // Stored before the selection test so that left-out pilots carry the mean too; the summary
      // and the report read it from the run's first pilot, whichever kind that is.
      e.etaMean = etaMean;
      if (!selected(e)) continue;
      // A zero RMS phase error cannot normalise the deviation: the run fails instead of dividing by it.
      if (e.rmsErrPhase == 0) fail("", "Division by zero");
      e.etaDeviation = e.pilotPhaseError - etaMean;
      e.normalisedError = e.etaDeviation / e.rmsErrPhase;
      squares += e.normalisedError * e.normalisedError;
    }
    // With no selected pilot R is 0, which passes only if the range r1_ to r2_ contains 0.
    rValue_ = count > 0 ? std::sqrt(squares / count) : 0.0;
    // Both ends of the range count as inside.
    rRangePass_ = r1_ <= rValue_ && rValue_ <= r2_;
  }

  void writeRunTable(int32_t first, int32_t last, int32_t rows) {
    ClsTrace& t = *trace_;
    // Writes a full row with one cell per pilot of the run; cell turns a pilot into the text to
    // show.
    auto row = [&](const char* start, auto cell) {
      t.Output(start);
      for (int32_t i = first; i <= last; ++i) t.Output("<td>" + cell(entries_[static_cast<size_t>(i)]) + "</td>");
      t.Output("</tr>");
    };
    row("<tr><td>BS PN</td>", [](const PilotEntry& e) { return general(e.bsPnPhase); });
    // Strengths are negated for display here, so a stored 7 is shown as -7. The stored value keeps
    // its sign for the error calculation and the report fields.
    row("<tr><td>BS PS</td>", [](const PilotEntry& e) { return general(-e.bsPilotStrength); });
    row("<tr><td>MOB PN</td>", [](const PilotEntry& e) { return general(e.mobPnPhase); });
    row("<tr><td>MOB PS</td>", [](const PilotEntry& e) { return general(-e.mobPilotStrength); });
    row("<tr><td>RMS_ERR_PHASE</td>", [](const PilotEntry& e) { return general(e.rmsErrPhase); });
    row("<tr><td>Err Ind</td>", [](const PilotEntry& e) { return std::string(e.errorIndication ? "Err" : "No Err"); });
    t.Output("<tr><td>BS RXPWR</td>");
    // A run without rows has no first entry to show.
    if (rows <= 0) fail("", "Subscript out of range");
    const PilotEntry& f = entries_[static_cast<size_t>(first)];
    t.Output("<td>" + general(f.bsRxPower) + "</td>");
    t.Output("</tr>");
    // These values are the same for the whole run or derived from such values, so a single cell
    // from the first pilot is enough.
    const std::pair<const char*, std::string> singles[] = {
        {"<tr><td>BS REF_PS</td>", general(f.bsRefPilotStrength)},
        {"<tr><td>MOB RXPWR</td>", general(f.mobRxPower)},
        {"<tr><td>MOB REF_PS</td>", general(f.mobRefPilotStrength)},
        {"<tr><td>MSTO</td>", std::to_string(f.msto)},
        {"<tr><td>T1</td>", std::to_string(f.runT1)},
        {"<tr><td>T2</td>", std::to_string(f.runT2)},
        {"<tr><td>N</td>", std::to_string(f.runN)},
        {"<tr><td>RXPWR Err</td>", fixed(f.rxPowerError, 6)},
        {"<tr><td>REFPS Err</td>", fixed(f.refPilotStrengthError, 6)}};
    for (const auto& [start, text] : singles) {
      t.Output(start);
      t.Output("<td>" + text + "</td>");
      t.Output("</tr>");
    }
    row("<tr><td>PN Err</td>", [](const PilotEntry& e) { return fixed(e.pnPhaseError, 6); });
    row("<tr><td>PS Err</td>", [](const PilotEntry& e) { return fixed(e.pilotStrengthError, 6); });
    t.Output("</table>");
  }

  // The states for T1, N and T2 concern this run alone and do not touch t1Pass_, nPass_ and
  // t2Pass_, which checkOtherValues forms over all runs. The state of R is cumulative.
  void writeRunSummary(const PilotEntry& f) {
    ClsTrace& t = *trace_;
    t.StartTable({"Result", "Value", "State (if applicable)"});
    t.AddTableRow({"T1: ", f.runT1, passText(f.runT1 < t1Limit_)});
    t.AddTableRow({"N: ", f.runN, passText(f.runN >= nMinimum_)});
    t.AddTableRow({"T2: ", f.runT2, passText(f.runT2 < t2Limit_)});
    t.AddTableRow({"etaMean: ", fixed(f.etaMean, 6)});
    t.AddTableRow({"etaTilde: ", fixed(f.etaDeviation, 6)});
    t.AddTableRow({"etaDash: ", fixed(f.normalisedError, 6)});
    t.AddTableRow({"m: ", fixed(f.pilotPhaseError, 6)});
    t.AddTableRow({"R: ", fixed(rValue_, 6), passText(rRangePass_)});
    t.EndTable();
  }

  // Writes the limits, then the pilots, then the run's own values, and adds verdicts only when
  // enough usable pilots have been gathered over all runs.
  void insertToDatabase(int32_t first, int32_t last) {
    try {
      frontPageOrNewRow();
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      addReportInfoField(228, fixed(pnPhase1_, 6));
      addReportInfoField(229, fixed(pnPhase2_, 6));
      addReportInfoField(230, fixed(rxPwr1_, 6));
      addReportInfoField(231, fixed(rxPwr2_, 6));
      addReportInfoField(232, fixed(refPs1_, 6));
      addReportInfoField(233, fixed(refPs2_, 6));
      addReportInfoField(234, fixed(ps1_, 6));
      addReportInfoField(235, fixed(ps2_, 6));
      addReportInfoField(238, fixed(deltaT_, 3));
      addReportInfoField(236, r1_);
      addReportInfoField(237, r2_);
      addReportInfoField(225, t1Limit_);
      addReportInfoField(226, nMinimum_);
      addReportInfoField(227, t2Limit_);
      for (int32_t i = first; i <= last; ++i) {
        const PilotEntry& e = entries_[static_cast<size_t>(i)];
        // Base stations are numbered from 1 in each run, whatever the position in entries_: with
        // first at 8, index 10 is base station 3.
        const int b = i - first + 1;
        // Marks both error values of a pilot whose errors were not calculated, so that their zeros
        // are not read as perfect results.
        const std::string mark = e.errorIndication ? " E" : "";
        addReportDataField(1001, b, e.pilotNumber);
        // A phase of 768 chips appears as "12 (12288)": first in units of 64 chips, then in the
        // sixteenths of a chip that were passed in.
        addReportDataField(1002, b, fixed(e.bsPnPhase / 64, 0) + " (" + fixed(e.bsPnPhase * 16, 0) + ")");
        addReportDataField(1003, b, fixed(e.bsPilotStrength, 0));
        addReportDataField(1004, b, fixed(e.mobPnPhase * 16, 0));
        addReportDataField(1005, b, fixed(e.mobPilotStrength, 1));
        addReportDataField(1006, b, fixed(e.rmsErrPhase, 2));
        addReportDataField(1007, b, fixed(e.pnPhaseError * 16, 1) + mark);
        addReportDataField(1008, b, fixed(e.pilotStrengthError, 1) + mark);
      }
      const PilotEntry& f = entries_[static_cast<size_t>(first)];
      addReportInfoField(101, fixed(f.mobRxPower, 1));
      addReportInfoField(100, fixed(f.bsRxPower, 1));
      addReportInfoField(102, fixed(f.rxPowerError, 1));
      addReportInfoField(113, f.runT1);
      addReportInfoField(114, f.runN);
      addReportInfoField(115, f.runT2);
      addReportInfoField(118, fixed(f.etaMean, 3));
      addReportInfoField(119, fixed(rValue_, 3) + " (Cumulative status is " + passText(rRangePass_) + ")");
      const int16_t usable = countWithoutErrorIndication(entries_);
      addReportInfoField(239, usable);
      // Below the minimum the run ends normally without verdict fields; only the cumulative state
      // of R has been reported.
      if (usable < kSigmaMinValues) return;
      // Both calls must precede the verdict list, which copies the flags as they stand when it is
      // built.
      performSigmaTests();
      checkOtherValues();
      const std::pair<bool, std::pair<int, int>> verdicts[] = {{t1Pass_, {120, 110}},       {nPass_, {121, 111}},
                                                               {t2Pass_, {122, 112}},       {sigmaPass_[0], {123, 105}},
                                                               {sigmaPass_[1], {124, 106}}, {sigmaPass_[2], {125, 107}},
                                                               {sigmaPass_[3], {126, 108}}, {rRangePass_, {127, 109}}};
      // Each verdict has one field for a pass and another for a failure, and only the matching one
      // is filled: R inside its range goes to 127, outside it to 109.
      for (const auto& [pass, fields] : verdicts)
        addReportInfoField(pass ? fields.first : fields.second, passText(pass));
      const bool overall = checkPassOrFail();
      addReportInfoField(overall ? 128 : 129, passText(overall));
    } catch (const Failure&) {
      fail("", "InsertToDatabase Failed");
    }
  }

  // Describes the four tests and hands them to performSigmaSeries, which gets a pointer to the
  // flag for each verdict, a way to fetch the ordered errors of a kind, R and the count of usable
  // pilots.
  void performSigmaTests() {
    const SigmaKind kinds[4] = {
        {"Performing Sigma-1 Sigma-2 Type test for Pilot Phase Error:  ", pnPhase1_, pnPhase2_, &sigmaPass_[0]},
        {"Performing Sigma-1 Sigma-2 Type test for Total Rx Power Error:  ", rxPwr1_, rxPwr2_, &sigmaPass_[1]},
        {"Performing Sigma-1 Sigma-2 Type test for Reference Pilot Strength Error:  ", refPs1_, refPs2_,
         &sigmaPass_[2]},
        {"Performing Sigma-1 Sigma-2 Type test for Pilot Strength Error:  ", ps1_, ps2_, &sigmaPass_[3]}};
    performSigmaSeries(
        kinds,
        [&](int kind) {
          return orderedValues(entries_, kinds[kind].limit2, [kind](const PilotEntry& e) {
            // The order here must match kinds, as one index selects the limits, the flag and the
            // error. Index 2, for example, is the reference pilot strength in both.
            const double errors[] = {e.pnPhaseError, e.rxPowerError, e.refPilotStrengthError, e.pilotStrengthError};
            return errors[kind];
          });
        },
        rValue_, [this] { return noErrorCount(); });
  }

  // Starts from a pass and lets any usable pilot of any run take it away, so one run outside a
  // limit keeps that verdict failed in later calls with the same limits. Pilots with an error
  // indication have no say.
  void checkOtherValues() {
    t1Pass_ = t2Pass_ = nPass_ = true;
    if (entries_.empty()) fail("", "Subscript out of range");
    for (const PilotEntry& e : entries_) {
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

  // Combines flags set elsewhere and calculates nothing anew. Since they start as false, the
  // answer is a failure until the sigma tests, checkOtherValues and a run's R have each delivered
  // a pass.
  bool checkPassOrFail() {
    const bool pass =
        t1Pass_ && t2Pass_ && nPass_ && sigmaPass_[0] && sigmaPass_[1] && sigmaPass_[2] && sigmaPass_[3] && rRangePass_;
    trace_->OutputLine(std::string("Checking for pass or failure: ") + passText(pass));
    return pass;
  }

  int16_t noErrorCount() const { return countWithoutErrorIndication(entries_); }

  double pnPhase1_ = 0, pnPhase2_ = 0, refPs1_ = 0, refPs2_ = 0, rxPwr1_ = 0, rxPwr2_ = 0, ps1_ = 0, ps2_ = 0;
  double r1_ = 0, r2_ = 0;
  int16_t nMinimum_ = 0;
  int32_t t1Limit_ = 0, t2Limit_ = 0;
  // The MSTO is applied unless the caller turns it off. The value is compared with zero because
  // VARIANT_TRUE is -1, not 1.
  VARIANT_BOOL useMsto_ = com::VARIANT_TRUE;
  // Pilots in the order of insertion, those of a run side by side; first and last in the methods
  // above are indexes into this list.
  std::vector<PilotEntry> entries_;
  double rValue_ = 0;
  bool rRangePass_ = false, t1Pass_ = false, t2Pass_ = false, nPass_ = false;
  // In the order of kinds in performSigmaTests: pilot phase, Rx power, reference pilot strength,
  // pilot strength.
  bool sigmaPass_[4] = {false, false, false, false};
};

}  // namespace

// The class lives in an unnamed namespace, so code outside this source reaches it through this
// function.
HRESULT createPilotPhasePerformance(const com::IID& iid, void** object) {
  return createReport<PilotPhasePerformance, _PilotPhasePerformance>(iid, object);
}

}  // namespace pdreport
