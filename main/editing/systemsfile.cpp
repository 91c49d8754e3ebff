#include "systemsfile.h"

#include "filehelpers.h"
#include "scrambler.h"
#include "steplines.h"
#include "stringhelpers.h"

namespace editing {
namespace {

// The "\n"-ended lines of a text as FindSeparator leaves them when it finds each line break in
// turn: the blanks before every break go, and those after it unless the break is the text's first
// character; a last piece without "\n" is not returned. One pass over the text.
std::vector<std::string> separatedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  bool trimLeading = false;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    size_t from = start;
    if (trimLeading)
      while (from < end && text[from] == ' ') ++from;
    size_t to = end;
    while (to > from && text[to - 1] == ' ') --to;
    lines.push_back(text.substr(from, to - from));
    trimLeading = end != 0;
    start = end + 1;
  }
  return lines;
}

}  // namespace

void ParseCategorySection(std::string body, CommandCategory& category) {
  const std::vector<std::string> lines = separatedLines(body);
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty() && lines[i][0] == '#') {
    const std::string name = lines[i].substr(1);
    std::string param, desc, edit;
    bool hasParam = false;
    for (++i; i < lines.size() && !(!lines[i].empty() && lines[i][0] == '#'); ++i) {
      std::string line = lines[i];
      int equals = 0;
      if (!FindSeparator(line, "=", 0, equals)) continue;
      const std::string key = line.substr(0, static_cast<size_t>(equals));
      const std::string value = line.substr(static_cast<size_t>(equals) + 1);
      if (key == "Param") {
        param = value;
        hasParam = true;
      } else if (key == "Desc") {
        desc = value;
      } else if (key == "Edit") {
        edit = value;
      }
    }
    category.descriptionText += name + ";" + desc + (edit.empty() ? "" : ";" + edit) + "\n";
    category.parameterText += (hasParam ? name + "," + param : name) + "\n";
  }
}

std::vector<CommandCategory> parseSystemsText(const std::string& text) {
  // The brackets as FindSeparator finds them in turn ("[" after the last "]", then "]"), read
  // without its edits of the text: the blanks around every bracket found go, those after a "[" at
  // the text's first character excepted. One pass over the text.
  std::vector<CommandCategory> categories;
  size_t from = 0;
  for (;;) {
    const size_t open = text.find('[', from);
    if (open == std::string::npos) break;
    const size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    CommandCategory category;
    size_t first = open + 1, last = close;
    while (last > first && text[last - 1] == ' ') --last;
    if (open != 0)
      while (first < last && text[first] == ' ') ++first;
    category.name = text.substr(first, last - first);
    // The body starts one character past the blanks after "]" (the line break) and runs to the
    // next "[".
    const size_t rest = text.find_first_not_of(' ', close + 1);
    if (rest != std::string::npos) {
      const size_t bodyStart = rest + 1;
      const size_t next = text.find('[', bodyStart);
      ParseCategorySection(text.substr(bodyStart, next == std::string::npos ? std::string::npos : next - bodyStart),
                           category);
    }
    categories.push_back(std::move(category));
    from = close + 1;
  }
  return categories;
}

bool LoadSystemsFile(const std::string& path, std::vector<CommandCategory>& categories) {
  categories.clear();
  std::string text;
  if (!ReadTextFile(path, text)) return false;
  categories = parseSystemsText(descrambleTextLines(text));
  return true;
}

std::string commandToolTip(const std::string& description) {
  return description.size() > 79 ? description.substr(0, 77) + "..." : description;
}

std::vector<CommandRow> commandRows(const CommandCategory& category) {
  std::vector<CommandRow> rows;
  for (const std::string& line : textLines(category.descriptionText)) {
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos)
      rows.push_back({line, std::string()});
    else
      rows.push_back({line.substr(0, semicolon), commandToolTip(line.substr(semicolon + 1))});
  }
  return rows;
}

std::string commandTemplate(const CommandCategory& category, int index) {
  const std::vector<std::string> lines = textLines(category.parameterText);
  return index >= 0 && static_cast<size_t>(index) < lines.size() ? lines[static_cast<size_t>(index)] : std::string();
}

void LookUpCommandDescription(const std::vector<CommandCategory>& categories, const std::string& word,
                              std::string& description, std::string& valueLabel) {
  for (const CommandCategory& category : categories) {
    for (const std::string& line : separatedLines(category.descriptionText)) {
      const size_t semicolon = line.find(';');
      if (semicolon == std::string::npos || line.compare(0, semicolon, word) != 0 || semicolon != word.size()) continue;
      const std::string rest = line.substr(semicolon + 1);
      const size_t second = rest.find(';');
      if (second == std::string::npos) {
        description = rest;
      } else {
        description = rest.substr(0, second);
        valueLabel = rest.substr(second + 1);
      }
      return;
    }
  }
}

}  // namespace editing
