/*
 * Turns a limit file into sections and back, and one section's text into rows of four columns and
 * back. Load unscrambles the file and Parse cuts it into the preamble and two vectors that belong
 * together by index, names[i] with texts[i]; Text joins them again for Save. The row functions
 * work on one entry of texts and keep no state.
 */
#include "LimitFile.h"

#include "ConfigIniDocument.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

bool LimitFile::Load(const std::string& path) {
  std::string scrambled;
  if (!ReadTextFile(path, scrambled)) return false;
  Parse(descrambleTextLines(scrambled));
  return true;
}

void LimitFile::Parse(const std::string& plainText) {
  std::string text = plainText;
  preamble.clear();
  names.clear();
  texts.clear();
  int open = 0, close = 0, next = 0;
  if (!FindSeparator(text, "[", 0, open)) {
    preamble = text;
    return;
  }
  preamble = text.substr(0, static_cast<size_t>(open));
  int from = open;
  // A "[" without its "]" ends the scan.
  while (FindSeparator(text, "[", from, open) && FindSeparator(text, "]", open, close)) {
    names.push_back(text.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1)));
    // Skips the "]" and the line break after it. In "[A]\nx=1,2,V\n[B]\n" close is 2, start 4 and
    // next 12, which gives "x=1,2,V\n"; in "[A][B]" next is 3, so the max with start gives an
    // empty text.
    const size_t start = std::min(text.size(), static_cast<size_t>(close) + 2);
    const bool more = FindSeparator(text, "[", close, next);
    const size_t end = more ? std::max(start, static_cast<size_t>(next)) : text.size();
    texts.push_back(text.substr(start, end - start));
    from = close;
  }
}

std::string LimitFile::Text() const {
  std::string text = preamble;
  if (!text.empty() && text.back() != '\n') text += '\n';
  for (size_t i = 0; i < names.size() && i < texts.size(); ++i) text += "[" + names[i] + "]\n" + texts[i];
  return text;
}

bool LimitFile::Save(const std::string& path) const { return WriteScrambledFile(path, Text()); }

std::vector<LimitRow> LimitSectionRows(const std::string& sectionText) {
  std::vector<LimitRow> rows;
  size_t from = 0;
  for (size_t end = sectionText.find('\n'); end != std::string::npos; end = sectionText.find('\n', from)) {
    const std::string line = TrimBlanksAndTabs(sectionText.substr(from, end - from));
    from = end + 1;
    LimitRow row;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      row[0] = line;
    } else {
      row[0] = TrimBlanksAndTabs(line.substr(0, equals));
      std::string rest = line.substr(equals + 1);
      size_t column = 1;
      // At most two commas split, so column never passes 3 and further commas stay in the unit:
      // "A=1,2,V,x" gives "A", "1", "2" and "V,x".
      for (int commas = 0; commas < 2; ++commas) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) break;
        row[column++] = TrimBlanksAndTabs(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
      }
      row[column] = TrimBlanksAndTabs(rest);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string LimitSectionText(const std::vector<LimitRow>& rows) {
  std::string text;
  // Missing values still get their commas: a line "A=5" comes back as "A=5,,".
  for (const LimitRow& row : rows)
    text += row[0].empty() ? std::string("\n") : row[0] + "=" + row[1] + "," + row[2] + "," + row[3] + "\n";
  return text;
}
