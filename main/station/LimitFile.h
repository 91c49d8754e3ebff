#pragma once
#include <array>
#include <string>
#include <vector>

// A limit file (Data\Limits\*.lim): scrambled line by line; "[name]" sections of item lines
// "name=lower,upper,unit" that the product modules read by name. The Limit Editor shows one
// section at a time as rows of four columns (item, Min, Max, Unit) and writes the rows back.

using LimitRow = std::array<std::string, 4>;

struct LimitFile {
  std::string preamble;  // the text before the first section, written back before it
  std::vector<std::string> names;
  std::vector<std::string> texts;  // the lines after each header line, each ending with "\n"

  // Reads and unscrambles path; false (the file unchanged) when it cannot be read.
  bool Load(const std::string& path);
  void Parse(const std::string& plainText);
  // The plain text: the preamble, then "[" name "]\n" and the section's text for every section.
  std::string Text() const;
  // Scrambles and writes the text; false when the file cannot be written.
  bool Save(const std::string& path) const;
};

// The rows of a section's text: one per line ending with "\n", blanks at the line's ends and
// around "=" and the first two "," dropped; a line without "=" gives a row with only a name.
std::vector<LimitRow> LimitSectionRows(const std::string& sectionText);
// The section's text of the rows: "name=min,max,unit\n" each, "\n" for a row without a name.
std::string LimitSectionText(const std::vector<LimitRow>& rows);
