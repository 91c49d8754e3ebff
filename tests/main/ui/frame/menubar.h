#pragma once
// The main window's menu bar as a technician uses it: a menu title clicked, then each item of the
// path.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <vector>

#include "frame/menuedlg.h"

namespace uitest {

// Chooses the path from the menu bar; false when a menu on the way does not open or an item is not
// there. A greyed item is clicked as well (it starts nothing) and its menu stays open.
inline bool chooseFromMenuBar(CMenueDlg& window, const std::vector<QString>& path) {
  auto* bar = window.findChild<QMenuBar*>();
  auto find = [](const QList<QAction*>& actions, const QString& text) -> QAction* {
    for (QAction* action : actions)
      if (action->text() == text) return action;
    return nullptr;
  };
  QAction* title = find(bar->actions(), path.front());
  if (title == nullptr) return false;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  QMenu* menu = title->menu();
  for (size_t level = 1; level < path.size(); ++level) {
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) return false;
    QAction* item = find(menu->actions(), path[level]);
    if (item == nullptr) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    if (item->menu() != nullptr) menu = item->menu();
  }
  return true;
}

}  // namespace uitest
