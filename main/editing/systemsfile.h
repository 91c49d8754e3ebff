#pragma once
#include <string>
#include <vector>

// The test equipment's systems file: command categories, and per command its description, value
// label and the step-line template that the editor inserts.

namespace editing {

// One category of commands, as newline-separated texts with one line per command in file order:
// descriptions "NAME;Desc" or "NAME;Desc;Edit", templates "NAME" or "NAME,Param".
struct CommandCategory {
  std::string name;
  std::string descriptionText;
  std::string parameterText;
};

// Parses an unscrambled systems file text into its categories.
std::vector<CommandCategory> parseSystemsText(const std::string& text);
// Appends one section body's commands to the category's texts; a body whose first line does not
// begin with "#" gives none.
void ParseCategorySection(std::string body, CommandCategory& category);
// Reads and unscrambles the file at path; false (categories empty) when it cannot be read.
bool LoadSystemsFile(const std::string& path, std::vector<CommandCategory>& categories);

// One row of the command list.
struct CommandRow {
  std::string name;
  std::string toolTip;  // empty: no tool tip
};
std::vector<CommandRow> commandRows(const CommandCategory& category);
// Descriptions longer than 79 characters become their first 77 followed by "...".
std::string commandToolTip(const std::string& description);

// The template line of the category's command at index; empty when there is none.
std::string commandTemplate(const CommandCategory& category, int index);

// Fills description and value label from the first category line that describes the word
// (exactly); both stay as they were when no line does, the label also when the line has no Edit text.
void LookUpCommandDescription(const std::vector<CommandCategory>& categories, const std::string& word,
                              std::string& description, std::string& valueLabel);

}  // namespace editing
