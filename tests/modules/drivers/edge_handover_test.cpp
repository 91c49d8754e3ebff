// The EDGE world handover against the simulated test set: the order of its commands on both paths
// (a phone that follows a GSM call, and one that is detached and attached again), the restart it
// chooses, the coupling of the new band and its failures; the waits run on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "gsm_host.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::GsmSimTest;

const char* const kGsmCondition = ":STATus:OPERation:SIGNalling:GSM:CONDition?";
const char* const kMultislotQuery = ":CONFigure:EGPRS:MSTAtion:MSLot?";

// The first entry of `expected` not found in `lines` in this order, or "" when all are.
std::string missingInOrder(const Lines& lines, const Lines& expected) {
  auto at = lines.begin();
  for (const auto& e : expected) {
    at = std::find(at, lines.end(), e);
    if (at == lines.end()) return e;
    ++at;
  }
  return {};
}

// An EGPRS test running with multislot configuration 3 on GSM 900/1800; slots 2 and 4 at level 7.
struct EdgeHandoverTest : GsmSimTest {
  EDGETechnology* edge = nullptr;
  const Lines args{"-70", "5", "7", "MID", "TX"};

  EdgeHandoverTest() {
    m.sv_option_edge = 1;
    m.Sv_network_type = "EGPRS";
    m.bandNumber = 900;
    m.resultPrefix = "-85.0,5,7,62,";
    m.tchChannel() = 7;
    m.EGsm900LowChannel = 1, m.EGsm900MidChannel = 62, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
    m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 200;
    m.Gsm1800LowChannel = 512, m.Gsm1800MidChannel = 698, m.Gsm1800HighChannel = 885, m.Gsm1800BcchChannel = 700;
    m.Gsm1900LowChannel = 513, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 810, m.Gsm1900BcchChannel = 600;
    m.selectTechnology("EDGE");
    edge = static_cast<EDGETechnology*>(m.getModuleReference());
    set.setState("CONF:EGPR:TYPE", "GSM9001800");
    set.setState("CONF:EGPR:MSTA:MSL", "3");
    set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
    // After the network's call the phone updates its location on the new pair: 3, then 1.
    set.setAnswer("CALL:GSM:BSRelease", "@set:STAT:OPER:SIGN:GSM:COND=1 @set:STAT:OPER:SIGN:EGPR:COND=3|1");
    // Detached at the first poll, attached again at the first poll of the attach.
    set.setAnswer("CALL:EGPRs:MODE DETACH", "@set:STAT:OPER:SIGN:EGPR:COND=0|1");
  }
  size_t countContaining(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : sent()) n += l.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(EdgeHandoverTest, PhoneFollowingACallGoesFrom900To1900ThroughACallOnTheNewPair) {
  m.phoneWhoGsm = 1;
  edge->EDGE_Worldhandover(args, results);
  EXPECT_EQ(missingInOrder(sent(), {kMultislotQuery, ":CALL:EGPRs:MODE STOP", kErrorCount, "CONFigure:EGPRs:TYPE?",
                                    "CONFigure:EGPRs:TYPE GSM9001900", kErrorCount,
                                    // the new pair's first band: its BCCH, its LOW channel at levels 5
                                    ":CONFigure:EGPRs:BS:BCH:ARFCn 200", ":CONFigure:EGPRs:BS:TCH:ARFCn 128",
                                    kErrorCount, ":CALL:GSM:BSOriginate", kGsmCondition, kErrorCount,
                                    ":CALL:GSM:BSRelease", kEgprsCondition, kEgprsCondition,
                                    // the test mode again with the configuration that ran
                                    ":CONFigure:EGPRS:MSTAtion:MSLot 3", ":CALL:EGPRS:MODE TX", kErrorCount,
                                    // then the step's channel set-up
                                    ":CONFigure:EGPRs:BS:LEVEL -70", ":CONFigure:EGPRs:BS:TCH:ARFCn 190"}),
            "");
  EXPECT_EQ(count(":CALL:GSM:BSOriginate"), 1u);
  EXPECT_EQ(count("CALL:EGPRS:MODE DETACH"), 0u);
  EXPECT_EQ(count(":CALL:GSM:BSRelease"), 1u);
  EXPECT_FALSE(m.stopFlag);
  // The coupling of the new pair's upper band, although the channels set up since (BCCH 200,
  // traffic channels 128 and 190) recorded 850 as the band in use.
  EXPECT_EQ(m.autoCouplingNetwork, "GSM1900");
  EXPECT_EQ(m.bandNumber, 850);
  EXPECT_EQ(m.bandName, "GSM8501900");
  EXPECT_EQ(m.Sv_network_type, "EGPRS");
  EXPECT_NE(std::find(results.begin(), results.end(), "NETWORK,EDGE 850/1900"), results.end());
  EXPECT_NE(std::find(host->events.begin(), host->events.end(), "RESULT|EDGE 850/1900"), host->events.end());
  EXPECT_TRUE(host->only("RESULT|Location").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(EdgeHandoverTest, OtherPhoneIsDetachedAndAttachedOnTheOtherPair) {
  set.setState("CONF:EGPR:TYPE", "GSM9001900");
  m.bandNumber = 1900;
  edge->EDGE_Worldhandover(args, results);
  EXPECT_EQ(missingInOrder(sent(),
                           {kMultislotQuery, ":CALL:EGPRs:MODE STOP", kErrorCount, "CALL:EGPRS:MODE DETACH",
                            "CONFigure:EGPRs:TYPE?", "CONFigure:EGPRs:TYPE GSM9001800", kErrorCount,
                            ":CONFigure:EGPRs:BS:BCH:ARFCn 20",
                            // the step's channel set-up comes before the attach
                            ":CONFigure:EGPRs:BS:LEVEL -70", ":CONFigure:EGPRs:BS:TCH:ARFCn 62", kErrorCount,
                            kEgprsCondition, kErrorCount, ":CONFigure:EGPRS:MSTAtion:MSLot 3", ":CALL:EGPRS:MODE TX"}),
            "");
  EXPECT_EQ(count(":CALL:GSM:BSOriginate"), 0u);
  EXPECT_EQ(count(":CONFigure:EGPRs:BS:LEVEL -70"), 1u);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.autoCouplingNetwork, "GSM1800");
  EXPECT_EQ(m.bandNumber, 900);  // the band of the channels set up on the new pair
  EXPECT_EQ(m.bandName, "E-GSM9001800");
  EXPECT_NE(std::find(results.begin(), results.end(), "NETWORK,EDGE 900/1800"), results.end());
  EXPECT_EQ(host->only("QUERY733").size(), 1u);  // the attach box
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(EdgeHandoverTest, RestartModeChoosesBlerUsfOnlyForExactlyBler) {
  set.setAnswer(":CONFigure:EGPRS:MSTAtion:PSLots?", "5");
  set.setAnswer("CALL:EGPRs:MODE USF*", "@set:STAT:OPER:SIGN:EGPR:COND=5");
  struct Case {
    Lines restart;
    const char* blerCount;  // nullptr: the EGPRS test mode restarts
  };
  for (const Case& c :
       {Case{{"BLER"}, ":CONFigure:EGPRS:BLER:COUNT 100"}, Case{{"BLER", "20"}, ":CONFigure:EGPRS:BLER:COUNT 20"},
        Case{{"bler"}, nullptr}, Case{{""}, nullptr}}) {
    set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
    set.clearCommands();
    m.stopFlag = false;
    Lines stepArgs{"-70", "5", "7", "MID"};
    stepArgs.insert(stepArgs.end(), c.restart.begin(), c.restart.end());
    edge->EDGE_Worldhandover(stepArgs, results);
    const std::string label = c.restart[0] + (c.restart.size() > 1 ? " " + c.restart[1] : "");
    EXPECT_FALSE(m.stopFlag) << label;
    if (c.blerCount != nullptr) {
      EXPECT_EQ(count(c.blerCount), 1u) << label;
      EXPECT_EQ(count(":CALL:EGPRS:MODE USF"), 1u) << label;
      EXPECT_EQ(count(":CALL:EGPRS:MODE TX"), 0u) << label;
    } else {
      EXPECT_EQ(countContaining("BLER:COUNT"), 0u) << label;
      EXPECT_EQ(count(":CALL:EGPRS:MODE TX"), 1u) << label;
    }
    EXPECT_EQ(count(":CONFigure:EGPRS:MSTAtion:MSLot 3"), 1u) << label;
  }
}

TEST_F(EdgeHandoverTest, ArgumentsAndOptionAreCheckedBeforeAnyCommand) {
  m.phoneWhoGsm = 1;
  std::string text;
  EXPECT_EQ(drivertest::codeOf([&] { edge->EDGE_Worldhandover({"-70", "5", "7", "MID"}, results); }, &text), 10101);
  EXPECT_EQ(text, "EDGE_Worldhandover needs 5 arguments");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(m.bandNumber, 900);

  m.sv_option_edge = 0;
  edge->EDGE_Worldhandover({"-70"}, results);
  edge->EDGE_Worldhandover(args, results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->only("MISSINGOPTION").size(), 2u);
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(EdgeHandoverTest, CallPathRefusesATrafficValueOfTheHighBands) {
  m.phoneWhoGsm = 1;
  struct Case {
    double value;
    bool refused;
  };
  for (Case c : {Case{511, false}, Case{512, true}, Case{600, true}, Case{855, true}, Case{975, false}}) {
    set.clearCommands();
    set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
    host->events.clear();
    m.stopFlag = false;
    m.tchChannel() = c.value;
    edge->EDGE_Worldhandover(args, results);
    if (c.refused) {
      EXPECT_TRUE(sent().empty()) << c.value;
      EXPECT_EQ(host->only("PRINTINFO"), Lines{"PRINTINFO|Wrong band for worldhandover preparation"}) << c.value;
      EXPECT_TRUE(m.stopFlag) << c.value;
    } else {
      ASSERT_FALSE(sent().empty()) << c.value;
      EXPECT_EQ(sent()[0], kMultislotQuery) << c.value;
      EXPECT_TRUE(host->only("PRINTINFO|Wrong band").empty()) << c.value;
    }
  }
}

TEST_F(EdgeHandoverTest, CallThatDoesNotComeUpFailsAfterAHundredPolls) {
  m.phoneWhoGsm = 1;
  struct Case {
    const char* held;
    size_t originations;
  };
  for (Case c : {Case{"0", 1}, Case{"1", 101}}) {
    set.setAnswer(kGsmCondition, c.held);
    set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
    set.clearCommands();
    results.clear();
    host->events.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    m.callActive = 1;
    edge->EDGE_Worldhandover(args, results);
    EXPECT_EQ(count(kGsmCondition), 100u) << c.held;
    EXPECT_EQ(count(":CALL:GSM:BSOriginate"), c.originations) << c.held;
    EXPECT_EQ(count(":CALL:GSM:BSRelease"), 0u) << c.held;
    EXPECT_EQ(host->only("RESULT|Call"), Lines{"RESULT|Call by BS failed!,,,,,FAIL"}) << c.held;
    EXPECT_EQ(m.failureCodes, "2-0,");
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.callActive, 0);
    EXPECT_TRUE(m.stopFlag);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().rfind("BS_CALL,", 0), 0u);
    EXPECT_EQ(results.back().substr(results.back().size() - 5), ",FAIL");
    EXPECT_EQ(m.autoCouplingNetwork, "");
  }
}

TEST_F(EdgeHandoverTest, LocationUpdateNotCompleteWithinItsPollsFailsTheRun) {
  m.phoneWhoGsm = 1;
  // Never 3 then 1; 3 and never 1; 1 only on the pass that exceeds the count.
  std::string lateOne;
  for (int i = 0; i < 101; ++i) lateOne += "0|";
  lateOne += "1";
  struct Case {
    std::string sequence;
    size_t polls;  // the first phase's 101 at most, then the second's
  };
  for (const Case& c : {Case{"0", 102}, Case{"3|0", 101}, Case{lateOne, 102}}) {
    const std::string& sequence = c.sequence;
    set.setAnswer("CALL:GSM:BSRelease", "@set:STAT:OPER:SIGN:GSM:COND=1 @set:STAT:OPER:SIGN:EGPR:COND=" + sequence);
    set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
    set.clearCommands();
    host->events.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    edge->EDGE_Worldhandover(args, results);
    EXPECT_EQ(count(kEgprsCondition), c.polls) << sequence.substr(0, 3);
    EXPECT_EQ(host->only("RESULT|Location"), Lines{"RESULT|Location update failed!,,,,,FAIL"});
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_EQ(m.failureCodes, "5-2,");  // the band of the LOW channel the call was set up on
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(count(":CONFigure:EGPRS:MSTAtion:MSLot 3"), 0u);  // no restart
    EXPECT_EQ(m.autoCouplingNetwork, "");
    m.bandNumber = 900;
    set.setState("CONF:EGPR:TYPE", "GSM9001800");
  }
}

TEST_F(EdgeHandoverTest, StopDuringTheCallAndTheLocationUpdateEndsThemWithoutAFailLine) {
  m.phoneWhoGsm = 1;
  // Progress events: the test-mode stop's one poll, then the call wait.
  set.setAnswer(kGsmCondition, "0");
  host->stopAtProgress = 4;
  edge->EDGE_Worldhandover(args, results);
  EXPECT_EQ(count(kGsmCondition), 3u);
  EXPECT_EQ(count(":CALL:GSM:BSRelease"), 0u);
  EXPECT_TRUE(host->only("RESULT|Call").empty());

  // The stop's poll and the call's first, then the location update.
  set.setAnswer(kGsmCondition, "288");
  set.setAnswer("CALL:GSM:BSRelease", "@set:STAT:OPER:SIGN:GSM:COND=1 @set:STAT:OPER:SIGN:EGPR:COND=0");
  set.setState("STAT:OPER:SIGN:EGPR:COND", "5");
  set.clearCommands();
  host->events.clear();
  host->progressCount = 0;
  host->stopAtProgress = 5;
  m.stopFlag = false;
  m.Sv_Pfc = 0;
  edge->EDGE_Worldhandover(args, results);
  EXPECT_EQ(count(":CALL:GSM:BSRelease"), 1u);
  EXPECT_EQ(count(kEgprsCondition), 2u);
  EXPECT_TRUE(host->only("RESULT|Location").empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_EQ(count(":CONFigure:EGPRS:MSTAtion:MSLot 3"), 0u);
}

}  // namespace
