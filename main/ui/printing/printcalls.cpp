// libtalvir_print.so: the program's calls into Qt's print support, in a library of their own that
// the program loads with its first print (common/printsupport.h), so that starting it does not
// load the print support. The program holds a printer as a paged paint device.
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

extern "C" {

__attribute__((visibility("default"))) QPagedPaintDevice* talvir_print_newPrinter() { return new QPrinter(); }

__attribute__((visibility("default"))) bool talvir_print_defaultPrinterExists() {
  return !QPrinterInfo::defaultPrinter().isNull();
}

__attribute__((visibility("default"))) bool talvir_print_choose(QPagedPaintDevice* device, QWidget* parent,
                                                                int minPage, int maxPage) {
  auto* printer = dynamic_cast<QPrinter*>(device);
  if (!printer) return false;
  QPrintDialog dialog(printer, parent);
  if (minPage > 0) dialog.setMinMax(minPage, maxPage);
  return dialog.exec() == QDialog::Accepted;
}

__attribute__((visibility("default"))) void talvir_print_setDocName(QPagedPaintDevice* device, const QString* name) {
  if (auto* printer = dynamic_cast<QPrinter*>(device)) printer->setDocName(*name);
}

}  // extern "C"
