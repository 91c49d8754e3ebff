// The EV-DO receive-sensitivity search and transmit power of the reference coupling on an open
// EV-DO connection: the search machine (CdmaSensitivitySearch.h) decides, these routines set the
// levels, measure the PER and the power and re-establish a dropped connection.
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace coupling {

namespace evdosens {

// Steps the EV-DO base level down from its recorded value, then either searches for the receive
// sensitivity or measures the transmit power, and steps back up afterwards. crefDirEVDO picks the
// search window and hands over to crefFindSensEVDO, which sets a level, measures the PER and feeds
// the reading to the search machine until that reports done, exhausted or recover. crefEVDOPowDir
// uses the same ramps around a single power measurement. Failures reach the caller through
// couplingAbortFlag and stopFlag on the shared MT610, not through a return value.
double currentEvdoLevel(MT610& m) { return stringToDouble(m.record(evdo::kBaseLevel), 0); }

void setEvdoLevel(MT610& m, double level, vs& results) { m.evdoCdmaSetBaseLvl(doubleToFixedString(level, 1), results); }

// Sets a preset level on the way down from -70 dBm after a re-established connection.
bool presetEvdoLevel(MT610& m, const char* level, vs& results) {
  m.evdoCdmaSetBaseLvl(level, results);
  if (!resumeAfterStep(m)) return false;
  runhooks::pauseMs(200);
  return true;
}

}  // namespace evdosens

// The quotation marks are part of the instrument's answer, so the comparison needs them.
bool evdoConnected(MT610& m) { return m.sendSCPIAsk(":CALL:EVDO:STATE?") == "\"CONNECTED\""; }

// Allows one reconnect and then asks for the state again, so the result rests on the instrument's
// answer, not on the reconnect call.
bool evdoConnectionKept(MT610& m, vs& results) {
  if (evdoConnected(m)) return true;
  m.evdoReConnect(results);
  return evdoConnected(m);
}

void crefDirEVDO(MT610& m, int mode, double start, double& sensitivity) {
  m.wrapped(WrapForm::CatchOnly, "crefDirEVDO", __FILE__, __LINE__, [&] {
    const cplsearch::Window window = cplsearch::evdoWindow(mode, start);
    vs results;
    const std::vector<double> ramp = cplsearch::evdoRampDown(evdosens::currentEvdoLevel(m), start);
    for (double level : ramp) {
      if (runhooks::stopRequested()) break;
      evdosens::setEvdoLevel(m, level, results);
      runhooks::pauseMs(250);
    }
    // With no ramp steps the loop never waits, so this keeps one pause ahead of the start level.
    if (ramp.empty()) runhooks::pauseMs(250);
    evdosens::setEvdoLevel(m, start, results);
    runhooks::pauseMs(250);
    crefFindSensEVDO(m, start, window.low, window.high, window.wideStart, sensitivity);
  });
}

void crefFindSensEVDO(MT610& m, double start, double low, double high, bool wideStart, double& sensitivity) {
  m.wrapped(WrapForm::CatchOnly, "crefFindSensEVDO", __FILE__, __LINE__, [&] {
    vs results;
    if (!resumeAfterStep(m)) return;
    m.evdoSetPerParams("100", "100", "0.5", "ON", results);
    if (!resumeAfterStep(m)) return;
    progressEvent(m, 0, "Starting PER");
    cplsearch::EvdoSearch search(start, {low, high, wideStart});
    int progress = 0;
    for (;;) {
      const std::string level = doubleToFixedString(search.level(), 1);
      // Cleared on every pass so that searchReading cannot pick up a PER or drop line from an
      // earlier level.
      results.clear();
      m.evdoCdmaSetBaseLvl(level, results);
      if (!resumeAfterStep(m)) return;
      runhooks::pauseMs(250);
      progressEvent(m, progress, "PER @" + level);
      m.evdoMeasPER("1", level, "NO_TX", "FALSE", "2047", results);
      if (!resumeAfterStep(m)) return;
      // Checked before the reading is fed, so an aborted measurement never steers the search.
      if (m.couplingAbortFlag == 1) {
        cdmaCouplingError(m);
        return;
      }
      progress += 4;
      // The bar shows 0, 4 and so on up to 100 on the 26th pass, then starts again at 0, because
      // the number of passes is not known beforehand.
      if (progress > 100) progress = 0;
      const cplsearch::Reading reading = searchReading(results, "CDMA_EVDO_PER", "CDMA_EVDO_DROPPED");
      const cplsearch::Next next = search.feed(reading);
      if (next.kind == cplsearch::Next::kDone) {
        // The only assignment to sensitivity; on every other exit the caller's value stays as it
        // was.
        sensitivity = next.level;
        for (double up : cplsearch::evdoRampUp(evdosens::currentEvdoLevel(m))) {
          if (runhooks::stopRequested()) break;
          evdosens::setEvdoLevel(m, up, results);
          runhooks::pauseMs(250);
        }
        progressEvent(m, 0, "Stopping FER");
        return;
      }
      if (next.kind == cplsearch::Next::kExhausted) {
        m.stopFlag = true;
        m.couplingAbortFlag = 1;
        cdmaCouplingError(m);
        return;
      }
      if (next.kind == cplsearch::Next::kRecover) {
        // Re-establish the connection at -70 dBm, then come down in steps before the next pass.
        m.evdoCdmaSetBaseLvl("-70", results);
        runhooks::pauseMs(3000);
        if (!resumeAfterStep(m)) return;
        m.evdoReConnect(results);
        double power = 0.0;
        m.evdoCheckMobilePower(1, "EVDO Auto Position", power, results);
        if (!evdoConnectionKept(m, results)) {
          crefCallProcFail(m, "Mobile failed a Handoff");
          m.couplingAbortFlag = 1;
          return;
        }
        // The presets depend on the next level: for -95 the path is -70, -80, -90 and then -95 at
        // the top of the loop, for -85 only -80 lies between, and exactly -80 needs no preset.
        if (next.level < -80.0 && !evdosens::presetEvdoLevel(m, "-80", results)) return;
        if (next.level < -90.0 && !evdosens::presetEvdoLevel(m, "-90", results)) return;
      }
    }
  });
}

void crefEVDOPowDir(MT610& m, double level, double& power) {
  m.wrapped(WrapForm::CatchOnly, "crefEVDOPowDir", __FILE__, __LINE__, [&] {
    vs results;
    for (double down : cplsearch::evdoRampDown(evdosens::currentEvdoLevel(m), level)) {
      if (runhooks::stopRequested()) break;
      evdosens::setEvdoLevel(m, down, results);
      runhooks::pauseMs(250);
    }
    // The target level is not set separately after the ramp, as crefDirEVDO does; it goes to the
    // measurement as an argument.
    m.evdoMeasTxWqu("1", doubleToString(level), "MAX", "FALSE", "1024", "", results);
    if (!resumeAfterStep(m)) return;
    const auto line = measuredLine(results, {"CDMA_EVDO_MAXIMUM"}, "CDMA_EVDO_DROPPED");
    if (m.couplingAbortFlag == 1) return;
    if (!line || line->front() == "CDMA_EVDO_DROPPED") {
      // No power was measured: the coupling cannot go on with this channel.
      m.couplingAbortFlag = 1;
      return;
    }
    // Stored before the ramp up, so a stop during the ramp does not lose the reading.
    power = stringToDouble(line->back(), 0);
    for (double up : cplsearch::evdoRampUp(evdosens::currentEvdoLevel(m))) {
      if (runhooks::stopRequested()) break;
      evdosens::setEvdoLevel(m, up, results);
      runhooks::pauseMs(250);
    }
  });
}

}  // namespace coupling
