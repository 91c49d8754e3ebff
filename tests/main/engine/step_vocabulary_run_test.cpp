// Every word a technician can put into a script, run at the station against the simulated test
// set: a word the dispatcher routes either has a handler or fails its step with a
// row naming it, so a script never passes having tested nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AgpsSteps.h"
#include "StepTables.h"
#include "WifiSteps.h"
#include "station_run.h"
#include "stepcatalogue.h"

namespace enginetest {
namespace {

// The words of the editor's step command table and of the engine's step tables.
std::set<std::string> allStepWords() {
  std::set<std::string> words;
  for (const editing::StepCommandEntry& entry : editing::StepCommandTable())
    if (entry.handler != nullptr) words.insert(entry.word);
  for (const auto* table : {&eventKeySteps(), &commonInterfaceSteps(), &programSteps(), &inertSteps(),
                            &technologySteps(), &accessorySteps(), &agpsSteps()})
    for (const StepEntry& entry : *table) words.insert(entry.word);
  return words;
}

class StepVocabularyRun : public StationRun {
 protected:
  // The routed words without a handler, in a stable order.
  vs unhandledWords() const {
    vs words;
    for (const std::string& word : allStepWords())
      if (run.routesStep(word) && !run.hasStepHandler(word)) words.push_back(word);
    return words;
  }
};

TEST_F(StepVocabularyRun, EveryRoutedWordWithoutAHandlerFailsItsStepVisibly) {
  const vs unhandled = unhandledWords();
  // The T790 group goes to the T790 dispatcher, which a station without a T790 session lacks.
  EXPECT_NE(std::find(unhandled.begin(), unhandled.end(), "T790_CONNECT"), unhandled.end());

  runScript(unhandled);

  vs expected{"Script: SCRIPT.RBT|"};
  for (const std::string& word : unhandled) expected.push_back(word + " has no handler|FAIL");
  expected.push_back("Print-out|FAIL");
  expected.push_back("Test finished|");
  EXPECT_EQ(display.rowItems(), expected);
  EXPECT_EQ(display.result, "FAIL");
  std::string file = resultFile();
  EXPECT_NE(file.find("\r\nResult: FAIL (" + std::to_string(unhandled.size()) + " failed) 9-0,\r\n"), std::string::npos)
      << file;
}

// A word the dispatcher does not route at all is an unrecognised word and does nothing. The editor
// offers exactly these: AGPS_WAIT, which the A-GPS steps compare without an action, and three
// words the dispatcher has no entry for (it routes OPEN_LOOP and CDMA_POWER_CONTROL). Any other
// word the editor offers must reach a handler or fail.
TEST_F(StepVocabularyRun, TheEditorOffersNoOtherWordTheDispatcherDoesNotRoute) {
  vs unrouted;
  for (const std::string& word : allStepWords())
    if (!run.routesStep(word)) unrouted.push_back(word);
  EXPECT_EQ(unrouted, (vs{"AGPS_WAIT", "CDMA_POWER_CTRL", "SET_TDSCDMA_RMC", "TDSCDMA_OPEN_LOOP"}));
}

// Stop after the first failure: the stop-on-fail handling stops the A-GPS session after a failed
// row; without a session the stop only logs (no row of its own, no endless chain of stops), so the
// run stops after one row.
TEST_F(StepVocabularyRun, StopAfterTheFirstFailEndsOnTheFirstUnhandledStep) {
  vs config = basicConfig();
  config.push_back("Stop Test After Fail&=After 1st Fail");
  writeConfig(dir, config);
  runScript({"T790_CONNECT", "AGPS_STOP", "T790_DISCONNECT"});
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "T790_CONNECT has no handler|FAIL",
                                    "Print-out|FAIL", "Test finished|"}));
}

}  // namespace
}  // namespace enginetest
