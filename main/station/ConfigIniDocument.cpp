#include "ConfigIniDocument.h"

#include <filesystem>
#include <system_error>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "scrambler.h"
#include "settingsfiles.h"

namespace {

struct StorageName {
  const char* text;
  int code;
};

// The first text of each code is the one the code stands for.
constexpr StorageName kStorageNames[] = {
    {"Date(DD.MM.YYYY).csv", 1},
    {"Date(YYYY-MM-DD).csv", 1},
    {"Date(DD.MM.YYYY).txt", 2},
    {"Date(YYYY-MM-DD).txt", 2},
    {"Fixed txt file", 3},
    {"Fixed csv file", 4},
    {"Never", 5},
    {"Manufacturer (DD.MM.YYYY).csv", 6},
    {"Manufacturer/(YYYY-MM-DD).csv", 6},
    {"Manufacturer Fixed csv file", 7},
    {"Manufacturer/Fixed csv file", 7},
};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool copyOver(const std::string& from, const std::string& to) {
  std::error_code error;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error) && !error;
}

}  // namespace

bool SectionFile::read(const std::string& path) {
  std::string scrambled;
  if (!ReadTextFile(path, scrambled)) return false;
  parse(descrambleTextLines(scrambled));
  return true;
}

void SectionFile::parse(const std::string& plainText) { ParseConfigSections(plainText, bodies, &names); }

std::string SectionFile::text() const {
  std::string out;
  for (size_t i = 0; i < names.size() && i < bodies.size(); ++i) out += "[" + names[i] + "]" + bodies[i];
  return out;
}

int SectionFile::find(const std::string& name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

bool WriteScrambledFile(const std::string& path, const std::string& plainText) {
  std::string text = plainText;
  if (!text.empty() && text.back() != '\n') text += '\n';  // the line scrambler drops an open last line
  return WriteTextFile(path, descrambleTextLines(text));
}

std::string CantWriteText(const std::string& path) { return "Can't write " + path; }

int StorageCodeFromText(const std::string& text) {
  for (const StorageName& name : kStorageNames)
    if (text == name.text) return name.code;
  return 0;
}

std::string StorageTextFromCode(int code) {
  for (const StorageName& name : kStorageNames)
    if (name.code == code) return name.text;
  return std::string();
}

std::vector<std::string> StorageTextsInCodeOrder() {
  std::vector<std::string> all;
  for (const StorageName& name : kStorageNames) all.push_back(name.text);
  return all;
}

ConfigIniDocument::ConfigIniDocument()
    : ConfigIniDocument(GetInitDataPath("config.ini"), GetInitDataPath("config.def")) {}

ConfigIniDocument::ConfigIniDocument(std::string iniPath, std::string defPath)
    : iniPath_(std::move(iniPath)), defPath_(std::move(defPath)) {}

void ConfigIniDocument::CreateFromDefaults() const {
  std::error_code error;
  if (!std::filesystem::exists(iniPath_, error) && std::filesystem::exists(defPath_, error))
    copyOver(defPath_, iniPath_);
}

bool ConfigIniDocument::Load() {
  std::string scrambled;
  if (!ReadTextFile(iniPath_, scrambled)) return false;
  std::string text = descrambleTextLines(scrambled);
  const std::string stored = text;
  replaceAll(text, "Dornwel", "Kestrova");
  const size_t old = text.find("Test Script Path");
  if (old != std::string::npos) {
    const size_t lineEnd = text.find('\n', old);
    text.erase(old, lineEnd == std::string::npos ? std::string::npos : lineEnd - old + 1);
  }
  writeError_.clear();
  if (text != stored && !WriteScrambledFile(iniPath_, text)) writeError_ = CantWriteText(iniPath_);
  file_.parse(text);
  loaded_ = true;
  notify();
  return true;
}

bool ConfigIniDocument::StoreSection(size_t index, const std::string& body) {
  if (index >= file_.bodies.size()) return false;
  SectionFile changed = file_;
  changed.bodies[index] = body;
  const bool written = WriteScrambledFile(iniPath_, changed.text());
  if (!Load()) {
    // The file went away: the document keeps what it held, with the edit when it was written.
    if (written) file_ = changed;
    notify();
  }
  if (!written) writeError_ = CantWriteText(iniPath_);
  return written;
}

bool ConfigIniDocument::SetDefaultValues() {
  if (!copyOver(defPath_, iniPath_)) return false;
  Load();
  return true;
}

std::vector<ShownField> ConfigIniDocument::GeneralFields() const {
  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  if (!file_.bodies.empty()) ReadSectionRows(file_.bodies[0], rows, shown);
  return shown;
}

std::string ConfigIniDocument::GeneralValue(const std::string& key) const {
  for (const ShownField& field : GeneralFields()) {
    if (field.name != key) continue;
    std::string value = field.value;
    if (key != "Password") replaceAll(value, ".\\", platform::programFolderText());
    return value;
  }
  return std::string();
}

ProgramValues ConfigIniDocument::Values(int previousStorageCode) const {
  ProgramValues v;
  const std::string folder = platform::programFolderText();
  v.scriptsFolder = folder + "Data\\Scripts";
  v.cplDbFolder = folder + "Data\\CPL_DB";
  v.picturesFolder = folder + "Data\\CPL_DB\\Pictures";
  v.reportSummaryPath = GeneralValue("Report Summary Path");
  v.resultFolderPath = GeneralValue("Result Folder Path");
  v.reportSummaryStorageText = GeneralValue("Report Summary Storage");
  const int code = StorageCodeFromText(v.reportSummaryStorageText);
  v.reportSummaryStorage = code != 0 ? code : previousStorageCode;
  v.limitFilePath = GeneralValue("Limit File Path");
  v.couplerSetting = GeneralValue("Coupler");
  v.languageSetting = GeneralValue("Language");
  v.stationIdentifier = GeneralValue("Identifier");
  v.configPassword = GeneralValue("Password");
  return v;
}

std::string ConfigIniDocument::IdentifierText() const {
  const std::string identifier = GeneralValue("Identifier");
  return identifier == "None" ? std::string() : "ID: " + identifier;
}

std::string ConfigIniDocument::Lookup(const std::string& key) const {
  return table_.refreshed(file_.bodies).lookup(key, false);
}

void ConfigIniDocument::notify() {
  for (const auto& listener : listeners_) listener();
}

bool PublishReportSettings(const ProgramValues& values) {
  const bool changed = values.reportSummaryStorageText != GetUpdateSetting(updatesetting::kReportFormat) ||
                       values.reportSummaryPath != GetUpdateSetting(updatesetting::kReportPath);
  WriteUpdateSetting(updatesetting::kReportPath, values.reportSummaryPath);
  WriteUpdateSetting(updatesetting::kReportFormat, values.reportSummaryStorageText);
  return changed;
}

bool SelectConfigCoupler(ConfigIniDocument& document, const std::string& coupler) {
  if (!document.Load() || document.sections().bodies.empty()) return false;
  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  ReadSectionRows(document.sections().bodies[0], rows, shown);
  for (std::string& row : rows) {
    int type = 0;
    std::string name, values;
    if (!SplitRow(row, type, name, values) || name != "Coupler" || type != typedrows::kChoice) continue;
    std::string reordered = coupler;
    size_t from = 0;
    while (from <= values.size()) {
      size_t comma = values.find(',', from);
      if (comma == std::string::npos) comma = values.size();
      const std::string entry = values.substr(from, comma - from);
      if (!entry.empty() && entry != coupler) reordered += "," + entry;
      from = comma + 1;
    }
    row = std::to_string(type) + "," + name + "," + reordered;
    return document.StoreSection(0, StoreSectionRows(rows));
  }
  return false;
}
