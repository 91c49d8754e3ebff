#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

// The checks of the single-value editors (the generic step editor and the list-entry editor): the
// integer range with its further allowed ranges, the real range, and the choice list (its entries,
// their order, the entry selected and the choices after OK).

namespace editing {

// Modes of the single-value editors: the input they show.
enum EditorMode { kModeInteger = 0, kModeText = 1, kModeNone = 2, kModeChoice = 3, kModeReal = 4, kModeHidden = 5 };

constexpr int kMaxExtraRanges = 15;

struct IntegerRange {
  int min = 0;
  int max = 0;
  int extraRangeCount = 0;
  std::array<int, kMaxExtraRanges> lows{};
  std::array<int, kMaxExtraRanges> highs{};
};

// The refusal text for an integer value, or nothing when it is accepted. No range is checked when
// both bounds are negative; a value outside min..max passes inside one of the further ranges.
std::optional<std::string> integerRangeRefusal(const std::string& title, int value, const IntegerRange& range);
// The refusal text for a real value outside min..max, or nothing.
std::optional<std::string> realRangeRefusal(const std::string& title, double value, double min, double max);
// The list-entry editor's real mode: the text read as a number (C locale) at single precision.
double listItemRealValue(const std::string& text);

// Whether text begins with start, ASCII letter case ignored.
bool beginsIgnoringCase(const std::string& text, const std::string& start);

// The entries of a choices text: cut at each "," with the blanks around it removed.
std::vector<std::string> choiceEntries(const std::string& choices);
// The order a sorted drop-down list keeps: alphabetical, letter case ignored.
void sortAlphabetically(std::vector<std::string>& entries);
// The list-entry editor's order: by numeric value (no number counts as 0), equal values in order.
void sortNumerically(std::vector<std::string>& entries);
// The first entry in list order that begins with current, case ignored; -1 when none does.
int selectChoice(const std::vector<std::string>& entries, const std::string& current);
// The choices after OK: the selected entry, then every other entry in list order, "," between.
std::string reorderedChoices(const std::vector<std::string>& entries, int selected);

// The list of a choice editor once it has started.
struct ChoiceList {
  std::vector<std::string> entries;  // in list order
  int selected = -1;
};
// The generic step editor: entries in alphabetical order, the one beginning with current selected.
ChoiceList stepEditorChoices(const std::string& choices, const std::string& current);
// The list-entry editor: the non-empty entries in alphabetical order (as the sorted list adds them),
// then stably in numeric order; the one beginning with the first piece selected.
ChoiceList listItemChoices(const std::string& choices);

}  // namespace editing
