#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "systemsfile.h"
#include "valuechecks.h"

// How a step is edited: a catalogue handler builds the form of its editor, hands it to the editor
// dialogs and, after OK, rebuilds the step line from the edited form and writes it into the row.

namespace editing {

struct ParameterForm;
struct TwoValueForm;
struct MeasurementForm;
struct ChannelConfigForm;
struct CallModeForm;
struct SmsForm;
struct MeasurementSlotSpec;

// The generic step editor (one value of one kind).
struct StepEditForm {
  std::string title;
  std::string description;
  std::string valueLabel;
  int mode = -1;  // EditorMode, -1: no input field
  int intValue = 0;
  IntegerRange intRange;
  double realValue = 0, realMin = 0, realMax = 0;
  std::string textValue;
  // Choice mode: the choices as given and the current choice; after OK the chosen entry first,
  // and choiceSelected false when OK came with no entry selected.
  std::string choices;
  std::string currentChoice;
  bool choiceSelected = false;
};

// The prompt-text editor: up to four texts; the third and fourth only where they have a label.
struct PromptTextsForm {
  std::string word;
  std::string description;
  std::array<std::string, 4> labels;
  std::array<std::string, 4> texts;
};

// The BER-loop editor: loop kind (choice), number of bits, round-trip delay.
struct BerLoopForm {
  std::string word;
  std::string description;
  std::string kindChoices;
  std::string kind;
  int bits = 0;
  int delay = 0;
};

// The editor dialogs. Each returns the edited form after OK, nothing after Cancel.
class StepEditorDialogs {
 public:
  virtual ~StepEditorDialogs() = default;
  virtual std::optional<StepEditForm> editStep(const StepEditForm& form) = 0;
  virtual std::optional<PromptTextsForm> editPromptTexts(const PromptTextsForm& form) = 0;
  virtual std::optional<BerLoopForm> editBerLoop(const BerLoopForm& form) = 0;
  // The step parameter dialog; the form it returns has passed FirstRefusedRow.
  virtual std::optional<ParameterForm> editParameters(const ParameterForm& form) = 0;
  virtual std::optional<TwoValueForm> editTwoValues(const TwoValueForm& form) = 0;
  // The measurement editor; the form it returns has every slot in range and a selection of at
  // least one measurement.
  virtual std::optional<MeasurementForm> editMeasurements(const MeasurementForm& form) = 0;
  virtual std::optional<ChannelConfigForm> editChannelConfig(const ChannelConfigForm& form) = 0;
  virtual std::optional<CallModeForm> editCallMode(const CallModeForm& form) = 0;
  virtual std::optional<SmsForm> editSms(const SmsForm& form) = 0;
};

// The rows of the script being edited.
class StepRows {
 public:
  virtual ~StepRows() = default;
  virtual std::string rowText(int row) const = 0;
  virtual void setRowText(int row, const std::string& text) = 0;
};

// What a handler works with: the equipment's categories (descriptions and value labels), the
// dialogs and the rows.
struct StepEditContext {
  const std::vector<CommandCategory>& categories;
  StepEditorDialogs& dialogs;
  StepRows& rows;
  // The station's settings file (empty: the program folder's); some steps' lists depend on it.
  std::string settingsPath = {};
};

// The openers: each fills its editor, runs it and after OK writes its line into the row; true
// after OK, false after Cancel with the row unchanged.
bool OpenStepEditorWithoutValue(StepEditContext& c, const std::string& word, int16_t row,
                                const std::string& description, const std::string& valueLabel);
bool OpenStepEditorReal(StepEditContext& c, const std::string& word, double value, double min, double max, int16_t row,
                        const std::string& description, const std::string& valueLabel);
bool OpenStepEditorInteger(StepEditContext& c, const std::string& word, int value, int min, int max, int16_t row,
                           const std::string& description, const std::string& valueLabel);
bool OpenStepEditorText(StepEditContext& c, const std::string& title, const std::string& text, int16_t row,
                        const std::string& description, const std::string& valueLabel);
bool OpenStepEditorChoice(StepEditContext& c, const std::string& word, const std::string& choices,
                          const std::vector<std::string>& fields, int16_t row, const std::string& description,
                          const std::string& valueLabel);
bool OpenPromptTextsEditor(StepEditContext& c, const std::string& word, const std::string& parameters, int16_t row,
                           const std::string& description, const std::array<std::string, 4>& labels);
bool OpenBerLoopEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                       const std::string& description);
bool OpenMeasurementEditor(StepEditContext& c, const std::string& word,
                           const std::array<MeasurementSlotSpec, 3>& settings, const std::string& measurementList,
                           const std::vector<std::string>& fields, int16_t row, const std::string& description);
bool OpenChannelConfigEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields,
                             int16_t row, const std::string& description);
bool OpenCallModeEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                        const std::string& description);
bool OpenSmsEditor(StepEditContext& c, const std::string& word, const std::vector<std::string>& fields, int16_t row,
                   const std::string& description);

// The title of the free-text editor for a word the table lacks; its line is the text alone.
extern const char* const kUnknownCommandTitle;
// The title of the whole-line editor (right double-click); its line is the text alone too.
extern const char* const kEditTitle;
extern const char* const kNoDescription;
// Asked before a comma typed into a one-field text is written: it would split the step's field.
extern const char* const kCommaQuestion;

// Field k (from 1) of a step, or the fallback when the step has fewer fields.
std::string fieldOr(const std::vector<std::string>& fields, size_t k, const char* fallback);

// The leading decimal integer of a text (blanks skipped, optional sign); 0 when it has none.
int leadingInteger(const std::string& text);

// Line breaks typed or pasted into a value would split the step: they become blanks.
std::string flattenLineBreaks(const std::string& text);

}  // namespace editing
