/*
 * Edits the three values of a loop step through a sorted list and two integer fields. OnInitDialog
 * copies the form into the controls; a picked kind goes into the form at once, while the two
 * numbers are read only on OK. The dialog closes with win::IDOK only when both numbers can be
 * read.
 */
#include "editor/editberloop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "main/editing/twovalueeditor.h"

CEditBerLoop::CEditBerLoop(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Edit"), 220, 150) {
  addDescription(50);
  const char* labels[] = {"Loop kind", "Number of bits", "Round trip delay"};
  for (int i = 0; i < 3; ++i)
    (new QLabel(QString::fromLatin1(labels[i]), this))->setGeometry(dlu::toPixels(7, 64 + 18 * i, 100, 10));
  kindList_ = new QComboBox(this);
  setControlId(kindList_, kKindList);
  kindList_->setGeometry(dlu::toPixels(113, 62, 100, 13));
  bitsField_ = new CNumericEdit(this);
  setControlId(bitsField_, kBitsField);
  bitsField_->setGeometry(dlu::toPixels(113, 80, 100, 13));
  delayField_ = new CNumericEdit(this);
  setControlId(delayField_, kDelayField);
  delayField_->setGeometry(dlu::toPixels(113, 98, 100, 13));
  // No sign and no decimals, to match readInteger in OnOK.
  for (CNumericEdit* digits : {bitsField_, delayField_}) {
    digits->m_allowNegative = false;
    digits->m_maxDecimals = 0;
  }
  addOkCancel<CEditBerLoop>(QStringLiteral("OK"), 128, &CEditBerLoop::OnOK);
  connect(kindList_, &QComboBox::activated, this, &CEditBerLoop::OnSelchangeKind);
}

void CEditBerLoop::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  std::vector<std::string> kinds = editing::choiceEntries(m_form.kindChoices);
  // Sorting comes before the filling and the index lookup, because the index has to refer to the
  // order shown in the list.
  editing::sortAlphabetically(kinds);
  kindList_->clear();
  for (const std::string& kind : kinds) kindList_->addItem(stationtext::text(kind));
  // The kind as read stays unless the user picks an entry; an empty one shows the entry after the first.
  kindList_->setCurrentIndex(editing::selectFromSecondEntry(kinds, m_form.kind));
  bitsField_->setText(QString::number(m_form.bits));
  delayField_->setText(QString::number(m_form.delay));
}

void CEditBerLoop::OnSelchangeKind(int entry) {
  // Stores the entry's text, not its index, so the form does not depend on the sorted order. An
  // index of -1 leaves the kind as it was.
  if (entry >= 0) m_form.kind = stationtext::bytes(kindList_->itemText(entry));
}

void CEditBerLoop::OnOK() {
  if (!stepfields::readInteger(bitsField_->text(), m_form.bits)) {
    stepfields::refuse(this, QStringLiteral("Please enter an integer."), bitsField_);
    return;
  }
  // The number of bits is already in the form here, even if the delay is then refused and the
  // dialog stays open.
  if (!stepfields::readInteger(delayField_->text(), m_form.delay)) {
    stepfields::refuse(this, QStringLiteral("Please enter an integer."), delayField_);
    return;
  }
  done(win::IDOK);
}
