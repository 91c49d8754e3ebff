/*
 * Edits a call-mode step whose controls depend on the chosen system. The form holds the entries,
 * labels, selections and visibility flags, and showForm draws all of it, first from OnInitDialog
 * and again after a system pick. Picks in the other two lists only update the form. The number is
 * the one value read from its field, on a system pick and on OK.
 */
#include "editor/editcombo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"

namespace editcombo {

void fillList(QComboBox* list, const std::vector<std::string>& entries, int selected) {
  list->clear();
  for (const std::string& entry : entries) list->addItem(stationtext::text(entry));
  // Must follow the filling, because Qt selects the first entry by itself when items go into an
  // empty list. An index of -1 leaves the list without a selection.
  list->setCurrentIndex(selected);
}

}  // namespace editcombo

CEditCombo::CEditCombo(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Edit"), 220, 160) {
  addDescription(50);
  auto* system = new QLabel(QStringLiteral("SYSTEM"), this);
  system->setGeometry(dlu::toPixels(7, 60, 100, 10));
  systemList_ = new QComboBox(this);
  systemList_->setEditable(true);
  setControlId(systemList_, kSystemList);
  systemList_->setGeometry(dlu::toPixels(7, 71, 100, 13));
  testModeLabel_ = new QLabel(QStringLiteral("BER Loop Type"), this);
  setControlId(testModeLabel_, kTestModeLabel);
  testModeLabel_->setGeometry(dlu::toPixels(113, 60, 100, 10));
  testModeList_ = new QComboBox(this);
  testModeList_->setEditable(true);
  setControlId(testModeList_, kTestModeList);
  testModeList_->setGeometry(dlu::toPixels(113, 71, 100, 13));
  loopbackLabel_ = new QLabel(QStringLiteral("Loopback Type"), this);
  setControlId(loopbackLabel_, kLoopbackLabel);
  loopbackLabel_->setGeometry(dlu::toPixels(113, 90, 100, 10));
  loopbackList_ = new QComboBox(this);
  setControlId(loopbackList_, kLoopbackList);
  loopbackList_->setGeometry(dlu::toPixels(113, 101, 100, 13));
  numberLabel_ = new QLabel(QStringLiteral("Timeout in seconds"), this);
  setControlId(numberLabel_, kNumberLabel);
  numberLabel_->setGeometry(dlu::toPixels(7, 90, 100, 10));
  numberField_ = new CNumericEdit(this);
  numberField_->m_allowNegative = false;
  numberField_->m_maxDecimals = 0;
  setControlId(numberField_, kNumberField);
  numberField_->setGeometry(dlu::toPixels(7, 101, 100, 13));
  // Hidden until showForm applies the form's flags, as the form is not yet set while the
  // constructor runs.
  for (QWidget* w : {static_cast<QWidget*>(testModeLabel_), static_cast<QWidget*>(testModeList_),
                     static_cast<QWidget*>(loopbackLabel_), static_cast<QWidget*>(loopbackList_)})
    w->hide();
  addOkCancel<CEditCombo>(QStringLiteral("OK"), 140, &CEditCombo::OnOK);
  connect(systemList_, &QComboBox::activated, this, &CEditCombo::OnSelchangeSystem);
  connect(testModeList_, &QComboBox::activated, this, &CEditCombo::OnSelchangeTestMode);
  connect(loopbackList_, &QComboBox::activated, this, &CEditCombo::OnSelchangeLoopback);
}

void CEditCombo::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  showForm();
}

// Lists are refilled in the form's order, so an entry index from a signal fits the form's vectors.
// Filling them does not emit activated, so no selection slot runs from here.
void CEditCombo::showForm() {
  editcombo::fillList(systemList_, m_form.systems, m_form.systemSelected);
  editcombo::fillList(testModeList_, m_form.testModes, m_form.testModeSelected);
  editcombo::fillList(loopbackList_, m_form.loopbackTypes, m_form.loopbackSelected);
  testModeLabel_->setText(stationtext::text(m_form.testModeLabel));
  numberLabel_->setText(stationtext::text(m_form.numberLabel));
  numberField_->setText(QString::number(m_form.number));
  testModeLabel_->setVisible(m_form.testModeShown);
  testModeList_->setVisible(m_form.testModeShown);
  loopbackLabel_->setVisible(m_form.loopbackShown);
  loopbackList_->setVisible(m_form.loopbackShown);
  numberLabel_->setVisible(m_form.numberShown);
  numberField_->setVisible(m_form.numberShown);
}

void CEditCombo::OnSelchangeSystem(int entry) {
  // The typed number has to be saved before showForm rewrites the field: after typing 30 and
  // picking another system, SelectCallSystem starts from 30. The result is not checked, so an
  // unreadable text is not refused here but replaced by m_form.number.
  stepfields::readInteger(numberField_->text(), m_form.number);
  editing::SelectCallSystem(m_form, entry);
  showForm();
}

// No redraw here: the list already shows the pick, and the number being typed stays as it is.
void CEditCombo::OnSelchangeTestMode(int entry) { editing::SelectTestMode(m_form, entry); }

void CEditCombo::OnSelchangeLoopback(int entry) { editing::SelectLoopbackType(m_form, entry); }

void CEditCombo::OnOK() {
  // Read even when the field is hidden; it then holds the number showForm wrote, which reads back
  // unchanged.
  if (!stepfields::readInteger(numberField_->text(), m_form.number)) {
    stepfields::refuse(this, QStringLiteral("Please enter an integer."), numberField_);
    return;
  }
  done(win::IDOK);
}
