#include "main/editing/systemsfile.h"

#include <gtest/gtest.h>

#include "main/editing/stepcatalogue.h"
#include "main/editing/steplines.h"
#include "main/editing/steporder.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace {

using editing::CommandCategory;

TEST(SystemsFile, CategoriesDescriptionsAndTemplates) {
  const std::string text =
      "[GSM ]\n"
      "#GSM_TYPE\n"
      "Param = 900\n"
      "Desc=Selects the band\n"
      "\n"
      "Edit=Band:\n"
      "Desc=Selects the GSM band\n"
      "Other=x\n"
      "no key line\n"
      "#TERM_BY_BS   \n"
      "   Desc=Ends the call\n"
      "#CALL_BY_MS\n"
      "[ Empty]\n"
      "Param=1\n"
      "#WAIT\n"
      "[Blank first]\n"
      "\n"
      "#WAIT\n"
      "[Indented]\n"
      "  #WAIT\n"
      "Desc=x\n";
  const std::vector<CommandCategory> categories = editing::parseSystemsText(text);
  ASSERT_EQ(categories.size(), 4u);
  EXPECT_EQ(categories[0].name, "GSM");
  EXPECT_EQ(categories[0].descriptionText,
            "GSM_TYPE;Selects the GSM band;Band:\nTERM_BY_BS;Ends the call\nCALL_BY_MS;\n");
  EXPECT_EQ(categories[0].parameterText, "GSM_TYPE,900\nTERM_BY_BS\nCALL_BY_MS\n");
  // A body whose first line is no command, a blank first line and an indented first line: no commands.
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(categories[i].descriptionText, "") << categories[i].name;
    EXPECT_EQ(categories[i].parameterText, "") << categories[i].name;
  }
  EXPECT_EQ(categories[1].name, "Empty");
  EXPECT_EQ(categories[2].name, "Blank first");
}

// Blanks beside the line breaks and the brackets go, as the marker helper drops them: after a
// break only when the break is not the text's first character, before a "[" name only when the "["
// is not.
TEST(SystemsFile, BlanksBesideLineBreaksAndBrackets) {
  const auto categories = editing::parseSystemsText(
      "; header\n[ Blanks ] \n#W1 \n Desc = x \n #W2\n Param=5 \n   [Break first]\n\n #W\n[Last]  \n#END \n");
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(categories[0].name, "Blanks");
  EXPECT_EQ(categories[0].descriptionText, "W1;x\nW2;\n");
  EXPECT_EQ(categories[0].parameterText, "W1\nW2,5\n");
  EXPECT_EQ(categories[1].name, "Break first");
  EXPECT_EQ(categories[1].descriptionText, "") << "the body starts with a break, so the blank after it stays";
  EXPECT_EQ(categories[2].descriptionText, "END;\n");

  const auto atStart = editing::parseSystemsText("[ First ]\n#W\n");
  ASSERT_EQ(atStart.size(), 1u);
  EXPECT_EQ(atStart[0].name, " First");
  EXPECT_EQ(atStart[0].parameterText, "W\n");

  std::vector<CommandCategory> described(1);
  described[0].descriptionText = " W;first \n X;second;Label: \n";
  std::string description = "none", label = "none";
  editing::LookUpCommandDescription(described, "X", description, label);
  EXPECT_EQ(description, "second");
  EXPECT_EQ(label, "Label:");
  description = "none";
  editing::LookUpCommandDescription(described, "W", description, label);
  EXPECT_EQ(description, "none") << "the first line keeps its leading blank";
}

TEST(SystemsFile, CommandRowsAndToolTips) {
  CommandCategory category;
  category.descriptionText = "A;" + std::string(80, 'd') + "\nB;" + std::string(79, 'e') + "\nC\nD;short;Label:\n";
  category.parameterText = "A,1\nB\nC\nD,x,y\n";
  const auto rows = editing::commandRows(category);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "A");
  EXPECT_EQ(rows[0].toolTip, std::string(77, 'd') + "...");
  EXPECT_EQ(rows[1].toolTip, std::string(79, 'e'));
  EXPECT_EQ(rows[2].name, "C");
  EXPECT_EQ(rows[2].toolTip, "");
  EXPECT_EQ(rows[3].toolTip, "short;Label:");
  EXPECT_EQ(editing::commandTemplate(category, 3), "D,x,y");
  EXPECT_EQ(editing::commandTemplate(category, 4), "");
  EXPECT_EQ(editing::commandTemplate(category, -1), "");
}

TEST(SystemsFile, DescriptionLookUp) {
  std::vector<CommandCategory> categories(2);
  categories[0].descriptionText = "WAIT;Waits;Time:\nGSM;Band only\n";
  categories[1].descriptionText = "GSM_TYPE;Selects the band\nWAIT;Second\nLAST;not ended";
  struct Case {
    const char* word;
    const char* description;
    const char* label;
  };
  const Case cases[] = {{"WAIT", "Waits", "Time:"},
                        {"GSM_TYPE", "Selects the band", "kept"},
                        {"GSM", "Band only", "kept"},
                        {"wait", "No description available", "kept"},
                        {"LAST", "No description available", "kept"}};
  for (const Case& c : cases) {
    std::string description = "No description available", label = "kept";
    editing::LookUpCommandDescription(categories, c.word, description, label);
    EXPECT_EQ(description, c.description) << c.word;
    EXPECT_EQ(label, c.label) << c.word;
  }
}

TEST(SystemsFile, LoadsTheScrambledFile) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope program{dir.path()};  // the failed open writes its note there
  std::string stored;
  for (const std::string line : {"[Cat]", "#WAIT", "Param=1000"})
    stored += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  const auto path = dir.write("T610-systems.ini", stored);
  std::vector<CommandCategory> categories;
  ASSERT_TRUE(editing::LoadSystemsFile(path.string(), categories));
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].parameterText, "WAIT,1000\n");
  EXPECT_FALSE(editing::LoadSystemsFile((dir.path() / "missing.ini").string(), categories));
  EXPECT_TRUE(categories.empty());
}

// The T670's systems file lists the TETRA words, each a word of the step command table.
TEST(EditorDataFiles, T670SystemsFileListsTheTetraWords) {
  const auto categories = editing::parseSystemsText(testsupport::readFile(DIST_DIR "/Data/Init/T670-systems.ini"));
  std::vector<std::string> tetra;
  for (const auto& category : categories)
    for (const auto& row : editing::commandRows(category)) {
      EXPECT_GE(editing::FindStepCommand(row.name), 0) << row.name;
      if (row.name.find("TETRA") != std::string::npos) tetra.push_back(row.name);
    }
  EXPECT_EQ(tetra.size(), 11u);
}

}  // namespace

namespace {

// The data files the program folder starts with: every command of the T610 systems file is a word
// of the step command table, and the error texts cover every check result.
TEST(EditorDataFiles, SystemsFileAndErrorTexts) {
  const std::string text = testsupport::readFile(DIST_DIR "/Data/Init/T610-systems.ini");
  const auto categories = editing::parseSystemsText(text);
  ASSERT_GE(categories.size(), 3u);
  int commands = 0;
  for (const auto& category : categories)
    for (const auto& row : editing::commandRows(category)) {
      ++commands;
      EXPECT_GE(editing::FindStepCommand(row.name), 0) << row.name;
    }
  EXPECT_GT(commands, 40);
  const auto errors = editing::textLines(testsupport::readFile(DIST_DIR "/Data/Init/Checkerroreng.ini"));
  EXPECT_EQ(errors.size(), 37u);
  const std::string conversions = testsupport::readFile(DIST_DIR "/Data/Init/commands.ini");
  const editing::StepConversion conversion(conversions);
  for (const auto& entry : conversion.entries()) {
    ASSERT_EQ(entry[0], '$') << entry;  // only renamings: a field entry would rewrite current steps
    std::string word, parameters;
    editing::splitStepLine(entry.substr(entry.find(';') + 1), word, parameters);
    EXPECT_GE(editing::FindStepCommand(word), 0) << entry;
  }
}

}  // namespace
