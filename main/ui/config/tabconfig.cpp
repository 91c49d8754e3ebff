/*
 * Shows the config.ini document as one field list and publishes its values to the program.
 * Loading, storing and restoring defaults meet in LoadConfiguration, which reads the document
 * again and then signals the other pages. The lists aren't filled by these methods but by the
 * listener set in the constructor, which runs when the document is read.
 */
#include "config/tabconfig.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "run/promptdialogs.h"
#include "scrambler.h"

// The section list is hidden but still in use: its current row decides which section
// refillSections shows. The listener is set before OnInitDialog so that the first load already
// fills the page.
CTabConfig::CTabConfig(ConfigIniDocument& document, QWidget* parent)
    : TypedFieldListPage(kDialogId, PasswordScheme::Keyed, parent), document_(document) {
  setDefaults_ = new QPushButton(QStringLiteral("Set Default Values"), this);
  setControlId(setDefaults_, kSetDefaults);
  setDefaults_->setGeometry(dlu::toPixels(7, 272, 80, 14));
  sectionList()->hide();
  sectionList()->setGeometry(dlu::toPixels(7, 7, 80, 250));
  fieldList()->setGeometry(dlu::toPixels(7, 7, 520, 260));
  connect(setDefaults_, &QPushButton::clicked, this, &CTabConfig::OnSetDefaultValues);
  document_.addListener([this] { showDocument(); });
}

void CTabConfig::OnInitDialog() {
  document_.CreateFromDefaults();
  LoadConfiguration(false);
}

// An index outside the document's sections gives an empty text.
std::string CTabConfig::sectionBody(int index) const {
  const SectionFile& file = document_.sections();
  return index >= 0 && static_cast<size_t>(index) < file.bodies.size() ? file.bodies[static_cast<size_t>(index)]
                                                                       : std::string();
}

// Every read of the document refills the lists, keeping the selected section and field.
void CTabConfig::showDocument() { refillSections(document_.sections().names); }

bool LoadStationConfiguration(ConfigIniDocument& document, ProgramValues& values, QWidget* window) {
  // The migration rewrites the file; a failed write is shown, the file is shown as stored.
  if (document.Load() && !document.writeError().empty())
    AfxMessageBox(QString::fromLatin1(document.writeError().c_str()), win::MB_OK | win::MB_ICONSTOP);
  // The previous storage is passed in before values is overwritten, so it can serve as the
  // fallback.
  values = document.Values(values.reportSummaryStorage);
  const bool changed = PublishReportSettings(values);
  // The main window's caption names the station (also when config.ini could not be read).
  window->setWindowTitle(QString::fromLatin1(document.IdentifierText().c_str()) +
                         QStringLiteral("  Kestrova T555 Quintora"));
  return changed;
}

// The load stands first in the condition so that it runs even when refresh is false; only the
// signal depends on refresh.
void CTabConfig::LoadConfiguration(bool refresh) {
  // The Report Summary tab's reload belongs to that tab; it listens to reportSummaryChanged.
  if (LoadStationConfiguration(document_, values_, window()) && refresh) emit reportSummaryChanged();
  emit configurationLoaded();
}

void CTabConfig::StoreSectionRows() {
  if (shownSection_ < 0) return;
  // The leading :: picks the free function that joins the rows into a text; the method of the same
  // name would hide it.
  if (!document_.StoreSection(static_cast<size_t>(shownSection_), ::StoreSectionRows(rows_)))
    AfxMessageBox(QString::fromLatin1(CantWriteText(document_.iniPath()).c_str()), win::MB_OK | win::MB_ICONSTOP);
  // Reloading after a failed write as well puts the list back to what the file holds.
  LoadConfiguration(true);
}

void CTabConfig::SetLocked(bool locked) {
  fieldList()->setEnabled(!locked);
  setDefaults_->setEnabled(!locked);
}

QString CTabConfig::GetIdentifierText() const { return QString::fromLatin1(document_.IdentifierText().c_str()); }

// The stored password is in scrambled form, so the typed one is scrambled before comparing.
// Without a stored password the prompt is skipped. A cancelled prompt, a mismatch or any answer
// but Yes ends here with nothing changed.
void CTabConfig::OnSetDefaultValues() {
  const std::string password = document_.GeneralValue("Password");
  if (!password.empty()) {
    CMsgDlg prompt(this);
    prompt.m_bPassword = true;
    if (prompt.DoModal() != win::IDOK) return;
    if (ScrambleLockPassword(prompt.m_strInput.toLatin1().toStdString()) != password) return;
  }
  if (AfxMessageBox(QStringLiteral("Load default settings?        "), win::MB_YESNO | win::MB_ICONQUESTION) !=
      win::IDYES)
    return;
  if (!document_.SetDefaultValues()) return;
  // The document is loaded before defaultsRestored is sent, as the receiver reads its channel set
  // from it.
  LoadConfiguration(true);
  emit defaultsRestored();
  update();
}
