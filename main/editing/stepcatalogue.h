#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stepeditors.h"

// The step command table of the editor: every command word it knows and the catalogue handler that
// edits steps with that word, and the catalogue rows (labels, ranges, choices, fallbacks) of the
// handlers.

namespace editing {

// A catalogue handler: (word, the fields text behind the word's comma, row) -> true when the row
// was rewritten after OK.
using StepEditHandler = bool (*)(StepEditContext& context, std::string word, std::string parameters, int16_t row);

struct StepCommandEntry {
  const char* word;
  StepEditHandler handler;
  const char* handlerName;
};

// The table, ending with the marker entry "End" (no handler).
const std::vector<StepCommandEntry>& StepCommandTable();
// Position of the first entry whose word equals the word exactly, or -1 (also for "End").
int FindStepCommand(const std::string& word);

bool EditStepWithoutParameters(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepText(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepPromptTexts(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepBerLoop(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepInteger(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepReal(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepChoice(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepTwoValues(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepMeasurements(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepCdmaParameterList(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepParameterList(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepComboDialog(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepChannelConfig(StepEditContext& c, std::string word, std::string parameters, int16_t row);
bool EditStepSms(StepEditContext& c, std::string word, std::string parameters, int16_t row);

// Catalogue rows.
struct IntegerRow {
  const char* word;  // nullptr: the row of every other word
  int min, max;
  const char* fallback;
};
struct RealRow {
  const char* word;
  double min, max;
  const char* fallback;
};
struct ChoiceRow {
  const char* word;
  const char* choices;
};
struct PromptRow {
  const char* word;
  std::array<const char*, 4> labels;
};
const std::vector<IntegerRow>& integerCatalogue();
const std::vector<RealRow>& realCatalogue();
const std::vector<ChoiceRow>& choiceCatalogue();
const std::vector<PromptRow>& promptCatalogue();

// A double-click on a row: the step's editor by its word (the free-text editor titled "Unknown
// command" with the whole line for a word the table lacks); a disabled step stays disabled. True
// when the row's text changed.
bool editStepRow(StepEditContext& c, int16_t row);
// A right double-click: the whole line in the free-text editor titled "Edit". True when changed.
bool editWholeStepRow(StepEditContext& c, int16_t row);

}  // namespace editing
