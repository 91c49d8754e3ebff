// Runs on a station whose test set is a T620: the T620 plug-in (with the T610's beside it in the
// products folder) and the TCP transport loaded through ModHub, the simulated T620 behind it.
#include <gtest/gtest.h>

#include <algorithm>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "basicinterpreter.h"
#include "linedevice.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T620Run : public StationRun {
 protected:
  T620Run() : StationRun({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620") {}
  // The module's shared data, as the run left it.
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
};

TEST_F(T620Run, TheRegistryListsBothModelsAndTheRunUsesTheT620) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T610", "T620"}));
  ProductModule* t620 = hub.getProductReference("T620");
  ASSERT_NE(t620, nullptr);
  EXPECT_EQ(t620->getModuleName(), "T620");
  EXPECT_EQ(t620->getModuleVersion(), "0.1");

  runScript({"FIXTEXT,Hello"});
  ASSERT_NE(run.currentProduct, nullptr);
  EXPECT_EQ(run.currentProduct->getModuleName(), "T620");
  EXPECT_EQ(display.result, "PASS");
}

// The model text comes from the first "*OPT?" item; the TD-SCDMA option is never read.
TEST_F(T620Run, TheOptionCheckNamesTheModelFromTheOptionList) {
  set.setAnswer("*OPT?", "T620,GSM_CALL_MODE,WCDMA_CALL_MODE,TDSCDMA_CALL_MODE,AUDIO");
  runScript({"FIXTEXT,Hello"});
  ASSERT_NE(run.currentProduct, nullptr);
  EXPECT_EQ(common().instrumentModel, " 620");
  EXPECT_EQ(common().equip, "DORNWEL 620, SN: 200456, FW: 3.1.0");
  EXPECT_EQ(common().sv_option_tdscdma, 0);
  EXPECT_EQ(common().sv_option_wcdma, 1);
}

TEST_F(T620Run, TestFinishedSwitchesTheCouplingOffAndEndsTheRun) {
  runScript({"TIME_STAMP,Test finished.", "FIXTEXT,Between", "TIME_STAMP,Test finished", "FIXTEXT,After"});
  const vs commands = set.commands();
  EXPECT_EQ(sentCount(":CONF:COUP:STAT OFF"), 1u);
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Between|", "Print-out|PASS", "Test finished|"}));
}

// TD-SCDMA is no technology of the T620: its words get the not-supported box, and the operator's
// OK lets the run go on.
TEST_F(T620Run, TdscdmaWordsAreNotSupported) {
  op.expect({"okcancel", "The command TDSCDMA_TYPE isn't supported by T620!", 1});
  runScript({"TDSCDMA_TYPE,39", "FIXTEXT,After"});
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "After|", "Print-out|PASS", "Test finished|"}));
}

// The T620's limit table lacks the A-GPS, IMT-2000 and TD-SCDMA SEM items, and its combined
// frequency-error lines leave Band VII alone.
TEST_F(T620Run, LimitFilesSetOnlyTheItemsOfTheT620Table) {
  writeLimits({"CDMA AGPS 2D Error=0,50", "WiFi Ping=3.9,99", "WCDMA Frequency Error Band VII=-0.7,0.7",
               "WCDMA Frequency Error=-0.1,0.1"},
              "t620.lim");
  runScript({"LIMIT,t620.lim"});
  CommonTechnology& c = common();
  EXPECT_EQ(c.Li_cdma_AGPS_2D_Error_L, 0.0);
  EXPECT_EQ(c.Li_cdma_AGPS_2D_Error_H, 0.0);
  EXPECT_EQ(c.wifiCounts[0], 3);
  EXPECT_EQ(c.wifiCounts[1], 10);
  for (double lower : {c.Li_wcdma_Freq_L1_2, c.Li_wcdma_Freq_L3_4_9_10, c.Li_wcdma_Freq_L5_6_8}) EXPECT_EQ(lower, -0.1);
  for (double upper : {c.Li_wcdma_Freq_H1_2, c.Li_wcdma_Freq_H3_4_9_10, c.Li_wcdma_Freq_H5_6_8}) EXPECT_EQ(upper, 0.1);
  EXPECT_EQ(c.Li_wcdma_Freq_L7, -0.7);
  EXPECT_EQ(c.Li_wcdma_Freq_H7, 0.7);
}

// TD-SCDMA is no network of the T620's automatic coupling: the step is refused and stops the run.
TEST_F(T620Run, AutoCouplingRefusesTdscdma) {
  op.expect({"decision", "No network for auto-coupling defined in the script!", 1});
  runScript({"GSM_TYPE,900", "COUPLING_AUTO,TDSCDMA", "FIXTEXT,After"});
  const vs items = display.rowItems();
  EXPECT_NE(std::find(items.begin(), items.end(), "Network for Auto-Coupling|FAIL"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "After|"), items.end());
  EXPECT_NE(resultFile().find("9-0,"), std::string::npos);
  EXPECT_EQ(sentCount(":CALL:TDSCdma:UE:IMEI?"), 0u);
}

// A WCDMA channel step without a downlink channel takes band 1's offset; the run goes over either
// transport of the station.
class T620Transports : public StationRun, public ::testing::WithParamInterface<const char*> {
 protected:
  T620Transports() : StationRun({MT610_PLUGIN, MT620_PLUGIN}, "T620", "T620", GetParam(), USBLINK_PLUGIN) {}
};

TEST_P(T620Transports, ChannelStepOnBandOneSetsTheDownlinkFromTheUplink) {
  runScript({"WCDMA_TYPE,1", "CONFIG_CH,-60,21,9612", "FIXTEXT,After"});
  ASSERT_NE(run.currentTransport, nullptr);
  EXPECT_TRUE(sentInOrder({":CONFigure:WCDMa:NB:ULUarfcn 9612", ":CONFigure:WCDMa:NB:DLUarfcn 10562"}));
  EXPECT_NE(display.result, "");
  const vs items = display.rowItems();
  EXPECT_NE(std::find(items.begin(), items.end(), "After|"), items.end());
  // Over the serial line the commands went through the pseudo-terminal.
  if (pty) {
    EXPECT_NE(pty->rawReceived().find(":CONFigure:WCDMa:NB:ULUarfcn 9612"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, T620Transports, ::testing::Values("TCP", "USB/RS232"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "TCP" ? std::string("Tcp") : std::string("Serial");
                         });

// A channel step with fewer than three words: the parameter-error report, nothing sent, the run
// stops; the T620 writes no log line for it.
TEST_F(T620Run, AChannelStepWithTooFewWordsGetsTheParameterError) {
  testsupport::LogCapture log;
  op.expect({"decision", "Error - wrong number of parameters.", 1});
  runScript({"WCDMA_TYPE,1", "CONFIG_CH,-60,21", "FIXTEXT,After"});
  const vs items = display.rowItems();
  EXPECT_NE(std::find(items.begin(), items.end(), "Parameter Error|FAIL"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "After|"), items.end());
  EXPECT_EQ(sentCount(":CONFigure:WCDMa:NB:LEVel -60"), 0u);
  for (const std::string& c : set.commands()) EXPECT_EQ(c.find("ULUarfcn"), std::string::npos) << c;
  EXPECT_NE(resultFile().find("9-0,"), std::string::npos);
  const vs messages = log.messages("T620", "INFO");
  EXPECT_FALSE(messages.empty());
  EXPECT_EQ(std::find(messages.begin(), messages.end(), "Parameter Error StopTest"), messages.end());
}

// The module's records go to the T620's logger, none to the T610's, though both plug-ins are loaded.
TEST_F(T620Run, LogRecordsNameTheT620) {
  testsupport::LogCapture log;
  runScript({"GSM_TYPE,900", "FIXTEXT,Hello"});
  const vs messages = log.messages("T620", "INFO");
  EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                         [](const std::string& m) { return m.find("|>>SCPI| *IDN?") != std::string::npos; }),
            messages.end());
  EXPECT_TRUE(log.recordsOf("T610").empty());
}

// The speech loop-back is the two-button question on the T620: the phone commands the step brings
// never reach the command channel.
TEST_F(T620Run, AudioLoopbackIsTheTwoButtonQuestion) {
  constexpr int kCom = 12;
  sim::LineDevice phone{[](const std::string&) { return vs{"OK"}; }};
  platform::serial::setComDevice(kCom, phone.path());
  op.expect({"decision", "speak into the microphone", 1});
  runScript({"INIT_CMD,12,9600,NONE,200", "GSM_TYPE,900", "AUDIO,LOOPBACK,START,SEND_CMD,AT+LOOP=1", "END_CMD"});
  platform::serial::setComDevice(kCom, "");
  EXPECT_TRUE(phone.lines().empty());
  const vs items = display.rowItems();
  EXPECT_NE(std::find_if(items.begin(), items.end(),
                         [](const std::string& i) { return i.rfind("Speech Test|PASS", 0) == 0; }),
            items.end())
      << ::testing::PrintToString(items);
}

}  // namespace
}  // namespace enginetest
