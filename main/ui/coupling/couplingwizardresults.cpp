// The wizard's result pages: the measurement's progress, the coupling factors and the
// continue-average page.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/dialogunits.h"
#include "controls/reportctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "filehelpers.h"
#include "stringhelpers.h"

namespace couplingresults {

// Goes through Latin-1, where each byte becomes one character, so bytes above 127 keep their
// value. Because of c_str() the text ends at the first zero byte.
QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// A negative number stands for "no colour" and gives an invalid QColor; other numbers are read as
// red, green and blue bytes and come out opaque. For example 0xFF0000 is pure red and -1 is
// invalid.
QColor colourOf(int rgb) { return rgb < 0 ? QColor() : QColor::fromRgb(static_cast<QRgb>(rgb)); }

CReportCtrl* grid(QWidget* parent, int id, const QString& header, const QRect& geometry) {
  auto* list = new CReportCtrl(parent);
  setControlId(list, id);
  list->setGeometry(geometry);
  list->SetColumnHeader(header);
  list->SetGridLines(true);
  list->SetCheckStyle(CReportCtrl::CHECK_NONE);
  return list;
}

}  // namespace couplingresults

// Rebuilds the list from nothing, so selection and earlier cell colours do not survive a call.
// Column 0 holds the key and cell j goes to column j + 1: a row with three cells fills columns 1
// to 3. Empty rows leave an empty list.
void ShowCouplingGrid(CReportCtrl& grid, const std::vector<CouplingGridRow>& rows) {
  grid.DeleteAllItems();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row number returned by the list, not i, addresses the cells below.
    const int row = grid.InsertItem(static_cast<int>(i), couplingresults::latin(rows[i].key));
    for (size_t j = 0; j < rows[i].cells.size(); ++j) {
      const CouplingGridCell& cell = rows[i].cells[j];
      const int column = static_cast<int>(j) + 1;
      grid.SetItemText(row, column, couplingresults::latin(cell.text));
      grid.SetItemTextColor(row, column, couplingresults::colourOf(cell.textColour), false);
      grid.SetItemBkColor(row, column, couplingresults::colourOf(cell.backColour), false);
    }
  }
  // One repaint after all rows, instead of one for each cell.
  grid.viewport()->update();
}

// Builds the widgets only; captions and values come with pushData. The page keeps a reference to
// the wizard, so the wizard has to outlive it.
CCouplingWizardChild5::CCouplingWizardChild5(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  group_ = new QGroupBox(this);
  setControlId(group_, kGroup);
  group_->setGeometry(5, 0, 590, 200);
  label_ = new QLabel(this);
  setControlId(label_, kLabel);
  label_->setGeometry(25, 35, 550, 22);
  current_ = new QProgressBar(this);
  setControlId(current_, kCurrent);
  current_->setGeometry(25, 62, 550, 22);
  (new QLabel(QStringLiteral("Total Progress"), this))->setGeometry(25, 110, 550, 22);
  total_ = new QProgressBar(this);
  setControlId(total_, kTotal);
  total_->setGeometry(25, 137, 550, 22);
  // Both bars run from 0 to 100, so the model has to deliver percentages. QProgressBar ignores a
  // value outside its range and keeps the previous one.
  for (QProgressBar* bar : {current_, total_}) {
    bar->setRange(0, 100);
    bar->setTextVisible(false);
  }
}

// Copies one way, from model to widgets. Nothing here watches the model, so it has to be called
// after each change that should become visible.
void CCouplingWizardChild5::pushData() {
  const CouplingWizardModel& model = wizard_.model();
  group_->setTitle(couplingresults::latin(model.progressCaption));
  label_->setText(couplingresults::latin(model.progressLabel));
  current_->setValue(model.progressCurrent);
  total_->setValue(model.progressTotal);
}

CCouplingWizardChild6::CCouplingWizardChild6(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  grid_ = couplingresults::grid(this, kGrid, QStringLiteral("Band, 123;Low, 65;Mid, 65;High, 65;"),
                                QRect(10, 10, 340, 230));
}

// The model takes the text first and the grid is redrawn from it whatever the result is, so the
// factors also appear when false is returned.
bool CCouplingWizardChild6::ShowCouplingFactors(const std::string& text) {
  const bool inRange = wizard_.model().ShowCouplingFactors(text);
  pushData();
  return inRange;
}

void CCouplingWizardChild6::pushData() { ShowCouplingGrid(*grid_, wizard_.model().factors); }

CCouplingWizardChild7::CCouplingWizardChild7(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  auto* group = new QGroupBox(QStringLiteral("Coupling Factors"), this);
  setControlId(group, kGroup);
  group->setGeometry(5, 0, 590, 248);
  (new QLabel(QStringLiteral("Measurements:"), this))->setGeometry(15, 20, 100, 22);
  runs_ = new QComboBox(this);
  setControlId(runs_, kRuns);
  runs_->setEditable(true);
  runs_->setGeometry(120, 18, 60, 24);
  (new QLabel(QStringLiteral("Averaged values over"), this))->setGeometry(300, 20, 140, 22);
  runCount_ = new QLabel(QStringLiteral("2"), this);
  setControlId(runCount_, kRunCount);
  runCount_->setGeometry(445, 20, 20, 22);
  (new QLabel(QStringLiteral("measurements:"), this))->setGeometry(468, 20, 110, 22);
  // Both lists share this header and the same size and top edge, so the bands of a run and of the
  // averages stand side by side.
  const QString header = QStringLiteral("Band, 100;Low, 50;Mid, 50;High, 50;");
  measurements_ = couplingresults::grid(this, kMeasurements, header, QRect(15, 48, 270, 120));
  averages_ = couplingresults::grid(this, kAverages, header, QRect(300, 48, 270, 120));
  auto* deleteHint = new QLabel(QStringLiteral("If the coupling values of the selected run aren't correct please press "
                                               "the Delete Measurement button."),
                                this);
  deleteHint->setWordWrap(true);
  deleteHint->setGeometry(15, 172, 400, 34);
  auto* continueHint = new QLabel(
      QStringLiteral("For calculation an additional run of coupling values please press the Continue Average button."),
      this);
  continueHint->setWordWrap(true);
  continueHint->setGeometry(15, 208, 400, 34);
  auto* deleteButton = new QPushButton(QStringLiteral("Delete Measurement"), this);
  setControlId(deleteButton, kDelete);
  deleteButton->setGeometry(425, 175, 150, 26);
  auto* continueButton = new QPushButton(QStringLiteral("Continue Average"), this);
  setControlId(continueButton, kContinue);
  continueButton->setGeometry(425, 211, 150, 26);
  continueButton->setDefault(true);
  connect(continueButton, &QPushButton::clicked, this, &CCouplingWizardChild7::OnContinueAverage);
  connect(deleteButton, &QPushButton::clicked, this, &CCouplingWizardChild7::OnDeleteMeasurement);
  // activated comes from a choice by the user, not from setCurrentIndex, which pushData calls.
  connect(runs_, &QComboBox::activated, this, &CCouplingWizardChild7::OnSelchangeRuns);
}

void CCouplingWizardChild7::pushData() {
  const CouplingAverager& averager = wizard_.model().averager;
  // While the list is being rebuilt the flag makes OnSelchangeRuns return at once. Otherwise a
  // half-filled list could pass a wrong index to the averager and start pushData again from inside
  // itself.
  filling_ = true;
  runs_->clear();
  for (const std::string& run : averager.runList) runs_->addItem(couplingresults::latin(run));
  // An index of -1 leaves the box without a selection, and OnDeleteMeasurement then does nothing.
  runs_->setCurrentIndex(averager.selectedRun);
  filling_ = false;
  runCount_->setText(QString::number(averager.runCount));
  ShowCouplingGrid(*measurements_, averager.measurements);
  ShowCouplingGrid(*averages_, averager.averages);
}

// The model changes first and the whole wizard is refreshed from it before the pages swap, so the
// progress page does not appear with the values of the previous run.
void CCouplingWizardChild7::OnContinueAverage() {
  wizard_.model().ContinueAverage();
  wizard_.pushData();
  hide();
  // The progress page may not exist; the wizard step is set in either case.
  if (CCouplingWizardChild5* progress = CCouplingWizard::pages().child5) progress->show();
  // findChild searches by object name, here the control id written as a number, and gives null if
  // there is no such button.
  if (auto* save = wizard_.findChild<QPushButton*>(QString::number(CCouplingWizard::kSaveValues))) save->hide();
  wizard_.SetWizardStep(7);
}

// The lists are refreshed only if the model reports a deletion.
void CCouplingWizardChild7::OnDeleteMeasurement() {
  if (runs_->currentIndex() < 0) return;
  if (wizard_.model().DeleteMeasurement(runs_->currentIndex())) pushData();
}

void CCouplingWizardChild7::OnSelchangeRuns(int entry) {
  if (filling_) return;
  wizard_.model().averager.SelectRun(entry);
  pushData();
}

// The typed text has to be fetched into the model before it is converted. The upper-case name is
// also stored back, so later readers of nameText see it in that form.
bool CCouplingWizardChild7::AssignCollectedTacs() {
  CouplingWizardModel& model = wizard_.model();
  wizard_.retrieveData();
  model.nameText = AsciiUpper(model.nameText);
  return model.averager.AssignCollectedTacs(model.tacFile, model.nameText);
}
