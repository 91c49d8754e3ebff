#include "frame/printers.h"

#include <QPagedPaintDevice>
#include <memory>

#include "common/printsupport.h"

QPagedPaintDevice* GetPrinterDC(bool useDefault, QWidget* parent) {
  std::unique_ptr<QPagedPaintDevice> printer = printsupport::newPrinter();
  // Without a default printer there is none to keep.
  if (useDefault) return printsupport::defaultPrinterExists() ? printer.release() : nullptr;
  if (!printsupport::choose(*printer, parent)) return nullptr;
  return printer.release();
}
