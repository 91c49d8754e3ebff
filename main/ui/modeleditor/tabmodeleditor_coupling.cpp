// The Model Editor's Coupling Factors tab: the coupler blocks of the shown CDMA or TETRA model in
// its user database, in-place edits saved back into the record, band entries deleted in pairs, and
// the checks before the coupling factor wizard starts.
#include <QComboBox>
#include <QPushButton>

#include "PhoneDbText.h"
#include "ProductModule.h"
#include "RunController.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "controls/reportctrl.h"
#include "coupling/couplingwizard.h"
#include "filehelpers.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "modeleditor/tabmodeleditor.h"
#include "stringhelpers.h"

namespace modeleditorcoupling {

// Moves coupling factors between a database file, a held copy of its text and two lists.
// ShowCouplingRecord cuts the selected model's record out of the held copy and splits it into
// blocks, and ShowCouplingValues puts one block into the value grid. Edits and deletions stay in
// the grid behind a modified flag until SaveCouplingValues rebuilds the block, puts it into the
// file's text and refreshes the held copy. The wizard takes another path: after OK the whole file
// is read again and the record shown anew.
const std::vector<std::string> kSingleKeys = {"POSITION", "AGPS"};

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }
// The counterpart of latin: both go through Latin-1, one character for one byte, so database text
// passes through the lists unchanged. A character outside Latin-1 that is typed into a cell has no
// such byte and is lost.
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace modeleditorcoupling

void CTabModelEditor::buildCouplingControls() {
  couplers_ = new CReportCtrl(this);
  setControlId(couplers_, kCouplers);
  couplers_->setGeometry(dlu::toPixels(17, 164, 87, 133));
  couplers_->SetColumnHeader(QStringLiteral("Coupler, 100;"));
  couplers_->ForceReportStyle(0, ListControl::LVS_SINGLESEL | ListControl::LVS_SHOWSELALWAYS);
  couplingValues_ = new CReportCtrl(this);
  setControlId(couplingValues_, kCouplingValues);
  couplingValues_->setGeometry(dlu::toPixels(117, 164, 270, 133));
  couplingValues_->SetColumnHeader(QStringLiteral("Band, 100;Low, 100;Mid, 100;High, 100;"));
  couplingValues_->SetGridLines(true);
  couplingValues_->SetEditable(true);
  couplingValues_->SetLastEditableColumn(3);
  // The order matters: couplingButtons_ is filled in this order, and the connections at the end
  // address the buttons by index 0 to 3.
  const std::pair<const char*, int> buttons[] = {{"Calculate New Values", kCalculateNewValues},
                                                 {"Add Values", kAddValues},
                                                 {"Add Values Manually", kAddValuesManually},
                                                 {"Delete Values", kDeleteValues}};
  QList<QWidget*> column;
  for (const auto& [text, id] : buttons) {
    auto* button = new QPushButton(QLatin1String(text), this);
    setControlId(button, id);
    couplingButtons_.push_back(button);
    column.push_back(button);
  }
  // One column beside the values list, as wide as its longest text needs.
  const int width = dlu::widthFittingTexts(column, 75);
  // Starts level with the two lists and goes down in steps of 20 dialog units, so the four buttons
  // sit at 164, 184, 204 and 224.
  int top = 164;
  for (QWidget* button : column) {
    button->setGeometry(QRect(QPoint(dlu::toPixelsX(392), dlu::toPixelsY(top)), QSize(width, dlu::toPixelsY(14))));
    top += 20;
  }
  couplers_->hide();
  couplingValues_->hide();
  for (QPushButton* button : couplingButtons_) button->hide();
  connect(couplers_, &QAbstractItemView::clicked, this, &CTabModelEditor::OnClickCouplerList);
  // An edit writes nothing yet. The group and subgroup indexes are kept with it because
  // SaveCouplingValues finds the record by them, not by the selection at the time of saving.
  connect(couplingValues_, &CReportCtrl::reportEdited, this, [this] {
    couplingModified_ = true;
    rememberedGroup_ = group_->currentIndex();
    rememberedSubgroup_ = subgroup_->currentIndex();
  });
  connect(couplingButtons_[0], &QPushButton::clicked, this, &CTabModelEditor::OnCalculateNewValues);
  connect(couplingButtons_[1], &QPushButton::clicked, this, &CTabModelEditor::OnAddValues);
  connect(couplingButtons_[2], &QPushButton::clicked, this, &CTabModelEditor::OnAddValuesManually);
  connect(couplingButtons_[3], &QPushButton::clicked, this, &CTabModelEditor::OnDeleteValues);
}

bool CTabModelEditor::cdmaKind() const { return cdmaEntry_; }

// Both lists and the split blocks are emptied first, so when false comes back (no subgroup listed,
// or no record for the model) nothing of the model shown before is left on the page.
bool CTabModelEditor::ShowCouplingRecord() {
  couplers_->DeleteAllItems();
  coupling_ = CouplerBlocks();
  currentCoupler_ = -1;
  couplingValues_->DeleteAllItems();
  if (subgroup_->count() == 0) return false;
  const std::string record =
      GroupedRecordText(cdmaKind() ? cdmaDbText_ : tetraDbText_, selectedGroup(), selectedSubgroup());
  if (record.empty()) return false;
  coupling_.Split(record);
  for (size_t i = 0; i < coupling_.tags.size(); ++i)
    couplers_->InsertItem(static_cast<int>(i), modeleditorcoupling::latin(coupling_.tags[i]));
  // The row has to be selected before the next call, since position 0 makes ShowCouplingValues
  // look for the selected row.
  if (!coupling_.tags.empty()) couplers_->SetItemState(0, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
  ShowCouplingValues(0);
  return true;
}

// The position counts from 1, and 0 stands for the selected row. Position 3 shows blocks[2]. With
// 0 and nothing selected, GetNextItem gives -1, the position stays 0, currentCoupler_ becomes -1
// and the grid remains empty.
void CTabModelEditor::ShowCouplingValues(int position) {
  couplingValues_->DeleteAllItems();
  if (position == 0) position = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED) + 1;
  currentCoupler_ = position - 1;
  if (currentCoupler_ < 0 || static_cast<size_t>(currentCoupler_) >= coupling_.blocks.size()) return;
  const std::vector<CouplingValueRow> rows =
      CouplingRows(coupling_.blocks[static_cast<size_t>(currentCoupler_)], modeleditorcoupling::kSingleKeys);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = couplingValues_->InsertItem(static_cast<int>(i), modeleditorcoupling::latin(rows[i].key));
    couplingValues_->SetItemText(row, 1, modeleditorcoupling::latin(rows[i].low));
    couplingValues_->SetItemText(row, 2, modeleditorcoupling::latin(rows[i].mid));
    couplingValues_->SetItemText(row, 3, modeleditorcoupling::latin(rows[i].high));
  }
  // The grid now matches its block, so there is nothing to ask about or save.
  couplingModified_ = false;
}

// Reads the grid and not the block, because edited cells and deleted rows exist only in the grid
// until a save.
std::vector<CouplingValueRow> CTabModelEditor::shownCouplingRows() const {
  std::vector<CouplingValueRow> rows;
  for (int row = 0; row < couplingValues_->GetItemCount(); ++row)
    rows.push_back({modeleditorcoupling::bytes(couplingValues_->GetItemText(row, 0)),
                    modeleditorcoupling::bytes(couplingValues_->GetItemText(row, 1)),
                    modeleditorcoupling::bytes(couplingValues_->GetItemText(row, 2)),
                    modeleditorcoupling::bytes(couplingValues_->GetItemText(row, 3))});
  return rows;
}

// True means that the user answered Yes and the save was run, not that the file was written. No
// drops the flag, so the same edits are not asked about again.
bool CTabModelEditor::AskSaveCouplingValues() {
  if (!couplingModified_) return false;
  if (MessageBox(this, QStringLiteral("Save changed coupler value(s)?"), stationCaption(), win::MB_YESNO) !=
      win::IDYES) {
    couplingModified_ = false;
    return false;
  }
  SaveCouplingValues();
  return true;
}

// Replaces the one block being shown and then writes the text of all blocks as the model's record.
// It goes by currentCoupler_, which names the block in the grid even when another coupler row has
// been selected meanwhile.
void CTabModelEditor::SaveCouplingValues() {
  if (currentCoupler_ < 0 || static_cast<size_t>(currentCoupler_) >= coupling_.blocks.size()) return;
  std::string& block = coupling_.blocks[static_cast<size_t>(currentCoupler_)];
  // The question about a changed position is passed in as a callback that returns true for OK
  // only. The old block is handed over too and is overwritten only after the call has returned.
  block = CouplingBlockOfRows(shownCouplingRows(), modeleditorcoupling::kSingleKeys, block, [this] {
    return MessageBox(this,
                      QStringLiteral("You have changed the position for the selected coupling type. Since the coupling "
                                     "values are only correct for one position this change may cause failures during "
                                     "testing the particular phone.\n\nDo you want store the new position value?"),
                      stationCaption(), win::MB_OKCANCEL | win::MB_ICONINFORMATION) == win::IDOK;
  });
  // Without a remembered model there is no record to write to. The rebuilt block then stays in
  // memory and is shown again, which also clears the modified flag.
  if (rememberedSubgroup_ < 0 || rememberedGroup_ < 0) {
    ShowCouplingValues(currentCoupler_ + 1);
    return;
  }
  const std::string subgroup = modeleditorcoupling::bytes(subgroup_->itemText(rememberedSubgroup_));
  const std::string group = modeleditorcoupling::bytes(group_->itemText(rememberedGroup_));
  const std::string path = cdmaKind() ? files_.cdmaUserDatabase : files_.tetraUserDatabase;
  std::string text;
  // The file is read afresh because the held copy has been put into upper case and would change
  // the rest of the file if it were written back. On a failed read the file stays as it is and the
  // edits stay marked.
  if (ReadUserFileForRewrite(path, text) != UserFileState::Read) return;
  const std::string replaced = ReplaceRecordBlocks(text, group, subgroup, coupling_.Text());
  // An empty result means there is nothing to write; going on would replace the whole database
  // with an empty file.
  if (replaced.empty()) return;
  // Kept because ShowCouplingRecord selects the first coupler again. After saving the third
  // coupler this is 2, so row 2 is selected afterwards and shown as position 3.
  const int shown = currentCoupler_;
  if (WriteTextFile(path, replaced)) {
    (cdmaKind() ? cdmaDbText_ : tetraDbText_) = AsciiUpper(replaced);
    ShowCouplingRecord();
  }
  couplingModified_ = false;
  if (shown >= 0 && shown < couplers_->GetItemCount()) {
    couplers_->SetItemState(shown, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
    ShowCouplingValues(shown + 1);
  }
}

void CTabModelEditor::OnClickCouplerList() {
  // The question has to come before the grid is refilled, as the refill would discard the edits.
  AskSaveCouplingValues();
  const std::string record =
      GroupedRecordText(cdmaKind() ? cdmaDbText_ : tetraDbText_, selectedGroup(), selectedSubgroup());
  // Splitting the held text again drops block changes that were made in memory but never reached
  // that text.
  coupling_.Split(record);
  ShowCouplingValues(0);
}

// Removes the band's two rows from the grid only; the record changes with the next save. A
// negative pair start covers both a missing selection and a row that may not be deleted.
void CTabModelEditor::OnDeleteValues() {
  const std::vector<CouplingValueRow> rows = shownCouplingRows();
  const int start = CouplingPairStart(rows, couplingValues_->GetNextItem(-1, CReportCtrl::ROW_SELECTED));
  if (start < 0) {
    MessageBox(this,
               QStringLiteral("Please select one band entry (e.g.: RXUSPCS, TXUSPCS, ...) which should be deleted. The "
                              "position entry cannot be deleted."),
               stationCaption(), win::MB_OK | win::MB_ICONINFORMATION);
    return;
  }
  couplingValues_->DeleteItem(start);
  // The same index is used twice because the second row of the pair has moved up. For a pair in
  // rows 2 and 3, deleting row 2 turns the old row 3 into row 2. The check covers a first row that
  // was the last in the grid.
  if (start < couplingValues_->GetItemCount()) couplingValues_->DeleteItem(start);
  couplingModified_ = true;
  rememberedGroup_ = group_->currentIndex();
  rememberedSubgroup_ = subgroup_->currentIndex();
}

// The checks run in the order product, New mode, ticked names, and the first one that fails shows
// its message and ends the call.
bool CTabModelEditor::wizardStartAllowed(bool checkProduct) {
  auto refuse = [this](const QString& text) {
    MessageBox(this, text, stationCaption(), win::MB_OK | win::MB_ICONSTOP);
    return false;
  };
  // Without a connected product the product checks are skipped.
  auto* main = qobject_cast<CMenueDlg*>(window());
  ProductModule* product = main ? main->run().currentProduct : nullptr;
  if (checkProduct && product) {
    const std::string name = product->getModuleName();
    // These two products are refused for both kinds. Of the others, CDMA accepts any, while TETRA
    // goes on to the next check and accepts just one.
    if (name == "T650" || name == "T660")
      return refuse(cdmaKind() ? QStringLiteral("CDMA Bands not supported by T660/T650!")
                               : QStringLiteral("TETRA Bands not supported by T660/T650!"));
    if (!cdmaKind() && name != "T670")
      return refuse(QStringLiteral("TETRA Bands not supported by %1 !").arg(modeleditorcoupling::latin(name)));
  }
  if (newMode()) return refuse(QStringLiteral("Please save the new settings before!"));
  if (GetSelectedBands().empty())
    return refuse(cdmaKind() ? QStringLiteral("Please select a carrier in the Carrier Settings Tab before!")
                             : QStringLiteral("Please select a channel in the Channel Setup Tab before!"));
  return true;
}

// The wizard is a child of the page, so Qt deletes it together with the page. Later runs get the
// same object, which is why runCouplingWizard sets up the model again.
CCouplingWizard& CTabModelEditor::couplingWizard() {
  if (!couplingWizard_) couplingWizard_ = new CCouplingWizard(this);
  return *couplingWizard_;
}

void CTabModelEditor::runCouplingWizard(int button) {
  CCouplingWizard& wizard = couplingWizard();
  CouplingWizardModel& model = wizard.model();
  const bool byHand = button == kAddValuesManually;
  // CDMA uses 2 and 3, TETRA 4 and 5, with the higher number for typed values. Add Values Manually
  // on a TETRA model therefore gives 5, and Calculate New Values on a CDMA model gives 2.
  model.mode = cdmaKind() ? (byHand ? 3 : 2) : (byHand ? 5 : 4);
  model.addValues = button != kCalculateNewValues;
  if (model.addValues) {
    std::string copy;
    // A file that can't be read counts as an empty one, so the search below finds no record and
    // takes that branch.
    if (ReadUserFileForRewrite(cdmaKind() ? files_.cdmaUserDatabase : files_.tetraUserDatabase, copy) !=
        UserFileState::Read)
      copy.clear();
    // The text and the searched names go through the same compacting, as they would not match
    // otherwise.
    copy = phoneDbCompact(copy);
    const size_t group = copy.find("{" + phoneDbCompact(selectedGroup()) + "}");
    // The search starts at the group's header, so a subgroup of the same name in an earlier group
    // is not taken.
    const size_t record = group == std::string::npos ? std::string::npos
                                                     : copy.find("[" + phoneDbCompact(selectedSubgroup()) + "]", group);
    const int row = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED);
    const std::string tag = row < 0 ? std::string() : modeleditorcoupling::bytes(couplers_->GetItemText(row, 0));
    // Add Values needs an existing record and stops here. Typed values may go on without one, but
    // then with addValues off and no presets.
    if (record == std::string::npos && !byHand) {
      MessageBox(this, QStringLiteral("No functionality if no user phone available!"), stationCaption(),
                 win::MB_OK | win::MB_ICONSTOP);
      return;
    }
    if (record == std::string::npos) {
      model.addValues = false;
    } else {
      const CouplerPresets presets =
          CouplerPresetsAfter(copy, record, tag, ModelEditorPresetCoupler(tag, cdmaKind(), byHand));
      model.presetCoupler = presets.coupler;
      model.presetPosition = presets.position;
      model.presetLetter = presets.letter;
    }
  }
  model.group = selectedGroup();
  model.subgroup = selectedSubgroup();
  model.tacFile = GetCplDbPath("TAC6USER.DAT");
  CouplingWizardLinks& links = wizard.links;
  // The links read the page when the wizard calls them, so they give the state at that moment and
  // not a copy from the start.
  links.technologyText = [this] { return modeleditorcoupling::bytes(system_->currentText()); };
  links.modelEditorSelectedBands = [this] { return GetSelectedBands(); };
  links.modelEditorPhoneModel = [this] { return selectedSubgroup(); };
  if (RunCouplingWizardFrom(wizard, qobject_cast<CMenueDlg*>(window())) != win::IDOK) return;
  std::string& text = cdmaKind() ? cdmaDbText_ : tetraDbText_;
  // Cleared before reading, so that after a failed read the held text is empty and not out of
  // date.
  text.clear();
  std::string read;
  if (!ReadTextFile(cdmaKind() ? files_.cdmaUserDatabase : files_.tetraUserDatabase, read)) return;
  // Carriage returns are left out, so "A\r\nB" is held as "A\nB".
  for (char c : read)
    if (c != '\r') text.push_back(c);
  text = AsciiUpper(text);
  ShowCouplingRecord();
}

void CTabModelEditor::OnCalculateNewValues() {
  if (!CouplingWizardRefused(qobject_cast<CMenueDlg*>(window())) && wizardStartAllowed(true))
    runCouplingWizard(kCalculateNewValues);
}

void CTabModelEditor::OnAddValues() {
  if (!CouplingWizardRefused(qobject_cast<CMenueDlg*>(window())) && wizardStartAllowed(true))
    runCouplingWizard(kAddValues);
}

void CTabModelEditor::OnAddValuesManually() {
  // The false leaves out the product checks only; New mode and a missing tick still stop the
  // start.
  if (!CouplingWizardRefused(qobject_cast<CMenueDlg*>(window())) && wizardStartAllowed(false))
    runCouplingWizard(kAddValuesManually);
}
