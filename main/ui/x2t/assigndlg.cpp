#include "x2t/assigndlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <algorithm>
#include <filesystem>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "common/stationtext.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"

namespace assigndlg {

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace assigndlg

CAssignDlg::CAssignDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Assign new TAC number"));
  setFixedSize(520, 300);
  (new QGroupBox(QStringLiteral("Assign TAC to an existing mobile phone"), this))->setGeometry(8, 4, 504, 250);
  explanation1_ = new QLabel(this);
  setControlId(explanation1_, kExplanation1);
  explanation1_->setGeometry(16, 24, 320, 36);
  explanation1_->setWordWrap(true);
  tac_ = new QLabel(this);
  setControlId(tac_, kTac);
  tac_->setGeometry(16, 62, 320, 18);
  explanation2_ = new QLabel(this);
  setControlId(explanation2_, kExplanation2);
  explanation2_->setGeometry(16, 82, 320, 36);
  explanation2_->setWordWrap(true);
  (new QLabel(QStringLiteral("Selected Manufacturer/Database:"), this))->setGeometry(16, 124, 320, 18);
  makerList_ = new QComboBox(this);
  setControlId(makerList_, kMakers);
  makerList_->setGeometry(16, 144, 320, 24);
  (new QLabel(QStringLiteral("Selected Mobile Phone:"), this))->setGeometry(16, 176, 320, 18);
  modelList_ = new QComboBox(this);
  setControlId(modelList_, kModels);
  modelList_->setGeometry(16, 196, 320, 24);
  picture_ = new QLabel(this);
  setControlId(picture_, kPicture);
  picture_->setGeometry(352, 24, kPictureWidth, kPictureHeight);
  picture_->setAlignment(Qt::AlignCenter);
  addButton(QStringLiteral("Assign"), win::IDOK, QRect(340, 264, 80, 26))->setDefault(true);
  addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(428, 264, 80, 26));
  connect(findChild<QPushButton*>(QString::number(win::IDOK)), &QPushButton::clicked, this, &CAssignDlg::OnAssign);
  connect(findChild<QPushButton*>(QString::number(win::IDCANCEL)), &QPushButton::clicked, this, &CAssignDlg::reject);
  connect(makerList_, &QComboBox::activated, this, &CAssignDlg::OnSelchangeMaker);
  connect(modelList_, &QComboBox::activated, this, &CAssignDlg::OnSelchangeModel);
}

void CAssignDlg::OnInitDialog() {
  std::vector<std::string> names;
  for (const QString& name : m_makerNames) names.push_back(stationtext::bytes(name));
  makers_ = TacAssignMakers(names, stationtext::bytes(m_strModelLists), stationtext::bytes(m_strDatabases));
  {
    const QSignalBlocker quiet(makerList_);
    makerList_->clear();
    for (const TacAssignMaker& maker : makers_) makerList_->addItem(stationtext::text(maker.name));
    makerList_->setCurrentIndex(makers_.empty() ? -1 : 0);
  }
  m_strModel.clear();
  tac_->setText(m_strTac.left(8));
  explanation1_->setText(
      stationtext::text(GetSpecialUserEntry("AssignBoxes", "Assign Tac Text 1", "The Mobile with the TAC number")));
  explanation2_->setText(
      stationtext::text(GetSpecialUserEntry("AssignBoxes", "Assign Tac Text 2", "is not available in the database.")));
  fillModels(0);
  makerList_->setFocus();
}

void CAssignDlg::fillModels(int maker) {
  databaseText_.clear();
  std::vector<std::string> models;
  if (maker >= 0 && static_cast<size_t>(maker) < makers_.size()) {
    const TacAssignMaker& chosen = makers_[static_cast<size_t>(maker)];
    LoadDatabaseText(stationtext::text(chosen.database));
    models = chosen.models;
  }
  std::stable_sort(models.begin(), models.end(), assigndlg::lessIgnoringCase);
  const QSignalBlocker quiet(modelList_);
  modelList_->clear();
  modelList_->addItem(QString::fromLatin1(kSelectModel));
  for (const std::string& model : models) modelList_->addItem(stationtext::text(model));
  modelList_->setCurrentIndex(0);
  OnSelchangeModel();
}

void CAssignDlg::OnSelchangeMaker() { fillModels(makerList_->currentIndex()); }

void CAssignDlg::OnSelchangeModel() {
  const QString model = modelList_->currentText();
  findChild<QPushButton*>(QString::number(win::IDOK))->setEnabled(!model.contains(QStringLiteral("Please")));
  ShowModelPicture(model, stationtext::text(databaseText_));
}

QString CAssignDlg::LoadDatabaseText(const QString& fileName) {
  databaseText_ = LoadAssignDatabaseText(stationtext::bytes(fileName));
  return stationtext::text(databaseText_);
}

void CAssignDlg::ShowModelPicture(const QString& model, const QString& databaseText) {
  LoadPicture(stationtext::text(AssignModelPicture(stationtext::bytes(databaseText), stationtext::bytes(model))));
}

bool CAssignDlg::LoadPicture(const QString& path) {
  std::error_code ignored;
  const bool exists =
      !path.isEmpty() && std::filesystem::is_regular_file(platform::resolvePath(stationtext::bytes(path)), ignored);
  picture_->setPixmap(
      LoadFittedPicture(exists ? path : QString(), kPictureWidth, kPictureHeight, resource::kBitmapNoPhone));
  return exists;
}

void CAssignDlg::OnAssign() {
  m_strModel = modelList_->currentText();
  done(win::IDOK);
}

std::optional<std::string> CAssignDlg::ShowFor(QWidget* mainWindow, const std::string& tac,
                                               const std::vector<std::string>& makers, const std::string& modelLists,
                                               const std::string& databases) {
  CAssignDlg* dialog = mainWindow ? mainWindow->findChild<CAssignDlg*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (dialog == nullptr) dialog = new CAssignDlg(mainWindow);
  dialog->m_strTac = stationtext::text(tac);
  dialog->m_makerNames.clear();
  for (const std::string& maker : makers) dialog->m_makerNames.push_back(stationtext::text(maker));
  dialog->m_strModelLists = stationtext::text(modelLists);
  dialog->m_strDatabases = stationtext::text(databases);
  const bool assigned = dialog->DoModal() == win::IDOK;
  std::optional<std::string> model;
  if (assigned) model = stationtext::bytes(dialog->m_strModel);
  if (mainWindow == nullptr) delete dialog;
  return model;
}
