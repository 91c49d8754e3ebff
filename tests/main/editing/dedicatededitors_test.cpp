// The measurement, channel-configuration, call-mode and SMS editors through the step catalogue:
// what each opens with for a step and the line a confirmed editor writes.
#include <gtest/gtest.h>

#include <set>

#include "PrintLayout.h"
#include "main/editing/stepcatalogue.h"
#include "scripted_editor.h"

namespace dedicatedtest {

using editingtest::ScriptedStepEditor;
using editing::CallModeForm;
using editing::ChannelConfigForm;
using editing::MeasurementForm;
using editing::SmsForm;

// One scripted editor fills both editor arguments of the context, so a test queues answers on it,
// edits a row and then reads the forms it recorded. The context is declared last because its
// initialiser names the other two members, and members are initialised in declaration order.
struct DedicatedEditors : ::testing::Test {
  std::vector<editing::CommandCategory> categories;
  ScriptedStepEditor editor;
  editing::StepEditContext context{categories, editor, editor};

  // Edits a one-row script; gives the row afterwards.
  std::string edit(const std::string& line) {
    // Replaces the whole script, so the step under test is row 0 on each call. Queued answers and
    // recorded forms are not reset here, which is why the tests can index the forms by case
    // afterwards.
    editor.rows = {line};
    editing::editStepRow(context, 0);
    return editor.rows[0];
  }
};

// Builds an answer that confirms the dialog. With the default nullptr the form goes back as it was
// opened, so the written line shows what the editor makes of the step by itself; otherwise the
// change is applied to the form before OK.
template <typename Form>
ScriptedStepEditor::Answer<Form> ok(std::function<void(Form&)> change = nullptr) {
  return ScriptedStepEditor::okWithForm<Form>(change);
}

TEST(MeasurementCatalogue, RoutedWordsHaveTheirSlotsAndLists) {
  // A set, so a word that stood twice in the command table would count once: 14 is the number of
  // distinct words routed to this handler.
  std::set<std::string> routed;
  for (const auto& entry : editing::StepCommandTable())
    if (std::string(entry.handlerName) == "EditStepMeasurements") routed.insert(entry.word);
  EXPECT_EQ(routed.size(), 14u);
  for (const std::string& word : routed) EXPECT_NE(editing::findMeasurementRow(word), nullptr) << word;

  struct Case {
    const char* word;
    int settings;
    size_t items;  // "Select All" included
  };
  const Case cases[] = {{"TX_ALL", 1, 7},   {"TX_ALL_GPRS", 2, 7},  {"TX_ALL_EGPRS", 2, 12},
                        {"TETRA_TX_ALL", 1, 8}, {"RBER_ALL", 0, 4}, {"MODULATION_ALL", 1, 11},
                        {"MS_REPORT", 1, 3}, {"ACPM", 2, 12},       {"ACPM_GSM", 2, 12},
                        {"ACPM_EGPRS", 2, 12}, {"TETRA_BER", 3, 5},  {"WIFI_ROUTER_TEST", 0, 8}};
  for (const Case& c : cases) {
    const editing::MeasurementRow* row = editing::findMeasurementRow(c.word);
    ASSERT_NE(row, nullptr) << c.word;
    int settings = 0;
    // An unused slot has an empty label, so a slot counts when its first character is not the
    // terminator. The label is dereferenced without a check and must not be null.
    for (const auto& slot : row->settings) settings += *slot.label != '\0';
    EXPECT_EQ(settings, c.settings) << c.word;
    EXPECT_EQ(printout::Items(row->measurements).size(), c.items) << c.word;
  }
  const std::vector<std::string> egprs = printout::Items(editing::findMeasurementRow("TX_ALL_EGPRS")->measurements);
  // The micro sign is the single byte B5, not a two-byte UTF-8 sequence. The escape ends before
  // the s because s is no hex digit; a letter from a to f there would be read as part of it.
  EXPECT_EQ(egprs[8], "Burst Length (\xB5s)");
  EXPECT_EQ(printout::Items(editing::findMeasurementRow("ACPM")->measurements)[4], "+//- 400 kHzl");
  EXPECT_EQ(printout::Items(editing::findMeasurementRow("ACPM_GSM")->measurements)[4], "+//- 400 kHz");
  EXPECT_EQ(editing::findMeasurementRow("MODULATION_ALL")->measurements,
            editing::findMeasurementRow("HSDPA_MODULATION_ALL")->measurements);
}

TEST_F(DedicatedEditors, MeasurementStepsOpenAndWrite) {
  struct Case {
    const char* line;
    std::function<void(MeasurementForm&)> change;
    const char* written;
  };
  // A written line is the word, its settings in slot order and then the selected measurement.
  // TX_ALL_GPRS without fields becomes 1,1,0: counter 1, timeslot 1, selection 0. RBER_ALL has no
  // settings, so its single field is the selection. TETRA_BER has three settings, which gives
  // 1,1,-122 before the 0.
  const Case cases[] = {
      {"TX_ALL_GPRS", nullptr, "TX_ALL_GPRS,1,1,0"},
      {"TX_ALL,5,5", nullptr, "TX_ALL,5,5"},
      {"TETRA_BER", nullptr, "TETRA_BER,1,1,-122,0"},
      {"RBER_ALL,3", nullptr, "RBER_ALL,3"},
      {"ACPM,MAX,4,6", nullptr, "ACPM,MAX,4,6"},
      // A choice the list does not offer is written back as read.
      {"ACPM,PEAK,4,6", nullptr, "ACPM,PEAK,4,6"},
      {"TX_ALL_USF,2,3,9", [](MeasurementForm& f) { f.settings[1].currentChoice = "4"; f.selection = 0; },
       "TX_ALL_USF,2,4,0"},
  };
  // One answer is queued right before each edit, and each edit opens one form, so
  // measurementForms[i] belongs to cases[i]. The checks after the loop depend on that: inserting a
  // case at the front shifts their indexes.
  for (const Case& c : cases) {
    editor.measurementAnswers.push_back(ok<MeasurementForm>(c.change));
    EXPECT_EQ(edit(c.line), c.written) << c.line;
  }
  const MeasurementForm& gprs = editor.measurementForms[0];
  EXPECT_EQ(gprs.settings[0].value, 1);
  EXPECT_EQ(gprs.settings[1].currentChoice, "1");
  EXPECT_FALSE(gprs.settings[2].present());
  EXPECT_EQ(gprs.selection, 0);
  EXPECT_EQ(editor.measurementForms[1].selection, 5);
}

TEST(MeasurementForm, SlotListsAndRanges) {
  const editing::MeasurementRow* row = editing::findMeasurementRow("TX_ALL_GPRS");
  // A present but empty counter reads 0, which OK refuses; an empty timeslot selects the second entry.
  MeasurementForm form = editing::FillMeasurementForm("TX_ALL_GPRS", row->settings, row->measurements, {"", ""}, "");
  EXPECT_EQ(form.settings[0].value, 0);
  const editing::ChoiceList timeslots = editing::measurementSlotChoices(form.settings[1]);
  EXPECT_EQ(timeslots.entries, (std::vector<std::string>{"1", "2", "3", "4"}));
  // The selection counts from zero, so 1 stands for the entry "2". A step without a timeslot field
  // opens at "1" instead, as the GPRS case above shows: a missing field and an empty one are
  // filled differently.
  EXPECT_EQ(timeslots.selected, 1);
  // The result is the index of the first slot outside its range, or -1 when none is. The same
  // index goes to slotRangeRefusal, whose text must match to the last of its 17 trailing blanks.
  // The upper bound belongs to the range, so 10 passes below.
  EXPECT_EQ(editing::FirstSlotOutOfRange(form), 0);
  EXPECT_EQ(editing::slotRangeRefusal(form, 0), "TX_ALL_GPRS:\n\nInsert a value between 1 and 10" + std::string(17, ' '));
  form.settings[0].value = 10;
  EXPECT_EQ(editing::FirstSlotOutOfRange(form), -1);

  const editing::MeasurementRow* tetra = editing::findMeasurementRow("TETRA_BER");
  form = editing::FillMeasurementForm("TETRA_BER", tetra->settings, tetra->measurements, {"1", "1", "-39"}, "");
  EXPECT_EQ(editing::FirstSlotOutOfRange(form), 2);  // both bounds negative: still a range
  form.settings[2].value = -122;
  EXPECT_EQ(editing::FirstSlotOutOfRange(form), -1);
}

TEST_F(DedicatedEditors, ChannelConfigurationSteps) {
  struct Case {
    const char* line;
    std::function<void(ChannelConfigForm&)> change;
    const char* written;
  };
  // Levels are written with one decimal, so -60 becomes -60.0, while the number after
  // CONFIG_TCH_MSLEVEL's channel is cut to a whole one: 5.9 gives 5, not 6. A last field that is a
  // number, such as 62, opens as the entry CHANNEL with the number held separately, and the number
  // is what gets written.
  const Case cases[] = {
      {"CONFIG_CH,-60.5,7,MID", nullptr, "CONFIG_CH,-60.5,7,MID"},
      {"CONFIG_CH,-60,7,62", nullptr, "CONFIG_CH,-60.0,7,62"},
      {"CONFIG_TCH_MSLEVEL,LOW,3", [](ChannelConfigForm& f) { f.msLevel13 = 5.9; }, "CONFIG_TCH_MSLEVEL,LOW,5"},
      {"SET_BCCH,BCCH_UP", nullptr, "SET_BCCH,BCCH_UP"},
      {"SET_BCCH", nullptr, "SET_BCCH,0"},
      {"TETRA_CONFIG_CH", nullptr, "TETRA_CONFIG_CH,0.0,2,0"},
      {"CONFIG_GPRS_CH,-70,5,7,HIGH_UP", nullptr, "CONFIG_GPRS_CH,-70.0,5,7,HIGH_UP"},
      {"CONFIG_EGPRS_CH,-70,5,7,120", [](ChannelConfigForm& f) { f.channelNumber = 121; },
       "CONFIG_EGPRS_CH,-70.0,5,7,121"},
      {"TETRA_PAGING_SENSITIVITY,-100,-80,2.5", nullptr, "TETRA_PAGING_SENSITIVITY,-100.0,-80.0,2.5"},
      {"CONFIG_CH,-75,20,MID", [](ChannelConfigForm& f) { f.channel = "CHANNEL"; f.channelNumber = 10087; },
       "CONFIG_CH,-75.0,20,10087"},
  };
  for (const Case& c : cases) {
    editor.channelAnswers.push_back(ok<ChannelConfigForm>(c.change));
    EXPECT_EQ(edit(c.line), c.written) << c.line;
  }
  // Form 1 comes from the line ending in 62 and form 5 from TETRA_CONFIG_CH without fields, so
  // these indexes follow the order of the cases.
  EXPECT_EQ(editor.channelForms[1].channel, "CHANNEL");
  EXPECT_EQ(editor.channelForms[1].channelNumber, 62);
  EXPECT_EQ(editor.channelForms[5].timeslot, "2");

  // The TD-SCDMA word is no entry of the command table; its opener reads it as CONFIG_CH.
  editor.rows = {"TDSCDMA_CONFIG_CH,-75,20,MID"};
  editor.channelAnswers.push_back(ok<ChannelConfigForm>());
  // The opener is called directly with the fields already split, since editStepRow finds its
  // handler by the word. The written row keeps the word as given, even though it is read as
  // CONFIG_CH.
  EXPECT_TRUE(editing::OpenChannelConfigEditor(context, "TDSCDMA_CONFIG_CH", {"-75", "20", "MID"}, 0, "d"));
  EXPECT_EQ(editor.rows[0], "TDSCDMA_CONFIG_CH,-75.0,20,MID");
}

TEST(ChannelConfigForm, ListsAndInputsByWord) {
  using V = std::vector<std::string>;
  EXPECT_EQ(editing::channelConfigChannels("TDSCDMA_CONFIG_CH"), (V{"LOW", "MID", "HIGH", "CHANNEL"}));
  EXPECT_EQ(editing::channelConfigChannels("TETRA_CONFIG_CH"), (V{"LOW", "MID", "HIGH", "CHANNEL"}));
  EXPECT_EQ(editing::channelConfigChannels("SET_BCCH").back(), "BCCH_UP");
  EXPECT_EQ(editing::channelConfigChannels("CONFIG_CH").size(), 7u);

  const editing::ChannelConfigLayout tetra = editing::channelConfigLayout("TETRA_CONFIG_CH");
  EXPECT_TRUE(tetra.timeslot && tetra.bsLevel && tetra.channel);
  EXPECT_FALSE(tetra.msLevel13);
  // The timeslot input takes its caption from msLevel13Label although the msLevel13 input itself
  // is absent, so the label has to be set even when that flag is false.
  EXPECT_EQ(tetra.msLevel13Label, "Timeslot");
  const editing::ChannelConfigLayout paging = editing::channelConfigLayout("TETRA_PAGING_SENSITIVITY");
  EXPECT_FALSE(paging.channel);
  // This word reuses the level inputs under other captions: in its line above, -80 is the stop
  // level and 2.5 the step width.
  EXPECT_EQ(paging.msLevel24Label, "StopLevel");
  EXPECT_EQ(paging.bsLevelLabel, "StepWidth");
  EXPECT_EQ(editing::channelConfigLayout("CONFIG_CH").msLevel13Label, "MS Level");
  EXPECT_FALSE(editing::channelConfigLayout("SET_BCCH").bsLevel);

  // A channel an entry begins with keeps its text; an empty one selects nothing.
  ChannelConfigForm form = editing::FillChannelConfigForm("CONFIG_CH", {"-60", "7", "mi"}, "");
  // Lower-case "mi" still finds entry 1, so the match ignores case and accepts a beginning. The
  // line keeps "mi" and is not completed to the entry's spelling.
  EXPECT_EQ(editing::channelConfigSelection(form), 1);
  EXPECT_EQ(editing::ChannelConfigLine(form), "CONFIG_CH,-60.0,7,mi");
  form = editing::FillChannelConfigForm("CONFIG_CH", {"-60", "7", ""}, "");
  EXPECT_EQ(editing::channelConfigSelection(form), -1);
  // The empty channel still leaves its comma, so the line keeps the same number of places.
  EXPECT_EQ(editing::ChannelConfigLine(form), "CONFIG_CH,-60.0,7,");
}

TEST_F(DedicatedEditors, CallModeSteps) {
  struct Case {
    const char* line;
    std::function<void(CallModeForm&)> change;
    const char* written;
  };
  // Picks a system by its name through SelectCallSystem, which also brings the dependent fields in
  // line with the new system. A name the list lacks leaves the form unchanged, and the comparison
  // of the written line then fails.
  auto choose = [](const char* system) {
    return [system](CallModeForm& f) {
      for (size_t i = 0; i < f.systems.size(); ++i)
        if (f.systems[i] == system) editing::SelectCallSystem(f, static_cast<int>(i));
    };
  };
  // The chosen system decides which fields follow it. Moving SPEECH,30 to HSDPA-LOOPBACK inserts a
  // test mode pair and keeps the 30; LOOPBACK without a number gets 120, while LOOPBACK_MODE1 gets
  // none. Going from TMO,1,2,3 to T1M drops the old fields and writes channel 0.
  const Case cases[] = {
      {"CALL_BY_NB,SPEECH,30", nullptr, "CALL_BY_NB,SPEECH,30"},
      {"CALL_BY_NB,SPEECH,30", choose("HSDPA-LOOPBACK"), "CALL_BY_NB,HSDPA-LOOPBACK,BER,MAX-THROUGHPUT,30"},
      {"CALL_BY_NB,LOOPBACK_MODE1", nullptr, "CALL_BY_NB,LOOPBACK_MODE1"},
      {"CALL_BY_NB,LOOPBACK", nullptr, "CALL_BY_NB,LOOPBACK,120"},
      {"CALL_BY_NB,HSDPA-LOOPBACK,BER+BLER,TX-MEAS,60", nullptr, "CALL_BY_NB,HSDPA-LOOPBACK,BER+BLER,TX-MEAS,60"},
      {"TETRA_TYPE,TMO", choose("TTM"), "TETRA_TYPE,TTM,NONRESIDUAL"},
      {"TETRA_TYPE,TTM,RESIDUAL", nullptr, "TETRA_TYPE,TTM,RESIDUAL"},
      {"TETRA_TYPE,T1M,5", nullptr, "TETRA_TYPE,T1M,5"},
      {"TETRA_TYPE,TMO,1,2,3", choose("T1M"), "TETRA_TYPE,T1M,0"},
  };
  for (const Case& c : cases) {
    editor.callModeAnswers.push_back(ok<CallModeForm>(c.change));
    EXPECT_EQ(edit(c.line), c.written) << c.line;
  }
  const CallModeForm& speech = editor.callModeForms[0];
  EXPECT_EQ(speech.systems, (std::vector<std::string>{"HSDPA-LOOPBACK", "LOOPBACK", "LOOPBACK_MODE1", "SPEECH"}));
  EXPECT_EQ(speech.systemSelected, 3);
  EXPECT_FALSE(speech.testModeShown);
  EXPECT_TRUE(speech.numberShown);
  // Form 6 is the TTM,RESIDUAL case, confirmed without a change. Its field is a test mode, whereas
  // form 7, T1M, uses the number input and captions it "Channel".
  const CallModeForm& ttm = editor.callModeForms[6];
  EXPECT_TRUE(ttm.testModeShown);
  EXPECT_FALSE(ttm.numberShown);
  EXPECT_EQ(ttm.testModeLabel, "Ber Loop Type");
  EXPECT_EQ(ttm.testModes[static_cast<size_t>(ttm.testModeSelected)], "RESIDUAL");
  EXPECT_EQ(editor.callModeForms[7].numberLabel, "Channel");
}

TEST_F(DedicatedEditors, SmsStep) {
  editor.smsAnswers.push_back(ok<SmsForm>());
  EXPECT_EQ(edit("SMS_SEND"), "SMS_SEND,,,1");
  EXPECT_EQ(editor.smsForms[0].mode, "MANUAL");
  editor.smsAnswers.push_back(ok<SmsForm>([](SmsForm& f) { f.text = "Hello\r\nworld"; f.messageClass = "2"; }));
  // The carriage return and the line feed each become a blank, hence two blanks between the words.
  // The text must stay on one line because a step is one row of the script. The fourth field,
  // AUTOMATIC, is not written back.
  EXPECT_EQ(edit("SMS_SEND,0123,Hi,1,AUTOMATIC"), "SMS_SEND,0123,Hello  world,2");
  EXPECT_EQ(edit("SMS_SEND,0123,Hi\xB5,1"), "SMS_SEND,0123,Hi\xB5,1");  // cancelled
  EXPECT_EQ(editor.smsForms.back().text, "Hi\xB5");
}

}  // namespace dedicatedtest

namespace dedicatedtest {

// Every word of the command table opens exactly one editor for a step written without fields.
TEST_F(DedicatedEditors, EveryWordOpensItsEditor) {
  // Sums the recorded forms over all the dialog kinds listed here. A new kind has to be added to
  // the sum, or the words that open it will fail the check for one more form.
  auto opened = [this] {
    return editor.stepForms.size() + editor.promptForms.size() + editor.berForms.size() +
           editor.parameterForms.size() + editor.twoValueForms.size() + editor.measurementForms.size() +
           editor.channelForms.size() + editor.callModeForms.size() + editor.smsForms.size();
  };
  size_t words = 0;
  for (const auto& entry : editing::StepCommandTable()) {
    if (entry.handler == nullptr) continue;
    ++words;
    const size_t before = opened();
    // No answer is queued, so the dialog is cancelled and the row must stay the bare word.
    // Defaults shown in a form must not reach the script without OK.
    edit(entry.word);
    EXPECT_EQ(opened(), before + 1) << entry.word;
    EXPECT_EQ(editor.rows[0], entry.word) << "cancelled";
  }
  // Counts table entries that have a handler, so adding or removing a routed word means changing
  // this number.
  EXPECT_EQ(words, 233u);
}

}  // namespace dedicatedtest
