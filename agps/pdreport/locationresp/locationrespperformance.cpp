// The location-response performance report: per run the horizontal error of the reported position
// against the true one, and from 45 error-free runs on the T1, T2, N and sigma-1/sigma-2 verdicts.
#include "locationresp/locationcommon.h"
#include "statistics/series.h"
#include "statistics/sigma.h"

namespace pdreport {
namespace {

using com::E_POINTER;

const ClassProfile kLocationRespPerformanceProfile = {
    "LocationRespReport.rpt",
    &locationRespPerformanceMap,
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

// Initialize sets the limits, then each inserted run is appended to runs_, traced and written as a
// report row. The verdict flags are stored state: performSigmaTests sets latLongPass_,
// checkOtherValues sets the other three, and checkPassOrFail only combines what they left behind.
class LocationRespPerformance final : public LocationReport<_LocationRespPerformance> {
 public:
  // Nine values mean an upper bound of 8: the reported position in 0 to 4, the true one in 5 to 7
  // and the error flag in 8.
  LocationRespPerformance() : LocationReport(kLocationRespPerformanceProfile, 9) {}

  // A Failure inside the block is caught below and reported with one general message. The limits
  // are assigned as they are read, so a failure at element 3 leaves the first three already
  // replaced.
  HRESULT Initialize(VariantArray* init, VARIANT_BOOL* result) override {
    if (result == nullptr) return E_POINTER;
    return call([&] {
      try {
        if (upperBound(init, 1) != 4) fail("", "Please pass 5 values in the initialize method.");
        // The array holds T2 before N, while the trace table below lists N before T2.
        t1Limit_ = toLong(element(*init, 0));
        t2Limit_ = toLong(element(*init, 1));
        nLimit_ = toShort(element(*init, 2));
        latLong1Limit_ = toReal(element(*init, 3));
        latLong2Limit_ = toReal(element(*init, 4));
        trace_->StartTable({"Initialisation Parameter", "Value"});
        trace_->AddTableRow({"T1  (Provide Location Response)", t1Limit_});
        trace_->AddTableRow({"N  (Provide Location Response)", nLimit_});
        trace_->AddTableRow({"T2 (Provide Location Response)", t2Limit_});
        trace_->AddTableRow({"LATLONG1  (Provide Location Response)", latLong1Limit_});
        trace_->AddTableRow({"LATLONG2  (Provide Location Response)", latLong2Limit_});
        trace_->EndTable();
        iterationCount_ = 0;
        extraIterations_ = 0;
      } catch (const Failure&) {
        fail("Initialize", "An error occurred while initializing the values for the measurement");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  // The minimum run count is tested in insertToDatabase, not here, so a client call goes straight
  // to the sigma test.
  HRESULT PerformSigma1Sigma2TypeTests() override {
    return call([&] { performSigmaTests(); });
  }
  HRESULT GetNoErrorIndCount(int16_t* result) override {
    if (result == nullptr) return E_POINTER;
    *result = countWithoutErrorIndication(runs_);
    return com::S_OK;
  }
  // Works on the caller's values and limits and reports through the out parameters; latLongPass_
  // and so the overall verdict stay as they were.
  HRESULT CheckSigma1Sigma2Limits(VariantArray* ordered, double sigma1, double sigma2, double* error67, double* error95,
                                  VARIANT_BOOL* result) override {
    if (result == nullptr || error67 == nullptr || error95 == nullptr) return E_POINTER;
    return call([&] {
      const bool pass = checkSigma1Sigma2Limits(ordered, sigma1, sigma2, error67, error95, *trace_,
                                                [this] { return countWithoutErrorIndication(runs_); });
      *result = pass ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    });
  }
  HRESULT ContinueRuns(int16_t runs) override {
    return call([&] { continueRuns(runs); });
  }

 private:
  void setTestDescription() override { h_.testDescription = locationReportTitle(h_.testName); }

  void insertRun(double t1, double t2, int16_t n, double timeOfApp, const VariantArray& values) override {
    // The run has to be in runs_ before insertToDatabase, which reads runs_.back() and counts the
    // error-free runs. The reference holds only until the next newRun, as growing the vector may
    // move its entries.
    LocationRunEntry& e = newRun(t1, t2, n, values);
    e.errorIndication = toReal(element(values, 8)) != 0;
    // Must come before the distance, which measures against these members; the trace and the
    // report row read them too.
    readTruePosition(values);
    // A run with the error flag keeps the distance 0 and is marked "(ERROR)" in the trace and " E"
    // in the report row.
    if (!e.errorIndication)
      e.latLongError = horizontalDistance(e.lat, e.lon, e.height, trueLatitude_, trueLongitude_, trueHeight_);

    ClsTrace& t = *trace_;
    traceRunParameters(e);
    t.AddTableRow({"LATLONG Err :  ", fixed(e.latLongError, 3) + (e.errorIndication ? "(ERROR)" : "")});
    t.EndTable();
    t.OutputLine("Time into Scenario: " + general(timeOfApp) + " sec");
    t.StartTable({"Result", "Value", "State (if applicable)"});
    // These states judge this run alone and set no verdict flag; the flags come from
    // checkOtherValues over all runs.
    t.AddTableRow({"T1: ", e.t1, passText(e.t1 < t1Limit_)});
    t.AddTableRow({"N: ", e.n, passText(e.n >= nLimit_)});
    t.AddTableRow({"T2: ", e.t2, passText(e.t2 < t2Limit_)});
    t.EndTable();
    t.OutputLine("Inserting test information into report...");
    insertToDatabase(timeOfApp);
    // Counted last, so an exception leaving insertToDatabase skips the increment.
    iterationCount_ = add16(iterationCount_, 1);
  }

  void insertToDatabase(double timeOfApp) {
    try {
      frontPageOrNewRow();
      const LocationRunEntry& e = runs_.back();
      addReportInfoField(105, t1Limit_);
      addReportInfoField(106, nLimit_);
      addReportInfoField(107, t2Limit_);
      addReportInfoField(108, latLong1Limit_);
      addReportInfoField(109, latLong2Limit_);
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
      addReportInfoField(119, fixed(e.latLongError, 3) + (e.errorIndication ? " E" : ""));
      addReportInfoField(80, fixed(timeOfApp, 3));
      addReportInfoField(135, h_.msManufacturer);
      addReportInfoField(136, h_.msModel);
      addReportInfoField(138, h_.msEsn);
      addReportInfoField(202, h_.testName);
      // Below the minimum the row ends here without verdict fields. With the 45 named at the top
      // of the file, 50 runs of which 6 have the error flag still return, since 44 remain. Once
      // the minimum is reached, a later error run gets verdicts in its row as well.
      if (countWithoutErrorIndication(runs_) < kSigmaMinValues) return;
      // Both calls must precede the fields below, because they refresh the four flags from all
      // runs so far.
      performSigmaTests();
      checkOtherValues();
      // Pass and fail have separate field numbers, so a row gets one of each pair: T1 goes to 120
      // when it passes and to 147 when it fails.
      addReportInfoField(t1Pass_ ? 120 : 147, passText(t1Pass_));
      addReportInfoField(nPass_ ? 121 : 148, passText(nPass_));
      addReportInfoField(t2Pass_ ? 122 : 149, passText(t2Pass_));
      addReportInfoField(latLongPass_ ? 123 : 150, passText(latLongPass_));
      const bool overall = checkPassOrFail();
      addReportInfoField(overall ? 128 : 127, passText(overall));
    } catch (const Failure&) {
      fail("InsertToDatabase", "InsertToDatabase Failed");
    }
  }

  void performSigmaTests() {
    // Gives orderedValues the run data together with a forcedError, which LocationRunEntry does
    // not have and which is therefore 0 for each run.
    struct Usable {
      bool errorIndication;
      int16_t forcedError;
      double error;
    };
    std::vector<Usable> errors;
    errors.reserve(runs_.size());
    for (const LocationRunEntry& r : runs_) errors.push_back({r.errorIndication, 0, r.latLongError});
    const std::vector<double> ordered = orderedValues(errors, latLong2Limit_, [](const Usable& u) { return u.error; });
    trace_->OutputLine("Performing Sigma-1 Sigma-2 Type test for LATLONG Error:  ");
    double error67 = 0, error95 = 0;
    latLongPass_ = checkSigma1Sigma2Limits(ordered, latLong1Limit_, latLong2Limit_, &error67, &error95, *trace_,
                                           [this] { return countWithoutErrorIndication(runs_); });
    // Written after the check, which receives the addresses of both variables; they start at 0.
    addReportInfoField(124, fixed(error67, 3));
    addReportInfoField(125, fixed(error95, 3));
  }

  void checkOtherValues() override {
    // The flags start from true on each call and a single error-free run can clear them. With a T1
    // limit of 16, runs of 10 and 16 pass and one of 17 fails the whole test. If no error-free run
    // exists, all three stay true.
    t1Pass_ = t2Pass_ = nPass_ = true;
    for (const LocationRunEntry& r : runs_) {
      if (r.errorIndication) continue;
      if (r.t1 > t1Limit_) t1Pass_ = false;
      if (r.t2 > t2Limit_) t2Pass_ = false;
      if (r.n < nLimit_) nPass_ = false;
    }
    trace_->OutputLine("Checking state of \"other\" values:");
    trace_->StartTable({"Param", "State"});
    trace_->AddTableRow({"T1", passText(t1Pass_)});
    trace_->AddTableRow({"T2", passText(t2Pass_)});
    trace_->AddTableRow({"N", passText(nPass_)});
    trace_->EndTable();
  }

  bool checkPassOrFail() override {
    // Nothing is recomputed here, so the flags are as recent as the last checkOtherValues and
    // performSigmaTests.
    const bool pass = t1Pass_ && nPass_ && t2Pass_ && latLongPass_;
    trace_->OutputLine(std::string("Checking for pass or failure: ") + passText(pass));
    return pass;
  }

  int32_t t1Limit_ = 0, t2Limit_ = 0;
  int16_t nLimit_ = 0;
  double latLong1Limit_ = 0, latLong2Limit_ = 0;
  // False until the checks have run, so asking for the verdict before them gives a fail.
  bool t1Pass_ = false, t2Pass_ = false, nPass_ = false, latLongPass_ = false;
};

}  // namespace

// The class sits in an unnamed namespace, so other source files create it through this function.
HRESULT createLocationRespPerformance(const com::IID& iid, void** object) {
  return createReport<LocationRespPerformance, _LocationRespPerformance>(iid, object);
}

}  // namespace pdreport
