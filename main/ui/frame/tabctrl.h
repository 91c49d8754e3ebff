#pragma once
#include <QTabWidget>
#include <functional>

// The main window's tab control with dialog pages. It refuses to switch to the locked page (-1 for
// none) and, while switching is blocked (a test runs), to any other page; a refused switch shows
// the previously shown page again. A click on the tab strip is reported after any switch it made.
//
// A page may be added for later: its tab is there at once, the page itself is made the first time
// its tab is shown or the program asks for it (GetSSLPage), inside a holder that fills the tab.
class CTabCtrlSSL : public QTabWidget {
  Q_OBJECT

 public:
  using PageFactory = std::function<QWidget*(QWidget* parent)>;

  explicit CTabCtrlSSL(QWidget* parent = nullptr);

  // Adds the page under its title at the index.
  int AddSSLPage(const QString& title, int index, QWidget* page);
  // Adds the tab of a page that create makes when the page is first needed.
  int AddLazySSLPage(const QString& title, int index, PageFactory create);

  // The page of a tab, made now when it was added for later and not made yet; null for no tab.
  QWidget* GetSSLPage(int index);
  // The page of a tab when it exists, else null (nothing is made).
  QWidget* FindSSLPage(int index) const;

  // Shows a page from the program (not refused: the locks apply to the user's switches).
  void SetActiveSSLPage(int index);

  int GetLockedPage() const { return lockedPage_; }
  void SetLockedPage(int index) { lockedPage_ = index; }
  bool IsSwitchingBlocked() const { return switchingBlocked_; }
  void SetSwitchingBlocked(bool blocked) { switchingBlocked_ = blocked; }

 signals:
  // A click on the tab strip (after the switch it asked for was made or refused).
  void tabStripClicked();
  // A page added for later has just been made.
  void pageCreated(int index, QWidget* page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class LazyPageHolder;
  void onCurrentChanged(int index);
  void holderShown(LazyPageHolder& holder);
  // Whether a switch to the page that is not made by the program is refused.
  bool refusesSwitchTo(int index) const;

  int lockedPage_ = -1;
  bool switchingBlocked_ = false;
  int shown_ = -1;
  bool reverting_ = false;
};
