#include "stepcatalogue.h"

#include "measurementeditor.h"
#include "parameterdialog.h"
#include "platform/text/numtext.h"
#include "services/DeviceSettings.h"
#include "steplines.h"
#include "twovalueeditor.h"

namespace editing {
namespace {

// Frame of every handler: the fields, then the description and the value label of the word.
struct Frame {
  std::vector<std::string> fields;
  std::string description = kNoDescription;
  std::string caption;
};

Frame frameFor(const StepEditContext& c, const std::string& word, const std::string& parameters) {
  Frame frame;
  frame.fields = splitStepFields(parameters);
  LookUpCommandDescription(c.categories, word, frame.description, frame.caption);
  return frame;
}

bool openParameterRow(StepEditContext& c, const std::string& word, const std::string& parameters, int16_t row,
                      const ParameterCatalogueRow& r) {
  const Frame f = frameFor(c, word, parameters);
  return OpenParameterDialog(c, word, static_cast<int>(r.parameters.size()), row, f.description, parameterEntries(r),
                             f.fields);
}

}  // namespace

const std::vector<IntegerRow>& integerCatalogue() {
  static const std::vector<IntegerRow> rows = {
      {"BLUETOOTH_DIRECT", 1, 255, "1"},
      {"SET_TADV", 0, 63, "1"},
      {"ACLR", 1, 9, "1"},
      {"WAIT", 1, 32767, "1000"},
      {"HSDPA_ATTACH", 1, 1000, "140"},
      {"HSDPA_DETACH", 1, 1000, "140"},
      {"HSDPA_ACLR", 1, 9, "1"},
      {"HSDPA_POWER_MAX", 1, 99, "1"},
      {"AREA_CODE_LESS_THAN_OR_EQUAL", 0, 999, "0"},
      {"CDMA_MS_REG_2ND_TESTSET", 1, 400, "30"},
      {"CALL_BY_BS", 1, 1000, "120"},
      {"GPRS_ATTACH", 1, 1000, "120"},
      {"EGPRS_ATTACH", 1, 1000, "120"},
      {nullptr, 1, 99, "1"},
  };
  return rows;
}

const std::vector<RealRow>& realCatalogue() {
  static const std::vector<RealRow> rows = {
      {"TETRA_CONFIG_BS_LEVEL", -122.0, -40.0, "-80"},
      {"CONFIG_BS_LEVEL", -120.0, -20.0, "-80"},
      {"POW_VOLT", 0.0, 10.0, "0"},
  };
  return rows;
}

const std::vector<ChoiceRow>& choiceCatalogue() {
  static const std::vector<ChoiceRow> rows = {
      {"TERM_BY_NB", "LOOPBACK,SPEECH"},
      {"INNER_LOOP", "ALL,A,B,C,D,E,F,G,H"},
      {"TDSCDMA_INNER_LOOP", "1,2,3"},
      {"BLUETOOTH", "NONE,MAC"},
      {"T790_REF_BLER", "-65.0,-70.0,-75.0,-80.0,-85.0"},
      {"TCH_TYPE", "EFR,FR"},
      {"TIME_STAMP", "Call established,EGPRS measurements,Handover to GSM 1800,Measurement finished,Test finished"},
      {"TETRA_CALL_BY_BS", "INDIVIDUAL_DUPLEX"},
      {"AUDIO", "LOOPBACK"},
      {"COUPLING_AUTO", "850,900,1800,1900,850/1900,900/1800,WCDMA,CDMA/EVDO,TETRA,TDSCDMA"},
      {"COUPLING_MODEL", "850,900,1800,1900,850/1900,900/1800,WCDMA,TDSCDMA"},
      {"POW_SUPPLY", "OFF,ON"},
      {"POW_MEAS", "AVG,PEAK"},
      {"GSM_TYPE", "850,900,1800,1900"},
      {"GPRS_TYPE", "850,900,1800,1900"},
      {"EGPRS_TYPE", "850,900,1800,1900"},
      {"WCDMA_TYPE", "1,2,3,4,5,6,7,8,9,10"},
      {"TDSCDMA_TYPE", "33,34,35,36,37,39"},
      {"HSDPA_TYPE", "1,2,3,4,5,6,7,8,9,10"},
      {"SET_CHANNEL", "GSM850,GSM8501900,GSM900,GSM9001800,GSM9001900,E-GSM9001800,E-GSM9001900,WCDMA,TDSCDMA"},
      {"START_EGPRS_TEST", "1,2,3,4"},
      {"START_GPRS_TEST", "1,2,3,4"},
      {"SET_WCDMA_RMC", "12,64,144,384"},
      {"SET_TDSCDMA_RMC", "12 single,12 multi,64 single"},
      {"SET_TSLOT", "2,3,4,5,6"},
      {"EVDO_USE_STATUS_WAIT", "0,1"},
      {"WORLDHANDOVER_PREPARE", "1800,1900"},
      {"HEALTH_CHECK", "ON,OFF"},
  };
  return rows;
}

const std::vector<PromptRow>& promptCatalogue() {
  static const std::vector<PromptRow> rows = {
      {"ORDER_NR", {"Text in pop-up box:", "Text in printout file:", "", ""}},
      {"USER_INPUT", {"Text in pop-up box:", "Text in printout file:", "", ""}},
      {"USER_QUERY",
       {"Text in pop-up box:", "Text in printout file:", "Text on Left Button:", "Text on Right Button:"}},
  };
  return rows;
}

bool EditStepWithoutParameters(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenStepEditorWithoutValue(c, word, row, f.description, std::string());
}

bool EditStepText(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenStepEditorText(c, word, parameters, row, f.description, f.caption);
}

bool EditStepPromptTexts(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  for (const PromptRow& r : promptCatalogue()) {
    if (word != r.word) continue;
    return OpenPromptTextsEditor(c, word, parameters, row, f.description,
                                 {r.labels[0], r.labels[1], r.labels[2], r.labels[3]});
  }
  return false;
}

bool EditStepBerLoop(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenBerLoopEditor(c, word, f.fields, row, f.description);
}

bool EditStepInteger(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  const IntegerRow* chosen = &integerCatalogue().back();
  for (const IntegerRow& r : integerCatalogue())
    if (r.word && word == r.word) {
      chosen = &r;
      break;
    }
  const int value = leadingInteger(f.fields.empty() ? chosen->fallback : f.fields[0]);
  return OpenStepEditorInteger(c, word, value, chosen->min, chosen->max, row, f.description, f.caption);
}

bool EditStepReal(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  for (const RealRow& r : realCatalogue()) {
    if (word != r.word) continue;
    const double value = platform::atofC(f.fields.empty() ? r.fallback : f.fields[0].c_str());
    return OpenStepEditorReal(c, word, value, r.min, r.max, row, f.description, f.caption);
  }
  return false;
}

bool EditStepChoice(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  for (const ChoiceRow& r : choiceCatalogue())
    if (word == r.word) return OpenStepEditorChoice(c, word, r.choices, f.fields, row, f.description, f.caption);
  return false;
}

bool EditStepTwoValues(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  for (const TwoValueRow& r : twoValueCatalogue())
    for (const char* w : r.words) {
      if (word != w) continue;
      const Frame f = frameFor(c, word, parameters);
      const auto edited = c.dialogs.editTwoValues(
          FillTwoValueForm(word, r.upperLabel, r.choices, r.lowerLabel, f.fields, f.description));
      if (!edited) return false;
      c.rows.setRowText(row, TwoValueLine(*edited));
      return true;
    }
  return false;
}
bool EditStepMeasurements(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const MeasurementRow* r = findMeasurementRow(word);
  if (r == nullptr) return false;
  const Frame f = frameFor(c, word, parameters);
  return OpenMeasurementEditor(c, word, r->settings, r->measurements, f.fields, row, f.description);
}
bool EditStepCdmaParameterList(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  for (const auto* catalogue :
       {&cdmaCallCatalogue(), &cdmaMeasurementCatalogue(), &evdoSessionCatalogue(), &evdoMeasurementCatalogue()})
    if (const ParameterCatalogueRow* r = findParameterRow(*catalogue, word))
      return openParameterRow(c, word, parameters, row, *r);
  return false;
}
bool EditStepParameterList(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  std::string variant;
  if (word == "WIFI_TEST") {
    // List A belongs to the health-check kit, which only the value "1" selects.
    const DeviceSettings settings(c.settingsPath.empty() ? DeviceSettingsPath() : c.settingsPath);
    variant = settings.Get(devicesettings::kWiFiKitActive) == "1" ? "A" : "B";
  }
  const ParameterCatalogueRow* r = findParameterRow(parameterListCatalogue(), word, variant);
  return r != nullptr && openParameterRow(c, word, parameters, row, *r);
}
bool EditStepComboDialog(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenCallModeEditor(c, word, f.fields, row, f.description);
}
bool EditStepChannelConfig(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenChannelConfigEditor(c, word, f.fields, row, f.description);
}
bool EditStepSms(StepEditContext& c, std::string word, std::string parameters, int16_t row) {
  const Frame f = frameFor(c, word, parameters);
  return OpenSmsEditor(c, word, f.fields, row, f.description);
}

const std::vector<StepCommandEntry>& StepCommandTable() {
  static const std::vector<StepCommandEntry> table = [] {
    struct Group {
      StepEditHandler handler;
      const char* name;
      std::vector<const char*> words;
    };
    const Group groups[] = {
        {EditStepWithoutParameters,
         "EditStepWithoutParameters",
         {"TERM_BY_BS",
          "TERM_BY_MS",
          "TRIPLEBAND",
          "THROUGHPUT",
          "TETRA_TERM_BY_BS",
          "TETRA_TERM_BY_MS",
          "CONTINUE_STOPWATCH",
          "PAUSE_STOPWATCH",
          "RESET_STOPWATCH",
          "PAUSE",
          "STOP",
          "END_CMD",
          "PUSH_RESULT",
          "IMEI_RDCMP",
          "MS_INFO",
          "FBER_ALL",
          "MES_TADV",
          "OPEN_LOOP",
          "TDSCDMA_OPEN_LOOP",
          "RSCP",
          "GPRS_DETACH",
          "STOP_BLER_USF",
          "BLER_USF",
          "EGPRS_DETACH",
          "EGPRS_MS_INFO_ALL",
          "STOP_EGPRS_TEST",
          "STOP_EGPRS_BLER",
          "CDMA_NETWORK",
          "CDMA_REL_BY_BS",
          "MEASUREMENT_HEADERS",
          "EVDO_NETWORK",
          "EVDO_MEASUREMENT_HEADERS",
          "EVDO_SHUTDOWN",
          "STOP_GPRS_TEST",
          "CDMA_VOICE_CHECK",
          "CDMA_VOICE_3BTN_CHECK",
          "BATTERY_TEST",
          "ESN_MEID_NOT_ALL_0",
          "ESN_MEID_NOT_ALL_F",
          "HARDWARE_ID_NOT_ALL_0",
          "HARDWARE_ID_NOT_ALL_F",
          "EVDO_SYNC",
          "CDMA_PHONEPOPUP_OPEN",
          "CDMA_PHONEPOPUP_CLOSE",
          "WIFI_START",
          "WIFI_STOP",
          "AGPS_ESTABLISH_SESSION",
          "AGPS_STOP",
          "T790_MEAS",
          "T790_ADJ_CH_SELECTIVITY",
          "T790_REF_SENS",
          "T790_CARRIER_LEAKAGE",
          "T790_CONNECT",
          "T790_DISCONNECT",
          "T790_EMISSION_NON",
          "T790_SPECTRUM_FLATNESS",
          "T790_COUPLING_AUTO",
          "T790_BATTERY_TEST",
          "T790_COUPLING_MODEL"}},
        {EditStepInteger,
         "EditStepInteger",
         {"GPRS_ATTACH",
          "EGPRS_ATTACH",
          "TX_POWER",
          "TX_TEMPLATE",
          "UL_POWER_MEAN",
          "UL_POWER_MAX",
          "UL_POWER_MIN",
          "PCDE",
          "SEM",
          "OBW",
          "PHASE_MAX",
          "HSDPA_POWER_MAX",
          "HSDPA_OBW",
          "BLUETOOTH_DIRECT",
          "SET_TADV",
          "ACLR",
          "WAIT",
          "HSDPA_ATTACH",
          "HSDPA_DETACH",
          "HSDPA_ACLR",
          "AREA_CODE_LESS_THAN_OR_EQUAL",
          "CDMA_MS_REG_2ND_TESTSET",
          "CALL_BY_BS",
          "AGPS_WAIT"}},
        {EditStepText, "EditStepText", {"TEST_CHANNEL",   "TETRA_CALL_BY_MS", "SET_TETRA_SYSTEM",
                                        "COUPLING_DATA",  "DESCRIPTION",      "REM",
                                        "COUPLING_LOSS",  "MESSAGE",          "CALL_BY_UE",
                                        "IMSI",           "CHECK_VERSION",    "LIMIT",
                                        "AUDIOOPTION",    "FIXTEXT",          "SCPI_CMD",
                                        "SCPI_ASK",       "SEND_CMD",         "BAR_CODE_PRINT",
                                        "STORAGE_PATH",   "SET_CARR",         "AGPS_START",
                                        "T790_POWER_MAX", "T790_POWER_MIN",   "T790_ADJ_CH_POWER",
                                        "T790_LTE_TYPE",  "T790_TDD_TYPE",    "T790_EXTERNAL_LOSS",
                                        "T790_SET_PARAM", "T790_CONFIG_CH",   "T790_REGISTRATION_TIMEOUT",
                                        "T790_DL_EPRE"}},
        {EditStepPromptTexts, "EditStepPromptTexts", {"ORDER_NR", "USER_INPUT", "USER_QUERY"}},
        {EditStepReal, "EditStepReal", {"TETRA_CONFIG_BS_LEVEL", "CONFIG_BS_LEVEL", "POW_VOLT"}},
        {EditStepChoice,
         "EditStepChoice",
         {"TERM_BY_NB",
          "TCH_TYPE",
          "TIME_STAMP",
          "TETRA_CALL_BY_BS",
          "AUDIO",
          "COUPLING_AUTO",
          "COUPLING_MODEL",
          "POW_SUPPLY",
          "POW_MEAS",
          "GSM_TYPE",
          "GPRS_TYPE",
          "EGPRS_TYPE",
          "WCDMA_TYPE",
          "TDSCDMA_TYPE",
          "HSDPA_TYPE",
          "SET_CHANNEL",
          "START_EGPRS_TEST",
          "START_GPRS_TEST",
          "SET_WCDMA_RMC",
          "SET_TDSCDMA_RMC",
          "SET_TSLOT",
          "BLUETOOTH",
          "EVDO_USE_STATUS_WAIT",
          "WORLDHANDOVER_PREPARE",
          "INNER_LOOP",
          "TDSCDMA_INNER_LOOP",
          "T790_REF_BLER",
          "HEALTH_CHECK"}},
        {EditStepBerLoop, "EditStepBerLoop", {"BER_LOOP"}},
        {EditStepTwoValues,
         "EditStepTwoValues",
         {"REGISTRATION", "LAP", "START_BLER_USF", "START_EGPRS_BLER", "WCDMA_BLER", "TDSCDMA_BLER", "WCDMA_BER",
          "TDSCDMA_BER", "WCDMA_SENSITIVITY", "GSM_SENSITIVITY", "HSDPA_BLER", "CLOSED_LOOP", "CLOSED_LOOPII",
          "BLUETOOTH_DIRECT_ONLY", "TDSCDMA_PCDE", "T790_THROUGHPUT"}},
        {EditStepMeasurements,
         "EditStepMeasurements",
         {"TX_ALL", "TX_ALL_GPRS", "TX_ALL_EGPRS", "TX_ALL_USF", "TETRA_TX_ALL", "RBER_ALL", "MODULATION_ALL",
          "MS_REPORT", "ACPM", "ACPM_GSM", "ACPM_EGPRS", "HSDPA_MODULATION_ALL", "TETRA_BER", "WIFI_ROUTER_TEST"}},
        {EditStepCdmaParameterList,
         "EditStepCdmaParameterList",
         {"CDMA_CALL_BY_MS", "CDMA_REL_BY_MS",    "CDMA_FER_SETUP",
          "CDMA_FER_SET",    "CDMA_FER_SETTING",  "CDMA_FER_VERR",
          "CDMA_HOFF_TRAF",  "CDMA_LEVEL",        "CDMA_POWER_CONTROL",
          "CDMA_POWER_CTRL", "CDMA_TRAF",         "CHANGE_CCCH",
          "SET_AWGN",        "CDMA_TX_WQU",       "CDMA_POW",
          "CDMA_DRATE",      "CDMA_CALL_BY_BS",   "MS_REG",
          "AMPS_HOFF",       "AMPS_STD_TX",       "EVDO_POWER_CONTROL",
          "EVDO_CHANGE_CCH", "EVDO_TRAF",         "EVDO_FTAP_PARAMS",
          "EVDO_LEVEL",      "EVDO_OPEN_SESSION", "EVDO_CLOSE_SESSION",
          "EVDO_MOBILE_ID",  "EVDO_CONNECT",      "EVDO_CLOSE_CONNECT",
          "EVDO_HOFF",       "EVDO_TX_WQU",       "EVDO_PER_SETUP",
          "EVDO_PER"}},
        {EditStepParameterList,
         "EditStepParameterList",
         {"REGISTRATION_2", "WIFI_TEST", "WCDMA_HANDOVER_TO_GSM", "TDSCDMA_HANDOVER_TO_GSM", "CALL_BY_MS", "INIT_CMD",
          "QUERY_CMD", "SCPI_QUERY", "WORLDHANDOVER", "WORLDHANDOVER_EDGE"}},
        {EditStepComboDialog, "EditStepComboDialog", {"TETRA_TYPE", "CALL_BY_NB"}},
        {EditStepChannelConfig,
         "EditStepChannelConfig",
         {"TETRA_CONFIG_CH", "SET_BCCH", "CONFIG_CH", "CONFIG_EGPRS_CH", "CONFIG_GPRS_CH", "CONFIG_TCH_MSLEVEL",
          "TETRA_PAGING_SENSITIVITY"}},
        {EditStepSms, "EditStepSms", {"SMS_SEND"}},
    };
    std::vector<StepCommandEntry> entries;
    for (const Group& g : groups)
      for (const char* word : g.words) entries.push_back({word, g.handler, g.name});
    entries.push_back({"End", nullptr, ""});
    return entries;
  }();
  return table;
}

int FindStepCommand(const std::string& word) {
  const auto& table = StepCommandTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (std::string(table[i].word) == "End") return -1;
    if (word == table[i].word) return static_cast<int>(i);
  }
  return -1;
}

bool editStepRow(StepEditContext& c, int16_t row) {
  const std::string line = c.rows.rowText(row);
  const bool disabled = isDisabledStep(line);
  std::string word, parameters;
  splitStepLine(line, word, parameters);
  const int index = FindStepCommand(word);
  const bool confirmed = index >= 0 ? StepCommandTable()[static_cast<size_t>(index)].handler(c, word, parameters, row)
                                    : OpenStepEditorText(c, kUnknownCommandTitle, line, row, kNoDescription, "");
  if (disabled && !isDisabledStep(c.rows.rowText(row))) c.rows.setRowText(row, "," + c.rows.rowText(row));
  return confirmed && c.rows.rowText(row) != line;
}

bool editWholeStepRow(StepEditContext& c, int16_t row) {
  const std::string line = c.rows.rowText(row);
  return OpenStepEditorText(c, kEditTitle, line, row, "Edit complete Command", "") && c.rows.rowText(row) != line;
}

}  // namespace editing
