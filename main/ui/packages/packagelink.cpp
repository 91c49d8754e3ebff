#include "packages/packagelink.h"

#include <QAction>
#include <QMenu>

#include "PhoneConfigPackages.h"
#include "common/boxservice.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "frame/tabpages.h"
#include "modeleditor/activatedlg.h"
#include "packages/pcfdialogs.h"
#include "run/agreementdialogs.h"

namespace packagelink {

QString qt(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

ModelEditorPageLink* modelEditor(CMenueDlg& window) {
  return dynamic_cast<ModelEditorPageLink*>(window.tabPage(tabpage::kModelEditor));
}

// The boxes and dialogs of an import, shown over the main window.
PackageImportUi importUi(CMenueDlg& window) {
  PackageImportUi ui;
  ui.groupExists = [&window](const std::string& text) { return AskGroupExists(&window, text); };
  ui.fileQuestion = [](const std::string& text) {
    return AfxMessageBox(qt(text), win::MB_YESNO | win::MB_ICONSTOP) == win::IDYES;
  };
  ui.error = [](const std::string& text) { AfxMessageBox(qt(text), win::MB_OK | win::MB_ICONSTOP); };
  ui.inform = [](const std::string& text) { AfxMessageBox(qt(text), win::MB_OK | win::MB_ICONINFORMATION); };
  ui.step = [&window](const std::string& text) {
    if (CDlgProgress* progress = window.progressWindow()) progress->SetMessage(qt(text), 0);
  };
  ui.activate = [&window] { RunGroupActivation(window, false); };
  ui.reloadCplDatabases = [&window] {
    if (auto* cpl = dynamic_cast<CplPageLink*>(window.tabPage(tabpage::kCpl))) cpl->ReloadDatabases();
  };
  return ui;
}

void removeUndoItem(CMenueDlg& window) {
  if (QMenu* menu = window.packageMenu()) menu->removeAction(window.commandAction(CommandId::UndoScriptPackageImport));
}

void reloadLimitFiles(CMenueDlg& window) {
  if (auto* limits = dynamic_cast<LimitEditorPageLink*>(window.tabPage(tabpage::kLimitEditor)))
    limits->LoadLimitFiles();
}

void reloadChannelFiles(CMenueDlg& window) {
  if (ConfigurationPageLink* configuration = window.configurationPage()) configuration->LoadChannelFiles(true);
}

}  // namespace packagelink

GroupAnswer AskGroupExists(QWidget* parent, const std::string& text) {
  CMessageBox question(parent);
  question.m_strText = packagelink::qt(text);
  const int result = question.DoModal();
  if (result == win::IDOK) return GroupAnswer::OverwriteAll;
  return result == CMessageBox::kAddNewResult ? GroupAnswer::AddNew : GroupAnswer::Cancel;
}

void ReloadPagesAfterPackage(CMenueDlg& window) {
  packagelink::reloadLimitFiles(window);
  packagelink::reloadChannelFiles(window);
  ModelEditorPageLink::ReloadPages(window);
}

void RunGroupActivation(CMenueDlg& window, bool deletion) {
  CActivateDlg dialog(&window);
  dialog.m_strCaption = deletion ? QStringLiteral("Delete Phone Configuration")
                                 : QStringLiteral("Activate Displayed Phone Configuration");
  dialog.m_strDescription =
      deletion ? QStringLiteral("Please select groups which will deleted.")
               : QStringLiteral("Please select the groups which should be displayed in the running register card.");
  dialog.m_strOkText = deletion ? QStringLiteral("Delete") : QStringLiteral("OK");
  dialog.onCatalogueChanged = [&window] {
    if (mainRunPanel) mainRunPanel->ResetComboSettings();
    if (ModelEditorPageLink* editor = packagelink::modelEditor(window)) editor->ResetSelection();
  };
  dialog.DoModal();
}

void StationPackages::OnImportScriptPackage(CMenueDlg& window) {
  CImport dialog(&window);
  if (dialog.DoModal() != win::IDOK) return;
  window.ShowProgressDialog(QStringLiteral("PhonesConfigImport"), true, false);
  PhoneConfigPackages packages(packagelink::importUi(window));
  const PhoneConfigPackages::ImportResult result = packages.Import(dialog.m_strPath.toLocal8Bit().toStdString(), true);
  if (result == PhoneConfigPackages::ImportResult::Imported) {
    if (ModelEditorPageLink* editor = packagelink::modelEditor(window)) {
      editor->LoadCarrierSettings();
      editor->LoadChannelSettings();
    }
  }
  window.CloseProgressDialog();
  if (result == PhoneConfigPackages::ImportResult::NotStarted) return;
  if (result == PhoneConfigPackages::ImportResult::Imported) {
    // One Undo item, at the end of the menu: it restores the state from before this import.
    packagelink::removeUndoItem(window);
    if (QMenu* menu = window.packageMenu()) menu->addAction(window.commandAction(CommandId::UndoScriptPackageImport));
    packagelink::reloadChannelFiles(window);
  }
  packagelink::reloadLimitFiles(window);
  ModelEditorPageLink::ReloadPages(window);
}

void StationPackages::OnUndoScriptPackageImport(CMenueDlg& window) {
  packagelink::removeUndoItem(window);
  PhoneConfigPackages packages(packagelink::importUi(window));
  packages.Undo();
  if (CRunTestScript* panel = window.runPanel()) panel->ResetComboSettings();
  ReloadPagesAfterPackage(window);
}

void StationPackages::OnExportScriptPackage(CMenueDlg& window) {
  CExportDialog dialog(&window);
  dialog.DoModal();
}

void StationPackages::OnActivateScriptPackage(CMenueDlg& window) { RunGroupActivation(window, false); }

void StationPackages::OnDeleteScriptPackage(CMenueDlg& window) { RunGroupActivation(window, true); }
