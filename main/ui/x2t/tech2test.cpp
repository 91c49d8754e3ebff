#include "x2t/tech2test.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

#include "X2tAssign.h"
#include "X2tFile.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "filehelpers.h"
#include "settingsfiles.h"

CTech2Test::CTech2Test(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Tech2Test"));
  setFixedSize(470, 380);
  auto* fileGroup = new QGroupBox(QStringLiteral("Linked Technology to Test Script"), this);
  fileGroup->setGeometry(8, 4, 454, 70);
  (new QLabel(QStringLiteral("Used X2T File:"), this))->setGeometry(16, 24, 110, 18);
  (new QLabel(QStringLiteral("X2T File Type:"), this))->setGeometry(16, 46, 110, 18);
  usedFile_ = new QLabel(this);
  setControlId(usedFile_, kUsedFile);
  usedFile_->setGeometry(130, 24, 320, 18);
  kindLabel_ = new QLabel(this);
  setControlId(kindLabel_, kKindLabel);
  kindLabel_->setGeometry(130, 46, 320, 18);
  auto* systemGroup = new QGroupBox(QStringLiteral("Select available Systems"), this);
  systemGroup->setGeometry(8, 80, 454, 200);
  (new QLabel(QStringLiteral("System:"), this))->setGeometry(16, 98, 110, 18);
  systemList_ = new QListWidget(this);
  setControlId(systemList_, kSystemList);
  systemList_->setGeometry(16, 118, 438, 154);
  systemList_->setSelectionMode(QAbstractItemView::SingleSelection);
  (new QLabel(QStringLiteral("Test Script:"), this))->setGeometry(16, 292, 110, 18);
  scriptList_ = new QComboBox(this);
  setControlId(scriptList_, kScriptList);
  scriptList_->setGeometry(16, 312, 400, 24);
  addButton(QStringLiteral("..."), kBrowse, QRect(422, 312, 32, 24));
  addButton(QStringLiteral("Assign"), win::IDOK, QRect(300, 346, 76, 26))->setDefault(true);
  addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(386, 346, 76, 26));
  connect(button(kBrowse), &QPushButton::clicked, this, &CTech2Test::OnBrowseScript);
  connect(button(win::IDOK), &QPushButton::clicked, this, &CTech2Test::OnAssign);
  connect(button(win::IDCANCEL), &QPushButton::clicked, this, &CTech2Test::reject);
  connect(scriptList_, &QComboBox::activated, this, &CTech2Test::OnSelchangeScript);
}

QPushButton* CTech2Test::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CTech2Test::OnInitDialog() {
  usedFile_->setText(m_strUsedFile);
  kindLabel_->setText(m_strKindLabel);
  FillScriptList();
  FillSystemList(m_strScope);
  CheckSystems(m_strSystems);
  systemList_->setFocus();
}

void CTech2Test::FillScriptList() {
  scriptList_->clear();
  scripts_.clear();
  for (const auto& [title, path] : RecentPairs(GetUpdateSetting(updatesetting::kTech2Test))) {
    scriptList_->addItem(stationtext::text(title));
    scripts_.push_back(stationtext::text(MakeRelativePath(path)));
  }
  if (!m_strScript.isEmpty()) {
    const QString given = stationtext::text(MakeRelativePath(stationtext::bytes(m_strScript)));
    for (size_t i = 0; i < scripts_.size(); ++i) {
      if (scripts_[i] != given) continue;
      scriptList_->setCurrentIndex(static_cast<int>(i));
      OnSelchangeScript();
      return;
    }
    scripts_.insert(scripts_.begin(), given);
    const QString title = stationtext::text(FileTitleOf(stationtext::bytes(given)));
    scriptList_->insertItem(0, title);
    AddRecentScript(title, given);
  }
  if (scriptList_->count() > 0) scriptList_->setCurrentIndex(0);
  OnSelchangeScript();
}

void CTech2Test::AddRecentScript(const QString& title, const QString& path) {
  AddRecentSetting(updatesetting::kTech2Test, stationtext::bytes(title), stationtext::bytes(path),
                   kRecentScriptElements);
}

void CTech2Test::FillSystemList(const QString& scope) {
  systemList_->clear();
  for (const std::string& system : ScopeSystems(stationtext::bytes(scope))) {
    auto* row = new QListWidgetItem(stationtext::text(system), systemList_);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
}

void CTech2Test::CheckSystems(const QString& systems) {
  std::vector<std::string> rows;
  for (int i = 0; i < systemList_->count(); ++i) rows.push_back(stationtext::bytes(systemList_->item(i)->text()));
  std::vector<bool> checked = CheckedSystems(rows, stationtext::bytes(systems));
  for (int i = 0; i < systemList_->count(); ++i)
    if (checked[static_cast<size_t>(i)]) systemList_->item(i)->setCheckState(Qt::Checked);
}

void CTech2Test::OnBrowseScript() {
  std::string scriptsFolder;
  GetModuleDirectory(scriptsFolder);
  scriptsFolder += "Data/Scripts";
  QString title;
  const QString path =
      BrowseOpenFile(QStringLiteral("Select Test Script..."), QString(), QString(),
                     QStringLiteral("Script File (*.rbt) |*.rbt|Encrypted Script File ( *.rbe ) |*.rbe|"), title,
                     stationtext::text(scriptsFolder));
  if (title.isEmpty() || path.isEmpty()) return;
  for (size_t i = 0; i < scripts_.size(); ++i) {
    if (scripts_[i] != path) continue;
    scriptList_->setCurrentIndex(static_cast<int>(i));
    OnSelchangeScript();
    return;
  }
  scripts_.insert(scripts_.begin(), path);
  scriptList_->insertItem(0, title);
  scriptList_->setCurrentIndex(0);
  AddRecentScript(title, path);
  OnSelchangeScript();
}

void CTech2Test::OnSelchangeScript() {
  const int index = scriptList_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= scripts_.size()) return;
  scriptList_->setToolTip(
      stationtext::text(MakeAbsolutePath(stationtext::bytes(scripts_[static_cast<size_t>(index)]))));
}

void CTech2Test::OnAssign() {
  std::vector<std::string> rows;
  std::vector<bool> checked;
  for (int i = 0; i < systemList_->count(); ++i) {
    rows.push_back(stationtext::bytes(systemList_->item(i)->text()));
    checked.push_back(systemList_->item(i)->checkState() == Qt::Checked);
  }
  const std::string systems = JoinCheckedSystems(rows, checked);
  if (systems.empty()) {
    AfxMessageBox(QString::fromLatin1(kNoSystemMessage));
    return;
  }
  const int index = scriptList_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= scripts_.size()) {
    AfxMessageBox(QString::fromLatin1(kNoScriptMessage));
    scriptList_->setFocus();
    return;
  }
  m_strSystems = stationtext::text(systems);
  m_strScript = stationtext::text(MakeRelativePath(stationtext::bytes(scripts_[static_cast<size_t>(index)])));
  done(win::IDOK);
}
