#include "frame/commandtable.h"

#include "frame/menuedlg.h"

namespace commandtable {

using M = MenuPlacement;
using C = CommandId;
using D = CMenueDlg;

const std::vector<CommandEntry> kCommands = {
    {C::ImportScriptPackage, M::Menu, {"&Program", "&Script Package", "&Import..."}, &D::OnImportScriptPackage, false},
    {C::DeleteScriptPackage, M::Menu, {"&Program", "&Script Package", "&Delete..."}, &D::OnDeleteScriptPackage, false},
    {C::ExportScriptPackage, M::Menu, {"&Program", "&Script Package", "&Export..."}, &D::OnExportScriptPackage, false},
    {C::ActivateScriptPackage,
     M::Menu,
     {"&Program", "&Script Package", "&Activate..."},
     &D::OnActivateScriptPackage,
     false},
    {C::UndoScriptPackageImport,
     M::Appended,
     {"&Program", "&Script Package", "Undo"},
     &D::OnUndoScriptPackageImport,
     false},
    {C::ConfigurationLocked, M::Menu, {"&Program", "Configuration &Locked", nullptr}, &D::OnConfigurationLocked, true},
    {C::CplTabLocked, M::Menu, {"&Program", "CPL &Tab locked", nullptr}, &D::OnCplTabLocked, true},
    {C::PrinterSetup, M::Menu, {"&Program", "&Printer Setup...", nullptr}, &D::OnPrinterSetup, false},
    {C::Exit, M::Menu, {"&Program", "&Exit", nullptr}, &D::OnExit, false},
    {C::DefineInterface, M::Menu, {"&Connection", "&Define Interface...", nullptr}, &D::OnDefineInterface, false},
    {C::CheckConnection, M::Menu, {"&Connection", "&Check Connection", nullptr}, &D::OnCheckConnection, false},
    {C::Compact, M::Menu, {"&View", "&Compact", nullptr}, &D::EnterCompactView, false},
    {C::Minimized, M::Menu, {"&View", "&Minimized", nullptr}, &D::OnMinimized, false},
    {C::UseCompactView, M::Menu, {"&View", "&Use Compact View", nullptr}, &D::OnUseCompactView, true},
    {C::CheckForUpdate, M::Menu, {"&Extras", "&Update     ", "&Check for Update..."}, &D::OnCheckForUpdate, false},
    {C::UpdateSettings, M::Menu, {"&Extras", "&Update     ", "Update &Settings..."}, &D::OnUpdateSettings, false},
    {C::FerrimoCplUpdate,
     M::Inserted,
     {"&Extras", "&Update     ", "Check for T635 C&PL Update"},
     &D::OnCheckFerrimoCplUpdate,
     false},
    {C::SyncReadChanges,
     M::Menu,
     {"&Extras", "&Synchronize", "Read Manually (changes only)"},
     &D::OnSyncReadChanges,
     false},
    {C::SyncReadAll, M::Menu, {"&Extras", "&Synchronize", "Read Manually (overwrite all)"}, &D::OnSyncReadAll, false},
    {C::SyncWrite, M::Menu, {"&Extras", "&Synchronize", "Write Manually"}, &D::OnSyncWrite, false},
    {C::SyncSingle, M::Menu, {"&Extras", "&Synchronize", "Single Sync..."}, &D::OnSyncSingle, false},
    {C::SyncSettings, M::Menu, {"&Extras", "&Synchronize", "Sync Settings..."}, &D::OnSyncSettings, false},
    {C::CalibrationCheck, M::Menu, {"&Extras", "&Calibration Check", nullptr}, &D::OnCalibrationCheck, false},
    {C::HtmlResultFormat, M::Menu, {"&Extras", "&Result File Format", "*.&html file"}, &D::OnHtmlResultFormat, false},
    {C::TxtResultFormat, M::Menu, {"&Extras", "&Result File Format", "*.&txt file"}, &D::OnTxtResultFormat, false},
    {C::HelpDocument, M::Menu, {"&Help", "&Help", nullptr}, &D::OnHelpDocument, false},
    {C::DeltaList, M::Menu, {"&Help", "&Delta List", nullptr}, &D::OnDeltaList, false},
    {C::ShowLogfile, M::Menu, {"&Help", "&Troubleshooting", "&Show Logfile"}, &D::OnShowLogfile, false},
    {C::CollectData, M::Menu, {"&Help", "&Troubleshooting", "&Collect Data"}, &D::OnCollectTroubleshootingData, false},
    {C::SupportedPhones, M::Menu, {"&Help", "&Supported Phones", nullptr}, &D::OnSupportedPhones, false},
    {C::LastInformationMessage,
     M::Menu,
     {"&Help", "&Last Information message", nullptr},
     &D::OnLastInformationMessage,
     false},
    {C::About, M::Menu, {"&Help", "&About...", nullptr}, &D::OnAbout, false},
    {C::T790Settings, M::None, {nullptr, nullptr, nullptr}, &D::OnT790Settings, false},
    {C::T790SecondSettings, M::None, {nullptr, nullptr, nullptr}, &D::OnT790SecondSettings, false},
};

const std::array<TimerEntry, 3> kTimers = {{
    {CMenueDlg::kUpdateCheckTimer, "periodic update check", &D::OnUpdateCheckTimer},
    {CMenueDlg::kSyncTimer, "periodic synchronisation", &D::OnSyncTimer},
    {CMenueDlg::kProgressTimer, "progress animation", &D::OnProgressTimer},
}};

}  // namespace commandtable

const std::vector<CommandEntry>& commandTable() { return commandtable::kCommands; }

const CommandEntry* findCommand(CommandId id) {
  for (const CommandEntry& entry : commandtable::kCommands)
    if (entry.id == id) return &entry;
  return nullptr;
}

StationWork stationWork(CommandId id) {
  switch (id) {
    case CommandId::DefineInterface:
    case CommandId::CheckConnection:
    case CommandId::CheckForUpdate:
    case CommandId::FerrimoCplUpdate:
    case CommandId::T790Settings:
    case CommandId::T790SecondSettings:
    case CommandId::SyncReadChanges:
    case CommandId::SyncReadAll:
    case CommandId::SyncWrite:
      return StationWork::Always;
    case CommandId::CollectData:
      return StationWork::WithT790;
    default:
      return StationWork::None;
  }
}

const std::array<TimerEntry, 3>& timerTable() { return commandtable::kTimers; }
