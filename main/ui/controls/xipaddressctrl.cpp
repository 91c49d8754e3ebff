#include "controls/xipaddressctrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "platform/registry/registry.h"

CXIPAddressCtrl::CXIPAddressCtrl(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(0);
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int index = 0; index < 4; ++index) {
    if (index > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setAlignment(Qt::AlignCenter);
      layout->addWidget(dot);
    }
    auto* edit = new QLineEdit(this);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(3);
    edit->setValidator(digits);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, index] { fieldEdited(index); });
    m_fields[static_cast<size_t>(index)] = edit;
    layout->addWidget(edit, 1);
  }
}

void CXIPAddressCtrl::fieldEdited(int index) {
  QLineEdit* edit = field(index);
  // A value above 255 becomes 255; three digits move on to the next field.
  if (edit->text().toInt() > 255) edit->setText(QStringLiteral("255"));
  if (edit->text().size() == 3 && index < 3) SetFieldFocus(index + 1);
  emit addressChanged();
}

bool CXIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    for (int index = 0; index < 4; ++index) {
      if (watched != field(index)) continue;
      const auto* key = static_cast<QKeyEvent*>(event);
      // '.' or a blank moves to the next field, Backspace in an empty field to the previous one.
      if ((key->key() == Qt::Key_Period || key->key() == Qt::Key_Space) && index < 3 &&
          !field(index)->text().isEmpty()) {
        SetFieldFocus(index + 1);
        return true;
      }
      if (key->key() == Qt::Key_Backspace && index > 0 && field(index)->cursorPosition() == 0 &&
          !field(index)->hasSelectedText()) {
        SetFieldFocus(index - 1);
        field(index - 1)->end(false);
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

int CXIPAddressCtrl::GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const {
  uint8_t* out[4] = {&field0, &field1, &field2, &field3};
  int filled = 0;
  for (int index = 0; index < 4; ++index) {
    const QString text = field(index)->text();
    *out[index] = static_cast<uint8_t>(std::min(text.toInt(), 255));
    if (!text.isEmpty()) ++filled;
  }
  return filled;
}

void CXIPAddressCtrl::SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3) {
  const uint8_t values[4] = {field0, field1, field2, field3};
  for (int index = 0; index < 4; ++index) field(index)->setText(QString::number(values[index]));
  emit addressChanged();
}

void CXIPAddressCtrl::ClearAddress() {
  for (QLineEdit* edit : m_fields) edit->clear();
  emit addressChanged();
}

bool CXIPAddressCtrl::IsBlank() const {
  for (QLineEdit* edit : m_fields)
    if (!edit->text().isEmpty()) return false;
  return true;
}

void CXIPAddressCtrl::SetFieldFocus(int index) {
  if (index < 0 || index > 3) return;
  field(index)->setFocus();
  field(index)->selectAll();
}

int CXIPAddressCtrl::GetAddressText(QString& text) const {
  uint8_t values[4] = {0, 0, 0, 0};
  const int filled = GetAddress(values[0], values[1], values[2], values[3]);
  text = QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
  return filled;
}

void CXIPAddressCtrl::SetAddressText(const QString& text) {
  Q_ASSERT(!text.isEmpty());
  static const QRegularExpression separators(QStringLiteral("[.\\r\\n]+"));
  const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
  uint8_t values[4] = {0, 0, 0, 0};
  for (int index = 0; index < 4 && index < pieces.size(); ++index) {
    uint32_t value = 0;
    for (QChar c : pieces[index]) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
      value = std::min<uint64_t>(static_cast<uint64_t>(value) * 10 + (c.unicode() - '0'), UINT32_MAX);
    }
    values[index] = static_cast<uint8_t>(value & 0xFF);
  }
  SetAddress(values[0], values[1], values[2], values[3]);
}

QString CXIPAddressCtrl::LoadAddressFromProfile(const QString& section, const QString& entry,
                                                const QString& defaultText) {
  Q_ASSERT(!section.isEmpty() && !entry.isEmpty());
  const QString text = QString::fromLatin1(platform::appGetProfileString(
      section.toLatin1().toStdString(), entry.toLatin1().toStdString(), defaultText.toLatin1().toStdString()));
  if (!text.isEmpty()) SetAddressText(text);
  return text;
}

void CXIPAddressCtrl::SaveAddressToProfile(const QString& section, const QString& entry) const {
  Q_ASSERT(!section.isEmpty() && !entry.isEmpty());
  QString text;
  GetAddressText(text);
  platform::appWriteProfileString(section.toLatin1().toStdString(), entry.toLatin1().toStdString(),
                                  text.toLatin1().toStdString());
}
