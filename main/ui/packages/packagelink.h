#pragma once
#include <string>

#include "PhoneConfigPackages.h"
#include "frame/outside.h"

class QWidget;

// The Script Package commands of the main window: export and import of phone-configuration
// packages with the import's Undo item, and the activation and deletion of groups.
class StationPackages : public PackageLink {
 public:
  void OnImportScriptPackage(CMenueDlg& window) override;
  void OnDeleteScriptPackage(CMenueDlg& window) override;
  void OnExportScriptPackage(CMenueDlg& window) override;
  void OnActivateScriptPackage(CMenueDlg& window) override;
  void OnUndoScriptPackageImport(CMenueDlg& window) override;
};

// The activation dialog of the Script Package menu (deletion: the groups to delete); afterwards
// the run panel and the Model Editor start at their first group again.
void RunGroupActivation(CMenueDlg& window, bool deletion);

// The question when an imported phone group exists already (the three-button box over parent).
GroupAnswer AskGroupExists(QWidget* parent, const std::string& text);

// The pages that show station files read again after a package changed them: the limit files,
// the test-channel files and the Model Editor.
void ReloadPagesAfterPackage(CMenueDlg& window);
