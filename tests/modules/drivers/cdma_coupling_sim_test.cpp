// The CDMA coupler operations against the simulated T610: a reference phone whose FER follows the
// base level and whose powers follow the channel and coupler position, driven through the module's
// coupling routines with a host that answers the prompts and the coupling settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

#include "CdmaRoutines.h"
#include "CouplingRoutines.h"
#include "RunHooks.h"
#include "cdmareferencephone.h"
#include "sim_rig.h"

namespace cplcsim {

using vs = std::vector<std::string>;

// The main program's side: records events, answers decisions from a queue and the coupling settings
// from its fields.
struct CouplingHost {
  MT610& m;
  vs events;
  std::deque<int> decisions;
  std::function<void(const std::string&)> onContinueText;
  std::string carriers = "VZW";
  std::string calculation = "Coupler only";
  std::string maxTxPowers = "24.0,24.0,24.0,24.0,24.0,24.0;";
  std::string sensitivities = "-104.0,-104.0,-104.0,-104.0,-104.0,-104.0;";
  std::string settingsName = "PHONES";

  explicit CouplingHost(MT610& module) : m(module) {
    m.hook_SENDRESULTEVENT(this, &CouplingHost::onResult);
    m.hook_CONTINUEEVENT(this, &CouplingHost::onContinue);
    m.hook_DECISIONEVENT(this, &CouplingHost::onDecision);
    m.hook_GETCDMAPARAMETEREVENT(this, &CouplingHost::onParameters);
    m.hook_LISTBOXENTRYEVENT(this, &CouplingHost::onList);
  }
  ~CouplingHost() {
    m.unhook_SENDRESULTEVENT(this, &CouplingHost::onResult);
    m.unhook_CONTINUEEVENT(this, &CouplingHost::onContinue);
    m.unhook_DECISIONEVENT(this, &CouplingHost::onDecision);
    m.unhook_GETCDMAPARAMETEREVENT(this, &CouplingHost::onParameters);
    m.unhook_LISTBOXENTRYEVENT(this, &CouplingHost::onList);
  }
  CouplingHost(const CouplingHost&) = delete;
  CouplingHost& operator=(const CouplingHost&) = delete;

  void onResult(std::string line) { events.push_back("RESULT|" + line); }
  void onContinue(std::string text) {
    events.push_back("CONTINUE|" + text);
    if (onContinueText) onContinueText(text);
  }
  int onDecision(std::string text) {
    events.push_back("DECISION|" + text);
    if (decisions.empty()) return 0;
    const int answer = decisions.front();
    decisions.pop_front();
    return answer;
  }
  void onParameters(std::string* list, std::string* calc, std::string* maxTx, std::string* sens, std::string* name) {
    *list = carriers;
    *calc = calculation;
    *maxTx = maxTxPowers;
    *sens = sensitivities;
    *name = settingsName;
  }
  void onList(std::string prompt, std::string choices, std::string* answer) {
    events.push_back("LIST|" + prompt + "|" + choices);
    *answer = choices.substr(0, choices.find('~'));
  }
  vs only(const std::string& prefix) const {
    vs out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

// The technician's Stop button as the main program reports it.
struct StopButton {
  static inline bool pressed = false;
  static bool query() { return pressed; }
  StopButton() {
    pressed = false;
    runhooks::setStopQuery(&StopButton::query);
  }
  ~StopButton() { runhooks::setStopQuery(nullptr); }
};

// A US800 reference phone: per channel the level at which its FER is near (3 %), 0 above, 50 below,
// and its maximum power; the simulator answers by the level and channel last sent.
struct CdmaCouplingSimTest : drivertest::SimRig {
  std::unique_ptr<CouplingHost> host;
  sim::CdmaReferencePhone phone{
      set, {{1013, -80.6}, {384, -82.6}, {777, -79.6}}, {{1013, 4.0}, {384, 3.5}, {777, 5.1}}, 1013};
  StopButton stop;
  // A FER progress caption at which Stop is pressed, and the captions of the progress events.
  std::string stopAtCaption;
  vs captions;
  std::function<void(const std::string&)> onCaption;

  explicit CdmaCouplingSimTest(int serviceOption = 55) {
    fixtures::writeCarrierIni(dir.path(), {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145",
                                           "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    fixtures::writeMobileSettingsIni(
        dir.path(), {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=" + std::to_string(serviceOption),
                     "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
    m.EvUsCellularLowChannel = 1013;
    m.EvUsCellularMidChannel = 384;
    m.EvUsCellularHighChannel = 777;
    m.couplingSetupText = "CDMA US800";
    set.setAnswer("CALL:CDMA:MSINfo:CAP? US800", "YES");
    set.setAnswer("FETCh:CDMA:RFTX:POWer?", "-25.0");
    set.setAnswer("CALCulate:MAV?", "-25.0");
    m.sv_option_cdma = 1;
    set.setObserver([this](const std::string& line) { phone.follow(line); });
    host = std::make_unique<CouplingHost>(m);
    m.hook_SETAUTOCOUPLINGPROGRESSEVENT(this, &CdmaCouplingSimTest::onProgress);
    set.clearCommands();
  }
  ~CdmaCouplingSimTest() override {
    m.unhook_SETAUTOCOUPLINGPROGRESSEVENT(this, &CdmaCouplingSimTest::onProgress);
    host.reset();
    set.setObserver(nullptr);
  }

  void onProgress(int, std::string caption, int) {
    captions.push_back(caption);
    if (onCaption) onCaption(caption);
    if (!stopAtCaption.empty() && caption == stopAtCaption) StopButton::pressed = true;
  }
  // The base levels sent, in order.
  std::vector<std::string> levelsSent() const {
    std::vector<std::string> levels;
    for (const auto& line : sent())
      if (line.rfind(":CONF:CDMA:BS:LEV ", 0) == 0) levels.push_back(line.substr(18));
    return levels;
  }
  bool sentLine(const std::string& text) const { return count(text) > 0; }
  bool sentStarting(const std::string& prefix) const {
    for (const auto& line : sent())
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

struct CdmaCouplingSo3Test : CdmaCouplingSimTest {
  CdmaCouplingSo3Test() : CdmaCouplingSimTest(3) {}
};

TEST_F(CdmaCouplingSo3Test, NoLoopbackServiceOptionEndsBeforeAnyCall) {
  coupling::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(host->only("CONTINUE|Service"),
            vs{"CONTINUE|Service Option = 3\nPlease Select a Loop Back Service Option\n"});
  EXPECT_FALSE(sentStarting(":CALL:CDMA:BSOR"));
  EXPECT_FALSE(sentStarting(":CALL:CDMA:REG"));
}

TEST_F(CdmaCouplingSimTest, WrongBandTextMeasuresNothing) {
  m.couplingAbortFlag = 0;
  coupling::evSetCRefCpl(m, "us 800", 1);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(host->only("CONTINUE|"), vs{"CONTINUE|Wrong band"});
  EXPECT_FALSE(sentStarting(":CONF:CDMA:BS:CCH"));
}

TEST_F(CdmaCouplingSimTest, AutoPositionReportsTheStrongestRow) {
  const std::map<std::string, std::string> powerOfRow = {{"2", "10.0"}, {"3", "14.5"}, {"4", "12.0"}, {"5", "9.0"}};
  phone.averageIsMaxPower = false;
  set.setAnswer("CALCulate:MAV?", "11.0");
  host->onContinueText = [&](const std::string& text) {
    const std::string prefix = "Position \n";
    if (text.rfind(prefix, 0) == 0) set.setAnswer("CALCulate:MAV?", powerOfRow.at(text.substr(prefix.size(), 1)));
  };
  coupling::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(m.couplingAbortFlag, 0);
  EXPECT_EQ(m.couplingText, "POSITION=3\n");
  EXPECT_EQ(host->only("RESULT|Overall"), vs{"RESULT|Overall best position is ,,,3"});
  EXPECT_TRUE(sentStarting(":CALL:CDMA:BSOR"));
  EXPECT_EQ(count(":CALL:CDMA:BSR"), 1u);
  // Row 1 needs no prompt: the slider question asked for it.
  EXPECT_EQ(host->only("CONTINUE|Position").size(), 4u);
  EXPECT_EQ(host->only("CONTINUE|Set Slider"), vs{"CONTINUE|Set Slider Position to\n1\n please.\n"});
}

TEST_F(CdmaCouplingSimTest, CouplerOnlyReferenceCouplingAppendsTheLosses) {
  m.couplingText = "KEEP\n";
  coupling::evSetCRefCpl(m, "US 800", 0);
  EXPECT_EQ(m.couplingAbortFlag, 0) << ::testing::PrintToString(host->only("CONTINUE|"));
  EXPECT_EQ(m.couplingText, "KEEP\nRXUS800= 23.4,21.4,24.4\nTXUS800= 20,20.5,18.9\n");
  EXPECT_EQ(m.autoCouplingActive, 0);
  EXPECT_TRUE(sentLine("CONF:COUP:STAT OFF"));
  // Coupler only: no connection prompts.
  EXPECT_TRUE(host->only("CONTINUE|Connect").empty());
}

TEST_F(CdmaCouplingSimTest, CableAndCouplerMeasuresBothPathsAndKeepsTheCableValues) {
  host->calculation = "Cable + Coupler";
  // Over the cable the phone is 20 dB more sensitive and strong; in the coupler as above.
  const std::map<int, double> couplerSensitivity = phone.sensitivityOf, couplerPower = phone.maxPowerOf;
  phone.sensitivityOf = {{1013, -102.0}, {384, -103.0}, {777, -104.0}};
  phone.maxPowerOf = {{1013, 24.0}, {384, 23.5}, {777, 24.1}};
  host->onContinueText = [&](const std::string& text) {
    if (text.rfind("Connect Mobile to T610", 0) != 0) return;
    phone.sensitivityOf = couplerSensitivity;
    phone.maxPowerOf = couplerPower;
  };
  coupling::evSetCRefCpl(m, "US 800", 0);
  EXPECT_EQ(m.couplingAbortFlag, 0);
  EXPECT_EQ(m.couplingText, "RXUS800= 21.4,20.4,24.4\nTXUS800= 20,20,19\n");
  EXPECT_EQ(host->only("CONTINUE|Connect"),
            (vs{"CONTINUE|Connect Mobile Directly\nto T610 with an RF Cable\npress CONTINUE\n",
                "CONTINUE|Connect Mobile to T610\nwith the RF Coupler\npress CONTINUE\n"}));
  // The cable phase's sensitivities replace the stored ones; the phone was released in between.
  EXPECT_EQ(std::vector<double>(coupling::crefSensitivity(m), coupling::crefSensitivity(m) + 3),
            (std::vector<double>{-102.0, -103.0, -104.0}));
  EXPECT_EQ(count(":CALL:CDMA:BSR"), 2u);
  EXPECT_EQ(m.autoCouplingStep(), 5.0f);
}

TEST_F(CdmaCouplingSimTest, DroppedCallIsPagedAgainAndTheSearchGoesOn) {
  // The call is up on the low channel; the phone is near its sensitivity at -101.0 dBm.
  phone.sensitivityOf[1013] = -101.0;
  m.cdmaPhoneBands = "US800,";
  coupling::crefBand(m) = "US800";
  coupling::crefControlChannel(m) = 283;
  coupling::crefTrafficLevel(m) = -15.6;
  set.setState("STATus:OPERation:SIGNalling:CDMA:CONDition", "8");
  m.record(cdma::kTrafficBand) = "US800";
  m.record(cdma::kTrafficChannel) = "1013";
  m.record(cdma::kTrafficRadioConfig) = "3";
  m.record(cdma::kTrafficServiceOption) = "55";
  phone.dropAtLevel = -104.0;
  double sensitivity = 1.0;
  coupling::crefFindSens(m, -104.0, -110.0, -98.0, false, sensitivity);
  EXPECT_EQ(sensitivity, -101.0);
  EXPECT_EQ(m.couplingAbortFlag, 0);
  const vs levels = levelsSent();
  const auto drop = std::find(levels.begin(), levels.end(), "-104.0");
  ASSERT_LE(drop + 5, levels.end()) << ::testing::PrintToString(levels) << ::testing::PrintToString(host->events);
  // Paged again at -50 dBm, brought down through -80 and -90 dBm, then measured at -101.0 dBm.
  EXPECT_EQ(vs(drop + 1, drop + 5), (vs{"-50", "-80", "-90", "-101.0"}));
  const vs lines = sent();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind(":CALL:CDMA:BSOR", 0) == 0; }),
            1)
      << "one page after the drop";
}

TEST_F(CdmaCouplingSimTest, StopDuringASearchAbandonsTheCoupling) {
  m.couplingText = "KEEP\n";
  stopAtCaption = "FER @-67.5";
  coupling::evSetCRefCpl(m, "US 800", 0);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(m.couplingText, "KEEP\n");
  EXPECT_TRUE(m.stopFlag);
  // Nothing is measured after the Stop.
  const vs levels = levelsSent();
  EXPECT_EQ(std::count(levels.begin(), levels.end(), "-76.2"), 0);
}

TEST_F(CdmaCouplingSimTest, XyAutoPositionNeverReportsARefusedSlot) {
  phone.averageIsMaxPower = false;
  m.couplingSetupText = "CDMA US800 CouplerXY";
  set.setAnswer("CALCulate:MAV?", "-20.0");
  host->onContinueText = [&](const std::string& text) {
    if (text.rfind("Please,\nset slider to Y-position", 0) == 0) set.setAnswer("CALCulate:MAV?", "-30.0");
  };
  // X positions A to E: NO, YES, NO, YES, NO; the measured sums are negative, refused ones would be 0.
  host->decisions = {2, 1, 2, 1, 2};
  coupling::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(m.couplingText, "POSITION=1B\n");
  EXPECT_EQ(m.couplingAbortFlag, 0);
  EXPECT_EQ(host->only("CONTINUE|Set Slider"), vs{"CONTINUE|Set Slider Position to\n1C\n please.\n"});
  EXPECT_EQ(host->only("CONTINUE|Position \n2C").size(), 1u);

  // Every X position refused: no slot, false.
  m.couplingText.clear();
  host->decisions = {2, 2, 2, 2, 2};
  coupling::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(m.couplingText, "");
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(host->only("CONTINUE|Test Not Possible").size(), 1u);
}

TEST_F(CdmaCouplingSimTest, EvdoSearchAndPowerOnAnOpenConnection) {
  // An EV-DO phone on channel 384 of an open connection, near its PER limit at -80.0 dBm.
  phone.evdo = true;
  phone.channel = 384;
  phone.sensitivityOf[384] = -80.0;
  set.setState("CALL:EVDO:STATe", "\"CONNECTED\"");
  set.setState("CALL:EVDO:CONNection:OPEN:STATus", "1");
  set.setState("STATus:OPERation:SIGNalling:EVDO:CONDition", "8");
  double sensitivity = 1.0;
  coupling::crefDirEVDO(m, 0, -80.0, sensitivity);
  EXPECT_EQ(sensitivity, -80.0);
  EXPECT_EQ(m.couplingAbortFlag, 0);
  // A first reading within 5 % of the wide coupler search is measured once more.
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "PER @-80.0"), 2);

  double power = 0.0;
  coupling::crefEVDOPowDir(m, -77.0, power);
  EXPECT_EQ(power, 3.5);
  EXPECT_EQ(m.couplingAbortFlag, 0);
}

TEST_F(CdmaCouplingSimTest, EvdoSearchGivesUpWhenTheConnectionCannotBeReEstablished) {
  phone.evdo = true;
  phone.channel = 384;
  set.setState("CALL:EVDO:STATe", "\"CONNECTED\"");
  set.setState("CALL:EVDO:CONNection:OPEN:STATus", "1");
  set.setState("STATus:OPERation:SIGNalling:EVDO:CONDition", "8");
  // The connection is lost at -95 dBm and never comes back.
  set.setAnswer(":CALL:EVDO:CONNection:OPEN", "@set:CALL:EVDO:STATe=\"IDLE\"");
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":CONF:EVDO:BS:LEV -95.0") {
      set.setState("CALL:EVDO:STATe", "\"IDLE\"");
      set.setState("CALL:EVDO:CONNection:OPEN:STATus", "0");
      set.setState("STATus:OPERation:SIGNalling:EVDO:CONDition", "4");
    }
  });
  double sensitivity = 1.0;
  coupling::crefDirEVDO(m, 1, -95.0, sensitivity);
  EXPECT_EQ(sensitivity, 1.0);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(host->only("CONTINUE|Mobile failed a Handoff").size(), 1u) << ::testing::PrintToString(host->events);
}

}  // namespace cplcsim

namespace cplcsim {

// The EV-DO auto position after the coupling run's start (option check, operator's settings,
// carrier): an EV-DO phone on US800 whose maximum power the test set measures per slot.
struct EvdoAutoPositionTest : CdmaCouplingSimTest {
  EvdoAutoPositionTest() {
    phone.evdo = true;
    phone.averageIsMaxPower = false;
    m.sv_option_evdo = 1;
    m.EvEVDOUSCellularMidChannel = 384;
    m.EvEVDOUSPCSMidchannel = 600;
    m.couplingText.clear();
    set.setAnswer("MEASure:EVDO:ARRay:RFTX:POWer?", "3.5");
  }
  // The run's start as the coupling entry makes it, then the search.
  void search(const std::string& setupText) {
    m.couplingSetupText = setupText;
    coupling::CouplingSettings settings;
    coupling::prepareCouplingRun(m, settings);
    set.clearCommands();
    captions.clear();
    coupling::evEVDOAutoPos(m);
  }
  // The lines in this order among those the test set received.
  bool inOrder(const vs& lines) const {
    const vs all = sent();
    auto at = all.begin();
    for (const std::string& line : lines) {
      at = std::find(at, all.end(), line);
      if (at == all.end()) return false;
      ++at;
    }
    return true;
  }
  // The slot's power once the technician has moved the phone to the row ("Position \n<row>").
  void powersByRow(const std::map<std::string, std::string>& powerOfRow) {
    host->onContinueText = [this, powerOfRow](const std::string& text) {
      const std::string prefix = "Position \n";
      if (text.rfind(prefix, 0) == 0) set.setAnswer("MEASure:EVDO:ARRay:RFTX:POWer?", powerOfRow.at(text.substr(prefix.size(), 1)));
    };
  }
};

TEST_F(EvdoAutoPositionTest, ReportsTheSlotWithTheHighestMaximumPower) {
  powersByRow({{"2", "10.0"}, {"3", "14.5"}, {"4", "12.0"}, {"5", "9.0"}});
  search("EV-DO US800");
  EXPECT_EQ(m.couplingAbortFlag, 0) << ::testing::PrintToString(host->events);
  EXPECT_EQ(m.couplingText, "POSITION=3\n");
  EXPECT_EQ(host->only("RESULT|Overall"), vs{"RESULT|Overall best position is ,,,3"});
  EXPECT_EQ(host->only("CONTINUE|Starting"), vs{"CONTINUE|Starting Position Finder Test (EVDO)"});
  EXPECT_EQ(host->only("RESULT|Connection is active"), vs{"RESULT|Connection is active now, test starts"});
  // One session, one connection, one hand-off to the mid channel; both closed at the end.
  EXPECT_EQ(count(":CALL:EVDO:SESS:OPEN:ENAB 1"), 1u);
  EXPECT_EQ(count(":CALL:EVDO:CONN:OPEN"), 1u);
  EXPECT_EQ(count(":CALL:EVDO:HAND:ARFC 384"), 1u);
  EXPECT_EQ(count(":CALL:EVDO:HAND:BAND?"), 5u);
  EXPECT_TRUE(inOrder({"*RST;*OPC?", ":CONF:CSYS EVDO", ":CALL:EVDO:SESS:OPEN:ENAB 1", ":CALL:EVDO:CONN:OPEN",
                       ":CALL:EVDO:HAND:ARFC 384", ":MEAS:EVDO:ARR:RFTX:POW? 1", ":CALL:EVDO:CONN:CLOS",
                       ":CALL:EVDO:SESS:CLOS"}));
  // Each slot reports its steps under the slot's caption.
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Initialize"), 1);
}

TEST_F(EvdoAutoPositionTest, CouplerXyAddsTheLetterScan) {
  // Row 2 is the strongest; of the letters only B and D are accepted, D stronger. The power
  // follows the slot whose measurement starts.
  onCaption = [this](const std::string& caption) {
    const std::map<std::string, std::string> powers = {{"Meas Pos 1", "3.0"}, {"Meas Pos 2C", "11.0"},
                                                       {"Meas Pos 3C", "4.0"}, {"Meas Pos 4C", "5.0"},
                                                       {"Meas Pos 5C", "6.0"}, {"Meas Pos 2A", "20.0"},
                                                       {"Meas Pos 2B", "8.0"}, {"Meas Pos 2D", "9.5"},
                                                       {"Meas Pos 2E", "20.0"}};
    if (powers.count(caption)) set.setAnswer("MEASure:EVDO:ARRay:RFTX:POWer?", powers.at(caption));
  };
  host->decisions = {2, 1, 2, 1, 2};
  search("EV-DO US800 CouplerXY");
  EXPECT_EQ(m.couplingAbortFlag, 0) << ::testing::PrintToString(host->only("CONTINUE|"));
  EXPECT_EQ(host->only("CONTINUE|Set Slider"), vs{"CONTINUE|Set Slider Position to\n1C\n please.\n"});
  EXPECT_EQ(host->only("DECISION|").size(), 5u);
  EXPECT_EQ(m.couplingText, "POSITION=2D\n");
}

// A connection that cannot be had or kept ends the search with the failure prompt and no result.
struct EvdoConnectionFailure {
  const char* name;
  std::function<void(EvdoAutoPositionTest&)> arrange;
  const char* message;
};

const EvdoConnectionFailure kEvdoConnectionFailures[] = {
    {"SessionNeverOpens",
     [](EvdoAutoPositionTest& t) {
       t.set.setAnswer("CALL:EVDO:SESSion:OPEN:ENABle 1", "@set:CALL:EVDO:SESSion:OPEN:ENABle=1");
     },
     "Mobile failed to Open a Session"},
    // The state must read "CONNECTED" with its quotes.
    {"StateWithoutQuotes",
     [](EvdoAutoPositionTest& t) {
       t.set.setAnswer("CALL:EVDO:CONNection:OPEN",
                       "@set:CALL:EVDO:STATe=CONNECTED @set:CALL:EVDO:CONNection:OPEN:STATus=1 "
                       "@set:STATus:OPERation:SIGNalling:EVDO:CONDition=8");
     },
     "Mobile failed to Connect"},
    // Lost when the phone is moved to row 2, and never re-established.
    {"DroppedAtASlot",
     [](EvdoAutoPositionTest& t) {
       t.host->onContinueText = [&t](const std::string& text) {
         if (text.rfind("Position \n2\n", 0) != 0) return;
         t.set.setAnswer("CALL:EVDO:CONNection:OPEN", "@set:CALL:EVDO:STATe=\"IDLE\"");
         t.set.setState("CALL:EVDO:STATe", "\"IDLE\"");
         t.set.setState("CALL:EVDO:CONNection:OPEN:STATus", "0");
         t.set.setState("STATus:OPERation:SIGNalling:EVDO:CONDition", "4");
       };
     },
     "Mobile Dropped the Connection"},
};

struct EvdoAutoPositionFails : EvdoAutoPositionTest, ::testing::WithParamInterface<size_t> {};

TEST_P(EvdoAutoPositionFails, WithoutAResultAndWithTheConnectionLeftAsItIs) {
  const EvdoConnectionFailure& c = kEvdoConnectionFailures[GetParam()];
  c.arrange(*this);
  m.couplingText = "KEPT\n";
  search("EV-DO US800");
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(m.couplingText, "KEPT\n");
  EXPECT_EQ(host->only(std::string("CONTINUE|") + c.message).size(), 1u)
      << ::testing::PrintToString(host->only("CONTINUE|"));
  EXPECT_TRUE(host->only("RESULT|Overall").empty());
  EXPECT_EQ(count(":CALL:EVDO:SESS:CLOS"), 0u);
  EXPECT_EQ(count(":CALL:EVDO:CONN:CLOS"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvdoAutoPositionFails, ::testing::Range<size_t>(0, std::size(kEvdoConnectionFailures)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kEvdoConnectionFailures[info.param].name);
                         });

// The hand-off's check: the band word "USPC" stands for USPCS; a channel that is never confirmed
// costs a second attempt, and the slot is measured all the same.
struct EvdoHandOffCase {
  const char* name;
  const char* setup;
  const char* bandAnswer;
  const char* channelAnswer;
  size_t checksPerSlot;
};

const EvdoHandOffCase kEvdoHandOffCases[] = {
    {"UspcConfirmsUspcs", "EV-DO USPCS", "\"USPC\"", "600", 1},
    {"ChannelNeverConfirmed", "EV-DO US800", "\"US800\"", "999", 2},
};

struct EvdoAutoPositionHandOff : EvdoAutoPositionTest, ::testing::WithParamInterface<size_t> {};

TEST_P(EvdoAutoPositionHandOff, IsCheckedAtMostTwicePerSlot) {
  const EvdoHandOffCase& c = kEvdoHandOffCases[GetParam()];
  set.setAnswer("CALL:EVDO:HAND:BAND?", c.bandAnswer);
  set.setAnswer("CALL:EVDO:HAND:ARFC?", c.channelAnswer);
  powersByRow({{"2", "10.0"}, {"3", "9.0"}, {"4", "12.0"}, {"5", "9.0"}});
  search(c.setup);
  EXPECT_EQ(m.couplingAbortFlag, 0) << ::testing::PrintToString(host->only("CONTINUE|"));
  EXPECT_EQ(m.couplingText, "POSITION=4\n");
  EXPECT_EQ(count(":CALL:EVDO:HAND:BAND?"), 5 * c.checksPerSlot);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvdoAutoPositionHandOff, ::testing::Range<size_t>(0, std::size(kEvdoHandOffCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kEvdoHandOffCases[info.param].name);
                         });

}  // namespace cplcsim
