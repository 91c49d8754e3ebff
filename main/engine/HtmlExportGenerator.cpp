/*
 * Turns one text file into up to two HTML pages, held as strings and written out whole. Generate
 * reads the input once, settles the picture's name and then has each page built from the same
 * text. Both pages take the text line by line, blank the page-break lines and escape what is left.
 * The full page keeps the columns by turning blanks into "&nbsp;"; the slim page runs a small
 * state machine that picks fields out of the header lines until a section title appears and from
 * then on squeezes table lines by fixed column positions.
 */
#include "HtmlExportGenerator.h"

#include <log4cxx/logger.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"

namespace fs = std::filesystem;

namespace {

log4cxx::LoggerPtr htmlLogger() {
  static log4cxx::LoggerPtr menue = log4cxx::Logger::getLogger("Menue");
  return menue;
}

// The input's lines as a text-mode reader gives them: CR LF read as LF, and a file that ends with
// a line feed gives one more, empty, line at its end.
std::vector<std::string> readLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    size_t nl = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// Works on one character at a time, so the "&" of an entity already put out is not escaped again.
// With blanksAsNbsp, runs of blanks keep their width, which a browser would otherwise collapse to
// one.
void appendEscaped(std::string& out, char c, bool blanksAsNbsp) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case ' ':
      out += blanksAsNbsp ? "&nbsp;" : " ";
      break;
    default:
      out += c;
  }
}

// Characters [from, to) of the line, escaped; blanks become "&nbsp;" when asked.
std::string part(const std::string& line, size_t from, size_t to, bool blanksAsNbsp) {
  std::string out;
  for (size_t i = from; i < to && i < line.size(); ++i) appendEscaped(out, line[i], blanksAsNbsp);
  return out;
}
std::string nbsp(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "&nbsp;";
  return out;
}

// A line that holds a form feed or "Page" is shown empty.
std::string withoutPageBreaks(const std::string& line) {
  if (line.find('\f') != std::string::npos || line.find("Page") != std::string::npos) return std::string();
  return line;
}

bool startsWith(const std::string& line, const char* text) { return line.rfind(text, 0) == 0; }
// The compare is cut at the line's end, so a text that no longer fits is a mismatch. pos must not
// exceed the line's length, or compare throws.
bool at(const std::string& line, size_t pos, const char* text) {
  return line.compare(pos, std::strlen(text), text) == 0;
}

struct SectionStart {
  const char* text;
  bool anyPosition;
  const char* title;
  bool band;
};
// The titles that end the header part, tried in this order. Those with anyPosition are compared at
// each scanned column, the others only with the beginning of the line. The band flag selects which
// table rules the following lines get.
constexpr SectionStart kSectionStarts[] = {
    {"GSM 900/1800", true, "TEST GSM 900/1800", false},
    {"GSM 850/1900", true, "TEST GSM 850/1900", false},
    {"GPRS 900/1800", false, "TEST GPRS 900/1800", false},
    {"GPRS 850/1900", false, "TEST GPRS 850/1900", false},
    {"EDGE 850/1900", false, "Test EDGE 850/1900", false},
    {"EDGE 900/1800", false, "Test EDGE 900/1800", false},
    {"Band:", false, "Band", true},
};

// The slim conversion's state over the whole input.
struct SlimState {
  // Set by the first section title and not reset, so the rest of the input is treated as table
  // lines and later titles do not change band.
  bool inSection = false;
  bool band = false;
  // Counts the lines put out in the section; the line handled while it is 1 gets the dashes
  // between its columns.
  int j = 0;
};

// The compressed table line of a measurement or band section: the label up to k, filled with
// blanks to column 41, then the text from column 60 on.
std::string labelAndValue(const std::string& line, size_t k) {
  // With k = 10 the label takes 11 characters and the fill 31, so the value begins after 42 cells.
  // From k = 41 on there is no fill, and a line shorter than 60 characters simply has no value
  // part.
  return part(line, 0, k + 1, true) + nbsp(k < 41 ? static_cast<int>(41 - k) : 0) + part(line, 60, line.size(), false);
}
// Lines under 50 characters have no second column to move and stay as they are. For longer ones 35
// characters plus 7 of filling make the same 42 cells as in labelAndValue, which keeps the values
// aligned; change the two together.
std::string underlinedOrPlain(const std::string& line, int j) {
  if (line.size() < 50) return part(line, 0, line.size(), false);
  return part(line, 0, 35, true) + (j == 1 ? std::string(7, '-') : nbsp(7)) + part(line, 60, line.size(), false);
}

// Scans the line column by column. Nothing is copied until a keyword turns copying on, which then
// lasts to the end of the line; v collects the current field until a wide gap or the line's end
// writes it out.
void slimHeaderLine(const std::string& line, SlimState& state, std::string& out) {
  std::string v;
  bool copying = false;
  size_t d = 0;
  while (d < line.size()) {
    if (!state.inSection) {
      for (const SectionStart& start : kSectionStarts) {
        if (start.anyPosition ? at(line, d, start.text) : startsWith(line, start.text)) {
          state.inSection = true;
          state.band = start.band;
          // A band title is shown with its whole line, any other only as the text from the table.
          // Returning here drops the field still collected in v, and the next line goes to
          // slimSectionLine.
          out += (start.band ? part(line, 0, line.size(), false) : std::string(start.text)) + "<br> \n";
          return;
        }
      }
      if (at(line, d, "Test Equipment :")) {
        out += "Test Equipment :<br> \n";
        // The four blanks indent the next field copied from this line. The jump of 15 stops on the
        // colon, which the step at the loop's end passes.
        v = nbsp(4);
        d += 15;
      }
      // The character tested is the second one after "Mobile": "Mobile :" starts a field, "Mobile
      // Phone" does not.
      if (at(line, d, "Date") || at(line, d, "IMEI") ||
          (at(line, d, "Mobile") && d + 7 < line.size() && (line[d + 7] == ' ' || line[d + 7] == ':')))
        copying = true;
    }
    if (copying) {
      // Eleven blanks in a row separate two fields; a shorter gap belongs to the field and is
      // copied. The scan resumes at the next non-blank character without the step at the loop's
      // end, so that character is not lost. If only blanks remain, the field is already written
      // and the scan ends.
      if (d + 11 <= line.size() && line.compare(d, 11, std::string(11, ' ')) == 0) {
        out += v + "<br> \n";
        v.clear();
        d = line.find_first_not_of(' ', d);
        if (d == std::string::npos) break;
        continue;
      }
      appendEscaped(v, line[d], true);
    }
    ++d;
  }
  if (!state.inSection && !v.empty()) out += v + "<br> \n";
}

// Gives one output line for each input line. "Test time" is tested before the separator, because
// such a line may contain the separator itself and would then be cut into columns.
void slimSectionLine(const std::string& line, SlimState& state, std::string& out) {
  std::string v;
  if (!state.band) {
    size_t k = line.find(": ");
    if (startsWith(line, "Test time"))
      v = part(line, 0, line.size(), false);
    else if (k != std::string::npos)
      v = labelAndValue(line, k);
    else
      v = underlinedOrPlain(line, state.j);
  } else {
    // A line beginning with "-" restarts the count at 1, so if it is long enough and has no gap of
    // six blanks, it gets the dashes itself.
    if (startsWith(line, "-")) state.j = 1;
    size_t k = line.find("      ");
    // Has to come before the test of k, which would be 0 here and treat the line as one with an
    // empty label.
    if (startsWith(line, "      "))
      v.clear();
    else if (startsWith(line, "Test time"))
      v = part(line, 0, line.size(), false);
    else if (k != std::string::npos)
      v = labelAndValue(line, k);
    else
      v = underlinedOrPlain(line, state.j);
  }
  out += v + "<br> \n";
  ++state.j;
}

}  // namespace

CHtmlExportGenerator::CHtmlExportGenerator(std::string picturePath, std::string alignment, std::string headlineText,
                                           std::string headlineFontSize, std::string textFontSize, bool generateSlim,
                                           std::string headerText, std::string headerFontSize, std::string footerText,
                                           std::string footerFontSize, std::string inputPath, std::string htmlPath,
                                           std::string slimPath)
    : picturePath(std::move(picturePath)),
      alignment(std::move(alignment)),
      headlineText(std::move(headlineText)),
      headlineFontSize(std::move(headlineFontSize)),
      textFontSize(std::move(textFontSize)),
      generateSlim(generateSlim),
      headerText(std::move(headerText)),
      headerFontSize(std::move(headerFontSize)),
      footerText(std::move(footerText)),
      footerFontSize(std::move(footerFontSize)),
      inputPath(std::move(inputPath)),
      htmlPath(std::move(htmlPath)),
      slimPath(std::move(slimPath)) {}

std::string CHtmlExportGenerator::CopyPicture() {
  std::string program;
  GetAppDirectory(program);
  std::string source;
  for (size_t i = 0; i < picturePath.size(); ++i) {
    // Each ".\" is replaced by the program folder, and the extra step skips its backslash.
    if (picturePath.compare(i, 2, ".\\") == 0) {
      source += program;
      ++i;
    } else {
      source += picturePath[i];
    }
  }
  size_t inputSlash = inputPath.find_last_of("\\/");
  // The separator stays on the folder, so the name can be appended directly; an input path without
  // one gives a target relative to the current folder.
  std::string targetFolder = inputSlash == std::string::npos ? std::string() : inputPath.substr(0, inputSlash + 1);
  size_t pictureSlash = source.find_last_of("\\/");
  std::string name = pictureSlash == std::string::npos ? source : source.substr(pictureSlash + 1);
  std::error_code ec;
  fs::path from = platform::resolvePathFrom(".", source);
  fs::path to = platform::resolvePathFrom(".", targetFolder + name);
  // With an error code, equivalent answers false when the target does not exist yet, so the copy
  // goes ahead. A picture already in place is not copied onto itself. A failed copy does not
  // throw, and the name is returned all the same.
  if (!fs::equivalent(from, to, ec)) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return name;
}

std::string CHtmlExportGenerator::FullPage(const std::string& input) const {
  std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n";
  page += "<html> \n<head> \n<style type='text/css'> \n";
  page += ".style1 { \n\t\tfont-family: 'Lucida Console'; \n\t\tfont-size: " + textFontSize + "pt \n\t\t} \n";
  page += ".style2 { \n\t\tfont-size: " + headlineFontSize + "pt \n\t\t} \n";
  page += ".style3 { \n\t\tfont-size: " + headerFontSize + "pt \n\t\t} \n";
  page += ".style4 { \n\t\tfont-size: " + footerFontSize + "pt \n\t\t} \n";
  page += "</style> \n</head> \n<body> \n";
  // Left empty without a picture, so the table then has just the headline cell. The path is
  // expected to be the bare name that CopyPicture returned.
  std::string picture = picturePath.empty() ? std::string() : "<th><img src='" + picturePath + "'></th>";
  std::string table = "<table border='0' cellspacing='5' cellpadding='5'> \n";
  if (alignment == "left") {
    page += "<div align=\"left\"> \n" + table + "<tr>" + picture + "<th><p class='style2'>" + headlineText +
            "</p></th> </tr> \n</table> \n</div> \n";
  } else if (alignment == "right") {
    page += "<div align=\"right\"> \n" + table + "<tr><th><strong><p class='style2'>" + headlineText +
            "</p></strong></th>" + picture + " </tr> \n</table> \n</div> \n";
  } else {
    if (!picturePath.empty()) page += "<center><img src='" + picturePath + "'></center> \n";
    page += "<center><strong><p class='style2'>" + headlineText + "</p></strong></center>";
  }
  page += "<strong><p class='style3'>" + headerText + "</p></strong> \n";
  page += "<p align='justify' class='style1'> \n";
  for (const std::string& line : readLines(input)) {
    std::string shown = withoutPageBreaks(line);
    page += part(shown, 0, shown.size(), true) + "<br> \n";
  }
  page += "</p> \n";
  page += "<strong><p class='style4'>" + footerText + "</p></strong> \n";
  page += "</body> \n</html> \n";
  return page;
}

std::string CHtmlExportGenerator::SlimPage(const std::string& input) const {
  std::string page = "<html> \n<head> \n<style type='text/css'> \n";
  page += ".style1 { \n\t\tfont-family: 'Lucida Console'; \n\t\tfont-size: " + textFontSize + "pt \n\t\t} \n";
  page += "</style> \n</head> \n<body> \n<p align='justify' class='style1'> \n";
  SlimState state;
  for (const std::string& raw : readLines(input)) {
    std::string line = withoutPageBreaks(raw);
    // Decided before the line is handled, so the title line itself still goes through
    // slimHeaderLine.
    if (state.inSection)
      slimSectionLine(line, state, page);
    else
      slimHeaderLine(line, state, page);
  }
  return page + "</p> \n";
}

int CHtmlExportGenerator::Generate() {
  try {
    std::string input;
    // The result is kept and reported only after the output file has been tried: if both fail, the
    // log names the output file.
    bool inputOpen = platform::readWholeFile(inputPath, input);
    platform::FileWriteStream html(htmlPath, std::ios::binary | std::ios::trunc);
    if (!html) {
      LOG4CXX_ERROR(htmlLogger(), "Unable to open the Html output file (" << html.error() << ")");
      return 0;
    }
    // Opened only to find out whether the page can be written; closed before WriteTextFile opens
    // the same path.
    html.close();
    if (!inputOpen) {
      LOG4CXX_ERROR(htmlLogger(), "Unable to open the Template File");
      return 0;
    }
    // Must precede FullPage, which puts picturePath into the image tag. The member is overwritten,
    // so the original path is gone afterwards.
    if (!picturePath.empty()) picturePath = CopyPicture();
    WriteTextFile(htmlPath, FullPage(input));
    if (generateSlim) WriteTextFile(slimPath, SlimPage(input));
    return 1;
  } catch (const std::exception& e) {
    // Exceptions end in the log and the function still returns 1; 0 stands only for the two open
    // failures above.
    LOG4CXX_ERROR(htmlLogger(), "Error in the CHtmlExportGenerator function " << e.what());
  } catch (...) {
    LOG4CXX_ERROR(htmlLogger(), "Error in the CHtmlExportGenerator function");
  }
  return 1;
}
