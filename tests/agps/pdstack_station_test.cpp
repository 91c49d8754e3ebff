// Sessions run through the session classes as the proxy runs them, the simulated phone answering.
#include <gtest/gtest.h>

#include <filesystem>

#include "agpsclock.h"
#include "pdstack.h"
#include "phonesim.h"
#include "scenariofixture.h"
#include "sessionclasses.h"
#include "tests/support/tempdir.h"

namespace station_tests {

using namespace pdstack;
using com::Ptr;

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
// The stack's pause after a received message: long enough for its codec thread to answer.
void waitForCodec(uint32_t) {
  if (auto stack = currentServerStack()) stack->WaitForCodec();
}

struct Recorded {
  size_t pseudorangeSets = 0;
  int satellites = 0;
};
class RecordingAdapter : public ReportAdapter {
 public:
  explicit RecordingAdapter(Recorded& r) : r_(r) {}
  void initialise(const MinSpec&) override {}
  void restart() override {}
  bool addPseudorangeMeasurements(const PseudorangeRecords& records) override {
    r_.pseudorangeSets += records.size();
    for (const auto& m : records) r_.satellites += m->getRecordCount();
    return true;
  }
  int takeRunsAdded() override { return static_cast<int>(r_.pseudorangeSets); }

 private:
  Recorded& r_;
};

template <class I>
Ptr<I> create(const char* progId) {
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID(progId, &clsid), com::S_OK) << progId;
  Ptr<I> object;
  EXPECT_EQ(com::CreateInstance(clsid, I::iid, object), com::S_OK) << progId;
  return object;
}

class PdstackStation : public ::testing::Test {
 protected:
  void SetUp() override {
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(waitForCodec);
    setClock(36000);
    fixture.write(dir.path() / "prog" / "Scenarios" / "Scen1");
    setReportAdapterFactory(ReportKind::PseudorangePerformance,
                            [this](PdStack&) { return std::make_unique<RecordingAdapter>(recorded); });
  }
  void TearDown() override {
    setReportAdapterFactory(ReportKind::PseudorangePerformance, nullptr);
    agps::setTimeOfDay(nullptr);
    agps::setSleeper(nullptr);
  }
  // The station clock runs on GPS time: the offset makes 10:00:00 the scenario start + 10 s.
  double clockOffset() const { return kScenarioStart + 10 - 36000; }

  // The proxy's set-up of a GPS performance test.
  // Four satellites: the fewest from which the stack computes a location response.
  void configure(IGPSPerformanceTest& test, int satellites = 4) {
    const Variant v("x");
    ASSERT_EQ(test.put_ScenarioPath(agpsfixture::folderText(dir.path() / "prog" / "Scenarios")), com::S_OK);
    ASSERT_EQ(test.put_BSScenarioName("Scen1"), com::S_OK);
    ASSERT_EQ(test.put_MSScenarioName("Scen1"), com::S_OK);
    ASSERT_EQ(test.SetRepGenMSInfo(v, v, v, v, v, v, v, v, v), com::S_OK);
    ASSERT_EQ(test.SetRepGenBSInfo(v, v, Variant(int32_t{6}), v, v, v), com::S_OK);
    ASSERT_EQ(test.SetRepGenMPSInfo(v, v, v, v), com::S_OK);
    ASSERT_EQ(test.SetMinSpecLocationResp(1, 16000, 100, 200), com::S_OK);
    ASSERT_EQ(test.SetMinSpecMSInfo(750), com::S_OK);
    ASSERT_EQ(test.SetMinSpecProvidePseudoRange(1, 16000, 1, 1, 1, 1, 1, 1, 30, 30, 1, 1, 1), com::S_OK);
    ASSERT_EQ(test.SetRespAcquisitionAssistanceRespMsgParams(0), com::S_OK);
    ASSERT_EQ(test.SetMSNominalPositionParams(37.0, -122.0, 100), com::S_OK);
    for (int i = 0; i < satellites; ++i)
      ASSERT_EQ(test.SetSatSigLevel(static_cast<uint32_t>(fixture.options().prns[static_cast<size_t>(i)]), -130.0f),
                com::S_OK);
  }

  // The session loop: fetch and send every PDDM, hand the phone's answers back, poll the status.
  // The session loop; the description of the status poll's failure, empty when the session ended.
  std::string runSession(IGPSPerformanceTest& test, phonesim::SimulatedPhone& phone) {
    for (int turn = 0; turn < 40; ++turn) {
      int16_t waiting = 0;
      EXPECT_EQ(test.CheckRespMsgStatus(&waiting), com::S_OK);
      for (; waiting > 0; --waiting) {
        if (::testing::Test::HasFatalFailure()) return "fatal";
        std::string pddm;
        int32_t id = 0;
        EXPECT_EQ(test.GetPDDM_Msg(1, &pddm, &id), com::S_OK);
        sent.push_back(pddm);
        EXPECT_EQ(test.SetMsgSendTime(static_cast<uint32_t>(id)), com::S_OK);
        const std::string reply = phone.receive(pddm);
        if (reply.empty()) continue;
        setClock(secondsOfDay + 0.4);
        int32_t type = -1;
        EXPECT_EQ(test.HandleDB_Msg(phonesim::dataBurst(reply), 0, &type), com::S_OK);
        EXPECT_EQ(type, DB_PDDM);
      }
      int16_t state = -1;
      if (test.CheckSessionStatus(&state) != com::S_OK) {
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
  agpsfixture::ScenarioFixture fixture;
  Recorded recorded;
  std::vector<std::string> sent;
};

TEST_F(PdstackStation, GpsMobileTerminatedSessionWithTheSimulatedPhone) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get());
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  int16_t waiting = 0;
  ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
  EXPECT_EQ(waiting, 1);

  phonesim::SimulatedPhone phone(fixture, [&] {
    double t = 0;
    test->get_BSTime(&t);
    return t;
  });
  ASSERT_EQ(runSession(*test.get(), phone), "");
  ASSERT_FALSE(sent.empty());
  // 80 00 20 02 00 05 03 60 02 18: Request MS Information with Request Pilot Phase Measurement.
  EXPECT_EQ(sent[0],
            "10000000"
            "00000000"
            "00100000"
            "00000010"
            "00000000"
            "00000101"
            "00000011"
            "01100000"
            "00000010"
            "00011000");
  const std::vector<std::string> expected = {"REQ 0010",  "REQ 0101",  // MS information, pilot phase
                                             "REQ 0100",  "REQ 0101",  // pseudorange, pilot phase
                                             "RESP 0100",              // acquisition assistance
                                             "RESP 0001"};             // the stack's location response
  EXPECT_EQ(phone.received(), expected);
  EXPECT_TRUE(phone.sessionEnded());

  VARIANT_BOOL repeat = 0;
  ASSERT_EQ(test->Stop(&repeat), com::S_OK);
  EXPECT_EQ(recorded.pseudorangeSets, 1u);
  EXPECT_EQ(recorded.satellites, fixture.numSatellites());
  EXPECT_EQ(repeat, -1);  // 1 record, the minimum is 45
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST_F(PdstackStation, ThreeSatellitesCannotAnswerALocationRequest) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get(), 3);
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  phonesim::SimulatedPhone phone(fixture, [&] {
    double t = 0;
    test->get_BSTime(&t);
    return t;
  });
  EXPECT_EQ(runSession(*test.get(), phone),
            "IS801 Error: Inadequate number of records to calculate Location Response Message");
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST_F(PdstackStation, LocationAssistanceIsAnsweredWithTwoElements) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get());
  ASSERT_EQ(test->put_DebugLevel(4), com::S_OK);
  std::filesystem::create_directories(dir.path() / "DebugLogs");
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  // The first PDDM as a traffic data burst with ACK_REQ 1.
  std::string burst;
  int32_t id = 0;
  ASSERT_EQ(test->GetDB_Msg(1, 0, &burst, "0", &id), com::S_OK);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(burst.size(), 127u);
  EXPECT_EQ(burst.substr(0, 47),
            "00000100"
            "000"
            "000"
            "1"
            "00"
            "00000001"
            "000101"
            "00000001"
            "00001010");
  ASSERT_EQ(test->SetMsgSendTime(1), com::S_OK);

  phonesim::ScenarioTable table = phonesim::defaultTable();
  table["REQ 0100"] = {phonesim::Reply::RequestLocationAssistance};
  phonesim::SimulatedPhone phone(
      fixture,
      [&] {
        double t = 0;
        test->get_BSTime(&t);
        return t;
      },
      table);
  const std::string reply = phone.receive(phonesim::pddmOfDataBurst(burst));
  int32_t type = -1;
  ASSERT_EQ(test->HandleDB_Msg(phonesim::dataBurst(reply), 0, &type), com::S_OK);
  ASSERT_EQ(runSession(*test.get(), phone), "");
  const std::vector<std::string> expected = {"REQ 0010",  "REQ 0101",  "REQ 0100", "REQ 0101",
                                             "RESP 0111", "RESP 0100", "RESP 0001"};
  EXPECT_EQ(phone.received(), expected);
  VARIANT_BOOL repeat = 0;
  ASSERT_EQ(test->Stop(&repeat), com::S_OK);
  EXPECT_EQ(recorded.satellites, fixture.numSatellites());
  const std::string log = testsupport::readFile(dir.path() / "DebugLogs" / "pdstackDebug.txt");
  EXPECT_NE(log.find("\n Request GPS Location Assistance is Decoded"), std::string::npos);
  EXPECT_NE(log.find("\n **********PROTOCOL STACK STOPPED**********"), std::string::npos);
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST_F(PdstackStation, FailuresCarryTheTextAndTheClassInterface) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  const Variant v("x");
  test->SetRepGenBSInfo(v, v, v, v, v, v);
  test->SetRepGenMPSInfo(v, v, v, v);
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    const char* text;
  } cases[] = {
      {"start without MS info", [&] { return test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0); },
       "IS801 Error:Report Header Parameters not set"},
      {"PREF_RESP_QUAL 8", [&] { return test->SetReqPseudoRangeMsgParams(8, 10, 2, 0); },
       "IS801 Error:Invalid Parameter:PREF_RESP_QUAL"},
      {"MaxRecordNum 251", [&] { return test->put_MaxRecordNum(251); },
       "IS801 Error:Invalid Parameter:VALIDATE_MAX_NUM_REC "},
      {"PILOT_PN 511", [&] { return test->SetRespAcquisitionAssistanceRespMsgParams(511); },
       "IS801 Error:Invalid Parameter:PILOT_PN"},
      {"empty queue",
       [&] {
         std::string bits;
         int32_t id;
         return test->GetPDDM_Msg(1, &bits, &id);
       },
       "IS801 Error: No more message is there."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), com::DISP_E_EXCEPTION) << c.what;
    com::ErrorInfo info;
    ASSERT_TRUE(com::GetErrorInfo(info)) << c.what;
    EXPECT_EQ(info.description, c.text) << c.what;
    EXPECT_EQ(info.guid, IGPSPerformanceTest::iid) << c.what;
  }
  // Two satellites: error 25; the failed setter kept the defaults.
  test->SetRepGenMSInfo(v, v, v, v, v, v, v, v, v);
  test->SetMinSpecLocationResp(1, 16000, 1, 1);
  test->SetMinSpecMSInfo(750);
  test->SetMinSpecProvidePseudoRange(1, 16000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  test->SetRespAcquisitionAssistanceRespMsgParams(0);
  test->SetMSNominalPositionParams(37, -122, 0);
  test->SetSatSigLevel(14, -130);
  test->SetSatSigLevel(15, -130);
  EXPECT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::DISP_E_EXCEPTION);
  com::ErrorInfo info;
  ASSERT_TRUE(com::GetErrorInfo(info));
  EXPECT_EQ(info.description, "IS801 Error:Incorrect number of satellites set");
  EXPECT_EQ(currentServerStack()->pseudoRangeReq.PREF_RESP_QUAL, "011");
  EXPECT_EQ(currentServerStack()->maxRecordNum, 100);
}

TEST_F(PdstackStation, SessionObjectsShareOneStackForTheirLifetime) {
  EXPECT_EQ(currentServerStack(), nullptr);
  Ptr<IGPSPerformanceTest> first = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  Ptr<IGPSProtocolTest> second = create<IGPSProtocolTest>("pdstack.GPSProtocolTest.1");
  ASSERT_EQ(first->put_DebugLevel(3), com::S_OK);
  uint32_t level = 0;
  ASSERT_EQ(second->get_DebugLevel(&level), com::S_OK);
  EXPECT_EQ(level, 3u);  // one stack behind both
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  first.reset();
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  configure(*create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest").get());  // a third, released at once
  ASSERT_EQ(second->put_LocationRespTimeOut(30000), com::S_OK);
  ASSERT_EQ(second->get_PseudoRangeTimeOut(&level), com::S_OK);
  EXPECT_EQ(level, 30000u);
  ASSERT_EQ(second->StartPdStack(GPS_MT, kScenarioStart, clockOffset()), com::S_OK);
  ASSERT_EQ(second->StartPdStack(GPS_MT, kScenarioStart, clockOffset()), com::S_OK);  // joins the first thread
  int16_t waiting = 0;
  ASSERT_EQ(second->CheckRespMsgStatus(&waiting), com::S_OK);
  EXPECT_EQ(waiting, 2);
  second.reset();
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
  EXPECT_EQ(currentServerStack(), nullptr);
  // A new object starts from a fresh stack.
  Ptr<IGPSProtocolTest> fresh = create<IGPSProtocolTest>("pdstack.GPSProtocolTest");
  ASSERT_EQ(fresh->get_DebugLevel(&level), com::S_OK);
  EXPECT_EQ(level, 0u);
}

TEST(PdstackModule, RegistersItsFiveClasses) {
  const char* names[] = {"GPSPerformanceTest", "GPSProtocolTest", "AFLTPerformanceTest", "AFLTProtocolTest",
                         "HYBRIDTest"};
  for (const char* name : names) {
    com::CLSID plain, versioned;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("pdstack.") + name, &plain), com::S_OK) << name;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("pdstack.") + name + ".1", &versioned), com::S_OK) << name;
    EXPECT_EQ(plain, versioned);
    Ptr<com::IUnknown> object;
    EXPECT_EQ(com::CreateInstance(plain, com::IID_IDispatch, object), com::S_OK) << name;
  }
  Ptr<IAFLTProtocolTest> wrong;
  EXPECT_EQ(com::CreateInstance(CLSID_HYBRIDTest, IAFLTProtocolTest::iid, wrong), com::E_NOINTERFACE);
}

}  // namespace station_tests
