#pragma once
#include <string>
#include <vector>

#include "valuechecks.h"

// The two-value step editor: an upper row (a choice list or a count) and a lower row (a counter or
// a real value). Which row feeds which field of the step depends on the word's layout.

namespace editing {

enum class TwoValueLayout {
  CounterFirst,   // field 1 the lower counter, field 2 the upper choice
  CountAndValue,  // field 1 the upper count, field 2 the lower real value
  Sensitivity,    // as CountAndValue; a count of 0 is written as an empty field
  ChoiceFirst,    // field 1 the upper choice, field 2 the lower counter
};

struct TwoValueForm {
  std::string word;
  std::string description;
  std::string upperLabel, lowerLabel;
  std::string choices;
  TwoValueLayout layout = TwoValueLayout::ChoiceFirst;
  std::string currentChoice;  // kept as read unless the user picks an entry
  int counter = 0;
  int count = 0;
  double realValue = 0;

  // The upper row shows the count field and the lower row the real field (no list, no counter).
  bool showsCountAndValue() const {
    return layout == TwoValueLayout::CountAndValue || layout == TwoValueLayout::Sensitivity;
  }
};

TwoValueLayout twoValueLayout(const std::string& word);
TwoValueForm FillTwoValueForm(const std::string& word, const std::string& upperLabel, const std::string& choices,
                              const std::string& lowerLabel, const std::vector<std::string>& fields,
                              const std::string& description);
// The list of the upper row: entries in alphabetical order; selected the first entry beginning with
// the current choice (case ignored), searched from the second entry round to the first; none for an
// empty current choice.
ChoiceList twoValueChoices(const TwoValueForm& form);
// The first entry beginning with current (case ignored), searched from the second entry round to
// the first; -1 when none does.
int selectFromSecondEntry(const std::vector<std::string>& entries, const std::string& current);
std::string TwoValueLine(const TwoValueForm& form);

// The catalogue of the two-value steps: the words sharing a row, the upper label, the choices of
// the upper row (empty: it is a count) and the lower label.
struct TwoValueRow {
  std::vector<const char*> words;
  const char* upperLabel;
  const char* choices;
  const char* lowerLabel;
};
const std::vector<TwoValueRow>& twoValueCatalogue();

}  // namespace editing
