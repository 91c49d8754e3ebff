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
// looked up at the first print, not at start-up: looking it up loads the print system, which a
// station that never prints does not need.
extern QPagedPaintDevice* g_printer;

// Prints a result text file on the printer in use, looking the default printer up first when no
// printer has been taken yet. The print system's client waits for its server without a bound the
// window could end (a server that takes the connection and never answers holds it for minutes), so
// the look-up and the job run on a thread of their own whose end the window's thread waits for
// through the one wait: pumped, and ended by a Stop or the close, which leave the look-up or the
// job to end alone (a later print waits for it first). Empty when printed, or when there is no
// printer to print on; else what the technician is told: the print was not made.
std::string printOnPrinterInUse(const std::string& path, const std::string& documentName);
// Makes printer (owned from now on; may be null) the printer in use; the one it replaces is
// deleted, or, while the print system still holds a job on it, once that job has ended.
void setPrinterInUse(QPagedPaintDevice* printer);
// Drops the printer in use; the next print looks the default printer up again.
void resetPrinterInUse();
