#pragma once
#include <string>

class CRunTestScript;
class ModHub;
class QPagedPaintDevice;

// Program-wide state of the main program.

// The module registry of the process, created by the application object.
extern ModHub* theEngine;
// The stored configuration password in its scrambled form; empty when no password is set. The
// configuration page loads and stores it.
extern std::string g_storedConfigPassword;
// The run panel of the Running page and, while the compact view is open, the compact window's.
extern CRunTestScript* mainRunPanel;
extern CRunTestScript* compactRunPanel;
// The printer in use: the default printer, replaced by "Printer Setup...". The default printer is
// looked up at the first print (printerInUse), not at start-up: looking it up loads the print
// system.
extern QPagedPaintDevice* g_printer;
// g_printer, after looking up the default printer when no printer has been taken yet.
QPagedPaintDevice* printerInUse();
// Drops the printer in use; the next print looks the default printer up again.
void resetPrinterInUse();
