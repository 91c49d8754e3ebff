#include "frame/printers.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

QPrinter* GetPrinterDC(bool useDefault, QWidget* parent) {
  auto printer = std::make_unique<QPrinter>();
  // Without a default printer there is none to keep.
  if (useDefault) return QPrinterInfo::defaultPrinter().isNull() ? nullptr : printer.release();
  QPrintDialog dialog(printer.get(), parent);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer.release();
}
