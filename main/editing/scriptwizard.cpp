#include "scriptwizard.h"

#include <fstream>
#include <iterator>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace editing {
namespace {

constexpr const char* kBandKey = "BAND=";
constexpr const char* kMeasKey = "MEAS=";

std::string withoutBlanksAroundEquals(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      out += '=';
      while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Where the line starting with key begins; npos when the description has none.
size_t findKeyLine(const std::string& description, const std::string& key) {
  for (size_t at = description.find(key); at != std::string::npos; at = description.find(key, at + 1))
    if (at == 0 || description[at - 1] == '\n') return at;
  return std::string::npos;
}

size_t lineEnd(const std::string& text, size_t from) {
  size_t end = text.find('\n', from);
  return end == std::string::npos ? text.size() : end;
}

std::string keyValue(const std::string& description, const std::string& key) {
  size_t at = findKeyLine(description, key);
  if (at == std::string::npos) return {};
  at += key.size();
  return description.substr(at, lineEnd(description, at) - at);
}

std::vector<WizardItem> itemsOf(const std::string& value) {
  std::vector<WizardItem> items;
  if (value.empty()) return items;
  size_t start = 0;
  for (;;) {
    size_t end = value.find(',', start);
    std::string item = value.substr(start, end == std::string::npos ? end : end - start);
    items.push_back({item.size() > 2 ? item.substr(2) : std::string(), item.find("$1") != std::string::npos});
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

// Replaces the value of key's line; false when there is no such line.
bool replaceValue(std::string& description, const std::string& key, const std::vector<WizardItem>& rows) {
  size_t at = findKeyLine(description, key);
  if (at == std::string::npos || rows.empty()) return false;
  std::string value;
  for (size_t i = 0; i < rows.size(); ++i)
    value += (i ? "," : "") + std::string(rows[i].selected ? "$1" : "$0") + rows[i].name;
  at += key.size();
  description.replace(at, lineEnd(description, at) - at, value);
  return true;
}

bool anySelected(const std::vector<WizardItem>& rows) {
  for (const WizardItem& row : rows)
    if (row.selected) return true;
  return false;
}

}  // namespace

bool IsSelectAllItem(const std::string& name) { return name.find("Select all") != std::string::npos; }

void ToggleMeasurementRow(std::vector<WizardItem>& rows, size_t row) {
  if (row >= rows.size()) return;
  rows[row].selected = !rows[row].selected;
  if (row == 0)
    for (WizardItem& other : rows) other.selected = rows[0].selected;
}

std::string OptionalTestsText(bool audioLoopback, bool bluetooth) {
  std::string text = audioLoopback ? "AUDIOLOOPBACK" : "";
  if (bluetooth) text += (text.empty() ? "" : ",") + std::string("BLUETOOTH");
  return text;
}

bool ScriptWizardModel::load(const std::string& path) {
  std::string bytes;
  if (!platform::readWholeFile(platform::resolvePath(path), bytes)) return false;
  loadText(bytes);
  return true;
}

void ScriptWizardModel::loadText(const std::string& raw) {
  std::string text;
  for (char c : raw)
    if (c != '\r') text += c;
  if (!text.empty() && text.back() != '\n') text += '\n';
  systems.clear();
  for (size_t open = text.find('['); open != std::string::npos;) {
    size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    size_t next = text.find('[', close);
    std::string body = text.substr(close + 1, next == std::string::npos ? next : next - close - 1);
    systems.push_back({text.substr(open + 1, close - open - 1), withoutBlanksAroundEquals(body), false});
    open = next;
  }
}

std::vector<WizardItem> ScriptWizardModel::bands(size_t system) const {
  return system < systems.size() ? itemsOf(keyValue(systems[system].description, kBandKey)) : std::vector<WizardItem>{};
}

std::vector<WizardItem> ScriptWizardModel::measurements(size_t system) const {
  return system < systems.size() ? itemsOf(keyValue(systems[system].description, kMeasKey)) : std::vector<WizardItem>{};
}

void ScriptWizardModel::storeBands(size_t system, const std::vector<WizardItem>& rows) {
  if (system >= systems.size()) return;
  if (replaceValue(systems[system].description, kBandKey, rows)) systems[system].takesPart = anySelected(rows);
}

bool ScriptWizardModel::storeMeasurements(size_t system, const std::vector<WizardItem>& rows) {
  if (system < systems.size()) replaceValue(systems[system].description, kMeasKey, rows);
  return anySelected(rows);
}

int ScriptWizardModel::findSystem(const std::string& name) const {
  for (size_t i = 0; i < systems.size(); ++i)
    if (systems[i].name == name) return static_cast<int>(i);
  return -1;
}

bool ScriptWizardModel::testScriptText(const std::string& call, const std::string& length, const std::string& optional,
                                       std::string& text, std::string& failedSystem) const {
  text = "[TEST]\nCALL=" + call + "\nLENGTH=" + length + "\nOPT=" + optional + "\n";
  for (const WizardSystem& system : systems) {
    if (!system.takesPart) continue;
    if (keyValue(system.description, kBandKey).empty() || keyValue(system.description, kMeasKey).empty()) {
      failedSystem = system.name;
      return false;
    }
    std::string bandNames, measNames;
    for (const WizardItem& band : itemsOf(keyValue(system.description, kBandKey)))
      if (band.selected) bandNames += (bandNames.empty() ? "" : ",") + band.name;
    for (const WizardItem& meas : itemsOf(keyValue(system.description, kMeasKey)))
      if (meas.selected && !IsSelectAllItem(meas.name)) measNames += (measNames.empty() ? "" : ",") + meas.name;
    text += "[" + system.name + "]\nBAND=" + bandNames + "\nMEAS=" + measNames + "\n";
  }
  return true;
}

bool ScriptWizardModel::WriteTestScript(const std::string& path, const std::string& call, const std::string& length,
                                        const std::string& optional, std::string& failedSystem) const {
  std::string text;
  if (!testScriptText(call, length, optional, text, failedSystem)) return false;
  return WriteTextFile(path, text);
}

}  // namespace editing
