// The T660's coupling losses and coupler position finder on the band-prefix family's routines: the
// -70 dBm measuring level, the DCS/PCS channel rules, the zero path attenuation of the finders, the
// extremes of a band pair and the missing GSM 850 option; the core's IMEI comparison without GPRS;
// the refusals that stand in for the family's operations without a routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "MT660.h"
#include "Routines650.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

// What followed prefix in the exchanges after the first call set-up (the network set-up before it
// configures its own traffic channel).
vs sentWithPrefix(const FakeTransport& fake, const std::string& prefix) {
  const vs sent = fake.exchanges();
  vs out;
  for (auto e = std::find(sent.begin(), sent.end(), "CMD :CALL:BSORiginate"); e != sent.end(); ++e)
    if (e->rfind(prefix, 0) == 0) out.push_back(e->substr(prefix.size()));
  return out;
}

class T660CouplingLossTest : public ::testing::Test {
 protected:
  T660CouplingLossTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    m.EGsm900LowChannel = 975, m.EGsm900MidChannel = 62, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
    m.Gsm1800LowChannel = 885, m.Gsm1800MidChannel = 512, m.Gsm1800HighChannel = 700, m.Gsm1800BcchChannel = 700;
    m.Gsm1900LowChannel = 512, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 810, m.Gsm1900BcchChannel = 661;
    m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 190;
    fake.answer("*IDN?", "DORNWEL,T660,100789,3.43");
    m.svCheckOption();
    fake.log.clear();
    fake.answer(":CALL:MSINFO:IMEI?", "354321987654320");
    fake.answer(":MEAS:RFTR:POWER? ", "30.25");
    fake.answer(":CALL:MSINFO:RXLevel?", "30");
  }
  ~T660CouplingLossTest() override { events.unhookAll(m); }
  vs lossLines() const {
    vs lines;
    for (const std::string& e : events.withPrefix("RESULT "))
      if (e.rfind("RESULT TX,", 0) == 0 || e.rfind("RESULT RX,", 0) == 0) lines.push_back(e.substr(7));
    return lines;
  }
  // The second RX-level answer of each channel (the first is read and dropped).
  void rxLevels(const vs& levels) {
    vs answers;
    for (const std::string& level : levels) answers.insert(answers.end(), {"0", level});
    fake.queue(":CALL:MSINFO:RXLevel?", answers);
  }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT660 m;
  EventLog events;
};

// E-GSM 900 at -70 dBm: RX level n gives 40 - n; the extended channel is measured first and its
// values fill the RXE900/TXE900 lines.
TEST_F(T660CouplingLossTest, The900LossesAreMeasuredAtMinus70ExtendedChannelFirst) {
  rxLevels({"30", "28", "25"});
  std::string imei = "old";
  m.CPL_GSM_meas900(imei);
  EXPECT_EQ(imei, "-354321987654320");
  EXPECT_EQ(sentWithPrefix(fake, "CMD CONF:GSM:BS:TCH:ARFC "), (vs{"975", "62", "124"}));
  // TX: (33 - 30.25) x 10 = 27.5 rounds down.
  EXPECT_EQ(m.couplingText, "RXE900=10.0,10.0,10.0\nTXE900=2.7,2.7,2.7\nRX900=10.0,12.0,15.0\nTX900=2.7,2.7,2.7\n");
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(T660CouplingLossTest, RxLevelsAtMinus70) {
  struct Case {
    const char* level;
    const char* line;
  };
  for (const Case& c : {Case{"41", "RX,,,0.0,dB"}, Case{"42", "RX,,,-2.0,dB"}, Case{"30", "RX,,,10.0,dB"}}) {
    SCOPED_TRACE(c.level);
    events.events.clear();
    fake.answer(":CALL:MSINFO:RXLevel?", c.level);
    std::string imei;
    m.CPL_GSM_meas900(imei);
    const vs lines = lossLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], c.line);
  }
}

// DCS: odd channels one lower; PCS: 810 as 809, even channels one higher. The first progress text
// of a channel names the configured channel, the later ones the channel measured.
TEST_F(T660CouplingLossTest, TheDcsAndPcsChannelRules) {
  std::string imei;
  m.CPL_GSM_meas1800(imei);
  // LOW 885, MID 512, HIGH 700: the two exchange steps give 512, 885, 700.
  EXPECT_EQ(sentWithPrefix(fake, "CMD CONF:PCN:BS:TCH:ARFC "), (vs{"512", "884", "700"}));
  const vs steps = events.withPrefix("AUTOCPL ");
  const auto at885 = std::find_if(steps.begin(), steps.end(),
                                  [](const std::string& e) { return e.find("TCH 885") != std::string::npos; });
  ASSERT_NE(at885, steps.end());
  EXPECT_NE(std::next(at885)->find("TCH 884"), std::string::npos) << *std::next(at885);
  EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                          [](const std::string& e) { return e.find("TCH 884") != std::string::npos; }),
            3);
  fake.log.clear();
  m.CPL_GSM_meas1900(imei);
  EXPECT_EQ(sentWithPrefix(fake, "CMD CONF:PCS:BS:TCH:ARFC "), (vs{"513", "661", "809"}));
}

TEST_F(T660CouplingLossTest, TheSecondBandIsPreparedAtMinus70) {
  std::string imei;
  m.CPL_GSM_meas9001800(imei);
  const vs sent = fake.exchanges();
  const vs between = {"CMD RFG:PCN:LEV -70.00", "CMD CONF:PCN:MS:CCH:PLEV 0", "CMD CONF:PCN:MS:TCH:PLEV 0",
                      "CMD CONF:PCN:BS:TCH:ARFC 512"};
  EXPECT_NE(std::search(sent.begin(), sent.end(), between.begin(), between.end()), sent.end());
  EXPECT_NE(m.couplingText.find("RX1800=10.0,10.0,10.0\n"), std::string::npos) << m.couplingText;
}

TEST_F(T660CouplingLossTest, ALostCallAtTheSecondChannelStopsWithTheTextUnchanged) {
  rxLevels({"30", "255"});
  m.couplingText = "before\n";
  std::string imei;
  m.CPL_GSM_meas900(imei);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(lossLines(), (vs{"TX,,,2.7,dB", "RX,,,10.0,dB", "TX,,,2.7,dB"}));
  EXPECT_EQ(m.couplingText, "before\n");
}

// The T660 has no GSM 850 option: the call still comes up and the IMEI is read, then nothing is
// measured.
TEST_F(T660CouplingLossTest, TheMissingGsm850OptionEndsBeforeTheFirstChannel) {
  std::string imei;
  m.CPL_GSM_meas8501900(imei);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(imei, "-354321987654320");
  EXPECT_TRUE(lossLines().empty());
  EXPECT_TRUE(m.couplingText.empty());
}

// ---- IMEI comparison ----

// Stopped on a network other than GSM, the comparison releases nothing (the T660 has no GPRS to
// detach) and still fails the run.
TEST_F(T660CouplingLossTest, AStoppedImeiComparisonDetachesNoGprs) {
  m.imeiCompareMode = 1;
  m.barcode_imei = "123456789012345";
  m.Imei = "354321987654320";
  m.Sv_network_type = "GPRS";
  events.imeiCompareAnswer = 2;
  vs results;
  m.COMMON_imeiRdcmp(results);
  EXPECT_EQ(results, (vs{"IMEI_CMP,FAIL  **"}));
  EXPECT_EQ(m.failureCodes, "0-9,");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(fake.exchanges().empty());
}

// ---- Coupler position finder ----

// The operator's side: each position's readings are queued when the technician is asked for it.
struct T660FinderHost {
  FakeTransport* fake = nullptr;
  std::vector<vs> powers;  // per position, one per channel
  size_t asked = 0;
  int decision = 1;
  vs continues;
  void onContinue(std::string text) {
    continues.push_back(text);
    if (text.rfind("Position \n", 0) == 0 && asked < powers.size()) fake->queue(":MEAS:RFTR:POWER?", powers[asked++]);
  }
  int onDecision(std::string) { return decision; }
};

class T660FinderTest : public ::testing::Test, public TempProgramFolder {
 protected:
  T660FinderTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    host.fake = &fake;
    m.hook_CONTINUEEVENT(&host, &T660FinderHost::onContinue);
    m.hook_DECISIONEVENT(&host, &T660FinderHost::onDecision);
    m.EGsm900BcchChannel = 20;
    m.Gsm1800BcchChannel = 700;
    m.Gsm1900BcchChannel = 661;
    m.Gsm850BcchChannel = 190;
    fake.answer("*IDN?", "DORNWEL,T660,100789,3.43");
    m.svCheckOption();
    fake.log.clear();
    fake.answer(":CALL:MSINFO:IMEI?", "354321987654320");
    fake.answer(":MEAS:RFTR:POWER?", "20");
    fake.answer("CALL:MSINFO:RXLEVEL?", "20");
    fake.answer(":CALL:MSINFO:RXLEVEL?", "20");
  }
  ~T660FinderTest() override {
    events.unhookAll(m);
    m.unhook_CONTINUEEVENT(&host, &T660FinderHost::onContinue);
    m.unhook_DECISIONEVENT(&host, &T660FinderHost::onDecision);
  }
  std::string posLog() const { return testsupport::readFile(dir.path() / "PosLog.Log"); }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT660 m;
  EventLog events;
  T660FinderHost host;
};

// One band: seven channels per position with the path attenuation at zero, the progress in steps
// of 16 to 96, then 100. At RX 20 the 900 score is 63 - power: 10.7 and 10.5 keep position 1.
TEST_F(T660FinderTest, The900SearchMeasuresSevenChannelsAndKeepsTheTruncatedBest) {
  for (const char* p : {"52.3", "52.5", "43", "43", "43"}) host.powers.push_back(vs(7, p));
  m.couplingSetupText = "GSM900";
  EXPECT_TRUE(m.CPL_GSM_positionFinder("GSM900"));
  EXPECT_EQ(m.couplingText, "POSITION=1\n");
  EXPECT_EQ(sentWithPrefix(fake, "CMD CONF:GSM:BS:TCH:ARFC ").size(), 35u);
  const vs sent = fake.exchanges();
  const auto zero = std::find(sent.begin(), sent.end(), "CMD SYST:SETT:PATT:LEV 0.0,0.0");
  ASSERT_NE(zero, sent.end());
  EXPECT_LT(zero, std::find(sent.begin(), sent.end(), "CMD :CALL:BSORiginate"));
  // The overall progress of the steps, then the closing 100.
  vs totals;
  for (const std::string& e : events.withPrefix("AUTOCPL ")) totals.push_back(e.substr(e.rfind(' ') + 1));
  EXPECT_EQ(totals[totals.size() - 2], "96");
  EXPECT_EQ(totals.back(), "100");
  // The T660 announces the call and reports the overall position only.
  EXPECT_EQ(events.withPrefix("RESULT Call is active now, test starts").size(), 1u);
  EXPECT_TRUE(events.withPrefix("RESULT IMEI = ").empty());
  EXPECT_TRUE(events.withPrefix("RESULT Best position for").empty());
  EXPECT_TRUE(events.withPrefix("RESULT Test finished.").empty());
  EXPECT_EQ(events.withPrefix("RESULT Overall best position is ,,,1").size(), 1u);
  EXPECT_NE(posLog().find("Best position for 900 is 1\r\n"), std::string::npos) << posLog();
}

// The extremes of a position run on from the 900 band into the 1800 band: 1800 powers of 10 after
// 900 powers of 20 give (50 - 20) + (30 - 15) + 10 = 55 instead of the band's own 50.
TEST_F(T660FinderTest, TheExtremesRunOnAcrossTheBandPair) {
  vs position(7, "20");
  position.insert(position.end(), 10, "10");
  host.powers.assign(5, position);
  m.couplingSetupText = "GSM900,GSM1800";
  EXPECT_TRUE(m.CPL_GSM_positionFinder(m.couplingSetupText));
  EXPECT_NE(posLog().find("P1\t\t43.00\t55.00\t0.00\t0.00\t98.00\r\n"), std::string::npos) << posLog();
  // DCS channels 512 to 872 in steps of 40.
  const vs dcs = sentWithPrefix(fake, "CMD CONF:PCN:BS:TCH:ARFC ");
  ASSERT_EQ(dcs.size(), 50u);
  EXPECT_EQ(vs(dcs.begin(), dcs.begin() + 10),
            (vs{"512", "552", "592", "632", "672", "712", "752", "792", "832", "872"}));
}

// PCS: the plan starts at 513 and runs on in steps of 30 from there.
TEST_F(T660FinderTest, ThePcsPlanRunsOnFromTheMovedChannel) {
  m.couplingSetupText = "GSM1900";
  EXPECT_TRUE(m.CPL_GSM_positionFinder(m.couplingSetupText));
  const vs pcs = sentWithPrefix(fake, "CMD CONF:PCS:BS:TCH:ARFC ");
  ASSERT_EQ(pcs.size(), 50u);
  EXPECT_EQ(vs(pcs.begin(), pcs.begin() + 10),
            (vs{"513", "543", "573", "603", "633", "663", "693", "723", "753", "783"}));
  EXPECT_EQ(events.withPrefix("RESULT Call is active now, test starts").size(), 1u);
}

// Without the GSM 850 option the 850/1900 pair stops: no position after a complete 900 search.
TEST_F(T660FinderTest, Gsm850StopsTheSecondPair) {
  m.couplingSetupText = "GSM900,GSM850";
  m.couplingText = "kept\n";
  EXPECT_FALSE(m.CPL_GSM_positionFinder(m.couplingSetupText));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.couplingText, "kept\n");
  EXPECT_EQ(sentWithPrefix(fake, "CMD CONF:GSM:BS:TCH:ARFC ").size(), 35u);
  const vs sent = fake.exchanges();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "CMD CALL:BSR"), 1);
  EXPECT_EQ(events.withPrefix("RESULT Call is active now, test starts").size(), 2u);
}

TEST_F(T660FinderTest, TheXSearchMeasuresWithoutPathAttenuationOnItsFixedChannel) {
  m.couplingSetupText = "GSM1800,CouplerXY";
  fake.queue(":MEAS:RFTR:POWER?", {"10", "12", "15", "15", "9"});
  EXPECT_TRUE(m.CPL_GSM_positionFinderXY(2));
  EXPECT_EQ(m.couplingText, "POSITION=2C\n");
  const vs sent = fake.exchanges();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "CMD SYST:SETT:PATT:LEV 0.0,0.0"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "CMD CONF:PCN:BS:CCH:ARFCn 698"), sent.end());
}

// No column read above -99.99 is no result: a FAIL row, false and no position.
TEST_F(T660FinderTest, NoXPositionAboveTheFloorGivesNoResult) {
  m.couplingSetupText = "GSM900,CouplerXY";
  fake.answer(":MEAS:RFTR:POWER?", "-60");
  fake.answer(":CALL:MSINFO:RXLEVEL?", "-50");
  m.couplingText = "kept\n";
  EXPECT_FALSE(m.CPL_GSM_positionFinderXY(4));
  EXPECT_EQ(m.couplingText, "kept\n");
  EXPECT_EQ(events.withPrefix("RESULT Position Finder,,,,,FAIL").size(), 1u);
}

TEST_F(T660FinderTest, TheXSearchNeedsATransport) {
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.CPL_GSM_positionFinderXY(1); }), 10103);
  EXPECT_TRUE(fake.exchanges().empty());
}

// The T660 offers GSM only: it refuses each GSM operation of the family that has no routine of its
// own, and its GPRS operations are routed nowhere.
TEST(T660Refusals, EveryGsmOperationWithoutARoutineIsRefused) {
  MT660 m;
  vs unrefused;
  int refusedOnly = 0;
#define T660_CHECK(name, pattern)                                    \
  if (std::is_base_of_v<RefusedOnly650, Routine650<Op650::name>>) { \
    ++refusedOnly;                                                   \
    if (m.refusalOf(#name) == nullptr) unrefused.push_back(#name);   \
  }
  TECHNOLOGY_OPS_GSM(T660_CHECK)
#undef T660_CHECK
  EXPECT_EQ(refusedOnly, 5);
  EXPECT_TRUE(unrefused.empty()) << ::testing::PrintToString(unrefused);
  EXPECT_TRUE(m.supportsTechnology("GSM"));
  EXPECT_FALSE(m.supportsTechnology("GPRS"));
}

}  // namespace
}  // namespace drivertest
