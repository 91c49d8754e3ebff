// The array families: result traces, the ACLR channel list and values, the flatness user limits,
// the user-defined spectrum mask and the in-band emission results.
#include <functional>

#include "fddfixture.h"

using t790sim::Value;
using namespace fddtest;

namespace {

struct TraceCase {
  std::string trace;
  bool indexed;
  std::function<int32_t(FddObjectRecord*, int32_t*)> length;
  std::function<int32_t(FddObjectRecord*, double*, double*, int32_t)> read;
};

std::vector<TraceCase> traceCases() {
  std::vector<TraceCase> cases;
#define FDD_TRACE(Trace)                                                                                      \
  cases.push_back(                                                                                            \
      {#Trace, false, [](FddObjectRecord* r, int32_t* n) { return fddmeter_##Trace##_GetTraceLength(r, n); }, \
       [](FddObjectRecord* r, double* x, double* y, int32_t n) { return fddmeter_##Trace##_GetTrace(r, x, y, n); }});
#define FDD_INDEXED_TRACE(Trace)                                                                              \
  cases.push_back({#Trace, true,                                                                              \
                   [](FddObjectRecord* r, int32_t* n) { return fddmeter_##Trace##_GetTraceLength(r, 2, n); }, \
                   [](FddObjectRecord* r, double* x, double* y, int32_t n) {                                  \
                     return fddmeter_##Trace##_GetTrace(r, 2, x, y, n);                                       \
                   }});
#include "fddexports.def"
  return cases;
}

template <class T>
std::vector<T> filled(size_t n, T value) {
  return std::vector<T>(n, value);
}

}  // namespace

TEST_F(FddTest, EveryTraceReadsItsLengthThenBothAxesWithinTheCapacity) {
  connect();
  FddObjectRecord* results = object();
  ASSERT_NE(results, nullptr);
  std::vector<TraceCase> cases = traceCases();
  ASSERT_EQ(cases.size(), 23u);
  const Value x = Value::doubleArray({1, 2, 3});
  const Value y = Value::doubleArray({11, 12, 13});
  for (const TraceCase& c : cases) {
    const std::string lengthName = "fddmeter_" + c.trace + "_GetTraceLength";
    const std::string traceName = "fddmeter_" + c.trace + "_GetTrace";
    SCOPED_TRACE(traceName);
    std::vector<Value> head = {Value::int32(7)};
    if (c.indexed) head.push_back(Value::int32(2));

    t790sim::fddmeter::script(sim_, lengthName, 0, {Value::int32(3)});
    int32_t length = 0;
    size_t from = callCount();
    EXPECT_EQ(c.length(results, &length), 0);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(callsFrom(from).size(), 1u);
    EXPECT_EQ(callsFrom(from)[0].args, head);

    // Room for more: the points go to the start, the tail keeps what the caller put there.
    t790sim::fddmeter::script(sim_, traceName, 0, {x, y});
    std::vector<double> px = filled(4, -1.0), py = filled(4, -1.0);
    from = callCount();
    EXPECT_EQ(c.read(results, px.data(), py.data(), 4), 0);
    EXPECT_EQ(px, (std::vector<double>{1, 2, 3, -1}));
    EXPECT_EQ(py, (std::vector<double>{11, 12, 13, -1}));
    std::vector<Value> args = head;
    args.push_back(Value::int32(4));
    ASSERT_EQ(callsFrom(from).size(), 1u);
    EXPECT_EQ(callsFrom(from)[0].args, args);

    // One short: -13 and neither buffer changes.
    px = filled(4, -1.0);
    py = filled(4, -1.0);
    EXPECT_EQ(c.read(results, px.data(), py.data(), 2), -13);
    EXPECT_EQ(px, filled(4, -1.0));
    EXPECT_EQ(py, filled(4, -1.0));
    // A server error is returned in its place.
    t790sim::fddmeter::script(sim_, traceName, 1, {x, y});
    EXPECT_EQ(c.read(results, px.data(), py.data(), 2), 1);
  }
}

TEST_F(FddTest, TraceAxesAreCheckedEachByItself) {
  connect();
  FddObjectRecord* results = object();
  ASSERT_NE(results, nullptr);
  // The y axis longer than the x axis: x is stored, y is not.
  t790sim::fddmeter::script(sim_, "fddmeter_PrachPowerVsTime_GetTrace", 0,
                            {Value::doubleArray({1, 2}), Value::doubleArray({5, 6, 7})});
  std::vector<double> px = filled(2, -1.0), py = filled(2, -1.0);
  EXPECT_EQ(fddmeter_PrachPowerVsTime_GetTrace(results, px.data(), py.data(), 2), -13);
  EXPECT_EQ(px, (std::vector<double>{1, 2}));
  EXPECT_EQ(py, filled(2, -1.0));

  // Empty axes with capacity 0 succeed; null buffers take the points and drop them.
  t790sim::fddmeter::script(sim_, "fddmeter_TimeMaskPowerVsTime_GetTrace", 0,
                            {Value::doubleArray({}), Value::doubleArray({})});
  EXPECT_EQ(fddmeter_TimeMaskPowerVsTime_GetTrace(results, px.data(), py.data(), 0), 0);
  t790sim::fddmeter::script(sim_, "fddmeter_TimeMaskPowerVsTime_GetTrace", 0,
                            {Value::doubleArray({1, 2}), Value::doubleArray({3, 4})});
  EXPECT_EQ(fddmeter_TimeMaskPowerVsTime_GetTrace(results, nullptr, nullptr, 0), 0);
  // Capacity 0 with a buffer and a non-empty axis stores nothing.
  EXPECT_EQ(fddmeter_TimeMaskPowerVsTime_GetTrace(results, px.data(), py.data(), 0), -13);
  EXPECT_EQ(px, (std::vector<double>{1, 2}));
  // A float array where doubles are due is a mismatch.
  t790sim::fddmeter::script(sim_, "fddmeter_PowerVsSlot_GetTrace", 0,
                            {Value::floatArray({1}), Value::doubleArray({1})});
  EXPECT_EQ(fddmeter_PowerVsSlot_GetTrace(results, px.data(), py.data(), 2), -5);
  EXPECT_EQ(px, (std::vector<double>{1, 2}));
  // The connection is clean after a failed read: the next call gets its own answer.
  t790sim::fddmeter::script(sim_, "fddmeter_PowerVsSlot_GetTraceLength", 0, {Value::int32(6)});
  int32_t length = 0;
  EXPECT_EQ(fddmeter_PowerVsSlot_GetTraceLength(results, &length), 0);
  EXPECT_EQ(length, 6);
}

TEST_F(FddTest, AclrChannelListGoesOutWithEachLengthTwice) {
  connect();
  FddObjectRecord* record = object();
  ASSERT_NE(record, nullptr);
  const double bandwidths[3] = {1.08e6, 3.84e6, 4.5e6};
  const double offsets[3] = {0, -2.5e6, 2.5e6};
  const float alphas[3] = {0, 0.22f, 0.22f};
  size_t from = callCount();
  EXPECT_EQ(fddmeter_AclrConfig_Set(record, bandwidths, 3, offsets, 3, alphas, 2), 0);
  EXPECT_EQ(fddmeter_AclrConfig_Set(record, nullptr, 0, nullptr, 0, nullptr, 0), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(7), Value::doubleArray({1.08e6, 3.84e6, 4.5e6}),
                                               Value::int32(3), Value::doubleArray({0, -2.5e6, 2.5e6}), Value::int32(3),
                                               Value::floatArray({0, 0.22f}), Value::int32(2)}));
  EXPECT_EQ(calls[1].args,
            (std::vector<Value>{Value::int32(7), Value::doubleArray({}), Value::int32(0), Value::doubleArray({}),
                                Value::int32(0), Value::floatArray({}), Value::int32(0)}));
}

TEST_F(FddTest, AclrReadsKeepToEachCapacity) {
  connect();
  FddObjectRecord* record = object();
  ASSERT_NE(record, nullptr);
  const std::vector<Value> list = {Value::doubleArray({5e6, 5e6, 5e6}), Value::doubleArray({0, -5e6, 5e6}),
                                   Value::floatArray({0, 0.5f, 0.5f})};
  t790sim::fddmeter::script(sim_, "fddmeter_AclrConfig_Get", 0, list);
  std::vector<double> bw = filled(7, -1.0), freq = filled(7, -1.0);
  std::vector<float> alpha = filled(7, -1.0f);
  size_t from = callCount();
  EXPECT_EQ(fddmeter_AclrConfig_Get(record, bw.data(), 7, freq.data(), 7, alpha.data(), 7), 0);
  EXPECT_EQ(bw, (std::vector<double>{5e6, 5e6, 5e6, -1, -1, -1, -1}));
  EXPECT_EQ(freq, (std::vector<double>{0, -5e6, 5e6, -1, -1, -1, -1}));
  EXPECT_EQ(alpha, (std::vector<float>{0, 0.5f, 0.5f, -1, -1, -1, -1}));
  EXPECT_EQ(callsFrom(from)[0].args,
            (std::vector<Value>{Value::int32(7), Value::int32(7), Value::int32(7), Value::int32(7)}));

  // The frequencies do not fit: the bandwidths are stored, the rest untouched.
  bw = filled(7, -1.0);
  freq = filled(7, -1.0);
  alpha = filled(7, -1.0f);
  EXPECT_EQ(fddmeter_AclrConfig_Get(record, bw.data(), 7, freq.data(), 2, alpha.data(), 7), -13);
  EXPECT_EQ(bw[2], 5e6);
  EXPECT_EQ(freq, filled(7, -1.0));
  EXPECT_EQ(alpha, filled(7, -1.0f));

  t790sim::fddmeter::script(sim_, "fddmeter_Aclr_Get", 0, {Value::floatArray({-45.5f, -46})});
  std::vector<float> aclr = filled(2, 0.0f);
  EXPECT_EQ(fddmeter_Aclr_Get(record, aclr.data(), 2), 0);
  EXPECT_EQ(aclr, (std::vector<float>{-45.5f, -46}));
  EXPECT_EQ(sim_.calls().back().args, (std::vector<Value>{Value::int32(7), Value::int32(2)}));
  aclr = filled(2, 0.0f);
  EXPECT_EQ(fddmeter_Aclr_Get(record, aclr.data(), 1), -13);
  EXPECT_EQ(fddmeter_Aclr_Get(record, aclr.data(), 0), -13);
  EXPECT_EQ(aclr, filled(2, 0.0f));
}

TEST_F(FddTest, FlatnessUserLimitsTravelAsArraysWithTheirLengths) {
  connect();
  FddObjectRecord* record = object();
  ASSERT_NE(record, nullptr);
  int32_t carriers[3] = {-300, 0, 300};
  float limits[3] = {-1.5f, 2.5f, 3.5f};
  size_t from = callCount();
  EXPECT_EQ(fddmeter_SpectrumFlatness_Upper_SetUserLimits(record, carriers, 3, limits, 3), 0);
  EXPECT_EQ(fddmeter_SpectrumFlatness_Lower_SetUserLimits(record, nullptr, 0, nullptr, 0), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(7), Value::integerArray(4, {-300, 0, 300}), Value::int32(3),
                                               Value::floatArray({-1.5f, 2.5f, 3.5f}), Value::int32(3)}));
  EXPECT_EQ(calls[1].name, "fddmeter_SpectrumFlatness_Lower_SetUserLimits");
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::int32(7), Value::integerArray(4, {}), Value::int32(0),
                                               Value::floatArray({}), Value::int32(0)}));

  const std::vector<double> five = {1, 2, 3, 4, 5};
  t790sim::fddmeter::script(sim_, "fddmeter_SpectrumFlatness_Lower_GetUserLimits", 0,
                            {Value::integerArray(4, {1, 2, 3, 4, 5}), Value::floatArray(five)});
  std::vector<int32_t> c = filled(5, 0);
  std::vector<float> l = filled(5, 0.0f);
  EXPECT_EQ(fddmeter_SpectrumFlatness_Lower_GetUserLimits(record, c.data(), 5, l.data(), 5), 0);
  EXPECT_EQ(c, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(l, (std::vector<float>{1, 2, 3, 4, 5}));
  EXPECT_EQ(sim_.calls().back().args, (std::vector<Value>{Value::int32(7), Value::int32(5), Value::int32(5)}));
  t790sim::fddmeter::script(sim_, "fddmeter_SpectrumFlatness_Upper_GetUserLimits", 0,
                            {Value::integerArray(4, {1, 2, 3, 4, 5, 6}), Value::floatArray(five)});
  c = filled(5, 0);
  EXPECT_EQ(fddmeter_SpectrumFlatness_Upper_GetUserLimits(record, c.data(), 5, l.data(), 5), -13);
  EXPECT_EQ(c, filled(5, 0));
  // Null buffers with lengths 0: the points are taken and dropped, the result is the server's.
  t790sim::fddmeter::script(sim_, "fddmeter_SpectrumFlatness_Upper_GetUserLimits", 1,
                            {Value::integerArray(4, {1, 2}), Value::floatArray({1, 2})});
  EXPECT_EQ(fddmeter_SpectrumFlatness_Upper_GetUserLimits(record, nullptr, 0, nullptr, 0), 1);
}

TEST_F(FddTest, UserMaskAndInBandResults) {
  connect();
  FddObjectRecord* record = object();
  ASSERT_NE(record, nullptr);
  double freqs[2] = {1e6, 2e6};
  float levels[2] = {-30, -40};
  int32_t units[2] = {0, 1};
  double bws[1] = {30e3};
  size_t from = callCount();
  EXPECT_EQ(fddmeter_SpectrumMask_UserDefined_Set(record, freqs, 2, levels, 2, units, 2, bws, 1, 4), 0);
  ASSERT_EQ(callsFrom(from).size(), 1u);
  EXPECT_EQ(callsFrom(from)[0].args,
            (std::vector<Value>{Value::int32(7), Value::doubleArray({1e6, 2e6}), Value::int32(2),
                                Value::floatArray({-30, -40}), Value::int32(2), Value::integerArray(4, {0, 1}),
                                Value::int32(2), Value::doubleArray({30e3}), Value::int32(1), Value::int32(4)}));

  t790sim::fddmeter::script(
      sim_, "fddmeter_SpectrumMask_UserDefined_Get", 2,
      {Value::doubleArray({5}), Value::floatArray({6}), Value::integerArray(4, {7}), Value::doubleArray({8, 9})});
  double f[3] = {0, 0, 0}, b[3] = {0, 0, 0};
  float lv[3] = {0, 0, 0};
  int32_t u[3] = {0, 0, 0};
  EXPECT_EQ(fddmeter_SpectrumMask_UserDefined_Get(record, f, 3, lv, 3, u, 3, b, 3, 1), 2);
  EXPECT_EQ(f[0], 5);
  EXPECT_EQ(lv[0], 6);
  EXPECT_EQ(u[0], 7);
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(sim_.calls().back().args, (std::vector<Value>{Value::int32(7), Value::int32(3), Value::int32(3),
                                                          Value::int32(3), Value::int32(3), Value::int32(1)}));

  t790sim::fddmeter::script(sim_, "fddmeter_InBandEmissions_FailRB_Get", 0, {Value::integerArray(4, {3, 4})});
  int32_t rb[3] = {-1, -1, -1};
  EXPECT_EQ(fddmeter_InBandEmissions_FailRB_Get(record, rb, 3), 0);
  EXPECT_EQ(std::vector<int32_t>(rb, rb + 3), (std::vector<int32_t>{3, 4, -1}));
  EXPECT_EQ(sim_.calls().back().args, (std::vector<Value>{Value::int32(7), Value::int32(3)}));
  // Doubles where floats are due: -5, nothing stored.
  t790sim::fddmeter::script(sim_, "fddmeter_InBandEmissions_FailLevel_Get", 0, {Value::doubleArray({1})});
  float fail[2] = {-1, -1};
  EXPECT_EQ(fddmeter_InBandEmissions_FailLevel_Get(record, fail, 2), -5);
  EXPECT_EQ(fail[0], -1);
  t790sim::fddmeter::script(sim_, "fddmeter_InBandEmissions_PassFail_Get", 0, {Value::integerArray(4, {1, 0})});
  int32_t pass[2] = {-1, -1};
  EXPECT_EQ(fddmeter_InBandEmissions_PassFail_Get(record, pass, 2), 0);
  EXPECT_EQ(pass[1], 0);
}
