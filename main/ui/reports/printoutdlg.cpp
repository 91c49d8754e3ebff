#include "reports/printoutdlg.h"

#include <QMouseEvent>

#include "PrintLayout.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/listcontrol.h"

CPrintOut::CPrintOut(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("Dialog"));
  setControlId(this, 228);
  resize(dlu::toPixels(186, 160));
  m_list = new ListControl(this);
  setControlId(m_list, 1310);
  m_list->setGeometry(dlu::toPixels(7, 7, 172, 126));
  m_list->viewport()->installEventFilter(this);
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(75, 139, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CPrintOut::OnOK);
  connect(addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(129, 139, 50, 14)), &QPushButton::clicked, this,
          &CPrintOut::reject);
}

void CPrintOut::OnInitDialog() {
  m_list->ModifyStyle(0, ListControl::LVS_SINGLESEL | ListControl::LVS_NOCOLUMNHEADER);
  m_list->SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES);
  if (m_list->GetColumnCount() == 0)
    m_list->InsertColumn(0, QStringLiteral("Measurements"), ListControl::LVCFMT_LEFT, 320);
  FillList();
  SetChecks(mask);
}

void CPrintOut::FillList() {
  m_list->DeleteAllItems();
  for (const std::string& item : printout::Items(stationtext::bytes(items)))
    m_list->InsertItem(m_list->GetItemCount(), stationtext::text(item));
}

void CPrintOut::SetChecks(int value) {
  const std::vector<bool> checks = printout::Checks(value, static_cast<size_t>(m_list->GetItemCount()));
  for (size_t i = 0; i < checks.size(); ++i) m_list->SetCheck(static_cast<int>(i), checks[i]);
}

void CPrintOut::OnListClick(int row) {
  if (row < 0 || row >= m_list->GetItemCount()) return;
  const bool checked = !m_list->GetCheck(row);
  m_list->SetCheck(row, checked);
  if (row == 0)
    for (int i = 1; i < m_list->GetItemCount(); ++i) m_list->SetCheck(i, checked);
}

void CPrintOut::OnOK() {
  std::vector<bool> checks;
  for (int i = 0; i < m_list->GetItemCount(); ++i) checks.push_back(m_list->GetCheck(i));
  const int value = printout::Mask(checks);
  if (value == -1) return;
  mask = value;
  done(win::IDOK);
}

// Every click inverts the item under it exactly once, on its check box or beside it.
bool CPrintOut::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
    const int row = m_list->HitTest(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (row >= 0) {
      m_list->SetItemState(row, ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED,
                           ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED);
      OnListClick(row);
    }
    return true;
  }
  return CRunDialog::eventFilter(watched, event);
}
