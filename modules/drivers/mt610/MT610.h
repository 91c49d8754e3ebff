#pragma once
#include <string>
#include <vector>

#include "DriverCore.h"
#include "FamilyRows.h"
#include "TechnologyInterfaces.h"

// The T610's profile (T610Profile.cpp).
const ProductProfile& t610Profile();

// The T610 family's product object: the driver core with the eight technology interfaces and the
// family's technology routines (one library per technology under this folder).
class MT610 : public DriverCore,
              public EDGETechnology,
              public CDMATechnology,
              public GPRSTechnology,
              public GSMTechnology,
              public WCDMATechnology,
              public EVDOTechnology,
              public AMPSTechnology,
              public TDSCDMATechnology {
 public:
  explicit MT610(const ProductProfile& profile = t610Profile(), const FamilyRows& rows = t610Rows());
  MT610(const MT610&) = default;
  MT610& operator=(const MT610&) = default;
  ~MT610() override;

  // The model's rows of the family's shared routines.
  const FamilyRows& rows() const { return *rows_; }
  // Whether the model has the CDMA band class (a band row of its profile; exact name).
  bool knowsCdmaBand(const std::string& band) const;
  // The EV-DO failure code of the current band ("5-" and the band row's number), "" for a band
  // the model does not have.
  std::string evdoBandFailureCode();

  // The interface of the selected technology when the model offers it, else null.
  void* getModuleReference() override;
  virtual void EVDO_AtComSend(void* port, bool appendCrLf, std::string text);
  virtual std::string EVDO_AtComReceive(void* port);
  virtual void EVDO_AtComEnd(void* port);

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

  // ---- The core's technology routines that the family builds ----
  void svGsmNetwork(std::string networkType, vs& results) override;
  void svGprsNetwork(int network, vs& results) override;
  void svEgprsNetwork(int network, vs& results) override;
  void svConfigBsLevel(double level, vs& results) override;
  void setBcch(std::string channel) override;
  void svConfigChannel(double baseLevel, double first, double second, vs& results) override;
  void svTerminateCallByBs(vs& results) override;
  void svGprsDetach(vs& results) override;
  void egprsDetach(vs& results) override;
  void svWcdmaNetwork(vs& results) override;
  void svTerminateLoopbackByNB() override;
  void unregisterUe() override;
  void evCdmaUserCplData(vs& results) override;

  // ---- Routines shared between the family's technologies ----
  void setChannelAllocation(std::string allocation);
  void hsdpaNetwork(vs& results);
  double evFreqOfCdmaTch(double bandCode, double channel);
  void evCdmaRelByBS(vs& results);
  void evdoCloseConnect(std::string option, vs& results);
  void evdoCloseSession(std::string option, vs& results);
  void svTDScdmaNetwork(vs& results);
  // CDMA user coupling (cdma/CdmaUserCoupling.cpp).
  void messageNoCdmaCpl(vs& results);

  // GSM network and call state
  // (GsmNetwork.cpp, GsmCalls.cpp; the GSM operations in GsmOperations.cpp.) The GSM band of the
  // running test is bandNumber, the signalling system Sv_network_type, the call state callActive.
  int registrationCount = 0;  // registrations and call set-ups since the last GSM network set-up
  int gsmCallReleased = 0;    // 1 after a wrong band word or a release that found the phone idle
  std::string imsiText;       // IMSI of the last IMSI step
  std::string dualBandText;   // "Yes"/"No" of the dual-band item, kept between readings
  double bcchChannel = 0.0;
  // BS level, MS power control level and TCH channel of the current set-up: the run data's
  // gsmLevelSettings, which InitProgram zeroes.
  double& bsLevel() { return gsmLevelSettings[0]; }
  double& msPowerLevel() { return gsmLevelSettings[1]; }
  double& tchChannel() { return gsmLevelSettings[2]; }
  // Network, channels, levels and identities.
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
  void svSendSMS(std::string messageClass, std::string first, std::string second, vs& results);
  void svGetMsInfo(vs& results);
  void svGetMSInfoAll(int itemMask, vs& results);
  int gsmCondition();                                        // the GSM signalling condition value
  std::string gsmBandFailureCode(const std::string& group);  // "0-" -> "0-2," .. "0-5,", or ""
  void gsmProgress(int counter, const std::string& text, const std::string& autoCouplingText);
  // Routines of the WCDMA, HSDPA, EGPRS and TD-SCDMA command sets that the GSM side reaches.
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
  // The low, mid and high channel of the current TD-SCDMA band (svTchannelAllocation).
  double tdscdmaTestChannels[3] = {};
  // The low, mid and high channel of the channel set the main program stored last (its LTE channel
  // configuration, which this program does not have: all 0); they choose the uplink coupling value of
  // the band-34 minimum-power correction.
  double storedLteChannels[3] = {};
  // A TD-SCDMA channel word ("LOW", "MID", "HIGH") of the current band, else the number.
  double tdscdmaChannelOf(const std::string& word);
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

  // CDMA and AMPS state and routines
  // (cdma/: CdmaBands.cpp, CdmaNetwork.cpp, CdmaLevels.cpp; tables in CdmaRoutines.h; the results
  // buffer in cdmacommon/CdmaResultsBuffer.cpp.) The set-up record is resultsBuffer (entries cdma::RecordEntry); the
  // failed and passed marks are starText and blankText; the carrier's bands cdmaBand, cdmaSecondBand and carrierBand;
  // its SID, MCC, MNC and NID cdmaSid, cdmaMcc, cdmaMnc, cdmaNid; the selected carrier CDMA_Curr_Carrier; the network
  // text CM_Line. The rest lives in reserved run-data words:
  int& resultsBufferOn() { return cdmaCoreWords[0]; }       // buffer lines are added while 1
  int& debugTrace() { return cdmaCoreWords[1]; }            // step texts as result lines while 1
  int& meidSupported() { return cdmaWord[0]; }              // the test set took the MEID switch
  std::string& cdmaControlBand() { return cdmaTextsA[0]; }  // control-channel band last set
  std::string& lastResolvedBand() { return cdmaTextsA[1]; }
  std::string& printoutBandName() { return cdmaTextB[0]; }  // band name of the phone's printout
  std::string& carrierChoices() { return workTextsC[0]; }   // carriers offered for "VAR"
  std::string& mobileSettingsName() { return workTextsC[1]; }
  std::string& ampsSatCode() { return workTextsC[2]; }  // AMPS SAT colour code last accepted
  std::string& record(int entry) { return resultsBuffer[static_cast<size_t>(entry)]; }
  // The test channels of the CDMA band classes by canonical band (0 when the band has none).
  double* cdmaLowChannel(const std::string& band);
  double* cdmaMidChannel(const std::string& band);
  double* cdmaHighChannel(const std::string& band);
  double& cdmaTrafficChannel(int bandClass) { return cdmaEvdoDoubles[bandClass]; }
  // Bands and channels.
  void evCdmaGetMissingBand(int queryKind, std::string& band);
  int evCdmaChannelIsValid(int queryKind, std::string band, std::string channel);
  void evCdmaGetLowChannel(int queryKind, std::string band, double& channel);
  void evCdmaGetMidChannel(int queryKind, std::string band, double& channel);
  void evCdmaGetHighChannel(int queryKind, std::string band, double& channel);
  void evCdmaGetTrafficChannel(int queryKind, std::string band, double& channel);
  void evCdmaGetChannel(int queryKind, std::string band, std::string& channel);
  void evPrintCdmaMobileInfoSwitch(std::string band);
  void evAMPSGetMissingMAC(std::string& mac);
  void evAMPSGetMissingSAT(std::string& sat);
  void evCdmaSetTrafBand(std::string band, vs& results);
  void evCdmaSetTrafChan(std::string channel, vs& results);
  // Network, control channel, carrier. (A script parameter is rejected by cdma::rejectCdmaParameter,
  // the control channel set up for the couplers by cdma::evCdmaSetupCcch; CdmaCommon.h.)
  void evCdmaNet(vs& results) override;
  void evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                  std::string mnc, std::string nid, vs& results) override;
  void setCarr(std::string carrier);
  // Levels and traffic settings.
  void evCdmaSetBaseLevel(std::string level, vs& results);
  void CheckSetCDMALevel(std::string level, vs& results) override;
  void CheckCDMALevel(std::string level, double& lowerLevel, double& refused);
  void evCdmaSetSectorOne(std::string pilot, std::string sync, std::string qpchLevel, std::string qpchStatus,
                          std::string paging, std::string fch, std::string sch);
  void evCdmaSetAwgn(std::string mode, std::string level, vs& results);
  void evCdmaSetDataRate(std::string rate, vs& results);
  void evCdmaSetTrafRadioConAndServOption(std::string radioConfiguration, std::string serviceOption, vs& results);
  // Registration and mobile identity (CdmaRegistration.cpp; identity forms in CdmaIdentity.cpp).
  // The registration's "Yes"/"No" goes to record entry kRegistrationStatus.
  void evCdmaRegisterMobile(int timeoutSeconds, int nullCallRetry, std::string secondBand, std::string secondChannel,
                            std::string secondSid, int secondTimeoutSeconds, vs& results);
  void cdmaSetEsn(int retryZeroId);
  // Asks the operator to switch the phone (off and) on, behind the shield box when one is in use.
  void askSwitchPhoneOn();
  // Makes ESN the phone's identity for the run (SETPHONEIMEIEVENT, Imei).
  void publishCdmaIdentity();
  // The call state of the test set's CDMA signalling condition: 0 no call, 1 call up, 2 AMPS voice
  // channel. mode 0 fails a call that is up, 1 a call that is not, 2 only reports.
  int evCdmaGetSignCondition(int mode, std::string context, vs& results);
  void evCdmaCheckAreaCode(std::string areaCode, vs& results);
  std::string evCdmaFormatMIN(std::string answer);
  // Mobile information printout (CdmaPrintout.cpp).
  void evPrintCdmaMobileInfo(std::string name, vs& results);
  // Calls, releases and voice checks (CdmaCalls.cpp).
  void evCdmaCallByBS(std::string printFlag, std::string callingNumber, std::string timeOut, vs& results);
  void evCdmaCallByMS(std::string keypadFlag, std::string timeOut, std::string printFlag, vs& results);
  void evCdmaRelByMS(int unused, std::string timeOut, vs& results);
  void evCdmaVoice(vs& results);
  // "Band: <band> ; Chan: <channel> ; RC: <rc> ; SO: <so>" of the set-up record.
  std::string cdmaBandLine();
  // Adds the failure code of the traffic band (record entry 3) in a group ("3-" -> "3-16," ...).
  void addCdmaBandFailureCode(const std::string& group);
  // The failure code of a group ("0-", "1-", "3-", "8-") for a band class of the model, else empty.
  std::string cdmaBandFailureCode(const std::string& group, const std::string& band);
  // Hand-offs (CdmaHandoff.cpp).
  void evCdmaPerformHandoff(std::string band, std::string channel, std::string radioConfiguration,
                            std::string serviceOption, vs& results);
  void evAmpsHandoff(std::string channel, std::string mac, std::string sat, vs& results);
  // State of the calls and hand-offs that the main program does not share: the progress counter of
  // the call by the phone, the switches that read the phone's power after a call set-up by the base
  // station and after a hand-off (0, set by nothing), and the AMPS voice channel last reported.
  int cdmaCallProgress = 0;
  int powerAfterBsOrig = 0;
  int powerAfterHandoff = 0;
  std::string ampsVoiceChannel;
  // Results buffer (cdma::evCdmaResultsBufferAdd).
  void evCdmaResultsBufferAdd(std::string name, std::string b, std::string c, std::string d, std::string e,
                              vs& results) override;

  // CDMA power, frame error rate, transmit quality and AMPS transmitter measurements
  // (cdma/CdmaPower.cpp, CdmaFer.cpp, CdmaTxQuality.cpp, AmpsTx.cpp). The FER set-up and the
  // transmit-quality hand-shake keep their state in reserved run-data words:
  int& ferRetries() { return cdmaEvdoWords[0]; }        // repeats of a failed FER
  int& ferNotDone() { return cdmaEvdoWords[1]; }        // the FER had not finished during TX quality
  int& ferTxqEmbedded() { return cdmaEvdoWords[2]; }    // TX quality runs inside a FER test
  int& ferTimeoutFigure() { return cdmaEvdoWords[3]; }  // maximum frames / 50 + 10 of the last FER
  void evCdmaOpenEstLimits(double& upper, double& lower);
  void evCdmaMeasCurrentPower(vs& results, std::string count) override;
  void evCdmaGetMaxPowerLimits(double& upper, double& lower);
  void evCdmaSetPowerControl(std::string mode, vs& results) override;
  void evCdmaMeasMaxMobilePower(std::string count, std::string level, vs& results);
  void evCdmaSetFerParameters(std::string maxFrames, std::string confidence, std::string ferLimit, std::string enable,
                              std::string retries, vs& results);
  void evCdmaMeasFer(std::string count, std::string baseLevel, std::string tchLevel, std::string txqCode,
                     std::string resetPowerControl, std::string itemMask, int unused, std::string txqOption,
                     vs& results);
  void evCdmaMeasVectorErrorEmbedded(std::string count, std::string itemMask, int powerMode, std::string maxPowerHint,
                                     vs& results);
  void evAmpsGetPowerLimits(std::string mac, double& upper, double& lower);
  void evAmpsMeasTxStd(std::string count, std::string itemMask, vs& results);
  // EV-DO state and routines
  // (evdo/: EvdoStatus.cpp, EvdoBands.cpp, EvdoNetwork.cpp, EvdoSector.cpp; tables in
  // EvdoRoutines.h.) The set-up record entries are evdo::RecordEntry; the carrier's EV-DO settings
  // are sectorId, evdoSubnetMask, evdoMcc, evdoColorCode, protocolRevision; the network text
  // evdoStatusText. The rest lives in reserved run-data words:
  int& evdoUseStatusWait() { return cdmaEvdoWords[13]; }  // status-register waiting while 1
  std::string& evdoBandMode() { return workTextsC[3]; }   // "EVDO_DUAL" or the control band
  // The traffic channel per band in the order NMT450, KPCS, USPC, US800, AWS, IMT2000.
  double& evdoTrafficChannel(int index) { return cdmaEvdoDoubles[54 + index]; }
  // The firmware rule of the EV-DO commands (evdo::firmwareBefore on this test set's revision).
  bool evdoFirmwareBefore(int build) const;
  // Status registers, signalling state, abort.
  void evdoClrEvntSgnl();
  void evCdmaClearEventSignal();
  void evdoSetStatusMsk(std::string word);
  std::string evdoState(const std::string& timeOut);
  int evdoGetSignCond(int mode, std::string text, vs& results);
  int evdoCheckConnect(std::string timeOut, vs& results);
  void evdoAbort();
  void evdoRestart();
  // Rejects an EV-DO parameter: record entries 15/16, "BAD_PARAM" buffer line, the result line,
  // the log line, Sv_Pfc + 1, stopFlag, then evdoAbort.
  void rejectEvdoParameter(const std::string& name, const std::string& value, const std::string& line,
                           const std::string& logText, vs& results);
  // Bands and channels.
  void evdoClearParams();
  void evdoCdmaGetMissingBand(int mode, std::string& band, vs& results);
  int evdoCdmaChanIsValid(int mode, std::string band, std::string channel, vs& results);
  void evdoCdmaGetChannel(int mode, std::string band, std::string& channel, vs& results);
  void evdoCdmaSetTrafBand(std::string band, std::string target, vs& results);
  void evdoCdmaSetTrafChan(std::string channel, std::string target, vs& results);
  void evdoCdmaSetCtrlBand(std::string band, vs& results);
  void evdoCdmaSetCtrlChan(std::string channel, vs& results);
  // Network and base level.
  void evdoCdmaNet() override;
  void evdoCdmaSetBaseLvl(std::string level, vs& results) override;
  void checkEvdoLevel(std::string level, std::string& newLevel, int& error);
  // Sector and access parameters.
  void evdoCdmaCcch(std::string band, std::string channel, std::string sectorIdWord, std::string level,
                    std::string subnetMask, std::string mcc, std::string colorCode, std::string protocolRev,
                    std::string dataRate, vs& results);
  void evdoCdmaSetSectID(std::string word, vs& results);
  void evdoSetStdSID(std::string text, std::string& out, vs& results);
  void evdoCdmaSetSMask(std::string word, vs& results);
  void evdoCdmaSetMCC(std::string word, vs& results);
  void evdoCdmaSetColorCode(std::string word, vs& results);
  void evdoCdmaSetPRev(std::string word, vs& results);
  void evdoCdmaSetCCHDRat(std::string word, vs& results);
  void evdoSetPNOffset(std::string word, vs& results);
  void evdoSetPreambleLen(std::string word, vs& results);
  void evdoSetNumStep(std::string word, vs& results);
  // Power control and power class.
  void evdoSetPwrCntrl(std::string word, vs& results);
  void evdoGetPowClass(std::string band, std::string& powerClass, vs& results);
  void evdoSetPowClass(std::string word, vs& results);
  // The phone's power levelled into its window (mode 1: a lost connection is re-established once).
  void evdoCheckMobilePower(int mode, std::string stepName, double& power, vs& results);
  // The EV-DO state word without its quotes (":CALL:EVDO:STATE?"), and the session as the
  // firmware reports it.
  std::string evdoStateWord();
  bool evdoSessionUp();
  // Test applications.
  void evdoSetTapApp(std::string word, vs& results);
  void evdoSetAckBitFixMode(std::string word, vs& results);
  void evdoSetLimitedTAP(std::string word, vs& results);
  void evdoSetPacketPercent(std::string word, vs& results);
  void evdoGetVaidRtapDratStr(double rate, std::string& name, vs& results);
  void evdoGetVaidFtapDratStr(double rate, std::string& name, vs& results);
  void evdoSetPrintRtapDratStr();
  void evdoSetPrintFtapDratStr();
  void evdoSetRtapDRat(std::string word, vs& results);
  void evdoSetFtapDRat(std::string word, vs& results);
  void EvdoSetFTAP(std::string rate, std::string ackBit, std::string percent, std::string limitedTap, vs& results);
  // Connection.
  void evdoConnect(std::string timeOut, std::string testApp, vs& results);
  void evdoReConnect(vs& results);
  // Packet error rate (the maximum frames of the last set-up bound the status poll; 0: none yet).
  int evdoPerMaxFrames = 0;
  void evdoSetPerParams(std::string maxFrames, std::string confidence, std::string limit, std::string enable,
                        vs& results);
  void SetPerVerParams(std::string count, std::string powerType, std::string pcReset, std::string printOut,
                       std::string& countOut, std::string& powerTypeOut, std::string& pcResetOut,
                       std::string& printOutOut, vs& results);
  int InterimPER(int& unused);
  void evdoMeasPER(std::string count, std::string level, std::string powerType, std::string pcReset,
                   std::string printOut, vs& results);
  // Sessions.
  void evdoOpenSession(std::string timeOut, std::string secondChannel, std::string secondTimeOut, std::string popUp,
                       vs& results);
  // Hardware identity; esnHex 0 lets the decimal parts fill an unread ESN.
  int& esnHex() { return cdmaEvdoWords[12]; }
  void evdoGetMobileInfo(std::string printValue, std::string checkType, vs& results);
  void evdoIDNotZeros(vs& results);
  void evdoIDNotFs(vs& results);
  // Hand-off of the open connection to another band and channel.
  void evdoHandoff(std::string band, std::string channel, vs& results);
  // Transmit waveform quality.
  void evdoMeasTxWqu(std::string count, std::string level, std::string powerType, std::string pcReset,
                     std::string printOut, std::string maxPowerHint, vs& results);
  // The second test set: RF output "ON" or "OFF" while it is synchronised.
  void evdoSetSecondTestSet(std::string onOff);

  // Coupling run state
  // (coupling/: the coupler position finders and reference couplings, routines in CouplingRoutines.h.)
  // The main program's set-up words, the returned text, the abort flag and the chaining flags are
  // named run data; the rest lives in reserved run-data words. The overall progress and the amount
  // each stage adds are hostLevels[1] and hostLevels[0]; the UE power class PwrClass; the count of
  // base-station call set-ups since the switch-on prompt registrationCount; loopback authentication
  // runFlags[8].
  float& autoCouplingStep() { return hostLevels[0]; }
  float& autoCouplingProgress() { return hostLevels[1]; }
  bool& loopbackAuthentication() { return runFlags[8]; }
  std::string& phoneTac() { return couplingTexts[0]; }  // first eight characters of the IMEI answer
  // TX and RX level per position row (0 to 5) and channel index (0 to 16) of the GSM position finder.
  double& positionTxLevel(int row, int index) { return positionTables[0][row * 17 + index]; }
  double& positionRxLevel(int row, int index) { return positionTables[1][row * 17 + index]; }
  // The GSM losses of the last reference coupling: TX 900, RX 900, TX 1800, RX 1800, TX 1900, RX 1900,
  // three channels each; the WCDMA and TD-SCDMA ones: uplink low, mid, high, then downlink.
  double* refCouplingLoss() { return couplingValues; }
  double* wcdmaReferenceLoss() { return couplingValues + 18; }
  double* tdscdmaReferenceLoss() { return couplingValues + 24; }
  // Result of the last WCDMA or TD-SCDMA connection set-up of a coupling (non-zero: up).
  int callState = 0;

  // ---- Product members ----
  // The second test set on a serial port the main program owns (evdo/EvdoSecondTestSet.cpp):
  // synchronised and usable, of the older model group, its port and line-end switch.
  bool secondTestSetActive = false;
  bool secondTestSetOlder = false;
  void* secondTestSetPort = nullptr;
  bool secondTestSetCrLf = false;
  int gprsNetworkValue = 0;

 private:
  const FamilyRows* rows_;
};
