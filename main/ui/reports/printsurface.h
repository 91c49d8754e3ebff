#pragma once
#include <QPainter>
#include <memory>
#include <string>

#include "PrintLayout.h"

class QPagedPaintDevice;

// A page device over a printer (or a PDF printer): the print layouts draw on it with a painter.
// Texts are station bytes (Windows-1252).
class QtPrintSurface : public PrintSurface {
 public:
  explicit QtPrintSurface(QPagedPaintDevice& printer);
  ~QtPrintSurface() override;

  int horizontalResolution() override;
  int verticalResolution() override;
  int pixelsPerInchY() override;
  // A drawing wider than the page turns the page to landscape and, wider still, is drawn smaller.
  void fitWidth(int width) override;
  bool startDocument(const std::string& name) override;
  void endDocument() override;
  int startPage() override;
  void endPage() override {}
  void selectFont(const PrintFont& font) override;
  PrintSize textExtent(const std::string& text) override;
  void setTextColour(unsigned colour) override;
  void textOut(int x, int y, const std::string& text) override;
  void drawText(const PrintRect& box, const std::string& text, bool centred) override;
  void rectangle(const PrintRect& box) override;
  void fillRect(const PrintRect& box, unsigned colour) override;

 private:
  QPagedPaintDevice& printer_;
  QPainter painter_;
  QColor textColour_ = Qt::black;
  // The font selected (also before the document starts, for measuring).
  QFont font_;
  // Page pixels per drawing unit.
  double scale_ = 1.0;
  int pagesStarted_ = 0;
};

// Prints a result text file on the printer (none: nothing happens); the file's bytes as they are
// on disk. A file that cannot be read prints a document without pages.
void PrintTextFileOn(QPagedPaintDevice* printer, const std::string& path, const std::string& documentName);
