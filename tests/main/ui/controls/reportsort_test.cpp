/*
 * Checks row ordering from the bottom up: first the comparison of two cell texts, then the sort
 * that takes such a comparison, then the report list that reorders its rows. The list tests share
 * a fixture that fills the list from first-column texts and reads a column back in display order.
 * The second column gets o0, o1 and so on, so a row's first position can still be read after it
 * has moved. Sorting is driven by direct calls and by mouse clicks on the header, and edits,
 * inserts and moves must forget the remembered sort column.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <random>

#include "controls/numericedit.h"
#include "controls/reportctrl.h"
#include "controls/rowsort.h"

namespace reportsort_test {

// Reduces a comparison result to -1, 0 or 1, because the table fixes the direction of a result and
// not its size.
int sign(int value) { return (value > 0) - (value < 0); }

// The pair is judged together: FF sorts before 100 because both are read as hexadecimal, 255
// against 256, and 0x10 before 15 as 16 against 21. A percent sign does not change the value, so
// 2.5% equals 2.5. Dates may mix notations, a time without a date sorts before a dated text, and
// the time decides only within the same day.
TEST(ReportCompare, RecognisesNumbersDatesAndTexts) {
  struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"9", "10", -1},
      {"10", "100", -1},
      {"FF", "100", -1},
      {"0x10", "15", -1},
      {"1.5", "10", -1},
      {"12%", "7%", 1},
      {"2.5%", "2.5", 0},
      {"-1", "1", 1},
      {"123456789A", "FFFFFFFFFF", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"", "", 0},
      {"b", "a", 1},
      {"g", "G", 1},
      {"31.12.2015", "01.01.2016", -1},
      {"2016-01-01", "31/12/2015", 1},
      {"08:00", "2015-12-31", -1},
      {"1.2.2015 10:00", "01.02.2015 09:59", 1},
      {"1e3", "999.5", 1},
      {"1 2", "1 3", -1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(sign(controls::compareReportTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b))), c.order);
  }
}

TEST(BoundedQuickSort, SortsLikeAStandardSortAndEndsOnAnyComparison) {
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 0 to 39, so empty and one-row inputs can occur, and ten possible values make
    // duplicates common.
    const int size = static_cast<int>(random() % 40);
    std::vector<int> values(size);
    for (int& value : values) value = static_cast<int>(random() % 10);
    std::vector<int> rows(size);
    // The sort rearranges row indexes and leaves the values where they are; for the values 5, 2
    // the rows 0, 1 become 1, 0.
    for (int i = 0; i < size; ++i) rows[i] = i;
    auto byValue = [&values](int a, int b) { return (values[a] > values[b]) - (values[a] < values[b]); };
    controls::boundedQuickSort(rows, byValue);
    // Values are compared instead of row indexes, since rows with equal values may end up in
    // either order.
    std::vector<int> sorted;
    for (int row : rows) sorted.push_back(values[row]);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    // A comparison that is no ordering at all: the sort stays in its range and keeps every row.
    std::vector<int> shuffled(size);
    for (int i = 0; i < size; ++i) shuffled[i] = i;
    // Answers -1, 0 or 1 at random, even when asked twice about the same pair.
    auto arbitrary = [&random](int, int) { return static_cast<int>(random() % 3) - 1; };
    controls::boundedQuickSort(shuffled, arbitrary);
    // Sorting the indexes back must give 0 to size - 1 again; a lost or doubled row would break
    // that run.
    std::sort(shuffled.begin(), shuffled.end());
    for (int i = 0; i < size; ++i) ASSERT_EQ(shuffled[i], i);
  }
}

class ReportSort : public testing::Test {
 protected:
  // Also called repeatedly on one list by the separator test, which then expects just the new
  // rows, so setting the header has to drop the old ones.
  void fill(const std::vector<const char*>& texts) {
    list.SetColumnHeader(QStringLiteral("Key,80;Other,80"));
    for (size_t row = 0; row < texts.size(); ++row)
      list.InsertItemTexts(static_cast<int>(row), QString::fromLatin1(texts[row]), {QStringLiteral("o%1").arg(row)});
  }
  // Reads the texts in display order, so a comparison with it checks the row count as well as the
  // order.
  std::vector<QString> column(int column = 0) const {
    std::vector<QString> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
    return texts;
  }
  static std::vector<QString> texts(const std::vector<const char*>& list) {
    std::vector<QString> result;
    for (const char* text : list) result.push_back(QString::fromLatin1(text));
    return result;
  }

  CReportCtrl list;
};

// With a separator set, rows are sorted only within the block between two separator rows, and the
// separators keep their places, even when adjacent or first. Without one, "-" is an ordinary text
// and sorts before the letters.
TEST_F(ReportSort, OrdersWithSeparatorBlocks) {
  struct {
    std::vector<const char*> rows;
    const char* separator;
    bool ascending;
    std::vector<const char*> expected;
  } cases[] = {
      {{"b", "a", "-", "d", "c"}, "-", true, {"a", "b", "-", "c", "d"}},
      {{"b", "a", "-", "d", "c"}, "-", false, {"b", "a", "-", "d", "c"}},
      {{"b", "a", "-", "d", "c"}, nullptr, true, {"-", "a", "b", "c", "d"}},
      {{"-", "z", "y", "-", "-", "x"}, "-", true, {"-", "y", "z", "-", "-", "x"}},
      {{"100", "9", "FF", "10"}, nullptr, true, {"9", "10", "FF", "100"}},
      {{"100", "9", "FF", "10"}, nullptr, false, {"100", "FF", "10", "9"}},
      {{"7%", "12%", "", "1.5%"}, nullptr, true, {"", "1.5%", "7%", "12%"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.separator ? c.separator : "none") << (c.ascending ? " up" : " down"));
    fill(c.rows);
    // Set in each round, also to no separator, because the list is reused and would otherwise keep
    // the one from the case before.
    list.SetSortSeparator(c.separator ? std::optional<QString>(QString::fromLatin1(c.separator)) : std::nullopt);
    // Created after the list is filled, so it counts only what the sort itself emits: one signal
    // with the column and the direction.
    QSignalSpy sorted(&list, &CReportCtrl::reportSorted);
    list.SortItems(0, c.ascending);
    EXPECT_EQ(column(), texts(c.expected));
    ASSERT_EQ(sorted.count(), 1);
    EXPECT_EQ(sorted[0][0].toInt(), 0);
    EXPECT_EQ(sorted[0][1].toBool(), c.ascending);
  }
}

TEST_F(ReportSort, SortedAndMovedRowsKeepEverythingThatBelongsToThem) {
  fill({"c", "a", "b"});
  list.SetCheckStyle(CReportCtrl::CHECK_NORMAL);
  list.SetItemData(0, 30);
  list.SetItemTextColor(0, 1, Qt::red);
  list.SetItemBkColor(0, 0, Qt::yellow);
  // Row c gets a non-default value for each property that has to travel with it.
  list.SetRowState(0, CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_CHECKED | CReportCtrl::ROW_FOCUSED);
  list.SetItemData(1, 10);
  auto expectRowC = [this](int row) {
    EXPECT_EQ(list.GetItemText(row, 0), QStringLiteral("c"));
    EXPECT_EQ(list.GetItemText(row, 1), QStringLiteral("o0"));
    EXPECT_EQ(list.GetItemData(row), 30u);
    EXPECT_EQ(list.GetItemTextColor(row, 1), QColor(Qt::red));
    EXPECT_EQ(list.GetItemBkColor(row, 0), QColor(Qt::yellow));
    EXPECT_EQ(list.GetRowState(row), CReportCtrl::ROW_SELECTED | CReportCtrl::ROW_CHECKED | CReportCtrl::ROW_FOCUSED);
    // The counts show that the state moved with the row and no copy stayed behind at the old
    // place.
    EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_SELECTED), 1);
    EXPECT_EQ(list.GetItemCount(CReportCtrl::ROW_CHECKED), 1);
  };
  list.SortItems(0, true);
  EXPECT_EQ(column(), texts({"a", "b", "c"}));
  expectRowC(2);
  EXPECT_EQ(list.GetItemData(0), 10u);

  // The return value is the row's new index. Moving a row by hand breaks the sorted order, so the
  // sort column goes back to -1.
  EXPECT_EQ(list.MoveRow(2, 0), 0);
  EXPECT_EQ(column(), texts({"c", "a", "b"}));
  expectRowC(0);
  EXPECT_EQ(list.GetSortColumn(), -1);

  EXPECT_TRUE(list.SwapRows(0, 2));
  EXPECT_EQ(column(), texts({"b", "a", "c"}));
  expectRowC(2);
  // A row state reports each property as one of two flags, so a plain row shows the three negative
  // flags and not zero.
  EXPECT_EQ(list.GetRowState(0), CReportCtrl::ROW_UNSELECTED | CReportCtrl::ROW_UNCHECKED | CReportCtrl::ROW_UNFOCUSED);
}

// A target beyond either end is pulled to the nearest row, while a source row that does not exist
// is refused with -1.
TEST_F(ReportSort, MoveOperationsClampTheirTarget) {
  fill({"a", "b", "c", "d"});
  EXPECT_EQ(list.MoveRowToTop(0), 0);
  EXPECT_EQ(column(), texts({"a", "b", "c", "d"}));
  // 2 + 5 would be row 7, so the row stops at the last index, 3.
  EXPECT_EQ(list.MoveRowDown(2, 5), 3);
  EXPECT_EQ(column(), texts({"a", "b", "d", "c"}));
  EXPECT_EQ(list.MoveRowUp(2, 1), 1);
  EXPECT_EQ(column(), texts({"a", "d", "b", "c"}));
  EXPECT_EQ(list.MoveRowToBottom(0), 3);
  EXPECT_EQ(column(), texts({"d", "b", "c", "a"}));
  EXPECT_EQ(list.MoveRowUp(1, 1000), 0);
  EXPECT_EQ(column(), texts({"b", "d", "c", "a"}));
  EXPECT_EQ(list.MoveRow(4, 0), -1);
  EXPECT_EQ(list.MoveRow(-1, 0), -1);
  // Swapping a row with itself counts as success; row 4 is one past the end and fails.
  EXPECT_TRUE(list.SwapRows(1, 1));
  EXPECT_FALSE(list.SwapRows(1, 4));
  EXPECT_EQ(column(1), texts({"o1", "o3", "o2", "o0"}));
}

TEST_F(ReportSort, HeaderClicksSortAscendingThenReverse) {
  fill({"b", "c", "a"});
  list.resize(300, 200);
  list.show();
  // The header needs its real geometry before section positions can be used for clicks.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  auto clickHeader = [this](int column) {
    // Five pixels past the section's left edge lies inside the column.
    const int x = list.header()->sectionViewportPosition(column) + 5;
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  };
  clickHeader(0);
  EXPECT_EQ(column(), texts({"a", "b", "c"}));
  EXPECT_TRUE(list.IsSortAscending());
  clickHeader(0);
  EXPECT_EQ(column(), texts({"c", "b", "a"}));
  EXPECT_FALSE(list.IsSortAscending());
  clickHeader(1);
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_TRUE(list.IsSortAscending());
  // The rows are back in the order in which they were filled, because the second column holds
  // their first positions.
  EXPECT_EQ(column(1), texts({"o0", "o1", "o2"}));

  // A committed edit forgets the sort order, so the next click sorts ascending again.
  list.SetEditable();
  ASSERT_TRUE(list.BeginEdit(0, 1));
  list.GetEditControl()->setText(QStringLiteral("9"));
  list.EndEdit(true);
  EXPECT_EQ(list.GetSortColumn(), -1);
  clickHeader(1);
  EXPECT_TRUE(list.IsSortAscending());
  EXPECT_EQ(column(1), texts({"9", "o1", "o2"}));

  // Other changes forget it too.
  list.SortItems(0, true);
  list.InsertItem(0, QStringLiteral("z"));
  EXPECT_EQ(list.GetSortColumn(), -1);
  // Sorted again so that a sort column is set before the next change; otherwise the -1 below would
  // prove nothing.
  list.SortItems(0, true);
  list.SetItemText(0, 1, QStringLiteral("t"));
  EXPECT_EQ(list.GetSortColumn(), -1);
}

TEST_F(ReportSort, NothingHappensWithoutASortableHeaderOrColumn) {
  fill({"b", "a"});
  QSignalSpy sorted(&list, &CReportCtrl::reportSorted);
  // The list has columns 0 and 1, so 2 and -1 lie just outside on either side and must be ignored
  // without a signal.
  list.SortItems(2, true);
  list.SortItems(-1, true);
  EXPECT_TRUE(list.SetSortable(false));
  list.SortItems(0, true);
  EXPECT_EQ(column(), texts({"b", "a"}));
  EXPECT_EQ(sorted.count(), 0);
  EXPECT_EQ(list.GetSortColumn(), -1);
  EXPECT_TRUE(list.SetSortable(true));
  list.SortItems(0, false);
  EXPECT_EQ(list.GetSortColumn(), 0);
  // Switching sorting off also forgets a sort that was already in effect.
  EXPECT_TRUE(list.SetSortable(false));
  EXPECT_EQ(list.GetSortColumn(), -1);
}

}  // namespace reportsort_test
