// The T640's CDMA reference-coupling entry: the instrument options the run's bands need, the
// technician's coupling settings and carrier, the carrier's band against the options, the band
// plan of the band under test; then the position finder or the measurement. Also the page of the
// coupling call, which checks that the phone has every band of the run.
#include <stdexcept>

#include "CdmaCouplingData.h"
#include "CdmaCouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "T640CouplingSearch.h"
#include "T640Routines.h"

namespace {

bool holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Entry index of a settings list; a list too short for it is an error of the technician's settings.
const std::string& entryOf(const std::vector<std::string>& list, size_t index) {
  if (index >= list.size()) throw new std::out_of_range("coupling settings list has no entry " + std::to_string(index));
  return list[index];
}

// The option an instrument without it misses for the run's bands, or null when all are there.
const char* missingBandOption(const MT640& m, const std::string& bands) {
  if (m.sv_option_cdma == 0) return "CDMA2000";
  if (holds(bands, "USPCS") && m.usPcsBand == 0) return "US_PCS";
  if (holds(bands, "KPCS") && m.koreanPcsBand == 0) return "KOR_PCS";
  if (holds(bands, "NMT450")) return "NMT_450_BAND";
  if (holds(bands, "AWS")) return "AWS_BAND";
  return nullptr;
}

// The option the carrier's primary band misses: its own band's, or the hand-off between band
// families when the run's bands include another family's band.
const char* missingCarrierOption(const MT640& m, const std::string& carrierBand, const std::string& bands) {
  if (carrierBand == "NMT450") return "NMT_450_BAND";
  if (carrierBand == "AWS") return "AWS_BAND";
  if (carrierBand == "PCS" && m.usPcsBand == 0) return "US_PCS";
  if (carrierBand == "KOR" && m.koreanPcsBand == 0) return "KOR_PCS";
  if (m.optionWordFlags[9] == 0) {
    const bool otherFamily = (carrierBand == "PCS" && (holds(bands, "US800") || holds(bands, "KPCS"))) ||
                             (carrierBand == "CELL" && (holds(bands, "USPCS") || holds(bands, "KPCS"))) ||
                             (carrierBand == "KOR" && (holds(bands, "USPCS") || holds(bands, "CELL")));
    if (otherFamily) return "HYPER_BAND_HANDOFF";
  }
  return nullptr;
}

}  // namespace

// True unless the coupling failed or ended early.
bool T640Routine<T640Op::CPL_CDMA_evSetCRefCpl>::run(MT640& m, const char*, std::string band, unsigned char finder) {
  m.evSetCRefCpl(band, finder);
  return m.couplingAbortFlag != 1;
}

void MT640::evSetCRefCpl(std::string band, unsigned char finder) {
  // However the entry ends, the automatic coupling's progress ends with it: left on, later steps'
  // waits would keep reporting to a coupling run that is over.
  struct ProgressEnd {
    MT640& m;
    ~ProgressEnd() { m.autoCouplingActive = 0; }
  } progressEnd{*this};
  MT610_WRAP(WrapForm::CatchOnly, "evSetCRefCpl", [&] {
    // Every early end leaves nothing measured: the operation reports it as failed rather than
    // passing on the outcome of an earlier run.
    auto endEarly = [&] { couplingAbortFlag = 1; };
    const std::string& bands = couplingSetupText;
    if (const char* option = missingBandOption(*this, bands)) {
      getMissingOption(option);
      return endEarly();
    }
    coupling::autoCouplingStep(*this) = 10.0f;
    coupling::autoCouplingProgress(*this) = 0.0f;
    coupling::progressEvent(*this, 0, "");
    autoCouplingActive = 1;

    std::string calculationType, maxTxPowerText, sensitivityText;
    GETCDMAPARAMETEREVENT(&coupling::carrierList(*this), &calculationType, &maxTxPowerText, &sensitivityText,
                          &coupling::mobileSettingsName(*this));
    // A list box left without a choice must not leave an earlier run's carrier standing.
    coupling::chosenCarrier(*this).clear();
    if (coupling::chooseCarrier(*this) && coupling::chosenCarrier(*this).empty()) {
      coupling::noCarrierSelected(*this);
      stopFlag = true;
      return endEarly();
    }
    coupling::readCouplingSettings(*this);
    if (const char* option = missingCarrierOption(*this, cdmaBand, bands)) {
      getMissingOption(option);
      return endEarly();
    }
    std::vector<std::string> maxTxPowers, sensitivities;
    tokenize(maxTxPowerText, ",", maxTxPowers);
    tokenize(sensitivityText, ",", sensitivities);

    const t640cpl::CouplingBand* plan = t640cpl::couplingBandOfText(band);
    if (plan == nullptr) {
      CONTINUEEVENT(band == "450 MHz" ? "450 MHz band not supported" : "Wrong band");
      return endEarly();
    }
    coupling::crefBand(*this) = plan->band;
    double* channels = coupling::crefChannels(*this);
    evCdmaGetLowChannel(0, plan->testSet, channels[0]);
    evCdmaGetMidChannel(0, plan->testSet, channels[1]);
    evCdmaGetHighChannel(0, plan->testSet, channels[2]);
    const double sensitivity = stringToDouble(entryOf(sensitivities, plan->index), 0);
    const double maxTxPower = stringToDouble(entryOf(maxTxPowers, plan->index), 0);
    for (int i = 0; i < 3; ++i) {
      coupling::crefSensitivity(*this)[i] = sensitivity;
      coupling::crefMaxTxPower(*this)[i] = maxTxPower;
    }
    const int couplerOnly = calculationType == "Coupler only" ? 1 : 0;
    if (finder != 0)
      evCdmaAutoPos();
    else
      evMeasRefCpl("ALL", couplerOnly);
  });
}

void MT640::crefPage(int& paged) {
  MT610_WRAP(WrapForm::CatchOnly, "crefPage", [&] {
    paged = 1;
    vs results;
    evCdmaCallByBS("1", "", "120", results);
    auto fail = [&](const std::string& text) {
      coupling::crefCallProcFail(*this, text);
      paged = 0;
    };
    if (!coupling::resumeAfterStep(*this)) {
      paged = 0;
      return;
    }
    if (sendSCPIAsk("CALL:TYPE?") != "CDMA") return fail("Mobile failed to Page");
    // Every band of the run that the phone lacks is reported, each after releasing the call.
    for (const char* bandName : {"US800", "USPCS", "KPCS"})
      if (holds(couplingSetupText, bandName) && !holds(cdmaPhoneBands, bandName) && !runhooks::stopRequested()) {
        evCdmaRelByBS(results);
        fail(std::string("Mobile is not ") + bandName + " capable");
      }
  });
}
