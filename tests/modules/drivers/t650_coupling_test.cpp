// The T650's coupling from the phone database as path attenuation: the phone found by its IMEI,
// the BS level lowered below the band's limit, the attenuation pair of the configured channel; the
// operator's decision when the phone has no coupling values.
#include <gtest/gtest.h>

#include "MT650.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

class T650CouplingTest : public ::testing::Test, public TempProgramFolder {
 protected:
  T650CouplingTest() {
    m.transport = &fake;
    fake.connected = true;
    for (const char* name : {"Standard\\TAC6N.DAT", "TAC6N.DAT"})
      fixtures::writeCplDbFile(dir.path(), name, {"-7,MPN.DAT", "123456,Model A"});
    fixtures::writeCplDbFile(dir.path(), "MPN.DAT", {"[REMARKS]"});
    phone.msParam["MPN.DAT|[Model A]"] = "1;S;2;(C716)";
    phone.records["MPN.DAT|[Model A]"] = {"[ModelA]",
                                          "(C716)",
                                          "RX900=20.0,20.0,20.0",
                                          "TX900=5.0,6.0,7.0",
                                          "RX1800=30.0,31.0,32.0",
                                          "TX1800=8.0,9.0,10.0",
                                          "POSITION=A1"};
    m.couplingFactorSource = 1;
    m.couplerType = "(C716)";
    // A 900 traffic channel at -50 dBm.
    m.Sv_network_type = m.bandName = "GSM 900/1800";
    m.bandNumber = 900;
    m.currentChannel() = 62;
    m.currentBsLevel() = -50.0;
  }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT650 m;
  HookedPhoneHost phone{m, dir.path().string()};
};

TEST_F(T650CouplingTest, ThePhonesCouplingLowersTheLevelAndSetsTheAttenuation) {
  m.Imei = "123456000000000";
  vs results;
  m.GSM_couplingAuto("900/1800", results);
  EXPECT_EQ(m.autoCouplingNetwork, "GSM900/1800");
  const vs sent = fake.exchanges();
  const vs tail(sent.end() - 2, sent.end());
  // Channel 62 lies in the middle third; -50 + 20 = -30 lies above -38: the level becomes -38 - 20.
  EXPECT_EQ(tail, (vs{"ASK RFG:GSM:LEV -58.0;*ESR?", "CMD SYST:SETT:PATT:LEV 20.0,6.0"}));
  EXPECT_EQ(m.currentBsLevel(), -58.0);
  EXPECT_EQ(m.autoCouplingEnabled, 1);
  EXPECT_FALSE(m.stopFlag);

  // With the phone's values in use, a traffic channel set-up sends its third's pair.
  m.GSM_configTchMslevel({"HIGH", "5"}, results);  // no allocation: channel 0
  m.GSM_configTchMslevel({"700", "3"}, results);
  EXPECT_EQ(fake.exchanges().back().rfind("ASK :SYSTem:ERRor", 0), 0u);
  bool sentPair = false;
  for (const std::string& line : fake.exchanges()) sentPair = sentPair || line == "CMD SYST:SETT:PATT:LEV 31.0,9.0";
  EXPECT_TRUE(sentPair);
}

// No record for the phone: the operator decides; NO continues with the cable values plus 15.0 dB
// down and 16.0 dB up, the level lowered to at most -50 dBm with the downlink loss.
TEST_F(T650CouplingTest, WithoutCouplingValuesTheOperatorMayContinueWithDefaults) {
  m.Imei = "999999000000000";
  m.cableLossBlocks[0][1] = 1.0;  // 900 RX cable loss
  m.cableLossBlocks[1][1] = 2.0;  // 900 TX cable loss
  phone.decisions = {2};
  vs results;
  m.GSM_couplingAuto("900", results);
  EXPECT_EQ(phone.only("DECISION").size(), 1u);
  EXPECT_NE(phone.only("DECISION")[0].find("The coupling values of this phone"), std::string::npos);
  const vs sent = fake.exchanges();
  const vs tail(sent.end() - 2, sent.end());
  EXPECT_EQ(tail, (vs{"ASK RFG:GSM:LEV -66.0;*ESR?", "CMD SYST:SETT:PATT:LEV 16.0,18.0"}));
  EXPECT_EQ(m.CoupPos, "default");
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(T650CouplingTest, WithoutCouplingValuesYesStopsTheTest) {
  m.Imei = "999999000000000";
  phone.decisions = {1};
  vs results;
  m.GSM_couplingAuto("900", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(phone.only("RESULT"), (vs{"RESULT|No Coupling Values,,,,,FAIL"}));
  const vs sent = fake.exchanges();
  EXPECT_EQ(vs(sent.end() - 3, sent.end()), (vs{"CMD SYST:UBR", "CMD *RST", "CMD *CLS"}));
}

TEST_F(T650CouplingTest, ACouplingStepNeedsAGsmNetworkWord) {
  vs results;
  m.GPRS_CouplingAuto("WCDMA", results);
  EXPECT_EQ(phone.only("RESULT"), (vs{"RESULT|Network for Auto-Coupling,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(fake.exchanges().empty());
}

TEST_F(T650CouplingTest, TheCableSetsTheCableValuesAndOneAndAHalfDecibel) {
  m.couplerType = "(cable)";
  m.Imei = "123456000000000";
  m.cableLossBlocks[0][2] = 3.0;  // 1800 RX cable loss
  vs results;
  m.GSM_couplingAuto("1800", results);
  EXPECT_EQ(fake.exchanges().back(), "CMD SYST:SETT:PATT:LEV 1.5,1.5");
  EXPECT_EQ(m.RX1800[1], 5.0);
  EXPECT_EQ(m.TX900[2], 1.5);
}

// The coupling by model: the model's record through the main program, the level limit 5 dB lower.
TEST_F(T650CouplingTest, TheCouplingByModelTakesTheModelsRecord) {
  m.PhoneType = "MODEL A";
  phone.msParam["MPN.DAT|[MODEL A]"] = "1;S;2;(C716)";
  phone.records["MPN.DAT|[MODEL A]"] = phone.records["MPN.DAT|[Model A]"];
  vs results;
  m.GSM_CouplingModel("900/1800", results);
  EXPECT_EQ(phone.only("MSPARAM"), (vs{"MSPARAM|MPN.DAT|[MODEL A]|User|"}));
  const vs sent = fake.exchanges();
  EXPECT_EQ(vs(sent.end() - 2, sent.end()), (vs{"ASK RFG:GSM:LEV -65.0;*ESR?", "CMD SYST:SETT:PATT:LEV 20.0,6.0"}));
  EXPECT_EQ(m.lastPhoneType, "S");
  EXPECT_FALSE(m.stopFlag);

  // The model word that only the coupling by model knows.
  fake.log.clear();
  phone.events.clear();
  m.GSM_CouplingModel("WCDMA", results);
  EXPECT_EQ(m.autoCouplingNetwork, "WCDMA");
  EXPECT_TRUE(phone.only("RESULT").empty());
}

// A TAC table whose chain comes back to itself ends the search: no record is asked for, the
// operator decides about the missing values.
TEST_F(T650CouplingTest, ATableChainThatComesBackEndsTheSearch) {
  fixtures::writeCplDbFile(dir.path(), "Standard\\TAC6N.DAT", {"-7,MPN.DAT", "-1,TAC6N.DAT", "123456,Model A"});
  m.PhoneType = "MODEL B";
  phone.decisions = {0};
  vs results;
  m.GSM_CouplingModel("900", results);
  EXPECT_TRUE(phone.only("MSPARAM").empty());
  EXPECT_EQ(phone.only("DECISION").size(), 1u);
}

// ---- Coupling losses of the coupling-factor wizard ----

class T650CouplingLossTest : public ::testing::Test {
 protected:
  T650CouplingLossTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    m.EGsm900LowChannel = 975, m.EGsm900MidChannel = 62, m.EGsm900HighChannel = 124, m.EGsm900BcchChannel = 20;
    m.Gsm1800LowChannel = 512, m.Gsm1800MidChannel = 698, m.Gsm1800HighChannel = 885, m.Gsm1800BcchChannel = 700;
    fake.answer(":CALL:MSINFO:IMEI?", "354321987654320");
    fake.answer(":MEAS:RFTR:POWER? ", "15.25");
    fake.answer(":CALL:MSINFO:RXLevel?", "29");
  }
  ~T650CouplingLossTest() override { events.unhookAll(m); }
  vs lossLines() const {
    vs lines;
    for (const std::string& e : events.withPrefix("RESULT "))
      if (e.rfind("RESULT TX,", 0) == 0 || e.rfind("RESULT RX,", 0) == 0) lines.push_back(e.substr(7));
    return lines;
  }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT650 m;
  EventLog events;
};

TEST_F(T650CouplingLossTest, The900LossesAreMeasuredExtendedChannelFirst) {
  std::string imei = "old";
  m.CPL_GSM_meas900(imei);
  EXPECT_EQ(imei, "-354321987654320");
  // TX: 33 - 15.25 = 17.75, rounded with .x5 down; RX: 110 - (60 + 29).
  EXPECT_EQ(m.couplingText,
            "RXE900=21.0,21.0,21.0\nTXE900=17.7,17.7,17.7\nRX900=21.0,21.0,21.0\nTX900=17.7,17.7,17.7\n");
  EXPECT_EQ(lossLines(),
            (vs{"TX,,,17.7,dB", "RX,,,21.0,dB", "TX,,,17.7,dB", "RX,,,21.0,dB", "TX,,,17.7,dB", "RX,,,21.0,dB"}));
  vs channels;
  for (const std::string& e : fake.exchanges())
    if (e.rfind("CMD CONF:GSM:BS:TCH:ARFC ", 0) == 0) channels.push_back(e.substr(25));
  EXPECT_EQ(channels, (vs{"975", "62", "124"}));
  const vs sent = fake.exchanges();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "CMD SYST:SETT:PATT:LEV 0.0,0.0"), sent.end());
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(T650CouplingLossTest, AnRxLevelOf255StopsAfterTheChannelsTxLine) {
  fake.queue(":CALL:MSINFO:RXLevel?", {"29", "255"});
  std::string imei;
  m.couplingText = "before\n";
  m.CPL_GSM_meas900(imei);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(lossLines(), (vs{"TX,,,17.7,dB"}));
  EXPECT_EQ(m.couplingText, "before\n");
}

TEST_F(T650CouplingLossTest, TwoMembersInARowBothAppend) {
  std::string imei;
  m.CPL_GSM_meas900(imei);
  m.CPL_GSM_meas1800(imei);
  // 1800: TX against 30 dBm: 14.75 gives 14.7 (x.x5 rounds down).
  EXPECT_EQ(m.couplingText,
            "RXE900=21.0,21.0,21.0\nTXE900=17.7,17.7,17.7\nRX900=21.0,21.0,21.0\nTX900=17.7,17.7,17.7\n"
            "RX1800=21.0,21.0,21.0\nTX1800=14.7,14.7,14.7\n");
}

// The dual-band members set the second band's level and the phone's power levels between the bands:
// 900/1800 at -70 dBm printed with two decimals, 850/1900 at the model's -60 dBm as a whole number.
TEST_F(T650CouplingLossTest, TheDualBandMembersSetTheSecondBandsLevelsBetween) {
  m.gsm850Option = 1;
  m.Gsm850LowChannel = 128, m.Gsm850MidChannel = 190, m.Gsm850HighChannel = 251, m.Gsm850BcchChannel = 189;
  m.Gsm1900LowChannel = 513, m.Gsm1900MidChannel = 661, m.Gsm1900HighChannel = 809, m.Gsm1900BcchChannel = 600;
  struct Case {
    void (MT650::*member)(std::string&);
    vs between;
    const char* rxLine;  // RX at the member's level: 110 - (level + 29)
  };
  const Case cases[] = {
      {&MT650::CPL_GSM_meas9001800,
       {"CMD RFG:PCN:LEV -70.00", "CMD CONF:PCN:MS:CCH:PLEV 0", "CMD CONF:PCN:MS:TCH:PLEV 0",
        "CMD CONF:PCN:BS:TCH:ARFC 512"},
       "RX1800=11.0,11.0,11.0\n"},
      {&MT650::CPL_GSM_meas8501900,
       {"CMD RFG:PCS:LEV -60", "CMD CONF:PCS:MS:CCH:PLEV 0", "CMD CONF:PCS:MS:TCH:PLEV 0",
        "CMD CONF:PCS:BS:TCH:ARFC 513"},
       "RX1900=21.0,21.0,21.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between[0]);
    fake.log.clear();
    m.couplingText.clear();
    std::string imei;
    (m.*c.member)(imei);
    const vs sent = fake.exchanges();
    EXPECT_NE(std::search(sent.begin(), sent.end(), c.between.begin(), c.between.end()), sent.end());
    EXPECT_NE(m.couplingText.find(c.rxLine), std::string::npos) << m.couplingText;
  }
}

// ---- Coupler position finders ----

// The main program's side of a finder: the phone's power per position (set when the technician is
// asked for the position), the technician's answers to the X positions, the result lines.
struct FinderHost {
  FakeTransport* fake = nullptr;
  vs powers;
  size_t asked = 0;
  int decision = 2;
  vs continues;
  vs decisions;
  void onContinue(std::string text) {
    continues.push_back(text);
    if (text.rfind("Position \n", 0) == 0 && asked < powers.size()) fake->answer(":MEAS:RFTR:POWER?", powers[asked++]);
  }
  int onDecision(std::string text) {
    decisions.push_back(text);
    return decision;
  }
};

class T650FinderTest : public ::testing::Test, public TempProgramFolder {
 protected:
  T650FinderTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    host.fake = &fake;
    m.hook_CONTINUEEVENT(&host, &FinderHost::onContinue);
    m.hook_DECISIONEVENT(&host, &FinderHost::onDecision);
    m.EGsm900BcchChannel = 20;
    m.Gsm1800BcchChannel = 700;
    fake.answer(":CALL:MSINFO:IMEI?", "354321987654320");
    fake.answer("CALL:MSINFO:RXLEVEL?", "20");
    fake.answer(":CALL:MSINFO:RXLEVEL?", "20");
  }
  ~T650FinderTest() override {
    events.unhookAll(m);
    m.unhook_CONTINUEEVENT(&host, &FinderHost::onContinue);
    m.unhook_DECISIONEVENT(&host, &FinderHost::onDecision);
  }
  std::string posLog() const { return testsupport::readFile(dir.path() / "PosLog.Log"); }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"USB/RS232"};
  MT650 m;
  EventLog events;
  FinderHost host;
};

// The 900 band at one position: RX 20 on every channel gives 30, the power P adds 33 - P. The best
// position keeps the whole part of the best score so far: a later one wins only below it.
TEST_F(T650FinderTest, TheBestPositionFollowsTheTruncatingRule) {
  struct Case {
    vs powers;  // 63 - score
    const char* position;
  };
  for (const Case& c : {Case{{"22.3", "21.8", "23.1", "22.7", "25"}, "POSITION=5\n"},
                        Case{{"22.3", "22.8", "22.1", "22.7", "22.5"}, "POSITION=1\n"}}) {
    SCOPED_TRACE(c.position);
    host.powers = c.powers;
    host.asked = 0;
    m.couplingSetupText = "GSM900";
    m.couplingText.clear();
    EXPECT_TRUE(m.CPL_GSM_positionFinder("GSM900"));
    EXPECT_EQ(m.couplingText, c.position);
  }
  const std::string text = posLog();
  EXPECT_NE(text.find("All positions\t900\t1800\t1900\t850\tSum\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("P5\t\t40.50\t0.00\t0.00\t0.00\t40.50\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Overall best position is 1\r\n"), std::string::npos) << text;
  // Channels 1 to 124 in steps of 20 at every position, in the 900 band's dialect.
  const vs sent = fake.exchanges();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "CMD CONF:GSM:BS:TCH:ARFC 121"), 10);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "CMD CONF:GSM:BS:TCH:ARFC 141"), 0);
  EXPECT_EQ(events.withPrefix("RESULT Best position for 900 is,,,").size(), 2u);
}

TEST_F(T650FinderTest, ASetUpNamingNoBandGivesNoPosition) {
  m.couplingSetupText = "WCDMA";
  m.couplingText = "kept\n";
  EXPECT_FALSE(m.CPL_GSM_positionFinder("WCDMA"));
  EXPECT_EQ(m.couplingText, "kept\n");
  EXPECT_EQ(events.withPrefix("RESULT Position Finder,,,,,FAIL").size(), 1u);
  EXPECT_TRUE(fake.exchanges().empty());
}

TEST_F(T650FinderTest, EveryXPositionDeclinedGivesTheFirst) {
  m.couplingSetupText = "GSM900,CouplerXY";
  host.decision = 2;
  EXPECT_TRUE(m.CPL_GSM_positionFinderXY(3));
  EXPECT_EQ(m.couplingText, "POSITION=3A\n");
  EXPECT_EQ(host.decisions.size(), 5u);
  const vs sent = fake.exchanges();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ASK :MEAS:RFTR:POWER?"), 0);
}

TEST_F(T650FinderTest, TheXPositionWithTheLargestReadingWins) {
  m.couplingSetupText = "GSM900,CouplerXY";
  host.decision = 1;
  fake.queue(":MEAS:RFTR:POWER?", {"10", "12", "15", "15", "9"});
  EXPECT_TRUE(m.CPL_GSM_positionFinderXY(2));
  EXPECT_EQ(m.couplingText, "POSITION=2C\n");
  EXPECT_NE(posLog().find("Pos2C: 35.00\r\n"), std::string::npos) << posLog();
}

}  // namespace
}  // namespace drivertest
