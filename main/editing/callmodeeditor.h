#pragma once
#include <string>
#include <vector>

// The call-mode step editor ("CALL_BY_NB", "TETRA_TYPE"): the system or call mode, a test mode or
// BER loop type, a loopback type and a number (timeout or channel); which of them the dialog shows
// and the line writes depends on the mode. And the SMS step editor.

namespace editing {

struct CallModeForm {
  std::string word;
  std::string description;
  // The values as read; the current values change only by a selection.
  std::string value1, value2, value3;
  std::string current1, current2, current3;
  int number = 120;
  // The lists (system, test mode, loopback type), their selections and what is shown.
  std::vector<std::string> systems, testModes, loopbackTypes;
  int systemSelected = -1, testModeSelected = -1, loopbackSelected = -1;
  bool testModeShown = false, loopbackShown = false, numberShown = true;
  std::string testModeLabel = "BER Loop Type";
  std::string numberLabel = "Timeout in seconds";
};

CallModeForm FillCallModeForm(const std::string& word, const std::vector<std::string>& fields,
                              const std::string& description);
// A selection by the user in the system list, the test-mode list or the loopback list.
void SelectCallSystem(CallModeForm& form, int entry);
void SelectTestMode(CallModeForm& form, int entry);
void SelectLoopbackType(CallModeForm& form, int entry);
std::string CallModeLine(const CallModeForm& form);

struct SmsForm {
  std::string word;
  std::string description;
  std::string number;
  std::string text;  // several lines in the dialog; written as one field
  std::string messageClass = "1";
  std::string mode = "MANUAL";
};
extern const std::vector<std::string> kSmsMessageClasses;
SmsForm FillSmsForm(const std::string& word, const std::vector<std::string>& fields, const std::string& description);
std::string SmsLine(const SmsForm& form);

}  // namespace editing
