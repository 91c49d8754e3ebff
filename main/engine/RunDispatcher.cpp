// The frame of the step dispatcher: the one entry through which every step of a running script and
// every event word of the module is carried out.
#include <log4cxx/logger.h>

#include <cctype>
#include <cstdlib>

#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "ProductModule.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "filehelpers.h"

namespace {

std::string upperCased(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

bool isT790Word(const std::string& word) { return word.compare(0, 5, "T790_") == 0; }

}  // namespace

bool RunController::routesStep(const std::string& word) const {
  return isT790Word(word) || tables_.find(word) != nullptr;
}

bool RunController::hasStepHandler(const std::string& word) const {
  if (isT790Word(word)) return static_cast<bool>(t790Dispatcher);
  const StepEntry* entry = tables_.find(word);
  return entry != nullptr && entry->handler != nullptr;
}

int RunController::dispatchScriptCommand(std::string word, std::vector<std::string>* fieldList) {
  word = upperCased(std::move(word));
  std::vector<std::string> none;
  std::vector<std::string>& fields = fieldList != nullptr ? *fieldList : none;

  if (word == "SETREBOOTPROGRESSEVENT") {
    RestartInstrumentApplication(fields.empty() ? 0 : std::atoi(fields[0].c_str()));
    return 0;
  }
  if (state.scriptRunning == 0) return 0;

  StepCall call(*this, word, fields);
  // A step is under way until its handler returns (the dispatcher is re-entered inside it).
  struct StepUnderWay {
    int& depth;
    explicit StepUnderWay(int& d) : depth(++d) {}
    ~StepUnderWay() { --depth; }
  } underWay(stepsUnderWay_);
  if (routesStep(word) && !hasStepHandler(word)) {
    // A routed word that finds no handler (a T790 word while no T790 session is installed, a table
    // entry without a handler) fails, so that a script holding it never passes without having
    // tested anything.
    LOG4CXX_INFO(menueLogger(), word + " has no handler.");
    recordFailLine(word + " has no handler,,,,,FAIL", "9-0,");
  } else if (isT790Word(word)) {
    t790Dispatcher(word, &fields, &state.runResults);
  } else if (const StepEntry* entry = tables_.find(word)) {
    if (fields.size() < entry->fields) {
      recordFailLine(word + ": missing parameter,,,,,FAIL", "");
    } else {
      try {
        entry->handler(call);
      } catch (const MissingField&) {
        recordFailLine(word + ": missing parameter,,,,,FAIL", "");
      }
    }
  }

  // End of the step. A stopping failure's reset that waited for the link goes out now, unless the
  // step was carried out inside a wait for the test set or a Stop is being handled.
  if (!life_.stopBeingHandled() && !runhooks::ReplyWait::underWay()) finishPendingResets();
  if (call.notSupported) {
    std::string name = currentProduct != nullptr ? currentProduct->getModuleName() : std::string();
    if (name == "T680") name = "External Device";
    bool ok = op.okCancelBox("The command " + word + " isn't supported by " + name + "!");
    if (!ok) {
      // The run is cut short: recorded as a failure before the run flag goes.
      if (currentCommon != nullptr) recordFailLine(word + " not supported,,,,,FAIL", "9-0,");
      state.scriptRunning = 0;
      state.userBreakRequested = 1;
    }
  }
  if (state.scriptRunning != 0) {
    PumpPendingMessages();
    if (state.userBreakRequested == 1) state.scriptRunState = 3;
  }
  return call.result;
}

void RunController::RestartInstrumentApplication(int on) {
  moveRun(on != 0 ? RunEvent::RestartBegun : RunEvent::RestartOver);
  try {
    if (on != 0) {
      display.showInfo(
          "A serious error has occurred!\n\nTalvir is restarting the erroneous application on the connected "
          "instrument.\n\nPlease wait until this information box disappears and do not switch the instrument off "
          "...");
    } else {
      display.closeInfo();
      display.closePhoneUnderTestWindow();
    }
  } catch (...) {
  }
}

void RunController::recordFailLine(const std::string& line, const std::string& failureCode) {
  state.runResults.push_back(line);
  SendResultLine(line);
  if (currentCommon != nullptr) {
    ++rundatanames::failCount(*currentCommon);
    if (!failureCode.empty()) rundatanames::addFailureCodeOnce(*currentCommon, failureCode);
  }
}
