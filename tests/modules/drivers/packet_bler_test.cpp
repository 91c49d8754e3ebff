// Block error rate with USF for GPRS and EGPRS: the start with its phone identification and wait,
// the measurement against its limits and the stop, as the simulated test set receives them; the
// waits run on the fake clock. The rate is the second field of the fetch answer (counted from 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "TechnologyRoutines.h"
#include "gsm_host.h"
#include "phone_host.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;


struct PacketBlerTest : GsmSimTest {
  PacketBlerTest() {
    m.resultPrefix = "-85.0,5,5,62,";
    m.bandNumber = 1800;
    m.Sv_network_type = "GPRS";
    m.Imei = "351234560000000";
    m.Li_bler_usf_L = 0;
    m.Li_bler_usf_H = 5;
    m.selectTechnology("GPRS");
    gprs = static_cast<GPRSTechnology*>(m.getModuleReference());
    m.selectTechnology("EDGE");
    edge = static_cast<EDGETechnology*>(m.getModuleReference());
  }
  GPRSTechnology* gprs = nullptr;
  EDGETechnology* edge = nullptr;

  void resetRun() {
    set.clearCommands();
    host->events.clear();
    host->progressCount = 0;
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
  }
  bool logged(const std::string& text) const {
    const auto infos = log.messages("T610", "INFO");
    return std::find(infos.begin(), infos.end(), text) != infos.end();
  }
  // A condition that reads `value` for `polls` polls and then `last`.
  static std::string conditions(size_t polls, const std::string& value, const std::string& last) {
    std::string text;
    for (size_t i = 0; i < polls; ++i) text += value + "|";
    return text + last;
  }
};

// ---- Start ----

TEST_F(PacketBlerTest, StartSendsTheModeOnConditionOneAndRunsOnFive) {
  struct Case {
    const char* network;
    const char* word;
  };
  for (const Case& c : {Case{"GPRS", "GPRS"}, Case{"EGPRS", "EGPRS"}, Case{"GSM 850/900/1900", "GPRS"}}) {
    resetRun();
    m.Sv_network_type = c.network;
    const std::string w = c.word;
    set.setState("STAT:OPER:SIGN:" + w + ":COND", "1");
    m.svStartBlerUsf(0, 0, results);
    EXPECT_EQ(sent(),
              (Lines{":CONFigure:" + w + ":MSTAtion:MSLot 0", ":CONFigure:" + w + ":MSTAtion:PSLots?",
                     ":CONFigure:" + w + ":BLER:COUNT 1", "STATus:OPERation:SIGNalling:" + w + ":CONDition?",
                     ":CALL:" + w + ":MODE USF", "STATus:OPERation:SIGNalling:" + w + ":CONDition?", kErrorCount}))
        << c.network;
    EXPECT_EQ(host->only("PROGRESS"),
              (Lines{"PROGRESS|0|Starting BLER-USF", "PROGRESS|1|Starting BLER-USF", "PROGRESS|-1|"}));
    EXPECT_TRUE(host->only("RESULT").empty()) << c.network;
    EXPECT_FALSE(m.stopFlag);
    EXPECT_EQ(FakeTime::sleeps.back(), 800);
  }
  EXPECT_TRUE(logged("*** BLER-USF running ! ***"));
  EXPECT_TRUE(m.keepLastShown);
  EXPECT_EQ(m.tacStartFile, "TAC6USER.DAT");
}

TEST_F(PacketBlerTest, StartConditionNeverMetFailsAfter101PollsAndTagsByNetwork) {
  struct Case {
    const char* network;
    int band;
    const char* word;
    const char* tag;
  };
  for (const Case& c : {Case{"GPRS", 1800, "GPRS", "4-4,"}, Case{"EGPRS", 850, "EGPRS", "5-2,"},
                        Case{"GSM 850/900/1900", 1900, "GPRS", ""}, Case{"EGPRS", 1700, "EGPRS", ""}}) {
    resetRun();
    m.Sv_network_type = c.network;
    m.bandNumber = c.band;
    set.setState(std::string("STAT:OPER:SIGN:") + c.word + ":COND", "0");
    m.svStartBlerUsf(100, 1, results);
    EXPECT_EQ(count(std::string("STATus:OPERation:SIGNalling:") + c.word + ":CONDition?"), 101u) << c.network;
    EXPECT_EQ(count(std::string(":CALL:") + c.word + ":MODE USF"), 0u) << c.network;
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|BLER-USF failed!,,,,,FAIL"}) << c.network;
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.failureCodes, c.tag) << c.network;
  }
  EXPECT_TRUE(logged("*** Starting BLER-USF failed ! ***"));

  // A tag already there is not added again.
  resetRun();
  m.Sv_network_type = "EGPRS";
  m.bandNumber = 1800;
  m.failureCodes = "5-4,";
  set.setState("STAT:OPER:SIGN:EGPRS:COND", "0");
  m.svStartBlerUsf(100, 1, results);
  EXPECT_EQ(m.failureCodes, "5-4,");
}

TEST_F(PacketBlerTest, LastStartPollRunsWithBitFourAndAStopFailsEvenOnFive) {
  struct Case {
    const char* last;
    bool running;
  };
  for (const Case& c : {Case{"7", true}, Case{"4", true}, Case{"3", false}, Case{"9", false}}) {
    resetRun();
    set.setState("STAT:OPER:SIGN:GPRS:COND", conditions(100, "0", c.last));
    m.svStartBlerUsf(10, 2, results);
    EXPECT_EQ(count("STATus:OPERation:SIGNalling:GPRS:CONDition?"), 101u) << c.last;
    EXPECT_EQ(host->only("RESULT").empty(), c.running) << c.last;
    EXPECT_EQ(m.stopFlag, !c.running) << c.last;
  }
  // The operator stops during the poll that reads 5.
  resetRun();
  set.setState("STAT:OPER:SIGN:GPRS:COND", "0|5");
  host->stopAtProgress = 2;
  m.svStartBlerUsf(10, 2, results);
  EXPECT_EQ(count("STATus:OPERation:SIGNalling:GPRS:CONDition?"), 2u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|BLER-USF failed!,,,,,FAIL"});
  // A stop already set ends the wait after its first poll.
  resetRun();
  set.setState("STAT:OPER:SIGN:GPRS:COND", "0");
  m.stopFlag = true;
  m.svStartBlerUsf(10, 2, results);
  EXPECT_EQ(count("STATus:OPERation:SIGNalling:GPRS:CONDition?"), 1u);
}

TEST_F(PacketBlerTest, PhoneRecordDecidesTheIutModeAndTheTacTable) {
  drivertest::HookedPhoneHost phones(m, dir.path().string());
  fixtures::writeCplDbFile(dir.path(), "MPUSER.DAT", {"[REMARKS]", "[ALPHA1]"});
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT",
                           {"-7,MPUSER.DAT", "-8,Compare 8 digits", "35123456,ALPHA1", "-9,STD"});
  phones.msParam["MPUSER.DAT|[ALPHA1]"] = "1;ALPHA1;3B;(C716)";
  struct Case {
    const char* specials;
    int presetIut;
    const char* mode;
  };
  for (const Case& c : {Case{"SPECIALS=WHO_GSM,IUT", 0, ":CALL:GPRS:MODE USF,IUT"},
                        Case{"SPECIALS=WHO_GSM", 1, ":CALL:GPRS:MODE USF"}}) {
    resetRun();
    phones.records["MPUSER.DAT|[ALPHA1]"] = {"[ALPHA1]", c.specials, "(C716)", "POSITION=3B"};
    m.phoneIut = c.presetIut;
    m.couplerType = "(C716)";
    set.setState("STAT:OPER:SIGN:GPRS:COND", "1");
    edge->EDGE_StartBlerUsf({}, results);
    EXPECT_EQ(count(c.mode), 1u) << c.specials;
    EXPECT_EQ(count(":CONFigure:GPRS:BLER:COUNT 100"), 1u);
    EXPECT_EQ(count(":CONFigure:GPRS:MSTAtion:MSLot 1"), 1u);
    EXPECT_EQ(m.PhoneType, "ALPHA1");
  }
  // The delivered database is chosen unless the coupler is the user's.
  for (auto [source, coupler, table] :
       {std::tuple{1, "(C716)", "TAC6N.DAT"}, std::tuple{3, "(cable)", "TAC6N.DAT"},
        std::tuple{3, "(USER)", "TAC6USER.DAT"}, std::tuple{2, "(C716)", "TAC6USER.DAT"}}) {
    m.couplingFactorSource = source;
    m.couplerType = coupler;
    m.svStartBlerUsf(1, 1, results);
    EXPECT_EQ(m.tacStartFile, table) << source << coupler;
  }
}

TEST_F(PacketBlerTest, StartOperationsReadTheirArguments) {
  gprs->GPRS_StartBlerUsf({"250x", "3"}, results);
  EXPECT_EQ(count(":CONFigure:GPRS:BLER:COUNT 250"), 1u);
  EXPECT_EQ(count(":CONFigure:GPRS:MSTAtion:MSLot 3"), 1u);

  resetRun();
  edge->EDGE_StartBlerUsf({"20"}, results);
  EXPECT_EQ(count(":CONFigure:GPRS:BLER:COUNT 20"), 1u);
  EXPECT_EQ(count(":CONFigure:GPRS:MSTAtion:MSLot 1"), 1u);

  resetRun();
  std::string text;
  EXPECT_EQ(drivertest::codeOf([&] { gprs->GPRS_StartBlerUsf({"100"}, results); }, &text), 10101);
  EXPECT_EQ(text, "GPRS_StartBlerUsf needs 2 arguments");
  EXPECT_TRUE(sent().empty());
}

// ---- Measurement ----

TEST_F(PacketBlerTest, MeasurementIsJudgedAgainstItsLimits) {
  struct Case {
    const char* network;
    const char* fetch;
    const char* line;
    const char* value;
    const char* tag;
  };
  for (const Case& c : {Case{"GPRS", "0,3.5", "RESULT|Block Error Rate USF,0.00,5.00,3.50,%,PASS", "3.50", ""},
                        Case{"GPRS", "0,7.256", "RESULT|Block Error Rate USF,0.00,5.00,7.26,%,FAIL", "7.26", "4-4,"},
                        Case{"EGPRS", "0,7", "RESULT|Block Error Rate USF,0.00,5.00,7.00,%,FAIL", "7.00", "5-4,"},
                        Case{"GSM 900/1800", "0,9", "RESULT|Block Error Rate USF,0.00,5.00,9.00,%,FAIL", "9.00", ""}}) {
    resetRun();
    m.Sv_network_type = c.network;
    const std::string w = std::string(c.network) == "EGPRS" ? "EGPRS" : "GPRS";
    set.setAnswer("FETCh:" + w + ":MULTislot:RFRX:BLER?", c.fetch);
    FakeTime::now = m.runStartTicks + 12340;
    gprs->GPRS_BlerUsf(results);
    const size_t fetches = std::string(c.line).find("PASS") != std::string::npos ? 1 : 2;
    Lines expected{":MEASURE:" + w + ":MULTislot:RFRX:BLER"};
    for (size_t i = 0; i < fetches; ++i) expected.push_back(":FETCH:" + w + ":MULTislot:RFRX:BLER?");
    expected.push_back(kErrorCount);
    EXPECT_EQ(sent(), expected) << c.network << c.fetch;
    EXPECT_EQ(host->only("RESULT"), Lines{c.line});
    EXPECT_EQ(results, Lines{std::string("BLER_USF,-85.0,5,5,62,12.34,") + c.value});
    EXPECT_EQ(m.failureCodes, c.tag) << c.network << c.fetch;
    EXPECT_EQ(m.Sv_Pfc, std::string(c.line).find("FAIL") != std::string::npos ? 1 : 0);
    EXPECT_FALSE(m.stopFlag);
  }
}

TEST_F(PacketBlerTest, SecondFetchOnlyAfterAFirstAboveTheUpperLimit) {
  set.setAnswer("FETCh:GPRS:MULTislot:RFRX:BLER?", "@read:TEST:BLER");
  set.setState("TEST:BLER", "0,7.5|0,3.5");
  edge->EDGE_BlerUsf(results);
  EXPECT_EQ(count(":FETCH:GPRS:MULTislot:RFRX:BLER?"), 2u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Block Error Rate USF,0.00,5.00,3.50,%,PASS"});
  EXPECT_EQ(m.failureCodes, "");

  // An answer without the rate: the item fails with an empty value and keeps its limits.
  resetRun();
  set.setState("TEST:BLER", "0");
  m.svMesureBlerUsf(results);
  EXPECT_EQ(count(":FETCH:GPRS:MULTislot:RFRX:BLER?"), 1u);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Block Error Rate USF,0.00,5.00,,%,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "4-4,");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].substr(results[0].rfind(',')), ",-9999.99");

  // A first rate above the limits and a second answer without one: the first rate is judged.
  resetRun();
  set.setState("TEST:BLER", "0,8|0");
  m.svMesureBlerUsf(results);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Block Error Rate USF,0.00,5.00,8.00,%,FAIL"});
}

// ---- Stop ----

TEST_F(PacketBlerTest, StopWaitsForConditionOne) {
  for (const char* network : {"GPRS", "EGPRS"}) {
    resetRun();
    m.Sv_network_type = network;
    const std::string w = network;
    set.setState("STAT:OPER:SIGN:" + w + ":COND", "5");
    (w == "GPRS" ? gprs->GPRS_StopBlerUsf(results) : edge->EDGE_StopBlerUsf(results));
    EXPECT_EQ(sent(),
              (Lines{":CALL:" + w + ":MODE STOP", ":STATus:OPERation:SIGNalling:" + w + ":CONDition?", kErrorCount}));
    EXPECT_EQ(host->only("PROGRESS"), (Lines{"PROGRESS|0|Stopping BLER-USF", "PROGRESS|-1|"}));
    EXPECT_TRUE(host->only("RESULT").empty());
    EXPECT_FALSE(m.stopFlag);
  }
  EXPECT_TRUE(logged("Stop BLER USF()"));
}

TEST_F(PacketBlerTest, StopNotConfirmedFailsOnceAndConditionOneOnTheLastPollCounts) {
  struct Case {
    std::string conditions;
    size_t polls;
    bool confirmed;
    int stopAt;
  };
  for (const Case& c :
       {Case{"5", 101, false, 0}, Case{conditions(100, "5", "1"), 101, true, 0}, Case{"5", 4, false, 4}}) {
    resetRun();
    m.failureCodes = "4-4,";
    set.setAnswer("CALL:GPRS:MODE STOP", "@set:STAT:OPER:SIGN:GPRS:COND=" + c.conditions);
    host->stopAtProgress = c.stopAt;
    m.svStopBlerUsf(results);
    EXPECT_EQ(count(":STATus:OPERation:SIGNalling:GPRS:CONDition?"), c.polls) << c.polls;
    if (c.confirmed) {
      EXPECT_TRUE(host->only("RESULT").empty());
      EXPECT_FALSE(m.stopFlag);
      EXPECT_EQ(m.Sv_Pfc, 0);
    } else {
      EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|Stopping BLER-USF failed!,,,,,FAIL"}) << c.polls;
      EXPECT_TRUE(m.stopFlag);
      EXPECT_EQ(m.Sv_Pfc, 1);
      EXPECT_EQ(m.failureCodes, "4-4,");
    }
  }
  resetRun();
  m.Sv_network_type = "EGPRS";
  m.bandNumber = 900;
  set.setAnswer("CALL:EGPRS:MODE STOP", "@set:STAT:OPER:SIGN:EGPRS:COND=5");
  m.svStopBlerUsf(results);
  EXPECT_EQ(m.failureCodes, "5-3,");
}

}  // namespace
