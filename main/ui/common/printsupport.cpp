/*
 * Forwards the printing calls to functions looked up by name in libtalvir_print.so. Each wrapper
 * keeps its pointer in a static, so the lookup runs once per function.
 */
#include "common/printsupport.h"

#include <QPagedPaintDevice>

#include "platform/dynlib/dynlib.h"

namespace printsupport {
namespace {

template <typename Call>
Call call(const char* name) {
  // The compiler cannot check this cast: each Call type must match the signature of the library's
  // function exactly.
  return reinterpret_cast<Call>(platform::ownLibrarySymbol("libtalvir_print.so", name));
}

}  // namespace

std::unique_ptr<QPagedPaintDevice> newPrinter() {
  static const auto make = call<QPagedPaintDevice* (*)()>("talvir_print_newPrinter");
  // The caller owns the printer, which is deleted through QPagedPaintDevice's destructor.
  return std::unique_ptr<QPagedPaintDevice>(make());
}

bool defaultPrinterExists() {
  static const auto exists = call<bool (*)()>("talvir_print_defaultPrinterExists");
  return exists();
}

bool choose(QPagedPaintDevice& printer, QWidget* parent, int minPage, int maxPage) {
  static const auto dialog = call<bool (*)(QPagedPaintDevice*, QWidget*, int, int)>("talvir_print_choose");
  return dialog(&printer, parent, minPage, maxPage);
}

void setDocumentName(QPagedPaintDevice& printer, const QString& name) {
  static const auto set = call<void (*)(QPagedPaintDevice*, const QString*)>("talvir_print_setDocName");
  set(&printer, &name);
}

}  // namespace printsupport
