#include "update/updatedlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <future>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "modeleditor/activatedlg.h"
#include "packages/packagelink.h"
#include "run/agreementdialogs.h"
#include "run/promptdialogs.h"
#include "update/updateinfo.h"

namespace updatedlg {

QString qt(const std::string& text) { return QString::fromStdString(text); }

unsigned iconOf(UpdateBox kind) {
  switch (kind) {
    case UpdateBox::Error:
      return win::MB_ICONERROR;
    case UpdateBox::Exclamation:
      return win::MB_ICONEXCLAMATION;
    default:
      return win::MB_ICONINFORMATION;
  }
}

}  // namespace updatedlg

CUpdate::CUpdate(QWidget* parent, const std::string& programFolder)
    : CRunDialog(parent), update_(std::make_unique<SoftwareUpdate>(static_cast<UpdateUi&>(*this), programFolder)) {
  setWindowTitle(QStringLiteral("Update"));
  setFixedSize(dlu::toPixels(265, 194));
  auto* frame = new QGroupBox(QStringLiteral("Update is available"), this);
  frame->setGeometry(dlu::toPixels(7, 7, 251, 130));
  auto* available = new QLabel(QStringLiteral("The following Update(s) are available"), this);
  available->setGeometry(dlu::toPixels(14, 18, 237, 8));
  auto* hint = new QLabel(QStringLiteral("( Please click on the dedicated entry for more information )"), this);
  hint->setGeometry(dlu::toPixels(14, 28, 237, 8));
  list_ = new QTreeWidget(this);
  setControlId(list_, kUpdateList);
  list_->setGeometry(dlu::toPixels(14, 40, 237, 90));
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(4);
  list_->setHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("UpdateStr"), QStringLiteral("FilePath")});
  list_->setColumnWidth(0, 233);
  list_->setColumnWidth(1, 105);
  list_->setColumnHidden(2, true);
  list_->setColumnHidden(3, true);
  progress_ = new QListWidget(this);
  setControlId(progress_, kProgressList);
  progress_->setGeometry(list_->geometry());
  progress_->hide();
  currentFile_ = new QLabel(this);
  setControlId(currentFile_, kCurrentFile);
  currentFile_->setGeometry(dlu::toPixels(7, 140, 251, 8));
  fileBar_ = new QProgressBar(this);
  setControlId(fileBar_, kFileBar);
  fileBar_->setGeometry(dlu::toPixels(7, 149, 251, 8));
  auto* overall = new QLabel(QStringLiteral("Overall Process"), this);
  setControlId(overall, kOverallText);
  overall->setGeometry(dlu::toPixels(7, 159, 251, 8));
  overallBar_ = new QProgressBar(this);
  setControlId(overallBar_, kOverallBar);
  overallBar_->setGeometry(dlu::toPixels(7, 168, 251, 8));
  fileBar_->setValue(0);
  overallBar_->setValue(0);
  main_ = addButton(QStringLiteral("Install"), 1, dlu::toPixels(148, 178, 50, 14));
  main_->setDefault(true);
  cancel_ = addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(208, 178, 50, 14));
  connect(main_, &QPushButton::clicked, this, &CUpdate::OnMainButton);
  connect(cancel_, &QPushButton::clicked, this, &CUpdate::OnCancelButton);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CUpdate::OnListDblClk);
}

CUpdate::~CUpdate() { StopWorkers(); }

void CUpdate::OnInitDialog() {
  const int method = update_->updateMethod;
  setWindowTitle(method == 0   ? QStringLiteral("Online Update  ( Installation )")
                 : method == 1 ? QStringLiteral("Online Update  ( Copy files to update path )")
                 : method == 2 ? QStringLiteral("Offline Update")
                               : QStringLiteral("Online Update"));
  main_->setText(method == 1   ? QStringLiteral("Download")
                 : method == 2 ? QStringLiteral(" Install ")
                               : QStringLiteral("Install"));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool listed = update_->BuildList(rows_, listInfo);
  QGuiApplication::restoreOverrideCursor();
  list_->clear();
  for (const UpdateRow& row : rows_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, updatedlg::qt(row.name));
    item->setText(1, updatedlg::qt(row.version));
    item->setText(2, updatedlg::qt(row.group));
    item->setText(3, updatedlg::qt(row.text));
    item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
  }
  if (!listed) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void CUpdate::onWindow(std::function<void()> f, bool blocking) {
  if (QThread::currentThread() == thread()) {
    f();
  } else if (blocking) {
    QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
  } else {
    QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
  }
}

void CUpdate::messageBox(const std::string& text, UpdateBox kind) {
  onWindow([&] { AfxMessageBox(updatedlg::qt(text), win::MB_OK | updatedlg::iconOf(kind)); }, true);
}

bool CUpdate::question(const std::string& text) {
  bool yes = false;
  onWindow([&] { yes = AfxMessageBox(updatedlg::qt(text), win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES; }, true);
  return yes;
}

bool CUpdate::licence(const std::string& title, const std::string& text) {
  bool accepted = false;
  onWindow(
      [&] {
        CAgreement dialog(this);
        dialog.m_strGroupCaption = updatedlg::qt(title);
        dialog.m_strAgreement = updatedlg::qt(text);
        accepted = dialog.DoModal() == win::IDOK;
      },
      true);
  return accepted;
}

void CUpdate::note(const platform::download::AdditionalNote& note, bool offerShowAgain) {
  onWindow(
      [&] {
        CImportantNote dialog(this);
        dialog.m_strCaption = updatedlg::qt(note.windowTitel);
        dialog.m_strNoteKey = updatedlg::qt(note.titel);
        dialog.m_strNote = updatedlg::qt(note.text);
        dialog.m_bOfferSuppress = offerShowAgain;
        dialog.DoModal();
      },
      true);
}

void CUpdate::openDocument(const std::string& path) {
  const QString file = updatedlg::qt(path);
  onWindow(
      [this, file] {
        if (openDocumentWith)
          openDocumentWith(file);
        else
          QDesktopServices::openUrl(QUrl::fromLocalFile(file));
      },
      false);
}

void CUpdate::activateGroups() {
  onWindow(
      [&] {
        CActivateDlg dialog(this);
        dialog.m_strCaption = QStringLiteral("Activate Displayed Phone Configuration");
        dialog.m_strDescription =
            QStringLiteral("Please select the groups which should be displayed in the running register card.");
        dialog.m_strOkText = QStringLiteral("OK");
        dialog.DoModal();
      },
      true);
}

GroupAnswer CUpdate::phoneGroupExists(const std::string& text) {
  GroupAnswer answer = GroupAnswer::Cancel;
  onWindow([&] { answer = AskGroupExists(this, text); }, true);
  return answer;
}

void CUpdate::phoneConfigurationImported() {
  onWindow(
      [this] {
        if (onPhoneConfigurationImported) onPhoneConfigurationImported();
      },
      true);
}

int CUpdate::decision(const std::string& text, const std::string& first, const std::string& second) {
  int choice = 2;
  onWindow(
      [&] {
        CDecisionDlg dialog(this);
        dialog.m_strText = updatedlg::qt(text);
        dialog.m_strYesText = updatedlg::qt(first);
        dialog.m_strNoText = updatedlg::qt(second);
        dialog.DoModal();
        choice = dialog.m_nResult == 1 ? 1 : 2;
      },
      true);
  return choice;
}

std::string CUpdate::chooseFolder(const std::string& prompt) {
  QString folder;
  onWindow([&] { folder = boxService().pickFolder(this, updatedlg::qt(prompt), QString()); }, true);
  return folder.toStdString();
}

void CUpdate::progressLine(const std::string& line) {
  const QString text = updatedlg::qt(line);
  onWindow(
      [this, text] {
        progress_->addItem(text);
        progress_->scrollToBottom();
      },
      false);
}

void CUpdate::currentFile(const std::string& name) {
  const QString text = updatedlg::qt(name);
  onWindow([this, text] { currentFile_->setText(text); }, false);
}

void CUpdate::fileBar(int range, int position) {
  onWindow(
      [this, range, position] {
        if (range >= 0) fileBar_->setRange(0, range);
        fileBar_->setValue(position);
      },
      false);
}

void CUpdate::overallBar(int range, int position) {
  onWindow(
      [this, range, position] {
        if (range >= 0) overallBar_->setRange(0, range);
        overallBar_->setValue(std::min(position, overallBar_->maximum()));
      },
      false);
}

void CUpdate::windowCaption(const std::string& caption) {
  const QString text = updatedlg::qt(caption);
  onWindow([this, text] { setWindowTitle(text); }, false);
}

void CUpdate::installing() {
  onWindow(
      [this] {
        main_->setEnabled(false);
        cancel_->setEnabled(false);
      },
      false);
}

void CUpdate::showSelection() {
  list_->show();
  progress_->hide();
  progress_->clear();
}

void CUpdate::OnMainButton() {
  const QString caption = main_->text();
  if (caption == QLatin1String("Install") || caption == QLatin1String("Download") ||
      caption == QLatin1String(" Install ")) {
    list_->hide();
    progress_->show();
    StartDownload();
  } else if (caption == QLatin1String("Repeat")) {
    showSelection();
    main_->setText(savedCaption_);
  } else if (caption == QLatin1String("Finish")) {
    if (onFinished) onFinished();
    update_->DeleteUpdateFolder();
    accept();
  } else if (caption == QLatin1String(" Finish ")) {
    accept();
  }
}

void CUpdate::StartDownload() {
  bool any = false;
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows_.size()); ++i) {
    rows_[i].ticked = list_->topLevelItem(i)->checkState(0) == Qt::Checked;
    any = any || rows_[i].ticked;
  }
  if (!any) {
    showSelection();
    return;
  }
  StopWorkers();
  main_->setEnabled(false);
  downloadRunning_ = true;
  const int generation = ++generation_;
  worker_ = std::thread([this, generation] {
    const SoftwareUpdate::Outcome outcome = update_->DownloadSelected(rows_);
    const int code = static_cast<int>(outcome);
    QMetaObject::invokeMethod(
        this, [this, code, generation] { downloadEnded(code, generation); }, Qt::QueuedConnection);
    downloadRunning_ = false;
  });
}

void CUpdate::downloadEnded(int code, int generation) {
  // The end of a worker that was stopped meanwhile is not this download's.
  if (generation != generation_) return;
  if (worker_.joinable()) worker_.join();
  const auto outcome = static_cast<SoftwareUpdate::Outcome>(code);
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows_.size()); ++i) {
    list_->topLevelItem(i)->setText(3, updatedlg::qt(rows_[i].text));
    list_->topLevelItem(i)->setCheckState(0, rows_[i].ticked ? Qt::Checked : Qt::Unchecked);
  }
  switch (outcome) {
    case SoftwareUpdate::Outcome::Canceled:
      return;
    case SoftwareUpdate::Outcome::Failed:
      savedCaption_ = main_->text();
      main_->setText(QStringLiteral("Repeat"));
      main_->setEnabled(true);
      return;
    case SoftwareUpdate::Outcome::Copied:
      main_->setEnabled(true);
      cancel_->setEnabled(false);
      main_->setText(QStringLiteral(" Finish "));
      return;
    case SoftwareUpdate::Outcome::Installed:
      main_->setEnabled(true);
      cancel_->setEnabled(false);
      main_->setText(QStringLiteral("Finish"));
      return;
    case SoftwareUpdate::Outcome::InstallerStarted:
      reject();
      return;
  }
}

void CUpdate::StopWorkers() {
  if (!worker_.joinable()) return;
  ++generation_;
  update_->Cancel();
  // The worker may wait for a dialog of this window: keep serving events until it ends.
  while (downloadRunning_.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::yieldCurrentThread();
  }
  // The worker's end may have been handled meanwhile (downloadEnded joins it too).
  if (worker_.joinable()) worker_.join();
}

void CUpdate::OnCancelButton() {
  if (downloadRunning_.load()) {
    StopWorkers();
    main_->setEnabled(true);
    fileBar_->setValue(0);
    overallBar_->setValue(0);
    showSelection();
    return;
  }
  update_->DeleteUpdateFolder();
  reject();
}

void CUpdate::OnListDblClk() {
  QTreeWidgetItem* item = list_->currentItem();
  if (list_->topLevelItemCount() == 0 || item == nullptr) return;
  CUpdateInfo info(this);
  info.packageName = item->text(0);
  info.packageVersion = item->text(1);
  info.packageText = item->text(3);
  info.DoModal();
}
