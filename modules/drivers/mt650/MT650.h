#pragma once
#include <string>
#include <vector>

#include "DriverCore.h"
#include "Model650Rows.h"
#include "TechnologyInterfaces.h"

// The T650's profile (T650Profile.cpp).
const ProductProfile& t650Profile();

// The band-prefix family's product object: the driver core with the GSM and GPRS interfaces. The
// test set addresses each GSM band by a word inside its commands ("GSM", "PCN", "PCS"), keeps one
// path attenuation pair instead of coupling tables, and holds long exchanges (call set-up, attach)
// for seconds, which run on a worker thread.
class MT650 : public DriverCore, public GSMTechnology, public GPRSTechnology {
 public:
  explicit MT650(const ProductProfile& profile = t650Profile(), const Model650Rows& rows = t650Rows());
  MT650(const MT650&) = default;
  MT650& operator=(const MT650&) = default;
  ~MT650() override;

  const Model650Rows& rows() const { return *rows_; }

  void* getModuleReference() override;

  // ---- COMMON operations of the family ----
  void InitProgram() override;
  void svReset() override;
  void svCheckOption() override;
  SYSTEMTIME COMMON_CalibrationAsk() override;
  void COMMON_getLocal(vs args) override;
  // The test set measures no battery time: the step fails.
  void COMMON_BatteryTest(vs& results) override;

  // ---- GSM test-channel scan (scan/ChannelScan.cpp) ----
  // Scans the test channels of the bands named in the text inside calls by the base station and
  // writes free neighbours of disturbed channels into the channel table; ScanLog.Log in the
  // program folder records every reading.
  void COMMON_ChScan(std::string bands) override;
  // One channel inside the running call: 0 free, 1 interference, 2 call lost, 3 stopped.
  int COMMON_ScanChannel(double channel) override;

  // ---- Technology interfaces (TechnologyOps.h) ----
#define MT650_DECLARE_OP(name, pattern) TECH_RESULT_##pattern name TECH_PARAMS_##pattern override;
  TECHNOLOGY_OPS_GSM(MT650_DECLARE_OP)
  TECHNOLOGY_OPS_GPRS(MT650_DECLARE_OP)
#undef MT650_DECLARE_OP

  // ---- The core's technology routines that the family builds ----
  void svGsmNetwork(std::string network, vs& results) override;
  void svGprsNetwork(int network, vs& results) override;
  void svConfigBsLevel(double level, vs& results) override;
  void setBcch(std::string channel) override;
  void svConfigChannel(double level, double msLevel, double channel, vs& results) override;
  void svTerminateCallByBs(vs& results) override;
  void svGprsDetach(vs& results) override;

  // ---- Network, cell and channels (gsm/GsmNetwork.cpp) ----
  // The band of the channel (rememberCoupling), the band before it kept in previousBand.
  void rememberBand(double channel);
  // The level ceiling of the current band (the 850/900 one for a band without a word).
  double levelCeiling() const;
  // "RFG:<band word>:LEV " of the current band.
  std::string bsLevelHead() const;
  // Sends a BS level (text with one decimal) to the generator(s) the model's row names.
  void sendBsLevel(const std::string& level);
  // The channel the test set is given in the current band (the model's parity rule, if any).
  double channelWithParity(double channel) const;
  void setChannelAllocation(std::string network);
  void svChannelAllocation(const std::string& network);
  void svSetBcch(double channel);
  void svSetIMSI(const std::string& imsi);
  void svTchType(const std::string& type, vs& results);
  void svSwitchBerLoop(int frames, vs& results);
  void svConfigTchMsLevel(double msLevel, double channel, vs& results);
  void configCh(vs args, vs& results);
  void svConfigMSLChannel(std::string level, std::string msLevel, std::string third, double channel, vs& results);
  void svConfigMslTchMSlevel(double channel, std::string msLevel, std::string third, vs& results);
  void svSetTimingAdvance(int timingAdvance, vs& results);
  // Sends a BS level that the path attenuation would push above the band's ceiling as the highest
  // level allowed, then the attenuation pair.
  void sendPathAttenuation(double rx, double tx);
  // The path attenuation of the channel: the phone's coupling while it is in use, else 15.0 dB.
  void applyChannelAttenuation(double channel);
  // A GSM 850 channel without the GSM 850 option: the missing-option report, the test stops.
  bool bandWithoutOption();
  // A channel of no band of the test set (450, 800): a FAIL row, the test stops.
  bool channelOutsideBands(double channel);
  // A script value that is sent as written but is no whole number: the parameter report, the test
  // stops and nothing is sent.
  void numberParameterError(const std::string& step, const std::string& text);

  // ---- Calls (gsm/GsmCalls.cpp) ----
  void svEstablishCallByBS(int& status, int timeout, vs& results);
  void svEstablishCallByMS(int timeout, vs& results);
  void svTerminateCallByMs(vs& results);

  // ---- Transmitter (gsm/GsmTx.cpp) ----
  void svMeasureTxPower(int count, vs& results);
  void svMeasureTxTemplate(int count, vs& results);

  // ---- Measurements during a call (gsm/GsmMeasure.cpp) ----
  // The T650's verdict: "PASS" inside the limits, else "FAIL" counted; a value that is not a
  // number fails. No forced pass.
  std::string svPfCheck(double value, double lower, double upper, const std::string& mode);
  // Adds the failure code of the current band within a group ("0-": 850 "0-2,", 900 "0-3,", 1800
  // "0-4,", 1900 "0-5,"); a band of none adds nothing.
  void addBandCode(const std::string& group);
  // A FAIL row for a reading that has no limit item (the item's name given), counted.
  void reportMissingLimit(const std::string& row, const std::string& value, const std::string& unit,
                          const std::string& limitName);
  // The power limits of a power-control level on a channel; false (and limitName set) when the
  // limit table has no item for the level.
  bool powerLimits(double pcl, double channel, double& lower, double& upper, std::string& limitName);
  // ":STAT:OPER:SIGN?" bit 64: false after reporting the dropped call (stop, "1-0,").
  bool callIsUp();
  // A judged row (item, limits with their decimals, value, unit, verdict); true when it failed.
  bool judgeRow(const std::string& item, const std::string& value, double lower, double upper, int decimalsLow,
                int decimalsHigh, const std::string& unit);
  // The five fields of a TX group answer (peak phase, RMS phase, frequency error, -, power) with
  // two decimals; a missing one is empty and fails where it is judged.
  std::vector<std::string> txGroup(const std::string& answer);
  // The phase, frequency and power rows of a group answer selected by the mask (8, 16, 4, 1); the
  // channel chooses the band's items. True when any failed.
  bool judgeTxGroup(const std::vector<std::string>& field, int mask, double pcl, double channel);
  void svMeasureTx(int count, int mask, vs& results);
  void svPhaseMax(int count, vs& results);
  void svMeasureTimingAdvance(vs& results);
  void svMeasureFber(vs& results);
  void svMeasureRber(int selection, vs& results);
  void svGetMsReport(double maxQuality, int selection, vs& results);

  // ---- GPRS measurements on one uplink slot (gprs/GprsMeasure.cpp) ----
  void svMeasureTxAllUsf(int count, int slot, int mask, vs& results);
  void svStartBlerUsf(int count, int slot, vs& results);
  void svMesureBlerUsf(vs& results);
  void svStopBlerUsf(vs& results);

  // ---- Phone information and speech loop-back (gsm/GsmInfo.cpp) ----
  // The received number with "A" as "*" and "B" as "#" against the dialled number: its row, and
  // "3-0," once on a mismatch.
  void checkDialledNumber(const std::string& received);
  void svGetMsInfo(vs& results);
  void svGetMSInfoAll(int mask, vs& results);
  void svAudioSpeechLoopback(const std::string& label, vs& results);

  // ---- GPRS (gprs/GprsAttach.cpp) ----
  bool hasGprsOption() const { return sv_option_gprs == 1 || gprsOption2 == 1; }
  void svGprsAttach(vs& results);

  // ---- Coupling (coupling/PathAttenuation.cpp) ----
  // The downlink (rx) and uplink (tx) coupling of the channel's third of its band; false (outputs
  // untouched) for a channel above 1023. Missing values of the coupling network's bands stop the
  // test (messageWrongCpl) first.
  bool GetChanAtten(double channel, int band, double& rx, double& tx);
  // The test set is connected by cable: the four main bands take the cable values plus 1.5 dB
  // (850, 900) or 2.0 dB (1800, 1900); the attenuation pair is 1.5,1.5.
  void cablePathAttenuation();
  // Adds the cable values to the record's coupling values of the GSM bands.
  void addCableValues();
  // The attenuation pair of the configured channel, the BS level lowered first when the downlink
  // loss would take it above the limit.
  void couplingPathStep(double limit);
  // The coupling steps: the network word to the coupling network, the phone by its IMEI.
  void couplingAuto(std::string network, vs& results);
  void svSetAutoCpl(vs& results);
  void couplingModel(std::string network, vs& results);
  // A coupling step without a network word of its table: the operator is told, the test stops.
  void refuseCouplingNetwork();
  void messageNoCpl(vs& results);
  // The coupling-loss measurement of the wizard's member ("GSM900", "GSM9001800" ...): the call
  // at the member's BS level, TX and RX per channel, the member's lines appended to couplingText;
  // the phone's IMEI as "-" + answer. An RX-level answer holding "255" stops it (stopFlag) with no
  // text lines.
  void gsmCouplingLoss(const std::string& member, std::string& imei);
  // TX of channels 1-3 then RX of channels 1-3, per set: 900/850, 1800, 1900.
  double couplingLossValues[3][6] = {};
  // The counter the channel scan passes with its progress events.
  int channelScanProgress = 0;

  // A data line: tag, data-line prefix, run seconds with two decimals, verdict field.
  std::string callDataLine(const std::string& tag, const std::string& verdict);

  // ---- Members of the family ----
  int berTimeout = 0;
  int gprsOption2 = 0;
  int gsm850Option = 0;
  // The fourth "*IDN?" field as received: "0.0" after InitProgram until the next option check.
  std::string idnFirmware;
  bool fullRateCodec = true;
  int previousBand = -1;
  int registrationCount = 0;
  int callLostFlag = 0;
  std::string imsiText;
  double currentGprsChannel = 0.0;
  double currentBcch = 0.0;
  std::string receivedNumber = " ";
  std::string dualBandText;
  // The BS level a level step asked for last and the level sent for it (lowered to the ceiling).
  double lastBsLevelRequest = 0.0;
  double lastBsLevelSent = 0.0;
  double& currentBsLevel() { return gsmLevelSettings[0]; }
  double& currentMsLevel() { return gsmLevelSettings[1]; }
  double& currentChannel() { return gsmLevelSettings[2]; }

 private:
  const Model650Rows* rows_;
};

// A whole number written by a script (levels, channels, counts): digits with an optional sign.
bool isWholeNumberText(const std::string& text);
