// GSM call set-up and release, the BER loop, SMS, phone information and the world handover: the
// command lines the simulated test set receives, the operator prompts through the events, the data
// lines and the failure bookkeeping; the waits run on the fake clock.
#include <gtest/gtest.h>

#include <functional>

#include "gsm_host.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

const char* const kCondition = ":STATus:OPERation:SIGNalling:GSM:CONDition?";

struct GsmCallTest : GsmSimTest {
  GsmCallTest() {
    m.resultPrefix = "-60.0,5,62,";
    m.Sv_network_type = "GSM 900/1800";
    m.selectTechnology("GSM");
    gsmOps = static_cast<GSMTechnology*>(m.getModuleReference());
  }
  GSMTechnology* gsmOps = nullptr;
  // How many times a line was received.
};

TEST_F(GsmCallTest, CallByBsShowsItsPromptsRingsOnceAndConnects) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini",
                          {"[InformationBoxes]", "Phone is ringing=It*rings", "Wait Alerting w C733=Close*the lid"});
  int status = 0;
  m.svEstablishCallByBS(status, 120, results);
  EXPECT_EQ(sent(), (Lines{":CALL:GSM:BSOriginate", kCondition, kCondition, ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(status, 4);
  ASSERT_EQ(host->withoutProgress().size(), 7u);
  const Lines events = host->withoutProgress();
  EXPECT_EQ(events[0].rfind("QUERY733|LOCK:STATus?|locked|Close\nthe lid\n|\nPlease", 0), 0u) << events[0];
  EXPECT_EQ(Lines(events.begin() + 1, events.begin() + 5),
            (Lines{"CLEAN", "PRINTINFO|\nIt\nrings\n", "SEND733|LOCK:RELease", "CLEAN"}));
  EXPECT_EQ(events[6], "CLEAN");
  EXPECT_EQ(events[5].rfind("QUERY733|LOCK:STATus?|locked|Please, \n", 0), 0u) << events[5];
  EXPECT_EQ(events[5].back(), '|');  // no text for a station without a shield box
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|Establish call by BS", "PROGRESS|1|Establish call by BS", "PROGRESS|-1|"}));
  EXPECT_EQ(results, Lines{"BS_CALL,-60.0,5,62,2.00,PASS"});
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(m.registrationCount, 1);

  // A second call on the same cell shows the short alerting box.
  host->events.clear();
  m.svEstablishCallByBS(status, 120, results);
  EXPECT_EQ(host->events.front().rfind("PRINTINFO|\nAs soon as the phone is alerting", 0), 0u) << host->events.front();
  EXPECT_EQ(m.registrationCount, 1);
}

TEST_F(GsmCallTest, CallByBsTimeOutFailsAndResets) {
  struct Case {
    int timeOut;
    size_t polls;
    int status;
  };
  for (Case c : {Case{-1, 0, -1}, Case{0, 1, 0}, Case{3, 4, 0}}) {
    set.setAnswer("CALL:GSM:BSOriginate", "@set:STAT:OPER:SIGN:GSM:COND=0");
    set.clearCommands();
    host->events.clear();
    results.clear();
    m.stopFlag = false;
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    int status = 99;
    m.svEstablishCallByBS(status, c.timeOut, results);
    EXPECT_EQ(count(kCondition), c.polls) << c.timeOut;
    EXPECT_EQ(status, c.status) << c.timeOut;
    EXPECT_EQ(sent().back(), "*RST;*OPC?");
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Call by BS failed!,,,,,FAIL"});
    EXPECT_EQ(host->only("PROGRESS").size(), c.polls + 2) << c.timeOut;
    EXPECT_EQ(m.failureCodes, "2-0,");
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.callActive, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].substr(results[0].size() - 5), ",FAIL");
  }
}

TEST(GsmCallFake, ConditionOneResendsTheOriginationAndTheCounterWraps) {
  drivertest::ModuleRig rig(true);
  MT610& m = rig.m;
  drivertest::GsmHost host(m);
  Lines polls(150, "0");
  polls[0] = "1";
  polls[1] = "1";
  polls[2] = "288";
  polls[3] = "288";
  polls.push_back("4");
  rig.fake.queue(":STATus:OPERation:SIGNalling:GSM:CONDition?", polls);
  int status = 0;
  Lines results;
  m.svEstablishCallByBS(status, 200, results);
  size_t originations = 0;
  for (const auto& e : rig.fake.exchanges()) originations += e == "CMD :CALL:GSM:BSOriginate";
  EXPECT_EQ(originations, 3u);
  EXPECT_EQ(host.only("SEND733").size(), 1u);
  EXPECT_EQ(host.only("PRINTINFO").size(), 1u);  // the ringing box, once
  // Counter 0..100, then 0 again.
  const Lines progress = host.only("PROGRESS");
  EXPECT_EQ(progress[100], "PROGRESS|100|Establish call by BS");
  EXPECT_EQ(progress[101], "PROGRESS|0|Establish call by BS");
  EXPECT_EQ(status, 4);
}

TEST_F(GsmCallTest, CallByBsOperationTimeOutArgument) {
  set.setAnswer("CALL:GSM:BSOriginate", "@set:STAT:OPER:SIGN:GSM:COND=0");
  gsmOps->GSM_callByBs({"30.9"}, results);
  EXPECT_EQ(count(kCondition), 31u);
  set.clearCommands();
  m.stopFlag = false;
  gsmOps->GSM_callByBs({}, results);
  EXPECT_EQ(count(kCondition), 121u);
}

TEST_F(GsmCallTest, CallByMsUpdatesTheLocationAndWaitsForTheDial) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "Dial number=Dial:"});
  set.setState("STAT:OPER:SIGN:GSM:COND", "1|1|4");
  Lines args;
  gsmOps->GSM_callByMs(args, results);
  EXPECT_EQ(m.expected_no, "1234567890");
  EXPECT_EQ(sent(), (Lines{"CONFigure:GSM:BS:ATTach ON", "CALL:GSM:MSINFo:ATT?", "CALL:GSM:MSINFo:ATT?", kCondition,
                           kCondition, kCondition, ":SYSTem:ERRor:COUNt?"}));
  const Lines boxes = host->only("QUERY733");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Wait for the network \nGSM 900/1800\n"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1].substr(boxes[1].rfind('|')), "|Dial:\n1234567890");
  EXPECT_EQ(host->only("SEND733"), Lines{"SEND733|LOCK:RELease"});
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.callActive, 1);
  EXPECT_EQ(m.registrationCount, 1);

  // Registered: straight to the dial box, no attach.
  set.clearCommands();
  Lines again{"0171", "30"};
  gsmOps->GSM_callByMs(again, results);
  EXPECT_EQ(sent().front(), kCondition);
  EXPECT_EQ(m.expected_no, "0171");
}

TEST_F(GsmCallTest, LocationUpdateFailsOnlyWhenEveryPollAnsweredZero) {
  struct Case {
    const char* attach;
    bool fails;
  };
  for (Case c : {Case{"0|0|0", true}, Case{"0|0|1", false}}) {
    set.setAnswer("CONFigure:GSM:BS:ATTach ON", std::string("@set:CALL:GSM:MSINFo:ATTach=") + c.attach);
    set.clearCommands();
    results.clear();
    host->events.clear();
    m.registrationCount = 0;
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.svEstablishCallByMS(3, results);
    EXPECT_EQ(count("CALL:GSM:MSINFo:ATT?"), 3u) << c.attach;
    if (c.fails) {
      EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Call by MS failed!,,,,,FAIL"});
      EXPECT_EQ(results, Lines{"LOCATION_UPDATE,-60.0,5,62,3.00,FAIL"});
      EXPECT_EQ(m.failureCodes, "2-0,");
      EXPECT_EQ(m.Sv_Pfc, 1);
      EXPECT_EQ(sent().back(), "*RST;*OPC?");
      EXPECT_EQ(m.registrationCount, 0);
    } else {
      EXPECT_EQ(m.registrationCount, 1);
      EXPECT_EQ(m.Sv_Pfc, 0);
    }
  }
}

TEST_F(GsmCallTest, ReleaseByMsWaitsForIdleAndGivesUpAfterTwoMinutes) {
  fixtures::writeInitFile(dir.path(), "SpecialUserEntries.ini", {"[InformationBoxes]", "Disconnect call=Hang up"});
  set.setState("STAT:OPER:SIGN:GSM:COND", "4|4|1");
  m.callActive = 1;
  gsmOps->GSM_termByMs(results);
  EXPECT_EQ(sent(), (Lines{kCondition, kCondition, kCondition, ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("QUERY733").at(0).substr(host->only("QUERY733").at(0).rfind('|')), "|Hang up\n");
  EXPECT_EQ(results, Lines{"MS_RELEASE,-60.0,5,62,1.60,PASS"});
  EXPECT_EQ(m.callActive, 0);

  // A phone that never hangs up: one progress event per poll, the FAIL line after 120 s.
  set.setState("STAT:OPER:SIGN:GSM:COND", "4");
  set.clearCommands();
  results.clear();
  host->events.clear();
  FakeTime::sleeps.clear();
  m.svTerminateCallByMs(results);
  EXPECT_EQ(FakeTime::sleeps.size(), 150u);
  EXPECT_EQ(host->only("PROGRESS").size(), 151u);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].substr(results[0].size() - 5), ",FAIL");
  EXPECT_FALSE(m.stopFlag);

  // Idle at once: no box, the phone counts as released.
  set.setState("STAT:OPER:SIGN:GSM:COND", "1");
  host->events.clear();
  m.svTerminateCallByMs(results);
  EXPECT_TRUE(host->only("QUERY733").empty());
  EXPECT_EQ(m.gsmCallReleased, 1);
  EXPECT_EQ(results.back().substr(results.back().size() - 5), ",PASS");
}

TEST(GsmCallFake, ReleaseByMsOnAClosedLinkEndsWithTheFailLine) {
  drivertest::ModuleRig rig(false);  // every query answers nothing
  drivertest::GsmHost host(rig.m);
  Lines results;
  rig.m.svTerminateCallByMs(results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].substr(results[0].size() - 5), ",FAIL");
  EXPECT_EQ(drivertest::FakeTime::sleeps.size(), 150u);
}

TEST_F(GsmCallTest, ReleaseByBs) {
  m.callActive = 1;
  m.svTerminateCallByBs(results);
  EXPECT_EQ(sent(), (Lines{kCondition, ":CALL:GSM:BSR", kCondition, kCondition, ":SYSTEM:ERROR?"}));
  EXPECT_EQ(results, Lines{"BS_RELEASE,-60.0,5,62,1.00,PASS"});
  EXPECT_EQ(host->only("PROGRESS"),
            (Lines{"PROGRESS|0|Terminating Call", "PROGRESS|5|Terminating Call", "PROGRESS|-1|"}));
  EXPECT_EQ(m.callActive, 1);  // the operation clears it
  gsmOps->GSM_termByBs(results);
  EXPECT_EQ(m.callActive, 0);

  // An idle phone: the warning, a FAIL line, no release command.
  set.clearCommands();
  results.clear();
  m.svTerminateCallByBs(results);
  EXPECT_EQ(sent(), Lines{kCondition});
  EXPECT_EQ(results, Lines{"BS_RELEASE,-60.0,5,62,1.00,FAIL"});
  EXPECT_EQ(m.gsmCallReleased, 1);

  // A phone that stays on the call is polled 21 times.
  set.setAnswer("CALL:GSM:BSRelease", "@set:STAT:OPER:SIGN:GSM:COND=4");
  set.setState("STAT:OPER:SIGN:GSM:COND", "4");
  set.clearCommands();
  results.clear();
  m.svTerminateCallByBs(results);
  EXPECT_EQ(count(kCondition), 22u);
  EXPECT_EQ(results.back().substr(results.back().size() - 5), ",FAIL");
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(GsmCallTest, EveryWaitEndsAtItsNextPollOnceStopped) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  m.registrationCount = 0;
  const Case cases[] = {
      {"call by BS",
       [&] {
         int s;
         set.setAnswer("CALL:GSM:BSOriginate", "@set:STAT:OPER:SIGN:GSM:COND=0");
         m.svEstablishCallByBS(s, 120, results);
       }},
      {"location update",
       [&] {
         m.registrationCount = 0;
         set.setAnswer("CONFigure:GSM:BS:ATTach ON", "@set:CALL:GSM:MSINFo:ATTach=0");
         m.svEstablishCallByMS(120, results);
       }},
      {"dial",
       [&] {
         m.registrationCount = 1;
         set.setState("STAT:OPER:SIGN:GSM:COND", "0");
         m.svEstablishCallByMS(120, results);
       }},
      {"release by MS",
       [&] {
         set.setState("STAT:OPER:SIGN:GSM:COND", "4");
         m.svTerminateCallByMs(results);
       }},
      {"release by BS",
       [&] {
         set.setAnswer("CALL:GSM:BSRelease", "@set:STAT:OPER:SIGN:GSM:COND=4");
         set.setState("STAT:OPER:SIGN:GSM:COND", "4");
         m.svTerminateCallByBs(results);
       }},
  };
  for (const Case& c : cases) {
    m.stopFlag = false;
    host->progressCount = 0;
    host->stopAtProgress = 2;
    FakeTime::sleeps.clear();
    results.clear();
    c.run();
    // Two polls; the location update then also asks the dial state once.
    EXPECT_EQ(FakeTime::sleeps.size(), std::string(c.name) == "location update" ? 3u : 2u) << c.name;
    EXPECT_TRUE(m.stopFlag) << c.name;
  }
  // A stopped release reports FAIL.
  EXPECT_EQ(results.back().substr(results.back().size() - 5), ",FAIL");
}

TEST_F(GsmCallTest, BerLoopCommandsByLoopType) {
  struct Case {
    int loopType;
    Lines loopCommand;
    const char* count;
    Lines start;
  };
  const Case cases[] = {
      {1, {":CONFIGURE:GSM:BER:LOOP RESidual"}, "270.6", {":MEAS:RFRX:RBER:ALL"}},
      {2, {":CONFIGURE:GSM:BER:LOOP NONResidual"}, "270.6", {":MEAS:RFRX:BER:ALL"}},
      {3, {":CONFIGURE:GSM:BER:LOOP FAST"}, "100", {":MEAS:RFRX:FBER"}},
      {5, {}, "270.6", {}},
  };
  for (const Case& c : cases) {
    set.clearCommands();
    m.svSwitchBerLoop(c.loopType, 100, 1.5, results);
    Lines expected{":STAT:OPER:SIGN:COND?"};
    expected.insert(expected.end(), c.loopCommand.begin(), c.loopCommand.end());
    expected.insert(expected.end(), {std::string(":CONFIGURE:GSM:BER:COUNT ") + c.count,
                                     ":CONFIGURE:GSM:BER:RTDelay 1.5", ":CALL:BERLOOP ON", ":SYSTem:ERRor:COUNt?"});
    expected.insert(expected.end(), c.start.begin(), c.start.end());
    expected.push_back(":SYSTem:ERRor:COUNt?");
    EXPECT_EQ(sent(), expected) << c.loopType;
  }
  set.clearCommands();
  m.svSwitchBerLoop(0, 1200, 0, results);
  EXPECT_EQ(sent(), (Lines{":STAT:OPER:SIGN:COND?", ":CALL:BERLOOP OFF", "*OPC?", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(set.stateOf("CALL:BERLOOP"), "OFF");
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(GsmCallTest, BerLoopFailures) {
  // The call dropped before the switch.
  set.setState("STAT:OPER:SIGN:GSM:COND", "1");
  m.svSwitchBerLoop(1, 100, 0, results);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|CALL_DROPPED,,,,,FAIL"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "  Call Dropped" + std::string(47, ' ') + "FAIL **");
  EXPECT_EQ(results[0].size(), 68u);
  EXPECT_EQ(m.failureCodes, "1-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(sent().back(), "*RST;*OPC?");

  // The loop does not close: "L2L3" in the queue after ON; the band tag follows the channel's band.
  struct Case {
    int band;
    const char* tag;
  };
  for (Case c : {Case{850, "0-2,"}, Case{1800, "0-4,"}, Case{450, ""}}) {
    set.setState("STAT:OPER:SIGN:GSM:COND", "4");
    set.pushError("-300,\"L2L3 loop not closed\"");
    set.clearCommands();
    results.clear();
    host->events.clear();
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    m.stopFlag = false;
    m.bandNumber = c.band;
    m.svSwitchBerLoop(1, 100, 0, results);
    EXPECT_EQ(count(":MEAS:RFRX:RBER:ALL"), 0u);
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Close BER Loop,,,,,FAIL"}) << c.band;
    EXPECT_EQ(results.at(0), "  Close BER Loop" + std::string(45, ' ') + "FAIL **");
    EXPECT_EQ(m.failureCodes, c.tag);
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(sent().back(), "*RST;*OPC?");
  }
}

TEST(GsmCallFake, BerLoopFailsWhenTheMeasurementDoesNotStart) {
  drivertest::ModuleRig rig(true);
  drivertest::GsmHost host(rig.m);
  rig.fake.answer(":STAT:OPER:SIGN:COND?", "4");
  rig.fake.queue(":SYSTem:ERRor:COUNt?", {"0", "1"});
  rig.fake.answer(":SYSTem:ERRor:NEXT?", "-200,\"RX Meas not possible\"");
  rig.fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  rig.m.bandNumber = 1900;
  Lines results;
  rig.m.svSwitchBerLoop(3, 50, 0, results);
  const Lines exchanges = rig.fake.exchanges();
  ASSERT_GE(exchanges.size(), 9u);
  EXPECT_EQ(exchanges[6], "CMD :MEAS:RFRX:FBER");
  EXPECT_EQ(exchanges[8], "ASK :SYSTem:ERRor:NEXT?");
  EXPECT_EQ(host.only("RESULT"), Lines{"RESULT|Close BER Loop,,,,,FAIL"});
  EXPECT_EQ(rig.m.failureCodes, "0-5,");
  EXPECT_EQ(rig.m.Sv_Pfc, 1);
  EXPECT_TRUE(rig.m.stopFlag);
}

TEST_F(GsmCallTest, SmsToTheRegisteredPhone) {
  m.registrationCount = 1;
  host->decisions = {1, 0};
  gsmOps->GSM_SendSMS({"Hello \"you\"", "Test", "1"}, results);
  EXPECT_EQ(sent(), (Lines{":CONFigure:GSM:SMS:MCLass 1", ":CALL:GSM:SMS:BSOR \"Test\",\"Hello \"\"you\"\"\"",
                           ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|SMS,,,,,PASS"});
  EXPECT_EQ(results, Lines{"GSM_SEND_SMS,-60.0,5,62,0.00,PASS"});
  EXPECT_EQ(m.Sv_Pfc, 0);

  // The operator saw no SMS: the FAIL line, its tag once, and one failure counted.
  m.svSendSMS("0", "a", "b", results);
  EXPECT_EQ(host->only("RESULT").back(), "RESULT|SMS,,,,,FAIL");
  EXPECT_EQ(results.back(), "GSM_SEND_SMS,-60.0,5,62,0.00,FAIL");
  EXPECT_EQ(m.failureCodes, "5-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.registrationCount, 1);
}

TEST_F(GsmCallTest, SmsLocationUpdateFailure) {
  set.setAnswer("CONFigure:GSM:BS:ATTach ON", "@set:CALL:GSM:MSINFo:ATTach=0");
  m.svSendSMS("1", "a", "b", results);
  EXPECT_EQ(count("CALL:GSM:MSINFo:ATT?"), 120u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Location update failed!,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "5-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(count(":CALL:GSM:SMS:BSOR \"a\",\"b\""), 0u);
  EXPECT_TRUE(results.empty());
}

TEST_F(GsmCallTest, SmsAfterTheTestOnlyOnAGsmSystem) {
  gsmOps->GSM_SendSmsAfterTest("2", "From", "Text", results);
  EXPECT_EQ(sent(), (Lines{":CONFigure:CSYStem?", ":CONF:GSM:BS:LEVEL -50", ":SYSTem:ERRor:COUNt?",
                           ":CONFigure:GSM:MSTAtion:PLEVel 5", ":CONFigure:GSM:SMS:MCLass 2",
                           ":CALL:GSM:SMS:BSOR \"From\",\"Text\"", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(host->only("CONTINUE"), Lines{"CONTINUE|Please wait a few moments, the SMS transmitting may take a "
                                          "while.\nPress 'Continue' when SMS was received.\n\n"});
  EXPECT_TRUE(host->only("DECISION").empty());
  set.setState("CONF:CSYS", "\"WCDMA\"");
  set.clearCommands();
  gsmOps->GSM_SendSmsAfterTest("2", "From", "Text", results);
  EXPECT_EQ(sent(), Lines{":CONFigure:CSYStem?"});
}

TEST_F(GsmCallTest, MobileInformationChecksTheNumberAndReportsTheImei) {
  m.expected_no = "1234567890";
  gsmOps->GSM_msInfo(results);
  EXPECT_EQ(sent(), (Lines{":CALL:MSINFO:IMSI?;IMEI?;MSCLass?;NUMBer?"}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Dialed No .,1234567890,,1234567890,,PASS"});
  EXPECT_EQ(results, Lines{"MS_INFO,-60.0,5,62,0.00,\"001010123456789\",\"354321987654320\",4,\"1234567890\""});
  // The check digit is computed from the first fourteen digits.
  EXPECT_EQ(m.Imei, "354321987654326");
  EXPECT_EQ(host->only("PHONEIMEI"), Lines{"PHONEIMEI|354321987654326"});

  struct Case {
    const char* answer;
    const char* expected;
    const char* line;  // "" when the check is skipped
  };
  const Case cases[] = {
      {"\"1\",\"35432198765432\",4,\"123A\"", "123*", "RESULT|Dialed No .,123*,,123*,,PASS"},
      {"\"1\",\"35432198765432\",4,\"  \"", "123", ""},
      {"\"1\",\"35432198765432\",4,\"999\"", "123", "RESULT|Dialed No .,123,,999,,FAIL"},
      // Fault shapes: nothing, or too few fields: the number cannot be confirmed.
      {"", "123", "RESULT|Dialed No .,123,,,,FAIL"},
      {"\"1\"", "123", "RESULT|Dialed No .,123,,,,FAIL"},
  };
  for (const Case& c : cases) {
    set.setAnswer("CALL:MSINFo:IMSI?", c.answer);
    set.setAnswer("CALL:MSINFo:IMEI?", "@none");
    set.setAnswer("CALL:MSINFo:MSCLass?", "@none");
    set.setAnswer("CALL:MSINFo:NUMBer?", "@none");
    host->events.clear();
    results.clear();
    m.Sv_Pfc = 0;
    m.expected_no = c.expected;
    m.svGetMsInfo(results);
    const Lines lines = host->only("RESULT");
    EXPECT_EQ(lines, std::string(c.line).empty() ? Lines{} : Lines{c.line}) << c.answer;
    EXPECT_EQ(results.size(), std::string(c.line).empty() ? 0u : 1u) << c.answer;
    EXPECT_EQ(m.Sv_Pfc, std::string(c.line).find("FAIL") != std::string::npos ? 1 : 0) << c.answer;
    EXPECT_EQ(host->only("PHONEIMEI").size(), 1u);
  }
  EXPECT_EQ(m.failureCodes, "3-0,");
  // Under another system the number is not checked.
  m.Sv_network_type = "GPRS";
  set.setAnswer("CALL:MSINFo:IMSI?", "\"1\",\"35432198765432\",4,\"999\"");
  host->events.clear();
  m.svGetMsInfo(results);
  EXPECT_TRUE(host->only("RESULT").empty());
}

TEST_F(GsmCallTest, MobileInformationOfAWcdmaOrHsdpaNetworkIsTheUes) {
  for (auto [system, query] : std::vector<std::pair<const char*, const char*>>{
           {"WCDMA", ":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?"}, {"HSDPA", ":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?"}}) {
    m.Sv_network_type = system;
    set.clearCommands();
    gsmOps->GSM_msInfo(results);
    EXPECT_EQ(sent().front(), query) << system;
    EXPECT_EQ(sent().size(), std::string(system) == "HSDPA" ? 3u : 2u) << system;
  }
}

TEST_F(GsmCallTest, AllMobileInformationByMask) {
  m.expected_no = "1234567890";
  m.bcchChannel = 20;
  m.svGetMSInfoAll(0, results);
  EXPECT_EQ(sent(), Lines{":CALL:MSINFO:ALL?"});
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|IMSI,,,001010123456789", "RESULT|IMEI,,,\"354321987654320\"",
                                         "RESULT|PowerClass,,,4", "RESULT|Ext.Freq.,,,Yes", "RESULT|Rev. Level,,,2",
                                         "RESULT|Enhanced FR,,,Yes", "RESULT|SMS,,,Yes", "RESULT|Encryption :  A5/,,,3",
                                         "RESULT|Dual Band,,,Yes", "RESULT|Dialed No. ,1234567890,,1234567890,,PASS"}));
  EXPECT_EQ(results, Lines{"MS_INFO_ALL,20,-60.0,5,62,0.00,1,0,\"1234567890\",001010123456789,\"354321987654320\","
                           "4,2,0,1,1,3,0,5,0,1,1023"});
  EXPECT_EQ(host->only("PHONEIMEI"), Lines{"PHONEIMEI|354321987654326"});

  struct Case {
    int mask;
    const char* dualBand;
    Lines items;
  };
  const Case cases[] = {
      {3, "5", {"RESULT|IMSI,,,001010123456789", "RESULT|IMEI,,,\"354321987654320\""}},
      {256, "4", {"RESULT|Dual Band,,,No"}},
      {256, "7", {"RESULT|Dual Band,,,No"}},  // 7 and above keep the last text
      {256, "6.9", {"RESULT|Dual Band,,,Yes"}},
      {512 + 64, "5", {"RESULT|SMS,,,Yes", "RESULT|Dialed No. ,1234567890,,1234567890,,PASS"}},
  };
  for (const Case& c : cases) {
    set.setAnswer(
        "CALL:MSINFo:ALL?",
        std::string("1,0,\"1234567890\",001010123456789,\"354321987654320\",4,2,0,1,1,3,0,") + c.dualBand + ",0,1");
    host->events.clear();
    m.svGetMSInfoAll(c.mask, results);
    EXPECT_EQ(host->only("RESULT"), c.items) << c.mask << " " << c.dualBand;
    EXPECT_EQ(host->only("PHONEIMEI").size(), 1u);
  }
  // Too few fields: the items show nothing, nothing is read past the answer.
  set.setAnswer("CALL:MSINFo:ALL?", "1,0");
  host->events.clear();
  m.svGetMSInfoAll(1 + 2 + 512, results);
  EXPECT_EQ(host->only("RESULT"), (Lines{"RESULT|IMSI,,,", "RESULT|IMEI,,,", "RESULT|Dialed No. ,1234567890,,,,FAIL"}));
}

TEST_F(GsmCallTest, TriplebandInstruction) {
  m.Sv_network_type = "GSM 850/900/1900";
  gsmOps->GSM_tripleband(results);
  EXPECT_EQ(host->only("CONTINUE"), Lines{"CONTINUE|Please,switch the mobile into the 850 and 1900 MHz band,\nwait "
                                          "for the network GSM 850/900/1900\nthen press 'CONTINUE'"});
  EXPECT_EQ(results, Lines{"TRIPLEBAND,-60.0,5,62,0.00,1"});
  EXPECT_EQ(m.Gsm_triple, 1);
  EXPECT_TRUE(sent().empty());
}

struct WorldHandoverTest : GsmCallTest {
  WorldHandoverTest() {
    m.EGsm900LowChannel = 1, m.EGsm900MidChannel = 62, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
    m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 200;
    m.Gsm1800LowChannel = 512, m.Gsm1800MidChannel = 698, m.Gsm1800HighChannel = 885, m.Gsm1800BcchChannel = 700;
    m.Gsm1900LowChannel = 513, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 810, m.Gsm1900BcchChannel = 600;
    m.autoCouplingEnabled = 0;  // the coupling step sends nothing here
    m.tchChannel() = 62;
    m.msPowerLevel() = 5;
    m.bsLevel() = -60;
    m.bandNumber = 900;
    m.registrationCount = 1;
    m.imsiText = "001012345678901";
    set.setState("CALL:BERLOOP", "ON");
    set.setState("CONF:GSM:BER:LOOP", "FAST");
    set.setState("CONF:GSM:BER:COUNT", "100");
    set.setState("CONF:GSM:BER:RTD", "2");
  }
};

TEST_F(WorldHandoverTest, FromNineHundredWithoutInCallChangeRestoresTheBerLoop) {
  m.phoneWhoGsm = 0;
  gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP", "CALL_BY_BS"}, results);
  const Lines berRead{":CALL:BERLOOP?", ":CONFIGURE:GSM:BER:LOOP?", ":CONFIGURE:GSM:BER:COUNT?",
                      ":CONFIGURE:GSM:BER:RTDelay?"};
  Lines expected = berRead;
  expected.insert(expected.end(), {kCondition,
                                   ":CALL:GSM:BSR",
                                   kCondition,
                                   kCondition,
                                   ":SYSTEM:ERROR?",  // release
                                   ":CONFIGURE:GSM:TYPE GSM9001900",
                                   ":SYSTem:ERRor:COUNt?",  // other band pair
                                   ":CONFigure:GSM:BS:BCH:ARFCn 600",
                                   ":CONF:GSM:BS:LAI:MCC 001",
                                   ":CONF:GSM:BS:LAI:MNC 01",
                                   ":CALL:MSINFO:IMSI \"001012345678901\"",  // BCCH_UP
                                   ":CONF:GSM:BS:LEVEL -70",
                                   ":CONF:GSM:ASSALL 661,4",
                                   ":SYSTem:ERRor:COUNt?",  // channel
                                   ":CALL:GSM:BSOriginate",
                                   kCondition,
                                   kCondition,
                                   ":SYSTem:ERRor:COUNt?",  // new call
                                   ":STAT:OPER:SIGN:COND?",
                                   ":CONFIGURE:GSM:BER:LOOP FAST",
                                   ":CONFIGURE:GSM:BER:COUNT 100",
                                   ":CONFIGURE:GSM:BER:RTDelay 2",
                                   ":CALL:BERLOOP ON",
                                   ":SYSTem:ERRor:COUNt?",
                                   ":MEAS:RFRX:FBER",
                                   ":SYSTem:ERRor:COUNt?"});
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(m.Sv_network_type, "GSM 850/900/1900");
  EXPECT_EQ(m.bandNumber, 1900);
  EXPECT_EQ(m.bandName, "GSM8501900");
  EXPECT_EQ(m.bcchChannel, 600);
  EXPECT_EQ(results.at(1), "NETWORK,GSM 850/1900");
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.callActive, 1);
}

TEST_F(WorldHandoverTest, InCallChangeAndItsRefusals) {
  m.phoneWhoGsm = 1;
  set.setState("CALL:BERLOOP", "OFF");
  gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP"}, results);
  EXPECT_EQ(sent(),
            (Lines{":CALL:BERLOOP?", ":CONF:GSM:BS:LEVEL -70", ":CONF:GSM:ASSALL 698,4", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(m.bandName, "E-GSM9001800");
  EXPECT_EQ(results.front(), "NETWORK,GSM 900/1800");

  // On a DCS/PCS channel the handover stops the run.
  for (double channel : {512.0, 855.0}) {
    set.clearCommands();
    m.stopFlag = false;
    m.tchChannel() = channel;
    gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP"}, results);
    EXPECT_TRUE(m.stopFlag) << channel;
    EXPECT_EQ(sent(), Lines{":CALL:BERLOOP?"});
  }
  EXPECT_EQ(host->only("PRINTINFO").back(), "PRINTINFO|Wrong band for worldhandover preparation");

  // Too few arguments: refused before the first command.
  set.clearCommands();
  m.stopFlag = false;
  m.phoneWhoGsm = 0;
  EXPECT_EQ(drivertest::codeOf([&] { gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP"}, results); }), 10101);
  EXPECT_EQ(drivertest::codeOf([&] {
              gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP", "CALL_BY_MS"}, results);
            }),
            10101);
  EXPECT_TRUE(sent().empty());

  // Without the GSM call mode both operations report the missing option only.
  m.sv_option_gsm = 0;
  gsmOps->GSM_Worldhandover({"-70", "4", "MID_UP", "CALL_BY_BS"}, results);
  gsmOps->GSM_WorldhandoverPrepare("1900", results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->only("RESULT|Missing Option").size(), 2u);
}

TEST_F(WorldHandoverTest, PreparationSwitchesTheTypeAroundTheBerLoop) {
  m.phoneWhoGsm = 1;
  gsmOps->GSM_WorldhandoverPrepare("1900", results);
  EXPECT_EQ(sent(), (Lines{":CALL:BERLOOP?", ":CONFIGURE:GSM:BER:LOOP?", ":CONFIGURE:GSM:BER:COUNT?",
                           ":CONFIGURE:GSM:BER:RTDelay?", ":STAT:OPER:SIGN:COND?", ":CALL:BERLOOP OFF", "*OPC?",
                           ":SYSTem:ERRor:COUNt?", ":CONFIGURE:GSM:TYPE GSM9001900", ":SYSTem:ERRor:COUNt?",
                           ":STAT:OPER:SIGN:COND?", ":CONFIGURE:GSM:BER:LOOP FAST", ":CONFIGURE:GSM:BER:COUNT 100",
                           ":CONFIGURE:GSM:BER:RTDelay 2", ":CALL:BERLOOP ON", ":SYSTem:ERRor:COUNt?",
                           ":MEAS:RFRX:FBER", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(m.Sv_network_type, "GSM 850/900/1900");
  EXPECT_EQ(m.bandNumber, 1900);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(host->only("RESULT").empty());

  // A wrong band stops the run and leaves the loop open; a phone without the in-call change is left
  // alone; channel 856 is no DCS/PCS channel.
  set.clearCommands();
  gsmOps->GSM_WorldhandoverPrepare("900", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(count(":CALL:BERLOOP ON"), 0u);
  m.stopFlag = false;
  m.phoneWhoGsm = 0;
  set.clearCommands();
  gsmOps->GSM_WorldhandoverPrepare("1900", results);
  EXPECT_TRUE(sent().empty());
  m.phoneWhoGsm = 1;
  m.tchChannel() = 856;
  set.setState("CALL:BERLOOP", "OFF");
  gsmOps->GSM_WorldhandoverPrepare("1800", results);
  EXPECT_EQ(sent(), (Lines{":CALL:BERLOOP?", ":CONFIGURE:GSM:TYPE GSM9001800", ":SYSTem:ERRor:COUNt?"}));
}

TEST_F(GsmCallTest, AudioStepRunsOnlyAfterLoopback) {
  for (const Lines& args : {Lines{"LOOPBACK", "2"}, Lines{"AUDIO", "1", "x"}, Lines{}}) {
    gsmOps->GSM_audio(args, results, {}, nullptr);
    EXPECT_TRUE(sent().empty());
  }
}

}  // namespace
