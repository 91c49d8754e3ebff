// The automatic coupling-factor measurement against a fake wizard and fake coupler operations: the
// band sequence and its repetition question, the continuation of a former measurement, the
// connection check of an LTE selection, the A-GPS cable-loss calibration and the interpreter's view
// of the wizard.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "BasicException.h"
#include "CouplingMeasurement.h"
#include "StepTables.h"
#include "basicinterpreter.h"
#include "coupling_fakes.h"
#include "engine_fixture.h"
#include "gpsproxysim.h"

namespace cplmeasuretest {

using couplingfakes::FakeCouplerModule;
using couplingfakes::FakeCouplingWizard;
using vs = std::vector<std::string>;

constexpr const char* kErrorBox = "An error has occured!\nMeasurement aborted!";
constexpr const char* kNoConnectionBox = "No active connection has been defined.";

class CouplingMeasurementTest : public enginetest::EngineTest {
 protected:
  CouplingMeasurementTest() {
    enginetest::writeDeviceSettings(dir, "T610", "TCP");
    product.technologies = {"COMMON", "GSM", "WCDMA", "CDMA", "TDSCDMA", "TETRA"};
    product.interfaces = {{"GSM", static_cast<GSMTechnology*>(&module)},
                          {"WCDMA", static_cast<WCDMATechnology*>(&module)},
                          {"CDMA", static_cast<CDMATechnology*>(&module)},
                          {"TDSCDMA", static_cast<TDSCDMATechnology*>(&module)},
                          {"TETRA", static_cast<TETRATechnology*>(&module)}};
    wizard.run = &run;
    run.couplingWizard = &wizard;
    common.cplDbFolder = "Data\\CPL_DB\\";
    dir.write("Data/CPL_DB/.keep", "");
    // The CPL tab's loss log lies in the current folder.
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  ~CouplingMeasurementTest() override { std::filesystem::current_path(savedFolder_); }

  std::string file(const std::string& name) const {
    const auto path = dir.path() / name;
    return std::filesystem::exists(path) ? testsupport::readFile(path) : std::string();
  }
  CouplingMeasurement& measurement() { return run.couplingMeasurement(); }

  FakeCouplerModule module{common};
  FakeCouplingWizard wizard;
  std::filesystem::path savedFolder_;
};

const char* const kPhone = "\"35693803564380\"";
const char* const kBandOne = "DLWCDMA=1.0,1.0,1.0\nULWCDMA=2.0,2.0,2.0\n";
const char* const kBandTwo = "DLWCDMA2=3.0,3.0,3.0\nULWCDMA2=4.0,4.0,4.0\n";
const char* const kBandThree = "DLWCDMA3=5.0,5.0,5.0\nULWCDMA3=6.0,6.0,6.0\n";

TEST_F(CouplingMeasurementTest, WcdmaBandWithoutIdentityIsRepeatedOnRequestAndFollowOnFlagsFollowTheTokens) {
  wizard.bands = "WCDMABANDI,WCDMABANDII";
  module.identities["CPL_WCDMA_measWcdma"] = {"", kPhone, kPhone};
  module.results["CPL_WCDMA_measWcdma"] = {"", kBandOne, kBandTwo};
  op.expectDecision("A problem has occurred.\n Would you like to repeat the measurements on\n WCDMA?\n", 1);
  run.CalculateCouplingLoss();

  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"1|1", "1|1", "2|0"}));
  EXPECT_EQ(common.couplingSetupText, "WCDMABANDI,WCDMABANDII");
  // A good measurement: the phone's TAC, the values on the averaging page, the CPL tab's log.
  EXPECT_EQ(run.state.phoneSerialNumber, "35693803");
  EXPECT_EQ(wizard.identity, "35693803");
  EXPECT_EQ(wizard.callsOf("add"), vs{std::string(kBandOne) + kBandTwo});
  EXPECT_EQ(wizard.callsOf("accumulate"), vs{std::string(kBandOne) + kBandTwo});
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
  const std::string log = file("CPL_Loss_Log.Log");
  EXPECT_NE(log.find("\nIMEI: " + std::string(kPhone) + "\n" + kBandOne + kBandTwo), std::string::npos) << log;
  EXPECT_TRUE(measurement().former.bands.empty());
  // The measurement is over: the events unhooked, the transport disconnected, the run state stopped.
  EXPECT_EQ(enginetest::recordsPerSlot(common), std::vector<int>(33, 0));
  EXPECT_EQ(common.callsOf("disconnectTransport").size(), 1u);
  EXPECT_EQ(run.state.scriptRunState, 3);
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_FALSE(run.state.couplingMeasurementActive);
  EXPECT_EQ(wizard.callsOf("progress"), vs{"0|100| "});
}

// The wizard's Cancel during a band: the measurement ends by resetting the instrument and only then
// disconnecting its transport, and lets go of the module's common interface.
TEST_F(CouplingMeasurementTest, CancelResetsBeforeDisconnectingAndReleasesTheModule) {
  wizard.bands = "WCDMABANDI,WCDMABANDII";
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone, kPhone};
  module.results["CPL_WCDMA_measWcdma"] = {kBandOne, kBandTwo};
  module.onCall = [this](const std::string&) {
    if (common.WCDMA_Band == 1) wizard.OnBnClickedCancel();
  };
  run.CalculateCouplingLoss();

  // The module's last two calls: the reset, then the disconnect.
  const vs& calls = common.calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(vs(calls.end() - 2, calls.end()), (vs{"svReset", "disconnectTransport"}));
  EXPECT_EQ(run.currentCommon, nullptr);
  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma").size(), 1u);
  EXPECT_TRUE(wizard.callsOf("step").empty());
  EXPECT_FALSE(run.state.couplingMeasurementActive);
}

TEST_F(CouplingMeasurementTest, ModuleExceptionGoesToTheWizardAndKeepsTheGoodBands) {
  wizard.bands = "WCDMABANDI,WCDMABANDII";
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone};
  module.results["CPL_WCDMA_measWcdma"] = {kBandOne};
  module.onCall = [this](const std::string&) {
    if (common.WCDMA_Band != 2) return;
    auto* e = new ProductModuleException;
    e->code = PM_ERR_STD_EXCEPTION;
    e->text = "lost the phone";
    throw e;
  };
  op.expectMessage(GetEngineErrorText(PM_ERR_STD_EXCEPTION));
  ProductModuleException* passedOn = nullptr;
  try {
    run.CalculateCouplingLoss();
  } catch (ProductModuleException* e) {
    passedOn = e;
  }
  ASSERT_NE(passedOn, nullptr);
  EXPECT_EQ(passedOn->text, "lost the phone");
  delete passedOn;
  op.verify();
  // No end steps: nothing handed over; the events are unhooked; the good band stays remembered.
  EXPECT_TRUE(wizard.callsOf("step").empty());
  EXPECT_EQ(enginetest::recordsPerSlot(common), std::vector<int>(33, 0));
  EXPECT_EQ(measurement().former.results, kBandOne);
  EXPECT_FALSE(run.state.runInProgress);

  // The same selection offers to continue; a transport failure then ends with its box only.
  module.onCall = [](const std::string&) {
    auto* e = new TransportException;
    e->code = 0;
    throw e;
  };
  op.expectDecision("There are attenuation values from", 1);
  op.expectMessage(GetEngineErrorText(0));
  EXPECT_NO_THROW(run.CalculateCouplingLoss());
  EXPECT_FALSE(run.state.couplingMeasurementActive);
  EXPECT_TRUE(wizard.callsOf("step").empty());
}

TEST_F(CouplingMeasurementTest, HeadsOfMissingUserFilesAreWrittenAndExistingOnesKept) {
  dir.write("Data/CPL_DB/MPUSER.DAT", "[MINE]\n");
  wizard.bands = "WCDMABANDI";
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone};
  run.CalculateCouplingLoss();
  EXPECT_EQ(file("Data/CPL_DB/MPUSER.DAT"), "[MINE]\n");
  const std::string tac = file("Data/CPL_DB/TAC6USER.DAT");
  EXPECT_EQ(tac.rfind("-5, This tac file should be edited carefully !!!\n-5, Please read", 0), 0u) << tac;
  EXPECT_EQ(tac.substr(tac.size() - 14), "-9,ANT\n-9,STD\n");
}

// A first measurement of three WCDMA bands that measures band I and is refused at band II.
class ContinuedMeasurement : public CouplingMeasurementTest {
 protected:
  void refuseAtBandTwo() {
    wizard.bands = "WCDMABANDI,WCDMABANDII,WCDMABANDIII";
    module.identities["CPL_WCDMA_measWcdma"] = {kPhone, ""};
    module.results["CPL_WCDMA_measWcdma"] = {kBandOne, ""};
    module.onCall = [this](const std::string& operation) {
      if (operation == "CPL_WCDMA_measWcdma" && common.WCDMA_Band == 1) common.PwrClass = 3;
    };
    op.expectDecision("repeat the measurements on\n WCDMA?", 2);
    run.CalculateCouplingLoss();
    op.verify();
    module.log.clear();
    module.onCall = nullptr;
    common.PwrClass = 0;
    wizard.calls.clear();
  }
};

TEST_F(ContinuedMeasurement, SameSelectionAddsTheMissingBandsToTheRememberedResults) {
  refuseAtBandTwo();
  // The refusal shows no error box and keeps what was measured.
  EXPECT_EQ(measurement().former.imei, kPhone);
  EXPECT_EQ(measurement().former.results, kBandOne);
  EXPECT_EQ(measurement().former.carried, 3);

  module.identities["CPL_WCDMA_measWcdma"] = {kPhone, kPhone};
  module.results["CPL_WCDMA_measWcdma"] = {kBandTwo, kBandThree};
  int continuedClass = -1;
  module.onCall = [&](const std::string&) { continuedClass = common.PwrClass; };
  op.expectDecision(std::string("There are attenuation values from\nformer measurements available.\nWould you like to "
                                "add the new\nvalues to the existing ones from\nthe phone with the following "
                                "IMEI?\n\n") +
                        kPhone,
                    1);
  run.CalculateCouplingLoss();

  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"2|1", "3|0"}));
  EXPECT_EQ(common.couplingSetupText, "WCDMABANDII,WCDMABANDIII");
  EXPECT_EQ(common.wcdmaCplContinued, 1);
  EXPECT_EQ(continuedClass, 3);
  EXPECT_EQ(wizard.callsOf("add"), vs{std::string(kBandOne) + kBandTwo + kBandThree});
  EXPECT_TRUE(measurement().former.bands.empty());
}

// The continuation measures band II and is refused at band III: the remembered selection is still
// the whole one the wizard gives, so the next run offers to continue again and measures band III only.
TEST_F(ContinuedMeasurement, AContinuationRefusedAgainIsOfferedAgainForTheWholeSelection) {
  refuseAtBandTwo();
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone, ""};
  module.results["CPL_WCDMA_measWcdma"] = {kBandTwo, ""};
  op.expectDecision("There are attenuation values from", 1);
  op.expectDecision("repeat the measurements on\n WCDMA?", 2);
  run.CalculateCouplingLoss();
  op.verify();
  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"2|1", "3|0"}));
  EXPECT_EQ(measurement().former.bands, "WCDMABANDI,WCDMABANDII,WCDMABANDIII");
  EXPECT_EQ(measurement().former.results, std::string(kBandOne) + kBandTwo);

  module.log.clear();
  wizard.calls.clear();
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone};
  module.results["CPL_WCDMA_measWcdma"] = {kBandThree};
  op.expectDecision("There are attenuation values from", 1);
  run.CalculateCouplingLoss();
  op.verify();
  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"3|0"}));
  EXPECT_EQ(common.couplingSetupText, "WCDMABANDIII");
  EXPECT_EQ(wizard.callsOf("add"), vs{std::string(kBandOne) + kBandTwo + kBandThree});
  EXPECT_TRUE(measurement().former.bands.empty());
}

TEST_F(ContinuedMeasurement, DecliningMeasuresEverythingAndForgetsThePhone) {
  refuseAtBandTwo();
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone, kPhone, kPhone};
  op.expectDecision("There are attenuation values from", 2);
  run.CalculateCouplingLoss();
  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"1|1", "2|1", "3|0"}));
  EXPECT_EQ(common.wcdmaCplContinued, 0);
  EXPECT_EQ(measurement().former.results, "");
}

TEST_F(ContinuedMeasurement, AnotherSelectionOrPositionFindingAsksNothing) {
  refuseAtBandTwo();
  wizard.bands = "WCDMABANDI,WCDMABANDII";
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone, kPhone};
  run.CalculateCouplingLoss();
  EXPECT_EQ(module.callsOf("CPL_WCDMA_measWcdma"), (vs{"1|1", "2|0"}));
}

TEST_F(CouplingMeasurementTest, MeasuredBandsArePrunedFromTheSelection) {
  const std::string all = "WCDMABANDI,WCDMABANDII,WCDMABANDX,LTEBAND3,LTEBAND38,GSM900,GSM1800,GSM850,GSM1900";
  const std::pair<const char*, const char*> cases[] = {
      {"DLWCDMA=1\nDLWCDMA10=1\n", "WCDMABANDII,LTEBAND3,LTEBAND38,GSM900,GSM1800,GSM850,GSM1900"},
      {"ULWCDMA2=1\nDLLTE3=1\n", "WCDMABANDI,WCDMABANDII,WCDMABANDX,LTEBAND38,GSM900,GSM1800,GSM850,GSM1900"},
      {"RX900=1\nRX1800=1\n", "WCDMABANDI,WCDMABANDII,WCDMABANDX,LTEBAND3,LTEBAND38,GSM850,GSM1900"},
      // The last token goes too.
      {"RX1900=1\n", "WCDMABANDI,WCDMABANDII,WCDMABANDX,LTEBAND3,LTEBAND38,GSM900,GSM1800,GSM850"}};
  for (const auto& [results, left] : cases) EXPECT_EQ(PruneMeasuredBands(all, results), left) << results;
  EXPECT_EQ(PruneMeasuredBands("WCDMABANDI,", "DLWCDMA=1\n"), "");
  EXPECT_EQ(CouplingStepCount("US800,AGPS,CDMA"), 2);
  EXPECT_EQ(CouplingStepCount("GSM900,,AUTO"), 2);
}

TEST_F(CouplingMeasurementTest, PositionFindingByTheSelectionThenTheBands) {
  struct Case {
    int mode;
    const char* bands;
    const char* dataModes;
    int kind;
    vs operations;
  };
  const Case cases[] = {
      {1, "GSM900,GSM1800", "", 0, {"CPL_GSM_positionFinder", "CPL_GSM_meas9001800"}},
      // A WCDMA band without an XY coupler is positioned with GSM; the trailing "AUTO" is no band.
      {1, "WCDMABANDI", "", 0, {"CPL_GSM_positionFinder", "CPL_WCDMA_measWcdma|1|0"}},
      {1,
       "WCDMABANDI,WCDMABANDII",
       "",
       1,
       {"CPL_WCDMA_positionFinder", "CPL_WCDMA_measWcdma|1|1", "CPL_WCDMA_measWcdma|2|0"}},
      {1, "TDSCDMABAND34", "", 0, {"CPL_TDSCDMA_positionFinder", "CPL_TDSCDMA_measTdscdma|34|0"}},
      {2,
       "US800,KPCS",
       "CDMA",
       4,
       {"CPL_CDMA_evSetCRefCpl|US 800|1", "CPL_CDMA_evSetCRefCpl|US 800|0", "CPL_CDMA_evSetCRefCpl|Korean PCS|0"}},
      {4, "TETRA400", "", 5, {"CPL_Tetra_meas|400|1", "CPL_Tetra_meas|400|0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    wizard = FakeCouplingWizard();
    wizard.run = &run;
    wizard.mode = c.mode, wizard.bands = c.bands, wizard.dataModes = c.dataModes, wizard.kind = c.kind;
    wizard.position = 0;
    module.log.clear();
    module.identities["CPL_WCDMA_measWcdma"] = {kPhone, kPhone};
    module.identities["CPL_TDSCDMA_measTdscdma"] = {kPhone};
    if (std::string(c.bands).rfind("GSM", 0) == 0) op.expectDecision("Starting CPL for GSM", 1);
    run.CalculateCouplingLoss();
    op.verify();
    EXPECT_EQ(module.log, c.operations);
    EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
  }
}

TEST_F(CouplingMeasurementTest, FailedPositionFindingSkipsTheBandsAndShowsTheErrorBox) {
  wizard.bands = "GSM900";
  wizard.position = 0;
  module.answers["CPL_GSM_positionFinder"] = {false};
  op.expectMessage(kErrorBox);
  run.CalculateCouplingLoss();
  EXPECT_EQ(module.log, vs{"CPL_GSM_positionFinder"});
  // The CPL tab's wizard stays open; the empty result is dropped from the averaging page.
  EXPECT_EQ(wizard.calls.back(), "voicereset");
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
  EXPECT_NE(std::find(wizard.calls.begin(), wizard.calls.end(), "drop"), wizard.calls.end());
}

TEST_F(CouplingMeasurementTest, TabletWithoutGsmVoiceNeedsAWcdmaBand) {
  wizard.bands = "GSM900";
  wizard.voiceCapable = false;
  op.expectMessage(
      "GSM CPL calculation for tablets with no GSM voice capability can only be done in conjunction "
      "with WCDMA CPL calculation.");
  run.CalculateCouplingLoss();
  op.verify();
  EXPECT_TRUE(module.log.empty());
  // A refusal: no error box, and the selection stays remembered; the voice capability is back.
  EXPECT_EQ(measurement().former.bands, "GSM900");
  EXPECT_EQ(common.gsmVoiceCapable, 1);
  EXPECT_TRUE(wizard.voiceCapable);

  // With a WCDMA band the GSM bands follow the WCDMA call; the phone is told to switch on.
  wizard.bands = "WCDMABANDI,GSM900";
  wizard.voiceCapable = false;
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone};
  int voiceDuringGsm = -1;
  module.onCall = [&](const std::string& operation) {
    if (operation == "CPL_GSM_meas900") voiceDuringGsm = common.gsmVoiceCapable;
  };
  run.CalculateCouplingLoss();
  EXPECT_EQ(module.log, (vs{"CPL_WCDMA_measWcdma|1|0", "CPL_GSM_meas900"}));
  EXPECT_EQ(voiceDuringGsm, 0);
  EXPECT_NE(std::find(display.calls.begin(), display.calls.end(),
                      "info|Starting CPL for GSM. \nPlease switch the phone ON!\n"),
            display.calls.end());
}

TEST_F(CouplingMeasurementTest, LteWithoutT790EndsWithTheConnectionBoxAndACancelledWizard) {
  // Whether or not the T790 is enabled in the connection settings: no session can be initialised.
  for (const char* t790Box : {"UnChecked", "Checked"}) {
    SCOPED_TRACE(t790Box);
    enginetest::writeDeviceSettings(dir, "T610", "TCP",
                                    std::string("  <CheckBoxT790>") + t790Box + "</CheckBoxT790>\n");
    wizard = FakeCouplingWizard();
    wizard.run = &run;
    wizard.bands = "LTEBAND3,WCDMABANDI";
    common.calls.clear();
    op.expectMessage(kNoConnectionBox);
    run.CalculateCouplingLoss();
    op.verify();
    EXPECT_EQ(wizard.calls, vs{"cancel"});
    EXPECT_TRUE(module.log.empty());
    EXPECT_TRUE(common.callsOf("disconnectTransport").empty());
    EXPECT_EQ(enginetest::recordsPerSlot(common), std::vector<int>(33, 0));
    EXPECT_TRUE(run.state.couplingMeasurementActive);
  }
}

TEST_F(CouplingMeasurementTest, LteTddBandAfterAnFddBandRegistersAfresh) {
  // A T790 session as its side would leave it: initialised, registering the UE band by band.
  run.state.t790Initialised = true;
  vs lte;
  CouplingMeasurement& m = measurement();
  m.t790.registerLteUe = [&](std::string& identity) {
    lte.push_back("register|" + std::to_string(m.lteCplBand) + "|" + std::to_string(m.moreLteBands));
    if (m.lteCplBand == 38) run.state.lteTddMode = 1;
    identity = kPhone;
  };
  m.t790.detachAndDeleteCell = [&] { lte.push_back("detach"); };
  run.t790OutputModeSet = [&](int mode) {
    lte.push_back("outputmode|" + std::to_string(mode));
    return 0;
  };
  wizard.bands = "LTEBAND3,LTEBAND38,LTEBAND40,WCDMABANDI";
  module.identities["CPL_WCDMA_measWcdma"] = {kPhone};
  run.CalculateCouplingLoss();
  // Band 40 follows a TDD band: the UE stays registered.
  EXPECT_EQ(lte, (vs{"outputmode|3", "register|3|1", "detach", "register|38|1", "register|40|0"}));
  EXPECT_EQ(module.log, vs{"CPL_WCDMA_measWcdma|1|0"});
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
}

TEST_F(CouplingMeasurementTest, SelectionWithoutAWizardModeEndsWithTheErrorBox) {
  wizard.mode = 3;
  op.expectMessage(kErrorBox);
  run.CalculateCouplingLoss();
  EXPECT_TRUE(module.log.empty());
  EXPECT_TRUE(wizard.callsOf("step").empty());
}

TEST_F(CouplingMeasurementTest, SelectionTextFromTheWizardPages) {
  struct Case {
    int mode, position, kind;
    const char* expected;
  };
  const Case cases[] = {{1, 0, 1, "WCDMABANDI,AUTO,CouplerXY"},
                        {1, 1, 0, "WCDMABANDI"},
                        {2, 1, 4, "WCDMABANDI,AGPS"},
                        {4, 0, 8, "WCDMABANDI,AGPS,AUTO,CouplerXY"}};
  run.state.scriptRunState = 1;
  wizard.bands = "WCDMABANDI";
  wizard.dataModes = "AGPS";
  wizard.number = 3;
  wizard.letter = 2;
  for (const Case& c : cases) {
    wizard.mode = c.mode, wizard.position = c.position, wizard.kind = c.kind;
    EXPECT_EQ(measurement().BuildCouplingSelection().value_or("none"), c.expected) << c.mode << c.position << c.kind;
  }
  EXPECT_EQ(measurement().manualPositionNumber, 3);
  EXPECT_EQ(measurement().manualPositionLetter, "C");
  wizard.mode = 5;
  EXPECT_FALSE(measurement().BuildCouplingSelection().has_value());
}

TEST_F(CouplingMeasurementTest, CdmaParametersOfTheModelEditorWizard) {
  run.state.scriptRunState = 1;
  run.state.scriptRunning = 1;
  wizard.editorBands = "Verizon,Sprint";
  wizard.phoneModel = "X100";
  wizard.calculation = 1;
  wizard.power[5] = 23.25;
  wizard.mode = 2;
  vs answer;
  run.dispatchScriptCommand("GETCDMAPARAMETEREVENT", &answer);
  EXPECT_EQ(answer, (vs{"Verizon,Sprint", "Cable + Coupler", "25.0,25.0,25.0,25.0,25.0,23.2;",
                        "-109.0,-109.0,-109.0,-109.0,-109.0,-109.0;", "X100"}));
  wizard.mode = 1;
  answer.clear();
  run.dispatchScriptCommand("GETCDMAPARAMETEREVENT", &answer);
  EXPECT_TRUE(answer.empty());
}

// What the simulated GPS proxy saw of the A-GPS steps: each start with its trial cable loss, each
// session and each stop.
vs agpsSessionLog(const sim::GpsProxySim& proxy) {
  vs log;
  for (const sim::GpsProxySim::Call& call : proxy.calls()) {
    if (call.member == "InitailiseAGPSSystem") log.push_back("start|" + call.arguments[3]);
    if (call.member == "EstablishAGPSSession") log.push_back("session");
    if (call.member == "DeInitailiseAGPSSystem") log.push_back("stop");
  }
  return log;
}

// Sessions that deliver a position and report these ratios, in order.
std::vector<sim::GpsProxySim::Session> sessionsWithRatios(const std::vector<double>& ratios) {
  std::vector<sim::GpsProxySim::Session> sessions;
  for (double ratio : ratios) sessions.push_back({com::VARIANT_TRUE, 37, -122, 37, -122, ratio});
  return sessions;
}

class AgpsCalibration : public CouplingMeasurementTest {
 protected:
  AgpsCalibration() {
    // The session's addresses: the test set over TCP and the GPS simulator.
    enginetest::writeGpsSessionSettings(dir);
    proxy.sessions = sessionsWithRatios({0.0});
    wizard.mode = 2;
    wizard.bands = "US800";
    wizard.dataModes = "AGPS,CDMA";
    wizard.kind = 4;
    wizard.editorBands = "Verizon";
    wizard.phoneModel = "X100";
    common.cdmaControlChannel = 384.0;
    common.cdmaSid = 300;
    common.cdmaMcc = "310", common.cdmaMnc = "00", common.cdmaNid = "65535";
    common.cdmaRadioConfiguration = 1, common.cdmaServiceOption = 55;
  }
  sim::GpsProxySim proxy;
};

TEST_F(AgpsCalibration, SessionsMoveTheTrialLossUntilARatioGivesTheAgpsLoss) {
  proxy.sessions = sessionsWithRatios({0.0, 0.0, 37.0});
  run.CalculateCouplingLoss();

  EXPECT_EQ(agpsSessionLog(proxy),
            (vs{"start|44", "session", "stop", "start|54", "session", "stop", "start|34", "session", "stop"}));
  EXPECT_EQ(common.couplingText, "AGPS=31\n");
  // The measurement's sessions judge no position.
  for (const std::string& result : run.state.runResults) EXPECT_EQ(result.find("AGPS_POSITION"), std::string::npos);
  EXPECT_EQ(module.callsOf("CDMA_setCarr"), (vs{"Verizon", "Verizon", "Verizon"}));
  EXPECT_EQ(module.callsOf("CDMA_changeCcch")[0], "PRIMARY|PRIMARY,384,300,-50.0,310,00,65535");
  EXPECT_EQ(module.callsOf("CDMA_cdmaTraf")[0], "PRIMARY|PRIMARY,CONTROL,1,55");
  EXPECT_EQ(module.callsOf("CDMA_cdmaLevel")[0], "CDMA_LEVEL|-60");
  // The call is set up with the lines the CCCH and traffic set-ups left in the step list.
  EXPECT_EQ(module.callsOf("CDMA_msReg")[0], "CDMA_changeCcch,CDMA_cdmaTraf");
  EXPECT_EQ(common.callsOf("COMMON_ScpiCmd|CONF:CDMA:AGPS:OFFS 2").size(), 3u);
  EXPECT_EQ(common.callsOf("COMMON_ScpiAsk|CONFIGURE:CSYStem NONe;*OPC?").size(), 6u);
  EXPECT_EQ(common.workTextsC[1], "X100");
  // Then the band class: the measurement succeeds and hands the loss to the averaging page.
  EXPECT_EQ(module.callsOf("CPL_CDMA_evSetCRefCpl"), vs{"US 800|0"});
  EXPECT_EQ(wizard.callsOf("split"), vs{"AGPS=31\n"});
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
}

TEST_F(AgpsCalibration, CarrierChosenOnceFromSeveral) {
  wizard.editorBands = "Verizon,Sprint,Alltel";
  proxy.sessions = sessionsWithRatios({0.0, 40.0});
  op.expect({"list", "Please choose the carrier ", 1});
  run.CalculateCouplingLoss();
  EXPECT_EQ(op.shown.front().extra, (vs{"Verizon", "Sprint", "Alltel"}));
  EXPECT_EQ(module.callsOf("CDMA_setCarr"), (vs{"Sprint", "Sprint"}));
  EXPECT_EQ(common.couplingText, "AGPS=68\n");
}

TEST_F(AgpsCalibration, FailingStartEndsTheCalibrationWithTheErrorBox) {
  proxy.startStatus = 0;
  op.expectMessage(kErrorBox);
  run.CalculateCouplingLoss();
  // The proxy that did not start is stopped again.
  EXPECT_EQ(agpsSessionLog(proxy), (vs{"start|44", "stop"}));
  EXPECT_EQ(proxy.liveObjects(), 0);
  EXPECT_EQ(common.couplingText, "");
  EXPECT_TRUE(module.callsOf("CPL_CDMA_evSetCRefCpl").empty());
  // The Model Editor's wizard is cancelled after a failed measurement; nothing is handed over.
  EXPECT_EQ(wizard.callsOf("step"), vs{});
  EXPECT_NE(std::find(wizard.calls.begin(), wizard.calls.end(), "buttoncancel"), wizard.calls.end());
}

TEST_F(AgpsCalibration, NoRatioAfterFourSessionsFailsAndLaterAveragingRunsSkipIt) {
  op.expectMessage(kErrorBox);
  run.CalculateCouplingLoss();
  op.verify();
  EXPECT_EQ(common.couplingText, "");
  const vs sessions = agpsSessionLog(proxy);
  ASSERT_EQ(sessions.size(), 12u);
  EXPECT_EQ(sessions[9], "start|64");

  // A third averaging run does not calibrate again.
  wizard = FakeCouplingWizard();
  wizard.run = &run;
  wizard.mode = 2, wizard.bands = "US800", wizard.dataModes = "AGPS,CDMA", wizard.runCount = 2;
  const size_t calls = proxy.calls().size();
  // A new measurement has fresh module objects; the fake keeps its one, so its flags start again here.
  common.stopFlag = false;
  run.CalculateCouplingLoss();
  EXPECT_EQ(proxy.calls().size(), calls);
  EXPECT_EQ(module.callsOf("CPL_CDMA_evSetCRefCpl").size(), 1u);
}

// GETAUTOCPLDATA of a print program, handed back through SETAUTOCPLDATA.
TEST_F(CouplingMeasurementTest, GetAutoCplDataGivesTheOpenWizardsBands) {
  dir.write("Data/Utils/cpl.rbs", "SETAUTOCPLDATA GETAUTOCPLDATA\nEND\n");
  struct Case {
    int mode, position;
    const char* expected;
  };
  const Case cases[] = {{1, 0, "GSM900,GSM1800,AUTO"}, {1, 1, "GSM900,GSM1800"}, {2, 0, "GSM900,GSM1800"}};
  for (const Case& c : cases) {
    wizard = FakeCouplingWizard();
    wizard.bands = "GSM900,GSM1800";
    wizard.mode = c.mode, wizard.position = c.position;
    run.RunBasicProgram("Utils\\cpl.rbs");
    EXPECT_EQ(wizard.callsOf("text"), vs{c.expected}) << c.mode << c.position;
    EXPECT_EQ(wizard.callsOf("step"), vs{"9"});
  }
  // No wizard open: nothing to give and nothing to show.
  wizard = FakeCouplingWizard();
  wizard.mode = 0;
  run.RunBasicProgram("Utils\\cpl.rbs");
  EXPECT_TRUE(wizard.calls.empty());
}

}  // namespace cplmeasuretest
