// The GSM coupler position finder: a call per band pair, the technician moves the slider through the
// positions 1 to 5, each named band is measured on its channel plan, each position is scored per
// band (lower is better) and the best position goes to the coupling-result text; with an X/Y coupler
// the best row is handed to the X finder, which asks for the columns A to E. Readings, scores and
// choices go to PosLog.Log in the program folder.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "DriverUtils.h"
#include "MT650.h"
#include "Routines650.h"
#include "RunHooks.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"

namespace {

// PosLog.Log: lines closed by CR LF, numbers written in the C locale by the callers.
class PosLog {
 public:
  void open(bool append) {
    out_.open(platform::resolvePath("PosLog.Log"), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  }
  void line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << "\r\n";
    out_.flush();
  }
  void close() {
    if (out_.is_open()) out_.close();
  }

 private:
  platform::FileWriteStream out_;
};

enum Column { k900, k1800, k1900, k850 };

// A band's plan: set-up word, score column, channels, phone level, reference output.
struct FinderBand {
  const char* word;
  Column column;
  int first, last, step;
  const char* level;
  double reference;
};
const FinderBand kBand900 = {"GSM900", k900, 1, 124, 20, "5", 33.0};
const FinderBand kBand1800 = {"GSM1800", k1800, 512, 885, 40, "0", 30.0};
const FinderBand kBand1900 = {"GSM1900", k1900, 512, 810, 30, "0", 30.0};
const FinderBand kBand850 = {"GSM850", k850, 128, 251, 30, "5", 33.0};

// A pair measured in one call: its bands in measuring order and the call's set-up by the first
// band named (word), else the other.
struct FinderPair {
  const FinderBand* bands[2];
  const char* callWord;
  int callBand[2];
  double callLevel[2];
  bool announceCall;
};
const FinderPair kPair9001800 = {{&kBand900, &kBand1800}, "GSM900", {900, 1800}, {5.0, 0.0}, true};
const FinderPair kPair8501900 = {{&kBand1900, &kBand850}, "GSM850", {850, 1900}, {0.0, 0.0}, false};

// The best position: from 999 down, a position wins when the running whole value is above its
// score, which then becomes the score's whole part; 0 when none does (no result).
int bestPosition(const double scores[6]) {
  int current = 999;
  int best = 0;
  for (int p = 1; p <= 5; ++p) {
    if (current > scores[p]) {
      // A score below an int's range wins and stays lowest.
      current = wholeNumber<int>(scores[p]).value_or(std::numeric_limits<int>::min());
      best = p;
    }
  }
  return best;
}

class Finder {
 public:
  explicit Finder(MT650& m) : m_(m), rows_(m.rows()), text_(m.couplingSetupText), xy_(has("CouplerXY")) {}

  bool run() {
    progress(5, "Initialize");
    m_.logMessage(">>Starting Position Finder Test (GSM)<<");
    log_.open(false);
    m_.CONTINUEEVENT("Starting Position Finder Test (GSM)");
    const bool pairA = has("GSM900") || has("GSM1800");
    const bool pairB = has("GSM850") || has("GSM1900");
    if (!pairA && !pairB) {
      // Nothing measured gives no position: the slider is not sent to a default.
      log_.line("No GSM band to measure");
      m_.SENDRESULTEVENT("Position Finder,,,,,FAIL");
      ++m_.Sv_Pfc;
      return fail();
    }
    if (pairA) {
      m_.hostLevels[0] = pairB ? 8.0f : 16.0f;
      if (!runPair(kPair9001800)) return fail();
    }
    if (pairB) {
      m_.hostLevels[0] = 8.0f;
      if (!runPair(kPair8501900)) return fail();
    }
    return finish();
  }

 private:
  bool has(const char* word) const { return text_.find(word) != std::string::npos; }
  static int bandOf(const FinderBand& band) {
    return band.column == k900 ? 900 : band.column == k1800 ? 1800 : band.column == k1900 ? 1900 : 850;
  }
  int last(const FinderBand& band) const { return band.column == k1800 ? rows_.finderDcsLast : band.last; }
  std::string label(int p) const { return doubleToString(p) + (xy_ ? "C" : ""); }
  void progress(int percent, const std::string& caption) {
    m_.SETAUTOCOUPLINGPROGRESSEVENT(percent, caption, static_cast<int>(m_.hostLevels[1]));
  }
  void step(int percent, const std::string& caption) {
    m_.hostLevels[1] += m_.hostLevels[0];
    progress(percent, caption);
  }
  bool fail() {
    log_.close();
    return false;
  }
  bool errorCheck() {
    m_.svCheckSystemError(results_);
    return !m_.stopFlag;
  }
  double bcch(int band) const {
    switch (band) {
      case 900:
        return m_.EGsm900BcchChannel;
      case 1800:
        return m_.Gsm1800BcchChannel;
      case 850:
        return m_.Gsm850BcchChannel;
      default:
        return m_.Gsm1900BcchChannel;
    }
  }

  bool runPair(const FinderPair& pair) {
    step(25, "Initialize");
    const int index = has(pair.callWord) ? 0 : 1;
    const int band = pair.callBand[index];
    m_.svSetupNetwork(band, bcch(band), -50.0, bcch(band), pair.callLevel[index]);
    if (rows_.finderZeroPathAttenuation) m_.sendSCPICmd("SYST:SETT:PATT:LEV 0.0,0.0");
    m_.registrationCount = 0;
    int status = 0;
    m_.svEstablishCallByBS(status, 120, results_);
    progress(0, " ");
    if (status != 4) return false;
    if (pair.announceCall || rows_.finderAnnouncesEveryCall) m_.SENDRESULTEVENT("Call is active now, test starts");
    const std::string imei = m_.sendSCPIAsk(":CALL:MSINFO:IMEI?");
    if (rows_.finderResultLines) m_.SENDRESULTEVENT("IMEI = " + imei);
    m_.Imei = stringLeft(imei, 8);
    if (!errorCheck()) return false;
    for (int p = 1; p <= 5; ++p) {
      step(0, "Meas Pos " + label(p));
      m_.CONTINUEEVENT("Position \n" + label(p) + "\n please.\n");
      m_.logMessage("Meas Pos " + label(p));
      int entry = 0, percent = 0;
      for (const FinderBand* band : pair.bands) {
        if (!has(band->word)) continue;
        if (runhooks::stopRequested()) return false;
        measure(p, *band, entry, percent);
        if (!errorCheck()) return false;
      }
    }
    m_.sendSCPICmd("CALL:BSR");
    progress(0, " ");
    for (int p = 1; p <= 5; ++p) score(pair, p);
    return true;
  }

  void measure(int p, const FinderBand& band, int& entry, int& percent) {
    const std::string caption = "Meas Pos " + label(p);
    const std::string word = bandWord(bandOf(band));
    m_.rememberBand(band.first);
    m_.commandOnWorker("CONF:" + word + ":MS:CCH:PLEV " + band.level, "Config_CCH_MSlevel");
    m_.commandOnWorker("CONF:" + word + ":MS:TCH:PLEV " + band.level, "Config_TCH_MSlevel");
    m_.currentMsLevel() = stringToDouble(band.level, 0);
    for (int c = band.first; c <= last(band); c += band.step) {
      progress(percent, caption);
      if (band.column == k850 && m_.gsm850Option == 0) {
        m_.getMissingOption("GSM_850");
        m_.stopFlag = true;
        return;
      }
      // The model's parity rule moves the channel, and the plan runs on from the moved one.
      c = static_cast<int>(parityChannel(rows_, bandOf(band), c));
      m_.commandOnWorker("CONF:" + word + ":BS:TCH:ARFC " + doubleToFixedString(c, 0), "Config TCH");
      m_.currentChannel() = c;
      tx_[p][entry] = stringToDouble(m_.sendSCPIAsk(":MEAS:RFTR:POWER?"), 0);
      double rx = stringToDouble(m_.sendSCPIAsk("CALL:MSINFO:RXLEVEL?"), 0);
      if (rx <= 10) rx = stringToDouble(m_.sendSCPIAsk("CALL:MSINFO:RXLEVEL?"), 0);
      if (rx == 255) {
        m_.stopFlag = true;
        return;
      }
      rx_[p][entry] = rx;
      ++entry;
      percent += 6;
    }
  }

  void score(const FinderPair& pair, int p) {
    int entry = 0;
    double txMin = 99, txMax = -99, rxMin = 99, rxMax = -99;
    for (const FinderBand* band : pair.bands) {
      if (!has(band->word)) continue;
      if (!rows_.finderExtremesPerPair) txMin = 99, txMax = -99, rxMin = 99, rxMax = -99;
      for (int c = band->first; c <= last(*band); c += band->step, ++entry) {
        txMin = std::min(txMin, tx_[p][entry]), txMax = std::max(txMax, tx_[p][entry]);
        rxMin = std::min(rxMin, rx_[p][entry]), rxMax = std::max(rxMax, rx_[p][entry]);
      }
      const double value = (50 - (rxMax + rxMin) / 2) + (band->reference - (txMax + txMin) / 2) +
                           std::fabs(txMax - txMin) + std::fabs(rxMax - rxMin);
      scores_[band->column][p] += value;
      log_.line("P" + doubleToString(p) + " " + band->word + " score " + doubleToFixedString(value, 2));
    }
  }

  bool finish() {
    m_.SETAUTOCOUPLINGPROGRESSEVENT(0, " ", 100);
    double sums[6] = {};
    log_.line("All positions\t900\t1800\t1900\t850\tSum");
    for (int p = 1; p <= 5; ++p) {
      sums[p] = scores_[k900][p] + scores_[k1800][p] + scores_[k1900][p] + scores_[k850][p];
      log_.line("P" + doubleToString(p) + "\t\t" + doubleToFixedString(scores_[k900][p], 2) + "\t" +
                doubleToFixedString(scores_[k1800][p], 2) + "\t" + doubleToFixedString(scores_[k1900][p], 2) + "\t" +
                doubleToFixedString(scores_[k850][p], 2) + "\t" + doubleToFixedString(sums[p], 2));
    }
    const std::pair<const FinderBand*, const char*> perBand[] = {
        {&kBand900, "900"}, {&kBand1900, "1900"}, {&kBand1800, "1800"}, {&kBand850, "850"}};
    for (const auto& [band, name] : perBand) {
      if (!has(band->word)) continue;
      const std::string best = doubleToString(bestPosition(scores_[band->column]));
      if (rows_.finderResultLines) m_.SENDRESULTEVENT(std::string("Best position for ") + name + " is,,," + best);
      log_.line(std::string("Best position for ") + name + " is " + best);
    }
    const int best = bestPosition(sums);
    if (best == 0) {
      // No position scored below the start value: no position is offered.
      log_.line("No best position");
      m_.SENDRESULTEVENT("Position Finder,,,,,FAIL");
      ++m_.Sv_Pfc;
      return fail();
    }
    const std::string position = doubleToString(best);
    if (xy_) {
      log_.line("Overall best Y position is " + position);
      log_.close();
      m_.CONTINUEEVENT("Please,\nset slider to Y-position\n" + position +
                       "\nand press CONTINUE to start the\nX-Position-Finder\n");
      if (!static_cast<GSMTechnology&>(m_).CPL_GSM_positionFinderXY(best)) return false;
      m_.svCheckSystemError(results_);
      return true;
    }
    m_.SENDRESULTEVENT("Overall best position is ,,," + position);
    log_.line("Overall best position is " + position);
    m_.couplingText = "POSITION=" + position + "\n";
    if (rows_.finderResultLines) {
      m_.SENDRESULTEVENT("Test finished.");
      m_.SENDRESULTEVENT(std::string(31, '-'));
    }
    m_.CONTINUEEVENT("Please,\nset slider to position\n" + position +
                     "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
    m_.svCheckSystemError(results_);
    log_.close();
    return true;
  }

  MT650& m_;
  const Model650Rows& rows_;
  const std::string text_;
  const bool xy_;
  vs results_;
  PosLog log_;
  double scores_[4][6] = {};
  // Readings per position and entry: at most 10 channels of each of two bands.
  double tx_[6][20] = {};
  double rx_[6][20] = {};
};

// The X finder along the row y: the columns A to E the technician allows are measured on one
// channel; the first with the largest power plus RX level wins.
bool xFinder(MT650& m, int y) {
  m.hostLevels[1] = 0;
  m.SETAUTOCOUPLINGPROGRESSEVENT(5, "Initialize", 0);
  m.hostLevels[1] += 16.0f;
  m.hostLevels[0] = 16.0f;
  PosLog log;
  log.open(true);
  m.SETAUTOCOUPLINGPROGRESSEVENT(25, "Initialize", static_cast<int>(m.hostLevels[1]));
  const std::string& text = m.couplingSetupText;
  if (text.find("GSM900") != std::string::npos)
    m.svSetupNetwork(900, 62, -50.0, 62, 5.0);
  else if (text.find("GSM1800") != std::string::npos)
    m.svSetupNetwork(1800, 698, -50.0, 698, 0.0);
  else if (text.find("GSM850") != std::string::npos)
    m.svSetupNetwork(850, 189, -50.0, 189, 5.0);
  else
    m.svSetupNetwork(1900, 698, -50.0, 698, 0.0);
  if (m.rows().finderZeroPathAttenuation) m.sendSCPICmd("SYST:SETT:PATT:LEV 0.0,0.0");
  m.registrationCount = 0;
  int status = 0;
  vs results;
  m.svEstablishCallByBS(status, 120, results);
  if (status != 4) {
    log.close();
    return false;
  }
  const std::string row = doubleToString(y);
  double values[5] = {};
  for (int i = 0; i < 5; ++i) {
    if (runhooks::stopRequested()) break;
    const std::string column(1, static_cast<char>('A' + i));
    m.hostLevels[1] += m.hostLevels[0];
    m.SETAUTOCOUPLINGPROGRESSEVENT(20, "Meas Pos " + row + column, static_cast<int>(m.hostLevels[1]));
    const int answer =
        m.DECISIONEVENT("Position \n" + row + column + "\n please.\n\nClick on NO if this position is not possible.\n");
    m.logMessage("Meas Pos" + row + column);
    if (answer != 1) continue;
    const double power = stringToDouble(m.sendSCPIAsk(":MEAS:RFTR:POWER?"), 0);
    m.SETAUTOCOUPLINGPROGRESSEVENT(40, "Meas Pos " + row + column, static_cast<int>(m.hostLevels[1]));
    m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
    m.SETAUTOCOUPLINGPROGRESSEVENT(60, "Meas Pos " + row + column, static_cast<int>(m.hostLevels[1]));
    std::string level = m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
    m.SETAUTOCOUPLINGPROGRESSEVENT(80, "Meas Pos " + row + column, static_cast<int>(m.hostLevels[1]));
    if (level.find("-9999") != std::string::npos) {
      level = m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
      m.SETAUTOCOUPLINGPROGRESSEVENT(100, "Meas Pos " + row + column, static_cast<int>(m.hostLevels[1]));
    }
    values[i] = power + stringToDouble(level, 0);
    log.line("Pos" + row + column + ": " + doubleToFixedString(values[i], 2));
  }
  m.sendSCPICmd(":CALL:BSR");
  m.SETAUTOCOUPLINGPROGRESSEVENT(0, "", 100);
  // The first column with the largest reading above -99.99; none is no result.
  int best = -1;
  for (int i = 0; i < 5; ++i)
    if (values[i] > (best < 0 ? -99.99 : values[best])) best = i;
  if (best < 0) {
    log.line("No best XY position");
    log.close();
    m.SENDRESULTEVENT("Position Finder,,,,,FAIL");
    ++m.Sv_Pfc;
    return false;
  }
  const std::string position = row + std::string(1, static_cast<char>('A' + best));
  m.couplingText = "POSITION=" + position + "\n";
  log.line("Overall best XY position is " + position);
  log.close();
  m.CONTINUEEVENT("Please,\nset slider to position\n" + position +
                  "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
  m.svCheckSystemError(results);
  return true;
}

}  // namespace

bool Routine650<Op650::CPL_GSM_positionFinder>::run(MT650& m, const char*, std::string&) { return Finder(m).run(); }

bool Routine650<Op650::CPL_GSM_positionFinderXY>::run(MT650& m, const char*, int& y) { return xFinder(m, y); }
