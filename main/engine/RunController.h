#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChannelScanView.h"
#include "CommandChannel.h"
#include "CouplingWizardHost.h"
#include "ModuleRegistry.h"
#include "RunDisplay.h"
#include "RunOperator.h"
#include "RunPhases.h"
#include "RunState.h"
#include "StepTables.h"
#include "platform/waits/onewait.h"
#include "portchannel.h"
#include "settingsfiles.h"

class AgpsSteps;
class CommonTechnology;
class CouplingMeasurement;
class ProductModule;
class TransportInterface;
class RunEventHandlers;

using RegistryFactory = std::function<std::unique_ptr<ModuleRegistry>()>;

// The log header of a run or a scan: a line of asterisks, the program's version with the date and
// time, and the asterisks again.
void LogRunHeader();
// A factory that loads every module of the program folder through a new ModHub.
RegistryFactory modHubRegistryFactory();

// The step text a run shows when the technician's Stop ended it before its script's first step.
inline constexpr const char* kStoppedBeforeFirstStep = "Stopped before the first step: no records written";

// The run side of the main window: the run start and its checks, the run preparation and the
// script's read and run passes, the step dispatcher, the module's run events, result lines and
// prompts, the result file and report, the instrument connection and the serial command channel.
// The main window owns one and reaches it through its run panel and menu commands; everything the
// run shows or asks goes through the display and the operator it is given. All calls happen on the
// one UI thread; a run re-enters the controller through the message pump (Stop button) and through
// the module's events while a step runs.
class RunController {
 public:
  // The product's "COMMON2" record while a run is active, else null.
  const void* common2() const { return common2_; }
  RunController(RunOperator& op, RunDisplay& display, RegistryFactory registryFactory = modHubRegistryFactory());
  ~RunController();
  RunController(const RunController&) = delete;
  // While a controller exists, the product modules' waits pump the window through it and see the
  // technician's Stop (the run hooks of the contract library).
  RunController& operator=(const RunController&) = delete;

  RunState state;

  // ---- Connection ----
  ProductModule* currentProduct = nullptr;
  TransportInterface* currentTransport = nullptr;
  // The connected product's common interface while a run (or another caller) holds it.
  CommonTechnology* currentCommon = nullptr;
  // Picks the default product and transport of Config\Settings.xml from the registry and gives the
  // product its transport; nothing while no registry exists.
  void ConnectDefaultDevice();
  // A new registry (every module loaded again, new module objects), then ConnectDefaultDevice.
  void RecreateEngine();
  // "&Check Connection": asks the test set who it is and shows the answer.
  void ShowConnectionInfo();
  std::string GetT790InfoText() const;
  std::string NotConnectedText(const std::string& product, const std::string& transport) const;
  bool hasRegistry() const { return theEngine_ != nullptr; }
  // The registry of the current connection (null before the first one); the connection dialog
  // picks its rows' modules from it.
  ModuleRegistry* registry() const { return theEngine_.get(); }

  // ---- Run start and end ----
  // The run panel's start: a new registry and connection of the default device, then the whole
  // run of one phone. False, doing nothing, while another run is in progress (a stopped run stays
  // in progress until it has unwound out of its step).
  bool StartTestRun();
  // "Run Test Script": the whole run of one phone; returns when the run is over. Does nothing while
  // another run is in progress. Every way out of the run passes one run end.
  void OnRunTestScript();
  // The run panel's Stop, after the technician confirmed it: breaks the running test off. Once the
  // run's records are written (runRecorded()) it only ends the wait under way: it adds no row,
  // banner or reset to the run. A Stop of a run already stopped ends that Stop's reset
  // (endStopReset).
  void requestUserBreak();
  // Whether the run in progress is a stopped one (the Stop, a Cancel) that has not ended yet: its
  // reset, its records and its release are still to come or under way.
  bool stoppedRunUnderWay() const { return state.runInProgress && state.userBreakRequested == 1; }
  // A second Stop, a second Cancel of the coupling wizard or the window's close while a stopped
  // run's reset (or the owed answer's settle before it) waits: that wait ends now, the rest of the
  // reset is not sent, and the link is closed as after a failed device; the run's records are
  // written as for every Stop. The next run begins with the model's reset, and the close's
  // shut-down sends the test set nothing.
  void endStopReset();
  // A Stop's or a Cancel's handler asks for the T790's detach and cell delete (on a station whose
  // T790 is initialised); sendHeldBreakWork sends it, with the shield box's held release, once no
  // wait is under way (the handler may run inside a call of the T790's libraries, whose call lock
  // that call holds).
  void holdT790Reset();
  void sendHeldBreakWork();
  // The stopped run, coupling measurement or channel scan has ended: the resets of the next wait
  // whole again, and the run panel's notice of the reset is gone.
  void forgetEndedReset();
  // Whether the running test's records (result file, report summary row) are written: a Stop that
  // comes after that has nothing left to stop.
  bool runRecorded() const { return life_.recorded(); }
  // Where the run is in its life (RunPhases.h).
  RunPhase runPhase() const { return life_.phase(); }
  const RunPlace& runPlace() const { return life_.place(); }
  // The work held for the wait's end.
  unsigned heldWork() const { return held_.bits(); }
  // The window's close, come while no run is in progress, during a wait of the window's thread:
  // that wait ends as a Stop ends a run's, and every later wait there is as short as a stopped
  // run's (the shut-down's reset among them).
  void endWaitsForClose() { moveRun(RunEvent::Close); }
  // Whether the waits of the window's thread end now as after a Stop: the run is stopped, or the
  // close has ended them.
  bool waitsStopped() const { return state.userBreakRequested == 1 || life_.closing() || life_.lateStopped(); }
  // Whether a step of the run is under way, and no reset or release of the test set by the run
  // itself (those go out after a Stop).
  bool stepUnderWay() const { return stepsUnderWay_ > 0 && !life_.resetUnderWay(); }
  // Whether the step under way is stopped: the run is stopped.
  // A reset that a second Stop or the close ended sends nothing more either.
  bool stepStopped() const { return (stepUnderWay() && state.userBreakRequested == 1) || life_.resetEnded(); }
  // While one lives, the run resets or releases its test set (a stopping row's or a Stop's reset,
  // the coupler check's, the release at the run's end, the reset that ends a cancelled coupling
  // measurement, the T790's detach and cell delete after a Stop): it goes out although a Stop stops
  // the steps' exchanges, and it goes out whole: a Stop neither ends nor shortens its waits (each
  // reply at the link's own time-outs). One of a stopped run says on the run panel that the test set
  // is being reset, and its button (a second Stop) or the window's close ends it (endStopReset).
  class ResetUnderWay {
   public:
    explicit ResetUnderWay(RunController& run) : run_(run), outer_(!run.life_.resetUnderWay()) {
      run_.moveRun(run_.state.userBreakRequested == 1 ? RunEvent::StoppedResetBegun : RunEvent::ResetBegun);
    }
    ~ResetUnderWay() {
      // The outermost reset takes the notice back (also one a Stop during it put up).
      if (outer_) run_.moveRun(RunEvent::ResetOver);
    }
    ResetUnderWay(const ResetUnderWay&) = delete;
    ResetUnderWay& operator=(const ResetUnderWay&) = delete;

   private:
    RunController& run_;
    bool outer_;
    platform::waits::ResetScope waits_;
  };
  // Called when a test run (StartTestRun, OnRunTestScript) has ended and unwound, once the run is
  // no longer in progress.
  std::function<void()> runEnded;
  // Reports the break: stop flags, "4-0," and, unless a coupling-factor measurement is broken off,
  // the ">> USER BREAK <<" FAIL row, the "USER_BREAK" line and one more failure.
  void OnUserBreak();
  std::string GetAdminPassword() const;

  // ---- Preparation and run loop ----
  void PrepareRun();
  static constexpr int kReadScript = 1000;
  static constexpr int kRunScript = 1001;
  void runScriptFile(const std::string& text, int mode);

  // ---- Dispatcher ----
  int dispatchScriptCommand(std::string word, std::vector<std::string>* fields);
  StepTables& stepTables() { return tables_; }
  // Whether the dispatcher routes the upper-cased word to a handler of its own, or to another
  // dispatcher (the T790 group); an unrecognised word is not routed.
  bool routesStep(const std::string& word) const;
  // Whether a routed word can be carried out: its handler exists (for the T790 group: the
  // T790 dispatcher is installed). A routed word without one fails its step visibly.
  bool hasStepHandler(const std::string& word) const;
  // The T790 dispatcher that words beginning with "T790_" go to (with the field list and the run's
  // result lines); none is installed until the T790 session exists.
  std::function<void(const std::string&, std::vector<std::string>*, std::vector<std::string>*)> t790Dispatcher;
  // The T790's output-mode switch (appfront_OutputMode_Set; its result code); it belongs to the
  // T790 session and is not installed until the session exists.
  std::function<int(int)> t790OutputModeSet;
  // The instrument-restart notice: non-zero shows it, 0 removes it. The run's Stop stays offered
  // under it (it ends the recovery). A run that ends with it up removes it.
  void RestartInstrumentApplication(int on);

  // ---- Automatic coupling-factor measurement (the coupling-factor wizard's step 7) ----
  // The measurement of the open wizard's selection; returns when it is over. A product module
  // exception is passed on to the wizard (by pointer), which cancels.
  void CalculateCouplingLoss();
  // The wizard's Cancel while the measurement runs: marks it broken off (the measurement ends
  // itself at its next poll); the caller then reports the user break. False, doing nothing, when
  // no measurement runs.
  bool CancelCouplingMeasurement();
  // The wizard's Save Values: no later measurement offers to add to the remembered phone's values.
  void ClearFormerCouplingImei();
  CouplingMeasurement& couplingMeasurement() { return *coupling_; }

  // ---- A-GPS steps (their proxy outlives a run) ----
  AgpsSteps& agps() { return *agps_; }

  // ---- Run events ----
  void hookRunningEvents();
  void unhookRunningEvents();
  void hookCouplingEvents();
  void unhookCouplingEvents();
  RunEventHandlers& eventHandlers() { return *events_; }

  // ---- Prompts, progress and result lines (nothing, or a neutral answer, without a run) ----
  int AskDecision(const std::string& text, int mode);
  bool AskInput(const std::string& prompt, std::string* answer, const std::string& lastValue);
  int AskDecision3Buttons(const std::string& text, const std::string& left, const std::string& middle,
                          const std::string& right);
  void AskPassword(const std::string& prompt, std::string* answer);
  void AskListChoice(const std::string& prompt, const std::string& choices, std::string* answer);
  int AskImeiCompare(const std::string& phoneImei, const std::string& scannedImei, const std::string& message);
  void ShowListBoxPrompt(const std::string& tac, const std::string& choices, const std::string& models,
                         const std::string& pictures, std::string* answer);
  void ShowMissingOption(const std::string& option, const std::string& instrument, const std::string& serial);
  void ShowPicture(const std::string& picture, const std::string& text);
  void ShowTwoPictures(const std::string& picture, const std::string& secondPicture, const std::string& text);
  void ShowInstructionPicture(std::string picture, std::string secondPicture, std::string text, std::string secondText);
  void SetPhoneUnderTest(const std::string& infoText, const std::string& pictureFile);
  void EndRunOnTestOver();
  void printInfo(const std::string& text);
  void clinInfo();
  // A result line "item,lower,upper,value,unit,verdict" shown as a row (a line without a comma is
  // its item alone; each field ends at its first CR or LF). A line of more than six fields has
  // commas in its value, the free text of the six (an instrument's identity): its first three
  // fields are item and limits, its last two unit and verdict, and the value is what lies between,
  // commas and all, so that no text of the value lands in the verdict.
  void SendResultLine(const std::string& line);
  // A row shown with its fields as they are: for an item or value that is free text (a network's
  // name), which a line could not carry whole.
  void SendResultRow(const std::array<std::string, 6>& row);
  void SetTestStepProgress(int percent, const std::string& text);
  void ShowStepProgress(int percent, const std::string& text);
  void SetMeasurementProgress(int first, const std::string& text, int second);
  double GetElapsedSeconds() const;
  double GetStopwatchSeconds() const;
  std::string GetElapsedTimeText() const;
  static std::string FormatNoDecimals(double value);
  static std::string FormatDecimals(double value, int decimals);
  // Records a FAIL line of the program's own: the row, the raw line, one more failed result and
  // the failure code once (when one is given).
  void recordFailLine(const std::string& line, const std::string& failureCode);

  // ---- Result recording and report ----
  void AddResult(const std::array<std::string, 6>& row);
  void SetCurrentImei(const std::string& identity) { state.phoneSerialNumber = identity; }
  void SetStoragePath(const std::string& path) { state.resultFilePath = path; }
  void reportGeneration();
  void FinishTestRun();
  // Runs an interpreter program (name relative to the program folder's "Data") against the live
  // run data; the print program's run state ends up in state.scriptRunState. A Stop that comes
  // while it runs has its reset held until it ends: the program's end sends it (below) when its
  // user-break flag is still set, otherwise it goes out over the run's link once the program is over.
  int RunBasicProgram(const std::string& programName);
  // The end of a program whose user-break flag was still set: the held reset of its Stop goes to
  // the test set of the legacy connection record (the run's own link let go first, as a test set
  // may take one connection at a time). Nothing when no reset is held (the run has reset the test
  // set for that Stop already, or its link has failed), or for a T790 station, which a Stop
  // leaves as it is. When the record names no test set that could be reached, the held reset
  // stays for the run's link.
  void ResetTestSetAfterStoppedProgram();
  // "*RST" to the test set of a legacy connection record: serial or TCP, the answer read after
  // 500 ms and dropped, the channel closed; GPIB by one write. A channel that does not open shows
  // its error in a stop box. False when the record names no connection, its channel did not open
  // or the "*RST" could not be written to it (logged; nothing is read then).
  bool ResetTestSetBeforeProgram(const LegacyConnection& connection);
  void WriteResultFileHeader();

  // ---- Configuration (config.ini) ----
  void LoadConfigIni();
  std::string GetConfigField(bool secondOccurrence, const std::string& key) const;
  // The run-wide settings of the general configuration that the run start, the result list and
  // the report read.
  void ApplyGeneralConfiguration();
  // Loads another configuration file (its "General" section replaced by the one in use) and
  // applies it; nothing changes when the file cannot be read.
  void LoadConfigurationFile(const std::string& path);
  // Makes the coupler the selected one of config.ini's "Coupler&=" choices (the others follow it)
  // and loads the configuration again.
  void SetConfigCoupler(const std::string& coupler);
  void ReadConnectionFlags();
  // The station's "Identifier" as config.ini holds it now, read without touching the run's loaded
  // configuration.
  std::string StationIdentifier() const;

  // ---- RF shield box (Config\Settings.xml: DC733_RF_Shield_activ, DC733_RF_Shield_Settings) ----
  // Opens the box's port at 38400 baud with XON/XOFF when a box is configured (a port that cannot
  // be opened shows its error and leaves the box inactive); releases an earlier connection first.
  void OpenShieldBox();
  // Unlocks the box ("LOCK:REL") and closes its port; the closed connection stays held, and a
  // released box is not written to again. An unlock that could not be written is logged. Asked
  // inside a wait (a Stop's or a Cancel's handler), the release is held until the wait has ended.
  void ReleaseShieldBox();
  // Sends the command until the box answers the expected text (true), or until it falls silent
  // once ten polls were made (a message box, false). A command that cannot be written (a released
  // box, a box that holds the output) is answered by nobody: the same message box at once, false
  // (no box after a Stop). Without a box: shows noBoxText when it is not empty and gives true.
  bool QueryShieldBox(const std::string& command, const std::string& expected, const std::string& prompt,
                      const std::string& noBoxText);
  // Sends the command without waiting; false without a box or when the command did not go out (a
  // released box; a write that did not finish, which is logged).
  bool SendToShieldBox(const std::string& command);
  // The box's serial connection, or null when no box is active.
  std::unique_ptr<PortChannel> shieldBoxPort;

  // ---- GSM test-channel scan ----
  // The product module's scan of the bands in request (",BAND,...,<channel set>"; the set is
  // "DEFAULT" for config.ini or a file name in Data\channels) run like a short test run: a new
  // registry and connection, the set's configuration, the module's scan and an instrument reset.
  // The view's bar follows the module's progress events; its end is ScanFinished. Without a
  // connected transport only a box is shown.
  void RunChannelScan(const std::string& request, ChannelScanView& view);
  // The scan's progress event: the counter runs 1..100 and wraps to 1; the scanner shows it.
  void StepCyclicProgress();
  // Writes the twelve GSM test channels the module settled on into the channel set (its other
  // text unchanged); nothing when the set cannot be read or no module is connected.
  void SaveScannedChannels(const std::string& channelSet);

  // ---- Shut-down of the program ----
  // Resets the connected instrument (svReset) when a product and a transport are connected, unless
  // the last run left its test set unreset (its reset ended by the technician, its link failed):
  // that one is sent nothing. A test set that has just failed to answer (the last reply wait got no
  // reply) is waited for no longer than a stopped run's reset is; a sound one at its link's own
  // time-outs, until a second close (endShutDownReset).
  void ResetInstrumentForShutDown();
  // A second close of the window during its shut-down: the wait under way ends now and nothing
  // more is sent to the test set.
  void endShutDownReset();
  // Shuts a connected T635 down ("SYST:SHUT") when an instrument transport is configured, the
  // product is the T630 and the remembered answer is not 2 (never); without the remembered answer
  // 1 (always), confirm asks first. The transport is connected on a thread of its own first; when
  // that connect has not finished after six waits of 100 ms, nothing is sent.
  void ShutDownT635(int rememberedAnswer, const std::function<bool()>& confirm);
  // True while the shut-down's connect thread runs (it may outlive ShutDownT635).
  bool ShutDownConnectBusy() const { return *shutDownConnectBusy_; }

  // ---- Serial command channel ----
  CommandChannel& commandChannel() { return channel_; }

  RunOperator& op;
  RunDisplay& display;
  // The coupling-factor wizard as the engine and the interpreter see it; the windows install it.
  // Without one no wizard is open (mode 0, empty answers).
  CouplingWizardHost* couplingWizard = nullptr;

 private:
  // The end of a channel scan that an error left: text for its box, detail for the log.
  void endFailedScan(bool hooked, ChannelScanView& view, const std::string& text, const std::string& detail);
  // How a run ends: it ran to its end (counted by the fail lock or, when the fail lock refused
  // it, not), its test set's link failed (reported, not counted, and nothing more is asked of the
  // test set), or it was refused or broken off before (no GET_LOC, no report, no count).
  enum class RunExit { Finished, FinishedUncounted, LinkFailed, Refused };
  // The run end that every way out of a run passes: the shield box released, the command channel
  // closed, the run panel and windows idle, the events unhooked, the run's module references and
  // flags cleared; a finished run also ends with GET_LOC or "Test finished", the fail pop-up, the
  // fail-lock count and the disconnect.
  void endRun(RunExit exit);
  // GET_LOC, the run's last exchange with the test set. Its failure changes no verdict the report
  // has given: it is named in the log and a box (none when a Stop cut it short), and the run end
  // goes on.
  void releaseTestSet();
  // The test set as rows and log records name it: "T610 (TCP)".
  std::string testSetName() const;
  void runTestScript();
  // The run from the connection to the module's common interface on; after a run whose reset the
  // technician ended it begins with the model's reset (resetFirst).
  void runConnected(bool resetFirst);
  void refuseStart(const std::string& boxText, const std::string& logText, bool error);
  void endRunAfterException(const std::string& boxText, const std::string& logText, bool error);
  // The run that a link's failure ended: a FAIL row naming the device and the reason, the report.
  void endRunOnLinkFailure(const std::string& reason, bool ownChannel);
  // disconnectTransport of the run's module, its failure ignored.
  void disconnectQuietly();
  // The reset of a stopping failure (its row's stop-on-fail rule): at once, or, while the link
  // is in use below the row (a reply wait under way, a Stop being handled), once it is free. A
  // test set whose link has failed in this run, or that the run's Stop has reset, is asked for
  // nothing.
  void resetAfterStoppingFailure();
  // The resets that a Stop and stopping failures asked for while the link was in use, as one
  // reset, then the Stop's disconnect; nothing when none is pending.
  void finishPendingResets();
  void closeCommandChannel();
  bool checkCoupler();
  void checkCalibration();
  bool checkFailLock();
  void countRunForFailLock();
  void runPass();
  // One step of the run pass or of its preparation; a step that a Stop ended inside one of its
  // waits ends as a stopped step.
  void runStep(const std::string& word, std::vector<std::string>& fields);
  // The run selection's fields, into the run's state and the module.
  void takeRunSelection();
  // The run that the technician's Stop ended before the script's first step, in its preparation:
  // it ends without records, uncounted by the fail lock, the screen saying so.
  void endRunStoppedInPreparation();
  void readPass(const std::string& text);
  void appendTimeLine();
  std::string askFileNameIdentity(const std::string& prompt, const std::string& current);

  // The scanner shown while a channel scan runs, and its progress counter.
  ChannelScanView* channelScanView_ = nullptr;
  int channelScanCounter_ = 1;
  // The product's "COMMON2" interface while a run is active.
  void* common2_ = nullptr;
  // The configuration names a result folder (set by ApplyGeneralConfiguration).
  bool resultFolderConfigured_ = false;
  // Why the run start could not ask the test set for its calibration date (empty: it could).
  std::string calibrationFailure_;
  // Where the run is (RunPhases.h): one value, moved only by its events through the one table
  // (moveRun).
  RunLife life_;
  // What the run holds for the wait's end (finishPendingResets sends it).
  HeldWork held_;
  // How many steps the dispatcher is carrying out (it is re-entered inside a step).
  int stepsUnderWay_ = 0;
  // Moves the run by its table and carries out the work every row of it asks in the same way (the
  // reset notice, the ends of the waits); gives the work for what the caller does.
  unsigned moveRun(RunEvent event);
  // Shows (on) or takes back the run panel's notice of a stopped run's reset, whose button ends it.
  void showResetNotice(bool on);
  // Writes the run's records (reportGeneration) as its last work before its end, and marks them.
  void recordRun();
  // Runs an interpreter program; *dropped tells whether the Stop ended it before it closed its
  // output (no print-out was written).
  int runProgram(const std::string& programName, bool* dropped);
  // How the run's port openers tell of a port that cannot be opened: the operator's stop box.
  StopBox stopBox();

  RegistryFactory registryFactory_;
  std::unique_ptr<ModuleRegistry> theEngine_;
  // Why the last registry could not be made (its error text); empty while it was made.
  std::string registryFailure_;
  StepTables tables_;
  std::unique_ptr<RunEventHandlers> events_;
  std::unique_ptr<CouplingMeasurement> coupling_;
  std::unique_ptr<AgpsSteps> agps_;
  CommandChannel channel_;
  // Shared with the shut-down's connect thread, which clears it when the connect returns.
  std::shared_ptr<std::atomic<bool>> shutDownConnectBusy_ = std::make_shared<std::atomic<bool>>(false);
};

// The verdict rule of the main program's measurements: mode "<>" passes lower <= value <= upper,
// ">" value >= lower, "<" value <= upper; any other mode gives "". A FAIL adds one to failCount
// of common when one is given.
std::string CheckLimit(double value, double lower, double upper, const std::string& mode,
                       CommonTechnology* common = nullptr);
