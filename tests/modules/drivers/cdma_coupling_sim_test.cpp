// The CDMA coupler operations against the simulated T610: a reference phone whose FER follows the
// base level and whose powers follow the channel and coupler position, driven through the module's
// coupling routines with a host that answers the prompts and the coupling settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

#include "CdmaCouplingRoutines.h"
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

// A US800 reference phone: per channel the level at which its FER is near (3 %), 0 above, 50 below,
// and its maximum power; the simulator answers by the level and channel last sent.
struct CdmaCouplingSimTest : drivertest::SimRig {
  std::unique_ptr<CouplingHost> host;
  std::map<int, double> sensitivityOf{{1013, -80.6}, {384, -82.6}, {777, -79.6}};
  std::map<int, double> maxPowerOf{{1013, 4.0}, {384, 3.5}, {777, 5.1}};
  bool averageIsMaxPower = true;
  int channel = 1013;
  double level = -50.0;

  explicit CdmaCouplingSimTest(int serviceOption = 55) {
    fixtures::writeCarrierIni(dir.path(), {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145",
                                           "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    fixtures::writeMobileSettingsIni(
        dir.path(), {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=" + std::to_string(serviceOption),
                     "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
    m.EvUsCellularLowChannel = 1013;
    m.EvUsCellularMidChannel = 384;
    m.EvUsCellularHighChannel = 777;
    cplcdma::couplingSetupText(m) = "CDMA US800";
    set.setAnswer("CALL:CDMA:MSINfo:CAP? US800", "YES");
    set.setAnswer("FETCh:CDMA:RFTX:POWer?", "-25.0");
    set.setAnswer("CALCulate:MAV?", "-25.0");
    m.sv_option_cdma = 1;
    set.setObserver([this](const std::string& line) { follow(line); });
    answer();
    host = std::make_unique<CouplingHost>(m);
    set.clearCommands();
  }
  ~CdmaCouplingSimTest() override {
    host.reset();
    set.setObserver(nullptr);
  }

  void follow(const std::string& line) {
    for (const char* key : {"ARFCN ", "TCH "}) {
      const size_t at = line.find(key);
      if (at != std::string::npos) channel = std::atoi(line.c_str() + at + std::string(key).size());
    }
    const std::string levelCommand = ":CONF:CDMA:BS:LEV ";
    if (line.rfind(levelCommand, 0) == 0) level = std::atof(line.c_str() + levelCommand.size());
    answer();
  }
  void answer() {
    const double sensitivity = sensitivityOf.count(channel) ? sensitivityOf[channel] : -90.0;
    const double fer = std::abs(level - sensitivity) < 0.05 ? 3.0 : level > sensitivity ? 0.0 : 50.0;
    set.setAnswer("FETCh:CDMA:RFRX:FER?", std::to_string(fer));
    // The maximum power over 10 measurements is the test set's average.
    if (averageIsMaxPower)
      set.setAnswer("CALCulate:MAV?", std::to_string(maxPowerOf.count(channel) ? maxPowerOf[channel] : 0.0));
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
  cplcdma::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(cplcdma::couplingAbortFlag(m), 1);
  EXPECT_EQ(host->only("CONTINUE|Service"),
            vs{"CONTINUE|Service Option = 3\nPlease Select a Loop Back Service Option\n"});
  EXPECT_FALSE(sentStarting(":CALL:CDMA:BSOR"));
  EXPECT_FALSE(sentStarting(":CALL:CDMA:REG"));
}

TEST_F(CdmaCouplingSimTest, WrongBandTextMeasuresNothing) {
  cplcdma::couplingAbortFlag(m) = 0;
  cplcdma::evSetCRefCpl(m, "us 800", 1);
  EXPECT_EQ(cplcdma::couplingAbortFlag(m), 1);
  EXPECT_EQ(host->only("CONTINUE|"), vs{"CONTINUE|Wrong band"});
  EXPECT_FALSE(sentStarting(":CONF:CDMA:BS:CCH"));
}

TEST_F(CdmaCouplingSimTest, AutoPositionReportsTheStrongestRow) {
  const std::map<std::string, std::string> powerOfRow = {{"2", "10.0"}, {"3", "14.5"}, {"4", "12.0"}, {"5", "9.0"}};
  averageIsMaxPower = false;
  set.setAnswer("CALCulate:MAV?", "11.0");
  host->onContinueText = [&](const std::string& text) {
    const std::string prefix = "Position \n";
    if (text.rfind(prefix, 0) == 0) set.setAnswer("CALCulate:MAV?", powerOfRow.at(text.substr(prefix.size(), 1)));
  };
  cplcdma::evSetCRefCpl(m, "US 800", 1);
  EXPECT_EQ(cplcdma::couplingAbortFlag(m), 0);
  EXPECT_EQ(cplcdma::couplingText(m), "POSITION=3\n");
  EXPECT_EQ(host->only("RESULT|Overall"), vs{"RESULT|Overall best position is ,,,3"});
  EXPECT_TRUE(sentStarting(":CALL:CDMA:BSOR"));
  EXPECT_EQ(count(":CALL:CDMA:BSR"), 1u);
  // Row 1 needs no prompt: the slider question asked for it.
  EXPECT_EQ(host->only("CONTINUE|Position").size(), 4u);
  EXPECT_EQ(host->only("CONTINUE|Set Slider"), vs{"CONTINUE|Set Slider Position to\n1\n please.\n"});
}

TEST_F(CdmaCouplingSimTest, CouplerOnlyReferenceCouplingAppendsTheLosses) {
  cplcdma::couplingText(m) = "KEEP\n";
  cplcdma::evSetCRefCpl(m, "US 800", 0);
  EXPECT_EQ(cplcdma::couplingAbortFlag(m), 0) << ::testing::PrintToString(host->only("CONTINUE|"));
  EXPECT_EQ(cplcdma::couplingText(m), "KEEP\nRXUS800= 23.4,21.4,24.4\nTXUS800= 20,20.5,18.9\n");
  EXPECT_EQ(cplcdma::autoCouplingFlag(m), 0);
  EXPECT_TRUE(sentLine("CONF:COUP:STAT OFF"));
  // Coupler only: no connection prompts.
  EXPECT_TRUE(host->only("CONTINUE|Connect").empty());
}

}  // namespace cplcsim
