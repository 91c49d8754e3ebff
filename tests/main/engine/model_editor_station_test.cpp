// The station's phone settings in CDMA work through the T610 plug-in against the simulated test
// set: a run reads the phone's section of mobilesettings.ini under its subgroup, and the module's
// coupling start takes the carriers and the model the Model Editor shows.
#include <gtest/gtest.h>

#include "CommonTechnology.h"
#include "ModelEditorQuery.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "cdma_station_run.h"

namespace enginetest {
namespace {

struct ShownModel : ModelEditorQuery {
  std::string GetSelectedBands() const override { return "VZW,SPR"; }
  std::string GetSelectedSubgroup() const override { return "X100"; }
  CdmaCalculation GetCdmaCalculation() const override { return CdmaCalculation(); }
};

class PhoneSettingsRun : public CdmaStationRun {
 protected:
  void writeDataFile(const std::string& relative, const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write(relative, text);
  }
};

TEST_F(PhoneSettingsRun, TheCarrierSelectionReadsThePhonesSectionOfTheMobileSettings) {
  writeDataFile("Data/Init/mobilesettings.ini",
                {"(OTHER)", "CDMA TEXT$=WRONG PHONE", "(X100)", "CDMA TEXT$=PLACE THE PHONE FLAT"});
  // The phone's own text, shown by the network set-up and again by the end-of-test preload, which
  // sets the network up once more.
  op.expect({"decision", "PLACE THE PHONE FLAT"});
  op.expect({"decision", "PLACE THE PHONE FLAT"});
  runScript({"SET_CARR,VZW", "CDMA_NETWORK"});
  EXPECT_TRUE(shown("Carrier: VZW|"));
  EXPECT_TRUE(shown("CDMA network activated|"));
}

// "VAR" offers the carriers of the phone's catalogue entry, which the run panel's selection carries
// after the Bluetooth text.
TEST_F(PhoneSettingsRun, AVariableCarrierIsChosenAmongThePhonesCarriers) {
  writeDataFile("Data/Init/carrier.ini", {"[VZW]", "CDMA SID=4145", "[SPR]", "CDMA SID=4150"});
  op.expect({"list", "Please choose the carrier", 1});
  display.selection = writeScript(dir, "CDMA.RBT", {"SET_CARR,VAR"}) + ",Maker,X100,,VZW,SPR";
  run.OnRunTestScript();
  ASSERT_FALSE(op.shown.empty());
  EXPECT_EQ(op.shown[0].extra, (vs{"VZW", "SPR"}));
  EXPECT_TRUE(shown("Carrier: SPR|"));
}

TEST_F(PhoneSettingsRun, TheCouplingStartTakesCarriersAndModelFromTheModelEditor) {
  writeDataFile("Data/Init/carrier.ini", {"[VZW]", "CDMA SID=4145", "[SPR]", "CDMA SID=4150"});
  writeDataFile("Data/Init/mobilesettings.ini", {"(OTHER)", "CDMA SERVICE OPTION&=55", "(X100)",
                                                 "CDMA SERVICE OPTION&=3", "CDMA RADIO CONFIGURATION&=4"});
  ShownModel page;
  run.modelEditor = &page;
  ASSERT_NE(run.currentProduct, nullptr);
  run.currentProduct->selectTechnology("COMMON");
  run.currentCommon = static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  run.currentProduct->selectTechnology("CDMA");
  auto* cdma = static_cast<CDMATechnology*>(run.currentProduct->getModuleReference());
  ASSERT_NE(run.currentCommon, nullptr);
  ASSERT_NE(cdma, nullptr);
  CommonTechnology& common = *run.currentCommon;

  // The Model Editor's wizard measures: the module asks for the carrier among the two ticked ones,
  // reads its section and the model's settings, and stops at the band text it does not know.
  run.state.couplingMode = 2;
  run.state.scriptRunning = 1;
  run.hookCouplingEvents();
  op.expect({"list", "Please choose the carrier", 1});
  op.expect({"decision", "Wrong band"});
  cdma->CPL_CDMA_evSetCRefCpl("us 800", 0);
  run.unhookCouplingEvents();
  run.state.scriptRunning = 0;

  ASSERT_GE(op.shown.size(), 1u);
  EXPECT_EQ(op.shown[0].extra, (vs{"VZW", "SPR"}));
  EXPECT_EQ(common.cdmaSid, 4150);
  EXPECT_EQ(common.cdmaServiceOption, 3);
  EXPECT_EQ(common.cdmaRadioConfiguration, 4);
  EXPECT_EQ(common.workTextsC[1], "X100");
}

}  // namespace
}  // namespace enginetest
