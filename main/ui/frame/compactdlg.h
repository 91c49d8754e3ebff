#pragma once
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <optional>

#include "frame/tabpages.h"

class CMenueDlg;
class QLabel;
class QProgressBar;

// The compact window (dialog 218): a small top-level window that the main window shows in place of
// itself while minimised. It repeats the Running page's phone picture, phone information, both
// progress bars with their texts and the result box; the main window puts the compact run panel at its top. Maximising
// it returns to the main window; closing it closes the program.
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
  // The texts beside the bars, "Current Test Step" and "Complete Progress" in place of empty ones
  // when the window opens.
  QString stepText() const;
  void setStepText(const QString& text);
  QString completeText() const;
  void setCompleteText(const QString& text);
  // The result box: white on the colour of its text's verdict; a text without one keeps the
  // station's colour (or the default look).
  QString resultText() const;
  void setResultText(const QString& text);
  std::optional<unsigned> resultBoxColour() const;
  // The station identifier of the configuration ("1" to "4" colour the window).
  void setStationIdentifier(const QString& identifier);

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
  QLabel* stepText_;
  QLabel* completeText_;
  QLabel* result_;
  std::optional<unsigned> stationColour_;
  QProgressBar* step_;
  QProgressBar* complete_;
  ProgressState stepState_;
  ProgressState completeState_;
  bool closing_ = false;
};
