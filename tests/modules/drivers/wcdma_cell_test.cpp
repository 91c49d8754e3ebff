// WCDMA and HSDPA cell set-up, test channels, channel configuration, reference measuring channel
// and the network type operations: the exact command lines the simulated test set receives, the
// trace of the key-bearing command, the data-line context and the failure bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>

#include "DriverUtils.h"
#include "gsm_host.h"
#include "platform/clock/clock.h"
#include "scpi_queries.h"

namespace {

using Lines = std::vector<std::string>;
using drivertest::FakeTime;
using drivertest::GsmSimTest;

// Sent as the literal long form, while the tests script its answer through the short key
// STAT:OPER:SIGN:WCDMA:COND. The tests compare whole command lists, so both this text and the
// number of times it appears matter.
const char* const kCondition = ":STATus:OPERation:SIGNalling:WCDMA:CONDition?";

// Starts each test with both options present, band 1 and no remembered cell settings. The value
// -999 in openLoopValues matches no level, target or channel used here, so the next configuration
// step sends its values instead of skipping them as unchanged.
struct WcdmaCellTest : GsmSimTest {
  WcdmaCellTest() {
    m.sv_option_wcdma = 1;
    m.sv_option_hsdpa = 1;
    m.WCDMA_Band = 1;
    std::fill(std::begin(m.openLoopValues), std::end(m.openLoopValues), -999.0);
    m.selectTechnology("WCDMA");
    // The cast is unchecked. It relies on selectTechnology("WCDMA") having run just before, so
    // that the module reference really is the WCDMA one.
    ops = static_cast<WCDMATechnology*>(m.getModuleReference());
  }
  WCDMATechnology* ops = nullptr;

  // The line among those received that starts with prefix, or "".
  std::string lineStarting(const std::string& prefix) const {
    // First match wins and case counts. Callers end the prefix with a space to pick the setting
    // command and not its query: ":CONFigure:WCDMA:NB:CELL:LAC " does not match "...LAC?".
    for (const auto& l : sent())
      if (l.rfind(prefix, 0) == 0) return l;
    return {};
  }
  // The UL and DL channel commands received, as "UL/DL".
  std::string channelsSent() const {
    // Keeps what follows the last space, so ":CONFigure:WCDMa:NB:ULUarfcn 9612" gives "9612". When
    // a command was not received, rfind returns npos, npos + 1 wraps to 0 and that half is empty;
    // with neither command the result is "/".
    const std::string ul = lineStarting(":CONFigure:WCDMa:NB:ULUarfcn ");
    const std::string dl = lineStarting(":CONFigure:WCDMa:NB:DLUarfcn ");
    return ul.substr(ul.rfind(' ') + 1) + "/" + dl.substr(dl.rfind(' ') + 1);
  }
  // Finds text anywhere inside a T610 message of level INFO, so it also serves to prove that a
  // fragment of the key was not traced.
  bool traced(const std::string& text) const {
    for (const auto& message : log.messages("T610", "INFO"))
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- Network set-up ----

TEST_F(WcdmaCellTest, SetUpOutsideWcdmaDrawsANewCellIdentitySendsTheKeyAndHidesItInTheTrace) {
  const std::string key = "\"000102030405060708090A0B0C0D0E0F\"";
  for (const std::string& kValue : {key, std::string()}) {
    // Put back in every round, because a set-up ends by switching the system to WCDMA and the next
    // one would then keep the cell.
    set.setState("CONF:CSYS", "\"GSM\"");
    set.clearCommands();
    results.clear();
    log.clear();
    FakeTime::sleeps.clear();
    m.wcdmaKValue() = kValue;
    m.svWcdmaNetwork(results);
    const Lines lines = sent();
    // The new LAC and CID are random, so the received lines are copied into the expectation. The
    // comparison then checks their place and that nothing else was sent; the values are checked
    // separately below. A line that was not received would enter as "" and make the comparison
    // fail.
    Lines expected{":CONFIGURE:CSYStem?", ":CONFigure:WCDMA:NB:CELL:LAC?",
                   lineStarting(":CONFigure:WCDMA:NB:CELL:LAC "), ":CONFigure:WCDMA:NB:CELL:CID?",
                   lineStarting(":CONFigure:WCDMA:NB:CELL:CID ")};
    if (!kValue.empty()) expected.push_back(":CONF:WCDM:NB:CELL:KI " + key);
    expected.push_back(":CONFigure:CSYStem WCDMA;*OPC?");
    expected.push_back(kErrorCount);
    EXPECT_EQ(lines, expected) << kValue;
    // The new identity differs from the one the test set had (1).
    EXPECT_NE(expected[2], ":CONFigure:WCDMA:NB:CELL:LAC 1");
    EXPECT_NE(expected[2], ":CONFigure:WCDMA:NB:CELL:LAC ");
    EXPECT_NE(expected[4], ":CONFigure:WCDMA:NB:CELL:CID 1");
    // The set-up waits once, for 1000 ms; the fake clock records the request.
    EXPECT_EQ(FakeTime::sleeps, std::vector<int>{1000});
    EXPECT_EQ(results, Lines{"NETWORK,WCDMA"});
    EXPECT_EQ(m.Sv_network_type, "WCDMA");
    // The key reaches the instrument; the trace shows the header only.
    EXPECT_FALSE(traced("0A0B0C0D"));
    EXPECT_EQ(traced("|>>SCPI| :CONF:WCDM:NB:CELL:KI <hidden>"), !kValue.empty());
    EXPECT_TRUE(traced("|>>SCPI| :CONFigure:CSYStem WCDMA;*OPC?"));
  }
  // The first set-up fills the preload; later ones leave it.
  EXPECT_EQ(m.preloadTechnology, "WCDMA");
  EXPECT_EQ(m.preloadArgument, "");
  m.hsdpaNetwork(results);
  EXPECT_EQ(m.preloadTechnology, "WCDMA");
}

TEST_F(WcdmaCellTest, ADrawnIdentityEqualToTheCurrentOneIsDrawnAgain) {
  // The generator is seeded with the run time in ms, 0 here: its first draw is known.
  platform::winSrand(0);
  // Repeats the formula of the set-up to predict its draws. The LAC takes the first draw, rejects
  // it and takes the second; the CID then starts with the third.
  const int first = roundToInt(randomUnit() * 65535.0 + 1.0);
  const int second = roundToInt(randomUnit() * 65535.0 + 1.0);
  const int third = roundToInt(randomUnit() * 65535.0 + 1.0);
  // If the first two draws were equal, the second would be rejected as well and the expected LAC
  // would be a later draw.
  ASSERT_NE(first, second);
  set.setState("CONF:WCDMA:NB:CELL:LAC", std::to_string(first));
  // Makes the first CID draw collide too. Its replacement is not predicted, so the check below
  // only demands a different value.
  set.setState("CONF:WCDMA:NB:CELL:CID", std::to_string(third));
  m.svWcdmaNetwork(results);
  EXPECT_EQ(lineStarting(":CONFigure:WCDMA:NB:CELL:LAC "), ":CONFigure:WCDMA:NB:CELL:LAC " + std::to_string(second));
  const std::string cid = lineStarting(":CONFigure:WCDMA:NB:CELL:CID ");
  EXPECT_NE(cid, ":CONFigure:WCDMA:NB:CELL:CID " + std::to_string(third));
}

TEST_F(WcdmaCellTest, SetUpInsideWcdmaKeepsTheCellAndTheRelease5StackFollowsTheSiteFile) {
  struct Case {
    Lines ini;  // PreProcessing.ini, none when empty
    bool stack;
  };
  // Only Activation=1 selects the stack. A value of 0, a section without the key and a missing
  // file all leave it alone.
  for (const Case& c : {Case{{"[Stack5]", "Activation=1"}, true}, Case{{"[Stack5]", "Activation=0"}, false},
                        Case{{"[Stack5]", "Other=1"}, false}, Case{{}, false}}) {
    // The file is written even for the last case, because the call returns the path to remove;
    // otherwise the file of the previous case would still be there.
    const auto file = fixtures::writeInitFile(dir.path(), "PreProcessing.ini", c.ini);
    if (c.ini.empty()) std::filesystem::remove(file);
    set.setState("CONF:CSYS", "\"WCDMA\"");
    set.clearCommands();
    results.clear();
    FakeTime::sleeps.clear();
    // A different name shows that the network type is updated even when the cell itself is left
    // untouched.
    m.Sv_network_type = "GSM 900/1800";
    m.svWcdmaNetwork(results);
    Lines expected{":CONFIGURE:CSYStem?", kErrorCount};
    // The stack command comes before the system query, hence the insertion at the front.
    if (c.stack) expected.insert(expected.begin(), "CONF:CSYS:WCDM:STAC REL5");
    EXPECT_EQ(sent(), expected) << c.ini.size();
    EXPECT_TRUE(FakeTime::sleeps.empty());
    EXPECT_EQ(results, Lines{"NETWORK,WCDMA"});
    EXPECT_EQ(m.Sv_network_type, "WCDMA");
  }
}

TEST_F(WcdmaCellTest, AMissingOptionSkipsTheSetUp) {
  m.sv_option_wcdma = 0;
  m.sv_option_hsdpa = 0;
  m.Sv_network_type = "GSM 900/1800";
  m.svWcdmaNetwork(results);
  m.hsdpaNetwork(results);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(m.Sv_network_type, "GSM 900/1800");
  EXPECT_EQ(m.preloadTechnology, "");
  EXPECT_EQ(host->only("MISSINGOPTION"), (Lines{"MISSINGOPTION|WCDMA_CALL_MODE", "MISSINGOPTION|HSDPA_CALL_MODE"}));
  // The same value that a failed handover leaves, so a missing option counts in the verdict
  // although nothing was sent.
  EXPECT_EQ(m.Sv_Pfc, 2);
}

TEST_F(WcdmaCellTest, HsdpaSetUpLeavesTheSystemOnceAndAlwaysChangesTheCell) {
  struct Case {
    const char* system;  // what the system query answers
    size_t leaves;       // ":CONFigure:CSYStem NONe" lines
  };
  // The first NONe goes out before the system is queried. A second one follows only when the
  // answer still names a system, so "WCDMA" gives two such lines and NONE gives one.
  for (Case c : {Case{"NONE", 1}, Case{"\"WCDMA\"", 2}}) {
    set.setAnswer("CONFigure:CSYStem?", c.system);
    set.clearCommands();
    results.clear();
    host->events.clear();
    m.autoCouplingActive = 1;
    // The level reaches the host as a whole number with its fraction cut off: 7.8 becomes 7 in
    // both AUTOCPL events, not 8.
    m.hostLevels[1] = 7.8f;
    m.hsdpaNetwork(results);
    Lines expected{":CONFigure:CSYStem NONe", ":CONFIGURE:CSYStem?"};
    if (c.leaves == 2) expected.push_back(":CONFigure:CSYStem NONe");
    for (const std::string& l :
         {std::string(":CONFigure:WCDMA:NB:CELL:LAC?"), lineStarting(":CONFigure:WCDMA:NB:CELL:LAC "),
          std::string(":CONFigure:WCDMA:NB:CELL:CID?"), lineStarting(":CONFigure:WCDMA:NB:CELL:CID ")})
      expected.push_back(l);
    // The HSPa mode is chosen before the system is switched to WCDMA, and the error count is read
    // last.
    for (const char* l : {":CONFigure:CSYStem:HSPa HSDPa;*OPC?", ":CONFigure:CSYStem WCDMA;*OPC?", kErrorCount})
      expected.push_back(l);
    EXPECT_EQ(sent(), expected) << c.system;
    EXPECT_EQ(results, Lines{"NETWORK,HSDPA"});
    EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|HSDPA"});
    EXPECT_EQ(host->only("AUTOCPL"), (Lines{"AUTOCPL|40|Initialize|7", "AUTOCPL|60|Initialize|7"}));
    EXPECT_EQ(m.Sv_network_type, "HSDPA");
  }
  // HSDPA is the first set-up in this test, so it fills the preload itself.
  EXPECT_EQ(m.preloadTechnology, "HSDPA");
}

// ---- Test channels ----

TEST_F(WcdmaCellTest, SetChannelWithTheWordWcdmaCopiesTheBandsTestChannelsWhateverTheNetwork) {
  // Each value encodes band and position: 304 is band 3, fourth entry, the DL mid channel. A wrong
  // column or a swapped UL/DL pair therefore shows up in the number.
  for (int band = 1; band <= 10; ++band) {
    m.WcdmaUlLowChannel[band] = 100 * band + 1;
    m.WcdmaDlLowChannel[band] = 100 * band + 2;
    m.WcdmaUlMidChannel[band] = 100 * band + 3;
    m.WcdmaDlMidChannel[band] = 100 * band + 4;
    m.WcdmaUlHighChannel[band] = 100 * band + 5;
    m.WcdmaDlHighChannel[band] = 100 * band + 6;
  }
  m.Sv_network_type = "GSM 900/1800";
  m.WCDMA_Band = 3;
  ops->WCDMA_SetChannel("WCDMA");
  // The table order is UL then DL for low, mid and high. Other code indexes it by position, so the
  // order must hold.
  EXPECT_EQ(std::vector<double>(std::begin(m.wcdmaTestChannels), std::end(m.wcdmaTestChannels)),
            (std::vector<double>{301, 302, 303, 304, 305, 306}));
  EXPECT_EQ(m.bandName, "-1");  // no GSM allocation
  m.WCDMA_Band = 10;
  ops->WCDMA_SetChannel("HSDPA");
  EXPECT_EQ(m.wcdmaTestChannels[5], 1006);
  // A band without a column leaves the table; a GSM word allocates GSM channels.
  m.WCDMA_Band = 11;
  ops->WCDMA_SetChannel("WCDMA");
  EXPECT_EQ(m.wcdmaTestChannels[5], 1006);
  m.Sv_network_type = "WCDMA";
  ops->WCDMA_SetChannel("GSM900");
  EXPECT_EQ(m.bandName, "GSM900");
  // Still the UL low channel of band 10: allocating GSM channels does not touch the WCDMA table.
  EXPECT_EQ(m.wcdmaTestChannels[0], 1001);
  EXPECT_TRUE(sent().empty());
}

TEST_F(WcdmaCellTest, ConfigChTakesTheChannelWordOrTheUlChannelAndItsDuplexPartner) {
  // Even entries are UL and odd ones DL, so MID must give 9602/9603.
  for (int i = 0; i < 6; ++i) m.wcdmaTestChannels[i] = 9600 + i;
  struct Case {
    const char* system;
    int band;
    Lines args;
    const char* channels;
  };
  // With no fourth argument the DL channel is the UL channel plus a distance set by the band: 9612
  // + 950 = 10562 in band 1, 9262 + 400 = 9662 in band 2, 8800 + 475 = 9275 in band 9 and 4132 +
  // 225 = 4357 in band 5. A fourth argument replaces that sum. Channel words are case-sensitive:
  // "low" is read as the number 0, which gives 0/950.
  for (const Case& c :
       {Case{"WCDMA", 1, {"-60", "21", "9612"}, "9612/10562"},
        Case{"WCDMA", 1, {"-60", "21", "9612", "10600"}, "9612/10600"},
        Case{"WCDMA", 2, {"-60", "21", "9262"}, "9262/9662"}, Case{"WCDMA", 9, {"-60", "21", "8800"}, "8800/9275"},
        Case{"WCDMA", 5, {"-60", "21", "4132"}, "4132/4357"}, Case{"HSDPA", 1, {"-60", "99", "MID"}, "9602/9603"},
        Case{"HSDPA", 1, {"-60", "99", "HIGH"}, "9604/9605"}, Case{"WCDMA", 1, {"-60", "21", "LOW"}, "9600/9601"},
        Case{"WCDMA", 1, {"-60", "21", "low"}, "0/950"}}) {
    m.Sv_network_type = c.system;
    m.WCDMA_Band = c.band;
    // Neighbouring cases share UL channel 9612. Without forgetting the remembered values, the
    // second one could be skipped as unchanged and channelsSent() would find nothing.
    std::fill(std::begin(m.openLoopValues), std::end(m.openLoopValues), -999.0);
    set.clearCommands();
    ops->WCDMA_configCh(c.args, results);
    EXPECT_EQ(channelsSent(), c.channels) << c.args[2];
  }
  // Fewer than three arguments: refused before anything is sent.
  set.clearCommands();
  EXPECT_EQ(drivertest::codeOf([&] { ops->WCDMA_configCh({"-60", "21"}, results); }), 10101);
  EXPECT_TRUE(sent().empty());
}

// ---- Channel configuration ----

TEST_F(WcdmaCellTest, FirstConfigurationSendsEverySettingAndPublishesTheContext) {
  m.Sv_network_type = "WCDMA";
  m.svConfigWChannel(-60, 21, 9612, 10562, results);
  // Level and target each wait for *OPC? before the connection is queried; only then are the
  // channels changed, UL first.
  EXPECT_EQ(sent(), (Lines{":CONFigure:WCDMA:NB:LEVel -60", "*OPC?", ":CALL:WCDMa:POWER:ULTArget 21", "*OPC?",
                           kCondition, ":CONFigure:WCDMa:NB:ULUarfcn 9612", ":CONFigure:WCDMa:NB:DLUarfcn 10562",
                           ":CONFigure:WCDMa:NB:BAND?", kErrorCount}));
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|UL/DL Channel: 9612/10562"});
  // Level with one decimal, target with none. The trailing comma lets later result lines append
  // their own fields directly.
  EXPECT_EQ(m.resultPrefix, "-60.0,21,9612/10562,");
  EXPECT_EQ(results, Lines{"CHANNEL,-60.0,21,9612/10562,0.00,9612/10562"});
  EXPECT_TRUE(traced("Config_Channel(-60.0,21,9612,10562)"));

  // The same again: the condition query only (twice while a connection is up).
  for (auto [condition, queries] : std::vector<std::pair<const char*, size_t>>{{"0", 1}, {"8", 2}}) {
    set.setState("STAT:OPER:SIGN:WCDMA:COND", condition);
    set.clearCommands();
    host->events.clear();
    results.clear();
    m.svConfigWChannel(-60, 21, 9612, 10562, results);
    // Builds the given number of copies of the condition query.
    Lines expected(queries, kCondition);
    expected.push_back(kErrorCount);
    EXPECT_EQ(sent(), expected) << condition;
    // Unchanged settings publish nothing to the host, yet the CHANNEL result line is still written
    // for every step.
    EXPECT_TRUE(host->events.empty());
    EXPECT_EQ(results, Lines{"CHANNEL,-60.0,21,9612/10562,0.00,9612/10562"});
  }
}

TEST_F(WcdmaCellTest, PowerOf99IsThePowerClassMaximumAndLevelsAreSentWithoutDecimals) {
  struct Case {
    int powerClass;
    const char* target;
  };
  // Classes 1 to 4 replace 99 by 33, 27, 24 and 21. Any other class, here 0 and 5, lets 99 through
  // as an ordinary target.
  for (Case c : {Case{1, "33"}, Case{2, "27"}, Case{3, "24"}, Case{4, "21"}, Case{0, "99"}, Case{5, "99"}}) {
    std::fill(std::begin(m.openLoopValues), std::end(m.openLoopValues), -999.0);
    m.PwrClass = c.powerClass;
    set.clearCommands();
    m.svConfigWChannel(-60.4, 99, 9612, 10562, results);
    EXPECT_EQ(lineStarting(":CALL:WCDMa:POWER:ULTArget "), std::string(":CALL:WCDMa:POWER:ULTArget ") + c.target);
    EXPECT_EQ(m.openLoopValues[1], std::atof(c.target));
    EXPECT_EQ(lineStarting(":CONFigure:WCDMA:NB:LEVel "), ":CONFigure:WCDMA:NB:LEVel -60");
  }
  // The remembered level keeps its decimal although the command carried -60, so later comparisons
  // work on the requested value.
  EXPECT_EQ(m.openLoopValues[0], -60.4);
  EXPECT_TRUE(traced("  BS_Level =-60.4 dBm"));
  // Comes from the class 3 round; the log is not cleared inside the loop.
  EXPECT_TRUE(traced("  MS_Power =24.0 dBm"));
}

TEST_F(WcdmaCellTest, ALostConnectionAfterAChannelChangeFailsTheHandoverOnceByBand) {
  m.svConfigWChannel(-60, 21, 9612, 10562, results);
  const std::string prefix = m.resultPrefix;
  m.WCDMA_Band = 5;
  for (int round = 0; round < 2; ++round) {
    // Scripts two answers: 8 before the channel change, connection up, and 0 after it, connection
    // gone.
    set.setState("STAT:OPER:SIGN:WCDMA:COND", "8|0");
    set.clearCommands();
    host->events.clear();
    results.clear();
    // The failure of the previous round sets this flag, so it is cleared to let the second round
    // prove that it is set again.
    m.stopFlag = false;
    // The channel moves by one per round, 4132/4357 and then 4133/4358.
    m.svConfigWChannel(-60, 21, 4132 + round, 4357 + round, results);
    Lines lines = sent();
    // The reset of the first round forgets level and target: the second round sends them again.
    const Lines resent{":CONFigure:WCDMA:NB:LEVel -60", "*OPC?", ":CALL:WCDMa:POWER:ULTArget 21", "*OPC?"};
    // Checks and removes the four additional commands, so the checks below fit both rounds.
    if (round == 1) {
      ASSERT_GE(lines.size(), 4u);
      EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4), resent);
      lines.erase(lines.begin(), lines.begin() + 4);
    }
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
              (Lines{kCondition, ":CONFigure:WCDMa:NB:ULUarfcn " + std::to_string(4132 + round),
                     ":CONFigure:WCDMa:NB:DLUarfcn " + std::to_string(4357 + round), ":CONFigure:WCDMa:NB:BAND?",
                     kCondition}));
    EXPECT_EQ(lines[5], ":SYSTEM:ERROR?");
    EXPECT_EQ(lines.back(), "*RST;*OPC?");
    EXPECT_EQ(host->only("RESULT").back(), "RESULT|WCDMA Interfrequency Handover,,,,,FAIL");
    EXPECT_EQ(results, Lines{"  WCDMA Interfrequency Handover                              FAIL  **"});
    EXPECT_TRUE(m.stopFlag);
    // A failed handover does not publish its channels; the prefix still names the last good
    // configuration, 9612/10562.
    EXPECT_EQ(m.resultPrefix, prefix);
    EXPECT_EQ(m.openLoopValues[2], -999);  // the reset cell holds no channel: the next step sends it
  }
  // One entry after two failures: a repeated failure code is not added again.
  EXPECT_EQ(m.failureCodes, "8-10,");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// ---- Reference measuring channel ----

TEST_F(WcdmaCellTest, RmcReportsTheRateBetweenRmcAndTheClosingQuote) {
  // Set by hand, since no channel configuration runs here; the operation copies it into its result
  // line.
  m.resultPrefix = "-60.0,21,9612/10562,";
  struct Case {
    const char* answer;
    const char* line;
  };
  // The argument is "12" in each case, so 384kbps proves that the reported rate is taken from the
  // answer. With no digits after RMC, or no answer, the unit is dropped too.
  for (Case c :
       {Case{"\"RMC12\"", "RESULT|Reference Measuring Channel,,,12kbps"},
        Case{"\"RMC384\"", "RESULT|Reference Measuring Channel,,,384kbps"},
        Case{"\"RMC\"", "RESULT|Reference Measuring Channel,,,"}, Case{"", "RESULT|Reference Measuring Channel,,,"}}) {
    set.setAnswer("CONFigure:WCDMA:NB:RMC?", c.answer);
    set.clearCommands();
    host->events.clear();
    results.clear();
    ops->WCDMA_Rmc("12", results);
    EXPECT_EQ(sent(), (Lines{"CONFigure:WCDMA:NB:RMC RMC12", "CONFigure:WCDMA:NB:RMC?", kErrorCount, kErrorCount}));
    EXPECT_EQ(host->only("RESULT"), Lines{c.line}) << c.answer;
    EXPECT_EQ(results, Lines{std::string("WCDMA_RMC,-60.0,21,9612/10562,0.00,") + c.answer});
  }
  // An instrument error after the query: only the error report.
  set.clearCommands();
  host->events.clear();
  results.clear();
  // Queued before the call, so the first error check finds it and neither the rate nor a WCDMA_RMC
  // line is reported.
  set.pushError("-222,\"Data out of range\"");
  ops->WCDMA_Rmc("7", results);
  EXPECT_EQ(host->only("RESULT"), Lines{"RESULT|System Error - Test Aborted,,,,,FAIL"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("SYST_ERROR,", 0), 0u);
}

// ---- Network type operations ----

TEST_F(WcdmaCellTest, NetworkTypeOperationsSetUpOnlyOutsideTheirSystemAndReportTheBand) {
  struct Case {
    const char* system;
    bool hsdpa;
    Lines args;
    bool setUp;
    int band;
  };
  // The order matters: the second case passes no band and expects the 2 left by the first. "5.9"
  // is cut to 5, not rounded. An HSDPA step while the network type is WCDMA counts as outside its
  // system and sets up.
  for (const Case& c : {Case{"WCDMA", false, {"2"}, false, 2}, Case{"GSM 900/1800", false, {}, true, 2},
                        Case{"WCDMA", false, {"5.9"}, false, 5}, Case{"WCDMA", true, {"1"}, true, 1},
                        Case{"HSDPA", true, {"7"}, false, 7}}) {
    m.Sv_network_type = c.system;
    set.clearCommands();
    host->events.clear();
    results.clear();
    if (c.hsdpa)
      ops->WCDMA_HsdpaType(c.args, results);
    else
      ops->WCDMA_WcdmaType(c.args, results);
    const std::string band = std::to_string(c.band);
    Lines expected;
    if (c.setUp) expected.push_back(c.hsdpa ? "NETWORK,HSDPA" : "NETWORK,WCDMA");
    expected.push_back((c.hsdpa ? "HSDPA_TYPE," : "WCDMA_TYPE,") + band);
    EXPECT_EQ(results, expected) << c.system;
    EXPECT_EQ(sent().empty(), !c.setUp) << c.system;
    // Looks at the last event only, because an HSDPA set-up reports a RESULT of its own before the
    // band.
    EXPECT_EQ(host->only("RESULT").back(), "RESULT|Band " + band);
    EXPECT_EQ(m.WCDMA_Band, c.band);
  }
}

TEST_F(WcdmaCellTest, ImsiAndAudioOperations) {
  m.Sv_network_type = "WCDMA";
  ops->WCDMA_imsi("262019876543210");
  EXPECT_EQ(m.imsiText, "262019876543210");
  // The first three digits give the MCC and the next two the MNC, whose leading zero must survive:
  // 01, not 1.
  EXPECT_EQ(sent(), (Lines{":CONFigure:WCDMa:NB:CELL:MCC 262", ":CONFigure:WCDMa:NB:CELL:MNC 01"}));

  // Audio: only a loopback step; 1 measures the volume with the second argument as name and volume.
  m.Sv_option_audio = 1;
  Lines audioArgs;
  // Wrong mode, wrong step word and no arguments at all: each is ignored without a command.
  for (const Lines& args : {Lines{"LOOPBACK", "2", "1000"}, Lines{"SPEECH", "1", "1000"}, Lines{}}) {
    set.clearCommands();
    ops->WCDMA_Audio(args, results, audioArgs, nullptr);
    EXPECT_TRUE(sent().empty()) << args.size();
  }
  results.clear();
  ops->WCDMA_Audio({"LOOPBACK", "1", "1000"}, results, audioArgs, nullptr);
  // Kept in one vector so that the begin and end iterators passed to std::find belong together.
  const Lines lines = sent();
  EXPECT_NE(std::find(lines.begin(), lines.end(), ":AFGenerator:SINGle:FREQuency 1000"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), ":AFGenerator:AUXout:Volume 1"), lines.end());
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0].rfind("AUDIO,", 0), 0u);
  EXPECT_NE(results[0].find(",1,"), std::string::npos) << results[0];
}

}  // namespace
