/*
 * Keeps the check marks of a list in step with a selection number and handles the clicks itself.
 * setUp prepares styles and column, fill replaces the rows, and setMask ticks them; it sizes the
 * marks by the row count, so it has to follow fill. Mouse presses on the viewport reach click
 * through the event filter, and mask reads the marks back.
 */
#include "reports/printoutchecks.h"

#include <QMouseEvent>

#include "PrintLayout.h"
#include "common/stationtext.h"
#include "controls/listcontrol.h"

PrintoutChecks::PrintoutChecks(ListControl* list) : QObject(list), list_(list), viewport_(list->viewport()) {
  viewport_->installEventFilter(this);
}

void PrintoutChecks::setUp(const QString& column, int width, bool header) {
  // The first argument takes styles away and the second adds them, so a repeated call can switch
  // the header on or off.
  list_->ModifyStyle(header ? ListControl::LVS_NOCOLUMNHEADER : 0,
                     ListControl::LVS_SINGLESEL | (header ? 0 : ListControl::LVS_NOCOLUMNHEADER));
  list_->SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES);
  // A second setUp finds the column in place and adds no other.
  if (list_->GetColumnCount() == 0) list_->InsertColumn(0, column, ListControl::LVCFMT_LEFT, width);
}

void PrintoutChecks::fill(const QString& items) {
  list_->DeleteAllItems();
  for (const std::string& item : printout::Items(stationtext::bytes(items)))
    list_->InsertItem(list_->GetItemCount(), stationtext::text(item));
}

void PrintoutChecks::setMask(int mask) {
  const std::vector<bool> checks = printout::Checks(mask, static_cast<size_t>(list_->GetItemCount()));
  for (size_t i = 0; i < checks.size(); ++i) list_->SetCheck(static_cast<int>(i), checks[i]);
}

int PrintoutChecks::mask() const {
  std::vector<bool> checks;
  for (int i = 0; i < list_->GetItemCount(); ++i) checks.push_back(list_->GetCheck(i));
  return printout::Mask(checks);
}

void PrintoutChecks::click(int row) {
  if (row < 0 || row >= list_->GetItemCount()) return;
  const bool checked = !list_->GetCheck(row);
  list_->SetCheck(row, checked);
  if (row == 0)
    for (int i = 1; i < list_->GetItemCount(); ++i) list_->SetCheck(i, checked);
}

// Every click inverts the item under it exactly once, on its check box or beside it.
bool PrintoutChecks::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is compared by its address only: while the list is destroyed it still sends events.
  if (event->type() == QEvent::MouseButtonPress && watched == viewport_) {
    const int row = list_->HitTest(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (row >= 0) {
      // The press is swallowed below, so the row has to be selected and focused here.
      list_->SetItemState(row, ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED,
                          ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED);
      click(row);
    }
    // Consumed even below the last row: if the list saw the press too, it could toggle the check
    // box again.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
