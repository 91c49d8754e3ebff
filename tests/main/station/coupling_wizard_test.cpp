// The coupling factor wizard's model: the band catalogue per mode, the band and feature texts with
// their refusals, default values, the step sequences with every refusal, the coupling-method page,
// Save Values through a recording writer and the texts the measurement reads.
#include <gtest/gtest.h>

#include "CouplingWizardModel.h"
#include "tests/support/tempdir.h"

namespace cplwizardtest {

// The tag before the comma decides which list a row can join. The text mixes both kinds of line
// end, puts a space before one comma and ends with a row that has no comma, so the loader must
// trim and skip. "#B , GSM 900" is expected as "GSM 900", while the "#X" row and the last row turn
// up in none of the expected lists.
const std::string kCatalogue =
    "#B , GSM 900\r\n#B,GSM 1800\n#B,WCDMA BAND I\n#B,LTE Band 7\n#F,GPRS\n#F,WCDMA Loopback Mode 1\n"
    "#F,WCDMA Speech Call\n#C,US800\n#L,LTE Band 13\n#C,USPCS\n#E,CDMA\n#E,EV-DO\n#E,AGPS\n#E,Data\n"
    "#T,TETRA 400 MHz\n#T,TETRA 800 MHz\n#K,TETRA Voice\n#X,Ignored\nno comma here\n";

// Drops the tool tips and keeps the row order, so a comparison with a plain list of texts also
// checks the order of the catalogue.
std::vector<std::string> texts(const std::vector<CatalogueRow>& rows) {
  std::vector<std::string> out;
  for (const CatalogueRow& row : rows) out.push_back(row.text);
  return out;
}

// A wizard in a mode with the Model Editor's technology text, its boxes recorded.
struct Wizard {
  // The mode and the callbacks are set before LoadBandLists, because the choice of rows depends on
  // the mode and the technology text. The lambdas hold this, so a Wizard must stay where it was
  // built: a copy's callbacks would still read and write the first object.
  Wizard(int mode, std::string technology, std::string product = "T610") : tech(std::move(technology)) {
    model.mode = mode;
    // Returns the member at the time of the call, as the coupler callback does. A test can
    // therefore change wizard.coupler after construction and the next PrepareCouplerPage sees it.
    model.technologyText = [this] { return tech; };
    // Captured by value, because the constructor's parameter is gone by the time the model asks
    // for the name.
    model.productName = [product] { return product; };
    model.configuredCoupler = [this] { return coupler; };
    model.errorBox = [this](const std::string& text) { boxes.push_back(text); };
    model.InitCouplerPage();
    model.LoadBandLists(&kCatalogue);
  }
  // Looks for an exact text, first among the bands and then among the features. A band goes
  // through ClickBand so that the model's own click rules run, such as the single tick of TETRA,
  // while a feature's flag is set directly.
  void tick(const std::string& text, bool on = true) {
    for (auto* rows : {&model.catalogue.bands, &model.catalogue.features})
      for (size_t i = 0; i < rows->size(); ++i)
        if ((*rows)[i].text == text) {
          if (rows == &model.catalogue.bands)
            model.ClickBand(static_cast<int>(i), on);
          else
            (*rows)[i].ticked = on;
          return;
        }
    // Without this failure a misspelt row text would look like a row left unticked, and the test
    // would go on to check the wrong situation.
    ADD_FAILURE() << "no row " << text;
  }
  // Next as the frame does it: a refusal keeps the step, a step switch prepares its page.
  std::string next() {
    // Next only reports what should happen. Storing the new step is left to the caller, which is
    // why this helper has to do it before the following call can continue from there.
    const StepOutcome outcome = model.Next();
    // Returning here leaves model.step as it was, so a test can correct the input and call next()
    // again from the same page.
    if (!outcome.refusal.empty()) return outcome.refusal;
    // The page is prepared on the way into step 2, after the bands were ticked, since the coupler
    // kind it picks depends on them.
    if (outcome.step == 2) model.PrepareCouplerPage();
    // A step of -1 means no move. The empty string returned below therefore says only that nothing
    // was refused, and the tests check model.step separately.
    if (outcome.step >= 0) model.step = outcome.step;
    return std::string();
  }
  CouplingWizardModel model;
  std::string tech;
  // Leads to kind 2 with automatic position finding for bands such as GSM 900 or US800. Tests that
  // need another starting kind overwrite it before the page is prepared.
  std::string coupler = "C716 + C721 RF Shield (Standard Shuttle)";
  // Holds messages sent through errorBox. They are separate from the refusals, which come back in
  // StepOutcome and do not appear here.
  std::vector<std::string> boxes;
};

// Builds a new Wizard for each case because the constructor loads the catalogue, so a later change
// of mode or technology would not by itself exchange the rows.
TEST(CouplingCatalogue, BranchesPerModeAndTechnology) {
  struct Case {
    int mode;
    const char* technology;
    std::vector<std::string> bands, features;
    bool cdma;
  };
  const std::vector<std::string> gsmBands{"GSM 900", "GSM 1800", "WCDMA BAND I", "LTE Band 7"};
  const std::vector<std::string> gsmFeatures{"GPRS", "WCDMA Loopback Mode 1", "WCDMA Speech Call"};
  const std::vector<std::string> cdmaFeatures{"CDMA", "EV-DO", "AGPS", "Data"};
  // "CDMA / LTE" takes the "#L" rows together with the "#C" rows in file order, which puts LTE
  // Band 13 between US800 and USPCS. "CDMA 2000" leaves the "#L" row out. Mode 3 is CDMA even with
  // an empty technology, and "TETRA" in mode 2 still gets the GSM lists.
  const Case cases[] = {
      {1, "CDMA 2000", gsmBands, gsmFeatures, false},  // mode 1 never reads the technology
      {2, "CDMA / LTE", {"US800", "LTE Band 13", "USPCS"}, cdmaFeatures, true},
      {2, "CDMA 2000", {"US800", "USPCS"}, cdmaFeatures, true},
      {3, "", {"US800", "USPCS"}, cdmaFeatures, true},
      {2, "2000 CDMA", gsmBands, gsmFeatures, false},  // the digits must follow a character
      {4, "TETRA", {"TETRA 400 MHz", "TETRA 800 MHz"}, {"TETRA Voice"}, false},
      {5, "", {"TETRA 400 MHz", "TETRA 800 MHz"}, {"TETRA Voice"}, false},
      {2, "TETRA", gsmBands, gsmFeatures, false},
  };
  for (const Case& c : cases) {
    Wizard wizard(c.mode, c.technology);
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.technology);
    EXPECT_EQ(texts(wizard.model.catalogue.bands), c.bands);
    EXPECT_EQ(texts(wizard.model.catalogue.features), c.features);
    EXPECT_EQ(wizard.model.cdma, c.cdma);
  }
  Wizard gsm(1, "");
  // Row 2 is "WCDMA BAND I", whose tip is filled in while the catalogue loads. The GSM row has an
  // empty tip, and the lookup wants the exact text: one trailing space already gives no tip.
  EXPECT_EQ(gsm.model.catalogue.bands[2].toolTip, "UMTS 2100");
  EXPECT_EQ(gsm.model.catalogue.bands[0].toolTip, "");
  EXPECT_EQ(WcdmaBandToolTip("WCDMA BAND VIII"), "UMTS 900");
  EXPECT_EQ(WcdmaBandToolTip("WCDMA BAND I "), "");
  // Without the file nothing is loaded and the step is not set.
  CouplingWizardModel unread;
  // Any step other than the starting one would do here; it makes a reset by the failed load
  // visible.
  unread.step = 4;
  EXPECT_FALSE(unread.LoadBandLists(nullptr));
  EXPECT_EQ(unread.step, 4);
  EXPECT_FALSE(unread.catalogue.loaded);
}

// Covers three kinds of result: an empty string after a refusal, the marker "NOCDMABANDS", and a
// list joined with commas. In the list the texts are in capitals without spaces, so "LTE Band 13"
// becomes "LTEBAND13".
TEST(CouplingCatalogue, SelectedBandsRefusalsAndTetraSingleTick) {
  Wizard wcdmaOnT650(1, "", "T650");
  wcdmaOnT650.tick("GSM 900");
  wcdmaOnT650.tick("WCDMA BAND I");
  // One unsupported band voids the whole selection: GSM 900 is ticked too, yet nothing is
  // returned.
  EXPECT_EQ(wcdmaOnT650.model.GetSelectedBands(), "");
  EXPECT_EQ(wcdmaOnT650.boxes, std::vector<std::string>{"WCDMA Bands not supported by T660/T650!"});

  Wizard lte(2, "CDMA / LTE");
  lte.tick("LTE Band 13");
  // The marker differs from the empty string, so a caller can tell an LTE band without a CDMA band
  // from no usable selection.
  EXPECT_EQ(lte.model.GetSelectedBands(), "NOCDMABANDS");
  EXPECT_EQ(lte.boxes, std::vector<std::string>{"LTE Bands are not supported alone in model Editor!"});
  // Ticked after the LTE band but listed before it, because the result follows the catalogue and
  // not the order of the clicks.
  lte.tick("US800");
  EXPECT_EQ(lte.model.GetSelectedBands(), "US800,LTEBAND13");

  Wizard gsm(1, "");
  gsm.tick("GSM 900");
  gsm.tick("WCDMA BAND I");
  gsm.tick("WCDMA Speech Call");
  gsm.tick("GPRS");
  EXPECT_EQ(gsm.model.GetSelectedBands(), "GSM900,WCDMABANDI");
  EXPECT_EQ(gsm.model.GetSelectedDataModes(), "GPRS,WCDMASPEECHCALL");
  EXPECT_TRUE(gsm.boxes.empty());

  Wizard tetra(4, "TETRA");
  tetra.tick("TETRA 400 MHz");
  // The second click replaces the first, so just the 800 MHz band is left in the result.
  tetra.tick("TETRA 800 MHz");
  EXPECT_EQ(tetra.model.GetSelectedBands(), "TETRA800MHZ");
}

// The keys come from the ticks: "TETRA 400 MHz" gives RX400 and TX400 with three values each. For
// USPCS, "CDMA" gives the RX and TX lines, "EV-DO" adds a second pair with the EVDO prefix, and
// "AGPS" adds one line with a single value.
TEST(CouplingCatalogue, DefaultValuesOfHandEntry) {
  Wizard tetra(5, "");
  tetra.tick("TETRA 400 MHz");
  EXPECT_EQ(tetra.model.GetDefaultCouplingValues(), "RX400=20.0,20.0,20.0\nTX400=20.0,20.0,20.0\n");
  Wizard cdma(3, "CDMA 2000");
  cdma.tick("USPCS");
  cdma.tick("CDMA");
  cdma.tick("EV-DO");
  cdma.tick("AGPS");
  EXPECT_EQ(cdma.model.GetDefaultCouplingValues(),
            "RXUSPCS=20.0,20.0,20.0\nTXUSPCS=20.0,20.0,20.0\nEVDORXUSPCS=20.0,20.0,20.0\nEVDOTXUSPCS=20.0,20.0,20.0\n"
            "AGPS=20.0\n");
}

// Walks 0, 2, 4, 6, 7 and provokes a refusal at each page before passing it, which shows that a
// refused Next can be repeated after the input is corrected.
TEST(CouplingWizardSteps, ModeOneSequenceWithEveryRefusal) {
  Wizard wizard(1, "");
  EXPECT_EQ(wizard.next(), "Please select a band!");
  EXPECT_EQ(wizard.model.step, 0);
  wizard.tick("GSM 900");
  EXPECT_EQ(wizard.next(), "");
  EXPECT_EQ(wizard.model.step, 2);
  wizard.tick("WCDMA Loopback Mode 1");
  wizard.tick("WCDMA Speech Call");
  EXPECT_EQ(wizard.next(), "Please don't select both WCDMA LOOPBACK MODE 1 and WCDMA SPEECH CALL!");
  wizard.tick("WCDMA Loopback Mode 1", false);
  EXPECT_EQ(wizard.next(), "");
  EXPECT_EQ(wizard.model.step, 4);
  // A GSM band: automatic position finding, no feature asked for.
  EXPECT_EQ(wizard.model.coupler.positionMode, 0);
  // The speech call ticked at step 2 is still set, and it conflicts with the tablet option. The
  // second toggle switches the option off again, after which the same Next passes.
  wizard.model.ToggleTablet();
  // Typed into the page's edit; it reaches model.instructions once Next has left step 4, as
  // checked below.
  wizard.model.coupler.instructionText = "LAY FLAT";
  EXPECT_EQ(wizard.next(), "GSM NO VOICE CAPABILITY CAN NOT BE EXECUTED WITH WCDMA SPEECH CALL MODE!");
  wizard.model.ToggleTablet();
  EXPECT_EQ(wizard.next(), "");
  EXPECT_EQ(wizard.model.step, 6);
  EXPECT_EQ(wizard.model.instructions, "LAY FLAT");
  EXPECT_EQ(wizard.next(), "Please insert a name!");
  wizard.model.nameText = "PHONE X";
  EXPECT_EQ(wizard.next(), "");
  EXPECT_EQ(wizard.model.step, 7);
  // Back walks 6 -> 4 -> 2 -> 0 outside "CDMA / LTE"; nothing from 7.
  EXPECT_EQ(wizard.model.Back().step, -1);
  // Pairs of the step set by hand and the step Back should report, with -1 for no move. Setting
  // the step directly tests Back without walking forward first.
  const int backs[][2] = {{6, 4}, {4, 2}, {2, 0}, {5, 4}, {0, -1}, {9, -1}};
  for (const auto& [from, to] : backs) {
    wizard.model.step = from;
    EXPECT_EQ(wizard.model.Back().step, to) << from;
  }
  // Enter does nothing at steps 5, 7 and 8, ends the dialog at step 9.
  for (int quiet : {5, 7, 8}) {
    wizard.model.step = quiet;
    const StepOutcome enter = wizard.model.Enter();
    EXPECT_TRUE(enter.step == -1 && !enter.endOk && enter.refusal.empty()) << quiet;
  }
  wizard.model.step = 9;
  EXPECT_TRUE(wizard.model.Enter().endOk);
}

// The way after step 4 depends on mode and technology: "CDMA 2000" goes through 5, "CDMA / LTE"
// through 5 and 6, TETRA in mode 4 straight to 7, and the hand entry modes 3 and 5 go to 9.
TEST(CouplingWizardSteps, ModelEditorSequences) {
  struct Case {
    int mode;
    const char* technology;
    std::vector<std::string> ticks;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {2, "CDMA 2000", {"US800", "AGPS"}, {0, 2, 4, 5, 7}},
      {2, "CDMA / LTE", {"US800", "LTE Band 13", "CDMA"}, {0, 2, 4, 5, 6, 7}},
      {4, "TETRA", {"TETRA 400 MHz"}, {0, 2, 4, 7}},
      {3, "CDMA 2000", {"US800", "CDMA"}, {0, 2, 4, 9}},
      {5, "", {"TETRA 800 MHz"}, {0, 2, 4, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.technology);
    Wizard wizard(c.mode, c.technology);
    for (const std::string& tick : c.ticks) wizard.tick(tick);
    // Filled in beforehand because step 6, which "CDMA / LTE" passes, refuses an empty name.
    wizard.model.nameText = "M";
    std::vector<int> steps{wizard.model.step};
    // Steps 7 and 9 end the sequences. The size limit stops the loop if Next succeeds without
    // moving, which would otherwise run forever.
    while (steps.back() != 7 && steps.back() != 9 && steps.size() < 10) {
      ASSERT_EQ(wizard.next(), "");
      steps.push_back(wizard.model.step);
    }
    EXPECT_EQ(steps, c.steps);
  }
  // Hand entry shows the default values on the factors page.
  Wizard tetra(5, "");
  tetra.tick("TETRA 800 MHz");
  // Three moves lead from 0 over 2 and 4 to 9, where the factors text has been filled from the
  // ticked band.
  for (int i = 0; i < 3; ++i) tetra.next();
  EXPECT_EQ(tetra.model.couplingText, "RX800=20.0,20.0,20.0\nTX800=20.0,20.0,20.0\n");
  ASSERT_EQ(tetra.model.factors.size(), 2u);
  // Hand entry is manual here, although the same configured coupler gives automatic position
  // finding in mode 1 with a GSM band.
  EXPECT_EQ(tetra.model.coupler.positionMode, 1);

  Wizard lteAlone(2, "CDMA / LTE");
  lteAlone.tick("LTE Band 13");
  // A band is ticked, so this is not the "Please select a band!" case. The CDMA band is missing,
  // and step 0 refuses that with a text of its own.
  EXPECT_EQ(lteAlone.next(), "Please select a CDMA band alongwith LTE Band!");
  Wizard noDataMode(2, "CDMA 2000");
  noDataMode.tick("US800");
  EXPECT_EQ(noDataMode.next(), "");
  EXPECT_EQ(noDataMode.next(), "Please select a datamode!");
  noDataMode.tick("Data");  // has an "A"
  EXPECT_EQ(noDataMode.next(), "");
  // Back from 6 reaches 5 only for "CDMA / LTE"; Repeat goes to 5 for CDMA, else 6.
  Wizard cdmaLte(2, "CDMA / LTE");
  cdmaLte.model.step = 6;
  EXPECT_EQ(cdmaLte.model.Back().step, 5);
  EXPECT_EQ(cdmaLte.model.Repeat().step, 5);
  EXPECT_EQ(Wizard(1, "").model.Repeat().step, 6);
}

// The page follows from the configured coupler text, the mode and the ticked band together, so the
// cases vary all three.
TEST(CouplingMethodPage, PrepareCouplerPage) {
  struct Case {
    const char* configured;
    int mode;
    const char* technology;
    const char* band;
    // positionMode is 0 for automatic position finding and 1 for manual.
    int kind, positionMode;
    bool automaticEnabled, positionListEnabled, letterShown, letterEnabled, positionControls;
  };
  // The same C714 shield gives kind 2 and automatic for GSM 900, kind 4 and manual for WCDMA BAND
  // I, and kind 6 with the letter list for TETRA. An unknown text falls back to kind 4, manual.
  // Kind 8 hides the position controls.
  const Case cases[] = {
      {"C716 Antenna Coupler (XY Shuttle)", 1, "", "GSM 900", 1, 0, true, false, true, false, true},
      {"C714 + C721 RF Shield (XY Shuttle)", 1, "", "WCDMA BAND I", 4, 1, false, true, false, false, true},
      {"C714 + C721 RF Shield (XY Shuttle)", 1, "", "GSM 900", 2, 0, true, false, false, false, true},
      {"C714 + C721 RF Shield (XY Shuttle)", 4, "TETRA", "TETRA 400 MHz", 6, 0, true, false, true, false, true},
      {"C733 RF Shield", 1, "", "GSM 900", 8, 1, true, false, false, false, false},
      {"C716 + C721 RF Shield (Standard Shuttle)", 2, "CDMA 2000", "US800", 2, 0, true, false, false, false, true},
      {"unknown", 3, "CDMA 2000", "US800", 4, 1, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configured) + " mode " + std::to_string(c.mode));
    Wizard wizard(c.mode, c.technology);
    wizard.coupler = c.configured;
    // The tick must come before PrepareCouplerPage, which reads the bands once and does not follow
    // later clicks in this test.
    wizard.tick(c.band);
    wizard.model.PrepareCouplerPage();
    const CouplerPage& page = wizard.model.coupler;
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.positionMode, c.positionMode);
    EXPECT_EQ(page.automaticEnabled, c.automaticEnabled);
    EXPECT_EQ(page.positionListEnabled, c.positionListEnabled);
    EXPECT_EQ(page.letterListShown, c.letterShown);
    EXPECT_EQ(page.letterListEnabled, c.letterEnabled);
    EXPECT_EQ(page.positionControlsShown, c.positionControls);
    EXPECT_EQ(page.positionIndex, 3);
    EXPECT_EQ(page.letterIndex, 2);
  }
  // The C733 shield shows the tablet option and the instruction edit.
  Wizard shield(1, "");
  // The edit is expected empty after ClickKind(8) even though the model already holds an
  // instruction.
  shield.model.instructions = "KEEP";
  shield.model.ClickKind(8);
  EXPECT_TRUE(shield.model.coupler.tabletOptionShown && shield.model.coupler.instructionShown);
  EXPECT_EQ(shield.model.coupler.instructionText, "");

  // Adding values: the presets, always manual.
  Wizard adding(1, "");
  adding.model.addValues = true;
  // With -1 there is no stored coupler to follow: the page takes kind 4, position 0, and leaves
  // the position list open for a choice.
  adding.model.presetCoupler = -1;
  adding.model.PrepareCouplerPage();
  EXPECT_EQ(adding.model.coupler.kind, 4);
  EXPECT_EQ(adding.model.coupler.positionIndex, 0);
  EXPECT_TRUE(adding.model.coupler.positionListEnabled);
  // With a stored coupler the page takes its kind, position and letter and locks the lists, so
  // added values belong to the same position as the stored ones.
  adding.model.presetCoupler = 1;
  adding.model.presetPosition = 2;
  adding.model.presetLetter = 1;
  adding.model.PrepareCouplerPage();
  const CouplerPage& preset = adding.model.coupler;
  EXPECT_EQ(preset.kind, 1);
  EXPECT_EQ(preset.positionIndex, 2);
  EXPECT_EQ(preset.letterIndex, 1);
  EXPECT_TRUE(preset.letterListShown);
  EXPECT_FALSE(preset.positionListEnabled || preset.automaticEnabled || preset.letterListEnabled);
  EXPECT_EQ(preset.positionMode, 1);

  // Next at step 2 re-applies "User Defined Connection" (manual) when it is the chosen kind.
  Wizard user(2, "CDMA 2000");
  user.coupler = "User Connection";
  user.tick("US800");
  // Needed for the second Next, as step 2 refuses a CDMA technology without a data mode.
  user.tick("CDMA");
  user.next();
  EXPECT_EQ(user.model.coupler.positionMode, 0);
  user.next();
  EXPECT_EQ(user.model.coupler.kind, 4);
  EXPECT_EQ(user.model.coupler.positionMode, 1);
}

// The catalogue above has no KPCS row, so one is appended for tick() to find. US800 opens field 0
// and KPCS field 3; choosing cable and coupler closes all six again. The extra parentheses keep
// the comma in std::array<bool, 6> from splitting the macro's arguments.
TEST(CalculationTypePage, BandClassFieldsFollowTheBands) {
  Wizard wizard(2, "CDMA 2000");
  wizard.model.catalogue.bands.push_back({"KPCS", ""});
  wizard.tick("US800");
  wizard.tick("KPCS");
  wizard.model.EnableBandClassFields();
  EXPECT_EQ(wizard.model.calculation.editable, (std::array<bool, 6>{true, false, false, true, false, false}));
  wizard.model.ChooseCableAndCoupler();
  EXPECT_EQ(wizard.model.calculation.editable, (std::array<bool, 6>{}));
  EXPECT_EQ(wizard.model.calculation.calculationType, 1);
}

TEST(CouplingFactorsPage, MarksValuesOutOfRange) {
  CouplingWizardModel model;
  // Spaces around key and values are trimmed. 40.0 and -1.0 are marked while 39.9 and 0.0 below
  // are accepted, and one marked cell makes the result false. Two rows are expected because the
  // last line has no line break.
  EXPECT_FALSE(model.ShowCouplingFactors("RXUS800 = 12.5 , 40.0,-1.0\nAGPS=20.0\nTXUS800=1,2,3"));
  ASSERT_EQ(model.factors.size(), 2u);
  EXPECT_EQ(model.factors[0].key, "RXUS800");
  EXPECT_EQ(model.factors[0].cells[0].textColour, cplcolour::kDefaultColour);
  EXPECT_EQ(model.factors[0].cells[1].textColour, cplcolour::kOutOfRangeText);
  EXPECT_EQ(model.factors[0].cells[2].text, "-1.0");
  EXPECT_EQ(model.factors[0].cells[2].textColour, cplcolour::kOutOfRangeText);
  EXPECT_EQ(model.factors[1].cells[0].text, "20.0");
  // A line with a single value fills the first cell and leaves the others empty.
  EXPECT_EQ(model.factors[1].cells[1].text, "");
  EXPECT_TRUE(model.factorsOutOfRange);
  EXPECT_TRUE(model.ShowCouplingFactors("RX900=39.9,0.0,1\n"));
}

class RecordingWriter : public CouplingRecordWriter {
 public:
  CouplingWriteResult SaveValues(CouplingRecord& record) override { return take("save", record); }
  CouplingWriteResult AddValues(CouplingRecord& record) override { return take("add", record); }
  // The record is copied before its name is changed, so records shows what the wizard handed over,
  // while the changed name travels back through the reference and ends up in savedModelName.
  CouplingWriteResult take(const char* kind, CouplingRecord& record) {
    calls.push_back(kind);
    records.push_back(record);
    record.modelName = "STORED " + record.modelName;
    return answer;
  }
  std::vector<std::string> calls;
  std::vector<CouplingRecord> records;
  // Set by a test before the save to choose the outcome; it applies to SaveValues and AddValues
  // alike.
  CouplingWriteResult answer{true, ""};
};

TEST(CouplingWizardSave, TacCheckSnapshotAndWriterOutcomes) {
  testsupport::TempDir dir;
  Wizard wizard(1, "");
  // The test puts no file at this path, and the phone identity is still empty, so the first save
  // finds no TAC.
  wizard.model.tacFile = (dir.path() / "TAC6USER.DAT").string();
  wizard.tick("GSM 900");
  wizard.tick("GPRS");
  wizard.model.nameText = "Phone X";
  wizard.model.pictureText = "X.JPG";
  wizard.model.comment = "C";
  // The page's fields are set directly, without clicks or steps, because SaveValues builds the
  // record from the model's current state.
  wizard.model.coupler.kind = 3;
  wizard.model.coupler.positionMode = 1;
  wizard.model.coupler.positionIndex = 4;
  wizard.model.coupler.letterIndex = 1;
  RecordingWriter writer;
  StepOutcome outcome = wizard.model.SaveValues(writer);
  EXPECT_EQ(outcome.refusal, "No TAC available!");
  EXPECT_TRUE(outcome.endCancel);
  // The TAC is checked before the writer is called, so a refusal leaves nothing half stored.
  EXPECT_TRUE(writer.calls.empty());

  // The record takes the first eight digits as the TAC: 35123456789012 gives 35123456.
  wizard.model.phoneIdentity = "35123456789012";
  wizard.model.averager.headerText = "POSITION=4B\n";
  wizard.model.couplingText = "POSITION=4B\nRX900=1.0,1.0,1.0\n";
  outcome = wizard.model.SaveValues(writer);
  EXPECT_TRUE(outcome.endOk);
  ASSERT_EQ(writer.calls, std::vector<std::string>{"save"});
  // Refers into the writer's vector, so it is valid only until the next save appends a record and
  // may move the storage.
  const CouplingRecord& record = writer.records[0];
  EXPECT_EQ(record.tac, "35123456");
  EXPECT_EQ(record.modelName, "Phone X");
  EXPECT_EQ(record.bands, "GSM900");
  EXPECT_EQ(record.dataModes, "GPRS");
  EXPECT_EQ(record.picture, "X.JPG");
  EXPECT_EQ(record.comment, "C");
  EXPECT_EQ(record.couplerKind, 3);
  EXPECT_TRUE(record.manualPosition);
  EXPECT_EQ(record.positionNumber, 4);
  EXPECT_EQ(record.positionLetter, 1);
  EXPECT_EQ(record.singleValueLines, std::vector<std::string>{"POSITION=4B"});
  EXPECT_EQ(record.couplingText, "POSITION=4B\nRX900=1.0,1.0,1.0\n");
  EXPECT_EQ(wizard.model.savedModelName, "STORED Phone X");

  // A refused addition closes with Cancel; a failed write stays open with its message.
  wizard.model.addValues = true;
  writer.answer = {false, "Phonename not available in MPUSER.DAT!"};
  outcome = wizard.model.SaveValues(writer);
  EXPECT_EQ(writer.calls.back(), "add");
  EXPECT_EQ(outcome.refusal, "Phonename not available in MPUSER.DAT!");
  EXPECT_TRUE(outcome.endCancel);
  wizard.model.addValues = false;
  writer.answer = {false, "Can't write X"};
  outcome = wizard.model.SaveValues(writer);
  EXPECT_FALSE(outcome.endCancel || outcome.endOk);
  // "Repeat" stores nothing.
  wizard.model.saveCaptionRepeat = true;
  // Counted first so that the comparison shows the writer was not called at all.
  const size_t calls = writer.calls.size();
  EXPECT_EQ(wizard.model.SaveValues(writer).step, 6);
  EXPECT_EQ(writer.calls.size(), calls);

  // The grouped writers need no TAC; "CDMA / LTE" does.
  writer.answer = {true, ""};
  // No identity is set in this wizard, yet the save succeeds.
  Wizard cdma(2, "CDMA 2000");
  cdma.tick("US800");
  EXPECT_TRUE(cdma.model.SaveValues(writer).endOk);
  Wizard cdmaLte(2, "CDMA / LTE");
  EXPECT_EQ(cdmaLte.model.SaveValues(writer).refusal, "No TAC available!");
}

}  // namespace cplwizardtest
