// Runs on a station whose test set is a T650 on the serial line: the module frame, the refused and
// reduced commands, the limit table and the error-queue check.
#include <gtest/gtest.h>

#include <memory>

#include "ModHub.h"
#include "RunDataTable.h"
#include "t650_station.h"

namespace enginetest {
namespace {

TEST_F(T650Run, TheRegistryListsTheT650OnTheSerialLineOnly) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T650"}));
  ProductModule* t650 = hub.getProductReference("T650");
  ASSERT_NE(t650, nullptr);
  EXPECT_EQ(t650->getModuleName(), "T650");
  EXPECT_EQ(t650->getModuleVersion(), "0.1");
  EXPECT_TRUE(t650->supportsTransport("USB/RS232"));
  for (const char* name : {"TCP", "GPIB"}) EXPECT_FALSE(t650->supportsTransport(name)) << name;
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM", "GPRS"})
    EXPECT_TRUE(t650->supportsTechnology(name)) << name;
  for (const char* name : {"EDGE", "WCDMA", "CDMA", "gsm"}) {
    EXPECT_FALSE(t650->supportsTechnology(name)) << name;
    t650->selectTechnology(name);
    EXPECT_EQ(t650->getModuleReference(), nullptr) << name;
  }
}

TEST_F(T650Run, TheCalibrationDateIsReadAsYearMonthDay) {
  runScript({"FIXTEXT,Hello"});
  const SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 2009);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wDay, 21);
  EXPECT_GE(sentCount("SYST:RFUN:CAL:DATE?"), 1u);
}

// The options 0x48: GSM 850 and GPRS. A GSM 850 channel is then set up; GPRS steps run.
TEST_F(T650Run, TheOptionBitsAllowGsm850AndGprs) {
  runScript({"GSM_TYPE,850", "SET_BCCH,128", "GPRS_TYPE,900", "FIXTEXT,After"});
  EXPECT_EQ(sentCount("SYST:TYPE:OPT?"), 1u);
  EXPECT_EQ(sentCount("CONF:GSM:BS:CCH:ARFCn 128"), 1u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T650Run, WithoutTheGsm850OptionAGsm850ChannelIsReportedAndNothingSent) {
  set.setAnswer("SYST:TYPE:OPT?", "40");
  op.expect({"option", "GSM_850"});
  runScript({"GSM_TYPE,850", "SET_BCCH,128", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom("CONF:GSM:BS:CCH").empty());
}

// COUPLING_LOSS ends the run with a failure and no failure code; POW_SUPPLY only tells the
// operator; a time stamp records its time and the run goes on.
TEST_F(T650Run, RefusedCommandsTellTheOperatorOrEndTheRun) {
  op.expect({"decision", "POW_SUPPLY is not supported by T650.", 1});
  runScript({"POW_SUPPLY,ON", "TIME_STAMP,Call established", "FIXTEXT,Middle", "COUPLING_LOSS,x", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Middle|"));
  EXPECT_TRUE(shown("Command not supported|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_TRUE(std::any_of(display.calls.begin(), display.calls.end(), [](const std::string& call) {
    return call == "info|Script command is not supported by T650.\nTest will be aborted.";
  }));
  const std::string file = resultFile();
  EXPECT_NE(file.find("(1 failed)"), std::string::npos) << file;
  EXPECT_EQ(file.find("9-0"), std::string::npos) << file;
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("PSUP"), std::string::npos) << line;
}

}  // namespace
}  // namespace enginetest
