#include "frame/tabpages.h"

#include "config/tabconfigmain.h"
#include "coupling/tabcalculatecpl.h"
#include "editor/tabtesteditor.h"
#include "frame/tabrunning.h"
#include "limits/tablimiteditor.h"
#include "modeleditor/tabmodeleditor.h"
#include "reports/tabreports.h"
#include "x2t/tabx2teditor.h"

namespace tabpages {

// The Running page is the page shown first.
const std::array<TabEntry, tabpage::kCount> kTabs = {{
    {tabpage::kConfiguration, "Configuration", "CTabConfigMain", 245,
     [](QWidget* parent) -> QWidget* { return new CTabConfigMain(parent); }, false, &CTabConfigMain::PrepareStation},
    {tabpage::kRunning, "Running", "CTabRunning", 162,
     [](QWidget* parent) -> QWidget* { return new CTabRunning(parent); }, true, nullptr},
    {tabpage::kReports, "Report Summary", "CTabReports", 160,
     [](QWidget* parent) -> QWidget* { return new CTabReports(parent); }, false, nullptr},
    {tabpage::kCpl, "CPL (GSM/WCDMA/LTE/TDSCDMA)", "CTabCalculateCPL", 172,
     [](QWidget* parent) -> QWidget* { return new CTabCalculateCPL(parent); }, false,
     [](QWidget&) { CTabCalculateCPL::PrepareUserDatabase(); }},
    {tabpage::kModelEditor, "Model Editor", "CTabModelEditor", 168,
     [](QWidget* parent) -> QWidget* { return new CTabModelEditor(parent); }, false,
     [](QWidget&) { CTabModelEditor::PrepareStationFiles(); }},
    {tabpage::kTestEditor, "Test Script Editor", "CTabTestEditor", 167,
     [](QWidget* parent) -> QWidget* { return new CTabTestEditor(parent); }, false, nullptr},
    {tabpage::kLimitEditor, "Limit Editor", "CTabLimitEditor", 173,
     [](QWidget* parent) -> QWidget* { return new CTabLimitEditor(parent); }, false,
     [](QWidget&) { CTabLimitEditor::PrepareLimitFile(); }},
    {tabpage::kX2TEditor, "X2T Editor", "CTabX2TEditor", 224,
     [](QWidget* parent) -> QWidget* { return new CTabX2TEditor(parent); }, false, nullptr},
}};

}  // namespace tabpages

const std::array<TabEntry, tabpage::kCount>& tabTable() { return tabpages::kTabs; }

QWidget* createTabPage(const TabEntry& entry, QWidget* parent) { return entry.create(parent); }
