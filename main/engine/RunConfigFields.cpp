// The general fields of the run configuration: one table of (key, conversion, target) read in a
// fixed order before every run, and written into the shared run data and the run state.
#include "RunConfigFields.h"

#include <functional>
#include <optional>
#include <utility>

#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "filehelpers.h"

namespace {

// What a field writes: the product's shared run data, the run state and the controller's mark that
// a result folder is configured.
struct Targets {
  CommonTechnology& common;
  RunState& state;
  bool& resultFolderConfigured;
};

struct GeneralField {
  std::string key;
  std::function<void(Targets&, const std::string& value)> apply;
};

using Choices = std::vector<std::pair<const char*, int>>;
using IntRef = std::function<int&(Targets&)>;
using DoubleRef = std::function<double&(CommonTechnology&)>;
using TextRef = std::function<std::string&(Targets&)>;

// A choice: the code of the text the value equals; another text writes otherOrKeep when given and
// leaves the target unchanged otherwise.
GeneralField choice(std::string key, IntRef ref, Choices choices, std::optional<int> other = std::nullopt) {
  return {std::move(key), [ref, choices, other](Targets& t, const std::string& value) {
            for (const auto& c : choices)
              if (value == c.first) {
                ref(t) = c.second;
                return;
              }
            if (other) ref(t) = *other;
          }};
}

GeneralField number(std::string key, DoubleRef ref) {
  return {std::move(key), [ref](Targets& t, const std::string& value) { ref(t.common) = leadingNumber(value); }};
}

GeneralField number(std::string key, double CommonTechnology::*member) {
  return number(std::move(key), [member](CommonTechnology& c) -> double& { return c.*member; });
}

GeneralField integer(std::string key, IntRef ref) {
  return {std::move(key), [ref](Targets& t, const std::string& value) { ref(t) = leadingInteger(value); }};
}

GeneralField text(std::string key, TextRef ref) {
  return {std::move(key), [ref](Targets& t, const std::string& value) { ref(t) = value; }};
}

IntRef common(int CommonTechnology::*member) {
  return [member](Targets& t) -> int& { return t.common.*member; };
}

IntRef state(int RunState::*member) {
  return [member](Targets& t) -> int& { return t.state.*member; };
}

// The output word: print code in bits 0-3, save code in bits 4-7; each write keeps the other code
// and bits 8-15 and clears bits 16-31.
GeneralField outputCode(std::string key, int shift, Choices choices) {
  return {std::move(key), [shift, choices](Targets& t, const std::string& value) {
            for (const auto& c : choices)
              if (value == c.first) {
                int& word = t.common.Sv_Result_destination;
                word = (word & 0xFFFF & ~(0xF << shift)) | ((c.second & 0xF) << shift);
                return;
              }
          }};
}

// The result folder: ".\" is the program folder; one backslash ends it. A value without a folder
// name configures no folder and keeps the stored path.
GeneralField resultFolder() {
  return {"Result Folder Path", [](Targets& t, const std::string& value) {
            std::string folder = value;
            if (folder.compare(0, 2, ".\\") == 0) {
              std::string program;
              GetAppDirectory(program);
              folder = program + folder.substr(2);
            }
            t.resultFolderConfigured = folder.find_first_not_of(" \\/") != std::string::npos;
            if (t.resultFolderConfigured) {
              if (folder.back() != '\\' && folder.back() != '/') folder += "\\";
              rundatanames::resultStoragePath(t.common) = folder;
            }
          }};
}

GeneralField coupler() {
  struct CouplerChoice {
    const char* value;
    const char* tag;
    const char* shield;
  };
  static const CouplerChoice kCouplers[] = {
      {"C716 Antenna Coupler (Standard Shuttle)", "(C716)", ""},
      {"C716 + C721 RF Shield (Standard Shuttle)", "(C716SBC721)", ""},
      {"C716 + C731 RF Shield (Standard Shuttle)", "(C716SBC721)", "C731"},
      {"C716 + C732 RF Shield (Standard Shuttle)", "(C716SBC721)", "C732"},
      {"C716 Antenna Coupler (XY Shuttle)", "(C716XY)", ""},
      {"C716 + C721 RF Shield (XY Shuttle)", "(C716SBC721XY)", ""},
      {"C716 + C731 RF Shield (XY Shuttle)", "(C716SBC721XY)", "C731"},
      {"C716 + C732 RF Shield (XY Shuttle)", "(C716SBC721XY)", "C732"},
      {"Cable", "(cable)", ""},
      {"User Connection", "(USER)", ""},
      {"C714 Antenna Coupler (XY Shuttle)", "(C714XY)", ""},
      {"C714 + C721 RF Shield (XY Shuttle)", "(C714SBC721XY)", ""},
      {"C714 + C731 RF Shield (XY Shuttle)", "(C714SBC721XY)", "C731"},
      {"C714 + C732 RF Shield (XY Shuttle)", "(C714SBC721XY)", "C732"},
      {"C718 + C721 RF Shield (XY Shuttle)", "(C718SBC721XY)", ""},
      {"C718 + C731 RF Shield (XY Shuttle)", "(C718SBC721XY)", "C731"},
      {"C718 + C732 RF Shield (XY Shuttle)", "(C718SBC721XY)", "C732"},
      {"C733 RF Shield", "(SBC733)", ""},
      {"C716 + C731/32 RF Shield (Tablet Coupling Kit)", "(SBC73132TCK)", ""},
  };
  return {"Coupler", [](Targets& t, const std::string& value) {
            for (const CouplerChoice& c : kCouplers)
              if (value == c.value) {
                rundatanames::couplerTag(t.common) = c.tag;
                rundatanames::shieldBoxModel(t.common) = c.shield;
                return;
              }
          }};
}

const Choices kOutputTexts = {{"Never", 1},
                              {"Always (PASS; FAIL; USER BREAK)", 2},
                              {"On Request", 3},
                              {"If Overall result is FAIL", 4},
                              {"If Overall result is PASS", 5},
                              {"If Overall result is PASS or FAIL", 6},
                              {"On Request if Overall result is FAIL", 7}};

// GSM bands in reading order: key suffix, channel members LOW, MID, HIGH, BCCH, offset band name.
struct GsmBand {
  const char* channelSuffix;  // "Channel_850", "E-Channel_900"
  double CommonTechnology::*channels[4];
  const char* offsetName;
  int entryIndex;  // band index of the coupling-offset entries
};

#define CT(name) &CommonTechnology::name
const GsmBand kGsmBands[] = {
    {"Channel_850",
     {CT(Gsm850LowChannel), CT(Gsm850MidChannel), CT(Gsm850HighChannel), CT(Gsm850BcchChannel)},
     "GSM850",
     0},
    {"E-Channel_900",
     {CT(EGsm900LowChannel), CT(EGsm900MidChannel), CT(EGsm900HighChannel), CT(EGsm900BcchChannel)},
     "GSM900",
     1},
    {"Channel_1800",
     {CT(Gsm1800LowChannel), CT(Gsm1800MidChannel), CT(Gsm1800HighChannel), CT(Gsm1800BcchChannel)},
     "GSM1800",
     2},
    {"Channel_1900",
     {CT(Gsm1900LowChannel), CT(Gsm1900MidChannel), CT(Gsm1900HighChannel), CT(Gsm1900BcchChannel)},
     "GSM1900",
     3},
};

// CDMA band classes in reading order (the index of cdmaCouplingOffsets): name, CDMA and EV-DO
// LOW, MID, HIGH channel members.
struct CdmaBandClass {
  const char* name;
  double CommonTechnology::*cdma[3];
  double CommonTechnology::*evdo[3];
};

const CdmaBandClass kCdmaBandClasses[] = {
    {"US800",
     {CT(EvUsCellularLowChannel), CT(EvUsCellularMidChannel), CT(EvUsCellularHighChannel)},
     {CT(EvEVDOUSCellularLowChannel), CT(EvEVDOUSCellularMidChannel), CT(EvEVDOUSCellularHighChannel)}},
    {"USPCS",
     {CT(EvUspcsLowChannel), CT(EvUspcsMidChannel), CT(EvUspcsHighChannel)},
     {CT(EvEVDOUSPCSLowChannel), CT(EvEVDOUSPCSMidchannel), CT(EvEVDOUSPCSHighChannel)}},
    {"KPCS",
     {CT(EvKoreanPcsLowChannel), CT(EvKoreanPcsMidChannel), CT(EvKoreanPcsHighChannel)},
     {CT(EvEVDOKoreanPCSLowChannel), CT(EvEVDOKoreanPCSMidChannel), CT(EvEVDOKoreanPCSHighChannel)}},
    {"NMT450",
     {CT(Ev450LowChannel), CT(Ev450MidChannel), CT(Ev450HighChannel)},
     {CT(EvEVDO450LowChannel), CT(EvEVDO450MidChannel), CT(EvEVDO450HighChannel)}},
    {"AWS",
     {CT(EvAwsLowChannel), CT(EvAwsMidChannel), CT(EvAwsHighChannel)},
     {CT(EvEVDOAwsLowChannel), CT(EvEVDOAwsMidChannel), CT(EvEVDOAwsHighChannel)}},
    {"IMT2000",
     {CT(EvIMT2000LowChannel), CT(EvIMT2000MidChannel), CT(EvIMT2000HighChannel)},
     {CT(EvEVDOIMT2000LowChannel), CT(EvEVDOIMT2000MidChannel), CT(EvEVDOIMT2000HighChannel)}},
};
#undef CT

const char* const kLevels[] = {"LOW", "MID", "HIGH"};
const int kTdscdmaBands[] = {33, 34, 35, 36, 37, 39};

DoubleRef offsetEntry(int entry) {
  return [entry](CommonTechnology& c) -> double& { return c.couplingOffsets[entry]; };
}

void addChannelsAndOffsets(std::vector<GeneralField>& f) {
  const std::string sign = "\xA7";
  for (const GsmBand& band : kGsmBands) {
    const char* gsmLevels[] = {"LOW ", "MID ", "HIGH ", "BCCH "};
    for (int level = 0; level < 4; ++level)
      f.push_back(number(std::string(gsmLevels[level]) + band.channelSuffix, band.channels[level]));
    f.push_back(number("Coupling Offset RX_" + std::string(band.offsetName) + sign,
                       offsetEntry(runconfig::gsmRxEntry(band.entryIndex))));
    f.push_back(number("Coupling Offset TX_" + std::string(band.offsetName) + sign,
                       offsetEntry(runconfig::gsmTxEntry(band.entryIndex))));
  }

  // WCDMA: each uplink channel also writes its downlink channel.
  using WcdmaArray = double(CommonTechnology::*)[11];
  const WcdmaArray uplink[] = {&CommonTechnology::WcdmaUlLowChannel, &CommonTechnology::WcdmaUlMidChannel,
                               &CommonTechnology::WcdmaUlHighChannel};
  const WcdmaArray downlink[] = {&CommonTechnology::WcdmaDlLowChannel, &CommonTechnology::WcdmaDlMidChannel,
                                 &CommonTechnology::WcdmaDlHighChannel};
  for (int band = 1; band <= 10; ++band) {
    const std::string bd = "_Bd" + std::to_string(band);
    for (int level = 0; level < 3; ++level) {
      WcdmaArray ul = uplink[level], dl = downlink[level];
      f.push_back(
          {std::string(kLevels[level]) + " Channel Uplink" + bd, [ul, dl, band](Targets& t, const std::string& v) {
             const double channel = leadingNumber(v);
             (t.common.*ul)[band] = channel;
             (t.common.*dl)[band] = channel + runconfig::wcdmaDuplexSeparation(band);
           }});
    }
    f.push_back(number("Coupling Offset Uplink" + bd + sign, offsetEntry(runconfig::wcdmaUplinkEntry(band))));
    f.push_back(number("Coupling Offset Downlink" + bd + sign, offsetEntry(runconfig::wcdmaDownlinkEntry(band))));
  }

  using TdscdmaArray = double(CommonTechnology::*)[9];
  const TdscdmaArray tdscdma[] = {&CommonTechnology::TdscdmaLowChannel, &CommonTechnology::TdscdmaMidChannel,
                                  &CommonTechnology::TdscdmaHighChannel};
  for (int band : kTdscdmaBands) {
    for (int level = 0; level < 3; ++level) {
      TdscdmaArray channels = tdscdma[level];
      const int element = runconfig::tdscdmaChannelElement(band);
      f.push_back(number(std::string(kLevels[level]) + " Channel_Bd" + std::to_string(band),
                         [channels, element](CommonTechnology& c) -> double& { return (c.*channels)[element]; }));
    }
    f.push_back(
        number("Coupling Offset TDS" + std::to_string(band) + sign, offsetEntry(runconfig::tdscdmaEntry(band))));
  }

  // CDMA then EV-DO channels of every band class; the MID channel is also the traffic channel.
  for (int evdo = 0; evdo < 2; ++evdo)
    for (int bandClass = 0; bandClass < 6; ++bandClass) {
      const CdmaBandClass& bc = kCdmaBandClasses[bandClass];
      for (int level = 0; level < 3; ++level) {
        double CommonTechnology::*member = evdo ? bc.evdo[level] : bc.cdma[level];
        const std::string key = std::string(evdo ? "EVDO " : "CDMA ") + kLevels[level] + " Channel_" + bc.name;
        if (level != 1) {
          f.push_back(number(key, member));
          continue;
        }
        f.push_back({key, [member, evdo, bandClass](Targets& t, const std::string& v) {
                       const double channel = leadingNumber(v);
                       t.common.*member = channel;
                       (evdo ? runconfig::evdoTrafficChannel(t.common, bandClass)
                             : runconfig::cdmaTrafficChannel(t.common, bandClass)) = channel;
                     }});
      }
    }
  for (int bandClass = 0; bandClass < 6; ++bandClass)
    f.push_back(number("Coupling Offset " + std::string(kCdmaBandClasses[bandClass].name) + sign,
                       [bandClass](CommonTechnology& c) -> double& { return c.cdmaCouplingOffsets[bandClass]; }));
}

std::vector<GeneralField> buildGeneralFields() {
  std::vector<GeneralField> f;
  f.push_back(outputCode("Print Test Result", 0, kOutputTexts));
  f.push_back(outputCode("Save Test Result", 4, Choices(kOutputTexts.begin(), kOutputTexts.end() - 1)));
  f.push_back(resultFolder());
  f.push_back(coupler());

  f.push_back(choice("Read IMEI if Register Fails",
                     [](Targets& t) -> int& { return runconfig::readImeiMode(t.common); },
                     {{"Never", 0}, {"For LTE Only", 1}, {"For CDMA-HRPD Only", 2}, {"For CDMA-HRPD and LTE", 3}}));
  f.push_back(choice("Coupling Factor Source", common(&CommonTechnology::couplingFactorSource),
                     {{"Dornwel Database + User Database", 1},
                      {"Kestrova Database + User Database", 1},
                      {"User Database", 0},
                      {"User Database + Dornwel Database", 2},
                      {"User Database + Kestrova Database", 2},
                      {"Dornwel Database", 3},
                      {"Kestrova Database", 3}}));
  f.push_back(choice("Bluetooth Test", common(&CommonTechnology::bluetoothTestMode),
                     {{"Enabled", 1}, {"Enabled (without pop-up messages)", 2}}, 0));
  f.push_back(choice(
      "C743 WiFi Connectivity Test",
      [](Targets& t) -> int& { return runconfig::wifiConnectivityTestEnabled(t.common); }, {{"Enabled", 1}}, 0));
  f.push_back(choice(
      "AGPS Test", [](Targets& t) -> int& { return runconfig::agpsTestEnabled(t.common); }, {{"Enabled", 1}}, 0));
  f.push_back(choice("AKA_Milenage", state(&RunState::akaMilenage), {{"ON", 1}}, 0));
  f.push_back(choice("LTE_Authentication", state(&RunState::lteAuthentication), {{"ON", 1}}, 0));
  f.push_back(choice("Display Phone Recognition&", common(&CommonTechnology::displayPhoneRecognition),
                     {{"Always", 1}, {"Never", 0}, {"Once", 2}}));
  f.push_back(choice("Display Of Failure Codes&", common(&CommonTechnology::show_err),
                     {{"Display Nothing", 0},
                      {"Display Info Box After Test", 1},
                      {"Add to Result And Display Info Box", 2},
                      {"Add To Result", 3}}));
  f.push_back(choice("Stop Test After Fail&", state(&RunState::stopOnFailMode),
                     {{"After 1st Fail", 1}, {"After 1st Fail w/o Bluetooth / WiFi", 2}}, 0));
  f.push_back(choice("Multiple Result File Naming&", common(&CommonTechnology::MultiResult),
                     {{"Single Files only", 0}, {"Multiple Files - extension p/f-time", 2}}, 1));
  f.push_back(choice("IMEI Comparison&", common(&CommonTechnology::imeiCompareMode),
                     {{"Never", 0}, {"Always", 1}, {"Only TAC2TEST", 2}}));
  f.push_back(text("Password", [](Targets& t) -> std::string& { return rundatanames::adminPassword(t.common); }));

  addChannelsAndOffsets(f);

  f.push_back(text("IMSI", [](Targets& t) -> std::string& { return runconfig::imsi(t.common); }));
  f.push_back({"K-value (for WCDMA authentication)",
               [](Targets& t, const std::string& v) { runconfig::wcdmaKValue(t.common) = "\"" + v + "\""; }});
  f.push_back(
      text("K-value LTE (for LTE authentication)", [](Targets& t) -> std::string& { return t.state.lteKValue; }));
  f.push_back(text("OP-value LTE", [](Targets& t) -> std::string& { return t.state.lteOpValue; }));
  f.push_back(text("SplitterType", [](Targets& t) -> std::string& { return t.state.splitterType; }));

  f.push_back(choice("Lock Run Test Script Button", state(&RunState::failLockMode),
                     {{"No", 0},
                      {"Percent DUT failures", 1},
                      {"n consecutive DUT failures", 2},
                      {"Percent DUT failures or n consecutive DUT failures", 3}}));
  f.push_back(integer("Percent DUT failures to Lock Run Test Script", state(&RunState::failLockPercent)));
  f.push_back(integer("consecutive DUT failures to Lock Run Test Script", state(&RunState::failLockConsecutive)));

  f.push_back(choice("GSM/WCDMA Result Filename", common(&CommonTechnology::GSM_FileNameFormat),
                     {{".\\Date(DD.MM.YYYY)\\IMEI.txt", 1},
                      {".\\TAC\\SN.txt", 2},
                      {".\\IMEI.txt", 3},
                      {".\\Date(YYYY-MM-DD)\\IMEI.txt", 4},
                      {".\\(Manufacturer)\\Date(DD.MM.YYYY)\\IMEI.txt", 5},
                      {".\\(Manufacturer)\\TAC\\SN.txt", 6},
                      {".\\(Manufacturer)\\IMEI.txt", 7},
                      {".\\(Manufacturer)\\Date(YYYY-MM-DD)\\IMEI.txt", 8},
                      {".\\Date(YYYY-MM-DD)\\(ScannedNumber).txt", 9},
                      {".\\(ScannedNumber).txt", 10},
                      {".\\Date(DD.MM.YYYY)\\(Manufacturer)\\IMEI.txt", 11},
                      {".\\Date(YYYY-MM-DD)\\(Manufacturer)\\IMEI.txt", 12}}));
  // The whole-name lookup finds the CDMA line itself (never the GSM/WCDMA one), so its first
  // occurrence is read.
  f.push_back({"CDMA Result Filename", [](Targets& t, const std::string& v) {
                 static const struct {
                   const char* text;
                   int code, hex;
                 } kPatterns[] = {{".\\Date(DD.MM.YYYY)\\ESN.txt", 1, 0},
                                  {".\\ESN.txt", 3, 0},
                                  {".\\Date(YYYY-MM-DD)\\ESN.txt", 4, 0},
                                  {".\\Date(DD.MM.YYYY)\\ESN(Hex).txt", 1, 1},
                                  {".\\ESN(Hex).txt", 3, 1},
                                  {".\\Date(YYYY-MM-DD)\\ESN(Hex).txt", 4, 1}};
                 for (const auto& p : kPatterns)
                   if (v == p.text) {
                     t.common.CDMA_FileNameFormat = p.code;
                     t.common.Hex_File_Name = p.hex;
                     return;
                   }
               }});
  f.push_back(choice("TETRA Result Filename", common(&CommonTechnology::TETRA_FileNameFormat),
                     {{".\\Date(DD.MM.YYYY)\\TEI.txt", 1},
                      {".\\Date(YYYY-MM-DD)\\TEI.txt", 4},
                      {".\\TEI.txt", 3},
                      {".\\Date(YYYY-MM-DD)\\Time(HH-MM-SS).txt", 9},
                      {".\\YYYYMMDD_HHMMSS.txt", 10}}));
  f.push_back({"Result Output Format", [](Targets& t, const std::string& v) {
                 static const struct {
                   const char* text;
                   int xml, html, srw;
                 } kFormats[] = {{"*.txt", 0, 0, 0},
                                 {"*.txt+*.xml", 1, 0, 0},
                                 {"*.html+*.xml", 1, 1, 0},
                                 {"*.html", 0, 1, 0},
                                 {"*.txt+*.srw", 0, 0, 1}};
                 for (const auto& format : kFormats)
                   if (v == format.text) {
                     t.common.xmlPrint = format.xml;
                     t.common.html = format.html;
                     t.common.srwPrint = format.srw;
                     return;
                   }
               }});
  f.push_back(choice("Test result SMS (GSM)", state(&RunState::resultSmsMode),
                     {{"Send standard SMS", 1}, {"Send SMS on screen", 0}}, 9));
  f.push_back(integer("Test Channel File ID", common(&CommonTechnology::channelFileId)));
  f.push_back(choice("GSM and WCDMA report format", common(&CommonTechnology::NBGSMHeader),
                     {{"Standard", 0}, {"Extended", 1}}));
  f.push_back(text("Parser Configuration$", [](Targets& t) -> std::string& { return t.common.ParserConfig; }));
  return f;
}

const std::vector<GeneralField>& generalFields() {
  static const std::vector<GeneralField> fields = buildGeneralFields();
  return fields;
}

}  // namespace

namespace runconfig {

int wcdmaDuplexSeparation(int band) {
  static const int kSeparation[] = {950, 400, 225, 225, 225, 225, 225, 225, 475, 225};
  return band >= 1 && band <= 10 ? kSeparation[band - 1] : 0;
}

const std::vector<LteBand>& lteTestChannelBands() {
  static const std::vector<LteBand> bands = {
      {1, 190}, {2, 80},  {3, 95},  {4, 400},  {5, 45},  {7, 120}, {8, 45},  {9, 95},  {11, 48}, {12, 30}, {13, -31},
      {17, 30}, {18, 45}, {19, 45}, {20, -41}, {21, 48}, {25, 80}, {26, 45}, {28, 55}, {38, 0},  {40, 0},  {41, 0}};
  return bands;
}

std::vector<std::string> generalConfigKeys() {
  std::vector<std::string> keys;
  for (const GeneralField& field : generalFields()) keys.push_back(field.key);
  return keys;
}

}  // namespace runconfig

void RunController::ApplyGeneralConfiguration() {
  if (currentCommon == nullptr) return;
  Targets targets{*currentCommon, state, resultFolderConfigured_};
  // One guard for the whole sequence: what was written before a failure stays written.
  try {
    for (const GeneralField& field : generalFields()) field.apply(targets, GetConfigField(false, field.key));
  } catch (...) {
  }
}
