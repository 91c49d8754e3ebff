// The CDMA receive-sensitivity search and maximum-power measurement of the reference coupling on the
// instrument: the search machine (CdmaSensitivitySearch.h) decides, these routines set the levels,
// measure the FER and the power, steer the phone's power and recover a dropped call.
#include "CdmaCouplingTables.h"
#include "CdmaRoutines.h"
#include "CdmaSensitivitySearch.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

namespace cdmasens {

// The level is read back from the record's text, so ramps start from what was last recorded there.
double currentCdmaLevel(MT610& m) { return stringToDouble(m.record(cdma::kBaseLevel), 0); }

// Sets the levels in the order given, with 250 ms to settle after each. An empty list changes
// nothing, and a stop is not checked between levels.
void setLevels(MT610& m, const std::vector<double>& levels, vs& results) {
  for (double level : levels) {
    setCdmaBaseLevel(m, level, results);
    runhooks::pauseMs(250);
  }
}

// Sets a preset level on the way down from -50 dBm after a recovered call.
bool presetLevel(MT610& m, const char* level, vs& results) {
  m.evCdmaSetBaseLevel(level, results);
  runhooks::pauseMs(200);
  return resumeAfterStep(m);
}

}  // namespace cdmasens

// Steps down to the start level, steers the phone's power, then searches within the window chosen
// for the path and start. The sensitivity is written only by a search that finishes; callers
// detect an abandoned one by stopFlag or couplingAbortFlag.
void crefDir(MT610& m, int path, double start, double& sensitivity) {
  m.wrapped(WrapForm::CatchOnly, "crefDir", __FILE__, __LINE__, [&] {
    const cplsearch::Window window = cplsearch::cdmaWindow(path, start);
    vs results;
    cdmasens::setLevels(m, cplsearch::cdmaRampDown(cdmasens::currentCdmaLevel(m), start), results);
    lowerMobilePower(m, false);
    if (m.couplingAbortFlag == 1) return;
    setCdmaBaseLevel(m, start, results);
    runhooks::pauseMs(250);
    crefFindSens(m, start, window.low, window.high, window.wideStart, sensitivity);
  });
}

void crefFindSens(MT610& m, double start, double low, double high, bool wideStart, double& sensitivity) {
  m.wrapped(WrapForm::CatchOnly, "crefFindSens", __FILE__, __LINE__, [&] {
    vs results;
    if (!resumeAfterStep(m)) return;
    m.evCdmaSetFerParameters("100", "100", "0.5", "ON", "0", results);
    if (!resumeAfterStep(m)) return;
    progressEvent(m, 0, "Starting FER");
    // The search runs with the working set's traffic level; the finished search puts the sector
    // back to -7.4.
    const std::string trafficLevel = doubleToFixedString(crefTrafficLevel(m), 1);
    m.evCdmaSetSectorOne("SAME", "SAME", "SAME", "SAME", "SAME", trafficLevel, "SAME");
    runhooks::pauseMs(250);

    cplsearch::CdmaSearch search(start, {low, high, wideStart});
    int progress = 0;
    for (;;) {
      const std::string level = doubleToFixedString(search.level(), 1);
      // Emptied on each pass so that searchReading cannot pick up the FER or a drop from an
      // earlier level.
      results.clear();
      m.evCdmaSetBaseLevel(level, results);
      if (!resumeAfterStep(m)) return;
      runhooks::pauseMs(250);
      progressEvent(m, progress, "FER @" + level);
      // Item mask "0" with transmit-quality code "0": the FER alone.
      m.evCdmaMeasFer("1", level, trafficLevel, "0", "FALSE", "0", 50, "0", results);
      if (!resumeAfterStep(m)) return;
      if (m.couplingAbortFlag == 1) {
        cdmaCouplingError(m);
        return;
      }
      progress += 4;
      // The number of passes is not known beforehand, so the display runs 0, 4, ... 100 and then
      // starts again at 0.
      if (progress > 100) progress = 0;
      const cplsearch::Reading reading = searchReading(results, "CDMA_FER", "CDMA_DROPPED");
      const cplsearch::Next next = search.feed(reading);
      switch (next.kind) {
        case cplsearch::Next::kDone:
          // The only place where the result is written; every other way out leaves the caller's
          // value as it was.
          sensitivity = next.level;
          cdmasens::setLevels(m, cplsearch::cdmaRampUp(cdmasens::currentCdmaLevel(m)), results);
          m.evCdmaSetSectorOne("SAME", "SAME", "SAME", "SAME", "SAME", "-7.4", "SAME");
          progressEvent(m, 0, "Stopping FER");
          return;
        case cplsearch::Next::kExhausted:
          // Both flags are set so that the caller ends the whole coupling instead of using a
          // channel without a result.
          m.stopFlag = true;
          m.couplingAbortFlag = 1;
          cdmaCouplingError(m);
          return;
        case cplsearch::Next::kRecover: {
          // Page the phone again at -50 dBm, then come down in steps before the next pass.
          m.evCdmaSetBaseLevel("-50", results);
          runhooks::pauseMs(3000);
          if (!resumeAfterStep(m)) return;
          int pageOk = 0;
          // Paging uses the recorded traffic band and channel, so the phone returns to the channel
          // being measured.
          crefPage(m, pageOk, m.record(cdma::kTrafficBand), m.record(cdma::kTrafficChannel));
          if (pageOk == 0) return;
          // Coming down in stages keeps the new call from meeting a sudden drop. A next level of
          // -95 passes through -80 and -90, -85 only through -80, and exactly -80 through neither.
          if (next.level < -80.0 && !cdmasens::presetLevel(m, "-80", results)) return;
          if (next.level < -90.0 && !cdmasens::presetLevel(m, "-90", results)) return;
          lowerMobilePower(m, false);
          break;
        }
        case cplsearch::Next::kMeasure:
          if (next.steer) lowerMobilePower(m, next.raiseOnly);
          break;
      }
      if (m.couplingAbortFlag == 1) return;
    }
  });
}

// Measures at the given level and then ramps up again. On a stop or a dropped call maxPower keeps
// its old value.
void crefPowDir(MT610& m, double level, double& maxPower) {
  m.wrapped(WrapForm::CatchOnly, "crefPowDir", __FILE__, __LINE__, [&] {
    vs results;
    cdmasens::setLevels(m, cplsearch::cdmaRampDown(cdmasens::currentCdmaLevel(m), level), results);
    const std::string levelText = doubleToString(level);
    m.evCdmaMeasMaxMobilePower("10", levelText, results);
    if (!resumeAfterStep(m)) return;
    // The lines of the first measurement are discarded; only the second one is evaluated.
    results.clear();
    m.evCdmaMeasMaxMobilePower("10", levelText, results);
    const auto line = measuredLine(results, {"CDMA_MAXIMUM"}, "CDMA_DROPPED");
    // Checked before the line is examined, so that a stopped run is not handled as a failed
    // measurement.
    if (m.stopFlag || m.couplingAbortFlag == 1) return;
    if (!line || line->front() == "CDMA_DROPPED") {
      // No power was measured: the coupling cannot go on with this channel.
      m.couplingAbortFlag = 1;
      return;
    }
    // The power is the last field of the result line.
    maxPower = stringToDouble(line->back(), 0);
    cdmasens::setLevels(m, cplsearch::cdmaRampUp(cdmasens::currentCdmaLevel(m)), results);
  });
}

}  // namespace coupling
