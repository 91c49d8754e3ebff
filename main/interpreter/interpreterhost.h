#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the interpreter asks of the main program. The run's print-program host implements it
// with the run's dialogs, result list and data; tests implement it with a recording host. Every
// operation is pure: a host that leaves one out does not compile.
class InterpreterHost {
 public:
  virtual ~InterpreterHost() = default;

  // The error box of an interpreter error (caption "Error", information icon), modal.
  virtual void showErrorBox(const std::string& text) = 0;
  // The output file at path could not be written (error: the system error number) and nothing of
  // it was kept. A host that tells the operator so in a box of its own shows it and returns true;
  // the interpreter's error box is then not shown. The error is raised either way; while an error
  // handler is set the host is not asked.
  virtual bool showUnwrittenFile(const std::string& path, int error) = 0;

  // Message pump and the main dialog's pending event value (the last decision box's answer).
  virtual void pumpMessages() = 0;
  virtual int takePendingEvent() = 0;
  // The short pause of INKEY and the pause before the reset after a stopped program; a test host
  // may count them instead of sleeping.
  virtual void sleepMs(uint32_t milliseconds) = 0;
  // The program's WAIT and INKEYWAIT's wait for an event: the one wait of the window's thread,
  // which the Stop ends (false then, and the program ends before its next line).
  virtual bool waitMs(uint32_t milliseconds) = 0;
  // The user-break flag of the main dialog: every statement clears it; read after the run.
  virtual void clearUserBreak() = 0;
  virtual bool userBreakSet() = 0;
  // Resets the test set after a program whose user-break flag was still set at its end (the
  // operator stopped it during its last statement).
  virtual void resetTestSetBeforeProgram() = 0;

  // Operator dialogs.
  // Input dialog: empty optional on Cancel. password: masked entry titled "Enter current password!".
  virtual std::optional<std::string> inputDialog(const std::string& prompt, bool password) = 0;
  // Decision dialog; the host keeps the answer (1 first button, 2 second) as the pending event.
  virtual void showDecision(const std::string& question, const std::string& firstCaption,
                            const std::string& secondCaption, bool informationForm) = 0;
  virtual void showPicture(const std::string& picturePath, const std::string& text) = 0;
  // List-selection dialog: true on OK with the chosen index and entry text.
  virtual bool showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                           std::string& entry) = 0;
  // "IMEI Comparison Failed": true when closed with OK.
  virtual bool showImeiCompare(const std::string& a, const std::string& b, const std::string& c) = 0;
  // Folder chooser with the prompt "Select Path"; empty when none chosen.
  virtual std::string chooseFolder(const std::string& initialFolder) = 0;
  virtual void showInfoScreen(const std::string& text) = 0;
  virtual void closeInfoScreen() = 0;
  virtual void printTextFile(const std::string& folder, const std::string& fileName) = 0;

  // Running tab and result state.
  virtual void clearResultList() = 0;
  virtual void resetFailCounter() = 0;
  virtual void clearResultText() = 0;
  virtual void addResult(const std::array<std::string, 6>& fields) = 0;
  virtual void setResultText(const std::string& text) = 0;
  virtual void setStepProgress(int position, int maximum) = 0;
  virtual void resetStepProgress() = 0;
  virtual void setStepProgressText(const std::string& text) = 0;
  virtual void setCompleteProgress(int position, int maximum) = 0;
  virtual void resetCompleteProgress() = 0;
  virtual void setCompleteProgressText(const std::string& text) = 0;
  virtual void setCurrentImei(const std::string& text) = 0;
  virtual void setPhoneInfoText(const std::string& text) = 0;
  virtual void setPhonePicture(const std::string& path) = 0;
  virtual void setStopwatchName(const std::string& text) = 0;
  // Keeps the failure-code text up to its last ';'.
  virtual void setFailureCodes(const std::string& text) = 0;
  virtual void showFailureCodes(const std::string& text) = 0;
  // The run panel's selection: group, subgroup and script joined by commas.
  virtual std::string runSelection() = 0;

  // Coupling-factor wizards: 1 coupling-loss tab, 2 Model Editor tab, other values none running.
  virtual int couplingMode() = 0;
  // Bands ticked on the coupling page of the wizard that runs in that mode.
  virtual std::string couplingPageBands(int mode) = 0;
  // The flag of the wizard's second page (0 makes GETAUTOCPLDATA append ",AUTO").
  virtual int couplingSecondPageFlag() = 0;
  virtual std::string modelEditorSelectedBands() = 0;
  virtual int couplingCableOption() = 0;
  virtual std::array<double, 12> couplingCdmaValues() = 0;
  virtual std::string couplingPageFieldText() = 0;
  // Switches the wizard of that mode to its factors page, shows and keeps the factor text.
  virtual void setAutoCouplingData(int mode, const std::string& text) = 0;
  virtual void setAutoCouplingProgress(int current, const std::string& text, int total) = 0;

  // Settings and data the interpreter reads through the main program.
  // The entry of SpecialUserEntries.ini, or the default.
  virtual std::string specialUserEntry(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) = 0;
  // A value of "Config/Settings.xml" by element name; empty when missing.
  virtual std::string deviceSetting(const std::string& key) = 0;
  // A phone-database file of the phone-database folder as plain text (scrambled files already
  // unscrambled); empty optional when it cannot be read.
  virtual std::optional<std::string> readPhoneDatabase(const std::string& name) = 0;

  // The HTML report generator: writes the page (and the slim page when asked) from the text file.
  struct HtmlExport {
    std::string picturePath, alignment, headlineText, headlineFontSize, textFontSize;
    bool slim = false;
    std::string headerText, headerFontSize, footerText, footerFontSize;
    std::string inputTextFile, htmlPagePath, slimPagePath;
  };
  virtual void generateHtmlExport(const HtmlExport& request) = 0;
};
