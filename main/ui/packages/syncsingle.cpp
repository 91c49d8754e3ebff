#include "packages/syncsingle.h"

#include <QFontMetrics>

#include "FolderSync.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "controls/dragdroplistctrl.h"
#include "packages/syncprogress.h"
#include "platform/fs/programfolder.h"
#include "settingsfiles.h"

CSyncSingle::CSyncSingle(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Single Synchronization of Files"));
  resize(dlu::toPixels(250, 170));
  programFolder_ = QString::fromLocal8Bit(platform::programFolderText().c_str());
  auto* group = new QLabel(QStringLiteral("Select a file for synchronization"), this);
  group->setGeometry(dlu::toPixels(7, 4, 236, 10));
  list_ = new CDragDropListCtrl(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(7, 16, 236, 120));
  list_->ModifyStyle(0, ListControl::LVS_NOCOLUMNHEADER);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &CSyncSingle::OnRclickList);
  connect(addButton(QStringLiteral("Add"), kAdd, dlu::toPixels(7, 146, 40, 14)), &QPushButton::clicked, this,
          &CSyncSingle::OnAdd);
  connect(addButton(QStringLiteral("Delete"), kDelete, dlu::toPixels(51, 146, 40, 14)), &QPushButton::clicked, this,
          &CSyncSingle::OnDelete);
  QPushButton* write = addButton(QStringLiteral("Write to Sync Server"), win::IDOK, dlu::toPixels(95, 146, 94, 14));
  write->setDefault(true);
  connect(write, &QPushButton::clicked, this, &CSyncSingle::OnWrite);
  connect(addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(195, 146, 48, 14)), &QPushButton::clicked,
          this, &CSyncSingle::reject);
}

void CSyncSingle::OnInitDialog() {
  list_->InsertColumn(0, QStringLiteral("File path"), ListControl::LVCFMT_LEFT, 225);
  const QString stored = QString::fromLocal8Bit(FolderSync::StoredFileList().c_str());
  if (!stored.isEmpty())
    for (QString entry : stored.split(QLatin1Char(';'))) {
      entry.replace(programFolder_, QStringLiteral(".\\"));
      list_->InsertItem(list_->GetItemCount(), entry);
    }
  m_strLastFilePath = QString::fromLocal8Bit(GetUpdateSetting(updatesetting::kSyncSingleLastFilePath).c_str());
  FitColumn();
}

QStringList CSyncSingle::rows() const {
  QStringList shown;
  for (int row = 0; row < list_->GetItemCount(); ++row) shown << list_->GetItemText(row, 0);
  return shown;
}

void CSyncSingle::WriteFileList(const QStringList& entries) {
  WriteUpdateSetting(updatesetting::kSyncSingleFileList, entries.join(QLatin1Char(';')).toLocal8Bit().toStdString());
}

void CSyncSingle::FitColumn() {
  int widest = 0;
  const QFontMetrics metrics(list_->font());
  for (const QString& row : rows()) widest = std::max(widest, metrics.horizontalAdvance(row));
  list_->SetColumnWidth(0, std::max(list_->viewport()->width(), widest + 10));
}

void CSyncSingle::OnAdd() {
  FilePickRequest request;
  request.multiple = true;
  request.title = QStringLiteral("Open");
  request.startFolder = m_strLastFilePath.isEmpty() ? programFolder_ : m_strLastFilePath;
  request.filter = QStringLiteral("All Files (*.*)");
  const QString chosen = boxService().pickFile(this, request);
  if (chosen.isEmpty()) return;
  const QStringList files = chosen.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& file : files) {
    // A file outside the program folder ends the Add: rows added so far stay, nothing is stored.
    if (!file.contains(programFolder_)) {
      AfxMessageBox(file + QStringLiteral(" is not part of the running Talvir data"));
      return;
    }
    QString row = file;
    row.replace(programFolder_, QStringLiteral(".\\"));
    list_->InsertItem(list_->GetItemCount(), row);
  }
  QStringList entries;
  for (QString row : rows()) entries << row.replace(QStringLiteral(".\\"), programFolder_);
  WriteFileList(entries);
  const QString last = files.last();
  m_strLastFilePath = last.left(std::max(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\'))));
  WriteUpdateSetting(updatesetting::kSyncSingleLastFilePath, m_strLastFilePath.toLocal8Bit().toStdString());
  FitColumn();
}

void CSyncSingle::OnDelete() {
  list_->DeleteSelection();
  FitColumn();
  WriteFileList(rows());
}

void CSyncSingle::OnRclickList() {
  list_->ShowEditMenu();
  FitColumn();
}

void CSyncSingle::OnWrite() {
  const std::string updatePath = GetUpdateSetting(updatesetting::kSyncUpdatePath);
  FolderSync sync(syncprogress::callbacks(nullptr));
  for (const QString& row : rows()) {
    std::string relative, name;
    // A row that does not name a file of the program folder is skipped (Add never stores one).
    if (!FolderSync::ProgramRelative(row.toLocal8Bit().toStdString(), relative, name)) continue;
    sync.SynchronizeFileList(platform::programFolderText(), relative, name, updatePath, false);
  }
  done(win::IDOK);
}
