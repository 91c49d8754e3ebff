// Qt's print support reached through the print library the program loads with its first print.
#include "common/printsupport.h"

#include <gtest/gtest.h>

#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

TEST(PrintSupport, PrintersAreMadeAndNamedThroughThePrintLibrary) {
  std::unique_ptr<QPagedPaintDevice> device = printsupport::newPrinter();
  auto* printer = dynamic_cast<QPrinter*>(device.get());
  ASSERT_NE(printer, nullptr);
  printsupport::setDocumentName(*printer, QStringLiteral("DEMO.TXT"));
  EXPECT_EQ(printer->docName(), QStringLiteral("DEMO.TXT"));
  EXPECT_EQ(printsupport::defaultPrinterExists(), !QPrinterInfo::defaultPrinter().isNull());
}
