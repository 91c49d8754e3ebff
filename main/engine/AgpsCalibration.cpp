// The A-GPS cable-loss calibration of the automatic coupling-factor measurement: complete A-GPS
// sessions on a CDMA call at a trial cable loss until one reports a carrier-to-noise ratio, from
// which the A-GPS loss follows ("AGPS=" in the coupling results).
#include <log4cxx/logger.h>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "MenueLogger.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "TechnologyInterfaces.h"
#include "TransportInterface.h"
#include "numberhelpers.h"
#include "stringhelpers.h"

namespace agpscal {

constexpr double kFirstTrialLoss = 44.0;
// The trial loss moves after each session without a ratio: 44, 54, 34, 64 dB.
constexpr double kCorrections[4] = {10.0, -20.0, 30.0, -40.0};
constexpr int kSessions = 4;
constexpr const char* kResetQuery = "CONFIGURE:CSYStem NONe;*OPC?";

}  // namespace agpscal

void CouplingMeasurement::calibrateAgps() {
  RunState& state = run_.state;
  CommonTechnology& c = common();
  using vs = std::vector<std::string>;
  auto progress = [&](int percent, const std::string& text) {
    run_.SetMeasurementProgress(percent, text, static_cast<int>(rundatanames::autoCouplingProgress(c)));
  };
  auto dispatch = [&](const char* word, vs fields = {}) { run_.dispatchScriptCommand(word, &fields); };
  auto log = [&](const std::string& text) { LOG4CXX_INFO(menueLogger(), run_.GetElapsedTimeText() + text); };

  state.agpsCableLoss = agpscal::kFirstTrialLoss;
  int tries = 0;
  double ratio = 0.0;
  std::string carrier;
  do {
    progress(25, "Preparing AGPS-System");
    log("CPL-Calculation for AGPS: " + DoubleToString(tries + 1));
    log("Actual Cable Loss for AGPS: " + DoubleToStringPrec(state.agpsCableLoss, 0));
    TransportInterface* transport = run_.currentTransport;
    if (transport != nullptr) transport->connect_();
    c.COMMON_ScpiAsk(agpscal::kResetQuery);
    c.COMMON_ScpiCmd("CONF:CDMA:REF:CLOCK TRIG");
    c.COMMON_ScpiCmd("CONF:CDMA:AGPS:OFFS 2");
    if (transport != nullptr) transport->disconnect();

    progress(50, "Starting AGPS");
    dispatch("AGPS_START");
    progress(90, "Starting AGPS");
    if (state.agpsStartStatus != 4) {
      // Without a started proxy no session can give a ratio: the calibration ends here and the
      // measurement with its error box. A proxy that was created but did not start is released.
      rundatanames::stopFlag(c) = true;
      dispatch("AGPS_STOP");
      return;
    }

    vs answers;
    run_.dispatchScriptCommand("GETCDMAPARAMETEREVENT", &answers);
    answers.resize(5);
    rundatanames::mobileSettingsName(c) = answers[4];
    rundatanames::carrierChoices(c) = answers[0];
    if (tries == 0) {
      vs carriers;
      Tokenize(rundatanames::carrierChoices(c), ",", carriers);
      if (carriers.size() < 2) {
        carrier = rundatanames::carrierChoices(c);
      } else {
        std::string choices;
        for (size_t i = 0; i < carriers.size(); ++i) choices += (i ? "~" : "") + carriers[i];
        run_.AskListChoice("Please choose the carrier ", choices, &carrier);
      }
    }

    cdma_->CDMA_setCarr(carrier);
    dispatch("CDMA_NETWORK");
    dispatch("CDMA_LEVEL", {"-60"});
    vs stepList;
    cdma_->CDMA_changeCcch("PRIMARY",
                           {"PRIMARY", DoubleToStringPrec(c.cdmaControlChannel, 0), DoubleToString(c.cdmaSid), "-50.0",
                            c.cdmaMcc, c.cdmaMnc, c.cdmaNid},
                           stepList);
    cdma_->CDMA_cdmaTraf(
        "PRIMARY",
        {"PRIMARY", "CONTROL", DoubleToString(c.cdmaRadioConfiguration), DoubleToString(c.cdmaServiceOption)},
        stepList);
    run_.dispatchScriptCommand("MS_REG", &stepList);
    run_.dispatchScriptCommand("CDMA_CALL_BY_BS", &stepList);
    stepList.clear();

    progress(40, "Running AGPS");
    dispatch("AGPS_ESTABLISH_SESSION");
    progress(60, "Running AGPS");

    ratio = state.agpsMobileCNo;
    std::string& results = rundatanames::couplingResults(c);
    if (ratio == 0.0) {
      state.agpsCableLoss += agpscal::kCorrections[tries];
      ++tries;
    } else {
      const double loss = (state.agpsCableLoss - ratio) + state.agpsCableLoss;
      LOG4CXX_INFO(menueLogger(), results);
      results += "AGPS=" + DoubleToStringPrec(loss, 0) + "\n";
      LOG4CXX_INFO(menueLogger(), results);
      log(" CN-Ratio: " + DoubleToStringPrec(ratio, 3) + " , Agps-Loss: " + DoubleToStringPrec(loss, 0));
    }

    progress(30, "Stop AGPS");
    dispatch("AGPS_STOP");
    progress(60, "Stop AGPS");
    dispatch("CDMA_REL_BY_BS");
    c.COMMON_ScpiAsk(agpscal::kResetQuery);
  } while (ratio == 0.0 && tries < agpscal::kSessions);

  if (ratio == 0.0) state.scriptRunning = 0;
}
