// The EV-DO auto position: the CDMA auto position's scans over an EV-DO test-application connection,
// measuring the phone's maximum power with the EV-DO transmit-quality measurement.
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

namespace evdoautopos {

bool fail(MT610& m, const std::string& message) {
  crefCallProcFail(m, message);
  m.couplingAbortFlag = 1;
  return false;
}

// The phone's power check and the connection check (one re-establishment).
bool stillConnected(MT610& m, vs& results) {
  double power = 0.0;
  m.evdoCheckMobilePower(1, "EVDO Auto Position", power, results);
  return evdoConnectionKept(m, results);
}

}  // namespace evdoautopos

void evMeasEVDOAutoPos(MT610& m, const std::string& band, double channel, const std::string& caption, double& value) {
  m.wrapped(WrapForm::CatchOnly, "evMeasEVDOAutoPos", __FILE__, __LINE__, [&] {
    value = -9999.0;
    vs results;
    if (!evdoautopos::stillConnected(m, results)) {
      evdoautopos::fail(m, "Mobile Dropped the Connection");
      return;
    }
    progressEvent(m, 20, caption);
    const std::string channelText = doubleToFixedString(channel, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (runhooks::stopRequested()) break;
      if (!evdoautopos::stillConnected(m, results)) {
        evdoautopos::fail(m, "Mobile failed a Handoff");
        return;
      }
      m.evdoHandoff(band, channelText, results);
      std::string bandAnswer = m.sendSCPIAsk(":CALL:EVDO:HAND:BAND?");
      if (bandAnswer == "\"USPC\"") bandAnswer = "\"USPCS\"";
      const std::string channelAnswer = m.sendSCPIAsk(":CALL:EVDO:HAND:ARFC?");
      if (bandAnswer == "\"" + band + "\"" && channelAnswer == channelText) break;
      progressEvent(m, 20, caption);
    }
    progressEvent(m, 40, caption);
    if (!evdoautopos::stillConnected(m, results)) {
      evdoautopos::fail(m, "Mobile failed a Handoff");
      return;
    }
    progressEvent(m, 60, caption);
    results.clear();
    // "FALSE" keeps the maximum-power failure box of a model that has one closed.
    m.evdoMeasTxWqu("1", "-70", "MAX", "TRUE", "1024", m.rows().evdoTxqInfoBox ? "FALSE" : "", results);
    progressEvent(m, 50, caption);
    const auto line = measuredLine(results, {"CDMA_EVDO_MAXIMUM"}, "CDMA_EVDO_DROPPED");
    progressEvent(m, 80, caption);
    // A measurement that left no power line failed like one that flagged stopFlag.
    if (m.stopFlag || !line || line->front() == "CDMA_EVDO_DROPPED") {
      evdoautopos::fail(m, "Mobile failed Power Measurement on " + band + " Mid Channel");
      return;
    }
    value = stringToDouble(line->back(), 0);
    progressEvent(m, 100, caption);
  });
}

void evEVDOAutoPos(MT610& m) {
  m.wrapped(WrapForm::CatchOnly, "evEVDOAutoPos", __FILE__, __LINE__, [&] {
    m.couplingAbortFlag = 0;
    if (!resumeAfterStep(m)) return;
    progressEvent(m, 5, "Initialize");
    m.CONTINUEEVENT("Starting Position Finder Test (EVDO)");
    m.CONTINUEEVENT(autoPositionSliderText(m));
    m.svReset();
    vs results;
    evdoCellSetup(m, results);
    if (!openEvdoSession(m, results) || !connectEvdo(m, results)) return;
    if (!evdoautopos::stillConnected(m, results)) {
      evdoautopos::fail(m, "Mobile failed a Handoff");
      return;
    }
    progressEvent(m, 0, " ");
    m.SENDRESULTEVENT("Connection is active now, test starts");
    const ScanEnd end = autoPositionScan(m, [&](const std::string& caption, double powers[6]) {
      for (int b = 0; b < 6; ++b) {
        powers[b] = 0.0;
        const std::string band = kPositionBands[b];
        if (m.couplingSetupText.find(band) == std::string::npos) continue;
        if (band == "IMT2000" && !m.knowsCdmaBand(band)) continue;
        double channels[3];
        bandChannels(m, band, true, channels);
        evMeasEVDOAutoPos(m, band, channels[1], caption, powers[b]);
        if (m.couplingAbortFlag == 1) return false;
      }
      return true;
    });
    if (end == ScanEnd::kAbandoned) return;
    m.evdoCloseConnect("100", results);
    m.evdoCloseSession("100", results);
  });
}

}  // namespace coupling
