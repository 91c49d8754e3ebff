// A script edited step by step in the editor's catalogue, saved plain and protected, and run by the
// engine against the simulated T610: the protected file runs the same steps as the plain one.
#include <gtest/gtest.h>

#include "main/editing/scriptfiles.h"
#include "main/editing/stepcatalogue.h"
#include "scripted_editor.h"
#include "tests/main/engine/station_run.h"

namespace {

using editingtest::ScriptedStepEditor;
using enginetest::vs;

class SavedScriptRun : public enginetest::StationRun {
 protected:
  // Edits each row in turn, answering every editor with OK after the given change.
  std::vector<std::string> edited(const std::vector<std::string>& rows,
                                  const std::vector<ScriptedStepEditor::StepAnswer>& answers) {
    std::vector<editing::CommandCategory> categories;
    ScriptedStepEditor editor;
    editor.rows = rows;
    editing::StepEditContext context{categories, editor, editor};
    for (size_t row = 0; row < rows.size(); ++row) {
      editor.stepAnswers.push_back(answers[row]);
      editing::editStepRow(context, static_cast<int16_t>(row));
    }
    return editor.rows;
  }
  void runSaved(const std::string& name) {
    display.selection = (dir.path() / "Data/Scripts" / name).string() + ",Maker,X100,";
    run.OnRunTestScript();
  }
};

TEST_F(SavedScriptRun, ProtectedAndPlainScriptsRunTheEditedSteps) {
  const auto text = [](const char* value) {
    return ScriptedStepEditor::okWith([value](editing::StepEditForm& f) { f.textValue = value; });
  };
  const std::vector<std::string> rows =
      edited({"SCPI_CMD", "FIXTEXT", ",FIXTEXT,Skipped", "WAIT,abc"},
             {text(":SYST:BEEP,1"), text("Hello"), text("Disabled"),
              ScriptedStepEditor::okWith([](editing::StepEditForm& f) { f.intValue = 100; })});
  ASSERT_EQ(rows, (vs{"SCPI_CMD,:SYST:BEEP,1", "FIXTEXT,Hello", ",FIXTEXT,Disabled", "WAIT,100"}));
  std::filesystem::create_directories(dir.path() / "Data/Scripts");
  std::string failed;
  ASSERT_TRUE(editing::writeScriptFiles(rows, (dir.path() / "Data/Scripts/edited.rbt").string(),
                                        editing::protectedTwinPath((dir.path() / "Data/Scripts/edited.rbt").string()),
                                        failed))
      << failed;

  runSaved("edited.rbe");
  const vs protectedCommands = set.commands();
  EXPECT_NE(std::find(protectedCommands.begin(), protectedCommands.end(), ":SYST:BEEP,1"), protectedCommands.end());
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Hello|", "Print-out|PASS", "Test finished|"}));
  const std::string protectedResult = resultFile();
  EXPECT_NE(protectedResult.find("FIXTEXT,Hello\r\n"), std::string::npos);
  EXPECT_EQ(protectedResult.find("Disabled"), std::string::npos);
  EXPECT_EQ(display.result, "PASS");

  set.clearCommands();
  display = enginetest::RecordingDisplay();
  runSaved("edited.rbt");
  EXPECT_EQ(set.commands(), protectedCommands);
  EXPECT_EQ(resultFile(), protectedResult);
}

}  // namespace
