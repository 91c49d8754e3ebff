// The report adapters against a recording report object registered in place of the six report
// classes: what each adapter hands the report, set up from the stack and run by run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "pdrecords.h"
#include "pdreport.h"
#include "pdstack.h"
#include "scenariofixture.h"
#include "tests/support/tempdir.h"

namespace report_adapter_tests {

using namespace pdstack;
using com::HRESULT;
using com::Ptr;
using com::S_OK;
using com::Variant;
using com::VARIANT_BOOL;
using VariantArray = com::SafeArray<Variant>;
using Rows = std::vector<std::vector<double>>;

// 2000 weeks of 604800 s hold a whole number of 14400 s epochs (84000), so the seconds added to it
// alone decide where a time falls in its 4-hour epoch.
constexpr double kWeek = 2000.0 * 604800.0;
// 320320 modulo 14400 leaves 3520, so the scenario starts 3520000 ms into its epoch, the base of
// timeRefAt. Modulo 16384 the whole start time leaves 11072, the epoch value that the location
// tests count from.
constexpr double kScenarioStart = kWeek + 320320;

// Copies a one-dimensional array that starts at index 0. The upper bound is inclusive and hi
// starts at -1, so an array that reports no elements gives an empty vector.
std::vector<double> read1D(const VariantArray* a) {
  std::vector<double> out;
  int32_t hi = -1;
  a->uBound(1, &hi);
  for (int32_t i = 0; i <= hi; ++i) {
    Variant v;
    a->get({i}, &v);
    out.push_back(v.r8());
  }
  return out;
}
// The first dimension is taken as rows and the second as columns. A cell that is not VT_R8 fails
// the test without stopping the copy, so an integer cell is noticed even where its value would
// compare equal.
Rows read2D(const VariantArray* a) {
  Rows out;
  int32_t rows = -1, cols = -1;
  a->uBound(1, &rows);
  a->uBound(2, &cols);
  for (int32_t r = 0; r <= rows; ++r) {
    out.emplace_back();
    for (int32_t c = 0; c <= cols; ++c) {
      Variant v;
      a->get({r, c}, &v);
      EXPECT_EQ(v.vt(), com::VT_R8);
      out.back().push_back(v.r8());
    }
  }
  return out;
}

// One InsertParametersForCompleteRun call in a shape common to the three overloads. A parameter
// that an overload lacks stays 0 or empty, and a one-dimensional value list is kept as the single
// row rows[0].
struct Insert {
  double msto = 0, t1 = 0, t2 = 0, n = 0, timeOfApp = 0;
  std::vector<double> header;
  Rows rows;
};

// What the report objects were given, and how they answer.
struct Recorded {
  // Grows by one for each object the registered factories make, so its size tells how many reports
  // an adapter or the stack has asked for.
  std::vector<com::CLSID> created;
  // Member names in the order of the calls, failing calls included, which lets a test compare a
  // whole sequence at once.
  std::vector<std::string> calls;
  std::vector<double> init;
  std::string name, description, sequence;
  std::vector<std::string> bse, mps, ms;
  Rows gps, sectors;
  // Runs are gathered over the calls, as are the continued counts, while the plain argument fields
  // above and below keep the values of the last call.
  std::vector<Insert> inserts;
  std::vector<double> msLocation;
  std::vector<int> deviant;
  std::vector<int> continued;
  // Handed back as the result of a run while the HRESULT stays S_OK, so a refused run can be told
  // from a failed call.
  VARIANT_BOOL stores = com::VARIANT_TRUE;
  // Kept as VARIANT_BOOL and not bool so that a test can answer 1, which is non-zero but differs
  // from VARIANT_TRUE (-1).
  VARIANT_BOOL verdict = com::VARIANT_TRUE;
  std::string failing;  // a member that fails with E_FAIL
};
// The reports are made by class factories that receive no fixture, so they reach the running
// test's record through this pointer. It has to be set before a report member is called, as the
// members use it without a check.
Recorded* recorded = nullptr;

// One class implements all six interfaces, so an override serves every interface that declares its
// signature, and calls are recorded alike whichever report the adapter asked for. The members
// store their arguments first and end in call(), which logs the name and chooses the HRESULT, so
// arguments are on record even when the call is made to fail.
class FakeReport final : public com::Object<pdreport::_PilotPhasePerformance, pdreport::_PilotPhaseProtocol,
                                            pdreport::_PseudorangePerformance, pdreport::_PseudorangeProtocol,
                                            pdreport::_LocationRespPerformance, pdreport::_LocationRespProtocol> {
 public:
  using Object::Object;
  HRESULT put_UseMSTO(VARIANT_BOOL*) override { return call("put_UseMSTO"); }
  HRESULT get_UseMSTO(VARIANT_BOOL*) override { return call("get_UseMSTO"); }
  HRESULT SetupBSEInfo(Variant* a, Variant* b, Variant* c, Variant* d, Variant* e, Variant* f) override {
    recorded->bse = texts({a, b, c, d, e, f});
    return call("SetupBSEInfo");
  }
  HRESULT SetupMSInfo(Variant* a, Variant* b, Variant* c, Variant* d, Variant* e, Variant* f, Variant* g, Variant* h,
                      Variant* i) override {
    recorded->ms = texts({a, b, c, d, e, f, g, h, i});
    return call("SetupMSInfo");
  }
  HRESULT SetupMPSInfo(Variant* a, Variant* b, Variant* c) override {
    recorded->mps = texts({a, b, c});
    return call("SetupMPSInfo");
  }
  // The overload with a header array and no time of applicability, for which the 0 in fifth place
  // stands. The pilot phase runs arrive here.
  HRESULT InsertParametersForCompleteRun(int16_t msto, double t1, double t2, int16_t n, VariantArray* header,
                                         VariantArray* rows, VARIANT_BOOL* result) override {
    recorded->inserts.push_back({double(msto), t1, t2, double(n), 0, read1D(header), read2D(rows)});
    *result = recorded->stores;
    return call("InsertParametersForCompleteRun");
  }
  // The overload with a time of applicability and a table of rows; the header stays empty. The
  // pseudorange runs arrive here.
  HRESULT InsertParametersForCompleteRun(int16_t msto, double t1, double t2, int16_t n, double timeOfApp,
                                         VariantArray* rows, VARIANT_BOOL* result) override {
    recorded->inserts.push_back({double(msto), t1, t2, double(n), timeOfApp, {}, read2D(rows)});
    *result = recorded->stores;
    return call("InsertParametersForCompleteRun");
  }
  // Location runs carry one list of values and no msto, so msto is recorded as 0 and the list is
  // wrapped into a table of one row.
  HRESULT InsertParametersForCompleteRun(double t1, double t2, int16_t n, double timeOfApp, VariantArray* values,
                                         VARIANT_BOOL* result) override {
    recorded->inserts.push_back({0, t1, t2, double(n), timeOfApp, {}, {read1D(values)}});
    *result = recorded->stores;
    return call("InsertParametersForCompleteRun");
  }
  HRESULT CheckStatus(VARIANT_BOOL*) override { return call("CheckStatus"); }
  HRESULT ContinueRuns(int16_t n) override {
    recorded->continued.push_back(n);
    return call("ContinueRuns");
  }
  HRESULT put_Name(const Variant& v) override {
    recorded->name = v.text();
    return call("put_Name");
  }
  HRESULT put_Description(const Variant& v) override {
    recorded->description = v.text();
    return call("put_Description");
  }
  HRESULT put_SetCorrectValues(const Variant&) override { return call("put_SetCorrectValues"); }
  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    *result = recorded->verdict;
    return call("CheckPassOrFail");
  }
  // The answer is VARIANT_TRUE whatever the values are; a test that wants this step to fail has to
  // name it in recorded->failing.
  HRESULT Initialize(VariantArray* values, VARIANT_BOOL* result) override {
    recorded->init = read1D(values);
    *result = com::VARIANT_TRUE;
    return call("Initialize");
  }
  HRESULT CreateRecordsetIfNecessary() override { return call("CreateRecordsetIfNecessary"); }
  HRESULT UpdateFrontPage() override { return call("UpdateFrontPage"); }
  HRESULT GetNoErrorIndCount(int16_t*) override { return call("GetNoErrorIndCount"); }
  HRESULT PerformSigma1Sigma2TypeTests() override { return call("PerformSigma1Sigma2TypeTests"); }
  HRESULT CheckSigma1Sigma2Limits(VariantArray*, double, double, double*, double*, VARIANT_BOOL*) override {
    return call("CheckSigma1Sigma2Limits");
  }
  HRESULT CheckOtherValues() override { return call("CheckOtherValues"); }
  HRESULT SetupSectorInfo(VariantArray* info) override {
    recorded->sectors = read2D(info);
    return call("SetupSectorInfo");
  }
  HRESULT SetMSLocation(double a, double b, double c, double d, double e, double f) override {
    recorded->msLocation = {a, b, c, d, e, f};
    return call("SetMSLocation");
  }
  HRESULT InsertLocationInformation() override { return call("InsertLocationInformation"); }
  HRESULT SetDeviantSatelliteCount(int16_t missed, int16_t duplicate, int16_t unsimulated) override {
    recorded->deviant = {missed, duplicate, unsimulated};
    return call("SetDeviantSatelliteCount");
  }
  HRESULT SetupGPSSimulatorInfo(VariantArray* info) override {
    recorded->gps = read2D(info);
    return call("SetupGPSSimulatorInfo");
  }
  HRESULT AddMessageSequenceInfo(std::string* sequence) override {
    recorded->sequence = *sequence;
    return call("AddMessageSequenceInfo");
  }

 private:
  // Everything is compared as text, so a number and a string need no separate handling: the
  // int32_t 6 given to SetRepGenBSInfo is expected as "6". A value that cannot be converted fails
  // the test but still takes its place in the list, so later positions do not shift.
  static std::vector<std::string> texts(std::initializer_list<Variant*> values) {
    std::vector<std::string> out;
    for (Variant* v : values) {
      Variant text;
      EXPECT_EQ(v->changeType(com::VT_BSTR, &text), S_OK);
      out.push_back(text.text());
    }
    return out;
  }
  // Logs the name before it looks at failing, so a call that returns E_FAIL also shows in the
  // sequence.
  static HRESULT call(const char* name) {
    recorded->calls.push_back(name);
    return recorded->failing == name ? com::E_FAIL : S_OK;
  }
};

// Each FakeReport is constructed with this module; being global, it outlives the fixture of a
// single test.
com::Module fakeModule;

// Lists all six kinds. SetUp walks it to register the recording class under each CLSID, and the
// setup test looks up here which class an adapter should have created.
const std::map<ReportKind, com::CLSID> kClasses = {
    {ReportKind::PseudorangePerformance, pdreport::CLSID_PseudorangePerformance},
    {ReportKind::PseudorangeProtocol, pdreport::CLSID_PseudorangeProtocol},
    {ReportKind::PilotPhasePerformance, pdreport::CLSID_PilotPhasePerformance},
    {ReportKind::PilotPhaseProtocol, pdreport::CLSID_PilotPhaseProtocol},
    {ReportKind::LocationRespPerformance, pdreport::CLSID_LocationRespPerformance},
    {ReportKind::LocationRespProtocol, pdreport::CLSID_LocationRespProtocol},
};

// One satellite of a decoded Provide Pseudorange Measurement.
struct Sat {
  // Counted from 1 but coded as prn - 1 in five bits, so 1 to 32 can be expressed.
  int prn;
  int cno;
  int codePhaseWhole, codePhaseFraction;  // chips and 1/1024 chips
  int doppler;                            // 0.2 Hz steps, not negative
  std::string rms;                        // PS_RANGE_RMS_ER bits: "000000" 0.5 m, "111111" 120 m
};
// Builds the message as the adapters find it after decoding: the fields are bit strings of fixed
// width, but timeRef is a float in milliseconds. A float holds whole numbers exactly up to
// 16777216, which covers the times used here. The satellites keep their order, which matters
// because the handling of a repeated PRN depends on which report came first.
std::shared_ptr<IS801_RxRespPseudorangeMsg> measurement(float timeRef, const std::vector<Sat>& sats, int msto = 0) {
  auto m = std::make_shared<IS801_RxRespPseudorangeMsg>();
  m->timeRef = timeRef;
  m->MOB_SYS_T_OFFSET = intToBits(msto, 14);
  for (const Sat& s : sats) {
    auto r = std::make_unique<IS801_RxPseudorangeRecord>(nullptr);
    r->SV_PRN_NUM = intToBits(s.prn - 1, 5);
    r->SV_CNO = intToBits(s.cno, 6);
    // Whole and fractional chips are separate fields: 100 and 512 mean 100 + 512/1024 = 100.5
    // chips in the run.
    r->SV_CODE_PH_WH = intToBits(s.codePhaseWhole, 10);
    r->SV_CODE_PH_FR = intToBits(s.codePhaseFraction, 10);
    r->PS_DOPPLER = intToBits(s.doppler, 11);
    r->PS_RANGE_RMS_ER = s.rms;
    m->records.push_back(std::move(r));
  }
  return m;
}

// A decoded Provide Location Response; uncertainties as their 5-bit table values.
std::shared_ptr<IS801_RxRespLocationRespMsg> locationResponse(double lat, double lon, int height, int uncA, int uncP,
                                                              int timeRefCdma) {
  auto m = std::make_shared<IS801_RxRespLocationRespMsg>();
  auto twos = [](double v, int width) {
    int64_t n = std::llround(v);
    // Two's complement by hand: longitude -122 scales to -22742448, and adding 2^26 gives
    // 44366416, which fits the 26 bits without a sign.
    if (n < 0) n += int64_t{1} << width;
    return intToBits(n, width);
  };
  // One step is 180/2^25 degrees here and 360/2^26 for the longitude, both about 5.4e-6. Rounding
  // can therefore shift a position by about 2.7e-6 degrees, which is why decoded positions are
  // compared to within 1e-5.
  m->LAT = twos(lat * std::ldexp(1.0, 25) / 180.0, 25);
  m->LONG = twos(lon * std::ldexp(1.0, 26) / 360.0, 26);
  // The offset of 500 keeps heights down to -500 non-negative in the field; 80 is coded as 580.
  m->HEIGHT = intToBits(height + 500, 14);
  m->LOC_UNCRTNTY_A = intToBits(uncA, 5);
  m->LOC_UNCRTNTY_P = intToBits(uncP, 5);
  m->TIME_REF_CDMA = intToBits(timeRefCdma, 16);
  return m;
}

// Gives each test a stack with a written scenario, report texts and a nominal position, and the
// recording class registered for all six reports. A test sets the session type and signal levels,
// calls make() and initialise() in that order, feeds the adapter and then reads rec.
class ReportAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded = &rec;
    for (const auto& [kind, clsid] : kClasses) {
      // The factory table is process-wide, and the teardown of the PdstackSession suite leaves
      // null factories in it, so the defaults are put back before each test.
      setReportAdapterFactory(kind, defaultReportAdapterFactory(kind));
      // A lambda cannot capture a structured binding before C++20, so the CLSID is copied to a
      // plain variable. Capturing it by value also keeps it valid after the loop, when the factory
      // is called.
      const com::CLSID id = clsid;
      com::RegisterClass({id, "", "", "recording report", [id](const com::IID& iid, void** object) {
                            recorded->created.push_back(id);
                            // The local pointer holds the new object during QueryInterface; after
                            // that the reference given to the caller keeps it alive.
                            Ptr<FakeReport> report(new FakeReport(fakeModule));
                            return report->QueryInterface(iid, object);
                          }});
    }
    // The folder name written here must equal msScenarioName below, and its parent must be the
    // scenario path, for the stack to find the scenario's truth data.
    fixture.write(dir.path() / "Scenarios" / "Scen1");
    stack.SetScenarioPath(agpsfixture::folderText(dir.path() / "Scenarios"));
    stack.msScenarioName = "Scen1";
    stack.startTime = kScenarioStart;
    // The first text comes back as the report's name, the other three go to SetupMPSInfo, and the
    // second also serves as the description.
    stack.SetRepGenMPSInfo({Variant("TS2_1_1_1"), Variant("GPS Accuracy"), Variant("1.0"), Variant("none")});
    stack.SetRepGenBSInfo(
        {Variant("maker"), Variant("bse"), Variant(int32_t{6}), Variant("sw"), Variant("u"), Variant("l")});
    stack.SetRepGenMSInfo({Variant("phone maker"), Variant("phone"), Variant("fw"), Variant("ESN1"), Variant("1"),
                           Variant("283"), Variant("2"), Variant("3"), Variant("6")});
    stack.SetMSNominalPositionParams(37.0, -122.0, 100);
    // The fractions are there on purpose of the checks: the runs must show 750 and 12000, so 750.9
    // is cut and not rounded to 751.
    stack.msInfoResponseTime = 750.9;
    stack.responseTime = 12000.4;
  }
  // The adapter goes first, while its report can still write to recorded; clearing the pointer
  // earlier would leave a late report call with a null record.
  void TearDown() override {
    adapter.reset();
    pdreport::DllRegisterServer();  // the real classes again
    recorded = nullptr;
  }
  // Takes the default factory directly and not through the table. The returned reference is good
  // until the next make(), which destroys the adapter before it.
  ReportAdapter& make(ReportKind kind) {
    adapter = defaultReportAdapterFactory(kind)(stack);
    return *adapter;
  }
  // The milliseconds of the 4-hour epoch at a number of seconds into the scenario.
  double timeRefAt(double seconds) const {
    // The remainder needs an integer, hence the cast. With a start 3520 s into the epoch, 100 s
    // into the scenario gives 3620000 ms. The result follows kScenarioStart and not
    // stack.startTime, so a test that moves the start has to work out its own times.
    return double(static_cast<int64_t>(kScenarioStart) % 14400) * 1000 + seconds * 1000;
  }
  // The fixture computes Doppler by channel, which is the position of the PRN in its list, so prn
  // has to be one of the scenario's satellites.
  double truthDoppler(int prn, double seconds) const {
    const auto& prns = fixture.options().prns;
    const int channel = int(std::find(prns.begin(), prns.end(), prn) - prns.begin());
    return fixture.doppler(channel, fixture.options().startTime + seconds);
  }

  // Tests clear it by assigning a new Recorded to it, which keeps its address, so the global
  // pointer stays valid.
  Recorded rec;
  testsupport::TempDir dir;
  agpsfixture::ScenarioFixture fixture;
  PdStack stack;
  // Built from a reference to the stack and declared after it, so it is also destroyed before it.
  std::unique_ptr<ReportAdapter> adapter;
};

TEST_F(ReportAdapters, EachKindSetsUpItsReportInItsOrder) {
  // The levels differ by satellite, -116, -115 and -113, so a row that is matched to the wrong PRN
  // shows.
  for (int16_t prn : {14, 15, 17}) stack.SetSatSigLevel(prn, int16_t(-130 + prn));
  stack.SetReqBSSignalLevel(12, -7, -70);
  stack.SetReqBSSignalLevel(24, -10, -75);
  stack.SetReqBSSignalLevel(36, -13, -80);
  // A fourth sector shows the limit: the AFLT cases below expect three of the four, while the
  // hybrid case expects them all.
  stack.SetReqBSSignalLevel(48, -16, -85);
  // Each entry holds its index plus one, so the expected init lists tell which entries a report
  // gets: {15, 13} are minSpec[14] and minSpec[12], and {14, 15, 16, 17, 18} are minSpec[13] to
  // minSpec[17].
  for (int i = 0; i < 18; ++i) stack.minSpec[size_t(i)] = float(i + 1);
  stack.messageSequence = ", BS : Request MS Information, MS : Provide MS Information";
  // The calls are compared as a full ordered list, so an added, dropped or swapped setup call
  // fails the case. Kinds differ in whether the MPS or the BSE information comes first and in
  // whether a description is given. For the location reports the session type decides between
  // satellites, sectors or both.
  struct Case {
    ReportKind kind;
    int session;
    std::vector<double> init;
    std::vector<std::string> calls;
    size_t satellites, sectors;
  } cases[] = {
      {ReportKind::PseudorangePerformance,
       GPS_MT,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {"Initialize", "put_Name", "put_Description", "SetupBSEInfo", "SetupMPSInfo", "SetupMSInfo",
        "SetupGPSSimulatorInfo", "AddMessageSequenceInfo"},
       3,
       0},
      {ReportKind::PseudorangeProtocol,
       GPS_MO,
       {15, 13},
       {"Initialize", "put_Name", "SetupMPSInfo", "SetupBSEInfo", "SetupMSInfo", "SetupGPSSimulatorInfo"},
       3,
       0},
      {ReportKind::PilotPhasePerformance,
       AFLT_MT,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {"Initialize", "put_Name", "SetupBSEInfo", "SetupMPSInfo", "SetupMSInfo", "SetupSectorInfo"},
       0,
       3},
      {ReportKind::PilotPhaseProtocol,
       AFLT_MO,
       {15, 13},
       {"Initialize", "put_Name", "SetupMPSInfo", "SetupBSEInfo", "SetupMSInfo", "SetupSectorInfo"},
       0,
       3},
      {ReportKind::LocationRespPerformance,
       GPS_MT,
       {14, 15, 16, 17, 18},
       {"Initialize", "put_Name", "put_Description", "SetupBSEInfo", "SetupMPSInfo", "SetupMSInfo",
        "SetupGPSSimulatorInfo"},
       3,
       0},
      {ReportKind::LocationRespPerformance,
       AFLT_MT,
       {14, 15, 16, 17, 18},
       {"Initialize", "put_Name", "put_Description", "SetupBSEInfo", "SetupMPSInfo", "SetupMSInfo", "SetupSectorInfo"},
       0,
       3},
      {ReportKind::LocationRespProtocol,
       HYBRID_MO,
       {15, 16},
       {"Initialize", "put_Name", "put_Description", "SetupMPSInfo", "SetupBSEInfo", "SetupMSInfo",
        "SetupGPSSimulatorInfo", "SetupSectorInfo"},
       3,
       4},
  };
  for (const Case& c : cases) {
    rec = Recorded{};
    // Set before initialise(), which chooses the satellite or sector table by it.
    stack.sessionType = c.session;
    make(c.kind).initialise(stack.minSpec);
    const std::string what = "kind " + std::to_string(int(c.kind)) + " session " + std::to_string(c.session);
    ASSERT_EQ(rec.created.size(), 1u) << what;
    EXPECT_EQ(rec.created[0], kClasses.at(c.kind)) << what;
    EXPECT_EQ(rec.calls, c.calls) << what;
    EXPECT_EQ(rec.init, c.init) << what;
    EXPECT_EQ(rec.name, "TS2_1_1_1") << what;
    EXPECT_EQ(rec.mps, (std::vector<std::string>{"GPS Accuracy", "1.0", "none"})) << what;
    EXPECT_EQ(rec.bse, (std::vector<std::string>{"maker", "bse", "6", "sw", "u", "l"})) << what;
    EXPECT_EQ(rec.ms.at(1), "phone") << what;
    EXPECT_EQ(rec.ms.at(8), "6") << what;
    EXPECT_EQ(rec.gps.size(), c.satellites) << what;
    EXPECT_EQ(rec.sectors.size(), c.sectors) << what;
  }
  // rec still holds the last case, the hybrid one, which has both tables. A satellite row is PRN
  // and level; a sector row is PN and the second argument of SetReqBSSignalLevel, so -16 appears
  // and not -85.
  EXPECT_EQ(rec.gps[1], (std::vector<double>{15, -115}));
  EXPECT_EQ(rec.sectors[3], (std::vector<double>{48, -16}));
  EXPECT_EQ(rec.description, "GPS Accuracy");
}

// Follows one measurement with a good, a replaced, an unsimulated, a faulty and a missing
// satellite through to the rows, the counts and the stack's own fields, then checks what a restart
// keeps and what it forgets.
TEST_F(ReportAdapters, PseudorangePerformanceRunCarriesSatellitesTruthAndTheMobilesFix) {
  stack.sessionType = GPS_MT;
  for (int16_t prn : {14, 15, 17, 18}) stack.SetSatSigLevel(prn, -130);
  stack.SetMinSpecProvidePseudoRange(6, 16000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  ReportAdapter& a = make(ReportKind::PseudorangePerformance);
  a.initialise(stack.minSpec);
  // The phone's own fix waits in the decoder, not in the list passed in; the adapter has to fetch
  // it from there for SetMSLocation.
  stack.decoder.locationRecords.push_back(locationResponse(37.25, -121.5, 80, 3, 3, 100));
  // 14 good, 15 in error then again good (a duplicate), 31 not simulated, 17 in error, 14 again
  // (ignored); 18 not reported: a missing row, as the run is short of N = 6 good rows.
  PseudorangeRecords list{measurement(float(timeRefAt(100)),
                                      {{14, 40, 100, 512, 300, "000000"},
                                       {15, 38, 200, 0, 100, "111111"},
                                       {31, 30, 300, 0, 50, "000000"},
                                       {15, 41, 201, 256, 120, "000001"},
                                       {17, 20, 400, 0, 10, "111111"},
                                       {14, 44, 100, 0, 0, "000000"}},
                                      7)};
  // Drops the calls made by initialise(), so the sequence compared further down belongs to the run
  // alone.
  rec.calls.clear();
  ASSERT_TRUE(a.addPseudorangeMeasurements(list));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(rec.inserts.size(), 1u);
  const Insert& run = rec.inserts[0];
  EXPECT_EQ(run.msto, 7);
  EXPECT_EQ(run.t1, 750);
  EXPECT_EQ(run.t2, 12000);
  // 3620000 ms of the epoch less the start's 3520000 ms gives 100 s.
  EXPECT_NEAR(run.timeOfApp, 100, 1e-3);
  EXPECT_EQ(run.n, 3);  // 14, 15 (replaced), 31
  // The three good rows, then 17, which is in error, and 18, which is missing.
  ASSERT_EQ(run.rows.size(), 5u);
  for (const auto& r : run.rows) EXPECT_EQ(r.size(), 11u);
  const auto& r14 = run.rows[0];
  EXPECT_EQ(r14[0], 14);
  EXPECT_EQ(r14[1], 14);
  EXPECT_DOUBLE_EQ(r14[2], 100.5);
  // 300 steps of 0.2 Hz.
  EXPECT_NEAR(r14[3], 60, 1e-4);
  EXPECT_EQ(r14[4], 40);
  EXPECT_NEAR(r14[6], truthDoppler(14, 100), 1.0);
  // The configured level of -130 comes out raised by 44, as -86.
  EXPECT_EQ(r14[7], -130 + 44);
  EXPECT_EQ(r14[8], 0.5);
  // Column 9 tells how the satellite relates to the scenario: 0 reported and simulated, 1 missing,
  // 2 reported but not simulated. Column 10 is 1 for a report in error.
  EXPECT_EQ(r14[9], 0);
  EXPECT_EQ(r14[10], 0);
  const auto& r15 = run.rows[1];  // the second report replaced the one in error
  // 201 + 256/1024 chips, from the second report of 15; the first had 200.
  EXPECT_DOUBLE_EQ(r15[2], 201.25);
  EXPECT_EQ(r15[4], 41);
  EXPECT_EQ(r15[8], 0.5625);
  EXPECT_EQ(r15[10], 0);
  const auto& r31 = run.rows[2];
  EXPECT_EQ(r31[9], 2);
  // The columns for expected values stay 0, as the scenario has no such satellite to compare with.
  EXPECT_EQ((std::vector<double>{r31[5], r31[6], r31[7]}), (std::vector<double>{0, 0, 0}));
  const auto& r17 = run.rows[3];  // the phone's error flag
  EXPECT_EQ(r17[8], 120);
  EXPECT_EQ(r17[10], 1);
  const auto& r18 = run.rows[4];  // missing
  EXPECT_EQ((std::vector<double>{r18[0], r18[2], r18[3], r18[4], r18[8], r18[9], r18[10]}),
            (std::vector<double>{18, 0, 0, 0, 0, 1, 0}));
  // A missing satellite has zeros for what the phone would have measured but still carries the
  // expected Doppler.
  EXPECT_NEAR(r18[6], truthDoppler(18, 100), 1.0);
  // In order missed, duplicate and unsimulated: 18, 15 and 31. The late repeat of 14 came after a
  // good report and does not count as a duplicate.
  EXPECT_EQ(rec.deviant, (std::vector<int>{1, 1, 1}));
  // From the second report of 15. The ignored repeat of 14 had 44, so it must not reach this
  // value.
  EXPECT_EQ(stack.mobileCNo, 41);
  ASSERT_EQ(rec.msLocation.size(), 6u);
  EXPECT_NEAR(rec.msLocation[0], 37.25, 1e-5);
  EXPECT_NEAR(rec.msLocation[1], -121.5, 1e-5);
  EXPECT_EQ(rec.msLocation[2], 80);
  // The last three values are the nominal position set in SetUp, next to the phone's own fix in
  // the first three.
  EXPECT_EQ((std::vector<double>{rec.msLocation[3], rec.msLocation[4], rec.msLocation[5]}),
            (std::vector<double>{37, -122, 100}));
  EXPECT_NEAR(stack.calcLatitude, 37.25, 1e-5);
  EXPECT_TRUE(stack.decoder.locationRecords.empty());
  // The location and the counts reach the report before the run they belong to.
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"SetMSLocation", "SetDeviantSatelliteCount", "InsertParametersForCompleteRun"}));
  EXPECT_EQ(a.takeRunsAdded(), 4);  // five rows, one in error
  // A Stop without a measurement adds no run and leaves the fix at zero.
  PseudorangeRecords none;
  ASSERT_TRUE(a.addPseudorangeMeasurements(none));
  // 0 and not 4, so runs already taken are not handed out again.
  EXPECT_EQ(a.takeRunsAdded(), 0);

  // The counts add up over the test; restart judges the missing satellites anew.
  a.restart();
  PseudorangeRecords second{measurement(float(timeRefAt(101)), {{14, 40, 100, 0, 0, "000000"}})};
  ASSERT_TRUE(a.addPseudorangeMeasurements(second));
  EXPECT_EQ(rec.inserts.back().rows.size(), 4u);  // 14, and 15, 17 and 18 missing again
  // The three satellites missing now are added to the one from before, 1 + 3 = 4, while the
  // duplicate and unsimulated counts stay as they were.
  EXPECT_EQ(rec.deviant, (std::vector<int>{4, 1, 1}));
  EXPECT_EQ(stack.calcLatitude, 0);
}

TEST_F(ReportAdapters, TimeOfApplicabilityOutsideTheScenarioFails) {
  stack.sessionType = GPS_MT;
  // 20000 modulo 14400 puts the start at 5600 s, or 5600000 ms, into its epoch. 14000000 then lies
  // 8400 s after that point, 5000000 lies 600 s before it, and 5700000 is the accepted 100 s.
  stack.startTime = 20000;
  for (int16_t prn : {14, 15, 17}) stack.SetSatSigLevel(prn, -130);
  ReportAdapter& a = make(ReportKind::PseudorangePerformance);
  a.initialise(stack.minSpec);
  struct Case {
    float timeRef;
    int error;  // 0: accepted
  } cases[] = {{14000000, 76}, {5000000, 74}, {5700000, 0}};
  for (const Case& c : cases) {
    PseudorangeRecords list{measurement(c.timeRef, {{14, 40, 100, 0, 0, "000000"}}),
                            measurement(c.timeRef, {{14, 40, 100, 0, 0, "000000"}})};
    // Cleared for each case, so at(0) below is the run of this case.
    rec.inserts.clear();
    int error = 0;
    try {
      a.addPseudorangeMeasurements(list);
    } catch (const IS801_Exception& e) {
      error = e.code();
    }
    EXPECT_EQ(error, c.error) << c.timeRef;
    EXPECT_EQ(list.size(), c.error ? 1u : 0u) << "the failed measurement is taken, the next stays";
    if (!c.error) {
      EXPECT_NEAR(rec.inserts.at(0).timeOfApp, 100, 1e-3);
    }
  }
}

// The run is built from a record object that a script fills in, instead of from decoded messages;
// time, T2 and offset come from that record.
TEST_F(ReportAdapters, PseudorangeProtocolRunFromTheScriptsRecord) {
  stack.sessionType = GPS_MO;
  for (int16_t prn : {14, 15, 17}) stack.SetSatSigLevel(prn, -130);
  ReportAdapter& a = make(ReportKind::PseudorangeProtocol);
  a.initialise(stack.minSpec);
  EXPECT_THROW(a.addRecordRun(), com::ComError);  // no record attached

  pdrecords::DllRegisterServer();
  Ptr<pdrecords::IProvidePseudoRange> record;
  ASSERT_EQ(com::CreateInstance(pdrecords::CLSID_ProvidePseudoRange, pdrecords::IProvidePseudoRange::iid, record),
            S_OK);
  record->put_TIME_REF(float(timeRefAt(50)));
  // Takes the place of the stack's response time of 12000.4 in the run.
  record->put_T2(9000);
  // Cut to 3, as the report takes a whole number.
  record->put_MOB_SYS_T_OFFSET(3.7f);
  struct Child {
    uint32_t prn;
    float codePhase;
    uint32_t rms;
  };
  // Three reports of 14 test the repeats: the first is in error (120), the second is good, and the
  // third comes after a good one and gets no row. 29 was given no signal level.
  for (const Child& c : {Child{14, 12.5f, 120}, Child{14, 13.0f, 4}, Child{14, 14.0f, 5}, Child{29, 1.0f, 2}}) {
    Ptr<com::IDispatch> child;
    // The record returns a new child as plain IDispatch, so the typed interface has to be queried
    // before its fields can be set.
    ASSERT_EQ(record->AddPseudorangeRecords(0, child.put()), S_OK);
    Ptr<pdrecords::IProvidePseudoRangeRecords> sat;
    ASSERT_EQ(child.queryInto(pdrecords::IProvidePseudoRangeRecords::iid, sat), S_OK);
    sat->put_SV_PRN_NUM(c.prn);
    sat->put_SV_CODE_PH(c.codePhase);
    sat->put_PS_RANGE_RMS_ER(c.rms);
  }
  a.attachPseudorangeRecord(Ptr<com::IDispatch>(record.get()));
  ASSERT_TRUE(a.addRecordRun());
  ASSERT_EQ(rec.inserts.size(), 1u);
  const Insert& run = rec.inserts[0];
  EXPECT_EQ(run.n, 4);  // the record's count
  EXPECT_EQ(run.t2, 9000);
  EXPECT_EQ(run.msto, 3);
  EXPECT_NEAR(run.timeOfApp, 50, 1e-3);
  // 14 in error, 14 again good (a further row), 29 not configured but with truth values where the
  // scenario has it; 15 and 17 missing with the error RMS.
  ASSERT_EQ(run.rows.size(), 5u);
  std::vector<std::vector<double>> heads;
  for (const auto& r : run.rows) {
    EXPECT_EQ(r.size(), 9u);
    heads.push_back({r[0], r[2], r[8]});
  }
  // Reported satellites come first in their order and the missing ones after them. Column 8 is 120
  // for a missing satellite here, where the performance report has 0.
  EXPECT_EQ(heads, (Rows{{14, 12.5, 120}, {14, 13, 4}, {29, 1, 2}, {15, 0, 120}, {17, 0, 120}}));
  EXPECT_NEAR(run.rows[3][6], truthDoppler(15, 50), 1.0);
  EXPECT_EQ(a.takeRunsAdded(), 1);  // two good satellites less the one in error
  rec.verdict = 1;                  // any non-zero verdict passes the protocol report
  EXPECT_TRUE(a.checkPassOrFail());
}

TEST_F(ReportAdapters, PilotPhaseProtocolRunMatchesPilotsToTheSectors) {
  stack.sessionType = AFLT_MO;
  stack.SetReqBSSignalLevel(12, -7, -70);
  stack.SetReqBSSignalLevel(24, -10, -75);
  stack.SetReqBSSignalLevel(36, -13, -80);
  ReportAdapter& a = make(ReportKind::PilotPhaseProtocol);
  a.initialise(stack.minSpec);
  pdrecords::DllRegisterServer();
  Ptr<pdrecords::IProvidePilotPhase> record;
  ASSERT_EQ(com::CreateInstance(pdrecords::CLSID_ProvidePilotPhase, pdrecords::IProvidePilotPhase::iid, record), S_OK);
  a.attachPilotPhaseRecord(Ptr<com::IDispatch>(record.get()));
  ASSERT_TRUE(a.addRecordRun());  // no pilot: nothing added
  EXPECT_TRUE(rec.inserts.empty());
  EXPECT_EQ(a.takeRunsAdded(), 0);

  // Cut towards zero, so the run shows -2 and not -3.
  record->put_MOB_SYS_T_OFFSET(-2.5f);
  record->put_REF_PILOT_STRENGTH(-4.5f);
  record->put_ADD_TOTAL_RX_PWR(-60);
  record->put_T2(8000);
  // A pilot's PN is its phase divided by 1024 and rounded: 12799 gives 12, and 12800, one more,
  // already gives 13.
  for (uint32_t phase : {12u * 1024 + 511, 12u * 1024 + 512, 99u * 1024}) {
    Ptr<com::IDispatch> child;
    ASSERT_EQ(record->AddPilotPhaseRecord(0, child.put()), S_OK);
    Ptr<pdrecords::IProvidePilotPhaseRecords> pilot;
    ASSERT_EQ(child.queryInto(pdrecords::IProvidePilotPhaseRecords::iid, pilot), S_OK);
    pilot->put_PILOT_PN_PHASE(phase);
    pilot->put_PILOT_STRENGTH(-3);
    pilot->put_RMS_ERR_PHASE(4);
  }
  ASSERT_TRUE(a.addRecordRun());
  ASSERT_EQ(rec.inserts.size(), 1u);
  const Insert& run = rec.inserts[0];
  // The -7 is the strength set for PN 12 and the -80 the power set for PN 36; -4.5 and -60 come
  // from the record.
  EXPECT_EQ(run.header, (std::vector<double>{-7, -4.5, -80, -60}));
  EXPECT_EQ(run.msto, -2);
  EXPECT_EQ(run.t2, 8000);
  EXPECT_EQ(run.n, 3);
  const Rows expected{{1, 12 * 1024, -7, 12 * 1024 + 511, -3, 4},  // rounds down to PN 12
                      {2, 0, 0, 12 * 1024 + 512, -3, 4},           // rounds up to 13: no sector
                      {3, 0, 0, 99 * 1024, -3, 4},
                      {4, 24 * 1024, -10, 0, 0, 0},  // sectors no pilot matched
                      {5, 36 * 1024, -13, 0, 0, 0}};
  EXPECT_EQ(run.rows, expected);
  // All five rows count as runs, those of unmatched pilots and sectors included.
  EXPECT_EQ(a.takeRunsAdded(), 5);
  EXPECT_TRUE(a.checkPassOrFail());  // the protocol report is not asked
  EXPECT_TRUE(rec.calls.end() == std::find(rec.calls.begin(), rec.calls.end(), "CheckPassOrFail"));
}

TEST_F(ReportAdapters, LocationResponsesBecomeRunsAndTheStationsFix) {
  stack.sessionType = GPS_MT;
  for (int16_t prn : {14, 15, 17, 18}) stack.SetSatSigLevel(prn, -130);
  // The 7 comes back as n of the performance run, whereas the protocol report further down counts
  // responses instead.
  stack.SetMinSpecLocationResp(7, 16000, 100, 200);
  stack.SetMinSpecMSInfo(750);
  ReportAdapter& a = make(ReportKind::LocationRespPerformance);
  a.initialise(stack.minSpec);
  // The CDMA time reference is matched modulo 16384 s, so 11072 + 30 must come out as 30 s into
  // the scenario.
  const int epoch = int(static_cast<int64_t>(kScenarioStart) % 16384);
  LocationRecords list{locationResponse(37.0001, -122.0002, 120, 29, 3, epoch + 30),
                       locationResponse(36.5, -121.0, 90, 30, 3, epoch + 31)};
  ASSERT_TRUE(a.addLocationResponses(list));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(rec.inserts.size(), 2u);
  const Insert& first = rec.inserts[0];
  EXPECT_EQ(first.n, 7);
  EXPECT_EQ(first.t1, 750);
  EXPECT_EQ(first.t2, 12000);
  EXPECT_EQ(first.timeOfApp, 30);
  const std::vector<double>& v = first.rows.at(0);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_NEAR(v[0], 37.0001, 1e-5);
  EXPECT_NEAR(v[1], -122.0002, 1e-5);
  EXPECT_EQ(v[2], 120);
  // The coded uncertainty 29 stands for 12288 m; the second response has the next code, 30, for
  // 16384 m.
  EXPECT_EQ(v[3], 12288);
  EXPECT_NEAR(v[5], fixture.options().latitude, 1e-4);  // the scenario's true position
  EXPECT_NEAR(v[6], fixture.options().longitude, 1e-4);
  EXPECT_EQ(v[8], 0);                             // 12288 m is within the limit
  EXPECT_EQ(rec.inserts[1].rows.at(0).at(8), 1);  // 16384 m is not
  // The station reads the added response's position back.
  EXPECT_NEAR(stack.calcLatitude, 36.5, 1e-5);
  EXPECT_NEAR(stack.calcLongitude, -121.0, 1e-5);
  EXPECT_EQ(a.takeRunsAdded(), 2);
  LocationRecords none;
  a.addLocationResponses(none);
  EXPECT_EQ(a.takeRunsAdded(), 0);

  // The protocol report: eight values, N the responses of the run.
  rec = Recorded{};
  // Replaces the adapter, so the reference a must not be used from here on.
  ReportAdapter& p = make(ReportKind::LocationRespProtocol);
  p.initialise(stack.minSpec);
  LocationRecords one{locationResponse(37.5, -122.5, 100, 3, 3, epoch)};
  ASSERT_TRUE(p.addLocationResponses(one));
  ASSERT_EQ(rec.inserts.size(), 1u);
  EXPECT_EQ(rec.inserts[0].n, 1);
  // One value fewer than in the performance run, which ends with the limit flag.
  EXPECT_EQ(rec.inserts[0].rows.at(0).size(), 8u);
  EXPECT_NEAR(stack.calcLatitude, 37.5, 1e-5);
}

TEST_F(ReportAdapters, LocationProtocolRunFromTheScriptsRecord) {
  stack.sessionType = AFLT_MO;  // the nominal position is the truth
  for (int16_t pn : {12, 24, 36}) stack.SetReqBSSignalLevel(pn, -7, -70);
  ReportAdapter& a = make(ReportKind::LocationRespProtocol);
  a.initialise(stack.minSpec);
  pdrecords::DllRegisterServer();
  Ptr<pdrecords::IProvideLocationResp> record;
  ASSERT_EQ(com::CreateInstance(pdrecords::CLSID_ProvideLocationResp, pdrecords::IProvideLocationResp::iid, record),
            S_OK);
  record->put_LAT(37.1);
  record->put_LONG(-122.1);
  record->put_HEIGHT(95);
  record->put_LOC_UNCRTNTY_A(100);
  record->put_LOC_UNCRTNTY_P(200);
  record->put_T2(4321);
  a.attachLocationRecord(Ptr<com::IDispatch>(record.get()));
  ASSERT_TRUE(a.addRecordRun());
  // The same record is added twice to show that n counts upwards with the runs, first 1 and then
  // 2.
  ASSERT_TRUE(a.addRecordRun());
  ASSERT_EQ(rec.inserts.size(), 2u);
  EXPECT_EQ(rec.inserts[0].n, 1);
  EXPECT_EQ(rec.inserts[1].n, 2);  // each record within the uncertainty limit counts
  EXPECT_EQ(rec.inserts[1].t2, 4321);
  EXPECT_EQ(rec.inserts[1].timeOfApp, 0);
  // Five values from the record followed by the nominal position. They are compared exactly
  // because they travel as doubles and not through the coded bit fields.
  EXPECT_EQ(rec.inserts[1].rows.at(0), (std::vector<double>{37.1, -122.1, 95, 100, 200, 37, -122, 100}));
  EXPECT_NEAR(stack.calcLatitude, 37.1, 1e-9);
  EXPECT_EQ(a.takeRunsAdded(), 2);
}

TEST_F(ReportAdapters, ReportFailuresReachTheStack) {
  stack.sessionType = GPS_MT;
  for (int16_t prn : {14, 15, 17}) stack.SetSatSigLevel(prn, -130);
  // Turns the outcome into a text so that error codes and HRESULTs can be compared alike; an
  // exception of another type passes through and fails the test.
  auto errorOf = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const IS801_Exception& e) {
      return std::to_string(e.code());
    } catch (const com::ComError& e) {
      return e.error() == com::E_FAIL ? "E_FAIL" : e.error() == com::E_POINTER ? "E_POINTER" : "other";
    }
    return "none";
  };
  // No report class: 63.
  com::UnregisterClass(pdreport::CLSID_PseudorangePerformance);
  EXPECT_EQ(errorOf([&] { make(ReportKind::PseudorangePerformance).initialise(stack.minSpec); }), "63");
  // Without a report object every report call fails with E_POINTER.
  EXPECT_EQ(errorOf([&] { adapter->checkPassOrFail(); }), "E_POINTER");
  // A refused run: 62; a failing call: its result.
  ReportAdapter& a = make(ReportKind::LocationRespPerformance);
  a.initialise(stack.minSpec);
  const int epoch = int(static_cast<int64_t>(kScenarioStart) % 16384);
  rec.stores = com::VARIANT_FALSE;
  LocationRecords list{locationResponse(37, -122, 100, 3, 3, epoch)};
  EXPECT_EQ(errorOf([&] { a.addLocationResponses(list); }), "62");
  // A refused run must not be counted, or the stack would reach its record limits too early.
  EXPECT_EQ(a.takeRunsAdded(), 0);
  rec.failing = "ContinueRuns";
  EXPECT_EQ(errorOf([&] { a.continueRuns(1); }), "E_FAIL");
  // The performance verdict is VARIANT_TRUE only.
  rec.verdict = 1;
  EXPECT_FALSE(a.checkPassOrFail());
  rec.verdict = com::VARIANT_TRUE;
  EXPECT_TRUE(a.checkPassOrFail());
}

// Stop creates the adapter of the test once, through the table, and hands it the session's list.
TEST_F(ReportAdapters, StopCreatesTheTestsAdapterOnce) {
  for (int16_t prn : {14, 15, 17}) stack.SetSatSigLevel(prn, -130);
  // With N = 1 the single good satellite of each measurement is enough, so no rows for missing
  // satellites are added and each Stop counts one run.
  stack.SetMinSpecProvidePseudoRange(1, 16000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  stack.SetMinSpecLocationResp(1, 16000, 100, 200);
  stack.SetMinSpecMSInfo(750);
  stack.SetRespAcquisitionAssistanceRespMsgParams(0, 1, 1, 1, 1, 10, 20);
  stack.StartPdStack(GPS_MT, 0, kScenarioStart, 0, 0);
  stack.decoder.pseudorangeRecords.push_back(measurement(float(timeRefAt(10)), {{14, 40, 100, 0, 0, "000000"}}));
  EXPECT_TRUE(stack.Stop());
  // The last argument 1 marks a restart, which keeps the adapter and the record count.
  stack.StartPdStack(GPS_MT, 0, kScenarioStart, 0, 1);
  stack.decoder.pseudorangeRecords.push_back(measurement(float(timeRefAt(11)), {{15, 40, 100, 0, 0, "000000"}}));
  EXPECT_TRUE(stack.Stop());
  // Two Stops but one creation: the second Stop used the adapter of the first.
  EXPECT_EQ(rec.created, std::vector<com::CLSID>{pdreport::CLSID_PseudorangePerformance});
  EXPECT_EQ(rec.inserts.size(), 2u);
  EXPECT_EQ(stack.recordCount, 2);
  // Ends the session while the fixture's record is still in place for the report that the stack
  // holds.
  stack.Shutdown();
}

}  // namespace report_adapter_tests
