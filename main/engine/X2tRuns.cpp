#include "X2tRuns.h"

#include <log4cxx/logger.h>

#include <charconv>

#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "X2tFile.h"
#include "filehelpers.h"

namespace {

// The module's mark whether its TAC look-up found the phone's coupling losses (the phone-model
// look-up result; 0 when nothing was found).
int& couplingLossesKnown(CommonTechnology& c) { return c.phoneIdentified; }
// General setting "IMEI Comparison": 0 never, 1 always, 2 only TAC2TEST.
int& imeiComparisonMode(CommonTechnology& c) { return c.imeiCompareMode; }

constexpr long long kImeiLower = 9999999999999LL;
constexpr long long kImeiUpper = 999999999999999LL;
constexpr const char* kImeiPrompt = "Please, enter IMEI: ";
const std::string kImeiPromptAgain =
    "Please, enter IMEI again:" + std::string(43, ' ') + "The last one was not a valid IMEI.";
constexpr const char* kTechTitle = "TECH2TEST (GSM/WCDMA/LTE)";

// Positions of the 2G/3G systems (0-20) and of the LTE bands (21-65).
ScopeBits bitRange(size_t first, size_t last) {
  ScopeBits bits;
  for (size_t i = first; i <= last; ++i) bits.set(i);
  return bits;
}
const ScopeBits kSystems2G3G = bitRange(0, 20);
const ScopeBits kLteBands = bitRange(21, 65);

bool beginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string firstArgument(const ScriptStep& step) {
  return step.parameters.empty() ? std::string() : step.parameters[0];
}

// The first entry whose word is a prefix of the number (or the whole number).
const ScriptStep* findByPrefix(const ScriptStepMap& table, const std::string& number) {
  for (const auto& [index, step] : table) {
    const std::string& word = step.command;
    if (!beginsWith(word, "-") && word.size() <= number.size() && number.compare(0, word.size(), word) == 0)
      return &step;
  }
  return nullptr;
}

std::string fileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string trimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

X2tRuns::X2tRuns(RunController& run) : run_(run), common_(*run.currentCommon) {}

void X2tRuns::RunX2TFile(const std::string& path, const ScriptStepMap& table) {
  std::string kind = table.empty() ? std::string() : firstArgument(table.begin()->second);
  if (beginsWith(kind, "MEID2TEST")) {
    RunMeid2Test(path, table);
  } else if (beginsWith(kind, "TAC2TEST")) {
    RunTac2Test(path, table);
  } else if (beginsWith(kind, "TECH2TEST")) {
    RunTech2Test(path, table);
  } else if (beginsWith(kind, "HEALTH2TEST")) {
    rundatanames::healthTestMode(common_) = true;
    RunTech2Test(path, table);
    rundatanames::healthTestMode(common_) = false;
  }
}

std::string X2tRuns::FindX2TScriptByNumber(const ScriptStepMap& table, const std::string& number) {
  const ScriptStep* entry = findByPrefix(table, number);
  return entry == nullptr ? std::string() : firstArgument(*entry);
}

std::string X2tRuns::FindX2TScriptByMeid(const ScriptStepMap& table, const std::string& number) {
  const ScriptStep* entry = findByPrefix(table, number);
  if (entry == nullptr) return std::string();
  auto field = [&](size_t i) { return i < entry->parameters.size() ? entry->parameters[i] : std::string(); };
  run_.state.phoneGroupText = field(0) + " " + field(1);
  return field(2);
}

std::string X2tRuns::FindX2TScriptByScope(const ScriptStepMap& table, ScopeBits phone, std::string* systems) {
  std::string text;
  const bool t790 = run_.state.t790InUse;
  const bool testSet = run_.state.defaultTransportSet;
  bool t790BoxShown = false;
  bool testSetBoxShown = false;
  for (const auto& [index, step] : table) {
    const std::string first = firstArgument(step);
    if (beginsWith(step.command, "-7") && beginsWith(first, "TESTSCOPE")) {
      // The first system word may follow "TESTSCOPE" in the same field, after blanks.
      const std::string rest = first.substr(9);
      const size_t word = rest.find_first_not_of(' ');
      ScopeBits scope = BandToScopeBits(word == std::string::npos ? std::string() : rest.substr(word));
      for (size_t i = 1; i < step.parameters.size(); ++i) scope |= BandToScopeBits(step.parameters[i]);

      const bool scope2G = (scope & kSystems2G3G).any(), phone2G = (phone & kSystems2G3G).any();
      const bool scopeLte = (scope & kLteBands).any(), phoneLte = (phone & kLteBands).any();
      if (!t790 && !testSet) return "No device is Connected";
      if (!t790) {
        if (scope2G && phone2G && (scope & phone & kLteBands).any() && !t790BoxShown) {
          t790BoxShown = true;
          run_.AskDecision(GetSpecialUserEntry("InformationBoxes", "T790 Not Connected",
                                               "T790 Not Connected\nLTE test will be skipped!\nPress CONTINUE"),
                           1);
        }
        scope &= ~kLteBands;
        phone &= ~kLteBands;
      }
      if (!testSet) {
        if (scopeLte && phoneLte && (scope & phone & kSystems2G3G).any() && !testSetBoxShown) {
          testSetBoxShown = true;
          run_.AskDecision(GetSpecialUserEntry("InformationBoxes", "2G-3G Hw Not Connected",
                                               "2G\\3G Test equipment not connected\n2G\\3G test will be "
                                               "skipped!\nPress CONTINUE"),
                           1);
        }
        scope &= ~kSystems2G3G;
        phone &= ~kSystems2G3G;
      }
      // Only 2G/3G (scope) against only LTE (phone), or the reverse: no coupling losses to test with.
      const bool lteOnlyPhone = !scopeLte && phoneLte && scope2G && !phone2G;
      const bool g2OnlyPhone = !scope2G && phone2G && scopeLte && !phoneLte;
      if (!t790) {
        if (scopeLte && phoneLte && !(scope2G && phone2G)) return "T790 is not Connected";
        if (lteOnlyPhone) return "Coupling losses not available";
      }
      if (!testSet) {
        if (scope2G && phone2G && !(scopeLte && phoneLte)) return "2G/3G is not Connected";
        if (g2OnlyPhone) return "Coupling losses not available";
      }
      if ((g2OnlyPhone && testSet) || (lteOnlyPhone && t790)) return "Wrong Subgroup";
      text = ScopeBitsToText(scope & phone);
    } else if (step.command == text && !beginsWith(step.command, "-")) {
      return first;
    }
  }
  if (systems != nullptr) *systems = text;
  return std::string();
}

void X2tRuns::ValidateNumberInput(const std::string& text, long long lower, long long upper, int* result) {
  if (text.empty()) {
    // An empty answer is asked again without a message.
    *result = -1;
    return;
  }
  bool digits = text.find_first_not_of("0123456789") == std::string::npos;
  bool valid = false;
  if (digits && text[0] == '0') {
    valid = text.size() >= 14 && text.size() <= 16;
  }
  if (digits && !valid) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    valid = error == std::errc() && end == text.data() + text.size() && value >= lower && value <= upper;
  }
  if (valid)
    *result = 1;
  else
    run_.AskDecision("Invalid Input!", 1);
}

bool X2tRuns::promptEnded(bool answered) {
  if (answered && run_.state.scriptRunning != 0) return false;
  rundatanames::preloadTechnology(common_).clear();
  return true;
}

X2tRuns::Answer X2tRuns::askImei(bool checkedBounds) {
  std::string& identity = rundatanames::phoneIdentity(common_);
  std::string prompt = kImeiPrompt;
  int result = 0;
  while (result == 0) {
    identity.clear();
    if (promptEnded(run_.AskInput(prompt, &identity, lastImei_))) return Answer::Ended;
    if (checkedBounds)
      ValidateNumberInput(identity, kImeiLower, kImeiUpper, &result);
    else
      ValidateNumberInput(identity, 0, kImeiUpper, &result);
    // An invalid answer is asked again with the prompt that says so.
    if (checkedBounds) prompt = kImeiPromptAgain;
  }
  if (result != 1) return Answer::Empty;
  lastImei_ = identity;
  return Answer::Valid;
}

void X2tRuns::showNoEntry(const char* secondLine) {
  run_.AskDecision(std::string("No entry found in *.X2T-File,please,\n") + secondLine + "Press CONTINUE", 1);
}

void X2tRuns::RunMeid2Test(const std::string& /*path*/, ScriptStepMap table) {
  std::string& identity = rundatanames::phoneIdentity(common_);
  for (;;) {
    identity.clear();
    if (promptEnded(run_.AskInput("Please, enter MEID/ESN: ", &identity, ""))) return;
    if (identity.empty()) continue;
    rundatanames::stopFlag(common_) = false;
    std::string script = FindX2TScriptByMeid(table, identity);
    if (script.empty())
      showNoEntry("Please try again ...\n");
    else
      runPhone("MEID2TEST", script);
  }
}

void X2tRuns::RunTac2Test(const std::string& /*path*/, ScriptStepMap table) {
  for (;;) {
    Answer answer = askImei(imeiComparisonMode(common_) != 0);
    if (answer == Answer::Ended) return;
    if (answer == Answer::Empty) continue;
    const std::string imei = rundatanames::phoneIdentity(common_);
    rundatanames::stopFlag(common_) = false;
    common_.svGetMobileDbEntry(imei);
    std::string script = FindX2TScriptByNumber(table, imei);
    if (script.empty())
      showNoEntry("Please try again ...\n");
    else
      runPhone("TAC2TEST", script);
  }
}

void X2tRuns::RunTech2Test(const std::string& path, ScriptStepMap table) {
  for (;;) {
    run_.ApplyGeneralConfiguration();
    Answer answer = askImei(true);
    if (answer == Answer::Ended) return;
    if (answer == Answer::Empty) continue;
    const std::string imei = rundatanames::phoneIdentity(common_);
    rundatanames::stopFlag(common_) = false;

    ScopeBits phone = common_.svGetMobileDbEntry(imei);
    if (run_.state.findTacEntry) phone |= run_.state.findTacEntry(imei);
    if (couplingLossesKnown(common_) == 0) {
      run_.AskDecision("Please calculate CPL values", 1);
      return;
    }

    for (;;) {
      std::string systems;
      std::string found = FindX2TScriptByScope(table, phone, &systems);
      static const std::pair<const char*, const char*> kRefusals[] = {
          {"T790 is not Connected", "T790 Not Connected.LTE Test Can't be done"},
          {"2G/3G is not Connected", "2G\\3G Test equipment not connected.2G\\3G Test Can't be Done"},
          {"No device is Connected", "Test Equipment Not Connected.Connect to Test Equipement and Start the Test"},
          {"Coupling losses not available", "Coupling losses not available. Test cannot be done."},
          {"Wrong Subgroup", "Wrong sub-group. Test cannot be done."},
      };
      for (const auto& [status, box] : kRefusals)
        if (found == status) {
          run_.op.messageBox(box, RunOperator::Icon::Information);
          return;
        }
      if (!found.empty()) {
        runPhone("TECH2TEST", found);
        break;
      }

      showNoEntry("Please link technology to test script!\n");
      std::string fileText;
      ReadTextFile(path, fileText);
      std::string scope;
      size_t marker = fileText.find("-7,TESTSCOPE");
      if (marker != std::string::npos) {
        size_t start = marker + 12;
        scope = fileText.substr(start, fileText.find('\n', start) - start);
      }
      auto assigned = run_.op.techAssignBox(fileNameOf(path), kTechTitle, scope, systems);
      if (!assigned) return;
      fileText += assigned->systems + "," + assigned->script + ",,";
      WriteTextFile(path, fileText);
      table.clear();
      ScriptParser(path).ParseScript(table);
    }
  }
}

void X2tRuns::runPhone(const char* kindWord, const std::string& script) {
  LOG4CXX_INFO(menueLogger(), kindWord << " - Script:   " << script);
  RunState& state = run_.state;
  state.scriptName = run_.display.selectedScript();
  run_.display.setCurrentTestText(state.scriptName);
  state.scriptSteps.clear();
  run_.SetTestStepProgress(-1, "");
  run_.display.clearResultList();
  run_.display.resetCompleteProgress();
  run_.display.setResultText("");
  state.failedResultCount = 0;
  run_.PrepareRun();
  if (state.userBreakRequested == 1) {
    // The Stop came in the phone's preparation, before its script's first step: the phone was not
    // tested and gets no records.
    LOG4CXX_INFO(menueLogger(), kindWord << ": the phone was stopped before its first step: no records are written.");
    run_.display.setStepProgressText(kStoppedBeforeFirstStep);
    return;
  }

  const std::string path = trimBlanks(MakeAbsolutePath(script));
  run_.runScriptFile("READSCRIPT," + path, RunController::kReadScript);
  rundatanames::runStartClock(common_) = runhooks::msSinceStart();
  state.elapsedSeconds = run_.GetElapsedSeconds();

  run_.runScriptFile("RUNSCRIPT", RunController::kRunScript);
  state.elapsedSeconds = run_.GetElapsedSeconds();
  state.runSeconds = static_cast<int>(state.elapsedSeconds);
  run_.reportGeneration();
  phoneReported_ = true;
  reportedFailCount_ = rundatanames::failCount(common_);
  state.runResults.clear();
}
