// A T790 step composed in the Test Script Editor's model from the staged T790 systems file, saved
// protected, and run by the engine against the simulated T790: the saved step reaches the T790
// dispatcher with the fields the technician gave.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "main/editing/scriptfiles.h"
#include "main/editing/stepcatalogue.h"
#include "main/editing/systemsfile.h"
#include "t790_station.h"
#include "tests/main/editing/scripted_editor.h"

namespace enginetest {
namespace {

using editingtest::ScriptedStepEditor;
using t790sim::Value;

class T790EditorStep : public T790Station {
 protected:
  T790EditorStep() {
    routeWordsToSession(12, true);
  }
};

TEST_F(T790EditorStep, ACellStepComposedFromTheShippedSystemsFileRunsWithItsFields) {
  std::vector<editing::CommandCategory> categories;
  ASSERT_TRUE(editing::LoadSystemsFile(T790_STAGE_DIR "/Data/Init/T790-systems.ini", categories));

  // The equipment offers every word of the T790 dispatcher; find the cell step's template.
  std::set<std::string> offered;
  std::string lteType;
  for (const auto& category : categories) {
    const auto rows = editing::commandRows(category);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].name.rfind("T790_", 0) == 0) offered.insert(rows[i].name);
      if (rows[i].name == "T790_LTE_TYPE") lteType = editing::commandTemplate(category, static_cast<int>(i));
    }
  }
  EXPECT_EQ(offered, std::set<std::string>(t790::Session::kWords.begin(), t790::Session::kWords.end()));
  ASSERT_EQ(lteType, "T790_LTE_TYPE,7,10,-15");

  ScriptedStepEditor editor;
  editor.rows = {lteType};
  editor.stepAnswers.push_back(ScriptedStepEditor::okWith([](editing::StepEditForm& f) { f.textValue = "38,5,-20"; }));
  editing::StepEditContext context{categories, editor, editor};
  ASSERT_TRUE(editing::editStepRow(context, 0));
  ASSERT_EQ(editor.stepForms.size(), 1u);
  EXPECT_EQ(editor.stepForms[0].textValue, "7,10,-15");
  EXPECT_EQ(editor.stepForms[0].valueLabel, "Band,bandwidth in MHz,reference level in dBm:");
  ASSERT_EQ(editor.rows, std::vector<std::string>{"T790_LTE_TYPE,38,5,-20"});

  std::filesystem::create_directories(dir.path() / "Data/Scripts");
  const std::string plain = (dir.path() / "Data/Scripts/lte.rbt").string();
  std::string failed;
  ASSERT_TRUE(editing::writeScriptFiles(editor.rows, plain, editing::protectedTwinPath(plain), failed)) << failed;

  initialise();
  t790sim::rrcwire::ParameterStore cell(servers.rrc, freshLteCellParameters());
  selectScript(editing::protectedTwinPath(plain));
  if (!run.hasRegistry()) connect();
  run.OnRunTestScript();
  EXPECT_EQ(session.g_iT790Band, 38);
  EXPECT_EQ(cell.value("px_BandID"), "38");
  EXPECT_EQ(cell.value("px_duplexingscheme_cell1"), "1") << "band 38 is a TDD band";
  EXPECT_EQ(cell.value("ulBandwidth_cell1"), "2") << "5 MHz";
  EXPECT_EQ(cell.value("TX1 Reference Level"), "-20");
}

}  // namespace
}  // namespace enginetest
