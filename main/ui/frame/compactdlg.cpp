#include "frame/compactdlg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindowStateChangeEvent>

#include "RunController.h"
#include "common/dialogunits.h"
#include "common/resources.h"
#include "frame/menuedlg.h"
#include "frame/tabrunning.h"

namespace compactdlg {

// An empty range shows an empty bar (Qt would show a busy indicator for it).
void applyState(QProgressBar* bar, const ProgressState& state) {
  if (state.maximum <= state.minimum) {
    bar->setRange(0, 1);
    bar->setValue(0);
    return;
  }
  bar->setRange(state.minimum, state.maximum);
  bar->setValue(state.position);
}

QProgressBar* bar(int id, const QRect& geometry, QWidget* parent) {
  auto* b = new QProgressBar(parent);
  setControlId(b, id);
  b->setGeometry(geometry);
  b->setTextVisible(false);
  applyState(b, ProgressState{});
  return b;
}

QLabel* text(int id, const QString& initial, const QRect& geometry, QWidget* parent) {
  auto* l = new QLabel(initial, parent);
  if (id) setControlId(l, id);
  l->setGeometry(geometry);
  return l;
}

}  // namespace compactdlg

CCompactDlg::CCompactDlg(CMenueDlg* owner)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      owner_(owner) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Dialog"));
  resize(dlu::toPixels(135, 349));
  auto* group = new QGroupBox(QStringLiteral("Phone Information"), this);
  group->setGeometry(dlu::toPixels(4, 117, 127, 150));
  pictureLabel_ = compactdlg::text(kPicture, QString(), dlu::toPixels(19, 128, 97, 111), this);
  pictureLabel_->setAlignment(Qt::AlignCenter);
  info_ = compactdlg::text(kPhoneInfo, QString(), dlu::toPixels(8, 241, 119, 24), this);
  info_->setAlignment(Qt::AlignCenter);
  info_->setWordWrap(true);
  stepText_ = compactdlg::text(kStepText, QStringLiteral("Current Test Step"), dlu::toPixels(4, 270, 127, 8), this);
  step_ = compactdlg::bar(kStepBar, dlu::toPixels(4, 279, 127, 10), this);
  completeText_ =
      compactdlg::text(kCompleteText, QStringLiteral("Complete Progress"), dlu::toPixels(4, 292, 127, 8), this);
  complete_ = compactdlg::bar(kCompleteBar, dlu::toPixels(4, 301, 127, 10), this);
  result_ = compactdlg::text(kResult, QStringLiteral("Result"), dlu::toPixels(4, 316, 127, 28), this);
  setUpResultBox(result_);
  setPhonePicture(bitmapResource(resource::kBitmapNoPhone));
}

void CCompactDlg::OnInitDialog() { setWindowTitle(owner_->windowTitle()); }

ProgressState CCompactDlg::stepProgress() const { return stepState_; }
ProgressState CCompactDlg::completeProgress() const { return completeState_; }

void CCompactDlg::setStepProgress(const ProgressState& state) {
  stepState_ = state;
  compactdlg::applyState(step_, state);
}

void CCompactDlg::setCompleteProgress(const ProgressState& state) {
  completeState_ = state;
  compactdlg::applyState(complete_, state);
}

void CCompactDlg::setPhonePicture(const QPixmap& picture) {
  picture_ = picture;
  pictureLabel_->setPixmap(picture);
}

QString CCompactDlg::phoneInfo() const { return info_->text(); }
void CCompactDlg::setPhoneInfo(const QString& text) { info_->setText(text); }

QString CCompactDlg::stepText() const { return stepText_->text(); }
void CCompactDlg::setStepText(const QString& text) { stepText_->setText(text); }
QString CCompactDlg::completeText() const { return completeText_->text(); }
void CCompactDlg::setCompleteText(const QString& text) { completeText_->setText(text); }
QString CCompactDlg::resultText() const { return result_->text(); }

std::optional<unsigned> CCompactDlg::resultBoxColour() const {
  const std::optional<unsigned> verdict = RunDisplayModel::compactResultBoxColour(stationText(result_->text()));
  return verdict ? verdict : stationColour_;
}

void CCompactDlg::setResultText(const QString& text) {
  result_->setText(text);
  drawResultBox(result_, text, resultBoxColour());
}

void CCompactDlg::setStationIdentifier(const QString& identifier) {
  stationColour_ = RunDisplayModel::stationColour(stationText(identifier));
  QPalette palette;
  if (stationColour_)
    palette.setColor(QPalette::Window,
                     QColor((*stationColour_ >> 16) & 0xFF, (*stationColour_ >> 8) & 0xFF, *stationColour_ & 0xFF));
  setPalette(palette);
  setAutoFillBackground(stationColour_.has_value());
  setResultText(result_->text());
}

void CCompactDlg::OnSysCommand(unsigned command) {
  if (command == CMenueDlg::SC_MAXIMIZE) {
    // The main window deletes this window: leave the compact view once this event is done.
    QMetaObject::invokeMethod(
        owner_, [owner = owner_] { owner->LeaveCompactView(); }, Qt::QueuedConnection);
  } else if (command == CMenueDlg::SC_CLOSE) {
    if (closing_) return;
    // During a run the main window asks and closes both windows once the run has ended: this
    // window's run panel may be the one whose run is on the stack.
    if (owner_->run().state.runInProgress) {
      owner_->OnClose();
      return;
    }
    closing_ = true;
    owner_->m_nCompactLeft = pos().x();
    owner_->m_nCompactTop = pos().y();
    hide();
    QMetaObject::invokeMethod(
        owner_,
        [owner = owner_] {
          owner->DestroyCompactWindow();
          owner->OnClose();
        },
        Qt::QueuedConnection);
  }
}

void CCompactDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) &&
      !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized))
    OnSysCommand(CMenueDlg::SC_MAXIMIZE);
  QDialog::changeEvent(event);
}

void CCompactDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnSysCommand(CMenueDlg::SC_CLOSE);
}

void CCompactDlg::keyPressEvent(QKeyEvent* event) {
  // Escape must not end the compact window.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
