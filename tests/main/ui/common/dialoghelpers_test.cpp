/*
 * Checks the helpers behind the file pickers and list titles: turning bar-separated filter text
 * into Qt's form, what the pickers ask for and return, and reading a list's first header. The
 * picker tests install a RecordingBoxService through a BoxServiceScope, which records requests in
 * fileRequests and takes replies from fileAnswers. With no answer queued a picker behaves as
 * cancelled, so fileAnswers must be filled before a call that should succeed.
 */
#include "common/dialoghelpers.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

#include "common/boxservice.h"

TEST(DialogHelpers, FilterTextsBecomeQtFilters) {
  // The pattern after the bar decides the result: a bracketed pattern already in the description
  // is not doubled, semicolons become spaces, and *.* becomes *. A description without a pattern
  // yields nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"Phone Configuration File ( *.pcf ) |*.pcf||", "Phone Configuration File (*.pcf)"},
      {"Limits|*.lim|Scripts|*.scr;*.rbe||", "Limits (*.lim);;Scripts (*.scr *.rbe)"},
      {"Limit File (*.lim) |*.lim||", "Limit File (*.lim)"},
      {"Text File (*.txt) |*.txt|CSV File (*.csv) |*.csv||", "Text File (*.txt);;CSV File (*.csv)"},
      {"Picture Files (*.bmp,*.jpg)|*.bmp;*.jpg||", "Picture Files (*.bmp *.jpg)"},
      {"All Files (*.*) |*.*||", "All Files (*)"},
      {"Broken|", ""},
      {"", ""},
  };
  for (const auto& [mfc, qt] : cases) EXPECT_EQ(qtFileFilter(QLatin1String(mfc)), QLatin1String(qt)) << mfc;
}

TEST(DialogHelpers, OpenPickerAddsAllFilesAndGivesTheStartFileOnCancel) {
  RecordingBoxService service;
  BoxServiceScope scope(service);
  // Starts non-empty so that the check below proves a cancel clears it.
  QString title = QStringLiteral("stale");
  EXPECT_EQ(BrowseOpenFile(QStringLiteral("Open"), QStringLiteral("old.lim"), QStringLiteral("lim"),
                           QStringLiteral("Limits|*.lim|"), title, QStringLiteral("/data")),
            QStringLiteral("old.lim"));
  EXPECT_TRUE(title.isEmpty());
  ASSERT_EQ(service.fileRequests.size(), 1u);
  EXPECT_FALSE(service.fileRequests[0].save);
  // The filter text names only Limits; the All Files entry is added by the picker.
  EXPECT_EQ(service.fileRequests[0].filter, QStringLiteral("Limits (*.lim);;All Files (*)"));
  EXPECT_EQ(service.fileRequests[0].startFolder, QStringLiteral("/data"));

  service.fileAnswers = {QStringLiteral("/data/new.lim")};
  EXPECT_EQ(BrowseOpenFile(QStringLiteral("Open"), QString(), QString(), QString(), title, QString()),
            QStringLiteral("/data/new.lim"));
  EXPECT_EQ(title, QStringLiteral("new.lim"));
}

TEST(DialogHelpers, SavePickerAsksAgainForANameThatIsOnlyTheExtension) {
  RecordingBoxService service;
  BoxServiceScope scope(service);
  QString name = QStringLiteral("unchanged");
  EXPECT_TRUE(
      BrowseSaveFile(QStringLiteral("Save"), QString(), QStringLiteral("pcf"), QString(), name, QString()).isEmpty());
  // Unlike the open picker's title, the name survives a cancelled save.
  EXPECT_EQ(name, QStringLiteral("unchanged"));

  // The first answer is just the extension, so it is refused and the second is taken, gaining
  // .pcf.
  service.fileAnswers = {QStringLiteral("/out/pcf"), QStringLiteral("/out/station")};
  EXPECT_EQ(BrowseSaveFile(QStringLiteral("Save"), QString(), QStringLiteral("pcf"),
                           QStringLiteral("Phone Configuration File ( *.pcf ) |*.pcf||"), name, QString()),
            QStringLiteral("/out/station.pcf"));
  EXPECT_EQ(name, QStringLiteral("station.pcf"));
  // One cancelled request plus two for the repeated question.
  ASSERT_EQ(service.fileRequests.size(), 3u);
  EXPECT_TRUE(service.fileRequests[2].save);

  // A name with an extension of its own keeps it.
  service.fileAnswers = {QStringLiteral("/out/station.zip")};
  EXPECT_EQ(BrowseSaveFile(QString(), QString(), QStringLiteral("pcf"), QString(), name, QString()),
            QStringLiteral("/out/station.zip"));
}

TEST(DialogHelpers, FirstColumnTitleOfAList) {
  QTreeWidget tree;
  tree.setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
  EXPECT_EQ(GetFirstColumnTitle(&tree), QStringLiteral("Item"));

  QTableView table;
  QStandardItemModel model(0, 1);
  // 600 characters exceed the limit, so the title is cut to 510.
  model.setHorizontalHeaderItem(0, new QStandardItem(QString(600, QLatin1Char('x'))));
  table.setModel(&model);
  EXPECT_EQ(GetFirstColumnTitle(&table).size(), 510);

  QStandardItemModel empty(0, 0);
  table.setModel(&empty);
  EXPECT_TRUE(GetFirstColumnTitle(&table).isEmpty());
  EXPECT_TRUE(GetFirstColumnTitle(nullptr).isEmpty());
}
