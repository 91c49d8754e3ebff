#pragma once
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// Qt's print support as the program uses it: printers are made, chosen and named through
// libtalvir_print.so in the program folder, loaded with the first of these calls. The printer
// itself is painted on and deleted as any paint device. The calls throw std::runtime_error when the
// library cannot be loaded.
namespace printsupport {

// A printer on the system's default printer settings.
std::unique_ptr<QPrinter> newPrinter();
// Whether the system has a default printer.
bool defaultPrinterExists();
// The print dialog over printer, limited to the pages minPage to maxPage (0: no limit); true when
// the technician chose to print.
bool choose(QPrinter& printer, QWidget* parent, int minPage = 0, int maxPage = 0);
// The document name the print job carries.
void setDocumentName(QPrinter& printer, const QString& name);

}  // namespace printsupport
