// The AFLT pilot-phase protocol report: every run is traced and stored; the latest run alone
// decides the T2 and N verdicts.
#include "pilotphase/pilotphasecommon.h"
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_POINTER;

// One base station as measured in one run. The reference strengths, receive powers, MSTO, T1, T2
// and N belong to the whole run and are repeated in each of its entries, so the first entry can
// stand for the run when they are printed. Both PN phases are held divided by 16.
struct ProtocolPilotEntry {
  int16_t bsNumber = 0;
  double bsRefPilotStrength = 0, mobRefPilotStrength = 0, bsRxPower = 0, mobRxPower = 0;
  double mobPnPhase = 0, mobPilotStrength = 0, rmsErrPhase = 0;
  double bsPnPhase = 0, bsPilotStrength = 0;
  int16_t msto = 0;
  int32_t runT1 = 0, runT2 = 0;
  int16_t runN = 0;
};

// The values bind by position, so their order must follow the members of ClassProfile.
const ClassProfile kPilotPhaseProtocolProfile = {
    "PilotPhaseProtocolReport.rpt",
    &pilotPhaseProtocolMap,
    6,
    1010,
    "Base Station number must be between 1 and 6",
    "Use only XXXX_REF_ ReportFields for AddReportDataField",
    nullptr,
    nullptr,
    "You must setup the report front page information before calling InsertToDatabase.",
    FrontPageErrors::Caught,
    FrontPageOrder::PilotPhase,
    1007,
    1008,
    false};

// Runs lie one after another in a single vector, and insertRun works on the index range first to
// last of the run it has just appended. Initialize supplies the two limits that the verdicts are
// compared with, so it has to come before the first run.
class PilotPhaseProtocol final : public PilotPhaseReport<_PilotPhaseProtocol> {
 public:
  PilotPhaseProtocol() : PilotPhaseReport(kPilotPhaseProtocolProfile) {}

  // The array holds the T2 limit first and the N minimum second, while the trace lists N first.
  // With {20, 5} a run needs T2 of at most 20 and N of at least 5.
  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        // upperBound gives the highest index, not the count, so 1 stands for two values.
        if (upperBound(init, 1) != 1) fail("", "Please pass 2 values in the initialize method.");
        t2Limit_ = toLong(element(*init, 0));
        nMinimum_ = toShort(element(*init, 1));
        trace_->StartTable({"Initialisation Parameter", "Value"});
        trace_->AddTableRow({"N  (Provide Pilot Phase Measurement)", nMinimum_});
        trace_->AddTableRow({"T2 (Provide Pilot Phase Measurement)", t2Limit_});
        trace_->EndTable();
        iterationCount_ = 0;
        extraIterations_ = 0;
      } catch (const Failure&) {
        // Failing again from inside the handler replaces the inner text, such as the one about the
        // number of values, and skips the assignment to *result.
        fail("Initialize", "AUnable to initialize the values for the measurement of Report generation.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N, VariantArray* header,
                                         VariantArray* values, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        insertRun(MSTO, T1, T2, N, header, values);
      } catch (const Failure&) {
        fail("InsertParametersForCompleteRun", "Unable to insert the values of parameters in the Report.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  // Reports the flags as the latest insertRun left them and computes nothing itself. Both start
  // false, so the answer before any run is VARIANT_FALSE.
  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    *result = t2Pass_ && nPass_ ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return com::S_OK;
  }
  HRESULT GenerateReport() override { return generateReport(iid, "GenerateReport", nullptr); }

 private:
  static constexpr const com::IID& iid = _PilotPhaseProtocol::iid;

  // The test name serves as the description first and is then replaced if the table knows it, so
  // an unlisted id appears in the report unchanged.
  void setTestDescription() override {
    static const std::pair<const char*, const char*> titles[] = {
        {"TS3_3_1", "AFLT Position Location Session on Paging Channel Test"},
        {"TS3_3_2_1", "Mobile Station Originated AFLT Position Location Session on the Access Channel Test"},
        {"TS3_3_2_2", "Mobile Station Originated AFLT Position Location Session on the Dedicated Channel Test"},
        {"TS15_1_4_2", "Position Determination Test for AFLT"}};
    h_.testDescription = h_.testName;
    for (const auto& [name, title] : titles)
      if (h_.testName == name) h_.testDescription = title;
  }

  // Appends the run's rows to entries_, traces them as a table with one column per base station,
  // sets the verdicts and then stores the run. The columns of values are station number, its PN
  // phase and pilot strength, the mobile's PN phase and pilot strength, and the RMS error.
  void insertRun(int16_t msto, double t1, double t2, int16_t n, VariantArray* header, VariantArray* values) {
    if (upperBound(values, 2) != 5) fail("", "Please pass 6 values for each measurement.");
    const int32_t rows = upperBound(values, 1) + 1;
    ClsTrace& t = *trace_;
    writeBaseStationHead(t, rows);
    const int32_t first = static_cast<int32_t>(entries_.size());
    const int32_t last = first + rows - 1;
    // The highest entry index has to fit 16 bits. With 32760 entries present, 8 more rows end at
    // 32767 and are accepted, while 9 fail. The test comes before the loop, so a refused run adds
    // no entries.
    if (last > INT16_MAX) fail("", "Overflow");
    const int32_t runT1 = toLong(t1), runT2 = toLong(t2);
    for (int32_t i = 0; i < rows; ++i) {
      ProtocolPilotEntry& e = entries_.emplace_back();
      e.bsNumber = toShort(element(*values, i, 0));
      // Both phases are scaled down here and multiplied by 16 again for the report: an input of
      // 160 is traced as 10 and stored as 160.
      e.bsPnPhase = toReal(element(*values, i, 1)) / 16;
      e.bsPilotStrength = toReal(element(*values, i, 2));
      e.mobPnPhase = toReal(element(*values, i, 3)) / 16;
      e.mobPilotStrength = toReal(element(*values, i, 4));
      e.rmsErrPhase = toReal(element(*values, i, 5));
      e.bsRefPilotStrength = toReal(element(*header, 0));
      e.mobRefPilotStrength = toReal(element(*header, 1));
      e.bsRxPower = toReal(element(*header, 2));
      e.mobRxPower = toReal(element(*header, 3));
      e.msto = msto;
      e.runT1 = runT1;
      e.runT2 = runT2;
      e.runN = n;
      // A negative error is replaced before anything is printed, so the trace and the report both
      // show 240. The number in the message is the row index counted from 0, not bsNumber.
      if (e.rmsErrPhase < 0) {
        t.OutputLine("BS " + std::to_string(i) + ": FORCING RMS VALUE TO 240 TO SHOW ERROR");
        e.rmsErrPhase = 240;
      }
    }
    // Writes one table row with a cell for each entry of this run. For a run without rows, last is
    // first - 1 and the loop writes no cells.
    auto row = [&](const char* start, auto cell) {
      t.Output(start);
      for (int32_t i = first; i <= last; ++i) t.Output("<td>" + cell(entries_[static_cast<size_t>(i)]) + "</td>");
      t.Output("</tr>");
    };
    using E = ProtocolPilotEntry;
    row("<tr><td>BS PN</td>", [](const E& e) { return general(e.bsPnPhase); });
    row("<tr><td>BS PS</td>", [](const E& e) { return general(e.bsPilotStrength); });
    row("<tr><td>MOB PN</td>", [](const E& e) { return general(e.mobPnPhase); });
    row("<tr><td>MOB PS</td>", [](const E& e) { return general(e.mobPilotStrength); });
    row("<tr><td>RMS_ERR_PHASE</td>", [](const E& e) { return general(e.rmsErrPhase); });
    t.Output("<tr><td>BS RXPWR</td>");
    // A run without rows has no first entry to show.
    if (rows <= 0) fail("", "Subscript out of range");
    // The reference stays valid to the end of the method because nothing is appended to entries_
    // after this point.
    const E& f = entries_[static_cast<size_t>(first)];
    t.Output("<td>" + general(f.bsRxPower) + "</td>");
    t.Output("</tr>");
    const std::pair<const char*, std::string> singles[] = {{"<tr><td>BS REF_PS</td>", general(f.bsRefPilotStrength)},
                                                           {"<tr><td>MOB RXPWR</td>", general(f.mobRxPower)},
                                                           {"<tr><td>MOB REF_PS</td>", general(f.mobRefPilotStrength)},
                                                           {"<tr><td>MSTO</td>", std::to_string(f.msto)},
                                                           {"<tr><td>T2</td>", std::to_string(f.runT2)},
                                                           {"<tr><td>N</td>", std::to_string(f.runN)}};
    for (const auto& [start, text] : singles) {
      t.Output(start);
      t.Output("<td>" + text + "</td>");
      t.Output("</tr>");
    }
    t.Output("</table>");
    t.OutputLine("");
    t.OutputLine("<B>Calculating overall RMS Error so far</B>");
    // The latest run alone decides the verdict.
    t2Pass_ = f.runT2 <= t2Limit_;
    // Reaching the minimum exactly is a pass. Both flags are overwritten here, so a good run after
    // a bad one turns the verdict back to pass.
    nPass_ = f.runN >= nMinimum_;
    t.StartTable({"Result", "Value", "State (if applicable)"});
    t.AddTableRow({"N: ", f.runN, passText(f.runN >= nMinimum_)});
    t.AddTableRow({"T2: ", f.runT2, passText(f.runT2 < t2Limit_)});
    t.EndTable();
    insertLocationInformation(kPilotLocationTitle);
    t.OutputLine("Inserting test information into report...");
    // The verdict flags must be set by now, since the stored fields are chosen from them.
    insertToDatabase(first, last);
    // Reached only when the run has been traced and stored, so a failed run is not counted.
    iterationCount_ = add16(iterationCount_, 1);
  }

  // Writes the identity fields, then one group of data fields per base station, then the run's
  // values, limits and verdicts.
  void insertToDatabase(int32_t first, int32_t last) {
    try {
      frontPageOrNewRow();
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      for (int32_t i = first; i <= last; ++i) {
        const ProtocolPilotEntry& e = entries_[static_cast<size_t>(i)];
        // Report columns count from 1 within the run: with first at 12, entry 14 goes to column 3.
        const int b = i - first + 1;
        addReportDataField(1001, b, e.bsNumber);
        addReportDataField(1002, b, fixed(e.bsPnPhase * 16, 0));
        addReportDataField(1003, b, fixed(e.bsPilotStrength, 0));
        addReportDataField(1004, b, fixed(e.mobPnPhase * 16, 0));
        addReportDataField(1005, b, fixed(e.mobPilotStrength, 1));
        addReportDataField(1006, b, fixed(e.rmsErrPhase, 2));
      }
      const ProtocolPilotEntry& f = entries_[static_cast<size_t>(first)];
      addReportInfoField(118, f.runN);
      addReportInfoField(119, f.runT2);
      addReportInfoField(114, nMinimum_);
      addReportInfoField(115, t2Limit_);
      // Each verdict has one field for pass and another for fail, and just one of the two is
      // filled: N goes to 121 or 111, T2 to 122 or 112.
      addReportInfoField(nPass_ ? 121 : 111, passText(nPass_));
      addReportInfoField(t2Pass_ ? 122 : 112, passText(t2Pass_));
      const bool overall = t2Pass_ && nPass_;
      addReportInfoField(overall ? 128 : 204, passText(overall));
    } catch (const Failure& f) {
      // The text of the original failure is passed on through caught, but
      // InsertParametersForCompleteRun then replaces it with its own message.
      fail("InsertToDatabase", caught(f));
    }
  }

  int16_t nMinimum_ = 0;
  int32_t t2Limit_ = 0;
  // Entries of all runs in the order of insertion.
  std::vector<ProtocolPilotEntry> entries_;
  bool t2Pass_ = false, nPass_ = false;
};

}  // namespace

// The class lies in an unnamed namespace, so other source files can create it only through this
// function.
HRESULT createPilotPhaseProtocol(const com::IID& iid, void** object) {
  return createReport<PilotPhaseProtocol, _PilotPhaseProtocol>(iid, object);
}

}  // namespace pdreport
