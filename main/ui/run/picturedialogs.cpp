#include "run/picturedialogs.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"

namespace picturedialogs {

ListPictures splitPictureList(const QString& list) {
  ListPictures result;
  const QStringList pieces = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
  result.count = static_cast<int>(pieces.size());
  if (result.count > 0) result.first = pieces[0];
  if (result.count > 1) result.second = pieces[1];
  return result;
}

QPixmap loadRunPicture(const QString& path, int boxWidth, int boxHeight, bool small) {
  Picture picture;
  if (path.isEmpty() || !picture.Load(path)) return bitmapResource(resource::kBitmapNoPhone);
  ScaleImageToFit(picture, boxWidth, boxHeight, small);
  return picture.toPixmap();
}

// The font of the texts and group captions: "Courier New", underlined.
QFont textFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setWeight(QFont::Normal);
  font.setUnderline(true);
  return font;
}

QLabel* pictureControl(int id, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(parent);
  setControlId(label, id);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QPlainTextEdit* textControl(int id, const QRect& geometry, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  setControlId(edit, id);
  edit->setGeometry(geometry);
  edit->setReadOnly(true);
  return edit;
}

QGroupBox* group(const QString& caption, int id, const QRect& geometry, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  setControlId(box, id);
  box->setGeometry(geometry);
  return box;
}

}  // namespace picturedialogs

// --- CBmpDlg

CBmpDlg::CBmpDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Dialog"));
  resize(dlu::toPixels(250, 140));
  text_ = picturedialogs::textControl(kText, dlu::toPixels(7, 7, 130, 104), this);
  picture_ = picturedialogs::pictureControl(kPicture,
                                            QRect(dlu::toPixelsX(146), dlu::toPixelsY(7), kBoxWidth, kBoxHeight), this);
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(100, 120, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(win::IDOK); });
  timer_ = new QTimer(this);
  timer_->setInterval(picturedialogs::kAlternationMs);
  connect(timer_, &QTimer::timeout, this, &CBmpDlg::OnTimer);
}

void CBmpDlg::OnInitDialog() {
  text_->setFont(picturedialogs::textFont());
  const picturedialogs::ListPictures pictures = picturedialogs::splitPictureList(m_request.pictureList);
  m_strFirstPicture = pictures.first;
  m_strSecondPicture = pictures.second;
  m_bToggle = false;
  if (pictures.count >= 2) timer_->start();
  picture_->setPixmap(picturedialogs::loadRunPicture(m_strFirstPicture, kBoxWidth, kBoxHeight, false));
  setWindowTitle(QStringLiteral("Information    ") + m_strIdentifier);
  m_strText = rundialog::swapLineEnds(m_request.text);
  text_->setPlainText(rundialog::toDisplayLines(m_strText));
}

void CBmpDlg::OnTimer() {
  m_bToggle = !m_bToggle;
  picture_->setPixmap(
      picturedialogs::loadRunPicture(m_bToggle ? m_strSecondPicture : m_strFirstPicture, kBoxWidth, kBoxHeight, false));
}

void CBmpDlg::done(int result) {
  timer_->stop();
  CRunDialog::done(result);
}

// --- CBmp2Dlg

CBmp2Dlg::CBmp2Dlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Dialog"));
  resize(dlu::toPixels(220, 190));
  text_ = picturedialogs::textControl(kText, dlu::toPixels(7, 7, 206, 40), this);
  left_ = picturedialogs::pictureControl(kLeftPicture, QRect(dlu::toPixelsX(7), dlu::toPixelsY(52), 145, 180), this);
  right_ =
      picturedialogs::pictureControl(kRightPicture, QRect(dlu::toPixelsX(113), dlu::toPixelsY(52), 145, 180), this);
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(85, 170, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(win::IDOK); });
}

void CBmp2Dlg::OnInitDialog() {
  text_->setFont(picturedialogs::textFont());
  left_->setPixmap(picturedialogs::loadRunPicture(m_request.pictureList, 145, 180, false));
  right_->setPixmap(picturedialogs::loadRunPicture(m_request.secondPicture, 145, 180, false));
  setWindowTitle(QStringLiteral("Information    ") + m_strIdentifier);
  m_strText = rundialog::swapLineEnds(m_request.text);
  text_->setPlainText(rundialog::toDisplayLines(m_strText));
}

// --- CBmpUserInstDlg

const QColor CBmpUserInstDlg::kInstructionBackground(31, 84, 224);
const QColor CBmpUserInstDlg::kCaptionBackground(56, 145, 253);

CBmpUserInstDlg::CBmpUserInstDlg(QWidget* parent) : CBmpUserInstDlg(parent, false) {}

CBmpUserInstDlg::CBmpUserInstDlg(QWidget* parent, bool compact) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Phone Under Test"));
  // Group rectangles in dialog units: phone, coupler position, instruction; then the button.
  QRect phone, coupler, instruction, button;
  if (compact) {
    phoneBoxWidth_ = 145;
    phoneBoxHeight_ = 180;
    resize(dlu::toPixels(124, 362));
    phone = dlu::toPixels(7, 7, 110, 130);
    coupler = dlu::toPixels(7, 142, 110, 130);
    instruction = dlu::toPixels(7, 277, 110, 60);
    button = dlu::toPixels(37, 343, 50, 14);
  } else {
    phoneBoxWidth_ = 350;
    phoneBoxHeight_ = 434;
    resize(dlu::toPixels(375, 320));
    phone = dlu::toPixels(7, 7, 245, 285);
    coupler = dlu::toPixels(258, 7, 110, 130);
    instruction = dlu::toPixels(258, 142, 110, 150);
    button = dlu::toPixels(288, 298, 50, 14);
  }
  phoneGroup_ = picturedialogs::group(QStringLiteral("Phone Under Test"), kPhoneGroup, phone, this);
  phonePicture_ = picturedialogs::pictureControl(
      kPhonePicture, QRect(phone.x() + 8, phone.y() + 18, phone.width() - 16, phone.height() - 26), this);
  picturedialogs::group(QStringLiteral("Coupler Position"), kCouplerGroup, coupler, this);
  couplerPicture_ = picturedialogs::pictureControl(
      kCouplerPicture, QRect(coupler.x() + 8, coupler.y() + 18, coupler.width() - 16, coupler.height() - 26), this);
  picturedialogs::group(QStringLiteral("User Instruction"), kInstructionGroup, instruction, this);
  instruction_ = picturedialogs::textControl(
      kInstruction,
      QRect(instruction.x() + 8, instruction.y() + 18, instruction.width() - 16, instruction.height() - 26), this);
  QPushButton* proceed = addButton(QStringLiteral("&Continue"), win::IDOK, button);
  proceed->setDefault(true);
  connect(proceed, &QPushButton::clicked, this, [this] { done(win::IDOK); });
  timer_ = new QTimer(this);
  timer_->setInterval(picturedialogs::kAlternationMs);
  connect(timer_, &QTimer::timeout, this, &CBmpUserInstDlg::OnTimer);
}

void CBmpUserInstDlg::OnInitDialog() {
  // Relative picture paths are read from the program folder (the picture layer resolves them there).
  centreOnCompactWindow();
  instruction_->setFont(picturedialogs::textFont());
  for (int id : {kPhoneGroup, kCouplerGroup, kInstructionGroup})
    findChild<QGroupBox*>(QString::number(id))->setFont(picturedialogs::textFont());
  const picturedialogs::ListPictures pictures = picturedialogs::splitPictureList(m_request.pictureList);
  m_strFirstPicture = pictures.first;
  m_strSecondPicture = pictures.second;
  m_bToggle = false;
  if (pictures.count >= 2) timer_->start();
  phonePicture_->setPixmap(picturedialogs::loadRunPicture(m_strFirstPicture, phoneBoxWidth_, phoneBoxHeight_, true));
  couplerPicture_->setPixmap(
      picturedialogs::loadRunPicture(m_request.secondPicture, kCouplerBoxWidth, kCouplerBoxHeight, false));
  setWindowTitle(QStringLiteral("Phone Under Test    ") + m_strIdentifier);
  m_strGroupCaption = m_request.text;
  phoneGroup_->setTitle(m_strGroupCaption);
  m_strInstruction = rundialog::swapLineEnds(m_request.instruction);
  instruction_->setPlainText(rundialog::toDisplayLines(m_strInstruction));

  // The phone's name on its highlight colour; the instruction in white on blue unless empty (a
  // single blank counts as empty).
  phoneGroup_->setStyleSheet(
      QStringLiteral("QGroupBox::title { color: white; background-color: %1; }").arg(kCaptionBackground.name()));
  highlighted_ = !m_strInstruction.isEmpty() && m_strInstruction != QLatin1String(" ");
  QPalette palette = instruction_->palette();
  if (highlighted_) {
    palette.setColor(QPalette::Base, kInstructionBackground);
    palette.setColor(QPalette::Text, Qt::white);
  }
  instruction_->setPalette(palette);
}

void CBmpUserInstDlg::OnTimer() {
  m_bToggle = !m_bToggle;
  phonePicture_->setPixmap(picturedialogs::loadRunPicture(m_bToggle ? m_strSecondPicture : m_strFirstPicture,
                                                          phoneBoxWidth_, phoneBoxHeight_, true));
}

void CBmpUserInstDlg::done(int result) {
  timer_->stop();
  CRunDialog::done(result);
}

// --- CBmpUserInstCompact

CBmpUserInstCompact::CBmpUserInstCompact(QWidget* parent) : CBmpUserInstDlg(parent, true) {
  setControlId(this, kDialogId);
}
