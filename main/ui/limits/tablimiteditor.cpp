#include "limits/tablimiteditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <filesystem>
#include <system_error>

#include "ConfigIniDocument.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "controls/reportctrl.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"

namespace {

std::string limitFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string limitFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool limitFileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

CTabLimitEditor::CTabLimitEditor(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  files_ = new QComboBox(this);
  setControlId(files_, kFiles);
  files_->setGeometry(dlu::toPixels(40, 7, 150, 14));  // the template's 80 is the drop-down's height
  tabs_ = new QTabBar(this);
  setControlId(tabs_, kTabs);
  tabs_->setGeometry(dlu::toPixels(7, 25, 529, 14));
  list_ = new CReportCtrl(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(7, 40, 529, 240));
  auto* defaults = new QPushButton(QStringLiteral("All Limits back to default"), this);
  setControlId(defaults, kDefaults);
  defaults->setGeometry(dlu::toPixels(7, 288, 100, 14));
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  setControlId(save, kSave);
  save->setGeometry(dlu::toPixels(436, 288, 100, 14));
  save->setDefault(true);
  connect(files_, qOverload<int>(&QComboBox::activated), this, &CTabLimitEditor::OnSelchangeFile);
  connect(save, &QPushButton::clicked, this, &CTabLimitEditor::OnSave);
  connect(defaults, &QPushButton::clicked, this, &CTabLimitEditor::OnDefaults);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
    if (shownTab_ >= 0) StoreSection(shownTab_);
    ShowSection();
  });
  connect(list_, &CReportCtrl::reportEdited, this, [this] {
    if (!loaded_ || !list_->m_modified) return;
    list_->m_modified = false;
    MarkModified();
  });
  OnInitDialog();
}

void CTabLimitEditor::OnInitDialog() {
  list_->SetColumnHeader(QStringLiteral("Value, 330;Min, 80;Max, 80;Unit, 80;"));
  list_->SetGridLines(true);
  list_->SetEditable(true);
  list_->SetLastEditableColumn(2);
  limitLim_ = GetLimitsPath("limit.lim");
  limitDef_ = GetLimitsPath("limit.def");
  PrepareLimitFile();
  LoadLimitFiles();
}

void CTabLimitEditor::PrepareLimitFile() {
  const std::string limitLim = GetLimitsPath("limit.lim");
  const std::string limitDef = GetLimitsPath("limit.def");
  if (!limitFileExists(limitLim) && limitFileExists(limitDef)) {
    std::error_code error;
    std::filesystem::copy_file(limitDef, limitLim, error);
  }
}

void CTabLimitEditor::LoadLimitFiles() {
  paths_.clear();
  files_->clear();
  for (const std::string& name : platform::findFiles("Data\\Limits\\*.lim")) {
    paths_.push_back(GetLimitsPath(name));
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    files_->addItem(QString::fromLatin1(lower.c_str()));
  }
  if (files_->count() == 0) return;
  files_->setCurrentIndex(0);
  if (LoadLimitFile(GetLimitsPath(files_->itemText(0).toLatin1().toStdString()))) ShowSection();
}

bool CTabLimitEditor::LoadLimitFile(const std::string& path) {
  LimitFile read;
  if (!read.Load(path)) return false;
  currentPath_ = path;
  file_ = read;
  showTabs();
  return true;
}

void CTabLimitEditor::showTabs() {
  QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const std::string& name : file_.names) tabs_->addTab(QString::fromLatin1(name.c_str()));
  tabs_->setCurrentIndex(file_.names.empty() ? -1 : 0);
  shownTab_ = -1;
  list_->DeleteAllItems();
}

void CTabLimitEditor::ShowSection() {
  loaded_ = false;
  list_->DeleteAllItems();
  const int tab = tabs_->currentIndex();
  shownTab_ = tab;
  if (tab < 0 || static_cast<size_t>(tab) >= file_.texts.size()) return;
  int row = 0;
  for (const LimitRow& cells : LimitSectionRows(file_.texts[static_cast<size_t>(tab)])) {
    list_->InsertItem(row, QString::fromLatin1(cells[0].c_str()));
    for (int column = 1; column < 4; ++column)
      list_->SetItemText(row, column, QString::fromLatin1(cells[static_cast<size_t>(column)].c_str()));
    ++row;
  }
  list_->m_modified = false;
  loaded_ = true;
}

void CTabLimitEditor::StoreSection(int index) {
  if (index < 0 || static_cast<size_t>(index) >= file_.texts.size()) return;
  std::vector<LimitRow> rows;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    LimitRow cells;
    for (int column = 0; column < 4; ++column)
      cells[static_cast<size_t>(column)] = list_->GetItemText(row, column).toLatin1().toStdString();
    rows.push_back(cells);
  }
  file_.texts[static_cast<size_t>(index)] = LimitSectionText(rows);
}

void CTabLimitEditor::MarkModified() {
  const int at = files_->currentIndex();
  const QString entry = files_->currentText();
  if (at < 0 || entry.isEmpty() || entry.startsWith(QLatin1Char('*'))) return;
  files_->setItemText(at, QLatin1Char('*') + entry);
  files_->setCurrentIndex(at);
}

void CTabLimitEditor::OnSelchangeFile(int index) {
  QString name = files_->itemText(index);
  if (name.startsWith(QLatin1Char('*'))) name.remove(0, 1);
  if (LoadLimitFile(GetLimitsPath(name.toLatin1().toStdString()))) {
    ShowSection();
    return;
  }
  AfxMessageBox(QStringLiteral("File does not exist.    "), win::MB_OK | win::MB_ICONINFORMATION);
  files_->removeItem(index);
  if (files_->count() == 0) return;
  files_->setCurrentIndex(0);
  QString first = files_->itemText(0);
  if (first.startsWith(QLatin1Char('*'))) first.remove(0, 1);
  if (LoadLimitFile(GetLimitsPath(first.toLatin1().toStdString()))) ShowSection();
}

int CTabLimitEditor::addSorted(const QString& name) {
  int at = 0;
  while (at < files_->count() && QString::compare(files_->itemText(at), name, Qt::CaseInsensitive) < 0) ++at;
  files_->insertItem(at, name);
  return at;
}

void CTabLimitEditor::OnSave() {
  StoreSection(tabs_->currentIndex());
  QString name;
  const QString path =
      BrowseSaveFile(QStringLiteral("Save Limits as..."), QString::fromLatin1(limitFileName(currentPath_).c_str()),
                     QStringLiteral(".lim"), QStringLiteral("Limit File (*.lim) |*.lim||"), name,
                     QString::fromLatin1(limitFolder(currentPath_).c_str()));
  if (path.isEmpty()) return;
  const std::string target = path.toLatin1().toStdString();
  if (limitFileExists(target) &&
      AfxMessageBox(QStringLiteral("File already exists. Overwrite it?   "), win::MB_YESNO) != win::IDYES)
    return;
  // A failed write keeps the edits and the "*" of the entry.
  if (!file_.Save(target)) {
    AfxMessageBox(QString::fromLatin1(CantWriteText(target).c_str()), win::MB_OK | win::MB_ICONSTOP);
    return;
  }
  currentPath_ = target;
  const int selected = files_->currentIndex();
  if (selected >= 0) files_->setItemText(selected, files_->itemText(selected).remove(QLatin1Char('*')));
  const QString fileName = QString::fromLatin1(limitFileName(target).c_str());
  if (files_->findText(fileName, Qt::MatchFixedString) < 0) addSorted(fileName);
  const int entry = files_->findText(fileName, Qt::MatchStartsWith);
  if (entry >= 0) files_->setCurrentIndex(entry);
}

void CTabLimitEditor::OnDefaults() {
  if (AfxMessageBox(QStringLiteral("Load default limits?        "), win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  std::error_code error;
  if (!std::filesystem::copy_file(limitDef_, limitLim_, std::filesystem::copy_options::overwrite_existing, error) ||
      error)
    return;
  if (LoadLimitFile(limitLim_)) ShowSection();
  update();
}
