// The CDMA and EV-DO coupler operations through the coupling host: the reference-coupling entry
// (reference coupling and auto position) and the position finders combined with the LTE search,
// against a simulated reference phone whose FER follows the base level and whose powers follow the
// channel and the coupler position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "BasicException.h"
#include "cdmareferencephone.h"
#include "coupling_host.h"

namespace couplinghost {
namespace {

// Fixture for the coupling tests. The simulated phone is fed each command line the test set sees,
// so its answers track the base level and channel while the operation runs. A test first calls
// settings(), then prepare() with the technology text, then the operation on cdma, and checks the
// commands sent, the prompts shown and the fields of common.
class CdmaCoupling : public CouplingHost {
 protected:
  // The reference phone: near its FER limit at -80.6, -82.6 and -79.6 dBm on the low, mid and high
  // channel, with maximum powers of 4.0, 3.5 and 5.1 dBm there.
  sim::CdmaReferencePhone phone{
      set, {{1013, -80.6}, {384, -82.6}, {777, -79.6}}, {{1013, 4.0}, {384, 3.5}, {777, 5.1}}, 1013};

  // The service option goes into mobilesettings.ini here, before a test body runs, so a test that
  // needs another one must derive a fixture. The null check leaves early because everything below
  // it writes through common.
  explicit CdmaCoupling(int serviceOption = 55) {
    if (common == nullptr) return;
    writeDataFile("Data/Init/carrier.ini", {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145",
                                            "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    writeDataFile("Data/Init/mobilesettings.ini",
                  {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=" + std::to_string(serviceOption),
                   "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
    common->EvUsCellularLowChannel = 1013;
    common->EvUsCellularMidChannel = 384;
    common->EvUsCellularHighChannel = 777;
    set.setAnswer("CALL:CDMA:MSINfo:CAP? US800", "YES");
    set.setAnswer("FETCh:CDMA:RFTX:POWer?", "-25.0");
    set.setAnswer("CALCulate:MAV?", "-25.0");
    // A test that installs its own observer replaces this one and has to call phone.follow()
    // itself, or the phone stops reacting.
    set.setObserver([this](const std::string& line) { phone.follow(line); });
  }
  // The observer captures this and uses phone, which is destroyed before the base class's set.
  // Clearing it here keeps a late command from reaching a dead phone.
  ~CdmaCoupling() override { set.setObserver(nullptr); }

  // The operator's coupling settings: one carrier, the calculation type, cable values of 24 dBm and
  // -104 dBm in every band class.
  void settings(const std::string& calculation) {
    // Each list holds one value per band class, and the band picks the entry. The expected
    // couplings follow from these values: transmit is 24 minus the phone's maximum power, receive
    // is its sensitivity plus 104.
    cdmaParameters.push_back(
        {"VZW", calculation, "24.0,24.0,24.0,24.0,24.0,24.0;", "-104.0,-104.0,-104.0,-104.0,-104.0,-104.0;", "PHONES"});
  }
};

class CdmaCouplingSo3 : public CdmaCoupling {
 protected:
  // TEST_F builds its fixture without arguments, so service option 3 needs a class of its own.
  CdmaCouplingSo3() : CdmaCoupling(3) {}
};

TEST_F(CdmaCouplingSo3, AutoPositionWithoutALoopbackServiceOptionPagesNothing) {
  settings("Coupler only");
  prepare("CDMA US800");
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 1));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Service Option = 3\nPlease Select a Loop Back Service Option\n");
  EXPECT_EQ(sentCountStarting(":CALL:CDMA:BSOR"), 0u);
  EXPECT_EQ(sentCountStarting(":CALL:CDMA:REG"), 0u);
}

// The band text is matched by case: "us 800" is refused before any control channel is configured.
TEST_F(CdmaCoupling, AWrongBandTextGivesFalse) {
  settings("Coupler only");
  prepare("CDMA US800");
  common->couplingAbortFlag = 0;
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("us 800", 1));
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"Wrong band"});
  EXPECT_EQ(sentCountStarting(":CONF:CDMA:BS:CCH"), 0u);
}

TEST_F(CdmaCoupling, ShortCouplingSettingsListsAreAnErrorOfTheOperation) {
  // "US PCS" reads the second entry of each list.
  cdmaParameters.push_back({"VZW", "Coupler only", "24.0;", "-104.0;", "PHONES"});
  prepare("CDMA USPCS");
  int code = 0;
  try {
    cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0);
  } catch (BasicException* e) {
    // The exception is thrown as a pointer, so the handler owns it and must delete it after
    // reading the code.
    code = e->code;
    delete e;
  }
  EXPECT_EQ(code, 10101);
  EXPECT_EQ(sentCountStarting(":CONF:CDMA:BS:CCH"), 0u);
}

TEST_F(CdmaCoupling, AutoPositionReportsTheStrongestRow) {
  phone.averageIsMaxPower = false;
  // This is the reading for row 1; the prompts for rows 2 to 5 replace it.
  set.setAnswer("CALCulate:MAV?", "11.0");
  const std::map<std::string, std::string> powerOfRow = {{"2", "10.0"}, {"3", "14.5"}, {"4", "12.0"}, {"5", "9.0"}};
  onContinueBox = [&](const std::string& text) {
    const std::string prefix = "Position \n";
    // The answer changes while the prompt is open, so the next reading belongs to the row just
    // named. The digit after the prefix is the key, and at() throws for a row outside 2 to 5.
    if (text.rfind(prefix, 0) == 0) set.setAnswer("CALCulate:MAV?", powerOfRow.at(text.substr(prefix.size(), 1)));
  };
  settings("Coupler only");
  prepare("CDMA US800");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 1));
  // The readings are 11.0, 10.0, 14.5, 12.0 and 9.0 for rows 1 to 5, so row 3 wins.
  EXPECT_EQ(common->couplingText, "POSITION=3\n");
  EXPECT_TRUE(sawEvent("RESULT|Overall best position is ,,,3"));
  EXPECT_TRUE(sentInOrder({":CALL:CDMA:REGistration:CLEAr", ":CALL:CDMA:BSORiginate", ":CALL:CDMA:BSR"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:BSR"), 1u);
}

TEST_F(CdmaCoupling, CouplerOnlyReferenceCouplingAppendsTheKeyLines) {
  settings("Coupler only");
  prepare("CDMA US800");
  // Text already present must survive, since the operation appends its lines.
  common->couplingText = "UEPWRCLS=3\n";
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  // Values run low, mid, high. Receive: -80.6 + 104 = 23.4, -82.6 + 104 = 21.4, -79.6 + 104 =
  // 24.4. Transmit: 24 - 4.0 = 20, 24 - 3.5 = 20.5, 24 - 5.1 = 18.9.
  EXPECT_EQ(common->couplingText, "UEPWRCLS=3\nRXUS800= 23.4,21.4,24.4\nTXUS800= 20,20.5,18.9\n");
  EXPECT_EQ(common->autoCouplingActive, 0);
  EXPECT_TRUE(sentInOrder({"CONF:COUP:STAT OFF", ":CALL:CDMA:BSORiginate", ":CALL:CDMA:BSR"}));
}

TEST_F(CdmaCoupling, StopDuringASearchGivesFalse) {
  settings("Coupler only");
  prepare("CDMA US800");
  common->couplingText = "KEPT\n";
  // The technician presses Stop while the test set measures the FER.
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":MEAS:CDMA:ARR:RFRX:FER 1") HostClock::stopPressed = true;
  });
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "KEPT\n");
  // A single FER measurement shows that the search ends at the stop and does not try another
  // level.
  EXPECT_EQ(sentCount(":MEAS:CDMA:ARR:RFRX:FER 1"), 1u);
}

// Stop is pressed at the prompt for row 3, when the search is only part done. No position may be
// reported from the rows before it, and the stop must not be shown as a failed power measurement.
TEST_F(CdmaCoupling, StopDuringTheAutoPositionGivesFalseWithoutAFailurePrompt) {
  onContinueBox = [](const std::string& text) {
    if (text.rfind("Position \n3", 0) == 0) HostClock::stopPressed = true;
  };
  settings("Coupler only");
  prepare("CDMA US800");
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 1));
  EXPECT_EQ(common->couplingText, "");
  EXPECT_FALSE(sawEvent("CONTINUE|Mobile failed Power Measurement on US800 Mid Channel"));
  EXPECT_EQ(sentCount(":CALL:CDMA:BSR"), 0u);
}

TEST_F(CdmaCoupling, YOnlyFinderLeavesTheLossOfEachRow) {
  phone.averageIsMaxPower = false;
  set.setAnswer("CALL:CDMA:MSINfo:MSCLass?", "2");  // US800 nominal 31 dBm
  set.setAnswer("CALCulate:MAV?", "20.0");
  const std::map<std::string, std::string> powerOfRow = {{"2", "21.0"}, {"3", "25.5"}, {"4", "22.0"}, {"5", "19.0"}};
  onContinueBox = [&](const std::string& text) {
    const std::string prefix = "Position \n";
    if (text.rfind(prefix, 0) == 0) set.setAnswer("CALCulate:MAV?", powerOfRow.at(text.substr(prefix.size(), 1)));
  };
  decisions = {2, 1};  // 1C refused, 1B taken
  settings("Coupler only");
  prepare("CDMA US800 LTE CouplerXY");
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderYOnly("CDMA US800 LTE CouplerXY"));
  // Loss is the nominal 31 dBm minus the reading: 31 - 20 = 11 for row 1, then 31 - 21 = 10, 31 -
  // 25.5 = 5.5, 31 - 22 = 9 and 31 - 19 = 12. Index 1 holds the CDMA losses, index 2 the LTE ones.
  EXPECT_EQ(common->positionLosses[1], (std::vector<double>{11.0, 10.0, 5.5, 9.0, 12.0}));
  // The prompt carries the accepted column B along with the row.
  EXPECT_EQ(eventsOf("CONTINUE")[2], "Position \n2B\n please.\n");
  EXPECT_EQ(set.commands().back(), ":CONF:CSYS NONe");
  EXPECT_EQ(HostClock::sleeps.back(), 10000);
}

TEST_F(CdmaCoupling, YOnlyFinderWithEveryColumnRefusedSetsNothingUp) {
  decisions = {2, 2, 2};
  settings("Coupler only");
  prepare("CDMA US800 LTE CouplerXY");
  // A value left from before shows that a refused run does not touch the stored losses.
  common->positionLosses[1] = {1.0};
  EXPECT_FALSE(cdma->CPL_CDMA_positionFinderYOnly("CDMA US800 LTE CouplerXY"));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Test Not Possible");
  EXPECT_EQ(eventsOf("DECISION").size(), 3u);
  EXPECT_EQ(sentCountStarting(":CALL:CDMA:BSOR"), 0u);
  EXPECT_EQ(common->positionLosses[1], std::vector<double>{1.0});
}

TEST_F(CdmaCoupling, BestXyFinderAddsTheLteLossesAndSkipsRefusedColumns) {
  phone.averageIsMaxPower = false;
  set.setAnswer("CALL:CDMA:MSINfo:MSCLass?", "2");
  set.setAnswer("CALCulate:MAV?", "20.0");  // CDMA loss 11 at every measured column
  // The row is fixed at 3 beforehand, so this finder only compares columns A to E within it.
  common->combinedBestY = 3;
  common->positionLosses[2] = {4.0, 1.0, 3.0, 2.0, 5.0};
  decisions = {1, 2, 1, 1, 1};  // 3B refused: its LTE loss alone would win
  settings("Coupler only");
  prepare("CDMA US800 LTE CouplerXY");
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderBestXY("CDMA US800 LTE CouplerXY"));
  // Totals are A 11 + 4 = 15, C 11 + 3 = 14, D 11 + 2 = 13 and E 11 + 5 = 16, so D wins. B would
  // total 12 if it were not left out.
  EXPECT_EQ(common->couplingText, "POSITION=3D\n");
  const std::string log = programFile("Combined_LteCdmaPosLog.Log");
  EXPECT_NE(log.find("TOTAL Lossed (CDMA+LTE) at Best Y-Position = 3"), std::string::npos);
  EXPECT_NE(log.find("Total LTE+CDMA LOSS 3D= 13"), std::string::npos);
  EXPECT_NE(log.find("Best Overall-Position Based on Loss= 3D"), std::string::npos);
}

// Without "CouplerXY" in the technology text there are no columns to compare: the stored best row
// is reported as it is and nothing is written to the combined log.
TEST_F(CdmaCoupling, BestXyFinderWithoutAnXyCouplerReportsTheRow) {
  common->combinedBestY = 3;
  settings("Coupler only");
  prepare("CDMA US800 LTE");
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderBestXY("CDMA US800 LTE"));
  EXPECT_EQ(common->couplingText, "POSITION=3\n");
  EXPECT_TRUE(sawEvent("RESULT|Overall best position is ,,,3"));
  EXPECT_EQ(programFile("Combined_LteCdmaPosLog.Log"), "");
}

// Turns the same phone into an EV-DO one on US PCS channels. The channel numbers in common must
// match the keys of both phone maps.
class EvdoCoupling : public CdmaCoupling {
 protected:
  EvdoCoupling() {
    // Returning early from the base constructor does not stop this one, so the check is repeated.
    if (common == nullptr) return;
    common->EvEVDOUSPCSLowChannel = 25;
    common->EvEVDOUSPCSMidchannel = 600;
    common->EvEVDOUSPCSHighChannel = 1175;
    phone.evdo = true;
    phone.channel = 25;
    phone.sensitivityOf = {{25, -80.0}, {600, -81.0}, {1175, -82.0}};
    phone.maxPowerOf = {{25, 4.0}, {600, 3.5}, {1175, 5.1}};
    // Called last, once the mode, channel and both maps are in place.
    phone.answer();
  }
};

TEST_F(EvdoCoupling, CouplerOnlyReferenceCouplingAppendsTheEvdoKeyLines) {
  settings("Coupler only");
  prepare("EV-DO USPCS");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0));
  // Receive is -80 + 104 = 24, -81 + 104 = 23 and -82 + 104 = 22. The maximum powers equal those
  // of the US800 phone, so the transmit values are the same, under keys that start with EVDO.
  EXPECT_EQ(common->couplingText, "EVDORXUSPCS= 24,23,22\nEVDOTXUSPCS= 20,20.5,18.9\n");
  EXPECT_EQ(common->autoCouplingActive, 0);
  EXPECT_TRUE(sentInOrder({"CONF:COUP:STAT OFF", ":CALL:EVDO:SESS:OPEN:ENAB 1", ":CALL:EVDO:CONN:OPEN"}));
}

TEST_F(EvdoCoupling, AConnectionThatCannotBeReEstablishedGivesFalse) {
  settings("Coupler only");
  prepare("EV-DO USPCS");
  common->couplingText = "KEPT\n";
  // The connection is lost at -81 dBm on the mid channel and never comes back.
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    // The comparison is on the exact text, so the level has to be sent with its decimal, as
    // "-81.0".
    if (line != ":CONF:EVDO:BS:LEV -81.0") return;
    // Opening a connection now puts the state back to IDLE, so every later attempt fails; the
    // three state changes below drop the connection that is up.
    set.setAnswer(":CALL:EVDO:CONNection:OPEN", "@set:CALL:EVDO:STATe=\"IDLE\"");
    set.setState("CALL:EVDO:STATe", "\"IDLE\"");
    set.setState("CALL:EVDO:CONNection:OPEN:STATus", "0");
    set.setState("STATus:OPERation:SIGNalling:EVDO:CONDition", "4");
  });
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0));
  // The failure leaves the earlier text alone, with no partial key lines from the low channel.
  EXPECT_EQ(common->couplingText, "KEPT\n");
  EXPECT_TRUE(sawEvent("CONTINUE|Mobile failed a Handoff"));
}

}  // namespace
}  // namespace couplinghost
