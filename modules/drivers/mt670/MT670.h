#pragma once
#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "DriverCore.h"
#include "TechnologyInterfaces.h"
#include "TetraCommon2Record.h"
#include "TetraRunData.h"

// The T670's profile (T670Profile.cpp).
const ProductProfile& t670Profile();

// The TETRA test set's product object: the driver core with the TETRA interface. It hands out its
// TETRA record (coupling table and limit block) as "COMMON2".
class MT670 : public DriverCore, public TETRATechnology {
 public:
  explicit MT670(const ProductProfile& profile = t670Profile());
  MT670(const MT670&) = default;
  MT670& operator=(const MT670&) = default;
  ~MT670() override;

  void* getModuleReference() override;

  // ---- COMMON operations of the T670 (CommonCommands.cpp) ----
  void InitProgram() override;
  void svReset() override;
  void svCheckOption() override;
  SYSTEMTIME COMMON_CalibrationAsk() override;
  void COMMON_getLocal(vs args) override;
  void COMMON_timeStamp(std::string eventName, vs& results) override;
  void COMMON_wait(std::string arg) override;
  void COMMON_BatteryTest(vs& results) override;

  // ---- Limits (tetra/TetraLimits.cpp) ----
  // Loads the limit file and derives the TX power grids from its items.
  void COMMON_limit(std::string name) override;
  void initLimit(std::string item) override;
  // The TX power grids by power class row (1-4: classes 1-4, 5-8: 1L-4L) and BS-level step column.
  void buildTxPowerGrid();

  // ---- Technology interface (TechnologyOps.h) ----
#define MT670_DECLARE_OP(name, pattern) TECH_RESULT_##pattern name TECH_PARAMS_##pattern override;
  TECHNOLOGY_OPS_TETRA(MT670_DECLARE_OP)
#undef MT670_DECLARE_OP

  // ---- Settings files and channel set-up (tetra/TetraSettings.cpp) ----
  // Loads the named set-up of channelsettings.ini (the name upper-cased by the caller).
  void TetraReadChannelSettings(const std::string& setupName);
  void TetraReadChannelSettingsSwitch(const std::string& key);
  // Loads the power class of the radio model from mobilesettings.ini.
  void TetraReadMobileSettings(const std::string& model);
  void TetraReadMobileSettingsSwitch(const std::string& key);
  // Sends the set-up to the test set (needs the option T671).
  void TetraChannelSetup(vs& results);

  // ---- Signalling system, levels and traffic channel (tetra/TetraSignalling.cpp) ----
  void SetTetraSystem(std::string system, vs& results);
  void TetraConfigBsLevel(double level, vs& results);
  void TetraConfigChannel(double level, double timeslot, double channel, vs& results);
  // The T1 and test-mode activations of the test modes.
  void TetraActivateT1(const std::string& channelType, double mainControlChannel, vs& results);
  void TetraActivateTTM(vs& results);
  // ---- Attach, calls and releases (tetra/TetraCalls.cpp) ----
  void TetraAttach(vs& results);
  // 1 with the call up, 0 without (the step has failed and the test stops).
  int TetraEstablishCallByBS(const std::string& callType, vs& results);
  int TetraEstablishCallByMS(vs& results);
  void TetraTerminateCallByBs(vs& results);
  void TetraTerminateCallByMs(vs& results);
  // The signalling condition register; an answer that is no number is 0.
  int tetraCondition();
  // Waits for the bit while the radio registers; true when the last answer holds it.
  bool tetraAttachWait(int bit);
  // The failure code of the set-up's frequency band ("9-22," for 300 MHz).
  void addBandFailureCode();
  // A time-out of an attach or a test mode: the line, a failure, the stop and the band code.
  void tetraTimeout(const std::string& line);
  // key + "<level>,<timeslot>,<channel>," + run-clock seconds.
  std::string tetraDataLine(const std::string& key);
  // "<level>,<timeslot>,<channel>," from the values sent last.
  void rebuildDataLinePrefix();

  // ---- Coupling values of the radio (tetra/TetraCoupling.cpp) ----
  // The T670's forms of the core's coupling routines: the TETRA record's coupling table by band
  // and test channel instead of the phone record's arrays.
  // Reads the radio's record from the user coupling database and sends the current channel's
  // coupling; afterwards every channel change sends its coupling too.
  void couplingAuto(vs& results);
  // Fills the coupling table (99.0: no value) and the radio's picture fields from its section of
  // the database file phoneDbFile, taking the values under the station's coupler tag.
  void getMobileParameter(std::string model);
  // The RX and TX coupling of the channel (low, mid or high of the set-up) in the band ("300MHZ");
  // 0.0 with a message for another channel; a band outside the four leaves both untouched.
  void GetChanAtten(double channel, const std::string& band, double& rx, double& tx);
  // Marks the band (300, 400, 800, 900 MHz) as used: bits 1, 2, 4, 8 of r_cpl.
  void rememberCoupling(double bandMHz);
  void cableCpl();
  // No coupling values for the radio's band: the operator stops the test or goes on with 18 dB.
  void messageNoTetraCpl(vs& results);
  // Shows the picture of the radio's coupler position ("XYShuttle3C.jpg").
  void CouplerPos();

  // ---- Measurements (tetra/TetraMeasure.cpp) ----
  // The TX items of mask (0: all seven) from one group query; TX power on the grid cell of the
  // power class and BS-level step.
  void TetraMeasureTx(int count, int mask, vs& results);
  // The lowest level (walking down by step, not below endLevel) at which the radio still answers a
  // paging; the base-station level is restored.
  void TetraMeasurePagingSens(double startLevel, double endLevel, double step, vs& results);
  // Bit error rates at the level in T1 loop-back or TETRA test mode (mask 0: all four items).
  void TetraMeasureBer(int berCount, int averageCount, double level, int mask, vs& results);
  // The speech echo that the operator judges, with the test set's speech loop-back on.
  void TetraAudioSpeechLoopback(std::string tag, vs& results);

  // ---- Coupling wizard (tetra/TetraCouplingWizard.cpp) ----
  // The set-up, channel and system of the wizard's network (its results are dropped).
  void SetupTetraNetwork(const std::string& system, double level, double channel, double timeslot);
  // The position finder (positionFinder not 0: "POSITION=3C\n" in couplingText) or the coupling
  // measurement of the band ("300": "RX300= ..." and "TX300= ..." lines appended).
  void AutoCplMeas(std::string band, unsigned char positionFinder);
  // The TX and RX coupling of one channel; a measurement that ends early leaves them as they were.
  void CplMeasSelectedChannel(double startLevel, double channel, double& txCoupling, double& rxCoupling);
  void tetraPositionFinder();
  void tetraCouplingMeasurement(const std::string& band);
  // The radio's output power as the test set reads it; 99.99 is a failed reading.
  double tetraPowerReading();
  static bool failedPowerReading(double power);
  // Seconds of 1 s waits with progress(second) before each; false when a Stop ended them.
  bool wizardWait(int seconds, const std::function<void(int)>& progress);
  // A search that ran past its lowest level or its rounds: the operator is told, the wizard stops.
  void wizardSearchError();

  // A script value the module does not take: the operator is told, the step fails, the test stops
  // and nothing is sent.
  void parameterError(const std::string& step, const std::string& text);

  // The built-in limits of the record; every coupling entry to 99.0 (no value known).
  void tetraLimitInitialization();

  // ---- Named TETRA members of the shared run data (TetraRunData.h) ----
  double& mainCarrier() { return tetra::mainCarrier(*this); }
  double& lowChannel() { return tetra::lowChannel(*this); }
  double& midChannel() { return tetra::midChannel(*this); }
  double& highChannel() { return tetra::highChannel(*this); }
  double& t1Parameter() { return tetra::t1Parameter(*this); }
  int& bsLevelStep() { return tetra::bsLevelStep(*this); }
  int& optionFlag() { return tetra::optionFlag(*this); }
  double& currentBsLevel() { return tetra::currentBsLevel(*this); }
  double& currentMsLevel() { return tetra::currentMsLevel(*this); }
  double& currentChannel() { return tetra::currentChannel(*this); }
  std::string& channelSetupList() { return tetra::channelSetupList(*this); }
  std::string& channelSetupName() { return tetra::channelSetupName(*this); }

  // ---- Members of the module ----
  // The "COMMON2" record.
  TetraCommon2Record record{};
  // The cell of the channel set-up (channelsettings.ini) as texts.
  std::string mcc = "262";
  std::string mnc = "1234";
  std::string bcc = "1";
  std::string locationArea = "1";
  std::string frequencyBand = "300MHZ";
  std::string channelOffset = "12.5KHZ";
  std::string duplexSpacing = "10MHZ";
  // "RESIDUAL" or "NONRESIDUAL": the BER loop of the TTM system.
  std::string berLoopType = "NONRESIDUAL";
  // The radio's power class (mobilesettings.ini "POWER CLASS&").
  std::string powerClass;
  std::string instrumentSerial;
  std::bitset<86> phonePropertyBits;
  std::string phoneMakerModelText;
  std::string couplerPromptText;
  int useDatabaseCoupling = 0;
  int callUpFlag = 0;
  // The number the test set received in the call by the radio (the dialled one is Dialed_no).
  std::string receivedNumber;
  int callLostFlag = 0;
};
