#pragma once
#include <log4cxx/logger.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "TransportInterface.h"

// What distinguishes one product module built from this core: its model name (the registry files
// the object under it), version and logger name. Later models build the same sources with their
// own profile and the routines that differ.
struct ProductProfile {
  const char* moduleName;
  const char* moduleVersion;
  const char* loggerName;
};
const ProductProfile& t610Profile();

// How an interface operation is wrapped (see MT610::wrapped).
enum class WrapForm {
  Full,          // transport check, connect_, then the work inside the four catch clauses
  CatchOnly,     // catch clauses only
  CheckCatch,    // transport check and catch clauses, no connect_
  CheckConnect,  // transport check and connect_, exceptions pass unlogged
  Direct,        // the routine runs directly, exceptions pass unchanged
  Nothing,       // the operation does nothing
};

// The wrap form of an interface operation by its name; Full for every operation not listed.
WrapForm wrapFormOf(const char* operation);

// The names of the operations this version of the module does not have yet (NotAvailable.cpp):
// the technology operations without a routine, the routines of those technologies that the driver
// core calls, and the serial channel to a second test set. Each throws through MT610::notBuilt.
const std::vector<std::string>& notAvailableOperations();

// The T610 product object: the product-module contract, the shared technology base and the eight
// technology interfaces. All its work runs on the caller's (UI) thread.
class MT610 : public ProductModule,
              public CommonTechnology,
              public EDGETechnology,
              public CDMATechnology,
              public GPRSTechnology,
              public GSMTechnology,
              public WCDMATechnology,
              public EVDOTechnology,
              public AMPSTechnology,
              public TDSCDMATechnology {
 public:
  explicit MT610(const ProductProfile& profile = t610Profile());
  MT610(const MT610&) = default;
  MT610& operator=(const MT610&) = default;
  ~MT610() override;

  // ---- ProductModule ----
  std::string getModuleName() override;
  std::string getModuleVersion() override;
  void registerEngine(void* registry) override;
  bool supportsTechnology(std::string name) override;
  bool supportsTransport(std::string name) override;
  bool selectTransport(std::string name) override;
  bool selectTechnology(std::string name) override;
  void* getModuleReference() override;
  virtual void EVDO_AtComSend(void* port, bool appendCrLf, std::string text);
  virtual std::string EVDO_AtComReceive(void* port);
  virtual void EVDO_AtComEnd(void* port);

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

  // ---- Technology interfaces (TechnologyOps.h) ----
#define MT610_DECLARE_OP(name, pattern) TECH_RESULT_##pattern name TECH_PARAMS_##pattern override;
  TECHNOLOGY_OPS_GSM(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_GPRS(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_EDGE(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_WCDMA(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_CDMA(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_EVDO(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_AMPS(MT610_DECLARE_OP)
  TECHNOLOGY_OPS_TDSCDMA(MT610_DECLARE_OP)
#undef MT610_DECLARE_OP

  // ---- Driver core operations (used by the module's own routines; public for its tests) ----

  // The method wrapper of the interface operations: runs work in the given form; operation, file
  // and line locate the ERROR records.
  template <class Work>
  auto wrapped(WrapForm form, const char* operation, const char* file, int line, Work&& work) -> decltype(work());
  ProductModuleException* getProductModuleException(int code, std::string text);
  // Throws ProductModuleException 10101 with a text naming an operation this module does not have
  // yet (its routine belongs to a technology that is still to come; notAvailableOperations).
  [[noreturn]] void notBuilt(const char* operation);
  std::string removeSpaces(std::string text);
  int isNumeric(std::string text);

  // SCPI exchange, error queue and identification.
  void logMessage(const std::string& text);
  void sendSCPICmd(const std::string& command);
  std::string sendSCPIAsk(const std::string& command);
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
  // (TechnologyServices.cpp; the routines of technologies still to come report themselves there.)
  void svGsmNetwork(std::string networkType, vs& results);
  void svGprsNetwork(int network, vs& results);
  void svEgprsNetwork(int network, vs& results);
  void svConfigBsLevel(double level, vs& results);
  void setBcch(std::string channel);
  void svConfigChannel(double baseLevel, double first, double second, vs& results);
  void svTerminateCallByBs(vs& results);
  void svGprsDetach(vs& results);
  void egprsDetach(vs& results);
  void setChannelAllocation(std::string allocation);
  void svWcdmaNetwork(vs& results);
  void hsdpaNetwork(vs& results);
  void svTerminateLoopbackByNB();
  void unregisterUe();
  void evCdmaNet(vs& results);
  void CheckSetCDMALevel(std::string level, vs& results);
  double evFreqOfCdmaTch(double bandCode, double channel);
  void evCdmaRelByBS(vs& results);
  void evCdmaResultsBufferAdd(std::string name, std::string a, std::string b, std::string c, std::string d,
                              vs& results);
  void evdoCdmaNet();
  void evdoCdmaSetBaseLvl(std::string level, vs& results);
  void evdoCloseConnect(std::string option, vs& results);
  void evdoCloseSession(std::string option, vs& results);
  void svTDScdmaNetwork(vs& results);

  // ---- Limits and channel files, settings files, option and firmware checks, script commands
  // (Limits.cpp, SettingsFiles.cpp, Options.cpp, ScriptCommands.cpp) ----
  // Stores the values in settingsLines into the limit members of the item (unknown items: nothing).
  void initLimit(std::string item);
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
  void svAudioVolume(std::string name, std::string frequency, std::string volume, vs& results);
  void svAudioSpeechLoopback(std::string name, vs& results, std::vector<std::string> commands, void* port);
  void AudioSpeechLoopback_2Btn(vs& results, std::string name);
  void AudioSpeechLoopback_3Btn(vs& results, std::string name);
  void Query_CMD(std::vector<std::string> values);
  void svBluetooth(vs& results);
  // Adds the audio failure code of the current GSM band ("3-2," .. "3-5,").
  void addAudioBandFailureCode();

  // ---- Phone database, CDMA user coupling, coupler position, band bookkeeping (PhoneDatabase.cpp,
  // CdmaUserCoupling.cpp, CouplerPosition.cpp, BandBookkeeping.cpp) ----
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
  void evCdmaUserCplData(vs& results);
  void messageNoCdmaCpl(vs& results);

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

  // GSM network and call state
  // (GsmNetwork.cpp, GsmCalls.cpp; the GSM operations in GsmOperations.cpp.) The GSM band of the
  // running test is bandNumber, the signalling system Sv_network_type, the call state callActive.
  int registrationCount = 0;            // registrations and call set-ups since the last GSM network set-up
  int gsmCallReleased = 0;              // 1 after a wrong band word or a release that found the phone idle
  std::string imsiText;                 // IMSI of the last IMSI step
  std::string dualBandText;             // "Yes"/"No" of the dual-band item, kept between readings
  double allocatedChannels[3][4] = {};  // rows base, _UP, _TRI; columns LOW, MID, HIGH, BCCH
  double bcchChannel = 0.0;
  // BS level, MS power control level and TCH channel of the current set-up: the run data's
  // gsmLevelSettings, which InitProgram zeroes.
  double& bsLevel() { return gsmLevelSettings[0]; }
  double& msPowerLevel() { return gsmLevelSettings[1]; }
  double& tchChannel() { return gsmLevelSettings[2]; }
  // Network, channels, levels and identities.
  int getTchType(const std::string& word);          // index of a channel word, 99 for any other
  double channelOfWord(const std::string& text);    // a channel word's ARFCN, else atoi
  double channelOrNumber(const std::string& text);  // a channel word's ARFCN, else the number
  void svChannelAllocation(const std::string& word);
  void svSetBcch(double channel);
  void svSetIMSI(const std::string& imsi);
  void svConfigTchMsLevel(double level, double channel, vs& results);
  void svSetTimingAdvance(int value, vs& results);
  void svSetTimeSlot(double slot, vs& results);
  void svTchType(const std::string& type, vs& results);
  void configCh(vs args, vs& results);
  // Calls, BER loop, SMS, mobile information.
  void svEstablishCallByBS(int& lastStatus, int timeOut, vs& results);
  void svEstablishCallByMS(int timeOut, vs& results);
  void svTerminateCallByMs(vs& results);
  void svSwitchBerLoop(int loopType, int frames, double roundTripDelay, vs& results);
  void svTriplebandInstruction(vs& results);
  void svSendSMS(std::string messageClass, std::string first, std::string second, vs& results);
  void svGetMsInfo(vs& results);
  void svGetMSInfoAll(int itemMask, vs& results);
  int gsmCondition();                                        // the GSM signalling condition value
  std::string gsmBandFailureCode(const std::string& group);  // "0-" -> "0-2," .. "0-5,", or ""
  void gsmProgress(int counter, const std::string& text, const std::string& autoCouplingText);
  // Routines of the WCDMA, HSDPA, EGPRS and TD-SCDMA command sets still to come that the GSM side
  // reaches (TechnologyServices.cpp).
  void svWchannelAllocation();
  void svTchannelAllocation();
  void svConfigWChannel(double level, double power, double ulChannel, double dlChannel, vs& results);
  void svConfigTChannel(double level, double power, double channel, vs& results);
  void svGetUeInfo(vs& results);
  void svGetUeCategory(vs& results);
  void svGetEgprsMsInfoAll(vs& results);

  // GSM measurement state
  // (GsmTx.cpp, GsmAcpm.cpp, GsmRx.cpp; routines in GsmMeasurements.h.) The multislot TCH channel
  // of the GPRS set-up, and the bits added to the timing advance result and its limits (changed by
  // nothing yet, so 0).
  double mslTchChannel = 0.0;
  double timingAdvanceOffset = 0.0;

  // WCDMA measurement state
  // (WcdmaPower.cpp, WcdmaTx.cpp, WcdmaRx.cpp, HsdpaTx.cpp; routines in WcdmaMeasurements.h.) The
  // test channels of the current WCDMA band as UARFCN (UL low, DL low, UL middle, DL middle, UL
  // high, DL high), and the test loopback by the network that the open-loop measurement starts
  // (1 when the loopback came up; TechnologyServices.cpp until the WCDMA calls exist).
  double wcdmaTestChannels[6] = {};
  int svEstablishLoopbackByNB(std::string timeOut, vs& results);

  // GPRS and EGPRS network, attach and BLER state
  // (routines that the packet-data operations, the world handover and the driver core share;
  // PacketNetwork.cpp, PacketBler.cpp.) The multislot set-up keeps its channel in mslTchChannel,
  // the power control level of slots 1 and 3 in msPowerLevel() and that of slots 2 and 4 in
  // tchChannel(); the nominal powers by level come from gsmLevelTables (row 0 GSM 850/900, row 1
  // DCS/PCS), the BLER limits from Li_bler_usf.
  void svConfigMSLChannel(std::string bsLevelText, std::string msLevel13, std::string msLevel24, double channel,
                          vs& results);
  void svConfigMslTchMSlevel(double channel, std::string msLevel13, std::string msLevel24, vs& results);
  // Waits up to maxPolls one-second polls (at least one) for the phone's GPRS attach.
  void svGprsAttach(int maxPolls, vs& results);
  void svStartBlerUsf(int blockCount, int multislotConfig, vs& results);
  void svMesureBlerUsf(vs& results);
  void svStopBlerUsf(vs& results);

  // GPRS and EGPRS test mode and world handover state
  // (PacketTestMode.cpp, EgprsNetwork.cpp; the world handover in EdgeWorldHandover.cpp.) The test
  // mode lives in the test set; its signalling condition reads 1 idle and 5 running.
  void svStartGprsTest(std::string testModeMultislot, vs& results);
  void svStopGprsTest(vs& results);
  void svStartEgprsTest(std::string testModeMultislot, vs& results);
  void svStopEgprsTest(vs& results);
  // Waits up to attachTimeout one-second polls for the phone's EGPRS attach.
  void egprsAttach(int attachTimeout, vs& results);

  // WCDMA cell and registration state
  // (routines that the WCDMA calls and loopbacks share; WcdmaCell.cpp, WcdmaRegistration.cpp, the
  // operations in WcdmaOperations.cpp.) The cell's current level, UE target power and UL/DL
  // channels are openLoopValues[0..3]; the band's test channels come from WcdmaUlLowChannel ..
  // WcdmaDlHighChannel; the UE's power class and HSDPA category are PwrClass, UeCategory,
  // UeCodeChannels, UeTTI, UeModulation and UePeakDataRate.
  // The K value of the cell's authentication as the main program stores it (empty: none is sent).
  std::string& wcdmaKValue() { return hostTexts[1]; }
  // configCh's WCDMA and HSDPA branch: cell level, UE target power, channel word or UL channel, and
  // an optional DL channel (else the UL channel plus the band's duplex distance).
  void configWcdmaChannel(const vs& args, vs& results);
  void registerUe(int timeoutSeconds, vs& results);
  void registerUe_2(std::string startLevel, std::string endLevel, std::string levelStep, std::string firstWait,
                    std::string nextWait, vs& results);
  void hsdpaAttach(int timeoutSeconds, vs& results);
  void hsdpaDetach(int timeoutSeconds, vs& results);
  void svWcdmaRMC(std::string rate, vs& results);
  void svGetRscp(vs& results);

  // WCDMA call state
  // (WcdmaCalls.cpp, WcdmaHandover.cpp.) Calls and test loopbacks set up and released by the
  // network or the UE, and the handover of the connection to a GSM cell. The set-ups return 1 when
  // the call or loopback is up. ueCallStarted is set by every call by the UE and keeps dialNumber
  // (expected_no) through a handover; loopbackMode1 makes the handover's loopback use mode 1.
  bool ueCallStarted = false;
  bool loopbackMode1 = false;
  int svEstablishCallByNB(std::string timeOut, vs& results);
  int svEstablishCallByUe(vs& results);
  int svEstablishLoopback1CallByNB(std::string timeOut, vs& results);
  int svEstablishHsLoopbackByNB(std::string testPurpose, std::string preset, std::string timeOut, vs& results);
  void svTerminateCallByNB();
  void svWcdmaHandoverGsm(std::string band, double bsLevel, double msLevel, double tchChannel, std::string mode,
                          std::string timeOut, vs& results);

  // ---- Product members ----
  int firmwareMajor = 0;
  int firmwareMinor = 0;
  int firmwareBuild = 0;
  bool secondTestSetActive = false;
  bool secondTestSetIsGenerator = false;
  void* secondTestSetPort = nullptr;
  bool secondTestSetFlag = false;
  std::string deviceIdentity;
  std::string serialNumber;
  TransportInterface* transport = nullptr;
  void* registry = nullptr;
  log4cxx::LoggerPtr logger;
  std::string technologyName;
  int gprsNetworkValue = 0;
  uint32_t bandFlags[3] = {0, 0, 0};
  std::string couplerPictureText1;
  std::string couplerPictureText2;
  void* atPort = nullptr;
  bool atAppendCrLf = true;
  bool audioLoopFlag = false;
  std::vector<std::string> audioLoopValues;

 private:
  void logError(const char* operation, const char* file, int line, const std::string& message);
  const ProductProfile* profile_;
};

// ---- The wrapper ----
template <class Work>
auto MT610::wrapped(WrapForm form, const char* operation, const char* file, int line, Work&& work) -> decltype(work()) {
  using Result = decltype(work());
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
