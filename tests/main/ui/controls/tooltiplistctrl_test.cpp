#include "controls/tooltiplistctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace tooltiplistctrl_test {

class ToolTipList : public testing::Test {
 protected:
  void SetUp() override {
    list.resize(400, 200);
    for (int column = 0; column < 4; ++column) list.InsertColumn(column, QStringLiteral("C%1").arg(column), 0, 80);
    for (int row = 0; row < 5; ++row) list.InsertItem(row, QStringLiteral("row %1").arg(row));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  QPoint cell(int row, int column) const { return list.GetSubItemRect(row, column).center(); }

  CToolTipListCtrl list;
};

TEST_F(ToolTipList, ShowsTheCellsTextOnlyOverThatCellsLabel) {
  EXPECT_TRUE(list.SetCellToolTip(2, 3, QStringLiteral("limit from the model table")));
  EXPECT_EQ(list.GetCellToolTip(2, 3), QStringLiteral("limit from the model table"));
  EXPECT_EQ(list.GetCellToolTip(2, 2), QString());

  CToolTipListCtrl::ToolInfo info;
  EXPECT_EQ(list.OnToolHitTest(cell(2, 3), &info), 203);
  EXPECT_EQ(info.window, &list);
  EXPECT_EQ(list.OnToolTipText(cell(2, 3)), QStringLiteral("limit from the model table"));
  EXPECT_EQ(list.OnToolTipText(cell(2, 2)), QString());
  EXPECT_EQ(list.OnToolTipText(cell(1, 3)), QString());
  const QPoint belowTheRows(cell(2, 3).x(), list.GetItemRect(4).bottom() + 20);
  EXPECT_EQ(list.OnToolHitTest(belowTheRows, nullptr), -1);

  // Over an image the label is not hit with the default mask.
  QPixmap image(16, 16);
  image.fill(Qt::red);
  list.SetImageList({image});
  list.SetCellToolTip(0, 0, QStringLiteral("first"));
  list.SetItemImage(0, 0, 0);
  QApplication::processEvents();
  const QRect first = list.GetSubItemRect(0, 0);
  EXPECT_EQ(list.OnToolTipText(QPoint(first.left() + 8, first.center().y())), QString());
  EXPECT_EQ(list.OnToolTipText(QPoint(first.right() - 4, first.center().y())), QStringLiteral("first"));
  EXPECT_EQ(list.SetHitMask(ListControl::LVHT_ONITEMICON | ListControl::LVHT_ONITEMLABEL),
            ListControl::LVHT_ONITEMLABEL);
  EXPECT_EQ(list.OnToolTipText(QPoint(first.left() + 8, first.center().y())), QStringLiteral("first"));
  list.SetHitMask(0);
  EXPECT_EQ(list.OnToolHitTest(cell(2, 3), nullptr), -1);
}

TEST_F(ToolTipList, AToolTipEventShowsTheText) {
  list.SetCellToolTip(1, 1, QStringLiteral("shown"));
  list.SetCellToolTip(3, 2, QStringLiteral("three"));
  QHelpEvent help(QEvent::ToolTip, cell(1, 1), list.viewport()->mapToGlobal(cell(1, 1)));
  QApplication::sendEvent(list.viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("shown"));
  QHelpEvent none(QEvent::ToolTip, cell(3, 1), list.viewport()->mapToGlobal(cell(3, 1)));
  QApplication::sendEvent(list.viewport(), &none);
  EXPECT_FALSE(none.isAccepted());
  EXPECT_NE(QToolTip::text(), QStringLiteral("three"));
}

TEST_F(ToolTipList, DeletingRowsRemovesTheirTexts) {
  list.SetCellToolTip(2, 3, QStringLiteral("two"));
  list.SetCellToolTip(3, 0, QStringLiteral("three"));
  EXPECT_TRUE(list.DeleteItem(2));
  EXPECT_EQ(list.GetCellToolTip(2, 3), QString());
  // The texts of the rows below keep their keys.
  EXPECT_EQ(list.GetCellToolTip(3, 0), QStringLiteral("three"));
  EXPECT_FALSE(list.DeleteItem(9));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetCellToolTip(3, 0), QString());
}

}  // namespace tooltiplistctrl_test
