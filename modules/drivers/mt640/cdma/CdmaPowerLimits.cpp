// The limits a CDMA phone's transmit power is judged against: the open-loop estimate's built-in
// rows and the maximum power from the limit file, both by the traffic band and the power class the
// phone reported; the VZW limits lower some lower limits.
#include <cmath>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "T640Routines.h"

namespace t640 {

namespace {

struct OpenLoopRow {
  int powerClass;  // 0: any other class
  double upper, lower, vzwLower;
};
const OpenLoopRow kCellularOpenLoop[] = {
    {1, 36.5, 17.5, 16.0},
    {2, 33.5, 14.5, 13.0},
    {3, 29.5, 10.5, 9.0},
    {0, 36.5, 10.5, 9.0},
};
const OpenLoopRow kPcsOpenLoop[] = {
    {1, 33.0, 14.5, 12.5}, {2, 29.5, 10.5, 8.5},  {3, 24.5, 5.5, 3.5},
    {4, 19.5, 0.5, -1.5},  {5, 14.5, -4.5, -6.5}, {0, 33.0, -4.5, -6.5},
};

template <size_t N>
void openLoopRow(const OpenLoopRow (&rows)[N], int powerClass, bool vzw, PowerLimits& out) {
  for (const OpenLoopRow& row : rows)
    if (row.powerClass == powerClass || row.powerClass == 0) {
      out.upper = row.upper;
      out.lower = vzw ? row.vzwLower : row.lower;
      return;
    }
}

}  // namespace

PowerLimits openLoopLimits(const std::string& trafficBand, int powerClass, bool vzw) {
  PowerLimits out{36.5, -4.5};
  const auto has = [&](const char* b) { return trafficBand.find(b) != std::string::npos; };
  if (has("CELL")) openLoopRow(kCellularOpenLoop, powerClass, vzw, out);
  if (has("PCS") || has("KOR")) openLoopRow(kPcsOpenLoop, powerClass, vzw, out);
  return out;
}

// A power-class answer that is no whole number is no class (0: the band's "any other class").
int powerClassOf(const std::string& answer) { return wholeNumberOf(answer).value_or(0); }

}  // namespace t640

namespace {

// The limit items of a band's power classes (1 to 5; null where the band has no such class).
struct ClassItem {
  const double* lower;
  const double* upper;
};

struct BandRow {
  const char* band;     // as contained in the traffic band
  const char* query;    // the power-class query; null: the class is not asked
  const char* label;    // the report texts' band name
  int classes;          // the classes with limit items
  double upper, lower;  // any other class
  double vzwUnknownLower;
  const char* unknownText;  // one-line report of any other class; null: two lines
};

const BandRow kBands[] = {
    {"CELL", "CALL:MDAT:PCL:CELL?", "US800", 3, 38.0, 23.0, 23.0, nullptr},
    {"PCS", "CALL:MDAT:PCL:PCS?", "PCS", 5, 30.0, 23.0, 21.0, "PCS PC 'Unknown',,"},
    {"KOR", "CALL:MDAT:PCL:KOR?", "KPCS", 5, 30.0, 23.0, 23.0, "KPCS PC 'Unknown',,"},
    {"NMT450", nullptr, "NMT450", 0, 40.0, 18.0, 18.0, "NMT450 PC 'Unknown',,"},
};

ClassItem classItem(MT640& m, const std::string& band, int powerClass) {
  const double* lower[5] = {};
  const double* upper[5] = {};
  if (band == "CELL") {
    const double* l[] = {&m.Li_cdma_US800_PC1_L, &m.Li_cdma_US800_PC2_L, &m.Li_cdma_US800_PC3_L};
    const double* u[] = {&m.Li_cdma_US800_PC1_H, &m.Li_cdma_US800_PC2_H, &m.Li_cdma_US800_PC3_H};
    std::copy(std::begin(l), std::end(l), lower);
    std::copy(std::begin(u), std::end(u), upper);
  } else if (band == "PCS") {
    const double* l[] = {&m.Li_cdma_USPCS_PC1_L, &m.Li_cdma_USPCS_PC2_L, &m.Li_cdma_USPCS_PC3_L, &m.Li_cdma_USPCS_PC4_L,
                         &m.Li_cdma_USPCS_PC5_L};
    const double* u[] = {&m.Li_cdma_USPCS_PC1_H, &m.Li_cdma_USPCS_PC2_H, &m.Li_cdma_USPCS_PC3_H, &m.Li_cdma_USPCS_PC4_H,
                         &m.Li_cdma_USPCS_PC5_H};
    std::copy(std::begin(l), std::end(l), lower);
    std::copy(std::begin(u), std::end(u), upper);
  } else if (band == "KOR") {
    const double* l[] = {&m.Li_cdma_KPCS_PC1_L, &m.Li_cdma_KPCS_PC2_L, &m.Li_cdma_KPCS_PC3_L, &m.Li_cdma_KPCS_PC4_L,
                         &m.Li_cdma_KPCS_PC5_L};
    const double* u[] = {&m.Li_cdma_KPCS_PC1_H, &m.Li_cdma_KPCS_PC2_H, &m.Li_cdma_KPCS_PC3_H, &m.Li_cdma_KPCS_PC4_H,
                         &m.Li_cdma_KPCS_PC5_H};
    std::copy(std::begin(l), std::end(l), lower);
    std::copy(std::begin(u), std::end(u), upper);
  }
  if (powerClass < 1 || powerClass > 5) return {nullptr, nullptr};
  return {lower[powerClass - 1], upper[powerClass - 1]};
}

// The US PCS lower limits of classes 1 to 5 with the VZW limits.
constexpr double kPcsVzwLower[] = {26.0, 21.0, 16.0, 11.0, 6.0};

}  // namespace

void MT640::evCdmaOpenEstLimits(double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaOpenEstLimits", [&] {
    const std::string& traffic = cdma::record(*this, cdma::kTrafficBand);
    std::string band;
    for (const char* b : {"CELL", "PCS", "KOR"})
      if (band.empty() && traffic.find(b) != std::string::npos) band = b;
    if (band.empty()) {
      upper = 36.5;
      lower = -4.5;
      return;
    }
    const int powerClass = t640::powerClassOf(sendSCPIAsk("CALL:MDAT:PCL:" + band + "?"));
    const t640::PowerLimits limits = t640::openLoopLimits(traffic, powerClass, vzwLimits == 1);
    upper = limits.upper;
    lower = limits.lower;
  });
}

void MT640::evCdmaGetMaxPowerLimits(double& upper, double& lower) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetMaxPowerLimits", [&] {
    const bool trace = cdmaCoreWords[1] == 1;
    auto report = [&](const std::string& text) {
      if (trace) SENDRESULTEVENT(text);
    };
    report("Getting Max Power Limits");
    const std::string& traffic = cdma::record(*this, cdma::kTrafficBand);
    const BandRow* row = nullptr;
    for (const BandRow& b : kBands)
      if (row == nullptr && traffic.find(b.band) != std::string::npos) row = &b;
    if (row == nullptr) {
      upper = 40.0;
      lower = 8.0;
      report("Band 'Unknown' PC 'Unknown',," + doubleToString(lower) + "," + doubleToString(upper));
      return;
    }
    const std::string band = row->band;
    const int powerClass = row->query != nullptr ? t640::powerClassOf(sendSCPIAsk(row->query)) : 0;
    const bool vzw = vzwLimits == 1;
    const ClassItem item = powerClass <= row->classes ? classItem(*this, band, powerClass) : ClassItem{};
    if (item.upper != nullptr) {
      upper = *item.upper;
      lower = *item.lower;
      if (band == "PCS" && vzw) lower = kPcsVzwLower[powerClass - 1];
      const std::string prefix = std::string(row->label) + " PC " + std::to_string(powerClass);
      // The PCS class 3 upper text carries a blank behind its separators.
      report(prefix + " Upper Limit,,," + (band == "PCS" && powerClass == 3 ? " " : "") + doubleToString(upper));
      report(prefix + " Lower Limit,,," + doubleToString(lower));
    } else {
      upper = row->upper;
      lower = vzw ? row->vzwUnknownLower : row->lower;
      if (row->unknownText != nullptr) {
        report(row->unknownText + doubleToString(lower) + "," + doubleToString(upper));
      } else {
        report("US800 PC 'Unknown' Upper Limit,,," + doubleToString(upper));
        report("US800 PC 'Unknown' Lower Limit,,," + doubleToString(lower));
      }
    }
    // The cellular VZW limits: the lower limit 8.5 dB below the upper one.
    if (band == "CELL" && vzw) {
      lower = upper - 8.5;
      report("US800 Lower,," + doubleToString(lower) + "," + doubleToString(upper));
    }
  });
}

void T640Routine<T640Op::CDMA_cdmaVzwLimits>::run(MT640& m, const char*, std::string arg) {
  cdma::CDMA_cdmaVzwLimits(m, arg);
}
