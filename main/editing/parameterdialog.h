#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stepeditors.h"

// The step parameter dialog: up to twelve rows, each a choice list of fixed words and an edit field
// for a free value ("MANUAL"), a row of a measurement selection also a "Select" button. The form is
// filled from a step's fields, edited by the dialog and turned back into the step line.

namespace editing {

constexpr int kParameterRows = 12;
constexpr double kNoRange = -999.0;

// One parameter place as a catalogue describes it.
struct ParameterEntry {
  std::string name;     // empty: the row's choice list is disabled
  std::string choices;  // "," separated; "_" stands for "MANUAL"
  std::string label;
  double initialSelection = 0;
  double min = kNoRange, max = kNoRange;
  std::string itemList;  // not empty: the row has a "Select" button
  bool omitIfNull = false;
};

struct ParameterRow {
  std::string name, label;
  std::vector<std::string> entries;
  int selected = -1;
  std::string editText;
  // The field as read; a row without a list (no name) writes it back unchanged.
  std::string current;
  double min = kNoRange, max = kNoRange;
  std::string itemList;
  bool omitIfNull = false;
  bool editEnabled = false;  // the edit field and the "Select" button

  std::string selectedEntry() const;
};

struct ParameterForm {
  std::string word;
  std::string description;
  int count = 0;
  std::array<ParameterRow, kParameterRows> rows;

  // The dialog's height in pixels: only the rows in use are visible.
  int height() const { return 48 * count + 175; }
};

// The word under which a field's value is looked up among a row's entries.
std::string NormalizeChoiceWord(const std::string& value);

// The form of a step: place k takes the next field; the number after "CALL_BY_MS" in place 4 and
// after "VOICE_BY_UE" or "BLER" in place 5 goes into that row's edit field.
ParameterForm FillParameterForm(const std::string& word, int count, const std::string& description,
                                const std::array<ParameterEntry, kParameterRows>& entries,
                                const std::vector<std::string>& fields);

// A selection change in any list: the entry is selected and every row's state is refreshed.
void SelectParameterEntry(ParameterForm& form, int row, int entry);
// Refreshes the edit field and "Select" button of one row from its selected entry.
void UpdateRowState(ParameterForm& form, int row);
// True when the row's edit text lies in its range (not checked for a disabled field or no range).
bool CheckRowValue(const ParameterRow& row);
// The first row in use that OK refuses, or -1 when the dialog may close.
int FirstRefusedRow(const ParameterForm& form);
// The step line of a confirmed form.
std::string RebuildParameterLine(const ParameterForm& form);

// Fills the form, runs the dialog and after OK writes the rebuilt line into the row.
bool OpenParameterDialog(StepEditContext& c, const std::string& word, int count, int16_t row,
                         const std::string& description, const std::array<ParameterEntry, kParameterRows>& entries,
                         const std::vector<std::string>& fields);

// A parameter of a catalogue row.
struct ParameterSpec {
  const char* name;
  const char* choices;
  const char* label;
  double min, max;
  bool omitIfNull;
  double initialSelection = 0;
  const char* itemList = "";
};
// A catalogue row: the words sharing the parameters (aliases), the variant ("A"/"B" where a
// setting chooses between two lists, else "") and the parameters in the order of the step's fields.
struct ParameterCatalogueRow {
  std::vector<const char*> words;
  const char* variant;
  std::vector<ParameterSpec> parameters;
};

// The CDMA call, registration and cell words; the CDMA measurement and AMPS words; the EV-DO
// session, cell and call words; the EV-DO measurement words.
const std::vector<ParameterCatalogueRow>& cdmaCallCatalogue();
const std::vector<ParameterCatalogueRow>& cdmaMeasurementCatalogue();
const std::vector<ParameterCatalogueRow>& evdoSessionCatalogue();
const std::vector<ParameterCatalogueRow>& evdoMeasurementCatalogue();
// The handover, call, device-command, query, WiFi and registration-sweep words.
const std::vector<ParameterCatalogueRow>& parameterListCatalogue();

// The row of a word (and variant) in a catalogue, or nullptr.
const ParameterCatalogueRow* findParameterRow(const std::vector<ParameterCatalogueRow>& catalogue,
                                              const std::string& word, const std::string& variant = "");
// The twelve places of a catalogue row.
std::array<ParameterEntry, kParameterRows> parameterEntries(const ParameterCatalogueRow& row);

}  // namespace editing
