// The T620's coupler position finders through the coupling host: the T620 plug-in loaded through
// ModHub beside the T610's, the simulated T620 behind the TCP transport.
#include <gtest/gtest.h>

#include <algorithm>

#include "cdmareferencephone.h"
#include "coupling_host.h"

namespace couplinghost {
namespace {

class T620Coupling : public CouplingHost {
 protected:
  T620Coupling() : CouplingHost({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620") {
    if (common != nullptr) useFinderChannels();
  }
};

// The 850/1900 pass shows no IMEI line; the end without an XY coupler adds "Test finished." and a
// dashed line before the slider box.
TEST_F(T620Coupling, GsmFinderClosesWithTheEndOfTestLines) {
  prepare("GSM850,GSM1900");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  for (const std::string& e : events) EXPECT_NE(e.rfind("RESULT|IMEI = ", 0), 0u) << e;
  EXPECT_EQ(sentCount(":CALL:MSINFO:IMEI?"), 1u);  // still asked: its TAC is kept
  const std::string position = common->couplingText.substr(9, common->couplingText.size() - 10);
  ASSERT_EQ(common->couplingText, "POSITION=" + position + "\n");
  const long best = at("RESULT|Overall best position is ,,," + position);
  ASSERT_GE(best, 0);
  EXPECT_EQ(at("RESULT|Test finished."), best + 1);
  EXPECT_EQ(at("RESULT|" + std::string(31, '-')), best + 2);
  EXPECT_EQ(events.at(static_cast<size_t>(best + 3)),
            "CONTINUE|Please,\nset slider to position\n" + position +
                "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
}

// The XY coupler's end raises no end-of-test lines.
TEST_F(T620Coupling, GsmFinderWithAnXyCouplerHasNoEndOfTestLines) {
  decisions = {2, 1, 2, 1, 2};
  prepare("GSM900,CouplerXY");
  gsm->CPL_GSM_positionFinder(common->couplingSetupText);
  EXPECT_EQ(at("RESULT|Test finished."), -1);
  EXPECT_EQ(at("RESULT|" + std::string(31, '-')), -1);
}

// A first WCDMA connection that does not come up within 60 s: the registration is cleared, the
// cell set up again on the band's high channel, the phone registered again and the loopback tried
// once more with authentication.
TEST_F(T620Coupling, WcdmaFinderReregistersAfterAFailedFirstConnection) {
  set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "OFF");
  set.setObserver([this](const std::string& line) {
    if (line == ":CALL:WCDMa:UE:REGistration:CLEar") set.setAnswer(":CALL:WCDMA:NB:LOOPBACK?", "ON");
  });
  decisions = {1, 2, 2, 2, 2, 2};
  prepare("WCDMABANDI");
  wcdma->CPL_WCDMA_positionFinder(common->couplingSetupText);
  EXPECT_TRUE(
      sentInOrder({":CALL:WCDMa:UE:REGistration:CLEar", ":CALL:WCDMa:UE:REGistration?", ":CONF:CSYS NONe", "*RST;*OPC?",
                   ":CONFigure:WCDMa:NB:ULUarfcn 9888", ":CALL:WCDMa:UE:REGistration?", ":CONF:WCDM:NB:LOOP:AUTH ON",
                   ":CONF:WCDM:NB:LOOP:AUTH?", ":CONFigure:WCDMA:NB:LEVel -70.00"}));
  // The first attempt polls the loopback for 60 s only.
  const vs sent = set.commands();
  const auto clear = std::find(sent.begin(), sent.end(), ":CALL:WCDMa:UE:REGistration:CLEar");
  EXPECT_EQ(std::count(sent.begin(), clear, ":CALL:WCDMA:NB:LOOPBACK?"), 61);
  EXPECT_TRUE(common->runFlags[8]);
  EXPECT_EQ(common->couplingText.rfind("AUTHENTICATION = ON\n", 0), 0u) << common->couplingText;
}

// The automatic coupling of a phone of the known type on the 850 allocation, with GSM band 900:
// the 850 and 1800 parts (24 pairs) and the switch, and the same text on the second step.
TEST_F(T620Coupling, AutoCouplingOnThe850AllocationSendsTheSameTableTwice) {
  auto set3 = [](double* a, double x, double y, double z) { a[0] = x, a[1] = y, a[2] = z; };
  set3(common->TX850, 1, 2, 3);
  set3(common->RX850, 4, 5, 6);
  set3(common->TX1800, 7, 8, 9);
  set3(common->RX1800, 10, 11, 12);
  common->Imei = "351234567890124";
  common->imeiTac8 = "35123456";
  common->Sv_network_type = "GSM 850/900/1900";
  common->bandNumber = 900;
  common->bandName = "GSM850";
  const std::string table =
      ":CONFigure:COUPloss:DATA \"auto_cpl.cpl\",824.2,1,832.4,1,832.6,2,840.8,2,841.0,3,848.8,3,869.2,4,877.4,4,877.6,"
      "5,885.8,5,886.0,6,893.8,6,1710.2,7,1735.0,7,1735.2,8,1760.0,8,1760.2,9,1784.8,9,1805.2,10,1830.0,10,1830.2,11,"
      "1855.0,11,1855.2,12,1879.8,12";
  for (int step = 0; step < 2; ++step) {
    prepare("");
    vs results;
    gsm->GSM_couplingAuto("850", results);
    EXPECT_EQ(set.commands(), (vs{table, ":CONF:COUP:STAT ON"})) << "step " << step;
  }
}

// The CDMA reference coupling and the CDMA position finders on the T620: a reference phone on the
// US PCS channels 25, 600 and 1175, near its FER limit at -80.6, -82.6 and -79.6 dBm there, with
// maximum powers of 4.0, 3.5 and 5.1 dBm.
class T620CdmaCoupling : public CouplingHost {
 protected:
  explicit T620CdmaCoupling(int serviceOption = 55) : CouplingHost({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620") {
    if (common == nullptr) return;
    writeDataFile("Data/Init/carrier.ini", {"[VZW]", "CDMA BAND&=USPCS", "CDMA CONTROL CHANNEL=25", "CDMA SID=4145",
                                            "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    writeDataFile("Data/Init/mobilesettings.ini",
                  {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=" + std::to_string(serviceOption),
                   "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
    common->EvUspcsLowChannel = 25;
    common->EvUspcsMidChannel = 600;
    common->EvUspcsHighChannel = 1175;
    // Splitter losses of every band: the T620 corrects nothing by them.
    for (double& loss : common->cdmaSplitterLosses) loss = 1.5;
    set.setAnswer("CALL:CDMA:MSINfo:CAP? USPC", "YES");
    set.setAnswer("FETCh:CDMA:RFTX:POWer?", "-25.0");
    set.setAnswer("CALCulate:MAV?", "-25.0");
    set.setObserver([this](const std::string& line) { phone.follow(line); });
  }
  ~T620CdmaCoupling() override { set.setObserver(nullptr); }
  // The operator's coupling settings: one carrier, the calculation type, cable values of 24 dBm and
  // -104 dBm in every band class.
  void settings(const std::string& calculation) {
    cdmaParameters.push_back(
        {"VZW", calculation, "24.0,24.0,24.0,24.0,24.0,24.0;", "-104.0,-104.0,-104.0,-104.0,-104.0,-104.0;", "PHONES"});
  }

  sim::CdmaReferencePhone phone{
      set, {{25, -80.6}, {600, -82.6}, {1175, -79.6}}, {{25, 4.0}, {600, 3.5}, {1175, 5.1}}, 25};
};

class T620CdmaCouplingSo32 : public T620CdmaCoupling {
 protected:
  T620CdmaCouplingSo32() : T620CdmaCoupling(32) {}
};

TEST_F(T620CdmaCoupling, CouplerOnlyUsPcsAppendsTheLossesWithoutCorrection) {
  settings("Coupler only");
  prepare("CDMA USPCS");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0)) << ::testing::PrintToString(eventsOf("CONTINUE"));
  EXPECT_EQ(common->couplingText, "RXUSPCS= 23.4,21.4,24.4\nTXUSPCS= 20,20.5,18.9\n");
  EXPECT_EQ(common->autoCouplingActive, 0);
  EXPECT_TRUE(sentInOrder({"CONF:COUP:STAT OFF", ":CALL:CDMA:BSORiginate", ":CALL:CDMA:BSR"}));
  // Coupler only: no prompt at all.
  for (const std::string& text : eventsOf("CONTINUE")) EXPECT_EQ(text.find("Connect Mobile"), std::string::npos);
}

// Cable and coupler: the two prompts name the T620.
TEST_F(T620CdmaCoupling, CableAndCouplerPromptsNameTheT620) {
  settings("Cable + Coupler");
  prepare("CDMA USPCS");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0)) << ::testing::PrintToString(eventsOf("CONTINUE"));
  vs prompts;
  for (const std::string& text : eventsOf("CONTINUE"))
    if (text.rfind("Connect Mobile", 0) == 0) prompts.push_back(text);
  EXPECT_EQ(prompts, (vs{"Connect Mobile Directly\nto T620 with an RF Cable\npress CONTINUE\n",
                         "Connect Mobile to T620\nwith the RF Coupler\npress CONTINUE\n"}));
}

// The T620 has no IMT2000 band class: "Wrong band", nothing sent, and the coupling progress off.
TEST_F(T620CdmaCoupling, Imt2000IsAWrongBand) {
  settings("Coupler only");
  prepare("CDMA IMT2000");
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("IMT2000", 0));
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"Wrong band"});
  EXPECT_EQ(common->autoCouplingActive, 0);
  EXPECT_EQ(sentCountStarting(":CONF:CDMA:BS"), 0u);
}

// A service option that is no loop-back one ends the coupling before the registration; the
// finders then report the failure, sending nothing.
TEST_F(T620CdmaCouplingSo32, ANonLoopbackServiceOptionFailsAndTheFindersReportIt) {
  settings("Coupler only");
  prepare("CDMA USPCS");
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US PCS", 0));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Service Option = 32\nPlease Select a Loop Back Service Option\n");
  EXPECT_EQ(sentCountStarting(":CALL:CDMA:REG"), 0u);
  EXPECT_EQ(common->autoCouplingActive, 0);
  prepare("CDMA USPCS");
  EXPECT_FALSE(cdma->CPL_CDMA_positionFinderYOnly("CDMA USPCS"));
  EXPECT_FALSE(cdma->CPL_CDMA_positionFinderBestXY("anything"));
  EXPECT_TRUE(set.commands().empty()) << ::testing::PrintToString(set.commands());
  EXPECT_TRUE(events.empty());
}

// A fresh T620's finders search nothing: true, no command, no event.
TEST_F(T620CdmaCoupling, FindersOfAFreshModuleAnswerTrueAndSendNothing) {
  prepare("CDMA US800 LTE CouplerXY");
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderYOnly("CDMA US800 LTE CouplerXY"));
  EXPECT_TRUE(cdma->CPL_CDMA_positionFinderBestXY(""));
  EXPECT_TRUE(set.commands().empty()) << ::testing::PrintToString(set.commands());
  EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
  EXPECT_EQ(common->couplingText, "");
}

}  // namespace
}  // namespace couplinghost
