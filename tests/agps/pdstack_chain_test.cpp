// A GPS performance test from the session object to the report: the simulated phone answers every
// session, Stop writes each measurement into the report object, and the test repeats until the
// report holds the 45 records the verdict needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "agpsclock.h"
#include "pdreport.h"
#include "pdstack.h"
#include "phonesim.h"
#include "rtfreader.h"
#include "scenariofixture.h"
#include "sessionclasses.h"
#include "tests/support/tempdir.h"

namespace chain_tests {

using namespace pdstack;
using com::Ptr;
using com::S_OK;

constexpr double kWeek = 2000.0 * 604800.0;
constexpr double kScenarioStart = kWeek + 320320;

SYSTEMTIME fakeNow;
SYSTEMTIME fakeTimeOfDay() { return fakeNow; }
double secondsOfDay = 0;
void setClock(double seconds) {
  secondsOfDay = seconds;
  const int ms = static_cast<int>(seconds * 1000 + 0.5);
  fakeNow.wHour = static_cast<uint16_t>(ms / 3600000);
  fakeNow.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  fakeNow.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  fakeNow.wMilliseconds = static_cast<uint16_t>(ms % 1000);
}
void waitForCodec(uint32_t) {
  if (auto stack = currentServerStack()) stack->WaitForCodec();
}

agpsfixture::ScenarioOptions fiveSatellites() {
  agpsfixture::ScenarioOptions o;
  o.prns = {14, 15, 17, 18, 21};
  return o;
}

// The phone answers each Request Pilot Phase Measurement, so every session sees two.
phonesim::ScenarioTable answersEveryRequest() {
  using phonesim::Reply;
  return {{"REQ 0010", {Reply::ProvideMSInformation}},
          {"REQ 0101", {Reply::ProvidePilotPhase}},
          {"REQ 0100", {Reply::RequestAcquisition}},
          {"RESP 0100", {Reply::RequestLocationResponse, Reply::ProvidePseudorange}}};
}

class PdstackChain : public ::testing::Test {
 protected:
  void SetUp() override {
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(waitForCodec);
    setClock(36000);
    std::filesystem::create_directories(dir.path() / "app");
    fixture.write(dir.path() / "app" / "Scenarios" / "Scen1");
    for (int k = 0; k < kReportKinds; ++k)
      setReportAdapterFactory(static_cast<ReportKind>(k), defaultReportAdapterFactory(static_cast<ReportKind>(k)));
    // The report class as the stack creates it, counted, and the object kept for reading back.
    auto real = com::FindClass(pdreport::CLSID_PseudorangePerformance);
    ASSERT_TRUE(real);
    com::ClassEntry counted = *real;
    counted.create = [this, create = real->create](const com::IID& iid, void** object) {
      ++created;
      const HRESULT hr = create(iid, object);
      if (com::SUCCEEDED(hr))
        static_cast<com::IUnknown*>(*object)->QueryInterface(pdreport::IReportObject::iid, report.putVoid());
      return hr;
    };
    com::RegisterClass(counted);
  }
  void TearDown() override {
    report.reset();
    pdreport::DllRegisterServer();
    agps::setTimeOfDay(nullptr);
    agps::setSleeper(nullptr);
  }
  double clockOffset() const { return kScenarioStart + 10 - 36000; }

  void configure(IGPSPerformanceTest& test) {
    const Variant v("x");
    ASSERT_EQ(test.put_ScenarioPath(agpsfixture::folderText(dir.path() / "app" / "Scenarios")), S_OK);
    ASSERT_EQ(test.put_BSScenarioName("Scen1"), S_OK);
    ASSERT_EQ(test.put_MSScenarioName("Scen1"), S_OK);
    ASSERT_EQ(test.SetRepGenMSInfo(Variant("Maker"), Variant("Phone {A}\\1"), v, Variant("ESN7"), v, v, v, v, v), S_OK);
    ASSERT_EQ(test.SetRepGenBSInfo(v, v, Variant(int32_t{6}), v, v, v), S_OK);
    ASSERT_EQ(test.SetRepGenMPSInfo(Variant("TS2_1_1_1"), Variant("GPS Accuracy"), v, v), S_OK);
    ASSERT_EQ(test.SetMinSpecLocationResp(1, 16000, 100, 200), S_OK);
    ASSERT_EQ(test.SetMinSpecMSInfo(750), S_OK);
    // Limits wide enough that the phone's quantised measurements pass.
    ASSERT_EQ(test.SetMinSpecProvidePseudoRange(1, 16000, 500, 1000, 500, 1000, 1000, 2000, 100, 200, 1, 0, 1000),
              S_OK);
    ASSERT_EQ(test.SetRespAcquisitionAssistanceRespMsgParams(0), S_OK);
    ASSERT_EQ(test.SetMSNominalPositionParams(37.0, -122.0, 100), S_OK);
    for (int prn : fixture.options().prns) ASSERT_EQ(test.SetSatSigLevel(static_cast<uint32_t>(prn), 0.0f), S_OK);
  }

  // One session: every PDDM out, the phone's answers back, until the status says it ended.
  std::string runSession(IGPSPerformanceTest& test, phonesim::SimulatedPhone& phone) {
    for (int turn = 0; turn < 40; ++turn) {
      int16_t waiting = 0;
      EXPECT_EQ(test.CheckRespMsgStatus(&waiting), S_OK);
      for (; waiting > 0; --waiting) {
        std::string pddm;
        int32_t id = 0;
        EXPECT_EQ(test.GetPDDM_Msg(1, &pddm, &id), S_OK);
        EXPECT_EQ(test.SetMsgSendTime(static_cast<uint32_t>(id)), S_OK);
        const std::string reply = phone.receive(pddm);
        if (reply.empty()) continue;
        setClock(secondsOfDay + 0.4);
        int32_t type = -1;
        EXPECT_EQ(test.HandleDB_Msg(phonesim::dataBurst(reply), 0, &type), S_OK);
      }
      int16_t state = -1;
      if (test.CheckSessionStatus(&state) != S_OK) {
        com::ErrorInfo info;
        com::GetErrorInfo(info);
        return info.description;
      }
      currentServerStack()->WaitForCodec();
      if (state == 1) return "";
      setClock(secondsOfDay + 0.02);
    }
    return "the session did not end";
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope app{(std::filesystem::create_directories(dir.path() / "app"), dir.path() / "app")};
  agpsfixture::ScenarioFixture fixture{fiveSatellites()};
  int created = 0;
  Ptr<pdreport::IReportObject> report;
};

std::string fieldText(const pdreport::ReportTable* table, int row, int number) {
  Variant text;
  if (com::FAILED(table->field(row, number).changeType(com::VT_BSTR, &text))) return "<no text>";
  return text.text();
}

TEST_F(PdstackChain, GpsPerformanceTestRunsUntilTheReportHoldsFortyFiveRecords) {
  com::CLSID clsid;
  ASSERT_EQ(com::CLSIDFromProgID("pdstack.GPSPerformanceTest", &clsid), S_OK);
  Ptr<IGPSPerformanceTest> test;
  ASSERT_EQ(com::CreateInstance(clsid, IGPSPerformanceTest::iid, test), S_OK);
  configure(*test.get());

  // One satellite in five is good each time: the phone flags the others as in error (120 m), so
  // each session adds one record and one value to the sigma test.
  int runs = 0;
  VARIANT_BOOL repeat = com::VARIANT_TRUE;
  while (repeat == com::VARIANT_TRUE && runs < 60) {
    ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), runs == 0 ? 0 : 1), S_OK) << runs;
    phonesim::SimulatedPhone phone(
        fixture,
        [&] {
          double t = 0;
          test->get_BSTime(&t);
          return t;
        },
        answersEveryRequest());
    for (int prn : {14, 15, 18, 21}) phone.setMeasurement(prn, 38, 63);
    phone.setMeasurement(17, 47, 0);
    ASSERT_EQ(runSession(*test.get(), phone), "") << "run " << runs + 1;
    ASSERT_EQ(test->Stop(&repeat), S_OK) << "run " << runs + 1;
    ++runs;
  }
  EXPECT_EQ(runs, 45);
  EXPECT_EQ(repeat, com::VARIANT_FALSE);  // 45 records and a passing report
  EXPECT_EQ(created, 1);
  EXPECT_EQ(currentServerStack()->recordCount, 45);

  // The station reads the stack's location response and the best C/No back.
  double latitude = 0, longitude = 0, cno = 0;
  ASSERT_EQ(test->GetCalcLatitude(&latitude), S_OK);
  ASSERT_EQ(test->GetCalcLongitude(&longitude), S_OK);
  ASSERT_EQ(test->GetMobileCNo(&cno), S_OK);
  EXPECT_NEAR(latitude, fixture.options().latitude, 1e-3);
  EXPECT_NEAR(longitude, fixture.options().longitude, 1e-3);
  EXPECT_EQ(cno, 47);
  VARIANT_BOOL pass = 0;
  ASSERT_EQ(test->CheckPassFail(&pass), S_OK);
  EXPECT_EQ(pass, com::VARIANT_TRUE);

  // The report: one row per run, its front page from the stack's set-up.
  ASSERT_TRUE(report);
  const pdreport::ReportTable* table = report->reportTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 45);
  EXPECT_EQ(fieldText(table, 0, 202), "TS2_1_1_1");
  EXPECT_EQ(fieldText(table, 0, 203), "Stationary Location Test - GPS Accuracy Test");
  EXPECT_EQ(fieldText(table, 0, 136), "Phone {A}\\1");
  EXPECT_EQ(fieldText(table, 0, 186), "14");
  EXPECT_EQ(fieldText(table, 44, 239), "45");
  EXPECT_EQ(fieldText(table, 44, 128), "PASS");
  EXPECT_EQ(fieldText(table, 43, 128), "");  // 44 values: no verdict yet

  const std::string trace = testsupport::readFile(report->traceFile());
  // The first session's messages, with the two insertions the report makes.
  EXPECT_NE(trace.find("BS : Request MS Information, BS : Request PilotPhase Measurement"), std::string::npos);
  EXPECT_NE(trace.find("Request Pseudorange Measurement, BS : Request PilotPhase Measurement"), std::string::npos);
  EXPECT_EQ(trace.find("Sigma-1 Sigma-2 Test on 44 values:"), std::string::npos);
  EXPECT_NE(trace.find("Sigma-1 Sigma-2 Test on 45 values:"), std::string::npos);
  EXPECT_NE(trace.find("Checking for pass or failure: PASS"), std::string::npos);
  EXPECT_EQ(trace.find("Checking for pass or failure: FAIL"), std::string::npos);

  // The report renders through the delivered template into one document beside the trace.
  std::filesystem::copy(std::filesystem::path(TALVIR_SOURCE_DIR) / "dist" / "Reports", dir.path() / "Reports");
  ASSERT_EQ(report->GenerateReport(), S_OK);
  EXPECT_EQ(report->lastReportFile().parent_path(), report->traceFile().parent_path());
  const rtftest::Document doc = rtftest::readRtf(testsupport::readFile(report->lastReportFile()));
  ASSERT_EQ(doc.tables.size(), 2u);
  const auto& front = doc.tables[0];
  EXPECT_NE(std::find(front.begin(), front.end(), std::vector<std::string>{"Mobile model", "Phone {A}\\1"}),
            front.end());
  EXPECT_EQ(doc.tables[1].size(), 46u);  // the headings and one row per run
  EXPECT_EQ(test->Shutdown(), S_OK);
}

// A fix the phone sends in parts: each run's MSTO row in the report holds the offset its parts
// gave, the last one given.
TEST_F(PdstackChain, AFixInPartsReportsTheLastOffsetItsPartsGave) {
  com::CLSID clsid;
  ASSERT_EQ(com::CLSIDFromProgID("pdstack.GPSPerformanceTest", &clsid), S_OK);
  Ptr<IGPSPerformanceTest> test;
  ASSERT_EQ(com::CreateInstance(clsid, IGPSPerformanceTest::iid, test), S_OK);
  configure(*test.get());
  using Offset = std::optional<std::pair<int, int>>;
  const std::vector<std::vector<Offset>> runs = {
      {std::nullopt, Offset{{6, 100}}},  // only in part 2 of 2
      {Offset{{5, -7}}, Offset{{6, 100}}},
      {Offset{{5, -7}}, std::nullopt, std::nullopt},
  };
  for (size_t run = 0; run < runs.size(); ++run) {
    ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), run == 0 ? 0 : 1), S_OK) << run;
    phonesim::SimulatedPhone phone(
        fixture,
        [&] {
          double t = 0;
          test->get_BSTime(&t);
          return t;
        },
        answersEveryRequest());
    phone.setFixParts(runs[run]);
    ASSERT_EQ(runSession(*test.get(), phone), "") << "run " << run + 1;
    VARIANT_BOOL repeat = 0;
    ASSERT_EQ(test->Stop(&repeat), S_OK) << "run " << run + 1;
  }
  ASSERT_TRUE(report);
  std::vector<std::string> msto;
  std::istringstream trace(testsupport::readFile(report->traceFile()));
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("<tr><td>MSTO</td>", 0) != 0) continue;
    std::string value;
    std::getline(trace, value);
    msto.push_back(value.substr(0, value.find_last_not_of('\r') + 1));
  }
  EXPECT_EQ(msto, (std::vector<std::string>{"<td>100</td>", "<td>100</td>", "<td>-7</td>"}));
  EXPECT_EQ(test->Shutdown(), S_OK);
}

}  // namespace chain_tests
