// The coupler position finder of a phone with LTE bands: the technician moves the phone through the
// coupler shuttle's grid (Y positions 1 to 5, X columns A to E) while the T790 measures, at every
// position and on every LTE band of the list, the phone's maximum output power and the downlink
// RSRP. The Y position with the smallest total loss is found in one column, then the best column
// in that row. With WCDMA or CDMA in the coupling selection the other technology's losses per Y
// position join the choice of the row, and that technology's finder makes the final choice.
#include <log4cxx/logger.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/inplacefile.h"
#include "stringhelpers.h"

namespace t790 {
namespace {

struct LteBandToken {
  const char* token;
  int band;
};
// Tokens are compared exactly as written here. A new TDD band must also be added to
// isTddBandOfTheFinder, or the split of a mixed list comes out wrong.
constexpr LteBandToken kLteBandTokens[] = {
    {"LTEBAND1", 1},   {"LTEBAND2", 2},   {"LTEBAND3", 3},   {"LTEBAND4", 4},   {"LTEBAND5", 5},   {"LTEBAND7", 7},
    {"LTEBAND8", 8},   {"LTEBAND9", 9},   {"LTEBAND11", 11}, {"LTEBAND12", 12}, {"LTEBAND13", 13}, {"LTEBAND17", 17},
    {"LTEBAND18", 18}, {"LTEBAND19", 19}, {"LTEBAND20", 20}, {"LTEBAND21", 21}, {"LTEBAND25", 25}, {"LTEBAND26", 26},
    {"LTEBAND28", 28}, {"LTEBAND38", 38}, {"LTEBAND40", 40}, {"LTEBAND41", 41}};
constexpr size_t kMaxBandEntries = 25;

constexpr double kRsrpLevel = -80.0;
constexpr double kHandoverLevel = -50.0;
constexpr double kNominalPower = 23.0;
constexpr double kExternalLoss = 10.0;
// Stored for both directions of a column the technician refuses. Its total of 1998 lies above
// kNoBestTotal, so it cannot win.
constexpr double kDeclinedLoss = 999.0;
// A total must be below this value to count as a result at all.
constexpr double kNoBestTotal = 999.99;
// Stands in for a row the other technology has no loss for. With an LTE total of 12.5 the row gets
// 1011.5 and drops out of the choice.
constexpr double kMissingOtherLoss = 999.0;
constexpr float kProgressStep = 6.25f;
constexpr int kColumns = 5;
// The round brackets matter: with braces this would be a string of two characters.
const std::string kHashes(52, '#');

constexpr const char kRegisterPrompt[] = "Going to Register on LTE\nPlease Switch Off and On the device";
constexpr const char kFddTddSwitch[] = "Switching from LTE FDD to LTE TDD\nPlease restart the phone \n\nClick CONTINUE";
constexpr const char kTddFddSwitch[] =
    "Switching from LTE TDD to LTE FDD\nPlease restart the phone and then Click CONTINUE";

// Used to count the TDD entries of the list, which secondGroup then takes from its end.
bool isTddBandOfTheFinder(int band) { return band == 38 || band == 40 || band == 41; }

// A number as a text stream writes it by default (six significant digits).
std::string streamed(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string positionQuestion(const std::string& position) {
  return "Position \n" + position + "\n please.\n\nClick on NO if this position is not possible.\n";
}

std::string positionPrompt(const std::string& position) { return "Position \n" + position + "\n please.\n"; }

}  // namespace

// The plain-text position log in the program folder; every line is flushed at once, so the other
// technology's finder, which continues a combined log, follows in order.
class LtePositionLog {
 public:
  // Closes the file in use first, so opening one name after another leaves only the last one
  // receiving lines.
  void open(const std::string& name, bool append) {
    close();
    out_.open(platform::programFolder() / name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  }
  void line(const std::string& text) {
    // A log that could not be opened drops its lines silently; the finder itself goes on without
    // it.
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

// The frequencies are those of the band's mid channel, the only channel the finder measures.
struct LteFinderBand {
  int band;
  double uplinkMHz;
  double downlinkMHz;
};

// One call of the finder: the band table, the position sums and the scan state.
class LtePositionFinder {
 public:
  // Only references are kept, so the finder must not outlive the session and the common object it
  // was made with.
  LtePositionFinder(Session& session, CommonTechnology& c) : s_(session), c_(c) {}

  bool run(const std::string& bandList);
  void close() { log_.close(); }

 private:
  // Both scans use the same sums: the index is the row in a Y scan and the column in an X scan.
  enum class Scan { Y, X };

  bool buildBandTable(const std::string& bandList);
  // Creates the primary cell (retried once after the system mode for the first cell) and registers
  // the phone; false after a failure, which it has handled.
  bool createCell(bool retry, const char* failedLine, bool clearOnFailure);
  bool registerPhone(const char* passedLine, bool cleanInfo);
  int startPlugin(bool tdd);
  bool yPass(const std::vector<LteFinderBand>& group, bool promptFirst);
  // addToSums keeps the sums of an earlier pass and adds this group's losses to them. startForward
  // tells at which end of the group the cell stands when the pass begins.
  bool xPass(const std::vector<LteFinderBand>& group, bool addToSums, bool startForward);
  // Measures one position on the bands in the given order; false when a handover failed.
  bool measurePosition(const std::vector<LteFinderBand>& bands, Scan scan, int index, const std::string& text);
  bool stopped(const char* line);
  bool notPossible();
  void finish();
  void report(int percent, const std::string& text);
  void reportSame(int percent, const std::string& text);
  void info(const std::string& text) { LOG4CXX_INFO(support::menueLogger(), text); }
  std::vector<LteFinderBand> firstGroup() const;
  std::vector<LteFinderBand> secondGroup() const;
  double otherLoss(const std::vector<double>& losses, int y) const;

  Session& s_;
  CommonTechnology& c_;
  LtePositionLog log_;
  std::vector<LteFinderBand> bands_;
  // The split of a mixed list relies on the TDD bands standing together at its end, because they
  // are counted here and cut off from the back.
  size_t tddEntries_ = 0;
  bool mixed_ = false;
  // The column in which the rows are scanned; run replaces it by the first one the technician
  // accepts.
  std::string letter_ = "C";
  int bestY_ = -1;
  std::string bestLetter_ = "E";
  // Counts the columns measured in all X passes of a run. If it is still 0 at the end, every
  // position was refused.
  int measuredColumns_ = 0;
  // Losses summed over the bands, first per row and then, once the best row is chosen, per column.
  double tx_[kColumns] = {};
  double rx_[kColumns] = {};
  bool wcdma_ = false;
  bool cdma_ = false;
};

// Runs one finder and turns every exception into false with the stop flag set, so nothing is
// thrown to the caller. The log is closed on both ways out.
bool Session::CPL_LTE_positionFinder(std::string bandList) {
  CommonTechnology* c = common();
  if (c == nullptr) return false;
  LtePositionFinder finder(*this, *c);
  try {
    const bool found = finder.run(bandList);
    finder.close();
    return found;
  } catch (...) {
    LOG4CXX_ERROR(support::menueLogger(), "CPL_LTE_positionFinder: unexpected exception");
    rundatanames::stopFlag(*c) = true;
    finder.close();
    return false;
  }
}

// Turns the list into bands with their mid-channel frequencies, keeping the order given. That
// order matters, because the first band is the one the cell is created on.
bool LtePositionFinder::buildBandTable(const std::string& bandList) {
  std::vector<std::string> tokens;
  Tokenize(bandList, ",", tokens);
  const RunState& state = s_.run_.state;
  for (const std::string& token : tokens)
    for (const LteBandToken& known : kLteBandTokens) {
      // An unknown token is passed over without a message. A band named twice is entered twice, so
      // the list can exceed the size of the token table and the limit below is needed.
      if (token != known.token) continue;
      const auto b = static_cast<size_t>(known.band);
      bands_.push_back({known.band, state.lteUlChannel[1][b], state.lteDlChannel[1][b]});
      if (isTddBandOfTheFinder(known.band)) ++tddEntries_;
    }
  if (bands_.empty()) {
    info("CPL_LTE_positionFinder: no LTE band in the list \"" + bandList + "\"");
    return false;
  }
  if (bands_.size() > kMaxBandEntries) {
    info("CPL_LTE_positionFinder: more than " + std::to_string(kMaxBandEntries) + " LTE bands in the list");
    return false;
  }
  // Example: bands 1, 7, 38 are mixed and split into 1, 7 and 38; bands 38, 40 are not mixed and
  // stay one group.
  mixed_ = bands_.front().band < 32 && bands_.back().band >= 33;
  return true;
}

std::vector<LteFinderBand> LtePositionFinder::firstGroup() const {
  if (!mixed_) return bands_;
  return {bands_.begin(), bands_.end() - static_cast<long>(tddEntries_)};
}

// Meant for a mixed list only, where at least one TDD entry exists; run reads the first element
// without asking whether there is one.
std::vector<LteFinderBand> LtePositionFinder::secondGroup() const {
  return {bands_.end() - static_cast<long>(tddEntries_), bands_.end()};
}

// Moves the overall progress one step on; reportSame changes the text and the percentage but
// leaves the overall value.
void LtePositionFinder::report(int percent, const std::string& text) {
  rundatanames::autoCouplingProgress(c_) += rundatanames::autoCouplingStep(c_);
  reportSame(percent, text);
}

void LtePositionFinder::reportSame(int percent, const std::string& text) {
  s_.run_.SetMeasurementProgress(percent, text, static_cast<int>(rundatanames::autoCouplingProgress(c_)));
}

// Checks for a stop between positions. If one was requested, the cell is already released when
// this returns true, and the caller only has to leave.
bool LtePositionFinder::stopped(const char* line) {
  if (!rundatanames::stopFlag(c_)) return false;
  info(line);
  s_.DetachAndDeleteCell();
  return true;
}

double LtePositionFinder::otherLoss(const std::vector<double>& losses, int y) const {
  return static_cast<size_t>(y) < losses.size() ? losses[static_cast<size_t>(y)] : kMissingOtherLoss;
}

// Handles its failure fully: error name logged, stop flag set, failure counted. The name belongs
// to the last call that failed, which may be the system mode call.
bool LtePositionFinder::createCell(bool retry, const char* failedLine, bool clearOnFailure) {
  s_.m_dLastLteDlFrequency = 0.0;
  int code = s_.runScenario("CREATE PRIMARY CELL");
  if (code == 0) {
    s_.m_bLteCellCreated = true;
    info("Create cell passed");
    return true;
  }
  if (failedLine != nullptr) s_.logStep(failedLine);
  if (retry) {
    s_.logStep("|Starting Set System Mode");
    code = rrcfront_SetSystemMode(12, 255);
    if (code == 0) {
      s_.logStep("|Set System Mode Pass");
      code = s_.runScenario("CREATE PRIMARY CELL");
      if (code == 0) {
        s_.m_bLteCellCreated = true;
        s_.logStep("|Create Primary Cell passed 2");
        return true;
      }
    }
  }
  // Asked for when the second cell of a mixed list is created, where the flag was set for the
  // first one before.
  if (clearOnFailure) s_.m_bLteCellCreated = false;
  std::string name;
  s_.RapiErrorName(code, name, false);
  s_.logStep("|Create Primary Cell failed: " + name);
  rundatanames::stopFlag(c_) = true;
  ++rundatanames::failCount(c_);
  return false;
}

// On failure the cell is released here, so callers only return. cleanInfo takes away the message
// shown before the first registration; the later ones follow a prompt that the user has confirmed.
bool LtePositionFinder::registerPhone(const char* passedLine, bool cleanInfo) {
  if (s_.runScenario("REGISTER") != 0) {
    info("Register Failed");
    rundatanames::stopFlag(c_) = true;
    ++rundatanames::failCount(c_);
    if (cleanInfo) c_.CLEANINFOEVENT();
    s_.DetachAndDeleteCell();
    return false;
  }
  info(passedLine);
  s_.m_bLteUeRegistered = true;
  if (cleanInfo) c_.CLEANINFOEVENT();
  return true;
}

int LtePositionFinder::startPlugin(bool tdd) {
  const int code = appfront_StartPlugin(tdd ? 21 : 1, 1);
  // The two flags change only after a successful start, and then exactly one of them is set.
  if (code != 0) return code;
  s_.m_bFddPluginStarted = !tdd;
  s_.m_bTddPluginStarted = tdd;
  info(tdd ? "Uplink TDD plugin Started" : "Uplink FDD plugin Started");
  return code;
}

// Adds the losses of every given band to the sums at index. It does not reset them, so the pass
// that calls it must do that first where a fresh sum is wanted.
bool LtePositionFinder::measurePosition(const std::vector<LteFinderBand>& bands, Scan scan, int index,
                                        const std::string& text) {
  const bool y = scan == Scan::Y;
  for (size_t k = 0; k < bands.size(); ++k) {
    const LteFinderBand& b = bands[k];
    if (k > 0) {
      // Each handover is made at -50, well above the level for the RSRP reading, which is why the
      // level is set again below for every band.
      s_.Config_Channel(b.band, kHandoverLevel, b.uplinkMHz, b.downlinkMHz);
      if (!s_.m_bLteHandoverPassed) {
        info("HandOver Failed");
        return false;
      }
    } else {
      // The serpentine order starts every position on the band the previous one ended on.
      info(y ? "No HandOver Req" : "No Handover Required");
    }
    info("### Current Band -- " + DoubleToStringPrec(b.band, 0));
    log_.line("Band Id " + std::to_string(b.band));
    log_.line("Channel No. UL-" + streamed(b.uplinkMHz) + "  DL-" + streamed(b.downlinkMHz));
    if (y) report(15, text);
    float power = 0.0f;
    int code = s_.MeasureMaxPower(b.uplinkMHz * 1000000.0, power);
    reportSame(30, text);
    // Example: a measured power of 18.3 gives 23 - 18.3 + 10 = 14.7.
    double transmit = kNominalPower - power + kExternalLoss;
    transmit = RoundToInt(transmit * 10.0) / 10.0;
    // Slightly negative results count as no loss, so that noise around zero does not lower the
    // sum.
    if (transmit > -1.0 && transmit <= 0.0) transmit = 0.0;
    if (y) {
      reportSame(75, text);
      tx_[index] += transmit;
      log_.line("TX Loss" + streamed(transmit));
    } else {
      tx_[index] += transmit;
      log_.line("Tx Loss" + streamed(transmit));
      reportSame(75, text);
    }
    double rsrp = 0.0, rsrq = 0.0;
    if (y) {
      // In the Y scan a failed power measurement or level change skips the RSRP reading, and the
      // fallback below applies. The X scan sets the level and reads in any case, and only the
      // result of the reading counts.
      if (code == 0) {
        code = s_.SetLteBsLevel(kRsrpLevel);
        info("Cell power set to -80");
      }
      if (code == 0) {
        runhooks::pauseMs(1000);
        code = s_.GetRsrpRsrq(&rsrp, &rsrq);
      }
    } else {
      s_.SetLteBsLevel(kRsrpLevel);
      info("Cell power set to -80");
      runhooks::pauseMs(1000);
      code = s_.GetRsrpRsrq(&rsrp, &rsrq);
    }
    // Example: an RSRP of -92.4 gives -80 + 92.4 + 10 = 22.4. Without a reading the transmit loss
    // is taken for both directions, so the position still gets a comparable total.
    const double receive = code == 0 ? kRsrpLevel - rsrp + kExternalLoss : transmit;
    rx_[index] += receive;
    log_.line("RX Loss" + streamed(receive));
    reportSame(y ? 100 : 90, text);
  }
  return true;
}

// Measures the five rows in one column, reversing the band order at every row. With bands 1, 3, 7
// the first row runs 1, 3, 7 and the second 7, 3, 1. As the number of rows is odd, the pass ends
// on the last band, which the X scan relies on.
bool LtePositionFinder::yPass(const std::vector<LteFinderBand>& group, bool promptFirst) {
  std::vector<LteFinderBand> backward(group.rbegin(), group.rend());
  for (int y = 0; y < kColumns; ++y) {
    const std::string position = std::to_string(y + 1) + letter_;
    log_.line(kHashes);
    log_.line("Position " + position);
    tx_[y] = rx_[y] = 0.0;
    // The first prompt is left out when run has just had the phone placed there. After a change of
    // duplex mode the phone still lies at row 5 and has to be moved back, so it is shown.
    if (y > 0 || promptFirst) c_.CONTINUEEVENT(positionPrompt(position));
    if (!measurePosition(y % 2 == 0 ? group : backward, Scan::Y, y, "Meas Pos " + position)) return false;
    if (stopped("Something Wrong: calling disconnect")) return false;
    log_.line("RX/TX " + DoubleToString(rx_[y]) + "/" + DoubleToString(tx_[y]));
    log_.line("Sum = " + DoubleToString(rx_[y] + tx_[y]));
  }
  return true;
}

// Measures the columns of the best row. Each is offered first, and a refused one is skipped
// without stopping the pass.
bool LtePositionFinder::xPass(const std::vector<LteFinderBand>& group, bool addToSums, bool startForward) {
  std::vector<LteFinderBand> backward(group.rbegin(), group.rend());
  const std::string row = DoubleToString(bestY_);
  int measuredHere = 0;
  for (int x = 0; x < kColumns; ++x) {
    const std::string position = row + static_cast<char>('A' + x);
    report(15, "Meas Pos " + position);
    // Only answer 1 starts a measurement. In a mixed list a column refused in the first pass
    // carries its 1998 into the second, so it stays out of the choice even if it is accepted
    // there.
    if (c_.DECISIONEVENT(positionQuestion(position)) != 1) {
      tx_[x] = rx_[x] = kDeclinedLoss;
      continue;
    }
    log_.line(kHashes);
    log_.line("Position " + position);
    ++measuredColumns_;
    // Counted apart from x because a refused column makes no handover and must not turn the band
    // order. With startForward false the first measured column runs backward, the second forward,
    // and so on.
    ++measuredHere;
    if (!addToSums) tx_[x] = rx_[x] = 0.0;
    // The first column of a pass starts on the band the cell is on: the last band of the Y scan
    // (backward), or the first band of a cell created anew for this pass (forward).
    const bool forward = (measuredHere % 2 == 1) == startForward;
    if (!measurePosition(forward ? group : backward, Scan::X, x, "Meas Pos " + position)) return false;
    if (stopped("Something Wrong: calling disconnect")) return false;
    log_.line(" RX/TX " + DoubleToString(rx_[x]) + "/" + DoubleToString(tx_[x]));
    log_.line(" Sum = " + DoubleToString(rx_[x] + tx_[x]));
  }
  return true;
}

// No position can be measured: the technician is told, the cell is released.
bool LtePositionFinder::notPossible() {
  c_.CONTINUEEVENT("Test Not Possible");
  log_.close();
  s_.DetachAndDeleteCell();
  return false;
}

// Sets up the cell and registers the phone, scans the rows, picks the best one, scans its columns
// and stores the result. A mixed list needs a second cell and registration within each scan. True
// is returned only after the whole sequence; each helper that returns false ends it.
bool LtePositionFinder::run(const std::string& bandList) {
  info("CPL_LTE_positionFinder");
  // Nothing reaches the T790 before its connection is known.
  if (!s_.m_bT790Initialized || !s_.m_bT790ConnectionDefined) {
    c_.CONTINUEEVENT("Please register the UE first");
    return false;
  }
  s_.SetSecurityParameters();
  s_.SetupCellUlScheduler();
  if (!buildBandTable(bandList)) return false;
  // The cell is created on the first band of the list, the one on which the Y scan begins without
  // a handover.
  if (s_.SetLTEBandSelectedByUser(bands_.front().band) != 0) {
    info("SetLTEBandSelectedByUser Failed");
    return false;
  }
  int code = 0;

  float& progress = rundatanames::autoCouplingProgress(c_);
  // The finder starts its own progress count, unlike the coupling measurement, which continues the
  // shared one.
  progress = 0.0f;
  c_.SETAUTOCOUPLINGPROGRESSEVENT(5, "Initialize", static_cast<int>(progress));
  rundatanames::autoCouplingStep(c_) = kProgressStep;
  progress += kProgressStep;
  c_.SETAUTOCOUPLINGPROGRESSEVENT(25, "Initialize", static_cast<int>(progress));
  report(20, "Initialize");

  for (const char* file : {"systeminformationblocktype2.xml", "systeminformationblocktype2_srsoff.xml"}) {
    code = rrcfront_SetXmlNodeValue(file, static_cast<int32_t>(std::strlen(file)), "p0-NominalPUSCH", 15, "-50", 3);
    if (code != 0) break;
    s_.logStep("rrcfront_SetXmlNodeValue::SIB2-p0-NominalPUSCH to -50 successful");
  }
  if (code >= 0) code = appfront_OutputMode_Set(s_.m_bDualCardT790 ? 2 : 0);
  c_.PRINTINFOEVENT(GetSpecialUserEntryList("InformationBoxes", "LTE Register", kRegisterPrompt));

  code = s_.SetT790ExternalLosses(kExternalLoss, kExternalLoss);
  if (code == 0) {
    s_.IncrementTac();
    if (!createCell(true, "|Create Primary Cell Failed 1", false)) return false;
    if (!registerPhone("Register passed", true)) return false;
  }
  report(0, "");
  if (s_.m_bDualCardT790) code = startPlugin(s_.m_iLteDuplexMode != 0);
  report(0, "");
  if (code == 0 && s_.SetLteBsLevel(kRsrpLevel) == 0) info("Cell power set to -80");

  const std::string& selection = rundatanames::couplingSelection(c_);
  wcdma_ = selection.find("WCDMA") != std::string::npos;
  // "WCDMA" contains "CDMA", so WCDMA is looked for first and excludes the other; at most one of
  // the two flags is set.
  cdma_ = !wcdma_ && selection.find("CDMA") != std::string::npos;
  // Opened and emptied in every run. With a second technology the lines go to the combined file
  // instead: appended for WCDMA, started anew for CDMA.
  log_.open("PosLog.Log", false);
  if (wcdma_) {
    log_.open("Combined_PosLog.Log", true);
  } else if (cdma_) {
    log_.open("Combined_LteCdmaPosLog.Log", false);
  }
  log_.line("Starting Position Finder Test (LTE)");
  if (stopped("Something Wrong: calling disconnect")) return false;

  // The start column of the Y scan: C, or B or A when the technician cannot place the phone there.
  info("Locating Best Y position");
  bool placed = false;
  for (const char* letter : {"C", "B", "A"}) {
    // Only answer 2 refuses a column here. The phone then lies at row 1 of the accepted column, so
    // the Y scan starts without another prompt.
    if (c_.DECISIONEVENT(positionQuestion(std::string("1") + letter)) != 2) {
      letter_ = letter;
      placed = true;
      break;
    }
  }
  if (!placed) {
    // The cell stays: the coupling measurement ends and releases the T790 session.
    c_.CONTINUEEVENT("Test Not Possible");
    return false;
  }

  if (!yPass(firstGroup(), false)) return false;
  report(0, " ");
  // The cell cannot serve both duplex modes, so it is deleted, the band is selected anew, and the
  // user restarts the phone before the second registration.
  if (mixed_) {
    const std::vector<LteFinderBand> tdd = secondGroup();
    s_.DetachAndDeleteCell();
    s_.IncrementTac();
    if (s_.SetLTEBandSelectedByUser(tdd.front().band) != 0) {
      info("SetLTEBandSelectedByUser Failed");
      return false;
    }
    c_.CONTINUEEVENT(GetSpecialUserEntryList("InformationBoxes", "FDD TDD Switch", kFddTddSwitch));
    if (!createCell(false, "|Create Primary Cell Failed TDD", true)) return false;
    if (!registerPhone("TDD Register passed", false)) return false;
    if (s_.m_bDualCardT790) startPlugin(true);
    if (!yPass(tdd, true)) return false;
  }

  // The best row: the smallest total, the lower Y on equal totals.
  double bestTotal = kNoBestTotal;
  bestY_ = -1;
  if (cdma_) {
    log_.line(kHashes);
    log_.line(kHashes);
  }
  for (int y = 0; y < kColumns; ++y) {
    const std::string row = DoubleToString(y + 1);
    double total = rx_[y] + tx_[y];
    if (wcdma_) {
      // The other technology's losses are listed by row from 0, matching y, while the stored best
      // row counts from 1.
      const double other = otherLoss(c_.wcdmaPositionLosses(), y);
      total += other;
      if (total < bestTotal) {
        bestTotal = total;
        bestY_ = y + 1;
        // Written at each better row, so after the loop it equals the best row; without a second
        // technology it is not touched.
        c_.combinedBestY = bestY_;
        log_.line("WCDMA LOSS " + row + "= " + DoubleToString(other));
        log_.line("Total LOSS " + row + "= " + DoubleToString(total));
      }
    } else if (cdma_) {
      const double other = otherLoss(c_.cdmaPositionLosses(), y);
      total += other;
      log_.line("CDMA LOSS " + row + "= " + DoubleToString(other));
      log_.line("Total LOSS " + row + "= " + DoubleToString(total));
      if (total < bestTotal) {
        bestTotal = total;
        bestY_ = y + 1;
        c_.combinedBestY = bestY_;
      }
    } else if (total < bestTotal) {
      bestTotal = total;
      bestY_ = y + 1;
    }
  }
  if (bestY_ < 0) {
    info("Best Y Position : none below " + DoubleToString(kNoBestTotal));
    return notPossible();
  }
  info("Best Y Position : " + DoubleToString(bestY_));
  log_.line(kHashes);
  log_.line("Best Y-Position = " + DoubleToString(bestY_));
  log_.line(kHashes);

  info("Locating Best X Position");
  measuredColumns_ = 0;
  if (mixed_) {
    // The TDD group comes first because its cell is still up after the Y scan. That scan ended on
    // the group's last band, hence the backward start.
    if (!xPass(secondGroup(), false, false)) return false;
    s_.DetachAndDeleteCell();
    s_.IncrementTac();
    s_.SetT790Parameter("px_duplexingscheme_cell1", "0");
    const std::vector<LteFinderBand> fdd = firstGroup();
    if (s_.SetLTEBandSelectedByUser(fdd.front().band) != 0) {
      info("SetLTEBandSelectedByUser Failed");
      return false;
    }
    c_.CONTINUEEVENT(GetSpecialUserEntryList("InformationBoxes", "TDD FDD Switch", kTddFddSwitch));
    if (!createCell(false, nullptr, true)) return false;
    if (!registerPhone("FDD Register passed", false)) return false;
    if (s_.m_bDualCardT790) startPlugin(false);
    // The new cell stands on the first FDD band, hence the forward start. The losses are added to
    // those of the TDD pass, so each column is judged over both groups.
    if (!xPass(fdd, true, true)) return false;
  } else if (!xPass(bands_, false, false)) {
    return false;
  }
  if (stopped("Something went wrong, callind disconnect()")) return false;
  // No column measured: a position the technician refused is no result.
  if (measuredColumns_ == 0) return notPossible();

  report(0, "");
  bestTotal = kNoBestTotal;
  const std::string row = DoubleToString(bestY_);
  std::vector<double>& lteLosses = c_.ltePositionLosses();
  // Emptied in an LTE-only run too, so no losses of an earlier run remain for another technology's
  // finder.
  lteLosses.clear();
  if (!wcdma_ && !cdma_) {
    // The smallest total wins, and on equal totals the column nearer to A, since a later one must
    // be strictly lower.
    for (int x = 0; x < kColumns; ++x)
      if (rx_[x] + tx_[x] < bestTotal) {
        bestTotal = rx_[x] + tx_[x];
        bestLetter_ = std::string(1, static_cast<char>('A' + x));
      }
    info("Best XY Position : " + row + bestLetter_);
    // registerLteUe adds its manual position only if the record has no POSITION yet, so this line
    // decides.
    rundatanames::couplingResults(c_) += "POSITION=" + row + bestLetter_ + "\n";
    log_.line(kHashes);
    log_.line("Best X-Position = " + bestLetter_);
    log_.line(kHashes);
    log_.line("Best Overall-Position = " + row + bestLetter_);
    log_.line(kHashes);
  } else {
    for (int x = 0; x < kColumns; ++x) {
      const std::string position = row + static_cast<char>('A' + x);
      // Five entries, A to E, including refused columns with their high totals, so the index
      // always gives the column.
      lteLosses.push_back(rx_[x] + tx_[x]);
      log_.line("RX/TX" + position + "=" + streamed(rx_[x]) + "," + streamed(tx_[x]));
      log_.line("Total LTE LOSS " + position + "= " + DoubleToString(rx_[x] + tx_[x]));
    }
  }
  finish();
  return true;
}

// The end of a successful run. The log is closed first, so another technology's finder can go on
// writing to it.
void LtePositionFinder::finish() {
  log_.close();
  report(0, "Releasing Connection");
  report(0, "Delete Cell");
  s_.DetachAndDeleteCell();
  // With a second technology the final position is not chosen yet, so there is no slider position
  // to ask for.
  if (!wcdma_ && !cdma_)
    c_.CONTINUEEVENT("Please, \nset slider to position\n" + DoubleToString(bestY_) + bestLetter_ +
                     "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
}

}  // namespace t790
