#pragma once
#include <array>
#include <string>

// What a test run shows without waiting for the technician: the Running tab (result list, the
// step and the complete-run progress bars with their texts, the current test, the overall result,
// the phone information), the run panel (its selection and its run button), the modeless
// information and "Phone Under Test" windows and the Report Summary. The windows implement it
// (mirroring into the compact window where they show one); tests record it.
// Texts are bytes in the station's code page (Windows-1252); the windows convert them.
class RunDisplay {
 public:
  virtual ~RunDisplay() = default;

  // Result list: item, lower limit, upper limit, value, unit, verdict.
  virtual void addResultRow(const std::array<std::string, 6>& row) = 0;
  virtual void clearResultList() = 0;
  // The overall result text.
  virtual std::string resultText() = 0;
  virtual void setResultText(const std::string& text) = 0;

  // Progress bars: range 0..maximum with the position capped at the maximum; reset is range 0..0.
  virtual void setCompleteProgress(int position, int maximum) = 0;
  virtual void resetCompleteProgress() = 0;
  virtual void setCompleteProgressText(const std::string& text) = 0;
  virtual void setStepProgress(int position, int maximum) = 0;
  virtual void resetStepProgress() = 0;
  virtual void setStepProgressText(const std::string& text) = 0;
  // The label of the current test.
  virtual void setCurrentTestText(const std::string& text) = 0;

  // The run panel: run button caption and running state (the Group, Subgroup and Script(s)
  // choices are disabled while running), the main menu while a run is active, the window in front.
  // setRunState with running false also enables the main menu again.
  virtual void setRunState(const std::string& caption, bool running) = 0;
  virtual void setMenusEnabled(bool enabled) = 0;
  virtual void setRunButtonEnabled(bool enabled) = 0;
  virtual void bringToFront() = 0;
  // The run panel's selection: the chosen script, the test entry text (script path, group,
  // subgroup, Bluetooth text and carriers joined by ","), the chosen group and subgroup.
  virtual std::string selectedScript() = 0;
  virtual std::string runSelection() = 0;
  virtual std::string selectedGroup() = 0;
  virtual std::string selectedSubgroup() = 0;

  // The calibration indicator of the main window: its text ("CAL", "DUE n", "UNCAL") in a colour
  // (0xRRGGBB); an empty text hides it.
  virtual void setCalibrationIndicator(const std::string& text, unsigned colour) = 0;

  // The modeless information window: a new text replaces the old one.
  virtual void showInfo(const std::string& text) = 0;
  virtual void closeInfo() = 0;

  // Phone information and picture of the Running tab.
  virtual void setPhoneInfoText(const std::string& text) = 0;
  virtual std::string phoneInfoText() = 0;
  virtual void setPhonePicture(const std::string& path) = 0;
  // The modeless "Phone Under Test" window: the phone's picture, the coupler-position picture, the
  // caption and the instruction. Showing it while one is open leaves that one unchanged.
  virtual void showPhoneUnderTestWindow(const std::string& phonePicture, const std::string& couplerPicture,
                                        const std::string& caption, const std::string& instruction) = 0;
  virtual bool phoneUnderTestWindowOpen() = 0;
  virtual void closePhoneUnderTestWindow() = 0;
  // Whether the compact test window is in use (the instruction pictures use its own dialog).
  virtual bool compactViewActive() = 0;

  // Prints a result text file (the full path) on the main printer, the document named after the file.
  virtual void printTextFile(const std::string& path, const std::string& documentName) = 0;
  // Shows the Failure Reasons of a failure-code list that the print program asks for.
  virtual void showFailureCodes(const std::string& codes) = 0;

  // One row of the Report Summary for a finished run; comment is the row's first comment (empty
  // as a rule).
  virtual void addReportRow(const std::string& serialNumber, const std::string& group, const std::string& subgroup,
                            const std::string& printoutPath, const std::string& failureCodes,
                            const std::string& phoneText, const std::string& comment) = 0;
};
