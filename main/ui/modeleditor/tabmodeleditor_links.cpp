// What the Model Editor page offers the rest of the program (the run's questions, the reload after
// files changed elsewhere) and its list handlers: the name list's click and the coupler list's keys.
#include <QKeyEvent>
#include <QListWidget>

#include "controls/reportctrl.h"
#include "frame/menuedlg.h"
#include "modeleditor/tabmodeleditor.h"

namespace modeleditorlinks {

// The rows that follow an entry's "Name" row in a carrier and in a channel setup the page creates.
constexpr int kCarrierFieldRows = 13;
constexpr int kChannelFieldRows = 11;

// A key with which a list would move its selection: the arrows, the page and end keys, and the
// printable characters of its search by typing.
bool movesSelection(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return !event.text().isEmpty() && event.text().at(0).isPrint();
  }
}

}  // namespace modeleditorlinks

void ModelEditorPageLink::ReloadPages(const CMenueDlg& window) {
  auto* page = dynamic_cast<ModelEditorPageLink*>(window.tabPage(tabpage::kModelEditor));
  if (page == nullptr) return;
  page->LoadCarrierSettings();
  page->LoadChannelSettings();
  page->ResetAndReload();
}

std::string CTabModelEditor::GetSelectedSubgroup() const { return selectedSubgroup(); }

// Showing the first entry shows its coupling record with it.
void CTabModelEditor::ResetAndReload() { ResetSelection(); }

void CTabModelEditor::connectLinkedLists() {
  connect(names_, &QListWidget::itemChanged, this, &CTabModelEditor::keepOneChannelTicked);
  connect(names_, &QAbstractItemView::clicked, this, &CTabModelEditor::OnClickNameList);
  couplers_->installEventFilter(this);
}

// A TETRA entry names one channel setup: ticking one unticks the others.
void CTabModelEditor::keepOneChannelTicked(QListWidgetItem* item) {
  if (!channelLoaded_ || item == nullptr || item->checkState() != Qt::Checked) return;
  QSignalBlocker block(names_);
  for (int row = 0; row < names_->count(); ++row)
    if (names_->item(row) != item) names_->item(row)->setCheckState(Qt::Unchecked);
}

void CTabModelEditor::OnClickNameList() {
  const int selected = names_->currentRow();
  // The entry's own "Name" row: a field value equal to the name is no match.
  int nameRow = -1;
  if (selected >= 0) {
    const QString name = names_->item(selected)->text();
    for (int row = 0; row < fields_->GetItemCount() && nameRow < 0; ++row)
      if (fields_->GetItemText(row, 0) == QLatin1String("Name") && fields_->GetItemText(row, 1) == name) nameRow = row;
  }
  if (nameRow >= 0) {
    const uint32_t selectedAndFocused = ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED;
    fields_->SetItemState(-1, 0, ListControl::LVIS_SELECTED);
    fields_->SetItemState(nameRow, selectedAndFocused, selectedAndFocused);
    // Below the top row the list scrolls on to the entry's last field, so that its fields show.
    const int last = fields_->GetItemCount() - 1;
    int shown = nameRow;
    if (nameRow > 0 && nameRow > fields_->GetTopIndex()) {
      shown = last;
      if (carrierLoaded_ && nameRow + modeleditorlinks::kCarrierFieldRows <= last)
        shown = nameRow + modeleditorlinks::kCarrierFieldRows;
      else if (channelLoaded_ && nameRow + modeleditorlinks::kChannelFieldRows <= last)
        shown = nameRow + modeleditorlinks::kChannelFieldRows;
    }
    fields_->EnsureVisible(shown);
  }
  update();
}

bool CTabModelEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == couplers_ && event->type() == QEvent::KeyPress) {
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    OnKeydownCouplerList(keyEvent->key());
    // Up and Down have moved the selection; no other key may move it away from the coupler whose
    // values show (the list's own jumps and its search by typed letters are kept out).
    return modeleditorlinks::movesSelection(*keyEvent);
  }
  return QWidget::eventFilter(watched, event);
}

void CTabModelEditor::OnKeydownCouplerList(int key) {
  AskSaveCouplingValues();
  const int count = couplers_->GetItemCount();
  const int selected = couplers_->GetNextItem(-1, ListControl::LVNI_SELECTED) + 1;
  int shown = selected;
  if (key == Qt::Key_Up && selected > 1) shown = selected - 1;
  if (key == Qt::Key_Down && selected < count) shown = selected + 1;
  if (shown != selected) {
    const uint32_t selectedAndFocused = ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED;
    couplers_->SetItemState(-1, 0, ListControl::LVIS_SELECTED);
    couplers_->SetItemState(shown - 1, selectedAndFocused, selectedAndFocused);
  }
  ShowCouplingValues(shown);
}
