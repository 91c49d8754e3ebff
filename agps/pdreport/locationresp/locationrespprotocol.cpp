// The location-response protocol report: every run is traced and stored; the first run of the
// object decides the T2 and N verdicts of every row.
#include "locationresp/locationcommon.h"

namespace pdreport {
namespace {

using com::E_POINTER;

const ClassProfile kLocationRespProtocolProfile = {
    "LocationRespProtocolReport.rpt",
    &locationRespProtocolMap,
    12,
    1002,
    "Satellite number must be between 1 and 12",
    "Use only REF_ReportFields for AddReportDataField",
    "An error occurred while adding a Report Info Field",
    nullptr,
    "You must setup the report front page information before calling InsertToDatabase",
    FrontPageErrors::PrefixCaught,
    FrontPageOrder::Pseudorange,
    1001,
    1002,
    true};

// Judges only N and T2; there is no error flag, distance or minimum run count, so each row carries
// verdicts from the first run on. Initialize supplies the limits, insertRun stores and traces a
// run, and insertToDatabase refreshes the flags before it writes them.
class LocationRespProtocol final : public LocationReport<_LocationRespProtocol> {
 public:
  // Eight values mean an upper bound of 7: the reported position in 0 to 4 and the true one in 5
  // to 7.
  LocationRespProtocol() : LocationReport(kLocationRespProtocolProfile, 8) {}

  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        // An upper bound of 1 means two elements, T2 first and N second, the reverse of the trace
        // table's order.
        if (upperBound(init, 1) != 1) fail("", "Please pass 2 values in the initialize method.");
        t2Limit_ = toLong(element(*init, 0));
        nLimit_ = toShort(element(*init, 1));
        trace_->StartTable({"Initialisation Parameter", "Value"});
        trace_->AddTableRow({"N  (Provide Location Response)", nLimit_});
        trace_->AddTableRow({"T2 (Provide Location Response)", t2Limit_});
        trace_->EndTable();
        // Reached only when both limits were read and traced; a Failure before this point leaves
        // the counters unchanged.
        iterationCount_ = 0;
        extraIterations_ = 0;
      } catch (const Failure&) {
        fail("Initialize", "An error occurred while initializing the values for the measurement");
      }
      *result = com::VARIANT_TRUE;
    });
  }

 private:
  void setTestDescription() override {
    static const std::pair<const char*, const char*> titles[] = {
        {"TS3_3_1", "AFLT Position Location Session on Paging Channel Test"},
        {"TS3_3_2_1", "Mobile Station Originated AFLT Position Location Session on the Access Channel Test"},
        {"TS3_3_2_2", "Mobile Station Originated AFLT Position Location Session on the Dedicated Channel Test"},
        {"TS2_2_1", "GPS Position Location Session on the Paging Channel Test"},
        {"TS2_2_2_1", "Mobile Station Originated GPS Position Location Session on the Access Channel Test"},
        {"TS2_2_2_2", "Mobile Station Originated GPS Position Location Session on the Dedicated Channel Test"},
        {"TS15_1_4_1", "Position Determination Test for GPS"},
        {"TS15_1_4_2", "Position Determination Test for AFLT"},
        {"TS15_1_4_3", "Position Determination Test for HYBRID"}};
    // The test name is the fallback that remains when no title matches. The comparison takes the
    // whole name, so "TS2_2_2" would not match "TS2_2_2_1".
    h_.testDescription = h_.testName;
    for (const auto& [name, title] : titles)
      if (h_.testName == name) h_.testDescription = title;
  }

  void insertRun(double t1, double t2, int16_t n, double timeOfApp, const VariantArray& values) override {
    // Appending first guarantees that runs_.front() exists when insertToDatabase reads it.
    LocationRunEntry& e = newRun(t1, t2, n, values);
    readTruePosition(values);

    ClsTrace& t = *trace_;
    traceRunParameters(e);
    t.EndTable();
    t.OutputLine("Time into Scenario: " + general(timeOfApp) + " sec");
    t.StartTable({"Result", "Value", "State (if applicable)"});
    // The states here judge the current run, while the row's verdicts judge the first. With a T2
    // limit of 20, a first run of 10 and a second of 25, the second run's trace shows T2 failing
    // but its row stores a T2 pass. T1 has no limit in this class and so no state.
    t.AddTableRow({"N: ", e.n, passText(e.n >= nLimit_)});
    t.AddTableRow({"T2: ", e.t2, passText(e.t2 < t2Limit_)});
    t.EndTable();
    t.OutputLine("Inserting test information into report...");
    insertToDatabase(timeOfApp);
    iterationCount_ = add16(iterationCount_, 1);
  }

  void insertToDatabase(double timeOfApp) {
    try {
      frontPageOrNewRow();
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      addReportInfoField(106, nLimit_);
      addReportInfoField(107, t2Limit_);
      // The reported values of each row come from the first run, like the verdicts; the true
      // position and the time are those of the current call.
      const LocationRunEntry& e = runs_.front();
      addReportInfoField(114, e.n);
      addReportInfoField(113, e.t1);
      addReportInfoField(115, e.t2);
      addReportInfoField(116, e.lat);
      addReportInfoField(117, e.lon);
      addReportInfoField(103, e.locUncertaintyA);
      addReportInfoField(104, e.locUncertaintyP);
      addReportInfoField(118, e.height);
      addReportInfoField(100, trueLatitude_);
      addReportInfoField(101, trueLongitude_);
      addReportInfoField(102, trueHeight_);
      // Must run before the verdict fields and checkPassOrFail, which read the flags it sets.
      checkOtherValues();
      addReportInfoField(80, fixed(timeOfApp, 3));
      // Field numbers belong to one report: 123 and 124 are the fail fields for N and T2 here,
      // while the performance report puts its LATLONG pass and its 67 percent error there.
      addReportInfoField(nPass_ ? 121 : 123, passText(nPass_));
      addReportInfoField(t2Pass_ ? 122 : 124, passText(t2Pass_));
      const bool overall = checkPassOrFail();
      addReportInfoField(overall ? 128 : 127, passText(overall));
    } catch (const Failure&) {
      fail("InsertToDatabase", "InsertToDatabase Failed");
    }
  }

  void checkOtherValues() override {
    t2Pass_ = nPass_ = true;
    // A client can call CheckOtherValues before any run, and front() on an empty vector is
    // undefined. The path through insertRun does not get here, as it has just added a run.
    if (runs_.empty()) fail("", "Subscript out of range");
    // A value equal to its limit passes: T2 fails only above its limit and N only below.
    if (runs_.front().t2 > t2Limit_) t2Pass_ = false;
    if (runs_.front().n < nLimit_) nPass_ = false;
    trace_->OutputLine("Checking state of \"other\" values:");
    trace_->StartTable({"Param", "State"});
    trace_->AddTableRow({"T2", passText(t2Pass_)});
    trace_->AddTableRow({"N", passText(nPass_)});
    trace_->EndTable();
  }

  bool checkPassOrFail() override {
    // Combines the stored flags without looking at runs_, so it repeats the result of the last
    // checkOtherValues.
    const bool pass = nPass_ && t2Pass_;
    trace_->OutputLine(std::string("Checking for pass or failure: ") + passText(pass));
    return pass;
  }

  int32_t t2Limit_ = 0;
  int16_t nLimit_ = 0;
  // Both start false, so the verdict is a fail until checkOtherValues has run.
  bool t2Pass_ = false, nPass_ = false;
};

}  // namespace

HRESULT createLocationRespProtocol(const com::IID& iid, void** object) {
  return createReport<LocationRespProtocol, _LocationRespProtocol>(iid, object);
}

}  // namespace pdreport
