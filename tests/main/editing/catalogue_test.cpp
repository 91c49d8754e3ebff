/*
 * Checks the table that maps each script command word to its edit handler, the catalogues behind
 * some of those handlers, and the editing of single script rows. The row tests use no real dialog:
 * a test puts a row into the scripted editor and queues an answer, and the edit function opens a
 * form and hands it to that answer. The test then compares both sides, the form as it was opened
 * and the row as it was written back. Tests of the table come first, since the row tests rely on
 * its routing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>

#include "main/editing/stepcatalogue.h"
#include "scripted_editor.h"
#include "tests/support/decimalcomma.h"

namespace {

using editing::StepEditForm;
using editingtest::ScriptedStepEditor;

// The table holds 233 command words and a closing \"End\" entry without a handler, 234 in all. The
// counts per handler add up to the same 233, so adding a word means raising both the size and its
// handler's count.
TEST(StepCommandTable, HoldsEveryWordOnceWithItsHandler) {
  const auto& table = editing::StepCommandTable();
  ASSERT_EQ(table.size(), 234u);
  EXPECT_STREQ(table.back().word, "End");
  EXPECT_EQ(table.back().handler, nullptr);
  std::map<std::string, int> perHandler;
  std::set<std::string> words;
  // The bound leaves out the closing entry, which is no command and is not to be found by a
  // look-up.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    ++perHandler[table[i].handlerName];
    EXPECT_TRUE(words.insert(table[i].word).second) << table[i].word;
    // The look-up must give the word's own position, because callers use the result as an index
    // into the table.
    EXPECT_EQ(editing::FindStepCommand(table[i].word), static_cast<int>(i)) << table[i].word;
  }
  const std::map<std::string, int> expected = {{"EditStepWithoutParameters", 59},
                                               {"EditStepText", 31},
                                               {"EditStepPromptTexts", 3},
                                               {"EditStepBerLoop", 1},
                                               {"EditStepInteger", 24},
                                               {"EditStepReal", 3},
                                               {"EditStepChoice", 28},
                                               {"EditStepTwoValues", 16},
                                               {"EditStepMeasurements", 14},
                                               {"EditStepCdmaParameterList", 34},
                                               {"EditStepParameterList", 10},
                                               {"EditStepComboDialog", 2},
                                               {"EditStepChannelConfig", 7},
                                               {"EditStepSms", 1}};
  EXPECT_EQ(perHandler, expected);
}

TEST(StepCommandTable, LookUpIsExact) {
  auto handlerOf = [](const std::string& word) {
    // A negative index means not found and must be caught before the cast to size_t, which would
    // turn it into a huge index.
    const int index = editing::FindStepCommand(word);
    return index < 0 ? std::string("-1")
                     : std::string(editing::StepCommandTable()[static_cast<size_t>(index)].handlerName);
  };
  EXPECT_EQ(handlerOf("TERM_BY_BS"), "EditStepWithoutParameters");
  EXPECT_EQ(handlerOf("term_by_bs"), "-1");
  // Neither case nor a trailing blank is forgiven, so the caller has to cut the word out of the
  // row exactly.
  EXPECT_EQ(handlerOf("TERM_BY_BS "), "-1");
  EXPECT_EQ(handlerOf(""), "-1");
  EXPECT_EQ(handlerOf("End"), "-1");
  EXPECT_EQ(handlerOf("Repeat"), "-1");
  EXPECT_EQ(handlerOf("TDSCDMA_HANDOVER_TO_GSM"), "EditStepParameterList");
  EXPECT_EQ(handlerOf("T790_REF_BLER"), "EditStepChoice");
  EXPECT_EQ(handlerOf("T790_THROUGHPUT"), "EditStepTwoValues");
  EXPECT_EQ(handlerOf("T790_DL_EPRE"), "EditStepText");
}

// Every word routed to the one-value handlers has its catalogue row (or the integer default).
TEST(StepCatalogue, RowsCoverTheirRoutedWords) {
  std::set<std::string> choice, real, prompt;
  for (const auto& r : editing::choiceCatalogue()) choice.insert(r.word);
  for (const auto& r : editing::realCatalogue()) real.insert(r.word);
  for (const auto& r : editing::promptCatalogue()) prompt.insert(r.word);
  int choices = 0, reals = 0, prompts = 0;
  for (const auto& entry : editing::StepCommandTable()) {
    const std::string handler = entry.handlerName;
    if (handler == "EditStepChoice") {
      EXPECT_TRUE(choice.count(entry.word)) << entry.word;
      ++choices;
    }
    if (handler == "EditStepReal") {
      EXPECT_TRUE(real.count(entry.word)) << entry.word;
      ++reals;
    }
    if (handler == "EditStepPromptTexts") {
      EXPECT_TRUE(prompt.count(entry.word)) << entry.word;
      ++prompts;
    }
  }
  // 28 different rows, 28 routed entries and a row for each of them together mean that no choice
  // row is left without a command.
  EXPECT_EQ(choice.size(), 28u);
  EXPECT_EQ(choices, 28);
  EXPECT_EQ(reals, 3);
  EXPECT_EQ(prompts, 3);
}

// Fixture for editing one row. The scripted editor fills two places in the context. The context is
// built from categories and editor, so it must stay declared after them. It sees later changes to
// categories, which the test on descriptions depends on.
struct Editing : ::testing::Test {
  std::vector<editing::CommandCategory> categories;
  ScriptedStepEditor editor;
  editing::StepEditContext context{categories, editor, editor};

  // Edits a one-row script; returns whether the row changed.
  bool edit(const std::string& line, ScriptedStepEditor::StepAnswer answer = nullptr) {
    editor.rows = {line};
    // Without a queued answer the form still opens but counts as cancelled, which lets a test look
    // at the form alone.
    if (answer) editor.stepAnswers.push_back(answer);
    return editing::editStepRow(context, 0);
  }
  // The form opened last. Forms pile up over the edits of one test, and at least one must have
  // been opened before this is called.
  const StepEditForm& form() const { return editor.stepForms.back(); }
};

TEST_F(Editing, NumberRowsOpenTheirRangeAndFallback) {
  struct Case {
    const char* line;
    int mode;
    int value, min, max;
    const char* written;
  };
  // A missing parameter and an empty one both give the command's fallback: WAIT and \"WAIT,\" open
  // with 1000. Otherwise the leading number counts and the rest is dropped, so \" -12x\" gives -12
  // and \"abc\" gives 0. The range is only handed to the form: -12 lies below the minimum of 1 and
  // is still written when the form is confirmed unchanged. Further parameters are lost, as in
  // TX_POWER,62,7, which becomes TX_POWER,62.
  const Case cases[] = {
      {"WAIT", editing::kModeInteger, 1000, 1, 32767, "WAIT,1000"},
      {"WAIT,", editing::kModeInteger, 1000, 1, 32767, "WAIT,1000"},
      {"CALL_BY_BS", editing::kModeInteger, 120, 1, 1000, "CALL_BY_BS,120"},
      {"GPRS_ATTACH", editing::kModeInteger, 120, 1, 1000, "GPRS_ATTACH,120"},
      {"EGPRS_ATTACH", editing::kModeInteger, 120, 1, 1000, "EGPRS_ATTACH,120"},
      {"HSDPA_DETACH", editing::kModeInteger, 140, 1, 1000, "HSDPA_DETACH,140"},
      {"CDMA_MS_REG_2ND_TESTSET", editing::kModeInteger, 30, 1, 400, "CDMA_MS_REG_2ND_TESTSET,30"},
      {"SET_TADV", editing::kModeInteger, 1, 0, 63, "SET_TADV,1"},
      {"AREA_CODE_LESS_THAN_OR_EQUAL", editing::kModeInteger, 0, 0, 999, "AREA_CODE_LESS_THAN_OR_EQUAL,0"},
      {"BLUETOOTH_DIRECT", editing::kModeInteger, 1, 1, 255, "BLUETOOTH_DIRECT,1"},
      {"TX_POWER,62,7", editing::kModeInteger, 62, 1, 99, "TX_POWER,62"},
      {"AGPS_WAIT", editing::kModeInteger, 1, 1, 99, "AGPS_WAIT,1"},
      {"WAIT, -12x", editing::kModeInteger, -12, 1, 32767, "WAIT,-12"},
      {"WAIT,abc", editing::kModeInteger, 0, 1, 32767, "WAIT,0"},
  };
  for (const Case& c : cases) {
    edit(c.line, ScriptedStepEditor::ok());
    ASSERT_FALSE(editor.stepForms.empty()) << c.line;
    EXPECT_EQ(form().mode, c.mode) << c.line;
    EXPECT_EQ(form().intValue, c.value) << c.line;
    EXPECT_EQ(form().intRange.min, c.min) << c.line;
    EXPECT_EQ(form().intRange.max, c.max) << c.line;
    EXPECT_EQ(editor.rows[0], c.written) << c.line;
  }
  // The form is still that of the last case, a WAIT row, hence its range in the second line of the
  // description.
  EXPECT_EQ(form().description, "No description available\nInsert a value between 1 and 32767");
}

TEST_F(Editing, RealRowsWriteOneDecimalInTheCLocale) {
  // Numbers are to be formatted under a decimal-comma locale here. A comma written into the row
  // would split -80.0 into two parameters, as the comma separates the fields.
  testsupport::DecimalCommaNumbers numbers;
  edit("CONFIG_BS_LEVEL", ScriptedStepEditor::ok());
  EXPECT_EQ(form().mode, editing::kModeReal);
  EXPECT_EQ(form().realValue, -80.0);
  EXPECT_EQ(form().realMin, -120.0);
  EXPECT_EQ(form().realMax, -20.0);
  EXPECT_EQ(form().description, "No description available\nInsert a value between -120.0 and -20.0");
  EXPECT_EQ(editor.rows[0], "CONFIG_BS_LEVEL,-80.0");
  // The number is kept with its one decimal while the surplus third field is dropped.
  edit("TETRA_CONFIG_BS_LEVEL,-95.5,3", ScriptedStepEditor::ok());
  EXPECT_EQ(form().realMin, -122.0);
  EXPECT_EQ(editor.rows[0], "TETRA_CONFIG_BS_LEVEL,-95.5");
  edit("POW_VOLT", ScriptedStepEditor::okWith([](StepEditForm& f) { f.realValue = 4.5; }));
  EXPECT_EQ(editor.rows[0], "POW_VOLT,4.5");
  if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed (the C-locale results above still hold)";
}

TEST_F(Editing, ChoiceRows) {
  struct Case {
    const char* line;
    const char* pick;  // nullptr: OK as opened
    const char* current;
    const char* written;
  };
  // NONE stands for no parameter: it is the current choice of a bare word, and picking it removes
  // the parameter, so BLUETOOTH,MAC becomes BLUETOOTH. Confirming keeps the first parameter only,
  // so GSM_TYPE,1800,5 becomes GSM_TYPE,1800. A comma in front of the word survives the edit.
  const Case cases[] = {
      {"BLUETOOTH", nullptr, "NONE", "BLUETOOTH"},
      {"BLUETOOTH", "MAC", "NONE", "BLUETOOTH,MAC"},
      {"BLUETOOTH,MAC", "NONE", "MAC", "BLUETOOTH"},
      {"GSM_TYPE", "900", "NONE", "GSM_TYPE,900"},
      {"GSM_TYPE,1800,5", nullptr, "1800", "GSM_TYPE,1800"},
      {"SET_TDSCDMA_RMC", "12 single", "NONE", "SET_TDSCDMA_RMC,12 single"},
      {"TIME_STAMP,", "Call established", "NONE", "TIME_STAMP,Call established"},
      {",GSM_TYPE,GSM900", "900", "GSM900", ",GSM_TYPE,900"},
  };
  for (const Case& c : cases) {
    edit(c.line, c.pick ? ScriptedStepEditor::pick(c.pick) : ScriptedStepEditor::ok());
    EXPECT_EQ(form().mode, editing::kModeChoice) << c.line;
    EXPECT_EQ(form().currentChoice, c.current) << c.line;
    EXPECT_EQ(editor.rows[0], c.written) << c.line;
  }
  // No answer is queued, so these two edits are cancelled and only the offered list is checked.
  edit("TDSCDMA_TYPE");
  EXPECT_EQ(form().choices, "33,34,35,36,37,39");
  edit("COUPLING_AUTO");
  EXPECT_EQ(form().choices, "850,900,1800,1900,850/1900,900/1800,WCDMA,CDMA/EVDO,TETRA,TDSCDMA");
}

TEST_F(Editing, ChoiceOkWithoutSelectionLeavesTheStep) {
  // Confirming with NONE writes the bare word again. The row is the same as before, so the edit
  // reports no change.
  EXPECT_FALSE(edit("TERM_BY_NB", ScriptedStepEditor::ok()));
  EXPECT_EQ(form().currentChoice, "NONE");
  EXPECT_FALSE(form().choices.empty());
  EXPECT_EQ(editor.rows[0], "TERM_BY_NB");
}

TEST_F(Editing, WordsWithoutParametersAndTextWords) {
  // A word without parameters is written back bare, so even a plain OK changes this row by
  // dropping the \"1\".
  EXPECT_TRUE(edit("MS_INFO,1", ScriptedStepEditor::ok()));
  EXPECT_EQ(form().mode, -1);
  EXPECT_EQ(editor.rows[0], "MS_INFO");

  // The text is everything after the first comma, with its own commas and empty fields, and must
  // come back unaltered.
  edit("LIMIT,a,,c", ScriptedStepEditor::ok());
  EXPECT_EQ(form().mode, editing::kModeText);
  EXPECT_EQ(form().textValue, "a,,c");
  EXPECT_EQ(editor.rows[0], "LIMIT,a,,c");
  edit("LIMIT,a,,c", ScriptedStepEditor::okWith([](StepEditForm& f) { f.textValue.clear(); }));
  // An emptied text keeps the comma after the word, unlike a choice set to NONE.
  EXPECT_EQ(editor.rows[0], "LIMIT,");
  // A row has to stay one line, so each carriage return and each line feed becomes a blank. The
  // pair after \"one\" therefore leaves two blanks, the single line feed after \"two\" leaves one.
  edit("REM,x", ScriptedStepEditor::okWith([](StepEditForm& f) { f.textValue = "one\r\ntwo\nthree"; }));
  EXPECT_EQ(editor.rows[0], "REM,one  two three");
}

TEST_F(Editing, UnknownWordsGetTheWholeLine) {
  // The form shows the row with its leading comma. The answer comes without one, and the comma is
  // put back: FOO,2 is written as \",FOO,2\".
  EXPECT_TRUE(edit(",FOO,1", ScriptedStepEditor::okWith([](StepEditForm& f) { f.textValue = "FOO,2"; })));
  EXPECT_EQ(form().title, "Unknown command");
  EXPECT_EQ(form().textValue, ",FOO,1");
  EXPECT_EQ(form().description, "No description available");
  EXPECT_EQ(editor.rows[0], ",FOO,2");
  // The look-up respects case, so the lower-case spelling of a known word is treated as unknown
  // and left as it stands.
  edit("term_by_bs", ScriptedStepEditor::ok());
  EXPECT_EQ(form().title, "Unknown command");
  EXPECT_EQ(editor.rows[0], "term_by_bs");
}

TEST_F(Editing, UnchangedOkAndCancelDoNotChangeTheScript) {
  // The result tells whether the text of the row differs, not whether the form was confirmed: OK
  // on 1000 writes the same text and gives false.
  EXPECT_FALSE(edit("WAIT,1000", ScriptedStepEditor::ok()));
  EXPECT_EQ(editor.rows[0], "WAIT,1000");
  EXPECT_FALSE(edit("WAIT,5"));  // cancelled
  EXPECT_EQ(editor.rows[0], "WAIT,5");
  EXPECT_TRUE(edit(",WAIT,5", ScriptedStepEditor::okWith([](StepEditForm& f) { f.intValue = 7; })));
  EXPECT_EQ(editor.rows[0], ",WAIT,7");
}

TEST_F(Editing, DescriptionsComeFromTheEquipment) {
  categories.resize(1);
  // Each line describes one command as word, description and label, parted by semicolons. The
  // description replaces the default sentence, and the number editor still adds its range below
  // it.
  categories[0].descriptionText = "WAIT;Waits;Time in ms:\nMS_INFO;Reads the reports;Label\n";
  edit("WAIT");
  EXPECT_EQ(form().description, "Waits\nInsert a value between 1 and 32767");
  EXPECT_EQ(form().valueLabel, "Time in ms:");
  edit("MS_INFO");
  EXPECT_EQ(form().description, "Reads the reports");
  EXPECT_EQ(form().valueLabel, "");  // this editor gets no caption
}

TEST_F(Editing, PromptTextsAndBerLoopGoThroughTheirEditors) {
  // USER_QUERY fills four texts. The row brings the first two, \"Passed?\" and \"Query\", the
  // answer adds the button texts at 2 and 3, and all four are written in that order.
  editor.rows = {"USER_QUERY,Passed?,Query"};
  editor.promptAnswers.push_back([](editing::PromptTextsForm f) -> std::optional<editing::PromptTextsForm> {
    f.texts[2] = "YES";
    f.texts[3] = "NO";
    return f;
  });
  EXPECT_TRUE(editing::editStepRow(context, 0));
  EXPECT_EQ(editor.promptForms.back().labels[3], "Text on Right Button:");
  EXPECT_EQ(editor.promptForms.back().texts[1], "Query");
  EXPECT_EQ(editor.rows[0], "USER_QUERY,Passed?,Query,YES,NO");

  // ORDER_NR has only two texts, so the third label is empty. Both are written even when empty,
  // which gives \"ORDER_NR,,\" and makes a plain OK count as a change.
  editor.rows = {"ORDER_NR"};
  editor.promptAnswers.push_back(
      [](editing::PromptTextsForm f) -> std::optional<editing::PromptTextsForm> { return f; });
  EXPECT_TRUE(editing::editStepRow(context, 0));
  EXPECT_EQ(editor.promptForms.back().labels[2], "");
  EXPECT_EQ(editor.rows[0], "ORDER_NR,,");

  // Missing parameters open as an empty kind and zeros. The answer sets kind and bits only, and
  // the untouched delay is still written as the closing 0.
  editor.rows = {"BER_LOOP"};
  editor.berAnswers.push_back([](editing::BerLoopForm f) -> std::optional<editing::BerLoopForm> {
    EXPECT_EQ(f.kind, "");
    EXPECT_EQ(f.bits, 0);
    EXPECT_EQ(f.delay, 0);
    EXPECT_EQ(f.kindChoices, "0,1,2,3");
    f.kind = "1";
    f.bits = 10000;
    return f;
  });
  EXPECT_TRUE(editing::editStepRow(context, 0));
  EXPECT_EQ(editor.rows[0], "BER_LOOP,1,10000,0");
}

// Here the word is not used to choose an editor: WAIT would otherwise open the number form. The
// text of the answer replaces the entire row, command word included.
TEST_F(Editing, WholeLineEditor) {
  editor.rows = {"WAIT,5"};
  editor.stepAnswers.push_back(ScriptedStepEditor::okWith([](StepEditForm& f) { f.textValue = "STOP"; }));
  EXPECT_TRUE(editing::editWholeStepRow(context, 0));
  EXPECT_EQ(form().title, "Edit");
  EXPECT_EQ(form().description, "Edit complete Command");
  EXPECT_EQ(editor.rows[0], "STOP");
}

}  // namespace
