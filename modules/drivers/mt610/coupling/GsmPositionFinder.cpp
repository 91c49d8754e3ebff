// The GSM coupler position finder: a call by the base station per band pair, the technician moves
// the slider through the Y positions 1 to 5, every position is measured on a fixed channel plan of
// each band named in the set-up text, and the best position (smallest score) is reported or, with an
// X/Y coupler, handed to the X/Y finder as the row. Readings, scores and choices go to PosLog.Log.
#include <algorithm>
#include <utility>

#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {
namespace gsmyfinder {

// The bands in the order of the score table's columns and sums.
enum ScoreBand { kScore900, kScore1800, kScore1900, kScore850 };

// One band's channel plan.
struct ChannelPlan {
  const char* word;       // set-up word
  ScoreBand column;       // column of the score table
  int first, last, step;  // channels measured
  const char* pcl;        // PCL sent with the channel
  double nominalPower;
  const char* lineText;  // text of the band line after the position
};
const ChannelPlan k900 = {"GSM900", kScore900, 1, 124, 20, "5", 33, " 900  RX max/min="};
const ChannelPlan k1800 = {"GSM1800", kScore1800, 512, 885, 40, "0", 30, " 1800  RX max/min="};
const ChannelPlan k1900 = {"GSM1900", kScore1900, 512, 810, 30, "0", 30, " 1900  RX max/min="};
const ChannelPlan k850 = {"GSM850", kScore850, 128, 251, 30, "5", 33, " 850  RX max/min="};

// A pair of bands measured in one call; the first band named carries the call when present.
struct BandPair {
  const ChannelPlan* bands[2];
  const char* callWord;  // with this word the call runs on callBand[0], else on callBand[1]
  int callBand[2];
  double callPcl[2];
  bool announceCall;  // "Call is active now, test starts" (pair A) or the IMEI line (pair B)
};
const BandPair kPairA = {{&k900, &k1800}, "GSM900", {900, 1800}, {10.0, 5.0}, true};
const BandPair kPairB = {{&k1900, &k850}, "GSM850", {850, 1900}, {10.0, 5.0}, false};

class Finder {
 public:
  explicit Finder(MT610& m) : m_(m), text_(m.couplingSetupText), xy_(has("CouplerXY")) {}

  bool run() {
    if (m_.rows().gsmFinderConnectsFirst && m_.transport != nullptr) m_.transport->connect_();
    progressEvent(m_, 5, "Initialize");
    m_.svReset();
    m_.sendSCPICmd("FORM:RES 2");
    m_.logMessage(">>Starting Position Finder Test (GSM)<<");
    log_.open("PosLog.Log", false);
    m_.CONTINUEEVENT("Starting Position Finder Test (GSM)");
    m_.autoCouplingStep() = 16.0f;

    const bool pairA = has("GSM900") || has("GSM1800");
    const bool pairB = has("GSM850") || has("GSM1900");
    if (!pairA && !pairB && m_.rows().finderNoPositionFails) {
      // Nothing to measure gives no position: the slider is not sent to a default.
      log_.line("No GSM band to measure");
      m_.SENDRESULTEVENT("Position Finder,,,,,FAIL");
      ++m_.Sv_Pfc;
      return fail();
    }
    if (pairA) {
      if (pairB) m_.autoCouplingStep() = 8.0f;
      if (!runPair(kPairA)) return fail();
    }
    if (pairB) {
      m_.autoCouplingStep() = 8.0f;
      if (!runPair(kPairB)) return fail();
    }
    return finish();
  }

 private:
  bool has(const char* word) const { return text_.find(word) != std::string::npos; }
  std::string label(int p) const { return doubleToString(p) + (xy_ ? "C" : ""); }
  bool fail() {
    log_.close();
    return false;
  }
  // svCheckSystemError on the private results; false when stopFlag is set afterwards.
  bool errorCheck() {
    m_.svCheckSystemError(results_);
    return !m_.stopFlag;
  }

  bool runPair(const BandPair& pair) {
    progressStep(m_, 25, "Initialize");
    const int callIndex = has(pair.callWord) ? 0 : 1;
    const int band = pair.callBand[callIndex];
    const double bcch = bcchChannel(band);
    m_.svSetupNetwork(band, bcch, -50.0, bcch, pair.callPcl[callIndex]);
    m_.registrationCount = 0;
    m_.sendSCPICmd(":CONF:COUP:STAT OFF");
    int status = 0;
    m_.svEstablishCallByBS(status, 120, results_);
    progressEvent(m_, 0, " ");
    if (status != 4) return false;
    if (pair.announceCall) {
      m_.SENDRESULTEVENT("Call is active now, test starts");
      m_.phoneTac() = stringLeft(m_.sendSCPIAsk(":CALL:MSINFO:IMEI?"), 8);
    } else {
      const std::string answer = m_.sendSCPIAsk(":CALL:MSINFO:IMEI?");
      if (m_.rows().gsmFinderImeiLine) m_.SENDRESULTEVENT("IMEI = " + answer);
      m_.phoneTac() = stringLeft(answer, 8);
    }
    if (!errorCheck()) return false;

    for (int p = 1; p <= 5; ++p) {
      if (runhooks::stopRequested()) return false;
      progressStep(m_, 0, "Meas Pos " + label(p));
      m_.CONTINUEEVENT("Position \n" + label(p) + "\n please.\n");
      int index = 0;
      int stage = 0;
      for (const ChannelPlan* plan : pair.bands) {
        if (!has(plan->word)) continue;
        if (runhooks::stopRequested()) return false;
        measPwrRxl(p, index, *plan, stage);
        if (!errorCheck()) return false;
      }
    }
    m_.sendSCPICmd("CALL:BSR");
    progressEvent(m_, 0, " ");
    for (int p = 1; p <= 5; ++p) scorePosition(pair, p);
    return true;
  }

  double bcchChannel(int band) const {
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

  // Measures one band at one position: TX power and the reported RX level per channel; an invalid
  // reading sets stopFlag.
  void measPwrRxl(int position, int& index, const ChannelPlan& plan, int& stage) {
    const std::string caption = "Meas Pos " + label(position);
    for (int channel = plan.first; channel <= plan.last; channel += plan.step) {
      progressEvent(m_, stage, caption);
      if (m_.rows().gsmSetupOnGsmNetworkOnly) {
        m_.sendSCPICmd(":CONF:GSM:ASSALL " + doubleToString(channel) + "," + plan.pcl);
      } else {
        m_.sendSCPICmd(":CONFigure:GSM:BS:TCH:ARFCn " + doubleToString(channel));
        m_.sendSCPICmd(std::string(":CONFigure:GSM:MSTAtion:PLEVel ") + plan.pcl);
      }
      m_.sendSCPICmd(":MEAS:ARR:RFTX:POW 10");
      const double tx = stringToDouble(m_.sendSCPIAsk(":CALC:MAV?"), 0);
      if (tx == -9999.0) {
        m_.stopFlag = true;
        return;
      }
      m_.positionTxLevel(position, index) = tx;
      double rx = stringToDouble(m_.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?"), 0);
      if (rx == -9999.0) rx = stringToDouble(m_.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?"), 0);
      if (rx == -9999.0) {
        m_.stopFlag = true;
        return;
      }
      m_.positionRxLevel(position, index) = rx;
      ++index;
      stage += 6;
    }
  }

  // Scores the bands of the pair at one position and writes their band lines. Each band is judged
  // on its own readings.
  void scorePosition(const BandPair& pair, int p) {
    int index = 0;
    for (const ChannelPlan* plan : pair.bands) {
      if (!has(plan->word)) continue;
      double txMin = 99.0, txMax = -99.0, rxMin = 99.0, rxMax = -99.0;
      for (int channel = plan->first; channel <= plan->last; channel += plan->step, ++index) {
        const double tx = m_.positionTxLevel(p, index);
        const double rx = m_.positionRxLevel(p, index);
        txMin = std::min(txMin, tx), txMax = std::max(txMax, tx);
        rxMin = std::min(rxMin, rx), rxMax = std::max(rxMax, rx);
      }
      scores_[plan->column][p] = gsmScore(txMax, txMin, rxMax, rxMin, plan->nominalPower);
      log_.line("P" + doubleToString(p) + plan->lineText + doubleToFixedString(rxMax, 2) + "/" +
                doubleToFixedString(rxMin, 2) + " TX max/Min=" + doubleToFixedString(txMax, 2) + "/" +
                doubleToFixedString(txMin, 2));
    }
  }

  bool finish() {
    m_.SETAUTOCOUPLINGPROGRESSEVENT(0, " ", 100);
    double sums[6] = {};
    log_.line("All positions\t900\t1800\t1900\t850\tSum");
    for (int p = 1; p <= 5; ++p) {
      sums[p] = scores_[kScore1800][p] + scores_[kScore900][p] + scores_[kScore850][p] + scores_[kScore1900][p];
      log_.line("P" + std::string(1, static_cast<char>('0' + p)) + "\t\t" +
                doubleToFixedString(scores_[kScore900][p], 2) + "\t" + doubleToFixedString(scores_[kScore1800][p], 2) +
                "\t" + doubleToString(scores_[kScore1900][p]) + "\t" + doubleToString(scores_[kScore850][p]) + "\t" +
                doubleToFixedString(sums[p], 2));
    }
    const std::pair<const ChannelPlan*, const char*> perBand[] = {
        {&k900, "900"}, {&k1900, "1900"}, {&k1800, "1800"}, {&k850, "850"}};
    for (const auto& [plan, name] : perBand)
      if (has(plan->word))
        log_.line(std::string("Best position for ") + name + " is " +
                  doubleToString(bestTruncatedPosition(scores_[plan->column])));
    const int best = bestTruncatedPosition(sums);
    const std::string position = doubleToString(best);

    if (xy_) {
      log_.line("Overall best Y position is " + position);
      m_.CONTINUEEVENT("Please,\nset slider to Y-position\n" + position +
                       "\nand press CONTINUE to start the\nX-Position-Finder\n");
      if (!static_cast<GSMTechnology&>(m_).CPL_GSM_positionFinderXY(best)) return fail();
      m_.svCheckSystemError(results_);
      log_.close();
      return true;
    }
    m_.SENDRESULTEVENT("Overall best position is ,,," + position);
    log_.line("Overall best position is " + position);
    m_.couplingText = "POSITION=" + position + "\n";
    if (m_.rows().gsmFinderClosingLines) {
      m_.SENDRESULTEVENT("Test finished.");
      m_.SENDRESULTEVENT(std::string(31, '-'));
    }
    m_.CONTINUEEVENT("Please,\nset slider to position\n" + position +
                     "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
    m_.svCheckSystemError(results_);
    log_.close();
    return true;
  }

  MT610& m_;
  const std::string text_;
  const bool xy_;
  vs results_;
  PositionLog log_;
  double scores_[4][6] = {};
};

}  // namespace gsmyfinder

bool gsmPositionFinder(MT610& m) { return gsmyfinder::Finder(m).run(); }

}  // namespace coupling
