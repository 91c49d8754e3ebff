#include "modeleditor/activatedlg.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "PhoneCatalogue.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "filehelpers.h"

namespace activatedlg {

// Width of the tick box at the left of a row, in pixels.
constexpr int kTickBoxWidth = 15;

// Rows take their clicks here, so that a click toggles its tick exactly once.
class GroupList : public QListWidget {
 public:
  GroupList(CActivateDlg* dialog, QWidget* parent) : QListWidget(parent), dialog_(dialog) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    const int before = currentRow();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) setCurrentRow(index.row());
    if (index.isValid() && (index.row() == before || event->position().x() <= kTickBoxWidth))
      dialog_->OnClickGroupList(index.row(), true);
    event->accept();
  }

 private:
  CActivateDlg* dialog_;
};

}  // namespace activatedlg

CActivateDlg::CActivateDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(228, 150));
  description_ = new QLabel(this);
  setControlId(description_, kDescription);
  description_->setGeometry(dlu::toPixels(20, 16, 184, 16));
  description_->setWordWrap(true);
  list_ = new activatedlg::GroupList(this, this);
  setControlId(list_, kGroupList);
  list_->setGeometry(dlu::toPixels(20, 34, 184, 84));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  ok_ = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(165, 129, 50, 14));
  ok_->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(10, 129, 50, 14));
  connect(ok_, &QPushButton::clicked, this, &CActivateDlg::OnOkButton);
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CActivateDlg::OnInitDialog() {
  fullPath_ = GetInitDataPath("phonesall.ini");
  shownPath_ = GetInitDataPath("phones.ini");
  setWindowTitle(m_strCaption);
  description_->setText(m_strDescription);
  ok_->setText(m_strOkText);
  FillGroupList();
}

void CActivateDlg::FillGroupList() {
  list_->clear();
  groups_.clear();
  fullRead_ = phonecatalogue::ReadCatalogueRaw(fullPath_, fullText_);
  if (!fullRead_) return;
  auto* all = new QListWidgetItem(QStringLiteral("(Select all)"), list_);
  all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
  all->setCheckState(Qt::Unchecked);
  groups_ = phonecatalogue::MarkedNames(fullText_, "[", "]");
  for (const std::string& group : groups_) {
    auto* item = new QListWidgetItem(QString::fromLatin1(group.c_str()), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  if (m_strOkText == QLatin1String("Delete")) return;
  phonecatalogue::ReadCatalogueRaw(shownPath_, shownText_);
  size_t ticks = 0;
  for (const std::string& group : phonecatalogue::MarkedNames(shownText_, "[", "]")) {
    for (size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i] != group || isChecked(static_cast<int>(i) + 1)) continue;
      setChecked(static_cast<int>(i) + 1, true);
      ++ticks;
      break;
    }
  }
  if (ticks == groups_.size()) setChecked(0, true);
}

bool CActivateDlg::isChecked(int row) const {
  const QListWidgetItem* item = list_->item(row);
  return item && item->checkState() == Qt::Checked;
}

void CActivateDlg::setChecked(int row, bool checked) {
  if (QListWidgetItem* item = list_->item(row)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CActivateDlg::SetAllGroupChecks(bool checked) {
  for (int row = 1; row < list_->count(); ++row) setChecked(row, checked);
}

void CActivateDlg::UpdateSelectAllCheck() {
  bool all = list_->count() > 1;
  for (int row = 1; row < list_->count(); ++row) all = all && isChecked(row);
  setChecked(0, all);
}

void CActivateDlg::OnClickGroupList(int row, bool onTickBox) {
  if (row < 0 || row >= list_->count() || !onTickBox) return;
  const bool checked = !isChecked(row);
  setChecked(row, checked);
  if (row == 0)
    SetAllGroupChecks(checked);
  else
    UpdateSelectAllCheck();
}

void CActivateDlg::OnOkButton() {
  std::vector<std::string> ticked;
  std::vector<bool> ticks;
  for (size_t i = 0; i < groups_.size(); ++i) {
    ticks.push_back(isChecked(static_cast<int>(i) + 1));
    if (ticks.back()) ticked.push_back(groups_[i]);
  }
  if (m_strOkText == QLatin1String("Delete")) {
    if (MessageBox(this, QStringLiteral("Do you really want to delete the configuration?"), stationCaption(),
                   win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES) {
      phonecatalogue::ReadCatalogueRaw(shownPath_, shownText_);
      const std::string full = phonecatalogue::WithoutGroups(fullText_, ticked);
      phonecatalogue::WriteCatalogue(shownPath_, phonecatalogue::WithoutGroups(shownText_, ticked));
      if (fullRead_) phonecatalogue::WriteCatalogue(fullPath_, full);
    }
  } else if (fullRead_) {
    // Without the full catalogue there is nothing to activate: phones.ini stays as it is.
    phonecatalogue::WriteCatalogue(shownPath_, phonecatalogue::ActivatedText(fullText_, groups_, ticks));
  }
  if (onCatalogueChanged) onCatalogueChanged();
  done(win::IDOK);
}
