// The technology words of the step scripts: every word's route, arguments and after-effects, the
// choice between candidates, AUDIO's start list, CDMA_CALL_BY_MS's default, the waits, the T790
// output mode of WCDMA_TYPE and the MEID/IMEI re-entry after a failed registration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "BasicException.h"
#include "RunHooks.h"
#include "TechnologyInterfaces.h"
#include "TechnologySteps.h"
#include "basicinterpreter.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "platform/serial/serial.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// Everything the technology words did, in order: the operations ("NAME(arg;arg...)"), the program's
// waits ("sleep(ms)"), the T790 output mode and the boxes.
vs* activeLog = nullptr;
void recordSleep(int milliseconds) {
  if (activeLog != nullptr) activeLog->push_back("sleep(" + std::to_string(milliseconds) + ")");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// A module's nine technology interfaces in one object: each operation records its name and its
// arguments (a list joined by ",", "R" for the run's own result vector, "r" for any other, a
// handle as "null" or "port", a flag as 0/1). An operation that takes the field list by reference
// appends "*" to it, as a module may.
class RecordingTechnologies : public GSMTechnology,
                              public GPRSTechnology,
                              public EDGETechnology,
                              public WCDMATechnology,
                              public CDMATechnology,
                              public EVDOTechnology,
                              public AMPSTechnology,
                              public TDSCDMATechnology,
                              public TETRATechnology {
 public:
  vs log;
  const vs* runResults = nullptr;
  // Called after every operation with its name: a test makes an operation fail or stop the run.
  std::function<void(const std::string&)> onCall;

 private:
  static std::string j(const vs& v) { return FakeCommon::join(v); }
  std::string r(const vs& results) const { return &results == runResults ? "R" : "r"; }
  static std::string n(int value) { return std::to_string(value); }
  static std::string h(void* handle) { return handle == nullptr ? "null" : "port"; }
  void record(const char* name, const vs& args) {
    std::string line = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ";" : "") + args[i];
    log.push_back(line + ")");
    if (onCall) onCall(name);
  }

 public:
#define ARGS_A {j(args), r(results)}
#define ARGS_B \
  { arg, r(results) }
#define ARGS_C \
  { r(results) }
#define ARGS_D \
  { arg }
#define ARGS_E \
  { arg, j(args), r(results) }
#define ARGS_F \
  { text }
#define ARGS_G \
  { arg }
#define ARGS_H \
  { n(value), r(results) }
#define ARGS_I \
  { j(args), arg, r(results) }
#define ARGS_J \
  { arg, n(value), r(results) }
#define ARGS_K \
  { j(args), r(results), j(more), h(handle) }
#define ARGS_L \
  { j(args), n(value), r(results) }
#define ARGS_M \
  {}
#define ARGS_N \
  { j(args), r(results) }
#define ARGS_O \
  { n(value) }
#define ARGS_P \
  { a, b, c, r(results) }
#define ARGS_Q \
  { arg, n(value) }
#define ARGS_R \
  { h(port), n(flag), j(args), r(results) }
#define ARGS_S \
  { h(port), n(flag) }
#define CHANGE_A
#define CHANGE_B
#define CHANGE_C
#define CHANGE_D
#define CHANGE_E
#define CHANGE_F
#define CHANGE_G
#define CHANGE_H
#define CHANGE_I
#define CHANGE_J
#define CHANGE_K
#define CHANGE_L
#define CHANGE_M
#define CHANGE_N args.push_back("*");
#define CHANGE_O
#define CHANGE_P
#define CHANGE_Q
#define CHANGE_R
#define CHANGE_S
#define RECORDING_OP(name, pattern)                           \
  TECH_RESULT_##pattern name TECH_PARAMS_##pattern override { \
    record(#name, ARGS_##pattern);                            \
    CHANGE_##pattern return TECH_RESULT_##pattern();          \
  }
  TECHNOLOGY_OPS_GSM(RECORDING_OP)
  TECHNOLOGY_OPS_GPRS(RECORDING_OP)
  TECHNOLOGY_OPS_EDGE(RECORDING_OP)
  TECHNOLOGY_OPS_WCDMA(RECORDING_OP)
  TECHNOLOGY_OPS_CDMA(RECORDING_OP)
  TECHNOLOGY_OPS_EVDO(RECORDING_OP)
  TECHNOLOGY_OPS_AMPS(RECORDING_OP)
  TECHNOLOGY_OPS_TDSCDMA(RECORDING_OP)
  TECHNOLOGY_OPS_TETRA(RECORDING_OP)
#undef RECORDING_OP
};
#pragma GCC diagnostic pop

const std::set<std::string> kAllTechnologies = {"COMMON", "GSM",  "GPRS", "EDGE",    "WCDMA",
                                                "CDMA",   "EVDO", "AMPS", "TDSCDMA", "TETRA"};

class TechnologySteps : public EngineTest {
 protected:
  TechnologySteps() {
    attachProduct();
    product.technologies = kAllTechnologies;
    product.interfaces = {
        {"GSM", static_cast<GSMTechnology*>(&tech)},    {"GPRS", static_cast<GPRSTechnology*>(&tech)},
        {"EDGE", static_cast<EDGETechnology*>(&tech)},  {"WCDMA", static_cast<WCDMATechnology*>(&tech)},
        {"CDMA", static_cast<CDMATechnology*>(&tech)},  {"EVDO", static_cast<EVDOTechnology*>(&tech)},
        {"AMPS", static_cast<AMPSTechnology*>(&tech)},  {"TDSCDMA", static_cast<TDSCDMATechnology*>(&tech)},
        {"TETRA", static_cast<TETRATechnology*>(&tech)}};
    tech.runResults = &run.state.runResults;
    activeLog = &tech.log;
    runhooks::setSleeper(&recordSleep);
    run.t790OutputModeSet = [this](int mode) {
      tech.log.push_back("OutputMode(" + std::to_string(mode) + ")");
      return -1;  // an error code: the step goes on all the same
    };
  }
  ~TechnologySteps() override { activeLog = nullptr; }

  void supportOnly(std::set<std::string> technologies) {
    technologies.insert("COMMON");
    product.technologies = std::move(technologies);
  }
  int dispatch(const std::string& word, vs fields = {}) { return run.dispatchScriptCommand(word, &fields); }
  // The "isn't supported" box for the word, answered with OK; it shows up in the log.
  void expectNotSupported(const std::string& word) {
    ScriptedOperator::Expectation e{"okcancel", "The command " + word + " isn't supported by T610!", 1};
    e.action = [this] { tech.log.push_back("box"); };
    op.expect(e);
  }

  RecordingTechnologies tech;
};

std::string lowerCased(std::string word) {
  for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return word;
}

// Every technology word once, on a test set that offers every technology, written in lower case:
// the operation it reaches with its converted arguments, and the current technology afterwards.
struct WordRow {
  const char* word;
  vs fields;
  const char* current;  // the script's technology before the step
  vs log;
  const char* after = nullptr;  // the technology afterwards (null: unchanged)
};

const std::vector<WordRow>& everyWord() {
  static const std::vector<WordRow> rows = {
      // GSM, GPRS and EDGE.
      {"ACPM", {"1", "2", "3"}, "GSM", {"GPRS_Acpm(1,2,3;3;R)"}},
      {"ACPM_GPRS", {"1", "2", "x"}, "", {"GPRS_Acpm(1,2,x;0;R)"}},
      {"ACPM_GSM", {"1", "2", "2.5"}, "", {"GSM_Acpm(1,2,2.5;2;R)"}},
      {"ACPM_EGPRS", {"a"}, "", {"EDGE_AcpmEgprs(a;R)"}},
      {"ATTACH", {"a"}, "", {"GSM_Attach(a;R)"}},
      {"AUDIO", {"LOOPBACK", "START", "5"}, "", {"GSM_audio(LOOPBACK;R;START,5;null)"}},
      {"BER_LOOP", {"ON"}, "", {"GSM_berLoop(ON;R)"}},
      {"BLER_USF", {}, "EDGE", {"GPRS_BlerUsf(R)"}},
      {"CALL_BY_BS", {"a"}, "", {"GSM_callByBs(a;R)"}},
      {"CALL_BY_MS", {"a"}, "", {"GSM_callByMs(a;R)"}},
      {"CONFIG_BS_LEVEL", {"-60"}, "", {"GSM_configBsLevel(-60;R)"}},
      {"CONFIG_CH", {"LOW"}, "WCDMA", {"GSM_configCh(LOW;R)"}},
      {"CONFIG_EGPRS_CH", {"a"}, "", {"EDGE_ConfigEgprsCh(a;R)"}},
      {"CONFIG_GPRS_CH", {"a"}, "", {"GPRS_ConfigGprsChannel(a;R)"}},
      {"CONFIG_TCH_MSLEVEL", {"a"}, "", {"GSM_configTchMslevel(a;R)"}},
      {"COUPLING_AUTO", {"GSM900", "x"}, "", {"GPRS_CouplingAuto(GSM900;R)"}},
      {"COUPLING_MODEL", {}, "", {"GPRS_CouplingModel(0;R)"}},
      {"EGPRS_ATTACH", {"a"}, "", {"EDGE_EgprsAttach(a;R)"}},
      {"EGPRS_DETACH", {}, "", {"EDGE_EgprsDetach(R)"}},
      {"EGPRS_MS_INFO_ALL", {}, "", {"EDGE_EgprsMsInfoAll(R)"}},
      {"EGPRS_TYPE", {"900"}, "GSM", {"EDGE_EgprsType(900;R)"}, "EDGE"},
      {"FASTPOWER", {"12abc"}, "", {"GSM_fastpower(12;R)"}},
      {"FASTPOWER_ARRAY", {"x"}, "", {"GSM_fastpowerArray(0;R)"}},
      {"FBER_ALL", {}, "", {"GSM_fberAll(R)"}},
      {"GPRS_ATTACH", {"a"}, "", {"GPRS_GprsAttach(a;R)"}},
      {"GPRS_DETACH", {}, "", {"GPRS_GprsDetach(R)"}},
      {"GPRS_TYPE", {" 4"}, "EDGE", {"GPRS_GprsType(4;R)"}, "GPRS"},
      {"GSM_SENSITIVITY", {"a", "b"}, "", {"GSM_gsmSens(a,b;R)"}},
      {"GSM_TYPE", {"900"}, "WCDMA", {"GSM_gsmType(900;R)"}, "GSM"},
      {"IMSI", {"001011234"}, "WCDMA", {"GPRS_Imsi(001011234)"}},
      {"MES_TADV", {}, "", {"GSM_mesTadv(R)"}},
      {"MS_INFO_ALL", {"-3"}, "", {"GSM_msInfoAll(-3;R)"}},
      {"MS_REPORT", {"a", "5"}, "", {"sleep(1000)", "GSM_msReport(a;5;R)"}},
      {"PHASE_MAX", {"a"}, "", {"GSM_phaseMax(a;R)"}},
      {"RBER_ALL", {}, "", {"sleep(200)", "GSM_rberAll(0;R)"}},
      {"SET_BCCH", {"20"}, "EDGE", {"GPRS_SetBCCH(20)"}},
      {"SET_TADV", {"3"}, "", {"GSM_setTadv(3;R)"}},
      {"SET_TSLOT", {"3"}, "", {"GSM_setTslot(3;R)"}},
      {"SMS_SEND", {"a", "b"}, "", {"GSM_SendSMS(a,b;R)"}},
      {"START_BLER_USF", {"a"}, "", {"GPRS_StartBlerUsf(a;R)"}},
      {"STOP_BLER_USF", {}, "", {"GPRS_StopBlerUsf(R)"}},
      {"START_EGPRS_BLER", {"a"}, "", {"EDGE_StartBlerUsf(a;R)"}},
      {"STOP_EGPRS_BLER", {}, "", {"EDGE_StopBlerUsf(R)"}},
      {"START_GPRS_TEST", {"2"}, "", {"GPRS_StartGprsTest(2;R)"}},
      {"STOP_GPRS_TEST", {}, "", {"GPRS_StopGprsTest(R)"}},
      {"START_EGPRS_TEST", {}, "", {"EDGE_StartEgprsTest(1;R)"}},
      {"STOP_EGPRS_TEST", {}, "", {"EDGE_StopEgprsTest(R)"}},
      {"TCH_TYPE", {"FR"}, "", {"GSM_tchType(FR;R)"}},
      {"TERM_BY_BS", {}, "", {"GSM_termByBs(R)"}},
      {"TERM_BY_MS", {}, "", {"GSM_termByMs(R)"}},
      {"TRIPLEBAND", {}, "", {"GSM_tripleband(R)"}},
      {"TX_ALL", {"60", "3"}, "", {"GSM_txAll(60;3;R)"}},
      {"TX_ALL_AVG", {"60", "x3"}, "", {"GSM_txAll(60;0;R)"}},
      {"TX_ALL_EGPRS", {"a"}, "", {"EDGE_TxAllEgprs(a;R)"}},
      {"TX_ALL_GPRS", {"a"}, "", {"GPRS_TxAllGprs(a;R)"}},
      {"TX_ALL_USF", {"a"}, "", {"GPRS_TxAllUsf(a;R)"}},
      {"TX_POWER", {"5", "x"}, "", {"GSM_txPower(5;R)"}},
      {"TX_POWER_AVG", {"5"}, "", {"GSM_txPowerAvg(5;R)"}},
      {"TX_TEMPLATE", {"5"}, "", {"GSM_txTemplate(5;R)"}},
      {"WORLDHANDOVER", {"a", "b"}, "", {"GSM_Worldhandover(a,b;R)"}},
      {"WORLDHANDOVER_EDGE", {"a"}, "", {"EDGE_Worldhandover(a;R)"}},
      {"WORLDHANDOVER_PREPARE", {"a"}, "", {"GSM_WorldhandoverPrepare(a;R)"}},
      // WCDMA, HSDPA and TD-SCDMA.
      {"ACLR", {"a"}, "WCDMA", {"WCDMA_Aclr(a;R)"}},
      {"CALL_BY_NB", {"a"}, "TDSCDMA", {"TDSCDMA_CallByNb(a;R)"}},
      {"CALL_BY_UE", {"a"}, "WCDMA", {"WCDMA_CallByUe(a;R)"}},
      {"CLOSED_LOOP", {"a"}, "", {"WCDMA_ClosedLoop(a;R)"}},
      {"CLOSED_LOOPII", {"a"}, "", {"WCDMA_ClosedLoopII(a;R)"}},
      {"HSDPA_ACLR", {"a"}, "", {"WCDMA_HsdpaAclr(a;R)"}},
      {"HSDPA_ATTACH", {"a"}, "", {"WCDMA_HsdpaAttach(a;R)"}},
      {"HSDPA_BLER", {"a"}, "", {"WCDMA_HsdpaBler(a;R)"}},
      {"HSDPA_DETACH", {"a"}, "", {"WCDMA_HsdpaDetach(a;R)"}},
      {"HSDPA_MODULATION_ALL", {"a", "+7"}, "", {"WCDMA_HsdpaModulationAll(a;7;R)"}},
      {"HSDPA_OBW", {"a"}, "", {"WCDMA_HsdpaObw(a;R)"}},
      {"HSDPA_POWER_MAX", {"a"}, "", {"WCDMA_HsdpaPowerMax(a;R)"}},
      {"HSDPA_TYPE", {"a"}, "GSM", {"WCDMA_HsdpaType(a;R)"}, "WCDMA"},
      {"INNER_LOOP", {"a"}, "", {"WCDMA_InnerLoop(a;R)"}},
      {"MODULATION_ALL", {"a", "2"}, "TDSCDMA", {"TDSCDMA_ModulationAll(a;2;R)"}},
      {"MS_INFO", {}, "WCDMA", {"WCDMA_MsInfo(R)"}},
      {"OBW", {"a"}, "TDSCDMA", {"TDSCDMA_Obw(a;R)"}},
      {"ON_OFF_TIME", {"a"}, "TDSCDMA", {"TDSCDMA_OnOff(a;R)"}},
      {"OPEN_LOOP", {}, "WCDMA", {"WCDMA_OpenLoop(R)"}},
      {"PCDE", {"a"}, "WCDMA", {"WCDMA_Pcde(a;R)"}},
      {"REGISTRATION", {"a"}, "TDSCDMA", {"TDSCDMA_Registration(a;R)"}},
      {"REGISTRATION_2", {"a"}, "WCDMA", {"WCDMA_Registration_2(a;R)"}},
      {"RSCP", {}, "TDSCDMA", {"TDSCDMA_Rscp(R)"}},
      {"SEM", {"a"}, "WCDMA", {"WCDMA_Sem(a;R)"}},
      {"SET_CHANNEL", {"10700"}, "GPRS", {"GPRS_SetChannel(10700)"}},
      {"SET_WCDMA_RMC", {"a"}, "", {"WCDMA_Rmc(a;R)"}},
      {"TDSCDMA_BER", {"a"}, "TDSCDMA", {"TDSCDMA_TdscdmaBer(a;R)"}},
      {"TDSCDMA_BLER", {"a"}, "TDSCDMA", {"TDSCDMA_TdscdmaBler(a;R)"}},
      {"TDSCDMA_HANDOVER_TO_GSM", {"a"}, "TDSCDMA", {"TDSCDMA_TdscdmaHandoverToGsm(a;R)"}, "GSM"},
      {"TDSCDMA_INNER_LOOP", {"a"}, "TDSCDMA", {"TDSCDMA_InnerLoop(a;R)"}},
      {"TDSCDMA_PCDE", {"a"}, "TDSCDMA", {"TDSCDMA_Pcde(a;R)"}},
      {"TDSCDMA_TYPE", {"a"}, "", {"TDSCDMA_TDScdmaType(a;R)"}, "TDSCDMA"},
      {"TERM_BY_NB", {}, "WCDMA", {"WCDMA_TermByNb(SPEECH)"}},
      {"THROUGHPUT", {"X", "60"}, "", {"WCDMA_HsdpaThroughput(60;R)"}},
      {"UE_REPORT", {"a"}, "TDSCDMA", {"TDSCDMA_UEReport(a;R)"}},
      {"UL_POWER_MAX", {"a"}, "WCDMA", {"WCDMA_UlPowerMax(a;R)"}},
      {"UL_POWER_MEAN", {"a"}, "TDSCDMA", {"TDSCDMA_UlPowerMean(a;R)"}},
      {"UL_POWER_MIN", {"a"}, "WCDMA", {"WCDMA_UlPowerMin(a;R)"}},
      {"UL_POWER_OFF", {"a"}, "TDSCDMA", {"TDSCDMA_UlPowOff(a;R)"}},
      {"WCDMA_BER", {"a"}, "", {"WCDMA_WcdmaBer(a;R)"}},
      {"WCDMA_BLER", {"a"}, "", {"WCDMA_WcdmaBler(a;R)"}},
      {"WCDMA_HANDOVER_TO_GSM", {"a"}, "WCDMA", {"WCDMA_WcdmaHandoverToGsm(a;R)"}, "GSM"},
      {"WCDMA_SENSITIVITY", {"a"}, "", {"WCDMA_WcdmaSens(a;R)"}},
      {"WCDMA_TYPE", {"a"}, "GSM", {"WCDMA_WcdmaType(a;R)"}, "WCDMA"},
      // CDMA, AMPS, EV-DO and TETRA.
      {"AMPS_HOFF", {"a"}, "", {"AMPS_ampsHoff(a;R)"}},
      {"AMPS_STD_TX", {"a"}, "", {"AMPS_ampsStdTx(a;R)"}},
      {"AREA_CODE_LESS_THAN_OR_EQUAL", {"5"}, "", {"CDMA_CheckAreaCode(5;AREA_CODE_LESS_THAN_OR_EQUAL;R)"}},
      {"CDMA_CALL_BY_BS", {"a"}, "", {"CDMA_callByBs(CDMA_CALL_BY_BS;a;R)"}},
      {"CDMA_CALL_BY_MS", {"2"}, "", {"CDMA_cdmaCallByMs(CDMA_CALL_BY_MS;2,120;R)"}},
      {"CDMA_DRATE", {"a"}, "", {"CDMA_cdmaDRate(CDMA_DRATE;a;R)"}},
      {"CDMA_FER_SETUP", {"a"}, "", {"CDMA_cdmaFerSetup(a;R)"}},
      {"CDMA_FER_VERR", {"a"}, "", {"CDMA_cdmaFerVerr(CDMA_FER_VERR;a;R)"}},
      {"CDMA_HOFF_TRAF", {"a"}, "", {"CDMA_cdmaHoffTraf(CDMA_HOFF_TRAF;a;R)"}},
      {"CDMA_LEVEL", {"a"}, "", {"CDMA_cdmaLevel(CDMA_LEVEL;a;R)"}},
      {"CDMA_MS_REG_2ND_TESTSET", {"a"}, "", {"EVDO_cdmaMsReg_SecondTS(null;1;a;R)"}},
      {"CDMA_NETWORK", {}, "GSM", {"CDMA_cdmaNetwork(R)"}, "CDMA"},
      {"CDMA_POW", {"a"}, "", {"CDMA_cdmaPow(CDMA_POW;a;R)"}},
      {"CDMA_POWER_CONTROL", {"a"}, "", {"CDMA_cdmaPowerControl(CDMA_POWER_CONTROL;a;R)"}},
      {"CDMA_REL_BY_BS", {}, "", {"CDMA_cdmaRelByBs(CDMA_REL_BY_BS;R)"}},
      {"CDMA_REL_BY_MS", {"a"}, "", {"CDMA_cdmaRelByMs(a;CDMA_REL_BY_MS;R)"}},
      {"CDMA_TRAF", {"a"}, "", {"CDMA_cdmaTraf(CDMA_TRAF;a;R)"}},
      {"CDMA_TX_WQU", {"a"}, "", {"CDMA_cdmaTxw(a;CDMA_TX_WQU;R)"}},
      {"CDMA_VOICE_CHECK", {"a"}, "", {"CDMA_cdmaVoiceCheck(a;CDMA_VOICE_CHECK;R)"}},
      {"CDMA_VOICE_3BTN_CHECK", {"a"}, "", {"CDMA_cdmaVoiceCheck_3Btn(a;CDMA_VOICE_3BTN_CHECK;R)"}},
      {"CHANGE_CCCH", {"a"}, "", {"CDMA_changeCcch(CHANGE_CCCH;a;R)"}},
      {"ESN_MEID_NOT_ALL_0", {}, "", {"CDMA_ESNNotZeros(R)"}},
      {"ESN_MEID_NOT_ALL_F", {}, "", {"CDMA_ESNNotFs(R)"}},
      {"EVDO_CHANGE_CCH", {"a"}, "", {"EVDO_evdoChangeCch(a;R)"}},
      {"EVDO_CLOSE_CONNECT", {"a"}, "", {"EVDO_evdoCloseConnect(a;R)"}},
      {"EVDO_CLOSE_SESSION", {"a"}, "", {"EVDO_evdoCloseSession(EVDO_CLOSE_SESSION;a;R)"}},
      {"EVDO_CONNECT", {"a"}, "", {"EVDO_evdoConnect(a;R)"}},
      {"EVDO_FTAP_PARAMS", {"a"}, "", {"EVDO_evdoFtapParams(a;R)"}},
      {"EVDO_HOFF", {"a"}, "", {"EVDO_EvdoHoff(EVDO_HOFF;a;R)"}},
      {"EVDO_LEVEL", {"a"}, "", {"EVDO_evdoLevel(EVDO_LEVEL;a;R)"}},
      {"EVDO_MEAS_POWER", {}, "", {"EVDO_evdoMeasPower(R)"}},
      {"EVDO_MEASUREMENT_HEADERS", {}, "", {"EVDO_EvdoMeasurmentHeaders(R)"}},
      {"EVDO_MOBILE_ID", {"a"}, "", {"EVDO_evdoMobileId(a;R)"}},
      {"EVDO_NETWORK", {"a"}, "GSM", {"EVDO_evdoNetwook()"}},
      {"EVDO_OPEN_SESSION", {"a"}, "", {"EVDO_EvdoOpenSession(EVDO_OPEN_SESSION;a;R)"}},
      {"EVDO_PER", {"a"}, "", {"EVDO_evdoPer(EVDO_PER;a;R)"}},
      {"EVDO_PER_SETUP", {"a"}, "", {"EVDO_evdoPerSetup(EVDO_PER_SETUP;a;R)"}},
      {"EVDO_POWER_CONTROL", {"a"}, "", {"EVDO_evdoPowerControl(EVDO_POWER_CONTROL;a;R)"}},
      {"EVDO_SHUTDOWN", {}, "", {"EVDO_EvdoShutdown()"}},
      {"EVDO_SYNC", {}, "", {"EVDO_evdoTimeSync(null;1)"}},
      {"EVDO_TRAF", {"a"}, "", {"EVDO_evdoTraf(a;EVDO_TRAF;R)"}},
      {"EVDO_TX_WQU", {"a"}, "", {"EVDO_evdoTxWqu(EVDO_TX_WQU;a;R)"}},
      {"EVDO_USE_STATUS_WAIT", {"1", "x"}, "", {"EVDO_evdoUseStatusWait(1)"}},
      {"HARDWARE_ID_NOT_ALL_0", {}, "", {"EVDO_IDNotZeros(R)"}},
      {"HARDWARE_ID_NOT_ALL_F", {}, "", {"EVDO_IDNotFs(R)"}},
      {"MEASUREMENT_HEADERS", {}, "", {"CDMA_measurementHeaders(MEASUREMENT_HEADERS;R)"}},
      {"MS_REG", {"a"}, "", {"CDMA_msReg(a;R)"}},
      {"SET_AWGN", {"a"}, "", {"CDMA_setAwgn(a;R)"}},
      {"SET_CARR", {"283"}, "", {"CDMA_setCarr(283)"}},
      {"SET_TETRA_SYSTEM", {"S1"}, "", {"TETRA_getSystemSetup(S1)"}},
      {"TETRA_BER", {"a"}, "", {"TETRA_ber(a;R)"}},
      {"TETRA_CALL_BY_BS", {"a"}, "", {"TETRA_callByBs(a;R)"}},
      {"TETRA_CALL_BY_MS", {"a"}, "", {"TETRA_callByMs(a;R)"}},
      {"TETRA_CONFIG_BS_LEVEL", {"a"}, "", {"TETRA_configBsLevel(a;R)"}},
      {"TETRA_CONFIG_CH", {"a"}, "", {"TETRA_configCh(a;R)"}},
      {"TETRA_PAGING_SENSITIVITY", {"a"}, "", {"TETRA_pagingSensitivity(a;R)"}},
      {"TETRA_TERM_BY_BS", {}, "", {"TETRA_releaseByBs(R)"}},
      {"TETRA_TERM_BY_MS", {}, "", {"TETRA_releaseByMs(R)"}},
      {"TETRA_TX_ALL", {"1", "4"}, "", {"TETRA_TxAll(1;4;R)"}},
      {"TETRA_TYPE", {"TMO"}, "CDMA", {"TETRA_systemType(TMO;R)"}, "TETRA"},
  };
  return rows;
}

TEST_F(TechnologySteps, EveryWordRoutesToItsOperationWithItsArgumentsAndAfterEffects) {
  std::set<std::string> seen;
  for (const WordRow& row : everyWord()) {
    SCOPED_TRACE(row.word);
    EXPECT_TRUE(seen.insert(row.word).second) << "twice in the table";
    tech.log.clear();
    run.state.currentTechnology = row.current;
    common.displayPhoneRecognition = 1;
    dispatch(lowerCased(row.word), row.fields);
    EXPECT_EQ(tech.log, row.log);
    EXPECT_EQ(run.state.currentTechnology, row.after != nullptr ? row.after : row.current);
    bool coupling = std::string(row.word) == "COUPLING_AUTO" || std::string(row.word) == "COUPLING_MODEL";
    EXPECT_EQ(common.displayPhoneRecognition, coupling ? 0 : 1);
  }
  // Nothing else reached the module's common interface, no line was added for the words and no box
  // was shown.
  EXPECT_TRUE(common.calls.empty());
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_TRUE(op.shown.empty());

  // The table above holds every word of the vocabulary: 62 + 44 + 60.
  std::set<std::string> vocabulary;
  for (const TechnologyWord& w : technologyWords()) vocabulary.insert(w.word);
  EXPECT_EQ(technologyWords().size(), 166u);
  EXPECT_EQ(seen, vocabulary);
}

// The choice between candidates: the first one the module supports, and for the "current" ones the
// script's technology; no passing candidate gives the box and nothing else.
TEST_F(TechnologySteps, CandidatesAreTriedInOrder) {
  struct Case {
    const char* word;
    vs fields;
    std::set<std::string> supported;
    const char* current;
    const char* call;  // null: the "isn't supported" box
  };
  const std::vector<Case> cases = {
      {"ACPM", {"a"}, {"GSM", "EDGE"}, "GPRS", "GSM_Acpm(a;0;R)"},
      {"BLER_USF", {}, {"EDGE"}, "", "EDGE_BlerUsf(R)"},
      {"IMSI", {"1"}, {"EDGE", "WCDMA"}, "", "EDGE_Imsi(1)"},
      {"SET_BCCH", {"1"}, {"EDGE", "GSM"}, "", "GSM_setBcch(1)"},
      {"CONFIG_CH", {"a"}, {"TDSCDMA", "CDMA"}, "", "TDSCDMA_configCh(a;R)"},
      {"COUPLING_AUTO", {"x"}, {"CDMA", "EVDO", "TETRA"}, "", "CDMA_CouplingAuto(x;R)"},
      {"COUPLING_AUTO", {"x"}, {"TETRA"}, "", "TETRA_CouplingAuto(x;R)"},
      {"COUPLING_MODEL", {"M1"}, {"WCDMA", "CDMA"}, "", "WCDMA_CouplingModel(M1;R)"},
      {"COUPLING_MODEL", {"M1"}, {"CDMA"}, "", nullptr},
      {"SET_CARR", {"283"}, {"EVDO"}, "", "EVDO_setCarr(283)"},
      {"ACLR", {"a"}, {"WCDMA", "TDSCDMA"}, "", nullptr},
      {"ACLR", {"a"}, {"WCDMA", "TDSCDMA"}, "GSM", nullptr},
      {"ACLR", {"a"}, {"TDSCDMA"}, "WCDMA", nullptr},
      {"MS_INFO", {}, {"WCDMA", "GSM"}, "TDSCDMA", "GSM_msInfo(R)"},
      {"MS_INFO", {}, {"TDSCDMA", "GSM"}, "TDSCDMA", "TDSCDMA_MsInfo(R)"},
      {"MS_INFO", {}, {"TDSCDMA"}, "WCDMA", nullptr},
      {"SET_CHANNEL", {"9"}, {"WCDMA", "TDSCDMA", "GPRS"}, "GPRS", "GPRS_SetChannel(9)"},
      {"SET_CHANNEL", {"9"}, {"WCDMA", "GSM", "EDGE"}, "EDGE", "EDGE_SetChannel(9)"},
      {"SET_CHANNEL", {"9"}, {"WCDMA", "GSM"}, "EDGE", nullptr},
      {"REGISTRATION_2", {}, {"WCDMA", "TDSCDMA"}, "TDSCDMA", nullptr},
      {"REGISTRATION_2", {}, {"TDSCDMA"}, "WCDMA", nullptr},
      {"TX_POWER", {"5"}, {"GPRS", "EDGE"}, "", nullptr},
      {"TETRA_TX_ALL", {"1"}, {"GSM", "GPRS", "EDGE", "WCDMA", "CDMA", "EVDO", "AMPS", "TDSCDMA"}, "", nullptr},
      {"EVDO_OPEN_SESSION", {}, {"CDMA"}, "", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.word) + " in " + k.current);
    supportOnly(k.supported);
    run.state.currentTechnology = k.current;
    tech.log.clear();
    if (k.call == nullptr) expectNotSupported(k.word);
    dispatch(k.word, k.fields);
    EXPECT_EQ(tech.log, k.call != nullptr ? vs{k.call} : vs{"box"});
    EXPECT_EQ(run.state.currentTechnology, k.current);
    op.verify();
  }
  EXPECT_EQ(run.state.scriptRunning, 1);
  EXPECT_TRUE(run.state.runResults.empty());
}

// A refused word leaves the type steps' technology as it was, and after a handover to GSM the
// WCDMA words are refused until a type step switches back.
TEST_F(TechnologySteps, TypeStepsSwitchTheCurrentTechnology) {
  dispatch("WCDMA_TYPE", {"1"});
  dispatch("ACLR", {"a"});
  dispatch("WCDMA_HANDOVER_TO_GSM");
  expectNotSupported("ACLR");
  dispatch("ACLR", {"a"});
  dispatch("MS_INFO");
  dispatch("HSDPA_TYPE");
  dispatch("OPEN_LOOP");
  EXPECT_EQ(tech.log, (vs{"WCDMA_WcdmaType(1;R)", "WCDMA_Aclr(a;R)", "WCDMA_WcdmaHandoverToGsm(;R)", "box",
                          "GSM_msInfo(R)", "WCDMA_HsdpaType(;R)", "WCDMA_OpenLoop(R)"}));
  EXPECT_EQ(run.state.currentTechnology, "WCDMA");

  // Not supported: nothing changes.
  supportOnly({"GSM"});
  expectNotSupported("TDSCDMA_TYPE");
  dispatch("TDSCDMA_TYPE");
  EXPECT_EQ(run.state.currentTechnology, "WCDMA");
}

TEST_F(TechnologySteps, AFailingOperationSkipsTheAfterEffects) {
  common.displayPhoneRecognition = 2;
  tech.onCall = [](const std::string& name) {
    auto* e = new ProductModuleException;
    e->code = 10101;
    e->text = name + " is not available";
    throw e;
  };
  run.state.currentTechnology = "WCDMA";
  for (const char* word : {"GSM_TYPE", "COUPLING_AUTO", "CDMA_NETWORK"}) {
    SCOPED_TRACE(word);
    try {
      dispatch(word, {"x"});
      ADD_FAILURE() << "the exception did not pass through";
    } catch (ProductModuleException* e) {
      EXPECT_EQ(e->code, 10101);
      delete e;
    }
  }
  EXPECT_EQ(run.state.currentTechnology, "WCDMA");
  EXPECT_EQ(common.displayPhoneRecognition, 2);
}

// An operation that fails with the module's error (ProductModuleException 10101, as for an
// operation the module has no routine for) ends the run with the error box like any failed step.
TEST_F(TechnologySteps, AModuleErrorEndsTheRunWithTheErrorBox) {
  tech.onCall = [](const std::string& name) {
    if (name != "GSM_txPower") return;
    auto* e = new ProductModuleException;
    e->code = 10101;
    e->text = "GSM_txPower has no routine in the T610 module";
    throw e;
  };
  op.expectMessage(GetEngineErrorText(10101));
  runScript({"GSM_TYPE,900", "TX_POWER,5", "TX_POWER,6"});
  EXPECT_EQ(tech.log, (vs{"GSM_gsmType(900;R)", "GSM_txPower(5;R)"}));
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);
  EXPECT_EQ(run.state.scriptRunning, 0);
}

TEST_F(TechnologySteps, MissingFieldsGiveTheMissingParameterLine) {
  struct Case {
    const char* word;
    const char* current;
    std::set<std::string> supported;
  };
  // IMSI and SET_CHANNEL read their field before the routing, so even a module without the
  // technology gets no box; TERM_BY_NB needs its field for TD-SCDMA only.
  const std::vector<Case> cases = {{"IMSI", "", {"CDMA"}},
                                   {"SET_CHANNEL", "", {"CDMA"}},
                                   {"TERM_BY_NB", "TDSCDMA", {"TDSCDMA"}},
                                   {"TX_ALL", "", {"GSM"}},
                                   {"COUPLING_AUTO", "", {"GSM"}}};
  vs lines;
  for (const Case& k : cases) {
    supportOnly(k.supported);
    run.state.currentTechnology = k.current;
    dispatch(k.word);
    lines.push_back(std::string(k.word) + ": missing parameter,,,,,FAIL");
  }
  EXPECT_EQ(run.state.runResults, lines);
  EXPECT_TRUE(tech.log.empty());
  EXPECT_EQ(common.Sv_Pfc, 5);

  // Without fields: the defaults of the rows.
  supportOnly({"WCDMA", "EDGE", "GSM"});
  run.state.currentTechnology = "WCDMA";
  dispatch("TERM_BY_NB");
  dispatch("START_EGPRS_TEST");
  dispatch("COUPLING_MODEL");
  dispatch("THROUGHPUT", {"X"});
  dispatch("MS_INFO_ALL", {"1x"});
  EXPECT_EQ(tech.log, (vs{"WCDMA_TermByNb(SPEECH)", "EDGE_StartEgprsTest(1;R)", "GSM_CouplingModel(0;R)",
                          "WCDMA_HsdpaThroughput(30;R)", "GSM_msInfoAll(0;R)"}));
}

TEST_F(TechnologySteps, AudioMovesAStartTailIntoTheStartList) {
  struct Case {
    vs fields;
    std::set<std::string> supported;
    const char* call;
    vs fieldsAfter;
  };
  const std::vector<Case> cases = {
      {{"LOOPBACK", "START", "5"}, {"GSM"}, "GSM_audio(LOOPBACK;R;START,5;null)", {"LOOPBACK"}},
      {{"LOOPBACK", "START"}, {"WCDMA"}, "WCDMA_Audio(LOOPBACK;R;START;null)", {"LOOPBACK"}},
      {{"LOOPBACK", "START", "5", "x"}, {"TDSCDMA"}, "TDSCDMA_Audio(LOOPBACK;R;START,5,x;null)", {"LOOPBACK"}},
      // Exactly "START" as the second field, nowhere else.
      {{"LOOPBACK", "start", "5"}, {"GSM"}, "GSM_audio(LOOPBACK,start,5;R;;null)", {"LOOPBACK", "start", "5"}},
      {{"START", "5"}, {"GSM"}, "GSM_audio(START,5;R;;null)", {"START", "5"}},
      {{"LOOPBACK"}, {"GSM"}, "GSM_audio(LOOPBACK;R;;null)", {"LOOPBACK"}},
      // TETRA gets the shortened list and no start list.
      {{"LOOPBACK", "START", "5"}, {"TETRA"}, "TETRA_Audio(LOOPBACK;R)", {"LOOPBACK"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    supportOnly(k.supported);
    tech.log.clear();
    vs fields = k.fields;
    run.dispatchScriptCommand("AUDIO", &fields);
    EXPECT_EQ(tech.log, vs{k.call});
    EXPECT_EQ(fields, k.fieldsAfter);
  }
}

TEST_F(TechnologySteps, TheOpenCommandChannelIsHandedToTheModule) {
  // INIT_CMD's channel on a pseudo-terminal standing for COM12.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  platform::serial::setComDevice(12, ptsname(master));
  run.commandChannel().InitCmd({"12", "9600", "NOCRLF", "10"});
  ASSERT_TRUE(run.commandChannel().isOpen());
  dispatch("AUDIO", {"LOOPBACK"});
  dispatch("EVDO_SYNC");
  dispatch("CDMA_MS_REG_2ND_TESTSET", {"a"});
  run.commandChannel().EndCmd();
  platform::serial::setComDevice(12, "");
  close(master);
  EXPECT_EQ(tech.log, (vs{"sleep(1000)", "GSM_audio(LOOPBACK;R;;port)", "EVDO_evdoTimeSync(port;0)",
                          "EVDO_cdmaMsReg_SecondTS(port;0;a;R)"}));
}

TEST_F(TechnologySteps, CdmaCallByMsAppendsTheDefaultToASingleField) {
  struct Case {
    vs fields;
    const char* call;
    vs fieldsAfter;
  };
  const std::vector<Case> cases = {
      {{"2"}, "CDMA_cdmaCallByMs(CDMA_CALL_BY_MS;2,120;R)", {"2", "120"}},
      {{"2", "60"}, "CDMA_cdmaCallByMs(CDMA_CALL_BY_MS;2,60;R)", {"2", "60"}},
      {{}, "CDMA_cdmaCallByMs(CDMA_CALL_BY_MS;;R)", {}},
      {{"2", "60", "x"}, "CDMA_cdmaCallByMs(CDMA_CALL_BY_MS;2,60,x;R)", {"2", "60", "x"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    tech.log.clear();
    vs fields = k.fields;
    run.dispatchScriptCommand("cdma_call_by_ms", &fields);
    EXPECT_EQ(tech.log, vs{k.call});
    EXPECT_EQ(fields, k.fieldsAfter);
  }
  // Without CDMA nothing is appended.
  supportOnly({"EVDO"});
  expectNotSupported("CDMA_CALL_BY_MS");
  vs fields = {"2"};
  run.dispatchScriptCommand("CDMA_CALL_BY_MS", &fields);
  EXPECT_EQ(fields, vs{"2"});
}

TEST_F(TechnologySteps, ModulesThatTakeTheFieldsByReferenceChangeTheStepsOwnList) {
  for (const char* word : {"CALL_BY_MS", "TETRA_CALL_BY_BS", "TETRA_CALL_BY_MS"}) {
    SCOPED_TRACE(word);
    vs fields = {"a"};
    run.dispatchScriptCommand(word, &fields);
    EXPECT_EQ(fields, (vs{"a", "*"}));
  }
  // A copy for every other word.
  vs fields = {"a"};
  run.dispatchScriptCommand("CALL_BY_BS", &fields);
  EXPECT_EQ(fields, vs{"a"});
}

TEST_F(TechnologySteps, MsReportAndRberAllWaitBeforeTheRouting) {
  supportOnly({"GPRS"});
  expectNotSupported("MS_REPORT");
  dispatch("MS_REPORT", {"a"});
  expectNotSupported("RBER_ALL");
  dispatch("RBER_ALL");
  EXPECT_EQ(tech.log, (vs{"sleep(1000)", "box", "sleep(200)", "box"}));

  // A step that lacks its field fails before the wait.
  tech.log.clear();
  dispatch("MS_REPORT");
  EXPECT_TRUE(tech.log.empty());
}

TEST_F(TechnologySteps, WcdmaTypeSetsTheT790OutputModeFirst) {
  struct Case {
    bool t790InUse;
    bool dualCard;
    vs log;
  };
  const std::vector<Case> cases = {
      {true, true, {"OutputMode(4)", "WCDMA_WcdmaType(1;R)"}},
      {true, false, {"OutputMode(3)", "WCDMA_WcdmaType(1;R)"}},
      {false, true, {"WCDMA_WcdmaType(1;R)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.log.front());
    run.state.t790InUse = k.t790InUse;
    run.state.t790DualCard = k.dualCard;
    run.state.currentTechnology = "GSM";
    tech.log.clear();
    dispatch("WCDMA_TYPE", {"1"});
    EXPECT_EQ(tech.log, k.log);
    EXPECT_EQ(run.state.currentTechnology, "WCDMA");
  }
  // A module without WCDMA: no output mode either.
  run.state.t790InUse = true;
  supportOnly({"GSM"});
  tech.log.clear();
  expectNotSupported("WCDMA_TYPE");
  dispatch("WCDMA_TYPE", {"1"});
  EXPECT_EQ(tech.log, vs{"box"});
  // No T790 session (no output-mode switch installed): the step still runs.
  supportOnly({"WCDMA"});
  run.t790OutputModeSet = nullptr;
  tech.log.clear();
  dispatch("WCDMA_TYPE", {"1"});
  EXPECT_EQ(tech.log, vs{"WCDMA_WcdmaType(1;R)"});
}

// ---- MEID/IMEI re-entry after MS_REG and EVDO_OPEN_SESSION ----

// The first prompt comes through the special user entries: trailing blanks go, a line end closes it.
const std::string kCdmaPrompt = "CDMA Registration Failed.  Please Enter the MEID or IMEI\n";
const std::string kEvdoPrompt = "EVDO OPEN SESSION Failed. Please Enter the MEID or IMEI\n";
const std::string kCdmaAgain = "Please, re enter a valid MEIDIMEI :" + std::string(20, ' ');
const std::string kEvdoAgain = "Please, re enter a valid MEID\\IMEI :" + std::string(20, ' ');

class IdentityReentry : public TechnologySteps {
 protected:
  IdentityReentry() {
    common.readImeiMode = 2;
    common.barcode_imei = "old";
    common.Imei = "shown";
    common.LTE = "printed";
    common.preloadTechnology = "GSM";
    // The registration or the session fails and stops the run's steps.
    tech.onCall = [this](const std::string& name) {
      if (name == "CDMA_msReg" || name == "EVDO_EvdoOpenSession") common.stopFlag = stopAfterCall;
    };
  }
  // Dispatches the word with one more answer queued that cancels the prompt: a prompt beyond the
  // expected ones fails the test instead of looping on.
  void dispatchGuarded(const std::string& word, vs fields = {}) {
    ScriptedOperator::Expectation guard{"input", "", 0, "", RunOperator::Input::Button::Cancel};
    guard.action = [] { ADD_FAILURE() << "asked once more than expected"; };
    op.expect(guard);
    dispatch(word, std::move(fields));
    if (!op.queue.empty() && op.queue.back().contains.empty()) op.queue.pop_back();
  }
  void expectUntouched() {
    EXPECT_EQ(common.barcode_imei, "old");
    EXPECT_EQ(common.Imei, "shown");
    EXPECT_EQ(common.LTE, "printed");
    EXPECT_EQ(common.preloadTechnology, "GSM");
  }
  vs prompts() const {
    vs texts;
    for (const auto& shown : op.shown) texts.push_back(shown.text);
    return texts;
  }
  void expectIdentity(const std::string& typed, const std::string& preload) {
    EXPECT_EQ(common.barcode_imei, typed);
    EXPECT_EQ(common.Imei, typed);
    EXPECT_EQ(common.LTE, typed);
    EXPECT_EQ(common.preloadTechnology, preload);
  }
  bool stopAfterCall = true;
};

TEST_F(IdentityReentry, AnInvalidEntryIsAskedForAgainUntilItIsValid) {
  op.expectInput(kCdmaPrompt, "123");
  op.expectInput(kCdmaAgain, "35693803564380G");
  op.expectInput(kCdmaAgain, "356938035643809");
  dispatchGuarded("MS_REG", {"a"});
  EXPECT_EQ(prompts(), (vs{kCdmaPrompt, kCdmaAgain, kCdmaAgain}));
  expectIdentity("356938035643809", "GSM");
  EXPECT_TRUE(common.stopFlag);
  EXPECT_EQ(tech.log, vs{"CDMA_msReg(a;R)"});  // the registration is not repeated

  // EV-DO: its own texts; a 14-digit MEID in lower-case hexadecimal is valid at once.
  common.readImeiMode = 3;
  op.expectInput(kEvdoPrompt, "x");
  op.expectInput(kEvdoAgain, "a0000012345678");
  dispatchGuarded("EVDO_OPEN_SESSION");
  expectIdentity("a0000012345678", "GSM");
}

TEST_F(IdentityReentry, OnlyAfterAStopWithTheCdmaSetting) {
  struct Case {
    int mode;
    bool stopped;
  };
  for (const Case& k : std::vector<Case>{{0, true}, {1, true}, {2, false}, {3, false}}) {
    SCOPED_TRACE(k.mode);
    common.readImeiMode = k.mode;
    stopAfterCall = k.stopped;
    common.stopFlag = false;
    dispatchGuarded("MS_REG");
    dispatchGuarded("EVDO_OPEN_SESSION");
  }
  EXPECT_TRUE(op.shown.empty());
  expectUntouched();
}

TEST_F(IdentityReentry, CancelEndsTheLoop) {
  // CDMA keeps whatever the identity holds; EV-DO empties it.
  op.expectInput(kCdmaPrompt, "", RunOperator::Input::Button::Cancel);
  dispatchGuarded("MS_REG");
  expectIdentity("old", "");

  common.preloadTechnology = "WCDMA";
  op.expectInput(kEvdoPrompt, "123");
  op.expectInput(kEvdoAgain, "", RunOperator::Input::Button::Cancel);
  dispatchGuarded("EVDO_OPEN_SESSION");
  expectIdentity("", "");
}

TEST_F(IdentityReentry, AStopNeverLeavesTheLoopRunning) {
  // Stop pressed while the prompt is open, then an invalid entry: the loop ends as if cancelled.
  ScriptedOperator::Expectation stop{"input", kCdmaPrompt, 0, "123"};
  stop.action = [this] { run.requestUserBreak(); };
  op.expect(stop);
  dispatchGuarded("MS_REG");
  EXPECT_EQ(prompts(), vs{kCdmaPrompt});
  EXPECT_EQ(common.preloadTechnology, "");
  EXPECT_EQ(run.state.scriptRunning, 0);

  // The run stopped during the session itself: nothing is asked and the loop ends at once.
  op.shown.clear();
  run.state.scriptRunning = 1;
  common.preloadTechnology = "GSM";
  common.barcode_imei = "old";
  tech.onCall = [this](const std::string&) {
    common.stopFlag = true;
    run.state.scriptRunning = 0;
  };
  dispatchGuarded("EVDO_OPEN_SESSION");
  EXPECT_TRUE(op.shown.empty());
  expectIdentity("", "");
}

TEST_F(IdentityReentry, NoReentryWhenTheWordIsRefusedOrTheOperationFails) {
  supportOnly({"GSM"});
  expectNotSupported("MS_REG");
  dispatchGuarded("MS_REG");
  supportOnly({"CDMA", "EVDO"});
  tech.onCall = [this](const std::string&) {
    common.stopFlag = true;
    auto* e = new ProductModuleException;
    e->code = 10100;
    throw e;
  };
  try {
    dispatch("EVDO_OPEN_SESSION");
    ADD_FAILURE() << "the exception did not pass through";
  } catch (ProductModuleException* e) {
    delete e;
  }
  EXPECT_EQ(prompts(), vs{"The command MS_REG isn't supported by T610!"});
  expectUntouched();
}

}  // namespace
}  // namespace enginetest
