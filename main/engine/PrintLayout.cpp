#include "PrintLayout.h"

#include <algorithm>

#include "BlankTrim.h"
#include "stringhelpers.h"

int PrintTextToDC(PrintSurface* surface, const std::string& fileBytes, const std::string& documentName) {
  if (surface == nullptr) return 0;
  surface->selectFont({"Courier New", 90, 400});
  const int left = surface->horizontalResolution() / 100 * 8;
  const int top = surface->verticalResolution() / 100 * 8;
  const int lineHeight = surface->pixelsPerInchY() / 7;
  const int bottom = surface->verticalResolution() - top;
  if (!surface->startDocument(documentName)) return 0;

  int result = 0;
  bool pageStarted = false;
  int y = top;
  size_t pos = 0;
  while (pos < fileBytes.size()) {
    size_t end = fileBytes.find("\r\n", pos);
    std::string line = fileBytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? fileBytes.size() : end + 2;
    bool newPage = false;
    if (!line.empty() && line[0] == '\f') {
      line.erase(0, 1);
      newPage = true;
    }
    if (y > bottom || newPage) {
      if (pageStarted) surface->endPage();
      pageStarted = false;
      y = top;
    }
    if (y == top) {
      result = surface->startPage();
      pageStarted = true;
    }
    surface->textOut(left, y, line);
    y += lineHeight;
  }
  if (pageStarted) surface->endPage();
  surface->endDocument();
  return result;
}

PrintFont ReportListPrinter::font(int points) const {
  return {"Arial", -(surface_->pixelsPerInchY() * points / 72), 400};
}

bool ReportListPrinter::PrintList(const PrintTable& table, const std::string& title, PrintSurface* surface) {
  if (table.rows.empty() || surface == nullptr) return false;
  surface_ = surface;
  lineY_ = 130;
  cellMargin_ = 5;
  titleFont_ = font(18);
  bodyFont_ = font(10);
  headingFont_ = font(12);
  // The same margin on the right as on the left.
  surface_->fitWidth(TableWidth(table) + 50);
  if (!surface_->startDocument("Periodical List")) return false;
  surface_->startPage();
  pageWidth_ = surface_->horizontalResolution();
  pageHeight_ = surface_->verticalResolution();
  PrintHeader(table, title);
  PrintRows(table);
  surface_->endPage();
  surface_->endDocument();
  surface_ = nullptr;
  return true;
}

int ReportListPrinter::ColumnWidth(size_t column, const PrintTable& table) {
  surface_->selectFont(headingFont_);
  std::string heading = column < table.headings.size() ? table.headings[column].substr(0, 255) : std::string();
  textSize_ = surface_->textExtent(heading);
  int widest = textSize_.width;
  surface_->selectFont(bodyFont_);
  for (const auto& row : table.rows) {
    std::string cell = column < row.size() ? row[column] : std::string();
    textSize_ = surface_->textExtent(cell.empty() ? std::string("E") : cell);
    cellTextHeight_ = textSize_.height;
    widest = std::max(widest, textSize_.width);
  }
  return widest + 30;
}

int ReportListPrinter::TableWidth(const PrintTable& table) {
  int x = 50;
  for (size_t column = 0; column < table.headings.size(); ++column) x += ColumnWidth(column, table) + 2 * cellMargin_;
  return x;
}

int ReportListPrinter::TitleBlockHeight() {
  int height = 130;
  surface_->selectFont(titleFont_);
  textSize_ = surface_->textExtent("Width");
  height += cellMargin_ + textSize_.height;
  surface_->selectFont(headingFont_);
  textSize_ = surface_->textExtent("Width");
  height += textSize_.height + 2 * cellMargin_;
  return height;
}

void ReportListPrinter::PrintHeader(const PrintTable& table, const std::string& title) {
  const int h = TitleBlockHeight();
  lineY_ = h + 3 * cellMargin_;
  surface_->setTextColour(0x726A10);
  columnWidths_.assign(table.headings.size(), 0);
  int x = 50;
  int textBottom = lineY_;
  for (size_t column = 0; column < table.headings.size(); ++column) {
    const int w = ColumnWidth(column, table);
    columnWidths_[column] = w;
    const int textHeight = textSize_.height;
    PrintRect box{x, lineY_, x + w + 2 * cellMargin_, lineY_ + textHeight + 4 * cellMargin_};
    surface_->rectangle(box);
    surface_->fillRect({box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, 0xDCDCDC);
    surface_->selectFont(bodyFont_);
    PrintRect text{x + cellMargin_, lineY_ + cellMargin_, x + w + cellMargin_, lineY_ + textHeight + 2 * cellMargin_};
    surface_->drawText(text, table.headings[column], true);
    textBottom = text.bottom;
    x += w + 2 * cellMargin_;
  }
  lineY_ = textBottom + 2 * cellMargin_;
  surface_->rectangle({50, 130, x, h});
  surface_->selectFont(titleFont_);
  textSize_ = surface_->textExtent(title);
  surface_->setTextColour(0x0000FF);
  surface_->drawText({50, cellMargin_ + 150, x, cellMargin_ + textSize_.height + 150}, title, true);
}

void ReportListPrinter::PrintRows(const PrintTable& table) {
  surface_->selectFont(bodyFont_);
  surface_->setTextColour(0x000000);
  const int textHeight = cellTextHeight_;
  for (const auto& row : table.rows) {
    int x = 50;
    if (pageHeight_ < lineY_ + textHeight + 4 * cellMargin_) {
      surface_->endPage();
      surface_->startPage();
      lineY_ = 130;
    }
    for (size_t column = 0; column < columnWidths_.size(); ++column) {
      const int w = columnWidths_[column];
      surface_->rectangle({x, lineY_, x + w + 2 * cellMargin_, lineY_ + textHeight + 4 * cellMargin_});
      surface_->drawText(
          {x + cellMargin_, lineY_ + cellMargin_, x + w + cellMargin_, lineY_ + textHeight + 2 * cellMargin_},
          column < row.size() ? row[column] : std::string(), false);
      x += w + 2 * cellMargin_;
    }
    lineY_ += textHeight + 4 * cellMargin_;
  }
}

namespace printout {

std::vector<std::string> Items(const std::string& items) {
  std::vector<std::string> list;
  if (items.empty()) return list;
  SplitAtAnyChar(items, list, ",");
  for (std::string& item : list) item = TrimBlanks(item);
  return list;
}

std::vector<bool> Checks(int mask, size_t itemCount) {
  std::vector<bool> checks(itemCount, false);
  if (itemCount < 2 || mask < 0) return checks;
  const size_t n = std::min<size_t>(itemCount - 1, 30);
  const int all = static_cast<int>((1u << n) - 1);
  const int bits = mask & all;
  if (mask == 0 || bits == all) {
    std::fill(checks.begin(), checks.end(), true);
    return checks;
  }
  for (size_t i = 1; i <= n; ++i) checks[i] = (bits >> (i - 1)) & 1;
  return checks;
}

int Mask(const std::vector<bool>& checks) {
  int mask = 0;
  bool any = false, every = checks.size() > 1;
  for (size_t i = 1; i < checks.size() && i <= 31; ++i) {
    if (checks[i]) {
      mask |= 1 << (i - 1);
      any = true;
    } else {
      every = false;
    }
  }
  if (!any) return -1;
  return every ? 0 : mask;
}

}  // namespace printout
