// Carrier and mobile-settings blocks saved by the Model Editor's models read back in the T610
// module's readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "CarrierSettings.h"
#include "MT610.h"
#include "MobileSettings.h"
#include "tests/support/tempdir.h"

namespace settingreadback {

TEST(SettingReadBack, ASavedCarrierAndMobileBlockReachTheProductModule) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  // The program folder's data folder, as a fresh installation has it.
  ASSERT_TRUE(std::filesystem::create_directories(dir.path() / "Data/Init"));
  CarrierSettings carriers;
  ASSERT_TRUE(carriers.AddEntry("vz"));
  ASSERT_TRUE(carriers.AddEntry("other"));
  carriers.entries.rows[3] = "0,CDMA SID,4139,-1,-1";
  carriers.entries.rows[1] = "3,CDMA BAND,USPCS,US800,KPCS,NMT450,AWS,IMT2000";
  carriers.entries.rows[9] = "0,EVDO SUBNET MASK,96,0,128";
  carriers.entries.rebuildLines();
  ASSERT_TRUE(carriers.Save(CarrierSettings::FilePath()));

  std::string text;
  SettingRows rows;
  ASSERT_TRUE(mobilesettings::Save(
      mobilesettings::FilePath(), "[DEFAULT]\n(DEFAULT)\nCDMA TEXT$=NO\n", "G", "M1",
      {"EVDO POWER CLASS NMT450&=2,1,3", "EVDO CONNECT TYPE&=PAGE,FAST CONNECT", "CDMA TEXT$=HELLO"}));
  // Loading repairs the saved block; the readers see the repaired file.
  ASSERT_TRUE(mobilesettings::Load(mobilesettings::FilePath(), "[G]", "(M1)", "", text, rows));

  MT610 module;
  module.svReadCarrierSettings("VZ");
  EXPECT_EQ(module.cdmaSid, 4139);
  EXPECT_EQ(module.cdmaBand, "USPC");
  EXPECT_EQ(module.evdoSubnetMask, 96);
  module.svReadMobileSettings("M1");
  EXPECT_EQ(module.CM_Line, "HELLO");
  EXPECT_DOUBLE_EQ(module.evdoPowerClassNmt450, 2.0);
  EXPECT_DOUBLE_EQ(module.evdoPowerClassImt2000, 2.0);
  EXPECT_DOUBLE_EQ(module.evdoPowerClassUs800, 3.0);
  EXPECT_EQ(module.failureCodes, "");
}

}  // namespace settingreadback
