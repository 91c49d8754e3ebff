// The T620 module object beside a T610: what its profile takes out of the family's tables (limit
// items, phone-record and mobile-settings keys, the IMT-2000 band class, TD-SCDMA) and what it adds
// (the transport check of reset and disconnect).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "MT620.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"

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

// An empty band that the test set's answer does not fill: 10100 on the T620, 10101 on the T610.
TEST(T620CdmaBands, AnEmptyBandWithoutAnAnswerIsError10100) {
  drivertest::FakeTime time;
  drivertest::FakeTransport fake{"TCP"};
  fake.connected = true;
  fake.answer(":CONFIGURE:CDMA:BS:CCH:BAND?", "\"NONE\"");
  MT620 t620;
  MT610 t610;
  t620.transport = t610.transport = &fake;
  std::string band;
  EXPECT_EQ(codeOf([&] { t620.evCdmaGetMissingBand(0, band); }), 10100);
  band.clear();
  EXPECT_EQ(codeOf([&] { t610.evCdmaGetMissingBand(0, band); }), 10101);
  band = "SAME";
  EXPECT_EQ(codeOf([&] { t620.evCdmaGetMissingBand(0, band); }), 0);
  EXPECT_EQ(band, "US800");
}

// The record of a phone without values for the selected shuttle: the T620 takes the shuttle the
// operator switches to and reads the record again for it, in the same call.
struct T620ShuttleSwitch : ::testing::Test, drivertest::TempProgramFolder {
  drivertest::FakeTime time;
  drivertest::FakeTransport fake{"TCP"};
  MT620 m;
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  T620ShuttleSwitch() {
    m.transport = &fake;
    m.phoneDbFile = "xxx.1";
    m.Imei = "490154203237518";
    host.decisions = {1};
  }
  void cplFile(const std::string& name, const vs& lines) { fixtures::writeCplDbFile(dir.path(), name, lines); }
  std::string readCpl(const std::string& name) { return testsupport::readFile(dir.path() / "Data" / "CPL_DB" / name); }
};

TEST_F(T620ShuttleSwitch, TheRecordIsReadAgainForTheNewShuttle) {
  cplFile("xxx.1", {"[M]", "(C716SBC721XY)", "RX900=9,8,7", "POSITION=2A"});
  cplFile("luc.1", {"(C716SBC721)"});
  m.couplerType = "(C716SBC721)";
  m.getMobileParameter("M");
  EXPECT_EQ(m.couplerType, "(C716SBC721XY)");
  EXPECT_EQ(m.RX900[0], 9.0);
  EXPECT_EQ(m.RX900[2], 7.0);
  EXPECT_EQ(m.CoupPos, "2A");
  EXPECT_EQ(host.only("DECISION").size(), 1u);
  const vs exchange = host.only("CONTINUE");
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_NE(exchange[0].find("Please exchange the standard shuttle"), std::string::npos);
  EXPECT_EQ(readCpl("luc.1"), "(C716SBC721XY)");
}

// The C718's X-Y shuttle offered for the TCK coupler: no exchange box and no shield-box query, the
// last-used file keeps its tag, and the C718 values are read.
TEST_F(T620ShuttleSwitch, TheC718ShuttleIsTakenWithoutTheExchangeBox) {
  cplFile("xxx.1", {"[M]", "(C718SBC721XY)", "RX900=9", "TX900=4,5,6"});
  cplFile("luc.1", {"(C716SBC721)"});
  m.couplerType = "(SBC73132TCK)";
  m.getMobileParameter("M");
  EXPECT_EQ(m.couplerType, "(C718SBC721XY)");
  EXPECT_EQ(host.only("DECISION").size(), 1u);
  EXPECT_TRUE(host.only("CONTINUE").empty());
  EXPECT_TRUE(host.only("QUERY733").empty());
  EXPECT_EQ(readCpl("luc.1"), "(C716SBC721)\n");  // as the fixture wrote it
  EXPECT_EQ(m.RX900[0], 9.0);
  EXPECT_EQ(m.TX900[1], 5.0);
  EXPECT_FALSE(m.stopFlag);
}

// The user coupling table: the configured offset only, no splitter loss, no IMT-2000 block.
TEST_F(T620ShuttleSwitch, UserCouplingTableTakesTheOffsetWithoutTheSplitterLoss) {
  fake.connected = true;
  m.couplerType = "(C716)";
  m.Subgroup = "Phone 9";
  m.Sv_network_type = "CDMA";
  host.msParam["MPCUSER.DAT|[Phone 9]"] = "1;Phone 9;1";
  host.records["MPCUSER.DAT|[Phone 9]"] = {"[Phone 9]",        "(C716)",          "RXUSPCS=30,31,32",
                                           "TXUSPCS=20,21,22", "RXIMT2000=5,5,5", "TXIMT2000=6,6,6"};
  m.cdmaCouplingOffsets[1] = 1.5;  // US PCS
  m.cdmaSplitterLosses[2] = 0.25;  // US PCS uplink and downlink: not taken
  m.cdmaSplitterLosses[3] = 0.5;
  m.EvUspcsLowChannel = 25;
  m.EvUspcsMidChannel = 600;
  m.EvUspcsHighChannel = 1175;
  vs results;
  m.evCdmaUserCplData(results);
  vs commands;
  for (const std::string& e : fake.exchanges())
    if (e.rfind("CMD ", 0) == 0) commands.push_back(e.substr(4));
  ASSERT_EQ(commands.size(), 2u) << ::testing::PrintToString(fake.exchanges());
  EXPECT_EQ(commands[0],
            "CONFigure:COUPloss:DATA User_cpl,1851.25,21.5,1880,22.5,1908.75,23.5,1931.25,31.5,1960,32.5,1988.75,33.5");
  EXPECT_EQ(commands[1], "CONFigure:COUPloss:STATe ON");
}

// GSM band 900 on the allocation "GSM850": the 850 parts and the 1800 parts, 24 pairs; a second
// table for the same phone sends the same text (the offsets are added once).
TEST_F(T620ShuttleSwitch, CouplingTableOfThe850AllocationIsTheSameTheSecondTime) {
  fake.connected = true;
  auto set3 = [](double* a, double x, double y, double z) { a[0] = x, a[1] = y, a[2] = z; };
  set3(m.TX850, 1, 2, 3);
  set3(m.RX850, 4, 5, 6);
  set3(m.TX1800, 7, 8, 9);
  set3(m.RX1800, 10, 11, 12);
  m.Sv_network_type = "GSM 850/900/1900";
  m.autoCouplingNetwork = "GSM850";
  m.bandNumber = 900;
  m.bandName = "GSM850";
  const std::string table =
      ":CONFigure:COUPloss:DATA \"auto_cpl.cpl\",824.2,1,832.4,1,832.6,2,840.8,2,841.0,3,848.8,3,869.2,4,877.4,4,877.6,"
      "5,885.8,5,886.0,6,893.8,6,1710.2,7,1735.0,7,1735.2,8,1760.0,8,1760.2,9,1784.8,9,1805.2,10,1830.0,10,1830.2,11,"
      "1855.0,11,1855.2,12,1879.8,12";
  for (int run = 0; run < 2; ++run) {
    fake.log.clear();
    m.tacCpl("");
    EXPECT_EQ(fake.exchanges(), (vs{"CMD " + table, "CMD :CONF:COUP:STAT ON"})) << "run " << run;
  }
}

}  // namespace
