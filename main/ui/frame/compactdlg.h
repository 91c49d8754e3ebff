#pragma once
#include <QDialog>
#include <QPixmap>
#include <QString>

#include "frame/tabpages.h"

class CMenueDlg;
class QLabel;
class QProgressBar;

// The compact window (dialog 218): a small top-level window that the main window shows in place of
// itself while minimised. It repeats the Running page's phone picture, phone information and both
// progress bars; the main window puts the compact run panel at its top. Maximising it returns to
// the main window; closing it closes the program.
class CCompactDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 218;
  static constexpr int kPicture = 1085;
  static constexpr int kPhoneInfo = 1146;
  static constexpr int kStepText = 1104;
  static constexpr int kStepBar = 1067;
  static constexpr int kCompleteText = 1105;
  static constexpr int kCompleteBar = 1068;
  static constexpr int kResult = 1176;

  explicit CCompactDlg(CMenueDlg* owner);

  void OnInitDialog();

  ProgressState stepProgress() const;
  ProgressState completeProgress() const;
  void setStepProgress(const ProgressState& state);
  void setCompleteProgress(const ProgressState& state);
  QPixmap phonePicture() const { return picture_; }
  void setPhonePicture(const QPixmap& picture);
  QString phoneInfo() const;
  void setPhoneInfo(const QString& text);

  // System commands: maximise (also the caption's double click) leaves the compact view; close
  // stores the window's position in the main window, closes this window and closes the program.
  void OnSysCommand(unsigned command);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CMenueDlg* owner_;
  QPixmap picture_;
  QLabel* pictureLabel_;
  QLabel* info_;
  QProgressBar* step_;
  QProgressBar* complete_;
  ProgressState stepState_;
  ProgressState completeState_;
  bool closing_ = false;
};
