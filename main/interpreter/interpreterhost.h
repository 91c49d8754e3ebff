#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the interpreter asks of the main program. The main window implements it with its
// dialogs and Running tab; tests implement it with a recording host. Every method has a harmless
// default so a host overrides only what it serves.
class InterpreterHost {
 public:
  virtual ~InterpreterHost() = default;

  // The error box of an interpreter error (caption "Error", information icon), modal.
  virtual void showErrorBox(const std::string& text) { (void)text; }
  // A stop-icon message box (port channel failures).
  virtual void showStopBox(const std::string& text) { (void)text; }
  // The output file at path could not be written (error: the system error number) and nothing of
  // it was kept. A host that tells the operator so in a box of its own shows it and returns true;
  // the interpreter's error box is then not shown. The error is raised either way; while an error
  // handler is set the host is not asked.
  virtual bool showUnwrittenFile(const std::string& path, int error) {
    (void)path, (void)error;
    return false;
  }

  // Message pump and the main dialog's pending event value (the last decision box's answer).
  virtual void pumpMessages() {}
  virtual int takePendingEvent() { return 0; }
  // Short pauses of INKEY/INKEYWAIT and WAIT; a test host may count them instead of sleeping.
  virtual void sleepMs(uint32_t milliseconds);
  // The user-break flag of the main dialog: every statement clears it; read after the run.
  virtual void clearUserBreak() {}
  virtual bool userBreakSet() { return false; }
  // Resets the test set after a program that the operator stopped.
  virtual void resetTestSetBeforeProgram() {}

  // Operator dialogs.
  // Input dialog: empty optional on Cancel. password: masked entry titled "Enter current password!".
  virtual std::optional<std::string> inputDialog(const std::string& prompt, bool password) {
    (void)prompt;
    (void)password;
    return std::nullopt;
  }
  // Decision dialog; the host keeps the answer (1 first button, 2 second) as the pending event.
  virtual void showDecision(const std::string& question, const std::string& firstCaption,
                            const std::string& secondCaption, bool informationForm) {
    (void)question, (void)firstCaption, (void)secondCaption, (void)informationForm;
  }
  virtual void showPicture(const std::string& picturePath, const std::string& text) {
    (void)picturePath, (void)text;
  }
  // List-selection dialog: true on OK with the chosen index and entry text.
  virtual bool showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                           std::string& entry) {
    (void)title, (void)entries, (void)index, (void)entry;
    return false;
  }
  // "IMEI Comparison Failed": true when closed with OK.
  virtual bool showImeiCompare(const std::string& a, const std::string& b, const std::string& c) {
    (void)a, (void)b, (void)c;
    return false;
  }
  // Folder chooser with the prompt "Select Path"; empty when none chosen.
  virtual std::string chooseFolder(const std::string& initialFolder) {
    (void)initialFolder;
    return std::string();
  }
  virtual void showInfoScreen(const std::string& text) { (void)text; }
  virtual void closeInfoScreen() {}
  virtual void printTextFile(const std::string& folder, const std::string& fileName) {
    (void)folder, (void)fileName;
  }

  // Running tab and result state.
  virtual void clearResultList() {}
  virtual void resetFailCounter() {}
  virtual void clearResultText() {}
  virtual void addResult(const std::array<std::string, 6>& fields) { (void)fields; }
  virtual void setResultText(const std::string& text) { (void)text; }
  virtual void setStepProgress(int position, int maximum) { (void)position, (void)maximum; }
  virtual void resetStepProgress() {}
  virtual void setStepProgressText(const std::string& text) { (void)text; }
  virtual void setCompleteProgress(int position, int maximum) { (void)position, (void)maximum; }
  virtual void resetCompleteProgress() {}
  virtual void setCompleteProgressText(const std::string& text) { (void)text; }
  virtual void setCurrentImei(const std::string& text) { (void)text; }
  virtual void setPhoneInfoText(const std::string& text) { (void)text; }
  virtual void setPhonePicture(const std::string& path) { (void)path; }
  virtual void setStopwatchName(const std::string& text) { (void)text; }
  // Keeps the failure-code text up to its last ';'.
  virtual void setFailureCodes(const std::string& text) { (void)text; }
  virtual void showFailureCodes(const std::string& text) { (void)text; }
  // The run panel's selection: group, subgroup and script joined by commas.
  virtual std::string runSelection() { return std::string(); }

  // Coupling-factor wizards: 1 coupling-loss tab, 2 Model Editor tab, other values none running.
  virtual int couplingMode() { return 0; }
  // Bands ticked on the coupling page of the wizard that runs in that mode.
  virtual std::string couplingPageBands(int mode) {
    (void)mode;
    return std::string();
  }
  // The flag of the wizard's second page (0 makes GETAUTOCPLDATA append ",AUTO").
  virtual int couplingSecondPageFlag() { return 1; }
  virtual std::string modelEditorSelectedBands() { return std::string(); }
  virtual int couplingCableOption() { return 0; }
  virtual std::array<double, 12> couplingCdmaValues() { return {}; }
  virtual std::string couplingPageFieldText() { return std::string(); }
  // Switches the wizard of that mode to its factors page, shows and keeps the factor text.
  virtual void setAutoCouplingData(int mode, const std::string& text) { (void)mode, (void)text; }
  virtual void setAutoCouplingProgress(int current, const std::string& text, int total) {
    (void)current, (void)text, (void)total;
  }

  // Settings and data the interpreter reads through the main program.
  // The entry of SpecialUserEntries.ini, or the default.
  virtual std::string specialUserEntry(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) {
    (void)section, (void)key;
    return defaultValue;
  }
  // A value of "Config/Settings.xml" by element name; empty when missing.
  virtual std::string deviceSetting(const std::string& key) {
    (void)key;
    return std::string();
  }
  // A phone-database file of the phone-database folder as plain text (scrambled files already
  // unscrambled); empty optional when it cannot be read.
  virtual std::optional<std::string> readPhoneDatabase(const std::string& name) {
    (void)name;
    return std::nullopt;
  }

  // The HTML report generator: writes the page (and the slim page when asked) from the text file.
  struct HtmlExport {
    std::string picturePath, alignment, headlineText, headlineFontSize, textFontSize;
    bool slim = false;
    std::string headerText, headerFontSize, footerText, footerFontSize;
    std::string inputTextFile, htmlPagePath, slimPagePath;
  };
  virtual void generateHtmlExport(const HtmlExport& request) { (void)request; }
};
