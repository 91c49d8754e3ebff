#include "valuechecks.h"

#include <algorithm>
#include <cctype>

#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace editing {
namespace {

const std::string kBlanks17(17, ' ');
const std::string kBlanks24(24, ' ');

int compareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool beginsIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && compareIgnoringCase(text.substr(0, start.size()), start) == 0;
}

std::optional<std::string> integerRangeRefusal(const std::string& title, int value, const IntegerRange& range) {
  if (range.min < 0 && range.max < 0) return std::nullopt;
  if (value >= range.min && value <= range.max) return std::nullopt;
  const int count = std::clamp(range.extraRangeCount, 0, kMaxExtraRanges);
  for (int i = 0; i < count; ++i)
    if (value >= range.lows[static_cast<size_t>(i)] && value <= range.highs[static_cast<size_t>(i)])
      return std::nullopt;
  std::string text =
      platform::formatC("%s:\n\nInsert a value between %d and %d", title.c_str(), range.min, range.max) + kBlanks17;
  for (int i = 0; i < count; ++i) {
    const int low = range.lows[static_cast<size_t>(i)], high = range.highs[static_cast<size_t>(i)];
    text += low == high ? platform::formatC("\n    or   value         %d", low) + kBlanks24
                        : platform::formatC("\n    or a value between %d and %d", low, high) + kBlanks17;
  }
  return text;
}

std::optional<std::string> realRangeRefusal(const std::string& title, double value, double min, double max) {
  if (value >= min && value <= max) return std::nullopt;
  return platform::formatC("%s:\nInsert a value between %.2f and %.2f", title.c_str(), min, max) + kBlanks17;
}

double listItemRealValue(const std::string& text) {
  return static_cast<double>(static_cast<float>(platform::atofC(text.c_str())));
}

std::vector<std::string> choiceEntries(const std::string& choices) {
  std::vector<std::string> entries;
  std::string text = choices;
  int start = 0, position = 0;
  while (FindSeparator(text, ",", start, position)) {
    entries.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(position - start)));
    start = position + 1;
  }
  entries.push_back(text.substr(static_cast<size_t>(start)));
  return entries;
}

void sortAlphabetically(std::vector<std::string>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) { return compareIgnoringCase(a, b) < 0; });
}

void sortNumerically(std::vector<std::string>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return platform::atofC(a.c_str()) < platform::atofC(b.c_str());
  });
}

int selectChoice(const std::vector<std::string>& entries, const std::string& current) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (beginsIgnoringCase(entries[i], current)) return static_cast<int>(i);
  return -1;
}

std::string reorderedChoices(const std::vector<std::string>& entries, int selected) {
  if (selected < 0 || static_cast<size_t>(selected) >= entries.size()) return std::string();
  std::string text = entries[static_cast<size_t>(selected)];
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int>(i) != selected) text += "," + entries[i];
  return text;
}

ChoiceList stepEditorChoices(const std::string& choices, const std::string& current) {
  ChoiceList list;
  if (choices.empty()) return list;
  list.entries = choiceEntries(choices);
  sortAlphabetically(list.entries);
  list.selected = selectChoice(list.entries, current);
  return list;
}

ChoiceList listItemChoices(const std::string& choices) {
  ChoiceList list;
  if (choices.empty()) return list;
  list.entries = choiceEntries(choices);
  const std::string first = list.entries.front();
  list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), std::string()), list.entries.end());
  sortAlphabetically(list.entries);
  sortNumerically(list.entries);
  list.selected = selectChoice(list.entries, first);
  return list;
}

}  // namespace editing
