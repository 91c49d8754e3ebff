#include "x2t/meid2testdlg.h"

#include <QComboBox>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"

namespace meid2test {

void fillCombo(QComboBox* combo, const std::vector<std::string>& items, int selected) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(stationtext::text(item));
  combo->setCurrentIndex(selected);
}

QComboBox* comboAt(QWidget* parent, const QString& label, int id, int top) {
  (new QLabel(label, parent))->setGeometry(16, top + 2, 110, 18);
  auto* combo = new QComboBox(parent);
  setControlId(combo, id);
  combo->setGeometry(130, top, 320, 24);
  return combo;
}

}  // namespace meid2test

CMeid2TestDlg::CMeid2TestDlg(QWidget* parent) : CScannedNumberDlg(parent, kDialogId, QStringLiteral("TAC (8 digits)")) {
  setFixedSize(470, 290);
  groups_ = meid2test::comboAt(this, QStringLiteral("Group"), kGroups, 160);
  subgroups_ = meid2test::comboAt(this, QStringLiteral("SubGroup"), kSubgroups, 190);
  scripts_ = meid2test::comboAt(this, QStringLiteral("Test Script"), kScripts, 220);
  addButton(QStringLiteral("Assign"), win::IDOK, QRect(300, 256, 76, 26))->setDefault(true);
  addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(386, 256, 76, 26));
  connect(findChild<QPushButton*>(QString::number(win::IDOK)), &QPushButton::clicked, this, &CMeid2TestDlg::OnAssign);
  connect(findChild<QPushButton*>(QString::number(win::IDCANCEL)), &QPushButton::clicked, this, &CMeid2TestDlg::reject);
  connect(groups_, &QComboBox::activated, this, &CMeid2TestDlg::OnSelchangeGroup);
  connect(subgroups_, &QComboBox::activated, this, &CMeid2TestDlg::OnSelchangeSubgroup);
  connect(scripts_, &QComboBox::activated, this, &CMeid2TestDlg::OnSelchangeScript);
}

void CMeid2TestDlg::OnInitDialog() {
  InitNumber();
  phones_.Load();
  phones_.SelectGiven(stationtext::bytes(m_strGroup), stationtext::bytes(m_strSubgroup),
                      stationtext::bytes(m_strScript));
  ShowLists();
}

void CMeid2TestDlg::ShowLists() {
  meid2test::fillCombo(groups_, phones_.groups(), phones_.groupIndex());
  meid2test::fillCombo(subgroups_, phones_.subgroups(), phones_.subgroupIndex());
  meid2test::fillCombo(scripts_, phones_.scripts(), phones_.scriptIndex());
}

void CMeid2TestDlg::OnSelchangeGroup() {
  phones_.SelectGroup(groups_->currentIndex());
  ShowLists();
}

void CMeid2TestDlg::OnSelchangeSubgroup() {
  phones_.SelectSubgroup(subgroups_->currentIndex());
  ShowLists();
}

void CMeid2TestDlg::OnSelchangeScript() { phones_.SelectScript(scripts_->currentIndex()); }

void CMeid2TestDlg::OnAssign() {
  if (!TakeNumber()) return;
  m_strGroup = stationtext::text(phones_.group());
  m_strSubgroup = stationtext::text(phones_.subgroup());
  m_strScript = stationtext::text(phones_.storedScript());
  done(win::IDOK);
}
