/*
 * Drives the station's stack through sessions: start, status polls, hand-over to the report at
 * Stop, restart and shutdown, and checks the coding of data bursts. A settable time of day and a
 * sleeper that returns at once replace the platform's, so time limits are crossed by moving the
 * clock. The session fixture puts a recording adapter into the report factory table; Stop creates
 * it, and tests read and steer it through a shared struct. Received messages are decoded on a
 * codec thread, so tests wait for the codec before they check its result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "agpsclock.h"
#include "pdstack.h"
#include "phonesim.h"
#include "tests/support/tempdir.h"

namespace session_tests {

using namespace pdstack;

// The station's time of day, moved by the tests; sleeps return at once.
SYSTEMTIME fakeNow;
SYSTEMTIME fakeTimeOfDay() { return fakeNow; }
void noSleep(uint32_t) {}

// Takes seconds since midnight, below 86400 so that the hour stays in range. Adding 0.5 before the
// cast rounds to the nearest millisecond, as a product such as 36029.9 * 1000 may fall just below
// the whole number; that one becomes 10:00:29.900.
void setClock(double secondsOfDay) {
  const int ms = static_cast<int>(secondsOfDay * 1000 + 0.5);
  fakeNow.wHour = static_cast<uint16_t>(ms / 3600000);
  fakeNow.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  fakeNow.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  fakeNow.wMilliseconds = static_cast<uint16_t>(ms % 1000);
}

// Records what Stop hands over.
struct Recorded {
  // Counts add up over the adapters of one test. runs and pass are answers, not records: the test
  // sets them before Stop, and runs keeps its value after it has been read.
  int created = 0, initialised = 0, restarts = 0, continued = 0;
  size_t pseudoranges = 0;
  int runs = 0;
  bool pass = true;
};
// Stands in for a report adapter in the stack. It adds up the size of the list it is given and
// leaves the list as it is, so a list found empty after Stop was emptied by the stack.
class RecordingAdapter : public ReportAdapter {
 public:
  explicit RecordingAdapter(Recorded& r) : r_(r) { ++r_.created; }
  void initialise(const MinSpec&) override { ++r_.initialised; }
  void restart() override { ++r_.restarts; }
  bool addPseudorangeMeasurements(PseudorangeRecords& records) override {
    r_.pseudoranges += records.size();
    return true;
  }
  int takeRunsAdded() override { return r_.runs; }
  bool checkPassOrFail() override { return r_.pass; }
  void continueRuns(int n) override { r_.continued += n; }

 private:
  Recorded& r_;
};

class PdstackSession : public ::testing::Test {
 protected:
  void SetUp() override {
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(noSleep);
    setClock(36000);
    // The factory captures the fixture, so it must be out of the process-wide table before the
    // fixture is gone; TearDown sees to that. GPS sessions need just these two kinds here.
    for (ReportKind kind : {ReportKind::PseudorangePerformance, ReportKind::PseudorangeProtocol})
      setReportAdapterFactory(kind, [this](PdStack&) { return std::make_unique<RecordingAdapter>(recorded); });
  }
  void TearDown() override {
    // Shut down first, while the fake clock and sleeper that the session uses are still installed.
    stack.Shutdown();
    for (int k = 0; k < kReportKinds; ++k) setReportAdapterFactory(static_cast<ReportKind>(k), nullptr);
    agps::setTimeOfDay(nullptr);
    agps::setSleeper(nullptr);
  }
  // Everything a GPS test needs, with the given number of satellites.
  void configure(int satellites = 3) {
    stack.SetRepGenMPSInfo({com::Variant("mps")});
    stack.SetRepGenBSInfo({com::Variant("maker"), com::Variant("model"), com::Variant(int32_t{6})});
    stack.SetRepGenMSInfo({com::Variant("phone")});
    stack.SetMinSpecLocationResp(1, 16000, 100, 200);
    stack.SetMSNominalPositionParams(37.0, -122.0, 100);
    stack.SetMinSpecMSInfo(750);
    stack.SetMinSpecProvidePseudoRange(1, 16000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    stack.SetRespAcquisitionAssistanceRespMsgParams(0, 1, 1, 1, 1, 10, 20);
    for (int i = 0; i < satellites; ++i) stack.SetSatSigLevel(static_cast<int16_t>(i + 1), -130);
  }
  // Gives -1 when the call succeeds; other exception types pass through and fail the test.
  int errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const IS801_Exception& e) {
      return e.code();
    }
    return -1;
  }
  // The stack's debug log goes to a file of its own, read back with debugLog().
  void logToDebugFile() {
    std::filesystem::create_directories(logDir.path() / "DebugLogs");
    stack.SetScenarioPath((logDir.path() / "run" / "Scenarios").string() + "\\");
    stack.debugLevel = 4;
  }
  std::string debugLog() const { return testsupport::readFile(logDir.path() / "DebugLogs" / "pdstackDebug.txt"); }
  // A status poll followed by the codec pass it asks for.
  int poll() {
    const int state = stack.CheckSessionStatus();
    stack.WaitForCodec();
    return state;
  }
  // Declared before the stack, because the adapter that the stack owns refers to it until it is
  // destroyed.
  Recorded recorded;
  testsupport::TempDir logDir;
  PdStack stack;
};

// Start stops at the first thing that is not in order. With nothing set it complains about the
// report header, and the number of satellites comes up only when the rest is configured.
TEST_F(PdstackSession, StartChecksTheParametersInOrder) {
  EXPECT_EQ(errorOf([&] { stack.StartPdStack(GPS_MT, 0, 36000, 0, 0); }), 55);
  EXPECT_STREQ(IS801_Exception(55).what(), "IS801 Error:Report Header Parameters not set");
  configure(2);
  EXPECT_EQ(errorOf([&] { stack.StartPdStack(GPS_MT, 0, 36000, 0, 0); }), 25);
  EXPECT_STREQ(IS801_Exception(25).what(), "IS801 Error:Incorrect number of satellites set");
  stack.SetSatSigLevel(2, -100);  // an existing PRN adds nothing
  EXPECT_EQ(errorOf([&] { stack.StartPdStack(GPS_MT, 0, 36000, 0, 0); }), 25);
  stack.SetSatSigLevel(3, -100);
  stack.SetSatSigLevel(4, -100);
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  // 45 / 4 is 11.25, rounded up to 12 so that the minimum number of records is reached.
  EXPECT_FLOAT_EQ(stack.minSpec[8], 12.0f);  // 45 records over 4 satellites
  EXPECT_EQ(stack.scenarioFolder, "\\ConformanceTests\\C.S0036 1X\\Scenarios\\");
}

TEST_F(PdstackSession, ParameterSettersRejectOutOfRangeValuesAndKeepTheOld) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
  } cases[] = {
      {"PREF_RESP_QUAL 8", [&] { stack.SetReqPseudoRangeMsgParams(8, 10, 2, 0); }, 45},
      {"NUM_FIXES 256", [&] { stack.SetReqPseudoRangeMsgParams(1, 256, 2, 0); }, 47},
      {"HEIGHT_REQ 2", [&] { stack.SetReqLocationRespParams(1, 0, 0, 2, 0, 0); }, 44},
      {"DESI_PIL_PH_RES 2", [&] { stack.SetReqPilotPhaseParams(1, 0, 0, 0, 2); }, 39},
      {"MaxRecordNum 251", [&] { stack.SetMaxRecordNum(251); }, 20},
      {"MinRecordNum 44", [&] { stack.SetMinRecordNum(44); }, 21},
      {"PILOT_PN 511", [&] { stack.SetRespAcquisitionAssistanceRespMsgParams(511, 0, 0, 0, 0, 0, 0); }, 37},
      {"T2 0", [&] { stack.SetMinSpecLocationResp(1, 0, 1, 1); }, 70},
      {"T2 50001", [&] { stack.SetMinSpecProvidePseudoRange(1, 50001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }, 70},
  };
  // Each value is one outside its range, and a rejected call must leave both the old value and the
  // "set" flag alone, which the checks below confirm.
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.code) << c.what;
  EXPECT_EQ(stack.pseudoRangeReq.PREF_RESP_QUAL, "011");
  EXPECT_EQ(stack.pseudoRangeReq.NUM_FIXES, "00000000");
  EXPECT_EQ(stack.maxRecordNum, 100);
  EXPECT_FALSE(stack.maxRecordNumSet);
  EXPECT_FALSE(stack.acquisitionSet);
  EXPECT_FALSE(stack.locationRespSpecSet);

  stack.SetReqPseudoRangeMsgParams(2, 3, 4, 1);
  EXPECT_EQ(stack.pseudoRangeReq.PREF_RESP_QUAL + stack.pseudoRangeReq.NUM_FIXES,
            "010"
            "00000011");
  EXPECT_EQ(stack.numFixes, 3);
  // The highest PN that is accepted, written as ten bits; 511 was refused above.
  stack.SetRespAcquisitionAssistanceRespMsgParams(510, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(stack.acquisitionParams->PILOT_PN, "0111111110");
  // 50000 is the highest T2 that is accepted, and it must arrive in both places that hold it.
  stack.SetMinSpecLocationResp(1, 50000, 1, 1);
  EXPECT_EQ(stack.T2, 50000);
  EXPECT_FLOAT_EQ(stack.minSpec[14], 50000.0f);
  stack.SetMinRecordNum(45);
  stack.SetMaxRecordNum(250);
  EXPECT_EQ(stack.maxRecordNum, 250);
  stack.SetSatSigLevel(7, 30);
  // A PRN that is already known is ignored, level included, so 30 stays.
  stack.SetSatSigLevel(7, 40);
  ASSERT_EQ(stack.satellites.size(), 1u);
  EXPECT_EQ(stack.satellites[0].level, 30);
  stack.setReqBSLocation(99, 1, 2, 3);  // unknown pilot: nothing
  EXPECT_TRUE(stack.baseStations.empty());
}

// In a mobile-terminated session the station speaks first, so Start leaves one request waiting.
// The test spells out the whole burst: 47 header bits and 80 bits of message, 127 in all.
TEST_F(PdstackSession, MobileTerminatedStartQueuesTheMsInformationRequest) {
  configure();
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  EXPECT_EQ(stack.CheckRespMsgStatus(), 1);
  EXPECT_EQ(stack.CheckSessionStatus(), 0);
  std::string burst;
  const int id = stack.GetDB_Msg(burst, 1);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(burst.size(), 127u);
  // The last eight bits give the length of the message in octets, 10, which matches the 80 bits
  // that follow.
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
  // 80 00 20 02 00 05 03 60 02 18
  EXPECT_EQ(burst.substr(47),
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
  EXPECT_EQ(stack.GetDB_Msg(burst, 7), 7);  // empty queue: the ACK_REQ comes back
  // Unlike GetDB_Msg, which hands back its argument on an empty queue, GetPDDMessage fails with 4.
  EXPECT_EQ(errorOf([&] {
              int msgId;
              stack.GetPDDMessage(msgId);
            }),
            4);
}

// Here the phone is expected to speak first, so nothing waits to be sent.
TEST_F(PdstackSession, MobileOriginatedStartQueuesNothing) {
  configure();
  stack.StartPdStack(GPS_MO, 1, 36000, 0, 0);
  EXPECT_EQ(stack.CheckRespMsgStatus(), 0);
}

TEST_F(PdstackSession, InvalidPddmFailsTheStatusPoll) {
  configure();
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  int id;
  stack.GetPDDMessage(id);
  stack.HandlePDDMsg(36001.0f, std::string(23, '0'));
  // The message is decoded on the codec thread; without the wait, the state could be read before
  // the failure has been entered.
  ASSERT_TRUE(stack.WaitForCodec());
  EXPECT_EQ(stack.sessionState(), 9);
  try {
    stack.CheckSessionStatus();
    FAIL() << "the poll did not fail";
  } catch (const IS801_Exception& e) {
    EXPECT_EQ(e.code(), 50);
    EXPECT_STREQ(e.what(), "IS801 Error: Invalid Message Contents");
  }
}

// The same silence of the phone ends a performance test (0) with a state and a protocol test (1)
// with an error.
TEST_F(PdstackSession, RecordTimeOutByTestType) {
  struct Case {
    int testType;
    int code;  // -1: the poll returns state 2
  } cases[] = {{0, -1}, {1, 8}};
  for (const Case& c : cases) {
    // Each case has a stack of its own, so nothing of the first time-out carries over; the fake
    // clock still comes from the fixture.
    PdStack s;
    // Empty lists are enough to pass the check for the report header, as this test makes no
    // report.
    s.SetRepGenMPSInfo({});
    s.SetRepGenBSInfo({});
    s.SetRepGenMSInfo({});
    s.SetMinSpecLocationResp(1, 16000, 1, 1);
    s.SetMSNominalPositionParams(37, -122, 0);
    s.SetMinSpecMSInfo(750);
    s.SetMinSpecProvidePseudoRange(1, 16000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    s.SetRespAcquisitionAssistanceRespMsgParams(0, 0, 0, 0, 0, 0, 0);
    for (int16_t prn = 1; prn <= 3; ++prn) s.SetSatSigLevel(prn, -130);
    setClock(36000);
    s.StartPdStack(GPS_MT, c.testType, 36000, 0, 0);
    int id;
    s.GetPDDMessage(id);
    // Marks the request as sent, which is the moment the waiting time is counted from.
    s.SetMsgSendTime(static_cast<unsigned>(id));
    // The two clock settings enclose the limit of 30 s: at 29.9 s the session still waits, at 30.1
    // s it has timed out.
    setClock(36000 + 29.9);
    s.CheckSessionStatus();
    s.WaitForCodec();
    EXPECT_EQ(s.sessionState(), 0) << c.testType;
    setClock(36000 + 30.1);
    // This poll lets the codec notice the time-out; the result shows in the next poll, after the
    // wait.
    s.CheckSessionStatus();
    s.WaitForCodec();
    if (c.code < 0) {
      EXPECT_EQ(s.CheckSessionStatus(), 2);
    } else {
      try {
        s.CheckSessionStatus();
        ADD_FAILURE() << "protocol test did not fail";
      } catch (const IS801_Exception& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_STREQ(e.what(), "IS801 Error: Provide Pseudo Range Measurement not received in T2");
      }
    }
    s.Shutdown();
  }
}

TEST_F(PdstackSession, StopHandsRecordsOverAndDecidesOnRepeats) {
  logToDebugFile();
  configure();
  EXPECT_FALSE(stack.CheckPassFail());  // no report yet
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  auto record = std::make_shared<IS801_RxRespPseudorangeMsg>(&stack);
  stack.decoder.pseudorangeRecords.push_back(record);
  // The same object twice is enough, since the recording adapter looks at the size of the list
  // alone.
  stack.decoder.pseudorangeRecords.push_back(record);
  int id;
  stack.GetPDDMessage(id);
  recorded.runs = 30;
  // True asks for another run; below the minimum that holds although the report passes.
  EXPECT_TRUE(stack.Stop());  // 30 records, the minimum is 45
  EXPECT_EQ(recorded.created, 1);
  EXPECT_EQ(recorded.initialised, 1);
  EXPECT_EQ(recorded.pseudoranges, 2u);
  EXPECT_TRUE(stack.decoder.pseudorangeRecords.empty());
  EXPECT_EQ(stack.CheckRespMsgStatus(), 0);

  // A restart keeps the adapter and the clock offset of the first start.
  stack.StartPdStack(GPS_MT, 0, 36000, 5.0, 1);
  EXPECT_EQ(recorded.restarts, 1);
  // The 5.0 passed to the restart is ignored.
  EXPECT_DOUBLE_EQ(stack.clockOffset, 0.0);
  recorded.pass = false;
  recorded.runs = 20;  // 50: between the limits, the report fails: one more run
  // The count goes on over restarts, 30 + 20 = 50. Between the limits the report's verdict
  // decides, and the adapter is told to continue by one run.
  EXPECT_TRUE(stack.Stop());
  EXPECT_EQ(recorded.continued, 1);
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 1);
  recorded.runs = 50;  // 100: the maximum, no repeat whatever the report says
  // 50 + 50 reaches the maximum of 100, which ends the test although pass is still false.
  EXPECT_FALSE(stack.Stop());
  EXPECT_EQ(recorded.created, 1);
  EXPECT_EQ(stack.recordCount, 100);
  const std::string log = debugLog();
  EXPECT_NE(log.find("\n **********PROTOCOL STACK STOPPED**********"), std::string::npos);
  EXPECT_NE(log.find("\n **********PROTOCOL STACK INITIALISED**********"), std::string::npos);
}

TEST_F(PdstackSession, StopWithoutReportKindFailsWithItsText) {
  configure();
  // With the table entry empty, Start still succeeds; the missing report shows at Stop, where the
  // adapter would be created.
  setReportAdapterFactory(ReportKind::PseudorangePerformance, nullptr);
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  int id;
  stack.GetPDDMessage(id);
  try {
    stack.Stop();
    FAIL() << "Stop succeeded without a report";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "IS801: Unable to initialise Report Generator");
  }
}

TEST_F(PdstackSession, OperationsAfterShutdownFailWithUnknownError) {
  configure();
  stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
  stack.Shutdown();
  // Covers polls, a new start, Stop and a setter, so a stack that was shut down cannot be brought
  // back by starting it again.
  const std::function<void()> calls[] = {
      [&] { stack.CheckSessionStatus(); },
      [&] { stack.StartPdStack(GPS_MT, 0, 36000, 0, 0); },
      [&] { stack.Stop(); },
      [&] { stack.CheckRespMsgStatus(); },
      [&] { stack.SetSatSigLevel(9, 1); },
  };
  for (const auto& call : calls) EXPECT_EQ(errorOf(call), 61);
  EXPECT_STREQ(IS801_Exception(61).what(), "IS801 Error:Unknown Error");
}

TEST_F(PdstackSession, SecondStartReplacesTheCodecThread) {
  configure();
  // Starts again without a Stop in between, so the thread of the session before has to end before
  // a new one takes over.
  for (int i = 0; i < 3; ++i) {
    stack.StartPdStack(GPS_MT, 0, 36000, 0, 0);
    EXPECT_EQ(stack.CheckSessionStatus(), 0);
    EXPECT_TRUE(stack.WaitForCodec());
  }
  // Each start queued its request, ids from 1; a start drops the request the session before it
  // never sent, so only the last one waits.
  EXPECT_EQ(stack.CheckRespMsgStatus(), 1);
  int id;
  stack.GetPDDMessage(id);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(stack.CheckRespMsgStatus(), 0);
}

// A flood of failing sessions, each started again at once, after its Stop or as a restart. Each is
// given a REJECT and then PDDMs that would fail a session as invalid contents: every session starts
// with nothing queued and fails with its own REJECT, never with what the one before it was left.
TEST_F(PdstackSession, FailedSessionsLeaveNothingQueuedForTheNext) {
  logToDebugFile();
  configure();
  const std::string invalid(23, '0');
  for (int session = 0; session < 60; ++session) {
    SCOPED_TRACE(session);
    const int way = session % 3;  // 0 started again, 1 after a Stop, 2 a restart
    if (way == 1) {
      // The session before has failed, and its REJECT comes out of Stop as well.
      EXPECT_EQ(errorOf([&] { stack.Stop(); }), 11);
    }
    stack.StartPdStack(GPS_MT, 0, 36000, 0, way == 2 ? 1 : 0);
    {
      // The queue is shared with the codec thread, so it is looked at under its lock.
      std::lock_guard<std::mutex> lock(stack.rxLock);
      ASSERT_TRUE(stack.rxQueue.empty());
    }
    int id;
    stack.GetPDDMessage(id);
    stack.HandlePDDMsg(36001.0f, phonesim::rejectPddm());
    // One to four further messages. The codec stops at the REJECT, so they stay queued for the
    // next start to drop.
    for (int i = 0; i < 1 + session % 4; ++i) stack.HandlePDDMsg(36001.0f, invalid);
    ASSERT_TRUE(stack.WaitForCodec());
    // 50 here instead of 11 would mean that an invalid message was decoded in place of this
    // session's REJECT.
    EXPECT_EQ(errorOf([&] { stack.CheckSessionStatus(); }), 11);
  }
  const std::string log = debugLog();
  // The 4 comes from sessions whose number leaves 3 modulo 4, which queue 1 + 3 invalid messages;
  // the request was fetched, hence 0 to send.
  EXPECT_NE(log.find("\n Dropped what the previous session left: 4 received PDDMs, 0 PDDMs to send"),
            std::string::npos);
}

TEST(PdstackClock, DayTurnsOverAfterTheStart) {
  agps::setTimeOfDay(fakeTimeOfDay);
  setClock(10);  // 00:00:10
  PdStack stack;
  stack.startTime = 86390;  // 23:59:50
  // The clock shows less than the start time, so a day is added: 10 + 86400.
  EXPECT_DOUBLE_EQ(stack.BSTime(), 86410.0);
  agps::setTimeOfDay(nullptr);
}

TEST(PdstackDataBursts, HeadersAndExtraction) {
  // Blanks in the address are dropped, which leaves the seven digits 0100011 in the header.
  EXPECT_EQ(DataBurstHeader("  010 0011", 1),
            "00001001"
            "000"
            "000"
            "1"
            "0"
            "0100011"
            "00000001"
            "000101"
            "00000001");
  PdStack stack;
  const std::string pddm(40, '1');
  // The octet count 5 goes between the header and the 40 message bits.
  const std::string burst = DataBurstHeader("", 1) + "00000101" + pddm;
  auto [bits, type] = ExtractTrafficDataBurst(stack, burst);
  EXPECT_EQ(type, DB_PDDM);
  EXPECT_EQ(bits, pddm);
  std::string order = "00000001" + std::string(9, '0') + "010101" + "00";
  EXPECT_EQ(ExtractTrafficDataBurst(stack, order).second, REL_ORD);
  // The order code follows 8 + 9 bits, at offset 17. With another code the message is still
  // accepted but is no release.
  order.replace(17, 6, "000001");
  EXPECT_EQ(ExtractTrafficDataBurst(stack, order).second, OTHER);
  std::string wrongBurst = burst;
  // Changes the six-bit burst type, which lies after 8 + 3 + 3 + 1 + 2 + 8 = 25 bits; a type other
  // than 000101 is an error and not just OTHER.
  wrongBurst.replace(25, 6, "000110");
  try {
    ExtractTrafficDataBurst(stack, wrongBurst);
    FAIL();
  } catch (const IS801_Exception& e) {
    EXPECT_EQ(e.code(), 24);
  }
  // Access channel at P_REV 6: Origination with service option 5 or 3.
  std::string origination = "00000100" + std::string(23, '0') + "1" + intToBits(5, 16);
  EXPECT_EQ(ExtractAccessDataBurst6(stack, origination).second, ORIG_RS2);
  // The service option starts after 8 + 23 + 1 = 32 bits and is 16 bits wide.
  origination.replace(32, 16, intToBits(3, 16));
  EXPECT_EQ(ExtractAccessDataBurst6(stack, origination).second, ORIG_RS1);
}

TEST(PdstackDataBursts, FirstMessageSetsTheReferenceTimeAndOnlyBurstsAreQueued) {
  agps::setTimeOfDay(fakeTimeOfDay);
  agps::setSleeper(noSleep);
  setClock(500);
  PdStack stack;
  const std::string release = "00000001" + std::string(9, '0') + "010101" + "00";
  // The release order is recognised and sets the reference time to the clock's 500 s, yet it is
  // not put in the queue.
  EXPECT_EQ(stack.HandleDB_Msg(release), REL_ORD);
  EXPECT_DOUBLE_EQ(stack.decoder.referenceTime, 500.0);
  EXPECT_TRUE(stack.rxQueue.empty());
  EXPECT_EQ(stack.HandleDB_Msg(DataBurstHeader("", 0) + "00000011" + std::string(24, '0')), DB_PDDM);
  // No session was started, so no codec takes the message away before it is counted.
  EXPECT_EQ(stack.rxQueue.size(), 1u);
  agps::setTimeOfDay(nullptr);
  agps::setSleeper(nullptr);
}

}  // namespace session_tests
