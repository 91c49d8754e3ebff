/*
 * Takes step lines apart, switches them between enabled and disabled, and rewrites old lines from
 * templates. StepConversion keeps the template entries given to its constructor; convertRows looks
 * up the entries that name a row's word and hands the row as loaded to BuildConvertedStepLine.
 * Rows are changed in place, and the first rewrite waits for the confirm callback.
 */
#include "steplines.h"

#include "stringhelpers.h"

namespace editing {

const char* const kConvertQuestion = "Convert script into new standard?       ";

void splitStepLine(const std::string& line, std::string& word, std::string& parameters) {
  // ",TX_ALL,1,2" gives the word "TX_ALL" and the parameters "1,2"; a line of commas alone leaves
  // both empty.
  const size_t start = line.find_first_not_of(',');
  word.clear();
  parameters.clear();
  if (start == std::string::npos) return;
  const size_t end = line.find(',', start);
  if (end == std::string::npos) {
    word = line.substr(start);
    return;
  }
  word = line.substr(start, end - start);
  parameters = line.substr(end + 1);
}

std::vector<std::string> splitStepFields(const std::string& parameters) {
  std::vector<std::string> fields;
  if (!parameters.empty()) SplitAtAnyChar(parameters, fields, ",");
  return fields;
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

bool isDisabledStep(const std::string& line) { return !line.empty() && line[0] == ','; }

// Takes off one comma only, so ",,A" becomes ",A" and is still disabled.
std::string toggleStepEnabled(const std::string& line) { return isDisabledStep(line) ? line.substr(1) : "," + line; }

StepConversion::StepConversion(const std::string& commandsText) {
  for (std::string& line : textLines(commandsText))
    if (!line.empty()) entries_.push_back(std::move(line));
}

std::string StepConversion::BuildConvertedStepLine(const std::string& line, const std::string& templateLine) {
  std::vector<std::string> fields, templ;
  SplitAtAnyChar(line, fields, ",");
  SplitAtAnyChar(templateLine, templ, ",");
  std::string out = templ[0];
  // Both lists are indexed by place, so a "-" still uses up its field: "A,1,2,3" with the template
  // "B,?,-,5,?" gives "B,1,5,", the last "?" finding no field 4.
  for (size_t i = 1; i < templ.size(); ++i) {
    if (templ[i] == "?")
      out += "," + (i < fields.size() ? fields[i] : std::string());
    else if (templ[i] != "-")
      out += "," + templ[i];
  }
  return out;
}

int StepConversion::convertRows(std::vector<std::string>& rows, const std::function<bool()>& confirm) const {
  bool confirmed = false;
  int changed = 0;
  for (std::string& row : rows) {
    // Every entry is compared with the line as loaded; a later match rebuilds from it again.
    const std::string line = row;
    // The word of a disabled row is empty here, so entries with a name pass it by.
    const std::string word = line.substr(0, line.find(','));
    for (const std::string& entry : entries_) {
      const bool renaming = entry[0] == '$';
      std::string name, templateLine = entry;
      if (renaming) {
        const size_t semicolon = entry.find(';');
        name = entry.substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1);
        templateLine = semicolon == std::string::npos ? std::string() : entry.substr(semicolon + 1);
      } else {
        name = entry.substr(0, entry.find(','));
      }
      if (name != word) continue;
      std::vector<std::string> stepFields, templateFields;
      SplitAtAnyChar(line, stepFields, ",");
      SplitAtAnyChar(templateLine, templateFields, ",");
      // An equal number of pieces, the word counted, means the row already has the current layout.
      // A renaming entry must go on regardless, because the word itself has to change.
      if (stepFields.size() == templateFields.size() && !renaming) continue;
      if (!confirmed) {
        if (!confirm()) return changed;
        confirmed = true;
      }
      row = BuildConvertedStepLine(line, templateLine);
      ++changed;
    }
  }
  return changed;
}

}  // namespace editing
