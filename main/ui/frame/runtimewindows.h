#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

// The information window (dialog 187): caption "Information", one centred text. The main window
// shows it modeless, as a window of its own that the main window owns (kept above it).
class CInfoScreen : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 187;
  static constexpr int kText = 1150;

  explicit CInfoScreen(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString GetText() const;

 private:
  QLabel* text_;
};

// The progress window (dialog 244): a bar and a message. The continue flag starts set and is
// cleared when the user closes the window; long operations test it between their steps.
class CDlgProgress : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 244;
  static constexpr int kBar = 1067;
  static constexpr int kMessage = 2122;

  explicit CDlgProgress(QWidget* parent = nullptr);

  void SetRange(short lower, short upper);
  int GetRangeUpper() const;
  void SetPos(int position);
  int GetPos() const;
  // Shows the text, repaints the window and then waits waitMs milliseconds.
  void SetMessage(const QString& text, int waitMs);
  QString GetMessage() const;

  // Whether the user may close the window (the close command greyed when not).
  void SetClosable(bool closable);
  bool IsClosable() const { return closable_; }

  bool m_bContinue = true;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QProgressBar* bar_;
  QLabel* message_;
  bool closable_ = true;
};
