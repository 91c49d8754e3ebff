#pragma once
// The T790 session of the main window: the state the T790 commands share, the T790 initialisation,
// its connection settings, the T790 command dispatcher and the routines the T790 commands share
// (result-code check, call check and release, cell parameters, scheduler texts, security, shut-down).
// Everything runs on the window's thread, inside or outside a run.
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionController.h"

class RunController;
class CommonTechnology;

namespace t790 {

// What the session asks of the windows.
class SessionWindow {
 public:
  enum class Icon { None, Stop, Error };
  virtual ~SessionWindow() = default;
  // A modal box with an OK button and this caption; topMost keeps it above every window.
  virtual void messageBox(const std::string& text, const std::string& caption, Icon icon, bool topMost) = 0;
  // The "Settings for TCP/IP" dialog shown with the interface text; the dialog's interface text
  // after OK, nothing after Cancel.
  virtual std::optional<std::string> tcpSettingsDialog(const std::string& interfaceText) = 0;
};

// One T790 command of the dispatcher: the word, the step's fields after it, the run's result lines.
struct T790Call {
  const std::string& word;
  std::vector<std::string>& args;
  std::vector<std::string>& results;
  // The parameter file the commands hand to the RRC library's scenarios.
  std::string parameterFile = "T790_system_param.xml";
};
using T790Command = std::function<void(T790Call&)>;

template <class Handle>
struct ModulationMeter;

class Session : public T790Session {
 public:
  static constexpr const char* kCaption = "Talvir3";
  static constexpr const char* kParameterFile = "T790_system_param.xml";
  // The words of the dispatcher, in the order they are compared.
  static const std::array<const char*, 28> kWords;

  Session(RunController& run, SessionWindow& window);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- Session state. The identity and the flags the windows and the run read are the run
  // state's own members (one storage); the rest lives here. ----
  bool& m_bT790Initialized;        // the initialisation succeeded; a lost link clears it
  bool& m_bT790ConnectionDefined;  // the T790 is the test set in use
  bool& m_bT790Ready;              // ready for the runs (set with a successful initialisation)
  bool& m_bDualCardT790;           // dual-set hardware (handover output mode)
  std::string& m_strT790SwVersion;
  std::string& m_strT790SerialNumber;
  std::string& m_strT790IpAddress;    // dotted, between double quotes
  bool m_bLteUeRegistered = false;    // the phone is registered on the LTE cell
  bool m_bLteCellCreated = false;     // the primary cell exists
  bool m_bLteHandoverPassed = false;  // a channel change by handover has passed
  bool m_bTddAvailable = false;
  bool m_bSkipChannelHoSetup = false;  // set while the second settings command runs
  bool m_bCouplingAuto = false, m_bCouplingModel = false;
  int m_iLteDuplexMode = 0;  // 0 FDD, 1 TDD
  int m_iLteBand = 1;
  int g_iT790Band = 0;
  double g_dLteUlFrequencyHz = 1950000000.0;
  double g_dLteUlBandwidth = 10000000.0;
  int g_iLteUlBandwidthIndex = 3;
  int g_iCarrierLeakageMaxAttempts = 5, g_iInBandEmissionMaxAttempts = 5;
  int m_iCouplingUeRegistered = 0;
  // The T790's address octets as the settings store them, and the request for a box after a
  // successful initialisation (set by the connection page, never cleared).
  std::array<int, 4> g_aT790IpOctets{};
  bool showT790InitSuccess = false;
  // The test set's address offered when the settings file holds none.
  std::string defaultT790Address = "192.168.0.100";
  // Cell-parameter names by index, and per band its uplink and downlink centre (Hz, six decimals)
  // and its width (Hz); filled by InitT790ParameterTable.
  std::map<int, std::string> g_mapT790Parameters;
  std::map<int, std::vector<std::string>> FreqMap;

  // ---- Initialisation and settings ----
  void InitializeT790(int a, int b, int c, int d);
  void OnT790Settings() override;
  void OnT790SettingsSkipHoSetup();
  // The address of "T790-settings.ini" into g_aT790IpOctets: 0 when the file exists and the address
  // has four parts, else -1.
  int ReadT790Settings() override;
  // The connection page's initialisation: the stored octets; true when initialised.
  bool InitializeT790() override;
  // The connection page whose request for the success box the next initialisation honours.
  void attachConnectionPage(const ProgramConnection* page) { page_ = page; }

  // ---- Dispatcher ----
  void DispatchT790Command(std::string word, std::vector<std::string>& args, std::vector<std::string>& results);
  // Gives a word its command (each group of commands installs its own at construction).
  void setCommand(const std::string& word, T790Command command);
  // Whether the word of the dispatcher has its command (every word has one once constructed).
  bool hasCommand(const std::string& word) const;

  // ---- Conventions of the commands ----
  // The elapsed run time and the text, to "Menue" at INFO (or ERROR).
  void logStep(const std::string& text, bool error = false);
  void showLine(const std::string& line);
  // Shows the FAIL line, sets stopFlag and counts a failure.
  void failStep(const std::string& line);
  // The stop-icon box captioned word + "Error"; then stopFlag.
  void errorBox(const std::string& word, const std::string& text);
  // "|**********<word> start*****************" (START with upperCase) or " END".
  void banner(const std::string& word, bool start, bool upperCase);

  // ---- Connection commands and settings readers ----
  // Reads the T790's address from the settings file and initialises the T790 with it; opens the
  // settings dialog when the file is missing.
  void ReadT790SettingsAndInitialize();
  // The T790's external losses: uplink on path 1, downlink on path 2 and, on dual-set hardware, the
  // uplink again on path 3. The code of the last call made (0: accepted).
  int SetT790ExternalLosses(double uplinkDb, double downlinkDb);

  // ---- Phone look-up by TAC and the LTE coupling ----
  // The phone's model from the TAC tables, its record read into the coupling tables: 1 when found
  // and the run goes on, else 0.
  int FindPhoneModelByTac(const std::string& imei);
  // Makes the first listed database that holds the model the phone's database.
  void SelectModelCandidate(const std::string& model);
  // The operator's assignment of an unlisted phone to a model; empty when cancelled.
  std::string AssignModelCandidates(const std::string& imei);
  // The coupling commands' look-up: clears the tables, then by TAC or by model.
  void ReadCPLValues();
  int couplingModel();
  void ReportMissingLteCoupling();
  // Reads the record of the model (blanks removed) from the phone's database file into the tables.
  void ReadLteCouplingRecord(const std::string& model);
  // The uplink and downlink losses of a band and channel position ("LOW", "MID", "HIGH"), handed
  // to the T790 as its external losses.
  void ComposeLteLosses(int band, const std::string& position);
  // The phone's property bits after a look-up by its IMEI (the technology-scope selection).
  std::bitset<86> FindTacEntry(const std::string& imei);
  // Sets the property bit a record's BANDS value names ("LTEBAND7", "ISSUE5").
  void ReadLteBandSupport(const std::string& key);
  void ShowCouplerPosition();
  // One LTE band of the automatic coupling measurement (the band, the bands following and the kept
  // registration are the coupling measurement's): registers the phone on the first band and appends
  // the band's downlink and uplink loss lines to the coupling record. The result is the IMEI between
  // double quotes after a registration, empty after a failure, unchanged on a kept registration.
  void RegisterLteUe(std::string& result);
  // The coupler position of a phone with LTE bands (the coupling measurement's band list): a Y scan
  // in one column, then an X scan in the best row, each position measured on every LTE band of the
  // list; combined with the WCDMA or CDMA search when the coupling selection names one. True when
  // the scan ran to its end.
  bool CPL_LTE_positionFinder(std::string bandList);

  // Per LTE band number and channel position (low, mid, high), dB.
  std::array<std::array<double, 3>, 50> m_adLteUlCouplingLoss{}, m_adLteDlCouplingLoss{};
  // The losses composed last; zero once the T790 applies them itself.
  double m_dT790_Loss_TX = 0.0, m_dT790_Loss_RX = 0.0;
  std::bitset<86> m_bsPhoneProperties;

  // ---- Shared routines ----
  int PROT_CHK(int code, const char* name);
  void CheckUeConnection(double unused = 0.0);
  void DetachAndDeleteCell();
  void RapiErrorName(int code, std::string& text, bool box);
  void AppendImeiCheckDigit(std::string& imei);
  void IncrementTac();
  int ConfigureUlScheduler(int a, int b, int c, int d, int e);
  int ConfigureDlScheduler(int a, int b, int c, int d);
  // The TDD forms of the two scheduler routines: one entry per HARQ process of the cell's
  // uplink-downlink configuration.
  int ConfigureUlSchedulerTdd(int cell, int start, int resourceBlocks, int mcs, int tpc);
  int ConfigureDlSchedulerTdd(int cell, int start, int resourceBlocks, int mcs);
  void InitT790ParameterTable();
  int SetT790Parameter(const char* name, const char* value);
  int GetDuplexingScheme(int* value);
  int GetCellId(int* value);
  int GetUlDlConfig(int* value);
  int GetSpecialSubframePattern(int* value);
  int GetUlBandwidth(int* value);
  int getULMessageParams(const char* message, unsigned type, char* out, int* length);
  int _CleanReceieveBuffer();
  void SetSecurityParameters();
  int GetRsrpRsrq(double* rsrp, double* rsrq);
  void ShutdownT790();

  // ---- Cell preparation, channel change and the battery test ----
  // Band, frequencies, bandwidth and duplexing of cell 1 for a band: the code of the first setting
  // that failed, else 0.
  int SetLTEBandSelectedByUser(int band);
  int SetupCellUlScheduler();
  // The cell's downlink level in dBm: the library's code.
  int SetLteBsLevel(double level);
  // Marks the current band in the run's tested LTE bands (only while the technology is LTE).
  void MarkLteBandTested();
  // T790_CONFIG_CH: level, an unused number, "LOW"/"MID"/"HIGH" or an uplink frequency in MHz and
  // optionally the downlink frequency in MHz.
  void ConfigLTEChannel(std::vector<std::string> args, std::vector<std::string>& results);
  void LoadLteBandChannels();
  void Config_Channel(int band, double level, double uplinkMHz, double downlinkMHz);
  // True when the channel change passed.
  bool ChangeLteChannelByHandover(int band, double uplinkMHz, double downlinkMHz);
  // The downlink channel number of a frequency in a band; 0 for a band without a numbering,
  // kNoEarfcn for a frequency below the band's first channel or one no channel number holds.
  static constexpr int kNoEarfcn = -1;
  static int LteDownlinkEarfcn(int band, double downlinkMHz);
  // Keeps the LTE call until the phone drops it and reports the time.
  void LteBatteryTest(std::vector<std::string>& results);
  // Switches the T790's protocol logging (-1 on, 0 off): -1 without a T790, else the last code.
  int SetT790ProtocolLogging(int state);

  // ---- Uplink power control and HARQ feedback ----
  // count TPC commands of stepDb dB (-1, 0, +1, +3; the sign of count is dropped), then the
  // activation: the code of the last command sent, 0 when count is 0.
  int SendUlTpcSequence(int first, int second, int count, int stepDb);
  // As SendUlTpcSequence with direction -1, 0, +1 or 3 and the shorter time-outs; a refused sequence
  // sets stopFlag.
  int protocolstackapi_sendTpcSequence(int first, int second, int direction, int count);
  // Steers the phone by target - measured dB in +1/-1 dB commands (rounded half away from zero).
  void SendTpcSteps(double target, double measured);
  // Waits for one HARQ statistics indication and sums its ACK, NACK and DTX counts: -1 when the
  // exchange failed, else the code of the closing command.
  int CountHarqAckNack(int unused, int* indications, int* acks, int* nacks, int* dtxs);
  // The fixed downlink and uplink scheduler tables of a bandwidth class (0-5) and the activation.
  void SetupFixedSchedulerTables(unsigned bandwidthClass, int mcs);

  // ---- LTE uplink analyser (fddmeter for an FDD cell, tddmeter for a TDD cell) ----
  // Result polls wait at most this long per measurement; expiry and a stop give these codes.
  static constexpr int kPollLimitMs = 30000;
  static constexpr int kAnalyserNoResults = -9001, kAnalyserStopped = -9002;
  // The first ACLR value (the channel power in dBm): the code of the last read.
  int getACLRValue(double frequency, int bandwidthIndex, int cell, int cyclicPrefix, float refLevel, double captureTime,
                   float* out, int unused);
  // As getACLRValue; with retry a busy analyser (-16417, -16416) is measured again, ten times at most.
  int getTddACLRValue(double frequency, int bandwidthIndex, int ulDlConfig, int specialSubframe, int cell,
                      int cyclicPrefix, float refLevel, double captureTime, float* out, int unused, bool retry);
  // The IQ origin offset, in up to g_iCarrierLeakageMaxAttempts + 1 attempts: the abort's code.
  int getIQOriginOffset(double frequency, int bandwidthIndex, int cell, int cyclicPrefix, float refLevel,
                        double captureTime, float* out);
  int getTddIQOriginOffset(double frequency, int bandwidthIndex, int cell, int ulDlConfig, int specialSubframe,
                           int cyclicPrefix, float refLevel, double captureTime, float* out);
  // The emission of a non-allocated block relative to the allocation (dB), in up to
  // g_iInBandEmissionMaxAttempts attempts: the abort's code.
  int getInBandEmissionForNonAllocatedRB(double frequency, int bandwidthIndex, int cell, int cyclicPrefix,
                                         float refLevel, double captureTime, int firstBlock, int blocks, float* out);
  int getTddInBandEmissionForNonAllocatedRB(double frequency, int bandwidthIndex, int cell, int ulDlConfig,
                                            int specialSubframe, int cyclicPrefix, float refLevel, double captureTime,
                                            int firstBlock, int blocks, float* out);
  // One mean power per configured channel into channels: the abort's code.
  int getRectangularFilterMeanPower(double frequency, int bandwidthIndex, int cell, int cyclicPrefix, float refLevel,
                                    double captureTime, float* channels, double* bandwidths, double* offsets,
                                    float* alphas, int count);
  int getTddRectangularFilterMeanPower(double frequency, int bandwidthIndex, int cell, int ulDlConfig,
                                       int specialSubframe, int cyclicPrefix, float refLevel, double captureTime,
                                       float* channels, double* bandwidths, double* offsets, float* alphas, int count);
  // The four ripples (0.0 each when a read failed): the first failing code, else the abort's code.
  int getSpectrumFlatnessValue(double frequency, int band, int bandwidthIndex, int cell, int cyclicPrefix,
                               float refLevel, double captureTime, int mode, float* normalMax, float* normalMin,
                               float* edgeMax, float* edgeMin);
  int getTddSpectrumFlatnessValue(double frequency, int band, int bandwidthIndex, int cell, int ulDlConfig,
                                  int specialSubframe, int cyclicPrefix, float refLevel, double captureTime, int mode,
                                  float* normalMax, float* normalMin, float* edgeMax, float* edgeMin);
  // stopFlag or the user's break.
  bool stopRequested() const;
  std::string elapsedText() const;

  // ---- Output-power steering before a transmitter or receiver measurement ----
  // How one command steers the phone: the window, the TPC rule, the passes and its log lines.
  struct SteerRow {
    std::string word;  // the step's word, for the dropped-call line
    double target = 0.0;
    double lower = 0.0, upper = 0.0;  // the window: lower <= P <= upper
    int passes = 11;
    // TPC commands only after a first-reading code of exactly 0 (else any code >= 0).
    bool commandsOnlyAfterZero = false;
    int waitMs = 0;  // after the TPC commands of a pass
    bool tdd = false;
    int bandwidthIndex = 0, ulDlConfig = 0, specialSubframe = 0, cell = 0;
    int tddIgnored = 0;
    float refLevel = 0.0f;
    bool logValueOnDrop = true;  // "|ACLR Value: " before the dropped-call line
    std::string logBefore;       // before each re-measurement, without the time prefix; empty: none
    // after each re-measurement (printf with the pass and P); empty: none
    enum class After { None, PowerFirst, PassFirst } after = After::None;
  };
  struct SteerResult {
    float power = 0.0f;  // the latest reading (with the path loss after the first pass)
    int code = 0;        // the result code the loop kept
    bool ended = false;  // the loop ended the command (dropped call or refused TPC sequence)
  };
  // Steers from the first reading (taken by the caller, without the path loss) towards the row's
  // window in 1 dB TPC commands; results receives the FAIL line when the loop ends the command.
  SteerResult SteerUeOutputPower(const SteerRow& row, float firstReading, int firstCode,
                                 std::vector<std::string>& results);
  // The row of T790_ADJ_CH_SELECTIVITY: about 0 dBm (-2.0 to 2.0) at reference level 14 dBm, cell 0,
  // TDD by the cell's duplex mode, with the cell's bandwidth index and TDD frame figures.
  SteerRow selectivitySteerRow(int bandwidthIndex, int ulDlConfig, int specialSubframe) const;

  // ---- Uplink power steering ----
  // Raises the registered phone towards its maximum power before the modulation measurement (at
  // most five correction passes); stopFlag tells a lost call or a refused TPC sequence.
  void MaxUEPower();
  // The phone's maximum output power at a frequency (Hz): 0 and the power, or -1 (three passes
  // while an automatic coupling measurement runs).
  int MeasureMaxPower(double frequency, float& power);
  // The ACLR power reading of the cell's duplexing scheme (1 TDD, else FDD).
  int measureUplinkPower(int duplex, int bandwidthIndex, int ulDl, int specialSubframe, int cell, float refLevel,
                         float* power, int unused, bool retry);
  // The phone's average power through fddmeter (starting the FDD plug-in once): the last fddmeter code.
  int MeasureAveragePowerFdd(float& power);
  // Reads the average power, steers the phone towards target (dBm) and reads it again: the last code.
  int AdjustUePowerFdd(double target);
  // The phone's average power through tddmeter (power unchanged when a call failed).
  void MeasureAveragePowerTdd(float& power);
  int averagePowerFdd(float& power, const double* target);
  // The coupling adjustment of T790_POWER_MIN from its settings file (written with 2.5 when missing).
  double readMinPowerAdjustment();

  // The receiver tests the T790_REF_SENS and T790_REF_BLER steps hand over to (installed at
  // construction; tests may put their own in place).
  std::function<void(std::vector<std::string>& results)> MeasureRefSensitivity;
  std::function<void(std::vector<std::string>& results, double level)> MeasureBlerThroughput;

  // ---- Signal generator and SIB2 ----
  // Tunes the generator instance, makes the first ARB file whose name contains name active and plays
  // it with the RF output on: 0, -1 when no file name contains it, else the failing call's code.
  int playArbFileOnSigGen(int instance, double frequencyHz, double levelDbm, const std::string& name);
  // Stops the play-back and switches the RF output off; 0 always.
  int StopSignalGenerator(int instance);
  // Writes value into the SIB2 template's additionalSpectrumEmission, broadcasts and activates it,
  // then pages the phone and requests downlink signalling data: 0, or the failing step's code (-1
  // for a failed paging step).
  int SetSib2SpectrumEmission(int value);
  // The paging identity of an IMSI text: its number modulo 1024 in decimal ("0" when empty or when
  // the text is not all digits).
  static std::string pagingIdentity(const std::string& imsi);
  // Counts the HARQ feedback of the scheduled downlink over statistics indications of n subframes
  // until the early decision settles it (at most 71 indications, eleven restarts after a fail): the
  // code of the last command, -1 when bypass mode or the reports were refused or nothing was counted.
  int CollectHarqStatistics(int subframes, int& indications, int& acks, int& nacks, int& dtxs);
  // The reference-sensitivity level (dBm) of a band and bandwidth index; -83.0 outside the table.
  double GetRefSensLevel(int band, int bandwidthIndex, int variant);
  // A protocol command with the short time-out; a refusal is logged. Its code.
  int SendRrcCommand(const char* command);
  // The cell's level for a reference level over the bandwidth's resource blocks.
  void ConvertToCellLevel(double level, double& cellLevel, int bandwidthIndex);
  // Set while SIB2 carries an additionalSpectrumEmission other than 1.
  bool m_bSpectrumEmissionChanged = false;

  // ---- Cell state of the LTE commands ----
  // The uplink bandwidth as T790_LTE_TYPE gave it ("10e6") and its index text ("3").
  std::string g_sLteUlBandwidth = "10e6", g_sLteUlBandwidthIndex = "3";
  // The channel position ("LOW", "MID", "HIGH") or frequency text of the last channel set-up.
  std::string g_sLteChannelPosition = "MID";
  // Added to the maximum-power limit: -1.5 dB for some bands.
  float g_fLtePowerMaxOffset = 0.0f;
  // The downlink frequency of the registration's band (MHz) and of the last passed handover (MHz;
  // 0: none since the cell was created).
  double m_dLteDlFrequency = 0.0;
  double m_dLastLteDlFrequency = 0.0;
  std::string m_sCurrentImei;
  bool m_bFddPluginStarted = false, m_bTddPluginStarted = false;
  int m_iLteKeepRegistered = 0;
  // The channels of the current band in MHz (loaded from the run's LTE test channels).
  double m_dLteChannelUlLow = 0, m_dLteChannelDlLow = 0, m_dLteChannelUlMid = 0, m_dLteChannelDlMid = 0,
         m_dLteChannelUlHigh = 0, m_dLteChannelDlHigh = 0;

 private:
  friend class LtePositionFinder;
  CommonTechnology* common() const;
  void installConnectionCommands();
  void commandSendText(T790Call& call);
  void commandSetParam(T790Call& call);
  void commandInitialize(T790Call& call);
  void commandProtocolLogging(T790Call& call);
  void commandDisconnect(T790Call& call);
  void installCellCommands();
  void commandLteType(T790Call& call);
  void commandTddType(T790Call& call);
  void commandCoupling(T790Call& call, bool automatic);
  void commandDlEpre(T790Call& call);
  void commandUeSwitch(T790Call& call, bool on);
  void commandRefBler(T790Call& call);
  void commandConnect(T790Call& call);
  void installPowerCommands();
  void installSpectrumCommands();
  void commandSpectrumFlatness(T790Call& call);
  void commandCarrierLeakage(T790Call& call);
  void commandEmissionNon(T790Call& call);
  void commandAdjacentChannelPower(T790Call& call);
  void installReceiverTests();
  // The reference-sensitivity test, or with bler the BLER test at blerLevel dBm.
  void measureReceiver(std::vector<std::string>& results, bool bler, double blerLevel);
  void commandThroughput(T790Call& call);
  void commandAdjacentChannelSelectivity(T790Call& call);
  // The T790's "TX1 Reference Level" text; empty when it cannot be read (logged with logFailure).
  std::string readReferenceLevel(bool logFailure);
  // Logs by how much the reference level lies below the expected downlink level (dBm), if it does.
  void logDownlinkShortfall(const std::string& referenceLevel, double expectedDbm);
  void commandMeasure(T790Call& call);
  void commandPowerMax(T790Call& call);
  void commandPowerMin(T790Call& call);
  template <class Handle>
  void modulationMeasurement(const ModulationMeter<Handle>& meter, T790Call& call, int bandwidthIndex);
  // The registered phone's IMEI from the cell parameters into the identity line of the results.
  void readRegisteredImei(std::vector<std::string>& results);
  void registerLteUe(std::string& result);
  // The registered phone's IMEI with its check digit; empty when it cannot be read.
  std::string readCouplingImei();
  // "IMEIPRINT," and the IMEI in place of the results' identity line, or appended when none exists.
  void recordIdentityLine(std::vector<std::string>& results, const std::string& imei);
  // The operator's IMEI after a failed registration, asked until it is valid or empty.
  void askImeiAfterFailedRegistration();
  // Runs a scenario of the RRC library with the parameter file.
  int runScenario(const std::string& name);
  // The phone-database folder's path of a file (the folder the database loader reads).
  std::string databasePath(const std::string& fileName) const;
  bool databaseExists(const std::string& fileName) const;
  void ensureUserFiles();
  void declareDatabase(const std::string& name);
  bool readRecordPass(const std::string& model, bool& standard, bool& xy, bool& box, bool& boxXy);
  bool couplingMeasurementRunning() const;
  void lostLinkBox();
  int readParameter(const char* name, int* value, bool logFailure, bool logSuccess);
  void writeClientLogStamp();

  RunController& run_;
  SessionWindow& window_;
  const ProgramConnection* page_ = nullptr;
  std::array<T790Command, 28> commands_;
  // Expires with the session; the hooks the session leaves in the run test it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace t790
