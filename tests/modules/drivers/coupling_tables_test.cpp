// The coupling-loss tables sent to the test set: "auto_cpl.cpl" per network family and band, the
// wrong-coupling check, and the fixed cable table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MT610.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"
#include "scpi_queries.h"

namespace {

using vs = std::vector<std::string>;

// Checks the exact command strings that tacCpl and cableCpl hand to a fake transport. Each test
// fills the module's public fields (network type, band, channels, loss arrays, offsets), makes the
// call and compares fake.exchanges(), where sent commands start with "CMD " and queries with "ASK
// ". tacCpl also writes the compensated losses back into the arrays, so state carries over from
// one call to the next within a test. Loops therefore clear fake.log before each call and set the
// fields the case depends on.
const std::string kAuto = ":CONFigure:COUPloss:DATA \"auto_cpl.cpl\"";
const std::string kAutoRxTx = ":CONFigure:COUPloss:DATA:RXTX \"auto_cpl.cpl\"";

// Both events go into one list, so a test can check their order as well as their text: CONTINUE
// has to come before the RESULT line.
struct Recorder {
  vs events;
  void onResult(std::string line) { events.push_back("RESULT " + line); }
  void onContinue(std::string) { events.push_back("CONTINUE"); }
};

void set3(double* a, double x, double y, double z) {
  a[0] = x;
  a[1] = y;
  a[2] = z;
}

// The comma-separated points after a table header.
vs points(const std::string& command, const std::string& header) {
  vs out;
  // A command with a different header gives an empty list, so the caller's comparison or size
  // check fails. This also separates the plain header from the RXTX one.
  if (command.rfind("CMD " + header, 0) != 0) return out;
  // 4 is the length of "CMD ". What is left starts with a comma, as in ",1700,3.2", which yields
  // "1700" and "3.2".
  std::string rest = command.substr(4 + header.size());
  size_t pos = 0;
  while (pos < rest.size() && rest[pos] == ',') {
    size_t next = rest.find(',', pos + 1);
    out.push_back(rest.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    // Moving pos to the end of the text after the last field ends the loop; otherwise it lands on
    // the next comma.
    pos = next == std::string::npos ? rest.size() : next;
  }
  return out;
}

struct CouplingTablesTest : drivertest::ModuleTest {
  Recorder rec;

  CouplingTablesTest() {
    m.hook_SENDRESULTEVENT(&rec, &Recorder::onResult);
    m.hook_CONTINUEEVENT(&rec, &Recorder::onContinue);
  }
  // rec is destroyed before the base fixture, so the hooks have to come off here, while their
  // target still exists.
  ~CouplingTablesTest() override {
    m.unhook_SENDRESULTEVENT(&rec, &Recorder::onResult);
    m.unhook_CONTINUEEVENT(&rec, &Recorder::onContinue);
  }

  // The channel arrays are indexed by band number, the loss arrays by low, mid and high channel.
  // In band 1 the frequency is the channel divided by 5: 9612 gives 1922.4 and 10562 gives 2112.4.
  void wcdmaBand1() {
    m.Sv_network_type = "WCDMA";
    m.WCDMA_Band = 1;
    set3(m.ULWCDMA, 3.2, 3.3, 3.4);
    set3(m.DLWCDMA, 2.5, 2.6, 2.7);
    m.WcdmaUlLowChannel[1] = 9612;
    m.WcdmaUlMidChannel[1] = 9750;
    m.WcdmaUlHighChannel[1] = 9888;
    m.WcdmaDlLowChannel[1] = 10562;
    m.WcdmaDlMidChannel[1] = 10700;
    m.WcdmaDlHighChannel[1] = 10838;
  }
};

TEST_F(CouplingTablesTest, WcdmaBandOneSendsTenPointsThenSwitchesOn) {
  wcdmaBand1();
  m.tacCpl("351234567890123");
  EXPECT_EQ(
      fake.exchanges(),
      (vs{"CMD " + kAuto +
              ",1700,3.2,1922.4,3.2,1950,3.3,1977.6,3.4,2025,3.4,2100,2.5,2112.4,2.5,2140,2.6,2167.6,2.7,2300,2.7",
          kCouplingOn}));
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(CouplingTablesTest, OffsetsAreAddedOnceAndStayInTheArrays) {
  wcdmaBand1();
  // Offset and splitter loss are both added: 3.2 + 0.5 + 1.0 = 4.7 for the uplink, and 2.5 + 0.25
  // = 2.75 for the downlink.
  m.couplingOffsets[8] = 0.5;  // band I uplink
  m.splitterLosses[8] = 1.0;
  m.splitterLosses[9] = 0.25;  // band I downlink
  const vs expected = {"1700", "4.7",  "1922.4", "4.7",  "1950", "4.8",  "1977.6", "4.9",  "2025", "4.9",
                       "2100", "2.75", "2112.4", "2.75", "2140", "2.85", "2167.6", "2.95", "2300", "2.95"};
  // The same phone again (no new look-up): the same table, and the arrays compensated once.
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    fake.log.clear();
    // From the second pass on, the array already holds 4.7. Adding the offsets to that would send
    // 6.2, so the call has to start from the uncompensated 3.2 again.
    m.tacCpl("");
    auto sent = fake.exchanges();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(points(sent[0], kAuto), expected);
    EXPECT_DOUBLE_EQ(m.ULWCDMA[0], 4.7);
    EXPECT_DOUBLE_EQ(m.ULWCDMA[2], 4.9);
    EXPECT_DOUBLE_EQ(m.DLWCDMA[1], 2.85);
  }
  EXPECT_EQ(m.DLWCDMA2[0], 0.0);  // a band not sent keeps its values

  // New values in an array (another record) are compensated from those values.
  set3(m.ULWCDMA, 3.2, 3.3, 3.4);
  fake.log.clear();
  m.tacCpl("");
  // The array held 4.7 before 3.2 was written into it. The change marks it as a fresh value, which
  // gets the full 1.5 added once more.
  EXPECT_EQ(points(fake.exchanges().at(0), kAuto), expected);
  EXPECT_DOUBLE_EQ(m.ULWCDMA[1], 4.8);
}

TEST_F(CouplingTablesTest, CableLossesAreCompensatedFromThemselves) {
  // The cable losses replace what the previous table wrote, even where they are equal to it.
  m.Sv_network_type = "GSM 900/1800";
  m.bandNumber = 900;
  m.bandName = "GSM900";
  set3(m.RX900, 0.5, 0.5, 0.5);
  m.couplingOffsets[2] = 1.0;
  m.tacCpl("");
  // The case depends on this equality: 0.5 + 1.0 is exactly the 1.5 that cableCpl writes next.
  // Comparing values alone could not tell the cable loss from the earlier result.
  ASSERT_DOUBLE_EQ(m.RX900[0], 1.5);
  m.cableCpl();
  // Drops the cable commands, so that index 0 below is the new table.
  fake.log.clear();
  m.tacCpl("");
  // 935.0 is the first downlink point taken from RX900. It must read 1.5 + 1.0 = 2.5; a value of
  // 1.5 would mean the cable loss was taken as already compensated.
  EXPECT_NE(fake.exchanges().at(0).find(",935.0,2.5,"), std::string::npos) << fake.exchanges().at(0);
  EXPECT_DOUBLE_EQ(m.RX900[2], 2.5);
}

TEST_F(CouplingTablesTest, ARepeatedTableChecksTheRecordValuesForMissingCoupling) {
  // A record without an uplink value: the offsets make it non-zero in the array, but the repeat
  // still finds the record value missing.
  wcdmaBand1();
  m.ULWCDMA[0] = 0.0;
  // After the first call the array holds 0.0 + 1.0 = 1.0, so a check on the array itself would
  // miss the gap on the second pass.
  m.couplingOffsets[8] = 1.0;
  m.autoCouplingNetwork = "WCDMA";
  for (int call = 0; call < 2; ++call) {
    rec.events.clear();
    m.tacCpl("");
    EXPECT_EQ(rec.events, (vs{"CONTINUE", "RESULT Test aborted !!!,,,,,FAIL"})) << call;
  }
  // Two calls leave 1.0, not 2.0: the aborted run still compensates, and does so once.
  EXPECT_DOUBLE_EQ(m.ULWCDMA[0], 1.0);
}

TEST_F(CouplingTablesTest, WcdmaChannelFrequenciesPerBand) {
  struct Case {
    int band;
    double ulLow, dlLow;
    std::string ulPoint, dlPoint;
  };
  // The frequency is channel / 5 plus an offset that depends on the band and the kind of channel.
  // In band 2, the additional channel 12 gives 2.4 + 1850.1 = 1852.5, while the general channel
  // 9262 gives 1852.4 with no offset. In band 3, 937 gives 187.4 + 1525 = 1712.4.
  const Case cases[] = {
      {2, 12, 9662, "1852.5", "1932.4"},    // additional uplink channel; general downlink channel
      {2, 9262, 687, "1852.4", "1987.5"},   // general uplink channel; additional downlink channel
      {3, 937, 1162, "1712.4", "1807.4"},   // offsets 1525 and 1575
      {4, 1312, 1537, "1712.4", "2112.4"},  // general channels
      {4, 1662, 1887, "1712.5", "2112.5"},  // additional channels
      {5, 4132, 4357, "826.4", "871.4"},    // general channels
      {5, 782, 1007, "826.5", "871.5"},     // additional channels
      {7, 2012, 2237, "2502.4", "2622.4"},  // general channels
      {8, 2712, 2937, "882.4", "927.4"},   {10, 2887, 3112, "1712.4", "2112.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("band " + std::to_string(c.band) + " ul " + std::to_string(c.ulLow));
    fake.log.clear();
    m.Sv_network_type = "HSDPA";
    m.WCDMA_Band = c.band;
    m.WcdmaUlLowChannel[c.band] = c.ulLow;
    m.WcdmaDlLowChannel[c.band] = c.dlLow;
    // Mid and high reuse the low channel, so the three frequencies coincide and the ascending
    // check below, which accepts equal neighbours, depends on the guard points alone.
    m.WcdmaUlMidChannel[c.band] = m.WcdmaUlHighChannel[c.band] = c.ulLow;
    m.WcdmaDlMidChannel[c.band] = m.WcdmaDlHighChannel[c.band] = c.dlLow;
    m.tacCpl("");
    auto sent = fake.exchanges();
    ASSERT_EQ(sent.size(), 2u);
    vs p = points(sent[0], kAuto);
    // Ten points of frequency and loss make 20 fields. Field 2 is the low uplink frequency after
    // its guard point, and field 12 is its downlink counterpart; stopping here keeps those indexes
    // in range.
    ASSERT_EQ(p.size(), 20u);
    EXPECT_EQ(p[2], c.ulPoint);
    EXPECT_EQ(p[12], c.dlPoint);
    // The guard points keep the list in ascending frequency.
    for (size_t i = 2; i < p.size(); i += 2) EXPECT_LE(std::stod(p[i - 2]), std::stod(p[i])) << p[i];
    EXPECT_EQ(sent[1], kCouplingOn);
  }
}

TEST_F(CouplingTablesTest, GsmPartsFollowTheBandAndTheAllocationName) {
  // Every array gets its own numbers, so a loss in the expected lists shows which array and which
  // channel it came from.
  set3(m.TXE900, 1, 2, 3);
  set3(m.TX900, 4, 5, 6);
  set3(m.RXE900, 7, 8, 9);
  set3(m.RX900, 10, 11, 12);
  set3(m.TX850, 21, 22, 23);
  set3(m.RX850, 24, 25, 26);
  set3(m.TX1800, 31, 32, 33);
  set3(m.RX1800, 34, 35, 36);
  set3(m.TX1900, 41, 42, 43);
  set3(m.RX1900, 44, 45, 46);
  // One entry serves two arrays: TXE900 starts at 1 + 0.5 = 1.5 and TX900 at 4 + 0.5 = 4.5.
  m.couplingOffsets[3] = 0.5;  // GSM 900 uplink, also the extended range
  m.splitterLosses[5] = 0.25;  // GSM 1800 uplink
  struct Case {
    int bandNumber;
    std::string bandName;
    vs expected;
  };
  // Each loss is sent at both ends of its sub-range, which keeps it flat between them: 880.0 and
  // 883.4 carry 1.5, and the step to 2.5 falls between 883.4 and 883.6. The extended range comes
  // before the 900 range in each direction.
  const vs part900 = {"880.0", "1.5", "883.4", "1.5", "883.6", "2.5", "886.8", "2.5", "887.0", "3.5", "889.8", "3.5",
                      "890.0", "4.5", "898.2", "4.5", "898.4", "5.5", "906.8", "5.5", "907.0", "6.5", "914.8", "6.5",
                      "925.0", "7",   "928.4", "7",   "928.6", "8",   "931.8", "8",   "932.0", "9",   "934.8", "9",
                      "935.0", "10",  "943.2", "10",  "943.4", "11",  "951.8", "11",  "952.0", "12",  "959.8", "12"};
  const vs part850 = {"824.2", "21", "832.4", "21", "832.6", "22", "840.8", "22", "841.0", "23", "848.8", "23",
                      "869.2", "24", "877.4", "24", "877.6", "25", "885.8", "25", "886.0", "26", "893.8", "26"};
  const vs part1800 = {"1710.2", "31.25", "1735.0", "31.25", "1735.2", "32.25", "1760.0", "32.25",
                       "1760.2", "33.25", "1784.8", "33.25", "1805.2", "34",    "1830.0", "34",
                       "1830.2", "35",    "1855.0", "35",    "1855.2", "36",    "1879.8", "36"};
  const vs part1900 = {"1850.2", "41", "1869.8", "41", "1870.0", "42", "1889.8", "42", "1890.0", "43", "1909.8", "43",
                       "1930.2", "44", "1949.8", "44", "1950.0", "45", "1969.8", "45", "1970.0", "46", "1989.8", "46"};
  auto join = [](vs a, const vs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The name picks the lower part and the number the upper one. Number 850 with the name GSM900
  // sends the 900 part followed by the 1900 part, while GSM8501900 brings in the 850 part.
  const Case cases[] = {
      {900, "GSM900", join(part900, part1800)}, {1800, "GSM9001800", join(part900, part1800)},
      {850, "GSM900", join(part900, part1900)}, {1900, "GSM8501900", join(part850, part1900)},
      {850, "GSM850", join(part850, part1900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bandNumber) + " " + c.bandName);
    fake.log.clear();
    m.Sv_network_type = "GPRS";
    m.bandNumber = c.bandNumber;
    m.bandName = c.bandName;
    m.tacCpl("");
    auto sent = fake.exchanges();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(points(sent[0], kAuto), c.expected);
    EXPECT_EQ(sent[1], kCouplingOn);
  }
  EXPECT_EQ(m.TX900[0], 4.5);  // compensated once, however often the table went out
}

TEST_F(CouplingTablesTest, NoBandSendsOnlyTheSwitchOrNothing) {
  struct Case {
    std::string network;
    int bandNumber, wcdmaBand, tdBand;
    vs expected;
  };
  // Each row leaves the band fields of the other networks at usable values, so the result comes
  // from the network's own band. GSM and WCDMA still send the switch without a table; TDSCDMA
  // sends nothing at all.
  const Case cases[] = {
      {"GSM 900/1800", -1, 1, 34, {kCouplingOn}},  // no GSM channel allocated yet
      {"EGPRS", 450, 1, 34, {kCouplingOn}},       {"WCDMA", 900, 0, 34, {kCouplingOn}}, {"HSDPA", 900, 11, 34, {kCouplingOn}},
      {"TDSCDMA", 900, 1, 38, {}},        {"TDSCDMA", 900, 1, 40, {}},  {"TDSCDMA", 900, 1, 32, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    fake.log.clear();
    m.Sv_network_type = c.network;
    m.bandNumber = c.bandNumber;
    m.WCDMA_Band = c.wcdmaBand;
    m.tdscdmaBand = c.tdBand;
    m.tacCpl("");
    EXPECT_EQ(fake.exchanges(), c.expected);
  }
}

TEST_F(CouplingTablesTest, TdscdmaTablesSendTheDownlinkWithoutSwitchingOn) {
  m.Sv_network_type = "TDSCDMA";
  set3(m.DLTDSCDMA_34, 1.0, 1.25, 1.5);
  // None of these 9s may show up in the command, since the table is built from the downlink array.
  set3(m.ULTDSCDMA_34, 9, 9, 9);
  m.tdscdmaBand = 34;
  m.tacCpl("");
  EXPECT_EQ(fake.exchanges(), vs{"CMD " + kAuto + ",2010.0,1,2017.0,1.25,2025.0,1.5"});

  fake.log.clear();
  set3(m.DLTDSCDMA_39, 2, 3, 4);
  // Index 34 belongs to band 39, not to band 34: 2 + 1.0 + 0.5 = 3.5 is the first loss of the next
  // table.
  m.couplingOffsets[34] = 1.0;
  m.splitterLosses[34] = 0.5;
  m.tdscdmaBand = 39;
  m.tacCpl("");
  EXPECT_EQ(fake.exchanges(), vs{"CMD " + kAuto + ",1880.0,3.5,1900.0,4.5,1920.0,5.5"});

  struct Case {
    int band;
    double* dl;
    std::string command;
  };
  // These four bands use the RXTX header, unlike 34 and 39, but still carry just the downlink
  // losses. The three frequencies are the lower edge, the middle and the upper edge of the band.
  const Case rxtx[] = {
      {33, m.DLTDSCDMA_33, "CMD " + kAutoRxTx + ",1900.0,15,1910.0,2.25,1920.0,-0.5"},
      {35, m.DLTDSCDMA_35, "CMD " + kAutoRxTx + ",1850.0,15,1880.0,2.25,1910.0,-0.5"},
      {36, m.DLTDSCDMA_36, "CMD " + kAutoRxTx + ",1930.0,15,1960.0,2.25,1990.0,-0.5"},
      {37, m.DLTDSCDMA_37, "CMD " + kAutoRxTx + ",1910.0,15,1920.0,2.25,1930.0,-0.5"},
  };
  for (const Case& c : rxtx) {
    fake.log.clear();
    set3(c.dl, 15.0, 2.25, -0.5);
    m.tdscdmaBand = c.band;
    m.tacCpl("");
    EXPECT_EQ(fake.exchanges(), vs{c.command});
  }
}

TEST_F(CouplingTablesTest, LossesAreWrittenWithoutTrailingZeros) {
  m.Sv_network_type = "TDSCDMA";
  m.tdscdmaBand = 34;
  // Zero is written as a bare 0, and 7.000001 keeps all six decimals, so shortening the text must
  // not round the loss.
  set3(m.DLTDSCDMA_34, 0.0, 100.125, 7.000001);
  m.tacCpl("");
  EXPECT_EQ(fake.exchanges(), vs{"CMD " + kAuto + ",2010.0,0,2017.0,100.125,2025.0,7.000001"});
}

TEST_F(CouplingTablesTest, AMissingLowChannelValueOfTheCouplingNetworkStopsTheRunButTheTableIsSent) {
  struct Case {
    std::string network;
    double* zeroed;  // the array whose low-channel value is missing; null: all present
    bool message;
  };
  // autoCouplingNetwork decides which arrays are checked. A name with two bands checks both, and
  // WCDMA and TDSCDMA check the current band, here 3 and 35. A zero in an array outside that
  // choice is ignored, and "CDMA" or an empty name checks nothing.
  const Case cases[] = {
      {"GSM850/1900", m.RX1900, true},
      {"GSM850/1900", m.TX850, true},
      {"GSM850/1900", m.RX900, false},
      {"GSM900/1800", m.TX1800, true},
      {"GSM900", m.TX900, true},
      {"GSM900", m.RX1800, false},
      {"GSM1800", m.RX1800, true},
      {"GSM1900", m.TX1900, true},
      {"GSM850", m.RX850, true},
      {"WCDMA", m.ULWCDMA3, true},
      {"WCDMA", m.DLWCDMA3, true},
      {"WCDMA", m.DLWCDMA, false},
      {"TDSCDMA", m.ULTDSCDMA_35, true},
      {"TDSCDMA", m.DLTDSCDMA_35, true},
      {"TDSCDMA", m.DLTDSCDMA_39, false},
      {"CDMA", m.RX900, false},
      {"", m.RX900, false},
      {"GSM900", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    // Refilling the arrays removes the zero left by the previous case, so each row has at most one
    // missing value.
    for (double* a : {m.RX850, m.TX850, m.RX900, m.TX900, m.RX1800, m.TX1800, m.RX1900, m.TX1900, m.ULWCDMA3,
                      m.DLWCDMA3, m.DLWCDMA, m.ULTDSCDMA_35, m.DLTDSCDMA_35, m.DLTDSCDMA_39})
      set3(a, 20, 21, 22);
    if (c.zeroed != nullptr) c.zeroed[0] = 0.0;
    fake.log.clear();
    rec.events.clear();
    // An aborted case leaves its count, failure code and stop flag behind, so all three are reset
    // for the next row.
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    m.stopFlag = false;
    m.autoCouplingNetwork = c.network;
    // The table follows Sv_network_type, not the network being checked, so every row sends the
    // same GSM table, even with WCDMA under check.
    m.Sv_network_type = "GSM 900/1800";
    m.bandNumber = 900;
    m.bandName = "GSM900";
    m.WCDMA_Band = 3;
    m.tdscdmaBand = 35;
    m.tacCpl("");
    if (c.message) {
      EXPECT_EQ(rec.events, (vs{"CONTINUE", "RESULT Test aborted !!!,,,,,FAIL"}));
      EXPECT_EQ(m.Sv_Pfc, 1);
      EXPECT_EQ(m.failureCodes, "9-0,");
      EXPECT_TRUE(m.stopFlag);
    } else {
      EXPECT_TRUE(rec.events.empty());
    }
    // The table goes out in any case (after the reset of the wrong-coupling message).
    auto sent = fake.exchanges();
    // With the message a reset goes out first, so the table and the switch are located from the
    // end of the list.
    ASSERT_GE(sent.size(), 2u);
    // The 900 part has 24 points and the 1800 part 12, which makes 36 pairs or 72 fields.
    EXPECT_EQ(points(sent[sent.size() - 2], kAuto).size(), 72u);
    EXPECT_EQ(sent.back(), kCouplingOn);
  }
}

TEST_F(CouplingTablesTest, CableTableIsFixedAndOverwritesTheCouplingArrays) {
  set3(m.RXE900, 7, 8, 9);
  set3(m.TXE900, 4, 5, 6);
  set3(m.RXUS800, 30, 31, 32);
  // The offset must not appear in the cable table, whose losses are fixed.
  m.couplingOffsets[0] = 3.0;
  // The second round starts from arrays the first one has overwritten and must send the same
  // commands.
  for (int round = 0; round < 2; ++round) {
    fake.log.clear();
    m.cableCpl();
    EXPECT_EQ(fake.exchanges(), (vs{"CMD :CONFigure:COUPloss:DATA \"cable_cpl.cpl\",430,1.5,999.9,1.5,1000,2,2300,2",
                                    "CMD :CONF:COUP:NAME \"cable_cpl.cpl\"", "ASK :CONFigure:COUPloss:NAME?", kCouplingOn}));
  }
  for (double* a : {m.RX850, m.TX850, m.RX900, m.TX900})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 1.5);
  for (double* a : {m.RX1800, m.TX1900, m.DLWCDMA, m.ULWCDMA, m.DLWCDMA2, m.ULWCDMA10, m.DLTDSCDMA_33, m.ULTDSCDMA_37,
                    m.DLTDSCDMA_39})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 2.0);
  // The extended 900 range and RXUS800 are not among the overwritten arrays and keep the values
  // set at the top.
  EXPECT_EQ(m.RXE900[1], 8.0);
  EXPECT_EQ(m.TXE900[2], 6.0);
  EXPECT_EQ(m.RXUS800[0], 30.0);
}

TEST_F(CouplingTablesTest, ATransportFailureInsideATablePassesUnchanged) {
  struct FailingTransport : drivertest::FakeTransport {
    // The exception is thrown as a pointer, so whoever catches it also has to delete it, as the
    // handler below does.
    void sendSCPICmd(std::string, bool) override { throw new TransportException(); }
  } failing;
  failing.connected = true;
  m.transport = &failing;
  wcdmaBand1();
  bool transportError = false;
  try {
    m.tacCpl("");
  } catch (TransportException* e) {
    transportError = true;
    delete e;
  }
  EXPECT_TRUE(transportError);
  // The failure travels up to the caller without an error entry being logged for T610 on the way.
  EXPECT_TRUE(log.messages("T610", "ERROR").empty());
  // failing is a local that dies with this test body, so the module gets the fixture's transport
  // back before teardown.
  m.transport = &fake;
}

}  // namespace
