#pragma once
#include <array>
#include <vector>

class CMenueDlg;

// The commands of the main window (menu 129 and the commands without a menu item), by their ids.
enum class CommandId : int {
  ImportScriptPackage = 32821,
  DeleteScriptPackage = 32822,
  ExportScriptPackage = 32827,
  ActivateScriptPackage = 32823,
  UndoScriptPackageImport = 32826,
  ConfigurationLocked = 32809,
  CplTabLocked = 32824,
  PrinterSetup = 32803,
  Exit = 32773,
  DefineInterface = 32807,
  CheckConnection = 32810,
  Compact = 32834,
  Minimized = 32833,
  UseCompactView = 32839,
  CheckForUpdate = 32814,
  UpdateSettings = 32815,
  FerrimoCplUpdate = 117,
  SyncReadChanges = 32850,
  SyncReadAll = 32856,
  SyncWrite = 32851,
  SyncSingle = 32852,
  SyncSettings = 32853,
  CalibrationCheck = 32857,
  HtmlResultFormat = 32861,
  TxtResultFormat = 32862,
  HelpDocument = 32830,
  DeltaList = 32836,
  ShowLogfile = 32864,
  CollectData = 32865,
  SupportedPhones = 32854,
  LastInformationMessage = 32855,
  About = 32808,
  T790Settings = 32866,
  T790SecondSettings = 32869,
};

// Where a command's menu item comes from.
enum class MenuPlacement {
  Menu,      // an item of the menu as the window is created
  Inserted,  // inserted and removed by the window while it runs (the T635 coupling-database update)
  Appended,  // appended by the package import (its Undo)
  None,      // no menu item carries the command
};

using CommandHandler = void (CMenueDlg::*)();

struct CommandEntry {
  CommandId id;
  MenuPlacement placement;
  // The menu path: the top menu, sub-menus and the item's text (unused levels null).
  std::array<const char*, 3> path;
  CommandHandler handler;
  bool checkable;
};

// Every command of the main window, in menu order; each row names its handler.
const std::vector<CommandEntry>& commandTable();
// The row of a command; null when the id has none.
const CommandEntry* findCommand(CommandId id);
// Whether a command works with the station: it talks to a test set, makes a new module registry or
// updates the program or a device. The window's busy rule guards these. Collect Data does so only
// with the T790 in use (it fetches the T790's logs then). The manual synchronisations count as such
// work: a read overwrites the station's scripts, limits and databases and may start the installer,
// and the coupling-database download writes into the synchronisation path.
enum class StationWork { None, Always, WithT790 };
StationWork stationWork(CommandId id);

// The window timers of the main window and their handlers.
struct TimerEntry {
  int id;
  const char* purpose;
  CommandHandler handler;
};
const std::array<TimerEntry, 3>& timerTable();
