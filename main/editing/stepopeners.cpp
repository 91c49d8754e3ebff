/*
 * Runs one editor dialog per call and turns its result into a step line. Each opener fills a form
 * from the step's current values, passes it to the matching dialog in the context and, once a form
 * comes back, builds the line from that edited form and stores it with setRowText. A cancelled
 * dialog returns before the row is touched. The generic step editors share baseForm, while the
 * measurement, channel, call-mode and SMS openers leave both filling and line building to their
 * own form functions.
 */
#include <algorithm>
#include <cctype>
#include <climits>

#include "callmodeeditor.h"
#include "channelconfigeditor.h"
#include "measurementeditor.h"
#include "platform/text/numtext.h"
#include "stepeditors.h"
#include "steplines.h"

namespace editing {

// This title and kEditTitle also steer OpenStepEditorText: it compares its title with their text
// to decide whether a command word goes in front of the value. A command word spelled the same
// would lose its word.
const char* const kUnknownCommandTitle = "Unknown command";
const char* const kEditTitle = "Edit";
const char* const kNoDescription = "No description available";
const char* const kCommaQuestion = "The value contains a comma, which splits this step's field. Keep it anyway?";

// Replaces character by character, so the length stays the same and a "\r\n" pair becomes two
// blanks.
std::string flattenLineBreaks(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// The fallback stands in for a missing field only; a field that is present but empty comes back
// empty. k must be at least 1, since k - 1 is the index.
std::string fieldOr(const std::vector<std::string>& fields, size_t k, const char* fallback) {
  return fields.size() >= k ? fields[k - 1] : fallback;
}

// Reading stops at the first character that is not a digit: " -12dB" gives -12, and a sign with no
// digit after it gives 0. Values beyond int are clamped to its limits instead of wrapping.
int leadingInteger(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long value = 0;
  // Capping in every round keeps value * 10 far from overflowing long long, however many digits
  // follow. The cap is INT_MAX + 1 so that -2147483648 survives the change of sign; a positive
  // value of that size is brought back to INT_MAX by the clamp.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

namespace {

StepEditForm baseForm(const std::string& title, const std::string& description, const std::string& valueLabel,
                      int mode) {
  StepEditForm form;
  form.title = title;
  form.description = description;
  form.valueLabel = valueLabel;
  form.mode = mode;
  return form;
}

}  // namespace

bool OpenStepEditorWithoutValue(StepEditContext& c, const std::string& word, int16_t row,
                                const std::string& description, const std::string& valueLabel) {
  if (!c.dialogs.editStep(baseForm(word, description, valueLabel, -1))) return false;
  // Writes the word alone, so parameters the row had before are dropped after OK.
  c.rows.setRowText(row, word);
  return true;
}

bool OpenStepEditorReal(StepEditContext& c, const std::string& word, double value, double min, double max, int16_t row,
                        const std::string& description, const std::string& valueLabel) {
  StepEditForm form =
      baseForm(word, description + "\n" + platform::formatC("Insert a value between %.1f and %.1f", min, max),
               valueLabel, kModeReal);
  form.realValue = value;
  form.realMin = min;
  form.realMax = max;
  const auto edited = c.dialogs.editStep(form);
  if (!edited) return false;
  // Rounds to one decimal: an edited 12.34 is stored as "WORD,12.3". The value is taken as the
  // dialog returns it; min and max have only been passed on in the form.
  c.rows.setRowText(row, platform::formatC("%s,%.1f", word.c_str(), edited->realValue));
  return true;
}

bool OpenStepEditorInteger(StepEditContext& c, const std::string& word, int value, int min, int max, int16_t row,
                           const std::string& description, const std::string& valueLabel) {
  StepEditForm form =
      baseForm(word, description + "\n" + platform::formatC("Insert a value between %d and %d", min, max), valueLabel,
               kModeInteger);
  form.intValue = value;
  form.intRange.min = min;
  form.intRange.max = max;
  const auto edited = c.dialogs.editStep(form);
  if (!edited) return false;
  c.rows.setRowText(row, platform::formatC("%s,%d", word.c_str(), edited->intValue));
  return true;
}

bool OpenStepEditorText(StepEditContext& c, const std::string& title, const std::string& text, int16_t row,
                        const std::string& description, const std::string& valueLabel) {
  StepEditForm form = baseForm(title, description, valueLabel, kModeText);
  form.textValue = text;
  const auto edited = c.dialogs.editStep(form);
  if (!edited) return false;
  const std::string value = flattenLineBreaks(edited->textValue);
  // For a command word the title is also the first piece of the line; with either of the two
  // special titles the value is itself the complete line.
  c.rows.setRowText(row, title == kUnknownCommandTitle || title == kEditTitle ? value : title + "," + value);
  return true;
}

bool OpenStepEditorChoice(StepEditContext& c, const std::string& word, const std::string& choices,
                          const std::vector<std::string>& fields, int16_t row, const std::string& description,
                          const std::string& valueLabel) {
  StepEditForm form = baseForm(word, description, valueLabel, kModeChoice);
  form.choices = choices;
  form.currentChoice = fields.empty() ? std::string() : fields[0];
  // A step without a value is shown as the choice "NONE", and choosing "NONE" writes the bare word
  // below. A step opened and confirmed unchanged therefore keeps its form.
  if (form.currentChoice.empty()) form.currentChoice = "NONE";
  const auto edited = c.dialogs.editStep(form);
  if (!edited) return false;
  // OK with no entry selected changes nothing.
  if (!edited->choiceSelected) return false;
  // The chosen entry stands first in the returned list, so "B,A,C" means B was chosen; without a
  // comma the whole text is the choice.
  const std::string chosen = edited->choices.substr(0, edited->choices.find(','));
  c.rows.setRowText(row, chosen == "NONE" ? word : word + "," + chosen);
  return true;
}

bool OpenPromptTextsEditor(StepEditContext& c, const std::string& word, const std::string& parameters, int16_t row,
                           const std::string& description, const std::array<std::string, 4>& labels) {
  PromptTextsForm form;
  form.word = word;
  form.description = description;
  form.labels = labels;
  const std::vector<std::string> fields = splitStepFields(parameters);
  for (size_t i = 0; i < form.texts.size() && i < fields.size(); ++i) form.texts[i] = fields[i];
  const auto edited = c.dialogs.editPromptTexts(form);
  if (!edited) return false;
  std::string line = word;
  // The third and fourth texts are written as a pair as soon as either has a label, which keeps
  // their places fixed: a step with an empty third text still carries its comma. With neither
  // label, fields three and four of the old line are dropped.
  const size_t count = labels[2].empty() && labels[3].empty() ? 2 : 4;
  for (size_t i = 0; i < count; ++i) line += "," + flattenLineBreaks(edited->texts[i]);
  c.rows.setRowText(row, line);
  return true;
}

bool OpenBerLoopEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                       const std::string& description) {
  BerLoopForm form;
  form.word = word;
  form.description = description;
  form.kindChoices = "0,1,2,3";
  form.kind = fields.size() > 0 ? fields[0] : std::string();
  // Missing numbers count as 0 and the line is written back in full: "BER_LOOP,1,5000" comes back
  // as "BER_LOOP,1,5000,0".
  form.bits = leadingInteger(fields.size() > 1 ? fields[1] : "0");
  form.delay = leadingInteger(fields.size() > 2 ? fields[2] : "0");
  const auto edited = c.dialogs.editBerLoop(form);
  if (!edited) return false;
  c.rows.setRowText(row,
                    platform::formatC("%s,%s,%d,%d", word.c_str(), edited->kind.c_str(), edited->bits, edited->delay));
  return true;
}

// The header spells the array size as 3, so kMeasurementSlots must equal 3; with another value
// this would define a different overload and leave the declared one without a body.
bool OpenMeasurementEditor(StepEditContext& c, const std::string& word,
                           const std::array<MeasurementSlotSpec, kMeasurementSlots>& settings,
                           const std::string& measurementList, const std::vector<std::string>& fields, int16_t row,
                           const std::string& description) {
  const auto edited = c.dialogs.editMeasurements(FillMeasurementForm(word, settings, measurementList, fields, description));
  if (!edited) return false;
  // The line comes from the edited form alone, so whatever has to reach the row must be carried in
  // the form, the command word included. The three openers below work the same way.
  c.rows.setRowText(row, MeasurementLine(*edited));
  return true;
}

bool OpenChannelConfigEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields,
                             int16_t row, const std::string& description) {
  const auto edited = c.dialogs.editChannelConfig(FillChannelConfigForm(word, fields, description));
  if (!edited) return false;
  c.rows.setRowText(row, ChannelConfigLine(*edited));
  return true;
}

bool OpenCallModeEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                        const std::string& description) {
  const auto edited = c.dialogs.editCallMode(FillCallModeForm(word, fields, description));
  if (!edited) return false;
  c.rows.setRowText(row, CallModeLine(*edited));
  return true;
}

bool OpenSmsEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                   const std::string& description) {
  const auto edited = c.dialogs.editSms(FillSmsForm(word, fields, description));
  if (!edited) return false;
  c.rows.setRowText(row, SmsLine(*edited));
  return true;
}

}  // namespace editing
