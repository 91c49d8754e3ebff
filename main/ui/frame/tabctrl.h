#pragma once
#include <QTabWidget>

// The main window's tab control with dialog pages. It refuses to switch to the locked page (-1 for
// none) and, while switching is blocked (a test runs), to any other page; a refused switch shows
// the previously shown page again. A click on the tab strip is reported after any switch it made.
class CTabCtrlSSL : public QTabWidget {
  Q_OBJECT

 public:
  explicit CTabCtrlSSL(QWidget* parent = nullptr);

  // Adds the page under its title at the index.
  int AddSSLPage(const QString& title, int index, QWidget* page);

  // Shows a page from the program (not refused: the locks apply to the user's switches).
  void SetActiveSSLPage(int index);

  int GetLockedPage() const { return lockedPage_; }
  void SetLockedPage(int index) { lockedPage_ = index; }
  bool IsSwitchingBlocked() const { return switchingBlocked_; }
  void SetSwitchingBlocked(bool blocked) { switchingBlocked_ = blocked; }

 signals:
  // A click on the tab strip (after the switch it asked for was made or refused).
  void tabStripClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onCurrentChanged(int index);

  int lockedPage_ = -1;
  bool switchingBlocked_ = false;
  int shown_ = -1;
  bool reverting_ = false;
};
