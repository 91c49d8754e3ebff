#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ConfigLookup.h"
#include "ScopeBits.h"
#include "ScriptParser.h"
#include "settingsfiles.h"

// The state of the main program's test run: flags that the run loop, the dispatcher, the event
// handlers and the Stop button share, the run's result lines, and what the run start took from the
// run panel and the configuration. One object, owned by the run controller; every handler reads
// the flags again after a call that can pump window messages (the Stop button may have run).
struct RunState {
  // From the run start until the run has ended, its unwinding after a Stop included; no run starts
  // while it is set.
  bool runInProgress = false;
  // 1 while a run is active; the Stop button, a cancelled "isn't supported" box, TESTOVEREVENT and
  // the run end clear it. Prompts and displays do nothing while it is 0.
  int scriptRunning = 0;
  // 1 when the run is treated as broken off by the technician.
  int userBreakRequested = 0;
  // Run state shared with the end-of-run print program: 0 idle, 1 running, 2 error or jump
  // pending, 3 stop.
  unsigned char scriptRunState = 0;
  // The technology the script has switched to ("GSM", "GPRS", "EDGE", "WCDMA" ...); emptied by the
  // run preparation.
  std::string currentTechnology;

  // Raw result lines and data lines of the current pass, closed by the time line.
  std::vector<std::string> runResults;
  // The step table filled by the read pass.
  ScriptStepMap scriptSteps;
  // Seconds since the run clock's start, copied at the end of each pass.
  double elapsedSeconds = 0.0;
  // Whole seconds of the last pass.
  int runSeconds = 0;

  // An instrument transport is configured (Settings.xml "DefaultTransport" is not "none").
  bool defaultTransportSet = false;

  // The run selection: the whole text and its fields.
  std::string runSelection, scriptPath, group, subgroup, bluetoothText, carrier;
  // The script chosen in the run panel.
  std::string scriptName;
  std::string equipment;
  bool configLocked = false;
  bool couplingMeasurementActive = false;
  int wizardCheckState = 0;

  // Stopwatch markers: a FIXTEXT "SPLIT" step used the stopwatch; the print-out evaluated it.
  bool stopwatchInUse = false;
  bool stopwatchStopped = false;
  bool printoutEvaluated = false;

  // Result recording: FAIL rows counted in this run, and what the configuration says about them
  // (0 count, 1 stop after the first fail, 2 stop unless the item is Bluetooth or WiFi).
  int failedResultCount = 0;
  int stopOnFailMode = 0;

  // Counters of the program's own steps.
  int pageCounter = 0;
  int callSetupCount = 0;

  // The phone's identity after which the result file is named, the print-out's path (set by the
  // print program) and what the Report Summary row takes from the print program.
  std::string phoneSerialNumber;
  std::string resultFilePath;
  std::string failureCodeText;
  std::string phoneText;
  std::string currentPhonePicture;

  // Calibration indicator of the main window: text ("CAL", "DUE n", "UNCAL"; empty when hidden),
  // colour (RGB) and the header text "Cal: yyyy-mm-dd".
  std::string calibrationState;
  unsigned calibrationColour = 0;
  std::string calibrationDate;

  // Fail lock of the run button: mode (0 off, 1 percent, 2 consecutive, other both), its limits
  // and the counters kept in faillock.ini.
  int failLockMode = 0;
  int failLockPercent = 0;
  int failLockConsecutive = 0;
  FailLockCounters failLock;

  // Test result SMS: 1 standard, 0 on the screen, 9 none.
  int resultSmsMode = 9;
  std::string splitterType;

  // Result-file header values (txtfileformat.ini).
  std::string headerUserName, headerCompany, headerAdditional;
  int headerDateFormat = 0, headerCplInfo = 1, headerCplFactors = 1, headerCalibration = 0;

  // The loaded configuration's section bodies, in file order.
  std::vector<std::string> configSections;

  // The T790 test set: initialised (its session exists), in use and ready for the run, dual-set
  // hardware, and its identity. The windows and the run read these flags here only.
  bool t790Initialised = false;
  bool t790InUse = false;
  bool t790Ready = false;
  bool t790DualCard = false;
  std::string t790SerialNumber, t790FirmwareVersion, t790IpAddress;
  // The LTE session runs a TDD band.
  int lteTddMode = 0;

  // A-GPS: the trial cable loss handed to the GPS proxy (dB), the carrier-to-noise ratio of the last
  // session (0: none) and the proxy's start status (4: started).
  double agpsCableLoss = 0.0;
  double agpsMobileCNo = 0.0;
  short agpsStartStatus = 0;

  // X2T test selection: the group, a blank and the subgroup of the MEID2TEST entry that chose the
  // phone's script, and the look-up of the phone's LTE bands by its TAC (installed by the T790
  // side; it also sets the module's coupling-loss mark). Without the look-up a phone has no LTE
  // bands beyond its mobile-database entry.
  std::string phoneGroupText;
  std::function<ScopeBits(const std::string& imei)> findTacEntry;
  // The phone's LTE coupling as the T790 session holds it: per band number 0-49 the low, mid and
  // high coupling losses (dB) and the losses it composed last. Installed by the session.
  struct LteCoupling {
    std::array<std::array<double, 3>, 50> uplink{}, downlink{};
    double uplinkLoss = 0.0, downlinkLoss = 0.0;
  };
  std::function<LteCoupling()> lteCoupling;

  // ---- The run configuration's parsed fields, its LTE settings and the phone-model databases ----
  // The fields of configSections, parsed again whenever the bodies change.
  ConfigTable configTable;
  // LTE authentication on, AKA with the Milenage algorithm on, the key K and the operator value OP.
  int lteAuthentication = 0;
  int akaMilenage = 0;
  std::string lteKValue, lteOpValue;
  // LTE splitter losses in dB by band number 1 to 50 (entry 0 unused).
  std::array<double, 51> lteDlSplitterLoss{}, lteUlSplitterLoss{};
  // LTE test channels by level (0 LOW, 1 MID, 2 HIGH) and band number: the uplink centre frequency
  // in MHz and the downlink one derived from it; coupling offsets in dB of bands 1 to 49.
  std::array<std::array<double, 50>, 3> lteUlChannel{}, lteDlChannel{};
  std::array<double, 50> lteUlCouplingOffset{}, lteDlCouplingOffset{};
  // The phone-model database folder (empty: the program folder's Data\CPL_DB), and the model and
  // the database label of the last record handed to the product module.
  std::string phoneDatabaseFolder;
  std::string phoneModelText, phoneDatabaseLabel;
};
