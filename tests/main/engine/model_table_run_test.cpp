// The cross-model table: the same steps run on a T610 and on a T620 station, each against its own
// simulated test set, and what each model sends and records. A change made for one model of the
// family must leave the other's row as it is.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "station_run.h"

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
  };
  return rows;
}

const ModelRow& t630RowOf(const std::string& name) {
  static const ModelRow missing{{"<no T630 row for this case>"}, {}, {}, {}, {}, {}};
  auto it = t630CaseRows().find(name);
  return it == t630CaseRows().end() ? missing : it->second;
}

class ModelTable : public StationRun, public ::testing::WithParamInterface<std::tuple<const char*, ModelCase>> {
 protected:
  ModelTable() : StationRun(pluginsOf(std::get<0>(GetParam())), std::get<0>(GetParam()), std::get<0>(GetParam())) {}
};

TEST_P(ModelTable, StepsSendAndRecordWhatTheModelDoes) {
  const std::string model = std::get<0>(GetParam());
  const ModelCase& c = std::get<1>(GetParam());
  const ModelRow& row = model == "T630" ? t630RowOf(c.name) : model == "T620" ? c.t620 : c.t610;
  for (const auto& [header, answer] : c.answers) set.setAnswer(header, answer);
  for (const auto& [header, value] : c.states) set.setState(header, value);
  runScript(c.script);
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
    // T630: the timing advance.
    {"TimingAdvance",
     {"GSM_TYPE,900", "MES_TADV"},
     {{":MEAS:RFTX:UTIMe?", "0.5"}},
     {},
     {{}, {{":MEAS:RFTX:UTIMe?", 1}}, {}, {}, {"\nTADV,"}, {}},
     {{}, {{":MEAS:RFTX:UTIMe?", 1}}, {}, {}, {"\nTADV,"}, {}}},
};

INSTANTIATE_TEST_SUITE_P(Family, ModelTable,
                         ::testing::Combine(::testing::Values("T610", "T620", "T630"), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, ModelCase>>& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });

}  // namespace
}  // namespace enginetest
