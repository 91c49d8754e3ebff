// The T620 module object beside a T610: what its profile takes out of the family's tables (limit
// items, phone-record and mobile-settings keys, the IMT-2000 band class, TD-SCDMA) and what it adds
// (the operations still to come, the transport check of reset and disconnect).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "MT620.h"
#include "fake_transport.h"
#include "fixture_files.h"

namespace {

using vs = std::vector<std::string>;
using drivertest::codeOf;

TEST(T620Product, OffersTheFamilysTechnologiesWithoutTdscdma) {
  MT620 m;
  EXPECT_EQ(m.getModuleName(), "T620");
  EXPECT_EQ(m.getModuleVersion(), "0.1");
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS"}) {
    EXPECT_TRUE(m.supportsTechnology(name)) << name;
    EXPECT_TRUE(m.selectTechnology(name));
    EXPECT_NE(m.getModuleReference(), nullptr) << name;
  }
  for (const char* name : {"TDSCDMA", "TETRA", "COMMON2", "gsm", ""}) {
    EXPECT_FALSE(m.supportsTechnology(name)) << name;
    EXPECT_TRUE(m.selectTechnology(name));
    EXPECT_EQ(m.getModuleReference(), nullptr) << name;
  }
  m.selectTechnology("PRODUCTMODULE");
  EXPECT_EQ(m.getModuleReference(), static_cast<ProductModule*>(&m));
  // The T610 keeps its TD-SCDMA interface.
  MT610 t610;
  t610.selectTechnology("TDSCDMA");
  EXPECT_NE(t610.getModuleReference(), nullptr);
}

// Without a transport the T620's reset and disconnect fail with 10103; the T610's do nothing.
TEST(T620Product, ResetAndDisconnectNeedATransport) {
  drivertest::FakeTime time;
  MT620 t620;
  MT610 t610;
  EXPECT_EQ(codeOf([&] { t620.svReset(); }), 10103);
  EXPECT_EQ(codeOf([&] { t620.disconnectTransport(); }), 10103);
  EXPECT_EQ(codeOf([&] { t620.svCheckOption(); }), 10103);
  vs results;
  time.now = 2500;
  EXPECT_EQ(codeOf([&] { t620.COMMON_timeStamp("Call established", results); }), 10103);
  EXPECT_NE(t620.Start_measurement_time, 0.0);  // the caption's clock work was done first
  EXPECT_EQ(codeOf([&] { t610.svReset(); }), 0);
  EXPECT_EQ(codeOf([&] { t610.disconnectTransport(); }), 0);
}

// The table holds exactly the CDMA operations whose T620 form is still to come; each
// names itself and the model, and no other operation does.
TEST(T620Product, TheNotAvailableTableHoldsExactlyTheOperationsStillToCome) {
  const std::set<std::string> expected = {
      "CDMA_msReg",   "CDMA_callByBs",       "CDMA_cdmaHoffTraf",        "CDMA_cdmaFerVerr", "CDMA_cdmaPow",
      "CDMA_cdmaTxw", "CDMA_cdmaVoiceCheck", "CDMA_cdmaVoiceCheck_3Btn", "CDMA_CouplingAuto"};
  const auto& table = t620Profile().notAvailable;
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), expected);
  EXPECT_EQ(table.size(), expected.size());

  drivertest::FakeTime time;
  drivertest::FakeTransport fake{"TCP"};
  MT620 m;
  m.transport = &fake;
  vs results;
  std::string text;
  EXPECT_EQ(codeOf([&] { static_cast<CDMATechnology&>(m).CDMA_callByBs("", {}, results); }, &text), 10101);
  EXPECT_EQ(text, "CDMA_callByBs is not available in this version of the T620 module");
  EXPECT_EQ(codeOf([&] { static_cast<CDMATechnology&>(m).CDMA_CouplingAuto("", results); }, &text), 10101);
  EXPECT_EQ(text, "CDMA_CouplingAuto is not available in this version of the T620 module");
  // The wrapper connects; nothing reaches the test set.
  for (const std::string& line : fake.log)
    if (line != "CONNECT") ADD_FAILURE() << "sent: " << line;
  EXPECT_FALSE(MT610().isNotAvailable("CDMA_callByBs"));
}

// The T620's CDMA position finders search nothing: without a transport 10103 and the coupling's
// outcome untouched; with one, the last coupling's outcome and no command.
TEST(T620Product, PositionFindersReportTheLastCouplingOutcome) {
  drivertest::FakeTime time;
  MT620 m;
  auto& cdma = static_cast<CDMATechnology&>(m);
  m.couplingAbortFlag = 1;
  EXPECT_EQ(codeOf([&] { cdma.CPL_CDMA_positionFinderYOnly("CDMA US800"); }), 10103);
  EXPECT_EQ(codeOf([&] { cdma.CPL_CDMA_positionFinderBestXY("CDMA US800"); }), 10103);
  EXPECT_EQ(m.couplingAbortFlag, 1);

  drivertest::FakeTransport fake{"TCP"};
  m.transport = &fake;
  EXPECT_FALSE(cdma.CPL_CDMA_positionFinderYOnly("CDMA US800"));
  EXPECT_FALSE(cdma.CPL_CDMA_positionFinderBestXY(""));
  m.couplingAbortFlag = 0;
  EXPECT_TRUE(cdma.CPL_CDMA_positionFinderYOnly(""));
  EXPECT_TRUE(cdma.CPL_CDMA_positionFinderBestXY("CDMA US800 LTE CouplerXY"));
  EXPECT_EQ(fake.log, (vs{"CONNECT", "CONNECT", "CONNECT", "CONNECT"}));
}

// Each limit item the T620's table lacks leaves its bounds on the T620 and sets them on the T610.
TEST(T620Limits, ExcludedItemsChangeNothingOnTheT620AndAreReadOnTheT610) {
  using CT = CommonTechnology;
  struct Item {
    const char* name;
    double CT::*lower;
    double CT::*upper;
  };
#define T620_ITEM(name, base) \
  Item { name, &CT::base##_L, &CT::base##_H }
  const std::vector<Item> items = {
      T620_ITEM("CDMA IMT2000 Power Class 1", Li_cdma_IMT2000_PC1),
      T620_ITEM("CDMA IMT2000 Power Class 2", Li_cdma_IMT2000_PC2),
      T620_ITEM("CDMA IMT2000 Power Class 3", Li_cdma_IMT2000_PC3),
      T620_ITEM("CDMA IMT2000 Power Class 4", Li_cdma_IMT2000_PC4),
      T620_ITEM("CDMA IMT2000 Power Class 5", Li_cdma_IMT2000_PC5),
      T620_ITEM("CDMA Freq. Error IMT2000", Li_cdma_Freq_IMT2000),
      T620_ITEM("CDMA AGPS Latitude", Li_cdma_AGPS_Latitude),
      T620_ITEM("CDMA AGPS Longitude", Li_cdma_AGPS_Longitude),
      T620_ITEM("CDMA AGPS Altitude", Li_cdma_AGPS_Altitude),
      T620_ITEM("CDMA AGPS 2D Error", Li_cdma_AGPS_2D_Error),
      T620_ITEM("EVDO Freq. Error IMT2000", Li_evdo_Freq_IMT2000),
      T620_ITEM("TDSCDMA SEM Range1", Li_tdscdma_SEM1),
      T620_ITEM("TDSCDMA SEM Range2", Li_tdscdma_SEM2),
      T620_ITEM("TDSCDMA SEM Range3", Li_tdscdma_SEM3),
  };
#undef T620_ITEM
  const auto& excluded = t620Profile().excludedLimitKeys;
  ASSERT_EQ(std::set<std::string>(excluded.begin(), excluded.end()).size(), items.size());
  for (const Item& item : items) {
    EXPECT_TRUE(profileListHolds(excluded, item.name)) << item.name;
    MT620 t620;
    MT610 t610;
    t620.settingsLines = t610.settingsLines = {"7", "9"};
    t620.initLimit(item.name);
    t610.initLimit(item.name);
    EXPECT_EQ(t620.*item.lower, 0.0) << item.name;
    EXPECT_EQ(t620.*item.upper, 0.0) << item.name;
    EXPECT_EQ(t610.*item.lower, 7.0) << item.name;
    EXPECT_EQ(t610.*item.upper, 9.0) << item.name;
  }
  // An item of both tables is read by both.
  MT620 t620;
  t620.settingsLines = {"-5", "5"};
  t620.initLimit("Phase Error RMS");
  EXPECT_EQ(t620.Li_ph_rms_L, -5.0);
  EXPECT_EQ(t620.Li_ph_rms_H, 5.0);
}

// Combined frequency-error lines: three band groups on the T620, four on the T610.
TEST(T620Limits, CombinedFrequencyErrorLinesLeaveBandSevenOnTheT620) {
  for (const char* item : {"WCDMA Frequency Error", "HSDPA Frequency Error"}) {
    MT620 t620;
    MT610 t610;
    t620.settingsLines = t610.settingsLines = {"-0.1", "0.1"};
    t620.initLimit(item);
    t610.initLimit(item);
    EXPECT_EQ(t620.Li_wcdma_Freq_L7 + t620.Li_HSDPA_Freq_L7, 0.0) << item;
    EXPECT_EQ(t620.Li_wcdma_Freq_H7 + t620.Li_HSDPA_Freq_H7, 0.0) << item;
    EXPECT_EQ(t610.Li_wcdma_Freq_H7 + t610.Li_HSDPA_Freq_H7, 0.1) << item;
  }
  MT620 t620;
  t620.settingsLines = {"-0.1", "0.1"};
  t620.initLimit("WCDMA Frequency Error");
  EXPECT_EQ(t620.Li_wcdma_Freq_L1_2, -0.1);
  EXPECT_EQ(t620.Li_wcdma_Freq_H3_4_9_10, 0.1);
  EXPECT_EQ(t620.Li_wcdma_Freq_L5_6_8, -0.1);
}

// Mobile settings: the IMT-2000 power class is no T620 key, and its EV-DO text is taken as written.
TEST(T620Settings, MobileSettingsKeysOfTheT620) {
  MT620 t620;
  MT610 t610;
  t620.settingsLines = t610.settingsLines = {"4"};
  t620.svReadMobileSettingsSwitch("EVDO POWER CLASS IMT2000&");
  t610.svReadMobileSettingsSwitch("EVDO POWER CLASS IMT2000&");
  EXPECT_EQ(t620.evdoPowerClassImt2000, 2.0);  // its start value
  EXPECT_EQ(t610.evdoPowerClassImt2000, 4.0);
  t620.settingsLines = t610.settingsLines = {"FAIL_POPUP=EVDO up"};
  t620.svReadMobileSettingsSwitch("EVDO TEXT$");
  t610.svReadMobileSettingsSwitch("EVDO TEXT$");
  EXPECT_EQ(t620.evdoStatusText, "FAIL_POPUP=EVDO up");
  EXPECT_FALSE(t620.runFlags[CommonTechnology::kEvdoFailPopup]);
  EXPECT_EQ(t610.evdoStatusText, "EVDO up");
  EXPECT_TRUE(t610.runFlags[CommonTechnology::kEvdoFailPopup]);
  t620.settingsLines = {"US800 only"};
  t620.svReadMobileSettingsSwitch("CDMA TEXT$");
  EXPECT_EQ(t620.CM_Line, "US800 only");
}

struct PhoneRecord : ::testing::Test, drivertest::TempProgramFolder {
  void record(const vs& lines) { fixtures::writeCplDbFile(dir.path(), "rec.1", lines); }
};

// Each phone-record key the T620 lacks is ignored there and read on the T610.
TEST_F(PhoneRecord, ExcludedKeysAreIgnoredOnTheT620AndReadOnTheT610) {
  struct Key {
    const char* key;
    std::function<double(const DriverCore&)> value;
  };
  const std::vector<Key> keys = {
      {"RXIMT2000", [](const DriverCore& m) { return m.RXIMT2000[0]; }},
      {"TXIMT2000", [](const DriverCore& m) { return m.TXIMT2000[0]; }},
      {"EVDORXIMT2000", [](const DriverCore& m) { return m.EVDORX_IMT2000[0]; }},
      {"EVDOTXIMT2000", [](const DriverCore& m) { return m.EVDOTX_IMT2000[0]; }},
      {"AGPS", [](const DriverCore& m) { return m.couplingHostValue; }},
      {"DLTDSCDMA33", [](const DriverCore& m) { return m.DLTDSCDMA_33[0]; }},
      {"ULTDSCDMA33", [](const DriverCore& m) { return m.ULTDSCDMA_33[0]; }},
      {"DLTDSCDMA34", [](const DriverCore& m) { return m.DLTDSCDMA_34[0]; }},
      {"ULTDSCDMA34", [](const DriverCore& m) { return m.ULTDSCDMA_34[0]; }},
      {"DLTDSCDMA35", [](const DriverCore& m) { return m.DLTDSCDMA_35[0]; }},
      {"ULTDSCDMA35", [](const DriverCore& m) { return m.ULTDSCDMA_35[0]; }},
      {"DLTDSCDMA36", [](const DriverCore& m) { return m.DLTDSCDMA_36[0]; }},
      {"ULTDSCDMA36", [](const DriverCore& m) { return m.ULTDSCDMA_36[0]; }},
      {"DLTDSCDMA37", [](const DriverCore& m) { return m.DLTDSCDMA_37[0]; }},
      {"ULTDSCDMA37", [](const DriverCore& m) { return m.ULTDSCDMA_37[0]; }},
      {"DLTDSCDMA39", [](const DriverCore& m) { return m.DLTDSCDMA_39[0]; }},
      {"ULTDSCDMA39", [](const DriverCore& m) { return m.ULTDSCDMA_39[0]; }},
  };
  EXPECT_EQ(keys.size(), t620Profile().excludedRecordKeys.size());
  for (const Key& k : keys) {
    record({"[PHONE]", "(C716)", std::string(k.key) + "=12.5", "RX900=3"});
    MT620 t620;
    MT610 t610;
    for (DriverCore* m : {static_cast<DriverCore*>(&t620), static_cast<DriverCore*>(&t610)}) {
      m->phoneDbFile = "rec.1";
      m->couplerType = "(C716)";
      m->getMobileParameter("PHONE");
      EXPECT_EQ(m->RX900[0], 3.0) << k.key;  // the record was read
    }
    EXPECT_NE(k.value(t620), 12.5) << k.key;
    EXPECT_EQ(k.value(t610), 12.5) << k.key;
  }
}

// The IMT-2000 band class: the T620's look-ups treat it as an unknown band, the T610's read it.
TEST(T620CdmaBands, Imt2000IsAnUnknownBandOnTheT620) {
  drivertest::FakeTime time;
  drivertest::FakeTransport fake{"TCP"};
  fake.connected = true;
  MT620 t620;
  MT610 t610;
  t620.transport = t610.transport = &fake;
  t620.cdmaTrafficChannel(5) = t610.cdmaTrafficChannel(5) = 777;
  double channel620 = 0, channel610 = 0;
  t620.evCdmaGetTrafficChannel(0, "IMT2000", channel620);
  t610.evCdmaGetTrafficChannel(0, "IMT2000", channel610);
  EXPECT_EQ(channel620, 300.0);
  EXPECT_EQ(channel610, 777.0);
  std::string band = "IMT2000";
  t620.evCdmaGetMissingBand(0, band);
  EXPECT_EQ(band, "US800");
  band = "IMT2000";
  t610.evCdmaGetMissingBand(0, band);
  EXPECT_EQ(band, "IMT2000");
  // A test set that reports only the IMT-2000 band: the T620 keeps the word it was given.
  fake.answer(":CONFIGURE:CDMA:BS:CCH:BAND?", "\"IMT2000\"");
  band = "SAME";
  t620.evCdmaGetMissingBand(0, band);
  EXPECT_EQ(band, "US800");
  band = "SAME";
  t610.evCdmaGetMissingBand(0, band);
  EXPECT_EQ(band, "IMT2000");
  t620.evPrintCdmaMobileInfoSwitch("IMT2000");
  t610.evPrintCdmaMobileInfoSwitch("IMT2000");
  EXPECT_EQ(t620.cdmaPhoneBands, "");
  EXPECT_EQ(t610.cdmaPhoneBands, "IMT2000,");
  t620.evPrintCdmaMobileInfoSwitch("AWS");
  EXPECT_EQ(t620.cdmaPhoneBands, "AWS,");
}

}  // namespace
