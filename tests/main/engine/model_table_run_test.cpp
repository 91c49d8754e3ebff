// The cross-model table: the same steps run on a T610 and on a T620 station, each against its own
// simulated test set, and what each model sends and records. A change made for one model of the
// family must leave the other's row as it is.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

struct ModelRow {
  vs sent;                               // sent, in this order (others may come between)
  std::map<std::string, size_t> counts;  // how often a line was sent
  vs rows;                               // rows the Running list must show
  vs absentRows;                         // rows it must not show
  vs resultLines;                        // texts the result file must hold
  vs absentResultLines;                  // texts it must not hold
};

struct ModelCase {
  const char* name;
  vs script;
  std::map<std::string, std::string> answers;  // pinned answers, for both models
  std::map<std::string, std::string> states;   // held settings
  ModelRow t610;
  ModelRow t620;
};

std::vector<std::filesystem::path> pluginsOf(const std::string& model) {
  if (model == "T620") return {MT610_PLUGIN, MT620_PLUGIN};
  if (model == "T630") return {MT630_PLUGIN};
#ifdef MT640_PLUGIN
  if (model == "T640") return {MT640_PLUGIN};
#endif
  return {MT610_PLUGIN};
}

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// T630: the T630's row of each case above, by the case's name.
const std::map<std::string, ModelRow>& t630CaseRows() {
  static const std::map<std::string, ModelRow> rows = {
      {"TimeStampTestFinished", {{}, {{":CONF:COUP:STAT OFF", 0}}, {}, {"After|"}, {}, {}}},
      {"UeInformationOnWcdma",
       {{},
        {{":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 0}, {"CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 1}},
        {},
        {},
        {"UE_INFO,"},
        {}}},
      {"ReleaseByTheBaseStation",
       {{":CALL:GSM:BSR"},
        {{":STATus:OPERation:SIGNalling:GSM:CONDition?", 22}, {":STAT:OPER:SIGN:COND?", 0}},
        {},
        {},
        {"BS_RELEASE,0,0,0,"},
        {}}},
      {"HsdpaOccupiedBandwidth", {{}, {}, {}, {}, {"\nHSDPA_OBW,"}, {"\nWCDMA_OBW,"}}},
      {"HsdpaAttachWithoutWords",
       {{}, {{":CALL:WCDMa:UE:ATTach:CS?", 141}}, {"HSDPA CS-Attach failed !|FAIL"}, {}, {}, {}}},
      {"GprsMultislotLevels",
       {{":CONFigure:GPRS:BS:TCH:ARFCn 62", ":CONFigure:GPRS:MSTA:PSL 33,29,5,5"},
        {{":CONFigure:GPRS:MSTA:PSL 33,29,33,29", 0}},
        {"MS_1: 5 ; MS_2: 7 ; TCH: 62"},
        {"MS_1&3"},
        {},
        {}}},
      {"TimingAdvance", {{}, {{":MEAS:RFTX:UTIMe?", 0}}, {}, {}, {}, {"\nTADV,"}}},
      {"GprsTestModeStart",
       {{"CALL:GPRS:MODE TX"}, {{":CONFigure:GPRS:MSTAtion:MSLot 1", 0}}, {"After|"}, {"TX-Mode failed!"}, {}, {}}},
      {"MobileStationInformationTooShort",
       {{}, {}, {"Ext.Freq.|FAIL", "Dual Band|FAIL", "Dialed No.|"}, {"Dialed No. |"}, {"MS_INFO_ALL,"}, {}}},
  };
  return rows;
}

const ModelRow& t630RowOf(const std::string& name) {
  static const ModelRow missing{{"<no T630 row for this case>"}, {}, {}, {}, {}, {}};
  auto it = t630CaseRows().find(name);
  return it == t630CaseRows().end() ? missing : it->second;
}

// T640: the T640's row of each case above that a CDMA/AMPS test set on a serial line can run.
const std::map<std::string, ModelRow>& t640CaseRows() {
  static const std::map<std::string, ModelRow> rows = {
      {"TimeStampTestFinished", {{":CALL:FCC OFF"}, {{":CONF:COUP:STAT OFF", 0}}, {}, {"After|"}, {}, {}}},
      {"CdmaControlAndTrafficChannel",
       {{":CALL:CONT:BAND CELL", ":CALL:CONT:CHAN 283", ":CALL:CONT:SID 4145", ":SOUR:POW:LEV -60",
         ":CALL:CONT:CCCH:IMSI:MCC 310", ":CALL:CONT:CCCH:IMSI:MNC 0", ":CALL:CONT:CCCH:NID 65535",
         ":CALL:INIT:CDMA:BAND CELL", ":CALL:HOFF:BAND CELL", ":CALL:INIT:CDMA:CHAN 384", ":CALL:HOFF:CHAN 384",
         ":CALL:INITIAL:CDMA:SCONFIG:RCONFIG 3;SOPTION 2"},
        {{":CONFIGURE:CDMA:BS:CCH:BAND US800", 0}},
        {"After|"},
        {},
        {},
        {}}},
      // The T640 registers the phone and reads the ESN of a phone without an MEID.
      {"CdmaAlreadyRegistered",
       {{":CALL:REG:CLEA", ":CALL:REG", ":CALL:ERR?", ":CALL:MDAT:ESN:MCOD?", ":CALL:MDAT:ESN:SNUM?"},
        {{":CALL:MDAT:MEID:DEC?", 0}},
        {"Mobile Registration on channel: |PASS"},
        {},
        {},
        {}}},
      {"CdmaHandOffChangesTheRadioConfiguration",
       {{":CALL:HOFF:BAND?", ":CALL:HOFF:TYPE CDMA", ":CALL:HOFF:CHAN?", ":CALL:RCON:FORW?"},
        {{":CALL:HOFF:IMM;*WAI", 0}},
        {"T640 can not change RADIO CONFIGURATION of call|FAIL"},
        {"After|"},
        {"CDMA_DROPPED,", ",strRcon,1,"},
        {}}},
  };
  return rows;
}

const ModelRow& t640RowOf(const std::string& name) {
  static const ModelRow missing{{"<no T640 row for this case>"}, {}, {}, {}, {}, {}};
  auto it = t640CaseRows().find(name);
  return it == t640CaseRows().end() ? missing : it->second;
}

class ModelTable : public CdmaStationRun, public ::testing::WithParamInterface<std::tuple<const char*, ModelCase>> {
 protected:
  ModelTable()
      : CdmaStationRun(pluginsOf(std::get<0>(GetParam())), std::get<0>(GetParam()), std::get<0>(GetParam()),
                       std::string(std::get<0>(GetParam())) == "T640" ? "USB/RS232" : "TCP", USBLINK_PLUGIN) {}
};

TEST_P(ModelTable, StepsSendAndRecordWhatTheModelDoes) {
  const std::string model = std::get<0>(GetParam());
  const ModelCase& c = std::get<1>(GetParam());
  const ModelRow& row = model == "T640"   ? t640RowOf(c.name)
                        : model == "T630" ? t630RowOf(c.name)
                        : model == "T620" ? c.t620
                                          : c.t610;
  for (const auto& [header, answer] : c.answers) set.setAnswer(header, answer);
  for (const auto& [header, value] : c.states) set.setState(header, value);
  runScript(c.script);
  if (pty) {
    // Commands on the serial line are not answered: a query behind them waits until the set has read
    // them all.
    run.currentProduct->selectTechnology("COMMON");
    static_cast<CommonTechnology*>(run.currentProduct->getModuleReference())->COMMON_ScpiAsk("*OPC?");
  }
  EXPECT_TRUE(sentInOrder(row.sent));
  for (const auto& [line, count] : row.counts) EXPECT_EQ(sentCount(line), count) << line;
  const vs items = display.rowItems();
  auto shown = [&](const std::string& item) {
    for (const std::string& i : items)
      if (i.find(item) != std::string::npos) return true;
    return false;
  };
  for (const std::string& item : row.rows) EXPECT_TRUE(shown(item)) << item;
  for (const std::string& item : row.absentRows) EXPECT_FALSE(shown(item)) << item;
  const std::string file = resultFileText();
  for (const std::string& text : row.resultLines) EXPECT_NE(file.find(text), std::string::npos) << text << "\n" << file;
  for (const std::string& text : row.absentResultLines)
    EXPECT_EQ(file.find(text), std::string::npos) << text << "\n" << file;
}

// A row of one model: {sent in order}, {line: count}, {rows shown}, {rows not shown}, {result-file
// texts}, {texts not in the result file}.
const ModelCase kCases[] = {
    {"TimeStampTestFinished",
     {"TIME_STAMP,Test finished", "FIXTEXT,After"},
     {},
     {},
     {{}, {{":CONF:COUP:STAT OFF", 0}}, {}, {"After|"}, {}, {}},
     {{}, {{":CONF:COUP:STAT OFF", 1}}, {}, {"After|"}, {}, {}}},
    {"UeInformationOnWcdma",
     {"WCDMA_TYPE,1", "MS_INFO"},
     {},
     {},
     {{},
      {{":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 1}, {"CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 0}},
      {},
      {},
      {"UE_INFO,"},
      {}},
     {{},
      {{":CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 0}, {"CALL:WCDMa:UE:IMSI?;IMEIsv?;POWC?", 1}},
      {},
      {},
      {"UE_INFO,"},
      {}}},
    // A call that never goes: the release polls until its progress passes 100.
    {"ReleaseByTheBaseStation",
     {"GSM_TYPE,900", "TERM_BY_BS"},
     {{":STAT:OPER:SIGN:COND?", "4"}, {":STATus:OPERation:SIGNalling:GSM:CONDition?", "4"}},
     {},
     {{":CALL:GSM:BSR"},
      {{":STATus:OPERation:SIGNalling:GSM:CONDition?", 22}, {":STAT:OPER:SIGN:COND?", 0}},
      {},
      {},
      {"BS_RELEASE,0,0,0,"},
      {}},
     {{":CALL:GSM:BSR"},
      {{":STATus:OPERation:SIGNalling:GSM:CONDition?", 0}, {":STAT:OPER:SIGN:COND?", 22}},
      {},
      {},
      {"BS_RELEASE,0,0,0,"},
      {}}},
    {"HsdpaOccupiedBandwidth",
     {"HSDPA_TYPE,1", "HSDPA_OBW,1"},
     {{":MEASure:WCDMa:ARRay:RFSPectrum:MSPectrum:OBW?", "OK"}, {"CALC:MAV?", "4150000"}},
     {},
     {{}, {}, {}, {}, {"\nHSDPA_OBW,"}, {"\nWCDMA_OBW,"}},
     {{}, {}, {}, {}, {"\nWCDMA_OBW,"}, {"\nHSDPA_OBW,"}}},
    // A CS attach that never comes: the attach without a time-out word polls the model's default.
    {"HsdpaAttachWithoutWords",
     {"HSDPA_TYPE,1", "HSDPA_ATTACH"},
     {},
     {{"CALL:WCDMa:UE:ATTach:CS", "0"}},
     {{}, {{":CALL:WCDMa:UE:ATTach:CS?", 141}}, {"HSDPA CS-Attach failed !|FAIL"}, {}, {}, {}},
     {{}, {{":CALL:WCDMa:UE:ATTach:CS?", 121}}, {"HSDPA CS-Attach failed !|FAIL"}, {}, {}, {}}},
    // CDMA calls and measurements
    // A phone that is paged but never reached: the wait's bound in time-outs (and two condition
    // reads after the wait).
    {"CdmaPageNeverAnswered",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "CDMA_CALL_BY_BS,0,,10"},
     {{"CALL:CDMA:BSORiginate", "@set:STATus:OPERation:COMPlete:CONDition=1"}},
     {},
     {{}, {{":STAT:OPER:SIGN:CDMA:COND?", 13 + 2}}, {"Mobile page to channel: |FAIL"}, {}, {"2-0,"}, {}},
     {{}, {{":STAT:OPER:SIGN:CDMA:COND?", 10 + 2}}, {"Mobile page to channel: |FAIL"}, {}, {"2-0,"}, {}}},
    // A phone already registered: only the T610 reads its identity.
    {"CdmaAlreadyRegistered",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,1",
      "MS_REG"},
     {},
     {{"STAT:OPER:SIGN:CDMA:COND", "258"}},
     {{}, {{":CALL:CDMA:MSIN:MEID:DEC?", 1}, {":CALL:CDMA:REGistration", 0}}, {}, {"Mobile Registration"}, {}, {}},
     {{}, {{":CALL:CDMA:MSIN:MEID:DEC?", 0}, {":CALL:CDMA:REGistration", 0}}, {}, {"Mobile Registration"}, {}, {}}},
    // The IMT-2000 band class: a hand-off band of the T610 only.
    {"CdmaHandOffToImt2000",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "MS_REG", "CDMA_CALL_BY_BS", "CDMA_HOFF_TRAF,IMT2000,100,3,2"},
     {},
     {},
     {{":CALL:CDMA:HAND:BAND IMT2000;TCH 100;RCON 3;SOPT 2"}, {}, {}, {"Incorrect CDMA Band"}, {}, {}},
     {{}, {{":CALL:CDMA:HAND:BAND IMT2000;TCH 100;RCON 3;SOPT 2", 0}}, {"Incorrect CDMA Band|FAIL"}, {}, {}, {}}},
    // Maximum power read above the limits: the T610 refuses the reading and tries twice more with
    // its short fetch, the T620 takes the first reading; both fail the result.
    {"CdmaMaximumPowerAboveTheLimits",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,USPC,25,3,2",
      "MS_REG", "CDMA_CALL_BY_BS", "CDMA_POW,1,MAX POWER"},
     {{":FETC:CDMA:RFTX:POW?", "40"}, {":FETCH:CDMA:RFTX:POW?", "40"}},
     {},
     {{}, {{":FETC:CDMA:RFTX:POW?", 3}, {":FETCH:CDMA:RFTX:POW?", 0}}, {"MS Max Power|FAIL"}, {}, {}, {}},
     {{}, {{":FETC:CDMA:RFTX:POW?", 0}, {":FETCH:CDMA:RFTX:POW?", 1}}, {"MS Max Power|FAIL"}, {}, {}, {}}},
    // The printout of a paged call asks for the other band classes of the model only.
    {"CdmaPrintoutBandClasses",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "MS_REG", "CDMA_CALL_BY_BS"},
     {},
     {},
     {{":CALL:CDMA:MSIN:CAP? IMT2000"}, {}, {"Mobile page to channel: |PASS"}, {}, {}, {}},
     {{},
      {{":CALL:CDMA:MSIN:CAP? IMT2000", 0}, {":CALL:CDMA:MSIN:CAP? USPC", 1}},
      {"Mobile page to channel: |PASS"},
      {},
      {},
      {}}},
    // A test set in its low-rho state (PPHA 45, PEAK 200, rho below 0.2): only the T610 restarts it.
    {"CdmaTxQualityLowRho",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "MS_REG", "CDMA_CALL_BY_BS", "CDMA_TX_WQU,1"},
     {{":FETCH:CDMA:RFTX:GRO?", "45,1.5,200,3.1,-12.3,12.5,4.2,2.3,0.12,0.1,-35.2,-40.1"}},
     {},
     {{}, {{"SOUR:CDMA:DEB:FORC:LCR", 1}}, {"TX Quality Tests|"}, {}, {}, {}},
     {{}, {{"SOUR:CDMA:DEB:FORC:LCR", 0}}, {"TX Quality Tests|"}, {}, {}, {}}},
    // The control and traffic channel of the carrier's primary band.
    {"CdmaControlAndTrafficChannel",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "FIXTEXT,After"},
     {},
     {},
     {{":CONFIGURE:CDMA:BS:CCH:BAND US800", ":CONFIGURE:CDMA:BS:CCH:ARFCN 283", ":CONFIGURE:CDMA:BS:SYNC:SID 4145",
       ":CONF:CDMA:BS:LEV -60", ":CONFIGURE:CDMA:BS:MCC 310", ":CONFIGURE:CDMA:BS:MNC 00",
       ":CONFIGURE:CDMA:BS:SYNC:NID 65535", ":CONFIGURE:CDMA:BS:TCH:BAND US800",
       ":CONFIGURE:CDMA:BS:TCH:ARFCN 384,US800", ":CONFIGURE:CDMA:BS:TCH:RCON 3;SOPT 2"},
      {},
      {"After|"},
      {},
      {},
      {}},
     {{":CONFIGURE:CDMA:BS:CCH:BAND US800", ":CONFIGURE:CDMA:BS:CCH:ARFCN 283", ":CONFIGURE:CDMA:BS:SYNC:SID 4145",
       ":CONF:CDMA:BS:LEV -60", ":CONFIGURE:CDMA:BS:MCC 310", ":CONFIGURE:CDMA:BS:MNC 00",
       ":CONFIGURE:CDMA:BS:SYNC:NID 65535", ":CONFIGURE:CDMA:BS:TCH:BAND US800",
       ":CONFIGURE:CDMA:BS:TCH:ARFCN 384,US800", ":CONFIGURE:CDMA:BS:TCH:RCON 3;SOPT 2"},
      {},
      {"After|"},
      {},
      {},
      {}}},
    // A hand-off that changes the radio configuration of the call (a T640 call keeps its own).
    {"CdmaHandOffChangesTheRadioConfiguration",
     {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF", "CDMA_TRAF,US800,384,3,2",
      "CDMA_HOFF_TRAF,SAME,SAME,1,2", "FIXTEXT,After"},
     {{":CALL:RCON:FORW?", "3"}},
     {},
     {{":CALL:CDMA:HAND:BAND US800;TCH 384;RCON 1;SOPT 2", ":CALL:CDMA:HAND:IMM;*WAI"},
      {},
      {},
      {"can not change RADIO CONFIGURATION"},
      {},
      {}},
     {{":CALL:CDMA:HAND:BAND US800;TCH 384;RCON 1;SOPT 2", ":CALL:CDMA:HAND:IMM;*WAI"},
      {},
      {},
      {"can not change RADIO CONFIGURATION"},
      {},
      {}}},
    // EV-DO and reference coupling
    // The T620 knows no IMT2000 band: its hand-off refuses the band and moves nothing.
    {"EvdoHandoffToImt2000",
     {"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_HOFF,IMT2000,100"},
     {},
     {{"CALL:EVDO:STAT", "\"SESSION\""}, {"STAT:OPER:SIGN:EVDO:COND", "4"}},
     {{":CALL:EVDO:HAND:BAND IMT2000", ":CALL:EVDO:HAND:ARFC 100", ":CALL:EVDO:HAND;*WAI"},
      {},
      {"EVDO Hand Off to:|"},
      {"ILLEGAL BAND|FAIL"},
      {},
      {}},
     {{}, {{":CALL:EVDO:HAND:BAND IMT2000", 0}, {":CALL:EVDO:HAND;*WAI", 0}}, {"ILLEGAL BAND|FAIL"}, {}, {}, {}}},
    // A maximum power outside its limits (frequency error and power selected): the T610 measures
    // again, six passes in all; the T620 judges the first pass.
    {"EvdoTxQualityMaxPowerOutsideItsLimits",
     {"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_TX_WQU,1,-70,MAX,FALSE,1026"},
     {{"MEASure:EVDO:ARRay:RFTX:GROup?", "0.998,12.5,0.5,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,-20.5"}},
     {{"CALL:EVDO:STAT", "\"SESSION\""}, {"STAT:OPER:SIGN:EVDO:COND", "4"}},
     {{}, {{":MEAS:EVDO:ARR:RFTX:GRO? 1", 6}}, {"MS Max Power|FAIL"}, {}, {}, {}},
     {{}, {{":MEAS:EVDO:ARR:RFTX:GRO? 1", 1}}, {"MS Max Power|FAIL"}, {}, {}, {}}},
    // The mobile ID's second word is the T610's check-digit mode; the T620 takes none.
    {"EvdoMobileIdCheckDigit",
     {"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,4,1"},
     {},
     {{"CALL:EVDO:STAT", "\"SESSION\""}, {"STAT:OPER:SIGN:EVDO:COND", "4"}},
     {{}, {}, {"DEC ID|", "ID Type|"}, {}, {"MEIDA10000001234563,2701131776011930466"}, {}},
     {{}, {}, {"DEC ID|", "ID Type|"}, {}, {"MEIDA1000000123456,270113177601193046"}, {}}},
    // T630: the multislot levels of GPRS slots 3 and 4.
    {"GprsMultislotLevels",
     {"GPRS_TYPE,900", "CONFIG_GPRS_CH,-60,5,7,62"},
     {},
     {},
     {{":CONFigure:GPRS:BS:TCH:ARFCn 62", ":CONFigure:GPRS:MSTA:PSL 33,29,33,29"},
      {},
      {"MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62"},
      {},
      {},
      {}},
     {{":CONFigure:GPRS:BS:TCH:ARFCn 62", ":CONFigure:GPRS:MSTA:PSL 33,29,33,29"},
      {},
      {"MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62"},
      {},
      {},
      {}}},
    // T630: the test-mode start and the step's multislot configuration ("0" read as "1").
    {"GprsTestModeStart",
     {"GPRS_TYPE,900", "START_GPRS_TEST,0", "FIXTEXT,After"},
     {},
     {},
     {{":CONFigure:GPRS:MSTAtion:MSLot 1", "CALL:GPRS:MODE TX"}, {}, {"After|"}, {"TX-Mode failed!"}, {}, {}},
     {{":CONFigure:GPRS:MSTAtion:MSLot 1", "CALL:GPRS:MODE TX"}, {}, {"After|"}, {"TX-Mode failed!"}, {}, {}}},
    // T630: a mobile-station information answer of seven fields (no Ext.Freq., dual band ...).
    {"MobileStationInformationTooShort",
     {"GSM_TYPE,900", "MS_INFO_ALL,0"},
     {{":CALL:MSINFO:ALL?", "0,1,\"123\",001010123456789,\"354321987654329\",4,5"}},
     {},
     {{}, {}, {"Ext.Freq.|", "Dual Band|", "Dialed No. |"}, {"Ext.Freq.|FAIL", "Dual Band|FAIL"}, {"MS_INFO_ALL,"}, {}},
     {{},
      {},
      {"Ext.Freq.|", "Dual Band|", "Dialed No. |"},
      {"Ext.Freq.|FAIL", "Dual Band|FAIL"},
      {"MS_INFO_ALL,"},
      {}}},
    // T630: the timing advance.
    {"TimingAdvance",
     {"GSM_TYPE,900", "MES_TADV"},
     {{":MEAS:RFTX:UTIMe?", "0.5"}},
     {},
     {{}, {{":MEAS:RFTX:UTIMe?", 1}}, {}, {}, {"\nTADV,"}, {}},
     {{}, {{":MEAS:RFTX:UTIMe?", 1}}, {}, {}, {"\nTADV,"}, {}}},
};

// The T630 has no CDMA or EV-DO: it takes the cases that have a T630 row.
std::vector<ModelCase> t630Cases() {
  std::vector<ModelCase> cases;
  for (const ModelCase& c : kCases)
    if (t630CaseRows().count(c.name) != 0) cases.push_back(c);
  return cases;
}

// Every T630 row belongs to a case (a misspelt name would leave the row unrun).
TEST(ModelTableRows, EachT630RowNamesACase) {
  for (const auto& [name, row] : t630CaseRows()) {
    bool found = false;
    for (const ModelCase& c : kCases) found = found || name == c.name;
    EXPECT_TRUE(found) << name;
  }
}

// T640: the cases that have a T640 row.
std::vector<ModelCase> t640Cases() {
  std::vector<ModelCase> cases;
  for (const ModelCase& c : kCases)
    if (t640CaseRows().count(c.name) != 0) cases.push_back(c);
  return cases;
}

TEST(ModelTableRows, EachT640RowNamesACase) {
  for (const auto& [name, row] : t640CaseRows()) {
    bool found = false;
    for (const ModelCase& c : kCases) found = found || name == c.name;
    EXPECT_TRUE(found) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTable,
                         ::testing::Combine(::testing::Values("T610", "T620"), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, ModelCase>>& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(T630, ModelTable,
                         ::testing::Combine(::testing::Values("T630"), ::testing::ValuesIn(t630Cases())),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, ModelCase>>& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });

#ifdef MT640_PLUGIN
INSTANTIATE_TEST_SUITE_P(T640, ModelTable,
                         ::testing::Combine(::testing::Values("T640"), ::testing::ValuesIn(t640Cases())),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, ModelCase>>& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });
#endif

}  // namespace
}  // namespace enginetest
