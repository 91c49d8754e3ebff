// Runs on a station with the external device (T680): no test set, steps that need no instrument,
// instrument commands that do nothing or tell the operator.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "station_run.h"

namespace enginetest {
namespace {

class T680Run : public StationRun {
 protected:
  T680Run() : StationRun({MT680_PLUGIN}, "T610", "T680") {}
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  size_t rowsNamed(const std::string& row) const {
    const vs items = display.rowItems();
    return static_cast<size_t>(std::count(items.begin(), items.end(), row));
  }
};

TEST_F(T680Run, TheExternalDeviceOffersNoTransportAndNoTechnology) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T680"}));
  ProductModule* t680 = hub.getProductReference("T680");
  ASSERT_NE(t680, nullptr);
  EXPECT_EQ(t680->getModuleName(), "T680");
  EXPECT_EQ(t680->getModuleVersion(), "0.1");
  for (const char* name : {"USB/RS232", "GPIB", "TCP", "NULL"}) EXPECT_FALSE(t680->supportsTransport(name)) << name;
  for (const char* name : {"GSM", "GPRS", "WCDMA"}) {
    EXPECT_FALSE(t680->supportsTechnology(name)) << name;
    t680->selectTechnology(name);
    EXPECT_EQ(t680->getModuleReference(), nullptr) << name;
  }
  EXPECT_TRUE(t680->supportsTechnology("PRODUCTMODULE"));
  t680->selectTechnology("COMMON");
  auto* common = static_cast<CommonTechnology*>(t680->getModuleReference());
  ASSERT_NE(common, nullptr);
  // Nothing below has a transport to talk to, and none of it throws for the lack of one.
  EXPECT_EQ(common->identifyDevice(), "External");
  for (double channel : {1.0, 62.0, 700.0}) EXPECT_EQ(common->COMMON_ScanChannel(channel), 3);
  const SYSTEMTIME date = common->COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear + date.wMonth + date.wDay, 0);
  EXPECT_TRUE(common->svGetMobileDbEntry("354321987654320").none());
  EXPECT_EQ(common->COMMON_ScpiAsk("*IDN?"), "");
}

TEST_F(T680Run, AGsmStepIsNotSupportedByTheExternalDevice) {
  op.expect({"okcancel", "The command GSM_TYPE isn't supported by External Device!", 1});
  runScript({"GSM_TYPE,900", "FIXTEXT,After"});
  EXPECT_EQ(rowsNamed("After|"), 1u);
  EXPECT_TRUE(set.commands().empty());
}

// Instrument commands do nothing or tell the operator; the battery test fails without a code; the
// run goes on.
TEST_F(T680Run, InstrumentCommandsDoNothingOrTellTheOperator) {
  op.expect({"decision", "Check version command isn't supported by external devices.", 1});
  op.expect({"decision", "COUPLING_LOSS is not supported by external devices.", 1});
  runScript({"POW_SUPPLY,ON", "POW_VOLT,3.8", "CHECK_VERSION,1.0", "COUPLING_LOSS,x", "BATTERY_TEST", "FIXTEXT,After"});
  EXPECT_EQ(rowsNamed("Battery Test not implmented for T680|FAIL"), 1u);
  EXPECT_EQ(rowsNamed("After|"), 1u);
  EXPECT_EQ(common().failureCodes, "");
  EXPECT_TRUE(set.commands().empty());
}

TEST_F(T680Run, TheTestFinishedTimeStampEndsTheRunWithOneRow) {
  runScript({"TIME_STAMP,Measurement finished ", "FIXTEXT,Middle", "TIME_STAMP,Test finished", "FIXTEXT,After"});
  EXPECT_EQ(rowsNamed("Middle|"), 1u);
  EXPECT_EQ(rowsNamed("Test finished|"), 1u);
  EXPECT_EQ(rowsNamed("After|"), 0u);
}

// The comparison is the core's; stopped, it has no call to release on any network.
TEST_F(T680Run, AStoppedImeiComparisonReleasesNothing) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "IMEI Comparison&=Always"});
  run.RecreateEngine();
  common().Sv_network_type = "GSM 900/1800";
  op.expectInput("Please, Enter IMEI", "123456789012345");
  op.expect({"imei", "Do you want to continue the test anyway?", 2});
  runScript({"IMEI_RDCMP", "FIXTEXT,After"});
  EXPECT_EQ(rowsNamed("IMEI Comparison|FAIL"), 1u);
  EXPECT_EQ(rowsNamed("After|"), 0u);
  EXPECT_EQ(common().failureCodes, "0-9,");
}

TEST_F(T680Run, OnlyTheWifiLimitsAreRead) {
  writeLimits({"WiFi Ping=4.7", "Phase Error RMS=-5,5"});
  runScript({"FIXTEXT,Hello"});
  CommonTechnology& c = common();
  EXPECT_EQ(c.wifiCounts[0], 4);
  EXPECT_EQ(c.wifiCounts[1], 10);
  EXPECT_EQ(c.Li_Wifi_Pow_L, 0.0);
  EXPECT_EQ(c.Li_Wifi_Pow_H, 0.0);
  EXPECT_EQ(c.Li_ph_rms_H, 0.0);
}

}  // namespace
}  // namespace enginetest
