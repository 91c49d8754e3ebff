// The text-call template as tddmeter's exports meet it: the requests they build, how replies are
// evaluated, and what arrays and buffers receive.
#include "tddfixture.h"

namespace {

using tddtest::TddTest;

TEST_F(TddTest, RequestsCarryTheValuesInTheirWireForms) {
  connect();
  size_t from = requestCount();
  EXPECT_EQ(tddmeter_Frequency_Set(3, 2595000000.0), 0);
  EXPECT_EQ(tddmeter_RefLevel_Set(3, -20.0f), 0);
  EXPECT_EQ(tddmeter_PilotTracking_Phase_Set(3, 1), 0);
  EXPECT_EQ(tddmeter_Measurement_Enabled_Set(7, 13, -1), 0);
  EXPECT_EQ(tddmeter_Pusch_NumberOfResBlocks_Set(3, 0, 25), 0);
  int32_t passFail = 0;
  EXPECT_EQ(tddmeter_SpectrumFlatness_GetPassFail(3, &passFail, 1), 0);
  double x[100];
  double y[100];
  EXPECT_EQ(tddmeter_SpectrumFlatness_GetTrace(3, 0, x, y, 100), 0);
  double values1[] = {1400000.0};
  double values2[] = {0.0};
  float values3[] = {0.0f};
  EXPECT_EQ(tddmeter_AclrConfig_Set(3, values1, 1, values2, 1, values3, 1), 0);
  int32_t points[] = {1, 2};
  float limits[] = {1.0f};
  EXPECT_EQ(tddmeter_SpectrumFlatness_Upper_SetUserLimits(3, points, 2, limits, 1), 0);
  EXPECT_EQ(tddmeter_SpectrumFlatness_Lower_SetUserLimits(3, points, 0, limits, 0), 0);
  double out1[7];
  double out2[7];
  float out3[7];
  EXPECT_EQ(tddmeter_AclrConfig_Get(3, out1, 7, out2, 7, out3, 7), 0);
  EXPECT_EQ(requestsFrom(from),
            (std::vector<std::string>{
                "tddmeter_Frequency_Set=(n=03000000)(d=000000d89155e341)",
                "tddmeter_RefLevel_Set=(n=03000000)(f=0000a0c1)",
                "tddmeter_PilotTracking_Phase_Set=(n=03000000)(n=01000000)",
                "tddmeter_Measurement_Enabled_Set=(n=07000000)(n=0d000000)(n=ffffffff)",
                "tddmeter_Pusch_NumberOfResBlocks_Set=(n=03000000)(n=00000000)(n=19000000)",
                "tddmeter_SpectrumFlatness_GetPassFail=(n=03000000)(n=01000000)",
                "tddmeter_SpectrumFlatness_GetTrace=(n=03000000)(n=00000000)(n=64000000)",
                "tddmeter_AclrConfig_Set=(n=03000000)(da=1[00000000c05c3541])(da=1[0000000000000000])(fa=1[00000000])",
                "tddmeter_SpectrumFlatness_Upper_SetUserLimits=(n=03000000)(na=2[01000000,02000000])(fa=1[0000803f])",
                "tddmeter_SpectrumFlatness_Lower_SetUserLimits=(n=03000000)(na=0[])(fa=0[])",
                "tddmeter_AclrConfig_Get=(n=03000000)(n=07000000)(n=07000000)(n=07000000)",
            }));
}

struct ReplyCase {
  const char* reply;
  int32_t result;
  double stored;  // the caller's double afterwards
};

TEST_F(TddTest, RepliesAreEvaluatedInTheFixedOrder) {
  connect();
  const ReplyCase cases[] = {
      {"tddmeter_Frequency_Get=(n=00000000)(d=000000d89155e341)", 0, 2595000000.0},
      {"tddmeter_Frequency_Get=(n=02000000)(d=000000000000f03f)", 2, 1.0},
      {"tddmeter_Frequency_Get=(n=e0bfffff)(d=000000000000f03f)", -16416, -1},
      {"tddmeter_Frequency_Get=(n=00000000)", -11, -1},
      {"tddmeter_Frequency_Get=(n=00000000)(f=00000000)", -5, -1},
      {"tddmeter_Frequency_Get=(n=00000000)(d=00000000)", -6, -1},
      {"tddmeter_Frequency_Get=(f=00000000)(d=000000000000f03f)", -12, -1},
      {"tddmeter_Frequency_Set=(n=00000000)(d=000000000000f03f)", -10, -1},
      {"tddmeter_frequency_get=(n=00000000)(d=000000000000f03f)", -10, -1},
  };
  for (const ReplyCase& c : cases) {
    answer("tddmeter_Frequency_Get", c.reply);
    double frequency = -1;
    EXPECT_EQ(tddmeter_Frequency_Get(3, &frequency), c.result) << c.reply;
    EXPECT_EQ(frequency, c.stored) << c.reply;
  }
  // A set returns the result whatever follows it.
  answer("tddmeter_CellID_Set", "tddmeter_CellID_Set=(n=f1ffffff)(n=05000000)");
  EXPECT_EQ(tddmeter_CellID_Set(3, 5), -15);
  int32_t handle = 99;
  answer("tddmeter_ResultsSet_Get", "tddmeter_ResultsSet_Get=(n=e0bfffff)");
  EXPECT_EQ(tddmeter_ResultsSet_Get(7, &handle), -16416);
  EXPECT_EQ(handle, 99);
}

TEST_F(TddTest, ArraysFitTheirCapacityOrLeaveTheBufferUntouched) {
  connect();
  answer("tddmeter_PowerVsFreq_GetTrace",
         "tddmeter_PowerVsFreq_GetTrace=(n=00000000)(da=2[000000000000f03f,0000000000000440])"
         "(da=3[000000000000f03f,0000000000000040,0000000000000840])");
  double x[3] = {-1, -1, -1};
  double y[3] = {-1, -1, -1};
  // Capacity one short of y: x is taken, y stays untouched.
  EXPECT_EQ(tddmeter_PowerVsFreq_GetTrace(3, x, y, 2), -13);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 2.5);
  EXPECT_EQ(y[0], -1);
  EXPECT_EQ(tddmeter_PowerVsFreq_GetTrace(3, x, y, 3), 0);
  EXPECT_EQ(x[2], -1);
  EXPECT_EQ(y[2], 3.0);

  answer("tddmeter_SpectrumFlatness_Upper_GetUserLimits",
         "tddmeter_SpectrumFlatness_Upper_GetUserLimits=(n=00000000)(na=3[01000000,02000000,03000000])"
         "(fa=4[0000803f,0000803f,0000803f,0000803f])");
  int32_t points[3] = {-1, -1, -1};
  float limits[3] = {-1, -1, -1};
  EXPECT_EQ(tddmeter_SpectrumFlatness_Upper_GetUserLimits(3, points, 2, limits, 3), -13);
  EXPECT_EQ(points[0], -1);
  EXPECT_EQ(tddmeter_SpectrumFlatness_Upper_GetUserLimits(3, points, 3, limits, 3), -13);
  EXPECT_EQ(points[2], 3);
  EXPECT_EQ(limits[0], -1);

  answer("tddmeter_Aclr_Get", "tddmeter_Aclr_Get=(n=00000000)(da=1[000000000000f03f])");
  float aclr[2] = {-1, -1};
  EXPECT_EQ(tddmeter_Aclr_Get(3, aclr, 2), -5);
  answer("tddmeter_Aclr_Get", "tddmeter_Aclr_Get=(n=00000000)(fa=x[0000803f])");
  EXPECT_EQ(tddmeter_Aclr_Get(3, aclr, 2), -3);
  answer("tddmeter_Aclr_Get", "tddmeter_Aclr_Get=(n=00000000)(fa=0[])");
  EXPECT_EQ(tddmeter_Aclr_Get(3, aclr, 2), 0);
  EXPECT_EQ(aclr[0], -1);

  answer("tddmeter_SpectrumMask_UserDefined_Get",
         "tddmeter_SpectrumMask_UserDefined_Get=(n=00000000)(da=1[000000000000f03f])(fa=2[0000803f,0000803f])");
  double freqs[1] = {-1};
  float levels[1] = {-1};
  int32_t units[1] = {-1};
  double widths[1] = {-1};
  EXPECT_EQ(tddmeter_SpectrumMask_UserDefined_Get(3, freqs, 1, levels, 1, units, 1, widths, 1, 9), -13);
  EXPECT_EQ(freqs[0], 1.0);
  EXPECT_EQ(levels[0], -1);
  EXPECT_EQ(requestsFrom(requestCount() - 1),
            std::vector<std::string>{"tddmeter_SpectrumMask_UserDefined_Get=(n=03000000)(n=01000000)(n=01000000)"
                                     "(n=01000000)(n=01000000)(n=09000000)"});
}

}  // namespace

namespace {

// An instrument that answers call n with n and sends one stale copy of a reply after the first
// call's: the stale copy is dropped (and traced) when the next call starts, and every call returns
// its own value.
TEST_F(TddTest, AStaleReplyNeverAnswersALaterCall) {
  connect();
  std::vector<t790sim::Reply> earlier;
  for (int n = 1; n <= 4; ++n) earlier.push_back(t790sim::Reply::result(0, {t790sim::Value::int32(n)}));
  sim_.onCallAfter("tddmeter_CellID_Get", 0, earlier, t790sim::Reply::result(0, {t790sim::Value::int32(5)}));
  std::vector<int32_t> values;
  for (int call = 1; call <= 5; ++call) {
    int32_t value = 0;
    EXPECT_EQ(tddmeter_CellID_Get(3, &value), 0) << "call " << call;
    values.push_back(value);
    if (call == 1) {
      sim_.sendRaw("tddmeter_CellID_Get=(n=00000000)(n=4d000000)");
      ASSERT_TRUE(sim_.waitUntilDelivered(5000));
    }
  }
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(texttest::TraceCapture::waitFor("Dropped 44 late bytes: 'tddmeter_CellID_Get=(n=00000000)(n=4d000000)'", 0));
}

}  // namespace
