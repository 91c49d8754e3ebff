// The technology-independent script steps: messages, waits, free texts and inputs, the IMEI
// comparison, the calibration date, the end-of-test preloading and the CDMA syntax help.
#include <gtest/gtest.h>

#include <functional>

#include "MT610.h"
#include "event_log.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

using drivertest::codeOf;

struct ScriptCommandsTest : drivertest::FolderModuleTest {
  // The base class is built first, so m exists when the log hooks itself to it, and the log is
  // gone again before m is destroyed.
  drivertest::HookedEventLog events{m};
  vs results;
};

// Pause and stop both put up a CONTINUE box; what sets stop apart is the OVER event that follows
// it. The description is just stored and the remark leaves no trace, so neither appears in the
// event list.
TEST_F(ScriptCommandsTest, MessagesPausesAndStop) {
  m.COMMON_description("Final test");
  m.COMMON_message("Insert the SIM");
  m.COMMON_pause();
  m.COMMON_stop();
  m.COMMON_rem("a remark");
  EXPECT_EQ(m.sv_Test_description, "Final test");
  EXPECT_EQ(events.events, (vs{"CONTINUE Insert the SIM", "CONTINUE Test paused,\npress 'CONTINUE'",
                               "CONTINUE Test stopped,\npress 'CONTINUE'", "OVER"}));
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(ScriptCommandsTest, WaitSleepsForANumberOnly) {
  // Texts without a leading number and negative values must cause no sleep at all, not one of 0
  // ms, because the whole list is compared. "40ms" counts as 40, since the reading ends at the
  // first letter.
  for (const char* arg : {"250", "abc", "", "-5", "40ms"}) m.COMMON_wait(arg);
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{250, 40}));
}

TEST_F(ScriptCommandsTest, FreeTextsUserInputsAndStoragePath) {
  // Both texts reach the results, but the one with a comma raises no RESULT event, as the event
  // list below shows.
  m.COMMON_fixText("Line,with comma", results);
  m.COMMON_fixText("Shown text", results);
  events.inputAnswer = "4711";
  // The second argument is the label. Without it the label field stays empty and the result line
  // reads "USER_INPUT,,4711".
  m.COMMON_orderNr({"Enter the order number"}, results);
  m.COMMON_orderNr({"Enter the order number", "Order"}, results);
  m.COMMON_userQuery("Colour?", "red", results);
  EXPECT_EQ(results, (vs{"FIXTEXT,Line,with comma", "FIXTEXT,Shown text", "USER_INPUT,,4711", "USER_INPUT,Order,4711",
                         "USER_QUERY,Colour?,red"}));
  EXPECT_EQ(events.events, (vs{"RESULT Shown text", "INPUT Enter the order number", "INPUT Enter the order number"}));
  EXPECT_EQ(m.orderNumber, "4711");
  EXPECT_EQ(m.orderNumberLabel, "Order");
  EXPECT_EQ(m.queryText, "Colour?");
  EXPECT_EQ(m.queryAnswer, "red");

  // An empty argument list has no prompt to show, so the step must end with error 10100.
  EXPECT_EQ(codeOf([&] { m.COMMON_orderNr({}, results); }), 10100);

  // The backslash is appended without a look at the end of the path, so a path that already has
  // one ends in two.
  m.COMMON_StoragePath("D:\\Results");
  EXPECT_EQ(m.sv_hardDriveResultsPath, "D:\\Results\\");
  m.COMMON_StoragePath("D:\\Results\\");
  EXPECT_EQ(m.sv_hardDriveResultsPath, "D:\\Results\\\\");

  m.COMMON_ChScan("x");
  EXPECT_EQ(m.COMMON_ScanChannel(12.0), 0);
  m.COMMON_ReadChannelLimits("x");
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(ScriptCommandsTest, CalibrationDateByAnswerLength) {
  // The length that picks the layout includes the quotes but not a trailing line end. "50309" in
  // quotes has 7 characters: day 5, month 03, year 09. A two-digit year is returned as it stands,
  // so 09 gives 9 and not 2009.
  struct Case {
    const char* answer;
    int year, month, day;
  } cases[] = {
      {"\"150309\"", 9, 3, 15},       // 8: two digits each
      {"\"50309\"", 9, 3, 5},         // 7: one-digit day
      {"\"5032009\"", 2009, 3, 5},    // 9
      {"\"15032009\"", 2009, 3, 15},  // 10
      {"\"15032009\"\r\n", 2009, 3, 15},
      {"2009-03-15T", 0, 0, 0},  // any other length
      {"\"1503\"", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case compares the complete log, so the exchange of the previous case has to go first.
    fake.log.clear();
    fake.answer("DEVI:SET:CALI:DATE?", c.answer);
    SYSTEMTIME date = m.COMMON_CalibrationAsk();
    EXPECT_EQ(date.wYear, c.year);
    EXPECT_EQ(date.wMonth, c.month);
    EXPECT_EQ(date.wDay, c.day);
    // These fields are unsigned, so the sum is 0 only if every one of them is 0.
    EXPECT_EQ(date.wHour + date.wMinute + date.wSecond + date.wMilliseconds + date.wDayOfWeek, 0);
    EXPECT_EQ(fake.log, (vs{"CONNECT", "ASK DEVI:SET:CALI:DATE?", "DISCONNECT"}));
  }
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_CalibrationAsk(); }), 10103);
}

TEST_F(ScriptCommandsTest, ImeiComparisonRunsOnlyWhereTheSettingAsksForIt) {
  // Mode 0 skips the comparison even with x2tRun set, mode 1 runs it even without, and mode 2 runs
  // it only when x2tRun is 1.
  struct Case {
    int mode, x2t;
    bool compares;
  } cases[] = {{0, 1, false}, {1, 0, true}, {2, 0, false}, {2, 1, true}};
  // Equal numbers keep the operator's decision out of this test, so a result line alone tells
  // whether the comparison ran.
  m.Imei = "350000000000001";
  m.barcode_imei = "350000000000001";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.x2t));
    results.clear();
    events.events.clear();
    m.imeiCompareMode = c.mode;
    m.x2tRun = c.x2t;
    m.COMMON_imeiRdcmp(results);
    if (c.compares) {
      EXPECT_EQ(results, vs{"IMEI_CMP,PASS"});
      EXPECT_EQ(events.events, vs{"RESULT IMEI comparison,,,,,PASS"});  // no decision asked
    } else {
      EXPECT_TRUE(results.empty());
      EXPECT_TRUE(events.events.empty());
    }
  }
}

TEST_F(ScriptCommandsTest, ImeiComparisonAsksForAMissingScanAndTheOperatorDecides) {
  // The hooked log joins the phone's number, the scanned number and this text with "|", so the
  // order of the two numbers is checked as well.
  const std::string box =
      "The IMEI which has been scanned is different from the one which has been delivered by the connected mobile "
      "phone. \nDo you want to continue the test anyway?\n";
  m.imeiCompareMode = 1;
  m.Imei = "350000000000001";

  // Continue as failed.
  events.inputAnswer = "350000000000002";
  events.imeiCompareAnswer = 1;
  m.COMMON_imeiRdcmp(results);
  // The typed number is kept as the scanned one. That is why the next two calls raise no INPUT
  // event.
  EXPECT_EQ(m.barcode_imei, "350000000000002");
  EXPECT_EQ(events.events, (vs{"INPUT Please, Enter IMEI", "IMEICOMPARE 350000000000001|350000000000002|" + box,
                               "RESULT IMEI Comparison,,,,,FAIL"}));
  EXPECT_EQ(results, vs{"IMEI_CMP,FAIL  **"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_FALSE(m.stopFlag);

  // Swapped phone: no fail.
  events.events.clear();
  results.clear();
  events.imeiCompareAnswer = 5;
  m.COMMON_imeiRdcmp(results);
  EXPECT_EQ(results, vs{"IMEI_CMP,SWAP"});
  // The event texts differ in case: "comparison" for PASS and SWAP, "Comparison" for FAIL. The
  // tests match them exactly.
  EXPECT_EQ(events.withPrefix("RESULT"), vs{"RESULT IMEI comparison,,,SWAP,,"});
  EXPECT_EQ(m.Sv_Pfc, 1);

  // Stop, on a network without a release step.
  events.events.clear();
  results.clear();
  events.imeiCompareAnswer = 0;
  m.Sv_network_type = "CDMA";
  // The run began 12750 ms before the fake present. The stop stores whole seconds, so 12750 / 1000
  // gives a runMark of 12.
  m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 12750);
  m.COMMON_imeiRdcmp(results);
  EXPECT_EQ(results, vs{"IMEI_CMP,FAIL  **"});
  EXPECT_EQ(events.events, (vs{"IMEICOMPARE 350000000000001|350000000000002|" + box, "RESULT IMEI Comparison,,,,,FAIL",
                               "PROGRESS -1 ", "PHONEIMEI 350000000000001"}));
  // Stopping drops the scanned number, while continuing as failed and swapping leave it in place.
  EXPECT_EQ(m.barcode_imei, "");
  // A stop adds "0-9," where continuing as failed added "9-0,". The count is 2 because the swap in
  // between was not counted.
  EXPECT_EQ(m.failureCodes, "9-0,0-9,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.runMark, 12);
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(ScriptCommandsTest, ImeiComparisonStopRecordsTheFailureBeforeTheRelease) {
  // The release fails (no routine yet, or no answer from the instrument): the failure is recorded
  // all the same, and the step ends with the release's exception.
  m.imeiCompareMode = 1;
  m.Imei = "350000000000001";
  // No decision is set in this test; the log's default answer is what leads to the stop.
  fake.failing = true;
  int stops = 0;
  for (const char* network : {"GSM 900/1800", "GSM 850/900/1900", "GPRS", "EGPRS", "WCDMA"}) {
    SCOPED_TRACE(network);
    results.clear();
    events.events.clear();
    // A stop changes all of these, so every network has to start from the same state. Without a
    // scanned number the step would first ask for one and add an INPUT event.
    m.failureCodes = "";
    m.stopFlag = false;
    m.barcode_imei = "350000000000002";
    m.Sv_network_type = network;
    // The networks may fail with different errors, so any code other than 0 will do.
    EXPECT_NE(codeOf([&] { m.COMMON_imeiRdcmp(results); }), 0);
    EXPECT_EQ(results, vs{"IMEI_CMP,FAIL  **"});
    EXPECT_EQ(events.withPrefix("RESULT"), vs{"RESULT IMEI Comparison,,,,,FAIL"});
    EXPECT_EQ(m.failureCodes, "0-9,");
    EXPECT_TRUE(m.stopFlag);
    // The failure count is not reset between networks, so the expected value grows by one with
    // each pass, from 1 to 5.
    EXPECT_EQ(m.Sv_Pfc, ++stops);
  }
}

TEST_F(ScriptCommandsTest, EndOfTestWithoutPreloadResetsTheInstrument) {
  // No preload technology is set here, which is the case that sends the reset.
  m.COMMON_getLocal({});
  EXPECT_EQ(events.events, vs{"RESULT Test finished"});
  EXPECT_EQ(fake.exchanges(), vs{"ASK *RST;*OPC?"});
}

TEST_F(ScriptCommandsTest, EndOfTestPreloadsNothingForHsdpaOrTdscdma) {
  // The lower-case name shows that a text which matches no technology takes the same path: the
  // progress display opens at 25 and closes with -1, and nothing is sent.
  for (const char* network : {"HSDPA", "TDSCDMA", "gsm"}) {
    SCOPED_TRACE(network);
    events.events.clear();
    m.preloadTechnology = network;
    m.COMMON_getLocal({});
    EXPECT_EQ(events.events, (vs{"RESULT Test finished", "CURRENT 25 preloading system...", "CURRENT -1 "}));
    EXPECT_EQ(m.preloadTechnology, network);
  }
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(ScriptCommandsTest, ParameterErrorHelp) {
  // The number, not the syntax text, decides how many help lines follow. Here 3 gives three
  // parameter names, the "where:" line, four explanations and the failure line.
  m.PrintParameterErrorMessage("CDMA_POW;BAND;CHANNEL", 3);
  EXPECT_EQ(events.events,
            (vs{"CONTINUE \nCDMA ERROR ! \n Error - wrong number of parameters. \ncommand syntax: \n"
                "CDMA_POW;BAND;CHANNEL",
                "RESULT ;BAND", "RESULT ;BAND", "RESULT ;CHANNEL",
                "RESULT    where:", "RESULT BAND:           USPC; US800; or KPCS",
                "RESULT BAND:           SKIP; SAME; USPC; US800, or KPCS",
                "RESULT CHANNEL:        LOW; MID; HIGH; or a number",
                "RESULT CHANNEL:        SKIP; SAME; LOW; MID; HIGH; or a number", "RESULT Parameter Error,,,,,FAIL"}));
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{1000});
  EXPECT_TRUE(m.stopFlag);
  // The flag stays set after the call; InitProgram is what clears it for the next run.
  EXPECT_TRUE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(log.messages("T610", "INFO"), vs{"Parameter Error StopTest"});

  // Indexes from 19 on repeat the COUNT help.
  events.events.clear();
  m.PrintParameterErrorMessage("X", 21);
  auto lines = events.withPrefix("RESULT");
  // The sum is 21 parameter names, "where:", 24 explanations and the failure line, 47 in all.
  // ASSERT ends the test on a shorter list, which the indexes below would otherwise overrun.
  ASSERT_EQ(lines.size(), 21u + 1 + 24 + 1);
  EXPECT_EQ(lines[16], "RESULT ;BS_LEVEL");
  EXPECT_EQ(lines[18], "RESULT ;TCH_LEVEL");
  EXPECT_EQ(lines[19], "RESULT ;COUNT");
  EXPECT_EQ(lines[20], "RESULT ;COUNT");
  // The last line is the failure line, so the one before it is the last explanation.
  EXPECT_EQ(lines[lines.size() - 2], "RESULT COUNT           a number");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

}  // namespace
