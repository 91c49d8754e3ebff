// The run's table of transitions (main/engine/RunPhases.cpp) walked from the run panel, as the
// technician meets it at the demonstration station (the T610 plug-in over TCP against the simulated
// test set): each scenario holds a run in one of its waits and presses a control there (the Stop,
// its second press "Stop Test Set Reset", the window's close, the coupling wizard's Cancel), and
// checks the run's place at the press and after the run, what the test set received and what the
// records hold; the runs after it show what the line kept. The last test of the suite checks that
// the scenarios took every row of the table, but for the rows named there that no control reaches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RunController.h"
#include "RunHooks.h"
#include "RunPhases.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "coupling/tabcalculatecpl.h"
#include "demostation.h"
#include "frame/commandtable.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/runtimewindows.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/coupling/cplstation.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/heldreply.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/waitscale.h"

namespace runtablewindow {
namespace {

using vs = std::vector<std::string>;

// ---- The rows the runs of this suite took ----

std::vector<int>& rowsTaken() {
  static std::vector<int> taken;
  return taken;
}
void countRow(std::size_t row) {
  if (row < rowsTaken().size()) ++rowsTaken()[row];
}
// The scenarios of this suite that ran in this process (the last test checks the table only after
// all of them).
int& scenariosRun() {
  static int run = 0;
  return run;
}

// The rows that no control of the window reaches, and why (checked below: none of them is taken).
// Each is named by its event, its part, where it moves the part and the Stop's values it holds.
struct UnreachableRow {
  RunEvent event;
  RunPart part;
  std::uint8_t to;
  unsigned stops;
  const char* why;
};

const std::map<std::size_t, const char*>& unreachableRows() {
  static const std::map<std::size_t, const char*> rows = [] {
    const auto stopMask = [](std::initializer_list<StopPhase> stops) {
      unsigned mask = 0;
      for (StopPhase stop : stops) mask |= 1u << static_cast<unsigned>(stop);
      return mask;
    };
    const UnreachableRow named[] = {
        {RunEvent::Stop, RunPart::Stop, kKeep, stopMask({StopPhase::Handling, StopPhase::HandlingOwnReset}),
         "a Stop while the Stop is handled: the handler sets the run's break before anything in it pumps, so what "
         "its pump takes is the stopped run's second Stop (the close) or nothing (a click: the run button reads "
         "\"Run Test Script\" by then, and the busy rule starts no run)"},
        {RunEvent::Stop, RunPart::Stop, static_cast<std::uint8_t>(StopPhase::HandlingOwnReset),
         stopMask({StopPhase::ResetDone}),
         "a Stop once the Stop's reset is done: while the break is set every press is a second Stop; once the "
         "print program has cleared it the run button reads \"Run Test Script\" and is disabled, and the close "
         "waits for the run's end"},
    };
    std::map<std::size_t, const char*> found;
    const auto rules = runRules();
    for (const UnreachableRow& row : named) {
      std::size_t matches = 0;
      for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].event == row.event && rules[i].part == row.part && rules[i].to == row.to &&
            rules[i].stops == row.stops) {
          found.emplace(i, row.why);
          ++matches;
        }
      EXPECT_EQ(matches, 1u) << "the table has no one row " << runEventName(row.event) << "/"
                             << runPartName(row.part) << " that the test names unreachable";
    }
    return found;
  }();
  return rows;
}

std::string rowText(std::size_t index) {
  const RunRule& rule = runRules()[index];
  std::string text = std::to_string(index) + " " + runEventName(rule.event) + "/" + runPartName(rule.part);
  if (rule.to != kKeep) text += std::string("->") + runValueName(rule.part, rule.to);
  return text;
}

// ---- The run's place, as the tables below write it ----

// "phase stop reset link left".
std::string placeText(const RunPlace& place) {
  std::string text;
  for (RunPart part : {RunPart::Phase, RunPart::Stop, RunPart::Reset, RunPart::Link, RunPart::Left}) {
    if (!text.empty()) text += ' ';
    text += runValueName(part, partValue(place, part));
  }
  return text;
}

// ---- What the test set hears ----

// The model's reset of the T610 (svReset), and its first line, which the GET_LOC at a run's end
// sends as well.
constexpr const char* kReset = "*RST;*OPC?";
const vs kWholeReset{kReset, ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                     ":AFGenerator:OUTPut AF"};
// The option check's query, the first line of the module's initialisation that waits for an
// answer, and a step's query.
constexpr const char* kOptionQuery = "*OPT?";
constexpr const char* kInitialisationQuery = "SYSTem:ERRor:COUNt?";
constexpr const char* kStepQuery = ":CONFigure:CSYStem?";

vs since(const vs& lines, std::size_t from) {
  return from >= lines.size() ? vs{} : vs(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
}

// ---- The station ----

// What a run wrote.
enum class Records {
  // None: the run ended before its first step; its break row is shown.
  None,
  // The stopped run's: the break's row, "USER_BREAK" in the result file, a FAIL summary row.
  Break,
  // A run whose steps passed: no break row, PASS in the result file and the summary row.
  Pass,
  // A run that its link's failure ended: FAIL without a break.
  Failed,
};

enum class Control { RunButton, Close };

// Where a press comes: in the wait for the reply to a line that the test set holds, or at the
// script's prompt (outside every wait), or in the print program's WAIT.
constexpr const char* kAtThePrompt = "<prompt>";
constexpr const char* kInTheProgramsWait = "<program WAIT>";
// The same wait as the press before (the test set still holds its reply).
constexpr const char* kSameWait = "<same wait>";

struct Press {
  const char* at;
  Control control;
  const char* caption;  // the run button's text when pressed (the close: not read)
  const char* place;    // the run's place right after the press
  bool resetHeld;       // the model's reset is held for the wait's end right after the press
};

struct Run {
  vs script;
  std::vector<Press> presses;
  const char* placeAfter;  // once the run has ended
  bool beginsWithReset;    // the model's reset goes out before the option check
  // What the test set received from the first press to the run's end (no press: not checked).
  vs sentAfterThePress;
  Records records;
};

struct Scenario {
  const char* name;
  std::vector<Run> runs;
  // A line added to config.ini, and the line put before the print program's END.
  const char* configLine = "";
  const char* programLine = "";
  // What the window's close after the runs sends: the shut-down's reset or nothing (a close that
  // was a press of the last run sends its part of it).
  vs closeSends;
  int questions = 1;  // the Stop's questions the runs ask
};

// The demonstration station with its simulated test set, the program's hooks and short waits.
class Bench {
 public:
  Bench() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
  }
  void addConfigLine(const std::string& line) {
    const std::string config = descrambleTextLines(station.read("Data/Init/config.ini"), kDefaultDataFileKey);
    station.write("Data/Init/config.ini", descrambleTextLines(config + line + "\r\n", kDefaultDataFileKey));
  }
  void addProgramLine(const std::string& line) {
    std::string program = station.read("Data/Utils/wa_PRT.rbs");
    const std::size_t end = program.rfind("END");
    ASSERT_NE(end, std::string::npos);
    program.insert(end, line + "\n");
    station.write("Data/Utils/wa_PRT.rbs", program);
  }
  std::string resultFile() const {
    for (const char* name : {"Results/xxxxxxxxxxxxxxx.txt", "Results/unidentified.txt"})
      if (std::filesystem::exists(station.folder() / name)) return station.read(name);
    return {};
  }
  void expectRecords(CMenueDlg& w, Records records) const {
    const vs rows = uitest::resultItemsAndVerdicts(w);
    const bool breakRow = std::find(rows.begin(), rows.end(), ">> USER BREAK <<|FAIL") != rows.end();
    EXPECT_EQ(breakRow, records == Records::None || records == Records::Break) << ::testing::PrintToString(rows);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Never run|"), rows.end()) << ::testing::PrintToString(rows);
    const std::string result = resultFile();
    const bool summary = std::filesystem::exists(station.folder() / "Results/report summary.csv");
    if (records == Records::None) {
      EXPECT_EQ(result, "") << "a result file was written";
      EXPECT_FALSE(summary) << "a summary row was written";
      return;
    }
    const std::string verdict = records == Records::Pass ? "PASS" : "FAIL";
    EXPECT_NE(result.find("Result: " + verdict), std::string::npos) << result;
    EXPECT_EQ(result.find("USER_BREAK\r\n") != std::string::npos, records == Records::Break) << result;
    ASSERT_TRUE(summary);
    const std::string row = station.read("Results/report summary.csv");
    EXPECT_NE(row.find(",DEMO,DEMO PHONE," + verdict + ","), std::string::npos) << row;
  }
  // The window's close once it is idle; true when the window has gone.
  bool closeAndWait(CMenueDlg& w) {
    w.close();
    return QTest::qWaitFor([&] { return !w.isVisible(); }, 5000);
  }
  // Every run lets its test set go at its end: once the simulated test set has seen each of its
  // connections closed, it has read every line sent to it. False when one is still open.
  bool letGo() const {
    return QTest::qWaitFor([&] { return server.closedConnections() == server.connections(); }, 5000);
  }
  // What the test set received from a line on, once its thread has read at least count lines (none
  // expected: what it has read a quarter of a second later, which is well past the pace of its thread).
  vs sentSince(std::size_t from, std::size_t count) const {
    const int bound = count > 0 ? 2000 : 250;
    (void)QTest::qWaitFor([&] { return set.commands().size() >= from + std::max<std::size_t>(count, 1); }, bound);
    return since(set.commands(), from);
  }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  uitest::CurrentFolder current{station.folder()};
  uitest::UiHooksScope hooks;
  testsupport::WaitScaleScope scale{0.05};
};

// Runs the scenario's runs on one window of a station of its own, then closes the window.
void walk(const Scenario& s);

class RunTableWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rowsTaken().assign(runRules().size(), 0);
    scenariosRun() = 0;
    setRunRowObserver(&countRow);
  }
  static void TearDownTestSuite() { setRunRowObserver(nullptr); }
  void SetUp() override { ++scenariosRun(); }
};

void walk(const Scenario& s) {
  Bench bench;
  sim::TestSet& set = bench.set;
  uitest::Station& station = bench.station;
  if (*s.configLine != '\0') bench.addConfigLine(s.configLine);
  if (*s.programLine != '\0') bench.addProgramLine(s.programLine);
  // The prompt of a run is answered CONTINUE; a press may come while it is open.
  std::function<void()> atThePrompt;
  station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    for (const Run& run : s.runs)
      for (const Press& press : run.presses)
        if (press.at == kAtThePrompt) {
          enginetest::ScriptedOperator::Expectation prompt("decision", "Place the phone", 1);
          prompt.action = [&] { atThePrompt(); };
          op->expect(prompt);
        }
    return op;
  };
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  bool closedByAPress = false;

  for (std::size_t r = 0; r < s.runs.size(); ++r) {
    const Run& run = s.runs[r];
    SCOPED_TRACE("run " + std::to_string(r + 1));
    std::filesystem::remove_all(station.folder() / "Results");
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(run.script));
    const std::size_t sentBefore = set.commands().size();
    std::size_t sentAtThePress = 0;
    std::size_t next = 0;
    std::vector<std::string> places, captions;
    std::vector<bool> held;
    std::optional<uitest::HeldReply> reply;
    auto arm = [&] {
      if (next < run.presses.size() && run.presses[next].at == kSameWait) return;
      reply.reset();
      if (next < run.presses.size()) {
        const char* at = run.presses[next].at;
        if (at != kAtThePrompt && at != kInTheProgramsWait) reply.emplace(set, at);
      }
    };
    auto press = [&] {
      const Press& p = run.presses[next];
      if (next == 0) sentAtThePress = set.commands().size();
      captions.push_back(mainRunPanel->runButton()->text().toStdString());
      if (p.control == Control::RunButton) {
        QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
      } else {
        closedByAPress = true;
        w->close();
      }
      places.push_back(placeText(w->run().runPlace()));
      held.push_back((w->run().heldWork() & kModelReset) != 0);
      ++next;
      arm();
    };
    atThePrompt = [&] {
      if (next < run.presses.size() && run.presses[next].at == kAtThePrompt) press();
    };
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next >= run.presses.size()) return;
      const char* at = run.presses[next].at;
      if (at == kAtThePrompt) return;
      if (at == kInTheProgramsWait) {
        const vs rows = uitest::resultItems(*w);
        if (w->run().runPlace().program != ProgramPhase::Running ||
            std::find(rows.begin(), rows.end(), "Print-out") == rows.end())
          return;
      } else if (!reply->held() || !runhooks::ReplyWait::underWay()) {
        return;
      }
      press();
    });
    arm();
    timer.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    timer.stop();
    QCoreApplication::processEvents();
    const std::string after = placeText(w->run().runPlace());
    reply.reset();
    EXPECT_TRUE(bench.letGo()) << "the run did not let the test set go";

    ASSERT_EQ(next, run.presses.size()) << "a press did not come: " << next;
    EXPECT_FALSE(w->run().state.runInProgress);
    for (std::size_t p = 0; p < run.presses.size(); ++p) {
      SCOPED_TRACE("press " + std::to_string(p + 1));
      if (run.presses[p].control == Control::RunButton) {
        EXPECT_EQ(captions[p], run.presses[p].caption);
      }
      EXPECT_EQ(places[p], run.presses[p].place);
      EXPECT_EQ(held[p], run.presses[p].resetHeld);
    }
    EXPECT_EQ(after, run.placeAfter);
    const vs sent = since(set.commands(), sentBefore);
    const auto reset = std::find(sent.begin(), sent.end(), kReset);
    const auto options = std::find(sent.begin(), sent.end(), kOptionQuery);
    EXPECT_EQ(reset != sent.end() && reset < options, run.beginsWithReset) << ::testing::PrintToString(sent);
    if (!run.presses.empty()) {
      EXPECT_EQ(since(set.commands(), sentAtThePress), run.sentAfterThePress) << ::testing::PrintToString(sent);
    }
    bench.expectRecords(*w, run.records);
  }

  // The close, unless a press was one: what its shut-down sends.
  const std::size_t sentBeforeTheClose = set.commands().size();
  if (closedByAPress)
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  else
    EXPECT_TRUE(bench.closeAndWait(*w));
  // The simulated test set's thread reads the last lines a little after the window has sent them.
  EXPECT_EQ(bench.sentSince(sentBeforeTheClose, s.closeSends.size()), s.closeSends);
  EXPECT_EQ(station.log.count("dialogs.userBreak"), s.questions);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
}

const vs kStepScript{"FIXTEXT,Before", std::string("SCPI_QUERY,") + kStepQuery + ",System,\"GSM\",",
                     "FIXTEXT,Never run"};
const vs kPassingScript{"FIXTEXT,Passes", "TIME_STAMP,Test finished"};
// A query whose answer fails its limit, on a station that stops after the first failure.
const vs kFailingScript{"FIXTEXT,Before", std::string("SCPI_QUERY,") + kStepQuery + ",System,WCDMA,",
                        "FIXTEXT,Never run"};
constexpr const char* kStopAfterFirstFail = "Stop Test After Fail&=After 1st Fail";

const Scenario kScenarios[] = {
    // The option check has only asked the test set: the Stop resets nothing, the run ends before
    // its first step without records, and the next run settles the owed answer and passes.
    {"StopInThePreparation",
     {{kStepScript,
       {{kOptionQuery, Control::RunButton, "Stop Test Script", "Preparing Held None Sound Reset", false}},
       "Idle None None Sound Reset",
       false,
       {},
       Records::None},
      {kPassingScript, {}, "Recorded None None Sound Reset", false, {}, Records::Pass}},
     "",
     "",
     kWholeReset},
    // The module's initialisation has begun: the Stop's reset is held for the wait's end, and the
    // run ends before its first step without records.
    {"StopInTheInitialisation",
     {{kStepScript,
       {{kInitialisationQuery, Control::RunButton, "Stop Test Script", "Initialising Held None Sound Reset", true}},
       "Idle None None Sound Reset",
       false,
       kWholeReset,
       Records::None},
      {kPassingScript, {}, "Recorded None None Sound Reset", false, {}, Records::Pass}},
     "",
     "",
     kWholeReset},
    // A step's reply wait: the reset is held and sent at the wait's end; the records are the
    // stopped run's.
    {"StopInAStepsReplyWait",
     {{kStepScript,
       {{kStepQuery, Control::RunButton, "Stop Test Script", "Running Held None Sound Reset", true}},
       "Recorded None None Sound Reset",
       false,
       kWholeReset,
       Records::Break},
      {kPassingScript, {}, "Recorded None None Sound Reset", false, {}, Records::Pass}},
     "",
     "",
     kWholeReset},
    // Outside every wait (the script's prompt): the Stop's handler sends the reset itself.
    {"StopAtAPromptBetweenTheSteps",
     {{{"FIXTEXT,Before", "MESSAGE,Place the phone in the test fixture and press CONTINUE.", "FIXTEXT,Never run"},
       {{kAtThePrompt, Control::RunButton, "Stop Test Script", "Running ResetDone None Sound Reset", false}},
       "Recorded None None Sound Reset",
       false,
       kWholeReset,
       Records::Break}},
     "",
     "",
     kWholeReset},
    // The print program's WAIT: the program ends before its next line, no verdict changes, and the
    // reset is held until the program has ended.
    {"StopInThePrintProgram",
     {{kPassingScript,
       {{kInTheProgramsWait, Control::RunButton, "Stop Test Script", "Running Held None Sound Reset", true}},
       "Recorded None None Sound Reset",
       false,
       kWholeReset,
       Records::Pass}},
     "",
     "WAIT 4000",
     kWholeReset},
    // The reset that a stopping row asked for is under way: the Stop takes it as its own (the
    // notice goes up) and it goes on whole; the Stop's reset, held, is that one: no second follows.
    {"StopInAStoppingRowsReset",
     {{kFailingScript,
       {{kReset, Control::RunButton, "Stop Test Script", "Running ResetDone Shown Sound Reset", true}},
       "Recorded None None Sound Reset",
       false,
       vs(kWholeReset.begin() + 1, kWholeReset.end()),
       Records::Break}},
     kStopAfterFirstFail,
     "",
     kWholeReset},
    // ... and a second press ends that reset: nothing more goes to the test set, the next run
    // begins with the reset.
    {"SecondStopInTheStoppingRowsReset",
     {{kFailingScript,
       {{kReset, Control::RunButton, "Stop Test Script", "Running ResetDone Shown Sound Reset", true},
        {kSameWait, Control::RunButton, "Stop Test Set Reset", "Running EndedDone Shown Sound Reset", true}},
       "Recorded None None Sound ResetEnded",
       false,
       {},
       Records::Break},
      {kPassingScript, {}, "Recorded None None Sound Reset", true, {}, Records::Pass}},
     kStopAfterFirstFail,
     "",
     kWholeReset},
    // After the records (GET_LOC's reset at the run's end): the press ends the wait only, asks
    // nothing, and the release goes on whole; so does a second press.
    {"LateStopInTheRelease",
     {{kPassingScript,
       {{kReset, Control::RunButton, "Stop Test Script", "LateStopped None UnderWay Sound Reset", false},
        {kSameWait, Control::RunButton, "Stop Test Script", "LateStopped None UnderWay Sound Reset", false}},
       "Recorded None None Sound Reset",
       false,
       vs(kWholeReset.begin() + 1, kWholeReset.end()),
       Records::Pass}},
     "",
     "",
     kWholeReset,
     0},
    // A second Stop while the stopped run's reset waits ends it: the link is closed, the records
    // written. The next run begins with the reset; stopped there, it leaves the reset to the run
    // after it, and the close's shut-down sends nothing.
    {"SecondStopInTheHeldReset",
     {{kStepScript,
       {{kStepQuery, Control::RunButton, "Stop Test Script", "Running Held None Sound Reset", true},
        {kReset, Control::RunButton, "Stop Test Set Reset", "Running EndedHeld Shown Sound Reset", false}},
       "Recorded None None Sound ResetEnded",
       false,
       {kReset},
       Records::Break},
      {kStepScript,
       {{kReset, Control::RunButton, "Stop Test Script", "Preparing Held None Sound Reset", false}},
       "Idle None None Sound ResetEnded",
       true,
       {},
       Records::None}},
     "",
     "",
     {},
     2},
    // The close while the stopped run's reset waits ends it as the second Stop does; the window
    // goes at the run's end and its shut-down sends nothing.
    {"CloseInTheHeldReset",
     {{kStepScript,
       {{kStepQuery, Control::RunButton, "Stop Test Script", "Running Held None Sound Reset", true},
        {kReset, Control::Close, "", "Running EndedHeld Shown Sound Reset", false}},
       "Recorded None None Sound ResetEnded",
       false,
       {kReset},
       Records::Break}},
     "",
     "",
     {}},
};

TEST_F(RunTableWindow, StopsAndClosesOfARunHeldInAWait) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    walk(s);
  }
}

// A link that fails in a step: the run ends with the failure's row and its records, nothing more
// goes to the test set, and the close's shut-down sends it nothing.
TEST_F(RunTableWindow, ALinkThatFailsGetsNothingMoreNorTheShutDownsReset) {
  Bench bench;
  sim::Fault drop;
  drop.disconnect = true;
  drop.times = 1;
  bench.set.setFault(kStepQuery, drop);
  bench.station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(kStepScript));
  std::unique_ptr<CMenueDlg> w = bench.station.moduleWindow();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();

  EXPECT_EQ(placeText(w->run().runPlace()), "Recorded None None Sound LinkFailed");
  EXPECT_TRUE(bench.letGo());
  const vs sent = bench.set.commands();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), kStepQuery) << "sent after the link failed: " << ::testing::PrintToString(sent);
  bench.expectRecords(*w, Records::Failed);
  const vs rows = uitest::resultItemsAndVerdicts(*w);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "T610 (TCP)|FAIL"), rows.end()) << ::testing::PrintToString(rows);
  // The failure's box.
  EXPECT_EQ(bench.station.boxes.boxes.size(), 1u);
  const std::size_t sentBeforeTheClose = bench.set.commands().size();
  EXPECT_TRUE(bench.closeAndWait(*w));
  EXPECT_EQ(bench.sentSince(sentBeforeTheClose, 0), vs{});
}

// The close while no run is in progress, in the wait of "&Check Connection" for a test set that
// has fallen silent: the wait ends as a stopped run's does, and the shut-down's reset of the
// silent test set waits no longer than a stopped run's reset.
TEST_F(RunTableWindow, TheCloseDuringCheckConnectionAndTheSilentTestSetsShutDown) {
  Bench bench;
  sim::Fault silent;
  silent.silent = true;
  bench.set.setFault("*", silent);
  FrameParts parts = bench.station.moduleParts();
  parts.engine = std::move(FrameParts::thisBuild().engine);
  auto w = std::make_unique<CMenueDlg>(std::move(parts));
  w->OnInitDialog();
  std::string atTheClose;
  bool closed = false;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (closed || !runhooks::ReplyWait::underWay() || bench.set.commands().empty()) return;
    closed = true;
    w->close();
    atTheClose = placeText(w->run().runPlace());
  });
  timer.start();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point checkedAt = Clock::now();
  w->commandAction(CommandId::CheckConnection)->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  timer.stop();
  ASSERT_TRUE(closed);
  EXPECT_EQ(atTheClose, "Closing None None Sound Reset");
  EXPECT_EQ(placeText(w->run().runPlace()), "Closing None None Sound Reset");
  EXPECT_EQ(bench.sentSince(0, 2), (vs{"*IDN?", kReset}));
  // The check's wait and the shut-down's, each as short as a stopped run's.
  EXPECT_LT(Clock::now() - checkedAt, std::chrono::milliseconds(3 * runhooks::ReplyWait::kStoppedReplyMs));
  EXPECT_TRUE(bench.station.boxes.boxes.empty()) << bench.station.boxes.boxes[0].text.toStdString();
}

// The close after a run that passed: the shut-down resets the sound test set at its link's own
// time-outs; a second close during that reset's wait ends it at once, and nothing more is sent.
TEST_F(RunTableWindow, ASecondCloseEndsTheSoundTestSetsShutDownReset) {
  Bench bench;
  bench.station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(kPassingScript));
  std::unique_ptr<CMenueDlg> w = bench.station.moduleWindow();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(placeText(w->run().runPlace()), "Recorded None None Sound Reset");
  bench.expectRecords(*w, Records::Pass);
  ASSERT_TRUE(bench.letGo());

  uitest::HeldReply shutDown(bench.set, kReset);
  const std::size_t sentBeforeTheClose = bench.set.commands().size();
  std::size_t sentAtTheSecondClose = 0;
  std::string atTheSecondClose;
  bool closedAgain = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point secondCloseAt;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (closedAgain || !shutDown.held() || !runhooks::ReplyWait::underWay()) return;
    closedAgain = true;
    sentAtTheSecondClose = bench.set.commands().size();
    secondCloseAt = Clock::now();
    // The title bar's close, as the window system hands it to the closing window.
    QCloseEvent close;
    QCoreApplication::sendEvent(w->windowHandle(), &close);
    atTheSecondClose = placeText(w->run().runPlace());
  });
  timer.start();
  w->close();
  const Clock::time_point goneAt = Clock::now();
  timer.stop();
  ASSERT_TRUE(closedAgain) << "the shut-down's reset was not awaited";
  EXPECT_FALSE(w->isVisible());
  EXPECT_LT(goneAt - secondCloseAt, std::chrono::milliseconds(1000));
  EXPECT_EQ(atTheSecondClose, "Closing EndedHeld None Sound Reset");
  EXPECT_EQ(since(bench.set.commands(), sentBeforeTheClose), vs{kReset});
  EXPECT_EQ(bench.sentSince(sentAtTheSecondClose, 0), vs{});
  EXPECT_TRUE(bench.station.boxes.boxes.empty()) << bench.station.boxes.boxes[0].text.toStdString();
}

// The test set reports a fault of its operating system that its reset does not clear: the module
// reboots it with the instrument-restart notice up. A Stop in the reboot's pause ends the run, and
// the run's end takes the notice down. The module's pauses pass at once (no real time).
TEST_F(RunTableWindow, TheRunsEndTakesTheRestartNoticeDown) {
  Bench bench;
  sim::injectPersistingFault(bench.set, "COUPloss:STATe ON", "-350,\"QNX process fault\"");
  bench.station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"COUPLING_LOSS,auto_cpl.cpl", "FIXTEXT,Never run"}));
  runhooks::setSleeper([](int) {});
  struct SleeperBack {
    ~SleeperBack() { runhooks::setSleeper(nullptr); }
  } sleeperBack;
  auto notice = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* screen = qobject_cast<CInfoScreen*>(widget); screen != nullptr && screen->isVisible()) return true;
    return false;
  };
  std::unique_ptr<CMenueDlg> w = bench.station.moduleWindow();
  bool stopped = false;
  std::string atTheStop;
  RestartPhase restartAtTheStop = RestartPhase::None;
  int slicesUnderTheNotice = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (stopped || !runhooks::ReplyWait::underWay() || !notice() || ++slicesUnderTheNotice < 3) return;
    stopped = true;
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    atTheStop = placeText(w->run().runPlace());
    restartAtTheStop = w->run().runPlace().restart;
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  timer.stop();
  ASSERT_TRUE(stopped) << "no reply wait under the restart notice";
  EXPECT_EQ(restartAtTheStop, RestartPhase::NoticeUp);
  EXPECT_EQ(atTheStop, "Running Held None Sound Reset");
  EXPECT_EQ(w->run().runPlace().restart, RestartPhase::None);
  EXPECT_FALSE(notice());
  EXPECT_EQ(placeText(w->run().runPlace()), "Recorded None None Sound Reset");
  bench.expectRecords(*w, Records::Break);
  EXPECT_TRUE(bench.letGo());
  const std::size_t sentBeforeTheClose = bench.set.commands().size();
  EXPECT_TRUE(bench.closeAndWait(*w));
  EXPECT_EQ(bench.sentSince(sentBeforeTheClose, kWholeReset.size()), kWholeReset);
}

// The coupling wizard's Cancel during a measurement is the measurement's Stop: its reset goes out
// whole at the measurement's end. A second Cancel while that reset waits ends it; the next run,
// started from the run panel, begins with the model's reset.
TEST_F(RunTableWindow, TheCouplingWizardsCancelAndSecondCancel) {
  using runtest::press;
  Bench bench;
  bench.station.write("Data/Init/calculate.ini", "#B,GSM 900\r\n#B,GSM 1800\r\n#F,GPRS\r\n");
  cplstation::Technician* technician = nullptr;
  bench.station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<cplstation::Technician>();
    technician = op.get();
    return op;
  };
  for (const char* query : {":CALL:MSINFo:RXLevel?", ":CALL:MSINFo:RXLEVel?"}) bench.set.setAnswer(query, "45");
  bench.set.setAnswer(":CALL:MSINFo:RXQual?", "0");
  bench.set.setAnswer(":CALC:MAV?", "31.5");
  bench.set.setAnswer(":MEAS:RFTX:POWER?", "31.5");
  runhooks::setClock(&cplstation::StationClock::read);
  runhooks::setSleeper(&cplstation::StationClock::sleep);
  struct ClockBack {
    ~ClockBack() {
      runhooks::setClock(nullptr);
      runhooks::setSleeper(nullptr);
    }
  } clockBack;
  std::unique_ptr<CMenueDlg> w = bench.station.moduleWindow();
  auto* page = dynamic_cast<CTabCalculateCPL*>(w->tabPage(tabpage::kCpl));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(technician, nullptr);

  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "second Cancel" : "one Cancel");
    bool cancelled = false, cancelledAgain = false;
    std::size_t sentAtTheCancel = 0, sentAtTheSecondCancel = 0;
    std::string atTheSecondCancel;
    std::optional<uitest::HeldReply> reset;
    technician->whileDeciding = [&](const std::string& text) {
      if (text.rfind("Position \n3", 0) != 0 || cancelled) return;
      cancelled = true;
      sentAtTheCancel = bench.set.commands().size();
      if (again) reset.emplace(bench.set, kReset);
      press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
    };
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!reset || cancelledAgain || !reset->held() || !runhooks::ReplyWait::underWay()) return;
      cancelledAgain = true;
      sentAtTheSecondCancel = bench.set.commands().size();
      press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
      atTheSecondCancel = placeText(w->run().runPlace());
    });
    timer.start();
    runtest::onModal([&](QWidget* dialog) { cplstation::walkToTheMeasurement(dialog); });
    page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();
    timer.stop();
    reset.reset();
    EXPECT_TRUE(bench.letGo()) << "the measurement did not let the test set go";
    ASSERT_TRUE(cancelled) << "the measurement asked for no position";
    EXPECT_FALSE(w->run().state.runInProgress);
    EXPECT_EQ(w->run().couplingWizard, nullptr);
    const vs sent = since(bench.set.commands(), sentAtTheCancel);
    if (!again) {
      // The measurement's reset, whole.
      EXPECT_EQ(vs(sent.end() - static_cast<std::ptrdiff_t>(std::min(sent.size(), kWholeReset.size())), sent.end()),
                kWholeReset)
          << ::testing::PrintToString(sent);
      EXPECT_EQ(placeText(w->run().runPlace()), "Idle None None Sound Reset");
    } else {
      ASSERT_TRUE(cancelledAgain) << "the measurement's reset was not awaited";
      EXPECT_EQ(atTheSecondCancel, "Idle EndedHeld Shown Sound Reset");
      EXPECT_EQ(since(bench.set.commands(), sentAtTheSecondCancel), vs{});
      EXPECT_EQ(placeText(w->run().runPlace()), "Idle None None Sound ResetEnded");
    }
  }

  // The next run begins with the model's reset on a link opened afresh, and passes.
  runhooks::setClock(nullptr);
  runhooks::setSleeper(nullptr);
  bench.station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(kPassingScript));
  const std::size_t sentBeforeTheRun = bench.set.commands().size();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bench.letGo());
  const vs sent = since(bench.set.commands(), sentBeforeTheRun);
  const auto reset = std::find(sent.begin(), sent.end(), kReset);
  EXPECT_LT(reset, std::find(sent.begin(), sent.end(), kOptionQuery)) << ::testing::PrintToString(sent);
  EXPECT_EQ(placeText(w->run().runPlace()), "Recorded None None Sound Reset");
  bench.expectRecords(*w, Records::Pass);
  EXPECT_TRUE(bench.closeAndWait(*w));
  EXPECT_TRUE(bench.station.boxes.boxes.empty()) << bench.station.boxes.boxes[0].text.toStdString();
}

// Last: every row of the table was taken by the scenarios above, but for those no control reaches.
TEST_F(RunTableWindow, EveryRowOfTheTableWasTaken) {
  const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
  // Under a filter, or run before the others, the scenarios did not all run before this check.
  if (suite->test_to_run_count() < suite->total_test_count() || scenariosRun() < suite->total_test_count())
    GTEST_SKIP() << "not every scenario of the suite ran before this check";
  for (std::size_t row = 0; row < rowsTaken().size(); ++row) {
    const bool unreachable = unreachableRows().count(row) != 0;
    if (unreachable)
      EXPECT_EQ(rowsTaken()[row], 0) << "row " << rowText(row) << " is taken after all: " << unreachableRows().at(row);
    else
      EXPECT_GT(rowsTaken()[row], 0) << "row " << rowText(row) << " was taken by no scenario";
  }
}

}  // namespace
}  // namespace runtablewindow
