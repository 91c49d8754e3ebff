// What a run shows and asks while it is active: prompts, the information window, result rows,
// progress, pictures and the run's clock texts. Without an active run the prompts give their
// neutral answer and the displays do nothing, so a late event of a module shows nothing.
#include <log4cxx/logger.h>

#include <algorithm>
#include <cmath>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace {

// The row of a result line (see RunController::SendResultLine).
std::array<std::string, 6> resultRowOfLine(const std::string& line) {
  std::array<std::string, 6> row;
  // A line without a comma is plain text: it goes whole into the first column, its line breaks
  // included, and the other five stay empty.
  if (line.find(',') == std::string::npos) {
    row[0] = line;
    return row;
  }
  std::vector<std::string> parts;
  int count = 0;
  SplitStringKeepEmpty(line, parts, ',', count);
  // More than six parts mean that the value itself holds commas. The surplus is joined back into
  // the fourth column so that the last part still lands in the sixth, which AddResult compares
  // with "FAIL": "a,b,c,1,2,3,V,PASS" gives a | b | c | 1,2,3 | V | PASS.
  if (parts.size() > row.size()) {
    std::string value = parts[3];
    for (size_t i = 4; i + 2 < parts.size(); ++i) value += "," + parts[i];
    parts = {parts[0], parts[1], parts[2], value, parts[parts.size() - 2], parts.back()};
  }
  // Fewer than six parts leave the remaining columns empty. Each column ends at its first line
  // break; a verdict that kept its "\r\n" would not equal "FAIL" in AddResult, and the
  // stop-on-fail rule would not see it.
  for (size_t i = 0; i < row.size() && i < parts.size(); ++i)
    row[i] = parts[i].substr(0, parts[i].find_first_of("\r\n"));
  return row;
}

// Created on first use, under the same logger name as reportLogger in RunReport.cpp, so both write
// to one logger.
log4cxx::LoggerPtr promptLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

}  // namespace

// Mode 1 only informs and gives 0; every other mode gives the box's own answer. 0 also comes back
// without an active run or when the box throws, so a caller can't tell these cases apart.
int RunController::AskDecision(const std::string& text, int mode) {
  int result = 0;
  try {
    if (state.scriptRunning == 1) {
      display.bringToFront();
      if (mode == 1)
        op.decisionBox(text, true, "", "");
      else
        result = op.decisionBox(text, false, "&YES", "&NO");
    }
  } catch (...) {
  }
  return result;
}

// True does not prove that the answer was written: without an active run, or after an exception,
// it is returned with the answer untouched. A caller therefore fills the answer beforehand, as
// askFileNameIdentity does, and checks scriptRunning itself if the difference matters.
bool RunController::AskInput(const std::string& prompt, std::string* answer, const std::string& lastValue) {
  if (state.scriptRunning == 0) return true;
  try {
    display.bringToFront();
    RunOperator::Input input = op.inputBox(prompt, lastValue, false);
    if (input.button == RunOperator::Input::Button::Ok) {
      if (answer != nullptr) *answer = input.text;
      return true;
    }
    // With no last value to take over, this button counts as a cancel.
    if (input.button == RunOperator::Input::Button::LastValue && !lastValue.empty()) {
      if (answer != nullptr) *answer = lastValue;
      return true;
    }
    return false;
  } catch (...) {
    return true;
  }
}

int RunController::AskDecision3Buttons(const std::string& text, const std::string& left, const std::string& middle,
                                       const std::string& right) {
  if (state.scriptRunning != 1) return 0;
  try {
    return op.decision3Box(text, left, middle, right);
  } catch (...) {
    return 0;
  }
}

void RunController::AskPassword(const std::string& prompt, std::string* answer) {
  if (state.scriptRunning == 0) return;
  try {
    // The box gets just the first line of the prompt; a prompt without a line break is passed
    // whole.
    std::string firstLine = prompt.substr(0, prompt.find('\n'));
    RunOperator::Input input = op.inputBox(firstLine, "", true);
    // Any button but OK empties the answer, where AskInput would leave it as it was.
    if (answer != nullptr) *answer = input.button == RunOperator::Input::Button::Ok ? input.text : std::string();
  } catch (...) {
  }
}

void RunController::AskListChoice(const std::string& prompt, const std::string& choices, std::string* answer) {
  try {
    std::vector<std::string> entries;
    // When the split yields nothing, the whole text becomes the single entry.
    if (SplitBySeparator(choices, "~", entries, true) == 0) entries = {choices};
    if (entries.size() > 9999) {
      op.messageBox("Too many Arguments", RunOperator::Icon::Stop);
      return;
    }
    for (const std::string& entry : entries)
      if (entry.size() > 50) {
        op.messageBox("String is Too big", RunOperator::Icon::Stop);
        return;
      }
    // The run is checked after the limits, so an oversized list is reported even when no run is
    // active.
    if (state.scriptRunning == 0) return;
    int chosen = op.listBox(prompt, entries);
    // An index outside the list leaves the caller's answer unchanged.
    if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && answer != nullptr) *answer = entries[chosen];
  } catch (...) {
  }
}

// Unlike most prompts here this one catches nothing: an exception from the box reaches the caller.
int RunController::AskImeiCompare(const std::string& phoneImei, const std::string& scannedImei,
                                  const std::string& message) {
  if (state.scriptRunning == 0) return 0;
  return op.imeiCompareBox(phoneImei, scannedImei, message);
}

void RunController::ShowListBoxPrompt(const std::string& tac, const std::string& choices, const std::string& models,
                                      const std::string& pictures, std::string* answer) {
  std::vector<std::string> entries;
  // The separator is the single byte 0xA7, not the "~" of AskListChoice.
  if (SplitBySeparator(choices, "\xA7", entries, true) == 0) entries = {choices};
  if (entries.size() > 21) {
    op.messageBox("Too many arguments", RunOperator::Icon::Stop);
    return;
  }
  for (const std::string& entry : entries)
    if (entry.size() > 50) {
      op.messageBox("String is too big", RunOperator::Icon::Stop);
      return;
    }
  if (state.scriptRunning == 0) return;
  std::optional<std::string> chosen = op.assignBox(tac.substr(0, 8), entries, models, pictures);
  // The answer is cut to 50 bytes whatever the box gives back, the same limit as for the entries.
  // Without a choice it stays as it was.
  if (chosen && answer != nullptr) *answer = chosen->substr(0, 50);
}

void RunController::ShowMissingOption(const std::string& option, const std::string& instrument,
                                      const std::string& serial) {
  if (state.scriptRunning == 0) return;
  op.missingOptionBox(option, instrument, serial);
}

void RunController::ShowPicture(const std::string& picture, const std::string& text) {
  if (state.scriptRunning == 0) return;
  try {
    RunOperator::Pictures request;
    request.kind = RunOperator::Pictures::Kind::Single;
    request.picture = picture;
    request.text = text;
    op.pictureBox(request);
  } catch (...) {
  }
}

void RunController::ShowTwoPictures(const std::string& picture, const std::string& secondPicture,
                                    const std::string& text) {
  if (state.scriptRunning == 0) return;
  try {
    RunOperator::Pictures request;
    request.kind = RunOperator::Pictures::Kind::Two;
    request.picture = picture;
    request.secondPicture = secondPicture;
    request.text = text;
    op.pictureBox(request);
  } catch (...) {
  }
}

void RunController::ShowInstructionPicture(std::string picture, std::string secondPicture, std::string text,
                                           std::string secondText) {
  try {
    // In health test mode the second picture and its text are replaced, whatever the caller
    // passed; this is why the parameters are taken by value.
    if (currentCommon != nullptr && rundatanames::healthTestMode(*currentCommon)) {
      secondPicture = currentCommon->pictureFolder + "\\XYShuttleNA.jpg";
      secondText = GetSpecialUserEntryList("InformationBoxes", "Move UE for Health Test",
                                           "Please move the mobile around the shield box in case of registration "
                                           "issues");
    }
    if (state.scriptRunning == 0 || display.phoneUnderTestWindowOpen()) return;
    RunOperator::Pictures request;
    request.kind = display.compactViewActive() ? RunOperator::Pictures::Kind::InstructionCompact
                                               : RunOperator::Pictures::Kind::Instruction;
    request.picture = picture.empty() ? state.currentPhonePicture : picture;
    request.secondPicture = secondPicture;
    request.text = text;
    // A single blank stands for "no second text".
    request.secondText = secondText == " " ? std::string() : secondText;
    op.pictureBox(request);
  } catch (...) {
  }
}

void RunController::SetPhoneUnderTest(const std::string& infoText, const std::string& pictureFile) {
  if (state.scriptRunning == 0) return;
  display.setPhoneInfoText(infoText);
  std::string folder;
  GetAppDirectory(folder);
  // The folder is joined without a separator, so it has to end with a backslash.
  display.setPhonePicture(folder + "Data\\CPL_DB\\Pictures\\" + pictureFile);
}

void RunController::EndRunOnTestOver() {
  // A channel scan goes on until the module returns from it, whatever a step inside it ends (the
  // limit file missing at its start, an instrument error): the scan's own texts that follow must
  // still reach the operator.
  if (channelScanView_ != nullptr) return;
  // Only the value 1 is cleared. Any other non-zero value stays, and the displays that merely test
  // for non-zero go on working.
  if (state.scriptRunning == 1) state.scriptRunning = 0;
}

void RunController::printInfo(const std::string& text) {
  try {
    if (state.scriptRunning != 0) display.showInfo(text);
  } catch (...) {
    LOG4CXX_ERROR(promptLogger(), "Error in printInfo");
  }
}

void RunController::clinInfo() {
  try {
    if (state.scriptRunning != 0) display.closeInfo();
  } catch (...) {
    LOG4CXX_ERROR(promptLogger(), "error at clinInfo");
  }
}

void RunController::SendResultLine(const std::string& line) {
  if (state.scriptRunning == 0) return;
  SendResultRow(resultRowOfLine(line));
}

void RunController::SendResultRow(const std::array<std::string, 6>& row) {
  if (state.scriptRunning == 0) return;
  try {
    // A "FAIL" in the last column can set the stop flag and start the reset of the test set from
    // inside this call. What it throws ends here and doesn't reach the module that sent the row.
    AddResult(row);
    PumpPendingMessages();
  } catch (...) {
  }
}

void RunController::SetTestStepProgress(int percent, const std::string& text) {
  if (state.scriptRunning != 1) return;
  try {
    // -1 resets the bar and clears its text, ignoring the text passed in; other values go to the
    // display unclamped, on a scale of 100.
    if (percent == -1) {
      display.resetCompleteProgress();
      display.setCompleteProgressText("");
    } else {
      display.setCompleteProgress(percent, 100);
      display.setCompleteProgressText(text);
    }
  } catch (...) {
  }
}

void RunController::ShowStepProgress(int percent, const std::string& text) {
  if (state.scriptRunning != 1) return;
  try {
    if (percent == -1) {
      display.resetStepProgress();
      display.setStepProgressText("");
    } else {
      display.setStepProgress(percent, 100);
      display.setStepProgressText(text);
    }
  } catch (...) {
  }
}

void RunController::SetMeasurementProgress(int first, const std::string& text, int second) {
  if (state.scriptRunning == 0) return;
  try {
    if (couplingWizard == nullptr) return;
    int mode = couplingWizard->CouplingWizardMode();
    if (mode != 1 && mode != 2 && mode != 4) return;
    // In mode 4 the position starts over at each hundred, in modes 1 and 2 it stops at 100: 250
    // gives 50 in mode 4 and 100 otherwise.
    int firstPosition = mode == 4 ? first % 100 : std::min(first, 100);
    couplingWizard->setMeasurementProgress(firstPosition, std::min(second, 100), text);
  } catch (...) {
  }
}

double RunController::GetElapsedSeconds() const {
  int64_t start = currentCommon != nullptr ? rundatanames::runStartClock(*currentCommon) : 0;
  // The division comes before the conversion to double, so whole-millisecond counts lose their
  // fraction: 12999 ms give 12.0.
  return static_cast<double>((runhooks::msSinceStart() - start) / 1000);
}

double RunController::GetStopwatchSeconds() const {
  if (currentCommon == nullptr) return 0.0;
  CommonTechnology& common = *currentCommon;
  int mode = rundatanames::stopwatchMode(common);
  // Mode 1 is the running stopwatch, measured up to now; mode 0 is the stopped one, measured
  // between its two marks. The marks must be on the scale of GetElapsedSeconds, or the difference
  // means nothing.
  if (mode == 1) return GetElapsedSeconds() - rundatanames::stopwatchStart(common);
  if (mode == 0) return rundatanames::stopwatchStop(common) - rundatanames::stopwatchStart(common);
  return 0.0;
}

std::string RunController::GetElapsedTimeText() const {
  double t = GetStopwatchSeconds();
  std::string withFraction = platform::formatC("%.3f", t);
  // The last four characters are the point and three decimals. For 3725.5 that is ".500"; the
  // hours take 3600, the remaining 125 whole seconds give 2 minutes and 5 seconds, and the text is
  // "01:02:05.500".
  std::string fraction = withFraction.size() >= 4 ? withFraction.substr(withFraction.size() - 4) : withFraction;
  double hours = static_cast<double>(static_cast<long long>(t) / 3600);
  double rest = t - hours * 3600;
  long long wholeRest = static_cast<long long>(rest);
  double minutes = static_cast<double>(wholeRest / 60);
  double seconds = static_cast<double>(wholeRest % 60);
  // Pads a single digit with a zero; longer numbers keep their length, so 100 hours show as "100".
  auto two = [](double value) {
    std::string text = platform::formatC("%.0f", value);
    return text.size() == 1 ? "0" + text : text;
  };
  return two(hours) + ":" + two(minutes) + ":" + two(seconds) + fraction;
}

std::string RunController::FormatNoDecimals(double value) { return platform::formatC("%.0f", value); }

std::string RunController::FormatDecimals(double value, int decimals) {
  // The count becomes part of the format string below, so one outside 0 to 9 falls back to no
  // decimals. A count of 3 builds "%.3f", and 1.23456 gives "1.235".
  if (decimals < 0 || decimals >= 10) return platform::formatC("%.0f", value);
  return platform::formatC(("%." + std::to_string(decimals) + "f").c_str(), value);
}
