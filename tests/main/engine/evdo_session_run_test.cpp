// Whole runs of the EV-DO session and identity scripts against the simulated T610: opening and
// closing the session, the hardware identity taken as the phone's, and the steps that find no
// session.
#include <gtest/gtest.h>

#include <algorithm>

#include "evdo_station_run.h"

namespace enginetest {
namespace {

class EvdoSessionRun : public EvdoRun {
 protected:
  std::string rowValue(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r[3];
    return "-";
  }
};

TEST_F(EvdoSessionRun, OpenSessionEnablesOpeningAndPollsUntilTheSessionIsUp) {
  firmware("15.0.55");
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_CONNECT", "EVDO_CLOSE_CONNECT", "EVDO_CLOSE_SESSION"});
  EXPECT_TRUE(sentInOrder({":CALL:EVDO:SESS:OPEN:ENAB?", ":CALL:EVDO:SESS:OPEN:ENAB 1", ":CALL:EVDO:SESS:OPEN:STAT? 0",
                           ":CALL:EVDO:SESS:OPEN:STAT? 0", ":CALL:EVDO:SESS:OPEN:STAT? 0", ":CALL:EVDO:CONN:OPEN",
                           ":CALL:EVDO:CONN:CLOS", ":CONF:EVDO:HMOD 0", ":CALL:EVDO:SESS:OPEN:ENAB 0",
                           ":STAT:OPER:COMP:ENAB 1", ":CALL:EVDO:SESS:CLOS", ":STAT:OPER:COMP:ENAB 0"}));
  const vs rows = display.rowItems();
  for (const char* line : {"EVDO Session Open|", "EVDO Connected|", "EVDO Connection Closed|", "EVDO Session Closed|"})
    EXPECT_NE(std::find(rows.begin(), rows.end(), line), rows.end()) << line;
  EXPECT_NE(display.result, "FAIL");
}

// The phone opens its session at the second poll of the first pass: the second pass still asks once
// before it ends, then the verdict asks: four state queries, and nothing else goes to the test set.
TEST_F(EvdoSessionRun, OpeningAtTheSecondPollAsksTheSecondPassAndTheVerdictToo) {
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION"});
  // The step's own commands: from the question whether opening is enabled up to the error-queue
  // check that ends the verdict (the run's end follows).
  const vs expected = {":CALL:EVDO:SESS:OPEN:ENAB?",
                       ":CALL:EVDO:SESS:OPEN:ENAB 1",
                       ":CALL:EVDO:SESS:OPEN:STAT? 0",
                       ":CALL:EVDO:SESS:OPEN:STAT? 0",
                       ":CALL:EVDO:SESS:OPEN:STAT? 0",
                       ":CALL:EVDO:SESS:OPEN:STAT? 0",
                       ":SYSTEM:ERROR?"};
  const vs commands = set.commands();
  const auto at = std::search(commands.begin(), commands.end(), expected.begin(), expected.begin() + 2);
  ASSERT_NE(at, commands.end()) << ::testing::PrintToString(commands);
  ASSERT_GE(static_cast<size_t>(commands.end() - at), expected.size() + 1) << ::testing::PrintToString(commands);
  EXPECT_EQ(vs(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected) << ::testing::PrintToString(commands);
  EXPECT_EQ(*(at + static_cast<std::ptrdiff_t>(expected.size())), ":CONF:COUP:STAT OFF") << "the run's end follows";
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 1000), 1) << "one wait between the two polls";
  EXPECT_TRUE(shown("EVDO Session Open|"));
  EXPECT_NE(display.result, "FAIL");
}

TEST_F(EvdoSessionRun, APhoneThatNeverOpensItsSessionFailsAfterTheTimeOut) {
  set.setAnswer("CALL:EVDO:SESSion:OPEN:ENABle 1", "OK");
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION,3", "EVDO_LEVEL,-70"});
  // Three polls, then the verdict's own query.
  EXPECT_EQ(sentCount(":CALL:EVDO:SESS:OPEN:STAT? 0"), 5u);
  EXPECT_TRUE(shown("EVDO Session did not Open|FAIL"));
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(EvdoSessionRun, IllegalOpenTimeOutIsRejectedBeforeThePrompt) {
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION,601"});
  EXPECT_TRUE(shown("ILLEGAL Open Session Timeout|FAIL"));
  EXPECT_EQ(sentCount(":CALL:EVDO:SESS:OPEN:ENAB?"), 0u);
}

TEST_F(EvdoSessionRun, ClosingWithoutASessionReportsNothing) {
  runScript({"EVDO_NETWORK", "EVDO_CLOSE_SESSION"});
  EXPECT_EQ(sentCount(":CALL:EVDO:SESS:CLOS"), 0u);
  EXPECT_FALSE(shown("EVDO Session Closed"));
}

TEST_F(EvdoSessionRun, MobileIdReadsTheMeidWithCheckDigitsAndTakesItAsThePhonesIdentity) {
  runScript(
      {"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,4,1", "HARDWARE_ID_NOT_ALL_0", "HARDWARE_ID_NOT_ALL_F"});
  EXPECT_EQ(rowValue("DEC ID"), "2701131776011930466");
  EXPECT_EQ(rowValue("HEX ID"), "A10000001234563");
  EXPECT_EQ(rowValue("ID Type"), "00FFFF");
  EXPECT_TRUE(shown("Phone Class|"));
  EXPECT_FALSE(shown("Session Seed"));  // not selected by 4
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "A10000001234563");
  EXPECT_NE(display.result, "FAIL");
}

TEST_F(EvdoSessionRun, AnUnreadableIdentityIsNeverThePhonesIdentity) {
  set.setAnswer("CALL:EVDO:MSINfo:HARDware:IDV:HEX?", "\"---\"");
  runScript({"EVDO_NETWORK", "EVDO_OPEN_SESSION", "EVDO_MOBILE_ID,4,1"});
  EXPECT_TRUE(shown("EVDO Mobile Info not avaliable|FAIL"));
  EXPECT_FALSE(shown("HEX ID"));
  for (const auto& r : display.reportRows) {
    EXPECT_EQ(r[0].find("C5464E"), std::string::npos);
    EXPECT_EQ(r[0].find("12345678"), std::string::npos);
  }
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(EvdoSessionRun, MobileIdWithoutASessionFails) {
  runScript({"EVDO_NETWORK", "EVDO_MOBILE_ID,4,1"});
  EXPECT_TRUE(shown("EVDO Session not Open|"));
  EXPECT_TRUE(shown("EVDO Mobile Info not avaliable|FAIL"));
  EXPECT_EQ(sentCount(":CALL:EVDO:MSIN:HARD:IDV?"), 0u);
}

}  // namespace
}  // namespace enginetest
