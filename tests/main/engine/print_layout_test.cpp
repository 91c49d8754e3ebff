// The print-outs on a recording page of 4,800 x 6,600 pixels at 600 dpi with fixed text extents:
// the result text file's pages and the report summary's boxed table; and the print-out item masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PrintLayout.h"

namespace {

// Records what is drawn; every character is 20 pixels wide and every text 40 pixels high.
class RecordingSurface : public PrintSurface {
 public:
  struct Text {
    int page;
    int x, y;
    std::string text;
  };
  std::vector<std::string> calls;
  std::vector<Text> texts;  // textOut
  std::vector<PrintRect> rectangles;
  std::vector<PrintFont> fonts;
  int pages = 0;
  bool documentStarts = true;

  int horizontalResolution() override { return 4800; }
  int verticalResolution() override { return 6600; }
  int pixelsPerInchY() override { return 600; }
  void fitWidth(int width) override { calls.push_back("fit " + std::to_string(width)); }
  bool startDocument(const std::string& name) override {
    calls.push_back("start " + name);
    return documentStarts;
  }
  void endDocument() override { calls.push_back("end"); }
  int startPage() override {
    calls.push_back("page");
    return ++pages;
  }
  void endPage() override { calls.push_back("endpage"); }
  void selectFont(const PrintFont& font) override { fonts.push_back(font); }
  PrintSize textExtent(const std::string& text) override { return {20 * static_cast<int>(text.size()), 40}; }
  void setTextColour(unsigned colour) override { calls.push_back("colour " + std::to_string(colour)); }
  void textOut(int x, int y, const std::string& text) override { texts.push_back({pages, x, y, text}); }
  void drawText(const PrintRect& box, const std::string& text, bool centred) override {
    calls.push_back((centred ? "centred " : "left ") + text + " " + rect(box));
  }
  void rectangle(const PrintRect& box) override { rectangles.push_back(box); }
  void fillRect(const PrintRect& box, unsigned colour) override {
    calls.push_back("fill " + rect(box) + " " + std::to_string(colour));
  }
  static std::string rect(const PrintRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
};

TEST(PrintText, MarginsLineHeightAndFormFeeds) {
  RecordingSurface surface;
  EXPECT_EQ(PrintTextToDC(&surface, "one\r\ntwo\r\n\fthree\r\nfour", "123.txt"), 2);
  EXPECT_EQ(surface.calls, (std::vector<std::string>{"start 123.txt", "page", "endpage", "page", "endpage", "end"}));
  ASSERT_EQ(surface.texts.size(), 4u);
  EXPECT_EQ(surface.fonts[0].face, "Courier New");
  EXPECT_EQ(surface.fonts[0].height, 90);
  // Left margin 384, top margin 528, lines 85 apart; the form feed's line opens page 2 without it,
  // and a last line without CR LF is printed too.
  EXPECT_EQ(surface.texts[0].x, 384);
  EXPECT_EQ(surface.texts[0].y, 528);
  EXPECT_EQ(surface.texts[1].y, 613);
  EXPECT_EQ(surface.texts[2].page, 2);
  EXPECT_EQ(surface.texts[2].y, 528);
  EXPECT_EQ(surface.texts[2].text, "three");
  EXPECT_EQ(surface.texts[3].text, "four");
}

TEST(PrintText, AFormFeedOnTheFirstLineGivesNoEmptyPageAndFullPagesGoOn) {
  RecordingSurface surface;
  std::string text = "\ffirst\r\n";
  for (int i = 0; i < 70; ++i) text += "line\r\n";
  PrintTextToDC(&surface, text, "doc");
  EXPECT_EQ(surface.texts[0].page, 1);
  EXPECT_EQ(surface.texts[0].text, "first");
  // Lines from 528 in steps of 85 up to the bottom limit 6072: 66 lines on page 1.
  EXPECT_EQ(surface.texts[65].page, 1);
  EXPECT_EQ(surface.texts[65].y, 528 + 65 * 85);
  EXPECT_EQ(surface.texts[66].page, 2);
  EXPECT_EQ(surface.texts[66].y, 528);

  // Nothing without a surface; a document that cannot start prints nothing.
  EXPECT_EQ(PrintTextToDC(nullptr, "x\r\n", "doc"), 0);
  RecordingSurface refusing;
  refusing.documentStarts = false;
  EXPECT_EQ(PrintTextToDC(&refusing, "x\r\n", "doc"), 0);
  EXPECT_TRUE(refusing.texts.empty());
}

TEST(PrintList, AOneRowSummaryIsOnePageWithTitleBoxHeadingsAndCells) {
  RecordingSurface surface;
  PrintTable table{{"Date", "Path"}, {{"05/20/10", ""}}};
  ReportListPrinter printer;
  ASSERT_TRUE(printer.PrintList(table, "Test Report  20 May 2010", &surface));
  EXPECT_EQ(surface.pages, 1);
  // Fonts: Arial 18, 10 and 12 points at 600 dpi.
  EXPECT_EQ(surface.fonts[0].face, "Arial");
  // Title block: 130 + 5 + 40 + 40 + 10 = 225; headings at 225 + 15 = 240.
  // Column widths: the widest text + 30: "05/20/10" 160 -> 190; "Path" 80 and the empty cell as "E" -> 110.
  ASSERT_EQ(surface.rectangles.size(), 5u);
  EXPECT_EQ(surface.rectangles[0], (PrintRect{50, 240, 250, 300}));
  EXPECT_EQ(surface.rectangles[1], (PrintRect{250, 240, 370, 300}));
  EXPECT_EQ(surface.rectangles[2], (PrintRect{50, 130, 370, 225}));  // the title box (50, 130, x, h)
  // The row's cells below the headings' text rectangles (bottom 290) + 10.
  EXPECT_EQ(surface.rectangles[3], (PrintRect{50, 300, 250, 360}));
  EXPECT_EQ(surface.rectangles[4], (PrintRect{250, 300, 370, 360}));
  // The page is asked to take the whole table and a right margin as wide as the left one.
  const std::vector<std::string> expected = {"fit 420",
                                             "start Periodical List",
                                             "page",
                                             "colour 7498256",
                                             "fill 52,242,248,298 14474460",
                                             "centred Date 55,245,245,290",
                                             "fill 252,242,368,298 14474460",
                                             "centred Path 255,245,365,290",
                                             "colour 255",
                                             "centred Test Report  20 May 2010 50,155,370,195",
                                             "colour 0",
                                             "left 05/20/10 55,305,245,350",
                                             "left  255,305,365,350",
                                             "endpage",
                                             "end"};
  EXPECT_EQ(surface.calls, expected);

  // An empty list or no printer prints nothing.
  EXPECT_FALSE(printer.PrintList({{"Date"}, {}}, "t", &surface));
  EXPECT_FALSE(printer.PrintList(table, "t", nullptr));
}

TEST(PrintList, RowsGoOnToANewPageWithoutHeadings) {
  RecordingSurface surface;
  PrintTable table{{"N"}, {}};
  for (int i = 0; i < 120; ++i) table.rows.push_back({std::to_string(i)});
  ReportListPrinter printer;
  ASSERT_TRUE(printer.PrintList(table, "t", &surface));
  EXPECT_EQ(surface.pages, 2);
  // Rows are 60 apart from 300; row 105 (at 6,600) would pass the page and starts page 2 at 130.
  auto second =
      std::find_if(surface.calls.begin(), surface.calls.end(), [](const std::string& c) { return c == "endpage"; });
  ASSERT_NE(second, surface.calls.end());
  EXPECT_EQ(*(second + 1), "page");
  EXPECT_EQ(*(second + 2), "left 105 55,135,145,180");
}

TEST(PrintOutMask, ChecksOfAMaskAndTheMaskOfChecks) {
  using Checks = std::vector<bool>;
  const std::vector<std::string> items = printout::Items("Select All , Power,Phase ,  Frequency");
  ASSERT_EQ(items, (std::vector<std::string>{"Select All", "Power", "Phase", "Frequency"}));
  EXPECT_EQ(printout::Items(""), std::vector<std::string>{});
  EXPECT_EQ(printout::Items("a,,b"), (std::vector<std::string>{"a", "", "b"}));

  EXPECT_EQ(printout::Checks(5, 4), (Checks{false, true, false, true}));
  EXPECT_EQ(printout::Checks(0, 4), (Checks{true, true, true, true}));
  EXPECT_EQ(printout::Checks(7, 4), (Checks{true, true, true, true}));
  EXPECT_EQ(printout::Checks(-1, 4), (Checks{false, false, false, false}));
  // Bits above the last item are ignored.
  EXPECT_EQ(printout::Checks(8 + 2, 4), (Checks{false, false, true, false}));
  EXPECT_EQ(printout::Checks(8 + 7, 4), (Checks{true, true, true, true}));
  EXPECT_EQ(printout::Checks(5, 1), (Checks{false}));

  EXPECT_EQ(printout::Mask({false, true, false, true}), 5);
  EXPECT_EQ(printout::Mask({false, true, true, true}), 0);
  EXPECT_EQ(printout::Mask({true, false, false, false}), -1);
}

}  // namespace
