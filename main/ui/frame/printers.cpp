#include "frame/printers.h"

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

QPrinter* GetPrinterDC(bool useDefault, QWidget* parent) {
  auto printer = std::make_unique<QPrinter>();
  if (useDefault) return printer.release();
  QPrintDialog dialog(printer.get(), parent);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer.release();
}
