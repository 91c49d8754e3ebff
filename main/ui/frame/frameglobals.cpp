#include "frame/frameglobals.h"

#include <QPagedPaintDevice>

#include "frame/printers.h"

ModHub* theEngine = nullptr;
std::string g_storedConfigPassword;
CRunTestScript* mainRunPanel = nullptr;
CRunTestScript* compactRunPanel = nullptr;
QPagedPaintDevice* g_printer = nullptr;

namespace {
// Whether g_printer holds the printer in use (possibly none) rather than waiting for the lookup.
bool printerTaken = false;
}  // namespace

QPagedPaintDevice* printerInUse() {
  if (!printerTaken) {
    printerTaken = true;
    if (g_printer == nullptr) g_printer = GetPrinterDC(true, nullptr);
  }
  return g_printer;
}

void resetPrinterInUse() {
  delete g_printer;
  g_printer = nullptr;
  printerTaken = false;
}
