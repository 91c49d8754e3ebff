// The T630 model's coupling tables beside the family's: the TD-SCDMA triples of record values and
// the GSM table sent the same on every call; the phone record as the T630 reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MT630.h"
#include "PacketMeasurements.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;

const std::string kAuto = ":CONFigure:COUPloss:DATA \"auto_cpl.cpl\"";
const std::string kAutoRxTx = ":CONFigure:COUPloss:DATA:RXTX \"auto_cpl.cpl\"";
const std::string kOn = "CMD :CONF:COUP:STAT ON";

void set3(double* a, double x, double y, double z) {
  a[0] = x;
  a[1] = y;
  a[2] = z;
}

struct T630Tables : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"TCP"};
  MT630 m;
  T630Tables() {
    m.transport = &fake;
    fake.connected = true;
  }
};

// Every TD-SCDMA band gets receive and transmit losses per point, without offsets and without the
// switch-on; band 38 and unknown bands send nothing.
TEST_F(T630Tables, TdscdmaTablesAreTriplesOfTheRecordValues) {
  m.Sv_network_type = "TDSCDMA";
  set3(m.DLTDSCDMA_33, 2.5, 2.5, 2.5);
  set3(m.ULTDSCDMA_33, 3, 3, 3);
  set3(m.DLTDSCDMA_34, 1, 1.25, 1.5);
  set3(m.ULTDSCDMA_34, 4, 5, 6);
  for (int i = 0; i < 36; ++i) m.couplingOffsets[i] = 0.5, m.splitterLosses[i] = 0.25;
  struct Case {
    int band;
    vs sent;
  } cases[] = {
      {33, {"CMD " + kAutoRxTx + ",1900.0,2.5,3,1910.0,2.5,3,1920.0,2.5,3"}},
      {34, {"CMD " + kAutoRxTx + ",2010.0,1,4,2017.0,1.25,5,2025.0,1.5,6"}},
      {38, {}},
      {40, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    for (int call = 0; call < 2; ++call) {
      fake.log.clear();
      m.tdscdmaBand = c.band;
      m.tacCpl("");
      EXPECT_EQ(fake.exchanges(), c.sent);
    }
  }
  EXPECT_EQ(m.DLTDSCDMA_33[0], 2.5);
}

// GSM 900/1800: 36 points, the same on a second call, then the switch-on.
TEST_F(T630Tables, TheGsmTableIsTheSameOnEveryCall) {
  m.Sv_network_type = "GSM 900/1800";
  m.bandNumber = 900;
  m.bandName = "GSM900";
  for (double* a : {m.TX900, m.RX900, m.TXE900, m.RXE900, m.TX1800, m.RX1800}) set3(a, 1, 2, 3);
  m.couplingOffsets[0] = 0.5;
  vs first;
  for (int call = 0; call < 2; ++call) {
    fake.log.clear();
    m.tacCpl("");
    const vs sent = fake.exchanges();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], kOn);
    ASSERT_EQ(sent[0].rfind("CMD " + kAuto + ",", 0), 0u);
    const std::string table = sent[0].substr(4 + kAuto.size());
    EXPECT_EQ(std::count(table.begin(), table.end(), ','), 72);
    if (call == 0) first = sent;
    EXPECT_EQ(sent, first);
  }
}

// The GPRS transmitter measurement names no timeslot and switches no burst detection; slot 4 is
// judged against the first multislot level, as slot 1 is.
TEST_F(T630Tables, GprsTransmitterSlotFourTakesTheFirstLevel) {
  m.Sv_network_type = "GPRS";
  m.mslTchChannel = 62;
  m.msPowerLevel() = 5;  // 33 dBm
  m.tchChannel() = 7;    // 29 dBm
  fake.answer(":CALC:MAV?", "33.1,0.5,10,1.2,0,1");
  struct Lines {
    vs lines;
    void onResult(std::string line) {
      if (line.rfind("TX-ALL; Slot", 0) != 0) lines.push_back(line);
    }
  };
  Lines bySlot[2];
  for (int slot : {1, 4}) {
    Lines& rec = bySlot[slot == 1 ? 0 : 1];
    m.hook_SENDRESULTEVENT(&rec, &Lines::onResult);
    fake.log.clear();
    vs results;
    svMeasureGprs(m, 5, slot, 0, results);
    m.unhook_SENDRESULTEVENT(&rec, &Lines::onResult);
    for (const std::string& e : fake.exchanges()) {
      EXPECT_EQ(e.find("TBDE"), std::string::npos) << e;
      EXPECT_EQ(e.find("MSLot:RESult"), std::string::npos) << e;
    }
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].find("TX_ALL_GPRS,"), 0u);
  }
  // The same expected level gives the same items and limits for both slots.
  ASSERT_FALSE(bySlot[0].lines.empty());
  EXPECT_EQ(bySlot[1].lines, bySlot[0].lines);
}

// The phone record read for the T630: the shuttle switch of the TCK coupler, the keys it ignores,
// and the offsets that a new load of the same record adds once.
struct T630Record : ::testing::Test, drivertest::TempProgramFolder {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"TCP"};
  MT630 m;
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  T630Record() {
    m.transport = &fake;
    fake.connected = true;
    m.phoneDbFile = "xxx.1";
    m.Imei = "490154203237518";
    host.decisions = {1};
  }
  void cplFile(const std::string& name, const vs& lines) { fixtures::writeCplDbFile(dir.path(), name, lines); }
  std::string readCpl(const std::string& name) { return testsupport::readFile(dir.path() / "Data" / "CPL_DB" / name); }
};

// YES to the X-Y shuttle box for the TCK coupler takes the record's X-Y tag, asks for the exchange,
// notes the tag as mounted and loads its values in the same call: one question, not one per pass.
TEST_F(T630Record, TheTckCouplerSwitchesToTheRecordsXyShuttle) {
  cplFile("xxx.1", {"[M]", "(C716SBC721)", "RX900=1,1,1", "(C716SBC721XY)", "RX900=9,8,7", "POSITION=2A"});
  cplFile("luc.1", {"(SBC73132TCK)"});
  m.couplerType = "(SBC73132TCK)";
  m.getMobileParameter("M");
  EXPECT_EQ(m.couplerType, "(C716SBC721XY)");
  EXPECT_EQ(m.RX900[0], 9.0);
  EXPECT_EQ(m.RX900[2], 7.0);
  EXPECT_EQ(m.CoupPos, "2A");
  const vs decisions = host.only("DECISION");
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_NE(decisions[0].find("values for the X-Y shuttle"), std::string::npos) << decisions[0];
  const vs exchange = host.only("CONTINUE");
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_NE(exchange[0].find("Please exchange the standard shuttle"), std::string::npos);
  EXPECT_EQ(readCpl("luc.1"), "(C716SBC721XY)");
  EXPECT_FALSE(m.stopFlag);
}

// NO stops the test; a record with neither shuttle of the coupler asks nothing.
TEST_F(T630Record, NoStopsTheTestAndARecordWithoutTheOtherShuttleAsksNothing) {
  cplFile("xxx.1", {"[M]", "(C716SBC721XY)", "RX900=9,8,7"});
  m.couplerType = "(SBC73132TCK)";
  host.decisions = {2};
  m.getMobileParameter("M");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.couplerType, "(SBC73132TCK)");
  EXPECT_EQ(m.RX900[0], 0.0);

  m.stopFlag = false;
  cplFile("xxx.1", {"[M]", "(C716)", "RX900=9,8,7"});
  m.getMobileParameter("M");
  EXPECT_EQ(host.only("DECISION").size(), 1u);  // the first case's only
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(m.RX900[0], 0.0);
}

// The AWS, IMT-2000 and A-GPS keys are not read; the other coupling keys are.
TEST_F(T630Record, TheAwsImtAndAgpsKeysAreNotRead) {
  cplFile("xxx.1", {"[M]", "(C716)", "RXAWS=1,2,3", "TXIMT2000=4,5,6", "EVDORXAWS=7", "EVDOTXIMT2000=8", "AGPS=12.5",
                    "RXUSPCS=30,31,32", "DLTDSCDMA39=5,6,7"});
  m.couplerType = "(C716)";
  m.getMobileParameter("M");
  for (const double* a : {m.RXAWS, m.TXIMT2000, m.EVDORX_AWS, m.EVDOTX_IMT2000}) EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(m.couplingHostValue, 40.0);
  EXPECT_EQ(m.RXUSPCS[1], 31.0);
  EXPECT_EQ(m.DLTDSCDMA_39[2], 7.0);
}

// The table of a phone whose record is loaded again carries the offset once on the new values.
TEST_F(T630Record, AReloadedRecordGetsItsOffsetsOnce) {
  cplFile("xxx.1", {"[M]", "(C716)", "RX900=1,2,3", "TX900=1,2,3"});
  m.couplerType = "(C716)";
  m.Sv_network_type = "GSM 900/1800";
  m.bandNumber = 900;
  m.bandName = "GSM900";
  m.couplingOffsets[2] = 0.5;  // GSM 900 downlink
  vs tables;
  for (int load = 0; load < 2; ++load) {
    m.getMobileParameter("M");
    EXPECT_EQ(m.RX900[0], 1.0) << load;
    fake.log.clear();
    m.tacCpl("");
    const vs sent = fake.exchanges();
    ASSERT_FALSE(sent.empty());
    tables.push_back(sent[0]);
    EXPECT_NE(sent[0].find(",935.0,1.5,"), std::string::npos) << sent[0];
    EXPECT_EQ(m.RX900[0], 1.5) << load;
  }
  EXPECT_EQ(tables[0], tables[1]);
}

}  // namespace
