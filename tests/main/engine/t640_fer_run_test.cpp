// Runs on a T640 station (the T640 plug-in and the GPIB transport through ModHub, the simulated T640
// behind the simulated GPIB library, quick enough for the waits' many polls): the FER step on a CDMA
// call, its levels and refusals, its two waits, its verdict and what it puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "CommonTechnology.h"
#include "t640_station.h"

namespace enginetest {
namespace {

class T640FerRun : public T640Station {
 protected:
  T640FerRun() : T640Station(true) {}
  // The whole result row whose item is given; empty when none was shown.
  std::array<std::string, 6> row(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r;
    return {};
  }
  // Runs a script on a CDMA call in the cellular band with the base power at -60 dBm; the query at
  // its end lets every command the module wrote reach the set first.
  void go(const vs& lines, std::vector<std::pair<std::string, std::string>> states = {}) {
    states.insert(states.begin(), {{"CALL:TYPE", "CDMA"}, {"SOURce:POWer:LEVel", "-60"}});
    set.setObserver([this, states](const std::string& line) {
      if (line == ":CALL:FCC OFF;*OPC?")
        for (const auto& [header, value] : states) set.setState(header, value);
      if (onLine) onLine(line);
    });
    vs script = {"CDMA_TRAF,CELL,384,1,2"};
    script.insert(script.end(), lines.begin(), lines.end());
    script.push_back("FIXTEXT,After");
    runScript(script);
    common().COMMON_ScpiAsk("*OPC?");
  }
  void restart() {
    display = RecordingDisplay();
    set.clearCommands();
    set.setObserver(nullptr);
    onLine = nullptr;
  }
  // Called with every line the set receives (after the set has handled it).
  std::function<void(const std::string&)> onLine;
  // The results-buffer line of a name as the result file holds it (empty when none).
  std::string bufferLine(const std::string& name) const {
    const std::string text = resultFileText();
    const size_t at = text.find(name + ",");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find_first_of("\r\n", at) - at);
  }
  static std::string lastField(const std::string& line) { return line.substr(line.rfind(',') + 1); }
  // What the measurement puts back: the traffic level, the base power, the power-control selection.
  static vs restored() { return {":SOUR:CDMA:TRAF1:LEV -15.6", ":SOUR:POW:LEV -60", ":CALL:PCON:SEL ACT"}; }
};

// A FER within the set's limit, cut (not rounded) to two decimals, passes; the levels go out, the
// FER starts and waits, and the closing steps put everything back and read the error queue.
TEST_F(T640FerRun, AFerWithinTheLimitPassesAndTheLevelsArePutBack) {
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"READ:FER", "0.456"}});
  EXPECT_TRUE(sentInOrder({":MEAS:FER:LIM:MAX?", ":CALL:PCON:SEL?", ":SOUR:POW:LEV?", ":SOUR:CDMA:TRAF1:LEV?",
                           ":CALL:TYPE?", ":SOUR:POW:LEV -50", ":SOUR:CDMA:TRAF1:LEV -10", ":SOUR:CDMA:TRAF1:LEV?",
                           ":SOUR:POW:LEV?", ":MEAS:FER", ":STAT:OPER:COMP:COND?", ":SOUR:AWGN:STAT?",
                           ":MEAS:FER:FRAM:MAX?", ":STAT:OPER:COMP:COND?", ":READ:FER?", ":SOUR:POW:LEV?"}));
  EXPECT_TRUE(sentInOrder(restored()));
  EXPECT_TRUE(sentInOrder({":READ:FER?", ":CALL:PCON:SEL ACT", ":SOUR:CDMA:TRAF1:LEV?", ":SYST:ERR?"}));
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 2u);  // started at once, then done at once
  EXPECT_EQ(sentStarting(":CALL:PCON:SEL "), 1u);     // mode 0: only the selection put back
  EXPECT_EQ(sentStarting(":CALL:PCON:RESET"), 0u);
  EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "0.45", "%", "PASS"}));
  EXPECT_TRUE(shown("CDMA RX FER|"));
  EXPECT_EQ(lastField(bufferLine("CDMA_FER")), "0.45");
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  EXPECT_EQ(common().failureCodes, "");
  EXPECT_EQ(common().Sv_Pfc, 0);
}

// Above the limit on a cellular call: FAIL, "0-16," and the levels and selection put back; the
// reset switch resets the power control as well.
TEST_F(T640FerRun, AFerAboveTheLimitFailsWithTheBandsCodeAndPutsTheLevelsBack) {
  go({"CDMA_FER_VERR,1,-50,-10,0,TRUE"}, {{"READ:FER", "1.2"}});
  EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "1.2", "%", "FAIL"}));
  EXPECT_TRUE(sentInOrder(restored()));
  EXPECT_TRUE(sentInOrder({":CALL:PCON:SEL ACT", ":CALL:PCON:RESET:IMM", ":SOUR:CDMA:TRAF1:LEV?"}));
  EXPECT_EQ(common().failureCodes, "0-16,");
  EXPECT_EQ(common().Sv_Pfc, 1);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");

  // A FER equal to the limit passes.
  restart();
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"READ:FER", "1.00"}});
  EXPECT_TRUE(shown("FER |PASS"));
}

// The base power: -120 and 0 pass the FER's own range (0 then fails the level set-up's), -121 and 1
// are refused before anything is set, counted as a FAIL row of the run.
TEST_F(T640FerRun, ABasePowerOutsideItsRangeIsRefusedAndCounted) {
  for (const char* level : {"-121", "1"}) {
    SCOPED_TRACE(level);
    restart();
    go({std::string("CDMA_FER_VERR,1,") + level + ",-10"});
    EXPECT_EQ(row("ILLEGAL BASE POWER LEVEL"),
              (std::array<std::string, 6>{"ILLEGAL BASE POWER LEVEL", "", "", level, "dBm", "FAIL"}));
    EXPECT_EQ(display.result, "FAIL");
    EXPECT_EQ(common().Sv_Pfc, 1);
    EXPECT_EQ(sentCount(":CALL:TYPE?"), 0u);
    EXPECT_EQ(sentStarting(":SOUR:POW:LEV "), 0u);
    EXPECT_EQ(sentCount(":MEAS:FER"), 0u);
    EXPECT_NE(bufferLine("CDMA_BAD_PARAM").find(std::string(",strBSLevel,") + level + ","), std::string::npos);
  }
  restart();
  go({"CDMA_FER_VERR,1,-120,-10"});
  EXPECT_EQ(sentCount(":SOUR:POW:LEV -120.0"), 1u);  // the last step of the level going down
  EXPECT_TRUE(shown("FER |PASS"));
}

// A traffic level outside -32 to -5 dB ("DEF" with the default FER traffic level 0.0 among them,
// and a text that is not wholly a number) is refused: two failures, no FER.
TEST_F(T640FerRun, ATrafficLevelOutsideItsRangeCountsTwiceAndMeasuresNoFer) {
  const struct {
    const char* level;
    const char* shownAs;
    const char* base;
  } cases[] = {{"DEF", "0", "-50"}, {"-4", "-4", "-51"}, {"-33", "-33", "-52"}, {"-10;*RST", "-10;*RST", "-53"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    restart();
    go({std::string("CDMA_FER_VERR,1,") + c.base + "," + c.level});
    EXPECT_EQ(row("ILLEGAL TRAFFIC CHANNEL LEVEL"),
              (std::array<std::string, 6>{"ILLEGAL TRAFFIC CHANNEL LEVEL", "", "", c.shownAs, "dBm", "FAIL"}));
    EXPECT_TRUE(shown("Dropped Call during Vector Error test|FAIL"));
    EXPECT_EQ(common().Sv_Pfc, 2);
    EXPECT_EQ(sentStarting(":SOUR:CDMA:TRAF1:LEV "), 0u);
    EXPECT_EQ(sentCount(":MEAS:FER"), 0u);
  }
  restart();
  go({"CDMA_FER_VERR,1,-50,-32"});
  EXPECT_EQ(sentCount(":SOUR:CDMA:TRAF1:LEV -32"), 1u);
  EXPECT_TRUE(shown("FER |PASS"));
}

// The start waits at most the step's 50 polls, 100 ms apart; a start bit on the 50th poll is too
// late. The time-out fails as 100 % with the band's code and the levels put back.
TEST_F(T640FerRun, TheStartWaitEndsAfterFiftyPolls) {
  std::string late;
  for (int i = 0; i < 49; ++i) late += "0|";
  for (const std::string& condition : {std::string("0"), late + "8|0"}) {
    SCOPED_TRACE(condition.size());
    restart();
    Waits::sleeps.clear();
    go({"CDMA_FER_VERR,1,-50,-10"}, {{"STATus:OPERation:COMPlete:CONDition", condition}});
    EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 50u);
    EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 100), 50);
    EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "100", "", "FAIL"}));
    EXPECT_EQ(sentCount(":READ:FER?"), 0u);
    EXPECT_TRUE(sentInOrder(restored()));
    EXPECT_EQ(common().failureCodes, "0-16,");
    EXPECT_EQ(common().Sv_Pfc, 1);
  }
  // A start on the 49th poll is in time.
  restart();
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"STATus:OPERation:COMPlete:CONDition", late.substr(2) + "8|0"}});
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 50u);
  EXPECT_TRUE(shown("FER |PASS"));
}

// The completion budget: 20 ms a frame and 5 s more in 250 ms polls (1000 frames 100 polls, none 20;
// one 250 ms wait more lets the base power settle); its end fails without a value and without a
// failure code, and the levels are put back. The step's progress counts the polls and ends.
TEST_F(T640FerRun, TheCompletionWaitEndsAtItsBudget) {
  const struct {
    const char* frames;
    long polls;
  } cases[] = {{"1000", 100}, {"0", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    restart();
    Waits::sleeps.clear();
    go({"CDMA_FER_VERR,1,-50,-10"},
       {{"STATus:OPERation:COMPlete:CONDition", "8"}, {"MEASure:FER:FRAMes:MAXimum", c.frames}});
    EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 250), c.polls + 1);
    EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), static_cast<size_t>(c.polls) + 1);
    EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "", "%", "FAIL"}));
    EXPECT_EQ(sentCount(":READ:FER?"), 0u);
    EXPECT_TRUE(sentInOrder(restored()));
    EXPECT_EQ(common().failureCodes, "");
    EXPECT_EQ(common().Sv_Pfc, 1);
    const vs progress = display.callsOf("step");
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.polls));
    EXPECT_EQ(progress.front(), "step|0|100");
    EXPECT_EQ(progress.back(), "step|" + std::to_string(c.polls - 1) + "|100");
    EXPECT_EQ(std::count(display.calls.begin(), display.calls.end(), "steptext|CDMA FER"), c.polls);
    EXPECT_NE(std::find(display.calls.begin(), display.calls.end(), "stepreset"), display.calls.end());
  }
}

// With the noise on, the verdict's item and buffer name carry " With AWGN".
TEST_F(T640FerRun, TheNoiseIsNamedInTheVerdict) {
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"SOURce:AWGN:STATe", "1"}, {"READ:FER", "0.25"}});
  EXPECT_EQ(row("FER  With AWGN"), (std::array<std::string, 6>{"FER  With AWGN", "", "1", "0.25", "%", "PASS"}));
  EXPECT_EQ(lastField(bufferLine("CDMA_FER With AWGN")), "0.25");
}

// A base power that moved by the reading fails the FER as 100 % and puts everything back; one the
// set reports as -50.00 after -50 is the same.
TEST_F(T640FerRun, ABasePowerThatMovedForcesAFail) {
  onLine = [this](const std::string& line) {
    if (line == ":READ:FER?") set.setState("SOURce:POWer:LEVel", "-70");
  };
  go({"CDMA_FER_VERR,1,-50,-10"});
  EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "100", "", "FAIL"}));
  EXPECT_EQ(lastField(bufferLine("CDMA_FER")), "100");
  EXPECT_TRUE(sentInOrder({":READ:FER?", ":SOUR:POW:LEV?"}));
  EXPECT_TRUE(sentInOrder(restored()));
  EXPECT_EQ(common().failureCodes, "0-16,");
  EXPECT_EQ(common().Sv_Pfc, 1);

  restart();
  onLine = [this](const std::string& line) {
    if (line == ":SOUR:POW:LEV -50") set.setState("SOURce:POWer:LEVel", "-50.00");
  };
  go({"CDMA_FER_VERR,1,-50,-10"});
  EXPECT_TRUE(shown("FER |PASS"));
}

// The mode runs the TX quality first: bit 0 keeps the mask's other items, bits 1 and 2 choose the
// power-control direction (up: the maximum-power item, down: the minimum-power item, both: the
// open-loop item and no command); without either the power item is left out.
TEST_F(T640FerRun, TheModeChoosesTheTxQualityItemsAndDirection) {
  const struct {
    const char* mode;
    const char* command;  // null: none
    bool otherItems;
    const char* powerRow;  // null: no power item
  } cases[] = {
      {"1", nullptr, true, nullptr},
      {"2", ":CALL:PCON:SEL UP", false, "MS Max Power"},
      {"3", ":CALL:PCON:SEL UP", true, "MS Max Power"},
      {"4", ":CALL:PCON:SEL DOWN", false, "MS Min Power"},
      {"5", ":CALL:PCON:SEL DOWN", true, "MS Min Power"},
      {"6", nullptr, false, "MS Open Loop Power"},
      {"7", nullptr, true, "MS Open Loop Power"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    restart();
    go({std::string("CDMA_FER_VERR,1,-50,-10,") + c.mode + ",,2047"});
    vs selections;
    for (const std::string& line : set.commands())
      if (line.rfind(":CALL:PCON:SEL ", 0) == 0) selections.push_back(line);
    // The direction's command before the measurement; the saved selection put back at the end.
    vs expected = {":CALL:PCON:SEL ACT"};
    if (c.command != nullptr) expected.insert(expected.begin(), c.command);
    EXPECT_EQ(selections, expected);
    EXPECT_EQ(sentCount(":MEAS:WQU?") > 0, c.otherItems);
    EXPECT_EQ(sentCount(":MEAS:POW:TRAN?") > 0, c.powerRow != nullptr);
    if (c.powerRow != nullptr) {
      EXPECT_FALSE(row(c.powerRow)[0].empty()) << ::testing::PrintToString(display.rowItems());
    }
    EXPECT_TRUE(sentInOrder({":MEAS:FER:LIM:MAX?", ":CALL:TYPE?", ":SOUR:POW:LEV -50", ":MEAS:FER"}));
    EXPECT_TRUE(shown("FER |PASS"));
  }
}

// While an automatic coupling runs, a pass is buffered without a line, and a moved base power puts
// back only the traffic level: no closing steps, no failure code, no error-queue check.
TEST_F(T640FerRun, DuringAnAutomaticCouplingAPassIsSilentAndAMovedBasePowerReturnsAtOnce) {
  common().autoCouplingActive = 1;
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"READ:FER", "0.3"}});
  EXPECT_FALSE(shown("FER |PASS"));
  EXPECT_EQ(lastField(bufferLine("CDMA_FER")), "0.3");
  EXPECT_TRUE(sentInOrder(restored()));

  restart();
  onLine = [this](const std::string& line) {
    if (line == ":READ:FER?") set.setState("SOURce:POWer:LEVel", "-70");
  };
  go({"CDMA_FER_VERR,1,-50,-10"});
  EXPECT_TRUE(shown("FER |FAIL"));
  const vs commands = set.commands();
  const auto read = std::find(commands.begin(), commands.end(), ":READ:FER?");
  ASSERT_NE(read, commands.end());
  EXPECT_EQ(vs(read + 1, commands.end()), (vs{":SOUR:POW:LEV?", ":SOUR:CDMA:TRAF1:LEV -15.6", "*OPC?"}));
  EXPECT_EQ(common().failureCodes, "");
  EXPECT_EQ(common().Sv_Pfc, 1);
}

// A reading without a point cannot be judged: a FAIL line without values, counted, with the band's
// code; the levels are still put back.
TEST_F(T640FerRun, AReadingWithoutAPointFailsUnjudged) {
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"READ:FER", "5"}});
  EXPECT_EQ(row("FER"), (std::array<std::string, 6>{"FER", "", "", "", "", "FAIL"}));
  EXPECT_FALSE(shown("FER |PASS"));
  EXPECT_FALSE(shown("FER |FAIL"));
  EXPECT_TRUE(sentInOrder(restored()));
  EXPECT_EQ(common().failureCodes, "0-16,");
  EXPECT_EQ(common().Sv_Pfc, 1);
}

// The operator's Stop during the completion wait ends it: nothing is read or judged, nothing put back.
TEST_F(T640FerRun, AStopDuringTheCompletionWaitEndsTheMeasurementUnread) {
  CommonTechnology& c = common();
  Waits::onSleep = [&c] {
    if (std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 250) == 3) c.stopFlag = true;
  };
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"STATus:OPERation:COMPlete:CONDition", "8"}});
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 3u);  // the start, two completion polls
  EXPECT_EQ(sentCount(":READ:FER?"), 0u);
  EXPECT_FALSE(shown("FER |PASS"));
  EXPECT_FALSE(shown("FER |FAIL"));
  EXPECT_EQ(sentCount(":SOUR:CDMA:TRAF1:LEV -15.6"), 0u);
  EXPECT_FALSE(shown("After|"));
}

// The operator's Stop during the start wait ends it too: no further poll, nothing judged.
TEST_F(T640FerRun, AStopDuringTheStartWaitEndsTheMeasurementUnread) {
  CommonTechnology& c = common();
  Waits::onSleep = [&c] {
    if (std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 100) == 3) c.stopFlag = true;
  };
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"STATus:OPERation:COMPlete:CONDition", "0"}});
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 3u);
  EXPECT_EQ(sentCount(":READ:FER?"), 0u);
  EXPECT_FALSE(shown("FER |FAIL"));
  EXPECT_FALSE(shown("FER |PASS"));
}

// A call dropped while the FER starts: the dropped call and the 100 % FAIL, nothing put back.
TEST_F(T640FerRun, ACallDroppedDuringTheStartFailsAtOnce) {
  go({"CDMA_FER_VERR,1,-50,-10"}, {{"CALL:TYPE", "CDMA|CDMA|CCCA"}, {"STATus:OPERation:COMPlete:CONDition", "0"}});
  EXPECT_EQ(sentCount(":STAT:OPER:COMP:COND?"), 2u);
  EXPECT_TRUE(shown("Dropped Call during FER|FAIL"));
  EXPECT_EQ(row("FER "), (std::array<std::string, 6>{"FER ", "", "1", "100", "", "FAIL"}));
  EXPECT_EQ(sentCount(":SOUR:CDMA:TRAF1:LEV -15.6"), 0u);
  EXPECT_EQ(common().failureCodes, "1-0,");
  EXPECT_EQ(common().Sv_Pfc, 1);
  EXPECT_FALSE(shown("After|"));
}

// The step's words: none take the defaults (base power and traffic level kept); the editor's seventh
// word is passed over; an eighth is a parameter error and nothing is sent.
TEST_F(T640FerRun, TheStepTakesUpToSevenWords) {
  go({"CDMA_FER_VERR"});
  EXPECT_TRUE(shown("FER |PASS"));
  EXPECT_EQ(sentStarting(":SOUR:CDMA:TRAF1:LEV "), 1u);  // only the level put back
  EXPECT_TRUE(sentInOrder({":SOUR:POW:LEV?", ":CALL:TYPE?", ":SOUR:POW:LEV -60", ":MEAS:FER"}));

  restart();
  go({"CDMA_FER_VERR,1,-50,-10,0,FALSE,2047,0"});
  EXPECT_TRUE(shown("FER |PASS"));

  restart();
  op.expectDecision("wrong number of parameters", 1);
  go({"CDMA_FER_VERR,1,-50,-10,0,FALSE,2047,0,1"});
  EXPECT_TRUE(shown("Parameter Error|FAIL"));
  EXPECT_EQ(sentCount(":MEAS:FER:LIM:MAX?"), 0u);
  EXPECT_EQ(sentCount(":MEAS:FER"), 0u);
  EXPECT_FALSE(shown("After|"));
}

}  // namespace
}  // namespace enginetest
