#include "run/rundialog.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QRect>

#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"

CRunDialog::CRunDialog(QWidget* parent) : QDialog(parent) {}

int CRunDialog::DoModal() {
  OnInitDialog();
  return exec();
}

int CRunDialog::DoModalBesideOwner() {
  QWidget* owner = parentWidget();
  ReleaseFromOwner(*this);
  OnInitDialog();
  if (m_pCompactWindow == nullptr) {
    adjustSize();
    CentreOnWindow(*this, owner);
  }
  return exec();
}

void CRunDialog::ShowModeless() {
  OnInitDialog();
  show();
}

void CRunDialog::reject() { done(win::IDCANCEL); }

void CRunDialog::centreOnCompactWindow() {
  if (m_pCompactWindow == nullptr) return;
  const QRect frame = frameGeometry();
  move(m_pCompactWindow->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

QPushButton* CRunDialog::addButton(const QString& text, int id, const QRect& geometry) {
  auto* button = new QPushButton(text, this);
  setControlId(button, id);
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

namespace rundialog {

QString swapLineEnds(const QString& text) {
  QString result = text;
  result.replace(QLatin1String("\n\r"), QLatin1String("\r\n"));
  return result;
}

int captionWidth(const QWidget* dialog) {
  constexpr int kIconAndButtons = 4 * 28;
  QFont font = dialog->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  return QFontMetrics(font).horizontalAdvance(dialog->windowTitle()) + kIconAndButtons;
}

QString toDisplayLines(const QString& text) {
  QString result = text;
  result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

}  // namespace rundialog
