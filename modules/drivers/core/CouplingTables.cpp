// The coupling-loss tables sent to the test set once a phone is known: "auto_cpl.cpl" built from the
// phone's per-band coupling values, and the fixed "cable_cpl.cpl" of a phone connected by cable.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace {

using Losses = std::array<double, 3>;

const char* const kAutoTable = ":CONFigure:COUPloss:DATA \"auto_cpl.cpl\"";
const char* const kAutoTableRxTx = ":CONFigure:COUPloss:DATA:RXTX \"auto_cpl.cpl\"";
const char* const kStateOn = ":CONF:COUP:STAT ON";

// Entries of couplingOffsets and splitterLosses.
constexpr int kGsm850Rx = 0, kGsm850Tx = 1, kGsm900Rx = 2, kGsm900Tx = 3, kGsm1800Rx = 4, kGsm1800Tx = 5,
              kGsm1900Rx = 6, kGsm1900Tx = 7;
int wcdmaUplinkEntry(int band) { return 8 + 2 * (band - 1); }
int wcdmaDownlinkEntry(int band) { return 9 + 2 * (band - 1); }
int tdscdmaEntry(int band) { return 28 + (band - 33); }

double* wcdmaUplink(CommonTechnology& ct, int band) {
  double* const arrays[] = {ct.ULWCDMA,  ct.ULWCDMA2, ct.ULWCDMA3, ct.ULWCDMA4, ct.ULWCDMA5,
                            ct.ULWCDMA6, ct.ULWCDMA7, ct.ULWCDMA8, ct.ULWCDMA9, ct.ULWCDMA10};
  return band >= 1 && band <= 10 ? arrays[band - 1] : nullptr;
}

double* wcdmaDownlink(CommonTechnology& ct, int band) {
  double* const arrays[] = {ct.DLWCDMA,  ct.DLWCDMA2, ct.DLWCDMA3, ct.DLWCDMA4, ct.DLWCDMA5,
                            ct.DLWCDMA6, ct.DLWCDMA7, ct.DLWCDMA8, ct.DLWCDMA9, ct.DLWCDMA10};
  return band >= 1 && band <= 10 ? arrays[band - 1] : nullptr;
}

// TD-SCDMA arrays of a band with coupling values (33 to 37 and 39); null for 38 and any other band.
double* tdscdmaDownlink(CommonTechnology& ct, int band) {
  switch (band) {
    case 33:
      return ct.DLTDSCDMA_33;
    case 34:
      return ct.DLTDSCDMA_34;
    case 35:
      return ct.DLTDSCDMA_35;
    case 36:
      return ct.DLTDSCDMA_36;
    case 37:
      return ct.DLTDSCDMA_37;
    case 39:
      return ct.DLTDSCDMA_39;
    default:
      return nullptr;
  }
}

double* tdscdmaUplink(CommonTechnology& ct, int band) {
  switch (band) {
    case 33:
      return ct.ULTDSCDMA_33;
    case 34:
      return ct.ULTDSCDMA_34;
    case 35:
      return ct.ULTDSCDMA_35;
    case 36:
      return ct.ULTDSCDMA_36;
    case 37:
      return ct.ULTDSCDMA_37;
    case 39:
      return ct.ULTDSCDMA_39;
    default:
      return nullptr;
  }
}

std::ptrdiff_t arrayKey(const CommonTechnology& ct, const double* array) {
  return reinterpret_cast<const char*>(array) - reinterpret_cast<const char*>(&ct);
}

// Compensates an array that goes into the table: its record values plus the entry's offset and
// splitter loss, written into the array and returned. The record values are those noted by the
// previous compensation while the array still holds what it wrote, so the offsets are added once
// however often the same phone's table is sent.
Losses compensate(DriverCore& m, double* values, int entry) {
  const double extra = m.couplingOffsets[entry] + m.splitterLosses[entry];
  const double* record = m.couplingRecordValues(values);
  DriverCore::CompensatedArray noted{};
  Losses losses{};
  for (int i = 0; i < 3; ++i) {
    noted.record[i] = record[i];
    noted.written[i] = losses[i] = record[i] + extra;
  }
  for (int i = 0; i < 3; ++i) values[i] = losses[i];
  m.compensatedArrays[arrayKey(m, values)] = noted;
  return losses;
}

void appendPoint(std::string& table, const std::string& frequency, double loss) {
  table += "," + frequency + "," + doubleToString(loss);
}

// Frequency in MHz of a WCDMA channel number (UARFCN, general and additional channels).
double wcdmaUplinkMHz(int band, double n) {
  const double f = 0.2 * n;
  switch (band) {
    case 2:
      return n > 9000 ? f : f + 1850.1;
    case 3:
      return f + 1525;
    case 4:
      return n < 1514 ? f + 1450 : f + 1380.1;
    case 5:
      return n > 4131 ? f : f + 670.1;
    case 6:
      return n > 4161 ? f : f + 670.1;
    case 7:
      return n < 2362 ? f + 2100 : f + 2030.1;
    case 8:
      return f + 340;
    case 10:
      return n < 3187 ? f + 1135 : f + 1075.1;
    default:
      return f;  // bands I and IX
  }
}

double wcdmaDownlinkMHz(int band, double n) {
  const double f = 0.2 * n;
  switch (band) {
    case 2:
      return n > 9000 ? f : f + 1850.1;
    case 3:
      return f + 1575;
    case 4:
      return n < 1739 ? f + 1805 : f + 1735.1;
    case 5:
      return n > 4131 ? f : f + 670.1;
    case 6:
      return n > 4161 ? f : f + 670.1;
    case 7:
      return n < 2587 ? f + 2175 : f + 2105.1;
    case 8:
      return f + 340;
    case 10:
      return n < 3412 ? f + 1490 : f + 1430.1;
    default:
      return f;  // bands I and IX
  }
}

// Guard points per WCDMA band: below the uplink channels, above them, below the downlink channels
// and above them, so that the point list stays in ascending frequency.
struct Guards {
  double g1, g2, g3, g4;
};
const Guards kWcdmaGuards[10] = {
    {1700, 2025, 2100, 2300},  // I
    {1700, 1920, 1925, 2300},  // II
    {1700, 1790, 1800, 2300},  // III
    {1700, 1900, 2100, 2300},  // IV
    {800, 855, 860, 2300},     // V
    {800, 855, 860, 2300},     // VI
    {2400, 2580, 2610, 2690},  // VII: uplink 2500-2570, downlink 2620-2690
    {880, 915, 920, 960},      // VIII
    {1700, 1800, 1820, 2300},  // IX: uplink 1749.9-1784.9, downlink 1844.9-1879.9
    {1700, 1800, 2100, 2200},  // X: uplink 1710-1770, downlink 2110-2170
};

// One GSM sub-range: its first and last frequency carry the same loss.
struct SubRange {
  const char* first;
  const char* last;
  int index;  // element of the array
};

void appendSubRanges(std::string& table, const SubRange (&ranges)[3], const Losses& losses) {
  for (const SubRange& r : ranges) {
    appendPoint(table, r.first, losses[r.index]);
    appendPoint(table, r.last, losses[r.index]);
  }
}

const SubRange kTxE900[3] = {{"880.0", "883.4", 0}, {"883.6", "886.8", 1}, {"887.0", "889.8", 2}};
const SubRange kTx900[3] = {{"890.0", "898.2", 0}, {"898.4", "906.8", 1}, {"907.0", "914.8", 2}};
const SubRange kRxE900[3] = {{"925.0", "928.4", 0}, {"928.6", "931.8", 1}, {"932.0", "934.8", 2}};
const SubRange kRx900[3] = {{"935.0", "943.2", 0}, {"943.4", "951.8", 1}, {"952.0", "959.8", 2}};
const SubRange kTx850[3] = {{"824.2", "832.4", 0}, {"832.6", "840.8", 1}, {"841.0", "848.8", 2}};
const SubRange kRx850[3] = {{"869.2", "877.4", 0}, {"877.6", "885.8", 1}, {"886.0", "893.8", 2}};
const SubRange kTx1800[3] = {{"1710.2", "1735.0", 0}, {"1735.2", "1760.0", 1}, {"1760.2", "1784.8", 2}};
const SubRange kRx1800[3] = {{"1805.2", "1830.0", 0}, {"1830.2", "1855.0", 1}, {"1855.2", "1879.8", 2}};
const SubRange kTx1900[3] = {{"1850.2", "1869.8", 0}, {"1870.0", "1889.8", 1}, {"1890.0", "1909.8", 2}};
const SubRange kRx1900[3] = {{"1930.2", "1949.8", 0}, {"1950.0", "1969.8", 1}, {"1970.0", "1989.8", 2}};

}  // namespace

const double* DriverCore::couplingRecordValues(const double* array) const {
  auto it = compensatedArrays.find(arrayKey(*this, array));
  if (it == compensatedArrays.end()) return array;
  for (int i = 0; i < 3; ++i)
    if (array[i] != it->second.written[i]) return array;
  return it->second.record;
}

void DriverCore::forgetCompensation(const double* array) { compensatedArrays.erase(arrayKey(*this, array)); }

void DriverCore::tacCpl(std::string) {
  MT610_WRAP(WrapForm::CatchOnly, "tacCpl", [&] {
    // The record must hold coupling values for the network of the automatic coupling; a missing
    // one stops the run through the wrong-coupling message, and the table is sent all the same.
    auto anyMissing = [&](std::initializer_list<const double*> arrays) {
      for (const double* a : arrays)
        if (a != nullptr && couplingRecordValues(a)[0] == 0.0) return true;
      return false;
    };
    bool missing = false;
    const std::string& net = autoCouplingNetwork;
    if (net == "GSM850") {
      missing = anyMissing({RX850, TX850});
    } else if (net == "GSM900") {
      missing = anyMissing({RX900, TX900});
    } else if (net == "GSM1800") {
      missing = anyMissing({RX1800, TX1800});
    } else if (net == "GSM1900") {
      missing = anyMissing({RX1900, TX1900});
    } else if (net == "GSM850/1900") {
      missing = anyMissing({RX850, TX850, RX1900, TX1900});
    } else if (net == "GSM900/1800") {
      missing = anyMissing({RX900, TX900, RX1800, TX1800});
    } else if (net == "WCDMA") {
      if (WCDMA_Band >= 1 && WCDMA_Band <= 10)
        missing = anyMissing({wcdmaUplink(*this, WCDMA_Band), wcdmaDownlink(*this, WCDMA_Band)});
    } else if (net == "TDSCDMA" && offersTechnology("TDSCDMA")) {
      if (tdscdmaDownlink(*this, tdscdmaBand) != nullptr)
        missing = anyMissing({tdscdmaUplink(*this, tdscdmaBand), tdscdmaDownlink(*this, tdscdmaBand)});
    }
    if (missing) messageWrongCpl();

    const std::string& type = Sv_network_type;
    if (type.find("TDSCDMA") != std::string::npos && offersTechnology("TDSCDMA")) {
      struct TdBand {
        int band;
        const char* header;
        const char* f[3];
      };
      static const TdBand kBands[] = {
          {33, kAutoTableRxTx, {"1900.0", "1910.0", "1920.0"}}, {34, kAutoTable, {"2010.0", "2017.0", "2025.0"}},
          {35, kAutoTableRxTx, {"1850.0", "1880.0", "1910.0"}}, {36, kAutoTableRxTx, {"1930.0", "1960.0", "1990.0"}},
          {37, kAutoTableRxTx, {"1910.0", "1920.0", "1930.0"}}, {39, kAutoTable, {"1880.0", "1900.0", "1920.0"}},
      };
      for (const TdBand& b : kBands) {
        if (runhooks::stepStopped()) break;
        if (b.band != tdscdmaBand) continue;
        if (profile().tdscdmaCouplingTriples) {
          const double* dl = tdscdmaDownlink(*this, b.band);
          const double* ul = tdscdmaUplink(*this, b.band);
          std::string table;
          for (int i = 0; i < 3; ++i)
            table += std::string(",") + b.f[i] + "," + doubleToString(dl[i]) + "," + doubleToString(ul[i]);
          sendSCPICmd(kAutoTableRxTx + table);
          continue;
        }
        const Losses dl = compensate(*this, tdscdmaDownlink(*this, b.band), tdscdmaEntry(b.band));
        std::string table;
        for (int i = 0; i < 3; ++i) appendPoint(table, b.f[i], dl[i]);
        sendSCPICmd(b.header + table);
      }
      return;  // band 38 and unknown bands: nothing is sent
    }

    if (type.find("WCDMA") != std::string::npos || type.find("HSDPA") != std::string::npos) {
      const int n = WCDMA_Band;
      if (n >= 1 && n <= 10) {
        const Losses ul = compensate(*this, wcdmaUplink(*this, n), wcdmaUplinkEntry(n));
        const Losses dl = compensate(*this, wcdmaDownlink(*this, n), wcdmaDownlinkEntry(n));
        const Guards& g = kWcdmaGuards[n - 1];
        std::string table;
        appendPoint(table, doubleToString(g.g1), ul[0]);
        appendPoint(table, doubleToString(wcdmaUplinkMHz(n, WcdmaUlLowChannel[n])), ul[0]);
        appendPoint(table, doubleToString(wcdmaUplinkMHz(n, WcdmaUlMidChannel[n])), ul[1]);
        appendPoint(table, doubleToString(wcdmaUplinkMHz(n, WcdmaUlHighChannel[n])), ul[2]);
        appendPoint(table, doubleToString(g.g2), ul[2]);
        appendPoint(table, doubleToString(g.g3), dl[0]);
        appendPoint(table, doubleToString(wcdmaDownlinkMHz(n, WcdmaDlLowChannel[n])), dl[0]);
        appendPoint(table, doubleToString(wcdmaDownlinkMHz(n, WcdmaDlMidChannel[n])), dl[1]);
        appendPoint(table, doubleToString(wcdmaDownlinkMHz(n, WcdmaDlHighChannel[n])), dl[2]);
        appendPoint(table, doubleToString(g.g4), dl[2]);
        sendSCPICmd(kAutoTable + table);
      }
      sendSCPICmd(kStateOn);
      return;
    }

    // GSM: a low part (850 or 900) and a high part (1800 or 1900).
    if (bandNumber == 850 || bandNumber == 900 || bandNumber == 1800 || bandNumber == 1900) {
      std::string table;
      if (bandName == "GSM850" || bandName == "GSM8501900") {
        appendSubRanges(table, kTx850, compensate(*this, TX850, kGsm850Tx));
        appendSubRanges(table, kRx850, compensate(*this, RX850, kGsm850Rx));
      } else {
        appendSubRanges(table, kTxE900, compensate(*this, TXE900, kGsm900Tx));
        appendSubRanges(table, kTx900, compensate(*this, TX900, kGsm900Tx));
        appendSubRanges(table, kRxE900, compensate(*this, RXE900, kGsm900Rx));
        appendSubRanges(table, kRx900, compensate(*this, RX900, kGsm900Rx));
      }
      if (bandNumber == 850 || bandNumber == 1900) {
        appendSubRanges(table, kTx1900, compensate(*this, TX1900, kGsm1900Tx));
        appendSubRanges(table, kRx1900, compensate(*this, RX1900, kGsm1900Rx));
      } else {
        appendSubRanges(table, kTx1800, compensate(*this, TX1800, kGsm1800Tx));
        appendSubRanges(table, kRx1800, compensate(*this, RX1800, kGsm1800Rx));
      }
      sendSCPICmd(kAutoTable + table);
    }
    sendSCPICmd(kStateOn);
  });
}

void DriverCore::cableCpl() {
  MT610_WRAP(WrapForm::CatchOnly, "cableCpl", [&] {
    auto fill = [&](double* values, double loss) {
      values[0] = values[1] = values[2] = loss;
      forgetCompensation(values);
    };
    for (double* a : {RX850, TX850, RX900, TX900}) fill(a, 1.5);
    for (double* a : {RX1800, TX1800, RX1900, TX1900}) fill(a, 2.0);
    for (int band = 1; band <= 10; ++band) {
      fill(wcdmaDownlink(*this, band), 2.0);
      fill(wcdmaUplink(*this, band), 2.0);
    }
    for (int band : {33, 34, 35, 36, 37, 39}) {
      fill(tdscdmaDownlink(*this, band), 2.0);
      fill(tdscdmaUplink(*this, band), 2.0);
    }
    sendSCPICmd(":CONFigure:COUPloss:DATA \"cable_cpl.cpl\",430,1.5,999.9,1.5,1000,2,2300,2");
    sendSCPICmd(":CONF:COUP:NAME \"cable_cpl.cpl\"");
    sendSCPIAsk(":CONFigure:COUPloss:NAME?");
    sendSCPICmd(kStateOn);
  });
}
