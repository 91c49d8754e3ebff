#include "x2t/tech2test.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

#include "X2tAssign.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "settingsfiles.h"
#include "x2t/x2tscriptchoice.h"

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
  scripts_ = std::make_unique<X2tScriptChoice>(scriptList_, updatesetting::kTech2Test, X2tScriptChoice::Form::Relative);
}

CTech2Test::~CTech2Test() = default;

QPushButton* CTech2Test::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CTech2Test::OnInitDialog() {
  usedFile_->setText(m_strUsedFile);
  kindLabel_->setText(m_strKindLabel);
  scripts_->Fill(m_strScript);
  FillSystemList(m_strScope);
  CheckSystems(m_strSystems);
  systemList_->setFocus();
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

void CTech2Test::OnBrowseScript() { scripts_->Browse(); }

void CTech2Test::OnSelchangeScript() { scripts_->ShowToolTip(); }

void CTech2Test::OnAssign() {
  std::vector<std::string> rows;
  std::vector<bool> checked;
  for (int i = 0; i < systemList_->count(); ++i) {
    rows.push_back(stationtext::bytes(systemList_->item(i)->text()));
    checked.push_back(systemList_->item(i)->checkState() == Qt::Checked);
  }
  const std::string systems = JoinCheckedSystems(rows, checked);
  if (systems.empty()) {
    MessageBox(this, QString::fromLatin1(kNoSystemMessage), stationCaption());
    return;
  }
  const QString script = scripts_->Selected();
  if (script.isEmpty()) {
    MessageBox(this, QString::fromLatin1(kNoScriptMessage), stationCaption());
    scriptList_->setFocus();
    return;
  }
  m_strSystems = stationtext::text(systems);
  m_strScript = script;
  done(win::IDOK);
}
