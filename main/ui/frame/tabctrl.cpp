#include "frame/tabctrl.h"

#include <QEvent>
#include <QTabBar>

CTabCtrlSSL::CTabCtrlSSL(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, &CTabCtrlSSL::onCurrentChanged);
  tabBar()->installEventFilter(this);
}

int CTabCtrlSSL::AddSSLPage(const QString& title, int index, QWidget* page) {
  int at = insertTab(index, page, title);
  if (shown_ < 0) shown_ = currentIndex();
  return at;
}

void CTabCtrlSSL::SetActiveSSLPage(int index) {
  reverting_ = true;
  setCurrentIndex(index);
  reverting_ = false;
  shown_ = currentIndex();
}

void CTabCtrlSSL::onCurrentChanged(int index) {
  if (reverting_) return;
  const bool refused = switchingBlocked_ || (lockedPage_ >= 0 && index == lockedPage_);
  if (refused && shown_ >= 0 && shown_ != index) {
    reverting_ = true;
    setCurrentIndex(shown_);
    reverting_ = false;
    return;
  }
  shown_ = index;
}

bool CTabCtrlSSL::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease) emit tabStripClicked();
  return QTabWidget::eventFilter(watched, event);
}
