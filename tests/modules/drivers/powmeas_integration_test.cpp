// The supply, audio and Bluetooth commands as the main program runs them: the T610 plug-in loaded
// through ModHub from a staged program folder with the three transports, over TCP to the simulated
// test set, whose record of received lines is compared with the expected commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommonTechnology.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

struct Page {
  vs shown;
  void onResult(std::string line) { shown.push_back(line); }
};

// Waits run through the recording sleeper; after a chosen number of them the simulated phone drops
// its call.
struct Waits {
  static inline int64_t now = 0;
  static inline std::vector<int> sleeps;
  static inline sim::TestSet* set = nullptr;
  static inline size_t dropCallAfter = 0;
  static void sleep(int ms) {
    sleeps.push_back(ms);
    now += ms;
    if (set && sleeps.size() == dropCallAfter) set->setAnswer("STATus:OPERation:SIGNaling:GSM:CONDition?", "0");
  }
  static int64_t clock() { return now; }
};

struct StagedT610 : ::testing::Test {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  CommonTechnology* common = nullptr;
  Page page;
  vs results;

  StagedT610() {
    fixtures::stageSimulatorFolder(dir, server.port(), {MT610_PLUGIN},
                                   {TCPLINK_PLUGIN, USBLINK_PLUGIN, GPIBLINK_PLUGIN});
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    hub = std::make_unique<ModHub>();
    Waits::sleeps.clear();
    Waits::set = nullptr;
    Waits::now = 50000;
    runhooks::setSleeper(&Waits::sleep);
    runhooks::setClock(&Waits::clock);
  }
  ~StagedT610() override {
    if (common) {
      common->unhook_SENDRESULTEVENT(&page, &Page::onResult);
      common->disconnectTransport();
    }
    runhooks::setSleeper(nullptr);
    runhooks::setClock(nullptr);
  }
  void selectTcp() {
    ProductModule* product = hub->getProductReference("T610");
    ASSERT_NE(product, nullptr);
    ASSERT_TRUE(product->selectTechnology("COMMON"));
    common = static_cast<CommonTechnology*>(product->getModuleReference());
    ASSERT_NE(common, nullptr);
    ASSERT_TRUE(product->selectTransport("TCP"));
    common->hook_SENDRESULTEVENT(&page, &Page::onResult);
    common->runStartTicks = static_cast<int>(runhooks::msSinceStart());
  }
};

TEST_F(StagedT610, AverageSupplyCurrentEndToEnd) {
  ASSERT_NE(hub->getTransportReference("TCP"), nullptr);
  ASSERT_NE(hub->getTransportReference("USB/RS232"), nullptr);
  ASSERT_NE(hub->getTransportReference("GPIB"), nullptr);
  selectTcp();
  common->COMMON_powMeas("AVG", results);
  EXPECT_EQ(page.shown, vs{"DC average current,-100,4000,250.5,mA,PASS"});
  EXPECT_EQ(set.commands(), vs{":MEAS:PSUP:ACUR?"});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "PS_CURRENT,0.00,AVG,250.5");
  EXPECT_EQ(common->failureCodes, "");

  // The peak current out of range fails once with the system failure code.
  set.setAnswer(":MEAS:PSUP:PCUR?", "4100.5");
  common->COMMON_powMeas("PEAK", results);
  EXPECT_EQ(page.shown.back(), "DC peak current,-100,4000,4100.5,mA,FAIL");
  EXPECT_EQ(common->failureCodes, "9-0,");
  EXPECT_EQ(common->Sv_Pfc, 1);
}

TEST_F(StagedT610, SupplyAndBatteryCommandSequences) {
  selectTcp();
  common->COMMON_powSupply("ON");
  common->COMMON_powVolt("3.8");
  Waits::set = &set;
  Waits::dropCallAfter = 3;
  common->COMMON_BatteryTest(results);
  EXPECT_EQ(set.commands(), (vs{":PSUPply:STATe ON", ":PSUPply:LEVel 3.8", ":CONF:CSYS?", ":STAT:OPER:SIGN:GSM:COND?",
                                ":STAT:OPER:SIGN:GSM:COND?", ":STAT:OPER:SIGN:GSM:COND?", ":STAT:OPER:SIGN:GSM:COND?",
                                "SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(Waits::sleeps, (std::vector<int>{6000, 6000, 6000}));
  EXPECT_EQ(page.shown,
            (vs{"Beginning Battery Test", "Waiting for device to drop the call", "Battery Time,,,18,Sec,PASS"}));
  EXPECT_EQ(results, vs{"Battery Test Time is the Measurement Time,18.00,"});
}

TEST_F(StagedT610, AudioVolumeAndBluetoothCommandSequences) {
  selectTcp();
  common->Sv_option_audio = 1;
  common->Li_Audio_volume_L = -20.0;
  common->Li_Audio_volume_H = 5.0;
  common->COMMON_audioOption("AUDIO_1", "1000", "3", results);
  EXPECT_EQ(set.commands(), (vs{":AFGenerator:STATe ON", ":AFGenerator:LEVel:AF 0", ":AFG:AUXout:SOURce AFOUt",
                                ":AFGenerator:SINGle:FREQuency 1000", ":AFGenerator:AUXout:Volume 3",
                                ":AFGenerator:AUXout:STATe ON", ":AFANalyser:INPut AF", ":AFANalyser:BALanced ON",
                                ":AFGenerator:STATe OFF", ":AFGenerator:OUTPut AF", ":AFGenerator:AUXout:STATe OFF",
                                ":AFANalyser:SPECtrum:RLEVel 0.775", ":MEASure:CONT:BLOCkdata:AFSPectrum:AVG? 1",
                                ":CALCulate:AFSPectrum:VALue? 1000", ":AFGenerator:STATe OFF",
                                ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF", ":AFGenerator:OUTPut AF"}));
  EXPECT_EQ(page.shown, vs{"Audio Volume,-20.00,5.00,-12.50,dB,PASS"});

  set.clearCommands();
  page.shown.clear();
  common->sv_option_bluetooth = 1;
  common->bluetoothTestMode = 2;
  common->COMMON_bluetooth(results);
  EXPECT_EQ(set.commands(), (vs{":SYST:COMM:SERA:REM OFF", ":SYST:COMM:SERA:REM?", ":SYSTem:ERRor:COUNt?",
                                ":BLUetooth:CONFig:BAUD 9600", ":BLUetooth:CONFig:DEFault", ":SYSTem:ERRor:COUNt?",
                                ":BLUetooth:CONFig:INQuiry:TIMeout 15", ":SYSTem:ERRor:COUNt?", ":BLUetooth:STATus?",
                                ":BLUetooth:CONTrol:INQuiry?", ":SYSTem:ERRor:COUNt?", ":SYST:COMM:SERA:REM ON"}));
  EXPECT_EQ(page.shown, vs{"Bluetooth,,,00:11:22:33:44:55,,PASS"});
  EXPECT_EQ(results.back(), "BLUETOOTH,1.80,Phone-1\" : 00:11:22:33:44:55");
  EXPECT_EQ(Waits::sleeps, (std::vector<int>{800, 1000}));
  EXPECT_EQ(common->Sv_Pfc, 0);
}

}  // namespace
