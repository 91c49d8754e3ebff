#include "x2t/tac2testdlg.h"

#include <QComboBox>

#include "X2tAssign.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "x2t/x2tscriptchoice.h"

CTac2TestDlg::CTac2TestDlg(QWidget* parent) : CScannedNumberDlg(parent, kDialogId, QStringLiteral("TAC(8 digits)")) {
  setFixedSize(470, 240);
  (new QLabel(QStringLiteral("Test Script:"), this))->setGeometry(16, 160, 110, 18);
  scriptList_ = new QComboBox(this);
  setControlId(scriptList_, kScriptList);
  scriptList_->setGeometry(16, 180, 400, 24);
  addButton(QStringLiteral("..."), kBrowse, QRect(422, 180, 32, 24));
  addButton(QStringLiteral("Assign"), win::IDOK, QRect(300, 210, 76, 26))->setDefault(true);
  addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(386, 210, 76, 26));
  auto buttonOf = [this](int id) { return findChild<QPushButton*>(QString::number(id)); };
  connect(buttonOf(kBrowse), &QPushButton::clicked, this, &CTac2TestDlg::OnBrowseScript);
  connect(buttonOf(win::IDOK), &QPushButton::clicked, this, &CTac2TestDlg::OnAssign);
  connect(buttonOf(win::IDCANCEL), &QPushButton::clicked, this, &CTac2TestDlg::reject);
  connect(scriptList_, &QComboBox::activated, this, &CTac2TestDlg::OnSelchangeScript);
  scripts_ = std::make_unique<X2tScriptChoice>(scriptList_, updatesetting::kTac2Test, X2tScriptChoice::Form::Absolute);
}

CTac2TestDlg::~CTac2TestDlg() = default;

void CTac2TestDlg::OnInitDialog() {
  InitNumber();
  scripts_->Fill(m_strScript);
}

void CTac2TestDlg::OnBrowseScript() { scripts_->Browse(); }

void CTac2TestDlg::OnSelchangeScript() { scripts_->ShowToolTip(); }

void CTac2TestDlg::OnAssign() {
  if (!TakeNumber()) return;
  const QString script = scripts_->Selected();
  if (script.isEmpty()) {
    box(QString::fromLatin1(kNoScriptMessage), win::MB_OK);
    scriptList_->setFocus();
    return;
  }
  m_strScript = script;
  done(win::IDOK);
}
