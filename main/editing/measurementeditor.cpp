/*
 * Holds the catalogue of measurement steps and carries a step from its fields to a form and back
 * to a line. A row found by word supplies the slot descriptions and the measurement list,
 * FillMeasurementForm spreads the fields over the present slots, and MeasurementLine writes those
 * slots in the same order with the selection number last. Values are not checked while filling;
 * FirstSlotOutOfRange finds a bad one and slotRangeRefusal words the message for it.
 */
#include "measurementeditor.h"

#include "platform/text/numtext.h"
#include "services/stringhelpers.h"
#include "stepeditors.h"
#include "twovalueeditor.h"

namespace editing {

namespace measrows {

// The position of an entry is part of the step format, because the selection number has one bit
// for each. Frequency Error is entry 3 here, so it is bit 2 and adds 4; moving or inserting
// entries would change what the numbers in existing scripts select.
const char* const kTxAllList =
    "Select All,TX-Power,Template Check,Frequency Error,Phase Error RMS,Phase Error Peak,Timing Advance";
const char* const kModulationList =
    "Select All,Phase Error RMS,Phase Error Peak,Frequency Error,Magnitude Error RMS,Magnitude Error Peak,EVM RMS,EVM "
    "Peak,Rho,I/Q Offset,I/Q Imbalance";
const char* const kAcpmGsmList =
    "Select All,+//- 100 kHz,+//- 200 kHz,+//- 250 kHz,+//- 400 kHz,+//- 600 kHz,+//- 800 kHz,+//- 1000 kHz,+//- 1200 "
    "kHz,+//- 1400 kHz,+//- 1600 kHz,+//- 1800 kHz";

constexpr MeasurementSlotSpec kAverageCounter{"Average Counter", 1, 10, ""};
constexpr MeasurementSlotSpec kTimeslot{"Timeslot", 0, 0, "1,2,3,4"};
constexpr MeasurementSlotSpec kMode{"Mode", 0, 0, "AVG,MAX"};
constexpr MeasurementSlotSpec kCounter{"Counter", 1, 10, ""};

}  // namespace measrows

// The rows are built on the first call and live until the program ends, so pointers into them stay
// valid. Slots a row does not list keep the empty label and count as absent.
const std::vector<MeasurementRow>& measurementCatalogue() {
  // The micro sign of the EGPRS list is the code-page byte 0xB5, as the scripts hold it.
  static const std::vector<MeasurementRow> rows = {
      {{"TX_ALL"}, {measrows::kAverageCounter}, measrows::kTxAllList},
      {{"TX_ALL_GPRS"}, {measrows::kAverageCounter, measrows::kTimeslot}, measrows::kTxAllList},
      {{"TX_ALL_EGPRS"},
       {measrows::kAverageCounter, measrows::kTimeslot},
       "Select All,TX-Power,Template Check,Frequency Error,EVM RMS,EVM Peak,EVM 95th%,Origin Offset,Burst Length "
       "(\xB5s),Burst Length (Bits),Phase Error RMS,Phase Error Peak"},
      {{"TX_ALL_USF"}, {measrows::kAverageCounter, measrows::kTimeslot}, measrows::kTxAllList},
      {{"TETRA_TX_ALL"},
       {measrows::kAverageCounter},
       "Select All,TX-Power, PTT,Frequency Error,Vector Error RMS, Vector Error Peak,Frame Alignment,Residual Carrier "
       "Power"},
      {{"RBER_ALL"}, {}, "Select All,BER Class2,BER Class1b,FER"},
      {{"MODULATION_ALL"}, {measrows::kAverageCounter}, measrows::kModulationList},
      {{"MS_REPORT"}, {MeasurementSlotSpec{"Expected RX Quality", 0, 7, ""}}, "Select All,RX Level,RX Quality"},
      {{"ACPM"},
       {measrows::kMode, measrows::kCounter},
       "Select All,+//- 100 kHz,+//- 200 kHz,+//- 250 kHz,+//- 400 kHzl,+//- 600 kHz,+//- 800 kHz,+//- 1000 kHz,+//- "
       "1200 kHz,+//- 1400 kHz,+//- 1600 kHz,+//- 1800 kHz"},
      {{"ACPM_GSM", "ACPM_EGPRS"}, {measrows::kMode, measrows::kCounter}, measrows::kAcpmGsmList},
      {{"HSDPA_MODULATION_ALL"}, {measrows::kAverageCounter}, measrows::kModulationList},
      {{"TETRA_BER"},
       {MeasurementSlotSpec{"Frames", 1, 100, ""}, measrows::kCounter, MeasurementSlotSpec{"BS-Level", -122, -40, ""}},
       "Select All,BER Class0,BER Class1,BER Class2,MER"},
      {{"WIFI_ROUTER_TEST"}, {}, "Select All,TX Power,TX PER,RX PER,MAC,RSCP,SSID,Encryption Type"},
  };
  return rows;
}

// The comparison is exact, including case, and a word outside the catalogue gives nullptr, which
// the caller has to handle.
const MeasurementRow* findMeasurementRow(const std::string& word) {
  for (const MeasurementRow& row : measurementCatalogue())
    for (const char* w : row.words)
      if (word == w) return &row;
  return nullptr;
}

// Unlike the channel form, reading starts at index 0, so the fields must come without the step
// word. For ACPM, the fields "AVG", "5", "3" give Mode AVG, Counter 5 and selection 3; with no
// fields the result is AVG, 1 and 0.
MeasurementForm FillMeasurementForm(const std::string& word, const std::array<MeasurementSlotSpec, kMeasurementSlots>& settings,
                                    const std::string& measurementList, const std::vector<std::string>& fields,
                                    const std::string& description) {
  MeasurementForm form;
  form.word = word;
  form.description = description;
  form.measurementList = measurementList;
  size_t next = 0;
  for (size_t j = 0; j < settings.size(); ++j) {
    MeasurementSlot& slot = form.settings[j];
    slot.label = settings[j].label;
    slot.min = settings[j].min;
    slot.max = settings[j].max;
    slot.choices = settings[j].choices;
    // An absent slot must not use up a field, or the selection would be read from the wrong place.
    if (!slot.present()) continue;
    const bool hasField = next < fields.size();
    const std::string field = hasField ? fields[next++] : std::string();
    if (!slot.choices.empty()) {
      // A missing field starts at the first entry of the slot's own choices.
      slot.currentChoice = hasField ? field : slot.choices.substr(0, slot.choices.find(','));
    } else {
      slot.value = hasField ? leadingInteger(field) : slot.min;
    }
  }
  // The field after the last present slot is the selection; further fields are ignored and do not
  // return in the written line.
  form.selection = next < fields.size() ? leadingInteger(fields[next]) : 0;
  return form;
}

ChoiceList measurementSlotChoices(const MeasurementSlot& slot) {
  ChoiceList list;
  if (slot.choices.empty()) return list;
  SplitAtAnyChar(slot.choices, list.entries, ",");
  // For "AVG,MAX" the entry MAX is tried first and AVG last, which matters when the current choice
  // is a beginning shared by several entries.
  list.selected = selectFromSecondEntry(list.entries, slot.currentChoice);
  return list;
}

int FirstSlotOutOfRange(const MeasurementForm& form) {
  for (size_t j = 0; j < form.settings.size(); ++j) {
    const MeasurementSlot& slot = form.settings[j];
    // Choice slots go through the same test: their value stays 0 and the catalogue gives them the
    // range 0 to 0, so they pass.
    if (slot.present() && (slot.value < slot.min || slot.value > slot.max)) return static_cast<int>(j);
  }
  return -1;
}

std::string slotRangeRefusal(const MeasurementForm& form, int slot) {
  // The index must be one that FirstSlotOutOfRange found: -1 turns into a huge size_t here and
  // at() throws.
  const MeasurementSlot& s = form.settings.at(static_cast<size_t>(slot));
  return platform::formatC("%s:\n\nInsert a value between %d and %d", form.word.c_str(), s.min, s.max) +
         std::string(17, ' ');
}

// A slot with a current choice is written as text, otherwise as its integer. Each slot brings its
// own trailing comma, so a word without slots still gives a valid line such as "RBER_ALL,0".
std::string MeasurementLine(const MeasurementForm& form) {
  std::string line = form.word + ",";
  for (const MeasurementSlot& slot : form.settings) {
    if (!slot.present()) continue;
    if (!slot.currentChoice.empty())
      line += flattenLineBreaks(slot.currentChoice) + ",";
    else
      line += platform::formatC("%d,", slot.value);
  }
  return line + platform::formatC("%d", form.selection);
}

}  // namespace editing
