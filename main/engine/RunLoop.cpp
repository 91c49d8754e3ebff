// Run preparation and the script's read and run passes.
#include <log4cxx/logger.h>

#include <iterator>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "numberhelpers.h"
#include "stringhelpers.h"

void RunController::PrepareRun() {
  state.wizardCheckState = 0;
  std::vector<std::string> initialize{"Initialize ..."};
  if (currentCommon != nullptr) {
    rundatanames::failCount(*currentCommon) = 0;
    rundatanames::usedCouplingBands(*currentCommon) = 0;
  }
  dispatchScriptCommand("RESETCURRENTPROGRESS", &initialize);
  dispatchScriptCommand("RESETPROGRESS", &initialize);
  display.setStepProgressText("Initialize ...");
  // From here on the test set is sent more than questions: a Stop resets it.
  moveRun(RunEvent::InitialisationBegun);
  if (state.defaultTransportSet) runStep("INITPROGRAM", initialize);
  LoadConfigIni();
  ApplyGeneralConfiguration();
  ReadSplitterLossValues(*this, state.splitterType);
  ApplyLteChannelConfiguration(*this);
  state.currentTechnology.clear();
}

void RunController::runScriptFile(const std::string& text, int mode) {
  if (state.scriptRunning == 0) return;
  if (mode == kReadScript) readPass(text);
  if (mode == kRunScript) runPass();
}

void RunController::readPass(const std::string& text) {
  std::vector<std::string> pieces;
  int count = 0;
  SplitString(text, pieces, ',', count);
  const std::string& path = pieces.at(1);
  if (ScriptParser(path).ParseScript(state.scriptSteps) != 0) return;
  std::vector<std::string> message{"An error has occurred!\n\nScript file does not exist ...\npress 'CONTINUE'"};
  dispatchScriptCommand("CONTINUEEVENT", &message);
  std::vector<std::string> line{"No Script File,,,,,FAIL"};
  dispatchScriptCommand("SENDRESULTEVENT", &line);
  if (currentCommon != nullptr) {
    CommonTechnology& common = *currentCommon;
    if (rundatanames::failureCodes(common).find("9-0") == std::string::npos)
      rundatanames::failureCodes(common) += "9-0,";
    ++rundatanames::failCount(common);
  }
}

void RunController::runStep(const std::string& word, std::vector<std::string>& fields) {
  try {
    dispatchScriptCommand(word, &fields);
    return;
  } catch (BasicException* e) {
    if (state.userBreakRequested != 1) throw;
    LOG4CXX_INFO(menueLogger(), word << ": stopped (" << (e->text.empty() ? std::to_string(e->code) : e->text) << ")");
    delete e;
  } catch (std::exception* e) {
    if (state.userBreakRequested != 1) throw;
    LOG4CXX_INFO(menueLogger(), word << ": stopped (" << e->what() << ")");
    delete e;
  } catch (const std::exception& e) {
    if (state.userBreakRequested != 1) throw;
    LOG4CXX_INFO(menueLogger(), word << ": stopped (" << e.what() << ")");
  }
  // The Stop ended a wait of the step, which gave up with its device's error: the step is a stopped
  // one, and the run goes on to its report as after a Stop between two steps. The Stop's reset goes
  // out now that the link is free, as at the end of every step.
  if (!life_.stopBeingHandled() && !runhooks::ReplyWait::underWay()) finishPendingResets();
}

void RunController::appendTimeLine() {
  state.runResults.push_back("TIME,0,0,0," + DoubleToStringPrec(GetElapsedSeconds(), 2) + ",Test finished," +
                             GetElapsedTimeText() + "," + GetTimeString());
}

void RunController::runPass() {
  CommonTechnology& common = *currentCommon;
  rundatanames::stopFlag(common) = false;
  rundatanames::scriptActive(common) = true;
  state.resultFilePath.clear();
  bool repeat = false;
  double percent = 0.0;
  int n = 1;
  ScriptStepMap& steps = state.scriptSteps;
  const double total = static_cast<double>(steps.size());
  auto position = steps.begin();
  while (position != steps.end() && state.scriptRunning != 0) {
    percent += 100.0 / total;
    SetTestStepProgress(static_cast<int>(percent),
                        std::to_string(n) + "/" + std::to_string(steps.size()) + " TestSteps");
    std::string word = position->second.command;
    size_t first = word.find_first_not_of(' ');
    size_t last = word.find_last_not_of(' ');
    word = first == std::string::npos ? std::string() : word.substr(first, last - first + 1);
    std::vector<std::string> fields = position->second.parameters;
    if (word != "USER_COMMENT" && word != "Repeat") runStep(word, fields);
    ++position;
    ++n;
    if (word == "Repeat") repeat = true;

    if (repeat && word == "TIME_STAMP" && rundatanames::stopFlag(common) && rundatanames::testFinishedMark(common) &&
        !rundatanames::scriptActive(common)) {
      // A repeating run goes on past its "Test finished" time stamp.
      rundatanames::stopFlag(common) = false;
      rundatanames::testFinishedMark(common) = false;
      rundatanames::scriptActive(common) = true;
    }
    if (repeat && position == steps.end()) {
      state.elapsedSeconds = GetElapsedSeconds();
      state.runSeconds = static_cast<int>(state.elapsedSeconds);
      appendTimeLine();
      reportGeneration();
      state.runResults.clear();
      rundatanames::failCount(common) = 0;
      n = 1;
      position = steps.begin();
      display.clearResultList();
      rundatanames::runStartClock(common) = runhooks::msSinceStart();
      state.elapsedSeconds = GetElapsedSeconds();
      percent = 0.0;
      SetTestStepProgress(-1, "");
    }
    if (repeat && rundatanames::stopFlag(common)) {
      // The stopped pass takes its last step once more and ends as every pass does.
      appendTimeLine();
      position = std::prev(steps.end());
      rundatanames::stopFlag(common) = false;
    } else if (!repeat && rundatanames::stopFlag(common)) {
      appendTimeLine();
      break;
    }
  }
  SetTestStepProgress(-1, "");
  clinInfo();
  rundatanames::scriptActive(common) = false;
}
