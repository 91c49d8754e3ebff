// A limit file edited and saved under another name reads back in the T610 module's limit reader.
#include <gtest/gtest.h>

#include "LimitFile.h"
#include "MT610.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace {

TEST(LimitReadBack, AnEditedMinimumReachesTheProductModule) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  dir.write("Data/Limits/limit.lim",
            descrambleTextLines("[GSM]\nPhase Error RMS=-5,5,deg\nPhase Error Peak = -20 , 20 , deg\n\n[WCDMA]\n",
                                kDefaultDataFileKey));
  LimitFile file;
  ASSERT_TRUE(file.Load(GetLimitsPath("limit.lim")));
  std::vector<LimitRow> rows = LimitSectionRows(file.texts[0]);
  ASSERT_EQ(rows[0][0], "Phase Error RMS");
  rows[0][1] = "-4";
  file.texts[0] = LimitSectionText(rows);
  ASSERT_TRUE(file.Save(GetLimitsPath("own.lim")));

  MT610 module;
  module.COMMON_limit("own.lim");
  EXPECT_DOUBLE_EQ(module.Li_ph_rms_L, -4.0);
  EXPECT_DOUBLE_EQ(module.Li_ph_rms_H, 5.0);
  EXPECT_DOUBLE_EQ(module.Li_ph_peak_L, -20.0);
  EXPECT_DOUBLE_EQ(module.Li_ph_peak_H, 20.0);
  EXPECT_EQ(module.failureCodes, "");
}

}  // namespace
