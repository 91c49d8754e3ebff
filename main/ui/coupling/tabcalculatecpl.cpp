// The CPL tab: user phones of MPUSER.DAT, their coupler blocks and values, pictures, instruction
// and comment, saved back into the file, and the coupling factor wizard.
#include "coupling/tabcalculatecpl.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "ConfigIniDocument.h"
#include "CplUserDatabase.h"
#include "PhoneDbText.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "controls/reportctrl.h"
#include "coupling/couplingwizard.h"
#include "filehelpers.h"
#include "frame/menuedlg.h"
#include "platform/fs/paths.h"
#include "stringhelpers.h"

namespace cpltab {

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }
// The way back from widget to file text, one byte per character. Characters outside Latin-1 do not
// survive it.
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

// No separator is added after the application directory, so that path has to end with one already.
// The result has backslashes; callers pass it through platform::resolvePath before Qt uses it.
std::string picturesFolder() {
  std::string folder;
  GetAppDirectory(folder);
  return folder + "Data\\CPL_DB\\Pictures";
}

// Returns the widget it was given, so creating, numbering and storing it fit into one expression.
template <class T>
T* withId(T* widget, int id) {
  setControlId(widget, id);
  return widget;
}

const QString kSaveQuestion = QStringLiteral("Save changed coupler value(s) / picture?");

}  // namespace cpltab

// The order matters: OnInitDialog fills the lists and fields, so buildControls has to have created
// them.
CTabCalculateCPL::CTabCalculateCPL(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  buildControls();
  wizard_ = new CCouplingWizard(this);
  OnInitDialog();
}

CTabCalculateCPL::~CTabCalculateCPL() = default;

void CTabCalculateCPL::buildControls() {
  auto group = [this](const QString& title, int x, int y, int w, int h) {
    (new QGroupBox(title, this))->setGeometry(dlu::toPixels(x, y, w, h));
  };
  auto label = [this](const QString& text, int x, int y, int w, int h) {
    auto* shown = new QLabel(text, this);
    shown->setWordWrap(true);
    shown->setGeometry(dlu::toPixels(x, y, w, h));
  };
  group(QStringLiteral("Available User Phones"), 7, 5, 205, 32);
  phones_ = cpltab::withId(new QComboBox(this), kPhones);
  phones_->setGeometry(dlu::toPixels(14, 16, 190, 14));
  label(QStringLiteral("This tab offers the possibility to calculate or change coupling factors for GSM and WCDMA. The "
                       "automatic coupling loss calculation for CDMA2000 and TETRA is available in the Model Editor "
                       "tab of T555 Quintora."),
        220, 5, 120, 62);
  group(QStringLiteral("Coupling Factors"), 7, 70, 333, 162);
  couplers_ = cpltab::withId(new CReportCtrl(this), kCouplers);
  couplers_->setGeometry(dlu::toPixels(14, 82, 70, 144));
  couplers_->SetColumnHeader(QStringLiteral("Coupler, 100;"));
  couplers_->SetCheckStyle(CReportCtrl::CHECK_NONE);
  values_ = cpltab::withId(new CReportCtrl(this), kValues);
  values_->setGeometry(dlu::toPixels(90, 82, 243, 144));
  values_->SetColumnHeader(QStringLiteral("Band, 100;Low, 100;Mid, 100;High, 100;"));
  values_->SetGridLines(true);
  values_->SetCheckStyle(CReportCtrl::CHECK_NONE);
  values_->SetEditable(true);
  values_->SetLastEditableColumn(3);
  group(QStringLiteral("Picture"), 347, 5, 189, 227);
  picture_ = cpltab::withId(new QLabel(this), kPicture);
  // The position is in dialog units but the size is in pixels, because ShowPicture fits pictures
  // into the same 145 by 180 pixels. Change both places together.
  picture_->setGeometry(QRect(dlu::toPixels(353, 16, 0, 0).topLeft(), QSize(145, 180)));
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setPixmap(bitmapResource(resource::kBitmapNoPhone));
  label(QStringLiteral("Pictures:"), 353, 150, 60, 10);
  pictures_ = cpltab::withId(new ListControl(this), kPictures);
  pictures_->setGeometry(dlu::toPixels(353, 161, 150, 40));
  pictures_->ModifyStyle(ListControl::LVS_TYPEMASK,
                         ListControl::LVS_REPORT | ListControl::LVS_SINGLESEL | ListControl::LVS_NOCOLUMNHEADER);
  pictures_->InsertColumn(0, QStringLiteral("Picture"), ListControl::LVCFMT_LEFT, 316);
  auto button = [this](const QString& text, int id, int x, int y, int w) {
    auto* pushed = cpltab::withId(new QPushButton(text, this), id);
    pushed->setGeometry(dlu::toPixels(x, y, w, 14));
    return pushed;
  };
  button(QStringLiteral("..."), kAddPictures, 508, 161, 22);
  QPushButton* remove = button(QStringLiteral("X"), kRemovePicture, 508, 177, 22);
  QPushButton* swap = button(QStringLiteral("Y"), kSwapPictures, 508, 193, 22);
  label(QStringLiteral("Instructions:"), 7, 238, 60, 10);
  instructions_ = cpltab::withId(new QLineEdit(this), kInstructions);
  instructions_->setGeometry(dlu::toPixels(70, 236, 466, 14));
  // The limit also cuts text put in by setText. A longer stored instruction is shown shortened,
  // but userInstruction_ keeps its full length until the user edits the field; from then on the
  // shortened text is what gets saved.
  instructions_->setMaxLength(140);
  label(QStringLiteral("Comment:"), 7, 256, 60, 10);
  comment_edit_ = cpltab::withId(new QLineEdit(this), kComment);
  comment_edit_->setGeometry(dlu::toPixels(70, 254, 466, 14));
  button(QStringLiteral("Calculate New Values"), kCalculateNewValues, 7, 280, 90);
  addValues_ = button(QStringLiteral("Add Values"), kAddValues, 102, 280, 80);
  addValues_->hide();
  button(QStringLiteral("Delete Values"), kDeleteValues, 187, 280, 80);
  button(QStringLiteral("Delete Coupler"), kDeleteCoupler, 272, 280, 80);
  QPushButton* save = button(QStringLiteral("Save Settings"), kSaveSettings, 456, 280, 80);
  save->setDefault(true);
  (void)remove, (void)swap;
  connect(phones_, &QComboBox::activated, this, &CTabCalculateCPL::OnSelchangePhone);
  connect(couplers_, &QAbstractItemView::clicked, this, &CTabCalculateCPL::OnClickCouplerList);
  connect(values_, &CReportCtrl::reportEdited, this, [this] { setModified(true); });
  connect(pictures_, &QAbstractItemView::clicked, this, &CTabCalculateCPL::OnClickPictureList);
  // textEdited reports typing only. With textChanged, filling the fields in ShowPhoneRecord would
  // already mark the phone as modified.
  connect(instructions_, &QLineEdit::textEdited, this, &CTabCalculateCPL::OnChangeInstructions);
  connect(comment_edit_, &QLineEdit::textEdited, this, &CTabCalculateCPL::OnChangeComment);
  // Pairs each button id with its handler. The loop below finds the buttons by object name, so an
  // entry needs a button created above with the same id.
  const std::pair<int, void (CTabCalculateCPL::*)()> handlers[] = {
      {kSaveSettings, &CTabCalculateCPL::OnSaveSettings},
      {kCalculateNewValues, &CTabCalculateCPL::OnCalculateNewValues},
      {kAddValues, &CTabCalculateCPL::OnAddValues},
      {kDeleteValues, &CTabCalculateCPL::OnDeleteValues},
      {kDeleteCoupler, &CTabCalculateCPL::OnDeleteCoupler},
      {kAddPictures, &CTabCalculateCPL::OnAddPictures},
      {kRemovePicture, &CTabCalculateCPL::OnRemovePicture},
      {kSwapPictures, &CTabCalculateCPL::OnSwapPictures}};
  for (const auto& [id, handler] : handlers)
    connect(findChild<QPushButton*>(QString::number(id)), &QPushButton::clicked, this, handler);
  // Key presses and loss of focus are seen in eventFilter before the lists handle them.
  couplers_->installEventFilter(this);
  pictures_->installEventFilter(this);
  values_->installEventFilter(this);
}

// Each step uses the result of the one before: file text, phone names, the record of the selected
// phone, its coupler blocks, and last the values of the selected coupler.
void CTabCalculateCPL::OnInitDialog() {
  FitListColumns();
  PrepareUserDatabase();
  addValues_->show();
  ReadUserDatabase();
  FillPhoneList();
  ShowPhoneRecord(true);
  SplitCouplerBlocks();
  ShowCouplingValues(0);
}

void CTabCalculateCPL::PrepareUserDatabase() {
  prepareWorkingCopy(GetCplDbPath("mpcuser.org"), GetCplDbPath("MPCUSER.DAT"));
}

// Qt holds back the resize event of a hidden widget until it is shown, so the resize in the
// constructor does not get here before the lists exist.
void CTabCalculateCPL::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitListColumns();
}

// The frame is taken off on both sides so that the columns fit inside. An inner width of 500 gives
// 200 for the band and 100 for each of the three values; with 243 the integer division gives 97
// and 48, leaving 2 pixels free.
void CTabCalculateCPL::FitListColumns() {
  const int couplerWidth = couplers_->width() - 2 * couplers_->frameWidth();
  couplers_->SetColumnWidth(0, couplerWidth);
  const int width = values_->width() - 2 * values_->frameWidth();
  values_->SetColumnWidth(0, width * 40 / 100);
  for (int column = 1; column <= 3; ++column) values_->SetColumnWidth(column, width * 20 / 100);
}

bool CTabCalculateCPL::modified() const { return modified_; }

// Keeps the tab's flag and the one in the values list equal. AskSaveChanges looks at modified_
// alone.
void CTabCalculateCPL::setModified(bool modified) {
  modified_ = modified;
  values_->m_modified = modified;
}

// The old text is dropped first, so after a failed read dbText_ is empty and FillPhoneList has no
// names from an earlier read to work with.
bool CTabCalculateCPL::ReadUserDatabase() {
  dbText_.clear();
  std::string text;
  if (!ReadTextFile(GetCplDbPath("MPUSER.DAT"), text)) return false;
  std::string plain;
  // Carriage returns go, so lines end in a single newline, and the upper-casing below lets keys
  // such as "NORMALPIC=" match however the file spells them.
  for (char c : text)
    if (c != '\r') plain.push_back(c);
  dbText_ = AsciiUpper(plain);
  return true;
}

// Keeps the selection by index, not by name, and reads it before clear() resets it. With index 3
// and only three phones left it falls back to 0, and with no phones to -1. Use SelectPhone where a
// certain phone has to be selected.
void CTabCalculateCPL::FillPhoneList() {
  const int remembered = phones_->currentIndex();
  phones_->clear();
  for (const std::string& name : CplPhoneNames(dbText_)) phones_->addItem(cpltab::latin(name));
  phones_->setCurrentIndex(remembered >= 0 && remembered < phones_->count() ? remembered
                                                                            : (phones_->count() > 0 ? 0 : -1));
}

// A name without a slash or backslash lies in the pictures folder; one with either is taken as a
// full path and returned unchanged. OnAddPictures writes its entries to suit this.
std::string CTabCalculateCPL::pictureFile(const std::string& name) const {
  if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) return name;
  return cpltab::picturesFolder() + "\\" + name;
}

// Fills lists, fields and preview from the record of the selected phone. With refreshEdits false
// the two edit fields keep their text and cursor, but userInstruction_ and comment_ are still
// taken from the record.
void CTabCalculateCPL::ShowPhoneRecord(bool refreshEdits) {
  couplers_->DeleteAllItems();
  if (phones_->count() == 0 || phones_->currentIndex() < 0) return;
  recordText_ = CplRecordText(dbText_, cpltab::bytes(phones_->currentText()));
  if (recordText_.empty()) return;
  pictures_->DeleteAllItems();
  pictureListText_ = CplRecordValue(recordText_, "NORMALPIC=");
  const std::vector<std::string> names = CplPictureNames(pictureListText_);
  for (size_t i = 0; i < names.size(); ++i) pictures_->InsertItem(static_cast<int>(i), cpltab::latin(names[i]));
  userInstruction_ = CplRecordValue(recordText_, "USERINSTRUCT=");
  comment_ = CplRecordValue(recordText_, "COMMENT=");
  if (refreshEdits) {
    instructions_->setText(cpltab::latin(userInstruction_));
    comment_edit_->setText(cpltab::latin(comment_));
  }
  // The first picture in the list is the preview. Without pictures the empty path brings up the
  // placeholder.
  ShowPicture(names.empty() ? std::string() : pictureFile(names.front()));
  CouplerBlocks blocks;
  blocks.Split(recordText_);
  for (size_t i = 0; i < blocks.tags.size(); ++i)
    couplers_->InsertItem(static_cast<int>(i), cpltab::latin(blocks.tags[i]));
  // Selects the first coupler, because ShowCouplingValues(0) asks the list for its selected row.
  if (!blocks.tags.empty()) couplers_->SetItemState(0, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
}

// The result tells whether the path names an existing file, not whether its picture could be
// decoded.
bool CTabCalculateCPL::ShowPicture(const std::string& path) {
  const QString file = QString::fromStdString(platform::resolvePath(path));
  defaultPicture_ = path.empty() || !QFileInfo(file).isFile();
  picture_->setPixmap(defaultPicture_ ? bitmapResource(resource::kBitmapNoPhone)
                                      : LoadFittedPicture(file, 145, 180, resource::kBitmapNoPhone));
  return !defaultPicture_;
}

// The blocks follow the coupler list's rows (a row removed by Delete Coupler has no block).
void CTabCalculateCPL::SplitCouplerBlocks() {
  // Block i has to belong to row i of the coupler list, since ShowCouplingValues and
  // SaveCouplingValues use the row as index into blocks_. Call this after each change of the
  // record or of the rows.
  CouplerBlocks all;
  all.Split(recordText_);
  blocks_ = CouplerBlocks();
  for (int row = 0; row < couplers_->GetItemCount(); ++row) {
    const std::string tag = cpltab::bytes(couplers_->GetItemText(row, 0));
    blocks_.tags.push_back(tag);
    // A tag without a match still adds an empty block, which keeps the indexes in step. If a tag
    // occurs twice in the record, the first block is used.
    std::string block;
    for (size_t i = 0; i < all.tags.size(); ++i)
      if (all.tags[i] == tag) {
        block = all.blocks[i];
        break;
      }
    blocks_.blocks.push_back(block);
  }
}

// position counts from 1, and 0 means the selected row. With row 2 selected, 0 becomes 3 and
// currentCoupler_ becomes 2. With nothing selected, position stays 0 and currentCoupler_ becomes
// -1, which leaves the list empty and makes SaveCouplingValues do nothing.
void CTabCalculateCPL::ShowCouplingValues(int position) {
  values_->DeleteAllItems();
  if (position == 0) position = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED) + 1;
  currentCoupler_ = position - 1;
  if (currentCoupler_ < 0 || static_cast<size_t>(currentCoupler_) >= blocks_.blocks.size()) return;
  const std::vector<CouplingValueRow> rows = CplCouplingRows(blocks_.blocks[static_cast<size_t>(currentCoupler_)]);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = values_->InsertItem(static_cast<int>(i), cpltab::latin(rows[i].key));
    values_->SetItemText(row, 1, cpltab::latin(rows[i].low));
    values_->SetItemText(row, 2, cpltab::latin(rows[i].mid));
    values_->SetItemText(row, 3, cpltab::latin(rows[i].high));
  }
}

std::string CTabCalculateCPL::BuildCouplerBlocksText() const { return blocks_.Text(); }

// Reads the texts back from the grid, so edits not yet saved are included.
std::vector<CouplingValueRow> CTabCalculateCPL::shownRows() const {
  std::vector<CouplingValueRow> rows;
  for (int row = 0; row < values_->GetItemCount(); ++row)
    rows.push_back({cpltab::bytes(values_->GetItemText(row, 0)), cpltab::bytes(values_->GetItemText(row, 1)),
                    cpltab::bytes(values_->GetItemText(row, 2)), cpltab::bytes(values_->GetItemText(row, 3))});
  return rows;
}

// Joins the list in row order with commas and no spaces, for example "A.BMP,B.BMP". An empty list
// gives an empty string.
std::string CTabCalculateCPL::pictureNames() const {
  std::string names;
  for (int row = 0; row < pictures_->GetItemCount(); ++row)
    names += (row == 0 ? "" : ",") + cpltab::bytes(pictures_->GetItemText(row, 0));
  return names;
}

// Puts the shown rows into the current block, then writes the whole record of the remembered
// phone. The other blocks go out as they stand in blocks_.
void CTabCalculateCPL::SaveCouplingValues() {
  if (currentCoupler_ < 0 || static_cast<size_t>(currentCoupler_) >= blocks_.blocks.size()) return;
  std::string& block = blocks_.blocks[static_cast<size_t>(currentCoupler_)];
  // The old block goes along for comparison, together with a question that yields true only for
  // OK.
  block = CplBlockOfRows(shownRows(), block, [this] {
    return MessageBox(this,
                      QStringLiteral("You have changed the position for the selected coupling type. Since the coupling "
                                     "values are only correct for one position this change may cause failures during "
                                     "testing the particular phone.\n\nDo you want store the new position value?"),
                      stationCaption(), win::MB_OKCANCEL | win::MB_ICONINFORMATION) == win::IDOK;
  });
  // Kept in a local because ReloadDatabases calls ShowCouplingValues(0), which sets
  // currentCoupler_ anew.
  const int shown = currentCoupler_;
  // The record belongs to the phone remembered at the time of the edit, since the box may already
  // show another one. Without a remembered phone the block changes in memory only and the file is
  // left alone.
  if (rememberedPhone_ < 0 || rememberedPhone_ >= phones_->count()) {
    ShowCouplingValues(shown + 1);
    return;
  }
  const std::string name = cpltab::bytes(phones_->itemText(rememberedPhone_));
  std::string text;
  // Stops here if the file cannot be read, so that it is not replaced by text built without its
  // contents.
  if (ReadUserFileForRewrite(GetCplDbPath("MPUSER.DAT"), text) == UserFileState::Unreadable) return;
  const CplRecordEdits edits{CplBandList(block), pictureNames(), userInstruction_, comment_, BuildCouplerBlocksText()};
  const CplSaveOutcome outcome = CplSaveRecord(text, name, edits);
  if (outcome == CplSaveOutcome::PhoneMissing) return;
  // The file is written only if the record really changed, and the tab reloads only after a
  // successful write, so dbText_ follows the file.
  if (outcome == CplSaveOutcome::Changed && WriteTextFile(GetCplDbPath("MPUSER.DAT"), AsciiUpper(text)))
    ReloadDatabases();
  setModified(false);
  // The reload has selected the first coupler, so the saved one is selected again. The + 1 turns
  // the row into the position counted from 1: row 2 is passed as 3.
  if (shown < couplers_->GetItemCount()) {
    couplers_->SetItemState(shown, CReportCtrl::ROW_SELECTED, CReportCtrl::ROW_SELECTED);
    ShowCouplingValues(shown + 1);
  }
}

// Removes the coupler named in pendingDeletion_ from the file. It refreshes dbText_ but not the
// shown record; OnSelchangePhone does that afterwards.
void CTabCalculateCPL::SaveCouplerDeletion() {
  const std::string name = cpltab::bytes(phones_->currentText());
  std::string text;
  if (ReadUserFileForRewrite(GetCplDbPath("MPUSER.DAT"), text) == UserFileState::Unreadable) return;
  bool phoneDeleted = false;
  if (CplDeleteCoupler(text, name, pendingDeletion_, pictureNames(), phoneDeleted) == CplSaveOutcome::PhoneMissing) {
    MessageBox(this, QStringLiteral("Phonename not available in MPUSER.DAT!"), stationCaption(),
               win::MB_OK | win::MB_ICONSTOP);
    return;
  }
  WriteTextFile(GetCplDbPath("MPUSER.DAT"), AsciiUpper(text));
  // If the phone's record went along with the coupler, its lines are also taken out of both TAC
  // files. A file that cannot be read is skipped.
  if (phoneDeleted) {
    for (const char* file : {"TAC6USER.DAT", "USERTAC.DAT"}) {
      std::string tacs;
      if (ReadTextFile(GetCplDbPath(file), tacs)) WriteTextFile(GetCplDbPath(file), CplRemoveTacLines(tacs, name));
    }
  }
  pendingDeletion_.clear();
  setModified(false);
  ReadUserDatabase();
  // With the phone gone, the names in the box no longer match dbText_.
  if (phoneDeleted) FillPhoneList();
}

// Returns true if the user chose to save, which does not tell whether the save succeeded. A
// waiting coupler deletion takes precedence over changed values. The answer No drops both, and the
// caller then redraws from the stored data.
bool CTabCalculateCPL::AskSaveChanges() {
  if (!modified_) return false;
  if (MessageBox(this, cpltab::kSaveQuestion, stationCaption(), win::MB_YESNO) == win::IDYES) {
    if (!pendingDeletion_.empty())
      SaveCouplerDeletion();
    else
      SaveCouplingValues();
    return true;
  }
  pendingDeletion_.clear();
  setModified(false);
  return false;
}

// Keeps the text in the edit fields, so saving does not disturb the user's typing position.
void CTabCalculateCPL::ReloadDatabases() {
  ReadUserDatabase();
  FillPhoneList();
  ShowPhoneRecord(false);
  SplitCouplerBlocks();
  ShowCouplingValues(0);
}

// Works on dbText_, so ReadUserDatabase has to run first if the file changed. Names are compared
// in upper case and the last match wins. Without a match the index is -1 and no phone is selected.
void CTabCalculateCPL::SelectPhone(const std::string& name) {
  FillPhoneList();
  int found = -1;
  for (int i = 0; i < phones_->count(); ++i)
    if (AsciiUpper(cpltab::bytes(phones_->itemText(i))) == AsciiUpper(name)) found = i;
  phones_->setCurrentIndex(found);
  ShowPhoneRecord(true);
  SplitCouplerBlocks();
  ShowCouplingValues(1);
}

// The box already shows the new phone, while blocks_, the pictures and the texts still belong to
// the old one. The question therefore has to come before ShowPhoneRecord replaces them.
void CTabCalculateCPL::OnSelchangePhone() {
  AskSaveChanges();
  ShowPhoneRecord(true);
  SplitCouplerBlocks();
  ShowCouplingValues(0);
  update();
}

// The click has already moved the selection, but currentCoupler_ still names the coupler whose
// values are shown, so a save goes into the right block.
void CTabCalculateCPL::OnClickCouplerList() {
  AskSaveChanges();
  ShowCouplingValues(0);
}

// The list has not moved its selection yet, so the target row is worked out here, counted from 1.
// With the first of three couplers selected, Down shows 2; on the last one it stays at 3. Other
// keys show the selected coupler again.
void CTabCalculateCPL::OnKeydownCouplerList(int key) {
  const int selected = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED) + 1;
  const int count = couplers_->GetItemCount();
  int shown = selected;
  if (key == Qt::Key_Up && selected > 1) shown = selected - 1;
  if (key == Qt::Key_Down && selected < count) shown = selected + 1;
  AskSaveChanges();
  ShowCouplingValues(shown);
}

void CTabCalculateCPL::rememberPhone() { rememberedPhone_ = phones_->currentIndex(); }

// To open the phone box the user has to leave the values list, so the index is taken while it
// still names the edited phone.
void CTabCalculateCPL::OnKillfocusValuesList() { rememberPhone(); }

void CTabCalculateCPL::OnSaveSettings() { SaveCouplingValues(); }

// Removes both rows of a band from the grid only; the file changes with the next save. A negative
// start means that the selection is no band entry that can be deleted.
void CTabCalculateCPL::OnDeleteValues() {
  const int start = CouplingPairStart(shownRows(), values_->GetNextItem(-1, CReportCtrl::ROW_SELECTED));
  if (start < 0) {
    MessageBox(this,
               QStringLiteral("Please select one band entry (e.g.: RX900, TX900, ...) which should be deleted. The "
                              "position entry cannot be deleted."),
               stationCaption(), win::MB_OK | win::MB_ICONINFORMATION);
    return;
  }
  values_->DeleteItem(start);
  // The second row of the pair has moved up to the same index: for rows 3 and 4, row 3 is deleted
  // twice. The check covers a pair whose second row is not there.
  if (start < values_->GetItemCount()) values_->DeleteItem(start);
  setModified(true);
  values_->viewport()->update();
}

// Takes the row out and lets OnSelchangePhone ask at once. On Yes the file is rewritten; on No the
// record is shown again from the unchanged dbText_, which brings the coupler back.
void CTabCalculateCPL::OnDeleteCoupler() {
  const int row = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED);
  if (row < 0) {
    MessageBox(this, QStringLiteral("Please select a coupler which should be deleted!"), stationCaption(),
               win::MB_OK | win::MB_ICONINFORMATION);
    return;
  }
  // The tag has to be read before its row is deleted.
  pendingDeletion_ = cpltab::bytes(couplers_->GetItemText(row, 0));
  couplers_->DeleteItem(row);
  values_->DeleteAllItems();
  setModified(true);
  OnSelchangePhone();
}

// The callers fill the wizard's model first; this adds the links and the TAC file and runs it. Any
// result but OK leaves the tab as it was. After OK the file is read again before the saved phone
// is looked up, because SelectPhone searches dbText_.
void CTabCalculateCPL::runWizard() {
  CouplingWizardLinks& links = wizard_->links;
  // The setting is loaded each time the wizard asks for it, and a failed load gives an empty
  // string.
  links.configuredCoupler = [] {
    ConfigIniDocument configuration;
    return configuration.Load() ? configuration.GeneralValue("Coupler") : std::string();
  };
  links.writer = writer_;
  wizard_->model().tacFile = GetCplDbPath("TAC6USER.DAT");
  if (RunCouplingWizardFrom(*wizard_, qobject_cast<CMenueDlg*>(window())) != win::IDOK) return;
  ReadUserDatabase();
  SelectPhone(wizard_->model().savedModelName);
}

// The refusal is checked before the model is touched. The same wizard object serves each run, so
// names, picture and comment of an earlier run have to be cleared; only the instructions of the
// current phone are carried over.
void CTabCalculateCPL::OnCalculateNewValues() {
  if (CouplingWizardRefused(qobject_cast<CMenueDlg*>(window()))) return;
  CouplingWizardModel& model = wizard_->model();
  model.mode = 1;
  model.addValues = false;
  model.modelName.clear();
  model.pictureName.clear();
  model.comment.clear();
  model.instructions = userInstruction_;
  runWizard();
}

// Starts the wizard with the data of the selected phone. If there is no phone, mode goes back to 0
// and the wizard does not run.
void CTabCalculateCPL::OnAddValues() {
  if (CouplingWizardRefused(qobject_cast<CMenueDlg*>(window()))) return;
  CouplingWizardModel& model = wizard_->model();
  model.mode = 1;
  if (phones_->count() == 0 || phones_->currentIndex() < 0) {
    MessageBox(this, QStringLiteral("No functionality if no user phone available!"), stationCaption(),
               win::MB_OK | win::MB_ICONSTOP);
    model.mode = 0;
    return;
  }
  const std::string name = cpltab::bytes(phones_->currentText());
  const int row = couplers_->GetNextItem(-1, CReportCtrl::ROW_SELECTED);
  // Without a selected coupler the tag is empty and the presets are looked up with that.
  const std::string tag = row < 0 ? std::string() : cpltab::bytes(couplers_->GetItemText(row, 0));
  // Text and name go through the same phoneDbCompact, so that they can be compared with each
  // other.
  const CouplerPresets presets =
      StoredCouplerPresets(phoneDbCompact(dbText_), phoneDbCompact(name), tag, CplPresetCoupler(tag));
  model.modelName = name;
  model.presetCoupler = presets.coupler;
  model.presetPosition = presets.position;
  model.presetLetter = presets.letter;
  model.addValues = true;
  // The wizard gets the first picture only, the one that also serves as preview.
  model.pictureName = pictures_->GetItemCount() > 0 ? cpltab::bytes(pictures_->GetItemText(0, 0)) : std::string();
  model.instructions = userInstruction_;
  model.comment = comment_;
  runWizard();
}

void CTabCalculateCPL::OnAddPictures() {
  FilePickRequest request;
  request.title = QStringLiteral("Open");
  request.multiple = true;
  request.startFolder = QString::fromStdString(platform::resolvePath(cpltab::picturesFolder()));
  request.filter = QStringLiteral(
      "Supported files (*.bmp *.jpg *.gif);;BMP - Windows Bitmap (*.bmp);;JPG/JPEG - JPG "
      "Files (*.jpg *.jpeg);;GIF - Compuserve GIF (*.gif)");
  const QString answer = boxService().pickFile(this, request);
  // An empty answer leaves the tab unmodified.
  if (answer.isEmpty()) return;
  rememberPhone();
  setModified(true);
  const int listed = pictures_->GetItemCount();
  const QString folder = QFileInfo(request.startFolder).absoluteFilePath();
  int added = 0;
  for (const QString& path : answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The list takes two pictures in total. With one already listed, the first chosen path is
    // added and the second brings the message and ends the loop.
    if (added == 2 - listed) {
      MessageBox(this, QStringLiteral("Not more than %1 pictures can be displayed!").arg(2), stationCaption(),
                 win::MB_OK | win::MB_ICONINFORMATION);
      break;
    }
    const QFileInfo info(path);
    // The first new picture becomes the preview at once, by its full path.
    if (added == 0) ShowPicture(cpltab::bytes(path));
    // A file directly in the pictures folder is listed by its bare name, one from elsewhere by its
    // full path, so that pictureFile can find both again.
    const QString entry = info.absolutePath() == folder ? info.fileName() : path;
    pictures_->InsertItem(pictures_->GetItemCount(), entry);
    ++added;
  }
}

void CTabCalculateCPL::OnRemovePicture() {
  rememberPhone();
  const int row = pictures_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row < 0)
    MessageBox(this, QStringLiteral("Please select a picture which should be deleted!"), stationCaption(),
               win::MB_OK | win::MB_ICONINFORMATION);
  else
    pictures_->DeleteItem(row);
  // The preview moves to the first picture left, or to the placeholder if the list is empty.
  ShowPicture(pictures_->GetItemCount() > 0 ? pictureFile(cpltab::bytes(pictures_->GetItemText(0, 0))) : std::string());
  setModified(true);
}

// The order counts because the first picture is the preview when the phone is next shown. Both
// names are read before the list is emptied.
void CTabCalculateCPL::OnSwapPictures() {
  if (pictures_->GetItemCount() < 2) return;
  rememberPhone();
  const QString first = pictures_->GetItemText(0, 0);
  const QString second = pictures_->GetItemText(1, 0);
  pictures_->DeleteAllItems();
  pictures_->InsertItem(0, second);
  pictures_->InsertItem(1, first);
  setModified(true);
}

void CTabCalculateCPL::OnClickPictureList() {
  const int row = pictures_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row >= 0) ShowPicture(pictureFile(cpltab::bytes(pictures_->GetItemText(row, 0))));
}

// Runs before the list moves its selection, like the coupler list's handler. At either end shown
// stays -1 and the preview is kept: with two pictures and row 1 selected, Down changes nothing.
void CTabCalculateCPL::OnKeydownPictureList(int key) {
  const int row = pictures_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  int shown = -1;
  if (key == Qt::Key_Up && row > 0) shown = row - 1;
  if (key == Qt::Key_Down && row >= 0 && row + 1 < pictures_->GetItemCount()) shown = row + 1;
  if (shown >= 0) ShowPicture(pictureFile(cpltab::bytes(pictures_->GetItemText(shown, 0))));
}

// Ties the edit to the phone selected now. SaveCouplingValues writes userInstruction_, not the
// field, so each change has to be copied there.
void CTabCalculateCPL::OnChangeInstructions() {
  rememberPhone();
  setModified(true);
  userInstruction_ = cpltab::bytes(instructions_->text());
}

// As for the instructions, the save takes comment_ and not the field's text.
void CTabCalculateCPL::OnChangeComment() {
  rememberPhone();
  setModified(true);
  comment_ = cpltab::bytes(comment_edit_->text());
}

// Arrow keys on the two lists come before the selection moves; the values list's loss of focus
// remembers the phone.
bool CTabCalculateCPL::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == couplers_) OnKeydownCouplerList(key);
    if (watched == pictures_) OnKeydownPictureList(key);
  } else if (event->type() == QEvent::FocusOut && watched == values_) {
    OnKillfocusValuesList();
  }
  // The base class returns false, so the list still gets the key and moves its own selection.
  // Returning true would swallow it.
  return QWidget::eventFilter(watched, event);
}
