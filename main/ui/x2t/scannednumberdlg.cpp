#include "x2t/scannednumberdlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "X2tAssign.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"

namespace scannednumber {

QLabel* labelAt(QWidget* parent, const QString& text, const QRect& geometry, int id = 0) {
  auto* label = new QLabel(text, parent);
  if (id != 0) setControlId(label, id);
  label->setGeometry(geometry);
  return label;
}

}  // namespace scannednumber

CScannedNumberDlg::CScannedNumberDlg(QWidget* parent, int dialogId, const QString& tacItem) : CRunDialog(parent) {
  using scannednumber::labelAt;
  setControlId(this, dialogId);
  setWindowTitle(QStringLiteral("Assign new scanned number"));
  (new QGroupBox(QStringLiteral("Linked Test Script"), this))->setGeometry(8, 4, 454, 148);
  labelAt(this, QStringLiteral("Used X2T File:"), QRect(16, 24, 110, 18));
  labelAt(this, QStringLiteral("X2T File Type:"), QRect(16, 46, 110, 18));
  labelAt(this, QStringLiteral("Scanned Number:"), QRect(16, 70, 110, 18));
  labelAt(this, QStringLiteral("Stored digits"), QRect(16, 100, 110, 18));
  usedFile_ = labelAt(this, QString(), QRect(130, 24, 320, 18), kUsedFile);
  kindLabel_ = labelAt(this, QString(), QRect(130, 46, 320, 18), kKindLabel);
  numberText_ = labelAt(this, QString(), QRect(130, 70, 320, 22), kNumberText);
  numberText_->hide();
  number_ = new QLineEdit(this);
  setControlId(number_, kNumber);
  number_->setGeometry(130, 68, 320, 22);
  number_->setPlaceholderText(QString::fromLatin1(kNumberHint));
  storedDigits_ = new QComboBox(this);
  setControlId(storedDigits_, kStoredDigits);
  storedDigits_->setGeometry(130, 98, 140, 22);
  storedDigits_->addItems({tacItem, QStringLiteral("ALL"), QStringLiteral("USER")});
  digits_ = new QLineEdit(QStringLiteral("1"), this);
  setControlId(digits_, kDigits);
  digits_->setGeometry(280, 98, 40, 22);
  digits_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), digits_));
  connect(storedDigits_, &QComboBox::activated, this, &CScannedNumberDlg::OnSelchangeStoredDigits);
}

int CScannedNumberDlg::box(const QString& text, unsigned style) {
  return MessageBox(this, text, stationCaption(), style);
}

void CScannedNumberDlg::InitNumber() {
  usedFile_->setText(m_strUsedFile);
  kindLabel_->setText(m_strKindLabel);
  number_->setText(m_strNumber);
  number_->selectAll();
  number_->setFocus();
  storedDigits_->setCurrentIndex(kDigitsTac);
  OnSelchangeStoredDigits();
}

void CScannedNumberDlg::OnSelchangeStoredDigits() { digits_->setEnabled(storedDigits_->currentIndex() == kDigitsUser); }

bool CScannedNumberDlg::TakeNumber() {
  bool isNumber = false;
  const int n = digits_->text().toInt(&isNumber);
  if (!isNumber || n < 1 || n > 15) {
    box(QStringLiteral("Please enter an integer between 1 and 15."), win::MB_OK | win::MB_ICONEXCLAMATION);
    digits_->setFocus();
    return false;
  }
  numberText_->setText(number_->text());
  const std::string number = stationtext::bytes(numberText_->text());
  const int choice = storedDigits_->currentIndex();
  switch (NumberQuestionFor(number, choice, n)) {
    case NumberQuestion::TooShort:
      if (box(QString::fromLatin1(kTooShortQuestion), win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES) return false;
      break;
    case NumberQuestion::Empty:
      if (box(QString::fromLatin1(kEmptyNumberQuestion), win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
        return false;
      break;
    case NumberQuestion::None:
      break;
  }
  m_strStoredNumber = stationtext::text(TrimNumber(number, choice, n));
  return true;
}
