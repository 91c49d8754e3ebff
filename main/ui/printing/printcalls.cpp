// libtalvir_print.so: the program's calls into Qt's print support, in a library of their own that
// the program loads with its first print (common/printsupport.h), so that starting it does not
// load the print support.
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

extern "C" {

__attribute__((visibility("default"))) QPrinter* talvir_print_newPrinter() { return new QPrinter(); }

__attribute__((visibility("default"))) bool talvir_print_defaultPrinterExists() {
  return !QPrinterInfo::defaultPrinter().isNull();
}

__attribute__((visibility("default"))) bool talvir_print_choose(QPrinter* printer, QWidget* parent, int minPage,
                                                                int maxPage) {
  QPrintDialog dialog(printer, parent);
  if (minPage > 0) dialog.setMinMax(minPage, maxPage);
  return dialog.exec() == QDialog::Accepted;
}

__attribute__((visibility("default"))) void talvir_print_setDocName(QPrinter* printer, const QString* name) {
  printer->setDocName(*name);
}

}  // extern "C"
