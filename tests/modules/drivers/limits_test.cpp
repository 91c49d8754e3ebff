// Limit files and channel files: finding, reading, the line format and the failure reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include "MT610.h"
#include "event_log.h"
#include "fixture_files.h"
#include "platform/fs/programfolder.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

struct LimitsTest : ::testing::Test {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  MT610 m;
  drivertest::HookedEventLog events{m};

  std::string prog() const { return platform::programFolderText(); }
};

TEST_F(LimitsTest, StandardFileLoadsQuietlyAndIgnoresSectionsEmptyLinesAndUnits) {
  fixtures::writeLimitFile(dir.path(), "limit.lim",
                           {"[GSM]", "Phase Error RMS=-5,5,deg", "", "Phase Error Peak=-20,20,deg", "[WCDMA]"});
  m.COMMON_limit("limit.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -5.0);
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_H, 5.0);
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_L, -20.0);
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_H, 20.0);
  EXPECT_EQ(m.LimitFile, "limit.lim");
  EXPECT_EQ(m.programFolder, prog());
  EXPECT_EQ(events.events, vs{"CLEAN"});
  EXPECT_EQ(m.failureCodes, "");
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(LimitsTest, LinesAreReadThroughTheConfiguredDataFileKey) {
  fixtures::writeInitFile(dir.path(), "updatesetting.ini", {"[Security]", "DataFileKey=Otherkey"});
  fixtures::writeScrambledLines(dir.path(), "Data\\Limits\\keyed.lim", {"Phase Error RMS=-8,8"}, "Otherkey");
  m.COMMON_limit("keyed.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -8.0);
  // A file scrambled with the default key no longer reads.
  fixtures::writeLimitFile(dir.path(), "default.lim", {"Phase Error RMS=-2,2"});
  m.COMMON_limit("default.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -8.0);
}

TEST_F(LimitsTest, LineFormat) {
  struct Case {
    const char* line;
    double lower, upper;  // expected; 1 and 2 are the values before the line
  } cases[] = {
      {"Phase Error RMS=-5,5,deg", -5, 5},
      {"Phase Error RMS =-5,5,deg", 1, 2},  // a blank before "=" is part of the name
      {"phase error rms=-5,5,deg", 1, 2},   // names compare with their letter case
      {"Phase Error RMS=,3,4,deg", 3, 4},   // empty fields are dropped
      {"Phase Error RMS=1e1,2x", 10, 2},    // exponent; a number followed by letters
      {"Phase Error RMS=abc,7", 0, 7},      // letters only read as 0
      {"Phase Error RMS=-5=6,7", -5, 7},    // only the first "=" separates
      {"Phase Error RMS", 1, 2},            // no "=": names no item
      {"Phase Error RMS=  -3.5,  4.25", -3.5, 4.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    m.Li_ph_rms_L = 1;
    m.Li_ph_rms_H = 2;
    fixtures::writeLimitFile(dir.path(), "case.lim", {c.line});
    m.COMMON_limit("case.lim");
    EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, c.lower);
    EXPECT_DOUBLE_EQ(m.Li_ph_rms_H, c.upper);
  }
}

TEST_F(LimitsTest, FilesOverlayAndTheLaterLineWins) {
  fixtures::writeLimitFile(dir.path(), "limit.lim", {"Phase Error RMS=-5,5,deg", "Phase Error Peak=-20,20,deg"});
  fixtures::writeLimitFile(dir.path(), "second.lim",
                           {"Phase Error Peak=-1,1,deg", "Phase Error Peak=-7,7,deg", "WiFi Ping=4.9,99"});
  m.COMMON_limit("limit.lim");
  m.COMMON_limit("second.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -5.0);  // not named by the second file
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_L, -7.0);
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_H, 7.0);
  EXPECT_EQ(m.wifiCounts[0], 4);
  EXPECT_EQ(m.wifiCounts[1], 10);
  EXPECT_EQ(m.LimitFile, "second.lim");
  EXPECT_EQ(events.events, (vs{"CLEAN", "RESULT Used limit file: second.lim", "CLEAN"}));
}

TEST_F(LimitsTest, LinesUpTo1023CharactersAreReadALongerOneEndsTheFile) {
  const std::string head = "Phase Error RMS=-5,5,";
  std::string exact = head + std::string(1023 - head.size(), 'x');
  ASSERT_EQ(exact.size(), 1023u);
  fixtures::writeLimitFile(dir.path(), "a.lim", {exact, "Phase Error Peak=-20,20,deg"});
  m.COMMON_limit("a.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -5.0);
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_L, -20.0);

  // CR LF line ends: the carriage return is dropped before the length counts.
  fixtures::writeScrambledLines(dir.path(), "Data\\Limits\\crlf.lim", {exact, "Phase Error Peak=-21,21,deg"}, "",
                                "\r\n");
  m.COMMON_limit("crlf.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_H, 21.0);

  fixtures::writeLimitFile(dir.path(), "b.lim", {"Phase Error RMS=-6,6", exact + "x", "Phase Error Peak=-30,30,deg"});
  m.COMMON_limit("b.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -6.0);    // before the long line
  EXPECT_DOUBLE_EQ(m.Li_ph_peak_L, -21.0);  // after it: not read
}

TEST_F(LimitsTest, MissingFileIsReportedEachTimeWithTheCodeOnce) {
  m.COMMON_limit("gone.lim");
  const vs once = {"CONTINUE An error has occurred!\n\nLimit file does not exist ...\npress 'CONTINUE'\n",
                   "RESULT No Limit File,,,,,FAIL",
                   "PROGRESS -1 ",
                   "OVER",
                   "RESULT Used limit file: gone.lim",
                   "CLEAN"};
  EXPECT_EQ(events.events, once);
  m.COMMON_limit("gone.lim");
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(events.events.size(), 2 * once.size());

  // The standard file missing: the same report, without the "Used limit file" line.
  events.events.clear();
  m.COMMON_limit("limit.lim");
  EXPECT_EQ(events.events, (vs{once[0], once[1], once[2], once[3], once[5]}));
}

TEST_F(LimitsTest, PathWithABackslashIsUsedAsItStandsRelativeToTheCurrentFolder) {
  fixtures::writeLimitFile(dir.path(), "limit.lim", {"Phase Error RMS=-1,1"});
  fixtures::writeScrambledLines(dir.path(), "work\\sub\\limit.lim", {"Phase Error RMS=-9,9"});
  std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir((dir.path() / "work").c_str()), 0);
  m.COMMON_limit("sub\\limit.lim");
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -9.0);
  EXPECT_EQ(m.LimitFile, "limit.lim");
  // Named with a folder, even the standard file is reported.
  EXPECT_EQ(events.events, (vs{"RESULT Used limit file: limit.lim", "CLEAN"}));

  // An absolute path.
  fixtures::writeScrambledLines(dir.path(), "elsewhere\\x.lim", {"Phase Error RMS=-4,4"});
  m.COMMON_limit((dir.path() / "elsewhere").string() + "\\x.lim");
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -4.0);
}

TEST_F(LimitsTest, ChannelFileAndItsNumberedVariant) {
  struct Case {
    int id;
    bool variantExists;
    const char* used;
  } cases[] = {
      {0, false, "std.tcf"},
      {0, true, "std.tcf"},  // no variant configured
      {2, true, "std_2.tcf"},
      {2, false, "std.tcf"},
  };
  fixtures::writeChannelFile(dir.path(), "std.tcf", {"[GSM]"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.variantExists ? " variant" : " no variant"));
    std::filesystem::remove(dir.path() / "Data" / "channels" / "std_2.tcf");
    if (c.variantExists) fixtures::writeChannelFile(dir.path(), "std_2.tcf", {"[GSM]"});
    events.events.clear();
    m.channelFileId = c.id;
    m.COMMON_channel("std.tcf");
    EXPECT_EQ(m.ChannelFile, c.used);
    EXPECT_EQ(events.events, (vs{std::string("RESULT Used channel file: ") + c.used,
                                 "CHANNEL " + prog() + "Data\\channels\\" + c.used, "CLEAN"}));
  }
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(LimitsTest, MissingChannelFileIsReportedAndStillAnnounced) {
  m.COMMON_channel("none.tcf");
  EXPECT_EQ(events.events,
            (vs{"CONTINUE An error has occurred!\n\nChannel file does not exist ...\npress 'CONTINUE'\n",
                "RESULT No Channel File,,,,,FAIL", "PROGRESS -1 ", "OVER", "RESULT Used channel file: none.tcf",
                "CHANNEL " + prog() + "Data\\channels\\none.tcf", "CLEAN"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

}  // namespace
