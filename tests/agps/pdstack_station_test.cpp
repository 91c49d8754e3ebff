// Sessions run through the session classes as the proxy runs them, the simulated phone answering.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "agpsclock.h"
#include "pdstack.h"
#include "phonesim.h"
#include "scenariofixture.h"
#include "sessionclasses.h"
#include "tests/support/tempdir.h"

namespace station_tests {

using namespace pdstack;
using com::Ptr;

// A week start in plain seconds: 2000 weeks of 604800 s give 1209600000. Scenario times are
// offsets added to it.
constexpr double kWeek = 2000.0 * 604800.0;
// 320320 s into the week is 3 days, 16 h, 58 min and 40 s. Session starts and the fixed clocks of
// some simulated phones are taken from this value.
constexpr double kScenarioStart = kWeek + 320320;

// The wall clock of the stack under test. It moves when setClock is called and at no other time,
// so time-outs depend on the steps a test takes and not on how fast the machine runs.
SYSTEMTIME fakeNow;
SYSTEMTIME fakeTimeOfDay() { return fakeNow; }
// The unrounded time behind fakeNow. Tests advance the clock relative to this value, so the
// rounding to milliseconds does not add up over many small steps.
double secondsOfDay = 0;
// Splits seconds since midnight into the four time fields and leaves the date fields at zero.
// 36016.5 becomes 36016500 ms, which is 10:00:16.500. There is no wrap at midnight, so values must
// stay below 86400.
void setClock(double seconds) {
  secondsOfDay = seconds;
  // Adding 0.5 rounds to the nearest millisecond. Many decimal fractions have no exact double, and
  // plain truncation could lose a millisecond.
  const int ms = static_cast<int>(seconds * 1000 + 0.5);
  fakeNow.wHour = static_cast<uint16_t>(ms / 3600000);
  fakeNow.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  fakeNow.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  fakeNow.wMilliseconds = static_cast<uint16_t>(ms % 1000);
}
// The stack's pause after a received message: long enough for its codec thread to answer.
void waitForCodec(uint32_t) {
  // The requested length is ignored: waiting for the codec thread itself makes the pause exact and
  // costs no real time. The stack is null while no session object exists, hence the check.
  if (auto stack = currentServerStack()) stack->WaitForCodec();
}

// What the report adapters were given during one test. The adapters write to the one instance held
// by the fixture, so counts run on across sessions unless a test resets it.
struct Recorded {
  size_t pseudorangeSets = 0;
  int satellites = 0;
  int recordRuns = 0;
  int attached = 0;
  std::vector<double> latitudes;
  // Filled when an adapter is constructed, so it tells which kinds of report were opened and in
  // which order, even if nothing was added to them.
  std::vector<ReportKind> kinds;
};
class RecordingAdapter : public ReportAdapter {
 public:
  // Keeps a reference, so the Recorded must outlive the adapter. The fixture member does: the
  // session objects are locals of the test body and go before the fixture.
  RecordingAdapter(Recorded& r, ReportKind kind) : r_(r) { r_.kinds.push_back(kind); }
  void initialise(const MinSpec&) override {}
  bool addRecordRun() override {
    ++r_.recordRuns;
    return true;
  }
  bool addLocationResponses(LocationRecords& records) override {
    for (const auto& l : records) r_.latitudes.push_back(l->getLatitude());
    return true;
  }
  // A null record adds nothing, so the count tells that a real record arrived and not merely that
  // the call was made.
  void attachPseudorangeRecord(com::Ptr<com::IDispatch> record) override { r_.attached += record ? 1 : 0; }
  void restart() override {}
  bool addPseudorangeMeasurements(PseudorangeRecords& records) override {
    // Sets and satellites are counted apart: one set holding eight satellites would add 1 here and
    // 8 below.
    r_.pseudorangeSets += records.size();
    for (const auto& m : records) r_.satellites += m->getRecordCount();
    return true;
  }
  // Returns the running total and does not clear it. After one session with a fix this is 1, the
  // number that the repeat decision of Stop is tested against.
  int takeRunsAdded() override { return static_cast<int>(r_.pseudorangeSets); }

 private:
  Recorded& r_;
};

template <class I>
Ptr<I> create(const char* progId) {
  // The checks here are EXPECT because gtest's ASSERT macros need a function returning void. The
  // ProgID is streamed into the message to show which class failed.
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID(progId, &clsid), com::S_OK) << progId;
  Ptr<I> object;
  EXPECT_EQ(com::CreateInstance(clsid, I::iid, object), com::S_OK) << progId;
  return object;
}

class PdstackStation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock and sleeper hooks are process-wide and are set before a test creates its first
    // session object, so the stack does not see the real time or really sleep.
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(waitForCodec);
    // 10:00:00, the moment on which clockOffset is built. Changing one without the other shifts
    // the sessions within the scenario.
    setClock(36000);
    // The last folder name is the scenario name. configure passes its parent folder as the path
    // and "Scen1" as the name, so the three must agree.
    fixture.write(dir.path() / "prog" / "Scenarios" / "Scen1");
    for (int k = 0; k < kReportKinds; ++k) {
      const ReportKind kind = static_cast<ReportKind>(k);
      // The kind is captured by value since the factory runs long after this loop. Capturing this
      // ties the factory to the fixture, which is why TearDown has to take it out again.
      setReportAdapterFactory(kind,
                              [this, kind](PdStack&) { return std::make_unique<RecordingAdapter>(recorded, kind); });
    }
  }
  void TearDown() override {
    // The factories hold a pointer to this fixture and would dangle in the next test. The test
    // body's own objects are already released at this point.
    for (int k = 0; k < kReportKinds; ++k) setReportAdapterFactory(static_cast<ReportKind>(k), nullptr);
    agps::setTimeOfDay(nullptr);
    agps::setSleeper(nullptr);
  }
  // The station clock runs on GPS time: the offset makes 10:00:00 the scenario start + 10 s.
  double clockOffset() const { return kScenarioStart + 10 - 36000; }

  // The proxy's set-up of a GPS performance test.
  // Four satellites: the fewest from which the stack computes a location response.
  void configure(IGPSPerformanceTest& test, int satellites = 4) {
    // A filler for the report header fields, whose content these tests do not look at. They must
    // still be set, as a start without them is refused.
    const Variant v("x");
    // A failed ASSERT leaves this helper and not the calling test. The caller runs on until
    // something checks for fatal failures, as runSession does.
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
    // Takes the first PRNs of the scenario, so the satellites set here exist in its data. The
    // count must not exceed the size of the fixture's PRN list.
    for (int i = 0; i < satellites; ++i)
      ASSERT_EQ(test.SetSatSigLevel(static_cast<uint32_t>(fixture.options().prns[static_cast<size_t>(i)]), -130.0f),
                com::S_OK);
  }

  // What the caller hands on of one reply of the phone: the PDDMs, each in a data burst of its own.
  using Handing = std::function<std::vector<std::string>(const std::string& reply)>;

  // The session loop: fetch and send every PDDM, hand the phone's answers back, poll the status.
  // The session loop; the description of the status poll's failure, empty when the session ended.
  std::string runSession(IGPSPerformanceTest& test, phonesim::SimulatedPhone& phone, const Handing& handing = {}) {
    // The limit of turns keeps a stuck session from hanging the test. An idle turn moves the clock
    // 0.02 s, so 40 turns take 0.8 s plus 0.4 s for each answered PDDM, and a silent phone ends
    // the loop before a 16 s limit can expire.
    for (int turn = 0; turn < 40; ++turn) {
      int16_t waiting = 0;
      EXPECT_EQ(test.CheckRespMsgStatus(&waiting), com::S_OK);
      for (; waiting > 0; --waiting) {
        // Notices a fatal failure recorded earlier, for example inside configure, where the ASSERT
        // could not stop the test.
        if (::testing::Test::HasFatalFailure()) return "fatal";
        std::string pddm;
        int32_t id = 0;
        EXPECT_EQ(test.GetPDDM_Msg(1, &pddm, &id), com::S_OK);
        sent.push_back(pddm);
        // The id from the fetch tells the stack which message went out. It is reported before the
        // phone's answer is handed back, in the order of a real exchange.
        EXPECT_EQ(test.SetMsgSendTime(static_cast<uint32_t>(id)), com::S_OK);
        const std::string reply = phone.receive(pddm);
        // The phone has no answer to some messages, such as one it is not scripted for. The
        // continue still counts the message down.
        if (reply.empty()) continue;
        // The answer arrives 0.4 s after the request, so the stack sees time pass between sending
        // and receiving.
        setClock(secondsOfDay + 0.4);
        // Without a handing function the reply goes back unchanged in one burst. With one, a
        // single reply can become several bursts, all handed over before the next status poll.
        for (const std::string& pddm : handing ? handing(reply) : std::vector<std::string>{reply}) {
          int32_t type = -1;
          EXPECT_EQ(test.HandleDB_Msg(phonesim::dataBurst(pddm), 0, &type), com::S_OK);
          EXPECT_EQ(type, DB_PDDM);
        }
      }
      int16_t state = -1;
      // A failed poll is how the stack reports a broken session. The description is read at once,
      // before another call can replace the error.
      if (test.CheckSessionStatus(&state) != com::S_OK) {
        com::ErrorInfo info;
        com::GetErrorInfo(info);
        return info.description;
      }
      // The poll may have given the codec thread work. Waiting here settles the message queue
      // before the next turn counts it, and the result does not hang on thread timing.
      currentServerStack()->WaitForCodec();
      // State 1 means the session is complete, and the empty string is the success value that
      // callers compare with.
      if (state == 1) return "";
      setClock(secondsOfDay + 0.02);
    }
    return "the session did not end";
  }

  testsupport::TempDir dir;
  agpsfixture::ScenarioFixture fixture;
  Recorded recorded;
  // Grows over all sessions of a test and is not cleared by runSession, so index 0 is the first
  // PDDM of the first session.
  std::vector<std::string> sent;
};

TEST_F(PdstackStation, GpsMobileTerminatedSessionWithTheSimulatedPhone) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get());
  // With the clock at 36000 s, clock plus offset is 36000 + (start + 10 - 36000), so the session
  // begins 10 s into the scenario.
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  int16_t waiting = 0;
  ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
  // Starting a mobile-terminated session queues the first request by itself, before the phone has
  // said anything.
  EXPECT_EQ(waiting, 1);

  // The phone takes its time from the stack under test, so both agree on when a measurement was
  // made. The lambda refers to test, which must stay alive as long as the phone.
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
  // The phone lists elements, not PDDMs. The first two entries come out of sent[0] alone: 02 00 is
  // type 0010 with no parameter octets, and 05 03 is type 0101 followed by its three octets.
  const std::vector<std::string> expected = {"REQ 0010",  "REQ 0101",  // MS information, pilot phase
                                             "REQ 0100",  "REQ 0101",  // pseudorange, pilot phase
                                             "RESP 0100",              // acquisition assistance
                                             "RESP 0001"};             // the stack's location response
  EXPECT_EQ(phone.received(), expected);
  EXPECT_TRUE(phone.sessionEnded());

  VARIANT_BOOL repeat = 0;
  ASSERT_EQ(test->Stop(&repeat), com::S_OK);
  EXPECT_EQ(recorded.pseudorangeSets, 1u);
  // The satellites are those in the phone's measurement, so the number to compare with is the
  // fixture's and not the 4 that configure passed to the stack.
  EXPECT_EQ(recorded.satellites, fixture.numSatellites());
  EXPECT_EQ(repeat, -1);  // 1 record, the minimum is 45
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

// A session's verdict comes only from the answers it was given. The phone answers with a REJECT and
// then hands on its whole fix in two bursts before the status poll; the next session, started again
// at once (as the proxy does after a failed attempt) or after a Stop, gets only the MS information
// and the pilot phase: it must not end complete with the fix the failed session was given.
TEST_F(PdstackStation, AnswersHandedToAFailedSessionNeverAnswerTheNext) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "after a Stop" : "started again without a Stop");
    // Assigned in place: the factories and adapters refer to this very member, and the second pass
    // must start from zero counts.
    recorded = {};
    // The log line looked for at the end must come from this pass. A log left by the first pass
    // would satisfy the search in the second.
    std::filesystem::remove_all(dir.path() / "DebugLogs");
    std::filesystem::create_directories(dir.path() / "DebugLogs");
    Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
    configure(*test.get());
    ASSERT_EQ(test->put_DebugLevel(4), com::S_OK);
    const auto now = [&] {
      double t = 0;
      test->get_BSTime(&t);
      return t;
    };
    ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
    phonesim::SimulatedPhone first(fixture, now);
    first.setFixParts({std::nullopt, std::nullopt});
    // Passes replies through until the one with the pseudorange, so the session advances normally
    // to that request and fails exactly there.
    const Handing rejectThenFix = [](const std::string& reply) -> std::vector<std::string> {
      if (!phonesim::carriesPseudorange(reply)) return {reply};
      // The Request Location Response with the fix's first part, then its second part.
      std::vector<phonesim::Element> elements = phonesim::parsePddm(reply).elements;
      EXPECT_EQ(elements.size(), 3u);
      // A copy, not a reference, because pop_back destroys the element it was taken from.
      const phonesim::Element last = elements.back();
      elements.pop_back();
      // The order matters: the reject comes first and fails the session, and the two parts of the
      // fix behind it are left over in the receive queue for the next start to deal with.
      return {phonesim::rejectPddm(), phonesim::writePddm(elements, false), phonesim::writePddm({last}, false)};
    };
    ASSERT_EQ(runSession(*test.get(), first, rejectThenFix), "IS801 Error: Mobile Station sent a Reject Order");
    if (stopped) {
      VARIANT_BOOL repeat = 0;
      // Stop reports the failure of the session again, so a caller that skipped the status poll's
      // error still gets it.
      EXPECT_EQ(test->Stop(&repeat), com::DISP_E_EXCEPTION);
      com::ErrorInfo info;
      ASSERT_TRUE(com::GetErrorInfo(info));
      EXPECT_EQ(info.description, "IS801 Error: Mobile Station sent a Reject Order");
    }

    // Nothing is configured again: the settings belong to the stack and survive a failed session,
    // with or without a Stop.
    ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
    // Checked directly after the start and before the new phone has answered, so an entry found
    // here could only stem from the previous session.
    EXPECT_TRUE(currentServerStack()->rxQueue.empty());
    // The table has an entry for the MS information request alone. The pseudorange request that
    // follows gets no answer, and a completed session would therefore have to have used the old
    // fix.
    phonesim::SimulatedPhone second(
        fixture, now, {{"REQ 0010", {phonesim::Reply::ProvideMSInformation, phonesim::Reply::ProvidePilotPhase}}});
    // The loop gives up after a few simulated seconds, well short of the 16 s limits, so the
    // outcome is an unfinished session and not a time-out error.
    EXPECT_EQ(runSession(*test.get(), second), "the session did not end");
    // Asked for the pseudorange it never got, the stack sent no location response.
    EXPECT_EQ(second.received(), (std::vector<std::string>{"REQ 0010", "REQ 0101", "REQ 0100", "REQ 0101"}));
    VARIANT_BOOL repeat = 0;
    ASSERT_EQ(test->Stop(&repeat), com::S_OK);
    // Covers both sessions of the pass, since the counts were reset at its start: neither the
    // rejected fix nor the unanswered request may reach a report.
    EXPECT_EQ(recorded.pseudorangeSets, 0u);
    const std::string log = testsupport::readFile(dir.path() / "DebugLogs" / "pdstackDebug.txt");
    // The number 2 is the two halves of the fix. The reject itself was consumed by the failed
    // session and is not among the dropped messages.
    EXPECT_NE(log.find("\n Dropped what the previous session left: 2 received PDDMs"), std::string::npos) << log;
    EXPECT_EQ(test->Shutdown(), com::S_OK);
  }
}

// The phone answers the first pilot-phase request only: each session, the second as the first, asks
// for the pseudorange after it and ends complete with its own fix.
TEST_F(PdstackStation, EachSessionAsksForThePseudorangeAfterTheFirstPilotPhase) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get());
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE(session);
    ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
    // A new phone for each session, because its list of received elements and its ended state
    // belong to one session.
    phonesim::SimulatedPhone phone(fixture, [&] {
      double t = 0;
      test->get_BSTime(&t);
      return t;
    });
    ASSERT_EQ(runSession(*test.get(), phone), "");
    VARIANT_BOOL repeat = 0;
    ASSERT_EQ(test->Stop(&repeat), com::S_OK);
    // The counts are not reset between sessions, so the total equals the session number: 1 after
    // the first and 2 after the second. A session that reused or lost a fix would break the step.
    EXPECT_EQ(recorded.pseudorangeSets, static_cast<size_t>(session));
  }
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST_F(PdstackStation, ThreeSatellitesCannotAnswerALocationRequest) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get(), 3);
  // Three satellites are enough for a start, while two are refused there. The shortage shows
  // later, when the phone asks for a location.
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
  // Created by the test before the session starts, as the folder is not part of the scenario that
  // the fixture writes.
  std::filesystem::create_directories(dir.path() / "DebugLogs");
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  // The first PDDM as a traffic data burst with ACK_REQ 1.
  std::string burst;
  int32_t id = 0;
  ASSERT_EQ(test->GetDB_Msg(1, 0, &burst, "0", &id), com::S_OK);
  EXPECT_EQ(id, 1);
  // 47 bits of header, spelled out below, plus a PDDM of 10 octets: 47 + 80 = 127. The last header
  // octet, 00001010, is that length of 10.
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
  // Replaces one row of the default script: asked for the pseudorange, the phone first requests
  // location assistance. The other rows stay, so the session can still be completed.
  table["REQ 0100"] = {phonesim::Reply::RequestLocationAssistance};
  phonesim::SimulatedPhone phone(
      fixture,
      [&] {
        double t = 0;
        test->get_BSTime(&t);
        return t;
      },
      table);
  // The first exchange is made by hand, to test the burst form of the fetch. runSession then joins
  // a session that is already under way.
  const std::string reply = phone.receive(phonesim::pddmOfDataBurst(burst));
  int32_t type = -1;
  ASSERT_EQ(test->HandleDB_Msg(phonesim::dataBurst(reply), 0, &type), com::S_OK);
  ASSERT_EQ(runSession(*test.get(), phone), "");
  // The single assistance request is answered by the pair RESP 0111 and RESP 0100, and the final
  // RESP 0001 shows that the session still reached its location response.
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
  // Two of the three header parts are set and the MS part is left out, so the first case fails for
  // that part alone.
  test->SetRepGenBSInfo(v, v, v, v, v, v);
  test->SetRepGenMPSInfo(v, v, v, v);
  // The cases run in this order on one object. The first relies on the MS information still
  // missing, so that information must not be set before the loop.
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
    // Shows that the failing call left an error object. The HRESULT is the same for all cases and
    // would not tell them apart.
    ASSERT_TRUE(com::GetErrorInfo(info)) << c.what;
    // An exact comparison: the blank at the end of the MaxRecordNum text and the missing blank
    // after "Error:" in several texts are part of what is expected.
    EXPECT_EQ(info.description, c.text) << c.what;
    // The error names the interface through which the call was made, so callers can tell the
    // source apart from the other session classes.
    EXPECT_EQ(info.guid, IGPSPerformanceTest::iid) << c.what;
  }
  // Two satellites: error 25; the failed setter kept the defaults.
  test->SetRepGenMSInfo(v, v, v, v, v, v, v, v, v);
  test->SetMinSpecLocationResp(1, 16000, 1, 1);
  test->SetMinSpecMSInfo(750);
  test->SetMinSpecProvidePseudoRange(1, 16000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  test->SetRespAcquisitionAssistanceRespMsgParams(0);
  test->SetMSNominalPositionParams(37, -122, 0);
  // PRNs 14 and 15, one satellite short of what a start accepts. Everything else is now set, so
  // the satellite count is the one reason left to refuse.
  test->SetSatSigLevel(14, -130);
  test->SetSatSigLevel(15, -130);
  EXPECT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::DISP_E_EXCEPTION);
  com::ErrorInfo info;
  ASSERT_TRUE(com::GetErrorInfo(info));
  EXPECT_EQ(info.description, "IS801 Error:Incorrect number of satellites set");
  // The refused value 8 would need four bits, 1000, where the field holds three. A setter that
  // stored before checking would have changed this text.
  EXPECT_EQ(currentServerStack()->pseudoRangeReq.PREF_RESP_QUAL, "011");
  // 251 was refused above and must not have replaced the default of 100.
  EXPECT_EQ(currentServerStack()->maxRecordNum, 100);
}

TEST_F(PdstackStation, SessionObjectsShareOneStackForTheirLifetime) {
  // Also shows that the tests run before this one in the same process released their stacks.
  EXPECT_EQ(currentServerStack(), nullptr);
  Ptr<IGPSPerformanceTest> first = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  // A different interface, asked for by its versioned ProgID, so the sharing is shown to cross
  // classes and not only objects of one class.
  Ptr<IGPSProtocolTest> second = create<IGPSProtocolTest>("pdstack.GPSProtocolTest.1");
  ASSERT_EQ(first->put_DebugLevel(3), com::S_OK);
  uint32_t level = 0;
  ASSERT_EQ(second->get_DebugLevel(&level), com::S_OK);
  EXPECT_EQ(level, 3u);  // one stack behind both
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  first.reset();
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  // The temporary lives to the end of the statement. Its settings stay behind in the shared stack,
  // and the starts below depend on them, as second is never configured itself.
  configure(*create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest").get());  // a third, released at once
  // Set through the location response property and read back through the pseudorange one: a single
  // time-out value stands behind both.
  ASSERT_EQ(second->put_LocationRespTimeOut(30000), com::S_OK);
  ASSERT_EQ(second->get_PseudoRangeTimeOut(&level), com::S_OK);
  EXPECT_EQ(level, 30000u);
  ASSERT_EQ(second->StartPdStack(GPS_MT, kScenarioStart, clockOffset()), com::S_OK);
  ASSERT_EQ(second->StartPdStack(GPS_MT, kScenarioStart, clockOffset()), com::S_OK);  // joins the first thread
  int16_t waiting = 0;
  ASSERT_EQ(second->CheckRespMsgStatus(&waiting), com::S_OK);
  EXPECT_EQ(waiting, 1);  // the second start's request; the first's, never sent, was dropped
  second.reset();
  // No Stop or Shutdown was called. Releasing the last object is enough to end a started session
  // and remove the stack.
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
  EXPECT_EQ(currentServerStack(), nullptr);
  // A new object starts from a fresh stack.
  Ptr<IGPSProtocolTest> fresh = create<IGPSProtocolTest>("pdstack.GPSProtocolTest");
  ASSERT_EQ(fresh->get_DebugLevel(&level), com::S_OK);
  // level held 30000 before the read, so the 0 is really the fresh stack's answer and not an
  // untouched variable.
  EXPECT_EQ(level, 0u);
}

// The report header and the limits every class needs, through any of the five interfaces.
template <class I>
void header(I& test) {
  // The same filler as in configure. This helper leaves out the minimum-spec limits because their
  // parameter lists differ between the interfaces.
  const Variant v("x");
  ASSERT_EQ(test.SetRepGenMSInfo(v, v, v, v, v, v, v, v, v), com::S_OK);
  ASSERT_EQ(test.SetRepGenBSInfo(v, v, Variant(int32_t{6}), v, v, v), com::S_OK);
  ASSERT_EQ(test.SetRepGenMPSInfo(v, v, v, v), com::S_OK);
  ASSERT_EQ(test.SetMSNominalPositionParams(37.0, -122.0, 100), com::S_OK);
}

// A mobile-originated protocol test whose measurement never comes over the air: once T2 has
// passed, the script adds the record by hand and the stack ends the session with it.
TEST_F(PdstackStation, GpsProtocolTestTakesAScriptRecordWhenNoneArrives) {
  Ptr<IGPSProtocolTest> test = create<IGPSProtocolTest>("pdstack.GPSProtocolTest");
  header(*test.get());
  ASSERT_EQ(test->SetMinSpecLocationResp(1, 16000), com::S_OK);
  ASSERT_EQ(test->SetMinSpecProvidePseudoRange(1, 16000), com::S_OK);
  ASSERT_EQ(test->SetRespAcquisitionAssistanceRespMsgParams(0), com::S_OK);
  for (int16_t prn : {14, 15, 17}) ASSERT_EQ(test->SetSatSigLevel(prn, -130), com::S_OK);
  ASSERT_EQ(test->StartPdStack(GPS_MO, kScenarioStart, clockOffset()), com::S_OK);
  int16_t waiting = -1;
  ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
  EXPECT_EQ(waiting, 0);  // the phone opens a mobile-originated session

  phonesim::SimulatedPhone phone(
      fixture, [] { return kScenarioStart; }, phonesim::defaultTable(), true);
  int32_t type = -1;
  // originate builds a PDDM that answers nothing, which is how the phone opens the session. The
  // stack's reply is then waiting without a status poll in between.
  ASSERT_EQ(
      test->HandleDB_Msg(phonesim::dataBurst(phone.originate({phonesim::Reply::RequestBSCapabilities})), 0, &type),
      com::S_OK);
  ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
  ASSERT_EQ(waiting, 1);
  std::string pddm;
  int32_t id = 0;
  ASSERT_EQ(test->GetPDDMessage(&pddm, &id), com::S_OK);
  EXPECT_EQ(pddm.substr(0, 3), "001");  // SESS_SOURCE 1 in a mobile-originated session
  // Skips the 24-bit PDDM header. What remains is one response element: type 0010, a length of 2
  // octets, and 6 + 1 + 1 + 8 = 16 bits of content.
  EXPECT_EQ(pddm.substr(24),
            "0000"
            "0010"
            "00000010"
            "000000"
            "1"
            "1"
            "00000000");
  EXPECT_EQ(test->SetMsgSendTime(static_cast<uint32_t>(id)), com::S_OK);

  int32_t flag = -1;
  int16_t state = -1;
  // The clock has stood at 36000 s since SetUp, so 36016.5 s lies half a second past the 16000 ms
  // limit.
  setClock(36000 + 16.5);  // T2 (16 s) passed
  // This poll is what notices the expired limit. The protocol test does not fail but raises the
  // flag that asks the script for a record.
  ASSERT_EQ(test->CheckSessionStatus(&state), com::S_OK);
  currentServerStack()->WaitForCodec();
  ASSERT_EQ(test->get_AddDataFlag(&flag), com::S_OK);
  EXPECT_EQ(flag, 1);
  IDispatch* record = nullptr;
  ASSERT_EQ(test->AddRecord(&record), com::S_OK);
  ASSERT_NE(record, nullptr);
  // AddRecord hands the caller a reference of its own, which has to be released. The stack keeps
  // the record by itself, as the attached count below confirms.
  record->Release();
  ASSERT_EQ(test->get_AddDataFlag(&flag), com::S_OK);
  EXPECT_EQ(flag, 0);
  // AddRecord alone does not finish the session: this flag tells the stack that the script is done
  // with the record. One poll then sets the end in motion and the next one reports it.
  ASSERT_EQ(test->put_DataAddedFlag(1), com::S_OK);
  ASSERT_EQ(test->CheckSessionStatus(&state), com::S_OK);
  currentServerStack()->WaitForCodec();
  ASSERT_EQ(test->CheckSessionStatus(&state), com::S_OK);
  EXPECT_EQ(state, 1);
  int32_t repeat = -1;
  // Initialised to -1, so reading 0 proves that Stop wrote the value.
  ASSERT_EQ(test->Stop(&repeat), com::S_OK);
  EXPECT_EQ(repeat, 0);  // protocol tests run once
  EXPECT_EQ(recorded.kinds, std::vector<ReportKind>{ReportKind::PseudorangeProtocol});
  EXPECT_EQ(recorded.recordRuns, 1);
  EXPECT_EQ(recorded.attached, 1);  // the script's record, kept until the adapter existed
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

// Pilot-phase measurements are counted, never decoded: an AFLT protocol test runs into its record
// time-out and reports it.
TEST_F(PdstackStation, AfltProtocolTestReportsTheMissingPilotPhase) {
  Ptr<IAFLTProtocolTest> test = create<IAFLTProtocolTest>("pdstack.AFLTProtocolTest");
  header(*test.get());
  ASSERT_EQ(test->SetMinSpecLocationResp(1, 16000), com::S_OK);
  ASSERT_EQ(test->SetMinSpecProvidePilotPhase(1, 16000), com::S_OK);
  // Three base stations are entered by pilot number, and the fraction in 12.9 is deliberate: the
  // position set next uses another fraction of the same number.
  for (float pn : {12.9f, 100.0f, 200.0f}) ASSERT_EQ(test->SetReqBSSignalLevel(pn, -7, -75), com::S_OK);
  // 12.2 finds the station entered as 12.9 because the fraction is cut off on both sides and
  // leaves 12. With rounding the pair would be 12 and 13 and would not match.
  ASSERT_EQ(test->setReqBSLocation(12.2f, 37.01, -122.01, 10), com::S_OK);
  EXPECT_TRUE(currentServerStack()->baseStations[0].locationSet);
  EXPECT_EQ(currentServerStack()->baseStations[0].pilotPn, 12);
  ASSERT_EQ(test->StartPdStack(AFLT_MT, kScenarioStart, clockOffset()), com::S_OK);
  std::string pddm;
  int32_t id = 0;
  ASSERT_EQ(test->GetPDDMessage(&pddm, &id), com::S_OK);
  ASSERT_EQ(test->SetMsgSendTime(static_cast<uint32_t>(id)), com::S_OK);
  phonesim::SimulatedPhone phone(fixture, [] { return kScenarioStart; });
  const std::string reply = phone.receive(pddm);
  ASSERT_FALSE(reply.empty());
  // Takes the bare PDDM with its time of receipt, here 36000.5 s, where HandleDB_Msg takes a whole
  // data burst.
  ASSERT_EQ(test->HandlePDDMsg(static_cast<float>(secondsOfDay + 0.5), reply), com::S_OK);
  int16_t state = -1;
  // 31 s after the start, beyond the 16000 ms limit set for the pilot phase.
  setClock(36000 + 31);
  ASSERT_EQ(test->CheckRespMsgStatus(&state), com::S_OK);
  EXPECT_EQ(state, 1);  // the pilot phase asked for pseudoranges and pilot phase again
  ASSERT_EQ(test->GetPDDMessage(&pddm, &id), com::S_OK);
  // This poll still succeeds although the limit has passed. The failure is worked out after it and
  // comes back from the next poll, so the wait between the two is needed.
  ASSERT_EQ(test->CheckSessionStatus(&state), com::S_OK);
  currentServerStack()->WaitForCodec();
  EXPECT_EQ(test->CheckSessionStatus(&state), com::DISP_E_EXCEPTION);
  com::ErrorInfo info;
  ASSERT_TRUE(com::GetErrorInfo(info));
  EXPECT_EQ(info.description, "IS801 Error: Provide Pilot Phase not received in T2");
  EXPECT_EQ(info.guid, IAFLTProtocolTest::iid);
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST_F(PdstackStation, HybridSessionReportsTheStacksLocationResponse) {
  Ptr<IHYBRIDTest> test = create<IHYBRIDTest>("pdstack.HYBRIDTest");
  header(*test.get());
  ASSERT_EQ(test->put_ScenarioPath(agpsfixture::folderText(dir.path() / "prog" / "Scenarios")), com::S_OK);
  ASSERT_EQ(test->put_BSScenarioName("Scen1"), com::S_OK);
  ASSERT_EQ(test->put_MSScenarioName("Scen1"), com::S_OK);
  ASSERT_EQ(test->SetMinSpecLocationResp(1, 16000, 100, 200), com::S_OK);
  ASSERT_EQ(test->SetRespAcquisitionAssistanceRespMsgParams(0), com::S_OK);
  // The three refused starts supply one missing setting at a time and so fix what a hybrid start
  // demands: MS information limit, satellites and base stations.
  EXPECT_EQ(test->StartPdStack(kScenarioStart, clockOffset(), 0), com::DISP_E_EXCEPTION);  // no MS info limit
  ASSERT_EQ(test->SetMinSpecMSInfo(750), com::S_OK);
  EXPECT_EQ(test->StartPdStack(kScenarioStart, clockOffset(), 0), com::DISP_E_EXCEPTION);  // no satellite
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(test->SetSatSigLevel(static_cast<uint32_t>(fixture.options().prns[static_cast<size_t>(i)]), -130.5f),
              com::S_OK);
  EXPECT_EQ(test->StartPdStack(kScenarioStart, clockOffset(), 0), com::DISP_E_EXCEPTION);  // no base station
  com::ErrorInfo info;
  ASSERT_TRUE(com::GetErrorInfo(info));
  EXPECT_EQ(info.description, "IS801 Error:Incorrect number of BaseStations set");
  ASSERT_EQ(test->SetReqBSSignalLevel(30, -7, -75), com::S_OK);
  ASSERT_EQ(test->StartPdStack(kScenarioStart, clockOffset(), 0), com::S_OK);  // HYBRID_PERF, HYBRID_MT
  EXPECT_EQ(currentServerStack()->testType, 4);
  EXPECT_EQ(currentServerStack()->sessionType, HYBRID_MT);

  phonesim::SimulatedPhone phone(fixture, [&] { return currentServerStack()->BSTime(); });
  // The same loop as runSession, written out because that helper accepts the GPS performance
  // interface only and this class is driven through GetPDDMessage and HandlePDDMsg.
  for (int turn = 0; turn < 20; ++turn) {
    int16_t waiting = 0;
    ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
    for (; waiting > 0; --waiting) {
      std::string pddm;
      int32_t id = 0;
      ASSERT_EQ(test->GetPDDMessage(&pddm, &id), com::S_OK);
      ASSERT_EQ(test->SetMsgSendTime(static_cast<uint32_t>(id)), com::S_OK);
      const std::string reply = phone.receive(pddm);
      if (reply.empty()) continue;
      setClock(secondsOfDay + 0.4);
      // A float near 36000 has steps of 1/256 s, about 4 ms, so the receipt time is that coarse.
      // The 0.4 s between request and answer is far larger.
      ASSERT_EQ(test->HandlePDDMsg(static_cast<float>(secondsOfDay), reply), com::S_OK);
    }
    int16_t state = -1;
    ASSERT_EQ(test->CheckSessionStatus(&state), com::S_OK);
    currentServerStack()->WaitForCodec();
    if (state == 1) break;
  }
  ASSERT_FALSE(phone.received().empty());
  EXPECT_EQ(phone.received().back(), "RESP 0001");
  VARIANT_BOOL repeat = 0;
  ASSERT_EQ(test->Stop(&repeat), com::S_OK);
  EXPECT_EQ(recorded.kinds, std::vector<ReportKind>{ReportKind::LocationRespPerformance});
  ASSERT_EQ(recorded.latitudes.size(), 1u);
  // The latitude must come out near 37 degrees. The tolerance of 0.01 degree is about 1.1 km on
  // the ground, which leaves room for a computed position.
  EXPECT_NEAR(recorded.latitudes[0], 37.0, 0.01);
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

// The test set's message object: bytes and a length in bits.
class FakeMessage : public com::Object<ITestSetMessage> {
 public:
  // The fake gets a module of its own, built on first use and living until the program exits, so
  // it outlasts the messages that refer to it.
  static com::Module& fakeModule() {
    static com::Module m;
    return m;
  }
  FakeMessage() : Object(fakeModule()) {}
  HRESULT getByte(int32_t i, Variant* v) override {
    *v = Variant(static_cast<int16_t>(bytes.at(static_cast<size_t>(i))));
    return com::S_OK;
  }
  HRESULT putByte(int32_t i, const Variant& v) override {
    // Writing past the end grows the message and fills the gap with zeros: writing octet 3 of an
    // empty message leaves octets 0 to 2 at zero. It does not shrink for a shorter message.
    if (bytes.size() <= static_cast<size_t>(i)) bytes.resize(static_cast<size_t>(i) + 1);
    bytes[static_cast<size_t>(i)] = v.i2();
    // Keeps the order of the octet indices written, which the final bytes cannot show.
    writes.push_back(i);
    return com::S_OK;
  }
  HRESULT getBitLength(int16_t* n) override {
    *n = static_cast<int16_t>(length);
    return com::S_OK;
  }
  HRESULT putBitLength(int32_t n) override {
    // Stored apart from the bytes, so the length may end within an octet. bits() cuts its result
    // to this length.
    length = n;
    return com::S_OK;
  }
  void setBits(const std::string& bits) {
    length = static_cast<int32_t>(bits.size());
    bytes.clear();
    for (size_t i = 0; i < bits.size(); i += 8) {
      std::string octet = bits.substr(i, 8);
      // Fills a short last octet with zeros on the right. 127 bits become 16 octets, the last with
      // 7 real bits and one zero, while length stays 127.
      octet.resize(8, '0');
      bytes.push_back(static_cast<int>(std::stoi(octet, nullptr, 2)));
    }
  }
  std::string bits() const {
    std::string out;
    for (int b : bytes) out += intToBits(b, 8);
    return out.substr(0, static_cast<size_t>(length));
  }
  std::vector<int> bytes;
  std::vector<int32_t> writes;
  int32_t length = 0;
};

TEST_F(PdstackStation, MessageObjectsCarryDataBurstsBothWays) {
  Ptr<IGPSPerformanceTest> test = create<IGPSPerformanceTest>("pdstack.GPSPerformanceTest");
  configure(*test.get());
  ASSERT_EQ(test->StartPdStack(GPS_MT, kScenarioStart, clockOffset(), 0), com::S_OK);
  Ptr<FakeMessage> message(new FakeMessage);
  int32_t id = 0;
  // Paging channel with an address: blanks dropped, padded to 2 bits past an octet.
  ASSERT_EQ(test->GetDBMsg(1, message.get(), 1, "  010 0011", &id), com::S_OK);
  EXPECT_EQ(id, 1);
  // The header with its 7 address bits takes 53 bits and the 10-octet PDDM 80, together 133. Five
  // padding bits bring it to 138, which is 17 octets and 2 bits.
  EXPECT_EQ(message->length % 8, 2);
  // Must be fatal, because front() on an empty vector in the next check is undefined.
  ASSERT_FALSE(message->writes.empty());
  EXPECT_EQ(message->writes.front(), 0);
  EXPECT_EQ(message->bits().substr(0, 16 + 7 + 22),
            "00001001"
            "000"
            "000"
            "1"
            "0"
            "0100011"
            "00000001"
            "000101"
            "00000001");
  EXPECT_EQ(test->GetDBMsg(1, message.get(), 0, "0", &id), com::DISP_E_EXCEPTION);  // queue empty

  // An access-channel Origination at P_REV 6 for service option 5, and a traffic data burst.
  FakeMessage* received = new FakeMessage;
  // Takes ownership of the message, and the raw pointer stays usable for as long as holder lives.
  Ptr<FakeMessage> holder(received);
  // 8 + 23 + 1 + 16 = 48 bits, exactly six octets. The single 1 is bit 31 and the service option
  // fills the last two octets.
  received->setBits("00000100" + std::string(23, '0') + "1" + intToBits(5, 16));
  int32_t type = -1;
  ASSERT_EQ(test->HandleDBMsg(received, 1, &type), com::S_OK);
  EXPECT_EQ(type, ORIG_RS2);
  phonesim::SimulatedPhone phone(fixture, [] { return kScenarioStart; });
  // Reuses the same message object. setBits replaces the bytes and the length, so nothing of the
  // Origination remains.
  received->setBits(phonesim::dataBurst(phone.originate({phonesim::Reply::RequestBSCapabilities})));
  ASSERT_EQ(test->HandleDBMsg(received, 0, &type), com::S_OK);
  EXPECT_EQ(type, DB_PDDM);
  int16_t waiting = 0;
  ASSERT_EQ(test->CheckRespMsgStatus(&waiting), com::S_OK);
  EXPECT_EQ(waiting, 1);  // the capabilities answer
  EXPECT_EQ(test->Shutdown(), com::S_OK);
}

TEST(PdstackModule, RegistersItsFiveClasses) {
  const char* names[] = {"GPSPerformanceTest", "GPSProtocolTest", "AFLTPerformanceTest", "AFLTProtocolTest",
                         "HYBRIDTest"};
  for (const char* name : names) {
    com::CLSID plain, versioned;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("pdstack.") + name, &plain), com::S_OK) << name;
    ASSERT_EQ(com::CLSIDFromProgID(std::string("pdstack.") + name + ".1", &versioned), com::S_OK) << name;
    // Both spellings must lead to one class id, so callers using either get the same class.
    EXPECT_EQ(plain, versioned);
    Ptr<com::IUnknown> object;
    EXPECT_EQ(com::CreateInstance(plain, com::IID_IDispatch, object), com::S_OK) << name;
  }
  Ptr<IAFLTProtocolTest> wrong;
  // A registered class must refuse an interface that belongs to another class instead of handing
  // out a mismatched pointer.
  EXPECT_EQ(com::CreateInstance(CLSID_HYBRIDTest, IAFLTProtocolTest::iid, wrong), com::E_NOINTERFACE);
}

}  // namespace station_tests
