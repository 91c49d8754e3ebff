#include "X2tAssign.h"

#include "settingsfiles.h"
#include "stringhelpers.h"

namespace {

std::vector<std::string> splitAll(const std::string& text, char separator) {
  std::vector<std::string> parts;
  SplitAtAnyChar(text, parts, std::string(1, separator));
  return parts;
}

// A recent text as elements: a text without ";" holds no complete pair and counts as empty.
std::vector<std::string> recentElements(const std::string& text) {
  if (text.find(';') == std::string::npos) return {};
  return splitAll(text, ';');
}

std::string joinFirst(const std::vector<std::string>& elements, size_t keep) {
  std::string text;
  for (size_t i = 0; i < elements.size() && i < keep; ++i) text += (i ? ";" : "") + elements[i];
  return text;
}

}  // namespace

std::string TrimNumber(const std::string& number, int choice, int n) {
  if (choice == kDigitsTac) return number.substr(0, 8);
  if (choice == kDigitsUser) return number.substr(0, n < 0 ? 0 : static_cast<size_t>(n));
  return number;
}

NumberQuestion NumberQuestionFor(const std::string& number, int choice, int n) {
  if (number.empty()) return NumberQuestion::Empty;
  if (choice == kDigitsTac && number.size() < 8) return NumberQuestion::TooShort;
  if (choice == kDigitsUser && static_cast<int>(number.size()) < n) return NumberQuestion::TooShort;
  return NumberQuestion::None;
}

std::vector<std::pair<std::string, std::string>> RecentPairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (text.empty()) return pairs;
  std::vector<std::string> elements = splitAll(text, ';');
  for (size_t i = 0; i + 1 < elements.size(); i += 2) pairs.emplace_back(elements[i], elements[i + 1]);
  return pairs;
}

std::string AddRecentEntry(const std::string& text, const std::string& title, const std::string& path,
                           size_t keepElements) {
  std::vector<std::string> elements = recentElements(text);
  elements.insert(elements.begin(), {title, path});
  return joinFirst(elements, keepElements);
}

std::string RemoveRecentEntry(const std::string& text, const std::string& path, size_t keepElements) {
  std::vector<std::string> elements = recentElements(text);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] != path) continue;
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i == 0 ? 0 : i - 1),
                   elements.begin() + static_cast<std::ptrdiff_t>(i + 1));
    break;
  }
  return joinFirst(elements, keepElements);
}

void AddRecentSetting(const UpdateSettingKey& key, const std::string& title, const std::string& path,
                      size_t keepElements) {
  WriteUpdateSetting(key, AddRecentEntry(GetUpdateSetting(key), title, path, keepElements));
}

void RemoveRecentSetting(const UpdateSettingKey& key, const std::string& path, size_t keepElements) {
  WriteUpdateSetting(key, RemoveRecentEntry(GetUpdateSetting(key), path, keepElements));
}

std::string FileTitleOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> ScopeSystems(const std::string& scope) {
  if (scope.empty()) return {};
  return splitAll(scope, ',');
}

std::vector<bool> CheckedSystems(const std::vector<std::string>& systems, const std::string& combination) {
  std::vector<std::string> parts = splitAll(combination, '+');
  std::vector<bool> checked;
  for (const std::string& system : systems) {
    bool named = false;
    for (const std::string& part : parts) named = named || part == system;
    checked.push_back(named);
  }
  return checked;
}

std::string JoinCheckedSystems(const std::vector<std::string>& systems, const std::vector<bool>& checked) {
  std::string combination;
  for (size_t i = 0; i < systems.size() && i < checked.size(); ++i)
    if (checked[i]) combination += (combination.empty() ? "" : "+") + systems[i];
  return combination;
}

std::vector<std::string> CatalogueTechnologies(const std::string& catalogueText) {
  std::vector<std::string> technologies;
  for (std::string line : splitAll(catalogueText, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string tag = line.substr(0, comma);
    if (tag != "#B" && tag != "#F") continue;
    std::string name = line.substr(comma + 1);
    bool known = false;
    for (const std::string& technology : technologies) known = known || technology == name;
    if (!known) technologies.push_back(name);
  }
  return technologies;
}
