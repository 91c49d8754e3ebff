#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

#include "run/rundialog.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTimer;

// What a picture dialog shows: the picture list (one path, or several separated by ","), the
// second picture (the coupler position), the dialog's text (the phone's name in the "Phone Under
// Test" dialogs) and the user instruction ("Phone Under Test" dialogs only).
struct PictureRequest {
  QString pictureList;
  QString secondPicture;
  QString text;
  QString instruction;
};

namespace picturedialogs {
// The first two non-empty pieces of a picture list split at ",".
struct ListPictures {
  QString first;
  QString second;
  int count = 0;
};
ListPictures splitPictureList(const QString& list);

// The picture of the file fitted into the box with its aspect ratio kept (with small, a picture
// no wider than 165 pixels fits 184 x 232 instead); the stand-in picture (163) when the path is
// empty or the file cannot be read.
QPixmap loadRunPicture(const QString& path, int boxWidth, int boxHeight, bool small);

// The alternation period of two pictures, in milliseconds.
constexpr int kAlternationMs = 500;
}  // namespace picturedialogs

// The picture dialog (dialog 140): the text beside the first picture of the list; with two or more
// pictures in the list the first two alternate every half second. Caption "Information    " and
// the identifier text.
class CBmpDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 140;
  static constexpr int kPicture = 1023;
  static constexpr int kText = 1020;
  static constexpr int kBoxWidth = 145;
  static constexpr int kBoxHeight = 180;

  explicit CBmpDlg(QWidget* parent = nullptr);

  PictureRequest m_request;
  QString m_strText;  // the text as shown
  QString m_strFirstPicture;
  QString m_strSecondPicture;
  bool m_bToggle = false;

  QTimer* alternationTimer() const { return timer_; }

 public slots:
  // The alternation: shows the other of the two pictures.
  void OnTimer();
  void done(int result) override;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* picture_;
  QPlainTextEdit* text_;
  QTimer* timer_;
};

// Two pictures side by side under the text (dialog 247): the whole picture list is the path of the
// left picture, the second picture the right one.
class CBmp2Dlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 247;
  static constexpr int kLeftPicture = 1023;
  static constexpr int kRightPicture = 1024;
  static constexpr int kText = 1020;

  explicit CBmp2Dlg(QWidget* parent = nullptr);

  PictureRequest m_request;
  QString m_strText;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* left_;
  QLabel* right_;
  QPlainTextEdit* text_;
};

// "Phone Under Test" (dialog 264; the compact view's 273): the phone's picture in a group captioned
// with the phone's name, the coupler position and the user instruction; "&Continue" (1). The
// first two pictures of the list alternate every half second. A non-empty instruction is drawn
// white on blue.
class CBmpUserInstDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 264;
  static constexpr int kPhoneGroup = 2146;
  static constexpr int kCouplerGroup = 2156;
  static constexpr int kInstructionGroup = 2157;
  static constexpr int kPhonePicture = 1023;
  static constexpr int kCouplerPicture = 1024;
  static constexpr int kInstruction = 1020;
  static constexpr int kCouplerBoxWidth = 145;
  static constexpr int kCouplerBoxHeight = 180;
  static const QColor kInstructionBackground;
  static const QColor kCaptionBackground;

  explicit CBmpUserInstDlg(QWidget* parent = nullptr);

  PictureRequest m_request;
  QString m_strGroupCaption;  // group 2146's caption (the dialog text)
  QString m_strInstruction;   // the instruction as shown
  QString m_strFirstPicture;
  QString m_strSecondPicture;
  bool m_bToggle = false;

  QTimer* alternationTimer() const { return timer_; }
  // Whether the instruction is drawn in the highlight colours.
  bool instructionHighlighted() const { return highlighted_; }

 public slots:
  void OnTimer();
  void done(int result) override;

 protected:
  // The compact view's layout: groups stacked in a narrow window and a smaller phone picture.
  CBmpUserInstDlg(QWidget* parent, bool compact);
  void OnInitDialog() override;

  int phoneBoxWidth_;
  int phoneBoxHeight_;

 private:
  QGroupBox* phoneGroup_;
  QLabel* phonePicture_;
  QLabel* couplerPicture_;
  QPlainTextEdit* instruction_;
  QTimer* timer_;
  bool highlighted_ = false;
};

// The "Phone Under Test" dialog of the compact view (dialog 273).
class CBmpUserInstCompact : public CBmpUserInstDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 273;

  explicit CBmpUserInstCompact(QWidget* parent = nullptr);
};
