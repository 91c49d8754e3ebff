#pragma once
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QWidget;

// Qt's print support as the program uses it: printers are made, chosen and named through
// libtalvir_print.so in the program folder, loaded with the first of these calls. The program holds
// a printer as the paged paint device it is: painted on, turned and deleted as such, so that
// nothing of the print support's own code or type information is needed before the first print.
// The calls throw std::runtime_error when the library cannot be loaded.
namespace printsupport {

// A printer on the system's default printer settings.
std::unique_ptr<QPagedPaintDevice> newPrinter();
// Whether the system has a default printer.
bool defaultPrinterExists();
// The print dialog over printer, limited to the pages minPage to maxPage (0: no limit); true when
// the technician chose to print (false for a device that is not a printer).
bool choose(QPagedPaintDevice& printer, QWidget* parent, int minPage = 0, int maxPage = 0);
// The document name the print job carries (nothing for a device that is not a printer).
void setDocumentName(QPagedPaintDevice& printer, const QString& name);

}  // namespace printsupport
