#include "main/editing/steporder.h"

#include <gtest/gtest.h>

#include "main/editing/steplines.h"

namespace {

using editing::StepOrderChecker;

std::vector<int> check(const std::vector<std::string>& rows, int mode) {
  StepOrderChecker checker;
  std::vector<int> results;
  for (const std::string& row : rows) results.push_back(checker.CheckStepOrder(row, mode));
  return results;
}

TEST(StepOrder, RuleTablesHaveTheirRows) {
  EXPECT_EQ(StepOrderChecker::ruleCount(1), 64);
  EXPECT_EQ(StepOrderChecker::ruleCount(2), 12);
}

TEST(StepOrder, SequencesGiveTheResultPerRow) {
  const std::vector<std::string> gsmSetUp = {"GSM_TYPE,900", "SET_CHANNEL,GSM900", "SET_BCCH,62", "CONFIG_CH,62,5,-85"};
  const std::vector<std::string> wcdmaLoop = {"WCDMA_TYPE,1", "SET_CHANNEL,WCDMA", "CONFIG_CH", "CALL_BY_NB,LOOPBACK"};
  const std::vector<std::string> wcdmaSpeech = {"WCDMA_TYPE,1", "SET_CHANNEL,WCDMA", "CONFIG_CH", "CALL_BY_UE,123"};
  auto plus = [](std::vector<std::string> rows, std::initializer_list<const char*> more) {
    for (const char* row : more) rows.push_back(row);
    return rows;
  };
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int mode;
    std::vector<int> results;
  };
  const Case cases[] = {
      {"call first", {"CALL_BY_BS"}, 1, {1}},
      {"call after set-up", plus(gsmSetUp, {"CALL_BY_BS,120", "CALL_BY_BS"}), 1, {0, 0, 0, 0, 0, 1}},
      {"disabled steps are not checked", {",CALL_BY_BS", ",TX_POWER,62"}, 1, {0, 0}},
      {"terminate equals the word only", {"TERM_BY_MS", "TERM_BY_MS,1", "TERM_BY_BS"}, 1, {2, 0, 2}},
      {"terminate ends the call", plus(gsmSetUp, {"CALL_BY_BS", "TERM_BY_BS", "TX_POWER,1"}), 1, {0, 0, 0, 0, 0, 0, 2}},
      {"BER words need the loop", {"FBER_ALL", "RBER_ALL", "GSM_SENSITIVITY,1", "BER_ALL"}, 1, {9, 9, 9, 0}},
      {"BER loop closed",
       plus(gsmSetUp, {"CALL_BY_BS", "BER_LOOP,1,10,0", "FBER_ALL", "BER_LOOP", "BER_LOOP,0", "BER_LOOP,0"}),
       1,
       {0, 0, 0, 0, 0, 0, 0, 7, 0, 6}},
      {"type change during a call", plus(gsmSetUp, {"CALL_BY_BS", "GPRS_TYPE,900"}), 1, {0, 0, 0, 0, 0, 3}},
      {"handover without RMC after loop-back", plus(wcdmaLoop, {"WCDMA_HANDOVER_TO_GSM,900"}), 1, {0, 0, 0, 0, 24}},
      {"handover with RMC after loop-back", plus(wcdmaLoop, {"WCDMA_Handover_to_GSM,RMC"}), 1, {0, 0, 0, 0, 0}},
      {"handover with RMC after speech",
       plus(wcdmaSpeech, {"TDSCDMA_HANDOVER_TO_GSM,RMC", "TX_POWER"}),
       1,
       {0, 0, 0, 0, 25, 2}},
      {"handover sets up a GSM call",
       plus(wcdmaSpeech, {"WCDMA_HANDOVER_TO_GSM", "TX_POWER", "SET_BCCH"}),
       1,
       {0, 0, 0, 0, 0, 0, 5}},
      {"GPRS attach and tests",
       {"GPRS_TYPE,900", "SET_CHANNEL", "SET_BCCH", "CONFIG_GPRS_CH", "GPRS_ATTACH,120", "TX_ALL_GPRS",
        "START_GPRS_TEST,1", "START_BLER_USF", "TX_ALL_GPRS", "STOP_GPRS_TEST", "GPRS_DETACH", "STOP_GPRS_TEST"},
       1,
       {0, 0, 0, 0, 0, 12, 0, 14, 0, 0, 0, 15}},
      {"INIT_CMD block", {"SEND_CMD,x", "INIT_CMD,1", "SEND_CMD,x", "END_CMD", "QUERY_CMD"}, 1, {26, 0, 0, 0, 26}},
      {"handover preparation", {"WORLDHANDOVER", "WORLDHANDOVER_PREPARE,1800"}, 1, {29, 2}},
      {"unknown and empty lines", {"FOO", "", "WAIT,100"}, 1, {0, 0, 0}},
      {"TETRA without system",
       {"TETRA_TYPE", "TETRA_CALL_BY_BS", "TETRA_CONFIG_BS_LEVEL", "TETRA_BER"},
       2,
       {31, 33, 34, 36}},
      {"TETRA run",
       {"SET_TETRA_SYSTEM,x", "TETRA_TYPE,TTM", "TETRA_CONFIG_CH,1", "COUPLING_AUTO,TETRA", "TETRA_CALL_BY_BS",
        "TETRA_PAGING_SENSITIVITY", "TETRA_BER", "TETRA_TERM_BY_BS", "TETRA_TX_ALL", "TETRA_BER"},
       2,
       {0, 0, 0, 0, 0, 35, 0, 0, 32, 32}},
      {"TETRA T1M sets up the call", {"SET_TETRA_SYSTEM", "TETRA_TYPE,T1M", "TETRA_TX_ALL"}, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.rows, c.mode), c.results) << c.name;
}

TEST(StepOrder, ResetClearsTheFlags) {
  StepOrderChecker checker;
  for (const char* row : {"GSM_TYPE", "SET_CHANNEL", "SET_BCCH", "CONFIG_CH"}) checker.CheckStepOrder(row, 1);
  EXPECT_EQ(checker.CheckStepOrder("CALL_BY_BS", 1), 0);
  checker.ResetStepOrderFlags();
  EXPECT_EQ(checker.CheckStepOrder("CALL_BY_BS", 1), 1);
}

TEST(StepOrder, TechnologyOfTheScriptChoosesTheMode) {
  EXPECT_EQ(editing::stepOrderMode({"GSM_TYPE", "cdma_call_by_ms"}), 0);
  EXPECT_EQ(editing::stepOrderMode({"EvDo_TRAF", "TETRA_TYPE"}), 0);
  EXPECT_EQ(editing::stepOrderMode({"AMPS_HOFF"}), 0);
  EXPECT_EQ(editing::stepOrderMode({"WAIT", "tetra_type,TTM"}), 2);
  EXPECT_EQ(editing::stepOrderMode({"WAIT", ",CDMA_X"}), 1);
  EXPECT_EQ(editing::stepOrderMode({}), 1);
}

TEST(StepOrder, QuestionUsesTheErrorTextOrNamesTheResult) {
  const std::vector<std::string> texts = editing::textLines("unused\r\nNo call\nNeeds a call");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(editing::stepOrderQuestion(texts, 1), "No call.   \nSave test script anyway?");
  EXPECT_EQ(editing::stepOrderQuestion(texts, 2), "Needs a call.   \nSave test script anyway?");
  EXPECT_EQ(editing::stepOrderQuestion(texts, 31), "Step order error 31.   \nSave test script anyway?");
  EXPECT_EQ(editing::stepOrderQuestion({}, 1), "Step order error 1.   \nSave test script anyway?");
}

}  // namespace
