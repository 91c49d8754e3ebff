// The Model Editor's editing: New mode with its templates, the script and picture lists, Save and
// Delete, and the edits of setting rows, carriers and channel setups.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <optional>

#include "LteLossFile.h"
#include "MobileSettings.h"
#include "TypedRows.h"
#include "common/boxservice.h"
#include "config/fieldlistpage.h"
#include "controls/editlistitem.h"
#include "controls/reportctrl.h"
#include "filehelpers.h"
#include "modeleditor/activatedlg.h"
#include "modeleditor/tabmodeleditor.h"
#include "platform/fs/paths.h"
#include "run/agreementdialogs.h"
#include "stringhelpers.h"

namespace modeleditoredit {

// Keeps edits in the controls and in held row lists until OnSave, which writes the files an entry
// depends on, then the catalogue, and loads the page again from the result. In New mode a picked
// group fills the subgroup box, and a picked subgroup supplies scripts, pictures and a technology
// through ShowTemplateEntry. A change of technology goes through OnSelchangeSystem, which replaces
// the setting rows with that technology's defaults. OnDelete changes the files through the
// catalogue functions and then reloads in the same way.
const char* const kNewTechnologies[] = {"GSM / WCDMA", "CDMA 2000", "TETRA", "LTE", "CDMA / LTE"};
constexpr int kMaxPictures = 2;

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

std::vector<std::string> listTexts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list->count(); ++row) texts.push_back(bytes(list->item(row)->text()));
  return texts;
}

// The text is taken by value, so MarkedNames works on a copy and the catalogue text held by the
// page stays untouched.
std::vector<std::string> sortedNames(std::string text, const std::string& open, const std::string& close) {
  std::vector<std::string> names = phonecatalogue::MarkedNames(text, open, close);
  std::sort(names.begin(), names.end());
  return names;
}

int selectedRow(const CReportCtrl* list) { return list->GetNextItem(-1, CReportCtrl::ROW_SELECTED); }

// Edits one typed row through the Edit dialog; the new row, or nothing on Cancel and for rows
// that are not edited here (headers, passwords).
std::optional<std::string> editRow(const std::string& row, QWidget* parent) {
  int type = 0;
  std::string name, values;
  if (!SplitRow(row, type, name, values) || type == typedrows::kPassword) return std::nullopt;
  QtFieldEditor editor(parent);
  std::string program;
  GetAppDirectory(program);
  return EditFieldRow(row, editor, program, PasswordScheme::Keyed);
}

}  // namespace modeleditoredit

// --- New mode.

void CTabModelEditor::OnNewOrCancel() {
  // The button has two roles. In New mode it cancels, and the reload is what discards the typed
  // entry, since the lists by then hold its contents and not those of the shown model.
  if (newMode()) {
    leaveNewMode();
    ReloadCatalogue();
    resetRunPanel();
    return;
  }
  newOrCancel_->setText(QStringLiteral("Cancel"));
  delete_->setEnabled(false);
  group_->hide();
  subgroup_->hide();
  newGroup_->show();
  newSubgroup_->show();
  carrierLoaded_ = channelLoaded_ = false;
  couplers_->DeleteAllItems();
  couplingValues_->DeleteAllItems();
  // With no block and no current coupler, a save of coupling values has nothing to act on.
  // Clearing the flag stops the save question from coming up for a model that is no longer shown.
  coupling_ = CouplerBlocks();
  currentCoupler_ = -1;
  couplingModified_ = false;
  for (int row = 0; row < names_->count(); ++row) names_->item(row)->setCheckState(Qt::Unchecked);
  newGroup_->clear();
  for (const std::string& group : modeleditoredit::sortedNames(fullText_, "[", "]"))
    newGroup_->addItem(modeleditoredit::latin(group));
  // Qt makes the first item added to an empty combo box the current one; -1 takes that back, so
  // New mode starts with no group chosen.
  newGroup_->setCurrentIndex(-1);
  newSubgroup_->clear();
  scripts_->clear();
  system_->clear();
  for (const char* tech : modeleditoredit::kNewTechnologies) system_->addItem(QLatin1String(tech));
  system_->setCurrentIndex(0);
  // Called directly to load the default rows of the first technology, which the new entry starts
  // from.
  OnSelchangeSystem();
  pictures_->clear();
  ShowPicture(std::string());
}

// Swaps the controls only. The scripts, pictures and setting rows keep the new entry's contents,
// so OnSave can still build the entry from them afterwards, while OnNewOrCancel has to reload.
void CTabModelEditor::leaveNewMode() {
  newOrCancel_->setText(QStringLiteral("New"));
  delete_->setEnabled(true);
  group_->show();
  subgroup_->show();
  newGroup_->hide();
  newSubgroup_->hide();
}

void CTabModelEditor::OnSelchangeNewGroup() {
  // Has to be read before the box is cleared. If a template was in use, the first subgroup of the
  // new group takes its place; otherwise the subgroup stays open.
  const bool subgroupChosen = newSubgroup_->currentIndex() >= 0;
  newSubgroup_->clear();
  if (newGroup_->count() == 0) return;
  system_->clear();
  for (const char* tech : modeleditoredit::kNewTechnologies) system_->addItem(QLatin1String(tech));
  system_->setCurrentIndex(0);
  // Held in a member because ShowTemplateEntry looks up the picked subgroup in it; it must be set
  // before that call.
  newGroupSection_ = phonecatalogue::GroupSection(fullText_, modeleditoredit::bytes(newGroup_->currentText()));
  for (const std::string& name : modeleditoredit::sortedNames(newGroupSection_, "(", ")"))
    newSubgroup_->addItem(modeleditoredit::latin(name));
  newSubgroup_->setCurrentIndex(-1);
  if (!subgroupChosen || newSubgroup_->count() == 0) return;
  newSubgroup_->setCurrentIndex(0);
  OnSelchangeNewSubgroup();
}

void CTabModelEditor::OnSelchangeNewSubgroup() {
  // ShowTemplateEntry only appends, so without emptying both lists the files of the last template
  // would stay in them.
  pictures_->clear();
  scripts_->clear();
  ShowTemplateEntry();
}

// Takes scripts, pictures and the technology from the chosen entry. The setting rows are not the
// template's own: OnSelchangeSystem fills them with defaults. Returns false, with nothing changed,
// while no subgroup is picked.
bool CTabModelEditor::ShowTemplateEntry() {
  if (newSubgroup_->count() == 0 || newSubgroup_->currentIndex() < 0) return false;
  const std::string entry =
      phonecatalogue::SubgroupEntry(newGroupSection_, modeleditoredit::bytes(newSubgroup_->currentText()));
  std::string value;
  if (phonecatalogue::KeyValue(entry, "TST=", value))
    for (const std::string& script : phonecatalogue::ListItems(value))
      scripts_->addItem(modeleditoredit::latin(script));
  if (phonecatalogue::KeyValue(entry, "PIC=", value))
    for (const std::string& picture : phonecatalogue::ListItems(value))
      pictures_->addItem(modeleditoredit::latin(picture));
  {
    // With the list's signals blocked, a change ShowPicture may make to it can't call back into
    // the page.
    QSignalBlocker block(pictures_);
    ShowPicture(pictures_->count() > 0 ? modeleditoredit::bytes(pictures_->item(0)->text()) : std::string());
  }
  // The template's technology follows from its lists, not from its "TECH=" line.
  const char* tech = entry.find("CAR=") != std::string::npos     ? "CDMA 2000"
                     : entry.find("CHSET=") != std::string::npos ? "TETRA"
                                                                 : "GSM / WCDMA";
  // CAR= is tested first, so an entry with both keys counts as CDMA 2000. The three names have to
  // be spelled as in kNewTechnologies, because findText gives -1 for an unknown text and no
  // technology would be selected.
  system_->setCurrentIndex(system_->findText(QLatin1String(tech)));
  OnSelchangeSystem();
  return true;
}

// Empties the setting rows and loads the defaults of the selected technology. CDMA gets carriers,
// LTE losses and mobile settings, TETRA gets channel setups and mobile settings, LTE gets losses
// only, and the remaining case keeps just the reset text rows.
void CTabModelEditor::OnSelchangeSystem() {
  const std::string tech = modeleditoredit::bytes(system_->currentText());
  resetTextRows();
  lteRows_.clear();
  const size_t at = tech.find("2000");
  // In "CDMA 2000" the number is found at index 5, which passes. The rfind calls with start 0 test
  // for a prefix, so "CDMA / LTE" is taken here and does not match the plain LTE branch below.
  if ((at != std::string::npos && at > 0) || tech.rfind("CDMA / LTE", 0) == 0) {
    carrierLoaded_ = true;
    channelLoaded_ = false;
    setTechnologyView(phonecatalogue::TechClass::Cdma);
    LoadCarrierSettings();
    loadLteLosses("[Default]", "(default)");
    loadMobileSettings("[Default]", "(default)");
  } else if (tech.rfind("TETRA", 0) == 0) {
    channelLoaded_ = true;
    carrierLoaded_ = false;
    setTechnologyView(phonecatalogue::TechClass::Tetra);
    LoadChannelSettings();
    loadMobileSettings("[TETRADEFAULT]", "(TETRADEFAULT)");
  } else if (tech.rfind("LTE", 0) == 0) {
    carrierLoaded_ = channelLoaded_ = false;
    setTechnologyView(phonecatalogue::TechClass::Lte);
    loadLteLosses("[Default]", "(default)");
  } else {
    carrierLoaded_ = channelLoaded_ = false;
    setTechnologyView(phonecatalogue::TechClass::Gsm);
  }
  if (carrierLoaded_ || channelLoaded_) showEntries();
  {
    // The tab is moved with signals blocked so that its change handler does not run; the page is
    // then shown once by the direct call below.
    QSignalBlocker block(tabs_);
    if (tabs_->count() > 0) tabs_->setCurrentIndex(0);
  }
  ShowTabPage(kMobilePage);
  showTextRows();
  // Rows 0 and 1 are the text rows, so the mobile settings are appended from row 2 on.
  appendSettingsRows(textRows_, 2);
  showLteRows();
}

// --- Pictures and scripts.

void CTabModelEditor::OnAddPictures() {
  FilePickRequest request;
  request.title = QStringLiteral("Open");
  request.filter = QStringLiteral(
      "Supported files (*.bmp *.jpg *.gif);;BMP - Windows Bitmap (*.bmp);;"
      "JPG/JPEG - JPG Files (*.jpg *.jpeg);;GIF - Compuserve GIF (*.gif)");
  request.startFolder = modeleditoredit::latin(platform::resolvePath(picturesFolder_));
  request.multiple = true;
  // The picker returns the files as one string with a line for each. An empty string gives an
  // empty list, and the loop does nothing.
  const QStringList chosen = boxService().pickFile(this, request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& file : chosen) {
    // Checked for each file, so as many as fit are taken. With one picture listed and three
    // chosen, the first is added, the second brings the message and the third is not looked at.
    if (pictures_->count() >= modeleditoredit::kMaxPictures) {
      MessageBox(this, QStringLiteral("Not more than %1 pictures can be displayed!").arg(modeleditoredit::kMaxPictures),
                 stationCaption(), win::MB_OK | win::MB_ICONINFORMATION);
      break;
    }
    std::string path = modeleditoredit::bytes(file);
    // Shown by its full path, before the path may be cut down to a file name.
    ShowPicture(path);
    const std::string folder = platform::resolvePath(picturesFolder_);
    const size_t slash = path.find_last_of("\\/");
    // Only a file directly in the pictures folder is listed by its bare name. One in a subfolder
    // has a different folder part and keeps its full path.
    if (slash != std::string::npos && path.substr(0, slash) == folder) path = path.substr(slash + 1);
    QSignalBlocker block(pictures_);
    pictures_->addItem(modeleditoredit::latin(path));
    pictures_->setCurrentRow(pictures_->count() - 1);
  }
}

void CTabModelEditor::OnRemovePicture() {
  const int row = pictures_->currentRow();
  if (row < 0) {
    MessageBox(this, QStringLiteral("Please select a picture which should be deleted!"), stationCaption(),
               win::MB_OK | win::MB_ICONINFORMATION);
  } else {
    QSignalBlocker block(pictures_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete pictures_->takeItem(row);
  }
  // Runs after the message as well, so the display goes back to the first listed picture in both
  // cases.
  ShowPicture(pictures_->count() > 0 ? modeleditoredit::bytes(pictures_->item(0)->text()) : std::string());
}

void CTabModelEditor::OnAddScripts() {
  FilePickRequest request;
  request.title = QStringLiteral("Open");
  request.filter = QStringLiteral("TestScript (*.rbt);;X2TestFile (*.x2t);;EncryptedTestScript (*.rbe)");
  request.startFolder = modeleditoredit::latin(platform::resolvePath(scriptsFolder_));
  request.multiple = true;
  const QStringList chosen = boxService().pickFile(this, request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // New scripts go in below the current row, or at the top when there is none, since -1 + 1 is 0.
  // Counting up keeps them in the order chosen.
  int at = scripts_->currentRow() + 1;
  for (const QString& file : chosen) scripts_->insertItem(at++, file);
  // The index is now one past the last inserted script. With row 1 of four scripts current and two
  // files added at 2 and 3, row 4 is selected; at the end of the list the limit selects the last
  // script.
  if (!chosen.isEmpty()) SelectScriptRow(std::min(at, scripts_->count() - 1));
}

void CTabModelEditor::OnRemoveScript() {
  const int row = scripts_->currentRow();
  if (row < 0) return;
  delete scripts_->takeItem(row);
  // Moves to the row above, so removing row 3 selects row 2. After removing row 0 the new first
  // script is selected.
  if (scripts_->count() > 0) SelectScriptRow(std::max(row - 1, 0));
}

void CTabModelEditor::OnScriptUp() {
  const int row = scripts_->currentRow();
  // Covers the first row and no selection (-1) alike: nothing moves, and the first script is
  // selected.
  if (row < 1) {
    SelectScriptRow(0);
    return;
  }
  scripts_->insertItem(row - 1, scripts_->takeItem(row));
  SelectScriptRow(row - 1);
}

void CTabModelEditor::OnScriptDown() {
  const int row = scripts_->currentRow();
  const int last = scripts_->count() - 1;
  if (row < 0 || row >= last) {
    SelectScriptRow(last);
    return;
  }
  // Taking the item out moves its successor up, so row + 1 is the place behind that one. For A, B,
  // C and row 0, B and C remain and A goes in at 1, which gives B, A, C.
  scripts_->insertItem(row + 1, scripts_->takeItem(row));
  SelectScriptRow(row + 1);
}

// Rows out of range are ignored. OnScriptUp and OnScriptDown rely on this for an empty list, where
// they pass 0 and -1.
void CTabModelEditor::SelectScriptRow(int row) {
  if (row < 0 || row >= scripts_->count()) return;
  scripts_->setFocus();
  scripts_->setCurrentRow(row);
  scripts_->scrollToItem(scripts_->item(row));
}

// --- Save and delete.

std::string CTabModelEditor::BuildEntryText() const {
  phonecatalogue::EntryFields fields;
  fields.pictures = modeleditoredit::listTexts(pictures_);
  fields.scripts = modeleditoredit::listTexts(scripts_);
  fields.technology = modeleditoredit::bytes(system_->currentText());
  // The two text lines are stored in the entry itself. If a row is missing, its bare key is
  // written, so the entry still has both lines.
  fields.textLines = {textRows_.lines.size() > 0 ? textRows_.lines[0] : "INF$=",
                      textRows_.lines.size() > 1 ? textRows_.lines[1] : "BLUE$="};
  const phonecatalogue::TechClass techClass = phonecatalogue::ClassifyTechnology(fields.technology);
  // Ticked names are carriers or channel setups, so they go only into entries of these two
  // classes.
  if (techClass == phonecatalogue::TechClass::Cdma || techClass == phonecatalogue::TechClass::Tetra)
    fields.selectedNames = GetSelectedBands();
  return phonecatalogue::BuildEntryText(fields, scriptsFolder_);
}

void CTabModelEditor::OnSave() {
  // Read once at the start, because leaveNewMode further down ends that state while later steps
  // still depend on it.
  const bool inNewMode = newMode();
  const std::string group = AsciiUpper(modeleditoredit::bytes((inNewMode ? newGroup_ : group_)->currentText()));
  const std::string subgroup =
      AsciiUpper(modeleditoredit::bytes((inNewMode ? newSubgroup_ : subgroup_)->currentText()));
  if (group.empty() || subgroup.empty()) return;
  const QString refusal = QString::fromLatin1(kReservedNameMessage);
  if (HasReservedNameCharacter(group)) {
    AfxMessageBox(refusal);
    newGroup_->setFocus();
    return;
  }
  if (HasReservedNameCharacter(subgroup)) {
    AfxMessageBox(refusal);
    newSubgroup_->setFocus();
    return;
  }
  // The last of the checks. A refusal up to here returns before anything is written and leaves New
  // mode on, so the name can be corrected.
  for (int row = 0; row < pictures_->count(); ++row) {
    if (!HasReservedNameCharacter(modeleditoredit::bytes(pictures_->item(row)->text()))) continue;
    AfxMessageBox(refusal);
    pictures_->setCurrentRow(row);
    pictures_->scrollToItem(pictures_->item(row));
    return;
  }
  if (inNewMode) leaveNewMode();
  // The edited coupler values of a shown model go into its record with the entry.
  if (!inNewMode && couplingModified_) SaveCouplingValues();
  // An empty combo box has index -1; the limit keeps the remembered positions at 0 or above.
  currentGroup_ = std::max(group_->currentIndex(), 0);
  currentSubgroup_ = std::max(subgroup_->currentIndex(), 0);

  std::string scan = fullText_;
  const std::vector<std::string> groups = phonecatalogue::MarkedNames(scan, "[", "]");
  // Has to be found out before the entry is written, as afterwards the group is there in any case.
  // It decides at the end whether the activation dialog opens.
  const bool groupExisted = std::find(groups.begin(), groups.end(), group) != groups.end();
  const std::string tech = modeleditoredit::bytes(system_->currentText());
  const phonecatalogue::TechClass techClass = phonecatalogue::ClassifyTechnology(tech);
  if (tech == "CDMA 2000" || tech == "CDMA / LTE" || tech == "LTE")
    ltelossfile::Save(files_.lteLoss, group, subgroup, lteRows_.lines);
  // Built before ReloadCatalogue, which would replace the lists and rows the entry is made from.
  const std::string entry = BuildEntryText();
  const std::string full = phonecatalogue::SpliceEntry(fullText_, group, subgroup, entry);
  if (techClass == phonecatalogue::TechClass::Cdma || techClass == phonecatalogue::TechClass::Tetra) {
    // The first two lines belong to the entry, the rest to the mobile settings file. With nine
    // lines the last seven are saved; with fewer than two the minimum keeps the start inside the
    // vector and the result is empty.
    const std::vector<std::string> lines(textRows_.lines.begin() + std::min<size_t>(2, textRows_.lines.size()),
                                         textRows_.lines.end());
    mobilesettings::Save(files_.mobileSettings, mobileText_, group, subgroup, lines);
    if (techClass == phonecatalogue::TechClass::Cdma)
      carriers_.Save(CarrierSettings::FilePath());
    else
      channels_.Save(ChannelSettings::FilePath());
  }
  // The order counts: the refresh of the displayed catalogue is given only the file names, so the
  // full catalogue must be on disk first, and the page reloads last.
  phonecatalogue::WriteCatalogue(files_.fullCatalogue, full);
  phonecatalogue::RefreshDisplayedCatalogue(files_);
  ReloadCatalogue();
  resetRunPanel();

  group_->setCurrentIndex(group_->findText(modeleditoredit::latin(group)));
  // The subgroups depend on the selected group, so the box is filled between the two selections. A
  // name that isn't listed gives -1, which the lines below turn into 0 for the remembered
  // positions.
  fillSubgroups();
  subgroup_->setCurrentIndex(subgroup_->findText(modeleditoredit::latin(subgroup)));
  currentGroup_ = std::max(group_->currentIndex(), 0);
  currentSubgroup_ = std::max(subgroup_->currentIndex(), 0);
  ShowSubgroupEntry();
  // The comparison was made with the full catalogue, so a group that exists but is not displayed
  // does not open the dialog either.
  if (groupExisted) return;
  CActivateDlg activate(this);
  activate.m_strCaption = QStringLiteral("Activate Displayed Phone Configuration");
  activate.m_strDescription =
      QStringLiteral("Please select the groups which should be displayed in the running register card.");
  activate.m_strOkText = QStringLiteral("OK");
  activate.onCatalogueChanged = [this] {
    resetRunPanel();
    ResetSelection();
  };
  activate.DoModal();
}

void CTabModelEditor::OnDelete() {
  if (group_->count() == 0) return;
  CDelete question(this);
  question.m_strGroup = group_->currentText();
  question.m_strSubgroup = subgroup_->currentText();
  if (question.DoModal() != win::IDOK) return;
  const std::string group = selectedGroup();
  const phonecatalogue::TechClass techClass =
      phonecatalogue::ClassifyTechnology(modeleditoredit::bytes(system_->currentText()));
  // The held mobile settings may belong to another view: the file is read afresh.
  phonecatalogue::HeldTexts texts{fullText_, shownText_, std::string()};
  SettingRows unused;
  // Only the text is wanted here, so the headers are empty and the rows go unused. The result
  // travels with the texts, which tells the delete functions whether the file could be read.
  texts.mobileRead = mobilesettings::Load(files_.mobileSettings, "", "", fullText_, texts.mobile, unused);
  // Removing a group's only subgroup is handled as removing the group, so no empty group is left
  // behind.
  if (question.m_nChoice == 1 || subgroup_->count() == 1) {
    // The remembered position steps back only for the last group: of five groups, deleting index 4
    // leads to 3. Elsewhere the next group moves up into the same index. The subgroup branch
    // follows the same rule.
    if (group_->currentIndex() == group_->count() - 1) {
      currentGroup_ = std::max(currentGroup_ - 1, 0);
      currentSubgroup_ = 0;
    }
    phonecatalogue::DeleteGroup(files_, texts, group, techClass);
  } else {
    if (subgroup_->currentIndex() < 0) return;
    if (subgroup_->currentIndex() == subgroup_->count() - 1) currentSubgroup_ = std::max(currentSubgroup_ - 1, 0);
    phonecatalogue::DeleteSubgroup(files_, texts, group, selectedSubgroup(), techClass);
  }
  ReloadCatalogue();
  resetRunPanel();
}

// --- Setting rows, carriers and channel setups.

void CTabModelEditor::OnDblclkSettingsList() {
  const int row = modeleditoredit::selectedRow(settings_);
  if (row < 0 || static_cast<size_t>(row) >= textRows_.rows.size()) return;
  const std::optional<std::string> edited = modeleditoredit::editRow(textRows_.rows[static_cast<size_t>(row)], this);
  if (!edited) return;
  // Three forms of the value are kept in step: the typed row, the lines that OnSave writes, and
  // the shown text. Only the one cell is updated, so the list need not be filled again.
  textRows_.rows[static_cast<size_t>(row)] = *edited;
  textRows_.rebuildLines();
  const std::string shown = ShownValue(*edited);
  textRows_.shown[static_cast<size_t>(row)].value = shown;
  settings_->SetItemText(row, 1, modeleditoredit::latin(shown));
}

void CTabModelEditor::OnDblclkFieldList() {
  const int row = modeleditoredit::selectedRow(fields_);
  // A reference to the held carriers or channel setups, so the edit changes those directly and
  // reaches their file with the next OnSave.
  EntrySettings& shownFile = entries();
  if (row < 0 || static_cast<size_t>(row) >= shownFile.entries.rows.size()) return;
  const std::optional<std::string> edited =
      modeleditoredit::editRow(shownFile.entries.rows[static_cast<size_t>(row)], this);
  if (!edited) return;
  shownFile.entries.rows[static_cast<size_t>(row)] = *edited;
  shownFile.entries.rebuildLines();
  const std::string shown = ShownValue(*edited);
  shownFile.entries.shown[static_cast<size_t>(row)].value = shown;
  fields_->SetItemText(row, 1, modeleditoredit::latin(shown));
}

void CTabModelEditor::OnDblclkLteList() {
  const int row = modeleditoredit::selectedRow(lteList_);
  if (row < 0 || static_cast<size_t>(row) >= lteRows_.rows.size()) return;
  int type = 0;
  std::string name, values;
  // The loss list is stricter than the other two: only rows of the real number type open the
  // dialog, and headers and other types are ignored.
  if (!SplitRow(lteRows_.rows[static_cast<size_t>(row)], type, name, values) || type != typedrows::kReal) return;
  const std::optional<std::string> edited = modeleditoredit::editRow(lteRows_.rows[static_cast<size_t>(row)], this);
  if (!edited) return;
  lteRows_.rows[static_cast<size_t>(row)] = *edited;
  lteRows_.rebuildLines();
  const std::string shown = ShownValue(*edited);
  lteRows_.shown[static_cast<size_t>(row)].value = shown;
  lteList_->SetItemText(row, 1, modeleditoredit::latin(shown));
}

void CTabModelEditor::OnNewCarrier() {
  EntrySettings& shownFile = entries();
  EditRequest request;
  request.caption = shownFile.newCaption();
  request.mode = typedrows::kText;
  request.text = shownFile.newName();
  if (!CEditListItem::Edit(request, this)) return;
  // False means the name was refused. Nothing was added, so the lists are left as they are.
  if (!shownFile.AddEntry(request.text)) {
    MessageBox(this, QString::fromLatin1(kReservedNameMessage), stationCaption(), win::MB_OK);
    return;
  }
  // Filling the list again loses the current row, so it is noted first and set afterwards. The
  // ticks are taken from the stored entry, under the key that fits the technology.
  const int selected = names_->currentRow();
  showEntries();
  tickNames(phonecatalogue::SubgroupEntry(groupSection_, selectedSubgroup()), carrierLoaded_ ? "CAR=" : "CHSET=");
  names_->setCurrentRow(selected);
  FitListColumns();
}

void CTabModelEditor::OnDeleteCarrier() {
  const int row = names_->currentRow();
  if (row < 0 || (!carrierLoaded_ && !channelLoaded_)) {
    MessageBox(this, QStringLiteral("Please select a carrier which should be deleted!"), stationCaption(),
               win::MB_OK | win::MB_ICONSTOP);
    return;
  }
  EntrySettings& shownFile = entries();
  const std::string name = modeleditoredit::bytes(names_->item(row)->text());
  const QString question = QStringLiteral("Do you really wants to delete the following %1?     \n\n")
                               .arg(QLatin1String(shownFile.deleteNoun())) +
                           modeleditoredit::latin(name);
  if (MessageBox(this, question, stationCaption(), win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES) {
    names_->setFocus();
    FitListColumns();
    return;
  }
  // The ticks are noted by position before the list is filled again, and the deleted row's tick is
  // removed. With on, off, on and row 1 deleted, on, on remains for the two names left.
  std::vector<bool> ticks;
  for (int i = 0; i < names_->count(); ++i) ticks.push_back(names_->item(i)->checkState() == Qt::Checked);
  ticks.erase(ticks.begin() + row);
  shownFile.DeleteEntry(static_cast<size_t>(row));
  // The held catalogue text must lose the name too, or its entries would still list something that
  // no longer exists. The name is looked up in upper case.
  shownText_ = RemoveListedName(shownText_, shownFile.catalogueKey(), AsciiUpper(name));
  showEntries();
  // Relies on the refilled list having one name fewer and the same order, so that the positions
  // match the noted ticks.
  for (int i = 0; i < names_->count(); ++i)
    names_->item(i)->setCheckState(ticks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  FitListColumns();
}
