// The T640's CDMA coupler position finder: over a loop-back call it measures the phone's full
// transmit power on the mid channel of every band the run and the phone share, at five slider
// positions (then, for an X/Y coupler, at five X positions of the best one), and reports the
// position with the highest sum as "POSITION=" in couplingText.
#include <optional>
#include <stdexcept>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaCouplingData.h"
#include "CdmaCouplingRoutines.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640CouplingSearch.h"

namespace {

bool holds(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

// The bands a position is measured in, in order, with their mid channel: the script's CDMA test
// channel for a run naming "CDMA", else the second mid-channel set.
struct PositionBand {
  const char* name;
  double MT640::*cdmaMid;
  double MT640::*secondMid;
};
constexpr PositionBand kPositionBands[] = {
    {"US800", &MT640::EvUsCellularMidChannel, &MT640::EvEVDOUSCellularMidChannel},
    {"USPCS", &MT640::EvUspcsMidChannel, &MT640::EvEVDOUSPCSMidchannel},
    {"KPCS", &MT640::EvKoreanPcsMidChannel, &MT640::EvEVDOKoreanPCSMidChannel},
    {"NMT450", &MT640::Ev450MidChannel, &MT640::EvEVDO450MidChannel},
};
constexpr int kPositions = 5;

double midChannelOf(MT640& m, const PositionBand& band) {
  return m.*(holds(m.couplingSetupText, "CDMA") ? band.cdmaMid : band.secondMid);
}

// The technician's stop, or a failure a routine reported.
bool stopped(const MT640& m) { return m.stopFlag || runhooks::stopRequested(); }

// Ends the coupling after a step: silently when the technician stopped it, else with the step's
// failure shown when the step failed. True when the coupling goes on.
bool stepSucceeded(MT640& m, const std::string& failure) {
  if (runhooks::stopRequested()) {
    m.stopFlag = true;
    m.couplingAbortFlag = 1;
    return false;
  }
  if (!m.stopFlag) return true;
  coupling::crefCallProcFail(m, failure);
  return false;
}

}  // namespace

void MT640::evCdmaAutoPos() {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaAutoPos", [&] {
    couplingAbortFlag = 0;
    if (!coupling::resumeAfterStep(*this)) return;
    const std::string& bands = couplingSetupText;
    const bool xy = holds(bands, "CouplerXY");
    // A run naming no band, or a band whose mid channel is not set, has nothing to measure.
    auto failRun = [&](const std::string& row) {
      SENDRESULTEVENT(row + ",,,,,FAIL");
      ++Sv_Pfc;
      couplingAbortFlag = 1;
    };
    bool anyBand = false;
    for (const PositionBand& b : kPositionBands) {
      if (!holds(bands, b.name)) continue;
      anyBand = true;
      if (midChannelOf(*this, b) == 0.0) return failRun(std::string("No mid channel for ") + b.name);
    }
    if (!anyBand) return failRun("No band to measure");

    coupling::progressEvent(*this, 5, "Initialize");
    CONTINUEEVENT("Starting Position Finder Test (CDMA)");
    CONTINUEEVENT(std::string("Set Slider Position to\n") + (xy ? "1C" : "1") + "\n please.\n");
    vs results;
    cdma::evCdmaSetupCcch(*this, "PRIMARY", doubleToFixedString(coupling::crefControlChannel(*this), 0),
                          doubleToString(coupling::crefSid(*this)), "-50.0", cdmaMcc, cdmaMnc, cdmaNid);
    evCdmaSetSectorOne("-7", "-16", "-5", "OFF", "-12", "-7.4", "-7.4");
    evCdmaSetTrafBand("PRIMARY", results);
    // The traffic channel: the mid channel of the band the test set's traffic band is in when that
    // is not the band under test, else the band under test's mid channel.
    const std::string& trafficBand = cdma::record(*this, cdma::kTrafficBand);
    const std::string testSetBand = t640cpl::testSetBand(coupling::crefBand(*this));
    if (testSetBand.empty() || trafficBand == testSetBand) {
      evCdmaSetTrafChan(doubleToFixedString(coupling::crefChannels(*this)[1], 0), results);
    } else if (trafficBand == "CELL" || trafficBand == "PCS" || trafficBand == "KOR") {
      double mid = 0.0;
      evCdmaGetMidChannel(0, trafficBand, mid);
      evCdmaSetTrafChan(doubleToFixedString(mid, 0), results);
    }
    if (!coupling::checkLoopBackServiceOption(*this)) return;
    evCdmaSetTrafRadioConAndServOption(doubleToString(coupling::crefRadioConfig(*this)),
                                       doubleToString(coupling::crefServiceOption(*this)));
    evCdmaRegisterMobile(115, 0, results);
    if (!stepSucceeded(*this, "Mobile failed to Register")) return;
    int paged = 0;
    crefPage(paged);
    if (paged == 0) {
      couplingAbortFlag = 1;
      return;
    }
    evPrintCdmaMobileInfo("Print_NOT", results);
    coupling::progressEvent(*this, 0, " ");
    SENDRESULTEVENT("Call is active now, test starts");

    // One position: the sum of the readings of every band the run and the phone share; nothing
    // when the finder must end, false in measured when no band was measured.
    auto measurePosition = [&](const std::string& label, bool& measured) -> std::optional<double> {
      measured = false;
      double total = 0.0;
      for (const PositionBand& b : kPositionBands) {
        if (!holds(bands, b.name) || !holds(cdmaPhoneBands, b.name)) continue;
        double reading = -9999.0;
        evMeasCdmaAutoPos(b.name, midChannelOf(*this, b), label, reading);
        if (couplingAbortFlag == 1) return std::nullopt;
        total += reading;
        measured = true;
      }
      return total;
    };

    std::vector<double> totals(kPositions, 0.0);
    std::vector<bool> measured(kPositions, false);
    for (int p = 1; p <= kPositions; ++p) {
      if (runhooks::stopRequested()) break;
      const std::string position = std::to_string(p) + (xy && p > 1 ? "C" : "");
      coupling::progressStep(*this, 0, "Meas Pos " + position);
      if (p > 1) CONTINUEEVENT("Position \n" + position + "\n please.\n");
      bool wasMeasured = false;
      const std::optional<double> total = measurePosition("Meas Pos " + position, wasMeasured);
      if (!total) return;
      totals[static_cast<size_t>(p - 1)] = *total;
      measured[static_cast<size_t>(p - 1)] = wasMeasured;
    }
    const std::optional<int> bestY = coupling::bestSlot(totals, measured, false);
    if (!bestY) {
      // The phone has none of the run's bands: no position was measured.
      failRun("No band to measure");
      evCdmaRelByBS(results);
      return;
    }
    const std::string y = doubleToString(*bestY + 1);
    std::string position = y;
    if (!xy) {
      SENDRESULTEVENT("Overall best position is ,,," + y);
    } else {
      CONTINUEEVENT("Please,\nset slider to Y-position\n" + y +
                    "\nand press CONTINUE to start the\nX-Position-Finder\n");
      totals.assign(kPositions, 0.0);
      measured.assign(kPositions, false);
      for (size_t x = 0; x < kPositions; ++x) {
        if (runhooks::stopRequested()) break;
        const std::string slot = y + "ABCDE"[x];
        coupling::progressStep(*this, 0, "Meas Pos " + slot);
        if (DECISIONEVENT("Position \n" + slot + "\n please.\n\nClick on NO if this position is not possible.\n") != 1)
          continue;
        bool wasMeasured = false;
        const std::optional<double> total = measurePosition("Meas Pos " + slot, wasMeasured);
        if (!total) return;
        totals[x] = *total;
        measured[x] = wasMeasured;
      }
      // A declined position takes no part; with every one declined the first stands.
      position = y + "ABCDE"[coupling::bestSlot(totals, measured, false).value_or(0)];
    }
    CONTINUEEVENT("Please,\nset slider to position\n" + position +
                  "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
    couplingText = "POSITION=" + position + "\n";
    evCdmaRelByBS(results);
  });
}

void MT640::evMeasCdmaAutoPos(std::string band, double channel, std::string label, double& reading) {
  MT610_WRAP(WrapForm::CatchOnly, "evMeasCdmaAutoPos", [&] {
    reading = -9999.0;
    vs results;
    const std::string channelText = doubleToFixedString(channel, 0);
    // The hand-off keeps the radio configuration and the service option; false when it failed.
    auto handOff = [&] {
      evCdmaPerformHandoff(band, channelText, "SAME", "SAME", results);
      if (!stopped(*this)) return true;
      couplingAbortFlag = 1;
      return false;
    };
    if (!handOff()) return;
    if (sendSCPIAsk("CALL:TYPE?") != "CDMA") {
      // The phone left the call: paged again and handed off once more.
      int paged = 0;
      crefPage(paged);
      if (paged == 0) {
        couplingAbortFlag = 1;
        return;
      }
      if (!handOff()) return;
    }
    coupling::progressEvent(*this, 10, label);
    evCdmaSetPowerControl("ALTERNATING", results);
    evCdmaSetPowerControl("RESET", results);
    coupling::progressEvent(*this, 20, label);
    // All power-control bits up drive the phone to full power.
    evCdmaSetPowerControl("UP", results);
    runhooks::pauseMs(1000);
    coupling::progressEvent(*this, 30, label);
    runhooks::pauseMs(1000);
    coupling::progressEvent(*this, 40, label);
    vs readings;
    evCdmaMeasCurrentPower(readings, "3");
    coupling::progressEvent(*this, 50, label);
    std::vector<std::string> fields;
    if (!readings.empty()) tokenize(readings.back(), ",", fields);
    if (!stepSucceeded(*this, "Mobile failed Power Measurement on " + band + " Mid Channel")) return;
    // Without a reading line there is nothing to take: the measurement's failure.
    if (fields.empty()) throw std::out_of_range("no power reading");
    reading = stringToDouble(fields.back(), 0);
    evCdmaSetPowerControl("ALTERNATING", results);
    evCdmaSetPowerControl("RESET", results);
    coupling::progressEvent(*this, 100, label);
  });
}
