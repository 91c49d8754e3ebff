#include "systemsfile.h"

#include "filehelpers.h"
#include "scrambler.h"
#include "steplines.h"
#include "stringhelpers.h"

namespace editing {
namespace {

// The "\n"-ended lines of a text, each found with FindSeparator so that blanks around every line
// break go; a last piece without "\n" is not returned.
std::vector<std::string> separatedLines(std::string text) {
  std::vector<std::string> lines;
  int start = 0, position = 0;
  while (FindSeparator(text, "\n", start, position)) {
    lines.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(position - start)));
    start = position + 1;
  }
  return lines;
}

}  // namespace

void ParseCategorySection(std::string body, CommandCategory& category) {
  const std::vector<std::string> lines = separatedLines(std::move(body));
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

std::vector<CommandCategory> parseSystemsText(const std::string& source) {
  std::vector<CommandCategory> categories;
  std::string text = source;
  int pos = 0;
  while (true) {
    int open = 0, close = 0;
    if (!FindSeparator(text, "[", pos, open)) break;
    if (!FindSeparator(text, "]", open, close)) break;
    CommandCategory category;
    category.name = text.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    const size_t bodyStart = static_cast<size_t>(close) + 2;
    const size_t next = bodyStart <= text.size() ? text.find('[', bodyStart) : std::string::npos;
    if (bodyStart <= text.size())
      ParseCategorySection(text.substr(bodyStart, next == std::string::npos ? std::string::npos : next - bodyStart),
                           category);
    categories.push_back(std::move(category));
    pos = close;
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
