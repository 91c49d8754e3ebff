/*
 * Converts a step's fields into up to twelve dialog rows and a confirmed form back into the step
 * line. FillParameterForm deals the fields out in order and picks a list entry for each,
 * UpdateRowState then decides which edit fields are open, and RebuildParameterLine reverses the
 * reading. OpenParameterDialog runs this chain and touches the script row only after a confirmed
 * edit. The catalogue lookups at the end supply the row descriptions that the form is filled from.
 */
#include "parameterdialog.h"

#include <strings.h>

#include "platform/text/numtext.h"
#include "valuechecks.h"

namespace editing {
namespace {

const char* const kManual = "MANUAL";
const char* const kNull = "NULL";
// Row indexes count from 0, the places in the step from 1.
constexpr int kCallRow = 3;   // place 4
constexpr int kVoiceRow = 4;  // place 5

// Reading and writing both ask this function whether a value is followed by a number field. A word
// added here is therefore consumed as two fields and written as two; changing only one side would
// shift the later places.
bool takesNumberField(int row, const std::string& value) {
  if (row == kCallRow) return value == "CALL_BY_MS";
  if (row == kVoiceRow) return value == "VOICE_BY_UE" || value == "BLER";
  return false;
}

int findEntry(const std::vector<std::string>& entries, const std::string& value) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (strcasecmp(entries[i].c_str(), value.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// Tries a listed entry first, then the first entry for an empty field, then MANUAL with the text
// in the edit field, and last an added entry. With "LOW,MID,HIGH,_", the field "MED" selects MID
// and "512" selects MANUAL with edit text 512.
void fillRow(ParameterRow& row, const std::string& choices, const std::string& current) {
  row.current = current;
  if (row.name.empty()) return;
  for (std::string entry : choiceEntries(choices)) row.entries.push_back(entry == "_" ? kManual : entry);
  row.selected = findEntry(row.entries, NormalizeChoiceWord(current));
  if (row.selected >= 0) return;
  // This has to come before the MANUAL case, which would overwrite the edit text, and with it the
  // initial selection of a "Select" row, with an empty string.
  if (current.empty()) {
    row.selected = 0;
    return;
  }
  const int manual = findEntry(row.entries, kManual);
  if (manual >= 0) {
    row.selected = manual;
    row.editText = current;
    return;
  }
  // A value the list does not offer is kept as a last entry, so that OK writes it back.
  row.entries.push_back(current);
  row.selected = static_cast<int>(row.entries.size()) - 1;
}

}  // namespace

std::string ParameterRow::selectedEntry() const {
  if (selected < 0 || selected >= static_cast<int>(entries.size())) return {};
  return entries[static_cast<size_t>(selected)];
}

// Aliases match exactly and in upper case only. The result serves the lookup, but once it selects
// an entry, OK writes the entry's word: a step read with "MED" is written back with "MID".
std::string NormalizeChoiceWord(const std::string& value) {
  static const std::vector<std::pair<std::vector<const char*>, const char*>> aliases = {
      {{"SAME", "SKIP"}, "NULL"},
      {{"PRIME", "PRIM", "FIRST", "1", "1ST"}, "PRIMARY"},
      {{"SECOND", "SEC", "2", "2ND"}, "SECONDARY"},
      {{"CELL", "CELLULAR"}, "US800"},
      {{"KOREAN", "KOR"}, "KPCS"},
      {{"PCS", "US1900"}, "USPCS"},
      {{"NMT_450", "450 MHZ", "450", "NMT-450"}, "NMT450"},
      {{"CONT"}, "CONTROL"},
      {{"LO"}, "LOW"},
      {{"MIDDLE", "MED"}, "MID"},
      {{"HI"}, "HIGH"},
      {{"TRAFF", "TRAF"}, "TRAFFIC"},
      {{"CONFIGURATION", "DEFAULT", "DEF"}, "CONFIG"},
      {{"MIN"}, "MINIMUM"},
      {{"ALT"}, "ALTERNATING"},
  };
  for (const auto& [forms, word] : aliases)
    for (const char* form : forms)
      if (value == form) return word;
  return value;
}

ParameterForm FillParameterForm(const std::string& word, int count, const std::string& description,
                                const std::array<ParameterEntry, kParameterRows>& entries,
                                const std::vector<std::string>& fields) {
  ParameterForm form;
  form.word = word;
  form.description = description;
  form.count = count;
  size_t next = 0;
  for (int k = 0; k < kParameterRows; ++k) {
    const ParameterEntry& e = entries[static_cast<size_t>(k)];
    ParameterRow& row = form.rows[static_cast<size_t>(k)];
    row.name = e.name;
    row.label = e.label;
    row.min = e.min;
    row.max = e.max;
    row.itemList = e.itemList;
    row.omitIfNull = e.omitIfNull;
    // A row with a "Select" button starts with its default selection number, which a number read
    // from the step replaces.
    if (!e.itemList.empty()) row.editText = platform::formatC("%.0f", e.initialSelection);
    std::string current;
    if (k < count && next < fields.size()) current = fields[next++];
    // The extra field belongs to this row, so the next row continues after it: "CALL_BY_MS",
    // "5551234", "X" puts the number into row 3 and gives "X" to row 4.
    if (takesNumberField(k, current) && next < fields.size()) row.editText = fields[next++];
    fillRow(row, e.choices, current);
  }
  // This waits until all rows are filled, because a row's entry can put a default number into the
  // edit field of another row.
  for (int k = 0; k < kParameterRows; ++k) UpdateRowState(form, k);
  return form;
}

void SelectParameterEntry(ParameterForm& form, int row, int entry) {
  form.rows.at(static_cast<size_t>(row)).selected = entry;
  for (int k = 0; k < kParameterRows; ++k) UpdateRowState(form, k);
}

void UpdateRowState(ParameterForm& form, int index) {
  ParameterRow& row = form.rows.at(static_cast<size_t>(index));
  // A row without a list keeps its edit field disabled, and CheckRowValue therefore accepts it.
  if (row.entries.empty()) return;
  const std::string entry = row.selectedEntry();
  auto fillEmpty = [&form](int target, const char* text) {
    std::string& edit = form.rows[static_cast<size_t>(target)].editText;
    // Only an empty field receives the default, so a number that was read or typed stays.
    if (edit.empty()) edit = text;
  };
  row.editEnabled = true;
  if (entry == "VOICE_BY_UE") {
    fillEmpty(kVoiceRow, "1234567890");
  } else if (entry == "CALL_BY_MS") {
    fillEmpty(kCallRow, "1234567890");
  } else if (entry == "BLER") {
    fillEmpty(kVoiceRow, "100");
  } else if (entry != kManual) {
    row.editEnabled = false;
  }
}

bool CheckRowValue(const ParameterRow& row) {
  // The range is ignored only when both ends are kNoRange; if just one is, -999 acts as an
  // ordinary limit.
  if (!row.editEnabled || (row.min == kNoRange && row.max == kNoRange)) return true;
  const double value = platform::atofC(row.editText.c_str());
  return !row.editText.empty() && value >= row.min && value <= row.max;
}

int FirstRefusedRow(const ParameterForm& form) {
  // Rows from count on are not written to the line, so they cannot block OK.
  for (int k = 0; k < form.count && k < kParameterRows; ++k)
    if (!CheckRowValue(form.rows[static_cast<size_t>(k)])) return k;
  return -1;
}

std::string RebuildParameterLine(const ParameterForm& form) {
  const int count = std::min(form.count, kParameterRows);
  std::vector<std::string> values(static_cast<size_t>(std::max(count, 0)));
  std::vector<bool> omit(values.size(), false);
  for (int k = 0; k < count; ++k) {
    const ParameterRow& row = form.rows[static_cast<size_t>(k)];
    std::string v = row.selectedEntry();
    if (row.entries.empty()) {
      v = row.current;
    } else if (v == kManual) {
      v = row.editText;
    } else if (v == kNull) {
      v.clear();
      // The place becomes empty, and omit marks it as removable. With both last places omitted,
      // "A", NULL, NULL gives "WORD,A", while "A", NULL, "B" gives "WORD,A,,B" to keep B in its
      // place.
      omit[static_cast<size_t>(k)] = row.omitIfNull;
    } else if (takesNumberField(k, v)) {
      // This value holds two fields joined by a comma, matching the two that FillParameterForm
      // consumed.
      v += "," + row.editText;
    }
    values[static_cast<size_t>(k)] = flattenLineBreaks(v);
  }
  // An omitted field would move the later fields to other places: only trailing ones are left out.
  size_t end = values.size();
  while (end > 0 && omit[end - 1]) --end;
  std::string line = form.word;
  for (size_t k = 0; k < end; ++k) line += "," + values[k];
  return line;
}

bool OpenParameterDialog(StepEditContext& c, const std::string& word, int count, int16_t row,
                         const std::string& description, const std::array<ParameterEntry, kParameterRows>& entries,
                         const std::vector<std::string>& fields) {
  const ParameterForm form = FillParameterForm(word, count, description, entries, fields);
  const std::optional<ParameterForm> edited = c.dialogs.editParameters(form);
  // Without a confirmed form the script row stays as it was. Ranges are not checked here;
  // FirstRefusedRow is there for the dialog to ask before it closes.
  if (!edited) return false;
  c.rows.setRowText(row, RebuildParameterLine(*edited));
  return true;
}

// Word and variant both have to match, so a word with variants "A" and "B" is not found under the
// default empty variant. The pointer is valid as long as the catalogue passed in.
const ParameterCatalogueRow* findParameterRow(const std::vector<ParameterCatalogueRow>& catalogue,
                                              const std::string& word, const std::string& variant) {
  for (const ParameterCatalogueRow& r : catalogue)
    for (const char* w : r.words)
      if (word == w && variant == r.variant) return &r;
  return nullptr;
}

std::array<ParameterEntry, kParameterRows> parameterEntries(const ParameterCatalogueRow& row) {
  std::array<ParameterEntry, kParameterRows> entries;
  for (size_t k = 0; k < row.parameters.size() && k < entries.size(); ++k) {
    const ParameterSpec& p = row.parameters[k];
    // The values are matched by position, and the two structs order their members differently, so
    // a change to either one needs this line adjusted.
    entries[k] = ParameterEntry{p.name, p.choices, p.label, p.initialSelection, p.min, p.max, p.itemList, p.omitIfNull};
  }
  return entries;
}

}  // namespace editing
