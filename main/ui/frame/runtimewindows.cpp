#include "frame/runtimewindows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "common/dialogunits.h"
#include "platform/clock/clock.h"
#include "platform/waits/waits.h"

CInfoScreen::CInfoScreen(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Information"));
  resize(dlu::toPixels(250, 90));
  text_ = new QLabel(this);
  setControlId(text_, kText);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  text_->setGeometry(dlu::toPixels(7, 7, 236, 76));
}

void CInfoScreen::SetText(const QString& text) { text_->setText(text); }
QString CInfoScreen::GetText() const { return text_->text(); }

CDlgProgress::CDlgProgress(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(220, 60));
  message_ = new QLabel(this);
  setControlId(message_, kMessage);
  message_->setGeometry(dlu::toPixels(7, 7, 206, 20));
  message_->setWordWrap(true);
  bar_ = new QProgressBar(this);
  setControlId(bar_, kBar);
  bar_->setGeometry(dlu::toPixels(7, 33, 206, 14));
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);
}

void CDlgProgress::SetRange(short lower, short upper) {
  bar_->setRange(lower, upper);
  repaint();
}

int CDlgProgress::GetRangeUpper() const { return bar_->maximum(); }

void CDlgProgress::SetPos(int position) {
  bar_->setValue(position);
  repaint();
}

int CDlgProgress::GetPos() const { return bar_->value(); }

void CDlgProgress::SetMessage(const QString& text, int waitMs) {
  message_->setText(text);
  repaint();
  if (waitMs > 0) platform::sleepMs(static_cast<uint32_t>(platform::scaledWaitMs(waitMs)));
}

QString CDlgProgress::GetMessage() const { return message_->text(); }

void CDlgProgress::SetClosable(bool closable) {
  closable_ = closable;
  setWindowFlag(Qt::WindowCloseButtonHint, closable);
}

void CDlgProgress::closeEvent(QCloseEvent* event) {
  if (!closable_) {
    event->ignore();
    return;
  }
  m_bContinue = false;
  QDialog::closeEvent(event);
}

void CDlgProgress::keyPressEvent(QKeyEvent* event) {
  // Escape is the close command: refused like it when the window is not closable.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}
