#include "main/editing/twovalueeditor.h"

#include <gtest/gtest.h>

#include "main/editing/stepcatalogue.h"
#include "scripted_editor.h"

namespace {

using editing::TwoValueForm;
using editingtest::ScriptedStepEditor;

struct TwoValueStep {
  std::vector<editing::CommandCategory> categories;
  ScriptedStepEditor editor;

  // Opens the step on row 0 and answers OK after the change (none: Cancel).
  void edit(
      const std::string& line, std::function<void(TwoValueForm&)> change = [](TwoValueForm&) {}) {
    editor.rows = {line};
    if (change)
      editor.twoValueAnswers.push_back([change](TwoValueForm form) -> std::optional<TwoValueForm> {
        change(form);
        return form;
      });
    editing::StepEditContext c{categories, editor, editor};
    editing::editStepRow(c, 0);
  }
  const TwoValueForm& form() const { return editor.twoValueForms.back(); }
  std::string line() const { return editor.rows[0]; }
};

TEST(TwoValueEditor, LayoutsReadAndWriteTheirFields) {
  struct Case {
    const char* line;
    const char* written;  // after OK without a change
  };
  const Case cases[] = {
      {"LAP,5,STOP", "LAP,5,STOP"},
      {"LAP", "LAP,0,"},
      {"START_BLER_USF,100,2", "START_BLER_USF,100,2"},
      {"REGISTRATION,YES,30", "REGISTRATION,YES,30"},
      {"WCDMA_BER,10,-95", "WCDMA_BER,10,-95.0"},
      {"TDSCDMA_BLER,3,-101.25", "TDSCDMA_BLER,3,-101.2"},
      {"GSM_SENSITIVITY,0,-102.5", "GSM_SENSITIVITY,,-102.5"},
      {"WCDMA_SENSITIVITY,2,0.1", "WCDMA_SENSITIVITY,2,0.1"},
      {"CLOSED_LOOP,UP,5,9", "CLOSED_LOOP,UP,5"},            // more than two fields: two are kept
      {"T790_THROUGHPUT,-70,12", "T790_THROUGHPUT,-70,12"},  // a value no entry offers is kept
  };
  for (const Case& k : cases) {
    TwoValueStep s;
    s.edit(k.line);
    EXPECT_EQ(s.line(), k.written) << k.line;
  }
}

TEST(TwoValueEditor, RowsShowTheirFields) {
  TwoValueStep s;
  s.edit("LAP,5,STOP", nullptr);
  EXPECT_EQ(s.form().upperLabel, "Mode");
  EXPECT_EQ(s.form().lowerLabel, "Counter");
  EXPECT_EQ(s.form().counter, 5);
  EXPECT_EQ(s.form().currentChoice, "STOP");
  EXPECT_FALSE(s.form().showsCountAndValue());
  editing::ChoiceList list = editing::twoValueChoices(s.form());
  ASSERT_EQ(list.entries, (std::vector<std::string>{"START", "STOP"}));
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(s.line(), "LAP,5,STOP");  // cancelled

  s.edit("WCDMA_BER,10,-95", nullptr);
  EXPECT_TRUE(s.form().showsCountAndValue());
  EXPECT_EQ(s.form().count, 10);
  EXPECT_DOUBLE_EQ(s.form().realValue, -95.0);

  // The search for the current choice begins at the second entry and wraps round.
  TwoValueForm f = editing::FillTwoValueForm("REGISTRATION", "Type", "YES,CLEAR,CLEVER", "T", {"cle"}, "");
  list = editing::twoValueChoices(f);
  EXPECT_EQ(list.entries, (std::vector<std::string>{"CLEAR", "CLEVER", "YES"}));
  EXPECT_EQ(list.selected, 1);
  f.currentChoice = "";
  EXPECT_EQ(editing::twoValueChoices(f).selected, -1);

  s.edit("CLOSED_LOOPII,DOWN,3", [](TwoValueForm& form) {
    form.currentChoice = "UP";
    form.counter = 7;
  });
  EXPECT_EQ(s.line(), "CLOSED_LOOPII,UP,7");
}

TEST(TwoValueEditor, CatalogueCoversTheRoutedWords) {
  int routed = 0;
  for (const editing::StepCommandEntry& e : editing::StepCommandTable()) {
    if (!e.handlerName || std::string(e.handlerName) != "EditStepTwoValues") continue;
    ++routed;
    TwoValueStep s;
    s.edit(e.word, nullptr);
    ASSERT_EQ(s.editor.twoValueForms.size(), 1u) << e.word;
    EXPECT_FALSE(s.form().upperLabel.empty()) << e.word;
    EXPECT_EQ(s.form().choices.empty(), s.form().showsCountAndValue()) << e.word;
  }
  EXPECT_EQ(routed, 16);
}

}  // namespace
