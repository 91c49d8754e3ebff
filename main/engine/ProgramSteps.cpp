// Steps carried out by the main program itself: the serial command channel, the query steps, the
// technician's query boxes, the progress resets; and the words accepted without any effect.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "StepTables.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"

namespace {

// Whole milliamperes of a limit given in amperes, or "" for an empty field; nothing when no int holds
// them.
std::optional<std::string> milliamperes(const std::string& amperes) {
  if (amperes.empty()) return std::string();
  const std::optional<int> whole = platform::wholeNumber<int>(std::round(platform::atofC(amperes.c_str()) * 1000.0));
  if (!whole) return std::nullopt;
  return platform::formatC("%d", *whole);
}

// The power-supply current of a "GETD" answer: the digits at positions 4 to 7 in units of 10 mA,
// written in mA ("0150" gives "1500"); empty when the answer is too short or holds anything other
// than digits there (an error text from the supply is no current).
std::string supplyCurrent(const std::string& answer) {
  if (answer.size() < 8) return std::string();
  std::string digits = answer.substr(4, 4);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::string();
  size_t firstDigit = digits.find_first_not_of('0');
  std::string head = firstDigit >= 3 ? std::string() : digits.substr(firstDigit, 3 - firstDigit);
  return head + digits[3] + "0";
}

void querySupplyCurrent(StepCall& c, const std::string& answer) {
  const std::string& item = c.field(2);
  const std::string& lowerField = c.field(3);
  const std::string& upperField = c.field(4);
  // Both limits were checked before the query.
  std::string lower = milliamperes(lowerField).value_or("");
  std::string upper = milliamperes(upperField).value_or("");
  std::string value = supplyCurrent(answer);
  c.run.state.runResults.push_back("PS_CURRENT,,," + lower + "," + upper + ",AVG," + value +
                                   (value.empty() ? "" : ".0"));
  // A current that could not be read fails even without limits; without a lower limit a read
  // current gets no verdict, and without an upper limit only the lower one is looked at.
  std::string verdict;
  if (value.empty() || !lowerField.empty()) {
    double current = value.empty() ? std::nan("") : platform::atofC(value.c_str());
    verdict = CheckLimit(current, platform::atofC(lower.c_str()), platform::atofC(upper.c_str()),
                         upper.empty() ? ">" : "<>", &c.common());
  }
  c.run.SendResultLine(item + "," + lower + "," + upper + "," + value + ",mA," + verdict);
}

// QUERY_CMD (over the serial command channel) and SCPI_QUERY (over the test set): the query is
// repeated every 500 ms until the expected answer comes, the time-out runs out or the run is
// stopped, then one line.
void queryStep(StepCall& c, bool serial) {
  const std::string& query = c.field(1);
  const std::string& item = c.field(2);
  const std::string& expected = c.field(3);
  const std::string& timeout = c.field(4);
  bool supply = serial && query.compare(0, 4, "GETD") == 0;
  // A field no int holds (the time-out also doubled) fails the step before anything is asked.
  int polls = 0;
  if (!timeout.empty() && !supply) {
    const std::optional<int> seconds = platform::wholeNumber<int>(ParseScaledNumber(timeout, 0));
    if (!seconds || *seconds > (std::numeric_limits<int>::max() - 1) / 2 ||
        *seconds < std::numeric_limits<int>::min() / 2) {
      c.run.recordFailLine(c.word + ": time-out " + timeout + " out of range,,,,,FAIL", "");
      return;
    }
    polls = 2 * *seconds + 1;
  }
  if (supply && !item.empty())
    for (const std::string* limit : {&expected, &timeout})
      if (!milliamperes(*limit)) {
        c.run.recordFailLine(c.word + ": current limit " + *limit + " out of range,,,,,FAIL", "");
        return;
      }
  std::string answer;
  for (;;) {
    if (serial) {
      if (!query.empty()) c.run.commandChannel().SendCmd({query});
      answer = c.run.commandChannel().ReceiveCmd();
    } else if (!query.empty()) {
      answer = c.common().COMMON_ScpiAsk(query);
    }
    if (polls <= 0 || answer == expected || expected.empty()) break;
    --polls;
    // A run stopped meanwhile ends the step at this poll: nothing more is asked and no line is
    // written (the stop records its own). A click that came at the pause's end is taken first.
    if (!runhooks::pauseMs(500)) return;
    PumpPendingMessages();
    if (rundatanames::stopFlag(c.common())) return;
  }
  if (item.empty()) return;
  if (supply) {
    querySupplyCurrent(c, answer);
    return;
  }
  c.run.state.runResults.push_back(c.word + "," + item + "," + (expected.empty() ? "" : "(" + expected + "),") +
                                   answer);
  std::string verdict;
  if (!expected.empty()) {
    verdict = answer == expected ? "PASS" : "FAIL";
    if (verdict == "FAIL") ++rundatanames::failCount(c.common());
  }
  c.run.SendResultLine(item + "," + expected + ",," + answer + ",," + verdict);
}

void userQuery(StepCall& c) {
  const std::string& question = c.field(1);
  std::string name = c.hasField(2) ? c.fields[1] : std::string();
  std::string left = c.hasField(3) ? c.fields[2] : std::string("LEFT");
  std::string right = c.hasField(4) ? c.fields[3] : std::string("RIGHT");
  c.run.display.bringToFront();
  int answer = c.run.op.decisionBox(question, false, left, right);
  c.common().COMMON_userQuery(name, answer == 1 ? left : right, c.run.state.runResults);
}

void userQuery3Buttons(StepCall& c) {
  const std::string& question = c.field(1);
  std::string name = c.hasField(2) ? c.fields[1] : std::string();
  std::string left = c.hasField(3) ? c.fields[2] : std::string("LEFT");
  std::string middle = c.hasField(4) ? c.fields[3] : std::string("MID");
  std::string right = c.hasField(5) ? c.fields[4] : std::string("RIGHT");
  c.run.display.bringToFront();
  int answer = c.run.op.decision3Box(question, left, middle, right);
  c.common().COMMON_userQuery(name, answer == 1 ? left : answer == 2 ? right : middle, c.run.state.runResults);
}

}  // namespace

const std::vector<StepEntry>& programSteps() {
  static const std::vector<StepEntry> table = {
      {"INIT_CMD", 4, [](StepCall& c) { c.run.commandChannel().InitCmd(c.fields); }},
      {"SEND_CMD", 1,
       [](StepCall& c) {
         c.run.commandChannel().SendCmd(c.fields);
         c.run.commandChannel().ReceiveCmd();
       }},
      {"SND_CMD", 1, [](StepCall& c) { c.run.commandChannel().SendCmd(c.fields); }},
      {"END_CMD", 0, [](StepCall& c) { c.run.commandChannel().EndCmd(); }},
      {"QUERY_CMD", 4, [](StepCall& c) { queryStep(c, true); }},
      {"SCPI_QUERY", 4, [](StepCall& c) { queryStep(c, false); }},
      {"USER_QUERY", 1, userQuery},
      {"USER_QUERY_3BTN", 1, userQuery3Buttons},
      {"CDMA_PHONEPOPUP_CLOSE", 0, [](StepCall& c) { c.run.display.closePhoneUnderTestWindow(); }},
      {"RESETPROGRESS", 0, [](StepCall& c) { c.run.display.resetCompleteProgress(); }},
      {"RESETCURRENTPROGRESS", 0, [](StepCall& c) { c.run.display.resetStepProgress(); }},
  };
  return table;
}

const std::vector<StepEntry>& inertSteps() {
  static const std::vector<StepEntry> table = [] {
    std::vector<StepEntry> words;
    for (const char* word : {"AREA_CODE_LESS",
                             "AMPS_ST",
                             "AMPS_SAT_SENS",
                             "AMPS_AUDIO_SENS",
                             "AMPS_PEAK_AUD_DEV",
                             "BARCODE",
                             "CDMA_PRI_HEADER",
                             "CDMA_MS_INFO",
                             "CDMA_GATED",
                             "CDMA_OPEN",
                             "CDMA_FREQ_ERR",
                             "CDMA_POW_2",
                             "CDMA_POW_MIN_2",
                             "CDMA_POW_MIN",
                             "CDMA_TX_CODE",
                             "CDMA_SET_SECTOR_1",
                             "CDMA_POW_MAX_2",
                             "CDMA_POW_MAX",
                             "CDMA_CHANGE_CCCH",
                             "CDMA_ACPM",
                             "CDMA_POW_CLO",
                             "CDMA_POW_CLOSED_LOOP",
                             "CDMA_POW_CLOSED_LOOP_RESPONSE",
                             "CDMA_POW_CLOSED",
                             "CDMA_POW_CTRL",
                             "CDMA_FER_SET",
                             "CDMA_FER_SETTING",
                             "CDMA_FER",
                             "CDMA_FER_VERR_MIN",
                             "CDMA_FER_VERR_MAX",
                             "CDMA_DEBUG_PRINT",
                             "CDMA_CLR_POW",
                             "CDMA_PRINT_RESULTS",
                             "CDMA_FILENAME_HEX",
                             "CDMA_VZW_LIMITS",
                             "CDMA_TIME_STAMP",
                             "CDMA_RESET_STOPWATCH",
                             "CDMA_MEASUREMENT_HEADERS",
                             "CDMA_SET_AWGN",
                             "EXPECTED_POWER",
                             "EVDO_POW_CTRL",
                             "EVDO_PRI_HEADER",
                             "EVDO_RESET_STOPWATCH",
                             "EVDO_TIME_STAMP",
                             "GPIB_TEST",
                             "LOGGING",
                             "RS232_BS_CALL",
                             "RS232_MS_CALL",
                             "RS232_TERM_CALL",
                             "REFRESH",
                             "SET_CDMA_CCCH",
                             "TX_PWR_MULTI",
                             "UL_POWER_CHAN",
                             "USER_COMMENT",
                             "USR_RBER_ALL",
                             "WIFI_START",
                             "WIFI_STOP"})
      words.push_back({word, 0, [](StepCall&) {}});
    return words;
  }();
  return table;
}
