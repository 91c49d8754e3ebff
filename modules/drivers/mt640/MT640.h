#pragma once
#include <string>
#include <vector>

#include "DriverCore.h"
#include "TechnologyInterfaces.h"

// The T640's profile (T640Profile.cpp).
const ProductProfile& t640Profile();

// The T640 test set (and the T645, T690 and T695, which answer in its dialect): the driver core
// with the CDMA and AMPS interfaces. Its CDMA and AMPS operations run their routines
// (T640Routines.h).
class MT640 : public DriverCore, public CDMATechnology, public AMPSTechnology {
 public:
  MT640();
  MT640(const MT640&) = default;
  MT640& operator=(const MT640&) = default;
  ~MT640() override;

  // The product, COMMON, CDMA and AMPS interfaces by the selected technology; else null.
  void* getModuleReference() override;

  // ---- Technology interfaces (TechnologyOps.h) ----
#define MT640_DECLARE_OP(name, pattern) TECH_RESULT_##pattern name TECH_PARAMS_##pattern override;
  TECHNOLOGY_OPS_CDMA(MT640_DECLARE_OP)
  TECHNOLOGY_OPS_AMPS(MT640_DECLARE_OP)
#undef MT640_DECLARE_OP

  // ---- COMMON operations of the T640's own ----
  // The reset: the call processing off, then "*RST"; every failure, the transport's included,
  // becomes a product-module exception.
  void svReset() override;
  // "Test finished" switches the call processing off and ends the run (the stamps before it are
  // taken without a transport).
  void COMMON_timeStamp(std::string stamp, vs& results) override;
  // The phone's entry in the phone database: its model, record and picture; the IMEI is taken as
  // given (no check digit computed) and the coupler position is always shown.
  std::bitset<86> svGetMobileDbEntry(std::string imei) override;
  // The end of the run sets the first network of the run up again (CDMA only).
  void COMMON_getLocal(vs args) override;

  // ---- Cable compensation, base level and coupling commands (coupling/, cdma/) ----
  // The script's frequency/loss pairs into the cellular and PCS cable compensation, saved in the
  // three stores, set 1 selected and compensation on.
  void COMMON_couplingData(vs args, vs& results) override;
  void svSetCableData(const std::string& data, vs& results);
  // Coupling-loss tables do not exist on the T640: the step fails and stops the test ("AUTO" loads
  // the phone's user coupling data instead).
  void COMMON_couplingLoss(std::string name, vs& results) override;
  // Automatic coupling on "CDMA/EVDO": the phone's user coupling data; any other network fails.
  void couplingAutoCdma(const std::string& network, vs& results);
  // The phone's CDMA coupling values from MPCUSER.DAT and its record into the cable compensation.
  void evCdmaUserCplData(vs& results) override;
  // Missing (false) or limited (true) coupling values: the operator stops or goes on.
  void messageNoCdmaCpl(bool high, vs& results);
  // CDMA signalling on ("CDMA network activated"; the SCPI version sets the MEID switch) and the
  // control channel's band, channel, SID, base level, MCC, MNC and NID.
  void evCdmaNet(vs& results) override;
  void evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                  std::string mnc, std::string nid, vs& results) override;
  // The traffic channel: whether a channel exists in a band (the band asked from the set when
  // empty), the band, the channel, and the radio configuration with its service option.
  int evCdmaChannelIsValid(int mode, std::string band, std::string channel);
  void evCdmaSetTrafBand(std::string band, vs& results);
  void evCdmaSetTrafChan(std::string channel, vs& results);
  void evCdmaSetTrafRadioConAndServOption(std::string rc, std::string so);
  // The cell's CDMA level by step word or number, and the level set and read back.
  void evCdmaSetBaseLevel(const std::string& level, vs& results);
  void CheckSetCDMALevel(std::string level, vs& results) override;
  // The band of a step in the T640's names ("CELL", "PCS", "KOR", "NMT450"); an empty, "SAME" or
  // "SKIP" band is asked from the test set (mode 1: the traffic band, else the control band).
  void evCdmaGetMissingBand(int mode, std::string& band);
  // A channel word or number of a band as a channel number, the cable-compensation set selected.
  void evCdmaGetChannel(int mode, std::string band, std::string& channel);
  void evCdmaGetTrafficChannel(int mode, std::string band, double& channel);
  void evCdmaGetLowChannel(int mode, std::string band, double& channel);
  void evCdmaGetMidChannel(int mode, std::string band, double& channel);
  void evCdmaGetHighChannel(int mode, std::string band, double& channel);
  // The phone's transmit frequency (MHz) of a CDMA traffic channel in band 1, 2, 3 or 5.
  static double evFreqOfCdmaTch(double band, double channel);
  // The CDMA results-buffer line (always added on the T640).
  void evCdmaResultsBufferAdd(std::string name, std::string mark, std::string c, std::string d, std::string e,
                              vs& results) override;
  // Releases the CDMA call from the test set's side (comes with the CDMA signalling).
  void evCdmaRelByBS(vs& results);

  // The cable compensation holds data (the base level then switches it around its check).
  bool cableCompensation = false;
  // The band the script's network names ("US800", "USPC", "KPCS", "CDMA_DUAL", ...).
  std::string scriptNetwork;
  // The last band evCdmaGetMissingBand gave.
  std::string lastBand;

  // ---- Call state, mobile data, forward-link levels, registration and calls (cdma/CdmaCallState.cpp,
  // cdma/CdmaLevels.cpp, cdma/CdmaCalls.cpp) ----
  // The call state (t640::callStateOf); expectation 1 reports a dropped call, 0 an unexpected one,
  // any other value nothing.
  int evCdmaGetSignCondition(int expectation, const std::string& item, vs& results);
  // The band's display name ("US 800", "US PCS", "Korean", "NMT-450") and its spellings appended to
  // the phone's band list.
  void evPrintCdmaMobileInfoSwitch(const std::string& band);
  // The phone's dialled digits, MIN, ESN or MEID, protocol revision, bands and power classes in one
  // results-buffer line named name ("Print_NOT": none).
  void evPrintCdmaMobileInfo(const std::string& name, vs& results);
  // The MIN field of a mobile-information line as "(AAA) BBB-CCCC" when it carries a US country code.
  std::string evCdmaFormatMIN(const std::string& line);
  // Fails when the phone's area code is above the script's.
  void evCdmaCheckAreaCode(const std::string& code, vs& results);
  // Sector 1's code-channel levels, the noise, the traffic data rate, the power control and the FER
  // parameters.
  void evCdmaSetSectorOne(std::string pilot, std::string sync, std::string qpchLevel, std::string qpchState,
                          std::string paging, std::string traffic, std::string supplemental);
  void evCdmaSetAwgn(std::string state, std::string level, vs& results);
  void evCdmaSetDataRate(const std::string& rate, vs& results);
  void evCdmaSetPowerControl(std::string mode, vs& results) override;
  void evCdmaSetFerParameters(std::string maxFrames, std::string confidence, std::string ferLimit, std::string enable,
                              std::string retries, vs& results);
  // ---- Power limits, voice check, identity, carrier, hand-offs and AMPS (cdma/CdmaPowerLimits.cpp,
  // cdma/CdmaVoice.cpp, cdma/CdmaHandoff.cpp, amps/) ----
  // The open-loop estimate's and the maximum power's limits (dBm) by traffic band and power class.
  void evCdmaOpenEstLimits(double& upper, double& lower);
  void evCdmaGetMaxPowerLimits(double& upper, double& lower);
  // The operator's loop-back voice check; the phone's ESN or MEID from the mobile data; the carrier.
  void evCdmaVoice(vs& results);
  void cdmaSetEsn(int retry);
  void setCarr(std::string carrier);
  // The hand-off of the call to another band, channel, radio configuration or service option, or to
  // AMPS; every word empty counts as "SAME".
  void evCdmaPerformHandoff(std::string band, std::string channel, std::string rc, std::string so, vs& results);
  // The AMPS MAC and SAT codes of the set-up record ("-9999" when none is set), the hand-off to an
  // AMPS voice channel, the power limits of a MAC and the transmitter measurements.
  void evAMPSGetMissingMAC(std::string& mac);
  void evAMPSGetMissingSAT(std::string& sat);
  void evAmpsHandoff(std::string channel, std::string mac, std::string sat, vs& results);
  void evAmpsGetPowerLimits(std::string mac, double& upper, double& lower);
  void evAmpsMeasTxStd(std::string count, std::string itemMask, vs& results);

  // Registration, the calls by the phone and by the base station (their word defaults applied).
  void evCdmaRegisterMobile(int timeout, int retry, vs& results);
  void registerMobile(int timeout, vs& results);  // the registration's body
  void evCdmaCallByMS(const std::string& keypadSwitch, const std::string& timeout, const std::string& printSwitch,
                      vs& results);
  void evCdmaCallByBS(const std::string& printSwitch, const std::string& number, const std::string& timeout,
                      vs& results);
  // The band of the running call as the mobile information shows it.
  std::string bandDisplayName;
  // The progress counter of the call by the phone.
  int callProgress = 0;
  // The FER repeats the FER set-up asks for.
  int& ferRetries() { return cdmaEvdoWords[0]; }

  // ---- Transmitter measurements (cdma/T640TxQuality.cpp, cdma/T640Power.cpp) ----
  // The open-loop power, count readings averaged ("" is one), judged against the window of the base
  // level.
  void evCdmaMeasCurrentPower(vs& results, std::string count) override;
  // The TX quality: the items of the selection mask, each settled, repeated and averaged; the power
  // item by powerMode (0 open loop, 1 maximum, 2 minimum) at level ("SAME" keeps the level).
  void evCdmaMeasVectorErrorEmbedded(std::string repetitions, std::string selection, int powerMode, std::string level,
                                     vs& results);
  void evCdmaMeasVectorError(std::string repetitions, std::string selection, vs unused, vs results);
  // The FER status value the closing trace of the TX quality shows.
  int& ferStatus() { return cdmaEvdoWords[1]; }

  // ---- FER and maximum power (cdma/T640Fer.cpp) ----
  // The FER of the running call at a base power and traffic level, the TX quality first by mode;
  // the FER start waits at most pollLimit polls.
  void evCdmaMeasFer(std::string count, std::string basePower, std::string trafficLevel, std::string mode,
                     std::string resetSwitch, std::string itemMask, int pollLimit, vs& results);
  // The phone's maximum power, count readings averaged, at a base power ("SAME" keeps it).
  void evCdmaMeasMaxMobilePower(std::string count, std::string basePower, vs& results);

  // ---- Reference coupling and its searches (coupling/T640ReferenceCoupling.cpp,
  // coupling/T640CouplingMeasurement.cpp, coupling/T640CouplingSearch.cpp) ----
  // The reference coupling of a band class ("US 800", "US PCS", "Korean PCS"): options, the
  // operator's coupling settings and carrier, the band plan, then the position finder (finder != 0)
  // or the measurement.
  void evSetCRefCpl(std::string band, unsigned char finder);
  // The cable phase (unless couplerOnly) and the coupler phase: sensitivities and maximum powers on
  // the three reference channels, the RX and TX coupling lines into couplingText.
  void evMeasRefCpl(std::string scope, int couplerOnly);
  // Pages the phone and checks it has the coupling run's bands; paged 1 when it has.
  void crefPage(int& paged);
  // The sensitivity search of a path (1 cable, 0 coupler) from start on channel.
  void crefDir(int path, double start, double& sensitivity, double channel);
  void crefFindSens(double start, double low, double high, double& sensitivity, double channel, int path,
                    bool fixedWindow);
  // The phone's maximum power at level, power control up.
  void crefPowDir(double level, double& maxPower);
  // The last search's failure has been shown to the technician (the measurement shows it otherwise).
  bool crefErrorShown = false;

  // ---- Position finder (coupling/T640PositionFinder.cpp) ----
  // The coupler position with the best transmit power over the run's bands: "POSITION=" into
  // couplingText.
  void evCdmaAutoPos();
  void evMeasCdmaAutoPos(std::string band, double channel, std::string label, double& reading);
};
