// The T640's CDMA reference coupling of one band: the phone's sensitivity and maximum power on the
// band's three reference channels, over an RF cable (or the values the technician entered) and in
// the coupler; the differences are the band's RX and TX coupling lines in couplingText.
#include <string>

#include "CdmaCommon.h"
#include "CdmaCouplingData.h"
#include "CdmaCouplingRoutines.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640CouplingSearch.h"
#include "T640Routines.h"

namespace {

// The progress of the steps of one channel: the caption, the base level a channel move starts
// from, the stages reported after that level, after the channel change and after the
// measurement (-1: none), and which channels (bit per channel) then report (0, "").
struct ChannelSteps {
  const char* caption;
  const char* moveLevel;
  int afterLevel;
  int afterMove;
  int afterMeasure;
  int closingChannels;
};
constexpr ChannelSteps kCableRx{"Chan ", "-65.0", 0, 100, -1, 0};
constexpr ChannelSteps kCableTx{"TX Chan ", "-65.0", -1, 50, 100, 0b110};
constexpr ChannelSteps kCouplerRx{"RX Chan ", "-50.0", 50, 100, -1, 0b110};
constexpr ChannelSteps kCouplerTx{"TX Chan ", "-50.0", 33, 66, 100, 0b111};

const char* const kMoveFailures[3] = {"Mobile failed Handoff to Low Channel", "Mobile failed Handoff to Mid Channel",
                                      "Mobile failed Handoff to High Channel"};

// One run of evMeasRefCpl.
class ReferenceCouplingRun {
 public:
  ReferenceCouplingRun(MT640& m, bool couplerOnly) : m_(m), couplerOnly_(couplerOnly), band_(coupling::crefBand(m)) {
    for (int i = 0; i < 3; ++i) channels_[i] = coupling::crefChannels(m)[i];
  }

  void run() {
    m_.couplingAbortFlag = 0;
    if (!coupling::resumeAfterStep(m_)) return;
    report(10, band_);
    m_.InitProgram();
    report(20, band_);
    m_.sendSCPICmd("CAL:CABL:COMP OFF");
    m_.cableCompensation = false;
    // The entered maximum powers stand for the cable path unless it is measured.
    for (int i = 0; i < 3; ++i) cableTx_[i] = coupling::crefMaxTxPower(m_)[i];
    if (!couplerOnly_ && !cablePhase()) return;
    if (!couplerPhase()) return;
    m_.autoCouplingActive = 0;
    m_.SETAUTOCOUPLINGPROGRESSEVENT(0, "", 100);
  }

 private:
  void report(int stage, const std::string& caption) { coupling::progressEvent(m_, stage, caption); }
  void step(int stage, const std::string& caption) { coupling::progressStep(m_, stage, caption); }
  void step() { coupling::autoCouplingProgress(m_) += coupling::autoCouplingStep(m_); }
  std::string channelText(int i) const { return doubleToFixedString(channels_[i], 0); }
  bool onCdmaCall() { return keepPrintable(m_.sendSCPIAsk("CALL:TYPE?")) == "CDMA"; }
  bool fail(const std::string& text) {
    coupling::crefCallProcFail(m_, text);
    return false;
  }

  bool cablePhase() {
    const std::string& setup = m_.couplingSetupText;
    const bool twoBands = setup.find("USPCS") != std::string::npos && setup.find("US800") != std::string::npos;
    coupling::autoCouplingStep(m_) = twoBands ? 2.5f : 5.0f;
    setUpCell();
    report(30, band_);
    if (!coupling::resumeAfterStep(m_)) return false;
    report(40, band_);
    setUpSector();
    report(50, band_);
    if (!coupling::resumeAfterStep(m_)) return false;
    report(60, band_);
    step(0, "");
    coupling::crefConnect(m_, "Connect Mobile Directly\nto T640 with an RF Cable");
    report(70, band_);
    m_.evCdmaSetTrafBand("PRIMARY", results_);
    report(80, band_);
    setTrafficChannel();
    report(90, band_);
    if (!coupling::checkLoopBackServiceOption(m_)) return false;
    setRadioConfiguration();
    if (!registerAndPage(0, "")) return false;
    double* sensitivity = coupling::crefSensitivity(m_);
    for (int i = 0; i < 3; ++i)
      if (runhooks::stopRequested() || !rxSearch(i, kCableRx, 1, i == 0 ? -102.0 : sensitivity[i - 1], sensitivity[i]))
        return false;
    for (int i = 0; i < 3; ++i)
      if (runhooks::stopRequested() || !txSearch(i, kCableTx, sensitivity[i] + 3.0, cableTx_[i])) return false;
    step();
    m_.evCdmaSetBaseLevel("-65.0", results_);
    if (!coupling::resumeAfterStep(m_)) return false;
    m_.evCdmaRelByBS(results_);
    if (onCdmaCall()) return fail("Mobile failed to Release");
    return true;
  }

  bool couplerPhase() {
    step(25, band_);
    setUpCell();
    report(30, band_);
    setUpSector();
    report(40, band_);
    m_.evCdmaSetTrafBand("PRIMARY", results_);
    report(50, band_);
    setTrafficChannel();
    report(70, band_);
    setRadioConfiguration();
    report(90, band_);
    if (!couplerOnly_) coupling::crefConnect(m_, "Connect Mobile to T640\nwith the RF Coupler");
    if (!registerAndPage(0, band_)) return false;
    for (int i = 0; i < 3; ++i) {
      couplerRx_[i] = 0.0;
      if (runhooks::stopRequested()) return false;
      if (!rxSearch(i, kCouplerRx, 0, i == 0 ? -85.0 : couplerRx_[i - 1], couplerRx_[i])) return false;
    }
    for (int i = 0; i < 3; ++i) {
      couplerTx_[i] = 0.0;
      if (runhooks::stopRequested()) return false;
      if (!txSearch(i, kCouplerTx, couplerRx_[i] + 3.0, couplerTx_[i])) return false;
    }
    step();
    appendResults();
    for (int release = 0; release < 2; ++release) {
      if (runhooks::stopRequested()) return false;
      m_.evCdmaRelByBS(results_);
      if (!coupling::resumeAfterStep(m_)) return false;
      if (onCdmaCall()) return fail("Mobile failed to Release");
    }
    return true;
  }

  void setUpCell() {
    cdma::evCdmaSetupCcch(m_, "PRIMARY", doubleToFixedString(coupling::crefControlChannel(m_), 0),
                          std::to_string(coupling::crefSid(m_)), "-50.0", m_.cdmaMcc, m_.cdmaMnc, m_.cdmaNid);
  }
  void setUpSector() { m_.evCdmaSetSectorOne("-7", "-16", "-5", "OFF", "-12", "-7.4", "-7.4"); }
  void setRadioConfiguration() {
    m_.evCdmaSetTrafRadioConAndServOption(std::to_string(coupling::crefRadioConfig(m_)),
                                          std::to_string(coupling::crefServiceOption(m_)));
  }
  bool onOtherBand() { return cdma::record(m_, cdma::kTrafficBand) != t640cpl::testSetBand(band_); }

  // The traffic channel: the low reference channel, or the traffic channel of the band the test set
  // is on when that is another band.
  void setTrafficChannel() {
    if (!onOtherBand()) {
      m_.evCdmaSetTrafChan(channelText(0), results_);
      return;
    }
    const std::string trafficBand = cdma::record(m_, cdma::kTrafficBand);
    if (!cdma::oneOf(trafficBand, {"CELL", "PCS", "KOR"})) return;
    double channel = 0.0;
    m_.evCdmaGetTrafficChannel(1, trafficBand, channel);
    m_.evCdmaSetTrafChan(doubleToFixedString(channel, 0), results_);
  }

  // Registration, the page, power control alternating and the hand-in to the low channel.
  bool registerAndPage(int stage, const std::string& caption) {
    step(stage, caption);
    m_.evCdmaRegisterMobile(115, 0, results_);
    if (m_.stopFlag) return fail("Mobile failed to Register");
    step(0, "");
    int paged = 0;
    m_.crefPage(paged);
    if (paged == 0) return false;
    m_.evCdmaSetPowerControl("ALT", results_);
    if (onOtherBand()) m_.evCdmaPerformHandoff(t640cpl::handInBand(band_), channelText(0), "SAME", "SAME", results_);
    return true;
  }

  // Moves the call to reference channel i within the band, paging the phone again when it has left
  // the traffic channel.
  bool moveTo(int i, const ChannelSteps& steps, const std::string& caption) {
    m_.evCdmaSetBaseLevel(steps.moveLevel, results_);
    if (steps.afterLevel >= 0) report(steps.afterLevel, caption);
    if (!coupling::resumeAfterStep(m_)) return false;
    m_.evCdmaPerformHandoff("SAME", channelText(i), "SAME", "SAME", results_);
    report(steps.afterMove, caption);
    if (!coupling::resumeAfterStep(m_)) return false;
    if (onCdmaCall()) return true;
    int paged = 0;
    m_.crefPage(paged);
    if (paged == 0) return fail(kMoveFailures[i]);
    m_.evCdmaPerformHandoff(band_, channelText(i), "SAME", "SAME", results_);
    if (!onCdmaCall()) return fail(kMoveFailures[i]);
    return true;
  }

  // After a search: a stop or a failed coupling ends the run as failed, telling the technician
  // unless the search already has.
  bool searchEnded() {
    if (!m_.stopFlag && m_.couplingAbortFlag != 1) return false;
    if (!m_.crefErrorShown) coupling::cdmaCouplingError(m_);
    m_.couplingAbortFlag = 1;
    return true;
  }

  bool rxSearch(int i, const ChannelSteps& steps, int path, double start, double& sensitivity) {
    const std::string caption = steps.caption + channelText(i);
    step(0, caption);
    if (i > 0 && !moveTo(i, steps, caption)) return false;
    m_.crefDir(path, start, sensitivity, channels_[i]);
    if (searchEnded()) return false;
    if (steps.closingChannels & (1 << i)) report(0, "");
    return true;
  }

  bool txSearch(int i, const ChannelSteps& steps, double level, double& maxPower) {
    const std::string caption = steps.caption + channelText(i);
    step(0, caption);
    if (!moveTo(i, steps, caption)) return false;
    m_.crefPowDir(level, maxPower);
    if (searchEnded()) return false;
    report(steps.afterMeasure, caption);
    if (steps.closingChannels & (1 << i)) report(0, "");
    return true;
  }

  void appendResults() {
    double rx[3], tx[3];
    double* losses = coupling::crefLosses(m_);
    for (int i = 0; i < 3; ++i) {
      rx[i] = couplerRx_[i] - coupling::crefSensitivity(m_)[i];
      tx[i] = cableTx_[i] - couplerTx_[i];
      losses[4 * i] = rx[i];
      losses[4 * i + 1] = tx[i];
    }
    const std::string key = coupling::lossKeyBand(band_);
    m_.couplingText += coupling::lossKeyLine("RX" + key + "= ", rx);
    m_.couplingText += coupling::lossKeyLine("TX" + key + "= ", tx);
  }

  MT640& m_;
  const bool couplerOnly_;
  const std::string band_;
  std::vector<std::string> results_;
  double channels_[3] = {};
  double cableTx_[3] = {};
  double couplerRx_[3] = {};
  double couplerTx_[3] = {};
};

}  // namespace

void MT640::evMeasRefCpl(std::string, int couplerOnly) {
  MT610_WRAP(WrapForm::CatchOnly, "evMeasRefCpl", [&] {
    // The automatic coupling is over whichever way the measurement ends (the entry also ends it).
    struct AutoCouplingEnds {
      MT640& m;
      ~AutoCouplingEnds() { m.autoCouplingActive = 0; }
    } ends{*this};
    ReferenceCouplingRun(*this, couplerOnly != 0).run();
  });
}
