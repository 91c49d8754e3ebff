#include "editor/editsms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "services/valuechecks.h"

CEditSMS::CEditSMS(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Edit"), 220, 186) {
  addDescription(44);
  (new QLabel(QStringLiteral("Number"), this))->setGeometry(dlu::toPixels(7, 54, 100, 10));
  numberField_ = new CNumericEdit(this);
  numberField_->m_allowNegative = false;
  numberField_->m_maxDecimals = 0;
  setControlId(numberField_, kNumberField);
  numberField_->setGeometry(dlu::toPixels(7, 65, 100, 13));
  (new QLabel(QStringLiteral("Message class"), this))->setGeometry(dlu::toPixels(113, 54, 100, 10));
  classList_ = new QComboBox(this);
  classList_->setEditable(true);
  setControlId(classList_, kClassList);
  classList_->setGeometry(dlu::toPixels(113, 65, 100, 13));
  for (const std::string& c : editing::kSmsMessageClasses) classList_->addItem(stationtext::text(c));
  (new QLabel(QStringLiteral("SMS text"), this))->setGeometry(dlu::toPixels(7, 83, 100, 10));
  textField_ = new QPlainTextEdit(this);
  setControlId(textField_, kTextField);
  textField_->setGeometry(dlu::toPixels(7, 94, 206, 62));
  auto* mode = new QLabel(QStringLiteral("Mode"), this);
  mode->hide();
  modeList_ = new QComboBox(this);
  setControlId(modeList_, kModeList);
  modeList_->addItems({QStringLiteral("MANUAL"), QStringLiteral("AUTOMATIC")});
  modeList_->hide();
  addOkCancel<CEditSMS>(QStringLiteral("OK"), 164, &CEditSMS::OnOK);
}

void CEditSMS::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  numberField_->setText(stationtext::text(m_form.number));
  textField_->setPlainText(stationtext::text(m_form.text));
  classList_->setCurrentIndex(editing::selectChoice(editing::kSmsMessageClasses, m_form.messageClass));
  classList_->setEditText(stationtext::text(m_form.messageClass));
  modeList_->setCurrentIndex(modeList_->findText(stationtext::text(m_form.mode)));
}

void CEditSMS::OnOK() {
  const QString text = textField_->toPlainText();
  if (!stepfields::keepComma(this, text)) {
    textField_->setFocus();
    return;
  }
  m_form.number = stationtext::bytes(numberField_->text());
  m_form.text = stationtext::bytes(text);
  m_form.messageClass = stationtext::bytes(classList_->currentText());
  done(win::IDOK);
}
