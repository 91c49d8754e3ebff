// The staged tddmeter.so as the main program uses it: loaded by file name with its ports moved by the
// port map, every entry point bound by name, one measurement run against the simulated T790 and a
// ResultsAvailable notification on its callback server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tddmeter.h"
#include "tests/support/envscope.h"
#include "textpeer.h"
#include "textsignatures.h"
#include "texttable.h"

namespace {

TEST(TddmeterStaged, ExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::text::tddmeterSignatures()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 233u);
  EXPECT_EQ(texttable::exportedNames(TDDMETER_LIBRARY), expected);
}

std::atomic<int> g_stagedNotifications{0};
void onStagedResults(int32_t userValue) { g_stagedNotifications += userValue; }

template <class F>
F* bound(void* library, const char* name) {
  return reinterpret_cast<F*>(dlsym(library, name));
}

TEST(TddmeterStaged, AMeasurementRunThroughTheLoadedLibrary) {
  t790sim::T790Server sim;
  texttable::speakText(sim, t790sim::text::tddmeterSignatures());
  t790sim::text::script(sim, "tddmeter_CreateObject", 0, {t790sim::Value::int32(7)});
  t790sim::text::script(sim, "tddmeter_ResultsSet_Get", 0, {t790sim::Value::int32(8)});
  t790sim::text::script(sim, "tddmeter_AveragePower_Get", 0, {t790sim::Value::float32(-3.5f)});
  sim.onCallAfter("tddmeter_Measurement_ResultsAvailable_Get", 0,
                  {t790sim::Reply::result(0, {t790sim::Value::int32(0)})},
                  t790sim::Reply::result(0, {t790sim::Value::int32(-1)}));
  uint16_t callbackPort = texttest::freeLoopbackPort();
  testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP",
                            "6070=" + std::to_string(sim.port()) + ",6071=" + std::to_string(callbackPort));
  void* library = dlopen(TDDMETER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();

  ASSERT_EQ(bound<decltype(tddmeter_Initialise)>(library, "tddmeter_Initialise")(127, 0, 0, 1), 0);
  EXPECT_EQ(bound<decltype(tddmeter_Install_ResultsAvailable_HandlerCallback)>(
                library, "tddmeter_Install_ResultsAvailable_HandlerCallback")(onStagedResults, 1),
            0);
  int32_t object = 0;
  EXPECT_EQ(bound<decltype(tddmeter_CreateObject)>(library, "tddmeter_CreateObject")(1, &object), 0);
  EXPECT_EQ(object, 7);
  EXPECT_EQ(bound<decltype(tddmeter_Measurement_Enabled_Set)>(library, "tddmeter_Measurement_Enabled_Set")(7, 13, -1),
            0);
  EXPECT_EQ(bound<decltype(tddmeter_Frequency_Set)>(library, "tddmeter_Frequency_Set")(7, 2595000000.0), 0);
  EXPECT_EQ(bound<decltype(tddmeter_Measurement_RunMode_Set)>(library, "tddmeter_Measurement_RunMode_Set")(7, 2), 0);
  EXPECT_EQ(bound<decltype(tddmeter_Measurement_Start)>(library, "tddmeter_Measurement_Start")(7), 0);
  auto available =
      bound<decltype(tddmeter_Measurement_ResultsAvailable_Get)>(library, "tddmeter_Measurement_ResultsAvailable_Get");
  LegacyFlag ready = 0;
  int polls = 0;
  while (ready == 0 && polls < 5) {
    EXPECT_EQ(available(7, &ready), 0);
    ++polls;
  }
  EXPECT_EQ(polls, 2);
  // The test set announces the results on the callback port.
  // The callback server listens from its own thread: connect once it does (a refused connect sent nothing).
  t790sim::ClientReply notice;
  for (int attempt = 0; attempt < 500 && !notice.connected; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    notice = t790sim::callClient(callbackPort, 1, "tddmeter_ResultsAvailable", {t790sim::Value::int32(0)}, 1);
  }
  ASSERT_TRUE(notice.connected);
  EXPECT_EQ(notice.raw, "tddmeter_ResultsAvailable=(n=f8ffffff)");
  EXPECT_EQ(g_stagedNotifications, 1);
  int32_t results = 0;
  EXPECT_EQ(bound<decltype(tddmeter_ResultsSet_Get)>(library, "tddmeter_ResultsSet_Get")(7, &results), 0);
  float power = 0;
  EXPECT_EQ(bound<decltype(tddmeter_AveragePower_Get)>(library, "tddmeter_AveragePower_Get")(results, &power), 0);
  EXPECT_EQ(power, -3.5f);
  EXPECT_EQ(bound<decltype(tddmeter_Measurement_Abort)>(library, "tddmeter_Measurement_Abort")(7), 0);
  EXPECT_EQ(bound<decltype(tddmeter_DeleteObject)>(library, "tddmeter_DeleteObject")(8), 0);
  EXPECT_EQ(bound<decltype(tddmeter_DeleteObject)>(library, "tddmeter_DeleteObject")(7), 0);
  EXPECT_EQ(bound<decltype(tddmeter_Shutdown)>(library, "tddmeter_Shutdown")(), 0);

  std::vector<std::string> requests;
  for (const auto& call : sim.calls()) requests.push_back(call.raw);
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "tddmeter_RemoteConnection_Set=(n=ffffffff)",
                          "tddmeter_Install_ResultsAvailable_HandlerCallback=",
                          "tddmeter_CreateObject=(n=01000000)",
                          "tddmeter_Measurement_Enabled_Set=(n=07000000)(n=0d000000)(n=ffffffff)",
                          "tddmeter_Frequency_Set=(n=07000000)(d=000000d89155e341)",
                          "tddmeter_Measurement_RunMode_Set=(n=07000000)(n=02000000)",
                          "tddmeter_Measurement_Start=(n=07000000)",
                          "tddmeter_Measurement_ResultsAvailable_Get=(n=07000000)",
                          "tddmeter_Measurement_ResultsAvailable_Get=(n=07000000)",
                          "tddmeter_ResultsSet_Get=(n=07000000)",
                          "tddmeter_AveragePower_Get=(n=08000000)",
                          "tddmeter_Measurement_Abort=(n=07000000)",
                          "tddmeter_DeleteObject=(n=08000000)",
                          "tddmeter_DeleteObject=(n=07000000)",
                          "tddmeter_RemoteConnection_Set=(n=00000000)",
                      }));
}

}  // namespace
