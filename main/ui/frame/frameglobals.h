#pragma once
#include <string>

class CRunTestScript;
class ModHub;
class QPrinter;

// Program-wide state of the main program.

// The module registry of the process, created by the application object.
extern ModHub* theEngine;
// The stored configuration password in its scrambled form; empty when no password is set. The
// configuration page loads and stores it.
extern std::string g_storedConfigPassword;
// The run panel of the Running page and, while the compact view is open, the compact window's.
extern CRunTestScript* mainRunPanel;
extern CRunTestScript* compactRunPanel;
// The printer in use (the default printer at start-up, replaced by "Printer Setup...").
extern QPrinter* g_printer;
