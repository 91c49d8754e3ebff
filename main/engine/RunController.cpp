// The run start, its checks and the run end (the "Run Test Script" path of the main window).
#include "RunController.h"

#include <log4cxx/logger.h>

#include <utility>

#include "AgpsSteps.h"
#include "BasicException.h"
#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "DeviceSettings.h"
#include "MenueLogger.h"
#include "ProductModule.h"
#include "RunDataNames.h"
#include "RunEvents.h"
#include "RunHooks.h"
#include "WifiSteps.h"
#include "X2tRuns.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"
#include "platform/waits/onewait.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

namespace {

constexpr const char* kRunCaption = "Run Test Script";
// The run panel's button while a stopped run resets its test set: a second press ends the reset.
constexpr const char* kStopResetCaption = "Stop Test Set Reset";
constexpr const char* kStopResetText = "Resetting the test set";

// The coupler as the coupler check shows it: the C721 shuttle's tag with the configured C731 or
// C732 shield put in.
std::string shownCouplerName(const std::string& shield, const std::string& coupler) {
  if (shield == "C731" || shield == "C732") {
    static const char* kShuttles[] = {"(C716SBC721)", "(C716SBC721XY)", "(C718SBC721XY)", "(C714SBC721XY)"};
    for (const char* tag : kShuttles)
      if (coupler == tag) {
        std::string shown = coupler;
        shown.replace(shown.find("C721"), 4, shield);
        return shown;
      }
  }
  return coupler;
}

// The controller the run hooks of the product modules reach (the one the main window owns).
RunController* hookedRun = nullptr;

void pumpThroughTheWindow() { PumpPendingMessages(); }
bool technicianStopped() { return hookedRun != nullptr && hookedRun->waitsStopped(); }
bool runStepStopped() { return hookedRun != nullptr && hookedRun->stepStopped(); }

// Marks a run (or the run's reset of its test set) as in progress for its whole life, a run's
// unwinding after a Stop included, and tells ended once the mark is gone.
class InProgressMark {
 public:
  InProgressMark(bool& flag, std::function<void()> ended) : flag_(flag), ended_(std::move(ended)) { flag_ = true; }
  ~InProgressMark() {
    flag_ = false;
    try {
      ended_();
    } catch (...) {
    }
  }
  InProgressMark(const InProgressMark&) = delete;
  InProgressMark& operator=(const InProgressMark&) = delete;

 private:
  bool& flag_;
  std::function<void()> ended_;
};

// What ended a run or its start: the text of its box (empty: none), the text of its log line and
// whether that line is an error; for a link's failure its code and whether the program's own
// channel (a port it opened, named in the text) failed rather than the test set's transport.
struct RunFailure {
  std::string boxText;
  std::string logText;
  bool error = false;
  int transportCode = 0;
  bool ownChannel = false;
};

// Runs work; an exception it throws goes to failed as a RunFailure.
template <class Work, class Failed>
void runGuarded(Work work, Failed failed) {
  try {
    work();
  } catch (TransportException* e) {
    // Transports set only the code; the program's own channels add what failed (the port and
    // what it did) after the code's text, and the box shows that too.
    const std::string codeText = GetEngineErrorText(e->code);
    const bool detailed = e->text.size() > codeText.size() && e->text.compare(0, codeText.size(), codeText) == 0;
    RunFailure failure{detailed ? e->text : codeText, e->text, false, e->code, detailed};
    delete e;
    failed(failure);
  } catch (ProductModuleException* e) {
    RunFailure failure{GetEngineErrorText(e->code), e->text, true};
    delete e;
    failed(failure);
  } catch (std::exception* e) {
    RunFailure failure{e->what(), e->what()};
    delete e;
    failed(failure);
  } catch (const std::exception& e) {
    failed(RunFailure{e.what(), e.what()});
  } catch (...) {
    failed(RunFailure{"", "Unknown exception."});
  }
}

}  // namespace

void LogRunHeader() {
  const std::string stars(55, '*');
  char date[16] = {};
  GetDateOrTimeString(date, 0);
  LOG4CXX_INFO(menueLogger(), stars);
  std::string header = "TALVIR 7.92 LOG FILE:  ";
  header.append(date).append(" ").append(GetTimeString());
  LOG4CXX_INFO(menueLogger(), header);
  LOG4CXX_INFO(menueLogger(), stars);
}

RunController::RunController(RunOperator& op, RunDisplay& display, RegistryFactory registryFactory)
    : op(op),
      display(display),
      registryFactory_(std::move(registryFactory)),
      events_(std::make_unique<RunEventHandlers>(*this)),
      coupling_(std::make_unique<CouplingMeasurement>(*this)),
      agps_(std::make_unique<AgpsSteps>(*this)),
      channel_([this] { return GetElapsedTimeText(); }, [this] { return state.scriptName; }) {
  tables_.add(eventKeySteps());
  tables_.add(commonInterfaceSteps());
  tables_.add(programSteps());
  tables_.add(inertSteps());
  tables_.add(technologySteps());
  tables_.add(accessorySteps());
  tables_.add(agpsSteps());
  hookedRun = this;
  runhooks::setMessagePump(&pumpThroughTheWindow);
  runhooks::setStopQuery(&technicianStopped);
  runhooks::setStepStopQuery(&runStepStopped);
}

RunController::~RunController() {
  // The resets that a second close of the shut-down ended are no other controller's.
  if (life_.resetEnded()) platform::waits::resumeResets();
  if (hookedRun == this) {
    hookedRun = nullptr;
    runhooks::setMessagePump(nullptr);
    runhooks::setStopQuery(nullptr);
    runhooks::setStepStopQuery(nullptr);
  }
}

std::string RunController::GetAdminPassword() const {
  return currentCommon != nullptr ? rundatanames::adminPassword(*currentCommon) : std::string();
}

std::string RunController::StationIdentifier() const {
  std::vector<std::string> sections;
  ::LoadConfigIni(sections);
  ConfigTable table;
  return table.refreshed(sections).lookup("Identifier", false);
}

void RunController::hookRunningEvents() {
  if (currentCommon != nullptr) events_->hookRunning(*currentCommon);
}
void RunController::unhookRunningEvents() {
  if (currentCommon != nullptr) events_->unhookRunning(*currentCommon);
}
void RunController::hookCouplingEvents() {
  if (currentCommon != nullptr) events_->hookCoupling(*currentCommon);
}
void RunController::unhookCouplingEvents() {
  if (currentCommon != nullptr) events_->unhookCoupling(*currentCommon);
}

void RunController::CalculateCouplingLoss() { coupling_->CalculateCouplingLoss(); }
bool RunController::CancelCouplingMeasurement() { return coupling_->CancelCouplingMeasurement(); }
void RunController::ClearFormerCouplingImei() { coupling_->ClearFormerCouplingImei(); }

bool RunController::StartTestRun() {
  if (state.runInProgress) return false;
  const InProgressMark mark(state.runInProgress, [this] {
    if (runEnded) runEnded();
  });
  state.userBreakRequested = 0;
  state.failedResultCount = 0;
  bool connected = true;
  runGuarded([this] { RecreateEngine(); },
             [&](const RunFailure& failure) {
               connected = false;
               refuseStart(failure.boxText, failure.logText, failure.error);
             });
  if (connected) runTestScript();
  return true;
}

void RunController::refuseStart(const std::string& boxText, const std::string& logText, bool error) {
  if (!boxText.empty()) op.messageBox(boxText, RunOperator::Icon::Error);
  if (error)
    LOG4CXX_ERROR(menueLogger(), logText);
  else
    LOG4CXX_INFO(menueLogger(), logText);
  clinInfo();
  endRun(RunExit::Refused);
}

void RunController::OnRunTestScript() {
  // A run that is still unwinding (stopped, but inside its step) owns the step table and the
  // module objects: no second run may start inside it.
  if (state.runInProgress) return;
  const InProgressMark mark(state.runInProgress, [this] {
    if (runEnded) runEnded();
  });
  runTestScript();
}

void RunController::runTestScript() {
  state.scriptRunning = 1;
  moveRun(RunEvent::Run);
  // A channel that an ended run left open is closed; the run starts without one.
  closeCommandChannel();
  state.stopwatchInUse = false;
  state.stopwatchStopped = false;
  state.printoutEvaluated = false;
  state.failedResultCount = 0;
  held_.drop(kFailReset);

  if (currentProduct == nullptr) {
    // A damaged device settings file reads as naming no device: the box says which file it is.
    const std::string unreadable = DeviceSettings().ReadProblemText();
    op.messageBox(unreadable.empty() ? "Please Select a Product" : "Please Select a Product\n\n" + unreadable,
                  RunOperator::Icon::Error);
    LOG4CXX_ERROR(menueLogger(), "ERROR: no selected product.");
    endRun(RunExit::Refused);
    return;
  }

  // How the last run left its test set is this run's to change (its end tells it again).
  const bool resetFirst = (moveRun(RunEvent::ProductFound) & kResetFirst) != 0;
  runGuarded([this, resetFirst] { runConnected(resetFirst); },
             [this](const RunFailure& failure) {
               if (failure.transportCode != 0 && state.userBreakRequested != 1 && currentCommon != nullptr)
                 endRunOnLinkFailure(failure.boxText, failure.ownChannel);
               else
                 endRunAfterException(failure.boxText, failure.logText, failure.error);
             });
}

void RunController::runConnected(bool resetFirst) {
  if (currentProduct->supportsTechnology("COMMON")) {
    currentProduct->selectTechnology("COMMON");
    currentCommon = static_cast<CommonTechnology*>(currentProduct->getModuleReference());
    hookRunningEvents();
  }
  if (currentCommon == nullptr) throw std::logic_error("The product module has no common interface.");
  CommonTechnology& common = *currentCommon;
  if (currentProduct->supportsTechnology("COMMON2")) {
    currentProduct->selectTechnology("COMMON2");
    common2_ = currentProduct->getModuleReference();
  }
  display.setMenusEnabled(false);
  state.runResults.clear();
  rundatanames::runStartClock(common) = runhooks::msSinceStart();
  rundatanames::runStarted(common) = true;
  rundatanames::runActive(common) = true;
  // The stop and break flags a stopped run left in the module belong to that run: a station without
  // a test set has no INITPROGRAM to clear them, and its next run would end before its first step.
  rundatanames::stopFlag(common) = false;
  rundatanames::userBreakFlag(common) = 0;
  // So does the failure count it left, which the preparation would otherwise count afresh only
  // after the option check.
  rundatanames::failCount(common) = 0;

  state.scriptName = display.selectedScript();
  display.setCurrentTestText(state.scriptName);
  state.scriptSteps.clear();
  SetTestStepProgress(-1, "");

  ReadConnectionFlags();
  if (state.defaultTransportSet) {
    std::vector<std::string> none;
    // The last run's reset was ended before its end: what the test set still owed stays on the
    // link the reset closed, and this run begins with the model's whole reset on a link opened
    // afresh. A Stop in it leaves that reset to the next run.
    if (resetFirst) {
      LOG4CXX_INFO(menueLogger(), "The last run's reset was ended: the run begins with the test set's reset");
      runStep("RESETDEVICE", none);
      if (state.userBreakRequested == 1) moveRun(RunEvent::OpeningResetStopped);
    }
    if (state.userBreakRequested != 1) runStep("CHECKOPTION", none);
  }

  state.equipment = rundatanames::equipmentText(common);
  if (state.t790Initialised) state.t790Ready = state.t790InUse = true;
  rundatanames::healthTestMode(common) = false;

  // The technician's Stop may come in any wait of the preparation (the option check, the
  // calibration date, the module's initialisation): what is left of it asks nothing more of the
  // test set, and the run ends before its first step.
  if (state.userBreakRequested != 1) checkCalibration();
  if (state.userBreakRequested != 1) {
    PrepareRun();
    moveRun(RunEvent::Prepared);
  }
  if (state.userBreakRequested == 1) {
    endRunStoppedInPreparation();
    return;
  }

  if (rundatanames::stopFlag(common) || !resultFolderConfigured_) {
    if (!resultFolderConfigured_ && !rundatanames::stopFlag(common))
      op.messageBox("No result folder is configured (\"Result Folder Path\").\n\nPlease, set it in the Config Tab.",
                    RunOperator::Icon::Error);
    display.setStepProgressText("");
    common.disconnectTransport();
    endRun(RunExit::Refused);
    return;
  }

  if (!checkCoupler()) {
    endRun(RunExit::Refused);
    return;
  }

  state.couplingMeasurementActive = false;
  rundatanames::usedLteCouplingBands(common) = 0;
  rundatanames::usedWcdmaCouplingBands(common) = 0;

  takeRunSelection();
  LOG4CXX_INFO(menueLogger(), "Script:   " << state.scriptPath);
  rundatanames::configLocked(common) = state.configLocked;
  rundatanames::agpsCouplingLoss(common) = 40.0;
  // The box is open for every kind of run, the X2T station loops included.
  OpenShieldBox();

  if (!calibrationFailure_.empty()) {
    // The calibration date could not be asked: the phone is not tested against a test set of
    // unknown calibration; the run ends with its verdict and the reason as its row.
    recordFailLine("Calibration Check,,," + calibrationFailure_ + ",,FAIL", "9-0,");
    state.elapsedSeconds = GetElapsedSeconds();
    state.runSeconds = static_cast<int>(state.elapsedSeconds);
    rundatanames::stopFlag(common) = true;
    recordRun();
    endRun(RunExit::Finished);
    return;
  }

  const std::string& path = state.scriptPath;
  rundatanames::x2tRunFlag(common) = 0;
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, "X2T") == 0) {
    rundatanames::x2tRunFlag(common) = 1;
    ScriptStepMap selectionFile;
    ScriptParser(path).ParseScript(selectionFile);
    X2tRuns x2t(*this);
    x2t.RunX2TFile(path, selectionFile);
    if (state.userBreakRequested == 1) {
      // A Stop outside a phone's steps (at the identity prompt, in a phone's preparation) tested no
      // phone: the fail lock counts the run by its phones' reports, and not at all without one.
      rundatanames::failCount(common) = x2t.reportedFailCount();
      if (!x2t.phoneReported()) {
        endRun(RunExit::FinishedUncounted);
        return;
      }
    }
    endRun(RunExit::Finished);
    return;
  }
  if (path.empty()) {
    endRun(RunExit::Finished);
    return;
  }

  if (!checkFailLock()) {
    endRun(RunExit::FinishedUncounted);
    return;
  }

  runScriptFile("READSCRIPT," + path, kReadScript);
  rundatanames::runStartClock(common) = runhooks::msSinceStart();
  state.elapsedSeconds = GetElapsedSeconds();
  common.SENDRESULTEVENT("Script: " + state.scriptName);

  runScriptFile("RUNSCRIPT", kRunScript);
  state.elapsedSeconds = GetElapsedSeconds();
  state.runSeconds = static_cast<int>(state.elapsedSeconds);
  rundatanames::stopFlag(common) = state.scriptRunning == 0;
  recordRun();
  endRun(RunExit::Finished);
}

void RunController::takeRunSelection() {
  CommonTechnology& common = *currentCommon;
  state.runSelection = display.runSelection();
  std::vector<std::string> selection;
  int count = 0;
  SplitStringKeepEmpty(state.runSelection, selection, ',', count);
  auto fieldAt = [&](size_t i) { return i < selection.size() ? selection[i] : std::string(); };
  state.scriptPath = fieldAt(0);
  state.group = fieldAt(1);
  state.subgroup = fieldAt(2);
  state.bluetoothText = fieldAt(3);
  state.carrier.clear();
  for (size_t i = 4; i < selection.size(); ++i) state.carrier += (i > 4 ? "," : "") + selection[i];
  rundatanames::groupName(common) = state.group;
  rundatanames::subgroupName(common) = state.subgroup;
  rundatanames::mobileSettingsName(common) = state.subgroup;
  rundatanames::carrierChoices(common) = state.carrier;
  rundatanames::selectedCarrier(common) = state.carrier;
  rundatanames::bluetoothText(common) = state.bluetoothText;
}

void RunController::endRunStoppedInPreparation() {
  // No phone was tested: the run ends as the module's own stop after the preparation does, with no
  // result file, print-out or summary row, and the fail lock does not count it. The Stop's reset
  // (held while the link was in use) goes out only where the module's initialisation began.
  LOG4CXX_INFO(menueLogger(), "The run was stopped before its first step: no records are written.");
  display.setStepProgressText(kStoppedBeforeFirstStep);
  endRun(RunExit::Refused);
}

void RunController::endRunOnLinkFailure(const std::string& reason, bool ownChannel) {
  // The test set (or the program's own channel to an accessory) failed to answer or went away:
  // the run ends with its verdict, the failure named in a row, the log and the box, and its report.
  const std::string device = ownChannel ? std::string("Accessory") : testSetName();
  // From here on the run sends nothing more to a test set that failed: a reset (its rows'
  // stop-on-fail rule, the run's end) would be one more wait on a silent one and one more refused
  // connection on one that is switched off.
  if (!ownChannel) moveRun(RunEvent::LinkFailed);
  LOG4CXX_ERROR(menueLogger(), device << ": " << reason);
  if (state.defaultTransportSet) disconnectQuietly();
  clinInfo();
  op.messageBox(reason, RunOperator::Icon::Error);
  if (!life_.prepared()) {
    // The configuration that the report reads is loaded before the instrument's preparation.
    LoadConfigIni();
    ApplyGeneralConfiguration();
  }
  recordFailLine(device + ",,," + reason + ",,FAIL", "9-0,");
  state.elapsedSeconds = GetElapsedSeconds();
  state.runSeconds = static_cast<int>(state.elapsedSeconds);
  rundatanames::stopFlag(*currentCommon) = true;
  recordRun();
  endRun(ownChannel ? RunExit::Finished : RunExit::LinkFailed);
}

std::string RunController::testSetName() const {
  return currentProduct->getModuleName() +
         (currentTransport != nullptr ? " (" + currentTransport->getTransportName() + ")" : std::string());
}

void RunController::disconnectQuietly() {
  if (currentCommon == nullptr) return;
  try {
    currentCommon->disconnectTransport();
  } catch (BasicException* e) {
    delete e;
  } catch (...) {
  }
}

void RunController::endRunAfterException(const std::string& boxText, const std::string& logText, bool error) {
  // A step that failed because the technician stopped the run shows no box.
  if (state.userBreakRequested != 1) {
    if (state.defaultTransportSet) disconnectQuietly();
    clinInfo();
    if (!boxText.empty()) op.messageBox(boxText, RunOperator::Icon::Error);
    if (error)
      LOG4CXX_ERROR(menueLogger(), logText);
    else
      LOG4CXX_INFO(menueLogger(), logText);
  }
  endRun(RunExit::Refused);
}

void RunController::checkCalibration() {
  std::string txtFormat = GetInitDataPath("txtfileformat.ini");
  int calHeader = std::atoi(platform::getProfileString("Header", "Calibration", "0", txtFormat, 21).c_str());
  int calCheck = std::atoi(GetUpdateSetting("Section2", "CalibrationCheck", "0", 21).c_str());
  SYSTEMTIME calibration{};
  calibrationFailure_.clear();
  if (calHeader != 0 || calCheck != 0) {
    try {
      calibration = currentCommon->COMMON_CalibrationAsk();
    } catch (BasicException* e) {
      // A stopped run ends as every stop does; otherwise the check that could not be made fails
      // the run with its reason.
      if (state.userBreakRequested != 1) {
        calibrationFailure_ = GetEngineErrorText(e->code);
        if (calibrationFailure_.empty()) calibrationFailure_ = e->text;
        LOG4CXX_ERROR(menueLogger(), "Calibration check: " << calibrationFailure_);
      }
      delete e;
      calibration = SYSTEMTIME{};
    }
    state.calibrationDate =
        platform::formatC("Cal: %d-%02d-%02d", calibration.wYear, calibration.wMonth, calibration.wDay);
  }
  if (calCheck != 0 && calibration.wYear != 0) {
    int days = DaysBetween(calibration, GetLocalSystemTime());
    int period = std::atoi(GetUpdateSetting("Section2", "Calibration_Period", "365", 21).c_str());
    int alert = std::atoi(GetUpdateSetting("Section2", "Alert_Date", "90", 21).c_str());
    if (days > period) {
      state.calibrationState = "UNCAL";
      state.calibrationColour = 0xFF0000;
    } else if (days > period - alert) {
      state.calibrationState = platform::formatC("DUE %d", period - days);
      state.calibrationColour = 0xFFFF00;
    } else {
      state.calibrationState = "CAL";
      state.calibrationColour = 0x00FF00;
    }
  } else {
    state.calibrationState.clear();
    state.calibrationColour = 0;
  }
  display.setCalibrationIndicator(state.calibrationState, state.calibrationColour);
}

bool RunController::checkCoupler() {
  CommonTechnology& common = *currentCommon;
  std::string name = currentProduct->getModuleName();
  const std::string& coupler = rundatanames::couplerTag(common);
  bool tetraModule = name == "T670" || name == "T685";
  bool fits = tetraModule ? (coupler == "(C714XY)" || coupler == "(C714SBC721XY)" || coupler == "(cable)" ||
                             coupler == "(USER)")
                          : !(coupler == "(C714XY)" || coupler == "(C714SBC721XY)");
  if (fits) return true;
  std::string shown = shownCouplerName(rundatanames::shieldBoxModel(common), coupler);
  op.messageBox(platform::formatC("The coupler %s isn't supported by %s.\n\nPlease, change it in the Config Tab.",
                                  shown.c_str(), name.c_str()),
                RunOperator::Icon::Error);
  LOG4CXX_ERROR(menueLogger(), "ERROR: wrong selected coupler.");
  {
    const ResetUnderWay resetting(*this);
    common.svReset();
  }
  common.disconnectTransport();
  return false;
}

bool RunController::checkFailLock() {
  std::string password = GetAdminPassword();
  if (state.failLockMode == 0 || password.empty()) return true;
  state.failLock = ReadFailLockCounters();
  bool byPercent = state.failLockPercent <= state.failLock.failureRate;
  bool byRow = state.failLock.consecutiveFailures >= state.failLockConsecutive;
  bool locked = state.failLockMode == 1 ? byPercent : state.failLockMode == 2 ? byRow : (byPercent || byRow);
  const char* prompt = state.failLockMode == 1 ? "Percent failures exceeded"
                       : state.failLockMode == 2
                           ? "Number of consecutive failures exceeded"
                           : "Percent failures exceeded or number of consecutive failures exceeded";
  while (locked) {
    std::string typed;
    AskPassword(prompt, &typed);
    // The Stop button ends the prompt for good.
    if (state.scriptRunning == 0) return false;
    if (ScrambleLockPassword(typed) == password) {
      state.failLock = FailLockCounters();
      WriteFailLockCounters(state.failLock);
      locked = false;
    }
  }
  return true;
}

void RunController::countRunForFailLock() {
  if (state.failLockMode == 0 || GetAdminPassword().empty()) return;
  FailLockCounters& counters = state.failLock;
  counters = ReadFailLockCounters();
  counters.runs += 1;
  if (rundatanames::failCount(*currentCommon) > 0) {
    counters.failedRuns += 1;
    counters.consecutiveFailures = counters.lastRunPassed ? 0 : counters.consecutiveFailures + 1;
    counters.lastRunPassed = false;
  } else {
    counters.lastRunPassed = true;
  }
  counters.failureRate = counters.failedRuns * 100.0 / counters.runs;
  WriteFailLockCounters(counters);
}

void RunController::closeCommandChannel() {
  try {
    channel_.EndCmd();
  } catch (BasicException* e) {
    delete e;
  }
}

void RunController::recordRun() {
  reportGeneration();
  // From here the run's verdict is its records' (the print program has ended, the result file and
  // the report summary row are written): a late Stop adds no row, banner or reset to it.
  moveRun(RunEvent::RecordsWritten);
}

void RunController::endRun(RunExit exit) {
  const bool finished = exit != RunExit::Refused;
  finishPendingResets();
  ReleaseShieldBox();
  if (finished) {
    // A reset that a second Stop or the close ended has closed the link as after a failed device.
    if (state.defaultTransportSet && exit != RunExit::LinkFailed && !life_.linkFailed())
      releaseTestSet();
    else
      currentCommon->SENDRESULTEVENT("Test finished");
  }
  closeCommandChannel();
  if (finished && rundatanames::failPopupEnabled(*currentCommon) && rundatanames::failCount(*currentCommon) > 0)
    currentCommon->COMMON_message(rundatanames::failPopupText(*currentCommon));
  display.setRunState(kRunCaption, false);
  display.setCompleteProgressText("Finished");
  state.scriptRunning = 0;
  // A step that ended (by a Stop or a failure) during the test set's restart left its notice up.
  if (life_.restartNoticeUp()) RestartInstrumentApplication(0);
  display.closePhoneUnderTestWindow();
  // A run that its test set's failure ended tested no phone: the fail lock does not count it.
  if (exit == RunExit::Finished) countRunForFailLock();
  if (finished) display.bringToFront();
  unhookRunningEvents();
  // Every way out of a run lets the test set go (a closed link stays as it is).
  if (state.defaultTransportSet && (finished || (currentTransport != nullptr && currentTransport->connected)))
    disconnectQuietly();
  currentCommon = nullptr;
  common2_ = nullptr;
  state.userBreakRequested = 0;
  held_.drop(kT790Reset);
  // The run's table says how the run leaves its test set: one whose reset the technician ended
  // owes what it owed (the next run begins with its reset), one whose link failed gets no
  // shut-down reset.
  moveRun(RunEvent::RunEnd);
}

void RunController::forgetEndedReset() { moveRun(RunEvent::WorkEnded); }

unsigned RunController::moveRun(RunEvent event) {
  const unsigned work = life_.on(event);
  if ((work & kShowResetNotice) != 0) showResetNotice(true);
  if ((work & kHideResetNotice) != 0) showResetNotice(false);
  if ((work & kEndWaits) != 0) platform::waits::endWaits();
  if ((work & kEndResets) != 0) platform::waits::endResets();
  if ((work & kResumeResets) != 0) platform::waits::resumeResets();
  return work;
}

void RunController::releaseTestSet() {
  // GET_LOC resets the test set: a Stop during it takes that reset as its own.
  const ResetUnderWay resetting(*this);
  runGuarded([this] { dispatchScriptCommand("GET_LOC", nullptr); },
             [this](const RunFailure& failure) {
               // A Stop that cut the reset short has its own row (or, after the run's records, none)
               // and asks for no box.
               if (state.userBreakRequested == 1 || life_.lateStopped()) return;
               const std::string& reason = failure.boxText.empty() ? failure.logText : failure.boxText;
               LOG4CXX_ERROR(menueLogger(), testSetName() << ": " << reason);
               if (!failure.boxText.empty()) op.messageBox(failure.boxText, RunOperator::Icon::Error);
             });
  // The reset a Stop (or its stopping row) during it would ask for is the one that just ended; the
  // run's end lets the test set go below, and no later run inherits the request.
  held_.drop(kModelReset | kFailReset);
}

void RunController::requestUserBreak() {
  // A second Stop (or the closing window) of a stopped run adds no row: it ends that Stop's reset.
  if (stoppedRunUnderWay()) {
    endStopReset();
    return;
  }
  // What the Stop does is its row of the run's table. One that reaches the window once the run's
  // records are written ends the wait under way (the test set's release at the run's end) and
  // changes nothing of that run; one that comes while a Stop is handled is that Stop. Its work is
  // carried out below, in the handler's order (the notice after the progress is reset).
  const unsigned work = life_.on(RunEvent::Stop);
  if ((work & (kEndWaitOnly | kSameStop)) != 0) return;
  state.userBreakRequested = 1;
  // A print program ends before its next line; its statement under way sees the stop too.
  if (life_.programRunning() && g_scriptRunState == 1) g_scriptRunState = 3;
  std::vector<std::string> none;
  dispatchScriptCommand("CLEANINFOEVENT", &none);
  dispatchScriptCommand("RESETCURRENTPROGRESS", &none);
  dispatchScriptCommand("RESETPROGRESS", &none);
  OnUserBreak();
  // Held until the wait under way has ended, when one is.
  if ((work & kShieldBoxRelease) != 0) ReleaseShieldBox();
  // The T790's detach and cell delete are its reset: they go out with the test set's, once no wait
  // is under way (the Stop may have come in a call of the T790's libraries, whose call lock that
  // call holds).
  if ((work & kT790Reset) != 0) holdT790Reset();
  // A Stop in the print program changes no verdict (see OnUserBreak): the result text stays the
  // program's.
  if (!life_.programRunning()) display.setResultText("USER BREAK");
  state.scriptRunning = 0;
  // The Stop came through the pump of a wait for the test set's reply: the link is in use below
  // this handler, so the reset and the disconnect follow once that wait has ended (it ends now).
  // The break's stopping row (stop-on-fail) asked for the same reset: the test set gets one.
  // A Stop during the print program has its reset sent by the program's end.
  // Before the module's initialisation the run has only asked the test set: nothing to reset.
  held_.set(kModelReset, currentCommon != nullptr && (work & kModelReset) != 0);
  // The wait is that of a reset the run sent (a stopping row's, the coupler check's, GET_LOC's):
  // it is the Stop's reset. Once it has ended the test set is only let go, and no later stopping
  // row asks for another.
  if ((work & kOwnReset) != 0) held_.drop(kFailReset);
  if ((work & kShowResetNotice) != 0) showResetNotice(true);
  // Sent here only when the Stop came outside every wait (a script's WAIT among them): a handler
  // that the pump runs only asks, and the step's end sends it.
  if (!life_.resetUnderWay() && !runhooks::ReplyWait::underWay() && !platform::waits::inPump() &&
      !life_.programRunning())
    finishPendingResets();
  moveRun(RunEvent::StopHandled);
}

void RunController::holdT790Reset() {
  if (state.t790Initialised || state.t790InUse) held_.hold(kT790Reset);
}

void RunController::sendHeldBreakWork() {
  if (held_.holds(kShieldBoxRelease)) ReleaseShieldBox();
  if (held_.take(kT790Reset) && coupling_->t790.detachAndDeleteCell) {
    // The T790's reset after a Stop: each call at its own time-out, ended by a second Stop or the
    // close.
    const ResetUnderWay resetting(*this);
    coupling_->t790.detachAndDeleteCell();
  }
}

void RunController::endStopReset() {
  if (life_.resetEnded()) return;
  LOG4CXX_INFO(menueLogger(), "The reset of the stopped run ended by the technician: the rest of it is not sent");
  // The reset's wait under way ends now, and so does every later one of this run (the owed answer's
  // settle, the release): what the test set still owes stays owed, and the next run's reset goes
  // out on a link opened afresh.
  moveRun(RunEvent::SecondStop);
  if (life_.resetUnderWay()) display.setCompleteProgressText("Test set reset ended");
}

void RunController::showResetNotice(bool on) {
  if (on) {
    display.setRunState(kStopResetCaption, true);
    display.setCompleteProgressText(kStopResetText);
  } else {
    display.setRunState(kRunCaption, false);
  }
}

void RunController::resetAfterStoppingFailure() {
  if (currentCommon == nullptr || life_.linkFailed() || life_.stopResetDone()) return;
  held_.hold(kFailReset);
  if (!life_.stopBeingHandled() && !runhooks::ReplyWait::underWay()) finishPendingResets();
}

void RunController::finishPendingResets() {
  // The print program's end sends a held Stop's reset; a stopping row's reset waits with it.
  if (life_.programRunning() && held_.holds(kModelReset)) return;
  sendHeldBreakWork();
  const bool failReset = held_.take(kFailReset);
  const bool breakReset = held_.take(kModelReset);
  if (!(failReset || breakReset) || currentCommon == nullptr || life_.linkFailed()) return;
  // A T790 station keeps its instrument as it is after a Stop (a stopping failure asks for the
  // reset only when no T790 is in use). A Stop that came during a reset has had it already.
  if (!life_.stopResetDone() && (failReset || !state.t790Initialised)) {
    const ResetUnderWay resetting(*this);
    try {
      currentCommon->svReset();
    } catch (BasicException* e) {
      delete e;
    }
  }
  // A reset that a second Stop or the close ended leaves the link closed as after a failed
  // device: the run asks nothing more of it.
  if (life_.resetEnded()) moveRun(RunEvent::LinkFailed);
  if (!breakReset && !life_.resetEnded()) return;
  moveRun(RunEvent::StopResetSent);
  try {
    currentCommon->disconnectTransport();
  } catch (BasicException* e) {
    delete e;
  }
}

void RunController::OnUserBreak() {
  if (currentCommon == nullptr) return;
  CommonTechnology& common = *currentCommon;
  rundatanames::stopFlag(common) = true;
  rundatanames::userBreakFlag(common) = 1;
  // A coupling-factor measurement is no run of a phone: its break is no failed result. Nor is a Stop
  // in the print program: the program writes the phone's result file from the steps' verdicts (it
  // may have written it already), and the summary row that follows it must say the same; the Stop
  // only ends the program before its next line and resets the test set.
  if (life_.programRunning()) {
    LOG4CXX_INFO(menueLogger(), ">>USER BREAK<< in the print program: the run's verdict stays as its steps gave it");
    return;
  }
  if (!state.couplingMeasurementActive) {
    LOG4CXX_INFO(menueLogger(), ">>USER BREAK<<");
    AddResult({">> USER BREAK <<", "", "", "", "", "FAIL"});
    state.runResults.push_back("USER_BREAK");
    ++rundatanames::failCount(common);
  }
  rundatanames::addFailureCodeOnce(common, "4-0,");
}
