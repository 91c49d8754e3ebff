#pragma once
#include <string>
#include <vector>

// The program's print-outs laid out on an abstract page, so the geometry is the same on a printer
// and in a test's recording: a result text file as plain pages in a fixed-pitch font
// (PrintTextToDC), the report summary list as a boxed table with a title (ReportListPrinter), and
// the print-out selection mask of a measurement step's item list.

struct PrintRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PrintRect&) const = default;
};

struct PrintSize {
  int width = 0, height = 0;
};

// A font: face and height in device pixels (negative: the character height, as printers take it).
struct PrintFont {
  std::string face;
  int height = 0;
  int weight = 400;
};

// A page device: a printer, a PDF file or a test's recording. Colours are 0xRRGGBB.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // Pixels across and down the printable page, and vertical pixels per logical inch.
  virtual int horizontalResolution() = 0;
  virtual int verticalResolution() = 0;
  virtual int pixelsPerInchY() = 0;

  // Called before the document starts with the width a drawing needs on every page, so that all of
  // it reaches the paper: a printer may turn its pages or draw smaller (the resolutions above then
  // give the page in the drawing's units).
  virtual void fitWidth(int width) = 0;
  // False when the document cannot be started.
  virtual bool startDocument(const std::string& name) = 0;
  virtual void endDocument() = 0;
  // Positive when the page was started.
  virtual int startPage() = 0;
  virtual void endPage() = 0;

  virtual void selectFont(const PrintFont& font) = 0;
  virtual PrintSize textExtent(const std::string& text) = 0;
  virtual void setTextColour(unsigned colour) = 0;
  // Text with its top-left corner at (x, y).
  virtual void textOut(int x, int y, const std::string& text) = 0;
  // One line of text in the rectangle, left-aligned or centred, vertically centred.
  virtual void drawText(const PrintRect& box, const std::string& text, bool centred) = 0;
  // A frame in the pen's black, and a solid fill.
  virtual void rectangle(const PrintRect& box) = 0;
  virtual void fillRect(const PrintRect& box, unsigned colour) = 0;
};

// Prints the bytes of a text file: lines end with CR LF (a last line without one is printed too),
// a line starting with a form feed starts a new page. Returns the last page start's result (0 when
// nothing was started or there is no surface).
int PrintTextToDC(PrintSurface* surface, const std::string& fileBytes, const std::string& documentName);

// The report list as a table: column headings and rows of cell texts.
struct PrintTable {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};

// Prints a report list with a title: a framed title block, grey heading boxes and one box per cell;
// rows go on to further pages (the headings are not repeated). Every column reaches the paper: the
// surface is asked to fit the table's width.
class ReportListPrinter {
 public:
  // False when the list is empty or there is no surface (no printer chosen).
  bool PrintList(const PrintTable& table, const std::string& title, PrintSurface* surface);

  int ColumnWidth(size_t column, const PrintTable& table);
  // The width of the title block and the table, from the left edge of the page.
  int TableWidth(const PrintTable& table);
  int TitleBlockHeight();
  void PrintHeader(const PrintTable& table, const std::string& title);
  void PrintRows(const PrintTable& table);

 private:
  PrintFont font(int points) const;

  PrintSurface* surface_ = nullptr;
  int pageWidth_ = 0, pageHeight_ = 0;
  PrintFont titleFont_, bodyFont_, headingFont_;
  int lineY_ = 130;
  int cellMargin_ = 5;
  std::vector<int> columnWidths_;
  PrintSize textSize_;
  // The height of the last cell text measured in the body font: the rows' text height.
  int cellTextHeight_ = 0;
};

// The item list of a measurement step's print-out selection: "Select All" first, then the result
// items; item i stands for bit i - 1. Mask 0 means all items, -1 none.
namespace printout {
// The items of a comma-separated text, blanks around the commas dropped (empty text: none).
std::vector<std::string> Items(const std::string& items);
// Which items a mask checks (index 0 is the "all" item); bits above the last item are ignored.
std::vector<bool> Checks(int mask, size_t itemCount);
// The mask of the checked items; -1 when none is checked, 0 when all are.
int Mask(const std::vector<bool>& checks);
}  // namespace printout
