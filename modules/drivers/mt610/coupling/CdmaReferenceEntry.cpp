// The start every CDMA and EV-DO coupling operation shares (technology, the operator's coupling
// settings, the carrier and the reference-coupling working set) and the reference-coupling entry,
// which runs the CDMA or EV-DO reference coupling or the CDMA auto position for one band class.
#include "CdmaCouplingTables.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"

namespace coupling {

void prepareCouplingRun(MT610& m, CouplingSettings& settings) {
  m.autoCouplingStep() = 10.0f;
  m.autoCouplingProgress() = 0.0f;
  const std::string& setup = m.couplingSetupText;
  cdmaSelected(m) = setup.find("CDMA") != std::string::npos ? 1 : 0;
  evdoSelected(m) = setup.find("EV-DO") != std::string::npos ? 1 : 0;
  if (cdmaSelected(m) == 0 && evdoSelected(m) == 0) cdmaSelected(m) = 1;
  progressEvent(m, 0, "");
  m.autoCouplingActive = 1;

  std::string maxTxPowers, sensitivities;
  m.GETCDMAPARAMETEREVENT(&carrierList(m), &settings.calculationType, &maxTxPowers, &sensitivities,
                          &m.mobileSettingsName());
  chooseCarrier(m);
  readCouplingSettings(m);
  tokenize(maxTxPowers, ",", settings.maxTxPowers);
  tokenize(sensitivities, ",", settings.sensitivities);
}

void fillWorkingSet(MT610& m, const BandChoice& choice, const CouplingSettings& settings) {
  crefBand(m) = choice.band;
  const size_t k = static_cast<size_t>(choice.index);
  // A list shorter than the band's index is an error of the operator's settings (out of range).
  const double sensitivity = stringToDouble(settings.sensitivities.at(k), 0);
  const double maxTxPower = stringToDouble(settings.maxTxPowers.at(k), 0);
  auto fill = [&](double* channels, double* sens, double* maxTx, bool evdo) {
    bandChannels(m, choice.band, evdo, channels);
    for (int i = 0; i < 3; ++i) {
      sens[i] = sensitivity;
      maxTx[i] = maxTxPower;
    }
  };
  if (cdmaSelected(m) == 1) {
    fill(crefChannels(m), crefSensitivity(m), crefMaxTxPower(m), false);
    if (evdoSelected(m) == 1) fill(crefEvdoChannels(m), crefEvdoSensitivity(m), crefEvdoMaxTxPower(m), true);
  } else if (evdoSelected(m) == 1) {
    fill(crefChannels(m), crefSensitivity(m), crefMaxTxPower(m), true);
  }
}

void evSetCRefCpl(MT610& m, const std::string& bandText, unsigned char autoPosition) {
  // Where the model asks for it, the automatic-coupling progress ends with the entry, however it
  // ends: left on, it would keep later steps' waits reporting to the coupling run.
  struct ProgressEnd {
    MT610& m;
    ~ProgressEnd() {
      if (m.rows().crefEntryEndsProgress) m.autoCouplingActive = 0;
    }
  } progressEnd{m};
  m.wrapped(WrapForm::CatchOnly, "evSetCRefCpl", __FILE__, __LINE__, [&] {
    CouplingSettings settings;
    prepareCouplingRun(m, settings);
    std::optional<BandChoice> choice = bandOfText(bandText);
    if (choice && !m.knowsCdmaBand(choice->band)) choice.reset();
    if (!choice) {
      m.CONTINUEEVENT("Wrong band");
      // Nothing was measured: the caller must not take an earlier run's losses as this band's.
      m.couplingAbortFlag = 1;
      return;
    }
    fillWorkingSet(m, *choice, settings);
    const int couplerOnly = settings.calculationType == "Coupler only" ? 1 : 0;
    if (autoPosition != 0)
      evCdmaAutoPos(m);
    else if (cdmaSelected(m) == 1)
      evMeasRefCpl(m, "ALL", couplerOnly);
    else if (evdoSelected(m) == 1)
      evMeasEVDORefCpl(m, "ALL", couplerOnly);
  });
}

}  // namespace coupling
