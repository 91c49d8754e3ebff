// The CDMA reference coupling of one band class: the receive sensitivity and the maximum power of a
// reference phone on the band's channels, over an RF cable (or from the stored cable values) and in
// the coupler; the differences are the coupling losses, handed over as key lines.
#include "CdmaCouplingTables.h"
#include "CdmaRoutines.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

namespace cdmarefcpl {

// Indexed like channels_: 0 to 2 are the CDMA channels, 3 to 5 the EV-DO ones. The names appear in
// the hand-off failure message.
const char* const kChannelNames[6] = {"Low", "Mid", "High", "EVDO Low", "EVDO Mid", "EVDO High"};

// The progress values of a channel block (-1: none).
struct BlockEvents {
  const char* caption;
  int middle;       // before the hand-off
  // moveTo sends this without testing for -1, so every table needs a real value here; only middle
  // may be left out with -1.
  int late;         // after the hand-off
  // Only txBlocks sends this, and it does not test for -1, so a TX table needs a real value. The
  // RX tables can hold -1 because rxBlocks never reads it.
  int after;        // after the measurement
  bool closeEmpty;  // then (0, "") ...
  // Read by txBlocks alone; rxBlocks never closes after the low channel, whatever stands here.
  bool closeLow;    // ... also after the low channel
};
constexpr BlockEvents kCableRx{"Chan ", 0, 100, -1, false, false};
constexpr BlockEvents kCableTx{"TX Chan ", -1, 50, 100, true, false};
constexpr BlockEvents kCouplerRx{"RX Chan ", 50, 100, -1, true, false};
constexpr BlockEvents kCouplerTx{"TX Chan ", 33, 66, 100, true, true};

// One run of evMeasRefCpl: the channels, the values of both phases and the steps they share.
class RefCouplingRun {
 public:
  // Copies the working set, so fillWorkingSet must have run before. The stored cable values serve
  // as the reference of a coupler-only run and are overwritten when the cable phase measures. Both
  // halves of cableTx_ start from the CDMA maximum power list, while the EV-DO sensitivities have
  // a list of their own.
  RefCouplingRun(MT610& m, bool couplerOnly) : m_(m), couplerOnly_(couplerOnly) {
    both_ = cdmaSelected(m) == 1 && evdoSelected(m) == 1;
    for (int i = 0; i < 3; ++i) {
      channels_[i] = crefChannels(m)[i];
      channels_[i + 3] = crefEvdoChannels(m)[i];
      cableTx_[i] = cableTx_[i + 3] = crefMaxTxPower(m)[i];
      cableRx_[i] = crefSensitivity(m)[i];
      cableRx_[i + 3] = crefEvdoSensitivity(m)[i];
    }
  }

  // Runs the cable phase, unless only the coupler is wanted, and then the same sequence in the
  // coupler. A false result from any step ends the run at once, before any loss is written.
  void run() {
    m_.couplingAbortFlag = 0;
    if (!resumeAfterStep(m_)) return;
    const std::string& band = crefBand(m_);
    progressEvent(m_, 10, band);
    m_.InitProgram();
    progressEvent(m_, 20, band);
    m_.sendSCPICmd("CONF:COUP:STAT OFF");
    if (!couplerOnly_) {
      const std::string& setup = m_.couplingSetupText;
      // Two bands in the set-up text halve the step of each band's run. A coupler-only run skips
      // this and keeps the step set earlier, 10 from prepareCouplingRun.
      m_.autoCouplingStep() =
          setup.find("USPCS") != std::string::npos && setup.find("US800") != std::string::npos ? 2.5f : 5.0f;
      // The order matters: paging needs the cell, the measurements need the call, and txBlocks
      // derives its levels from the sensitivities that rxBlocks has just found.
      if (!cellSetup(true) || !callSetup() || !rxBlocks(true) || !txBlocks(true)) return;
      couplingStep(m_);
      // Back to a strong level before the release. The call has to end here because the coupler
      // phase sets up the cell, registers and pages from the start; bit 2 confirms that the phone
      // is idle.
      m_.evCdmaSetBaseLevel("-50.0", results_);
      if (!resumeAfterStep(m_)) return;
      m_.evCdmaRelByBS(results_);
      if ((cdmaSignalCondition(m_) & 2) == 0) {
        crefCallProcFail(m_, "Mobile failed to Release");
        return;
      }
    }
    progressStep(m_, 25, band);
    if (!cellSetup(false) || !callSetup() || !rxBlocks(false) || !txBlocks(false)) return;
    couplingStep(m_);
    // The losses are written before the release, so they are already in couplingText and the loss
    // array if the release then fails and the coupling is marked as aborted.
    appendKeyLines();
    m_.evCdmaRelByBS(results_);
    if (!resumeAfterStep(m_)) return;
    if ((cdmaSignalCondition(m_) & 2) == 0) {
      crefCallProcFail(m_, "Mobile failed to Release");
      return;
    }
    m_.autoCouplingActive = 0;
    m_.SETAUTOCOUPLINGPROGRESSEVENT(0, "", 100);
  }

 private:
  bool cellSetup(bool cable) {
    const std::string& band = crefBand(m_);
    cdma::evCdmaSetupCcch(m_, "PRIMARY", doubleToFixedString(crefControlChannel(m_), 0), doubleToString(crefSid(m_)),
                          "-50.0", m_.cdmaMcc, m_.cdmaMnc, m_.cdmaNid);
    progressEvent(m_, 30, band);
    if (cable) {
      if (!resumeAfterStep(m_)) return false;
      progressEvent(m_, 40, band);
    }
    m_.evCdmaSetSectorOne("-7", "-16", "-5", "OFF", "-12", "-7.4", "-7.4");
    if (cable) {
      progressEvent(m_, 50, band);
      if (!resumeAfterStep(m_)) return false;
      progressEvent(m_, 60, band);
      progressStep(m_, 0, "");
      crefConnect(m_, "Connect Mobile Directly\nto " + std::string(m_.profile().instrumentName) + " with an RF Cable");
      progressEvent(m_, 70, band);
    } else {
      progressEvent(m_, 40, band);
    }
    m_.evCdmaSetTrafBand(band, results_);
    progressEvent(m_, cable ? 80 : 50, band);
    m_.evCdmaSetTrafChan(doubleToFixedString(channels_[0], 0), results_);
    progressEvent(m_, cable ? 90 : 70, band);
    if (!checkLoopBackServiceOption(m_)) return false;
    m_.evCdmaSetTrafRadioConAndServOption(doubleToString(crefRadioConfig(m_)), doubleToString(crefServiceOption(m_)),
                                          results_);
    if (!cable) {
      progressEvent(m_, 90, band);
      // Without a cable phase there is nothing to move the phone from, so a coupler-only run shows
      // no prompt here.
      if (!couplerOnly_)
        crefConnect(m_, "Connect Mobile to " + std::string(m_.profile().instrumentName) + "\nwith the RF Coupler");
    }
    return true;
  }

  bool callSetup() {
    progressStep(m_, 0, "");
    // The status is preset to cdmaRegistrationResult before registering. If the record still
    // equals that value afterwards, the registration counts as failed.
    m_.record(cdma::kRegistrationStatus) = m_.cdmaRegistrationResult;
    m_.evCdmaRegisterMobile(199, 0, "", "", "", -1, results_);
    if (m_.record(cdma::kRegistrationStatus) == m_.cdmaRegistrationResult) {
      crefCallProcFail(m_, "Mobile failed to Register");
      return false;
    }
    progressStep(m_, 0, "");
    int pageOk = 0;
    // The call starts on the low channel, which is why rxBlocks needs no hand-off for its first
    // channel.
    crefPage(m_, pageOk, crefBand(m_), doubleToFixedString(channels_[0], 0));
    return pageOk != 0;
  }

  // Moves the call to channel i (a hand-off, paging the phone again when it left the traffic channel).
  bool moveTo(int i, const BlockEvents& events) {
    const std::string c = doubleToFixedString(channels_[i], 0);
    const std::string caption = events.caption + c;
    const std::string& band = crefBand(m_);
    // The preceding measurement may have left the level near the phone's sensitivity, so the
    // hand-off is made at -50 dBm.
    m_.evCdmaSetBaseLevel("-50.0", results_);
    if (events.middle >= 0) progressEvent(m_, events.middle, caption);
    if (!resumeAfterStep(m_)) return false;
    m_.evCdmaPerformHandoff("SAME", c, "SAME", "SAME", results_);
    m_.sendSCPICmd(":CONF:CDMA:BS:TCH:BAND " + band);
    m_.sendSCPICmd(":CONFIGURE:CDMA:BS:TCH:ARFCN " + c + "," + band);
    progressEvent(m_, events.late, caption);
    if (!resumeAfterStep(m_)) return false;
    // A cleared bit 8 means that the phone lost the traffic channel. It is paged directly on the
    // target channel, and only when that fails too is the coupling abandoned.
    if ((cdmaSignalCondition(m_) & 8) == 0) {
      int pageOk = 0;
      crefPage(m_, pageOk, band, c);
      if (pageOk == 0) {
        crefCallProcFail(m_, std::string("Mobile failed Handoff to ") + kChannelNames[i] + " Channel");
        return false;
      }
    }
    return true;
  }

  // The CDMA channel an EV-DO channel equals (low, mid, high in that order), or -1.
  int sameCdmaChannel(int i) const {
    // Exact comparison of the channel numbers. An EV-DO low channel equal to the CDMA mid channel
    // gives 1, so the caller reuses the result at index 1.
    for (int k = 0; k < 3; ++k)
      if (channels_[i] == channels_[k]) return k;
    return -1;
  }

  bool abandoned() {
    if (!m_.stopFlag && m_.couplingAbortFlag != 1) return false;
    cdmaCouplingError(m_);
    return true;
  }

  bool rxBlocks(bool cable) {
    double* rx = cable ? cableRx_ : couplerRx_;
    const BlockEvents& events = cable ? kCableRx : kCouplerRx;
    for (int i = 0; i < (both_ ? 6 : 3); ++i) {
      // An EV-DO channel that equals a CDMA channel takes over its result without a hand-off or a
      // new search. The CDMA channels come first in the loop, so that result is already there.
      if (i >= 3 && sameCdmaChannel(i) >= 0) {
        rx[i] = rx[sameCdmaChannel(i)];
        if (cable) crefEvdoSensitivity(m_)[i - 3] = rx[i];
        continue;
      }
      if (!cable) rx[i] = 0.0;
      const std::string caption = events.caption + doubleToFixedString(channels_[i], 0);
      progressStep(m_, 0, caption);
      if (i > 0 && !moveTo(i, events)) return false;
      // Each later search starts at a neighbouring result, which shortens it. If the low channel
      // gave -104, the mid channel starts at -104; every EV-DO channel starts at the CDMA high
      // channel's result, rx[2], because the EV-DO channel before it may have been copied.
      const double start = i == 0 ? (cable ? -102.0 : -85.0) : rx[i < 3 ? i - 1 : 2];
      crefDir(m_, cable ? 1 : 0, start, rx[i]);
      if (abandoned()) return false;
      // The cable phase's results replace the stored cable-path sensitivities.
      if (cable) (i < 3 ? crefSensitivity(m_)[i] : crefEvdoSensitivity(m_)[i - 3]) = rx[i];
      if (events.closeEmpty && i > 0) progressEvent(m_, 0, "");
    }
    return true;
  }

  // Measures the maximum power per channel with the sensitivities of the same phase. Unlike the
  // sensitivities, the cable powers stay in cableTx_ and are not written back to the working set.
  bool txBlocks(bool cable) {
    const double* rx = cable ? cableRx_ : couplerRx_;
    double* tx = cable ? cableTx_ : couplerTx_;
    const BlockEvents& events = cable ? kCableTx : kCouplerTx;
    for (int i = 0; i < (both_ ? 6 : 3); ++i) {
      if (runhooks::stopRequested()) break;
      if (i >= 3 && sameCdmaChannel(i) >= 0) {
        tx[i] = tx[sameCdmaChannel(i)];
        continue;
      }
      if (!cable) tx[i] = 0.0;
      const std::string caption = events.caption + doubleToFixedString(channels_[i], 0);
      progressStep(m_, 0, caption);
      // Here the low channel needs a hand-off too, because the receive blocks left the call on a
      // later channel.
      if (!moveTo(i, events)) return false;
      // Measured 3 dB above the channel's sensitivity, so that the call holds: a sensitivity of
      // -104 gives a level of -101.
      crefPowDir(m_, rx[i] + 3.0, tx[i]);
      if (abandoned()) return false;
      progressEvent(m_, events.after, caption);
      if (events.closeEmpty && (i > 0 || events.closeLow)) progressEvent(m_, 0, "");
    }
    return true;
  }

  void appendKeyLines() {
    const std::string keyBand = lossKeyBand(crefBand(m_));
    // The splitter losses of the band, where the model corrects by them: uplink at 2k, downlink at
    // 2k + 1 (US800, USPCS, KPCS, NMT450, IMT2000, AWS).
    static const char* const kSplitterBands[6] = {"US800", "USPCS", "KPCS", "NMT450", "IMT2000", "AWS"};
    // Both stay 0 when the model does not correct by splitter losses or the band is not in the
    // table. NMT450 is k = 3 and reads entries 6 and 7.
    double uplink = 0.0, downlink = 0.0;
    for (int k = 0; k < 6 && m_.rows().crefSplitterCorrection; ++k)
      if (keyBand == kSplitterBands[k]) {
        uplink = m_.cdmaSplitterLosses[2 * k];
        downlink = m_.cdmaSplitterLosses[2 * k + 1];
      }
    double rxLoss[6] = {}, txLoss[6] = {};
    for (int i = 0; i < (both_ ? 6 : 3); ++i) {
      // The operands are swapped between the two lines so that a coupler loss comes out positive
      // in both directions. With splitter losses of 1, sensitivities of -85 in the coupler and
      // -104 on the cable give 18, and powers of 24 on the cable and 5 in the coupler give 18 as
      // well.
      rxLoss[i] = couplerRx_[i] - cableRx_[i] - downlink;
      txLoss[i] = cableTx_[i] - couplerTx_[i] - uplink;
    }
    double* losses = crefLosses(m_);
    for (int k = 0; k < 3; ++k) {
      // Four values per channel: CDMA RX and TX, then EV-DO RX and TX. The mid channel therefore
      // fills entries 4 to 7, and the EV-DO places are 0 when only CDMA was measured.
      losses[4 * k] = rxLoss[k];
      losses[4 * k + 1] = txLoss[k];
      losses[4 * k + 2] = both_ ? rxLoss[k + 3] : 0.0;
      losses[4 * k + 3] = both_ ? txLoss[k + 3] : 0.0;
    }
    // A band without a key name still has its losses in the array but adds no lines to
    // couplingText.
    if (keyBand.empty()) return;
    std::string& text = m_.couplingText;
    text += lossKeyLine("RX" + keyBand + "= ", rxLoss);
    text += lossKeyLine("TX" + keyBand + "= ", txLoss);
    if (both_) {
      text += lossKeyLine("EVDORX" + keyBand + "= ", rxLoss + 3);
      text += lossKeyLine("EVDOTX" + keyBand + "= ", txLoss + 3);
    }
  }

  MT610& m_;
  bool couplerOnly_;
  bool both_ = false;
  vs results_;
  double channels_[6] = {};
  double cableRx_[6] = {};
  double cableTx_[6] = {};
  double couplerRx_[6] = {};
  double couplerTx_[6] = {};
};

}  // namespace cdmarefcpl

// The band and channels come from the working set, not from the band argument, so the caller must
// fill that set first.
void evMeasRefCpl(MT610& m, const std::string&, int couplerOnly) {
  m.wrapped(WrapForm::CatchOnly, "evMeasRefCpl", __FILE__, __LINE__,
            [&] { cdmarefcpl::RefCouplingRun(m, couplerOnly != 0).run(); });
}

}  // namespace coupling
