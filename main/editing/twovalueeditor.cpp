#include "twovalueeditor.h"

#include <strings.h>

#include "platform/text/numtext.h"
#include "stepeditors.h"

namespace editing {
TwoValueLayout twoValueLayout(const std::string& word) {
  for (const char* w : {"LAP", "BLUETOOTH_DIRECT_ONLY", "START_BLER_USF", "START_EGPRS_BLER"})
    if (word == w) return TwoValueLayout::CounterFirst;
  for (const char* w : {"WCDMA_BER", "WCDMA_BLER", "HSDPA_BLER", "TDSCDMA_BER", "TDSCDMA_BLER"})
    if (word == w) return TwoValueLayout::CountAndValue;
  if (word == "WCDMA_SENSITIVITY" || word == "GSM_SENSITIVITY") return TwoValueLayout::Sensitivity;
  return TwoValueLayout::ChoiceFirst;
}

TwoValueForm FillTwoValueForm(const std::string& word, const std::string& upperLabel, const std::string& choices,
                              const std::string& lowerLabel, const std::vector<std::string>& fields,
                              const std::string& description) {
  TwoValueForm form;
  form.word = word;
  form.description = description;
  form.upperLabel = upperLabel;
  form.lowerLabel = lowerLabel;
  form.choices = choices;
  form.layout = twoValueLayout(word);
  switch (form.layout) {
    case TwoValueLayout::CounterFirst:
      form.counter = leadingInteger(fieldOr(fields, 1, "0"));
      form.currentChoice = fieldOr(fields, 2, "");
      break;
    case TwoValueLayout::CountAndValue:
    case TwoValueLayout::Sensitivity:
      form.count = leadingInteger(fieldOr(fields, 1, "0"));
      form.realValue = platform::atofC(fieldOr(fields, 2, "0").c_str());
      break;
    case TwoValueLayout::ChoiceFirst:
      form.currentChoice = fieldOr(fields, 1, "");
      form.counter = leadingInteger(fieldOr(fields, 2, "0"));
      break;
  }
  return form;
}

ChoiceList twoValueChoices(const TwoValueForm& form) {
  ChoiceList list;
  if (form.choices.empty()) return list;
  list.entries = choiceEntries(form.choices);
  sortAlphabetically(list.entries);
  if (form.currentChoice.empty()) return list;
  list.selected = selectFromSecondEntry(list.entries, form.currentChoice);
  return list;
}

int selectFromSecondEntry(const std::vector<std::string>& entries, const std::string& current) {
  const size_t n = entries.size();
  for (size_t i = 1; i <= n; ++i)
    if (strncasecmp(entries[i % n].c_str(), current.c_str(), current.size()) == 0) return static_cast<int>(i % n);
  return -1;
}

std::string TwoValueLine(const TwoValueForm& f) {
  const std::string choice = flattenLineBreaks(f.currentChoice);
  switch (f.layout) {
    case TwoValueLayout::CounterFirst:
      return platform::formatC("%s,%d,%s", f.word.c_str(), f.counter, choice.c_str());
    case TwoValueLayout::CountAndValue:
      return platform::formatC("%s,%d,%.1f", f.word.c_str(), f.count, f.realValue);
    case TwoValueLayout::Sensitivity:
      return platform::formatC("%s,%.d,%.1f", f.word.c_str(), f.count, f.realValue);
    case TwoValueLayout::ChoiceFirst:
      break;
  }
  return platform::formatC("%s,%s,%d", f.word.c_str(), choice.c_str(), f.counter);
}

const std::vector<TwoValueRow>& twoValueCatalogue() {
  // Counter-first words: field 1's label stands at the lower row, field 2's at the upper.
  static const std::vector<TwoValueRow> rows = {
      {{"LAP"}, "Mode", "START,STOP", "Counter"},
      {{"TDSCDMA_PCDE"}, "Code", "SINGLE,MULTI", "Counter"},
      {{"START_BLER_USF"}, "Number of timeslots", "1,2,3,4", "Number of samples"},
      {{"T790_THROUGHPUT"}, "Power", "-65,-80,-85", "Lower Limit"},
      {{"START_EGPRS_BLER"}, "Number of timeslots", "1,2,3,4", "Number of samples"},
      {{"WCDMA_BLER", "TDSCDMA_BLER"}, "Number of measurements", "", "BS Level"},
      {{"WCDMA_BER", "TDSCDMA_BER"}, "Number of measurements", "", "BS Level"},
      {{"WCDMA_SENSITIVITY"}, "Step size", "", "Stop BER value"},
      {{"HSDPA_BLER"}, "Number of measurements", "", "BS Level"},
      {{"CLOSED_LOOP"}, "Direction", "DOWN,UP", "Average Counter (1-10)"},
      {{"CLOSED_LOOPII"}, "Direction", "DOWN,UP", "Average Counter (1-10)"},
      {{"BLUETOOTH_DIRECT_ONLY"}, "Filename-type", "USER,MAC", "COM-port (1-255)"},
      {{"GSM_SENSITIVITY"}, "Step size", "", "Stop BER value"},
      {{"REGISTRATION"}, "Type", "CLEAR,YES", "Timeout in seconds"},
  };
  return rows;
}

}  // namespace editing
