/*
 * Checks CReportCtrl through its own methods and through mouse and key events: columns, rows,
 * colours, row states, check boxes, the cell editor, styles and header images. Most tests share
 * the Report fixture and call fill first, which replaces the columns and rows and shows the list,
 * since clicks need real cell geometry. The cell texts name their original row and column, so a
 * test can tell which row moved or went away. Signals are recorded with spies created after the
 * preparation, so that they hold only what the tested action sent.
 */
#include "controls/reportctrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "controls/numericedit.h"

namespace reportctrl_test {

// A shown report list of `rows` rows with the texts "r<row>c<column>" in four columns.
class Report : public testing::Test {
 protected:
  // SetColumnHeader removes the former rows and columns, so a test may call this repeatedly. A
  // failing ASSERT leaves only this helper, and the calling test goes on.
  void fill(int rows, const char* header = "A,60;B,60;C,60;D,60") {
    // Four columns of 60 pixels need 240, so they fit the width without scrolling and each cell
    // centre can be clicked.
    list.resize(320, 240);
    ASSERT_TRUE(list.SetColumnHeader(QString::fromLatin1(header)));
    for (int row = 0; row < rows; ++row) {
      list.InsertItem(row, QStringLiteral("r%1c0").arg(row));
      // Column 0 already got its text from InsertItem.
      for (int column = 1; column < list.GetColumnCount(); ++column)
        list.SetItemText(row, column, QStringLiteral("r%1c%2").arg(row).arg(column));
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  QPoint cellCentre(int row, int column) const { return list.GetSubItemRect(row, column).center(); }
  // Item views receive mouse events in their viewport, and the cell rectangles are used in its
  // coordinates.
  void click(int row, int column) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(row, column)); }
  void clickCheckBox(int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.GetCheckBoxRect(row).center());
  }
  // The ticks in row order, so that a whole list can be compared in one expectation.
  std::vector<bool> ticks() const {
    std::vector<bool> result;
    for (int row = 0; row < list.GetItemCount(); ++row)
      result.push_back(list.MatchRowState(row, CReportCtrl::ROW_CHECKED));
    return result;
  }

  CReportCtrl list;
};

struct HeaderCase {
  const char* header;
  bool made;
  std::vector<std::tuple<QString, int, int>> columns;  // title, width, format
};

TEST_F(Report, ColumnHeaderTextMakesTheColumns) {
  // Semicolons separate columns, commas separate title, width and format. Without a width a column
  // gets 100, and format 1 centres, 2 aligns right, while 0, none or an unknown 7 align left.
  // Empty parts are skipped: ";;A" makes one column, and in "Title,,1" the 1 moves up to become
  // the width. A title of blanks is kept as it is.
  const HeaderCase cases[] = {
      {"A;B,50;C,60,2",
       true,
       {{"A", 100, CReportCtrl::LVCFMT_LEFT},
        {"B", 50, CReportCtrl::LVCFMT_LEFT},
        {"C", 60, CReportCtrl::LVCFMT_RIGHT}}},
      {";;A", true, {{"A", 100, CReportCtrl::LVCFMT_LEFT}}},
      {"Title,,1", true, {{"Title", 1, CReportCtrl::LVCFMT_LEFT}}},
      {"   ,23,1;  ,26,1;Description,321,0",
       true,
       {{"   ", 23, CReportCtrl::LVCFMT_CENTER},
        {"  ", 26, CReportCtrl::LVCFMT_CENTER},
        {"Description", 321, CReportCtrl::LVCFMT_LEFT}}},
      {"X, 40,7", true, {{"X", 40, CReportCtrl::LVCFMT_LEFT}}},
      {";;", false, {}},
  };
  // An old column and row are there first to show that the header text replaces everything. Even
  // ";;", which reports failure, leaves the list without columns and rows.
  list.InsertColumn(0, QStringLiteral("old"));
  list.InsertItem(0, QStringLiteral("old row"));
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(list.SetColumnHeader(QString::fromLatin1(c.header)), c.made);
    EXPECT_EQ(list.GetItemCount(), 0);
    // This has to stop the test on a mismatch, as the loop below indexes the expected columns by
    // the list's count.
    ASSERT_EQ(list.GetColumnCount(), static_cast<int>(c.columns.size()));
    for (int column = 0; column < list.GetColumnCount(); ++column) {
      ListColumn description;
      // The mask names the fields GetColumn is to fill in.
      description.mask = CReportCtrl::LVCF_FMT | CReportCtrl::LVCF_WIDTH;
      ASSERT_TRUE(list.GetColumn(column, description));
      EXPECT_EQ(list.GetHeaderText(column), std::get<0>(c.columns[column]));
      EXPECT_EQ(description.width, std::get<1>(c.columns[column]));
      EXPECT_EQ(description.format, std::get<2>(c.columns[column]));
    }
  }
}

TEST_F(Report, RowsTextsAndDataWithTheirLimits) {
  fill(0);
  // The first text goes to column 0 and the others to columns 1, 2 and 3. A null text leaves its
  // cell empty.
  EXPECT_EQ(list.InsertItemTexts(0, QStringLiteral("a"), {QStringLiteral("b"), QString(), QStringLiteral("d")}), 0);
  EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("a"));
  EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("b"));
  EXPECT_EQ(list.GetItemText(0, 2), QString());
  EXPECT_EQ(list.GetItemText(0, 3), QString());

  EXPECT_EQ(list.InsertItem(-1, QStringLiteral("x")), -1);
  // An index past the end appends and the real index is returned, whereas a negative one is
  // refused with -1.
  EXPECT_EQ(list.InsertItem(99, QStringLiteral("appended")), 1);
  // Inserting at 0 pushes "a" to row 1 and "appended" to row 2, the last valid row in the checks
  // below.
  EXPECT_EQ(list.InsertItem(CReportCtrl::LVIF_TEXT | CReportCtrl::LVIF_PARAM, 0, QStringLiteral("first"), 0, 0, -1, 77),
            0);
  EXPECT_EQ(list.GetItemData(0), 77u);
  EXPECT_TRUE(list.SetItemData(2, 5));
  EXPECT_EQ(list.GetItemData(2), 5u);
  EXPECT_FALSE(list.SetItemData(3, 5));
  // A row outside the list reads as 0, just like a stored 0. Only the result of SetItemData tells
  // them apart.
  EXPECT_EQ(list.GetItemData(3), 0u);
  EXPECT_FALSE(list.SetItemText(3, 0, QStringLiteral("no row")));
  EXPECT_FALSE(list.SetItemText(0, 4, QStringLiteral("no column")));

  ListItem item;
  // SetItem and GetItem handle the fields named in the mask, so text and data travel together
  // here.
  item.mask = CReportCtrl::LVIF_PARAM | CReportCtrl::LVIF_TEXT;
  item.item = 2;
  item.subItem = 1;
  item.text = QStringLiteral("set");
  item.param = 9;
  EXPECT_TRUE(list.SetItem(item));
  ListItem read;
  read.mask = CReportCtrl::LVIF_PARAM | CReportCtrl::LVIF_TEXT;
  read.item = 2;
  read.subItem = 1;
  ASSERT_TRUE(list.GetItem(read));
  EXPECT_EQ(read.param, 9u);
  EXPECT_EQ(read.text, QStringLiteral("set"));
}

TEST_F(Report, NumberAndDateTextsAreWrittenInTheirFixedForms) {
  fill(1);
  // Every case writes to the same cell through a different overload, so each also shows that the
  // former text is replaced.
  struct {
    std::function<bool()> set;
    const char* expected;
  } cases[] = {
      {[&] { return list.SetItemText(0, 1, 2.5, -1); }, "2.5"},
      {[&] { return list.SetItemText(0, 1, 3.0, -1); }, "3"},
      {[&] { return list.SetItemText(0, 1, 2.5, 2); }, "2.50"},
      {[&] { return list.SetItemText(0, 1, 1200.0, -1); }, "1200"},
      {[&] { return list.SetItemText(0, 1, -0.5, 0); }, "-0"},
      {[&] { return list.SetItemText(0, 1, -42); }, "-42"},
      {[&] { return list.SetItemText(0, 1, 4000000000u); }, "4000000000"},
      {[&] { return list.SetItemText(0, 1, 'x'); }, "x"},
      {[&] { return list.SetItemText(0, 1, QDateTime()); }, ""},
      {[&] { return list.SetItemText(0, 1, QDateTime(QDate(2015, 12, 31), QTime(0, 0))); }, "2015-12-31"},
      {[&] { return list.SetItemText(0, 1, QDateTime(QDate(2015, 12, 31), QTime(14, 5, 9))); }, "2015-12-31 14:05:09"},
      {[&] { return list.SetItemText(0, 1, QDateTime(QDate(1899, 12, 30), QTime(8, 0))); }, "08:00:00"},
      {[&] {
         // The flag picks one half of a value that has both. Without a flag, midnight drops the
         // time, and 1899-12-30, day zero of OLE Automation dates, drops the date.
         return list.SetItemText(0, 1, QDateTime(QDate(2015, 12, 31), QTime(14, 5)), CReportCtrl::VAR_DATEVALUEONLY);
       },
       "2015-12-31"},
      {[&] {
         return list.SetItemText(0, 1, QDateTime(QDate(2015, 12, 31), QTime(14, 5)), CReportCtrl::VAR_TIMEVALUEONLY);
       },
       "14:05:00"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_TRUE(c.set());
    EXPECT_EQ(list.GetItemText(0, 1), QString::fromLatin1(c.expected));
  }
}

TEST_F(Report, ColoursGoToACellARowAColumnOrEverything) {
  fill(3);
  const QColor red(255, 0, 0);
  const QColor plain = list.palette().color(QPalette::Text);
  // A negative index stands for all rows or all columns. In the last case neither 7 nor 9 exists,
  // which colours the whole list; its empty vector is covered by the separate test for everything
  // below.
  struct {
    int row, column;
    std::vector<std::pair<int, int>> coloured;
  } cases[] = {
      {-1, 2, {{0, 2}, {1, 2}, {2, 2}}},
      {1, -1, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {1, 2, {{1, 2}}},
      {7, 9, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    // An invalid colour for all cells takes them back to the palette, so no case sees the colours
    // of the one before.
    list.SetItemTextColor(-1, -1, QColor());
    list.SetItemTextColor(c.row, c.column, red);
    // True only if neither the row nor the column names an existing one: 1 and -1 is a row, 7 and
    // 9 is everything.
    const bool everything = !(c.row >= 0 && c.row < 3) && !(c.column >= 0 && c.column < 4);
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column) {
        const bool expected = everything || std::find(c.coloured.begin(), c.coloured.end(),
                                                      std::make_pair(row, column)) != c.coloured.end();
        EXPECT_EQ(list.GetItemTextColor(row, column), expected ? red : plain) << row << "," << column;
      }
  }
  list.SetItemBkColor(0, 1, Qt::yellow);
  EXPECT_EQ(list.GetItemBkColor(0, 1), QColor(Qt::yellow));
  EXPECT_EQ(list.GetItemBkColor(0, 0), list.palette().color(QPalette::Base));
  // A cell outside the list gives an invalid colour, while an existing cell without a colour of
  // its own gives the palette's.
  EXPECT_FALSE(list.GetItemBkColor(0, 4).isValid());
  EXPECT_FALSE(list.GetItemTextColor(3, 0).isValid());

  // Colours follow their column when columns come and go.
  list.InsertColumn(0, QStringLiteral("new"), CReportCtrl::LVCFMT_LEFT, 40);
  // The new column 0 moves the yellow cell from column 1 to 2. Deleting the column in front of it
  // then brings it back to 1.
  EXPECT_EQ(list.GetItemBkColor(0, 2), QColor(Qt::yellow));
  EXPECT_EQ(list.GetItemBkColor(0, 0), list.palette().color(QPalette::Base));
  list.DeleteColumn(1);
  EXPECT_EQ(list.GetItemBkColor(0, 1), QColor(Qt::yellow));
  // The view draws what the records hold.
  EXPECT_EQ(list.model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
}

TEST_F(Report, RowStateQueriesAndBulkOperations) {
  fill(5);
  list.SetCheckStyle(CReportCtrl::CHECK_NORMAL);
  // Searching backwards, both -1 and an index past the end start from the last row. Searching
  // forwards, a negative index starts at the first.
  EXPECT_EQ(list.FindPrevRow(CReportCtrl::ROW_ANY, -1), 4);
  EXPECT_EQ(list.FindPrevRow(CReportCtrl::ROW_ANY, 99), 4);
  EXPECT_EQ(list.FindNextRow(CReportCtrl::ROW_ANY, -1), 0);
  EXPECT_EQ(list.FindNextRow(CReportCtrl::ROW_ANY, -7), 0);
  // An empty mask matches no row, unlike ROW_ANY, and setting an empty state fails in the same
  // way.
  EXPECT_EQ(list.FindNextRow(0, -1), -1);

  EXPECT_FALSE(list.SetRowState(1, 0));
  EXPECT_FALSE(list.SetRowState(9, CReportCtrl::ROW_SELECTED));
  EXPECT_TRUE(list.SetRowState(1, CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_CHECKED | CReportCtrl::ROW_FOCUSED));
  EXPECT_EQ(list.GetRowState(1), CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_CHECKED | CReportCtrl::ROW_FOCUSED);
  // Each property is a pair of bits, and a row reports exactly one of each: plain row 0 yields the
  // three negative bits, not 0.
  EXPECT_EQ(list.GetRowState(0), CReportCtrl::ROW_UNSELECTED | CReportCtrl::ROW_UNCHECKED | CReportCtrl::ROW_UNFOCUSED);
  list.SetRowState(3, CReportCtrl::ROW_SELECTED);
  EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 2);
  // All bits of the mask must match. Rows 1 and 3 are selected, but only row 1 is ticked as well.
  EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_CHECKED), 1);
  // The given row is not part of the search: from row 1, itself selected, the next match is 3.
  EXPECT_EQ(list.FindNextRow(CReportCtrl::ROW_SELECTED, 1), 3);
  EXPECT_EQ(list.FindPrevRow(CReportCtrl::ROW_SELECTED, 3), 1);

  // 0 inverts the selection and 1 the ticks. Selected rows 1 and 3 become 0, 2 and 4, and the
  // single tick on row 1 becomes ticks on the four others.
  list.InvertRows(0);
  EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 3);
  EXPECT_FALSE(list.MatchRowState(1, CReportCtrl::ROW_SELECTED));
  list.InvertRows(1);
  EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, true, true}));

  // The result counts the matching rows, not the changed ones: row 1 was unticked already and
  // still counts.
  EXPECT_EQ(list.SetAllRowStates(CReportCtrl::ROW_ANY, CReportCtrl::ROW_UNCHECKED), 5);
  EXPECT_EQ(list.SetAllRowStates(0, CReportCtrl::ROW_CHECKED), 0);

  // Deleting by mask removes exactly the matching rows.
  list.SetAllRowStates(CReportCtrl::ROW_ANY, CReportCtrl::ROW_UNSELECTED);
  list.SetRowState(0, CReportCtrl::ROW_SELECTED);
  list.SetRowState(2, CReportCtrl::ROW_SELECTED);
  EXPECT_EQ(list.DeleteAllItems(CReportCtrl::ROW_SELECTED), 2);
  ASSERT_EQ(list.GetItemCount(), 3);
  // Rows 0 and 2 are gone and r1, r3 and r4 have moved up. Removing row 0 must not shift the
  // deletion meant for row 2 onto r3.
  EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("r1c0"));
  EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("r3c0"));
  EXPECT_EQ(list.DeleteAllItems(), 3);
  EXPECT_EQ(list.GetItemCount(), 0);
}

// Emptying a list pauses its painting and gives it back as the list had it: a parent holding
// its updates (a tab page switched to) leaves the list painting once the parent lets go.
TEST(ReportUpdates, EmptyingAListKeepsItsOwnPaintingSwitch) {
  QWidget page;
  auto* list = new CReportCtrl(&page);
  list->SetColumnHeader(QStringLiteral("A,60;"));
  list->InsertItem(0, QStringLiteral("row"));
  // Switching off the page's updates switches them off for its children too. If the list took that
  // inherited state for its own and set it again afterwards, it would count as explicitly disabled
  // and stay blank when the page is enabled.
  page.setUpdatesEnabled(false);
  EXPECT_EQ(list->DeleteAllItems(), 1);
  page.setUpdatesEnabled(true);
  EXPECT_TRUE(list->updatesEnabled());
  EXPECT_TRUE(list->viewport()->updatesEnabled());

  list->InsertItem(0, QStringLiteral("row"));
  list->setUpdatesEnabled(false);  // the owner's own pause outlasts the call
  EXPECT_EQ(list->DeleteAllItems(), 1);
  EXPECT_FALSE(list->updatesEnabled());
}

TEST_F(Report, InsertedRowsAndColumnsLeaveTheSelectionAsItWas) {
  fill(3);
  list.SetRowState(1, CReportCtrl::ROW_SELECTED);
  list.SetRowState(2, CReportCtrl::ROW_SELECTED);
  // The insertion falls between two selected rows: row 1 stays, the former row 2 moves to 3, and
  // the new row 2 must not pick up its selection.
  EXPECT_EQ(list.InsertItem(2, QStringLiteral("new")), 2);
  EXPECT_EQ(list.GetRowState(2) & CReportCtrl::ROW_SELECTED, 0);
  EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 2);
  // A column inserted in front must not disturb row selection either.
  EXPECT_EQ(list.InsertColumn(0, QStringLiteral("first"), CReportCtrl::LVCFMT_LEFT, 30), 0);
  EXPECT_TRUE(list.MatchRowState(1, CReportCtrl::ROW_SELECTED));
  EXPECT_TRUE(list.MatchRowState(3, CReportCtrl::ROW_SELECTED));
  EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 2);
}

TEST_F(Report, SingleCheckStyleKeepsOneTick) {
  fill(5);
  list.SetCheckStyle(CReportCtrl::CHECK_NORMAL);
  list.SetCheck(1);
  list.SetCheck(3);
  // Changing to the single style thins out existing ticks: of rows 1 and 3 only the first stays.
  list.SetCheckStyle(CReportCtrl::CHECK_SINGLE);
  EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false, false, false}));
  // A tick unticks the rows after it only; the bulk operation then keeps the first.
  list.SetCheck(4);
  // Rows 1 and 4 are ticked at this point. Ticking 2 clears 4 behind it but leaves 1 in front, so
  // two ticks remain even in the single style.
  list.SetCheck(2);
  EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true, false, false}));
  list.SetAllRowStates(CReportCtrl::ROW_ANY, CReportCtrl::ROW_CHECKED);
  EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(Report, CheckBoxClicksFollowTheCheckStyle) {
  // The clicked row's box is hit once under the given style. A signal is expected only where the
  // click changed a tick.
  struct {
    const char* name;
    int style;
    std::vector<bool> before;
    int clicked;
    std::vector<bool> after;
    bool signalled;
  } cases[] = {
      {"normal ticks", CReportCtrl::CHECK_NORMAL, {false, true, false, false}, 3, {false, true, false, true}, true},
      {"normal unticks", CReportCtrl::CHECK_NORMAL, {false, true, false, false}, 1, {false, false, false, false}, true},
      {"single moves the tick",
       CReportCtrl::CHECK_SINGLE,
       {false, true, false, false},
       3,
       {false, false, false, true},
       true},
      {"locked keeps the tick",
       CReportCtrl::CHECK_LOCKED,
       {false, true, false, false},
       1,
       {false, true, false, false},
       false},
      {"locked keeps no tick",
       CReportCtrl::CHECK_LOCKED,
       {false, true, false, false},
       2,
       {false, true, false, false},
       false},
  };
  fill(4);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ticks are prepared in the normal style, so that the rules of the tested style cannot
    // interfere. Each prepared set holds a single tick, which the change to the single style
    // keeps.
    list.SetCheckStyle(CReportCtrl::CHECK_NORMAL);
    for (int row = 0; row < 4; ++row) list.SetCheck(row, c.before[row]);
    list.SetCheckStyle(c.style);
    QSignalSpy checked(&list, &CReportCtrl::reportChecked);
    clickCheckBox(c.clicked);
    EXPECT_EQ(ticks(), c.after);
    ASSERT_EQ(checked.count(), c.signalled ? 1 : 0);
    if (c.signalled) {
      EXPECT_EQ(checked[0][0].toInt(), c.clicked);
      // The signal carries the row and the mouse message that caused it.
      EXPECT_EQ(checked[0][1].toInt(), CReportCtrl::WM_LBUTTONDOWN);
      // A click on the box also makes its row the focused and the only selected one.
      EXPECT_EQ(list.GetRowState(c.clicked) & (CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_FOCUSED),
                CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_FOCUSED);
      EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 1);
    }
  }
  // Without check boxes there is nothing to click.
  list.SetCheckStyle(CReportCtrl::CHECK_NONE);
  // A null rectangle tells the caller that the row has no check box.
  EXPECT_TRUE(list.GetCheckBoxRect(0).isNull());
}

TEST_F(Report, SpaceBarNeverTogglesACheckBox) {
  fill(2);
  list.SetCheckStyle(CReportCtrl::CHECK_NORMAL);
  // The space bar acts on the focused row, so without the focus this test would prove nothing.
  list.SetRowState(0, CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_FOCUSED);
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_FALSE(list.MatchRowState(0, CReportCtrl::ROW_CHECKED));

  // A plain list ticks the focused row with the space bar.
  ListControl plain;
  plain.InsertColumn(0, QStringLiteral("A"));
  plain.InsertItem(0, QStringLiteral("a"));
  plain.SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES);
  // The second argument is the new state, the third the mask of the bits to change.
  plain.SetItemState(0, ListControl::LVIS_FOCUSED, ListControl::LVIS_FOCUSED);
  QTest::keyClick(&plain, Qt::Key_Space);
  EXPECT_TRUE(plain.GetCheck(0));
}

TEST_F(Report, SecondClickOnTheSelectedRowOpensTheEditor) {
  fill(3);
  list.SetEditable();
  // The first click merely selects and focuses the row. Only a click on a row already selected
  // opens the editor, so the clicks on columns 3 and 0 are refused because of the column alone.
  click(1, 1);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_TRUE(list.MatchRowState(1, CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_FOCUSED));
  click(1, 3);  // beyond the last editable column
  EXPECT_FALSE(list.IsEditing());
  click(1, 0);  // column 0 is never edited
  EXPECT_FALSE(list.IsEditing());
  click(1, 2);
  ASSERT_TRUE(list.IsEditing());
  EXPECT_TRUE(list.GetEditControl()->isVisible());
  EXPECT_EQ(list.GetEditControl()->text(), QStringLiteral("r1c2"));
  // The whole text is selected on opening, so typing replaces it.
  EXPECT_EQ(list.GetEditControl()->selectedText(), QStringLiteral("r1c2"));
  EXPECT_EQ(list.GetEditControl()->objectName(), QStringLiteral("0"));
  // A click while the editor is open only closes it.
  click(1, 1);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_FALSE(list.GetEditControl()->isVisible());
  // The editor takes the column's alignment.
  list.SetColumnHeader(QStringLiteral("A,60;B,60,2;C,60,1"));
  // The new header has removed all rows, so there must be one again before a cell can be edited.
  list.InsertItemTexts(0, QStringLiteral("a"), {QStringLiteral("1"), QStringLiteral("2")});
  ASSERT_TRUE(list.BeginEdit(0, 1));
  EXPECT_TRUE(list.GetEditControl()->alignment() & Qt::AlignRight);
  // Beginning on another cell needs no EndEdit first; the one editor moves over and changes its
  // alignment.
  ASSERT_TRUE(list.BeginEdit(0, 2));
  EXPECT_TRUE(list.GetEditControl()->alignment() & Qt::AlignHCenter);
  // A cell with an image keeps the image visible left of the editor.
  QPixmap image(16, 16);
  image.fill(Qt::red);
  list.SetImageList(ImageList{image});
  list.SetItemImage(0, 2, 0);
  // The editor is still open on this very cell. Ending the edit lets the next BeginEdit place it
  // anew, now with the image.
  list.EndEdit();
  ASSERT_TRUE(list.BeginEdit(0, 2));
  const QRect cell = list.GetSubItemRect(0, 2);
  // The cell rectangle is in viewport coordinates and the editor's geometry in those of the list,
  // hence the mapping. The 16 is the width of the image.
  EXPECT_EQ(list.GetEditControl()->geometry().left(), list.viewport()->mapTo(&list, cell.topLeft()).x() + 16);
  list.SetEditable(false);
  EXPECT_FALSE(list.BeginEdit(0, 1));
}

TEST_F(Report, EditKeys) {
  struct {
    const char* name;
    int row, column;
    std::vector<std::pair<Qt::Key, const char*>> keys;  // a key, or typed text when the key is 0
    int editRow, editColumn;                            // -1: the edit has ended
    const char* cellText;                               // the text of the first edited cell afterwards
    int edited;                                         // number of edited signals
  } cases[] = {
      {"Tab moves to the next column", 0, 1, {{Qt::Key_Tab, nullptr}}, 0, 2, "r0c1", 0},
      {"Tab after the last editable column ends", 0, 2, {{Qt::Key_Tab, nullptr}}, -1, -1, "r0c2", 0},
      {"Enter unchanged sends nothing", 1, 1, {{Qt::Key_Return, nullptr}}, -1, -1, "r1c1", 0},
      {"Enter keeps the typed number", 1, 1, {{Qt::Key_unknown, "7.5"}, {Qt::Key_Return, nullptr}}, -1, -1, "7.5", 1},
      {"Escape drops the typed number", 1, 1, {{Qt::Key_unknown, "7"}, {Qt::Key_Escape, nullptr}}, -1, -1, "r1c1", 0},
      {"Down keeps and moves one row down", 1, 2, {{Qt::Key_unknown, "3"}, {Qt::Key_Down, nullptr}}, 2, 2, "3", 1},
      {"Up keeps and moves one row up", 1, 2, {{Qt::Key_Up, nullptr}}, 0, 2, "r1c2", 0},
      {"Up on the first row stays", 0, 1, {{Qt::Key_Up, nullptr}}, 0, 1, "r0c1", 0},
      {"Down on the last row stays", 2, 1, {{Qt::Key_Down, nullptr}}, 2, 1, "r2c1", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases write into cells, so each starts from fresh rows.
    fill(3);
    list.SetEditable();
    // The flag stays set after an edit, so it is cleared by hand to show what this case does.
    list.m_modified = false;
    QSignalSpy edited(&list, &CReportCtrl::reportEdited);
    ASSERT_TRUE(list.BeginEdit(c.row, c.column));
    // Typed text replaces the selected old one: "7.5" on r1c1 followed by Enter stores "7.5" and
    // signals once. Enter on an untouched cell stores nothing, so "r1c1" survives although it is
    // no number.
    for (auto& [key, text] : c.keys) {
      if (text)
        QTest::keyClicks(list.GetEditControl(), QString::fromLatin1(text));
      else
        QTest::keyClick(list.GetEditControl(), key);
    }
    EXPECT_EQ(list.IsEditing(), c.editRow >= 0);
    if (c.editRow >= 0) {
      // Beginning on the cell already being edited succeeds and leaves it being edited.
      EXPECT_TRUE(list.BeginEdit(c.editRow, c.editColumn));  // that cell is the one being edited
      EXPECT_EQ(list.GetEditControl()->text(), list.GetItemText(c.editRow, c.editColumn));
    }
    EXPECT_EQ(list.GetItemText(c.row, c.column), QString::fromLatin1(c.cellText));
    EXPECT_EQ(edited.count(), c.edited);
    // The modified flag goes with the signal: it is set for a changed text and not for merely
    // moving between cells or pressing Escape.
    EXPECT_EQ(list.m_modified, c.edited > 0);
    if (c.edited) {
      EXPECT_EQ(edited[0][0].toInt(), c.row);
      EXPECT_EQ(edited[0][1].toInt(), c.column);
    }
    // Drops an edit the keys left open, as in the cases that move to another cell, before the list
    // is filled again.
    list.EndEdit(false);
  }
}

TEST_F(Report, EditedSignalSeesTheNewTextWhileTheEditorIsShown) {
  fill(2);
  list.SetEditable();
  QString seen;
  bool editorShown = false;
  // The handler runs inside EndEdit. The new text must be stored before the signal and the editor
  // hidden only after it, so that a receiver can read the cell and still find the editor in place.
  QObject::connect(&list, &CReportCtrl::reportEdited, [&](int row, int column) {
    seen = list.GetItemText(row, column);
    editorShown = list.GetEditControl()->isVisible();
  });
  ASSERT_TRUE(list.BeginEdit(0, 1));
  list.GetEditControl()->setText(QStringLiteral("12"));
  EXPECT_TRUE(list.EndEdit(true));
  EXPECT_EQ(seen, QStringLiteral("12"));
  EXPECT_TRUE(editorShown);
  // No edit is open any more, which EndEdit reports with false.
  EXPECT_FALSE(list.EndEdit(true));
}

TEST_F(Report, DeletingRowsWhileEditing) {
  fill(3);
  list.SetEditable();
  // Another row: the typed text is kept.
  ASSERT_TRUE(list.BeginEdit(2, 1));
  list.GetEditControl()->setText(QStringLiteral("5"));
  // The open edit on row 2 is ended and its text stored before row 0 goes. The "5" then moves up
  // with its row to index 1.
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_FALSE(list.IsEditing());
  EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("5"));
  // The edited row: the typed text is dropped with it.
  ASSERT_TRUE(list.BeginEdit(0, 1));
  list.GetEditControl()->setText(QStringLiteral("6"));
  // Created after the first deletion, so it sees only the second one.
  QSignalSpy edited(&list, &CReportCtrl::reportEdited);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(edited.count(), 0);
  EXPECT_EQ(list.GetItemCount(), 1);
  // Row 0 with the pending "6" is gone, and the row holding "5" has taken its place.
  EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("5"));
  // Deleting with selection of the following row.
  list.InsertItem(1, QStringLiteral("b"));
  list.InsertItem(2, QStringLiteral("c"));
  // With true, the row that moves into the deleted one's place gets selected, here "b" at index 0.
  EXPECT_TRUE(list.DeleteItem(0, true));
  EXPECT_TRUE(list.MatchRowState(0, CReportCtrl::ROW_SELECTED));
  EXPECT_FALSE(list.DeleteItem(5));
}

TEST_F(Report, StyleRules) {
  fill(1);
  EXPECT_EQ(list.GetStyle() & CReportCtrl::kMandatoryStyle, CReportCtrl::kMandatoryStyle);
  // The first argument removes styles, the second adds them. The mandatory ones withstand removal,
  // label editing is not taken on, and single selection is passed on to the Qt view.
  list.ForceReportStyle(CReportCtrl::kMandatoryStyle, CReportCtrl::LVS_EDITLABELS | CReportCtrl::LVS_SINGLESEL);
  EXPECT_EQ(list.GetStyle() & CReportCtrl::kMandatoryStyle, CReportCtrl::kMandatoryStyle);
  EXPECT_FALSE(list.GetStyle() & CReportCtrl::LVS_EDITLABELS);
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list.SetExtendedStyle(0) & CReportCtrl::kMandatoryExStyle, CReportCtrl::kMandatoryExStyle);
  // Setting 0 clears all but the mandatory extended styles.
  EXPECT_EQ(list.GetExtendedStyle(), CReportCtrl::kMandatoryExStyle);
  list.SetGridLines(true);
  EXPECT_TRUE(list.GetExtendedStyle() & CReportCtrl::LVS_EX_GRIDLINES);
  // Asked to remove both, the list gives up the grid lines and keeps its mandatory styles.
  list.ModifyStyleEx(CReportCtrl::kMandatoryExStyle | CReportCtrl::LVS_EX_GRIDLINES, 0);
  EXPECT_EQ(list.GetExtendedStyle(), CReportCtrl::kMandatoryExStyle);

  // Without a column header the header operations fail.
  list.ForceReportStyle(0, CReportCtrl::LVS_NOCOLUMNHEADER);
  // Column 0 still exists, yet its title can be neither set nor read while the header is missing.
  EXPECT_FALSE(list.HasColumnHeader());
  EXPECT_FALSE(list.SetSortable(true));
  EXPECT_FALSE(list.IsSortable());
  EXPECT_FALSE(list.SetHeaderText(0, QStringLiteral("x")));
  EXPECT_EQ(list.GetHeaderText(0), QString());

  QWidget parent;
  parent.resize(200, 100);
  CReportCtrl* created = new CReportCtrl;
  // Without a rectangle the list fills its parent, and the number becomes its object name. The
  // parent owns it from here on, so the test does not delete it.
  ASSERT_TRUE(created->Create(&parent, 1080, nullptr, CReportCtrl::LVS_NOSCROLL));
  EXPECT_EQ(parent.findChild<CReportCtrl*>(QStringLiteral("1080")), created);
  EXPECT_EQ(created->geometry(), parent.rect());
  // The requested style would rule out scrolling, and Create drops it.
  EXPECT_FALSE(created->GetStyle() & CReportCtrl::LVS_NOSCROLL);
}

TEST_F(Report, HeaderImages) {
  fill(1);
  QPixmap strip(48, 16);
  strip.fill(Qt::blue);
  // The strip of 48 by 16 pixels is cut into three images. The call returns the former image list,
  // empty because none was set.
  EXPECT_TRUE(list.SetImageList(strip, Qt::magenta).isEmpty());
  EXPECT_EQ(list.GetImageList().size(), 3);
  EXPECT_EQ(list.GetHeaderImage(1), -1);
  // With false the image goes to the right of the title, which shows up as HDF_BITMAP_ON_RIGHT in
  // the column's format.
  EXPECT_TRUE(list.SetHeaderImage(1, 2, false));
  EXPECT_EQ(list.GetHeaderImage(1), 2);
  EXPECT_EQ(list.GetHeaderImageList().size(), 3);  // the rows' images, as none were given
  ListColumn description;
  description.mask = CReportCtrl::LVCF_FMT;
  list.GetColumn(1, description);
  EXPECT_EQ(description.format & (CReportCtrl::HDF_IMAGE | CReportCtrl::HDF_BITMAP_ON_RIGHT),
            CReportCtrl::HDF_IMAGE | CReportCtrl::HDF_BITMAP_ON_RIGHT);
  EXPECT_FALSE(list.SetHeaderImage(9, 0));
  // A column that does not exist gives -1, the same as one without an image.
  EXPECT_EQ(list.GetHeaderImage(9), -1);
}

}  // namespace reportctrl_test
