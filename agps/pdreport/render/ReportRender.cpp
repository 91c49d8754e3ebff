#include "ReportRender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/fs/readopen.h"
#include "platform/profile/tempfiles.h"

namespace pdreport::render {
namespace {

constexpr int kFirstField = 1;
constexpr int kLastField = 250;
constexpr const char* kHeaderLine = "REPORT TEMPLATE 1";

// One place of the report: the caption and the fields whose texts it shows, one after the other
// (a verdict kept in a PASS field and a FAIL field of which only one is ever written).
struct Entry {
  std::vector<int> fields;
  std::string caption;
};

struct Template {
  std::string title;
  std::vector<Entry> front;
  std::vector<Entry> columns;
};

std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// Splits "KEYWORD rest" at the first run of blanks; rest keeps its inner blanks.
void splitFirst(const std::string& line, std::string& head, std::string& rest) {
  const auto end = line.find_first_of(" \t");
  head = line.substr(0, end);
  rest.clear();
  if (end == std::string::npos) return;
  const auto from = line.find_first_not_of(" \t", end);
  if (from != std::string::npos) rest = line.substr(from);
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Reads a template; on failure returns the description (naming the file) in error.
bool readTemplate(const std::filesystem::path& file, Template& out, std::string& error) {
  const std::string name = "Report template " + quoted(file);
  // Only a regular file is opened, without waiting on the name: a named pipe there would hold the
  // report until a writer came.
  platform::FileReadStream in(file.string());
  if (!in) {
    error = errno == ENOENT ? name + " not found" : name + " cannot be read: " + platform::lastReadOpenReason();
    return false;
  }
  bool headerSeen = false, titleSeen = false;
  std::string raw;
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string at = name + " line " + std::to_string(lineNo) + ": ";
    if (!headerSeen) {
      if (line != kHeaderLine) {
        error = name + " is not a report template (its first line must be \"" + kHeaderLine + "\")";
        return false;
      }
      headerSeen = true;
      continue;
    }
    std::string keyword, rest;
    splitFirst(line, keyword, rest);
    if (keyword == "TITLE") {
      if (titleSeen) {
        error = at + "a second TITLE";
        return false;
      }
      if (rest.empty()) {
        error = at + "TITLE without text";
        return false;
      }
      out.title = rest;
      titleSeen = true;
    } else if (keyword == "FRONT" || keyword == "COLUMN") {
      std::string spec, caption;
      splitFirst(rest, spec, caption);
      std::vector<int> fields;
      std::string::size_type from = 0;
      while (true) {
        const auto plus = spec.find('+', from);
        const std::string number = spec.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        bool digits = !number.empty() && number.size() <= 3;
        for (char c : number) digits = digits && c >= '0' && c <= '9';
        const int field = digits ? std::stoi(number) : 0;
        if (field < kFirstField || field > kLastField) {
          error = at + "field number \"" + number + "\" is not 1 to 250";
          return false;
        }
        fields.push_back(field);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
      if (caption.empty()) {
        error = at + "field " + spec + " has no caption";
        return false;
      }
      (keyword == "FRONT" ? out.front : out.columns).push_back({fields, caption});
    } else {
      error = at + "unknown entry \"" + keyword + "\"";
      return false;
    }
  }
  if (in.bad()) {
    error = name + " cannot be read";
    return false;
  }
  if (!headerSeen) {
    error = name + " is not a report template (its first line must be \"" + kHeaderLine + "\")";
    return false;
  }
  if (!titleSeen) {
    error = name + " has no TITLE";
    return false;
  }
  if (out.columns.empty()) {
    error = name + " has no COLUMN";
    return false;
  }
  return true;
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when the bytes there
// are no such sequence (they are then taken as single bytes of the Windows code page).
size_t utf8Sequence(const std::string& s, size_t i, unsigned& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void unicodeUnit(std::string& out, unsigned unit) {
  // RTF writes a 16-bit unit as a signed number, followed by one fallback character.
  out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
}

// The text as RTF: control words' characters escaped, non-ASCII as Unicode or code-page escapes.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\n') {
      out += "\\line ";
    } else if (c < 0x20 || c == 0x7F) {
      // other control characters have no printable form
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      unsigned cp = 0;
      if (const size_t len = utf8Sequence(text, i, cp)) {
        if (cp >= 0x10000) {
          cp -= 0x10000;
          unicodeUnit(out, 0xD800 + (cp >> 10));
          unicodeUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
          unicodeUnit(out, cp);
        }
        i += len;
        continue;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      out += hex;
    }
    ++i;
  }
  return out;
}

// Landscape A4 with half-inch margins, in twips.
constexpr int kPageWidth = 16838, kPageHeight = 11906, kMargin = 720;
constexpr int kTextWidth = kPageWidth - 2 * kMargin;

void tableRow(std::ostringstream& rtf, const std::vector<int>& rightEdges, const std::vector<std::string>& cells,
              bool bold) {
  rtf << "\\trowd\\trgaph60";
  if (bold) rtf << "\\trhdr";
  for (int edge : rightEdges) rtf << "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" << edge;
  rtf << "\n\\pard\\intbl";
  if (bold) rtf << "\\b";
  rtf << " ";
  for (const std::string& cell : cells) rtf << escaped(cell) << "\\cell ";
  if (bold) rtf << "\\b0";
  rtf << "\\row\n";
}

std::string entryText(const Table& table, int row, const Entry& e) {
  std::string text;
  for (int field : e.fields) text += table.text(row, field);
  return text;
}

std::vector<int> edges(int columns, int width) {
  std::vector<int> out;
  for (int i = 1; i <= columns; ++i) out.push_back(width * i / columns);
  return out;
}

std::string document(const Template& tpl, const Table& table) {
  std::ostringstream rtf;
  rtf << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
      << "{\\fonttbl{\\f0\\fswiss Arial;}}\n"
      << "\\paperw" << kPageWidth << "\\paperh" << kPageHeight << "\\landscape\\margl" << kMargin << "\\margr"
      << kMargin << "\\margt" << kMargin << "\\margb" << kMargin << "\n"
      << "{\\pard\\qc\\b\\fs32 " << escaped(tpl.title) << "\\par}\n";
  if (!tpl.front.empty()) {
    rtf << "{\\fs20\n";
    const std::vector<int> frontEdges = edges(2, kTextWidth / 2);
    for (const Entry& e : tpl.front)
      tableRow(rtf, frontEdges, {e.caption, table.rows > 0 ? entryText(table, 0, e) : std::string()}, false);
    rtf << "}\n\\pard\\par\n";
  }
  rtf << "{\\fs16\n";
  const std::vector<int> rowEdges = edges(static_cast<int>(tpl.columns.size()), kTextWidth);
  std::vector<std::string> cells;
  for (const Entry& e : tpl.columns) cells.push_back(e.caption);
  tableRow(rtf, rowEdges, cells, true);
  for (int row = 0; row < table.rows; ++row) {
    cells.clear();
    for (const Entry& e : tpl.columns) cells.push_back(entryText(table, row, e));
    tableRow(rtf, rowEdges, cells, false);
  }
  rtf << "}\n\\pard\\par\n}\n";
  return rtf.str();
}

// Writes data to the temporary file temp (fd, closed here) and renames it over output; the
// temporary is removed when a step fails.
bool renameWhole(int fd, const std::string& temp, const std::filesystem::path& output, const std::string& data,
                 const std::string& name, std::string& error) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int writeErrno = errno;
  const bool written = done == data.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    error = name + " cannot be written (" + std::strerror(writeErrno) + ")";
    return false;
  }
  if (::rename(temp.c_str(), output.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(temp.c_str());
    error = name + " cannot be replaced (" + std::strerror(renameErrno) + ")";
    return false;
  }
  return true;
}

// Writes data to a new temporary file beside output and renames it over output.
bool replaceFile(const std::filesystem::path& output, const std::string& data, std::string& error) {
  const std::string name = "Report file " + quoted(output);
  std::error_code ec;
  const std::filesystem::path folder = output.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = name + ": its folder cannot be created (" + ec.message() + ")";
    return false;
  }
  platform::removeLeftTemporariesOf(output.string());
  std::string temp;
  const int fd = platform::createTemporaryFor(output.string(), 0644, temp);
  if (fd < 0) {
    error = name + " cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  // The document is readable by all whatever the umask, as every report before it.
  ::fchmod(fd, 0644);
  const bool replaced = renameWhole(fd, temp, output, data, name, error);
  platform::releaseTemporary(temp);
  return replaced;
}

}  // namespace

Result renderRtf(const std::filesystem::path& templateFile, const Table& recordset,
                 const std::filesystem::path& output) {
  Template tpl;
  std::string error;
  if (!readTemplate(templateFile, tpl, error)) return {false, error};
  std::string rtf;
  try {
    rtf = document(tpl, recordset);
  } catch (const std::exception& e) {
    return {false,
            "Report file " + quoted(output) + " not written: the recordset could not be read (" + e.what() + ")"};
  }
  if (!replaceFile(output, rtf, error)) return {false, error};
  return {true, {}};
}

std::filesystem::path reportsFolder() {
  return std::filesystem::path(platform::resolvePath(platform::programFolderText() + "..\\Reports")).lexically_normal();
}

}  // namespace pdreport::render
