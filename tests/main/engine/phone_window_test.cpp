// The "Phone Under Test" window of CDMA_PHONEPOPUP_OPEN: the coupler-position picture from the user
// CDMA phone-model database, and the window opened once per run.
#include <gtest/gtest.h>

#include "PhoneUnderTestWindow.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

TEST(PhoneUnderTestPicture, PositionAndCouplerGiveThePicture) {
  // A tag ending in XY needs both a number and a letter and gives an XYShuttle picture. The other
  // tags use the number alone and ignore letters after it, so "3CA" gives StdShuttle3. An empty
  // name means that there is no picture for the position.
  struct Case {
    const char* position;
    const char* tag;
    const char* picture;
  } cases[] = {
      {"3CA", "(C716XY)", "XYShuttle3A.jpg"},  // A is tried before C
      {"3CA", "(C716SBC721XY)", "XYShuttle3A.jpg"},
      {"5E", "(C718SBC721XY)", "XYShuttle5E.jpg"},
      {"3CA", "(C716)", "StdShuttle3.jpg"},
      {"1", "(CABLE)", "StdShuttle1.jpg"},
      {"7B", "(C716XY)", ""},
      {"7B", "(C716)", ""},
      {"0A", "(C716XY)", ""},
      {"2", "(C716XY)", ""},  // no letter on an XY coupler
      {"2F", "(C716XY)", ""},
      {"", "(C716)", ""},
      {"X1", "(C716)", ""},
      // The position number is the text's leading integer.
      {"005", "(C716)", "StdShuttle5.jpg"},
      {"01C", "(C716XY)", "XYShuttle1C.jpg"},
      {"+4", "(C716)", "StdShuttle4.jpg"},
      {"-3", "(C716)", ""},
      {"99999999999999999999", "(C716)", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CouplerPositionPictureName(c.position, c.tag), c.picture) << c.position << " " << c.tag;
}

TEST(PhoneUnderTestPicture, PositionIsReadFromTheModelsCouplerEntry) {
  // The neighbouring sections have positions for the same coupler, 1A and 5E, so a search that
  // leaves the model's section gives a wrong value instead of an empty one.
  const std::string database =
      "[Other Phone]\n(C716XY)\nPosition=1A\n"
      "[Maker X100]\nUserInstruct=Keep it flat\n(C716)\nPosition = 2\n(C716XY)\nPOSITION=3 c a\r\nOffset=1\n"
      "[Third]\n(C716XY)\nPosition=5E\n";
  // The model matches without regard to case and blanks, and "3 c a" with its CR is cleaned to
  // "3CA".
  EXPECT_EQ(PhoneUnderTestPosition(database, "MAKER X 100", "(C716XY)"), "3CA");
  EXPECT_EQ(PhoneUnderTestPosition(database, "Maker X100", "(C716)"), "2");
  EXPECT_EQ(PhoneUnderTestPosition(database, "Maker X100", "(C718SBC721XY)"), "");
  EXPECT_EQ(PhoneUnderTestPosition(database, "Missing", "(C716XY)"), "");
}

class PhoneWindowRun : public EngineTest {
 protected:
  void SetUp() override {
    std::vector<std::string> config = basicConfig();
    // This coupler is a C716 with the XY shuttle, so the databases below keep their positions
    // under "(C716XY)".
    config.push_back("Coupler&=C716 Antenna Coupler (XY Shuttle)");
    writeConfig(dir, config);
    run.state.currentPhonePicture = "phone.jpg";
  }
};

TEST_F(PhoneWindowRun, OpenTwiceKeepsTheFirstWindowAndTheRunsEndClosesIt) {
  // The database must be in place before the script runs, as the window's picture is worked out
  // when the step is carried out.
  dir.write("Data/CPL_DB/MPCUSER.DAT", "[X100]\n(C716XY)\nPosition=3CA\n");
  display.phoneInfo = "Place the phone";
  runScript({"CDMA_PHONEPOPUP_OPEN", "WAIT,1", "CDMA_PHONEPOPUP_OPEN"});
  // Two open steps give one recorded call. Its fields are the phone picture, the coupler picture,
  // the phone's name and the information text; 3CA becomes XYShuttle3A because A goes before C.
  EXPECT_EQ(display.callsOf("phonewindow"),
            std::vector<std::string>{"phonewindow|phone.jpg|.\\Data\\CPL_DB\\Pictures\\XYShuttle3A.jpg|Maker X100|"
                                     "Place the phone"});
  // The script has no close step, so it is the end of the run that closes the window.
  EXPECT_FALSE(display.phoneWindowOpen);
}

// A position written with leading zeros is the position of its number.
TEST_F(PhoneWindowRun, APositionWithLeadingZerosShowsItsPicture) {
  dir.write("Data/CPL_DB/MPCUSER.DAT", "[X100]\n(C716XY)\nPosition=005E\n");
  runScript({"CDMA_PHONEPOPUP_OPEN"});
  EXPECT_EQ(display.callsOf("phonewindow"),
            std::vector<std::string>{"phonewindow|phone.jpg|.\\Data\\CPL_DB\\Pictures\\XYShuttle5E.jpg|Maker X100|"});
}

TEST_F(PhoneWindowRun, WithoutAPositionTheWindowShowsThePictureFolder) {
  dir.write("Data/CPL_DB/MPCUSER.DAT", "[X100]\n(C716XY)\nPosition=7B\n");
  runScript({"CDMA_PHONEPOPUP_OPEN"});
  // 7B has no picture, so the name after the folder is empty, but the window still opens.
  EXPECT_EQ(display.callsOf("phonewindow"),
            std::vector<std::string>{"phonewindow|phone.jpg|.\\Data\\CPL_DB\\Pictures\\|Maker X100|"});
}

TEST_F(PhoneWindowRun, WithoutTheUserDatabaseNothingOpens) {
  runScript({"CDMA_PHONEPOPUP_OPEN", "CDMA_PHONEPOPUP_CLOSE"});
  EXPECT_TRUE(display.callsOf("phonewindow").empty());
  // Only the rows of the run's start and end appear: the open step without a database adds none,
  // nor does the close step with no window open.
  EXPECT_EQ(display.rowItems(), (std::vector<std::string>{"Script: SCRIPT.RBT|", "Test finished|"}));
}

}  // namespace
}  // namespace enginetest
