// The loaded configuration (config.ini) and the general settings that the run start, the result
// list and the report read from it.
#include <log4cxx/logger.h>

#include <cstdlib>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

namespace {

std::string keepPrintable(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E) out.push_back(c);
  return out;
}

// A choice: the value's code when it equals one of the texts; otherwise fallback (nullptr keeps
// the target).
template <typename T>
void applyChoice(T& target, const std::string& value, std::initializer_list<std::pair<const char*, T>> choices,
                 const T* fallback = nullptr) {
  for (const auto& choice : choices)
    if (value == choice.first) {
      target = choice.second;
      return;
    }
  if (fallback != nullptr) target = *fallback;
}

}  // namespace

void RunController::LoadConfigIni() { ::LoadConfigIni(state.configSections); }

void RunController::SetConfigCoupler(const std::string& coupler) {
  const std::string path = GetInitDataPath("config.ini");
  std::string scrambled;
  if (!ReadTextFile(path, scrambled)) return;
  std::string text = descrambleTextLines(scrambled);
  const std::string marker = "Coupler&=";
  size_t at = text.find(marker);
  if (at == std::string::npos) return;
  size_t valueStart = at + marker.size();
  size_t lineEnd = text.find('\n', valueStart);
  std::string current =
      text.substr(valueStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - valueStart);
  std::vector<std::string> entries;
  int count = 0;
  SplitString(current, entries, ',', count);
  std::string value = marker + coupler;
  for (const std::string& entry : entries)
    if (entry != coupler) value += "," + entry;
  text.replace(at, (lineEnd == std::string::npos ? text.size() : lineEnd) - at, value);
  WriteTextFile(path, descrambleTextLines(text));
  LoadConfigIni();
}

void RunController::LoadConfigurationFile(const std::string& path) {
  std::string general = state.configSections.empty() ? std::string() : state.configSections.front();
  if (!::LoadConfigurationFile(path, state.configSections, general)) return;
  ApplyGeneralConfiguration();
}

std::string RunController::GetConfigField(bool secondOccurrence, const std::string& key) const {
  std::string value;
  try {
    for (const std::string& body : state.configSections) {
      size_t hit = body.find(key);
      if (hit != std::string::npos && secondOccurrence) hit = body.find(key, hit + 1);
      if (hit == std::string::npos) continue;
      size_t lineEnd = body.find('\n', hit);
      std::string line = body.substr(hit, lineEnd == std::string::npos ? std::string::npos : lineEnd - hit + 1);
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      value = line.substr(equals + 1);
      size_t comma = value.find(',');
      if (comma != std::string::npos) value.erase(comma);
      if (key == "Password") {
        if (!value.empty() && value.back() == '\n') value.pop_back();
      } else {
        value = keepPrintable(value);
      }
      return value;
    }
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), e.what());
  } catch (...) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), "Unknown exception");
  }
  return value;
}

void RunController::ApplyGeneralConfiguration() {
  if (currentCommon == nullptr) return;
  CommonTechnology& common = *currentCommon;
  try {
    // The result folder: ".\" is the program folder; one backslash ends it. A value without a
    // folder name configures no folder.
    std::string folder = GetConfigField(false, "Result Folder Path");
    if (folder.compare(0, 2, ".\\") == 0) {
      std::string program;
      GetAppDirectory(program);
      folder = program + folder.substr(2);
    }
    resultFolderConfigured_ = folder.find_first_not_of(" \\/") != std::string::npos;
    if (resultFolderConfigured_) {
      if (folder.back() != '\\' && folder.back() != '/') folder += "\\";
      rundatanames::resultStoragePath(common) = folder;
    }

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
    std::string coupler = GetConfigField(false, "Coupler");
    for (const CouplerChoice& choice : kCouplers)
      if (coupler == choice.value) {
        rundatanames::couplerTag(common) = choice.tag;
        rundatanames::shieldBoxModel(common) = choice.shield;
        break;
      }

    static const int kZero = 0;
    applyChoice(rundatanames::bluetoothTestMode(common), GetConfigField(false, "Bluetooth Test"),
                {{"Enabled", 1}, {"Enabled (without pop-up messages)", 2}}, &kZero);
    applyChoice(state.stopOnFailMode, GetConfigField(false, "Stop Test After Fail&"),
                {{"After 1st Fail", 1}, {"After 1st Fail w/o Bluetooth / WiFi", 2}}, &kZero);
    rundatanames::adminPassword(common) = GetConfigField(false, "Password");
    state.splitterType = GetConfigField(false, "SplitterType");
    applyChoice(state.failLockMode, GetConfigField(false, "Lock Run Test Script Button"),
                {{"No", 0},
                 {"Percent DUT failures", 1},
                 {"n consecutive DUT failures", 2},
                 {"Percent DUT failures or n consecutive DUT failures", 3}});
    state.failLockPercent = std::atoi(GetConfigField(false, "Percent DUT failures to Lock Run Test Script").c_str());
    state.failLockConsecutive =
        std::atoi(GetConfigField(false, "consecutive DUT failures to Lock Run Test Script").c_str());
    applyChoice(rundatanames::gsmWcdmaResultFileFormat(common), GetConfigField(false, "GSM/WCDMA Result Filename"),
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
                 {".\\Date(YYYY-MM-DD)\\(Manufacturer)\\IMEI.txt", 12}});
    applyChoice(rundatanames::tetraResultFileFormat(common), GetConfigField(false, "TETRA Result Filename"),
                {{".\\Date(DD.MM.YYYY)\\TEI.txt", 1},
                 {".\\Date(YYYY-MM-DD)\\TEI.txt", 4},
                 {".\\TEI.txt", 3},
                 {".\\Date(YYYY-MM-DD)\\Time(HH-MM-SS).txt", 9},
                 {".\\YYYYMMDD_HHMMSS.txt", 10}});
    static const int kNoSms = 9;
    applyChoice(state.resultSmsMode, GetConfigField(false, "Test result SMS (GSM)"),
                {{"Send standard SMS", 1}, {"Send SMS on screen", 0}}, &kNoSms);
  } catch (...) {
  }
}
