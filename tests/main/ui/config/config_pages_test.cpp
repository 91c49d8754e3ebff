// The Configuration tab on a station folder: edits through the Edit dialog reach config.ini and
// the run's lookup, both pages' edits stay, Save As of "DEFAULT", a failed write, the window's
// title, the section list's keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <cerrno>

#include "ConfigLookup.h"
#include "common/boxservice.h"
#include "config/tabconfig.h"
#include "config/tabconfigmain.h"
#include "config/tabconfigtestchannels.h"
#include "controls/editlistitem.h"
#include "platform/profile/atomicfile.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

// Plain text of the station file. The first field of a value is the current one and the rest are
// what it may be: picking a choice moves it to the front, so "Never,After 1st Fail" becomes "After
// 1st Fail,Never", while an integer edit replaces only the first number and keeps the two behind
// it.
const char* const kConfig =
    "[General]\n"
    "Report Summary Storage&=Fixed csv file,Never\n"
    "Stop Test After Fail&=Never,After 1st Fail\n"
    "Identifier&=2,None\n"
    "[GSM]\n"
    "LOW Channel_850=128,128,251\n"
    "[WCDMA Band V]\n"
    "LOW Channel Uplink_Bd5=4132,4132,4233\n";

class ConfigPages : public ::testing::Test {
 protected:
  // The same call with the same key turns plain text into the stored form here and back again in
  // stored(), so the comparisons rely on the transform being its own inverse. The file is in place
  // before a test builds its page.
  ConfigPages() { dir.write("Data/Init/config.ini", descrambleTextLines(kConfig, kDefaultDataFileKey)); }
  // Reads the file from disk on each call, so a check sees what was really written and not what a
  // page holds in memory.
  std::string stored() const {
    return descrambleTextLines(testsupport::readFile(dir.path() / "Data/Init/config.ini"), kDefaultDataFileKey);
  }
  // Selects the field of that name in a page's field list.
  static QTreeWidgetItem* selectField(TypedFieldListPage& page, const QString& name) {
    // Returns null for an unknown name, which the tests assert on before going further. Making the
    // item current matters as much as finding it, because the Space key acts on the current item.
    const auto found = page.fieldList()->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty()) return nullptr;
    page.fieldList()->setCurrentItem(found[0]);
    return found[0];
  }

  // The order of these members counts: the folder exists before the scope takes its path, and the
  // recorder before the scope that refers to it. Destruction runs the other way round.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
};

TEST_F(ConfigPages, AGeneralAndATestChannelEditBothReachTheFileAndTheRun) {
  QWidget window;
  CTabConfigMain page(&window);
  EXPECT_EQ(page.GetIdentifierText(), QStringLiteral("ID: 2"));
  EXPECT_EQ(page.general()->values().reportSummaryStorage, 4);

  ASSERT_TRUE(selectField(*page.general(), QStringLiteral("Stop Test After Fail")));
  // The answer is set up before the key press, because the press opens the dialog and the code
  // after it already expects the edited value.
  onModal([](QWidget* dialog) {
    dialog->findChild<QComboBox*>(QString::number(CEditListItem::kChoices))
        ->setCurrentText(QStringLiteral("After 1st Fail"));
    press(dialog, 1);
  });
  QTest::keyClick(page.general()->fieldList(), Qt::Key_Space);
  EXPECT_EQ(page.general()->fieldList()->currentItem()->text(1), QStringLiteral("After 1st Fail"));
  std::vector<std::string> runSections;
  // Loads the sections again from the file, as a run does, so this fails if the edit only reached
  // the page. The lookup uses the name without the "&" that ends the key in the file.
  ASSERT_TRUE(LoadConfigIni(runSections));
  EXPECT_EQ(ConfigTable().refreshed(runSections).lookup("Stop Test After Fail", false), "After 1st Fail");

  CTabConfigTestChannels& channels = *page.testChannels();
  // [GSM] and [WCDMA Band V]; [General] belongs to the other page and is not listed here.
  ASSERT_EQ(channels.sectionList()->count(), 2);
  EXPECT_EQ(channels.sectionList()->item(1)->toolTip(), QStringLiteral("UMTS 850"));
  channels.sectionList()->setCurrentRow(1);
  QTreeWidgetItem* item = selectField(channels, QStringLiteral("LOW Channel Uplink_Bd5"));
  ASSERT_TRUE(item);
  onModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QString::number(CEditListItem::kInteger))->setText(QStringLiteral("4150"));
    press(dialog, 1);
  });
  // Opens the dialog by the double-click route, where the General page was edited with Space, so
  // both ways in are covered.
  emit channels.fieldList()->itemDoubleClicked(item, 0);

  // Both edits have to be in the same file. Had the second page written from a copy loaded before
  // the first edit, "Never" would be in front again.
  const std::string text = stored();
  EXPECT_NE(text.find("Stop Test After Fail&=After 1st Fail,Never\n"), std::string::npos) << text;
  // The section header is part of the search, so the value must also stand directly under its own
  // section.
  EXPECT_NE(text.find("[WCDMA Band V]\nLOW Channel Uplink_Bd5=4150,4132,4233\n"), std::string::npos) << text;
  // The General page shows the Test Channels page's write, and keeps its selection.
  EXPECT_EQ(page.general()->fieldList()->currentItem()->text(0), QStringLiteral("Stop Test After Fail"));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConfigPages, TheIdentifierNamesTheWindowAndFollowsAnEdit) {
  QWidget window;
  CTabConfigMain page(&window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ID: 2  Kestrova T555 Quintora"));
  ASSERT_TRUE(selectField(*page.general(), QStringLiteral("Identifier")));
  onModal([](QWidget* dialog) {
    dialog->findChild<QComboBox*>(QString::number(CEditListItem::kChoices))->setCurrentText(QStringLiteral("None"));
    press(dialog, 1);
  });
  QTest::keyClick(page.general()->fieldList(), Qt::Key_Space);
  // "None" empties the ID part of the title, but the two spaces that separate it from the rest
  // stay.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("  Kestrova T555 Quintora"));
  EXPECT_NE(stored().find("Identifier&=None,2\n"), std::string::npos) << stored();
}

TEST_F(ConfigPages, UpAndDownOnTheSectionListShowTheNeighbouringSection) {
  CTabConfigMain page(nullptr);
  CTabConfigTestChannels& channels = *page.testChannels();
  QListWidget* sections = channels.sectionList();
  ASSERT_EQ(sections->count(), 2);
  sections->setCurrentRow(0);
  // Looks up the top item on each call, since choosing another section changes what the field list
  // holds.
  auto firstField = [&] { return channels.fieldList()->topLevelItem(0)->text(0); };
  struct Step {
    Qt::Key key;
    int row;
    const char* field;
  } steps[] = {
      {Qt::Key_Down, 1, "LOW Channel Uplink_Bd5"},
      {Qt::Key_Down, 1, "LOW Channel Uplink_Bd5"},  // nothing after the last
      {Qt::Key_Up, 0, "LOW Channel_850"},
      {Qt::Key_Up, 0, "LOW Channel_850"},
  };
  // Each step starts from the row the one before it left: 0, 1, 1, 0, 0. A key at either end must
  // stay there and not wrap round.
  for (const Step& step : steps) {
    QTest::keyClick(sections, step.key);
    EXPECT_EQ(sections->currentRow(), step.row);
    EXPECT_EQ(firstField(), QLatin1String(step.field));
  }
}

TEST_F(ConfigPages, SaveAsOfDefaultWritesGeneralFirstAndListsTheFile) {
  CTabConfigMain page(nullptr);
  CTabConfigTestChannels& channels = *page.testChannels();
  const QString target = QString::fromStdString((dir.path() / "Data/Channels/site.tcf").string());
  std::filesystem::create_directories(dir.path() / "Data/Channels");
  // Queued before the click, as this answer stands in for the file dialog that the click asks for.
  boxes.fileAnswers.push_back(target);
  channels.findChild<QPushButton*>(QString::number(CTabConfigTestChannels::kSaveAs))->click();
  auto* files = channels.findChild<QComboBox*>(QString::number(CTabConfigTestChannels::kChannelFiles));
  ASSERT_EQ(files->count(), 2);
  EXPECT_EQ(files->itemText(1), QStringLiteral("site.tcf"));
  EXPECT_EQ(files->currentIndex(), 1);
  // The saved file must match the whole of config.ini, the [General] section included, and not
  // just the sections this page lists.
  EXPECT_EQ(descrambleTextLines(testsupport::readFile(target.toStdString()), kDefaultDataFileKey), stored());
  // The setting keeps the full path, while the list shows the bare file name.
  EXPECT_EQ(GetUpdateSetting(updatesetting::kTestChannelSelectedFile), target.toStdString());
  ASSERT_EQ(boxes.fileRequests.size(), 1u);
  EXPECT_EQ(boxes.fileRequests[0].title, QStringLiteral("Save Test Channel File..."));
}

TEST_F(ConfigPages, AFailedWriteIsShownAndTheFieldShowsWhatIsStored) {
  CTabConfigMain page(nullptr);
  ASSERT_TRUE(selectField(*page.general(), QStringLiteral("Stop Test After Fail")));
  onModal([](QWidget* dialog) {
    dialog->findChild<QComboBox*>(QString::number(CEditListItem::kChoices))
        ->setCurrentText(QStringLiteral("After 1st Fail"));
    press(dialog, 1);
  });
  // Installed only after the page has loaded and the field is selected, so the write caused by the
  // edit is the one that fails.
  platform::setWriteCallForTest([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  QTest::keyClick(page.general()->fieldList(), Qt::Key_Space);
  // Taken out before the first assertion that can end the test, or later tests would inherit the
  // failing write.
  platform::setWriteCallForTest(nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Can't write ") + QString::fromStdString(page.document().iniPath()));
  EXPECT_EQ(boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
  // The dialog was confirmed with "After 1st Fail", yet the field must go back to the value still
  // in the file.
  EXPECT_EQ(page.general()->fieldList()->currentItem()->text(1), QStringLiteral("Never"));
  EXPECT_EQ(stored(), kConfig);
}

TEST_F(ConfigPages, DefaultsAreAskedForTheirPasswordFirst) {
  dir.write("Data/Init/config.def", descrambleTextLines("[General]\nIdentifier&=None\n", kDefaultDataFileKey));
  std::string config = kConfig;
  // Inserting in front of "[GSM]" makes the password the last line of [General]. It is stored in
  // scrambled form, while the dialog is given the plain one.
  config.insert(config.find("[GSM]"), "Password?=" + ScrambleLockPassword("pw") + "\n");
  dir.write("Data/Init/config.ini", descrambleTextLines(config, kDefaultDataFileKey));
  CTabConfigMain page(nullptr);
  auto* defaults = page.general()->findChild<QPushButton*>(QString::number(CTabConfig::kSetDefaults));
  onModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("wrong"));
    press(dialog, 1);
  });
  defaults->click();
  EXPECT_EQ(stored(), config);
  // No box at all after a wrong password: the question about loading comes only once the password
  // is right.
  EXPECT_TRUE(boxes.boxes.empty());
  onModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("pw"));
    press(dialog, 1);
  });
  defaults->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Load default settings?        "));
  // The defaults replace the file as a whole, so the test channel sections and the password line
  // are gone too.
  EXPECT_EQ(stored(), "[General]\nIdentifier&=None\n");
  EXPECT_EQ(page.GetIdentifierText(), QString());
}

}  // namespace
