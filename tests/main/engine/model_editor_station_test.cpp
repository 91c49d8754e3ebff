// The phone's own CDMA settings through the T610 plug-in against the simulated test set: a run reads
// the phone's section of mobilesettings.ini under its subgroup, and offers the carriers of its
// catalogue entry for the carrier "VAR".
#include <gtest/gtest.h>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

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
  // The phone's own text, shown once by the network set-up: the end-of-test preload sets the
  // network up once more without showing it again.
  op.expect({"decision", "PLACE THE PHONE FLAT"});
  runScript({"SET_CARR,VZW", "CDMA_NETWORK"});
  op.verify();
  EXPECT_EQ(sentCount("CONFIGURE:CSYStem?"), 2u);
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

}  // namespace
}  // namespace enginetest
