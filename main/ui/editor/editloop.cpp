/*
 * Edits two values of a step in one of two layouts: a choice with a counter, or a count with a
 * real number. showsCountAndValue selects the layout, both when OnInitDialog shows the controls
 * and when OnOK reads them, so the two always agree on which fields matter. A picked choice goes
 * into the form at once, the numbers only on OK.
 */
#include "editor/editloop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "platform/text/numtext.h"

CEditLoop::CEditLoop(QWidget* parent) : CStepEditorDialog(parent, kDialogId, QStringLiteral("Edit"), 220, 136) {
  addDescription(58);
  upperLabel_ = new QLabel(this);
  setControlId(upperLabel_, kUpperLabel);
  upperLabel_->setGeometry(dlu::toPixels(7, 72, 110, 10));
  lowerLabel_ = new QLabel(this);
  setControlId(lowerLabel_, kLowerLabel);
  lowerLabel_->setGeometry(dlu::toPixels(7, 92, 110, 10));
  list_ = new QComboBox(this);
  setControlId(list_, kChoiceList);
  list_->setGeometry(dlu::toPixels(120, 70, 93, 13));
  // Lies exactly over the choice list, as real_ does over counter_ in the row below; only one of
  // each pair may be visible.
  count_ = new CNumericEdit(this);
  setControlId(count_, kCountField);
  count_->setGeometry(dlu::toPixels(120, 70, 93, 13));
  counter_ = new CNumericEdit(this);
  setControlId(counter_, kCounterField);
  counter_->setGeometry(dlu::toPixels(120, 90, 93, 13));
  real_ = new CNumericEdit(this);
  setControlId(real_, kRealField);
  real_->setGeometry(dlu::toPixels(120, 90, 93, 13));
  for (CNumericEdit* digits : {count_, counter_}) {
    digits->m_allowNegative = false;
    digits->m_maxDecimals = 0;
  }
  real_->m_maxDecimals = 6;
  count_->hide();
  real_->hide();
  addOkCancel<CEditLoop>(QStringLiteral("OK"), 114, &CEditLoop::OnOK);
  connect(list_, &QComboBox::activated, this, &CEditLoop::OnSelchangeList);
}

void CEditLoop::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  upperLabel_->setText(stationtext::text(m_form.upperLabel));
  lowerLabel_->setText(stationtext::text(m_form.lowerLabel));
  const bool countAndValue = m_form.showsCountAndValue();
  list_->setVisible(!countAndValue);
  counter_->setVisible(!countAndValue);
  count_->setVisible(countAndValue);
  real_->setVisible(countAndValue);
  // All three numbers are written whatever the layout, so a hidden field holds its form value as
  // well.
  count_->setText(QString::number(m_form.count));
  counter_->setText(QString::number(m_form.counter));
  real_->setText(stationtext::text(platform::formatC("%g", m_form.realValue)));
  if (!m_form.choices.empty()) {
    // Entries and selected index come from one result, so the index fits the order in which the
    // entries are added.
    const editing::ChoiceList choices = editing::twoValueChoices(m_form);
    list_->clear();
    for (const std::string& entry : choices.entries) list_->addItem(stationtext::text(entry));
    list_->setCurrentIndex(choices.selected);
  }
}

void CEditLoop::OnSelchangeList(int entry) {
  // Only a pick changes currentChoice; merely showing the list leaves the form's value alone.
  if (entry >= 0) m_form.currentChoice = stationtext::bytes(list_->itemText(entry));
}

void CEditLoop::OnOK() {
  // Only the visible layout is read, so the numbers of the other one stay as the caller set them.
  if (m_form.showsCountAndValue()) {
    if (!stepfields::readInteger(count_->text(), m_form.count)) {
      stepfields::refuse(this, QStringLiteral("Please enter an integer."), count_);
      return;
    }
    // The count is already stored at this point, even when the real value is refused and the
    // dialog stays open.
    if (!stepfields::readReal(real_->text(), m_form.realValue)) {
      stepfields::refuse(this, QStringLiteral("Please enter a number."), real_);
      return;
    }
  } else if (!stepfields::readInteger(counter_->text(), m_form.counter)) {
    stepfields::refuse(this, QStringLiteral("Please enter an integer."), counter_);
    return;
  }
  done(win::IDOK);
}
