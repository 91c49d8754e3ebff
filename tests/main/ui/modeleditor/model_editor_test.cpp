// The Model Editor tab and the activation dialog on a station folder: technology views, New mode
// and its refusals, pictures and scripts, setting edits, carriers, save, delete and activation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <set>

#include "LteLossFile.h"
#include "RunController.h"
#include "common/boxservice.h"
#include "controls/editlistitem.h"
#include "controls/numericedit.h"
#include "controls/reportctrl.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "frame/menuedlg.h"
#include "frame/tabpages.h"
#include "modeleditor/activatedlg.h"
#include "modeleditor/tabmodeleditor.h"
#include "run/agreementdialogs.h"
#include "scrambler.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace modeleditortest {

using runtest::onModal;
using runtest::press;
using uitest::Station;

// The same call serves both directions: plain() below uses it to read files back, and the tests
// that compare plain() with literal text rely on scrambling twice giving the original text.
std::string scrambled(const std::string& plain) { return descrambleTextLines(plain, kDefaultDataFileKey); }

// Two groups of two entries, one entry for each technology view the tests switch between. A1 has a
// picture and both text rows, A2 ticks carrier VZ and has no PIC line, B1 ticks channel setup T2,
// and B2 has neither. Most expected row numbers and file texts below follow from this order.
const std::string kFull =
    "[MAKER A]\n(A1)\nPIC=A1.JPG\nTST=A.RBT\nTECH=GSM / WCDMA\nINF$=INFO A1\nBLUE$=BT A1\n"
    "(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ\n"
    "[MAKER B]\n(B1)\nTST=C.RBT\nTECH=TETRA\nCHSET=T2\n(B2)\nTST=D.RBT\nTECH=LTE\n";

// Runs the page on a temporary program folder with message boxes recorded instead of shown. The
// constructor writes the data files, so a test that needs other contents has to overwrite them
// before it constructs its CTabModelEditor, which loads the first entry at once.
class ModelEditor : public ::testing::Test {
 protected:
  ModelEditor() {
    dir.write("Data/Init/phonesall.ini", scrambled(kFull));
    // The activated catalogue holds MAKER A with just A1, less than the full one. The activation
    // test can therefore see that a ticked group is taken whole from phonesall.ini: A2 appears
    // after it.
    dir.write("Data/Init/phones.ini", scrambled("[MAKER A]\n(A1)\nTST=A.RBT\n"));
    dir.write("Data/Init/carrier.ini", scrambled("[VZ]\nCDMA SID=80\n[SPRINT]\nCDMA SID=81\n"));
    // T1 comes first and T2 second, so the setup that B1 names is row 1 of the name list, not the
    // row a default selection would give.
    dir.write("Data/Init/channelsettings.ini", scrambled("[T1]\nMCC=262\n[T2]\nMCC=263\n"));
    // A2 has its own block, so its view shows HELLO, while an entry without one gets the text of
    // the DEFAULT block. The power value is written in capitals here to show that the page
    // displays it as "-50 dBm".
    dir.write("Data/Init/mobilesettings.ini",
              scrambled("[DEFAULT]\n(DEFAULT)\nCDMA TEXT$=DEFAULT\n[TETRADEFAULT]\n(TETRADEFAULT)\nPOWER CLASS&=4,1\n"
                        "[MAKER A]\n(A2)\nCDMA TEXT$=HELLO\nCDMA MINIMUM BASE POWER\xA7=-50 DBM,-90,0\n"
                        "[MAKER B]\n(B1)\nPOWER CLASS&=3,4\n"));
    // A file of zero bytes is enough: with it in place the page does not fall back to the default
    // picture for A1.
    dir.write("Data/CPL_DB/Pictures/A1.JPG", "");
  }
  // Controls carry their numeric id as object name, so the id in decimal finds them. The result is
  // null when no child of type T has that id, and callers use it without a check, so the type
  // asked for must match the control.
  template <class T>
  T* child(CTabModelEditor& page, int id) const {
    return page.findChild<T*>(QString::number(id));
  }
  QPushButton* button(CTabModelEditor& page, int id) const { return child<QPushButton>(page, id); }
  // Reads from disk at each call, so a string kept from before a save can be compared with the
  // state after it. The LTE file and MPCUSER.DAT are not scrambled and are read with readFile()
  // directly.
  std::string plain(const std::string& relative) const {
    return descrambleTextLines(testsupport::readFile(dir.path() / relative), kDefaultDataFileKey);
  }
  // Picks an entry as a user would. QComboBox emits activated for user input but not for
  // setCurrentIndex(), so the signal is emitted by hand; without it a slot on activated would not
  // run. A text that is not in the list gives index -1 and clears the selection.
  void choose(CTabModelEditor& page, int comboId, const QString& text) {
    QComboBox* combo = child<QComboBox>(page, comboId);
    combo->setCurrentIndex(combo->findText(text));
    emit combo->activated(combo->currentIndex());
  }
  // Titles in strip order. The set of tabs changes with the technology, so one index can mean
  // different pages: index 1 is Carrier Settings for CDMA but LTE Coupling Loss for LTE.
  QStringList tabTitles(CTabModelEditor& page) {
    QStringList titles;
    auto* tabs = child<QTabBar>(page, CTabModelEditor::kTabs);
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    return titles;
  }
  QStringList listTexts(CTabModelEditor& page, int id) {
    QStringList texts;
    auto* list = child<QListWidget>(page, id);
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }

  // The order of these members matters. The scope takes the path of dir, and boxScope refers to
  // boxes, so each must be declared after what it uses; destruction in reverse order then ends
  // each scope before the object behind it goes.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
};

// Walks through all four technologies on one page object, so each step also shows that the tabs,
// rows and lists of the view before it are replaced and not added to.
TEST_F(ModelEditor, StartUpAndTechnologyViews) {
  CTabModelEditor page(nullptr);
  // The first start writes the LTE file with its defaults.
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini"),
            "[DEFAULT]\r\n(default)\r\nLTE Tx\xA7=15.0,0.0,50.0\r\nLTE Rx\xA7=15.0,0.0,50.0\r\n");
  // Two is the number of groups in phonesall.ini; phones.ini has one group, so the page lists the
  // full catalogue and not the activated part.
  EXPECT_EQ(child<QComboBox>(page, CTabModelEditor::kGroup)->count(), 2);
  // GSM: no tabs, only the text rows.
  EXPECT_TRUE(tabTitles(page).isEmpty());
  auto* settings = child<CReportCtrl>(page, CTabModelEditor::kSettings);
  // The row order belongs to the page, not to the file: A1 stores INF$ before BLUE$, yet the
  // Bluetooth text is row 0 and the info text row 1.
  ASSERT_EQ(settings->GetItemCount(), 2);
  EXPECT_EQ(settings->GetItemText(0, 1), QStringLiteral("BT A1"));
  EXPECT_EQ(settings->GetItemText(1, 1), QStringLiteral("INFO A1"));
  EXPECT_FALSE(page.showsDefaultPicture());

  // CDMA: carriers loaded, VZ ticked, mobile settings with dBm, LTE rows.
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  // A2 is the one entry of MAKER A with these tabs. Its index order is used by number in later
  // tests, where index 1 selects the carrier list.
  EXPECT_EQ(tabTitles(page), (QStringList{QStringLiteral("Mobile Settings"), QStringLiteral("Carrier Settings"),
                                          QStringLiteral("Coupling Factors"), QStringLiteral("LTE Coupling Loss")}));
  EXPECT_TRUE(page.carrierListLoaded());
  EXPECT_EQ(page.GetSelectedBands(), "VZ");
  EXPECT_TRUE(page.showsDefaultPicture());
  // Rows 0 and 1 are still the two text rows, so the mobile settings of A2 start at row 2: CDMA
  // TEXT there, the base power in row 3.
  ASSERT_GE(settings->GetItemCount(), 4);
  EXPECT_EQ(settings->GetItemText(2, 0), QStringLiteral("CDMA TEXT"));
  EXPECT_EQ(settings->GetItemText(3, 1), QStringLiteral("-50 dBm"));
  // A2 has no block in the LTE file that was just created, so the two rows, Tx and Rx, come from
  // its default block.
  EXPECT_EQ(page.lteRows().shown.size(), 2u);
  EXPECT_EQ(child<QPushButton>(page, CTabModelEditor::kNewCarrier)->text(), QStringLiteral("New Carrier"));

  // TETRA: channel setups, renamed buttons, T2 ticked.
  choose(page, CTabModelEditor::kGroup, QStringLiteral("MAKER B"));
  EXPECT_TRUE(page.channelListLoaded());
  EXPECT_EQ(page.GetSelectedBands(), "T2");
  EXPECT_EQ(child<QPushButton>(page, CTabModelEditor::kNewCarrier)->text(), QStringLiteral("New Channel Setup"));
  EXPECT_EQ(tabTitles(page).value(1), QStringLiteral("Channel Setup"));
  // LTE: the mobile settings and the LTE losses only.
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("B2"));
  EXPECT_EQ(tabTitles(page), (QStringList{QStringLiteral("Mobile Settings"), QStringLiteral("LTE Coupling Loss")}));
  // Neither name list may stay marked as loaded after the TETRA view, since an LTE entry has no
  // carrier or channel setup to tick.
  EXPECT_FALSE(page.carrierListLoaded() || page.channelListLoaded());
}

// Follows a new entry from refusal to storage: a refused name keeps New mode and leaves the file
// as it was, an accepted one is written to the full catalogue, and the activation dialog that
// follows decides what goes into phones.ini.
TEST_F(ModelEditor, NewModeRefusesReservedCharactersAndSavesANewGroupThroughActivation) {
  CTabModelEditor page(nullptr);
  button(page, CTabModelEditor::kNewOrCancel)->click();
  ASSERT_TRUE(page.newMode());
  EXPECT_EQ(child<QComboBox>(page, CTabModelEditor::kSystem)->count(), 5);
  auto* newGroup = child<QComboBox>(page, CTabModelEditor::kNewGroup);
  auto* newSubgroup = child<QComboBox>(page, CTabModelEditor::kNewSubgroup);
  // Round brackets mark an entry line in the catalogue, as in "(A1)", so a group name holding them
  // could not be told apart when the file is read back.
  newGroup->setEditText(QStringLiteral("maker (c)"));
  newSubgroup->setEditText(QStringLiteral("c1"));
  button(page, CTabModelEditor::kSave)->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.toStdString(), std::string(kReservedNameMessage));
  EXPECT_TRUE(page.newMode());
  // The refusal has to come before any writing: the file still equals the text the fixture stored,
  // byte for byte after descrambling.
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), kFull);

  // A new group in lower case: saved in capitals, then the activation dialog ticks it in.
  newGroup->setEditText(QStringLiteral("maker c"));
  choose(page, CTabModelEditor::kSystem, QStringLiteral("CDMA 2000"));
  // The two text rows, then the default block: its own line and the ten EV-DO lines of the repair.
  ASSERT_EQ(page.textRows().shown.size(), 13u);
  EXPECT_EQ(page.textRows().shown[2].field, "CDMA TEXT");
  bool sawActivation = false;
  // The handler must be in place before the click, because Save opens the dialog modally and
  // click() returns only after it is closed. The flag then tells whether the dialog came up at
  // all.
  onModal([&](QWidget* dialog) {
    sawActivation = dialog->windowTitle() == QStringLiteral("Activate Displayed Phone Configuration");
    auto* activate = qobject_cast<CActivateDlg*>(dialog);
    // An ASSERT inside the lambda leaves just the lambda, not the test, so the checks after the
    // click still run.
    ASSERT_NE(activate, nullptr);
    // Row 0 is "(Select all)", so groups count from 1 in file order: MAKER A is 1, MAKER B is 2
    // and the new MAKER C is 3.
    EXPECT_TRUE(activate->isChecked(1));  // MAKER A is displayed
    activate->OnClickGroupList(3, true);  // MAKER C
    press(dialog, 1);
  });
  button(page, CTabModelEditor::kSave)->click();
  EXPECT_TRUE(sawActivation);
  EXPECT_FALSE(page.newMode());
  const std::string full = plain("Data/Init/phonesall.ini");
  // The new group goes to the end of the file, and its keys are written even when empty. The names
  // typed as "maker c" and "c1" are stored in capitals.
  EXPECT_TRUE(full.ends_with("[MAKER C]\n(C1)\nPIC=\nTST=\nTECH=CDMA 2000\nBLUE$=\nINF$=\nCAR=\n")) << full;
  // The ticked groups are copied in full and in catalogue order. MAKER A gains A2, which the old
  // phones.ini lacked, and MAKER B is absent because row 2 was not ticked.
  EXPECT_EQ(plain("Data/Init/phones.ini"),
            "[MAKER A]\n(A1)\nPIC=A1.JPG\nTST=A.RBT\nTECH=GSM / WCDMA\nINF$=INFO A1\n"
            "BLUE$=BT A1\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\nCAR=VZ\n"
            "[MAKER C]\n(C1)\nPIC=\nTST=\nTECH=CDMA 2000\nBLUE$=\nINF$=\nCAR=\n");
  // The new entry gets its own settings block, filled from the default block that the page showed
  // when CDMA 2000 was chosen.
  EXPECT_NE(plain("Data/Init/mobilesettings.ini").find("[MAKER C]\n(C1)\nCDMA TEXT$=DEFAULT\n"), std::string::npos);
  EXPECT_NE(testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini").find("[MAKER C]\r\n(C1)\r\n"),
            std::string::npos);
}

// Saving has to be repeatable: the first save may bring an entry into the page's own form, but a
// second one without an edit in between must neither add blocks nor change the catalogue, carrier
// or LTE file.
TEST_F(ModelEditor, TwoSavesOfAnEditedEntryLeaveTheFilesEqual) {
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  auto* settings = child<CReportCtrl>(page, CTabModelEditor::kSettings);
  // The double-click handler is called directly, without a mouse position, so the row it is to
  // edit has to be selected first. Row 0 is the Bluetooth text, which A2 does not have yet.
  settings->SetItemState(0, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
  onModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QString::number(CEditListItem::kText))->setText(QStringLiteral("NEW BT"));
    press(dialog, 1);
  });
  page.OnDblclkSettingsList();
  EXPECT_EQ(settings->GetItemText(0, 1), QStringLiteral("NEW BT"));
  button(page, CTabModelEditor::kSave)->click();
  const std::string full = plain("Data/Init/phonesall.ini"), mobile = plain("Data/Init/mobilesettings.ini"),
                    carriers = plain("Data/Init/carrier.ini"),
                    lte = testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini");
  // A2 had three lines before. The save writes PIC, BLUE$ and INF$ as well, in a set order, and
  // the block still sits between A1 and MAKER B instead of moving to the end.
  EXPECT_NE(full.find("(A2)\nPIC=\nTST=B.RBT\nTECH=CDMA 2000\nBLUE$=NEW BT\nINF$=\nCAR=VZ\n[MAKER B]"),
            std::string::npos);
  // The edit regenerated the settings lines: "dBm" reaches the file.
  EXPECT_NE(mobile.find("(A2)\nCDMA TEXT$=HELLO\nCDMA MINIMUM BASE POWER\xA7=-50 dBm,-90,0\n"), std::string::npos);
  // The strings compared below were read after the first save, so this checks the second save
  // against the first and not against the fixture's files.
  button(page, CTabModelEditor::kSave)->click();
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), full);
  EXPECT_EQ(plain("Data/Init/carrier.ini"), carriers);
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/T790-LteCouplingLoss.ini"), lte);
  // Guards the comparison above against passing on an untouched file: the first save did add a
  // block for A2.
  EXPECT_NE(lte.find("[MAKER A]\r\n(A2)\r\n"), std::string::npos);
}

// Pictures and scripts are both edited through lists on the page. The file dialog is answered from
// boxes.fileAnswers, one string per dialog with the chosen paths separated by line ends.
TEST_F(ModelEditor, PicturesAndScripts) {
  CTabModelEditor page(nullptr);
  dir.write("Data/CPL_DB/Pictures/P2.JPG", "");
  const QString folder = QString::fromStdString((dir.path() / "Data/CPL_DB/Pictures").string());
  // A1 already shows one picture, so of the two chosen files P2.JPG takes the second place and
  // P3.JPG meets the limit of 2, which gives exactly one message box.
  boxes.fileAnswers.push_back(folder + "/P2.JPG\n/elsewhere/P3.JPG\n");
  button(page, CTabModelEditor::kAddPictures)->click();
  EXPECT_EQ(listTexts(page, CTabModelEditor::kPictures),
            (QStringList{QStringLiteral("A1.JPG"), QStringLiteral("P2.JPG")}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Not more than 2 pictures can be displayed!"));
  auto* pictures = child<QListWidget>(page, CTabModelEditor::kPictures);
  // Without a current row there is nothing to remove, so the button asks for a selection and the
  // list stays as it is.
  pictures->setCurrentRow(-1);
  button(page, CTabModelEditor::kRemovePicture)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a picture which should be deleted!"));
  pictures->setCurrentRow(0);
  button(page, CTabModelEditor::kRemovePicture)->click();
  // The row is set again because the test does not rely on which row is current after a removal.
  // With the second picture gone the page falls back to the default picture.
  pictures->setCurrentRow(0);
  button(page, CTabModelEditor::kRemovePicture)->click();
  EXPECT_TRUE(page.showsDefaultPicture());

  boxes.fileAnswers.push_back(QStringLiteral("/s/x.rbt\n/s/y.rbt\n"));
  auto* scripts = child<QListWidget>(page, CTabModelEditor::kScripts);
  // The new scripts go in after A.RBT, in the order chosen, with the last one as current row. They
  // keep their whole path, while pictures are listed by file name.
  scripts->setCurrentRow(0);
  button(page, CTabModelEditor::kAddScripts)->click();
  EXPECT_EQ(listTexts(page, CTabModelEditor::kScripts),
            (QStringList{QStringLiteral("A.RBT"), QStringLiteral("/s/x.rbt"), QStringLiteral("/s/y.rbt")}));
  button(page, CTabModelEditor::kScriptDown)->click();  // y is the last: only selected
  EXPECT_EQ(scripts->currentRow(), 2);
  // Moves y from row 2 to row 1, and the selection goes with it: the removal that follows takes
  // out y and not x, then selects the row above.
  button(page, CTabModelEditor::kScriptUp)->click();
  EXPECT_EQ(listTexts(page, CTabModelEditor::kScripts).value(1), QStringLiteral("/s/y.rbt"));
  button(page, CTabModelEditor::kRemoveScript)->click();
  EXPECT_EQ(listTexts(page, CTabModelEditor::kScripts),
            (QStringList{QStringLiteral("A.RBT"), QStringLiteral("/s/x.rbt")}));
  EXPECT_EQ(scripts->currentRow(), 0);
}

// Creates and deletes carriers on the CDMA entry A2. The list and the rows change at once; the
// file is looked at after Save.
TEST_F(ModelEditor, NewAndDeletedCarriers) {
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  // A comma is refused in a carrier name. GetSelectedBands() joins ticked names with commas, so
  // "a,b" would read as two carriers.
  onModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QString::number(CEditListItem::kText))->setText(QStringLiteral("a,b"));
    press(dialog, 1);
  });
  button(page, CTabModelEditor::kNewCarrier)->click();
  EXPECT_EQ(boxes.boxes.back().text.toStdString(), std::string(kReservedNameMessage));
  onModal([](QWidget* dialog) { press(dialog, 1); });  // "NEW CARRIER"
  button(page, CTabModelEditor::kNewCarrier)->click();
  EXPECT_EQ(listTexts(page, CTabModelEditor::kNames),
            (QStringList{QStringLiteral("VZ"), QStringLiteral("SPRINT"), QStringLiteral("NEW CARRIER")}));
  // A new carrier is listed but not ticked, so the entry's own choice stays VZ.
  EXPECT_EQ(page.GetSelectedBands(), "VZ");

  auto* names = child<QListWidget>(page, CTabModelEditor::kNames);
  names->setCurrentRow(0);
  // The answer is queued before the click, since the question is asked and answered while click()
  // is still running.
  boxes.answers.push_back(win::IDYES);
  button(page, CTabModelEditor::kDeleteCarrier)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Do you really wants to delete the following carrier?     \n\nVZ"));
  EXPECT_EQ(listTexts(page, CTabModelEditor::kNames),
            (QStringList{QStringLiteral("SPRINT"), QStringLiteral("NEW CARRIER")}));
  // Each entry takes one row for its name and one for each field: SPRINT has 1 + 1 = 2 rows, NEW
  // CARRIER 1 + 13 = 14. The two rows of VZ are gone.
  EXPECT_EQ(page.shownEntries().entries.rows.size(), 2u + 14u);
  button(page, CTabModelEditor::kSave)->click();
  // Calling rfind with position 0 tests the start of the text. SPRINT being first shows that VZ
  // was removed from the file as well as from the list.
  EXPECT_EQ(plain("Data/Init/carrier.ini").rfind("[SPRINT]\nCDMA SID=81\n[NEW CARRIER]\nCDMA BAND&=", 0), 0u);
}

// Deletes the two entries of group B one after the other. The first deletion must leave the group,
// the second must remove it together with its header line.
TEST_F(ModelEditor, DeletingTheOnlySubgroupDeletesTheGroup) {
  // Replaces the fixture's catalogue before the page is built. All entries are LTE, so no carrier
  // or channel setup plays a part.
  dir.write("Data/Init/phonesall.ini", scrambled("[A]\n(A1)\nTECH=LTE\n[B]\n(B1)\nTECH=LTE\n(B2)\nTECH=LTE\n"));
  dir.write("Data/Init/phones.ini", scrambled("[A]\n(A1)\n[B]\n(B1)\n"));
  CTabModelEditor page(nullptr);
  // Shows B1, the first entry of the group, and that is the one the delete button removes; B2
  // stays.
  choose(page, CTabModelEditor::kGroup, QStringLiteral("B"));
  onModal([](QWidget* dialog) { press(dialog, 1); });
  button(page, CTabModelEditor::kDelete)->click();
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "[A]\n(A1)\nTECH=LTE\n[B]\n(B2)\nTECH=LTE\n");
  // The activated catalogue loses B1 too. Its group line stays although no entry is left under it,
  // because group B still exists in the full catalogue.
  EXPECT_EQ(plain("Data/Init/phones.ini"), "[A]\n(A1)\n[B]\n");
  // The last group in the list: the selection moves to the group before it.
  choose(page, CTabModelEditor::kGroup, QStringLiteral("B"));
  onModal([](QWidget* dialog) { press(dialog, 1); });
  button(page, CTabModelEditor::kDelete)->click();
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "[A]\n(A1)\nTECH=LTE\n");
  EXPECT_EQ(child<QComboBox>(page, CTabModelEditor::kGroup)->currentText(), QStringLiteral("A"));
  // The settings file still holds its MAKER A block, whose group is not in the replaced catalogue:
  // deleting one entry does not clear out the blocks of others.
  EXPECT_NE(plain("Data/Init/mobilesettings.ini").find("[MAKER A]"), std::string::npos);
}

// One record with two couplers. Here braces enclose the group, square brackets the entry and round
// brackets the coupler, unlike the catalogue files. Some lines have spaces around "=" on purpose:
// a save writes them without.
const char* const kCdmaUser =
    "{MAKER A}\r\n[A2]\r\nBANDS = US800\r\n(C716)\r\nPOSITION = 3\r\nRXUS800=1.0,1.0,1.0\r\nTXUS800=2.0,2.0,2.0\r\n"
    "AGPS=5.0\r\n(C716XY)\r\nPOSITION=2B\r\nRXAWS=3.0,3.0,3.0\r\n";

// Takes the values of one stored coupler through display, editing, deletion and saving, and checks
// the whole file after each save, so a change that touched the other coupler would show.
TEST_F(ModelEditor, CouplingFactorsShowEditSaveAndDeleteValues) {
  dir.write("Data/CPL_DB/MPCUSER.DAT", kCdmaUser);
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  EXPECT_EQ(tabTitles(page).value(2), QStringLiteral("Coupling Factors"));
  auto* couplers = child<CReportCtrl>(page, CTabModelEditor::kCouplers);
  auto* values = child<CReportCtrl>(page, CTabModelEditor::kCouplingValues);
  ASSERT_EQ(couplers->GetItemCount(), 2);
  EXPECT_EQ(couplers->GetItemText(1, 0), QStringLiteral("C716XY"));
  // The first coupler is shown without being selected. Its four rows are POSITION, RXUS800,
  // TXUS800 and AGPS; the deletions below use these row numbers.
  ASSERT_EQ(values->GetItemCount(), 4);
  EXPECT_EQ(values->GetItemText(0, 0) + "=" + values->GetItemText(0, 1), QStringLiteral("POSITION=3"));
  EXPECT_EQ(values->GetItemText(3, 0) + "=" + values->GetItemText(3, 1), QStringLiteral("AGPS=5.0"));

  // An edited value and a changed position: the position question keeps the old one on Cancel.
  ASSERT_TRUE(values->BeginEdit(1, 2));
  values->GetEditControl()->setText(QStringLiteral("9.9"));
  ASSERT_TRUE(values->EndEdit(true));
  values->SetItemText(0, 1, QStringLiteral("4"));
  // Cancel refers to the position alone. The file keeps POSITION=3 instead of 4, but the edited
  // 9.9 is still written.
  boxes.answers.push_back(win::IDCANCEL);
  button(page, CTabModelEditor::kSave)->click();
  EXPECT_EQ(boxes.boxes.back().style, win::MB_OKCANCEL | win::MB_ICONINFORMATION);
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"),
            "{MAKER A}\r\n[A2]\r\nBANDS=US800\r\n(C716)\r\nPOSITION=3\r\nRXUS800=1.0,9.9,1.0\r\n"
            "TXUS800=2.0,2.0,2.0\r\nAGPS=5.0\r\n(C716XY)\r\nPOSITION=2B\r\nRXAWS=3.0,3.0,3.0\r\n");

  // Deleting: the position row is refused; a TX row takes its RX row with it.
  values->SetItemState(0, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
  button(page, CTabModelEditor::kDeleteValues)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select one band entry (e.g.: RXUSPCS, TXUSPCS, ...) which "
                                                    "should be deleted. The position entry cannot be deleted."));
  // The position row has to be deselected first, as a selected row 0 is what the button refused
  // before. Row 2 is TXUS800, and RXUS800 goes with it, which leaves POSITION and AGPS.
  values->SetItemState(0, 0, CReportCtrl::ROW_SELECTED);
  values->SetItemState(2, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
  button(page, CTabModelEditor::kDeleteValues)->click();
  ASSERT_EQ(values->GetItemCount(), 2);
  EXPECT_EQ(values->GetItemText(1, 0), QStringLiteral("AGPS"));
  // Leaving the model asks whether the change is to be saved.
  boxes.answers.push_back(win::IDYES);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A1"));
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Save changed coupler value(s)?"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"),
            "{MAKER A}\r\n[A2]\r\nBANDS=US800\r\n(C716)\r\nPOSITION=3\r\nAGPS=5.0\r\n(C716XY)\r\n"
            "POSITION=2B\r\nRXAWS=3.0,3.0,3.0\r\n");
}

// The Coupling Factors tab of a CDMA entry: every button shows its whole text and no two of its
// controls overlap, in the program's dialog font; the column beside the values list also in a larger
// font, for its buttons are as wide as their texts need. The tab is pictured when TALVIR_GALLERY
// names a folder.
TEST_F(ModelEditor, TheCouplingFactorsTabShowsEveryButtonsWholeText) {
  dir.write("Data/CPL_DB/MPCUSER.DAT", kCdmaUser);
  const QFont dialogFont = QApplication::font();
  struct Case {
    int pointSize;
    bool everyButton;  // else the column of the tab's own buttons
  };
  // The first case measures all visible buttons at the size the program uses; the second raises
  // the size to 12 points and measures just the four buttons of the column.
  for (const Case& c : {Case{dialogFont.pointSize(), true}, Case{12, false}}) {
    SCOPED_TRACE(c.pointSize);
    QFont font = dialogFont;
    font.setPointSize(c.pointSize);
    QApplication::setFont(font);
    {
      // The page lives in a block of its own, so it is built under the font just set and destroyed
      // before the old font is put back.
      CTabModelEditor page(nullptr);
      choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
      auto* tabs = child<QTabBar>(page, CTabModelEditor::kTabs);
      // Finds the tab by the page number stored in its data, because its index depends on which
      // tabs the technology has.
      for (int tab = 0; tab < tabs->count(); ++tab)
        if (tabs->tabData(tab).toInt() == CTabModelEditor::kCouplingPage) tabs->setCurrentIndex(tab);
      // Needed for the checks below: isVisible() is false for a child as long as its window has
      // not been shown.
      page.show();
      ASSERT_TRUE(button(page, CTabModelEditor::kCalculateNewValues)->isVisible());
      const std::set<int> column = {CTabModelEditor::kCalculateNewValues, CTabModelEditor::kAddValues,
                                    CTabModelEditor::kAddValuesManually, CTabModelEditor::kDeleteValues};
      int checked = 0;
      for (QPushButton* shown : page.findChildren<QPushButton*>()) {
        if (!shown->isVisible() || (!c.everyButton && !column.count(shown->objectName().toInt()))) continue;
        QStyleOptionButton option;
        option.initFrom(shown);
        option.text = shown->text();
        // The style gives the area left for the label inside the frame and margins. Comparing that
        // area, and not the button's width, with the text width tells whether the label is cut
        // off.
        const QRect contents = shown->style()->subElementRect(QStyle::SE_PushButtonContents, &option, shown);
        EXPECT_GE(contents.width(), shown->fontMetrics().horizontalAdvance(shown->text()))
            << shown->text().toStdString();
        EXPECT_TRUE(page.rect().contains(shown->geometry())) << shown->text().toStdString();
        ++checked;
      }
      // Without a lower bound the loop would also pass if no button had been visible.
      EXPECT_GE(checked, c.everyButton ? 8 : 4);
      // The tab's controls (from its tab strip down), each beside the others.
      std::vector<QWidget*> controls;
      // Direct children only, because the inner widgets of a list, such as its viewport, lie
      // within the list and would count as overlapping.
      for (QWidget* control : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisible() && control->y() >= tabs->y()) controls.push_back(control);
      EXPECT_EQ(controls.size(), 8u);  // the strip, the two lists, the column and Save
      // Starting b after a compares each pair once and no control with itself: 8 controls give 28
      // pairs.
      for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b)
          EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
              << controls[a]->metaObject()->className() << " " << controls[a]->objectName().toStdString() << " and "
              << controls[b]->metaObject()->className() << " " << controls[b]->objectName().toStdString();
      // Both cases can write a picture in one run, since the point size is part of the file name.
      const QString gallery = qEnvironmentVariable("TALVIR_GALLERY");
      if (!gallery.isEmpty())
        page.grab().save(gallery + QStringLiteral("/tab_modeleditor_coupling_%1pt.png").arg(c.pointSize), "PNG");
    }
    QApplication::setFont(dialogFont);
  }
}

// Tries the three wizard buttons in turn. A refusal is a recorded message box and not a modal
// dialog, so a handler is set up just for the one click that opens the wizard.
TEST_F(ModelEditor, TheWizardStartsOnlyForASavedEntryWithACarrier) {
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  int openedMode = 0;
  onModal([&](QWidget* dialog) {
    // The mode is read while the wizard is open because it goes back to 0 on closing. 2 stands for
    // calculated values on a CDMA entry; the manual button gives 3.
    openedMode = page.couplingWizard().CouplingWizardMode();
    press(dialog, CCouplingWizard::kCancel);
  });
  button(page, CTabModelEditor::kCalculateNewValues)->click();
  EXPECT_EQ(openedMode, 2);
  EXPECT_EQ(page.couplingWizard().CouplingWizardMode(), 0);
  // Item 0 is VZ, the one ticked carrier of A2. Unticking it in the list is enough for the
  // refusal; no save is needed in between.
  child<QListWidget>(page, CTabModelEditor::kNames)->item(0)->setCheckState(Qt::Unchecked);
  button(page, CTabModelEditor::kAddValues)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a carrier in the Carrier Settings Tab before!"));
  EXPECT_EQ(boxes.boxes.back().style, win::MB_OK | win::MB_ICONSTOP);
  choose(page, CTabModelEditor::kGroup, QStringLiteral("MAKER B"));
  // Both setups are unticked, so the check does not depend on which of them B1 had ticked. The
  // message names the tab by its TETRA title.
  child<QListWidget>(page, CTabModelEditor::kNames)->item(0)->setCheckState(Qt::Unchecked);
  child<QListWidget>(page, CTabModelEditor::kNames)->item(1)->setCheckState(Qt::Unchecked);
  button(page, CTabModelEditor::kAddValuesManually)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please select a channel in the Channel Setup Tab before!"));
  // In New mode the entry is not stored yet, so the wizard would have no record to add values to;
  // the request to save comes instead.
  button(page, CTabModelEditor::kNewOrCancel)->click();
  choose(page, CTabModelEditor::kSystem, QStringLiteral("TETRA"));
  button(page, CTabModelEditor::kAddValuesManually)->click();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please save the new settings before!"));
}

// Add Values Manually on a stored CDMA model: the presets of its coupler, the default values on the
// factors page, and Save Values adding them to the record in MPCUSER.DAT.
TEST_F(ModelEditor, AddValuesManuallyStoresTheDefaultValues) {
  // The coupler and its position become the wizard's presets: "3C" splits into position 3 and
  // letter index 2, counting A as 0.
  dir.write("Data/CPL_DB/MPCUSER.DAT", "{MAKER A}\r\n[A2]\r\nBANDS=USPCS\r\n(C716XY)\r\nPOSITION = 3C\r\n");
  dir.write("Data/Init/calculate.ini", "#C,US800\r\n#C,USPCS\r\n#E,CDMA\r\n#E,AGPS\r\n");
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  std::vector<int> steps;
  onModal([&](QWidget* dialog) {
    // Held by reference, so model.step shows the current page after each press of Next.
    const CouplingWizardModel& model = page.couplingWizard().model();
    EXPECT_EQ(model.mode, 3);
    EXPECT_TRUE(model.addValues);
    EXPECT_EQ(model.presetCoupler, 1);
    EXPECT_EQ(model.presetPosition, 3);
    EXPECT_EQ(model.presetLetter, 2);
    // The calculation-type page's defaults as the engine reads them.
    EXPECT_EQ(page.couplingWizard().maxTxPower()[0], 25.0);
    EXPECT_EQ(page.couplingWizard().channelSensitivity()[5], -109.0);
    CCouplingWizardChild1* first = CCouplingWizard::pages().child1;
    // Row 1 of the band list is USPCS, the second band in calculate.ini; this is why the factors
    // grid below starts with RXUSPCS.
    first->findChild<CToolTipListCtrl*>(QString::number(CCouplingWizardChild1::kBands))->SetCheck(1);
    first->findChild<ListControl*>(QString::number(CCouplingWizardChild1::kFeatures))->SetCheck(0);
    // Records the step before each press, and the last one after the loop. The result 0, 2, 4, 9
    // shows that this way through the wizard skips the steps in between.
    for (int i = 0; i < 3; ++i) {
      steps.push_back(model.step);
      press(dialog, CCouplingWizard::kNext);
    }
    steps.push_back(model.step);
    auto* grid =
        CCouplingWizard::pages().child6->findChild<CReportCtrl*>(QString::number(CCouplingWizardChild6::kGrid));
    // Rows are RX then TX for the one ticked band. Column 3 is the third value, so both checks
    // together cover the name column and the far end of the default values.
    EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("RXUSPCS"));
    EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("20.0"));
    EXPECT_EQ(runtest::button(dialog, CCouplingWizard::kSaveValues)->text(), QStringLiteral("Save Values"));
    press(dialog, CCouplingWizard::kSaveValues);
  });
  button(page, CTabModelEditor::kAddValuesManually)->click();
  EXPECT_EQ(steps, (std::vector<int>{0, 2, 4, 9}));
  const std::string stored = testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT");
  EXPECT_NE(stored.find("RXUSPCS=20.0,20.0,20.0\r\nTXUSPCS=20.0,20.0,20.0\r\n"), std::string::npos) << stored;
  // The values went into the stored coupler's record: the page lists C716XY once, not a second
  // block of the same name.
  EXPECT_EQ(page.couplerBlocks().tags, std::vector<std::string>{"C716XY"});
}

// The Model Editor inside a started main window, over the catalogue, the carriers given and one
// channel setup.
class ModelEditorInWindow : public ::testing::Test {
 protected:
  // The files must be written before the window is made and initialised, as its Model Editor page
  // loads them then. The result is null if that tab holds another kind of page, so callers assert
  // it first.
  CTabModelEditor* start(const std::string& carriers) {
    station.write("Data/Init/phonesall.ini", scrambled(kFull));
    station.write("Data/Init/carrier.ini", scrambled(carriers));
    station.write("Data/Init/channelsettings.ini", scrambled("[T2]\nMCC=263\n"));
    window = station.window();
    window->OnInitDialog();
    return qobject_cast<CTabModelEditor*>(window->tabPage(tabpage::kModelEditor));
  }
  // Declared before the window so that the window is destroyed first, while the station it came
  // from still exists.
  Station station;
  std::unique_ptr<CMenueDlg> window;
};

// Calculating new values needs a product that supports the entry's technology, while entering them
// by hand does not. The refusal text depends on both the product and the technology, so each is
// changed separately.
TEST_F(ModelEditorInWindow, TheConnectedProductMustOfferTheBands) {
  CTabModelEditor* page = start("[VZ]\nCDMA SID=80\n");
  ASSERT_NE(page, nullptr);
  auto* group = page->findChild<QComboBox*>(QString::number(CTabModelEditor::kGroup));
  auto* subgroup = page->findChild<QComboBox*>(QString::number(CTabModelEditor::kSubgroup));
  auto* calculate = page->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues));
  subgroup->setCurrentIndex(subgroup->findText(QStringLiteral("A2")));
  emit subgroup->activated(subgroup->currentIndex());
  // These are local objects, and the run controller gets plain pointers to them. They end with the
  // test body, before the fixture's window does, which is why the pointer is cleared in the last
  // line.
  uitest::FakeProduct t650("T650"), t610("T610"), t670("T670");
  window->run().currentProduct = &t650;
  calculate->click();
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("CDMA Bands not supported by T660/T650!"));
  group->setCurrentIndex(group->findText(QStringLiteral("MAKER B")));
  emit group->activated(group->currentIndex());
  calculate->click();
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("TETRA Bands not supported by T660/T650!"));
  window->run().currentProduct = &t610;
  calculate->click();
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("TETRA Bands not supported by T610 !"));
  // Values entered by hand need no product; the T670 offers TETRA.
  std::vector<int> modes;
  auto cancelWizard = [&](QWidget* dialog) {
    // While it is open the run controller reaches the wizard.
    modes.push_back(window->run().couplingWizard ? window->run().couplingWizard->CouplingWizardMode() : -1);
    press(dialog, CCouplingWizard::kCancel);
  };
  // The T610 that was refused just before is still connected here. The handler is registered again
  // for the second wizard because each registration covers one dialog.
  onModal(cancelWizard);
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kAddValuesManually))->click();
  window->run().currentProduct = &t670;
  onModal(cancelWizard);
  calculate->click();
  // On a TETRA entry the manual button opens mode 5 and the calculation mode 4, in the order of
  // the two clicks.
  EXPECT_EQ(modes, (std::vector<int>{5, 4}));
  EXPECT_EQ(window->run().couplingWizard, nullptr);
  window->run().currentProduct = nullptr;
}

// The centre of a name-list row's tick box, or of its text beside the box.
QPoint nameListPoint(QListWidget* list, int row, bool tickBox) {
  // The style works out the box position from this option. Without the check indicator feature it
  // would not reserve room for a box, and both points would be off.
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualItemRect(list->item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  // 20 pixels beyond the right edge of the box lies on the text. Both points are in viewport
  // coordinates, as visualItemRect() returns them.
  return tickBox ? box.center() : QPoint(box.right() + 20, option.rect.center().y());
}

// The click goes to the viewport, because that is the widget of an item view which receives mouse
// events.
void clickName(QListWidget* list, int row, bool tickBox) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, nameListPoint(list, row, tickBox));
}

int selectedRow(CReportCtrl* list) { return list->GetNextItem(-1, ListControl::LVNI_SELECTED); }

// A click on a name row does one of two things depending on where it lands, and the tick rule
// differs by technology: several carriers may be ticked, but one channel setup at most.
TEST_F(ModelEditor, ANameListClickTicksOneChannelSetupAndSelectsTheEntrysFields) {
  CTabModelEditor page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto* names = child<QListWidget>(page, CTabModelEditor::kNames);
  auto* fields = child<CReportCtrl>(page, CTabModelEditor::kFields);
  auto* tabs = child<QTabBar>(page, CTabModelEditor::kTabs);

  // CDMA: ticks add up; a tick box leaves the selection where it was.
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  tabs->setCurrentIndex(1);
  ASSERT_TRUE(names->isVisible());
  clickName(names, 1, true);
  EXPECT_EQ(page.GetSelectedBands(), "VZ,SPRINT");
  EXPECT_EQ(names->currentRow(), 0);
  EXPECT_EQ(selectedRow(fields), 0);
  // Beside the box the click selects the name row of SPRINT. VZ takes rows 0 and 1 with its name
  // and SID, so SPRINT starts at row 2.
  clickName(names, 1, false);
  EXPECT_EQ(selectedRow(fields), 2);

  // TETRA: a ticked channel setup unticks the other; a click beside the box leaves the ticks.
  choose(page, CTabModelEditor::kGroup, QStringLiteral("MAKER B"));
  tabs->setCurrentIndex(1);
  ASSERT_EQ(page.GetSelectedBands(), "T2");
  // Ticking T1 removes the tick of T2 in the same click, and the selection of the fields moves to
  // T1's name row.
  clickName(names, 0, true);
  EXPECT_EQ(page.GetSelectedBands(), "T1");
  EXPECT_EQ(selectedRow(fields), 0);
  EXPECT_EQ(fields->GetItemText(selectedRow(fields), 1), QStringLiteral("T1"));
  clickName(names, 1, false);
  EXPECT_EQ(page.GetSelectedBands(), "T1");
  EXPECT_EQ(selectedRow(fields), 2);
  // Clicking the ticked box once more clears it, and no other setup is ticked in its place, so an
  // entry may end up with none.
  clickName(names, 0, true);
  EXPECT_EQ(page.GetSelectedBands(), "");
}

// Uses a list too long for the view, so selecting an entry has to scroll, and values that equal a
// name, so finding the name row by its text alone would go wrong.
TEST_F(ModelEditor, ANameListClickScrollsToTheEntrysOwnNameRow) {
  // Four carriers of thirteen fields; the first one's SID equals the third one's name.
  std::string carriers;
  // The carrier called "80" is the trap: VZ has the value 80 in all its fields, so a search for
  // that text would stop near the top instead of at row 28.
  for (const char* name : {"VZ", "SPRINT", "80", "KT"}) {
    carriers += std::string("[") + name + "]\n";
    for (int field = 1; field <= 13; ++field)
      carriers += (field == 2 ? std::string("CDMA SID") : "F" + std::to_string(field)) + "=80\n";
  }
  dir.write("Data/Init/carrier.ini", scrambled(carriers));
  CTabModelEditor page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  // The first entry shown, A1, has no tabs, so the carrier page can be reached only after a CDMA
  // entry has been chosen.
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  child<QTabBar>(page, CTabModelEditor::kTabs)->setCurrentIndex(1);
  auto* names = child<QListWidget>(page, CTabModelEditor::kNames);
  auto* fields = child<CReportCtrl>(page, CTabModelEditor::kFields);
  // 4 carriers with 1 name row and 13 fields each make 56 rows; the name rows are 0, 14, 28 and
  // 42.
  ASSERT_EQ(fields->GetItemCount(), 56);
  ASSERT_EQ(fields->GetTopIndex(), 0);
  // True only if the whole row lies within the viewport; a row cut off at the lower edge does not
  // count.
  auto visible = [fields](int row) {
    const QRect rect = fields->GetItemRect(row);
    return rect.top() >= 0 && rect.bottom() < fields->viewport()->height();
  };

  clickName(names, 2, false);
  // The third entry starts at 2 * 14 = 28 and ends at 28 + 13 = 41, the row that must have come
  // into view.
  EXPECT_EQ(selectedRow(fields), 28);
  EXPECT_EQ(fields->currentIndex().row(), 28);
  // The list scrolled on to the entry's last field.
  EXPECT_TRUE(visible(41));
  EXPECT_GT(fields->GetTopIndex(), 0);
  // The last entry: its thirteenth field is the list's last row.
  clickName(names, 3, false);
  EXPECT_EQ(selectedRow(fields), 42);
  EXPECT_TRUE(visible(55));
  // An entry above the top row: the list scrolls back to its name.
  clickName(names, 0, false);
  EXPECT_EQ(selectedRow(fields), 0);
  EXPECT_EQ(fields->GetTopIndex(), 0);
}

// Moves through three couplers with the keyboard. Position values differ for each, so the first
// row of the values list tells which coupler is shown.
TEST_F(ModelEditor, UpAndDownOnTheCouplerListShowTheNextCouplersValues) {
  dir.write("Data/CPL_DB/MPCUSER.DAT",
            "{MAKER A}\r\n[A2]\r\n(C716)\r\nPOSITION=1\r\n(C716XY)\r\nPOSITION=2B\r\nRXAWS=3.0,3.0,3.0\r\n"
            "TXAWS=4.0,4.0,4.0\r\n(SBC733)\r\nPOSITION=3\r\n");
  CTabModelEditor page(nullptr);
  choose(page, CTabModelEditor::kSubgroup, QStringLiteral("A2"));
  auto* couplers = child<CReportCtrl>(page, CTabModelEditor::kCouplers);
  auto* values = child<CReportCtrl>(page, CTabModelEditor::kCouplingValues);
  ASSERT_EQ(couplers->GetItemCount(), 3);
  auto shownPosition = [values] { return values->GetItemText(0, 1); };
  // One key press and the state expected after it. A repeated row number stands for a press at
  // either end of the list, where the selection must stay and not wrap round.
  struct Step {
    Qt::Key key;
    int selected;
    const char* position;
  };
  // From the first row: down twice, down on the last row, up, a key that moves nothing, up twice.
  for (Step step :
       {Step{Qt::Key_Down, 1, "2B"}, Step{Qt::Key_Down, 2, "3"}, Step{Qt::Key_Down, 2, "3"}, Step{Qt::Key_Up, 1, "2B"},
        Step{Qt::Key_Home, 1, "2B"}, Step{Qt::Key_Up, 0, "1"}, Step{Qt::Key_Up, 0, "1"}}) {
    QTest::keyClick(couplers, step.key);
    EXPECT_EQ(selectedRow(couplers), step.selected) << step.key;
    EXPECT_EQ(shownPosition(), QLatin1String(step.position)) << step.key;
  }
  EXPECT_EQ(couplers->GetSelectedCount(), 1);

  // A changed value is offered for saving before the next coupler shows.
  QTest::keyClick(couplers, Qt::Key_Down);
  // Changes one cell by text and the next through the edit control. Both reach the file:
  // RXAWS=3.0,3.0,3.0 becomes 3.5,3.6,3.0, while the other couplers stay as they were.
  values->SetItemText(1, 1, QStringLiteral("3.5"));
  ASSERT_TRUE(values->BeginEdit(1, 2));
  values->GetEditControl()->setText(QStringLiteral("3.6"));
  ASSERT_TRUE(values->EndEdit(true));
  boxes.answers.push_back(win::IDYES);
  QTest::keyClick(couplers, Qt::Key_Down);
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Save changed coupler value(s)?"));
  EXPECT_EQ(selectedRow(couplers), 2);
  EXPECT_EQ(shownPosition(), QStringLiteral("3"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT"),
            "{MAKER A}\r\n[A2]\r\n(C716)\r\nPOSITION=1\r\n(C716XY)\r\nPOSITION=2B\r\nRXAWS=3.5,3.6,3.0\r\n"
            "TXAWS=4.0,4.0,4.0\r\n(SBC733)\r\nPOSITION=3\r\n");
}

// Covers the two ways other parts of the program use the page: asking it for the shown entry
// through ModelEditorQuery, and telling it to load its files again.
TEST_F(ModelEditorInWindow, ThePageAnswersForTheShownModelAndAnImportReloadsIt) {
  CTabModelEditor* page = start("[VZ]\nCDMA SID=80\n[SPRINT]\nCDMA SID=81\n");
  ASSERT_NE(page, nullptr);
  auto* subgroup = page->findChild<QComboBox*>(QString::number(CTabModelEditor::kSubgroup));
  subgroup->setCurrentIndex(subgroup->findText(QStringLiteral("A2")));
  emit subgroup->activated(subgroup->currentIndex());
  const ModelEditorQuery& query = *page;
  EXPECT_EQ(query.GetSelectedBands(), "VZ");
  EXPECT_EQ(query.GetSelectedSubgroup(), "A2");

  // Another part of the program replaced the files while an entry was being made: one call drops
  // that entry and shows the files from the first entry on.
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kNewOrCancel))->click();
  ASSERT_TRUE(page->newMode());
  // Neither the old group nor its carriers exist in the new files, so anything kept from before
  // the reload would show up in the checks.
  station.write("Data/Init/phonesall.ini",
                scrambled("[MAKER Z]\n(Z1)\nTECH=CDMA 2000\nCAR=NEW\n(Z2)\nTECH=GSM / WCDMA\n"));
  station.write("Data/Init/carrier.ini", scrambled("[NEW]\nCDMA SID=90\n[OLD]\nCDMA SID=91\n"));
  // Given the window and not the page. It has to end New mode as well, since the entry being made
  // belongs to a catalogue that is no longer there.
  ModelEditorPageLink::ReloadPages(*window);
  EXPECT_FALSE(page->newMode());
  // Asks whether the box would be visible if the page were, so it works although the window is not
  // shown. The subgroup box being back is the sign that the normal view has replaced New mode.
  EXPECT_TRUE(subgroup->isVisibleTo(page));
  EXPECT_EQ(page->findChild<QComboBox*>(QString::number(CTabModelEditor::kGroup))->currentText(),
            QStringLiteral("MAKER Z"));
  EXPECT_EQ(subgroup->currentText(), QStringLiteral("Z1"));
  EXPECT_EQ(page->shownEntries().Names(), (std::vector<std::string>{"NEW", "OLD"}));
  EXPECT_EQ(query.GetSelectedBands(), "NEW");
  EXPECT_EQ(query.GetSelectedSubgroup(), "Z1");
}

// Runs the activation dialog without a page or window. It starts from an empty program folder, and
// each test writes just the two catalogues that the dialog works on.
class Activation : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
  std::string plain(const std::string& relative) const {
    return descrambleTextLines(testsupport::readFile(dir.path() / relative), kDefaultDataFileKey);
  }
};

TEST_F(Activation, TicksTheDisplayedGroupsAndWritesTheChosenOnes) {
  dir.write("Data/Init/phonesall.ini", scrambled("[A]\n(A1)\n[B]\n(B1)\n[C]\n(C1)\n"));
  // B is listed with an entry the full catalogue does not have. The tick depends on the group name
  // alone, so B still starts ticked.
  dir.write("Data/Init/phones.ini", scrambled("[B]\n(OLD)\n"));
  CActivateDlg dialog;
  dialog.m_strCaption = QStringLiteral("Activate Displayed Phone Configuration");
  bool changed = false;
  dialog.onCatalogueChanged = [&changed] { changed = true; };
  onModal([](QWidget* shown) {
    auto* activate = qobject_cast<CActivateDlg*>(shown);
    EXPECT_TRUE(activate->isChecked(2));
    EXPECT_FALSE(activate->isChecked(0));
    activate->OnClickGroupList(0, true);  // select all
    EXPECT_TRUE(activate->isChecked(1) && activate->isChecked(3));
    // The call switches the row over instead of setting it: B was ticked by "(Select all)", so the
    // same arguments that tick an unticked row now untick it.
    activate->OnClickGroupList(2, true);  // B off again: "(Select all)" goes too
    EXPECT_FALSE(activate->isChecked(0));
    press(shown, 1);
  });
  dialog.DoModal();
  EXPECT_TRUE(changed);
  // The file is rebuilt from the full catalogue and the ticks. A and C come in with their entries,
  // and B goes together with its old one.
  EXPECT_EQ(plain("Data/Init/phones.ini"), "[A]\n(A1)\n[C]\n(C1)\n");
}

TEST_F(Activation, DeletionAndAnUnreadableFullCatalogue) {
  dir.write("Data/Init/phonesall.ini", scrambled("[A]\n(A1)\n[B]\n(B1)\n[C]\n(C1)\n"));
  dir.write("Data/Init/phones.ini", scrambled("[B]\n(B1)\n[C]\n(C1)\n"));
  CActivateDlg deletion;
  // This text alone turns the dialog into the one for deletion: groups then start unticked, and
  // the ticked ones are removed rather than activated.
  deletion.m_strOkText = QStringLiteral("Delete");
  boxes.answers.push_back(win::IDYES);
  onModal([](QWidget* shown) {
    auto* dialog = qobject_cast<CActivateDlg*>(shown);
    // B is in phones.ini and would start ticked in an activation. Here nothing may be ticked
    // beforehand, because a tick means deletion.
    EXPECT_FALSE(dialog->isChecked(2));
    dialog->OnClickGroupList(2, true);
    press(shown, 1);
  });
  deletion.DoModal();
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Do you really want to delete the configuration?"));
  // The group leaves both catalogues, so the activated one cannot name a group that the full one
  // no longer has.
  EXPECT_EQ(plain("Data/Init/phonesall.ini"), "[A]\n(A1)\n[C]\n(C1)\n");
  EXPECT_EQ(plain("Data/Init/phones.ini"), "[C]\n(C1)\n");

  // With the full catalogue gone there are no groups to choose from. Confirming the dialog must
  // then leave phones.ini alone instead of writing an empty selection over it.
  std::filesystem::remove(dir.path() / "Data/Init/phonesall.ini");
  CActivateDlg activation;
  onModal([](QWidget* shown) { press(shown, 1); });
  activation.DoModal();
  EXPECT_EQ(plain("Data/Init/phones.ini"), "[C]\n(C1)\n");
}

}  // namespace modeleditortest
