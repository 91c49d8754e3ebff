// The T620's coupler position finders through the coupling host: the T620 plug-in loaded through
// ModHub beside the T610's, the simulated T620 behind the TCP transport.
#include <gtest/gtest.h>

#include <algorithm>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class T620Coupling : public CouplingHost {
 protected:
  T620Coupling() : CouplingHost({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620") {
    if (common == nullptr) return;
    common->EGsm900LowChannel = 1, common->EGsm900MidChannel = 62, common->EGsm900HighChannel = 124;
    common->EGsm900BcchChannel = 20;
    common->Gsm850LowChannel = 128, common->Gsm850MidChannel = 190, common->Gsm850HighChannel = 251;
    common->Gsm850BcchChannel = 190;
    common->Gsm1900LowChannel = 512, common->Gsm1900MidChannel = 661, common->Gsm1900HighChannel = 810;
    common->Gsm1900BcchChannel = 661;
    common->WcdmaUlMidChannel[1] = 9750, common->WcdmaDlMidChannel[1] = 10700;
    common->WcdmaUlHighChannel[1] = 9888, common->WcdmaDlHighChannel[1] = 10838;
    common->WCDMA_Band = 1;
    set.setAnswer(":CALL:MSINFo:RXLevel?", "45");
    set.setAnswer(":CALL:MSINFo:RXQual?", "0");
    set.setAnswer(":CALC:MAV?", "31.5");
  }
  // The position in the events of the first one equal to event, or -1.
  long at(const std::string& event) const {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<long>(it - events.begin());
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

}  // namespace
}  // namespace couplinghost
