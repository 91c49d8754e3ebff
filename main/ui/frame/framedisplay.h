#pragma once
#include <QPointer>
#include <memory>
#include <string>

#include "RunDisplay.h"
#include "RunOperator.h"

class CBmpUserInstDlg;
class CMenueDlg;

// The windows' side of a run's display: the Running tab (which mirrors into the compact window
// while it is open), the run panels through the main window's forwarders, the information window
// and the main window's menu and calibration text.
class FrameRunDisplay : public RunDisplay {
 public:
  explicit FrameRunDisplay(CMenueDlg& window) : window_(window) {}

  void addResultRow(const std::array<std::string, 6>& row) override;
  void clearResultList() override;
  std::string resultText() override;
  void setResultText(const std::string& text) override;
  void setCompleteProgress(int position, int maximum) override;
  void resetCompleteProgress() override;
  void setCompleteProgressText(const std::string& text) override;
  void setStepProgress(int position, int maximum) override;
  void resetStepProgress() override;
  void setStepProgressText(const std::string& text) override;
  void setCurrentTestText(const std::string& text) override;
  void setRunState(const std::string& caption, bool running) override;
  void setMenusEnabled(bool enabled) override;
  void setRunButtonEnabled(bool enabled) override;
  void bringToFront() override;
  std::string selectedScript() override;
  std::string runSelection() override;
  std::string selectedGroup() override;
  std::string selectedSubgroup() override;
  void setCalibrationIndicator(const std::string& text, unsigned colour) override;
  void showInfo(const std::string& text) override;
  void closeInfo() override;
  void setPhoneInfoText(const std::string& text) override;
  std::string phoneInfoText() override;
  void setPhonePicture(const std::string& path) override;
  void showPhoneUnderTestWindow(const std::string& phonePicture, const std::string& couplerPicture,
                                const std::string& caption, const std::string& instruction) override;
  bool phoneUnderTestWindowOpen() override;
  void closePhoneUnderTestWindow() override;
  bool compactViewActive() override;
  void printTextFile(const std::string& path, const std::string& documentName) override;
  void showFailureCodes(const std::string& codes) override;
  void addReportRow(const std::string& serialNumber, const std::string& group, const std::string& subgroup,
                    const std::string& printoutPath, const std::string& failureCodes, const std::string& phoneText,
                    const std::string& comment) override;

 private:
  CMenueDlg& window_;
  QPointer<CBmpUserInstDlg> phoneWindow_;
};

// The run's operator through the run's own dialogs, owned by the main window and centred on the
// compact window while it is open.
std::unique_ptr<RunOperator> makeRunDialogsOperator(CMenueDlg& window);
