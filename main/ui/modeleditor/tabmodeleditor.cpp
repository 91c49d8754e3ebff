#include "modeleditor/tabmodeleditor.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "LteLossFile.h"
#include "MobileSettings.h"
#include "PhoneDbText.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "controls/reportctrl.h"
#include "filehelpers.h"
#include "frame/frameglobals.h"
#include "frame/runpanel.h"
#include "platform/fs/paths.h"
#include "stringhelpers.h"

namespace modeleditor {

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

bool fileThere(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(platform::resolvePath(path), error);
}

std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string folderOf(const std::string& path) {
  const size_t slash = withBackslashes(path).rfind('\\');
  return slash == std::string::npos ? std::string() : withBackslashes(path).substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = withBackslashes(path).rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A script is listed by its file name when it lies directly in the scripts folder.
std::string scriptDisplayName(const std::string& path, const std::string& scriptsFolder) {
  return AsciiUpper(folderOf(path)) == AsciiUpper(withBackslashes(scriptsFolder)) ? nameOf(path) : path;
}

QPushButton* button(const QString& text, int id, const QRect& geometry, QWidget* parent) {
  auto* result = new QPushButton(text, parent);
  setControlId(result, id);
  result->setGeometry(geometry);
  return result;
}

CReportCtrl* report(int id, const QString& header, const QRect& geometry, QWidget* parent) {
  auto* result = new CReportCtrl(parent);
  setControlId(result, id);
  result->setGeometry(geometry);
  result->SetColumnHeader(header);
  result->SetGridLines(true);
  return result;
}

}  // namespace modeleditor

CTabModelEditor::CTabModelEditor(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  buildControls();
  buildCouplingControls();
  connectLinkedLists();
  OnInitDialog();
}

void CTabModelEditor::buildControls() {
  auto combo = [this](int id, const QRect& geometry, bool editable) {
    auto* result = new QComboBox(this);
    setControlId(result, id);
    result->setGeometry(geometry);
    result->setEditable(editable);
    if (editable) result->setInsertPolicy(QComboBox::NoInsert);
    return result;
  };
  auto* groupLabel = new QLabel(QStringLiteral("Group"), this);
  groupLabel->setGeometry(dlu::toPixels(18, 14, 96, 8));
  auto* subgroupLabel = new QLabel(QStringLiteral("Subgroup"), this);
  subgroupLabel->setGeometry(dlu::toPixels(18, 44, 96, 8));
  group_ = combo(kGroup, dlu::toPixels(18, 24, 96, 14), false);
  subgroup_ = combo(kSubgroup, dlu::toPixels(18, 54, 96, 14), false);
  newGroup_ = combo(kNewGroup, dlu::toPixels(18, 24, 96, 14), true);
  newSubgroup_ = combo(kNewSubgroup, dlu::toPixels(18, 54, 96, 14), true);
  newGroup_->hide();
  newSubgroup_->hide();
  newOrCancel_ = modeleditor::button(QStringLiteral("New"), kNewOrCancel, dlu::toPixels(18, 84, 96, 14), this);
  delete_ = modeleditor::button(QStringLiteral("Delete"), kDelete, dlu::toPixels(18, 108, 96, 14), this);

  picture_ = new QLabel(this);
  setControlId(picture_, kPicture);
  picture_->setGeometry(dlu::toPixels(150, 24, 83, 103));
  picture_->setAlignment(Qt::AlignCenter);
  auto* picturesLabel = new QLabel(QStringLiteral("Pictures:"), this);
  picturesLabel->setGeometry(dlu::toPixels(240, 16, 34, 8));
  pictures_ = new QListWidget(this);
  setControlId(pictures_, kPictures);
  pictures_->setGeometry(dlu::toPixels(276, 16, 198, 31));
  auto* addPictures = modeleditor::button(QStringLiteral("..."), kAddPictures, dlu::toPixels(480, 16, 13, 13), this);
  auto* removePicture = modeleditor::button(QStringLiteral("X"), kRemovePicture, dlu::toPixels(498, 16, 13, 13), this);
  auto* scriptsLabel = new QLabel(QStringLiteral("Test Script:"), this);
  scriptsLabel->setGeometry(dlu::toPixels(232, 50, 42, 8));
  scripts_ = new QListWidget(this);
  setControlId(scripts_, kScripts);
  scripts_->setGeometry(dlu::toPixels(276, 50, 198, 56));
  auto* addScripts = modeleditor::button(QStringLiteral("..."), kAddScripts, dlu::toPixels(480, 50, 13, 13), this);
  auto* removeScript = modeleditor::button(QStringLiteral("X"), kRemoveScript, dlu::toPixels(498, 50, 13, 13), this);
  auto* up = modeleditor::button(QStringLiteral("Up"), kScriptUp, dlu::toPixels(480, 69, 13, 13), this);
  auto* down = modeleditor::button(QStringLiteral("Dn"), kScriptDown, dlu::toPixels(498, 69, 13, 13), this);
  auto* systemLabel = new QLabel(QStringLiteral("System:"), this);
  systemLabel->setGeometry(dlu::toPixels(240, 112, 34, 8));
  system_ = combo(kSystem, dlu::toPixels(276, 110, 198, 14), false);

  tabs_ = new QTabBar(this);
  setControlId(tabs_, kTabs);
  tabs_->setGeometry(dlu::toPixels(7, 148, 467, 14));
  settings_ =
      modeleditor::report(kSettings, QStringLiteral("Type, 280;Entry, 262;"), dlu::toPixels(17, 164, 445, 133), this);
  names_ = new QListWidget(this);
  setControlId(names_, kNames);
  names_->setGeometry(dlu::toPixels(17, 164, 87, 133));
  fields_ =
      modeleditor::report(kFields, QStringLiteral("Field, 180;Value, 275;"), dlu::toPixels(117, 164, 263, 133), this);
  newCarrier_ = modeleditor::button(QStringLiteral("New Carrier"), kNewCarrier, dlu::toPixels(389, 261, 75, 14), this);
  deleteCarrier_ =
      modeleditor::button(QStringLiteral("Delete Carrier"), kDeleteCarrier, dlu::toPixels(389, 283, 75, 14), this);
  lteList_ =
      modeleditor::report(kLteList, QStringLiteral("Type, 280;Entry, 510;"), dlu::toPixels(17, 164, 454, 133), this);
  auto* save = modeleditor::button(QStringLiteral("Save"), kSave, dlu::toPixels(486, 290, 50, 14), this);
  save->setDefault(true);
  for (QWidget* hidden : std::initializer_list<QWidget*>{names_, fields_, newCarrier_, deleteCarrier_, lteList_})
    hidden->hide();

  connect(group_, qOverload<int>(&QComboBox::activated), this, &CTabModelEditor::OnSelchangeGroup);
  connect(subgroup_, qOverload<int>(&QComboBox::activated), this, &CTabModelEditor::OnSelchangeSubgroup);
  connect(newGroup_, qOverload<int>(&QComboBox::activated), this, &CTabModelEditor::OnSelchangeNewGroup);
  connect(newSubgroup_, qOverload<int>(&QComboBox::activated), this, &CTabModelEditor::OnSelchangeNewSubgroup);
  connect(system_, qOverload<int>(&QComboBox::activated), this, &CTabModelEditor::OnSelchangeSystem);
  connect(tabs_, &QTabBar::currentChanged, this, &CTabModelEditor::OnSelchangeTab);
  connect(newOrCancel_, &QPushButton::clicked, this, &CTabModelEditor::OnNewOrCancel);
  connect(delete_, &QPushButton::clicked, this, &CTabModelEditor::OnDelete);
  connect(save, &QPushButton::clicked, this, &CTabModelEditor::OnSave);
  connect(addPictures, &QPushButton::clicked, this, &CTabModelEditor::OnAddPictures);
  connect(removePicture, &QPushButton::clicked, this, &CTabModelEditor::OnRemovePicture);
  connect(addScripts, &QPushButton::clicked, this, &CTabModelEditor::OnAddScripts);
  connect(removeScript, &QPushButton::clicked, this, &CTabModelEditor::OnRemoveScript);
  connect(up, &QPushButton::clicked, this, &CTabModelEditor::OnScriptUp);
  connect(down, &QPushButton::clicked, this, &CTabModelEditor::OnScriptDown);
  connect(newCarrier_, &QPushButton::clicked, this, &CTabModelEditor::OnNewCarrier);
  connect(deleteCarrier_, &QPushButton::clicked, this, &CTabModelEditor::OnDeleteCarrier);
  connect(settings_, &QAbstractItemView::doubleClicked, this, &CTabModelEditor::OnDblclkSettingsList);
  connect(fields_, &QAbstractItemView::doubleClicked, this, &CTabModelEditor::OnDblclkFieldList);
  connect(lteList_, &QAbstractItemView::doubleClicked, this, &CTabModelEditor::OnDblclkLteList);
  connect(pictures_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ShowPicture(modeleditor::bytes(pictures_->item(row)->text()));
  });
}

void CTabModelEditor::OnInitDialog() {
  files_ = phonecatalogue::StationFiles();
  std::string program;
  GetAppDirectory(program);
  scriptsFolder_ = program + "Data\\Scripts";
  picturesFolder_ = program + "Data\\CPL_DB\\Pictures";
  prepareFiles(files_);
  currentGroup_ = currentSubgroup_ = 0;
  ReloadCatalogue();
}

void CTabModelEditor::PrepareStationFiles() {
  const phonecatalogue::Files files = phonecatalogue::StationFiles();
  prepareFiles(files);
  std::string fullText;
  phonecatalogue::ReadCatalogue(files.fullCatalogue, fullText);
  phonecatalogue::RegroupUserDatabase(files.cdmaUserDatabase, fullText);
}

void CTabModelEditor::prepareFiles(const phonecatalogue::Files& files) {
  if (!modeleditor::fileThere(files.lteLoss)) WriteTextFile(files.lteLoss, ltelossfile::DefaultContent());
  prepareWorkingCopy(GetCplDbPath("MPTUSER.ORG"), files.tetraUserDatabase);
}

// --- Loading and showing.

void CTabModelEditor::ReloadCatalogue() {
  shownText_.clear();
  group_->clear();
  subgroup_->clear();
  newGroup_->clear();
  newSubgroup_->clear();
  system_->clear();
  pictures_->clear();
  scripts_->clear();
  lteRows_.clear();
  // The full catalogue is read even without phones.ini: a save splices into it, and an empty text
  // would replace every group the file holds.
  phonecatalogue::ReadCatalogue(files_.shownCatalogue, shownText_);
  phonecatalogue::ReadCatalogue(files_.fullCatalogue, fullText_);
  phonecatalogue::RegroupUserDatabase(files_.cdmaUserDatabase, fullText_);
  if (ReadUserFileForRewrite(files_.cdmaUserDatabase, cdmaDbText_) != UserFileState::Read) cdmaDbText_.clear();
  if (ReadUserFileForRewrite(files_.tetraUserDatabase, tetraDbText_) != UserFileState::Read) tetraDbText_.clear();
  std::string scan = fullText_;
  std::vector<std::string> groups = phonecatalogue::MarkedNames(scan, "[", "]");
  std::sort(groups.begin(), groups.end());
  for (const std::string& group : groups) group_->addItem(modeleditor::latin(group));
  if (group_->count() > 0) group_->setCurrentIndex(std::min(currentGroup_, group_->count() - 1));
  fillSubgroups();
  if (subgroup_->count() > 0) subgroup_->setCurrentIndex(std::min(currentSubgroup_, subgroup_->count() - 1));
  ShowSubgroupEntry();
  update();
}

void CTabModelEditor::fillSubgroups() {
  subgroup_->clear();
  groupSection_.clear();
  if (group_->count() == 0) return;
  groupSection_ = phonecatalogue::GroupSection(fullText_, selectedGroup());
  std::string scan = groupSection_;
  std::vector<std::string> names = phonecatalogue::MarkedNames(scan, "(", ")");
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) subgroup_->addItem(modeleditor::latin(name));
}

std::string CTabModelEditor::selectedGroup() const { return modeleditor::bytes(group_->currentText()); }
std::string CTabModelEditor::selectedSubgroup() const { return modeleditor::bytes(subgroup_->currentText()); }

void CTabModelEditor::resetTextRows() {
  textRows_.clear();
  textRows_.lines = {"BLUE$=", "INF$="};
  textRows_.rows = {"1,BLUE, ", "1,INF, "};
  textRows_.shown = {{"Bluetooth Text", ""}, {"Phone Information", ""}};
}

void CTabModelEditor::showTextRows() {
  settings_->DeleteAllItems();
  for (size_t i = 0; i < textRows_.shown.size(); ++i) {
    settings_->InsertItem(static_cast<int>(i), modeleditor::latin(textRows_.shown[i].field));
    settings_->SetItemText(static_cast<int>(i), 1, modeleditor::latin(textRows_.shown[i].value));
  }
}

bool CTabModelEditor::ShowSubgroupEntry() {
  if (subgroup_->count() == 0) return false;
  pictures_->clear();
  lteRows_.clear();
  lteList_->DeleteAllItems();
  const std::string entry = phonecatalogue::SubgroupEntry(groupSection_, selectedSubgroup());

  std::string value;
  scripts_->clear();
  if (phonecatalogue::KeyValue(entry, "TST=", value))
    for (const std::string& script : phonecatalogue::ListItems(value))
      scripts_->addItem(modeleditor::latin(modeleditor::scriptDisplayName(script, scriptsFolder_)));
  system_->clear();
  std::string tech;
  phonecatalogue::KeyValue(entry, "TECH=", tech);
  system_->addItem(modeleditor::latin(tech));
  if (phonecatalogue::KeyValue(entry, "PIC=", value))
    for (const std::string& picture : phonecatalogue::ListItems(value)) pictures_->addItem(modeleditor::latin(picture));
  {
    QSignalBlocker block(pictures_);
    ShowPicture(pictures_->count() > 0 ? modeleditor::bytes(pictures_->item(0)->text()) : std::string());
  }

  std::string info, bluetooth;
  phonecatalogue::KeyValue(entry, "INF$=", info);
  phonecatalogue::KeyValue(entry, "BLUE$=", bluetooth);
  textRows_.clear();
  // The two lines are held in the order every save writes them, so that saving twice gives one file.
  textRows_.lines = {"BLUE$=" + bluetooth, "INF$=" + info};
  textRows_.rows = {"1,BLUE," + bluetooth, "1,INF," + info};
  textRows_.shown = {{"Bluetooth Text", bluetooth}, {"Phone Information", info}};

  const std::string groupHeader = "[" + selectedGroup() + "]", subgroupHeader = "(" + selectedSubgroup() + ")";
  const phonecatalogue::TechClass techClass = phonecatalogue::ClassifyTechnology(tech);
  cdmaEntry_ = techClass == phonecatalogue::TechClass::Cdma;
  if (techClass == phonecatalogue::TechClass::Cdma) {
    if (tabs_->count() == 0 || !carrierLoaded_) setTechnologyView(techClass);
    if (!carrierLoaded_) LoadCarrierSettings();
    carrierLoaded_ = true;
    channelLoaded_ = false;
    loadMobileSettings(groupHeader, subgroupHeader);
    loadLteLosses(groupHeader, subgroupHeader);
    showEntries();
    tickNames(entry, "CAR=");
  } else if (techClass == phonecatalogue::TechClass::Tetra) {
    if (tabs_->count() == 0 || !channelLoaded_) setTechnologyView(techClass);
    if (!channelLoaded_) LoadChannelSettings();
    channelLoaded_ = true;
    carrierLoaded_ = false;
    loadMobileSettings(groupHeader, subgroupHeader);
    showEntries();
    tickNames(entry, "CHSET=");
  } else if (techClass == phonecatalogue::TechClass::Lte) {
    carrierLoaded_ = channelLoaded_ = false;
    setTechnologyView(techClass);
    loadMobileSettings(groupHeader, subgroupHeader);
    loadLteLosses(groupHeader, subgroupHeader);
  } else if (techClass == phonecatalogue::TechClass::Gsm) {
    carrierLoaded_ = channelLoaded_ = false;
    setTechnologyView(techClass);
  }
  showTextRows();
  appendSettingsRows(textRows_, 2);
  showLteRows();
  if (techClass == phonecatalogue::TechClass::Cdma || techClass == phonecatalogue::TechClass::Tetra) {
    ShowCouplingRecord();
  } else {
    couplers_->DeleteAllItems();
    couplingValues_->DeleteAllItems();
    currentCoupler_ = -1;
  }
  FitListColumns();
  return true;
}

void CTabModelEditor::setTechnologyView(phonecatalogue::TechClass techClass) {
  const int kept = tabs_->currentIndex() < 0 ? 0 : tabs_->currentIndex();
  if (techClass == phonecatalogue::TechClass::Cdma) {
    setTabs({{QStringLiteral("Mobile Settings"), kMobilePage},
             {QStringLiteral("Carrier Settings"), kCarrierPage},
             {QStringLiteral("Coupling Factors"), kCouplingPage},
             {QStringLiteral("LTE Coupling Loss"), kLtePage}});
    newCarrier_->setText(QStringLiteral("New Carrier"));
    deleteCarrier_->setText(QStringLiteral("Delete Carrier"));
  } else if (techClass == phonecatalogue::TechClass::Tetra) {
    setTabs({{QStringLiteral("Mobile Settings"), kMobilePage},
             {QStringLiteral("Channel Setup"), kCarrierPage},
             {QStringLiteral("Coupling Factors"), kCouplingPage}});
    newCarrier_->setText(QStringLiteral("New Channel Setup"));
    deleteCarrier_->setText(QStringLiteral("Delete Channel Setup"));
  } else if (techClass == phonecatalogue::TechClass::Lte) {
    setTabs({{QStringLiteral("Mobile Settings"), kMobilePage}, {QStringLiteral("LTE Coupling Loss"), kLtePage}});
  } else {
    setTabs({});
  }
  {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(std::min(kept, tabs_->count() - 1));
  }
  ShowTabPage(tabs_->count() > 0 ? tabs_->tabData(tabs_->currentIndex()).toInt() : kMobilePage);
}

void CTabModelEditor::setTabs(const std::vector<std::pair<QString, int>>& tabs) {
  QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const auto& [title, page] : tabs) tabs_->setTabData(tabs_->addTab(title), page);
}

void CTabModelEditor::ShowTabPage(int page) {
  settings_->setVisible(page == kMobilePage);
  for (QWidget* carrierPart : std::initializer_list<QWidget*>{names_, fields_, newCarrier_, deleteCarrier_})
    carrierPart->setVisible(page == kCarrierPage);
  lteList_->setVisible(page == kLtePage);
  couplers_->setVisible(page == kCouplingPage);
  couplingValues_->setVisible(page == kCouplingPage);
  for (QPushButton* button : couplingButtons_) button->setVisible(page == kCouplingPage);
  FitListColumns();
  update();
}

void CTabModelEditor::OnSelchangeTab(int index) {
  if (index >= 0) ShowTabPage(tabs_->tabData(index).toInt());
}

void CTabModelEditor::appendSettingsRows(const SettingRows& rows, size_t from) {
  for (size_t i = from; i < rows.shown.size(); ++i) {
    const int row = settings_->InsertItem(settings_->GetItemCount(), modeleditor::latin(rows.shown[i].field));
    settings_->SetItemText(row, 1, modeleditor::latin(rows.shown[i].value));
  }
}

void CTabModelEditor::loadMobileSettings(const std::string& groupHeader, const std::string& subgroupHeader) {
  mobilesettings::Load(files_.mobileSettings, groupHeader, subgroupHeader, fullText_, mobileText_, textRows_);
}

void CTabModelEditor::loadLteLosses(const std::string& groupHeader, const std::string& subgroupHeader) {
  lteRows_.clear();
  ltelossfile::Load(files_.lteLoss, groupHeader, subgroupHeader, lteRows_);
}

void CTabModelEditor::showLteRows() {
  lteList_->DeleteAllItems();
  for (size_t i = 0; i < lteRows_.shown.size(); ++i) {
    lteList_->InsertItem(static_cast<int>(i), modeleditor::latin(lteRows_.shown[i].field));
    lteList_->SetItemText(static_cast<int>(i), 1, modeleditor::latin(lteRows_.shown[i].value));
  }
}

EntrySettings& CTabModelEditor::entries() {
  return carrierLoaded_ ? static_cast<EntrySettings&>(carriers_) : static_cast<EntrySettings&>(channels_);
}

const EntrySettings& CTabModelEditor::shownEntries() const {
  return carrierLoaded_ ? static_cast<const EntrySettings&>(carriers_) : static_cast<const EntrySettings&>(channels_);
}

void CTabModelEditor::showEntries() {
  const EntrySettings& shown = shownEntries();
  QSignalBlocker block(names_);
  names_->clear();
  for (const std::string& name : shown.Names()) {
    auto* item = new QListWidgetItem(modeleditor::latin(name), names_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  if (names_->count() > 0) names_->setCurrentRow(0);
  fields_->DeleteAllItems();
  for (size_t i = 0; i < shown.entries.shown.size(); ++i) {
    fields_->InsertItem(static_cast<int>(i), modeleditor::latin(shown.entries.shown[i].field));
    fields_->SetItemText(static_cast<int>(i), 1, modeleditor::latin(shown.entries.shown[i].value));
  }
}

void CTabModelEditor::tickNames(const std::string& entry, const char* key) {
  std::string value;
  std::vector<std::string> ticked;
  if (phonecatalogue::KeyValue(entry, key, value)) ticked = phonecatalogue::ListItems(value);
  QSignalBlocker block(names_);
  for (int row = 0; row < names_->count(); ++row) {
    const std::string name = modeleditor::bytes(names_->item(row)->text());
    const bool tick = std::find(ticked.begin(), ticked.end(), name) != ticked.end();
    names_->item(row)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
  }
}

void CTabModelEditor::LoadCarrierSettings() {
  carriers_.Load(CarrierSettings::FilePath());
  if (carrierLoaded_) showEntries();
}

void CTabModelEditor::LoadChannelSettings() {
  channels_.Load(ChannelSettings::FilePath());
  if (channelLoaded_) showEntries();
}

std::string CTabModelEditor::GetSelectedBands() const {
  std::string names;
  for (int row = 0; row < names_->count(); ++row)
    if (names_->item(row)->checkState() == Qt::Checked)
      names += (names.empty() ? "" : ",") + modeleditor::bytes(names_->item(row)->text());
  return names;
}

void CTabModelEditor::ShowPicture(const std::string& reference) {
  std::string path = reference;
  if (!reference.empty() && reference.find_first_of("\\/") == std::string::npos)
    path = picturesFolder_ + "\\" + reference;
  defaultPicture_ = !modeleditor::fileThere(path);
  const QString resolved = defaultPicture_ ? QString() : modeleditor::latin(platform::resolvePath(path));
  picture_->setPixmap(LoadFittedPicture(resolved, 145, 180, resource::kBitmapNoPhone));
}

void CTabModelEditor::FitListColumns() {
  // The lists have fixed geometries, so their inner widths are known before they are first laid
  // out (a viewport not yet shown still reports its default width).
  auto inner = [](QAbstractScrollArea* list) { return list->width() - 2 * list->frameWidth(); };
  const int fields = inner(fields_);
  fields_->setColumnWidth(0, fields * 45 / 100);
  fields_->setColumnWidth(1, fields * 55 / 100);
  couplers_->setColumnWidth(0, inner(couplers_));
  const int values = inner(couplingValues_);
  couplingValues_->setColumnWidth(0, values * 40 / 100);
  for (int column = 1; column < 4; ++column) couplingValues_->setColumnWidth(column, values * 20 / 100);
  const int settings = inner(settings_);
  settings_->setColumnWidth(0, settings * 40 / 100);
  settings_->setColumnWidth(1, settings * 60 / 100);
}

void CTabModelEditor::OnSelchangeGroup() {
  AskSaveCouplingValues();
  fillSubgroups();
  if (subgroup_->count() > 0) subgroup_->setCurrentIndex(0);
  OnSelchangeSubgroup();
}

void CTabModelEditor::OnSelchangeSubgroup() {
  AskSaveCouplingValues();
  ShowSubgroupEntry();
  if (system_->count() > 0) system_->setCurrentIndex(0);
}

void CTabModelEditor::ResetSelection() {
  // The files changed behind the page: an entry being made is dropped as by Cancel.
  if (newMode()) leaveNewMode();
  currentGroup_ = currentSubgroup_ = 0;
  ReloadCatalogue();
}

bool CTabModelEditor::newMode() const { return newOrCancel_->text() == QLatin1String("Cancel"); }

void CTabModelEditor::resetRunPanel() {
  if (mainRunPanel) mainRunPanel->ResetComboSettings();
}
