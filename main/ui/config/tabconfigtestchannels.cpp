/*
 * Shows the sections of the selected test-channel set and lets the technician switch, save, load
 * or scan sets. The state lives in sets_: a slot changes it first, then showEntries and
 * showSections copy it into the widgets. Opening a set ends in showOpenedFile, which reports a
 * failure and otherwise starts at the first section.
 */
#include "config/tabconfigtestchannels.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "ChannelScanView.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "platform/fs/programfolder.h"
#include "run/questiondialogs.h"

CTabConfigTestChannels::CTabConfigTestChannels(ConfigIniDocument& document, QWidget* parent)
    : TypedFieldListPage(kDialogId, PasswordScheme::Positional, parent), sets_(document) {
  sectionList()->setGeometry(dlu::toPixels(7, 7, 110, 250));
  fieldList()->setGeometry(dlu::toPixels(122, 7, 405, 250));
  auto* label = new QLabel(QStringLiteral("Select a channel file"), this);
  label->setGeometry(dlu::toPixels(7, 262, 80, 10));
  files_ = new QComboBox(this);
  setControlId(files_, kChannelFiles);
  files_->setGeometry(dlu::toPixels(7, 274, 150, 14));  // the template's 80 is the drop-down's height
  auto button = [this](const QString& text, int id, int x, int width) {
    auto* b = new QPushButton(text, this);
    setControlId(b, id);
    b->setGeometry(dlu::toPixels(x, 273, width, 14));
    return b;
  };
  load_ = button(QStringLiteral("..."), kLoad, 160, 16);
  load_->hide();
  saveAs_ = button(QStringLiteral("Save As"), kSaveAs, 180, 60);
  saveAs_->hide();
  scan_ = button(QStringLiteral("GSM Channel Scan"), kChannelScan, 250, 80);
  // The scan stays disabled until EnableChannelScan allows it.
  scan_->setEnabled(false);
  // The activated signal comes only from a choice by the user, so filling the box in code doesn't
  // open a file.
  connect(files_, qOverload<int>(&QComboBox::activated), this, &CTabConfigTestChannels::OnSelchangeChannelFile);
  connect(saveAs_, &QPushButton::clicked, this, &CTabConfigTestChannels::OnSaveAs);
  connect(load_, &QPushButton::clicked, this, &CTabConfigTestChannels::OnLoad);
  connect(scan_, &QPushButton::clicked, this, &CTabConfigTestChannels::OnChannelScan);
  // A write by either page rereads the document: the "DEFAULT" set shows it as stored.
  document.addListener([this] {
    // Only the "DEFAULT" set comes from config.ini; a set from a .tcf file is not touched by a
    // read of the document.
    if (!sets_.isDefault()) return;
    sets_.RefreshSections();
    showSections();
  });
}

void CTabConfigTestChannels::OnInitDialog() {
  saveAs_->show();
  LoadChannelFiles(false);
  // The section names must be refreshed before showSections, which only copies them into the list.
  sets_.RefreshSections();
  showSections();
}

// The box is rebuilt from sets_, including the selection, so it follows sets_ and not the user's
// last click. The tool tip gives the path of the current file.
void CTabConfigTestChannels::showEntries() {
  QSignalBlocker block(files_);
  files_->clear();
  for (const std::string& entry : sets_.entries) files_->addItem(QString::fromLatin1(entry.c_str()));
  files_->setCurrentIndex(sets_.selected);
  files_->setToolTip(QString::fromLatin1(sets_.currentPath.c_str()));
}

void CTabConfigTestChannels::showSections() { refillSections(sets_.sectionNames, &ChannelSectionToolTip); }

void CTabConfigTestChannels::LoadChannelFiles(bool reload) {
  // The set object is only asked for its list of files; the reload goes through ReloadChannelFile
  // so that a failure is shown and the sections are filled again.
  sets_.LoadChannelFiles(false);
  showEntries();
  if (reload) ReloadChannelFile();
}

void CTabConfigTestChannels::ReloadChannelFile() { showOpenedFile(sets_.ReloadChannelFile()); }

void CTabConfigTestChannels::showOpenedFile(bool opened) {
  if (!opened) AfxMessageBox(QStringLiteral("Can't open Config.ini - file.    "));
  // The entries are refreshed on failure too, which puts the box back on the entry sets_ holds as
  // selected; the sections shown stay as they were.
  showEntries();
  if (!opened) return;
  // Without this refillSections would keep the row of the previous set. From -1 it falls back to
  // row 0, so a newly opened set starts with its first section.
  sectionList()->setCurrentRow(-1);
  showSections();
}

std::string CTabConfigTestChannels::sectionBody(int index) const {
  return index < 0 ? std::string() : sets_.body(static_cast<size_t>(index));
}

// Nothing is stored before a section has been shown. After a failed write the message appears and
// the sections are still listed again from sets_.
void CTabConfigTestChannels::StoreSectionRows() {
  if (shownSection_ < 0) return;
  if (!sets_.StoreSection(static_cast<size_t>(shownSection_), ::StoreSectionRows(rows_)))
    AfxMessageBox(QString::fromLatin1(sets_.writeError().c_str()), win::MB_OK | win::MB_ICONSTOP);
  showSections();
}

void CTabConfigTestChannels::SetLocked(bool locked) {
  fieldList()->setEnabled(!locked);
  saveAs_->setEnabled(!locked);
  load_->setEnabled(!locked);
}

// isT650 is only remembered here; OnChannelScan hands it to the dialog as the choice of the 850
// band.
void CTabConfigTestChannels::EnableChannelScan(bool enable, bool isT650) {
  isT650_ = isT650;
  scan_->setEnabled(enable);
}

void CTabConfigTestChannels::OnSelchangeChannelFile(int index) { showOpenedFile(sets_.SelectEntry(index)); }

namespace {
// The filter is a pair of label and pattern divided by a bar and closed by two bars.
const QString kChannelFilter = QStringLiteral("Test Channel File (*.tcf) |*.tcf||");
// The parts are joined without a separator, so the program folder text has to end with one.
QString channelFolder() {
  return QString::fromLatin1(platform::programFolderText().c_str()) + QStringLiteral("Data\\channels\\");
}
}  // namespace

void CTabConfigTestChannels::OnSaveAs() {
  QString name;
  const QString path = BrowseSaveFile(QStringLiteral("Save Test Channel File..."), QString(), QStringLiteral("tcf"),
                                      kChannelFilter, name, channelFolder());
  // An empty path means no file was chosen, and the set stays as it is.
  if (path.isEmpty()) return;
  if (!sets_.SaveAs(path.toLatin1().toStdString(), name.toLatin1().toStdString()))
    AfxMessageBox(QString::fromLatin1(sets_.writeError().c_str()), win::MB_OK | win::MB_ICONSTOP);
  showEntries();
  showSections();
}

void CTabConfigTestChannels::OnLoad() {
  QString name;
  const QString path = BrowseOpenFile(QStringLiteral("Load Test Channel File..."), QString(), QStringLiteral("tcf"),
                                      kChannelFilter, name, channelFolder());
  if (path.isEmpty() || name.isEmpty()) return;
  // ReloadChannelFile takes no path, so the chosen one is set as the current path first.
  sets_.currentPath = path.toLatin1().toStdString();
  ReloadChannelFile();
  sets_.AddRecentChannelFile(sets_.currentPath, name.toLatin1().toStdString());
  // The entry was added after the reload had filled the box, so the box is filled once more.
  showEntries();
}

namespace tchpage {

// The scanner dialog as the scan sees it.
class ScannerView : public ChannelScanView {
 public:
  explicit ScannerView(CChannelScanDlg& dialog) : dialog_(dialog) {}
  void SetProgress(int percent) override { dialog_.SetProgress(percent); }
  void ScanFinished() override { dialog_.ScanFinished(); }
  void ScanFailed() override { dialog_.ScanFailed(); }

 private:
  // Held by reference: the dialog must outlive the view.
  CChannelScanDlg& dialog_;
};

}  // namespace tchpage

// The scan itself belongs to the main window and is reached through the channelScan hooks. The
// dialog starts it with a request text, and progress comes back through the view.
void CTabConfigTestChannels::OnChannelScan() {
  CChannelScanDlg dialog(this);
  dialog.m_bWith850 = isT650_;
  dialog.m_strChannelFile = files_->currentText();
  tchpage::ScannerView view(dialog);
  // The view is captured by reference, which holds because the dialog runs inside DoModal while
  // view is still in scope. An unset run hook is skipped, as calling an empty std::function
  // throws.
  dialog.m_startScan = [this, &view](const QString& request) {
    if (channelScan.run) channelScan.run(request.toLatin1().toStdString(), view);
  };
  dialog.m_userBreak = channelScan.userBreak;
  if (dialog.DoModal() != win::IDOK) return;
  // "Save": the scanned channels go into the set, and the page shows it as stored.
  if (channelScan.save) channelScan.save(dialog.m_strChannelFile.toLatin1().toStdString());
  // The save hook has to come before this, since the page shows what the reload reads.
  ReloadChannelFile();
  update();
}
