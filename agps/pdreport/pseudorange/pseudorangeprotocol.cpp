// The GPS pseudorange protocol report: every run's satellites are traced and stored; the first
// run stored decides the T2 and N verdicts.
#include "pseudorange/pseudorangecommon.h"
#include "report/reportframe.h"

namespace pdreport {
namespace {

using com::E_POINTER;

// One satellite of one run. The run's own values (msto, runT1, runT2, runN) are copied into each
// of its satellites, so the first entry of a run is enough to read them back.
struct ProtocolSatelliteEntry {
  int16_t svid = 0, svPrn = 0;
  // The mob values are the measured ones and the sat values the simulated ones; insertToDatabase
  // sends them to separate report codes.
  double mobCodePhase = 0, mobDoppler = 0, mobCNo = 0;
  double satCodePhase = 0, satDoppler = 0, satCNo = 0;
  double rangeRmsError = 0;
  int16_t msto = 0;
  int32_t runT1 = 0, runT2 = 0;
  int16_t runN = 0;
};

const ClassProfile kPseudorangeProtocolProfile = {
    "PseudorangeProtocolReport.rpt",
    &pseudorangeProtocolMap,
    12,
    1010,
    "Satellite number must be between 1 and 12",
    "Use only REF_ ReportFields for AddReportDataField",
    "An error occurred while adding a Report Info Field",
    "An error occurred while adding a Report Data Field",
    "You must setup the report front page information before calling InsertToDatabase",
    FrontPageErrors::Fixed,
    FrontPageOrder::Pseudorange,
    1009,
    1010,
    false};

// insertRun does the work for a run: it appends the satellites to entries_, traces them, then
// calls insertToDatabase with their index range, which in turn calls checkOtherValues to set the
// two verdict flags. CheckPassOrFail only combines those flags, so its answer is meaningful once a
// run has been inserted. Initialize supplies the limits and has to come before the first run,
// since both limits start at 0.
class PseudorangeProtocol final : public PseudorangeReport<_PseudorangeProtocol> {
 public:
  PseudorangeProtocol() : PseudorangeReport(kPseudorangeProtocolProfile) {}

  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    *result = t2Pass_ && nPass_ ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return com::S_OK;
  }
  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        // An upper bound of 1 means two elements: the T2 limit first, then the minimum N. The
        // trace below lists them the other way round.
        if (upperBound(init, 1) != 1) fail("", "Please pass 2 values in the initialize method.");
        t2Limit_ = toLong(element(*init, 0));
        nMinimum_ = toShort(element(*init, 1));
        trace_->StartTable({"Initialisation Parameter", "Value"});
        trace_->AddTableRow({"N  (Provide Pseudorange Measurement)", nMinimum_});
        trace_->AddTableRow({"T2 (Provide Pseudorange Measurement)", t2Limit_});
        trace_->EndTable();
        iterationCount_ = 0;
        extraIterations_ = 0;
      } catch (const Failure&) {
        // Replaces the more specific message of whatever failed inside, including the element
        // count check above.
        fail("Initialize", "Unable to initialize the values for the measurement in Report.");
      }
      *result = com::VARIANT_TRUE;
    });
  }

 private:
  void setTestDescription() override { h_.testDescription = pseudorangeProtocolTitle(h_.testName); }

  void insertRun(int16_t msto, double t1, double t2, int16_t n, double timeOfApp, VariantArray* values) override {
    // The second dimension holds the nine values of a satellite, indexes 0 to 8; the first
    // dimension counts satellites, so an upper bound of 3 gives 4 rows.
    if (upperBound(values, 2) != 8) fail("", "Please pass 9 values for each satellite");
    const int32_t rows = upperBound(values, 1) + 1;
    ClsTrace& t = *trace_;
    t.Output("<table><tr>");
    t.Output("<td><b>Value</b></td>");
    for (int32_t i = 0; i < rows; ++i) t.Output("<td><b>Satellite " + std::to_string(i + 1) + "</b></td>");
    t.Output("</tr>");
    // The run occupies entries first to last. With 3 entries already stored and 4 rows passed,
    // that is 3 to 6.
    const int32_t first = static_cast<int32_t>(entries_.size());
    const int32_t last = first + rows - 1;
    // Checked before anything is appended, so a run that would push the last index past 32767 adds
    // no entries.
    if (last > INT16_MAX) fail("", "Overflow");
    const int32_t runT1 = toLong(t1), runT2 = toLong(t2);
    for (int32_t i = 0; i < rows; ++i) {
      // The reference holds only until the next emplace_back, which may move the vector's storage;
      // each pass therefore takes a new one.
      ProtocolSatelliteEntry& e = entries_.emplace_back();
      e.svid = toShort(element(*values, i, 0));
      e.svPrn = toShort(element(*values, i, 1));
      e.mobCodePhase = toReal(element(*values, i, 2));
      e.mobDoppler = toReal(element(*values, i, 3));
      e.mobCNo = toReal(element(*values, i, 4));
      e.satCodePhase = toReal(element(*values, i, 5));
      e.satDoppler = toReal(element(*values, i, 6));
      e.satCNo = toReal(element(*values, i, 7));
      e.rangeRmsError = toReal(element(*values, i, 8));
      e.msto = msto;
      e.runT1 = runT1;
      e.runT2 = runT2;
      e.runN = n;
      // A negative error is replaced in the stored entry itself, so both the trace table and the
      // report show 120.
      if (e.rangeRmsError < 0) {
        t.OutputLine("Sat " + std::to_string(i) + ": FORCING RMS VALUE TO 120 TO SHOW ERROR");
        e.rangeRmsError = 120;
      }
    }
    // Writes one table line per quantity with a column per satellite, reading the stored entries,
    // so converted and replaced values appear rather than the raw input.
    auto row = [&](const char* start, auto cell) {
      t.Output(start);
      for (int32_t i = first; i <= last; ++i) t.Output("<td>" + cell(entries_[static_cast<size_t>(i)]) + "</td>");
      t.Output("</tr>");
    };
    using E = ProtocolSatelliteEntry;
    row("<tr><td>SVID</td>", [](const E& e) { return std::to_string(e.svid); });
    row("<tr><td>SV PRN</td>", [](const E& e) { return std::to_string(e.svPrn); });
    row("<tr><td>Mob CP</td>", [](const E& e) { return general(e.mobCodePhase); });
    row("<tr><td>Mob Dop</td>", [](const E& e) { return general(e.mobDoppler); });
    row("<tr><td>Mob CNo</td>", [](const E& e) { return general(e.mobCNo); });
    row("<tr><td>Sat CP</td>", [](const E& e) { return general(e.satCodePhase); });
    row("<tr><td>Sat Dop</td>", [](const E& e) { return general(e.satDoppler); });
    row("<tr><td>Sat CNo</td>", [](const E& e) { return general(e.satCNo); });
    row("<tr><td>PS_RANGE_RMS_ERR</td>", [](const E& e) { return general(e.rangeRmsError); });
    t.Output("<tr><td>MSTO</td>");
    // A run without rows has no first entry to show.
    if (rows <= 0) fail("", "Subscript out of range");
    const E& f = entries_[static_cast<size_t>(first)];
    t.Output("<td>" + std::to_string(f.msto) + "</td>");
    t.Output("</tr>");
    for (const auto& [start, value] : {std::pair<const char*, int32_t>{"<tr><td>T2</td>", f.runT2},
                                       std::pair<const char*, int32_t>{"<tr><td>N</td>", f.runN}}) {
      t.Output(start);
      t.Output("<td>" + std::to_string(value) + "</td>");
      t.Output("</tr>");
    }
    t.Output("</table>");
    // Set first because the location title on the next line is built from it.
    timeIntoScenario_ = timeOfApp;
    insertLocationInformation(scenarioLocationTitle(timeIntoScenario_));
    t.OutputLine("Inserting test information into report...");
    insertToDatabase(first, last, timeOfApp);
    // Reached only when the insertion succeeded, as a failure leaves by exception.
    iterationCount_ = add16(iterationCount_, 1);
  }

  void insertToDatabase(int32_t first, int32_t last, double timeOfApp) {
    try {
      // Has to precede the field writes: Recordset::update writes to the last row and fails when
      // there is none.
      frontPageOrNewRow();
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      for (int32_t i = first; i <= last; ++i) {
        const ProtocolSatelliteEntry& e = entries_[static_cast<size_t>(i)];
        // Satellite numbers restart at 1 in each run: with first = 3, entry 5 is satellite 3, and
        // pseudorangeProtocolMap places its code 1001 in field 25.
        const int s = i - first + 1;
        addReportDataField(1001, s, e.svPrn);
        addReportDataField(1002, s, fixed(e.satCodePhase, 3));
        addReportDataField(1003, s, fixed(e.satDoppler, 1));
        addReportDataField(1004, s, fixed(e.satCNo, 0));
        addReportDataField(1005, s, fixed(e.mobCodePhase, 3));
        addReportDataField(1006, s, fixed(e.mobDoppler, 1));
        addReportDataField(1007, s, fixed(e.mobCNo, 0));
        addReportDataField(1008, s, fixed(e.rangeRmsError, 2));
      }
      // Must run before the verdict fields below, which read the flags it sets.
      checkOtherValues();
      // N and T2 are shown from this run, whereas the verdicts beside them come from the first
      // stored run.
      const ProtocolSatelliteEntry& f = entries_[static_cast<size_t>(first)];
      addReportInfoField(116, f.runN);
      addReportInfoField(117, f.runT2);
      addReportInfoField(114, nMinimum_);
      addReportInfoField(115, t2Limit_);
      addReportInfoField(118, fixed(timeOfApp, 3));
      // Each verdict has one field for a pass and another for a fail, and only one is written. If
      // N fails and T2 passes, fields 111, 122 and 2 are filled.
      addReportInfoField(nPass_ ? 121 : 111, passText(nPass_));
      addReportInfoField(t2Pass_ ? 122 : 112, passText(t2Pass_));
      const bool overall = t2Pass_ && nPass_;
      addReportInfoField(overall ? 128 : 2, passText(overall));
    } catch (const Failure&) {
      fail("InsertTodatabase", "InsertToDatabase Failed");
    }
  }

  void checkOtherValues() override {
    t2Pass_ = nPass_ = true;
    // front() on an empty vector is undefined, so this case is turned into a failure.
    if (entries_.empty()) fail("", "Subscript out of range");
    const ProtocolSatelliteEntry& e = entries_.front();
    // Both limits are inclusive: with a T2 limit of 16, a run at 16 passes and one at 17 fails; N
    // equal to the minimum passes.
    if (e.runT2 > t2Limit_) t2Pass_ = false;
    if (e.runN < nMinimum_) nPass_ = false;
    trace_->OutputLine("Checking state of \"other\" values:");
    trace_->StartTable({"Param", "State"});
    trace_->AddTableRow({"T2", passText(t2Pass_)});
    trace_->AddTableRow({"N", passText(nPass_)});
    trace_->EndTable();
  }

  int16_t nMinimum_ = 0;
  int32_t t2Limit_ = 0;
  std::vector<ProtocolSatelliteEntry> entries_;
  // False until checkOtherValues has run, so CheckPassOrFail reports a fail before any insertion.
  bool t2Pass_ = false, nPass_ = false;
};

}  // namespace

HRESULT createPseudorangeProtocol(const com::IID& iid, void** object) {
  return createReport<PseudorangeProtocol, _PseudorangeProtocol>(iid, object);
}

}  // namespace pdreport
