/*
 * Checks a sortable list together with its header: how two cell texts compare, how columns are
 * built from a heading string, how clicks sort the rows, and how the sort arrow is painted.
 * Sorting works on copies of the texts kept by the list, so the tests also change a text and sort
 * again. Column widths are written to the profile as a binary record and read back, and a record
 * for another number of columns must be refused as a whole.
 */
#include "controls/sortlistctrl.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QTest>
#include <cstdlib>

#include "controls/rowsort.h"
#include "controls/sortheaderctrl.h"
#include "platform/registry/registry.h"
#include "tests/main/ui/registryscope.h"
#include "tests/support/tempdir.h"

namespace sortlistctrl_test {

// Keeps only the direction of a result, so 57 becomes 1 and -3 becomes -1, to match the table.
int sign(int value) { return (value > 0) - (value < 0); }

// If the first text is a number, the second is read as one too: 7x counts as 7 and abc as 0. If
// the first is a date, it is read day first, so 01/02/2016 is 1 February and comes after
// 31/01/2016.
TEST(SortListCompare, OnlyTheFirstTextDecidesTheRule) {
  struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"9", "10", -1},
      {"100", "10", 1},
      {"12", "abc", 1},  // 12 against 0
      {"", "5", -1},
      {"007", "7x", 0},
      {"31/12/2015", "01/01/2016", -1},
      {"01/02/2016", "31/01/2016", 1},
      {"15/06/2016", "14/06/2016", 1},
      {"31/12/2015", "abc", 1},  // a date first: year 2015 against 0
      {"abc", "abd", -1},
      {"Same", "Same", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(sign(controls::compareSortListTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b))), c.order);
  }
}

// Each test gets a new, empty list.
class SortList : public testing::Test {
 protected:
  std::vector<QString> column(int column) const {
    std::vector<QString> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
    return texts;
  }
  CSortListCtrl list;
};

// Entries are title and width pairs split by semicolons. The last entry has no width and makes no
// column, while a width of 0 is valid and kept.
TEST_F(SortList, HeadingsMakeLeftAlignedColumns) {
  EXPECT_TRUE(list.SetHeadings(QStringLiteral("Name,100;Size,60;Path,0;Trailing")));
  ASSERT_EQ(list.GetColumnCount(), 3);
  const int widths[] = {100, 60, 0};
  const char* titles[] = {"Name", "Size", "Path"};
  for (int column = 0; column < 3; ++column) {
    ListColumn description;
    // The mask names the two members that are to be read back.
    description.mask = ListControl::LVCF_TEXT | ListControl::LVCF_FMT;
    list.GetColumn(column, description);
    EXPECT_EQ(description.text, QString::fromLatin1(titles[column]));
    EXPECT_EQ(description.format, ListControl::LVCFMT_LEFT);
    EXPECT_EQ(list.GetColumnWidth(column), widths[column]);
  }
}

TEST_F(SortList, HeaderClicksSortByTheKeptTextsAndMoveTheArrow) {
  list.SetHeadings(QStringLiteral("Date,100;Count,60"));
  list.AddItem(-1, QStringLiteral("01/01/2016"), {QStringLiteral("9")});
  list.AddItem(-1, QStringLiteral("31/12/2015"), {QStringLiteral("100")});
  list.AddItem(-1, QStringLiteral("15/06/2015"), {QStringLiteral("10")});
  // Marks the row with count 100 by data and selection, so it can be recognised after sorting.
  list.SetItemData(1, 42);
  list.SetItemState(1, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  auto clickHeader = [this](int column) {
    const int x = list.header()->sectionViewportPosition(column) + 5;
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  };
  clickHeader(1);
  // Numeric order; compared as plain text, 9 would come last.
  EXPECT_EQ(column(1), (std::vector<QString>{"9", "10", "100"}));
  EXPECT_EQ(list.GetHeaderCtrl()->GetSortColumn(), 1);
  EXPECT_TRUE(list.GetHeaderCtrl()->IsSortAscending());
  clickHeader(1);
  EXPECT_EQ(column(1), (std::vector<QString>{"100", "10", "9"}));
  EXPECT_FALSE(list.GetHeaderCtrl()->IsSortAscending());
  // The row travelled with its data and its selection.
  EXPECT_EQ(list.GetItemData(0), 42u);
  EXPECT_EQ(list.GetItemState(0, ListControl::LVIS_SELECTED), ListControl::LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 1);
  clickHeader(0);
  EXPECT_EQ(column(0), (std::vector<QString>{"15/06/2015", "31/12/2015", "01/01/2016"}));
  // A section stays owner drawn after the arrow has moved on to another column.
  EXPECT_TRUE(list.GetHeaderCtrl()->IsOwnerDrawn(0));
  EXPECT_TRUE(list.GetHeaderCtrl()->IsOwnerDrawn(1));

  // Sorting reads the kept copies, which SetItemText updates.
  EXPECT_TRUE(list.SetItemText(0, 1, QStringLiteral("1000")));
  list.Sort(1, true);
  EXPECT_EQ(column(1), (std::vector<QString>{"9", "100", "1000"}));
  // Row 7 does not exist, so the call reports failure.
  EXPECT_FALSE(list.SetItemData(7, 1));
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(SortList, ArrowPointsTheSortDirection) {
  list.SetHeadings(QStringLiteral("Name,120;Size,60"));
  list.resize(300, 100);
  // Pure red and blue replace the two edge colours, so single pixels can tell the highlight from
  // the shadow.
  QPalette colours = list.header()->palette();
  colours.setColor(QPalette::Light, QColor(255, 0, 0));
  colours.setColor(QPalette::Dark, QColor(0, 0, 255));
  list.header()->setPalette(colours);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  const int height = list.header()->height();
  // The arrow is measured in quarters of the header height and placed back from the column's right
  // edge at 120. With a height of 24, d is 6 and the highlight of an upward arrow is looked for at
  // (108, 6).
  const int d = height / 4;
  const int right = 120;
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    // The list has no rows; sorting it still sets the arrow.
    list.Sort(0, ascending);
    const QImage image = list.header()->grab().toImage();
    // Each arrow is drawn from a highlight and a shadow edge; an upward arrow has its flat side at
    // the bottom, a downward one at the top.
    const QPoint highlight = ascending ? QPoint(right - 2 * d, d) : QPoint(right - 2 * d - 1, height - d);
    EXPECT_EQ(image.pixelColor(highlight), QColor(255, 0, 0));
    const QPoint shadow = ascending ? QPoint(right - 3 * d - 1, height - d - 1) : QPoint(right - 2 * d, d);
    EXPECT_EQ(image.pixelColor(shadow), QColor(0, 0, 255));
    // These two points lie on the flat side of one arrow each, so each shows its colour in one
    // direction only.
    EXPECT_EQ(image.pixelColor(QPoint(right - 3 * d, height - d - 1)) == QColor(255, 0, 0), ascending);
    EXPECT_EQ(image.pixelColor(QPoint(right - 3 * d, d)) == QColor(0, 0, 255), !ascending);
  }
}

using uitest::RegistryScope;

TEST_F(SortList, ColumnWidthsRoundTripThroughTheProfile) {
  RegistryScope registry;
  // The object name becomes the entry name under which the widths are stored.
  list.setObjectName(QStringLiteral("1234"));
  list.SetHeadings(QStringLiteral("A,100;B,60;C,30"));
  list.SetColumnWidth(1, 77);
  list.SaveColumnInfo();
  const auto stored = platform::appGetProfileBinary("ListCtrl", "1234");
  ASSERT_TRUE(stored);
  // The length is given because the literal contains zero bytes and would otherwise end at the
  // first. The record holds the column count and three widths, 4 + 3 * 4 = 16 bytes.
  const std::string expected("\x03\0\0\0\x64\0\0\0\x4d\0\0\0\x1e\0\0\0", 16);
  EXPECT_EQ(*stored, expected);

  // Two widths are spoiled first, so the old values can only return by loading them.
  list.SetColumnWidth(0, 5);
  list.SetColumnWidth(1, 5);
  list.LoadColumnInfo();
  EXPECT_EQ(list.GetColumnWidth(0), 100);
  EXPECT_EQ(list.GetColumnWidth(1), 77);
  EXPECT_EQ(list.GetColumnWidth(2), 30);
}

TEST(SortHeader, RecordForAnotherColumnCountChangesNothing) {
  CSortListCtrl list;
  list.SetHeadings(QStringLiteral("A,10;B,20;C,30;D,40"));
  QByteArray record;
  {
    QDataStream out(&record, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the stored record is little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(5);
    for (int i = 0; i < 5; ++i) out << qint32(99);
  }
  QDataStream in(&record, QIODevice::ReadOnly);
  // A message handler is a plain function pointer, so its lambda cannot capture; a static list can
  // be reached without that.
  static QStringList trace;
  trace.clear();
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { trace.append(text); });
  list.GetHeaderCtrl()->Serialize(in, false);
  // Restored before the checks, so that later messages no longer end up in the list.
  qInstallMessageHandler(previous);
  EXPECT_EQ(trace, QStringList{QStringLiteral("Different number of columns in registry.")});
  // The widths are still 10, 20, 30 and 40; not even the columns that exist on both sides took the
  // value 99.
  for (int column = 0; column < 4; ++column) EXPECT_EQ(list.GetColumnWidth(column), (column + 1) * 10);
}

}  // namespace sortlistctrl_test
