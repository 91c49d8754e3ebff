// The EV-DO reference coupling of one band: the receive sensitivity and the transmit power of a
// reference phone on the band's three EV-DO channels over an open test-application connection,
// over an RF cable (or from the stored cable values) and in the coupler; the differences are the
// coupling losses, handed over as key lines.
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

void evdoCellSetup(MT610& m, vs& results) {
  m.evdoCdmaNet();
  const std::string control = doubleToFixedString(m.evdoControlChannel, 0);
  m.evdoCdmaCcch("PRIMARY", control, m.sectorId, "-70", doubleToFixedString(m.evdoSubnetMask, 0),
                 doubleToFixedString(m.evdoMcc, 0), doubleToFixedString(m.evdoColorCode, 0), m.protocolRevision,
                 m.rateText, results);
  m.evdoCdmaSetTrafBand("PRIMARY", "TCH", results);
  m.evdoCdmaSetTrafChan(control, "TCH", results);
}

bool openEvdoSession(MT610& m, vs& results) {
  m.evdoOpenSession("199", "", "", "", results);
  const std::string state = m.sendSCPIAsk(":CALL:EVDO:SESS:OPEN:STAT? 0");
  m.ClearSysErrors(results);
  if (state != "0") return true;
  crefCallProcFail(m, "Mobile failed to Open a Session");
  m.couplingAbortFlag = 1;
  return false;
}

bool connectEvdo(MT610& m, vs& results) {
  m.evdoConnect("200", "FTAP", results);
  if (evdoConnected(m)) return true;
  crefCallProcFail(m, "Mobile failed to Connect");
  m.couplingAbortFlag = 1;
  return false;
}

namespace evdorefcpl {

// The progress values of a channel block (-1: none).
struct EvdoBlockEvents {
  const char* caption;
  int level;    // after the base level is set
  int handoff;  // after the hand-off
  int search;   // after the search
  bool closeEmpty;
};
constexpr EvdoBlockEvents kCableRx{"Chan ", 0, -1, -1, false};
constexpr EvdoBlockEvents kCableTx{"TX Chan ", -1, 50, 100, true};
constexpr EvdoBlockEvents kCouplerRx{"RX Chan ", 50, 100, -1, true};
constexpr EvdoBlockEvents kCouplerTx{"TX Chan ", 33, 66, 100, true};

class EvdoRefCouplingRun {
 public:
  EvdoRefCouplingRun(MT610& m, bool couplerOnly) : m_(m), couplerOnly_(couplerOnly) {
    for (int k = 0; k < 3; ++k) {
      channels_[k] = crefChannels(m)[k];
      cableTx_[k] = crefMaxTxPower(m)[k];
    }
  }

  void run() {
    m_.couplingAbortFlag = 0;
    if (!resumeAfterStep(m_)) return;
    const std::string& band = crefBand(m_);
    progressEvent(m_, 10, band);
    m_.InitProgram();
    progressEvent(m_, 20, band);
    m_.sendSCPICmd("CONF:COUP:STAT OFF");
    if (!couplerOnly_ && !cablePhase()) return;
    couplerPhase();
  }

 private:
  void setUp() {
    m_.evdoAbort();
    evdoCellSetup(m_, results_);
  }

  bool cablePhase() {
    const std::string& band = crefBand(m_);
    m_.autoCouplingStep() = 5.0f;
    setUp();
    progressEvent(m_, 40, band);
    progressEvent(m_, 50, band);
    if (!resumeAfterStep(m_)) return false;
    progressEvent(m_, 60, band);
    progressStep(m_, 0, "");
    crefConnect(m_, "Connect Mobile Directly\nto " + std::string(m_.profile().instrumentName) + " with an RF Cable");
    progressEvent(m_, 70, band);
    progressEvent(m_, 80, band);
    progressEvent(m_, 90, band);
    progressStep(m_, 0, "Session");
    if (!openEvdoSession(m_, results_)) return false;
    progressEvent(m_, 30, "Connect");
    if (!connectEvdo(m_, results_)) return false;
    progressStep(m_, 0, "");
    for (int k = 0; k < 3; ++k)
      if (!block(k, false, true)) return false;
    for (int k = 0; k < 3; ++k)
      if (!block(k, true, true)) return false;
    couplingStep(m_);
    m_.evdoCdmaSetBaseLvl("-70.0", results_);
    if (!resumeAfterStep(m_)) return false;
    if (!close()) return false;
    progressStep(m_, 25, band);
    return true;
  }

  void couplerPhase() {
    const std::string& band = crefBand(m_);
    setUp();
    for (int step : {30, 40, 50, 70, 90}) progressEvent(m_, step, band);
    if (!couplerOnly_)
      crefConnect(m_, "Connect Mobile to " + std::string(m_.profile().instrumentName) + "\nwith the RF Coupler");
    progressStep(m_, 0, band);
    if (!openEvdoSession(m_, results_) || !connectEvdo(m_, results_)) return;
    progressStep(m_, 0, "");
    for (int k = 0; k < 3; ++k)
      if (!block(k, false, false)) return;
    for (int k = 0; k < 3; ++k)
      if (!block(k, true, false)) return;
    appendKeyLines();
    if (!close()) return;
    m_.autoCouplingActive = 0;
    m_.SETAUTOCOUPLINGPROGRESSEVENT(0, "", 100);
  }

  bool close() {
    m_.evdoCloseConnect("60", results_);
    if (evdoConnected(m_)) {
      crefCallProcFail(m_, "Mobile failed to disconnect");
      m_.couplingAbortFlag = 1;
      return false;
    }
    m_.evdoCloseSession("30", results_);
    return true;
  }

  bool connectionKept() {
    if (evdoConnectionKept(m_, results_)) return true;
    crefCallProcFail(m_, "Mobile failed a Handoff");
    m_.couplingAbortFlag = 1;
    return false;
  }

  void checkPower() {
    double power = 0.0;
    m_.evdoCheckMobilePower(1, "EVDO Auto Position", power, results_);
  }

  // One channel block: hand-off to channel k, then the sensitivity search or the TX power.
  bool block(int k, bool tx, bool cable) {
    const EvdoBlockEvents& events = cable ? (tx ? kCableTx : kCableRx) : (tx ? kCouplerTx : kCouplerRx);
    const bool first = !tx && k == 0;
    const std::string channel = doubleToFixedString(channels_[k], 0);
    const std::string caption = events.caption + channel;
    if (!first) {
      progressStep(m_, 0, caption);
      m_.evdoCdmaSetBaseLvl("-70.0", results_);
      if (events.level >= 0) progressEvent(m_, events.level, caption);
      if (!resumeAfterStep(m_)) return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (runhooks::stopRequested()) return false;
      checkPower();
      if (!connectionKept()) return false;
      m_.evdoHandoff(first ? crefBand(m_) : "SAME", channel, results_);
      if (m_.sendSCPIAsk(":CALL:EVDO:HAND:ARFC?") == channel) break;
      progressEvent(m_, 0, "Chan " + channel);
    }
    if (!first && events.handoff >= 0) {
      progressEvent(m_, events.handoff, caption);
      if (!resumeAfterStep(m_)) return false;
    }
    checkPower();
    if (!connectionKept()) return false;
    if (first) progressStep(m_, 0, caption);
    double* sensitivities = cable ? crefSensitivity(m_) : couplerRx_;
    if (!tx) {
      const double start = k == 0 ? (cable ? -102.0 : -80.0) : sensitivities[k - 1];
      crefDirEVDO(m_, cable ? 1 : 0, start, sensitivities[k]);
    } else {
      crefEVDOPowDir(m_, sensitivities[k] + 3.0, cable ? cableTx_[k] : couplerTx_[k]);
    }
    if (events.search >= 0) progressEvent(m_, events.search, caption);
    if (m_.stopFlag || m_.couplingAbortFlag == 1) {
      cdmaCouplingError(m_);
      return false;
    }
    if (events.closeEmpty && !first && !(cable && tx && k == 0)) progressEvent(m_, 0, "");
    if (!cable && tx && k == 2) couplingStep(m_);
    return true;
  }

  void appendKeyLines() {
    double rx[3], tx[3];
    for (int k = 0; k < 3; ++k) {
      rx[k] = couplerRx_[k] - crefSensitivity(m_)[k];
      tx[k] = cableTx_[k] - couplerTx_[k];
      crefLosses(m_)[4 * k + 2] = rx[k];
      crefLosses(m_)[4 * k + 3] = tx[k];
    }
    const std::string key = lossKeyBand(crefBand(m_));
    if (key.empty()) return;
    m_.couplingText += lossKeyLine("EVDORX" + key + "= ", rx);
    m_.couplingText += lossKeyLine("EVDOTX" + key + "= ", tx);
  }

  MT610& m_;
  bool couplerOnly_;
  vs results_;
  double channels_[3] = {};
  double cableTx_[3] = {};
  double couplerRx_[3] = {};
  double couplerTx_[3] = {};
};

}  // namespace evdorefcpl

void evMeasEVDORefCpl(MT610& m, const std::string&, int couplerOnly) {
  m.wrapped(WrapForm::CatchOnly, "evMeasEVDORefCpl", __FILE__, __LINE__,
            [&] { evdorefcpl::EvdoRefCouplingRun(m, couplerOnly != 0).run(); });
}

}  // namespace coupling
