#include "controls/tooltiplistctrl.h"

#include <QHelpEvent>
#include <QToolTip>
#include <utility>

CToolTipListCtrl::CToolTipListCtrl(QWidget* parent) : ListControl(parent) {}

CToolTipListCtrl::~CToolTipListCtrl() { ClearToolTips(); }

bool CToolTipListCtrl::DeleteAllItems() {
  const bool ok = ListControl::DeleteAllItems();
  if (ok) ClearToolTips();
  return ok;
}

bool CToolTipListCtrl::DeleteItem(int row) {
  const bool ok = ListControl::DeleteItem(row);
  if (ok)
    for (int column = 0; column < 100; ++column) m_toolTips.remove(key(row, column));
  return ok;
}

void CToolTipListCtrl::ClearToolTips() { m_toolTips.clear(); }

bool CToolTipListCtrl::SetCellToolTip(int row, int column, const QString& text) {
  m_toolTips.insert(key(row, column), text);
  return true;
}

QString CToolTipListCtrl::GetCellToolTip(int row, int column) const { return m_toolTips.value(key(row, column)); }

uint16_t CToolTipListCtrl::SetHitMask(uint16_t mask) { return std::exchange(m_hitMask, mask); }

int CToolTipListCtrl::OnToolHitTest(const QPoint& point, ToolInfo* info) const {
  int column = -1;
  uint32_t flags = 0;
  const int row = SubItemHitTest(point, &column, &flags);
  if (!(flags & m_hitMask)) return -1;
  const int id = row * 100 + column;
  if (info) {
    info->window = this;
    info->id = id;
    info->rect = viewport()->rect();
  }
  return id;
}

QString CToolTipListCtrl::OnToolTipText(const QPoint& point) const {
  int column = -1;
  uint32_t flags = 0;
  const int row = SubItemHitTest(point, &column, &flags);
  if (!(flags & m_hitMask)) return QString();
  return m_toolTips.value(key(row, column));
}

bool CToolTipListCtrl::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return ListControl::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = OnToolTipText(help->pos());
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    int column = -1;
    const int row = SubItemHitTest(help->pos(), &column);
    QToolTip::showText(help->globalPos(), text, viewport(), GetSubItemRect(row, column));
  }
  return true;
}
