/*
 * Exercises a list control whose rows can be dragged, copied, pasted, deleted and moved, checking
 * the row order, the selection and the data that goes with each row. A drag runs through
 * OnBegindrag, OnMouseMove and OnLButtonUp in that order; most tests call these handlers directly,
 * and one sends real mouse events instead. OnBegindrag is given a point in the viewport, but
 * OnMouseMove a point on the screen. Rows are filled with texts derived from their first number,
 * so a row can still be recognised after it has moved. The clipboard belongs to the whole
 * application, so a test sets or clears it before relying on its content.
 */
#include "controls/dragdroplistctrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace dragdroplistctrl_test {

class DragDropList : public testing::Test {
 protected:
  // Rows "0" to "<rows-1>" with the further columns "<row>b", "<row>c".
  void fill(int rows, int height = 300) {
    list.resize(300, height);
    // The columns come before the rows, whose further texts need them. Each call adds three more,
    // so a test that fills twice has to delete the old ones first.
    for (int column = 0; column < 3; ++column) list.InsertColumn(column, QStringLiteral("C%1").arg(column), 0, 80);
    for (int row = 0; row < rows; ++row) {
      list.InsertItem(row, QString::number(row));
      list.SetItemText(row, 1, QStringLiteral("%1b").arg(row));
      list.SetItemText(row, 2, QStringLiteral("%1c").arg(row));
    }
    list.show();
    // The tests take row rectangles and screen positions from the list, which need a window that
    // is really shown. A failure here ends only this helper, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  void select(std::initializer_list<int> rows) {
    // The last argument is the mask: a state of 0 under LVIS_SELECTED clears the selection and
    // leaves the other states, such as the focus, as they are.
    for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemState(row, 0, ListControl::LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
  }
  std::vector<QString> firstColumn() const {
    std::vector<QString> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, 0));
    return texts;
  }
  std::vector<int> selected() const {
    std::vector<int> rows;
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (list.GetItemState(row, ListControl::LVIS_SELECTED)) rows.push_back(row);
    return rows;
  }
  // Converts to screen coordinates, the form OnMouseMove is given, unlike the viewport point for
  // OnBegindrag.
  QPoint globalAtRow(int row) const { return list.viewport()->mapToGlobal(list.GetItemRect(row).center()); }
  static std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> result;
    for (const char* text : list) result.push_back(QString::fromLatin1(text));
    return result;
  }

  CDragDropListCtrl list;
};

TEST_F(DragDropList, DroppedRowsArriveTogetherAndStaySelected) {
  // Dragged rows land directly below the target, in their own order, whichever way they came.
  // Dropping 1 and 2 on row 4 and dropping 3 and 4 on row 0 therefore both give 0, 3, 4, 1, 2. In
  // the split case 1, 2, 3 remain, and 0 and 4 go in after 2, at indexes 2 and 3.
  struct {
    const char* name;
    std::initializer_list<int> dragged;
    int target;
    std::vector<QString> order;
    std::vector<int> selection;
  } cases[] = {
      {"down onto the last row", {1, 2}, 4, texts({"0", "3", "4", "1", "2"}), {3, 4}},
      {"up onto the first row", {3, 4}, 0, texts({"0", "3", "4", "1", "2"}), {1, 2}},
      {"split selection to the middle", {0, 4}, 2, texts({"1", "2", "0", "4", "3"}), {2, 3}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same list serves every case, so rows and columns both go before it is filled again.
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0) list.DeleteColumn(0);
    fill(5);
    select(c.dragged);
    list.OnBegindrag(list.GetItemRect(*c.dragged.begin()).center());
    ASSERT_TRUE(list.IsDragging());
    list.OnMouseMove(globalAtRow(c.target));
    EXPECT_EQ(list.GetDropRow(), c.target);
    EXPECT_TRUE(list.GetItemState(c.target, ListControl::LVIS_SELECTED));  // the target mark
    list.OnLButtonUp();
    EXPECT_FALSE(list.IsDragging());
    EXPECT_EQ(firstColumn(), c.order);
    // The target was marked by selecting it, and that mark must be gone after the drop: in the
    // first case row "4" ends at index 2 and only 3 and 4 are selected.
    EXPECT_EQ(selected(), c.selection);
    // Every column travelled with its row.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(list.GetItemText(row, 2), list.GetItemText(row, 0) + QLatin1Char('c'));
  }
}

TEST_F(DragDropList, BelowTheLastRowTheLastMarkStays) {
  fill(4);
  list.SetItemData(0, 11);
  list.SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES);
  list.SetCheck(0);
  select({0});
  list.OnBegindrag(list.GetItemRect(0).center());
  list.OnMouseMove(globalAtRow(2));
  // A point in the empty area under row 3 hits no row, so the target stays at row 2, the last one
  // the pointer was over, and does not jump to the end.
  list.OnMouseMove(list.viewport()->mapToGlobal(QPoint(20, list.GetItemRect(3).bottom() + 30)));
  EXPECT_EQ(list.GetDropRow(), 2);
  list.OnLButtonUp();
  EXPECT_EQ(firstColumn(), texts({"1", "2", "0", "3"}));
  // Row "0" now sits at index 2, and its item data and its tick have gone there with it.
  EXPECT_EQ(list.GetItemData(2), 11u);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(DragDropList, PointerAboveTheRowsScrollsAndMovesTheTarget) {
  // Forty rows in a window 160 pixels high, so that there is something to scroll.
  fill(40, 160);
  list.ScrollLines(10);
  // The positions below are counted from the top row actually reached, not from an assumed 10.
  const int top = list.GetTopIndex();
  ASSERT_GT(top, 0);
  select({top + 2});
  list.OnBegindrag(list.GetItemRect(top + 2).center());
  list.OnMouseMove(globalAtRow(top + 1));
  EXPECT_EQ(list.GetDropRow(), top + 1);
  list.OnMouseMove(list.viewport()->mapToGlobal(QPoint(20, -5)));  // over the header
  EXPECT_TRUE(list.IsScrollTimerActive());
  EXPECT_EQ(list.GetScrollDirection(), 1);
  EXPECT_EQ(list.GetDropRow(), top + 1);
  // The tick is called by hand, so the test need not wait for the timer. Each one scrolls up a
  // line and takes the target along: top + 1, then top, then top - 1.
  list.OnTimer();
  EXPECT_EQ(list.GetTopIndex(), top - 1);
  EXPECT_EQ(list.GetDropRow(), top);
  list.OnTimer();
  EXPECT_EQ(list.GetDropRow(), top - 1);
  // Back over the rows, the scrolling has to stop, or the list would run on under the pointer.
  list.OnMouseMove(globalAtRow(top + 1));
  EXPECT_FALSE(list.IsScrollTimerActive());
  list.OnMouseMove(list.viewport()->mapToGlobal(QPoint(20, list.viewport()->height() + 5)));
  EXPECT_EQ(list.GetScrollDirection(), 2);
  // The button is released while the pointer is still below the viewport, so the drop itself must
  // stop the timer.
  list.OnLButtonUp();
  EXPECT_FALSE(list.IsScrollTimerActive());
}

TEST_F(DragDropList, MouseDragWithTheSingleSelectionStyle) {
  fill(5);
  list.ModifyStyle(0, ListControl::LVS_SINGLESEL);
  const QPoint start = list.GetItemRect(1).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, start);
  ASSERT_EQ(selected(), std::vector<int>{1});
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
  // A small move comes first; the drag has to be running after the second one, 30 pixels from the
  // press.
  QTest::mouseMove(list.viewport(), start + QPoint(0, 3));
  QTest::mouseMove(list.viewport(), start + QPoint(0, 30));
  ASSERT_TRUE(list.IsDragging());
  // The style is lifted for the drag, as the target is marked by selecting it, and it is set again
  // after the drop.
  EXPECT_FALSE(list.GetStyle() & ListControl::LVS_SINGLESEL);
  EXPECT_FALSE(list.GetDragImage().isNull());
  QTest::mouseMove(list.viewport(), list.GetItemRect(3).center());
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.GetItemRect(3).center());
  EXPECT_FALSE(list.IsDragging());
  // Row "1" dropped on row 3 goes below it, which is index 3 once its old place has closed up.
  EXPECT_EQ(firstColumn(), texts({"0", "2", "3", "1", "4"}));
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_TRUE(list.GetStyle() & ListControl::LVS_SINGLESEL);
}

TEST_F(DragDropList, CopyAndPasteThroughTheClipboard) {
  fill(3);
  select({0, 2});
  list.CopySelection();
  // Each field ends with ';', the last one too, while the line break stands only between rows.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0;0b;0c;\n2;2b;2c;"));

  // Below the focused row, selected; fields without their ';' and beyond the columns are dropped.
  QApplication::clipboard()->setText(QStringLiteral("a;b;c;\nd;e;f;g;\nno fields\nh;i"));
  list.SetItemState(0, ListControl::LVIS_FOCUSED, ListControl::LVIS_FOCUSED);
  list.PasteRows();
  // Three rows come from four lines: "g" is a fourth field for three columns, "no fields" has no
  // ';' and gives no row, and "h;i" keeps only "h".
  EXPECT_EQ(firstColumn(), texts({"0", "a", "d", "h", "1", "2"}));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.GetItemText(2, 2), QStringLiteral("f"));
  EXPECT_EQ(list.GetItemText(3, 1), QString());
  // The focus moves to the last pasted row.
  EXPECT_EQ(list.GetNextItem(-1, ListControl::LVNI_FOCUSED), 3);

  // Without a focused row the rows go to the top.
  list.SetItemState(3, 0, ListControl::LVIS_FOCUSED);
  QApplication::clipboard()->setText(QStringLiteral("x;y;z;"));
  list.PasteRows();
  EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("x"));

  // Cut copies and deletes.
  select({0, 1});
  list.CutSelection();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x;y;z;\n0;0b;0c;"));
  // Six rows and the pasted "x" make seven, less the two that were cut.
  EXPECT_EQ(list.GetItemCount(), 5);
}

TEST_F(DragDropList, DeleteAndMoveTheSelection) {
  fill(5);
  select({2, 3});
  list.DeleteSelection();
  EXPECT_EQ(firstColumn(), texts({"0", "1", "4"}));
  // The selection passes to the row that moved up into the first deleted index, here "4" at index
  // 2.
  EXPECT_EQ(selected(), std::vector<int>{2});
  select({2});
  list.DeleteSelection();
  EXPECT_EQ(selected(), std::vector<int>{1});  // the last row, as index 2 is gone

  list.DeleteAllItems();
  // The columns are still there, so only the rows are added again.
  for (int row = 0; row < 4; ++row) list.InsertItem(row, QString::number(row));
  list.SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES);
  list.SetCheck(2);
  select({2, 3});
  list.MoveSelectionUp();
  EXPECT_EQ(firstColumn(), texts({"0", "2", "3", "1"}));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  // Unlike a drag, which carries the tick along: row "2" was ticked at index 2, and after the move
  // the tick belongs to row "3".
  EXPECT_TRUE(list.GetCheck(2));  // ticks stay where they were
  // Row 0 cannot go higher, and that holds back the whole selection: row 2 does not move either.
  // The same goes for the last row on the way down.
  select({0, 2});
  list.MoveSelectionUp();
  EXPECT_EQ(firstColumn(), texts({"0", "2", "3", "1"}));
  select({1, 3});
  list.MoveSelectionDown();
  EXPECT_EQ(firstColumn(), texts({"0", "2", "3", "1"}));
  select({1});
  list.MoveSelectionDown();
  EXPECT_EQ(firstColumn(), texts({"0", "3", "2", "1"}));
  EXPECT_EQ(selected(), std::vector<int>{2});
}

TEST_F(DragDropList, EditMenu) {
  fill(2);
  // Paste is offered only when the clipboard has something to paste, so what an earlier test left
  // there must go.
  QApplication::clipboard()->clear();
  std::unique_ptr<QMenu> menu = list.CreateEditMenu();
  QStringList shown;
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    if (action->data().toInt() == CDragDropListCtrl::ID_EDIT_PASTE) paste = action;
  }
  EXPECT_EQ(shown, (QStringList{"Copy          Ctrl+C", "Cut             Ctrl+X", "Paste          Ctrl+V",
                                "Delete            Del", "-", "Move up          F8", "Move down     F9"}));
  ASSERT_TRUE(paste);
  EXPECT_FALSE(paste->isEnabled());
  QApplication::clipboard()->setText(QStringLiteral("p;"));
  // The state of Paste is settled when the menu is created, which is why a new menu is made after
  // the clipboard changes.
  EXPECT_TRUE(list.CreateEditMenu()->actions()[2]->isEnabled());

  // The result does not tell whether the command is known: Copy gives false just as the unknown 0
  // does.
  EXPECT_FALSE(list.OnEditCommand(CDragDropListCtrl::ID_EDIT_COPY));
  EXPECT_FALSE(list.OnEditCommand(0));
  EXPECT_TRUE(list.OnEditCommand(CDragDropListCtrl::ID_EDIT_MOVEDOWN));

  // The menu shown at the pointer carries out the chosen command.
  select({1});
  // Queued beforehand because ShowEditMenu does not return until the menu closes; the timer fires
  // while it is open, picks Delete by its command id and confirms with Return.
  QTimer::singleShot(0, [] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : popup->actions())
        if (action->data().toInt() == CDragDropListCtrl::ID_EDIT_DELETE) popup->setActiveAction(action);
      QTest::keyClick(popup, Qt::Key_Return);
    }
  });
  // Starts at -1 so that the 0 checked below must have been written by the call.
  long result = -1;
  EXPECT_TRUE(list.ShowEditMenu(&result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.GetItemCount(), 1);
}

}  // namespace dragdroplistctrl_test
