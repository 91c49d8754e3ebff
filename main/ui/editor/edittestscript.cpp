#include "editor/edittestscript.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "services/valuechecks.h"
#include "platform/text/numtext.h"

CEditTestScript::CEditTestScript(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Edit"));
  setFixedSize(dlu::toPixels(220, 126));
  auto* group = new QGroupBox(QStringLiteral("Description"), this);
  group->setGeometry(dlu::toPixels(7, 5, 206, 58));
  description_ = new QLabel(group);
  setControlId(description_, kDescription);
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description_->setGeometry(dlu::toPixels(6, 12, 194, 42));
  valueLabel_ = new QLabel(this);
  setControlId(valueLabel_, kValueLabel);
  valueLabel_->setGeometry(dlu::toPixels(7, 68, 206, 10));
  const QRect input = dlu::toPixels(7, 80, 206, 13);
  integerField_ = new CNumericEdit(this);
  integerField_->m_maxDecimals = 0;
  realField_ = new CNumericEdit(this);
  realField_->m_maxDecimals = 6;
  textField_ = new QLineEdit(this);
  choiceList_ = new QComboBox(this);
  setControlId(integerField_, kIntegerField);
  setControlId(textField_, kTextField);
  setControlId(choiceList_, kChoiceList);
  setControlId(realField_, kRealField);
  for (QWidget* field : {static_cast<QWidget*>(integerField_), static_cast<QWidget*>(textField_),
                         static_cast<QWidget*>(choiceList_), static_cast<QWidget*>(realField_)}) {
    field->setGeometry(input);
    field->hide();
  }
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(55, 104, 50, 14));
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(115, 104, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CEditTestScript::OnOK);
  connect(cancel, &QPushButton::clicked, this, &CEditTestScript::reject);
}

void CEditTestScript::OnInitDialog() {
  setWindowTitle(m_strTitle);
  description_->setText(m_strDescription);
  valueLabel_->setText(m_strValueLabel);
  integerField_->setText(QString::number(m_nValue));
  realField_->setText(stationtext::text(platform::formatC("%g", m_dValue)));
  textField_->setText(m_strText);
  textField_->setEchoMode(m_nMode == editing::kModeHidden ? QLineEdit::Password : QLineEdit::Normal);
  QWidget* shown = m_nMode == editing::kModeInteger                                   ? integerField_
                   : m_nMode == editing::kModeText || m_nMode == editing::kModeHidden ? textField_
                   : m_nMode == editing::kModeChoice                                  ? choiceList_
                   : m_nMode == editing::kModeReal ? static_cast<QWidget*>(realField_)
                                                   : nullptr;
  if (shown) {
    shown->show();
    shown->setFocus();
  }
  const bool choiceModes = m_nMode == editing::kModeInteger || m_nMode == editing::kModeText ||
                           m_nMode == editing::kModeChoice || m_nMode == editing::kModeReal ||
                           m_nMode == editing::kModeHidden;
  if (!m_strChoices.isEmpty() && choiceModes) {
    m_bChoicesInUse = true;
    choiceList_->clear();
    const editing::ChoiceList list =
        editing::stepEditorChoices(stationtext::bytes(m_strChoices), stationtext::bytes(m_strCurrentChoice));
    for (const std::string& entry : list.entries) choiceList_->addItem(stationtext::text(entry));
    choiceList_->setCurrentIndex(list.selected);
  }
}

bool CEditTestScript::refuse(const QString& text, QWidget* field) {
  stepfields::refuse(this, text, field);
  return false;
}

void CEditTestScript::OnOK() {
  if (m_nMode == editing::kModeInteger) {
    int value = 0;
    if (!stepfields::readInteger(integerField_->text(), value)) {
      refuse(QStringLiteral("Please enter an integer."), integerField_);
      return;
    }
    m_nValue = value;
    editing::IntegerRange range;
    range.min = m_nMin;
    range.max = m_nMax;
    range.extraRangeCount = m_nExtraRanges;
    range.lows = m_nLows;
    range.highs = m_nHighs;
    if (const auto text = editing::integerRangeRefusal(stationtext::bytes(m_strTitle), m_nValue, range)) {
      refuse(stationtext::text(*text), integerField_);
      return;
    }
  } else if (m_nMode == editing::kModeReal) {
    double value = 0;
    if (!stepfields::readReal(realField_->text(), value)) {
      refuse(QStringLiteral("Please enter a number."), realField_);
      return;
    }
    m_dValue = value;
    if (const auto text = editing::realRangeRefusal(stationtext::bytes(m_strTitle), m_dValue, m_dMin, m_dMax)) {
      refuse(stationtext::text(*text), realField_);
      return;
    }
  } else if (m_nMode == editing::kModeText || m_nMode == editing::kModeHidden) {
    m_strText = textField_->text();
  }
  if (m_bChoicesInUse && choiceList_->count() > 0 && choiceList_->currentIndex() >= 0) {
    std::vector<std::string> entries;
    for (int i = 0; i < choiceList_->count(); ++i) entries.push_back(stationtext::bytes(choiceList_->itemText(i)));
    m_strText = choiceList_->currentText();
    m_strChoices = stationtext::text(editing::reorderedChoices(entries, choiceList_->currentIndex()));
    choiceChosen_ = true;
  }
  done(win::IDOK);
}
