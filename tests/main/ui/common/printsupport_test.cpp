// Qt's print support reached through the print library the program loads with its first print.
#include "common/printsupport.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>

TEST(PrintSupport, PrintersAreMadeAndNamedThroughThePrintLibrary) {
  std::unique_ptr<QPrinter> printer = printsupport::newPrinter();
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->outputFormat(), QPrinter().outputFormat());
  printsupport::setDocumentName(*printer, QStringLiteral("DEMO.TXT"));
  EXPECT_EQ(printer->docName(), QStringLiteral("DEMO.TXT"));
  EXPECT_EQ(printsupport::defaultPrinterExists(), !QPrinterInfo::defaultPrinter().isNull());
}
