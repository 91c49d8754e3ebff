#pragma once
#include <array>
#include <string>
#include <vector>

#include "valuechecks.h"

// The measurement step editor: up to three parameter slots (an integer in a range or a choice)
// and the selection of the group's measurements, which ends the step line. The selection number
// is the print-out list's: 0 every measurement, else bit i - 1 for measurement i.

namespace editing {

constexpr int kMeasurementSlots = 3;

struct MeasurementSlot {
  std::string label;  // empty: the slot is absent
  int min = 0, max = 0;
  std::string choices;        // empty: the slot is an integer
  std::string currentChoice;  // a slot with choices: kept as read unless an entry is selected
  int value = 0;

  bool present() const { return !label.empty(); }
};

struct MeasurementForm {
  std::string word;
  std::string description;
  std::array<MeasurementSlot, kMeasurementSlots> settings;
  std::string measurementList;  // "Select All" first, then the measurements
  int selection = 0;
};

// A catalogue row: the words sharing it, the slots (label, min, max, choices) and the list.
struct MeasurementSlotSpec {
  const char* label = "";
  int min = 0, max = 0;
  const char* choices = "";
};
struct MeasurementRow {
  std::vector<const char*> words;
  std::array<MeasurementSlotSpec, kMeasurementSlots> settings;
  const char* measurements;
};
const std::vector<MeasurementRow>& measurementCatalogue();
const MeasurementRow* findMeasurementRow(const std::string& word);

// The form of a step: the present slots take the fields in order, then the selection; a missing
// field gives an integer slot its min, a choice slot its first entry, the selection 0.
MeasurementForm FillMeasurementForm(const std::string& word, const std::array<MeasurementSlotSpec, kMeasurementSlots>& settings,
                                    const std::string& measurementList, const std::vector<std::string>& fields,
                                    const std::string& description);
// The list of a slot with choices: cut at every "," (nothing trimmed), in order; selected the first
// entry beginning with the current choice, searched from the second entry round to the first.
ChoiceList measurementSlotChoices(const MeasurementSlot& slot);
// The first present slot whose value lies outside its range, or -1; and the text that refuses it.
int FirstSlotOutOfRange(const MeasurementForm& form);
std::string slotRangeRefusal(const MeasurementForm& form, int slot);
std::string MeasurementLine(const MeasurementForm& form);

}  // namespace editing
