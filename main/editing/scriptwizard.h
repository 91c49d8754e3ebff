#pragma once
#include <string>
#include <vector>

// The script creator wizard's model: the systems of the description file ScriptWizard.ini with
// their bands and measurements, the selections made on the pages (kept as "$1"/"$0" marks in each
// system's description), and the TestScript.txt outline it writes.

namespace editing {

// One band or measurement of a system: the item's text without its two-character mark.
struct WizardItem {
  std::string name;
  bool selected = false;
};

struct WizardSystem {
  std::string name;
  // The text after "]" up to the next "[", with the blanks around every "=" removed.
  std::string description;
  // Set by the band selection: at least one band chosen. Never taken from the file's marks.
  bool takesPart = false;
};

class ScriptWizardModel {
 public:
  std::vector<WizardSystem> systems;

  // Reads the description file; false (systems untouched) when it cannot be read.
  bool load(const std::string& path);
  void loadText(const std::string& text);

  // The items of the system's "BAND=" or "MEAS=" value; none when it has no such value.
  std::vector<WizardItem> bands(size_t system) const;
  std::vector<WizardItem> measurements(size_t system) const;

  // Rebuilds the system's "BAND=" line from the band rows and updates takesPart. Nothing is stored
  // when the description has no "BAND=" line or there are no rows.
  void storeBands(size_t system, const std::vector<WizardItem>& rows);
  // The same for "MEAS="; true when at least one row is checked.
  bool storeMeasurements(size_t system, const std::vector<WizardItem>& rows);

  // Index of the system with that name; -1 when there is none.
  int findSystem(const std::string& name) const;

  // The outline text ("\n" line ends) for the page 2 choices. Fails, naming the system, when a
  // system that takes part has no "BAND=" or no "MEAS=" value.
  bool testScriptText(const std::string& call, const std::string& length, const std::string& optional,
                      std::string& text, std::string& failedSystem) const;
  // Writes testScriptText to path (CR LF on disk); nothing is written when it fails.
  bool WriteTestScript(const std::string& path, const std::string& call, const std::string& length,
                       const std::string& optional, std::string& failedSystem) const;
};

// The select-all measurement: it switches every other row and is never written.
bool IsSelectAllItem(const std::string& name);
// Checks or unchecks row `row` once; row 0 of a measurement list carries its new state to all rows.
void ToggleMeasurementRow(std::vector<WizardItem>& rows, size_t row);

// Page 2: "AUDIOLOOPBACK" for row 0 and "BLUETOOTH" for row 1, the checked ones joined by ",".
std::string OptionalTestsText(bool audioLoopback, bool bluetooth);

}  // namespace editing
