#pragma once
#include <cstdint>

#include "interpreterhost.h"
#include "rundatasource.h"

class CouplingWizardHost;
class RunController;

// The end-of-run print program's view of the main program: its statements reach the run's result
// list, progress bars and identity through the controller, its prompts go to the run's operator,
// and its predefined variables read the live run data (the connected module's CommonTechnology and
// the run's own facts: result lines, elapsed time, header values).
class PrintProgramHost : public InterpreterHost, public RunDataSource {
 public:
  explicit PrintProgramHost(RunController& run);

  // InterpreterHost
  void showErrorBox(const std::string& text) override;
  bool showUnwrittenFile(const std::string& path, int error) override;
  void pumpMessages() override;
  int takePendingEvent() override;
  void sleepMs(uint32_t milliseconds) override;
  bool waitMs(uint32_t milliseconds) override;
  void clearUserBreak() override;
  bool userBreakSet() override;
  // The reset of the Stop that came during the program's last statement, unless the run has
  // reset the test set for it already.
  void resetTestSetBeforeProgram() override;
  std::optional<std::string> inputDialog(const std::string& prompt, bool password) override;
  void showDecision(const std::string& question, const std::string& firstCaption, const std::string& secondCaption,
                    bool informationForm) override;
  void showPicture(const std::string& picturePath, const std::string& text) override;
  bool showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                   std::string& entry) override;
  // The run's "IMEI Comparison Failed" dialog: true for "Continue Test".
  bool showImeiCompare(const std::string& phoneImei, const std::string& scannedImei,
                       const std::string& message) override;
  // The run's folder chooser with the prompt "Select Path".
  std::string chooseFolder(const std::string& initialFolder) override;
  void showInfoScreen(const std::string& text) override;
  void closeInfoScreen() override;
  void clearResultList() override;
  void resetFailCounter() override;
  void clearResultText() override;
  void addResult(const std::array<std::string, 6>& fields) override;
  void setResultText(const std::string& text) override;
  void setStepProgress(int position, int maximum) override;
  void resetStepProgress() override;
  void setStepProgressText(const std::string& text) override;
  void setCompleteProgress(int position, int maximum) override;
  void resetCompleteProgress() override;
  void setCompleteProgressText(const std::string& text) override;
  void setCurrentImei(const std::string& text) override;
  void setPhoneInfoText(const std::string& text) override;
  void setPhonePicture(const std::string& path) override;
  void setStopwatchName(const std::string& text) override;
  void setFailureCodes(const std::string& text) override;
  void printTextFile(const std::string& folder, const std::string& fileName) override;
  void generateHtmlExport(const HtmlExport& request) override;
  void showFailureCodes(const std::string& text) override;
  std::string runSelection() override;
  std::string specialUserEntry(const std::string& section, const std::string& key,
                               const std::string& defaultValue) override;
  std::string deviceSetting(const std::string& key) override;
  // A database of the run's phone-database folder, read as the run's other database readers read it.
  std::optional<std::string> readPhoneDatabase(const std::string& name) override;
  // The coupling-factor wizard's answers: mode 0 and empty texts while none is open.
  int couplingMode() override;
  std::string couplingPageBands(int mode) override;
  int couplingSecondPageFlag() override;
  std::string modelEditorSelectedBands() override;
  int couplingCableOption() override;
  std::array<double, 12> couplingCdmaValues() override;
  std::string couplingPageFieldText() override;
  void setAutoCouplingData(int mode, const std::string& text) override;
  void setAutoCouplingProgress(int current, const std::string& text, int total) override;

  // RunDataSource
  CommonTechnology* commonTechnology() override;
  const MainRunFacts& mainFacts() override { return facts_; }
  // The run's "COMMON2" record copied field by field; null without one.
  const TetraRecord* tetraRecord() override;

 private:
  // The open coupling-factor wizard, or null.
  CouplingWizardHost* openWizard() const;

  RunController& run_;
  MainRunFacts facts_;
  TetraRecord tetra_;
  int pendingEvent_ = 0;
};
