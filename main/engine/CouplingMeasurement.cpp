// The frame of the automatic coupling-factor measurement: its start, the connection checks, the
// continuation of a former measurement, the position finding, the end steps and the handling of
// the module's exceptions.
#include "CouplingMeasurement.h"

#include <log4cxx/logger.h>

#include <filesystem>
#include <fstream>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "CouplingTables.h"
#include "CouplingWizardHost.h"
#include "MenueLogger.h"
#include "ProductModule.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "TechnologyInterfaces.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "phonedbheads.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"
#include "stringhelpers.h"

namespace cplframe {

constexpr const char* kNoConnectionText =
    "No active connection has been defined. Please go to Connection --> Define Interface and establish a "
    "connection to your instrument.";
constexpr const char* kErrorText = "An error has occured!\nMeasurement aborted!";
constexpr const char* kContinueQuestion =
    "There are attenuation values from\nformer measurements available.\nWould you like to add the new\nvalues to "
    "the existing ones from\nthe phone with the following IMEI?\n\n";

// A plain substring search, not a token comparison: "CDMA" is also found in "WCDMABANDI" and
// "TDSCDMA". Callers that tell technologies apart must therefore test the longer names first.
bool holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Creates a user database file with its head lines when the folder has none of that name; an
// existing file is never touched and one that cannot be written is skipped.
void writeIfMissing(const std::string& folder, const std::string& name, const std::vector<std::string>& lines) {
  if (FileExistsInFolder(folder, name)) return;
  // Folder and name are joined without a separator, so the folder must bring its own. Binary mode
  // keeps the line ends as the single "\n" written below.
  platform::FileWriteStream out(platform::resolvePath(folder + name), std::ios::binary);
  if (!out) return;
  for (const std::string& line : lines) out << line << "\n";
}

}  // namespace cplframe

// "WCDMABANDI,GSM900,AGPS" has three tokens and gives 2, because the A-GPS token does not count as
// a step.
int CouplingStepCount(const std::string& selection) {
  std::vector<std::string> tokens;
  Tokenize(selection, ",", tokens);
  int count = static_cast<int>(tokens.size());
  if (cplframe::holds(selection, "AGPS")) --count;
  return count;
}

// Works on the text itself, so the order of the remaining bands is kept. With "DLWCDMA=" and
// "RX900=" in the results, "WCDMABANDI,GSM900,LTEBAND3" becomes "LTEBAND3". An empty selection
// comes back empty.
std::string PruneMeasuredBands(std::string bands, const std::string& results) {
  // The last token has no comma of its own: it gets one for the pruning, so a measured band at the
  // end is not measured twice.
  const bool closed = !bands.empty() && bands.back() == ',';
  if (!closed) bands += ',';
  auto removeToken = [&bands](const std::string& token) {
    // A hit counts only at the start of a token, and the comma at its end keeps "LTEBAND1," from
    // matching "LTEBAND17,". After an erase the position stays, because the next token has moved
    // there; this also catches a duplicate that follows directly.
    for (size_t at = 0; (at = bands.find(token, at)) != std::string::npos;) {
      if (at == 0 || bands[at - 1] == ',')
        bands.erase(at, token.size());
      else
        ++at;
    }
  };
  for (int band = 1; band <= 10; ++band) {
    // Band 1's key carries no number. The "=" closes each key, so band 1 is not taken as measured
    // because "DLWCDMA2=" is present.
    const std::string key = band == 1 ? "DLWCDMA=" : "DLWCDMA" + std::to_string(band) + "=";
    if (results.find(key) != std::string::npos)
      removeToken(std::string("WCDMABAND") + couplingtables::kWcdmaRoman[band - 1] + ",");
  }
  for (int band : couplingtables::kLteBands)
    if (results.find("DLLTE" + std::to_string(band) + "=") != std::string::npos)
      removeToken("LTEBAND" + std::to_string(band) + ",");
  // GSM bands: each RX key removes its band (a pair removes both).
  const std::pair<const char*, const char*> kGsmBands[] = {
      {"RX900=", "GSM900,"}, {"RX1800=", "GSM1800,"}, {"RX850=", "GSM850,"}, {"RX1900=", "GSM1900,"}};
  for (const auto& [key, token] : kGsmBands)
    if (results.find(key) != std::string::npos) removeToken(token);
  // Takes back the comma added above, so the text ends as it came in. When every band was pruned
  // there is nothing left to take.
  if (!closed && !bands.empty()) bands.pop_back();
  return bands;
}

CouplingMeasurement::CouplingMeasurement(RunController& run) : run_(run) {}

// Dereferences without a test: usable once measure() has set the common interface and until
// finishCancel() forgets it.
CommonTechnology& CouplingMeasurement::common() const { return *run_.currentCommon; }

// Compares with the mode noted at the start of the measurement, so a wizard that has closed since
// (mode 0) or one of another kind does not count as open. Ask again before each use of the wizard,
// as it can close while the module waits.
bool CouplingMeasurement::wizardOpen() const {
  return run_.couplingWizard != nullptr && run_.couplingWizard->CouplingWizardMode() == mode_ && mode_ != 0;
}

void CouplingMeasurement::CalculateCouplingLoss() {
  // The module's waits pump the window, so a second start can arrive while a run is under way; it
  // is dropped without a message.
  if (run_.state.runInProgress) return;
  run_.state.runInProgress = true;
  cancelPending_ = false;
  run_.display.setCompleteProgressText("Calculate CPL");
  try {
    MeasureCouplingFactors();
  } catch (ProductModuleException*) {
    // The Cancel work comes first because it still needs the module's common interface. The bare
    // throw then passes on the same pointer, so the exception object must not be deleted here.
    finishCancel();
    run_.forgetEndedReset();
    run_.state.scriptRunning = 0;
    run_.state.runInProgress = false;
    throw;
  }
  finishCancel();
  run_.forgetEndedReset();
  // A measurement broken off without an exception returns with this flag still at 1; it must not
  // outlast the measurement.
  run_.state.userBreakRequested = 0;
  run_.state.scriptRunState = 3;
  // The measurement is over: prompts and displays no longer act for it.
  run_.state.scriptRunning = 0;
  run_.state.runInProgress = false;
}

bool CouplingMeasurement::CancelCouplingMeasurement() {
  // A second Cancel, once the first is taken and its reset (the test set's, the T790's) is still to
  // come or under way, ends that reset as a second Stop does; it asks nothing more.
  if (cancelPending_) {
    run_.endStopReset();
    return false;
  }
  // True goes back for the one Cancel that is accepted. From here just flags are set, since the
  // measurement is still on the call stack below and its interfaces are in use.
  if (!run_.state.couplingMeasurementActive) return false;
  cancelPending_ = true;
  run_.state.userBreakRequested = 1;
  run_.state.scriptRunning = 0;
  return true;
}

// What the wizard's Cancel leaves to the end of the measurement: the events unhooked, the transport
// disconnected and the instrument reset, the module's common interface forgotten.
void CouplingMeasurement::finishCancel() {
  if (!cancelPending_) return;
  // The Cancel stays taken until its reset is over: a second one ends that reset.
  struct Taken {
    bool& pending;
    // The destructor clears the flag on every way out of the function, also when one of the calls
    // below throws.
    ~Taken() { pending = false; }
  } taken{cancelPending_};
  // The T790's detach and cell delete and the shield box's release that the Cancel asked for.
  run_.sendHeldBreakWork();
  run_.unhookCouplingEvents();
  if (run_.currentCommon != nullptr && run_.state.defaultTransportSet) {
    try {
      // Lives exactly as long as the reset: it is destroyed at the end of the try block, also when
      // svReset throws.
      const RunController::ResetUnderWay resetting(run_);
      run_.currentCommon->svReset();
    } catch (BasicException* e) {
      // The module throws its exceptions by pointer, so the handler that keeps one must delete it
      // after its last use.
      LOG4CXX_INFO(menueLogger(), e->text);
      delete e;
    } catch (...) {
      LOG4CXX_INFO(menueLogger(), "Unknown exception.");
    }
    // Also a link whose reset failed or was ended by a second Cancel: the next run connects afresh.
    disconnectQuietly();
  }
  // Comes last, because the reset and the disconnect above work through this pointer.
  run_.currentCommon = nullptr;
}

// The handlers' disconnect: whatever it throws stays here.
void CouplingMeasurement::disconnectQuietly() {
  if (run_.currentCommon == nullptr) return;
  try {
    run_.currentCommon->disconnectTransport();
  } catch (BasicException* e) {
    delete e;
  } catch (...) {
  }
}

// Runs measure() and sorts what it throws by pointer type. With a user break pending the exception
// is dropped without a box; otherwise the link is closed, the error logged and the events
// unhooked. Of the handlers, the one for product module exceptions is the only one that throws on,
// and it does so only without a user break.
void CouplingMeasurement::MeasureCouplingFactors() {
  RunState& state = run_.state;
  try {
    measure();
  } catch (TransportException* e) {
    // Read before the flag is cleared below. After a Cancel no disconnect or unhooking is needed
    // here, as finishCancel() does both once the measurement has returned.
    const bool quiet = state.userBreakRequested == 1;
    if (quiet) {
      state.userBreakRequested = 0;
    } else {
      disconnectQuietly();
      run_.clinInfo();
      run_.op.messageBox(GetEngineErrorText(e->code), RunOperator::Icon::Error);
      LOG4CXX_INFO(menueLogger(), e->text);
      state.scriptRunning = 0;
      run_.unhookCouplingEvents();
    }
    state.couplingMeasurementActive = false;
    delete e;
  } catch (ProductModuleException* e) {
    // After a user break the exception ends here: it is deleted and the wizard does not get to see
    // it.
    if (state.userBreakRequested == 1) {
      state.userBreakRequested = 0;
      delete e;
      return;
    }
    disconnectQuietly();
    run_.clinInfo();
    run_.op.messageBox(GetEngineErrorText(e->code), RunOperator::Icon::Error);
    LOG4CXX_ERROR(menueLogger(), e->text);
    run_.unhookCouplingEvents();
    throw;
  } catch (std::exception* e) {
    // Also takes the runtime_error objects that measure() throws with new: a thrown pointer to a
    // derived class matches a handler for the base pointer.
    if (state.userBreakRequested != 1) {
      disconnectQuietly();
      run_.clinInfo();
      run_.op.messageBox(e->what(), RunOperator::Icon::Error);
      LOG4CXX_INFO(menueLogger(), e->what());
      state.scriptRunning = 0;
      run_.unhookCouplingEvents();
    }
    state.userBreakRequested = 0;
    delete e;
  } catch (...) {
    if (state.userBreakRequested != 1) {
      disconnectQuietly();
      run_.clinInfo();
      LOG4CXX_INFO(menueLogger(), "Unknown exception.");
      state.scriptRunning = 0;
      run_.unhookCouplingEvents();
    }
    state.userBreakRequested = 0;
  }
}

// Prepares the module and the run state, builds the selection, checks the connection, then either
// offers a continuation or finds the position, and last runs the bands and the end steps. Errors
// leave it as pointers for MeasureCouplingFactors() to handle.
void CouplingMeasurement::measure() {
  RunState& state = run_.state;
  CouplingWizardHost* wizard = run_.couplingWizard;
  // Read once and kept: wizardOpen() compares the wizard's later mode with this value.
  mode_ = wizard != nullptr ? wizard->CouplingWizardMode() : 0;
  refused_ = false;

  // Start.
  state.couplingMeasurementActive = true;
  LogRunHeader();
  // Cleared before the first step that can fail, because the handlers take a 1 here as a user
  // break and suppress their error box.
  state.userBreakRequested = 0;
  state.scriptRunState = 1;
  state.scriptRunning = 1;
  ResetRunDisplay();
  // Must come before the product and its interfaces are read below; all interface pointers are
  // fetched anew for each measurement.
  run_.RecreateEngine();
  if (run_.currentProduct == nullptr || !run_.currentProduct->supportsTechnology("COMMON"))
    throw new std::runtime_error("The product module has no common interface.");
  // The technology is selected first, since getModuleReference() takes no argument and returns an
  // untyped pointer that the cast must match.
  run_.currentProduct->selectTechnology("COMMON");
  run_.currentCommon = static_cast<CommonTechnology*>(run_.currentProduct->getModuleReference());
  if (run_.currentCommon == nullptr) throw new std::runtime_error("The product module has no common interface.");
  CommonTechnology& c = common();
  rundatanames::runStartClock(c) = runhooks::msSinceStart();
  // Lasts for this measurement; endSteps() sets the value back to 1.
  if (wizardOpen() && !wizard->gsmVoiceCapable()) rundatanames::gsmVoiceCapable(c) = 0;
  run_.hookCouplingEvents();

  // Gives null for a technology the module does not support, so the members filled below must be
  // tested before use. The name passed and the type cast to must belong together, because the void
  // pointer hides a mismatch.
  auto take = [this](const char* technology) -> void* {
    ProductModule& product = *run_.currentProduct;
    if (!product.supportsTechnology(technology)) return nullptr;
    product.selectTechnology(technology);
    return product.getModuleReference();
  };
  gsm_ = static_cast<GSMTechnology*>(take("GSM"));
  wcdma_ = static_cast<WCDMATechnology*>(take("WCDMA"));
  tdscdma_ = static_cast<TDSCDMATechnology*>(take("TDSCDMA"));
  cdma_ = static_cast<CDMATechnology*>(take("CDMA"));
  tetra_ = static_cast<TETRATechnology*>(take("TETRA"));

  run_.ReadConnectionFlags();
  run_.LoadConfigIni();
  run_.ApplyGeneralConfiguration();
  ApplyLteChannelConfiguration(run_);
  ReadSplitterLossValues(run_, state.splitterType);
  writeUserFilesIfMissing();

  // Emptied before the continuation step, which may put a former measurement's results back.
  rundatanames::couplingResults(c).clear();
  if (state.defaultTransportSet) {
    std::vector<std::string> none;
    run_.dispatchScriptCommand("CHECKOPTION", &none);
  }
  const std::optional<std::string> built = BuildCouplingSelection();
  // A reference into the module's run data: when continueFormerMeasurement() prunes the selection,
  // this name shows the shortened text too.
  std::string& selection = rundatanames::couplingSelection(c);
  selection = built.value_or(std::string());
  positionFindingRequested = cplframe::holds(selection, "AUTO");
  if (mode_ == 1 && wizardOpen()) {
    const std::string dataModes = wizard->GetSelectedDataModes();
    const bool speech = cplframe::holds(dataModes, "WCDMASPEECHCALL");
    // The speech call wins: with both "WCDMASPEECHCALL" and "LOOPBACKMODE1" ticked the flags
    // become 1 and 0.
    rundatanames::wcdmaSpeechCall(c) = speech ? 1 : 0;
    rundatanames::wcdmaLoopbackMode1(c) = !speech && cplframe::holds(dataModes, "LOOPBACKMODE1") ? 1 : 0;
  }
  int stepCount = CouplingStepCount(selection);
  rundatanames::autoCouplingRunning(c) = 1;
  rundatanames::cplRenewNetwork(c) = 0;

  // Without a selection (the hand-entry modes, or no wizard) there is nothing to measure.
  std::string identity;
  if (!built) {
    state.scriptRunning = 0;
    endSteps(identity);
    return;
  }

  if (!connectionChecked(selection)) return;

  std::vector<std::string> tokens;
  Tokenize(selection, ",", tokens);
  bool secondHalfOnly = false;
  bool ok = true;
  // Either a continuation or position finding: a selection with "AUTO" is not offered the former
  // values.
  if (!positionFindingRequested) {
    continueFormerMeasurement(tokens, stepCount, identity);
  } else {
    ok = findPosition(selection, stepCount, secondHalfOnly);
  }

  // Tests the run flag as well, since a Stop or Cancel may have cleared it during the question or
  // the position finding.
  if (ok && state.scriptRunning != 0) {
    // Progress is counted in percent with six steps for each counted band. The division is done in
    // integers: 4 bands give 100 / 24, cut to 4.
    rundatanames::autoCouplingProgress(c) = 0.0f;
    // A step count of 0 leaves no progress steps.
    rundatanames::autoCouplingStep(c) = stepCount > 0 ? static_cast<float>(100 / (6 * stepCount)) : 0.0f;
    rundatanames::cplRenewNetwork(c) = 1;
    runBandSequence(tokens, stepCount, identity, secondHalfOnly);
  }
  endSteps(identity);
}

void CouplingMeasurement::writeUserFilesIfMissing() {
  const std::string folder = rundatanames::cplDbPath(common());
  cplframe::writeIfMissing(folder, "TAC6USER.DAT", Tac6UserHead());
  cplframe::writeIfMissing(folder, "MPUSER.DAT", UserDatabaseHead("MPUSER.DAT"));
}

void CouplingMeasurement::closeWizardOnFailedConnection() {
  // Cancel() just closes the wizard, unlike OnBnClickedCancel(), which at step 7 would break off
  // the running measurement.
  if (wizardOpen()) run_.couplingWizard->Cancel();
  run_.op.messageBox(cplframe::kNoConnectionText, RunOperator::Icon::Error);
  run_.unhookCouplingEvents();
}

void CouplingMeasurement::setLteOutputMode() {
  // Mode 4 is for the dual-card T790, mode 3 for the other. Without an installed routine nothing
  // happens.
  if (run_.t790OutputModeSet) run_.t790OutputModeSet(run_.state.t790DualCard ? 4 : 3);
}

// An LTE selection needs an initialised T790, which is set up here if necessary; other selections
// need the current transport. On failure the wizard is closed and the technician told before false
// is returned.
bool CouplingMeasurement::connectionChecked(const std::string& selection) {
  RunState& state = run_.state;
  bool transportChecked = true;
  if (cplframe::holds(selection, "LTE") && !state.t790Initialised) {
    // The routine returns nothing; its success shows in t790Initialised, which is why that flag is
    // read again on the next line.
    if (state.t790InUse && t790.readSettingsAndInitialize) t790.readSettingsAndInitialize();
    if (!state.t790InUse || !state.t790Initialised) {
      closeWizardOnFailedConnection();
      return false;
    }
    // A T790 initialised just now is enough of a connection, so the transport test below is left
    // out.
    transportChecked = false;
  }
  if (transportChecked && run_.currentTransport == nullptr) {
    closeWizardOnFailedConnection();
    return false;
  }
  if (cplframe::holds(selection, "WCDMA") && state.t790Initialised) setLteOutputMode();
  return true;
}

// A continuation needs exactly the same selection text and a known phone. If accepted, the
// measured bands are cut from the selection and the old results and identity put back, so the new
// values join them.
void CouplingMeasurement::continueFormerMeasurement(std::vector<std::string>& tokens, int& stepCount,
                                                    std::string& identity) {
  CommonTechnology& c = common();
  std::string& selection = rundatanames::couplingSelection(c);
  if (former.bands != selection || former.imei.empty()) {
    // Notes the selection so that a later run can recognise it, and leaves this run's tokens and
    // step count as they are.
    former.bands = selection;
    return;
  }
  // Only the answer 1 continues. With any other the former results, bands and IMEI are forgotten
  // and just the carried value is kept.
  if (run_.AskDecision(cplframe::kContinueQuestion + former.imei, 2) != 1) {
    former = FormerCouplingMeasurement{{}, {}, {}, former.carried};
    return;
  }
  // The remembered selection stays whole, so a continuation that fails again is offered again.
  selection = PruneMeasuredBands(former.bands, former.results);
  Tokenize(selection, ",", tokens);
  stepCount = static_cast<int>(tokens.size());
  rundatanames::cplContinued(c) = 1;
  // measure() has emptied the results before this point, so the old lines stand in front of
  // whatever this run adds.
  rundatanames::couplingResults(c) = former.results;
  rundatanames::cplCarriedValue(c) = former.carried;
  identity = former.imei;
}

// Chooses one finder by the technologies in the selection. The order of the tests matters: WCDMA
// and TDSCDMA come before CDMA, whose name is part of theirs, and the pairs with LTE come before
// LTE alone. In most branches a missing interface leaves the run flag as it was.
bool CouplingMeasurement::findPosition(const std::string& selection, int& stepCount, bool& secondHalfOnly) {
  RunState& state = run_.state;
  using cplframe::holds;
  // An alias of the run flag, not a copy: a finder that fails stops the run, and endSteps() then
  // sees the failure.
  int& ok = state.scriptRunning;
  const bool xy = holds(selection, "CouplerXY");
  auto ltePosition = [&] {
    // Skipped once an earlier finder has failed. A T790 finder that is not installed counts as a
    // failure, and the output mode is set again whatever the result.
    if (state.t790Ready && ok) {
      ok = t790.ltePositionFinder && t790.ltePositionFinder(selection) ? 1 : 0;
      setLteOutputMode();
    }
  };
  if (holds(selection, "WCDMA") && holds(selection, "LTE")) {
    if (wcdma_ != nullptr && xy) {
      // With two technologies the search has three parts: Y by WCDMA, the LTE search, then the
      // best XY by WCDMA. Each part runs only if the one before succeeded.
      ok = wcdma_->CPL_WCDMA_positionFinderYOnly(selection) ? 1 : 0;
      ltePosition();
      if (ok) ok = wcdma_->CPL_WCDMA_positionFinderBestXY(selection) ? 1 : 0;
      --stepCount;
    }
  } else if (holds(selection, "WCDMA")) {
    if (wcdma_ != nullptr && xy) {
      ok = wcdma_->CPL_WCDMA_positionFinder(selection) ? 1 : 0;
      --stepCount;
    } else if (gsm_ != nullptr) {
      // Without the XY coupler or a WCDMA interface the GSM finder does the search; if that is
      // missing too, the run ends.
      ok = gsm_->CPL_GSM_positionFinder(selection) ? 1 : 0;
      --stepCount;
    } else {
      ok = 0;
    }
  } else if (holds(selection, "TDSCDMA")) {
    if (tdscdma_ != nullptr) {
      ok = tdscdma_->CPL_TDSCDMA_positionFinder(selection) ? 1 : 0;
      --stepCount;
    }
  } else if (holds(selection, "LTE") && (holds(selection, "CDMA") || holds(selection, "EV-DO"))) {
    if (cdma_ != nullptr) {
      ok = cdma_->CPL_CDMA_positionFinderYOnly(selection) ? 1 : 0;
      ltePosition();
      if (ok) ok = cdma_->CPL_CDMA_positionFinderBestXY(selection) ? 1 : 0;
      --stepCount;
    }
  } else if (holds(selection, "CDMA") || holds(selection, "EV-DO")) {
    if (cdma_ != nullptr) {
      // The table's order decides, not the selection's: with "AWS,US800" the US800 entry is found
      // first, and the loop stops after this one reference measurement.
      for (const couplingtables::CdmaBandClass& band : couplingtables::kCdmaBandClasses)
        if (holds(selection, band.token)) {
          ok = cdma_->CPL_CDMA_evSetCRefCpl(band.word, 1) ? 1 : 0;
          break;
        }
      --stepCount;
      // The first half of the band sequence is left out for these technologies.
      secondHalfOnly = true;
    }
  } else if (holds(selection, "TETRA")) {
    if (tetra_ != nullptr) {
      // The table holds the bare band word; "TETRA" is put in front for the search, so "300" looks
      // for "TETRA300", while the measurement gets "300".
      for (const char* band : couplingtables::kTetraBands)
        if (holds(selection, (std::string("TETRA") + band).c_str())) {
          ok = tetra_->CPL_Tetra_meas(band, 1) ? 1 : 0;
          break;
        }
      secondHalfOnly = true;
    }
  } else if (holds(selection, "LTE")) {
    if (state.t790Ready) {
      ok = t790.ltePositionFinder && t790.ltePositionFinder(selection) ? 1 : 0;
      --stepCount;
    }
  } else if (gsm_ != nullptr) {
    ok = gsm_->CPL_GSM_positionFinder(selection) ? 1 : 0;
    --stepCount;
  }
  return ok != 0;
}

// The common end of a measurement that returns normally, whether it succeeded, failed or had no
// selection. An exception in measure() bypasses it, and the handlers or finishCancel() then do
// their own cleaning up.
void CouplingMeasurement::endSteps(const std::string& identity) {
  RunState& state = run_.state;
  CommonTechnology& c = common();
  // The fields are the current bar, the label and the total bar: 0, a blank and 100.
  std::vector<std::string> progress{"0", " ", "100"};
  run_.dispatchScriptCommand("SETAUTOCOUPLINGPROGRESSEVENT", &progress);
  if (!refused_) {
    if (state.scriptRunning == 0 || rundatanames::stopFlag(c)) {
      // A measurement the technician broke off ends without the error box.
      if (state.userBreakRequested != 1) {
        run_.op.messageBox(cplframe::kErrorText, RunOperator::Icon::Warning);
        // The measurement still counts as active here, so this Cancel can be taken as one of a
        // running measurement. cancelPending_ is then set and the results below are not handed
        // over.
        if (mode_ == 2 && wizardOpen()) run_.couplingWizard->OnBnClickedCancel();
      }
    } else {
      // After a success the same selection no longer matches, so the next run is not offered a
      // continuation.
      former.bands.clear();
    }
    // The event gets the TAC, the first eight digits of an IMEI, not the whole identity.
    std::vector<std::string> tac{StrMid(identity, 1, 8)};
    run_.dispatchScriptCommand("SETPHONEIMEIEVENT", &tac);
  }
  // After a Cancel the wizard is gone: nothing is handed over.
  lastIdentity_ = identity;
  // Results are handed over after a failure too, so the bands measured up to then are not lost.
  if (!cancelPending_) HandOverCouplingResults(rundatanames::couplingResults(c));
  std::vector<std::string> none;
  run_.dispatchScriptCommand("CLEANINFOEVENT", &none);
  ResetRunDisplay();
  run_.unhookCouplingEvents();
  // Called directly, not through disconnectQuietly(): a failure here reaches the handlers of
  // MeasureCouplingFactors().
  c.disconnectTransport();
  state.couplingMeasurementActive = false;
  rundatanames::gsmVoiceCapable(c) = 1;
  // Asked again because the wizard may have closed during the steps above.
  if (wizardOpen()) run_.couplingWizard->resetGsmVoiceCapable();
}
