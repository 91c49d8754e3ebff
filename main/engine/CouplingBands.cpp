// The band sequence of the automatic coupling-factor measurement: the WCDMA, TD-SCDMA and LTE bands
// one by one in selection order, then GSM, TETRA, the A-GPS cable loss and CDMA from the whole
// selection.
#include <algorithm>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "CouplingTables.h"
#include "CouplingWizardHost.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "TechnologyInterfaces.h"
#include "filehelpers.h"

namespace cplbands {

bool holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

enum class Kind { None, Wcdma, Tdscdma, Lte };

struct BandToken {
  Kind kind = Kind::None;
  int band = 0;
};

// The band a first-half token names (compared whole).
BandToken classify(const std::string& token) {
  for (int band = 1; band <= 10; ++band)
    if (token == std::string("WCDMABAND") + couplingtables::kWcdmaRoman[band - 1]) return {Kind::Wcdma, band};
  for (int band = 33; band <= 40; ++band)
    if (token == "TDSCDMABAND" + std::to_string(band)) return {Kind::Tdscdma, band};
  for (int band : couplingtables::kLteBands)
    if (token == "LTEBAND" + std::to_string(band)) return {Kind::Lte, band};
  return {};
}

// The repetition question of a technology, as SpecialUserEntries.ini may replace it.
std::string repeatQuestion(Kind kind) {
  switch (kind) {
    case Kind::Wcdma:
      return GetSpecialUserEntry("DecisionBoxes", "WCDMA AVG Repeat",
                                 "A problem has occurred.\n Would you like to repeat the measurements on\n WCDMA?\n");
    case Kind::Lte:
      return GetSpecialUserEntry("DecisionBoxes", "LTE AVG Repeat",
                                 "A problem has occurred.\n Would you like to repeat the measurements on\n LTE?\n");
    default:
      return GetSpecialUserEntry("DecisionBoxes", "TD-SCDMA AVG Repeat",
                                 "A problem has occurred.\n Would you like to repeat the measurements on\n TD-SCDMA?\n");
  }
}

constexpr const char* kTabletText =
    "GSM CPL calculation for tablets with no GSM voice capability can only be done in conjunction with WCDMA CPL "
    "calculation.\nSo please select at least one WCDMA band.\n\nMeasurement aborted!";

}  // namespace cplbands

void CouplingMeasurement::rememberGoodBand(const std::string& identity, bool withCarried) {
  CommonTechnology& c = common();
  if (withCarried) former.carried = rundatanames::cplCarriedValue(c);
  former.imei = identity;
  former.results = rundatanames::couplingResults(c);
}

void CouplingMeasurement::runBandSequence(const std::vector<std::string>& tokens, int stepCount, std::string& identity,
                                          bool fromSecondHalf) {
  if (!fromSecondHalf) {
    const int count = std::min(stepCount, static_cast<int>(tokens.size()));
    for (int i = 0; i < count;) {
      const std::string& token = tokens[static_cast<size_t>(i)];
      if (token == "CDMA" || token == "EV-DO") break;
      bool repeat = false;
      bool leaveLoop = false;
      if (!measureFirstHalfBand(tokens, i, count, identity, repeat, leaveLoop)) return;
      if (leaveLoop) break;
      if (run_.state.scriptRunning == 0) return;
      if (!repeat) ++i;
    }
  }
  runSecondHalf(rundatanames::couplingSelection(common()), identity);
}

bool CouplingMeasurement::measureFirstHalfBand(const std::vector<std::string>& tokens, int index, int stepCount,
                                               std::string& identity, bool& repeat, bool& leaveLoop) {
  using cplbands::Kind;
  CommonTechnology& c = common();
  RunState& state = run_.state;
  const cplbands::BandToken band = cplbands::classify(tokens[static_cast<size_t>(index)]);
  if (band.kind == Kind::None) return true;
  const bool hasNext = index + 1 < stepCount;
  const std::string next = hasNext ? tokens[static_cast<size_t>(index) + 1] : std::string();
  leaveLoop = false;

  if (band.kind == Kind::Wcdma) {
    rundatanames::wcdmaCplBand(c) = band.band;
    rundatanames::moreWcdmaBands(c) = hasNext && cplbands::holds(next, "WCDMA") ? 1 : 0;
    if (wcdma_ != nullptr) wcdma_->CPL_WCDMA_measWcdma(identity);
  } else if (band.kind == Kind::Tdscdma) {
    rundatanames::tdscdmaCplBand(c) = band.band;
    rundatanames::moreTdscdmaBands(c) = hasNext && cplbands::holds(next, "TDSCDMA") ? 1 : 0;
    if (tdscdma_ != nullptr) tdscdma_->CPL_TDSCDMA_measTdscdma(identity);
  } else {
    const bool tdd = band.band == 38 || band.band == 40 || band.band == 41;
    if (tdd && moreLteBands == 1 && state.lteTddMode == 0) {
      if (t790.detachAndDeleteCell) t790.detachAndDeleteCell();
      lteUeKept = 0;
    }
    lteCplBand = band.band;
    moreLteBands = hasNext && cplbands::holds(next, "LTE") ? 1 : 0;
    if (!state.t790Initialised) {
      if (band.band != 40 && band.band != 41)
        run_.op.messageBox("Please Define Connection for T790 first!\nMeasurement aborted!", RunOperator::Icon::Warning);
      state.scriptRunning = 0;
      return false;
    }
    if (t790.registerLteUe)
      t790.registerLteUe(identity);
    else
      identity.clear();
  }

  if (identity.empty()) {
    if (run_.AskDecision(cplbands::repeatQuestion(band.kind), 2) == 1) {
      repeat = true;
      return true;
    }
    refused_ = true;
    return false;
  }
  // A T630 cannot measure TD-SCDMA coupling: it answers with this marker.
  if (band.kind == Kind::Tdscdma && identity == "xT630") {
    refused_ = true;
    return false;
  }
  rememberGoodBand(identity, true);
  return true;
}

void CouplingMeasurement::runSecondHalf(const std::string& selection, std::string& identity) {
  using cplbands::holds;
  CommonTechnology& c = common();
  RunState& state = run_.state;
  auto failed = [&] { return state.scriptRunning == 0 || rundatanames::stopFlag(c); };

  if (holds(selection, "GSM")) {
    if (rundatanames::gsmVoiceCapable(c) == 1) {
      c.CONTINUEEVENT(GetSpecialUserEntryList(
          "InformationBoxes", "GSM CPL CALL",
          "Starting CPL for GSM.\n This requires User to pick-up Call manually.\n Click OK when ready\n"));
    } else if (!holds(selection, "WCDMA")) {
      // A tablet's GSM bands are measured only through a WCDMA call: nothing is measured, and the
      // measurement ends as refused, keeping what a later one may continue.
      run_.op.messageBox(cplbands::kTabletText, RunOperator::Icon::Warning);
      refused_ = true;
      return;
    } else {
      c.PRINTINFOEVENT(GetSpecialUserEntryList("InformationBoxes", "GSM CPL",
                                               "Starting CPL for GSM. \nPlease switch the phone ON!"));
    }
  }

  // The GSM band pairs: both bands of a pair in one measurement, or the one selected.
  struct GsmPair {
    const char* first;
    const char* second;
    void (GSMTechnology::*both)(std::string&);
    void (GSMTechnology::*firstOnly)(std::string&);
    void (GSMTechnology::*secondOnly)(std::string&);
  };
  const GsmPair pairs[] = {{"GSM900", "GSM1800", &GSMTechnology::CPL_GSM_meas9001800, &GSMTechnology::CPL_GSM_meas900,
                           &GSMTechnology::CPL_GSM_meas1800},
                          {"GSM850", "GSM1900", &GSMTechnology::CPL_GSM_meas8501900, &GSMTechnology::CPL_GSM_meas850,
                           &GSMTechnology::CPL_GSM_meas1900}};
  for (const GsmPair& pair : pairs) {
    if (gsm_ == nullptr) break;
    const bool first = holds(selection, pair.first);
    const bool second = holds(selection, pair.second);
    if (!first && !second) continue;
    (gsm_->*(first && second ? pair.both : first ? pair.firstOnly : pair.secondOnly))(identity);
    rememberGoodBand(identity, false);
    if (failed()) return;
  }

  if (tetra_ != nullptr) {
    for (const char* band : couplingtables::kTetraBands)
      if (holds(selection, (std::string("TETRA") + band).c_str())) {
        state.scriptRunning = tetra_->CPL_Tetra_meas(band, 0) ? 1 : 0;
        break;
      }
  }

  if (holds(selection, "AGPS")) {
    const int runs = wizardOpen() ? run_.couplingWizard->averagingRunCount() : 0;
    if (cdma_ != nullptr && !rundatanames::stopFlag(c) && runs < 2) calibrateAgps();
    if (failed()) return;
  }

  if ((holds(selection, "CDMA") || holds(selection, "EV-DO")) && cdma_ != nullptr) {
    for (const couplingtables::CdmaBandClass& band : couplingtables::kCdmaBandClasses) {
      if (!holds(selection, band.token)) continue;
      state.scriptRunning = cdma_->CPL_CDMA_evSetCRefCpl(band.word, 0) ? 1 : 0;
      // A failed band class ends the CDMA bands: the measurement has failed.
      if (state.scriptRunning == 0) break;
    }
  }
}
