// The T670's product object on the recording transport: its interface table, the TETRA record
// handed out as "COMMON2" and the operations of the TETRA interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "BasicException.h"
#include "MT670.h"
#include "fake_transport.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

class T670ModuleTest : public ::testing::Test {
 protected:
  T670ModuleTest() {
    m.transport = &fake;
    fake.connected = true;
  }
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake;
  MT670 m;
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

}  // namespace
}  // namespace drivertest
