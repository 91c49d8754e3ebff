#include "platform/fs/removal.h"
#include "x2t/tabx2teditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <system_error>

#include "X2tAssign.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/dragdroplistctrl.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "settingsfiles.h"
#include "x2t/meid2testdlg.h"
#include "x2t/newx2tfile.h"
#include "x2t/tac2testdlg.h"
#include "x2t/tech2test.h"

namespace x2teditor {

// The file list, which asks before it drops down.
class FileCombo : public QComboBox {
 public:
  explicit FileCombo(QWidget* parent) : QComboBox(parent) {}
  std::function<void()> aboutToDropDown;
  void showPopup() override {
    if (aboutToDropDown) aboutToDropDown();
    QComboBox::showPopup();
  }
};

QPushButton* pageButton(QWidget* parent, const QString& text, int id, const QRect& geometry, const QString& tip = {}) {
  auto* b = new QPushButton(text, parent);
  setControlId(b, id);
  b->setGeometry(geometry);
  b->setAutoDefault(false);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

bool fileExists(const QString& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(platform::resolvePath(stationtext::bytes(path)), ignored);
}

const QString kX2TFilter = QStringLiteral("X2T File (*.X2T) |*.X2T||");

}  // namespace x2teditor

CTabX2TEditor::CTabX2TEditor(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  buildControls();
  OnInitDialog();
}

void CTabX2TEditor::buildControls() {
  using x2teditor::pageButton;
  (new QGroupBox(QStringLiteral("Load X2T File"), this))->setGeometry(dlu::toPixels(7, 7, 529, 56));
  (new QLabel(QStringLiteral("X2T - File:"), this))->setGeometry(dlu::toPixels(14, 22, 44, 8));
  auto* files = new x2teditor::FileCombo(this);
  files->aboutToDropDown = [this] { OnDropdownX2TFile(); };
  fileList_ = files;
  setControlId(fileList_, kFileList);
  fileList_->setGeometry(dlu::toPixels(60, 20, 360, 12));
  QPushButton* open = pageButton(this, QStringLiteral("..."), kOpenFile, dlu::toPixels(424, 19, 20, 14),
                                 QStringLiteral("Open X2T file"));
  QPushButton* create = pageButton(this, QStringLiteral("New"), kNewFile, dlu::toPixels(448, 19, 40, 14),
                                   QStringLiteral("Create X2T file"));
  QPushButton* remove = pageButton(this, QStringLiteral("Delete"), kDeleteFile, dlu::toPixels(492, 19, 40, 14),
                                   QStringLiteral("Delete selected X2T file"));
  (new QLabel(QStringLiteral("X2T - Type:"), this))->setGeometry(dlu::toPixels(14, 42, 44, 8));
  kindLabel_ = new QLabel(this);
  setControlId(kindLabel_, kKindLabel);
  kindLabel_->setGeometry(dlu::toPixels(60, 42, 360, 8));
  linkGroup_ = new QGroupBox(QStringLiteral("Link Test Script"), this);
  setControlId(linkGroup_, kLinkGroup);
  linkGroup_->setGeometry(dlu::toPixels(7, 70, 529, 234));
  entryList_ = new CDragDropListCtrl(this);
  setControlId(entryList_, kEntryList);
  entryList_->setGeometry(dlu::toPixels(14, 84, 446, 212));
  entryList_->setContextMenuPolicy(Qt::CustomContextMenu);
  QPushButton* newEntry = pageButton(this, QStringLiteral("New"), kNewEntry, dlu::toPixels(468, 84, 60, 14));
  QPushButton* editEntry = pageButton(this, QStringLiteral("Edit"), kEditEntry, dlu::toPixels(468, 102, 60, 14));
  QPushButton* deleteEntry = pageButton(this, QStringLiteral("Delete"), kDeleteEntry, dlu::toPixels(468, 120, 60, 14));
  QPushButton* save = pageButton(this, QStringLiteral("Save"), kSave, dlu::toPixels(468, 282, 60, 14));

  connect(open, &QPushButton::clicked, this, &CTabX2TEditor::OnLoadX2TFile);
  connect(create, &QPushButton::clicked, this, &CTabX2TEditor::OnNewX2TFile);
  connect(remove, &QPushButton::clicked, this, &CTabX2TEditor::OnDeleteX2TFile);
  connect(fileList_, &QComboBox::activated, this, &CTabX2TEditor::OnSelchangeX2TFile);
  connect(newEntry, &QPushButton::clicked, this, &CTabX2TEditor::OnNewEntry);
  connect(editEntry, &QPushButton::clicked, this, &CTabX2TEditor::OnEditEntry);
  connect(entryList_, &QAbstractItemView::doubleClicked, this, &CTabX2TEditor::OnEditEntry);
  connect(deleteEntry, &QPushButton::clicked, this, &CTabX2TEditor::OnDeleteEntry);
  connect(save, &QPushButton::clicked, this, &CTabX2TEditor::OnSaveX2TFile);
  connect(entryList_, &QWidget::customContextMenuRequested, this, &CTabX2TEditor::OnRclickEntryList);
  entryList_->installEventFilter(this);
  entryList_->viewport()->installEventFilter(this);
}

void CTabX2TEditor::OnInitDialog() {
  entryList_->ModifyStyle(0, CDragDropListCtrl::LVS_SINGLESEL | CDragDropListCtrl::LVS_SHOWSELALWAYS);
  entryList_->SetExtendedStyle(entryList_->GetExtendedStyle() | CDragDropListCtrl::LVS_EX_FULLROWSELECT);
  document_.kind = kTac2Test;
  showColumns();
  LoadRecentFiles();
}

int CTabX2TEditor::box(const QString& text, unsigned style) { return MessageBox(this, text, stationCaption(), style); }

void CTabX2TEditor::showColumns() {
  while (entryList_->GetColumnCount() > 0) entryList_->DeleteColumn(0);
  for (const X2tColumn& column : document_.columns)
    entryList_->InsertColumn(entryList_->GetColumnCount(), stationtext::text(column.title),
                             CDragDropListCtrl::LVCFMT_LEFT, column.width);
}

void CTabX2TEditor::LoadRecentFiles() {
  for (const auto& [title, path] : RecentPairs(GetUpdateSetting(updatesetting::kX2TFile))) {
    if (!x2teditor::fileExists(stationtext::text(path))) continue;
    fileList_->addItem(stationtext::text(title));
    m_filePaths.push_back(stationtext::text(path));
  }
  if (fileList_->count() > 0) LoadX2TFile(0);
}

void CTabX2TEditor::AddRecentFile(const QString& title, const QString& path) {
  AddRecentSetting(updatesetting::kX2TFile, stationtext::bytes(title), stationtext::bytes(path), kRecentFileElements);
}

void CTabX2TEditor::RemoveRecentFile(const QString& path) {
  RemoveRecentSetting(updatesetting::kX2TFile, stationtext::bytes(path), kRecentFileElements);
}

void CTabX2TEditor::LoadX2TFile(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_filePaths.size()) return;
  fileList_->setCurrentIndex(index);
  entryList_->DeleteAllItems();
  // What is shown is what is on the disk: nothing left to save.
  SetModified(false);
  const QString& path = m_filePaths[static_cast<size_t>(index)];
  if (!document_.load(stationtext::bytes(path))) return;
  fileList_->setToolTip(path);
  showColumns();
  for (const std::vector<std::string>& row : document_.rows) {
    const int at = entryList_->InsertItem(entryList_->GetItemCount(), stationtext::text(row.empty() ? "" : row[0]));
    for (size_t column = 1; column < row.size(); ++column)
      entryList_->SetItemText(at, static_cast<int>(column), stationtext::text(row[column]));
  }
  m_strKindLabel = stationtext::text(GetKindLabel(document_.kind));
  kindLabel_->setText(m_strKindLabel);
}

void CTabX2TEditor::SetModified(bool modified) {
  m_bModified = modified;
  linkGroup_->setTitle(modified ? QStringLiteral("Link Test Script *") : QStringLiteral("Link Test Script"));
}

QString CTabX2TEditor::startFolder() const {
  if (!m_filePaths.empty()) {
    const QString& first = m_filePaths.front();
    const qsizetype slash = std::max(first.lastIndexOf(QLatin1Char('/')), first.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : first.left(slash);
  }
  std::string folder;
  GetModuleDirectory(folder);
  return stationtext::text(folder + "Data/Scripts");
}

int CTabX2TEditor::selectedFile() const {
  const int index = fileList_->currentIndex();
  return index >= 0 && static_cast<size_t>(index) < m_filePaths.size() ? index : -1;
}

int CTabX2TEditor::selectedRow() const { return entryList_->GetNextItem(-1, CDragDropListCtrl::LVNI_SELECTED); }

void CTabX2TEditor::OnLoadX2TFile() {
  QString title;
  const QString path = BrowseOpenFile(QStringLiteral("Load X2T File..."), QString(), QString(), x2teditor::kX2TFilter,
                                      title, startFolder());
  if (path.isEmpty()) return;
  if (!x2teditor::fileExists(path)) {
    box(QStringLiteral("File does not exist.  "), win::MB_OK | win::MB_ICONINFORMATION);
    return;
  }
  for (size_t i = 0; i < m_filePaths.size(); ++i) {
    if (m_filePaths[i] != path) continue;
    LoadX2TFile(static_cast<int>(i));
    return;
  }
  m_filePaths.insert(m_filePaths.begin(), path);
  fileList_->insertItem(0, title);
  LoadX2TFile(0);
  AddRecentFile(title, path);
}

void CTabX2TEditor::OnNewX2TFile() {
  CNewX2TFile dialog(this);
  dialog.m_nKind = document_.kind;
  dialog.m_strStartFolder = startFolder();
  if (dialog.DoModal() != win::IDOK) return;
  const QString path = dialog.m_strPath;
  const std::string scope = stationtext::bytes(dialog.m_strTechnologies);
  auto writeHeader = [&] {
    if (WriteX2THeader(stationtext::bytes(path), dialog.m_nKind, scope)) return true;
    box(QStringLiteral("The file %1 could not be written.").arg(path), win::MB_OK | win::MB_ICONSTOP);
    return false;
  };
  for (size_t i = 0; i < m_filePaths.size(); ++i) {
    if (m_filePaths[i] != path) continue;
    if (box(QStringLiteral("File already exists. Overwrite it?     "), win::MB_YESNO | win::MB_ICONQUESTION) !=
        win::IDYES)
      return;
    if (writeHeader()) LoadX2TFile(static_cast<int>(i));
    return;
  }
  if (!writeHeader()) return;
  m_filePaths.insert(m_filePaths.begin(), path);
  fileList_->insertItem(0, dialog.m_strFileName);
  LoadX2TFile(0);
  AddRecentFile(dialog.m_strFileName, path);
}

void CTabX2TEditor::OnDeleteX2TFile() {
  const int index = selectedFile();
  if (index < 0) return;
  if (box(QStringLiteral("Do you really want to delete the selected file?      "),
          win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  const QString path = m_filePaths[static_cast<size_t>(index)];
  std::error_code error;
  platform::removeFile(platform::resolvePath(stationtext::bytes(path)), error);
  if (error) {
    box(QStringLiteral("The file %1 could not be deleted.").arg(path), win::MB_OK | win::MB_ICONSTOP);
    return;
  }
  RemoveRecentFile(path);
  m_filePaths.erase(m_filePaths.begin() + index);
  fileList_->removeItem(index);
  entryList_->DeleteAllItems();
  SetModified(false);
  m_strKindLabel.clear();
  kindLabel_->clear();
  fileList_->setToolTip(QString());
  fileList_->setCurrentIndex(fileList_->count() > 0 ? 0 : -1);
  if (fileList_->count() > 0) LoadX2TFile(0);
}

void CTabX2TEditor::OnSelchangeX2TFile() { LoadX2TFile(fileList_->currentIndex()); }

void CTabX2TEditor::OnDropdownX2TFile() {
  if (!m_bModified) return;
  if (box(QStringLiteral("Save changed entries?      "), win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES)
    OnSaveX2TFile();  // a failed save keeps the mark
  else
    SetModified(false);
}

bool CTabX2TEditor::editRow(int row) {
  auto cell = [&](int column) { return row < 0 ? QString() : entryList_->GetItemText(row, column); };
  auto relative = [](const QString& script) { return stationtext::text(MakeRelativePath(stationtext::bytes(script))); };
  const QString usedFile = fileList_->currentText();
  std::vector<QString> values;
  if (document_.kind == kTac2Test) {
    CTac2TestDlg dialog(this);
    dialog.m_strUsedFile = usedFile;
    dialog.m_strKindLabel = m_strKindLabel;
    dialog.m_strNumber = cell(0);
    dialog.m_strScript = cell(1);
    if (dialog.DoModal() != win::IDOK) return false;
    values = {dialog.m_strStoredNumber, relative(dialog.m_strScript)};
  } else if (document_.kind == kMeid2Test) {
    CMeid2TestDlg dialog(this);
    dialog.m_strUsedFile = usedFile;
    dialog.m_strKindLabel = m_strKindLabel;
    dialog.m_strNumber = cell(0);
    dialog.m_strGroup = cell(1);
    dialog.m_strSubgroup = cell(2);
    dialog.m_strScript = cell(3);
    if (dialog.DoModal() != win::IDOK) return false;
    values = {dialog.m_strStoredNumber, dialog.m_strGroup, dialog.m_strSubgroup, relative(dialog.m_strScript)};
  } else {
    CTech2Test dialog(this);
    dialog.m_strUsedFile = usedFile;
    dialog.m_strKindLabel = m_strKindLabel;
    dialog.m_strScope = GetFirstColumnTitle(entryList_).left(511);
    dialog.m_strSystems = cell(0);
    dialog.m_strScript = cell(1);
    if (dialog.DoModal() != win::IDOK) return false;
    values = {dialog.m_strSystems, relative(dialog.m_strScript)};
  }
  if (row < 0) row = entryList_->InsertItem(entryList_->GetItemCount(), values[0]);
  for (size_t column = 0; column < values.size(); ++column)
    entryList_->SetItemText(row, static_cast<int>(column), values[column]);
  SetModified(true);
  return true;
}

void CTabX2TEditor::OnNewEntry() {
  if (selectedFile() < 0) return;
  editRow(-1);
}

void CTabX2TEditor::OnEditEntry() {
  const int row = selectedRow();
  if (row < 0) return;
  editRow(row);
}

void CTabX2TEditor::OnDeleteEntry() {
  const int row = selectedRow();
  if (row < 0) return;
  entryList_->DeleteItem(row);
  SetModified(true);
}

void CTabX2TEditor::OnSaveX2TFile() {
  const int index = selectedFile();
  if (index < 0) return;
  const QString& path = m_filePaths[static_cast<size_t>(index)];
  if (!x2teditor::fileExists(path)) {
    box(QStringLiteral("File does not exist.  "), win::MB_OK | win::MB_ICONINFORMATION);
    return;
  }
  document_.rows.clear();
  for (int row = 0; row < entryList_->GetItemCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < entryList_->GetColumnCount(); ++column)
      cells.push_back(stationtext::bytes(entryList_->GetItemText(row, column)));
    document_.rows.push_back(std::move(cells));
  }
  if (!document_.save(stationtext::bytes(path))) {
    box(QStringLiteral("The file %1 could not be written.").arg(path), win::MB_OK | win::MB_ICONSTOP);
    return;
  }
  SetModified(false);
}

void CTabX2TEditor::OnRclickEntryList() {
  if (entryList_->ShowEditMenu()) SetModified(true);
}

bool CTabX2TEditor::OnKeydownEntryList(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_C:
        entryList_->CopySelection();
        return true;
      case Qt::Key_V:
        entryList_->PasteRows();
        SetModified(true);
        return true;
      case Qt::Key_X:
        if (selectedRow() >= 0) SetModified(true);
        entryList_->CutSelection();
        return true;
      default:
        return false;
    }
  }
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      if (selectedRow() >= 0) SetModified(true);
      entryList_->DeleteSelection();
      return true;
    case Qt::Key_Insert:
      entryList_->PasteRows();
      SetModified(true);
      return true;
    default:
      return false;
  }
}

bool CTabX2TEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entryList_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (OnKeydownEntryList(key->key(), key->modifiers())) return true;
  }
  // A dragged row dropped elsewhere changes the order of the entries, and so which one wins.
  if (watched == entryList_->viewport() && event->type() == QEvent::MouseButtonRelease && entryList_->IsDragging())
    SetModified(true);
  return QWidget::eventFilter(watched, event);
}
