// GSM and GPRS adjacent channel power: the modulation spectrum ("AVG", dBc relative to the carrier)
// and the switching-transient spectrum ("MAX", dBm) at fixed offsets, each offset side judged
// against its own limit pair.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "platform/text/numtext.h"

using namespace gsmmeasure;

namespace {

using Results = std::vector<std::string>;

// One result line: item text and its position in the answer.
struct Point {
  const char* item;
  // Zero-based index into the split answer, so the answer needs at least position + 1 values for
  // this line.
  size_t position;
};

// An offset: its selection bit, its limit index (kHz / 10) and its lines in report order.
struct Offset {
  int bit;
  // The limit tables are indexed directly with this number, which goes up to 180, so each table
  // needs at least 181 entries.
  int limitIndex;
  std::vector<Point> points;
};

// Modulation answer: 23 values for -1800 .. +1800 kHz; the carrier (position 11) is not judged.
const std::vector<Offset>& modulationOffsets() {
  // The steps are uneven in kHz, so positions are counted outward from the carrier: the n-th bit
  // stands for 11 + n and 11 - n. Bit 8 is the fourth and gives 15 and 7. A mask of 9 reports the
  // 100 and 400 kHz offsets on both sides.
  static const std::vector<Offset> offsets = {
      {1, 10, {{"+100 kHz", 12}, {"-100 kHz", 10}}},      {2, 20, {{"+200 kHz", 13}, {"-200 kHz", 9}}},
      {4, 25, {{"+250 kHz", 14}, {"-250 kHz", 8}}},       {8, 40, {{"+400 kHz", 15}, {"-400 kHz", 7}}},
      {16, 60, {{"+600 kHz", 16}, {"-600 kHz", 6}}},      {32, 80, {{"+800 kHz", 17}, {"-800 kHz", 5}}},
      {64, 100, {{"+1000 kHz", 18}, {"-1000 kHz", 4}}},   {128, 120, {{"+1200 kHz", 19}, {"-1200 kHz", 3}}},
      {256, 140, {{"+1400 kHz", 20}, {"-1400 kHz", 2}}},  {512, 160, {{"+1600 kHz", 21}, {"-1600 kHz", 1}}},
      {1024, 180, {{"+1800 kHz", 22}, {"-1800 kHz", 0}}},
  };
  return offsets;
}

// Switching answer: 27 values, three points (-30 kHz, at, +30 kHz) for each of -1800, -1200, -600,
// -400, 0, +400, +600, +1200, +1800 kHz; only four offsets have switching points.
const std::vector<Offset>& transientOffsets() {
  // Bits and limit indexes match the modulation table, so one mask serves both spectra. A group
  // starts at three times its place in the answer: +400 kHz is the sixth group, place 5, hence 15
  // to 17. A mask of 1 selects nothing here and yields no line and no failure.
  static const std::vector<Offset> offsets = {
      {8,
       40,
       {{"+400 kHz -30 kHz", 15},
        {"+400 kHz", 16},
        {"+400 kHz +30 kHz", 17},
        {"-400 kHz -30 kHz", 9},
        {"-400 kHz", 10},
        {"-400 kHz +30 kHz", 11}}},
      {16,
       60,
       {{"+600 kHz -30 kHz", 18},
        {"+600 kHz", 19},
        {"+600 kHz +30 kHz", 20},
        {"-600 kHz -30 kHz", 6},
        {"-600 kHz", 7},
        {"-600 kHz +30 kHz", 8}}},
      {128,
       120,
       {{"+1200 kHz -30 kHz", 21},
        {"+1200 kHz", 22},
        {"+1200 kHz +30 kHz", 23},
        {"-1200 kHz -30 kHz", 3},
        {"-1200 kHz", 4},
        {"-1200 kHz +30 kHz", 5}}},
      {1024,
       180,
       {{"+1800 kHz -30 kHz", 24},
        {"+1800 kHz", 25},
        {"+1800 kHz +30 kHz", 26},
        {"-1800 kHz -30 kHz", 0},
        {"-1800 kHz", 1},
        {"-1800 kHz +30 kHz", 2}}},
  };
  return offsets;
}

// Judges the selected offsets of one answer against a limit table pair; true when a value failed.
// A position the answer does not have fails its line with an empty value.
bool judgeOffsets(MT610& m, const std::vector<std::string>& values, const std::vector<Offset>& offsets, int mask,
                  const double* low, const double* high, const char* unit) {
  // The highest selected position decides the length needed. A modulation mask of 1 needs 13
  // values, because +100 kHz is at position 12.
  size_t needed = 0;
  for (const Offset& o : offsets)
    if ((mask & o.bit) != 0)
      for (const Point& p : o.points)
        if (p.position + 1 > needed) needed = p.position + 1;
  // A short answer is logged once and judging goes on, so the values that did arrive still get
  // their lines.
  if (values.size() < needed)
    logError(m, "ACPM answer holds " + std::to_string(values.size()) + " values, " + std::to_string(needed) +
                    " needed for the selected offsets");

  bool failed = false;
  for (const Offset& o : offsets) {
    if ((mask & o.bit) == 0) continue;
    // The rounding to one decimal is for the report line; the check below uses the limits
    // unrounded.
    const std::string limits =
        platform::formatC("%.1f", low[o.limitIndex]) + "," + platform::formatC("%.1f", high[o.limitIndex]);
    for (const Point& p : o.points) {
      if (p.position >= values.size()) {
        reportFailedItem(m, std::string(p.item) + ",", limits, "", unit);
        failed = true;
        continue;
      }
      const std::string& text = values[p.position];
      const std::string verdict = m.svPfCheck(valueOf(text), low[o.limitIndex], high[o.limitIndex], "<>");
      m.SENDRESULTEVENT(std::string(p.item) + "," + limits + "," + text + "," + unit + "," + verdict);
      if (verdict == "FAIL") failed = true;
    }
  }
  return failed;
}

}  // namespace

// True means failed, also for a mode other than AVG or MAX, which is reported without sending
// anything to the test set.
bool gsmmeasure::measureAcpmMode(MT610& m, const std::string& root, const std::string& keyPrefix,
                                 const std::string& mode, int averageCount, int offsetMask, const AcpmLimits& limits,
                                 Results& results) {
  const bool switching = mode == "MAX";
  if (!switching && mode != "AVG") {
    logError(m, "ACPM mode " + mode + " invalid");
    reportFailedItem(m, "ACPM mode " + mode + " invalid,", ",", "", "");
    return true;
  }
  const std::string answer =
      m.sendSCPIAsk(":MEAS:" + root + ":ARRay:RFSPectrum:ACPM:" + (switching ? "TRANsient? " : "MODulation? ") +
                    doubleToString(averageCount));
  // The reply is not used, but it has to be read so that it is not taken for the answer to the
  // next query.
  m.sendSCPIAsk(switching ? ":CALC:MMAX?" : ":CALC:MAV?");
  // The raw answer and the mask are stored before judging, so the data line exists whatever the
  // verdict.
  results.push_back(
      m.measurementDataLine(keyPrefix + mode + ",", mode + "," + answer + "," + doubleToString(offsetMask)));
  std::vector<std::string> values;
  tokenize(answer, ",", values);
  if (switching) {
    m.SENDRESULTEVENT("ACPM-TRANSIENT");
    return judgeOffsets(m, values, transientOffsets(), offsetMask, limits.transientLow, limits.transientHigh, "dBm");
  }
  m.SENDRESULTEVENT("ACPM-MODULATION");
  return judgeOffsets(m, values, modulationOffsets(), offsetMask, limits.modulationLow, limits.modulationHigh, "dBc");
}

void svMeasureACPM(MT610& m, std::string mode, int averageCount, int offsetMask, Results& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureACPM", __FILE__, __LINE__, [&] {
    // A mask of 0 asks for everything: 2047 has all eleven offset bits set.
    if (offsetMask == 0) offsetMask = 2047;
    m.logMessage("*** ACPM is running ***");
    if (m.sv_option_acpm == 0) {
      // Without the option nothing is measured, but all three keys still get a data line with the
      // reason in place of values.
      for (const char* key : {"ACPM_MIN,", "ACPM_AVG,", "ACPM_MAX,"})
        results.push_back(m.measurementDataLine(key, mode + ",No option"));
      m.logMessage("*** ACPM-Test ended ! ***");
      m.svCheckSystemError(results);
      m.getMissingOption("ACPM");
      return;
    }
    if (averageCount == 0) averageCount = 10;
    const bool gprs = m.Sv_network_type == "GPRS";
    const std::string word = gprs ? "GPRS" : "GSM";
    const double channel = std::trunc(gprs ? m.mslTchChannel : m.tchChannel());
    m.sendSCPIAsk(":CONF:" + word + ":BS:LEVEL?");

    // Channels 512 to 949, both included, take the 1800 switching limits: 600 does, 62 does not.
    // The modulation limits do not depend on the channel.
    const bool dcs = channel >= 512 && channel <= 949;
    // The initializer goes by member order, low before high and modulation before switching. All
    // four are table pointers, so a swap would go unnoticed by the compiler.
    const AcpmLimits limits{m.Li_acpm_mod_L, m.Li_acpm_mod_H, dcs ? m.Li_acpm_trans_1800_L : m.Li_acpm_trans_L,
                            dcs ? m.Li_acpm_trans_1800_H : m.Li_acpm_trans_H};
    const bool failed = measureAcpmMode(m, word, word + "_ACPM_", mode, averageCount, offsetMask, limits, results);
    if (failed) addBandTag(m, gprs ? "4-" : "0-");
    m.logMessage("*** ACPM-Test ended ! ***");
    m.svCheckSystemError(results);
  });
}
