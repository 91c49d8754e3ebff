// The T670's product object on the recording transport: its interface table, the TETRA record
// handed out as "COMMON2" and the operations of the TETRA interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BasicException.h"
#include "MT670.h"
#include "event_log.h"
#include "fake_transport.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

class T670ModuleTest : public ::testing::Test {
 protected:
  T670ModuleTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
  }
  ~T670ModuleTest() override { events.unhookAll(m); }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake;
  MT670 m;
  EventLog events;
};

TEST_F(T670ModuleTest, TechnologiesAndTransportsAreComparedExactly) {
  EXPECT_EQ(m.getModuleName(), "T670");
  EXPECT_EQ(m.getModuleVersion(), "0.1");
  for (const char* name : {"COMMON", "COMMON2", "PRODUCTMODULE", "TETRA"})
    EXPECT_TRUE(m.supportsTechnology(name)) << name;
  for (const char* name : {"tetra", "GSM", "common2", "COMMON3"}) EXPECT_FALSE(m.supportsTechnology(name)) << name;
  for (const char* name : {"TCP", "USB/RS232"}) EXPECT_TRUE(m.supportsTransport(name)) << name;
  for (const char* name : {"GPIB", "tcp"}) EXPECT_FALSE(m.supportsTransport(name)) << name;
}

TEST_F(T670ModuleTest, EachTechnologyNameHandsOutItsPart) {
  const struct {
    const char* name;
    void* expected;
  } cases[] = {
      {"PRODUCTMODULE", static_cast<ProductModule*>(&m)},
      {"COMMON", static_cast<CommonTechnology*>(&m)},
      {"COMMON2", &m.record},
      {"TETRA", static_cast<TETRATechnology*>(&m)},
      {"tetra", nullptr},
      {"GSM", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(m.selectTechnology(c.name));
    EXPECT_EQ(m.getModuleReference(), c.expected) << c.name;
  }
}

// The record read as the main program reads it: doubles at byte offsets from its start.
TEST_F(T670ModuleTest, AFreshRecordKnowsNoCouplingAndTheDefaultCell) {
  m.selectTechnology("COMMON2");
  const auto* bytes = static_cast<const unsigned char*>(m.getModuleReference());
  auto at = [&](size_t offset) {
    double value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  };
  for (int i = 0; i < 24; ++i) EXPECT_EQ(at(8 * i), 99.0) << i;
  for (size_t offset = 192; offset < 1712; offset += 8) ASSERT_EQ(at(offset), 0.0) << offset;
  // Element 0 is RX900 at the low channel, element 23 TX300 at the high one.
  m.record.coupling[0][0] = 1.25;
  m.record.coupling[7][2] = 2.5;
  m.record.rxItems[kTetraBer1Above80][1] = 0.02;
  EXPECT_EQ(at(0), 1.25);
  EXPECT_EQ(at(8 * 23), 2.5);
  EXPECT_EQ(at(1624), 0.02);

  EXPECT_EQ(m.mcc, "262");
  EXPECT_EQ(m.mnc, "1234");
  EXPECT_EQ(m.bcc, "1");
  EXPECT_EQ(m.locationArea, "1");
  EXPECT_EQ(m.frequencyBand, "300MHZ");
  EXPECT_EQ(m.channelOffset, "12.5KHZ");
  EXPECT_EQ(m.duplexSpacing, "10MHZ");
  for (double channel : {m.mainCarrier(), m.lowChannel(), m.midChannel(), m.highChannel()}) EXPECT_EQ(channel, 3600.0);
  EXPECT_EQ(m.ESN, "12345678");
  EXPECT_EQ(m.Dialed_no, " ");
  EXPECT_EQ(m.resultPrefix, "0,0,0,0");
  EXPECT_EQ(m.optionFlag(), 0);
}

// The named TETRA members live in the shared block's reserved TETRA words: a copy through the
// COMMON part sees them.
TEST_F(T670ModuleTest, TheTetraChannelsAreSharedRunData) {
  m.lowChannel() = 3601;
  m.highChannel() = 3799;
  m.optionFlag() = 1;
  m.selectTechnology("COMMON");
  auto& common = *static_cast<CommonTechnology*>(m.getModuleReference());
  EXPECT_EQ(common.tetraDoubles[1], 3601.0);
  EXPECT_EQ(common.tetraDoubles[3], 3799.0);
  EXPECT_EQ(common.tetraWords[1], 1);
}

TEST_F(T670ModuleTest, OperationsOfTheNextVersionReportThemselvesAndSendNothing) {
  vs results;
  vs args = {"1"};
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"TETRA_callByBs", [&] { m.TETRA_callByBs(args, results); }},
      {"TETRA_releaseByBs", [&] { m.TETRA_releaseByBs(results); }},
      {"TETRA_releaseByMs", [&] { m.TETRA_releaseByMs(results); }},
      {"TETRA_callByMs", [&] { m.TETRA_callByMs(args, results); }},
      {"TETRA_CouplingAuto", [&] { m.TETRA_CouplingAuto("TETRA", results); }},
      {"TETRA_TxAll", [&] { m.TETRA_TxAll("1", 7, results); }},
      {"TETRA_pagingSensitivity", [&] { m.TETRA_pagingSensitivity(args, results); }},
      {"TETRA_ber", [&] { m.TETRA_ber(args, results); }},
      {"TETRA_Audio", [&] { m.TETRA_Audio(args, results); }},
      {"CPL_Tetra_meas", [&] { m.CPL_Tetra_meas("900", 0); }},
  };
  ASSERT_EQ(calls.size(), t670NotAvailableOperations().size());
  for (const auto& [name, call] : calls) {
    EXPECT_NE(std::find(t670NotAvailableOperations().begin(), t670NotAvailableOperations().end(), name),
              t670NotAvailableOperations().end())
        << name;
    try {
      call();
      ADD_FAILURE() << name << " returned";
    } catch (ProductModuleException* e) {
      EXPECT_EQ(e->code, 10101) << name;
      EXPECT_EQ(e->text, name + " is not available in this version of the T670 module");
      delete e;
    }
  }
  EXPECT_TRUE(fake.exchanges().empty());
}

TEST_F(T670ModuleTest, WithoutATransportEveryTetraOperationThrows10103) {
  m.transport = nullptr;
  vs results;
  EXPECT_EQ(codeOf([&] { m.TETRA_configBsLevel({"-50"}, results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.TETRA_releaseByBs(results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.TETRA_getSystemSetup("S1"); }), 10103);
}

// ---- Exchange, options, calibration ----

TEST_F(T670ModuleTest, ACommandReadsOneReplyOnTcpOnly) {
  m.COMMON_ScpiCmd("X");
  FakeTransport serial("USB/RS232");
  serial.connected = true;
  m.transport = &serial;
  m.COMMON_ScpiCmd("X");
  EXPECT_EQ(fake.exchanges(), (vs{"CMD X"}));
  EXPECT_EQ(serial.exchanges(), (vs{"CMD X [noreply]"}));
}

TEST_F(T670ModuleTest, TheOptionT671SetsTheOptionFlagAndNothingClearsIt) {
  fake.answer("*IDN?", "ROHDE,T670,123456,1.23x");
  fake.queue("*OPT?", {"T670,T671,T672", "T670"});
  m.svCheckOption();
  EXPECT_EQ(m.optionFlag(), 1);
  EXPECT_EQ(m.instrumentSerial, "123456");
  EXPECT_EQ(m.instrumentModel, "T670");
  EXPECT_EQ(m.equip, "ROHDET670, SN:123456, FW:1.23x");
  EXPECT_TRUE(m.runFlags[CommonTechnology::kOptionsRead]);
  m.svCheckOption();
  EXPECT_EQ(m.optionFlag(), 1);
  EXPECT_EQ(fake.log.back(), "DISCONNECT");

  MT670 other;
  FakeTransport plain;
  plain.connected = true;
  other.transport = &plain;
  plain.answer("*OPT?", "T670,T6710");
  other.svCheckOption();
  EXPECT_EQ(other.optionFlag(), 1) << "the answer is searched for the text T671";
  plain.answer("*OPT?", "T670,T672");
  MT670 without;
  without.transport = &plain;
  without.svCheckOption();
  EXPECT_EQ(without.optionFlag(), 0);
}

TEST_F(T670ModuleTest, TheCalibrationDateIsDayMonthYear) {
  fake.queue("SERVice:DEVice:CHECk:LAST?", {"21,07,2009\r\n", "21,7"});
  SYSTEMTIME date = m.COMMON_CalibrationAsk();
  EXPECT_EQ(date.wDay, 21);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wYear, 2009);
  date = m.COMMON_CalibrationAsk();
  EXPECT_EQ(date.wDay, 21);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wYear, 0);
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { (void)m.COMMON_CalibrationAsk(); }), 10103);
}

// ---- Error queue ----

TEST_F(T670ModuleTest, AnErrorEndsTheRunWithoutAReset) {
  m.resultPrefix = "1,2,3,4";
  fake.answer(":SYSTem:ERRor:COUNt?", "2");
  fake.queue(":SYSTem:ERRor:NEXT?", {"-221,\"Settings conflict\"", "0,\"No error\""});
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  char clock[32];
  std::snprintf(clock, sizeof clock, "%.2f", m.getClock());
  EXPECT_EQ(results[0], std::string("SYST_ERROR,1,2,3,4") + clock + ",-221,\"Settings conflict\"");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
  for (const std::string& line : fake.exchanges()) EXPECT_EQ(line.find("*RST"), std::string::npos) << line;

  // During automatic coupling only the error line is written.
  MT670 coupling;
  coupling.transport = &fake;
  coupling.autoCouplingActive = 1;
  fake.queue(":SYSTem:ERRor:NEXT?", {"-221,\"Settings conflict\"", "0,\"No error\""});
  vs lines;
  EXPECT_EQ(coupling.svCheckSystemError(lines), 1);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_FALSE(coupling.stopFlag);
  EXPECT_EQ(coupling.Sv_Pfc, 0);
}

TEST_F(T670ModuleTest, AFaultOfTheOperatingSystemIsFatal) {
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "-300,\"QNX error\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(results, (vs{"SYST_ERROR,0,0,0,0,,! FATAL ERROR !"}));
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT FATAL ERROR !!!,,,,,FAIL", "RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T670ModuleTest, AQueueStartingWithNoErrorReportsNothing) {
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "0,\"No error\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  EXPECT_FALSE(m.stopFlag);
}

// ---- COMMON operations ----

TEST_F(T670ModuleTest, TheWaitShowsTwiceTheSecondsAndEndsTheProgress) {
  m.COMMON_wait("2500");
  EXPECT_EQ(events.withPrefix("CURRENT"), (vs{"CURRENT 2 Waiting...", "CURRENT 4 Waiting...", "CURRENT -1 "}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000, 1000}));
  events.events.clear();
  m.COMMON_wait("999");
  EXPECT_EQ(events.withPrefix("CURRENT"), (vs{"CURRENT -1 "}));
}

TEST_F(T670ModuleTest, OnlyTheExactTestFinishedEndsTheRun) {
  vs results;
  m.COMMON_timeStamp("Test finished ", results);
  EXPECT_FALSE(m.stopFlag);
  m.COMMON_timeStamp("Test finished", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_TRUE(results.empty());
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_timeStamp("Test finished", results); }), 10103);
}

TEST_F(T670ModuleTest, TheResetClearsWithoutConnecting) {
  m.svReset();
  EXPECT_EQ(fake.log, (vs{"CMD *RST", "CMD *CLS"}));
  fake.connected = false;
  fake.log.clear();
  m.svReset();
  EXPECT_TRUE(fake.log.empty());
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.svReset(); }), 10103);
}

TEST_F(T670ModuleTest, RefusedCommonCommandsAndThoseThatDoNothing) {
  vs results;
  m.COMMON_channel("x.chn");
  m.COMMON_checkVersion({"1"});
  m.bluetoothTestMode = 0;
  m.COMMON_bluetooth(results);
  m.bluetoothTestMode = 1;
  m.COMMON_bluetooth(results);
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE TEST_CHANNEL isn't supported by T670.\nThe test channels can only be defined by the Model "
                "Editor.",
                "CONTINUE CHECK_VERSION isn't supported by T670.",
                "CONTINUE Bluetooth test isn't supported by T670.\n\nPlease, disable it in the Config Tab."}));
  m.COMMON_audioOption("a", "b", "c", results);
  m.COMMON_powMeas("x", results);
  m.COMMON_powSupply("ON");
  m.COMMON_powVolt("4.0");
  m.imeiCompareMode = 1;
  m.COMMON_imeiRdcmp(results);
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(m.stopFlag);

  m.COMMON_couplingLoss("x", results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Command not supported,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "");

  events.events.clear();
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Battery Test not implmented for T670,,,,,FAIL"}));
}

}  // namespace
}  // namespace drivertest
