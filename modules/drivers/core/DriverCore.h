#pragma once
#include <log4cxx/logger.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "TransportInterface.h"

namespace platform::waits {
class Errand;
}

// A CDMA band class as a model offers it: its word in scripts ("US800"), the band's frequency code
// on the instrument, its name in the phone's band printout, the failure code of a band fault and the
// keys of its coupling losses (RX and TX).
struct CdmaBandRow {
  const char* name;
  int frequencyCode;
  const char* printoutName;
  const char* failureCode;
  const char* rxCouplingKey;
  const char* txCouplingKey;
  // The band's word in the set-up record's traffic band when the model writes its own word there
  // (the T640's "CELL"); null: name.
  const char* setupName = nullptr;
};

// How an interface operation is wrapped (see DriverCore::wrapped).
enum class WrapForm {
  Full,          // transport check, connect_, then the work inside the four catch clauses
  CatchOnly,     // catch clauses only
  CheckCatch,    // transport check and catch clauses, no connect_
  CheckConnect,  // transport check and connect_, exceptions pass unlogged
  Direct,        // the routine runs directly, exceptions pass unchanged
  Nothing,       // the operation does nothing
};

// What the stop after a failed IMEI comparison releases: the phone's call or registration on every
// network, the GSM call only, or nothing.
enum class ImeiStopRelease { EveryNetwork, GsmCall, Nothing };

// T630
// An operation a model refuses, and how: the operator is told in a CONTINUE box, the run goes
// on, nothing is sent.
enum class RefusalKind {
  ContinueBox,
  // T650
  Abort,         // the text as information for a second, "Command not supported,,,,,FAIL", the run stops
  BluetoothBox,  // the CONTINUE box only while the Bluetooth test is switched on
  Silent,        // nothing but the transport test of its wrap form
  // T640
  // A FAIL result row of the text and a log record; nothing counts as failed.
  FailRow,
};
struct CommonRefusal {
  const char* operation;  // "COMMON_powSupply"
  RefusalKind kind;
  const char* text;  // the box text, naming the model
  // T650
  // The transport test before the refusal: Full, CheckCatch (no connect_) or CatchOnly (none).
  WrapForm wrap = WrapForm::Full;
};
// A call system of the battery test: the test set's answer to ":CONF:CSYS?" (quotes included),
// the query of its signalling condition, the condition's "on a call" bit, and whether the result
// goes to the CDMA results buffer (else to a data line).
struct BatterySystemRow {
  const char* answer;
  const char* statusQuery;
  int connectedMask;
  bool cdmaBuffer;
};

// What distinguishes one product module built on this core: its model name (the registry files
// the object under it), version and logger name, the instrument's name in texts shown to the
// operator, the technologies and transports it offers, the CDMA band classes it knows, and what it
// leaves out of the family's tables. A model is its profile plus the technology routines it links.
struct ProductProfile {
  const char* moduleName;
  const char* moduleVersion;
  const char* loggerName;
  const char* instrumentName;
  std::span<const char* const> technologies;  // supportsTechnology; "COMMON" and "PRODUCTMODULE" too
  std::span<const char* const> transports;    // supportsTransport
  std::span<const CdmaBandRow> cdmaBands;
  // Limit items the model's limit table lacks: their lines change nothing.
  std::span<const char* const> excludedLimitKeys = {};
  // "WCDMA Frequency Error" and "HSDPA Frequency Error" also set the Band VII bounds.
  bool combinedFrequencyErrorSetsBandVII = true;
  // Phone-record keys the model ignores (upper case, as the record reader compares them).
  std::span<const char* const> excludedRecordKeys = {};
  // Mobile-settings keys the model does not know.
  std::span<const char* const> excludedSettingsKeys = {};
  // An "EVDO TEXT$" value may start with "FAIL_POPUP=", which asks for a pop-up on an EV-DO failure.
  bool evdoTextFailPopup = true;
  // svReset and disconnectTransport without a transport throw 10103 instead of doing nothing.
  bool transportRequired = false;
  // A record without values for "(SBC73132TCK)" offers the X-Y shuttle in a shield box that the
  // record has values for, instead of the standard shuttle.
  bool tckOffersXyShuttle = false;
  // After the operator switched the shuttle, the record is read again for the new coupler.
  bool rereadsRecordAfterShuttleSwitch = false;
  // The parameter-error report also logs "Parameter Error StopTest".
  bool parameterErrorLogLine = true;

  // T630
  // An answer holding "-nan" reads, and is logged, as "-9999" (the invalid reading).
  bool nanAnswerInvalid = false;
  // An operating-system fault ("QNX") in the error queue ends the run with the advice to restart the
  // test set; the test set is neither reset first nor rebooted.
  bool systemErrorRestartAdvice = false;
  // The reset also switches the audio generator and analyser to their defaults (audio option).
  bool resetAudioDefaults = true;
  // The option check: ",HANDOVER" raises the handover option; the transport is closed after
  // "*OPT?".
  bool readsHandoverOption = false;
  bool disconnectAfterOptions = true;
  // The calibration date is "*CAL?" read as year,month,day (else "DEVI:SET:CALI:DATE?" by length).
  bool calibrationYearMonthDay = false;
  // The firmware check takes one required version, the third argument; else the first applies
  // below firmware 10 and the second above it.
  bool versionCheckThirdArgument = false;
  // COMMON operations the model refuses.
  std::span<const CommonRefusal> commonRefusals = {};
  // The battery test's call systems; empty: the family's GSM, CDMA, WCDMA, EV-DO and AMPS.
  std::span<const BatterySystemRow> batterySystems = {};
  // The end of the run hands the test set back to local operation ("SYST:COMM:LOC").
  bool localAfterPreload = false;
  // The TD-SCDMA coupling table holds triples (frequency, receive loss, transmit loss) of the
  // record values, without offsets, and is not switched on; the coupling model knows the TD-SCDMA
  // network.
  bool tdscdmaCouplingTriples = false;
  bool couplingModelTdscdma = false;
  // The model keeps no CDMA user coupling data: "AUTO" is a stored table's name like any other, and
  // automatic coupling on the CDMA network identifies the phone as on every other network.
  bool noCdmaUserCouplingData = false;
  // The Bluetooth test: the module's baud rate and the progress shown at its five stages (set-up,
  // defaults, status query, status answer, inquiry); the end shows the last stage's plus 5.
  const char* bluetoothBaud = "9600";
  std::array<int, 5> bluetoothProgress = {5, 15, 25, 35, 45};

  // T650
  // The limit items the model's limit table has; empty: every item of the catalogue.
  std::span<const char* const> limitKeys = {};
  // An error found in the error queue is followed by "*RST" and the reset (no reboot); a fault of
  // the operating system ("QNX") asks for a restart of program and test set. During automatic
  // coupling only the error lines are written.
  bool systemErrorResetAfterRst = false;
  // The information text of the phone look-up; null: the "InformationBoxes" entry.
  const char* readingMobileText = nullptr;
  // The phone look-up shows the health-check form (special picture, no coupler position) while the
  // health check runs; else always the position form.
  bool healthCheckPhoneLookup = true;
  // An IMEI mismatch that stops the test also marks the script as no longer running.
  bool imeiStopEndsScript = false;
  // After that "*RST" the instrument reset (svReset) runs too.
  bool systemErrorInstrumentReset = true;
  // COMMON_ReadChannelLimits reads the manufacturer's channel ranges from the channel file's text
  // into scanChannelLimits; else it does nothing.
  bool readsChannelLimits = false;
  ImeiStopRelease imeiStopRelease = ImeiStopRelease::EveryNetwork;

  // The CDMA results-buffer lines are added whatever the run's results-buffer switch holds.
  bool cdmaResultsBufferAlwaysOn = false;
  // The operator's CDMA voice checks unlock the shield box before the box and ask for it closed
  // after.
  bool cdmaVoiceShieldBox = true;

  // T640
  // The exchange: ":" before a command or query that starts with neither ":" nor "*"; "\r" after the
  // text on GPIB; the serial line's time-out set before every query (0: left alone); whether a
  // reply is read after a command; an empty answer read once more from the transport.
  bool colonPrefix = false;
  bool gpibCarriageReturn = false;
  int serialQueryTimeout = 0;
  bool commandReadsReply = true;
  bool emptyAnswerReadAgain = false;
  // The error queue is read with this query, up to 20 times, until the exact answer 0,"No error"
  // (null: the count, then the next entries).
  const char* errorQueueQuery = nullptr;
  // The operating-system fault's box text (null: the restart advice above); a fault then writes no
  // data line of its own.
  const char* systemErrorFatalText = nullptr;
  // Each error entry is also logged at INFO behind this text (null: not logged).
  const char* systemErrorEntryLog = nullptr;
  // After a system error the test set is reset; during automatic coupling the run stops.
  bool systemErrorResets = true;
  bool autoCouplingErrorStops = true;
  // The identification waits 1000 ms after connecting and sends "*CLS" first on the serial line; a model number of an
  // older set's identity replaced by the model's own; the firmware loses its last character; the TCP/IP address line.
  struct IdentityRewrite {
    const char* contains;
    const char* from;
    const char* to;
  };
  bool identifyClearsStatus = false;
  std::span<const IdentityRewrite> identityRewrites = {};
  bool firmwareDropsLastCharacter = false;
  bool identityAddressLine = true;
  // The option check reads this query's decimal option word (null: "*OPT?" and its texts); the
  // PCS band flags follow the model family rows (model text prefix, whether the PCS band choice
  // bit 0x800 means the Korean band).
  const char* optionWordQuery = nullptr;
  struct PcsFamilyRow {
    const char* modelPrefix;
    bool choiceMeansKorean;
  };
  std::span<const PcsFamilyRow> pcsFamilies = {};
  // The missing-option report names the PCS, dual-band and handoff options by the instrument's band
  // flags, with these built-in texts (key, text) when MissingOption.ini lacks them.
  struct MissingOptionText {
    const char* key;
    const char* text;
  };
  std::span<const MissingOptionText> missingOptionTexts = {};
  // The calibration date is ":CAL:DATE?" answered "MON DD, YYYY" in quotation marks.
  bool calibrationMonthName = false;
  // The carrier key "CDMA BAND&" by rows: a value the rows lack changes nothing (none: the
  // family's own rule). A null secondary band keeps it.
  struct CarrierBandRow {
    const char* value;
    const char* primary;
    const char* secondary;
    const char* controlChannel;
    const char* bandText;
  };
  std::span<const CarrierBandRow> carrierBandRows = {};
  // The script start: "*CLS" on the serial line, "*RST" and ":CALL:FCC OFF;*OPC?" only, with no
  // audio, result-format or error-queue commands.
  bool plainInitProgram = false;

  // T670
  // A command reads (and drops) one reply only on the TCP transport; elsewhere none.
  bool commandReplyOnTcpOnly = false;
  // The error-queue check of systemErrorResetAfterRst without the reset: a fatal entry also writes
  // the "! FATAL ERROR !" data line, and the run ends with the abort line alone.
  bool systemErrorAbortWithoutReset = false;
};

// A command as the SCPI trace shows it: the argument of a command that carries a subscriber key is
// hidden.
std::string traced(const std::string& command);

// Whether the name is one of the list's (exact comparison).
bool profileListHolds(std::span<const char* const> list, const std::string& name);

// The wrap form of an interface operation by its name; Full for every operation not listed.
WrapForm wrapFormOf(const char* operation);

// The generic driver core every test-set model derives its product object from: the
// product-module contract, the shared technology base with the COMMON operations, the SCPI
// exchange and error queue, results and waits, limits, settings files, options, the phone database
// and the coupling tables. A model's class adds the technology interfaces and their routines; the
// routines of those technologies that the core itself calls are virtual here; a model without the
// technology leaves them to the core's versions, which fail with noRoutine. All its work runs on the caller's (UI)
// thread.
class DriverCore : public ProductModule, public CommonTechnology {
 public:
  explicit DriverCore(const ProductProfile& profile);
  DriverCore(const DriverCore&) = default;
  DriverCore& operator=(const DriverCore&) = default;
  ~DriverCore() override;

  const ProductProfile& profile() const { return *profile_; }

  // ---- ProductModule ----
  std::string getModuleName() override;
  std::string getModuleVersion() override;
  void registerEngine(void* registry) override;
  bool supportsTechnology(std::string name) override;
  bool supportsTransport(std::string name) override;
  bool selectTransport(std::string name) override;
  bool selectTechnology(std::string name) override;
  // The product and COMMON interfaces; a model adds its technologies' interfaces.
  void* getModuleReference() override;

  // ---- CommonTechnology: COMMON interface ----
  std::string identifyDevice() override;
  void disconnectTransport() override;
  void COMMON_audioOption(std::string a, std::string b, std::string c, vs& results) override;
  void COMMON_bluetooth(vs& results) override;
  void COMMON_checkVersion(vs args) override;
  void COMMON_getLocal(vs args) override;
  void COMMON_continueStopWatch() override;
  void COMMON_pauseStopWatch() override;
  void COMMON_resetStopWatch() override;
  void COMMON_limit(std::string name) override;
  void COMMON_channel(std::string name) override;
  void COMMON_couplingData(vs args, vs& results) override;
  void COMMON_couplingLoss(std::string name, vs& results) override;
  void COMMON_description(std::string text) override;
  void COMMON_fixText(std::string text, vs& results) override;
  void COMMON_imeiRdcmp(vs& results) override;
  void COMMON_lap(vs args, vs& results) override;
  void COMMON_message(std::string text) override;
  void COMMON_orderNr(vs args, vs& results) override;
  void COMMON_userQuery(std::string question, std::string label, vs& results) override;
  void COMMON_pause() override;
  void COMMON_powMeas(std::string arg, vs& results) override;
  void COMMON_powSupply(std::string arg) override;
  void COMMON_powVolt(std::string arg) override;
  void COMMON_pushResult(vs args, vs& results) override;
  void COMMON_rem(std::string text) override;
  void COMMON_stop() override;
  void COMMON_timeStamp(std::string eventName, vs& results) override;
  void COMMON_wait(std::string arg) override;
  void COMMON_BatteryTest(vs& results) override;
  void InitProgram() override;
  void COMMON_ScpiCmd(std::string command) override;
  std::string COMMON_ScpiAsk(std::string command) override;
  void svReset() override;
  void svCheckOption() override;
  std::bitset<86> svGetMobileDbEntry(std::string imei) override;
  void COMMON_ChScan(std::string arg) override;
  int COMMON_ScanChannel(double channel) override;
  void COMMON_ReadChannelLimits(std::string file) override;
  void COMMON_StoragePath(std::string path) override;
  SYSTEMTIME COMMON_CalibrationAsk() override;
  // The manufacturer's channel ranges (minimum, maximum) that COMMON_ReadChannelLimits reads: 900
  // low, mid, high with a primary and an extended pair each, then one pair each for 850, 1800 and
  // 1900 low, mid, high.
  double scanChannelLimits[30] = {};

  // ---- Driver core operations (used by the module's own routines; public for its tests) ----

  // The method wrapper of the interface operations: runs work in the given form; operation, file
  // and line locate the ERROR records.
  template <class Work>
  auto wrapped(WrapForm form, const char* operation, const char* file, int line, Work&& work) -> decltype(work());
  ProductModuleException* getProductModuleException(int code, std::string text);
  // The module's failure for an operation or core routine that the model has no routine for (the
  // core's routines of a technology the model lacks, an operation its profile refuses): logs nothing
  // itself and throws ProductModuleException 10101 naming the operation, which the wrapper logs.
  [[noreturn]] void noRoutine(const char* operation);
  // Whether the model has the CDMA band class of this canonical name ("US800", "IMT2000").
  bool knowsCdmaBand(const std::string& name) const;
  // Whether the model offers the technology (its profile's list).
  bool offersTechnology(const std::string& name) const;
  std::string removeSpaces(std::string text);
  int isNumeric(std::string text);

  // SCPI exchange, error queue and identification.
  void logMessage(const std::string& text);
  // The exchange of a step. Once the step is stopped (runhooks::stepStopped) it sends nothing more:
  // a command is not sent, a query answers an empty text; the run's reset after the Stop goes out.
  void sendSCPICmd(const std::string& command);
  std::string sendSCPIAsk(const std::string& command);
  bool refusedAfterStop(const std::string& command);
  // While one lives, the link writes the trace's ">>SCPI|" line of the command it is handed once
  // that line has gone out (TransportInterface::lineSent), at the time it went out: a line that a
  // Stop, a Cancel or a failed write kept back is not traced as sent.
  class SentTrace {
   public:
    SentTrace(DriverCore& core, TransportInterface* link, const std::string& command);
    ~SentTrace();
    SentTrace(const SentTrace&) = delete;
    SentTrace& operator=(const SentTrace&) = delete;

   private:
    TransportInterface* link_;
    std::function<void()> outer_;
  };
  std::vector<std::string> getInternalErrorQueue();
  void clearSystemError();
  void ClearSysErrors(vs& results);
  int svCheckSystemError(vs& results);
  void getDeviceIdentificationInfo();
  // Keeps the firmware version field of an identity answer ("*IDN?" field 3, as sent): the text in
  // firmwareVersionText and its three numbers. The option check and the device identification both
  // learn the firmware here, so every reader sees the test set last asked.
  void rememberFirmware(const std::string& versionField);
  // The firmware version read as a number ("15.10.2" is 15.1); 0 before the test set was asked.
  double firmwareVersionValue() const;

  // Result lines, verdicts, failure codes, clocks.
  double getClock();
  double stopWatchTime();
  std::string stopWatchTimeToString();
  std::string svPfCheck(double value, double lower, double upper, const std::string& mode);
  // Adds a failure code ("9-0,") unless failureCodes already holds that whole code.
  void addFailureCode(const std::string& code);
  // "key" + resultPrefix + run-clock seconds (two decimals) + "," + values: a measurement data line.
  std::string measurementDataLine(const std::string& key, const std::string& values);

  // The wait convention of the routines that wait for the phone or the instrument.
  struct WaitStep {
    std::string title;              // box title in SpecialUserEntries.ini ("InformationBoxes")
    std::string defaultText;        // built-in box text
    bool withShieldBox = false;     // also fetch the "<title> w C733" text and ask the shield box
    std::string shieldDefaultText;  // built-in text for a station with a shield box
    std::string label;              // progress label ("Register UE")
    int timeoutSeconds = 0;
    std::string query;        // sent once per round
    std::string expected;     // the answer contains this text on success
    std::string statusLine;   // time-out result line ("Registration failed !,,,,,FAIL")
    std::string failureCode;  // added once on time-out
    std::string dataKey;      // data line on success: key ...
    std::string dataValues;   // ... and its values
  };
  // True on success; false after a time-out or when stopFlag ended the wait.
  bool waitFor(const WaitStep& step, vs& results);

  // ---- Routines of the technology command sets that the driver core calls ----
  // (the preload, the reset and the coupling commands reach them; CoreRoutines.cpp holds the
  // versions of a model without the technology.)
  virtual void svGsmNetwork(std::string networkType, vs& results);
  virtual void svGprsNetwork(int network, vs& results);
  virtual void svEgprsNetwork(int network, vs& results);
  virtual void svConfigBsLevel(double level, vs& results);
  virtual void setBcch(std::string channel);
  virtual void svConfigChannel(double baseLevel, double first, double second, vs& results);
  virtual void svTerminateCallByBs(vs& results);
  // Asks the operator to switch the phone into the 850 and 1900 MHz band ("TRIPLEBAND," data line).
  void svTriplebandInstruction(vs& results);
  virtual void svGprsDetach(vs& results);
  virtual void egprsDetach(vs& results);
  virtual void svWcdmaNetwork(vs& results);
  virtual void svTerminateLoopbackByNB();
  virtual void unregisterUe();
  virtual void evCdmaNet(vs& results);
  // The CDMA control channel: band, channel, SID, base level, MCC, MNC and NID ("SAME" keeps one).
  virtual void evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                          std::string mnc, std::string nid, vs& results);
  virtual void CheckSetCDMALevel(std::string level, vs& results);
  virtual void evCdmaResultsBufferAdd(std::string name, std::string a, std::string b, std::string c, std::string d,
                                      vs& results);
  virtual void evdoCdmaNet();
  virtual void evdoCdmaSetBaseLvl(std::string level, vs& results);
  virtual void evCdmaUserCplData(vs& results);
  // The phone's current transmit power, count readings averaged, and the power-control mode or step
  // count ("UP", "DOWN", "ALT", "RESET", +-steps); the CDMA reference coupling steers through them.
  virtual void evCdmaMeasCurrentPower(vs& results, std::string count);
  virtual void evCdmaSetPowerControl(std::string mode, vs& results);

  // ---- Limits and channel files, settings files, option and firmware checks, script commands
  // (Limits.cpp, SettingsFiles.cpp, Options.cpp, ScriptCommands.cpp) ----
  // Stores the values in settingsLines into the limit members of the item (unknown items: nothing).
  // A model with limit items of its own (T670) takes them first.
  virtual void initLimit(std::string item);
  // COMMON_limit's work; false when the limit file is missing (reported as a failure of the run).
  bool loadLimitFile(const std::string& name);
  // Reads the carrier's section of Data\Init\carrier.ini (CDMA/EV-DO network settings).
  void svReadCarrierSettings(std::string carrier);
  void svReadCarrierSettingsSwitch(std::string key);
  // Reads the phone group's section of Data\Init\mobilesettings.ini.
  void svReadMobileSettings(std::string group);
  void svReadMobileSettingsSwitch(std::string key);
  // Reports an instrument option a command needs and stops the run.
  void getMissingOption(std::string option);
  // The MissingOption.ini keys reported for a missing option, in order.
  std::vector<std::string> missingOptionKeys(const std::string& option) const;
  // The option check of a model whose options come as one decimal word (optionWordQuery).
  void readOptionWord();
  // Syntax help of a CDMA command given the wrong number of parameters; stops the run.
  void PrintParameterErrorMessage(std::string syntax, int count);
  // GSM network, BCCH and traffic channel set-up of the coupling measurements.
  void svSetupNetwork(int networkType, double bcch, double third, double fourth, double fifth);

  // ---- Power supply, AT-command channel, audio and Bluetooth (PowerSupply.cpp, AtChannel.cpp,
  // Audio.cpp) ----
  void svPowSupply(std::string state);
  void svPowVoltage(std::string voltage);
  void svPowMeasure(std::string mode, vs& results);
  // The phone's AT-command line on the serial port in atPort (opened by the main program).
  void AtComSend(std::vector<std::string> parts);
  std::string AtComReceive();
  void AtComEnd();
  // One line to, and one answer from, a serial port that the main program opened (the phone's AT
  // line or a second test set). A null port writes nothing. The read takes up to 255 bytes at a
  // time until LF or XON, drops XON/XOFF and leading CR/LF, and throws TransportException 10074
  // when a read fails or 10076 after ten empty reads; it never closes the port. phoneLine logs
  // every read and keeps the operator's window alive.
  void writeSerialLine(void* port, const std::string& line);
  std::string readSerialAnswer(void* port, bool phoneLine);
  void svAudioVolume(std::string name, std::string frequency, std::string volume, vs& results);
  void svAudioSpeechLoopback(std::string name, vs& results, std::vector<std::string> commands, void* port);
  void AudioSpeechLoopback_2Btn(vs& results, std::string name);
  void AudioSpeechLoopback_3Btn(vs& results, std::string name);
  void Query_CMD(std::vector<std::string> values);
  void svBluetooth(vs& results);
  // Adds the audio failure code of the current GSM band ("3-2," .. "3-5,").
  void addAudioBandFailureCode();

  // ---- Phone database, coupler position, band bookkeeping (PhoneDatabase.cpp, CouplerPosition.cpp,
  // BandBookkeeping.cpp) ----
  // Records the band (GSM/WCDMA channel number, CDMA/EV-DO band class) in r_cpl/rw_cpl/bandNumber.
  void rememberCoupling(double channel);
  // Coupling data does not fit the phone: tells the operator, fails and stops the run, resets.
  void messageWrongCpl();
  // Shows the coupler position picture (BITMAP3EVENT) for CoupPos$ and couplerType.
  void svCouplerPos();
  int identifyMobileNeu(std::string imei);
  void findMpFile(std::string model);
  std::string assignTac(std::string imei);
  void getMobileParameter(std::string model);
  int checkBand(std::string name);
  void CalcImeiCd(std::string& imei);

  // ---- Channel words (ChannelWords.cpp) ----
  // The channels of the last channel allocation: rows base, _UP, _TRI; columns LOW, MID, HIGH, BCCH.
  double allocatedChannels[3][4] = {};
  int getTchType(const std::string& word);          // index of a channel word, 99 for any other
  double channelOfWord(const std::string& text);    // a channel word's ARFCN, else atoi
  double channelOrNumber(const std::string& text);  // a channel word's ARFCN, else the number

  // ---- Exchanges on a worker thread (WorkerExchange.cpp) ----
  // For exchanges that keep the test set busy for seconds: one worker alone uses the transport
  // while the caller waits for it through the one wait (the window pumped) and raises
  // SETCURRENTPROGRESSEVENT with a counter (1 .. 100, then 0, 1 ...) and the progress text every
  // 200 ms, then once with 0 and an empty text. The caller's wait ends as soon as the exchange has
  // ended; a Stop ends the exchange as it ends one of the caller's thread (a read of the worker
  // fails as a silent device's) and sets stopFlag. An exception of the worker reaches the caller.
  // Traced as the plain exchanges.
  void commandOnWorker(const std::string& command, const std::string& progressText);
  std::string queryOnWorker(const std::string& command, const std::string& progressText);
  // The worker exchange under way, null when none (set and read on the caller's thread only).
  platform::waits::Errand* workerErrand = nullptr;
  // An interface operation that reaches the module through the pump of a worker's wait (the
  // Stop's reset and disconnect, a closing window) first waits here, pumping the window, until the
  // worker's exchange has ended (given up on a Stop): the worker alone uses the transport until then.
  void awaitWorkerExchange();

  // ---- Coupling-loss tables and coupling commands (CouplingTables.cpp, CouplingCommands.cpp) ----
  // Sends the phone's table "auto_cpl.cpl" for the running network and band. The arrays it sends
  // hold the compensated values afterwards (record value + coupling offset + splitter loss); a
  // repeated call for the same phone starts again from the record values and sends the same table.
  void tacCpl(std::string imei);
  // The coupling arrays tacCpl has compensated: the record values each started from and the values
  // written, keyed by the array's place in the run data (so a copied module keeps them right). An
  // array that no longer holds the written values has been loaded anew and counts as record values.
  struct CompensatedArray {
    double record[3];
    double written[3];
  };
  std::map<std::ptrdiff_t, CompensatedArray> compensatedArrays;
  // The record values of a coupling array: those it held before tacCpl compensated it, else its own.
  const double* couplingRecordValues(const double* array) const;
  // Called by whatever loads new values into a coupling array (record, defaults, cable losses).
  void forgetCompensation(const double* array);
  // Writes the cable losses into the coupling arrays and sends and selects "cable_cpl.cpl".
  void cableCpl();
  void couplingLoss(std::string name, vs& results);
  void svSetCouplingLoss(std::string name, vs& results);
  void svSetCouplingData(std::string name, std::string data, vs& results);
  // Workers of the coupling-auto and coupling-model commands of the technologies.
  void couplingAuto(std::string network, vs& results);
  void couplingModel(std::string network, vs& results);
  void svSetAutoCpl(vs& results);
  void messageNoCpl(vs& results);
  // The run stops without the phone's coupling values: the failure row item + ",,,,,FAIL", "9-0,",
  // the log line, the fail count, the stop and the progress cleared. The caller releases the call
  // and resets the instrument afterwards, so that a release that fails cannot lose the failure.
  void recordNoCouplingValues(const std::string& item, const std::string& logText);

  // ---- Product members ----
  int firmwareMajor = 0;
  int firmwareMinor = 0;
  int firmwareBuild = 0;
  std::string deviceIdentity;
  std::string serialNumber;
  TransportInterface* transport = nullptr;
  void* registry = nullptr;
  log4cxx::LoggerPtr logger;
  std::string technologyName;
  uint32_t bandFlags[3] = {0, 0, 0};
  std::string couplerPictureText1;
  std::string couplerPictureText2;
  void* atPort = nullptr;
  bool atAppendCrLf = true;
  bool audioLoopFlag = false;
  std::vector<std::string> audioLoopValues;
  // Set while the end of a run sets the next phone's network up: the phone's CDMA text, shown by
  // the run's own network step, is not shown again then.
  bool preloadingNetwork = false;
  bool showsCdmaText() const {
    return !preloadingNetwork && CM_Line != "CDMA network activated" && CM_Line.find("CM=") == std::string::npos;
  }

 private:
  void logError(const char* operation, const char* file, int line, const std::string& message);
  const ProductProfile* profile_;

 public:
  // The answers of "*IDN?" and "*OPT?" that the last option check read.
  std::string identityAnswer;
  std::string optionAnswer;
  // T640
  // The option word's flags (bit n sets flag n; flags are only ever set) and the PCS band flags the
  // model family rows derive from it: flag 3 dual-band PCS, 9 band handoff, 10 both PCS bands,
  // 11 PCS band choice, 12 radio configuration.
  std::array<int, 13> optionWordFlags{};
  int usPcsBand = 0;
  int koreanPcsBand = 0;
  // The text a command or query goes out as (the profile's prefix rule).
  std::string dialectText(const std::string& command) const;
  // T630
  // The handover option of the last option check (models whose profile reads it).
  int handoverOption = 0;
  // The profile's refusal row of an operation, null when the model does not refuse it; refuse runs
  // the row inside its own wrap form.
  const CommonRefusal* refusalOf(const char* operation) const;
  void refuse(const CommonRefusal& refusal);
  // The error-queue check of a model that resets with "*RST" (systemErrorResetAfterRst).
  int checkSystemErrorWithRst(vs& results);
};

// Marks a network preload at the end of a run for as long as it lives, also when the set-up throws.
class PreloadScope {
 public:
  explicit PreloadScope(DriverCore& core) : core_(core) { core_.preloadingNetwork = true; }
  ~PreloadScope() { core_.preloadingNetwork = false; }
  PreloadScope(const PreloadScope&) = delete;
  PreloadScope& operator=(const PreloadScope&) = delete;

 private:
  DriverCore& core_;
};

// ---- The wrapper ----
template <class Work>
auto DriverCore::wrapped(WrapForm form, const char* operation, const char* file, int line, Work&& work)
    -> decltype(work()) {
  using Result = decltype(work());
  if (workerErrand != nullptr) awaitWorkerExchange();
  switch (form) {
    case WrapForm::Nothing:
      return Result();
    case WrapForm::Direct:
      return work();
    case WrapForm::CheckConnect:
      if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
      transport->connect_();
      return work();
    default:
      break;
  }
  try {
    if (form != WrapForm::CatchOnly) {
      if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
      if (form == WrapForm::Full) transport->connect_();
    }
    return work();
  } catch (TransportException*) {
    throw;
  } catch (ProductModuleException* e) {
    logError(operation, file, line, e->text.empty() ? std::to_string(e->code) : e->text);
    throw;
  } catch (std::exception* e) {
    logError(operation, file, line, e->what());
    delete e;
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    logError(operation, file, line, "10101");
    throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

#define MT610_WRAP(form, operation, ...) wrapped(form, operation, __FILE__, __LINE__, __VA_ARGS__)
