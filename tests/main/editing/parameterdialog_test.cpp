/*
 * Runs script lines through the parameter dialog and checks the form it opens with, the line it
 * writes and when it refuses OK. A ParameterStep holds one scripted editor and a temporary
 * settings path; its edit puts a line in row 0, queues at most one answer and lets editStepRow do
 * the rest, after which form and line show the outcome. Later tests compare the command table with
 * the parameter catalogues, look at single catalogue cells and vary the settings file that decides
 * the list for WIFI_TEST.
 */
#include "main/editing/parameterdialog.h"

#include <gtest/gtest.h>

#include <map>

#include "main/editing/stepcatalogue.h"
#include "scripted_editor.h"
#include "services/DeviceSettings.h"
#include "tests/support/tempdir.h"

namespace {

using editing::ParameterForm;
using editingtest::ScriptedStepEditor;

// Exact, case-sensitive search that gives the first match or -1. Callers must check for -1 before
// using the result as an index.
int entryIndex(const editing::ParameterRow& row, const std::string& entry) {
  for (size_t i = 0; i < row.entries.size(); ++i)
    if (row.entries[i] == entry) return static_cast<int>(i);
  return -1;
}

// A step edited by double-click on row 0, the parameter dialog answered by the test.
struct ParameterStep {
  std::vector<editing::CommandCategory> categories;
  ScriptedStepEditor editor;
  testsupport::TempDir dir;
  // Built from dir, so dir has to be declared first. This is just a path: no file is created here,
  // and a test that needs one writes it before calling edit.
  std::string settingsPath = (dir.path() / "Config" / "Settings.xml").string();

  // The default answer confirms the form unchanged. Passing nullptr gives an empty answer: nothing
  // is queued, the dialog counts as cancelled and the result is false. False alone therefore does
  // not tell a refusal from a cancel; refusedForms does.
  bool edit(const std::string& line, ScriptedStepEditor::ParameterAnswer answer = ScriptedStepEditor::okParameters()) {
    editor.rows = {line};
    // True when the dialog was confirmed: an answer was given and OK was not refused.
    const bool answered = static_cast<bool>(answer);
    // The answer is moved from here, so whether there was one had to be noted beforehand.
    if (answered) editor.parameterAnswers.push_back(std::move(answer));
    // Refusals pile up in the editor across edits. Comparing with the count taken before this edit
    // lets one ParameterStep run many lines without an earlier refusal affecting a later result.
    const size_t refused = editor.refusedForms.size();
    editing::StepEditContext c{categories, editor, editor, settingsPath};
    editing::editStepRow(c, 0);
    return answered && editor.refusedForms.size() == refused;
  }
  // Refers to the most recently opened form, so an edit must have opened one first. Another edit
  // adds a form and may leave an old reference dangling; fetch it again after each edit.
  const ParameterForm& form() const { return editor.parameterForms.back(); }
  std::string line() const { return editor.rows[0]; }
  // OK after picking the entry of a row (and typing into its edit field when text is given).
  static ScriptedStepEditor::ParameterAnswer pick(int row, const std::string& entry, const char* text = nullptr) {
    // Captures by copy because the answer runs later, inside edit: entry becomes a string of its
    // own, but text stays a bare pointer and must outlive the call, as a literal does.
    return [=](ParameterForm form) -> std::optional<ParameterForm> {
      editing::ParameterRow& r = form.rows[static_cast<size_t>(row)];
      const int index = entryIndex(r, entry);
      // An ASSERT cannot be used in a lambda that returns a value, so a missing entry is reported
      // and the code goes on with index -1.
      EXPECT_GE(index, 0) << entry;
      // Selecting comes before typing, since a selection can fill the edit field with a default.
      // In the other order that default could take the place of the typed text.
      editing::SelectParameterEntry(form, row, index);
      if (text) r.editText = text;
      return form;
    };
  }
};

// The lookup is on the whole value, case-sensitive and without trimming: "LO" becomes "LOW", but "
// LO" and "prim" come back unchanged, as do words that are already in their current form and the
// empty string.
TEST(NormalizeChoiceWord, MapsOldFormsExactlyAndLeavesOthers) {
  const std::map<std::string, std::string> rows = {{"SAME", "NULL"},
                                                   {"SKIP", "NULL"},
                                                   {"PRIME", "PRIMARY"},
                                                   {"PRIM", "PRIMARY"},
                                                   {"FIRST", "PRIMARY"},
                                                   {"1", "PRIMARY"},
                                                   {"1ST", "PRIMARY"},
                                                   {"SECOND", "SECONDARY"},
                                                   {"SEC", "SECONDARY"},
                                                   {"2", "SECONDARY"},
                                                   {"2ND", "SECONDARY"},
                                                   {"CELL", "US800"},
                                                   {"CELLULAR", "US800"},
                                                   {"KOREAN", "KPCS"},
                                                   {"KOR", "KPCS"},
                                                   {"PCS", "USPCS"},
                                                   {"US1900", "USPCS"},
                                                   {"NMT_450", "NMT450"},
                                                   {"450 MHZ", "NMT450"},
                                                   {"450", "NMT450"},
                                                   {"NMT-450", "NMT450"},
                                                   {"CONT", "CONTROL"},
                                                   {"LO", "LOW"},
                                                   {"MIDDLE", "MID"},
                                                   {"MED", "MID"},
                                                   {"HI", "HIGH"},
                                                   {"TRAFF", "TRAFFIC"},
                                                   {"TRAF", "TRAFFIC"},
                                                   {"CONFIGURATION", "CONFIG"},
                                                   {"DEFAULT", "CONFIG"},
                                                   {"DEF", "CONFIG"},
                                                   {"MIN", "MINIMUM"},
                                                   {"ALT", "ALTERNATING"},
                                                   {"skip", "skip"},
                                                   {"prim", "prim"},
                                                   {"3", "3"},
                                                   {"", ""},
                                                   {"MID", "MID"},
                                                   {" LO", " LO"}};
  for (const auto& [value, word] : rows) EXPECT_EQ(editing::NormalizeChoiceWord(value), word) << value;
}

TEST(ParameterDialog, OkWithoutChangeWritesTheLineBack) {
  // Number fields after CALL_BY_MS (place 4) and VOICE_BY_UE (place 5) ride in their row's edit field.
  ParameterStep s;
  // Five fields go into four rows: -60, 5 and MID take one row each, and CALL_BY_MS shares the
  // last row with its number 0123. The number stays text, so its leading zero survives.
  ASSERT_TRUE(s.edit("WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0123"));
  const ParameterForm& f = s.form();
  EXPECT_EQ(f.count, 4);
  // The dialog grows by 48 for each row on top of a fixed 175, which makes 367 for these four
  // rows.
  EXPECT_EQ(f.height(), 48 * 4 + 175);
  EXPECT_EQ(f.rows[0].selectedEntry(), "MANUAL");
  EXPECT_EQ(f.rows[0].editText, "-60");
  EXPECT_EQ(f.rows[1].editText, "5");
  EXPECT_EQ(f.rows[2].selectedEntry(), "MID");
  EXPECT_FALSE(f.rows[2].editEnabled);
  EXPECT_EQ(f.rows[3].selectedEntry(), "CALL_BY_MS");
  EXPECT_EQ(f.rows[3].editText, "0123");
  EXPECT_TRUE(f.rows[3].editEnabled);
  EXPECT_EQ(s.line(), "WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0123");

  // These lines already have the spelling the dialog writes, so OK must return them character for
  // character. CHANGE_CCCH ends in two empty fields that have to survive, because its seven places
  // are written even when the last ones are empty.
  const std::vector<std::string> same = {"WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,MID,VOICE_BY_UE,0123,30",
                                         "TDSCDMA_HANDOVER_TO_GSM,GSM1800,-70,3,LOW,RMC,10",
                                         "CDMA_TRAF,PRIMARY,TRAFFIC,3,55",
                                         "CHANGE_CCCH,US800,MID,,-60,310,,",
                                         "EVDO_CHANGE_CCH,AWS,LOW,SECTOR_ID,-50,CONFIG,MCC,CONFIG,REVA,R38400",
                                         "CDMA_POWER_CTRL,UP,RESET",
                                         "QUERY_CMD,*IDN?,,,10"};
  for (const std::string& line : same) {
    ASSERT_TRUE(s.edit(line)) << line;
    EXPECT_EQ(s.line(), line);
  }
}

TEST(ParameterDialog, FieldsFindTheirEntries) {
  struct Case {
    const char* line;
    int row;
    const char* selected;
    const char* editText;
    const char* written;
  };
  // Fields are first put through the old-word table and then looked up without regard to case, and
  // the entry's own spelling is written: "on" gives ON, CELL gives US800. NULL is written as an
  // empty field, so SKIP, null and an empty field all give "SET_AWGN,,-5". The row numbers count
  // from zero.
  const Case cases[] = {
      // "1" is looked up as PRIMARY, which "NULL,_" lacks: MANUAL with the value as typed.
      {"CDMA_REL_BY_MS,1,0", 0, "MANUAL", "1", "CDMA_REL_BY_MS,1,0"},
      {"SET_AWGN,SKIP,-5", 0, "NULL", "", "SET_AWGN,,-5"},
      {"SET_AWGN,null,-5", 0, "NULL", "", "SET_AWGN,,-5"},
      {"SET_AWGN,,-5", 0, "NULL", "", "SET_AWGN,,-5"},
      {"SET_AWGN,on,-5", 0, "ON", "", "SET_AWGN,ON,-5"},
      {"CDMA_TRAF,PRIM,MID,CONFIG,CONFIG", 0, "PRIMARY", "", "CDMA_TRAF,PRIMARY,MID,CONFIG,CONFIG"},
      {"CDMA_TRAF,CELL,HI,DEF,CONFIG", 1, "HIGH", "", "CDMA_TRAF,US800,HIGH,CONFIG,CONFIG"},
      {"CDMA_POWER_CONTROL,ALT,NULL", 0, "ALTERNATING", "", "CDMA_POWER_CONTROL,ALTERNATING"},
      // A value no entry of a list without MANUAL offers is kept and written back.
      {"CDMA_DRATE,DOUBLE", 0, "DOUBLE", "", "CDMA_DRATE,DOUBLE"},
      // More fields than places: only the places are written.
      {"CDMA_LEVEL,-60,7,8", 0, "MANUAL", "-60", "CDMA_LEVEL,-60"},
      {"CDMA_CALL_BY_BS,0,9999999999,30", 1, "MANUAL", "9999999999", "CDMA_CALL_BY_BS,0,9999999999,30"},
      {"MS_REG,10,1,PCS,25,32768,10", 4, "MANUAL", "32768", "MS_REG,10,1,USPCS,25,32768,10"},
  };
  for (const Case& k : cases) {
    // A new step for each case, so the form and line checked below cannot come from the case
    // before.
    ParameterStep s;
    ASSERT_TRUE(s.edit(k.line)) << k.line;
    const editing::ParameterRow& row = s.form().rows[static_cast<size_t>(k.row)];
    EXPECT_EQ(row.selectedEntry(), k.selected) << k.line;
    EXPECT_EQ(row.editText, k.editText) << k.line;
    EXPECT_EQ(s.line(), k.written) << k.line;
  }
}

TEST(ParameterDialog, RowStateFollowsTheSelection) {
  ParameterStep s;
  // BLER in row 5 fills an empty edit field with 100 and writes it after the word.
  ASSERT_TRUE(s.edit("WORLDHANDOVER_EDGE,-60,5,5,MID_UP,TX", ParameterStep::pick(4, "BLER")));
  // With pick 4, the zero-based index of the fifth row, TX is replaced by BLER, and the default
  // text adds a field at the end: the line grows from six fields to seven.
  EXPECT_EQ(s.line(), "WORLDHANDOVER_EDGE,-60,5,5,MID_UP,BLER,100");
  ASSERT_TRUE(s.edit("WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,MID,RMC,30", ParameterStep::pick(4, "VOICE_BY_UE")));
  // RMC has no number, VOICE_BY_UE does. Its default 1234567890 goes in right after the word and
  // moves the 30 one place on, so what a field means depends on the word before it.
  EXPECT_EQ(s.line(), "WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,MID,VOICE_BY_UE,1234567890,30");
  ASSERT_TRUE(s.edit("WORLDHANDOVER,-60,5,MID,CALL_BY_BS", ParameterStep::pick(3, "CALL_BY_MS", "0456")));
  // CALL_BY_BS carried no number; the one typed after the selection is written behind the new
  // word.
  EXPECT_EQ(s.line(), "WORLDHANDOVER,-60,5,MID,CALL_BY_MS,0456");
  // Leaving MANUAL disables the field; its text stays but is not written.
  ASSERT_TRUE(s.edit("WORLDHANDOVER,-60,5,123,CALL_BY_BS", ParameterStep::pick(2, "HIGH")));
  EXPECT_EQ(s.line(), "WORLDHANDOVER,-60,5,HIGH,CALL_BY_BS");
  // A line break typed into a value becomes a blank.
  ASSERT_TRUE(s.edit("CALL_BY_MS,0123,30", ParameterStep::pick(0, "MANUAL", "01\r\n23")));
  // Two characters were typed, so two blanks are written, just as in the SMS text. A raw line
  // break would split the step over two rows.
  EXPECT_EQ(s.line(), "CALL_BY_MS,01  23,30");
}

TEST(ParameterDialog, OkChecksTheEnabledRanges) {
  // The limits are tested one step beyond: 10000000000 exceeds the largest caller ID by 1, and
  // 32769 fails where 32768 is accepted in the cases above. With a range set, an empty text is
  // refused as well, since it holds no number to compare.
  const char* refused[] = {"WORLDHANDOVER,-130,5,MID,CALL_BY_BS", "WORLDHANDOVER,-60,,MID,CALL_BY_BS",
                           "CDMA_CALL_BY_BS,0,10000000000,30", "MS_REG,10,1,USPCS,25,32769,10",
                           "CALL_BY_MS"};  // an empty Timeout with a range
  for (const char* line : refused) {
    ParameterStep s;
    EXPECT_FALSE(s.edit(line)) << line;
    // Tells a refusal from a cancel, because edit returns false for both. After a refusal the row
    // must still hold the old line, even if other fields would have been valid.
    EXPECT_EQ(s.editor.refusedForms.size(), 1u) << line;
    EXPECT_EQ(s.line(), line);
  }
  const char* accepted[] = {"REGISTRATION_2,-50,25,,0,10000",  // no range: an empty text passes
                            "CDMA_CALL_BY_BS,NULL,NULL,0",     // NULL disables the field
                            "INIT_CMD,1,9600,NONE,99999"};
  for (const char* line : accepted) {
    ParameterStep s;
    EXPECT_TRUE(s.edit(line)) << line;
    // Confirms that OK went through without a refusal; a range is checked only while its edit
    // field is enabled, so a row set to NULL passes.
    EXPECT_TRUE(s.editor.refusedForms.empty()) << line;
  }
}

TEST(ParameterDialog, NullLeavesOutOnlyTrailingOmittedFields) {
  ParameterStep s;
  ASSERT_TRUE(s.edit("CDMA_POWER_CONTROL,UP,RESET", ParameterStep::pick(1, "NULL")));
  // RESET was the last place, and NULL there removes the field together with its comma. A line
  // that never had the field opens with NULL as well, so plain UP also stays as it is.
  EXPECT_EQ(s.line(), "CDMA_POWER_CONTROL,UP");
  ASSERT_TRUE(s.edit("CDMA_POWER_CTRL,UP"));
  EXPECT_EQ(s.line(), "CDMA_POWER_CTRL,UP");
  ASSERT_TRUE(s.edit("EVDO_CLOSE_SESSION,SKIP"));
  // The single place is omitted too, which leaves the bare word with no trailing comma.
  EXPECT_EQ(s.line(), "EVDO_CLOSE_SESSION");
  // The open cells and NULL elsewhere: an empty field keeps the later places.
  ASSERT_TRUE(s.edit("CDMA_FER_VERR,10,-60,-10,0,TRUE,NULL,1"));
  EXPECT_EQ(s.line(), "CDMA_FER_VERR,10,-60,-10,0,TRUE,,1");
  ASSERT_TRUE(s.edit("CDMA_TX_WQU,10,5,1", ParameterStep::pick(1, "NULL")));
  // Here NULL stands between two values. Leaving it out would make the 1 slide into the second
  // place, so an empty field is written instead.
  EXPECT_EQ(s.line(), "CDMA_TX_WQU,10,,1");
  ASSERT_TRUE(s.edit("QUERY_CMD,*IDN?,1,OK,10", ParameterStep::pick(1, "NULL")));
  EXPECT_EQ(s.line(), "QUERY_CMD,*IDN?,,OK,10");

  // An omitted NULL before a field in use is written empty, so the later field keeps its place.
  std::array<editing::ParameterEntry, editing::kParameterRows> entries;
  // The closing true lets a trailing NULL be dropped from the line; C has it set to false. The
  // rows after C are not filled, which does no harm because the count passed below is at most 3.
  entries[0] = {"A", "NULL,ON", "", 0, editing::kNoRange, editing::kNoRange, "", true};
  entries[1] = {"B", "NULL,ON", "", 0, editing::kNoRange, editing::kNoRange, "", true};
  entries[2] = {"C", "NULL,ON", "", 0, editing::kNoRange, editing::kNoRange, "", false};
  // With NULL, ON, ON the first place could be omitted but has values after it, so the result is
  // "W,,ON,ON". The two calls that follow pass a count of 2, which leaves C out: ON, NULL gives
  // "W,ON", and NULL, NULL gives just "W".
  EXPECT_EQ(editing::RebuildParameterLine(editing::FillParameterForm("W", 3, "", entries, {"NULL", "ON", "ON"})),
            "W,,ON,ON");
  EXPECT_EQ(editing::RebuildParameterLine(editing::FillParameterForm("W", 2, "", entries, {"ON", "NULL"})), "W,ON");
  EXPECT_EQ(editing::RebuildParameterLine(editing::FillParameterForm("W", 2, "", entries, {"NULL", "NULL"})), "W");
}

TEST(ParameterDialog, SelectionRowsStartAtTheirInitialSelection) {
  ParameterStep s;
  // The nullptr answer cancels, so the form shows the opening state and the row stays the bare
  // word.
  EXPECT_FALSE(s.edit("CDMA_FER_VERR", nullptr));
  const ParameterForm& f = s.form();
  // The edit field holds the catalogue's initial selection even though NULL is the selected entry.
  // The number is there ready for when the entry changes.
  EXPECT_EQ(f.rows[5].editText, "2047");
  EXPECT_EQ(f.rows[5].selectedEntry(), "NULL");
  EXPECT_FALSE(f.rows[5].itemList.empty());
  EXPECT_EQ(f.rows[0].editText, "");
  EXPECT_EQ(s.line(), "CDMA_FER_VERR");
  EXPECT_FALSE(s.edit("EVDO_PER", nullptr));
  // The same number is checked in the catalogue test further down as the initialSelection of this
  // place, so changing the catalogue affects both tests.
  EXPECT_EQ(s.form().rows[4].editText, "1031");
  EXPECT_EQ(s.form().rows[4].selectedEntry(), "CONFIG");
  EXPECT_FALSE(s.edit("EVDO_MOBILE_ID", nullptr));
  EXPECT_EQ(s.form().rows[0].editText, "3");
}

// Maps each word to the number of rows its dialog must show. The loop looks up the words of the
// command table here, so a newly routed word needs an entry as well as a higher total at the end.
TEST(ParameterCatalogues, EveryRoutedWordHasItsPlaces) {
  const std::map<std::string, int> places = {{"CDMA_CALL_BY_BS", 3},
                                             {"CDMA_CALL_BY_MS", 3},
                                             {"CDMA_REL_BY_MS", 2},
                                             {"MS_REG", 6},
                                             {"CDMA_TRAF", 4},
                                             {"CDMA_HOFF_TRAF", 4},
                                             {"CHANGE_CCCH", 7},
                                             {"CDMA_LEVEL", 1},
                                             {"CDMA_POWER_CONTROL", 2},
                                             {"CDMA_POWER_CTRL", 2},
                                             {"SET_AWGN", 2},
                                             {"CDMA_DRATE", 1},
                                             {"CDMA_FER_SETUP", 5},
                                             {"CDMA_FER_SET", 5},
                                             {"CDMA_FER_SETTING", 5},
                                             {"CDMA_FER_VERR", 7},
                                             {"CDMA_TX_WQU", 3},
                                             {"CDMA_POW", 3},
                                             {"AMPS_HOFF", 3},
                                             {"AMPS_STD_TX", 2},
                                             {"EVDO_CHANGE_CCH", 9},
                                             {"EVDO_TRAF", 5},
                                             {"EVDO_HOFF", 2},
                                             {"EVDO_LEVEL", 1},
                                             {"EVDO_POWER_CONTROL", 2},
                                             {"EVDO_OPEN_SESSION", 4},
                                             {"EVDO_CLOSE_SESSION", 1},
                                             {"EVDO_CONNECT", 2},
                                             {"EVDO_CLOSE_CONNECT", 1},
                                             {"EVDO_MOBILE_ID", 2},
                                             {"EVDO_FTAP_PARAMS", 4},
                                             {"EVDO_PER_SETUP", 4},
                                             {"EVDO_PER", 5},
                                             {"EVDO_TX_WQU", 6},
                                             {"WCDMA_HANDOVER_TO_GSM", 6},
                                             {"TDSCDMA_HANDOVER_TO_GSM", 6},
                                             {"CALL_BY_MS", 2},
                                             {"WORLDHANDOVER", 4},
                                             {"WORLDHANDOVER_EDGE", 5},
                                             {"INIT_CMD", 4},
                                             {"QUERY_CMD", 4},
                                             {"SCPI_QUERY", 4},
                                             {"WIFI_TEST", 4},
                                             {"REGISTRATION_2", 5}};
  int routed = 0;
  for (const editing::StepCommandEntry& e : editing::StepCommandTable()) {
    // An entry may have no handler name, and building a std::string from a null pointer is
    // undefined, hence the empty fallback.
    const std::string handler = e.handlerName ? e.handlerName : "";
    if (handler != "EditStepCdmaParameterList" && handler != "EditStepParameterList") continue;
    ++routed;
    // Stops the test with the word's name; without it, the at call below would throw for a word
    // that is not listed.
    ASSERT_TRUE(places.count(e.word)) << e.word;
    ParameterStep s;
    // The comma adds one empty field, so the dialog opens from a field that is present but empty
    // and not from a bare word.
    EXPECT_FALSE(s.edit(std::string(e.word) + ",", nullptr)) << e.word;  // cancelled
    ASSERT_EQ(s.editor.parameterForms.size(), 1u) << e.word;
    EXPECT_EQ(s.form().word, e.word);
    EXPECT_EQ(s.form().count, places.at(e.word)) << e.word;
    // Rows past the count must be blank, so that nothing of another word's layout shows up in the
    // unused places.
    for (int k = s.form().count; k < editing::kParameterRows; ++k) {
      const editing::ParameterRow& row = s.form().rows[static_cast<size_t>(k)];
      EXPECT_TRUE(row.name.empty() && row.entries.empty() && row.itemList.empty()) << e.word << " " << k;
    }
  }
  // Equal to the number of words in the map, so with no word routed twice, none of the map's words
  // can be missing from the command table.
  EXPECT_EQ(routed, 44);
}

TEST(ParameterCatalogues, CellsOfTheTables) {
  using editing::findParameterRow;
  const auto& list = editing::parameterListCatalogue();
  // The lookups return pointers, so equality means both words lead to the same row and a change to
  // one changes the other.
  EXPECT_EQ(findParameterRow(list, "QUERY_CMD"), findParameterRow(list, "SCPI_QUERY"));
  EXPECT_EQ(findParameterRow(list, "WIFI_TEST"), nullptr);  // only as list A or B
  const auto& measurements = editing::cdmaMeasurementCatalogue();
  EXPECT_EQ(findParameterRow(measurements, "CDMA_FER_SET"), findParameterRow(measurements, "CDMA_FER_SETTING"));
  // A word is found just in its own catalogue: this one belongs to the measurements, not to the
  // calls.
  EXPECT_EQ(findParameterRow(editing::cdmaCallCatalogue(), "CDMA_FER_SETUP"), nullptr);

  const editing::ParameterSpec& callerId =
      findParameterRow(editing::cdmaCallCatalogue(), "CDMA_CALL_BY_BS")->parameters[1];
  EXPECT_STREQ(callerId.label, "10 digit Caller ID");
  // Ten nines do not fit in a 32-bit integer but are exact in a double, so the limit can be
  // compared without rounding.
  EXPECT_EQ(callerId.max, 9999999999.0);
  const editing::ParameterSpec& amps = findParameterRow(measurements, "AMPS_STD_TX")->parameters[1];
  // The trailing blank is part of the label, so trimming the table would fail here.
  EXPECT_STREQ(amps.label, "Printout Number ");
  EXPECT_EQ(amps.initialSelection, 15);
  EXPECT_STREQ(amps.itemList, "Select All,RF Frequency Error,RF Power,SAT Frequency Error,SAT Deviation");
  const editing::ParameterSpec& per = findParameterRow(editing::evdoMeasurementCatalogue(), "EVDO_PER")->parameters[4];
  EXPECT_EQ(per.initialSelection, 1031);
  // Compares the text of the two lists, so the two words must offer the same items in the same
  // order.
  EXPECT_STREQ(per.itemList, findParameterRow(measurements, "CDMA_TX_WQU")->parameters[1].itemList);
  const auto* close = findParameterRow(editing::evdoSessionCatalogue(), "EVDO_CLOSE_CONNECT");
  EXPECT_TRUE(close->parameters[0].omitIfNull);
  const editing::ParameterSpec& query = findParameterRow(list, "QUERY_CMD")->parameters[1];
  EXPECT_EQ(query.min, -9999999999999.0);
  EXPECT_STREQ(query.name, "PRINTOUT");
}

TEST(ParameterCatalogues, WifiTestListFollowsTheKitSetting) {
  struct Case {
    const char* settings;  // nullptr: no settings file
    const char* list;
  };
  // The key sits inside this fixed frame, so the files differ in just the key and its value.
  const std::string head = "<?xml version=\"1.0\"?>\n<Settings><Add_Ext_Device>";
  const std::string tail = "</Add_Ext_Device></Settings>\n";
  auto kit = [&](const std::string& value) {
    return head + "<DC745_WiFi_activ>" + value + "</DC745_WiFi_activ>" + tail;
  };
  // The cases below keep bare pointers into these strings, so the strings have to be named
  // variables that live until the loop ends. A temporary would leave the pointers dangling.
  const std::string withKit1 = kit("1"), withKit0 = kit("0"), empty = kit(""), spaced = kit("01"),
                    noKey = head + "<DC743_WiFi_activ>1</DC743_WiFi_activ>" + tail;
  // List A needs the value to be exactly "1". "01" gives B, so the value is compared as text and
  // not as a number; 0, an empty value, another key and a missing file give B too.
  const Case cases[] = {{withKit1.c_str(), "A"}, {withKit0.c_str(), "B"}, {empty.c_str(), "B"},
                        {spaced.c_str(), "B"},   {noKey.c_str(), "B"},    {nullptr, "B"}};
  for (const Case& k : cases) {
    // Each case gets its own temporary directory. With a shared one, the last case, which writes
    // no file, would find the settings of the case before it.
    ParameterStep s;
    // Written before edit, because the setting is looked up while the step is being opened.
    if (k.settings) s.dir.write("Config/Settings.xml", k.settings);
    ASSERT_TRUE(s.edit("WIFI_TEST,3,EXTENDED,2,10"));
    const ParameterForm& f = s.form();
    const bool listA = std::string(k.list) == "A";
    EXPECT_EQ(f.rows[0].itemList, listA ? "Select All,MAC,PING" : "Select All,MAC,TX PER,RX PER") << k.list;
    // List A's second place has no name: no list; the field is written back as read.
    EXPECT_EQ(f.rows[1].name, listA ? "" : "Mode");
    // The place without a name has no entries to choose from, so EXTENDED can't be matched there;
    // it must still come back unchanged in the line checked next.
    EXPECT_EQ(f.rows[1].entries.empty(), listA);
    EXPECT_EQ(s.line(), "WIFI_TEST,3,EXTENDED,2,10");
  }
}

}  // namespace
