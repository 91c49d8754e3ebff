#include "frame/framedisplay.h"

#include <log4cxx/logger.h>

#include <QLabel>
#include <QPointer>

#include "CommonTechnology.h"
#include "RunController.h"
#include "common/boxservice.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "reports/printsurface.h"
#include "reports/tabreports.h"
#include "run/picturedialogs.h"

void FrameRunDisplay::addResultRow(const std::array<std::string, 6>& row) {
  if (CTabRunning* tab = window_.runningTab()) {
    tab->AddResultRow({shownText(row[0]), shownText(row[1]), shownText(row[2]), shownText(row[3]), shownText(row[4]),
                       shownText(row[5])});
  } else if (RunningPageLink* page = window_.runningPage()) {
    page->addResult({shownText(row[0]), shownText(row[1]), shownText(row[2]), shownText(row[3]), shownText(row[4]),
                     shownText(row[5])});
  }
}

void FrameRunDisplay::clearResultList() {
  if (CTabRunning* tab = window_.runningTab()) tab->ClearResultList();
}

std::string FrameRunDisplay::resultText() {
  CTabRunning* tab = window_.runningTab();
  return tab ? tab->model().resultText : std::string();
}

void FrameRunDisplay::setResultText(const std::string& text) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetResultText(shownText(text));
}

void FrameRunDisplay::setCompleteProgress(int position, int maximum) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetCompleteProgress(position, maximum);
}

void FrameRunDisplay::resetCompleteProgress() {
  if (CTabRunning* tab = window_.runningTab()) tab->ResetCompleteProgress();
}

void FrameRunDisplay::setCompleteProgressText(const std::string& text) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetCompleteProgressText(shownText(text));
}

void FrameRunDisplay::setStepProgress(int position, int maximum) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetCurrentProgress(position, maximum);
}

void FrameRunDisplay::resetStepProgress() {
  if (CTabRunning* tab = window_.runningTab()) tab->ResetCurrentProgress();
}

void FrameRunDisplay::setStepProgressText(const std::string& text) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetCurrentStepText(shownText(text));
}

void FrameRunDisplay::setCurrentTestText(const std::string& text) {
  if (CTabRunning* tab = window_.runningTab()) tab->SetStepLabel(shownText(text));
}

void FrameRunDisplay::setRunState(const std::string& caption, bool running) {
  window_.SetRunState(shownText(caption), running);
}

void FrameRunDisplay::setMenusEnabled(bool enabled) { window_.setRunMenusEnabled(enabled); }

void FrameRunDisplay::setRunButtonEnabled(bool enabled) {
  for (CRunTestScript* panel : {::mainRunPanel, window_.compactWindow() ? ::compactRunPanel : nullptr})
    if (panel) panel->runButton()->setEnabled(enabled);
}

void FrameRunDisplay::bringToFront() {
  QWidget* front = window_.compactWindow() ? static_cast<QWidget*>(window_.compactWindow()) : &window_;
  front->raise();
  front->activateWindow();
}

std::string FrameRunDisplay::selectedScript() {
  CRunTestScript* panel = window_.runPanel();
  return panel ? stationText(panel->GetScript()) : std::string();
}

std::string FrameRunDisplay::runSelection() {
  CRunTestScript* panel = window_.runPanel();
  return panel ? stationText(panel->GetTestEntry()) : std::string();
}

std::string FrameRunDisplay::selectedGroup() {
  CRunTestScript* panel = window_.runPanel();
  return panel ? stationText(panel->GetGroup()) : std::string();
}

std::string FrameRunDisplay::selectedSubgroup() {
  CRunTestScript* panel = window_.runPanel();
  return panel ? stationText(panel->GetSubgroup()) : std::string();
}

void FrameRunDisplay::setCalibrationIndicator(const std::string& text, unsigned colour) {
  QLabel* indicator = window_.calibrationText_;
  if (text.empty()) {
    indicator->hide();
    return;
  }
  indicator->setText(shownText(text));
  window_.SetCalibrationDueColor(QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  indicator->show();
}

void FrameRunDisplay::showInfo(const std::string& text) { window_.ShowInfoScreen(shownText(text)); }
void FrameRunDisplay::closeInfo() { window_.CloseInfoScreen(); }

void FrameRunDisplay::setPhoneInfoText(const std::string& text) { window_.SetPhoneInfoText(shownText(text)); }

std::string FrameRunDisplay::phoneInfoText() {
  CTabRunning* tab = window_.runningTab();
  return tab ? tab->model().phoneInfo : std::string();
}

void FrameRunDisplay::setPhonePicture(const std::string& path) {
  if (CTabRunning* tab = window_.runningTab()) tab->ShowPhonePicture(shownText(path));
}

void FrameRunDisplay::showPhoneUnderTestWindow(const std::string& phonePicture, const std::string& couplerPicture,
                                               const std::string& caption, const std::string& instruction) {
  if (phoneWindow_) return;
  // Modeless and without its "&Continue" button: it stays until the script, the run or the window
  // closes it.
  auto* dialog = new CBmpUserInstDlg(&window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->findChild<QWidget*>(QStringLiteral("1"))->hide();
  dialog->m_request.pictureList = shownText(phonePicture);
  dialog->m_request.secondPicture = shownText(couplerPicture);
  dialog->m_request.text = shownText(caption);
  dialog->m_request.instruction = shownText(instruction);
  phoneWindow_ = dialog;
  dialog->ShowModeless();
}
bool FrameRunDisplay::phoneUnderTestWindowOpen() { return !phoneWindow_.isNull(); }
void FrameRunDisplay::closePhoneUnderTestWindow() { delete phoneWindow_.data(); }
bool FrameRunDisplay::compactViewActive() { return window_.compactWindow() != nullptr; }

void FrameRunDisplay::addReportRow(const std::string& serialNumber, const std::string& group,
                                   const std::string& subgroup, const std::string& printoutPath,
                                   const std::string& failureCodes, const std::string& phoneText,
                                   const std::string& comment) {
  auto* reports = dynamic_cast<CTabReports*>(window_.tabPage(tabpage::kReports));
  if (reports == nullptr) return;
  reportsummary::RunFacts run{serialNumber, group,     subgroup,         printoutPath,
                              failureCodes, phoneText, selectedScript(), comment};
  std::vector<RunDisplayModel::Row> rows;
  if (CTabRunning* running = window_.runningTab()) rows = running->model().rows;
  CommonTechnology* common = window_.run().currentCommon;
  reports->AddReport(run, rows, common != nullptr ? common->PhoneType : std::string());
}

void FrameRunDisplay::printTextFile(const std::string& path, const std::string& documentName) {
  const std::string notPrinted = printOnPrinterInUse(path, documentName);
  if (notPrinted.empty()) return;
  // The run's records are written without the print; the result list tells the technician.
  LOG4CXX_WARN(log4cxx::Logger::getLogger("Menue"), "Printer: " << documentName << " " << notPrinted);
  addResultRow({"Printer", "", "", notPrinted, "", ""});
}

void FrameRunDisplay::showFailureCodes(const std::string& codes) {
  window_.ShowFailureCodes(QString::fromLatin1(codes.c_str()));
}
