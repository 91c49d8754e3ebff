#include "frame/tabctrl.h"

#include <QEvent>
#include <QTabBar>

// Holds the tab of a page that is made when it is first shown or asked for; the page then fills it.
class CTabCtrlSSL::LazyPageHolder : public QWidget {
 public:
  LazyPageHolder(CTabCtrlSSL& tabs, PageFactory create) : QWidget(&tabs), tabs_(tabs), create_(std::move(create)) {}

  QWidget* page() const { return page_; }

  // Makes the page unless it exists; true when it was made now.
  bool make() {
    if (page_ || !create_) return false;
    // The factory runs once: a page that is being made and asked for again is not made twice.
    PageFactory create = std::move(create_);
    create_ = nullptr;
    page_ = create(this);
    if (!page_) return false;
    page_->setGeometry(rect());
    page_->show();
    return true;
  }

 protected:
  // The page fills its tab, as a page added at once does.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (page_) page_->setGeometry(rect());
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    tabs_.holderShown(*this);
  }

 private:
  CTabCtrlSSL& tabs_;
  PageFactory create_;
  QWidget* page_ = nullptr;
};

CTabCtrlSSL::CTabCtrlSSL(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, &CTabCtrlSSL::onCurrentChanged);
  tabBar()->installEventFilter(this);
}

int CTabCtrlSSL::AddSSLPage(const QString& title, int index, QWidget* page) {
  int at = insertTab(index, page, title);
  if (shown_ < 0) shown_ = currentIndex();
  return at;
}

int CTabCtrlSSL::AddLazySSLPage(const QString& title, int index, PageFactory create) {
  return AddSSLPage(title, index, new LazyPageHolder(*this, std::move(create)));
}

// A holder shown by a switch that is about to be refused (the locks) stays empty.
void CTabCtrlSSL::holderShown(LazyPageHolder& holder) {
  const int index = indexOf(&holder);
  if (!refusesSwitchTo(index) && holder.make()) emit pageCreated(index, holder.page());
}

bool CTabCtrlSSL::refusesSwitchTo(int index) const {
  if (reverting_ || shown_ < 0 || shown_ == index) return false;
  return switchingBlocked_ || (lockedPage_ >= 0 && index == lockedPage_);
}

QWidget* CTabCtrlSSL::GetSSLPage(int index) {
  QWidget* tab = widget(index);
  auto* holder = dynamic_cast<LazyPageHolder*>(tab);
  if (!holder) return tab;
  if (holder->make()) emit pageCreated(index, holder->page());
  return holder->page();
}

QWidget* CTabCtrlSSL::FindSSLPage(int index) const {
  QWidget* tab = widget(index);
  if (auto* holder = dynamic_cast<LazyPageHolder*>(tab)) return holder->page();
  return tab;
}

void CTabCtrlSSL::SetActiveSSLPage(int index) {
  reverting_ = true;
  setCurrentIndex(index);
  reverting_ = false;
  shown_ = currentIndex();
}

void CTabCtrlSSL::onCurrentChanged(int index) {
  if (reverting_) return;
  if (refusesSwitchTo(index)) {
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
