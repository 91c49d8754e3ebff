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
#include "station_run.h"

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

// A CDMA operation whose T620 form is still to come ends the run with the error box, after the
// call reached the module (the module's text names the operation and the model).
TEST_F(T620Run, ANotAvailableCdmaOperationEndsTheRunWithTheErrorBox) {
  op.expectMessage(GetEngineErrorText(10101));
  runScript({"CDMA_CALL_BY_BS", "FIXTEXT,After"});
  EXPECT_EQ(run.state.scriptRunning, 0);
  for (const auto& row : display.rowItems()) EXPECT_NE(row, "After|");
  run.currentProduct->selectTechnology("CDMA");
  auto* cdma = static_cast<CDMATechnology*>(run.currentProduct->getModuleReference());
  ASSERT_NE(cdma, nullptr);
  vs results;
  try {
    cdma->CDMA_callByBs("", {}, results);
    ADD_FAILURE() << "CDMA_callByBs ran";
  } catch (ProductModuleException* e) {
    EXPECT_EQ(e->code, 10101);
    EXPECT_EQ(e->text, "CDMA_callByBs is not available in this version of the T620 module");
    delete e;
  }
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

}  // namespace
}  // namespace enginetest
