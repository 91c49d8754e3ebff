#include "packages/pcfdialogs.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <array>
#include <filesystem>

#include "PcfExport.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "platform/fs/paths.h"
#include "settingsfiles.h"

namespace pcfdialogs {

QString qt(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

bool fileExists(const QString& path) {
  std::error_code ec;
  return !path.isEmpty() && std::filesystem::is_regular_file(platform::resolvePath(local(path)), ec);
}

QListWidget* checkList(QWidget* parent, int id, const QRect& geometry) {
  auto* list = new QListWidget(parent);
  setControlId(list, id);
  list->setGeometry(geometry);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

void addCheckRow(QListWidget* list, const QString& text) {
  auto* item = new QListWidgetItem(text, list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
}

QGroupBox* frame(QWidget* parent, const QString& title, const QRect& geometry) {
  auto* box = new QGroupBox(title, parent);
  box->setGeometry(geometry);
  box->lower();
  return box;
}

QLabel* hint(QWidget* parent, const QString& text, int id, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  if (id != 0) setControlId(label, id);
  label->setGeometry(geometry);
  label->setWordWrap(true);
  return label;
}

}  // namespace pcfdialogs

// --- Export.

CExportDialog::CExportDialog(QWidget* parent) : CRunDialog(parent) {
  using pcfdialogs::hint;
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Export Phone Configuration"));
  resize(dlu::toPixels(330, 300));
  hint(this, QStringLiteral("Export rules:"), kRules, dlu::toPixels(10, 6, 310, 10));
  hint(this,
       QStringLiteral("- Use subfolders for all test scripts which are linked to the     exported groups (e.g. "
                      "Scripts/Own Tests)."),
       kRules + 1, dlu::toPixels(10, 16, 310, 18));
  hint(this,
       QStringLiteral("- Only relative path for linking testscripts are allowed \n  (e.g. ./Own "
                      "Tests/WG_D9018_ST.rbt).\n- Please link a new limit file to the test scripts and do not \n  use "
                      "the standard limit.lim file (e.g. LIMIT,ownlimits.lim)."),
       kRules + 2, dlu::toPixels(10, 34, 310, 40));
  pcfdialogs::frame(this, QStringLiteral("Available Groups"), dlu::toPixels(7, 78, 155, 160));
  hint(this, QStringLiteral("Please select one group which will be exported."), 0, dlu::toPixels(13, 88, 143, 18));
  groups_ = pcfdialogs::checkList(this, kGroups, dlu::toPixels(13, 108, 143, 124));
  pcfdialogs::frame(this, QStringLiteral("Include Additional Data"), dlu::toPixels(168, 78, 155, 160));
  hint(this, QStringLiteral("Please select which additional data needs to be added."), 0,
       dlu::toPixels(174, 88, 143, 18));
  data_ = pcfdialogs::checkList(this, kData, dlu::toPixels(174, 108, 143, 124));
  pcfdialogs::frame(this, QStringLiteral("Phone Configuration Name"), dlu::toPixels(7, 242, 316, 34));
  hint(this, QStringLiteral("Please enter name and path for the phone configuration."), 0,
       dlu::toPixels(13, 251, 300, 9));
  path_ = new QLineEdit(this);
  setControlId(path_, kPath);
  path_->setGeometry(dlu::toPixels(13, 260, 282, 12));
  connect(addButton(QStringLiteral("..."), kBrowse, dlu::toPixels(299, 259, 18, 14)), &QPushButton::clicked, this,
          &CExportDialog::OnBrowse);
  QPushButton* exportButton = addButton(QStringLiteral("&Export"), win::IDOK, dlu::toPixels(7, 281, 60, 14));
  exportButton->setDefault(true);
  connect(exportButton, &QPushButton::clicked, this, &CExportDialog::OnExport);
  connect(addButton(QStringLiteral("&Cancel"), win::IDCANCEL, dlu::toPixels(263, 281, 60, 14)), &QPushButton::clicked,
          this, &CExportDialog::reject);
  connect(groups_, &QListWidget::itemChanged, this, &CExportDialog::OnGroupChanged);
  connect(data_, &QListWidget::itemChanged, this, &CExportDialog::OnDataChanged);
}

void CExportDialog::OnInitDialog() {
  exportFolder_ = pcfdialogs::qt(GetUpdateSetting(updatesetting::kExportFilePath));
  catalogue_ = PcfExport::ReadStationCatalogue();
  ticking_ = true;
  groups_->clear();
  data_->clear();
  if (!catalogue_.empty()) {
    for (const std::string& group : PcfExport(catalogue_).Groups())
      pcfdialogs::addCheckRow(groups_, QString::fromLatin1(group.c_str()));
    for (const char* row : PcfExport::DataRowNames()) pcfdialogs::addCheckRow(data_, QString::fromLatin1(row));
  }
  ticking_ = false;
  path_->clear();
}

// At most one group is ticked: ticking a row clears the others.
void CExportDialog::OnGroupChanged(QListWidgetItem* item) {
  if (ticking_ || item->checkState() != Qt::Checked) return;
  ticking_ = true;
  for (int row = 0; row < groups_->count(); ++row)
    if (groups_->item(row) != item) groups_->item(row)->setCheckState(Qt::Unchecked);
  ticking_ = false;
}

// "(Select All)" gives every row its state; any other row ticks it exactly when all others are.
void CExportDialog::OnDataChanged(QListWidgetItem* item) {
  if (ticking_) return;
  ticking_ = true;
  if (data_->row(item) == 0) {
    for (int row = 1; row < data_->count(); ++row) data_->item(row)->setCheckState(item->checkState());
  } else {
    bool all = true;
    for (int row = 1; row < data_->count(); ++row) all = all && data_->item(row)->checkState() == Qt::Checked;
    data_->item(0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
  }
  ticking_ = false;
}

void CExportDialog::OnBrowse() {
  QString name;
  const QString chosen = BrowseSaveFile(
      QStringLiteral("Save Phone Configuration File as..."), QStringLiteral("Phone Configuration File"),
      QStringLiteral("pcf"), QStringLiteral("Phone Configuration File (*.pcf)|*.pcf||"), name, exportFolder_);
  if (chosen.isEmpty()) return;
  path_->setText(chosen);
  exportFolder_ = chosen;
  WriteUpdateSetting(updatesetting::kExportFilePath, pcfdialogs::local(chosen));
}

void CExportDialog::OnExport() {
  m_strPath = path_->text();
  std::string group;
  for (int row = 0; row < groups_->count() && group.empty(); ++row)
    if (groups_->item(row)->checkState() == Qt::Checked) group = groups_->item(row)->text().toLatin1().toStdString();
  if (group.empty()) {
    AfxMessageBox(QStringLiteral("Please select one group which will be exported, before!"), win::MB_ICONINFORMATION);
    return;
  }
  if (m_strPath.isEmpty()) {
    AfxMessageBox(QStringLiteral("Please enter a name for the phone configuration, before!"), win::MB_ICONINFORMATION);
    return;
  }
  if (pcfdialogs::fileExists(m_strPath) &&
      AfxMessageBox(m_strPath + QStringLiteral(" already exists.            \nOverwrite?"),
                    win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  std::array<bool, PcfExport::kDataRows> rows{};
  for (int row = 0; row < data_->count() && row < PcfExport::kDataRows; ++row)
    rows[static_cast<size_t>(row)] = data_->item(row)->checkState() == Qt::Checked;
  const PcfExport::Plan plan = PcfExport(catalogue_).MakePlan(group, rows);
  for (const std::string& warning : plan.warnings) AfxMessageBox(pcfdialogs::qt(warning), win::MB_ICONWARNING);
  if (!plan.refusal.empty()) {
    AfxMessageBox(pcfdialogs::qt(plan.refusal), win::MB_ICONWARNING);
    // A text that names no file (a ":" in the group) leaves the dialog open for another choice.
    if (plan.stayOpen) return;
    done(win::IDOK);
    return;
  }
  PcfExport::Write(plan, pcfdialogs::local(m_strPath));
  done(win::IDOK);
}

// --- Import.

CImport::CImport(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Import Phone Configuration"));
  resize(dlu::toPixels(260, 70));
  pcfdialogs::frame(this, QStringLiteral("Import Phones Configuration File from"), dlu::toPixels(7, 7, 246, 36));
  pcfdialogs::hint(this, QStringLiteral("Path:"), 0, dlu::toPixels(13, 22, 20, 10));
  path_ = new QLineEdit(this);
  setControlId(path_, kPath);
  path_->setGeometry(dlu::toPixels(35, 20, 190, 12));
  connect(path_, &QLineEdit::textEdited, this, &CImport::OnChangePath);
  connect(addButton(QStringLiteral("..."), kBrowse, dlu::toPixels(229, 19, 18, 14)), &QPushButton::clicked, this,
          &CImport::OnBrowse);
  import_ = addButton(QStringLiteral("Import"), win::IDOK, dlu::toPixels(7, 50, 50, 14));
  import_->setDefault(true);
  import_->setEnabled(false);
  connect(import_, &QPushButton::clicked, this, &CImport::OnImport);
  connect(addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(203, 50, 50, 14)), &QPushButton::clicked,
          this, &CImport::reject);
}

void CImport::OnInitDialog() {
  m_strPath = pcfdialogs::qt(GetUpdateSetting(updatesetting::kImportFilePath));
  path_->setText(m_strPath);
}

void CImport::OnBrowse() {
  QString title;
  const QString chosen =
      BrowseOpenFile(QStringLiteral("Open"), QString(), QStringLiteral("pcf"),
                     QStringLiteral("Phone Configuration File ( *.pcf ) |*.pcf||"), title, path_->text());
  if (title.isEmpty()) return;
  path_->setText(chosen);
  m_strPath = chosen;
  import_->setEnabled(true);
}

void CImport::OnChangePath() {
  m_strPath = path_->text();
  if (m_strPath.indexOf(QStringLiteral(".pcf")) > 0) import_->setEnabled(true);
}

void CImport::OnImport() {
  m_strPath = path_->text();
  if (pcfdialogs::fileExists(m_strPath)) {
    WriteUpdateSetting(updatesetting::kImportFilePath, pcfdialogs::local(m_strPath));
    done(win::IDOK);
    return;
  }
  AfxMessageBox(QStringLiteral("File %1 not found!").arg(m_strPath), win::MB_ICONSTOP | win::MB_OK);
  done(win::IDCANCEL);
}
