#include "frame/tabpages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/dialogunits.h"
#include "config/tabconfigmain.h"
#include "coupling/tabcalculatecpl.h"
#include "editor/tabtesteditor.h"
#include "frame/tabrunning.h"
#include "limits/tablimiteditor.h"
#include "modeleditor/tabmodeleditor.h"
#include "reports/tabreports.h"
#include "x2t/tabx2teditor.h"

namespace tabpages {

// Every page has the size of the Running page's template.
constexpr int kPageWidthUnits = 543;
constexpr int kPageHeightUnits = 311;

// Pages of subsystems this build does not have yet create nothing.
const std::array<TabEntry, tabpage::kCount> kTabs = {{
    {tabpage::kConfiguration, "Configuration", "CTabConfigMain", 245,
     [](QWidget* parent) -> QWidget* { return new CTabConfigMain(parent); }},
    {tabpage::kRunning, "Running", "CTabRunning", 162,
     [](QWidget* parent) -> QWidget* { return new CTabRunning(parent); }},
    {tabpage::kReports, "Report Summary", "CTabReports", 160,
     [](QWidget* parent) -> QWidget* { return new CTabReports(parent); }},
    {tabpage::kCpl, "CPL (GSM/WCDMA/LTE/TDSCDMA)", "CTabCalculateCPL", 172,
     [](QWidget* parent) -> QWidget* { return new CTabCalculateCPL(parent); }},
    {tabpage::kModelEditor, "Model Editor", "CTabModelEditor", 168,
     [](QWidget* parent) -> QWidget* { return new CTabModelEditor(parent); }},
    {tabpage::kTestEditor, "Test Script Editor", "CTabTestEditor", 167,
     [](QWidget* parent) -> QWidget* { return new CTabTestEditor(parent); }},
    {tabpage::kLimitEditor, "Limit Editor", "CTabLimitEditor", 173,
     [](QWidget* parent) -> QWidget* { return new CTabLimitEditor(parent); }},
    {tabpage::kX2TEditor, "X2T Editor", "CTabX2TEditor", 224,
     [](QWidget* parent) -> QWidget* { return new CTabX2TEditor(parent); }},
}};

}  // namespace tabpages

const std::array<TabEntry, tabpage::kCount>& tabTable() { return tabpages::kTabs; }

QWidget* createTabPage(const TabEntry& entry, QWidget* parent) {
  QWidget* page = entry.create ? entry.create(parent) : nullptr;
  return page ? page : new NotBuiltPage(entry, parent);
}

NotBuiltPage::NotBuiltPage(const TabEntry& entry, QWidget* parent) : QWidget(parent) {
  setControlId(this, entry.dialogId);
  resize(dlu::toPixels(tabpages::kPageWidthUnits, tabpages::kPageHeightUnits));
  label_ = new QLabel(QStringLiteral("The %1 page is not part of this build.").arg(QLatin1String(entry.title)), this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

QString NotBuiltPage::text() const { return label_->text(); }
