/*
 * Turns the fields of a call-mode or SMS line into form state for an editor, and that state back
 * into a line. The fill functions set the defaults, choice lists and selections, the Select
 * functions apply a choice, and the line functions write the result. In the call-mode form the
 * value members keep what was read, while the current members follow the choices and are what gets
 * written.
 */
#include "callmodeeditor.h"

#include "platform/text/numtext.h"
#include "stepeditors.h"
#include "valuechecks.h"

namespace editing {

namespace callmode {


std::vector<std::string> sorted(std::vector<std::string> entries) {
  sortAlphabetically(entries);
  return entries;
}

// The entry a list selects for a value: the first beginning with it; none for an empty value, so
// that the list shows what OK writes.
int selectFor(const std::vector<std::string>& entries, const std::string& value) {
  // Every entry begins with an empty text, so a plain prefix search would show the first entry as
  // chosen while the value is still empty.
  return value.empty() ? -1 : selectChoice(entries, value);
}

}  // namespace callmode

CallModeForm FillCallModeForm(const std::string& word, const std::vector<std::string>& fields,
                              const std::string& description) {
  CallModeForm form;
  form.word = word;
  form.description = description;
  form.value1 = fieldOr(fields, 1, "");
  // The number's place depends on the mode: field 2 here and for T1M, field 4 otherwise, matching
  // CallModeLine. "LOOPBACK,50" gives 50; "LOOPBACK" alone gives 120.
  if (form.value1 == "LOOPBACK" || form.value1 == "SPEECH") {
    form.number = leadingInteger(fieldOr(fields, 2, "120"));
  } else if (form.value1 == "T1M") {
    form.number = leadingInteger(fieldOr(fields, 2, "0"));
  } else {
    form.value2 = fieldOr(fields, 2, "");
    form.value3 = fieldOr(fields, 3, "");
    form.number = leadingInteger(fieldOr(fields, 4, "120"));
  }
  form.loopbackTypes = {"MAX-THROUGHPUT", "TX-MEAS", "MAX-INPUT-LEVEL"};
  const std::string& v1 = form.value1;
  // The mode read fixes which systems are offered. SelectCallSystem picks only from that list, so
  // a TTM line can become T1M or TMO but not SPEECH.
  if (v1 == "T1M" || v1 == "TTM" || v1 == "TMO") {
    form.testModes = callmode::sorted({"RESIDUAL", "NONRESIDUAL"});
    form.systems = callmode::sorted({"TMO", "TTM", "T1M"});
    if (v1 == "T1M") {
      form.numberLabel = "Channel";
    } else {
      form.numberShown = false;
    }
    if (v1 == "TTM") {
      form.testModeLabel = "Ber Loop Type";
      form.testModeShown = true;
      form.testModeSelected = callmode::selectFor(form.testModes, form.value2);
    }
  } else {
    form.testModeLabel = "Test Mode";
    // "BER" also begins "BER+BLER"; alphabetical order puts the exact entry first, where the
    // prefix search finds it.
    form.testModes = callmode::sorted({"BER", "BER+BLER"});
    form.systems = callmode::sorted({"SPEECH", "LOOPBACK", "LOOPBACK_MODE1", "HSDPA-LOOPBACK"});
    if (v1 == "HSDPA-LOOPBACK") {
      form.testModeShown = form.loopbackShown = true;
      form.testModeSelected = callmode::selectFor(form.testModes, form.value2);
      form.loopbackSelected = callmode::selectFor(form.loopbackTypes, form.value3);
    }
  }
  form.systemSelected = callmode::selectFor(form.systems, form.value1);
  // Taken from the text read, not from the selected entries, so a mode that is in no list is still
  // written back.
  form.current1 = form.value1;
  form.current2 = form.value2;
  form.current3 = form.value3;
  return form;
}

void SelectCallSystem(CallModeForm& form, int entry) {
  // An index outside the list, such as -1 for no selection, leaves the form untouched.
  if (entry < 0 || entry >= static_cast<int>(form.systems.size())) return;
  form.systemSelected = entry;
  form.current1 = form.systems[static_cast<size_t>(entry)];
  const std::string& mode = form.current1;
  if (mode == "TTM") {
    form.testModeShown = true;
    form.numberShown = false;
    SelectTestMode(form, 0);
  } else if (mode == "T1M") {
    form.numberLabel = "Channel";
    form.numberShown = true;
    // The number means a channel now; without the reset, the 120 filled in for a TTM line would
    // appear as channel 120.
    form.number = 0;
  } else if (mode == "TMO") {
    form.testModeShown = form.loopbackShown = form.numberShown = false;
  } else if (mode == "HSDPA-LOOPBACK") {
    form.testModeShown = form.loopbackShown = true;
    // Selection and written value change together, so the line carries the entries shown: a switch
    // from SPEECH writes MAX-THROUGHPUT as field 3. The number is kept.
    SelectTestMode(form, 0);
    SelectLoopbackType(form, 0);
  } else {
    form.testModeShown = form.loopbackShown = false;
  }
}

void SelectTestMode(CallModeForm& form, int entry) {
  if (entry < 0 || entry >= static_cast<int>(form.testModes.size())) return;
  form.testModeSelected = entry;
  form.current2 = form.testModes[static_cast<size_t>(entry)];
}

void SelectLoopbackType(CallModeForm& form, int entry) {
  if (entry < 0 || entry >= static_cast<int>(form.loopbackTypes.size())) return;
  form.loopbackSelected = entry;
  form.current3 = form.loopbackTypes[static_cast<size_t>(entry)];
}

std::string CallModeLine(const CallModeForm& f) {
  const char* word = f.word.c_str();
  const std::string& mode = f.current1;
  if (mode == "TTM") return platform::formatC("%s,%s,%s", word, mode.c_str(), f.current2.c_str());
  if (mode == "HSDPA-LOOPBACK")
    return platform::formatC("%s,%s,%s,%s,%d", word, mode.c_str(), f.current2.c_str(), f.current3.c_str(), f.number);
  if (mode == "LOOPBACK" || mode == "SPEECH" || mode == "T1M")
    return platform::formatC("%s,%s,%d", word, mode.c_str(), f.number);
  // TMO, LOOPBACK_MODE1 and unlisted modes are written without parameters.
  return platform::formatC("%s,%s", word, mode.c_str());
}

const std::vector<std::string> kSmsMessageClasses = {"0", "1", "2", "3"};

SmsForm FillSmsForm(const std::string& word, const std::vector<std::string>& fields, const std::string& description) {
  SmsForm form;
  form.word = word;
  form.description = description;
  form.number = fieldOr(fields, 1, "");
  form.text = fieldOr(fields, 2, "");
  form.messageClass = fieldOr(fields, 3, "1");
  form.mode = fieldOr(fields, 4, "MANUAL");
  return form;
}

std::string SmsLine(const SmsForm& f) {
  // Line breaks are flattened because the entry must stay a single line.
  return platform::formatC("%s,%s,%s,%s", f.word.c_str(), flattenLineBreaks(f.number).c_str(),
                           flattenLineBreaks(f.text).c_str(), flattenLineBreaks(f.messageClass).c_str());
}

}  // namespace editing
