// The report adapters: each creates the report object of its kind, gives it the front page and the
// limits, and turns the measurements a session collected into runs of the report.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assistgen.h"
#include "generatorprotocol.h"
#include "pdrecords.h"
#include "pdreport.h"
#include "pdstack.h"

namespace pdstack {

namespace {

using com::HRESULT;
using com::Ptr;
using com::Variant;
using com::VARIANT_BOOL;
using VariantArray = com::SafeArray<com::Variant>;

// The report classes enter the class table when their library loads; this reference keeps the
// library linked.
[[maybe_unused]] volatile auto keepReportLibrary = &pdreport::DllCanUnloadNow;

constexpr double kUncertaintyLimit = 12288;  // m: a larger uncertainty marks the position as an error
constexpr double kPilotRmsError = 240;       // RMS_ERR_PHASE the phone reports for a pilot in error
constexpr double kRangeRmsError = 120;       // PS_RANGE_RMS_ER the phone reports for a satellite in error

// The format must hold exactly one conversion for a double. Text beyond 95 characters is cut
// rather than overrunning the buffer, and the newline seen in the log messages comes from the
// callers' formats.
std::string formatted(const char* fmt, double value) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

// A failed report call: the report's error as a COM error, passed up to the session method.
void check(HRESULT hr) {
  // Success codes other than S_OK pass as success. A report can also refuse data through its
  // VARIANT_BOOL output, which the insert calls test separately.
  if (com::FAILED(hr)) throw com::ComError(hr);
}

template <class I>
I& require(const Ptr<I>& p) {
  // A report method called before initialise, or a record run with no record attached, ends here
  // as E_POINTER instead of dereferencing null.
  if (!p) throw com::ComError(com::E_POINTER);
  return *p.get();
}

VariantArray values1D(const std::vector<double>& values) {
  // The bound pair is element count, then lower bound, so the indices run from 0 to size - 1.
  VariantArray a({{static_cast<uint32_t>(values.size()), 0}});
  for (size_t i = 0; i < values.size(); ++i) a.put({static_cast<int32_t>(i)}, Variant(values[i]));
  return a;
}

// A (rows, width) array, element (r, c) column c of row r.
VariantArray rows2D(const std::vector<std::vector<double>>& rows, size_t width) {
  // Both dimensions start at 0. A row shorter than width is padded with 0.0 and a longer one is
  // cut, so the report gets a full rectangle whatever the rows hold.
  VariantArray a({{static_cast<uint32_t>(rows.size()), 0}, {static_cast<uint32_t>(width), 0}});
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < width; ++c)
      a.put({static_cast<int32_t>(r), static_cast<int32_t>(c)}, Variant(c < rows[r].size() ? rows[r][c] : 0.0));
  return a;
}

// The fraction is dropped toward zero before clamping, so -1.9 becomes -1 and 40000 becomes 32767
// instead of wrapping to a negative number.
int16_t toInt16(double value) { return static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0)); }

// The integer part of the start time modulo a period, as the station counts its epochs.
int64_t startModulo(const PdStack& stack, int64_t period) {
  // For a start time of 100000.7 the result is 1696 with a period of 16384 (six periods are 98304)
  // and 13600 with a period of 14400.
  return static_cast<int64_t>(std::trunc(stack.startTime)) % period;
}

// The front page as the report's set-up calls take it: copies of the stack's values.
struct FrontPage {
  explicit FrontPage(const ReportFrontPage& page) {
    // A list shorter than the page yields empty Variants for the absent entries, so an incomplete
    // front page does not read past the end of a vector.
    auto at = [](const std::vector<Variant>& v, size_t i) { return i < v.size() ? v[i] : Variant(); };
    name = at(page.mpsInfo, 0);
    // Entry 0 of mpsInfo is the report's name, so the three MPS values are taken from entries 1 to
    // 3.
    for (size_t i = 0; i < mps.size(); ++i) mps[i] = at(page.mpsInfo, i + 1);
    for (size_t i = 0; i < bse.size(); ++i) bse[i] = at(page.bsInfo, i);
    for (size_t i = 0; i < ms.size(); ++i) ms[i] = at(page.msInfo, i);
  }
  Variant name;
  std::array<Variant, 3> mps;  // Title, Version, CommExcep
  std::array<Variant, 6> bse;
  std::array<Variant, 9> ms;
  const Variant& title() const { return mps[0]; }
};

// The set-up calls take pointers to Variants, hence the non-const page. They point into the page's
// own copies, so anything written through them does not reach the stack's header.
template <class I>
void setupBSE(I& report, FrontPage& p) {
  check(report.SetupBSEInfo(&p.bse[0], &p.bse[1], &p.bse[2], &p.bse[3], &p.bse[4], &p.bse[5]));
}
template <class I>
void setupMPS(I& report, FrontPage& p) {
  check(report.SetupMPSInfo(&p.mps[0], &p.mps[1], &p.mps[2]));
}
template <class I>
void setupMS(I& report, FrontPage& p) {
  check(report.SetupMSInfo(&p.ms[0], &p.ms[1], &p.ms[2], &p.ms[3], &p.ms[4], &p.ms[5], &p.ms[6], &p.ms[7], &p.ms[8]));
}

// Creates the report object of a class; error 63 when it cannot be created.
template <class I>
Ptr<I> createReport(PdStack& stack, const com::CLSID& clsid) {
  Ptr<I> report;
  // A null pointer counts as failure even when the call reports success, which lets each
  // initialise dereference the new report without a further test.
  if (com::FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_ALL, I::iid, report.putVoid())) || !report)
    throw stack.error(63);
  return report;
}

// The order of the values is a contract with the report class. Each adapter picks its own
// selection from minSpec_, so the lists in the initialise methods are not interchangeable.
template <class I>
void initializeReport(I& report, const std::vector<double>& values) {
  VariantArray init = values1D(values);
  VARIANT_BOOL result = 0;
  check(report.Initialize(&init, &result));  // its result tells nothing more than the call's
}

// A generator of the assistance server for the truth values; error 78 when it cannot be created.
template <class I>
Ptr<I> createGenerator(PdStack& stack, const char* className) {
  const assistgen::GeneratorIdentity* identity = assistgen::findGenerator(className);
  Ptr<I> generator;
  // An unknown class name gives a null identity. It is tested first because the next operand reads
  // the class ID through it.
  if (identity == nullptr ||
      com::FAILED(com::CoCreateInstance(identity->clsid, nullptr, com::CLSCTX_ALL, I::iid, generator.putVoid())) ||
      !generator)
    throw stack.error(78);
  return generator;
}

// Runs generator calls; a failure surfaces as the generator's own error code when it has one.
template <class I, class F>
void withGenerator(PdStack& stack, I& generator, F&& body) {
  try {
    body();
  } catch (const IS801_Exception&) {
    // This exception goes up unchanged, without asking the generator for a code that would replace
    // it.
    throw;
  } catch (...) {
    // Starting from 0 matters: the result of getLastError is not tested, and a code still at 0
    // lets the original exception go on.
    int code = 0;
    generator.getLastError(&code);
    if (code != 0) throw stack.error(code);
    throw;
  }
}

// The names are joined directly, so stack.scenarioFolder has to end with its own separator. The
// result ends with a backslash.
std::string scenarioFolder(const PdStack& stack) { return stack.scenarioFolder + stack.msScenarioName + "\\"; }

// ---------------------------------------------------------------- location responses

class LocationRespReportAdapter : public ReportAdapter {
 public:
  // The adapter keeps a reference, not a copy, so the stack must outlive it. Later changes to the
  // stack's times and nominal position are seen by the next run.
  explicit LocationRespReportAdapter(PdStack& stack) : stack_(stack) {}

  void restart() override {}
  void attachLocationRecord(Ptr<com::IDispatch> record) override {
    // The old record is dropped first, so passing null detaches it and the next addRecordRun that
    // needs a record raises E_POINTER.
    record_.reset();
    if (record) record.queryInto(pdrecords::IProvideLocationResp::iid, record_);
  }
  // Reading and zeroing in one step means a run is counted once, however often the caller asks.
  int takeRunsAdded() override { return std::exchange(runsAdded_, 0); }

 protected:
  // The family part of initialise: the session's satellites and base stations and the limits.
  void copyTables(const MinSpec& minSpec) {
    // The tables are emptied first so that initialising the same adapter again does not append to
    // the previous test's entries.
    satellites_.clear();
    baseStations_.clear();
    const int session = stack_.sessionType;
    if (isGpsSession(session) || isHybridSession(session))
      for (const SatelliteEntry& s : stack_.satellites) satellites_.push_back({double(s.prn), double(s.level)});
    // With five base stations configured, an AFLT session takes the first three, a hybrid session
    // all five and a pure GPS session none.
    const size_t stations = isAfltSession(session)     ? std::min<size_t>(3, stack_.baseStations.size())
                            : isHybridSession(session) ? stack_.baseStations.size()
                                                       : 0;
    for (size_t i = 0; i < stations; ++i)
      baseStations_.push_back({double(stack_.baseStations[i].pilotPn), double(stack_.baseStations[i].ecIor)});
    locationCount_ = 0;
    for (size_t i = 0; i < minSpec.size(); ++i) minSpec_[i] = minSpec[i];
    // N is the limit at index 15 with its fraction dropped, so 10.9 gives 10. The performance
    // adapter passes it with each run.
    locationN_ = static_cast<int>(std::trunc(minSpec_[15]));
  }

  // The satellites and base stations of the session, as the session type asks.
  template <class I>
  void setupStations(I& report) {
    // A hybrid session makes both calls. The tables come from copyTables, which therefore has to
    // run before this with the same session type.
    const int session = stack_.sessionType;
    if (isGpsSession(session) || isHybridSession(session)) {
      VariantArray gps = rows2D(satellites_, 2);
      check(report.SetupGPSSimulatorInfo(&gps));
    }
    if (isAfltSession(session) || isHybridSession(session)) {
      VariantArray sectors = rows2D(baseStations_, 2);
      check(report.SetupSectorInfo(&sectors));
    }
  }

  // The true position at a fix time: the nominal position for AFLT sessions, the scenario's
  // reference location otherwise.
  std::array<double, 3> truePosition(double fixTime) {
    // AFLT sessions return before a generator is created, so they need neither the assistance
    // server nor a scenario folder.
    if (isAfltSession(stack_.sessionType))
      return {stack_.nominalLatitude, stack_.nominalLongitude, double(stack_.nominalHeight)};
    // Each call creates its own generator and sets the scenario folder and nominal position on it
    // before Generate, so no generator state carries over from one fix to the next.
    Ptr<assistgen::IRefLocation> generator = createGenerator<assistgen::IRefLocation>(stack_, "RefLocation");
    std::array<double, 3> position{};
    withGenerator(stack_, *generator.get(), [&] {
      check(generator->setSCENARIO(scenarioFolder(stack_)));
      check(generator->setBS_LOC(stack_.nominalLatitude, stack_.nominalLongitude, stack_.nominalHeight));
      check(generator->Generate(fixTime, &position[0], &position[1], &position[2]));
    });
    return position;
  }

  // The eight values of a decoded response: reported position, its uncertainties, true position.
  std::vector<double> locationRunValues(const IS801_RxRespLocationRespMsg& response) {
    // The count becomes 1 again only after the true position is known, so a failing generator
    // leaves it at 0. The protocol adapter passes this count with its run.
    locationCount_ = 0;
    // The start time is moved back to the beginning of its 16384 s period and the response's time
    // reference is added. With a start of 100000 the period begins at 98304, and a reference of
    // 1700 gives a fix time of 100004.
    const double fixTime = stack_.startTime - double(startModulo(stack_, 16384)) + timeRefCdma(response);
    const std::array<double, 3> truth = truePosition(fixTime);
    // The order is relied on elsewhere: rememberLocation reads entries 0 and 1, and the
    // performance adapter tests the uncertainties at 3 and 4.
    std::vector<double> values{response.getLatitude(),
                               response.getLongitude(),
                               response.getHeight(),
                               response.getLocUncrtntyA(),
                               response.getLocUncrtntyP(),
                               truth[0],
                               truth[1],
                               truth[2]};
    locationCount_ = 1;
    rememberLocation(values);
    return values;
  }

  // The eight values of the attached record; counts it when its uncertainties are within limits.
  std::vector<double> recordRunValues(pdrecords::IProvideLocationResp& record) {
    double lat = 0, lon = 0, a = 0, p = 0, timeRef = 0;
    int32_t height = 0;
    check(record.get_LAT(&lat));
    check(record.get_LONG(&lon));
    check(record.get_HEIGHT(&height));
    check(record.get_LOC_UNCRTNTY_A(&a));
    check(record.get_LOC_UNCRTNTY_P(&p));
    check(record.get_TIME_REF_CDMA(&timeRef));
    // The record's time reference is used as the fix time directly, without the period arithmetic
    // that a decoded response goes through.
    const std::array<double, 3> truth = truePosition(timeRef);
    // The limit itself is still accepted: 12288 counts, anything above does not. The count is
    // raised rather than set, so it grows over successive record runs, and addRecordRun works out
    // this run's share from the difference.
    if (a <= kUncertaintyLimit && p <= kUncertaintyLimit) ++locationCount_;
    std::vector<double> values{lat, lon, double(height), a, p, truth[0], truth[1], truth[2]};
    rememberLocation(values);
    return values;
  }

  // A response without a time reference is treated as having 0, so no empty bit string is
  // converted.
  static double timeRefCdma(const IS801_RxRespLocationRespMsg& response) {
    return response.TIME_REF_CDMA.empty() ? 0.0 : double(bitsToInt(response.TIME_REF_CDMA));
  }
  // This is the fix time relative to the whole second of the start. With a start of 100000 and a
  // reference of 1700 it is 1700 - 1696 = 4 s.
  double timeOfApplication(const IS801_RxRespLocationRespMsg& response) const {
    return timeRefCdma(response) - double(startModulo(stack_, 16384));
  }

  // Adds one run; runs is what it counts towards the test's records.
  template <class I>
  void insert(I& report, double t1, double t2, int16_t n, double timeOfApp, const std::vector<double>& values,
              int runs = 1) {
    // There are two ways to fail: a failed call raises a COM error, and a call that succeeds but
    // stores nothing raises error 62. The counter moves after both tests, so a refused run is not
    // counted.
    VariantArray row = values1D(values);
    VARIANT_BOOL stored = 0;
    check(report.InsertParametersForCompleteRun(t1, t2, n, timeOfApp, &row, &stored));
    if (stored == com::VARIANT_FALSE) throw stack_.error(62);
    runsAdded_ += runs;
    stack_.Log("Data added successfully into the Report Generator");
  }

  PdStack& stack_;
  std::vector<std::vector<double>> satellites_, baseStations_;
  std::array<double, 18> minSpec_{};
  // locationN_ is the configured N, fixed by copyTables, while locationCount_ follows the
  // responses handled. The performance adapter passes the first with a run and the protocol
  // adapter the second.
  int locationN_ = 0;
  int locationCount_ = 0;
  int runsAdded_ = 0;
  Ptr<pdrecords::IProvideLocationResp> record_;

 private:
  // The station reads the session's location back from the stack.
  void rememberLocation(const std::vector<double>& values) {
    // These are the reported coordinates, not the true ones. They are stored before the run is
    // inserted, so the stack keeps them even if the report then refuses the run.
    stack_.calcLatitude = values[0];
    stack_.calcLongitude = values[1];
  }
};

// Passes nine values per run, the common eight and an error flag, and leaves the verdict to the
// report object. Only decoded responses become runs; the inherited addRecordRun returns true and
// adds nothing.
class LocationRespPerformanceAdapter : public LocationRespReportAdapter {
 public:
  using LocationRespReportAdapter::LocationRespReportAdapter;

  void initialise(const MinSpec& minSpec) override {
    // The report is created before anything else because the set-up calls below go to it. If
    // creation fails, the exception leaves before the tables are touched.
    report_ = createReport<pdreport::_LocationRespPerformance>(stack_, pdreport::CLSID_LocationRespPerformance);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, {minSpec_[13], minSpec_[14], minSpec_[15], minSpec_[16], minSpec_[17]});
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    check(r.put_Description(page.title()));
    setupBSE(r, page);
    setupMPS(r, page);
    setupMS(r, page);
    setupStations(r);
    stack_.Log("Report Generator initialised");
  }
  bool checkPassOrFail() override {
    VARIANT_BOOL pass = 0;
    check(require(report_).CheckPassOrFail(&pass));
    // Only VARIANT_TRUE, which is -1, is a pass; another non-zero value is taken as a fail.
    return pass == com::VARIANT_TRUE;
  }
  // A count above 32767 is limited to that value, as the report takes a 16-bit number.
  void continueRuns(int count) override { check(require(report_).ContinueRuns(toInt16(count))); }
  bool addLocationResponses(LocationRecords& records) override {
    while (!records.empty()) {
      // The copied pointer keeps the response alive after its list entry goes. Erasing before
      // processing means a response whose run throws is not tried again on the next call.
      const std::shared_ptr<IS801_RxRespLocationRespMsg> response = records.front();
      records.erase(records.begin());
      std::vector<double> values = locationRunValues(*response);
      // The ninth value is 1 when either uncertainty is above the limit: 12288 gives 0 and 12288.5
      // gives 1. The run is inserted in both cases.
      values.push_back(values[3] > kUncertaintyLimit || values[4] > kUncertaintyLimit ? 1 : 0);
      insert(require(report_), std::trunc(stack_.msInfoResponseTime), std::trunc(stack_.responseTime),
             toInt16(locationN_), timeOfApplication(*response), values);
    }
    return true;
  }

 private:
  Ptr<pdreport::_LocationRespPerformance> report_;
};

// Passes the common eight values without an error flag and takes runs both from decoded responses
// and from a record. It inherits the default checkPassOrFail, which returns true.
class LocationRespProtocolAdapter : public LocationRespReportAdapter {
 public:
  using LocationRespReportAdapter::LocationRespReportAdapter;

  void initialise(const MinSpec& minSpec) override {
    report_ = createReport<pdreport::_LocationRespProtocol>(stack_, pdreport::CLSID_LocationRespProtocol);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, {minSpec_[14], minSpec_[15]});
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    check(r.put_Description(page.title()));
    setupMPS(r, page);
    setupBSE(r, page);
    setupMS(r, page);
    setupStations(r);
    stack_.Log("Report Generator initialised");
  }
  bool addLocationResponses(LocationRecords& records) override {
    while (!records.empty()) {
      const std::shared_ptr<IS801_RxRespLocationRespMsg> response = records.front();
      records.erase(records.begin());
      const std::vector<double> values = locationRunValues(*response);
      stack_.Log("Before adding data into the Report Generator");
      // The count passed here is 1, as locationRunValues has just set it. Calling insert before
      // that function would pass the count of an earlier run.
      insert(require(report_), std::trunc(stack_.msInfoResponseTime), std::trunc(stack_.responseTime),
             toInt16(locationCount_), timeOfApplication(*response), values);
    }
    return true;
  }
  bool addRecordRun() override {
    pdrecords::IProvideLocationResp& record = require(record_);
    // The difference from this value is 1 when the record's uncertainties are within the limits
    // and 0 otherwise. With an uncertainty of 20000 the run is still inserted but adds nothing to
    // the test's records.
    const int countBefore = locationCount_;
    const std::vector<double> values = recordRunValues(record);
    uint32_t t2 = 0;
    check(record.get_T2(&t2));
    // The second time comes from the record itself instead of the stack's response time, and the
    // time of application is passed as 0.
    insert(require(report_), std::trunc(stack_.msInfoResponseTime), double(t2), toInt16(locationCount_), 0.0, values,
           locationCount_ - countBefore);
    return true;
  }

 private:
  Ptr<pdreport::_LocationRespProtocol> report_;
};

// ---------------------------------------------------------------- pilot phases

class PilotPhaseReportAdapter : public ReportAdapter {
 public:
  // The width selects the row layout: 6 columns for the protocol report, 8 for the performance
  // report, whose last two hold a match status and an error flag.
  PilotPhaseReportAdapter(PdStack& stack, size_t width) : stack_(stack), width_(width) {}

  void restart() override {}
  void attachPilotPhaseRecord(Ptr<com::IDispatch> record) override {
    record_.reset();
    if (record) record.queryInto(pdrecords::IProvidePilotPhase::iid, record_);
  }
  // The rows of the runs added since the last call, less the pilots the phone reported in error.
  int takeRunsAdded() override { return std::exchange(runsAdded_, 0); }

 protected:
  void copyTables(const MinSpec& minSpec) {
    stations_.clear();
    // At most three base stations are taken, in the stack's order. Their positions here are the
    // indices that the matched flags use.
    for (size_t i = 0; i < std::min<size_t>(3, stack_.baseStations.size()); ++i) {
      stations_.push_back({double(stack_.baseStations[i].pilotPn), double(stack_.baseStations[i].ecIor)});
      // Each pass overwrites the value, so the one kept belongs to the last station copied. It
      // goes into the header of a record run.
      sumIor_ = stack_.baseStations[i].sumIor;
    }
    // The loop is bounded by the member, which holds 15 values; the last three of the 18 passed in
    // are not used for pilot phases.
    for (size_t i = 0; i < minSpec_.size(); ++i) minSpec_[i] = minSpec[i];
  }
  template <class I>
  void setupSectors(I& report) {
    VariantArray sectors = rows2D(stations_, 2);
    check(report.SetupSectorInfo(&sectors));
  }

  // One row of a reported pilot, matched to the configured base station of its PN.
  std::vector<double> pilotRow(int row, uint32_t pnPhase, double strength, double rms, std::vector<bool>& matched) {
    // Columns 0 to 5 are row number, configured phase, configured level, reported phase, strength
    // and RMS error. Starting from zeros leaves columns 1 and 2 at 0 for a pilot that matches no
    // station.
    std::vector<double> r(width_, 0.0);
    r[0] = row;
    r[3] = pnPhase;
    r[4] = strength;
    r[5] = rms;
    // The PN offset, rounded to the nearest with halves up.
    const int64_t pn = static_cast<int64_t>(std::floor(pnPhase / 1024.0 + 0.5));
    bool found = false;
    // The search ends at the first station with this PN. matched must have one entry per station,
    // because missingRows reads it later to find those left over.
    for (size_t b = 0; b < stations_.size() && !found; ++b) {
      if (int64_t(stations_[b][0]) != pn) continue;
      matched[b] = found = true;
      // Multiplying by 1024 brings the configured offset to the unit of the reported phase beside
      // it: PN 100 becomes 102400.
      r[1] = stations_[b][0] * 1024;
      r[2] = stations_[b][1];
    }
    if (width_ > 6) {
      // The status is 0 for a configured pilot and 2 for one that is not configured; missingRows
      // uses 1 for a station that was not reported.
      r[6] = found ? 0 : 2;
      r[7] = rms == kPilotRmsError ? 1 : 0;
    }
    return r;
  }
  // The rows of the configured base stations that no pilot matched.
  void missingRows(std::vector<std::vector<double>>& rows, const std::vector<bool>& matched) {
    for (size_t b = 0; b < stations_.size(); ++b) {
      if (matched[b]) continue;
      std::vector<double> r(width_, 0.0);
      // Numbering goes on from the rows already there: after two reported pilots the first missing
      // station becomes row 3. The reported columns of such a row stay 0.
      r[0] = double(rows.size() + 1);
      r[1] = stations_[b][0] * 1024;
      r[2] = stations_[b][1];
      if (width_ > 6) r[6] = 1;
      rows.push_back(r);
    }
  }

  PdStack& stack_;
  size_t width_;
  std::vector<std::vector<double>> stations_;
  float sumIor_ = 0;
  std::array<double, 15> minSpec_{};
  int runsAdded_ = 0;
  Ptr<pdrecords::IProvidePilotPhase> record_;
};

class PilotPhasePerformanceAdapter : public PilotPhaseReportAdapter {
 public:
  explicit PilotPhasePerformanceAdapter(PdStack& stack) : PilotPhaseReportAdapter(stack, 8) {}

  void initialise(const MinSpec& minSpec) override {
    report_ = createReport<pdreport::_PilotPhasePerformance>(stack_, pdreport::CLSID_PilotPhasePerformance);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, std::vector<double>(minSpec_.begin(), minSpec_.end()));
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    setupBSE(r, page);
    setupMPS(r, page);
    setupMS(r, page);
    setupSectors(r);
    stack_.Log("Report Generator initialised");
  }
  bool checkPassOrFail() override {
    VARIANT_BOOL pass = 0;
    check(require(report_).CheckPassOrFail(&pass));
    return pass == com::VARIANT_TRUE;
  }
  void continueRuns(int count) override { check(require(report_).ContinueRuns(toInt16(count))); }

 private:
  Ptr<pdreport::_PilotPhasePerformance> report_;
};

// Uses the six-column layout, without status or error flag, and builds its runs from the attached
// record. In a row, filled columns 1 and 2 show that the pilot matched a station.
class PilotPhaseProtocolAdapter : public PilotPhaseReportAdapter {
 public:
  explicit PilotPhaseProtocolAdapter(PdStack& stack) : PilotPhaseReportAdapter(stack, 6) {}

  void initialise(const MinSpec& minSpec) override {
    report_ = createReport<pdreport::_PilotPhaseProtocol>(stack_, pdreport::CLSID_PilotPhaseProtocol);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, {minSpec_[14], minSpec_[12]});
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    setupMPS(r, page);
    setupBSE(r, page);
    setupMS(r, page);
    setupSectors(r);
    stack_.Log("Report Generator initialised");
  }
  // One run from the record the script filled; nothing when it holds no pilot.
  bool addRecordRun() override {
    pdrecords::IProvidePilotPhase& record = require(record_);
    uint32_t count = 0;
    check(record.get_RecordCount(&count));
    // A record without pilots succeeds without inserting a run, so the missing stations are not
    // listed for it either.
    if (count == 0) return true;
    float msto = 0, refStrength = 0, rxPower = 0;
    check(record.get_MOB_SYS_T_OFFSET(&msto));
    check(record.get_REF_PILOT_STRENGTH(&refStrength));
    check(record.get_ADD_TOTAL_RX_PWR(&rxPower));
    // The header starts with the level of the first configured station, or 0 when there is none to
    // read.
    const double bs1 = stations_.empty() ? 0.0 : stations_[0][1];
    const std::vector<double> header{bs1, refStrength, sumIor_, rxPower};
    std::vector<std::vector<double>> rows;
    std::vector<bool> matched(stations_.size(), false);
    for (uint32_t i = 0; i < count; ++i) {
      Ptr<com::IDispatch> child;
      check(record.getRecord(i, child.put()));
      Ptr<pdrecords::IProvidePilotPhaseRecords> pilot;
      // A child without the expected interface ends the run here. All values are gathered before
      // the report is called, so a failed read leaves no partial run in it.
      check(child.queryInto(pdrecords::IProvidePilotPhaseRecords::iid, pilot));
      uint32_t pnPhase = 0, rms = 0;
      float strength = 0;
      check(pilot->get_PILOT_PN_PHASE(&pnPhase));
      check(pilot->get_PILOT_STRENGTH(&strength));
      check(pilot->get_RMS_ERR_PHASE(&rms));
      rows.push_back(pilotRow(int(rows.size() + 1), pnPhase, strength, rms, matched));
    }
    // This has to follow the loop, since a station counts as missing only once every reported
    // pilot has been matched.
    missingRows(rows, matched);
    uint32_t t2 = 0;
    check(record.get_T2(&t2));
    VariantArray headerArray = values1D(header);
    VariantArray rowArray = rows2D(rows, width_);
    VARIANT_BOOL stored = 0;
    // The count is that of the reported pilots, while the row array can be longer. Two matched
    // pilots with three configured stations give a count of 2 and three rows.
    check(require(report_).InsertParametersForCompleteRun(toInt16(msto), std::trunc(stack_.msInfoResponseTime),
                                                          double(t2), toInt16(count), &headerArray, &rowArray,
                                                          &stored));
    if (stored == com::VARIANT_FALSE) throw stack_.error(62);
    runsAdded_ += int(rows.size());
    return true;
  }

 private:
  Ptr<pdreport::_PilotPhaseProtocol> report_;
};

// ---------------------------------------------------------------- pseudoranges

struct TruthEntry {
  int prn;
  // Code phase and Doppler come from the generator; cno is worked out from the configured level,
  // because expectedCNo supplies it.
  double codePhase, doppler, cno;
};

// Keeps the satellite table of a run. timeOfApplicability has to come first because it loads the
// truth values that row copies; then the reported satellites are added, then the missing ones, and
// insert hands the whole table over. The derived classes decide when the table is emptied and how
// runs are counted.
class PseudorangeReportAdapter : public ReportAdapter {
 public:
  PseudorangeReportAdapter(PdStack& stack, size_t width) : stack_(stack), width_(width) {}

  // A further session of the test judges the missing satellites anew.
  void restart() override { notSeen_ = prns_; }
  void attachPseudorangeRecord(Ptr<com::IDispatch> record) override {
    record_.reset();
    if (record) record.queryInto(pdrecords::IProvidePseudoRange::iid, record_);
  }
  // The rows of the runs added since the last call, less the satellites reported in error.
  int takeRunsAdded() override {
    errorRows_ = 0;
    return std::exchange(runsAdded_, 0);
  }

 protected:
  // The kind is recognised by its column count alone, so changing the width given by the
  // performance adapter would also switch off columns 9 and 10.
  bool performance() const { return width_ == 11; }

  void copyTables(const MinSpec& minSpec) {
    rows_.clear();
    goodRows_ = errorRows_ = 0;
    prns_.clear();
    levels_.clear();
    for (const SatelliteEntry& s : stack_.satellites) {
      prns_.push_back(s.prn);
      levels_.push_back(s.level);
    }
    // An entry holds the satellite's PRN until it is reported and 0 afterwards. It shares its
    // index with prns_ and levels_, so the three must be filled together.
    notSeen_ = prns_;
    for (size_t i = 0; i < minSpec_.size(); ++i) minSpec_[i] = minSpec[i];
    pseudorangeN_ = static_cast<int>(std::trunc(minSpec_[12]));
  }
  template <class I>
  void setupSatellites(I& report) {
    std::vector<std::vector<double>> table;
    for (size_t i = 0; i < prns_.size(); ++i) table.push_back({double(prns_[i]), double(levels_[i])});
    VariantArray gps = rows2D(table, 2);
    check(report.SetupGPSSimulatorInfo(&gps));
  }

  // The time of applicability (s) of a measurement's TIME_REF (ms, time of week modulo 4 hours),
  // and the truth values of the satellites in view at that time.
  double timeOfApplicability(double timeRef) {
    try {
      // The reference is in ms and the start offset in s. With a start of 100000 the offset is
      // 13600, so a reference of 13604000 gives 4000 ms, or 4 s. A reference earlier than the
      // start gives a negative time and error 74.
      const double t = (timeRef - double(startModulo(stack_, 14400)) * 1000) * 0.001;
      stack_.Log("Time of Applicability for Truth Data Files : " + formatted("%.3f\n", t));
      if (t < 0) throw stack_.error(74);
      // Loading the truth values is part of this call, so rows built before it would be filled
      // from the previous measurement's satellites.
      returnTrueValues(t);
      return t;
    } catch (...) {
      // The log line marks where the failure passed; the same exception then goes on to the
      // caller.
      stack_.Log("Pseudo rangerepgen 3");
      throw;
    }
  }

  void returnTrueValues(double t) {
    try {
      Ptr<assistgen::ITruthData> generator = createGenerator<assistgen::ITruthData>(stack_, "TruthData");
      // Truth values are served for the first hour only: 0 is accepted and 3600 is refused with
      // error 76. As the generator is created first, its absence shows as error 78 even for a time
      // out of range.
      if (t < 0 || t >= 3600) throw stack_.error(76);
      const std::string folder = scenarioFolder(stack_);
      stack_.Log(stack_.scenarioFolder);
      stack_.Log(folder);
      // The old list goes before the generator is used, so a failure cannot leave an earlier
      // time's values in place.
      truth_.clear();
      withGenerator(stack_, *generator.get(), [&] {
        check(generator->setSCENARIO(folder));
        check(generator->setTime(t));
        int n = 0;
        check(generator->getNumSV(&n));
        // c is the generator's position in its list of satellites, counted from 0, and not a PRN;
        // getSVid gives the PRN for it.
        for (int c = 0; c < n; ++c) {
          TruthEntry e{};
          check(generator->getSVid(c, &e.prn));
          check(generator->getCodePhase(c, &e.codePhase));
          check(generator->getDoppler(c, &e.doppler));
          e.cno = expectedCNo(e.prn);
          truth_.push_back(e);
        }
      });
    } catch (...) {
      stack_.Log("returnTrueValues function 12");
      throw;
    }
  }

  // The expected value is the satellite's configured level plus the stack's svCNo: a level of -3
  // with svCNo at 40 gives 37. A satellite in view that is not configured gets 0.
  double expectedCNo(int prn) const {
    const int at = configured(prn);
    return at < 0 ? 0.0 : double(levels_[size_t(at)] + stack_.svCNo);
  }
  // The index is good for prns_, levels_ and notSeen_ alike; -1 means not configured and must be
  // tested before indexing.
  int configured(int prn) const {
    const auto it = std::find(prns_.begin(), prns_.end(), prn);
    return it == prns_.end() ? -1 : int(it - prns_.begin());
  }
  // The pointer leads into truth_ and is valid until the next returnTrueValues refills that list.
  // Null means the satellite is not in view.
  const TruthEntry* truthOf(int prn) const {
    for (const TruthEntry& e : truth_)
      if (e.prn == prn) return &e;
    return nullptr;
  }

  std::vector<double> row(int prn, double codePhase, double doppler, double cno, double rms, bool withTruth) {
    std::vector<double> r(width_, 0.0);
    // The PRN fills the first two columns. Columns 2 to 4 are the reported values, 5 to 7 the true
    // ones, 8 the RMS error; the truth columns stay 0 without a truth entry. Column 9 of the wide
    // layout is left for the caller.
    r[0] = r[1] = prn;
    r[2] = codePhase;
    r[3] = doppler;
    r[4] = cno;
    if (const TruthEntry* t = withTruth ? truthOf(prn) : nullptr) {
      r[5] = t->codePhase;
      r[6] = t->doppler;
      r[7] = t->cno;
    }
    r[8] = rms;
    if (performance()) r[10] = rms == kRangeRmsError ? 1 : 0;  // the phone's own error flag
    return r;
  }
  void countRow(double rms) {
    if (rms == kRangeRmsError)
      ++errorRows_;
    else
      ++goodRows_;
  }

  // One reported satellite; a satellite reported again replaces an earlier report in error.
  void addSatelliteMeasurement(int prn, double codePhase, double doppler, double cno, double rms) {
    for (std::vector<double>& r : rows_) {
      // rows_ has one row per PRN as far as this method builds it. A repeated report either
      // repairs a row in error below or is dropped, so the first good report wins.
      if (int(r[0]) != prn) continue;
      if (r[8] == kRangeRmsError && rms != kRangeRmsError) {
        // Only the reported columns are replaced; PRN and truth values stay. If PRN 5 comes with
        // RMS 120 and then with 10, its row takes the second report, the error count falls by one
        // and the good count rises by one.
        r[2] = codePhase;
        r[3] = doppler;
        r[4] = cno;
        r[8] = rms;
        if (performance()) r[10] = 0;
        ++duplicateSatellites_;
        --errorRows_;
        ++goodRows_;
      }
      return;
    }
    const int at = configured(prn);
    if (at >= 0)
      notSeen_[size_t(at)] = 0;
    else
      ++unsimulatedSatellites_;
    // Truth values are filled in for configured satellites only; one that is not configured keeps
    // zeros there and gets status 2 in the wide layout.
    std::vector<double> r = row(prn, codePhase, doppler, cno, rms, at >= 0);
    if (performance()) r[9] = at >= 0 ? 0 : 2;
    rows_.push_back(r);
    countRow(rms);
  }

  // A row for a configured satellite the phone did not report.
  void addMissingRow(size_t index) {
    // The narrow layout has no status column, so a missing satellite is marked by the error value
    // 120 in the RMS column. The wide layout uses status 1 and leaves the RMS at 0. Neither
    // goodRows_ nor errorRows_ changes.
    std::vector<double> r = row(prns_[index], 0, 0, 0, performance() ? 0 : kRangeRmsError, true);
    r[2] = r[3] = r[4] = 0;
    if (performance()) {
      r[9] = 1;
      r[10] = 0;
    }
    rows_.push_back(r);
    ++missedSatellites_;
  }

  // The mobile's position fix (the first location response waiting, else zeros) for the report.
  template <class I>
  void setReportLocation(I& report, bool keepForStation) {
    double lat = 0, lon = 0, height = 0;
    // This is the decoder's own list, not a copy. The response used here is removed from it and is
    // no longer there for a location report.
    LocationRecords& waiting = stack_.decoder.locationRecords;
    if (!waiting.empty()) {
      const std::shared_ptr<IS801_RxRespLocationRespMsg> response = waiting.front();
      waiting.erase(waiting.begin());
      lat = response->getLatitude();
      lon = response->getLongitude();
      height = response->getHeight();
    }
    // With no response waiting, the zeros are written to the stack as well and replace the
    // coordinates it held.
    if (keepForStation) {
      stack_.Log("Lat/Long Updated S");
      stack_.calcLatitude = lat;
      stack_.calcLongitude = lon;
      stack_.Log("Lat/Long Updated E");
    }
    check(
        report.SetMSLocation(lat, lon, height, stack_.nominalLatitude, stack_.nominalLongitude, stack_.nominalHeight));
    if (keepForStation) stack_.Log("Lat/Long/Height information added to the Report");
  }

  template <class I>
  void insert(I& report, int16_t msto, double t1, double t2, int16_t n, double timeOfApp) {
    // The whole table goes in, whatever run its rows came from. runsAdded_ is left to the callers,
    // because the two kinds count differently.
    VariantArray rows = rows2D(rows_, width_);
    VARIANT_BOOL stored = 0;
    check(report.InsertParametersForCompleteRun(msto, t1, t2, n, timeOfApp, &rows, &stored));
    if (stored == com::VARIANT_FALSE) throw stack_.error(62);
  }

  PdStack& stack_;
  size_t width_;
  std::vector<int> prns_, levels_, notSeen_;
  std::array<double, 15> minSpec_{};
  int pseudorangeN_ = 0;
  std::vector<std::vector<double>> rows_;
  std::vector<TruthEntry> truth_;
  int goodRows_ = 0, errorRows_ = 0;
  // These counters are only ever raised, so the report receives totals over the adapter's life and
  // not the numbers of one run.
  int duplicateSatellites_ = 0, unsimulatedSatellites_ = 0, missedSatellites_ = 0;
  int runsAdded_ = 0;
  Ptr<pdrecords::IProvidePseudoRange> record_;
};

// Starts each run with an empty table, fills it with missing satellites up to N usable rows, and
// also reports the phone's position and the missing, duplicate and unsimulated counts.
class PseudorangePerformanceAdapter : public PseudorangeReportAdapter {
 public:
  explicit PseudorangePerformanceAdapter(PdStack& stack) : PseudorangeReportAdapter(stack, 11) {}

  void initialise(const MinSpec& minSpec) override {
    report_ = createReport<pdreport::_PseudorangePerformance>(stack_, pdreport::CLSID_PseudorangePerformance);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, std::vector<double>(minSpec_.begin(), minSpec_.end()));
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    check(r.put_Description(page.title()));
    setupBSE(r, page);
    setupMPS(r, page);
    setupMS(r, page);
    setupSatellites(r);
    stack_.Log("Report Generator initialised");
    // The messages of the test's first session, in the order they went.
    std::string sequence = stack_.messageSequence;
    stack_.Log(sequence);
    // The call takes a pointer to a string, so it is given the local copy and not the stack's own
    // sequence.
    check(r.AddMessageSequenceInfo(&sequence));
    stack_.Log("AddMessageSequenceInfo Called Successfully.");
  }
  bool checkPassOrFail() override {
    VARIANT_BOOL pass = 0;
    check(require(report_).CheckPassOrFail(&pass));
    return pass == com::VARIANT_TRUE;
  }
  void continueRuns(int count) override { check(require(report_).ContinueRuns(toInt16(count))); }

  bool addPseudorangeMeasurements(PseudorangeRecords& records) override {
    while (!records.empty()) {
      const std::shared_ptr<IS801_RxRespPseudorangeMsg> measurement = records.front();
      records.erase(records.begin());
      run(*measurement);
    }
    return true;
  }

 private:
  void run(const IS801_RxRespPseudorangeMsg& measurement) {
    auto& report = require(report_);
    rows_.clear();  // a run that failed leaves no rows for the next
    errorRows_ = 0;
    stack_.Log("Pseudorange Message reterived from the List.");
    const int goodBefore = goodRows_;
    stack_.Log("The Time Reference of Pseudorange Message = " + formatted("%.6f\n", measurement.getTimeRef()));
    const double timeOfApp = timeOfApplicability(measurement.getTimeRef());
    // An absent offset is passed as 0 and is not decoded from an empty bit string.
    const int16_t msto = toInt16(measurement.MOB_SYS_T_OFFSET.empty() ? 0 : measurement.getMobSysTOffset());
    for (int i = 0; i < measurement.getRecordCount(); ++i) {
      const IS801_RxPseudorangeRecord& s = measurement.getRecord(i);
      addSatelliteMeasurement(s.getPRN(), s.getCodePhase(), s.getDoppler(), s.getSV_CNO(), s.getRangeRmsError());
    }
    stack_.Log("Pseudorange Message Fields processed");
    // This follows the loop over the records because it depends on the notSeen_ entries the loop
    // has cleared and on the number of rows in error.
    addMissingSatellites();
    // Starting from 0 gives 0 when there are no rows. Missing rows carry 0 in column 4 and so do
    // not affect the maximum.
    double maxCNo = 0;
    for (const std::vector<double>& r : rows_) maxCNo = std::max(maxCNo, r[4]);
    stack_.Log("Max Mobile CNo = " + formatted("%.6f\n", maxCNo));
    stack_.mobileCNo = maxCNo;
    // n counts the good satellites of this run without the missing rows. It has to be taken before
    // goodRows_ is set anew on the next line.
    const int16_t n = toInt16(goodRows_ - goodBefore);
    goodRows_ = int(rows_.size());
    setReportLocation(report, true);
    check(report.SetDeviantSatelliteCount(toInt16(missedSatellites_), toInt16(duplicateSatellites_),
                                          toInt16(unsimulatedSatellites_)));
    stack_.Log("Missing, Duplicate and unsimulated Satellite count added to Report.");
    insert(report, msto, std::trunc(stack_.msInfoResponseTime), std::trunc(stack_.responseTime), n, timeOfApp);
    // Rows added for missing satellites count here, while those in error do not: five rows with
    // one in error add 4.
    runsAdded_ += int(rows_.size()) - errorRows_;
    rows_.clear();
    stack_.Log("Data added successfully into the Report Generator");
  }

  // Rows for configured satellites the phone did not report, until the run holds N good rows.
  void addMissingSatellites() {
    // Take N = 4 and four reported satellites, one of them in error: three rows are usable, so one
    // missing satellite is added and the table ends with five rows. If the unseen satellites run
    // out, the run stays short of N.
    if (int(rows_.size()) - errorRows_ >= pseudorangeN_) return;
    for (size_t i = 0; i < prns_.size() && int(rows_.size()) - errorRows_ < pseudorangeN_; ++i)
      if (notSeen_[i] != 0) addMissingRow(i);
    stack_.Log("Missing satellite data added");
  }

  Ptr<pdreport::_PseudorangePerformance> report_;
};

// Keeps its table from one run to the next and adds a row for each unseen satellite regardless of
// N. Runs come from decoded measurements or from a record filled by the script.
class PseudorangeProtocolAdapter : public PseudorangeReportAdapter {
 public:
  explicit PseudorangeProtocolAdapter(PdStack& stack) : PseudorangeReportAdapter(stack, 9) {}

  void initialise(const MinSpec& minSpec) override {
    report_ = createReport<pdreport::_PseudorangeProtocol>(stack_, pdreport::CLSID_PseudorangeProtocol);
    copyTables(minSpec);
    auto& r = *report_.get();
    initializeReport(r, {minSpec_[14], minSpec_[12]});
    FrontPage page(stack_.reportHeader);
    check(r.put_Name(page.name));
    setupMPS(r, page);
    setupBSE(r, page);
    setupMS(r, page);
    setupSatellites(r);
    stack_.Log("Report Generator initialised");
  }
  bool checkPassOrFail() override {
    VARIANT_BOOL pass = 0;
    check(require(report_).CheckPassOrFail(&pass));
    // Any non-zero result passes here, whereas the performance adapters ask for exactly
    // VARIANT_TRUE.
    return pass != com::VARIANT_FALSE;
  }

  // Each run's table holds the rows of every run since the report was set up. A run counts its good
  // satellites less those in error towards the test's records.
  bool addPseudorangeMeasurements(PseudorangeRecords& records) override {
    while (!records.empty()) {
      const std::shared_ptr<IS801_RxRespPseudorangeMsg> measurement = records.front();
      records.erase(records.begin());
      auto& report = require(report_);
      // The counters run on across runs, so both are noted before the rows are added and the run's
      // own share is taken as a difference.
      const int goodBefore = goodRows_;
      const int errorsBefore = errorRows_;
      const double timeOfApp = timeOfApplicability(measurement->getTimeRef());
      const int16_t msto = toInt16(measurement->MOB_SYS_T_OFFSET.empty() ? 0 : measurement->getMobSysTOffset());
      for (int i = 0; i < measurement->getRecordCount(); ++i) {
        const IS801_RxPseudorangeRecord& s = measurement->getRecord(i);
        addSatelliteMeasurement(s.getPRN(), s.getCodePhase(), s.getDoppler(), s.getSV_CNO(), s.getRangeRmsError());
      }
      addMissingSatellites();
      setReportLocation(report, false);
      // The count is the running total of good rows, in keeping with a table that also holds the
      // earlier runs.
      insert(report, msto, std::trunc(stack_.msInfoResponseTime), std::trunc(stack_.responseTime), toInt16(goodRows_),
             timeOfApp);
      // Five new satellites with one in error raise the good count by 4 and the error count by 1,
      // so 3 is added.
      runsAdded_ += (goodRows_ - goodBefore) - (errorRows_ - errorsBefore);
    }
    return true;
  }

  // One run from the record the script filled.
  bool addRecordRun() override {
    pdrecords::IProvidePseudoRange& record = require(record_);
    auto& report = require(report_);
    float timeRef = 0, msto = 0;
    check(record.get_TIME_REF(&timeRef));
    // The reference arrives as a float. Whole milliseconds within 4 hours stay exact, since
    // 14400000 is below 2^24.
    const double timeOfApp = timeOfApplicability(timeRef);
    check(record.get_MOB_SYS_T_OFFSET(&msto));
    uint32_t count = 0;
    check(record.get_RecordCount(&count));
    const int goodBefore = goodRows_;
    const int errorsBefore = errorRows_;
    for (uint32_t i = 0; i < count; ++i) {
      Ptr<com::IDispatch> child;
      check(record.getRecord(i, child.put()));
      Ptr<pdrecords::IProvidePseudoRangeRecords> satellite;
      check(child.queryInto(pdrecords::IProvidePseudoRangeRecords::iid, satellite));
      uint32_t prn = 0, rms = 0;
      float codePhase = 0, doppler = 0, cno = 0;
      check(satellite->get_SV_PRN_NUM(&prn));
      check(satellite->get_SV_CODE_PH(&codePhase));
      check(satellite->get_PS_DOPPLER(&doppler));
      check(satellite->get_SV_CNO(&cno));
      check(satellite->get_PS_RANGE_RMS_ER(&rms));
      addRecordedSatellite(int(prn), codePhase, doppler, cno, rms);
    }
    // Satellites are judged missing after the whole record has been read, since each configured
    // one found there clears its notSeen_ entry.
    addMissingSatellites();
    uint32_t t2 = 0;
    check(record.get_T2(&t2));
    // Here the count is the number of satellites the record holds, not the running total of good
    // rows, and the second time is the record's own.
    insert(report, toInt16(msto), std::trunc(stack_.msInfoResponseTime), double(t2), toInt16(count), timeOfApp);
    runsAdded_ += (goodRows_ - goodBefore) - (errorRows_ - errorsBefore);
    stack_.Log("Data added successfully into the Report Generator");
    return true;
  }

 private:
  // A satellite of a record: a PRN seen before adds a further row only when the earlier one was in
  // error and this one is not; truth values whether or not the satellite is configured.
  void addRecordedSatellite(int prn, double codePhase, double doppler, double cno, double rms) {
    // Unlike addSatelliteMeasurement, a good report after one in error does not overwrite the
    // earlier row: RMS 120 followed by 10 leaves two rows for the PRN, one counted as an error and
    // one as good.
    for (const std::vector<double>& r : rows_)
      if (int(r[0]) == prn && !(r[8] == kRangeRmsError && rms != kRangeRmsError)) return;
    const int at = configured(prn);
    if (at >= 0) notSeen_[size_t(at)] = 0;
    rows_.push_back(row(prn, codePhase, doppler, cno, rms, true));
    countRow(rms);
  }
  void addMissingSatellites() {
    // There is no upper limit here: with six configured satellites and four seen, two rows are
    // added even if N is already met.
    for (size_t i = 0; i < prns_.size(); ++i)
      if (notSeen_[i] != 0) addMissingRow(i);
    stack_.Log("Missing satellite data added");
  }

  Ptr<pdreport::_PseudorangeProtocol> report_;
};

template <class A>
ReportAdapterFactory make() {
  // The function captures nothing, so it can be stored and called repeatedly. Each call makes a
  // new adapter that the caller owns and that refers to the stack passed in.
  return [](PdStack& stack) -> std::unique_ptr<ReportAdapter> { return std::make_unique<A>(stack); };
}

}  // namespace

ReportAdapterFactory defaultReportAdapterFactory(ReportKind kind) {
  switch (kind) {
    case ReportKind::PseudorangePerformance:
      return make<PseudorangePerformanceAdapter>();
    case ReportKind::PseudorangeProtocol:
      return make<PseudorangeProtocolAdapter>();
    case ReportKind::PilotPhasePerformance:
      return make<PilotPhasePerformanceAdapter>();
    case ReportKind::PilotPhaseProtocol:
      return make<PilotPhaseProtocolAdapter>();
    case ReportKind::LocationRespProtocol:
      return make<LocationRespProtocolAdapter>();
    case ReportKind::LocationRespPerformance:
      return make<LocationRespPerformanceAdapter>();
  }
  // A value outside the enumeration gets an empty function, which has to be tested before it is
  // called.
  return {};
}

}  // namespace pdstack
