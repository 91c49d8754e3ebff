// One outcome for every Stop, wherever it lands: each model's demonstration station over each of
// its links, its test set answering at once, a slice late or later than one read of its link waits,
// and the technician's Stop taken in the run's preparation before the script's first step (in the
// wait for its first query's answer and in that for its last's), in a reply wait, in an exchange
// of the module's worker, in a script's WAIT, in the reset a stopping row asks for and in the print
// program. From the script's first step on, every case ends with the model's whole reset in the
// simulated test set's log and the run's records (the break's row, the print-out, the result file
// and the summary row, which agree on the verdict). A Stop in the preparation tested no phone: it
// leaves no records and no count of the fail lock, the screen says the run was stopped before its
// first step, nothing more of the preparation goes out, and the test set gets the model's reset
// only where the module's initialisation had begun (before it, the test set was only asked).
// Every case ends with a next run on the same station whose answers are its own (it ends PASS).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "ReportSummary.h"
#include "RunHooks.h"
#include "demo_station_links.h"
#include "demostation.h"
#include "filehelpers.h"
#include "scpipattern.h"
#include "scrambler.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

struct Model {
  const char* name;
  demo::Link link;
  std::vector<std::filesystem::path> plugins;
  // The demonstration's query as the script writes it and as the test set receives it.
  const char* queryStep;
  const char* query;
  // A step that the module hands to its worker, and the line the worker sends (none: no worker).
  const char* workerStep;
  const char* workerLine;
};

void PrintTo(const Model& m, std::ostream* os) { *os << m.name << " over " << demo::transportName(m.link); }

enum class Moment {
  PreparationFirst,
  PreparationLast,
  ReplyWait,
  Worker,
  ScriptWait,
  StoppingReset,
  PrintProgram,
  Release
};
// PastTheTimeOut, LfAfterCr, InPieces and OverTheCap are the late answers' timings (LateAnswer
// below), not a Stop's.
// OneSecondLate and ThreeSecondsLate answer the serial worker's line after the reset's first command
// has gone out, where the drop of unread input before each command cannot catch it.
enum class Timing {
  AtOnce,
  SliceLate,
  PastOneRead,
  OneSecondLate,
  ThreeSecondsLate,
  PastTheTimeOut,
  LfAfterCr,
  InPieces,
  OverTheCap
};

const char* nameOf(Moment m) {
  switch (m) {
    case Moment::PreparationFirst:
      return "PreparationFirst";
    case Moment::PreparationLast:
      return "PreparationLast";
    case Moment::ReplyWait:
      return "ReplyWait";
    case Moment::Worker:
      return "Worker";
    case Moment::ScriptWait:
      return "ScriptWait";
    case Moment::StoppingReset:
      return "StoppingReset";
    case Moment::PrintProgram:
      return "PrintProgram";
    case Moment::Release:
      return "Release";
  }
  return "";
}
const char* nameOf(Timing t) {
  switch (t) {
    case Timing::AtOnce:
      return "AtOnce";
    case Timing::SliceLate:
      return "SliceLate";
    case Timing::PastOneRead:
      return "PastOneRead";
    case Timing::OneSecondLate:
      return "OneSecondLate";
    case Timing::ThreeSecondsLate:
      return "ThreeSecondsLate";
    case Timing::PastTheTimeOut:
      return "PastTheTimeOut";
    case Timing::LfAfterCr:
      return "LfAfterCr";
    case Timing::InPieces:
      return "InPieces";
    case Timing::OverTheCap:
      return "OverTheCap";
  }
  return "";
}

std::string simulatorOf(const Model& m) { return demoSimulator(m.name, m.link); }

// How late the test set answers the line the Stop waits for. One read of the link waits the
// station's tenth of 1510 ms on the serial line and of 7000 ms over TCP; a GPIB read only blocks.
int delayMs(const Model& m, Timing t) {
  if (t == Timing::AtOnce) return 0;
  if (t == Timing::SliceLate) return platform::waits::kSliceMs + 30;
  if (t == Timing::OneSecondLate) return 1000;
  if (t == Timing::ThreeSecondsLate) return 3000;
  return m.link == demo::Link::Tcp ? 900 : 300;
}

class StopOutcome : public StationRun, public ::testing::WithParamInterface<std::tuple<Model, Moment, Timing>> {
 protected:
  StopOutcome()
      : StationRun(model().plugins, simulatorOf(model()), model().name, demo::transportName(model().link),
                   linkPlugin(model().link)) {
    if (pty) platform::serial::setComDevice(demo::kSerialComPort, pty->path());
    demo::writeStation(dir.path(), demo::Setup{model().name, model().link, server.port()});
    stationConfig_ = testsupport::readFile(dir.path() / "Data/Init/config.ini");
    run.RecreateEngine();
  }
  ~StopOutcome() override {
    setMessagePumpHook(nullptr);
    if (pty) platform::serial::setComDevice(demo::kSerialComPort, "");
  }
  static const Model& model() { return std::get<0>(GetParam()); }
  bool hasTestSet() const { return model().link != demo::Link::None; }

  // Runs a script of the station (relative to its Data\Scripts) on a display cleared before: on the
  // engine the fixture made, or, fromRunPanel_, as the run panel starts it (the engine made again,
  // so each run has link objects of its own).
  void runStationScript(const std::string& name) {
    Waits::sleeps.clear();
    display.selection = (dir.path() / "Data/Scripts" / name).string() + ",DEMO,DEMO PHONE,";
    if (fromRunPanel_)
      EXPECT_TRUE(run.StartTestRun());
    else
      run.OnRunTestScript();
  }
  void writeStationScript(const std::string& name, const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    dir.write("Data/Scripts/" + name, text);
  }
  // Clicks Stop (the run's handling of the button) at the first pump at which when() holds.
  void stopWhen(std::function<bool()> when) {
    clicked_ = false;
    sentAtTheStop_ = 0;
    setMessagePumpHook([this, when = std::move(when)] {
      if (!clicked_ && when()) {
        {
          std::lock_guard<std::mutex> lock(clickMutex_);
          clicked_ = true;
        }
        clickChanged_.notify_all();
        sentAtTheStop_ = set.commands().size();
        run.requestUserBreak();
      }
      return clicked_;
    });
  }
  // On the simulator's thread: holds the answer until the Stop is clicked (at most 20 s, so that a
  // Stop that never comes fails the test rather than hanging it).
  void holdUntilTheStop() {
    std::unique_lock<std::mutex> lock(clickMutex_);
    clickChanged_.wait_for(lock, std::chrono::seconds(20), [this] { return clicked_; });
  }
  // What a run of the model sends, learnt once a process (each process runs one station) from a Stop
  // in a script's WAIT with every answer at once: the lines of the reset after the Stop, and the
  // lines of the run's preparation (before the script's first step) with its first and its last
  // query (none without a test set) and where in it the module's initialisation begins.
  struct Learnt {
    vs reset, preparation;
    std::string firstPreparationQuery, lastPreparationQuery;
    size_t initialisationAt = 0;
  };
  const Learnt& learnt() {
    static std::map<std::string, Learnt> learnt;
    const std::string key = std::string(model().name) + demo::transportName(model().link);
    auto found = learnt.find(key);
    if (found != learnt.end()) return found->second;
    writeStationScript("WAITED.RBT", {"FIXTEXT,Before", "WAIT,5000", "FIXTEXT,Never run"});
    set.clearCommands();
    stopWhen([] { return !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs; });
    display = RecordingDisplay();
    size_t prepared = 0;
    size_t initialisationAt = 0;
    display.onRow = [&](const std::array<std::string, 6>& row) {
      if (row[0] == "Before") prepared = set.commands().size();
    };
    display.onStepText = [&](const std::string& text) {
      if (text == "Initialize ...") initialisationAt = set.commands().size();
    };
    runStationScript("WAITED.RBT");
    setMessagePumpHook(nullptr);
    EXPECT_TRUE(clicked_);
    std::filesystem::remove_all(dir.path() / "Results");
    const vs commands = set.commands();
    Learnt run;
    run.initialisationAt = initialisationAt;
    run.reset.assign(commands.begin() + static_cast<std::ptrdiff_t>(std::min(sentAtTheStop_, commands.size())),
                     commands.end());
    run.preparation.assign(commands.begin(),
                           commands.begin() + static_cast<std::ptrdiff_t>(std::min(prepared, commands.size())));
    for (size_t i = 0; i < run.preparation.size(); ++i) {
      if (commands[i].find('?') == std::string::npos) continue;
      if (run.firstPreparationQuery.empty()) run.firstPreparationQuery = commands[i];
      run.lastPreparationQuery = commands[i];
    }
    if (hasTestSet()) {
      EXPECT_FALSE(run.reset.empty()) << "the model's reset sent nothing";
      EXPECT_FALSE(run.firstPreparationQuery.empty())
          << "the run's preparation asked nothing: " << ::testing::PrintToString(commands);
    }
    return learnt.emplace(key, run).first->second;
  }
  // Whether lines holds every line of part in part's order.
  static ::testing::AssertionResult holdsInOrder(const vs& lines, const vs& part) {
    auto at = lines.begin();
    for (const std::string& line : part) {
      at = std::find(at, lines.end(), line);
      if (at == lines.end())
        return ::testing::AssertionFailure()
               << "\"" << line << "\" missing in order from " << ::testing::PrintToString(lines);
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  std::optional<std::string> summaryVerdict() const {
    std::vector<RunDisplayModel::Row> rows;
    for (const auto& r : display.rows) rows.push_back(RunDisplayModel::Row{r});
    return reportsummary::RunVerdict(rows);
  }
  // The files in the station's result folder.
  vs resultFolderFiles() const {
    vs names;
    const std::filesystem::path folder = dir.path() / "Results";
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }
  std::string resultFileText() const {
    const std::filesystem::path folder = dir.path() / "Results";
    for (const char* name : {"xxxxxxxxxxxxxxx.txt", "unidentified.txt"})
      if (std::filesystem::exists(folder / name)) return testsupport::readFile(folder / name);
    return {};
  }

  // A next run on the same station: every answer its own, so the demonstration ends PASS. No read
  // took the answer marked owed but the held line's own (its exchange traces the answer after the
  // line, with no other query or answer between): not the reset's, not the release's, not the next
  // run's.
  void expectANextRunOfItsOwn(const std::string& heldLine, const std::string& owed,
                              const testsupport::LogCapture& log, bool keepFaults = false) {
    if (!keepFaults) set.clearFaults();
    std::filesystem::remove_all(dir.path() / "Results");
    dir.write("Data/Init/config.ini", stationConfig_);
    display = RecordingDisplay();
    op.expectDecision("Place the phone in the test fixture", 1);
    op.expect({"picture", "DEMO.BMP"});
    runStationScript("DEMO.RBT");
    op.verify();
    const std::string next = resultFileText();
    EXPECT_NE(next.find("Result: PASS (0 failed)"), std::string::npos) << next;
    EXPECT_EQ(display.result, "PASS");
    bool heldAwaitsItsAnswer = false;
    for (const testsupport::LogRecord& record : log.records()) {
      const std::string& text = record.message;
      if (const size_t at = text.find("|>>SCPI| "); at != std::string::npos) {
        const std::string sent = text.substr(at + 9);
        if (!heldLine.empty() && sent.rfind(heldLine, 0) == 0)
          heldAwaitsItsAnswer = true;
        else if (sent.find('?') != std::string::npos)
          heldAwaitsItsAnswer = false;
      }
      if (text.find("|SCPI>>| ") == std::string::npos) continue;
      if (text.find(owed, text.find("|SCPI>>| ")) != std::string::npos) {
        EXPECT_TRUE(heldAwaitsItsAnswer) << "the owed answer was read as another command's";
      }
      heldAwaitsItsAnswer = false;
    }
  }

  bool fromRunPanel_ = false;
  bool clicked_ = false;
  std::mutex clickMutex_;
  std::condition_variable clickChanged_;
  size_t sentAtTheStop_ = 0;
  // The station's configuration as the demonstration wrote it (scrambled lines).
  std::string stationConfig_;
};

TEST_P(StopOutcome, TheStopLeavesTheWholeResetTheRecordsAndAClearLine) {
  const Model& m = model();
  const Moment moment = std::get<1>(GetParam());
  const int lateMs = delayMs(m, std::get<2>(GetParam()));
  const vs reset = learnt().reset;
  // What comes before the moment: the demonstration's set-up of the query's answer.
  vs script = {"FIXTEXT,Before"};
  sim::Fault late;
  late.delayMs = lateMs;
  late.times = 1;
  // The answer a stopped exchange still owes, told apart from every other.
  constexpr const char* kOwed = "OWED-ANSWER";
  const bool preparing = moment == Moment::PreparationFirst || moment == Moment::PreparationLast;
  if (preparing || moment == Moment::ReplyWait || moment == Moment::Worker) late.answer = kOwed;
  testsupport::LogCapture log;
  std::atomic<bool> held{false};
  std::string heldLine;
  // A Stop in the preparation on a station with a fail lock at one failed run in a row.
  constexpr const char* kFailLockCounters = "3,1,0,33.33,1,";
  const std::filesystem::path updateSettings = dir.path() / "Data/Init/updatesetting.ini";
  const std::string stationUpdateSettings =
      std::filesystem::exists(updateSettings) ? testsupport::readFile(updateSettings) : std::string();
  switch (moment) {
    case Moment::PreparationFirst:
    case Moment::PreparationLast: {
      // The script's steps never run: the Stop lands before the first.
      script.insert(script.end(), {"FIXTEXT,Never run"});
      heldLine = moment == Moment::PreparationFirst ? learnt().firstPreparationQuery : learnt().lastPreparationQuery;
      std::string config = stationConfig_;
      for (const std::string& line : {std::string("Lock Run Test Script Button&=n consecutive DUT failures,No"),
                                      std::string("consecutive DUT failures to Lock Run Test Script=1"),
                                      "Password$=" + ScrambleLockPassword("open sesame")})
        config += descrambleText(line, kDefaultDataFileKey) + "\r\n";
      dir.write("Data/Init/config.ini", config);
      dir.write("Data/Init/faillock.ini", kFailLockCounters);
      // The station's settings ask for the calibration date, which the option check comes before.
      if (moment == Moment::PreparationFirst)
        dir.write("Data/Init/updatesetting.ini", "[Section2]\r\nCalibrationCheck=1\r\nCalibration_Period=36500\r\n");
      break;
    }
    case Moment::ReplyWait:
      // The query twice: the Stop that lands between two exchanges is taken at the pump between them.
      script.insert(script.end(), {m.queryStep, m.queryStep, "FIXTEXT,Never run"});
      heldLine = m.query;
      break;
    case Moment::Worker:
      script.insert(script.end(), {m.workerStep, "FIXTEXT,Never run"});
      heldLine = m.workerLine;
      break;
    case Moment::ScriptWait:
      script.insert(script.end(), {"WAIT,5000", "FIXTEXT,Never run"});
      break;
    case Moment::StoppingReset: {
      dir.write("Data/Init/config.ini",
                stationConfig_ + descrambleText("Stop Test After Fail&=After 1st Fail", kDefaultDataFileKey) + "\r\n");
      // A row that fails: the query's answer is not the text the step asks for.
      std::string failing = m.queryStep;
      failing = failing.substr(0, failing.rfind(',', failing.size() - 2) + 1) + "NOT THE ANSWER,";
      script.insert(script.end(), {failing, "FIXTEXT,Never run"});
      heldLine = reset.front();
      break;
    }
    case Moment::PrintProgram: {
      std::string program = testsupport::readFile(dir.path() / "Data/Utils/wa_PRT.rbs");
      program.replace(program.rfind("END"), std::string::npos, "WAIT 4000\nEND\n");
      dir.write("Data/Utils/wa_PRT.rbs", program);
      script.insert(script.end(), {"FIXTEXT,After"});
      break;
    }
    case Moment::Release:
      break;
  }
  writeStationScript("STOPPED.RBT", script);
  // From the script's first row on, the test set answers the held line late once.
  const std::string heldUnit = heldLine.empty() ? std::string() : sim::splitUnits(heldLine).front();
  std::atomic<bool> armed{false};
  // An answer due at once comes once the Stop is clicked, at once then. Were it sent as the line
  // came, the module could read it before its wait first pumped and send its next line before
  // the Stop. A GPIB read blocks without a pump: its answer is not held.
  const bool answerAfterTheStop = lateMs == 0 && m.link != demo::Link::Gpib;
  std::atomic<bool> heldOnce{false};
  set.setObserver([&](const std::string& line) {
    if (!armed || heldUnit.empty() || line.rfind(heldUnit, 0) != 0) return;
    held = true;
    if (answerAfterTheStop && !heldOnce.exchange(true)) holdUntilTheStop();
  });
  bool printing = false;
  if (preparing) {
    set.setFault(heldUnit, late);
    armed = true;
  }
  display = RecordingDisplay();
  display.onRow = [&](const std::array<std::string, 6>& row) {
    if (row[0] == "Before" && !heldUnit.empty() && !preparing) {
      set.setFault(heldUnit, late);
      armed = true;
    }
    printing = printing || row[0] == "Print-out";
  };
  size_t sentBefore = 0;
  stopWhen([&] {
    switch (moment) {
      case Moment::PreparationFirst:
      case Moment::PreparationLast:
        // A GPIB read only blocks: its Stop is taken at the first pump after the held line.
        if (m.link == demo::Link::Gpib) return held.load();
        [[fallthrough]];
      case Moment::ReplyWait:
      case Moment::Worker:
      case Moment::StoppingReset:
        return held.load() && (lateMs == 0 || runhooks::ReplyWait::underWay());
      case Moment::ScriptWait:
        return !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs;
      case Moment::PrintProgram:
        return printing && !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs;
      case Moment::Release:
        return false;
    }
    return false;
  });
  set.clearCommands();
  runStationScript("STOPPED.RBT");
  setMessagePumpHook(nullptr);
  set.setObserver(nullptr);
  // The line the reset follows: the Stop, or the stopping row's reset that the Stop landed in.
  const vs commands = set.commands();
  if (moment == Moment::StoppingReset) {
    auto first = std::find(commands.begin(), commands.end(), reset.front());
    sentBefore = static_cast<size_t>(first - commands.begin());
  } else {
    sentBefore = sentAtTheStop_;
  }

  ASSERT_TRUE(clicked_) << "the Stop found no pump at its moment: " << ::testing::PrintToString(display.calls);
  EXPECT_TRUE(op.shown.empty()) << "the stopped run asked the technician: " << op.shown.front().text;
  // The model's whole reset, but before the module's initialisation: the test set was only asked
  // then, and nothing goes out after the Stop. A Stop in the preparation leaves the rest of the
  // preparation unsent (the calibration query included).
  if (hasTestSet()) {
    const vs after(commands.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore, commands.size())),
                   commands.end());
    if (preparing) {
      const vs& preparation = learnt().preparation;
      auto held = std::find(preparation.begin(), preparation.end(), heldLine);
      ASSERT_NE(held, preparation.end()) << heldLine;
      if (static_cast<size_t>(held - preparation.begin()) < learnt().initialisationAt) {
        EXPECT_TRUE(after.empty()) << "sent after a Stop that only questions preceded: "
                                   << ::testing::PrintToString(after);
      } else {
        EXPECT_TRUE(holdsInOrder(after, reset));
        for (auto rest = held + 1; rest != preparation.end(); ++rest) {
          if (std::find(reset.begin(), reset.end(), *rest) != reset.end()) continue;
          EXPECT_EQ(std::count(after.begin(), after.end(), *rest), 0)
              << "the preparation went on after the Stop: " << ::testing::PrintToString(after);
        }
      }
    } else {
      EXPECT_TRUE(holdsInOrder(after, reset));
    }
  }
  const std::string result = resultFileText();
  const vs items = display.rowItems();
  if (preparing) {
    // No phone was tested: no result file, print-out or summary row, no count of the fail lock; the
    // screen says why.
    EXPECT_EQ(resultFolderFiles(), vs{}) << result;
    EXPECT_TRUE(display.reportRows.empty());
    EXPECT_EQ(items, vs{">> USER BREAK <<|FAIL"});
    EXPECT_EQ(display.callsOf("steptext").back(), "steptext|Stopped before the first step: no records written");
    EXPECT_EQ(display.result, "USER BREAK");
    EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/faillock.ini"), kFailLockCounters);
    dir.write("Data/Init/updatesetting.ini", stationUpdateSettings);
  } else {
    // The records, which agree: a Stop in the print program changes no verdict.
    EXPECT_EQ(display.reportRows.size(), 1u) << "no summary row";
    EXPECT_NE(std::find(items.begin(), items.end(),
                        std::string("Print-out|") + (moment == Moment::PrintProgram ? "PASS" : "FAIL")),
              items.end())
        << ::testing::PrintToString(items);
    const bool printProgram = moment == Moment::PrintProgram;
    EXPECT_EQ(std::count(items.begin(), items.end(), ">> USER BREAK <<|FAIL"), printProgram ? 0 : 1)
        << ::testing::PrintToString(items);
    if (printProgram) {
      EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
      EXPECT_EQ(summaryVerdict(), std::optional<std::string>("PASS"));
    } else {
      EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
      EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
      EXPECT_EQ(summaryVerdict(), std::optional<std::string>("FAIL"));
      EXPECT_EQ(std::count(items.begin(), items.end(), "Never run|"), 0) << ::testing::PrintToString(items);
    }
  }

  // An answer that comes after the reset's first command has gone out is dropped as owed before it:
  // a command's acknowledgement is no traced answer, so the check above cannot see it taken as one.
  const Timing timing = std::get<2>(GetParam());
  if (timing == Timing::OneSecondLate || timing == Timing::ThreeSecondsLate) {
    const auto records = log.records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const testsupport::LogRecord& record) {
      return record.message.find("still owed was dropped: " + std::string(kOwed)) != std::string::npos;
    })) << "the late answer was not dropped as owed";
  }
  expectANextRunOfItsOwn(heldLine, kOwed, log);
}

const Model kModels[] = {
    {"T610",
     demo::Link::Tcp,
     {MT610_PLUGIN},
     "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",",
     ":CONFigure:CSYStem?",
     "",
     ""},
    {"T620",
     demo::Link::Tcp,
     {MT610_PLUGIN, MT620_PLUGIN},
     "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",",
     ":CONFigure:CSYStem?",
     "",
     ""},
    {"T630",
     demo::Link::Tcp,
     {MT630_PLUGIN},
     "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",",
     ":CONFigure:CSYStem?",
     "",
     ""},
    {"T640",
     demo::Link::Serial,
     {MT640_PLUGIN},
     "SCPI_QUERY,CALL:CONTrol:TYPE?,Call control,CDMA,",
     ":CALL:CONTrol:TYPE?",
     "",
     ""},
    {"T640",
     demo::Link::Gpib,
     {MT640_PLUGIN},
     "SCPI_QUERY,CALL:CONTrol:TYPE?,Call control,CDMA,",
     ":CALL:CONTrol:TYPE?",
     "",
     ""},
    {"T650",
     demo::Link::Serial,
     {MT650_PLUGIN},
     "SCPI_QUERY,CALL:MSIN:IMSI?,IMSI,001010123456789,",
     "CALL:MSIN:IMSI?",
     "IMSI,001010123456789",
     "CALL:CELL:LAI:MNC"},
    {"T660",
     demo::Link::Serial,
     {MT660_PLUGIN},
     "SCPI_QUERY,CALL:MSIN:IMSI?,IMSI,001010123456789,",
     "CALL:MSIN:IMSI?",
     "IMSI,001010123456789",
     "CALL:CELL:LAI:MNC"},
    {"T670",
     demo::Link::Tcp,
     {MT670_PLUGIN},
     "SCPI_QUERY,CONFigure:CSYStem?,Signalling system,TMO,",
     "CONFigure:CSYStem?",
     "TETRA_TYPE,TMO",
     ":CONFigure:CSYStem TMO"},
    {"T680", demo::Link::None, {MT680_PLUGIN}, "", "", "", ""},
};

// The moments each station has: a worker only where the module hands exchanges to one, the test
// set's moments only where there is a test set.
std::vector<std::tuple<Model, Moment, Timing>> casesOf(const Model& m) {
  std::vector<std::tuple<Model, Moment, Timing>> cases;
  for (Moment moment : {Moment::PreparationFirst, Moment::PreparationLast, Moment::ReplyWait, Moment::Worker,
                        Moment::ScriptWait, Moment::StoppingReset, Moment::PrintProgram}) {
    if (moment == Moment::Worker && std::string(m.workerStep).empty()) continue;
    if (m.link == demo::Link::None && moment != Moment::ScriptWait && moment != Moment::PrintProgram) continue;
    for (Timing timing : {Timing::AtOnce, Timing::SliceLate, Timing::PastOneRead})
      cases.emplace_back(m, moment, timing);
    if (moment == Moment::Worker && m.link == demo::Link::Serial)
      for (Timing timing : {Timing::OneSecondLate, Timing::ThreeSecondsLate}) cases.emplace_back(m, moment, timing);
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Model, Moment, Timing>>& info) {
  return std::string(nameOf(std::get<1>(info.param))) + "_" + nameOf(std::get<2>(info.param));
}

// One suite per station, so that ctest runs the stations side by side.
INSTANTIATE_TEST_SUITE_P(T610Tcp, StopOutcome, ::testing::ValuesIn(casesOf(kModels[0])), caseName);
INSTANTIATE_TEST_SUITE_P(T620Tcp, StopOutcome, ::testing::ValuesIn(casesOf(kModels[1])), caseName);
INSTANTIATE_TEST_SUITE_P(T630Tcp, StopOutcome, ::testing::ValuesIn(casesOf(kModels[2])), caseName);
INSTANTIATE_TEST_SUITE_P(T640Serial, StopOutcome, ::testing::ValuesIn(casesOf(kModels[3])), caseName);
INSTANTIATE_TEST_SUITE_P(T640Gpib, StopOutcome, ::testing::ValuesIn(casesOf(kModels[4])), caseName);
INSTANTIATE_TEST_SUITE_P(T650Serial, StopOutcome, ::testing::ValuesIn(casesOf(kModels[5])), caseName);
INSTANTIATE_TEST_SUITE_P(T660Serial, StopOutcome, ::testing::ValuesIn(casesOf(kModels[6])), caseName);
INSTANTIATE_TEST_SUITE_P(T670Tcp, StopOutcome, ::testing::ValuesIn(casesOf(kModels[7])), caseName);
INSTANTIATE_TEST_SUITE_P(T680None, StopOutcome, ::testing::ValuesIn(casesOf(kModels[8])), caseName);

// Answers that come after their read gave up, answers in pieces and line ends whose LF lags their CR
// never reach a later command, of that run or of the runs after it, each run started as the run
// panel starts it (the engine, and with it every link object, made again): the test set answers a
// query of the script, the first query of the run's release, of a Stop's reset or of the reset a
// failing row's stop-on-fail rule asks for later than the link's time-out (the next run begins
// before that answer comes); a Stop lands in the option check or in the calibration date while
// their answer is late; every answer comes in pieces; every answer's LF comes more than the serial
// read interval after its CR (the serial T640's option check opens its port again in between); a
// TCP/IP reply is longer than the read's cap. The two runs after it have every answer their own.
class LateAnswer : public StopOutcome {
 protected:
  LateAnswer() { fromRunPanel_ = true; }
  // The lines the run sends after its script's last step: its release of the test set.
  vs releaseLines() {
    writeStationScript("RELEASED.RBT", {"FIXTEXT,Before", model().queryStep, "FIXTEXT,After"});
    display = RecordingDisplay();
    size_t ended = 0;
    display.onRow = [&](const std::array<std::string, 6>& row) {
      if (row[0] == "After") ended = set.commands().size();
    };
    set.clearCommands();
    runStationScript("RELEASED.RBT");
    const vs commands = set.commands();
    return vs(commands.begin() + static_cast<std::ptrdiff_t>(std::min(ended, commands.size())), commands.end());
  }
  static std::string firstQuery(const vs& lines) {
    for (const std::string& line : lines)
      if (line.find('?') != std::string::npos) return line;
    return {};
  }
  // The first query of the model's reset, or its first line where it asks nothing (that line has
  // an acknowledgement of its own on the serial models).
  std::string resetsFirstAnswered() {
    const std::string query = firstQuery(learnt().reset);
    return query.empty() ? learnt().reset.front() : query;
  }
  // The query of the calibration date as the run's preparation sends it once the station's settings
  // ask for the check (none: the model has no such query).
  static std::string calibrationQuery(const Model& m) {
    const std::string name = m.name;
    if (name == "T610") return "DEVI:SET:CALI:DATE?";
    if (name == "T640") return ":CAL:DATE?";
    if (name == "T650" || name == "T660") return "SYST:RFUN:CAL:DATE?";
    return {};
  }
  // Later than the link's time-out by a second, at the station's tenth of the links' waits: past
  // the serial T640's query reads (10 empty reads of 151 ms; the T650's and T660's keep the
  // identification's 3) or the TCP/IP read's ten attempts of 700 ms and the nine pauses of 10 ms
  // between them.
  // On GPIB the simulated device's time-out is set to the serial line's.
  int pastTheTimeOutMs() const { return (model().link == demo::Link::Tcp ? 10 * 700 + 9 * 10 : kGpibTimeOutMs) + 1000; }
  static constexpr int kGpibTimeOutMs = 10 * 151;
  void setGpibTimeOut(int ms) {
    if (gpibLibrary != nullptr) reinterpret_cast<void (*)(int)>(dlsym(gpibLibrary, "simgpib_set_timeout_ms"))(ms);
  }
  // Every answer of the next two runs is their own (see expectANextRunOfItsOwn), and the result
  // files name the test set that answered.
  void expectTwoNextRunsOfTheirOwn(const std::string& heldLine, const std::string& owed,
                                   const testsupport::LogCapture& log, bool keepFaults = false) {
    for (int next = 0; next < 2; ++next) {
      SCOPED_TRACE(next == 0 ? "the next run" : "the run after it");
      expectANextRunOfItsOwn(heldLine, owed, log, keepFaults);
    }
  }
};

TEST_P(LateAnswer, NoAnswerOfAReadThatGaveUpReachesALaterCommandOrTheNextRuns) {
  const Model& m = model();
  const Moment moment = std::get<1>(GetParam());
  const Timing timing = std::get<2>(GetParam());
  constexpr const char* kLate = "LATE-ANSWER";
  testsupport::LogCapture log;
  std::string heldLine;
  std::atomic<bool> held{false};
  vs script = {"FIXTEXT,Before"};
  const bool preparing = moment == Moment::PreparationFirst || moment == Moment::PreparationLast;
  sim::Fault late;
  late.delayMs = pastTheTimeOutMs();
  late.answer = kLate;
  late.times = 1;
  const std::filesystem::path updateSettings = dir.path() / "Data/Init/updatesetting.ini";
  const std::string stationUpdateSettings =
      std::filesystem::exists(updateSettings) ? testsupport::readFile(updateSettings) : std::string();
  if (timing == Timing::LfAfterCr || timing == Timing::InPieces) {
    sim::Fault every;
    if (timing == Timing::LfAfterCr) {
      // Every answer's LF a good deal more than the serial read interval (10 ms) after its CR.
      every.terminator = "\r\n";
      every.lineEndLagMs = 60;
    } else {
      // Every answer in pieces, from 1 ms to 30 ms apart, ended by CR LF: a short answer's LF (an
      // acknowledgement's "OK", a "1") comes 30 ms after its CR.
      every.terminator = "\r\n";
      every.splitAt = {1, 3};
      every.splitPauseMs = 30;
      set.setFault("*", every);
      every.splitAt = {1, 2, 4, 7};
      every.splitPauseMs = 1;
      set.setFault("*IDN?", every);
      every.splitPauseMs = 15;
      set.setFault(sim::splitUnits(m.query).front(), every);
    }
    if (timing == Timing::LfAfterCr) set.setFault("*", every);
    script.insert(script.end(), {m.queryStep, "FIXTEXT,After"});
  } else if (timing == Timing::OverTheCap) {
    // A reply of more than the read's megabyte, without a line end before it: its rest stays on the
    // connection the read gave up on.
    heldLine = m.query;
    std::string flood;
    while (flood.size() <= (size_t{1} << 20) + 4096) flood += std::string(kLate) + ",";
    late.delayMs = 0;
    late.answer = flood;
    script.insert(script.end(), {m.queryStep, m.queryStep, "FIXTEXT,After"});
  } else if (preparing) {
    // The Stop while the option check's (or the calibration date's) answer is late; the station
    // asks for the calibration date.
    heldLine = moment == Moment::PreparationFirst ? learnt().firstPreparationQuery : calibrationQuery(m);
    if (heldLine.empty()) GTEST_SKIP() << "the model asks no calibration date";
    dir.write("Data/Init/updatesetting.ini", "[Section2]\r\nCalibrationCheck=1\r\nCalibration_Period=36500\r\n");
    // A GPIB read only blocks: the answer comes within it, the Stop is taken at the next pump.
    if (m.link == demo::Link::Gpib) late.delayMs = 300;
    script.insert(script.end(), {"FIXTEXT,Never run"});
    stopWhen([&] { return held.load() && (m.link == demo::Link::Gpib || runhooks::ReplyWait::underWay()); });
  } else if (moment == Moment::ReplyWait) {
    heldLine = m.query;
    script.insert(script.end(), {m.queryStep, "FIXTEXT,After"});
  } else if (moment == Moment::Release) {
    const vs release = releaseLines();
    heldLine = firstQuery(release);
    script.insert(script.end(), {m.queryStep});
    if (heldLine.empty()) GTEST_SKIP() << "the model's release asks nothing: " << ::testing::PrintToString(release);
    script.insert(script.end(), {"FIXTEXT,After"});
  } else if (moment == Moment::StoppingReset) {
    // A row that fails on a station that stops after the first failure: its reset's first query is
    // answered late.
    heldLine = resetsFirstAnswered();
    dir.write("Data/Init/config.ini",
              stationConfig_ + descrambleText("Stop Test After Fail&=After 1st Fail", kDefaultDataFileKey) + "\r\n");
    std::string failing = m.queryStep;
    failing = failing.substr(0, failing.rfind(',', failing.size() - 2) + 1) + "NOT THE ANSWER,";
    script.insert(script.end(), {failing, "FIXTEXT,Never run"});
  } else {
    heldLine = resetsFirstAnswered();
    script.insert(script.end(), {"WAIT,5000", "FIXTEXT,Never run"});
    stopWhen([] { return !Waits::sleeps.empty() && Waits::sleeps.back() == runhooks::kScriptWaitSliceMs; });
  }
  // A step or the release whose read gave up may tell the technician so (the T640 and the TCP/IP
  // models do); a Stop's reset and a stop-on-fail reset do not.
  const bool mayTell = (timing == Timing::PastTheTimeOut || timing == Timing::OverTheCap) &&
                       moment != Moment::ScriptWait && moment != Moment::StoppingReset && !preparing;
  if (mayTell) op.expectMessage(m.link == demo::Link::Gpib ? "GPIB read error" : "Device not responding");
  const std::string heldUnit = heldLine.empty() ? std::string() : sim::splitUnits(heldLine).front();
  setGpibTimeOut(kGpibTimeOutMs);
  set.setObserver([&](const std::string& line) {
    if (!heldUnit.empty() && line.rfind(heldUnit, 0) == 0) held = true;
  });
  if (preparing) set.setFault(heldUnit, late);
  display = RecordingDisplay();
  display.onRow = [&](const std::array<std::string, 6>& row) {
    if (row[0] == "Before" && !heldUnit.empty() && !preparing) set.setFault(heldUnit, late);
  };
  writeStationScript("LATE.RBT", script);
  runStationScript("LATE.RBT");
  if (mayTell && !op.queue.empty() && op.queue.front().kind == "message") op.queue.pop_front();
  setMessagePumpHook(nullptr);
  set.setObserver(nullptr);
  if (!heldLine.empty()) {
    EXPECT_TRUE(held.load()) << "the run never sent \"" << heldLine
                             << "\": " << ::testing::PrintToString(set.commands());
  }
  if (timing == Timing::LfAfterCr || timing == Timing::InPieces) {
    // The answers are the run's own as well.
    EXPECT_EQ(display.result, "PASS") << ::testing::PrintToString(display.rowItems());
  }
  if (preparing) {
    EXPECT_EQ(display.result, "USER BREAK");
    dir.write("Data/Init/updatesetting.ini", stationUpdateSettings);
  }
  // Answers in pieces keep coming in pieces.
  expectTwoNextRunsOfTheirOwn(heldLine, kLate, log, timing == Timing::InPieces);
}

std::vector<std::tuple<Model, Moment, Timing>> lateCasesOf(const Model& m) {
  std::vector<std::tuple<Model, Moment, Timing>> cases;
  for (Moment moment : {Moment::ReplyWait, Moment::Release, Moment::ScriptWait, Moment::StoppingReset})
    cases.emplace_back(m, moment, Timing::PastTheTimeOut);
  for (Moment moment : {Moment::PreparationFirst, Moment::PreparationLast})
    cases.emplace_back(m, moment, Timing::PastTheTimeOut);
  cases.emplace_back(m, Moment::ReplyWait, Timing::InPieces);
  cases.emplace_back(m, Moment::ReplyWait, Timing::LfAfterCr);
  if (m.link == demo::Link::Tcp) cases.emplace_back(m, Moment::ReplyWait, Timing::OverTheCap);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(T610Tcp, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[0])), caseName);
INSTANTIATE_TEST_SUITE_P(T640Serial, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[3])), caseName);
INSTANTIATE_TEST_SUITE_P(T640Gpib, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[4])), caseName);
INSTANTIATE_TEST_SUITE_P(T650Serial, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[5])), caseName);
INSTANTIATE_TEST_SUITE_P(T660Serial, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[6])), caseName);
INSTANTIATE_TEST_SUITE_P(T670Tcp, LateAnswer, ::testing::ValuesIn(lateCasesOf(kModels[7])), caseName);

// A Stop in a run's first command while the serial line is being settled ends that run within a
// second: the test set left a query of the run before unanswered past its time-out and answers the
// identity that the settle asks again seconds late. The Stop is the run panel's, 300 ms into the
// settle; what is owed stays owed, and the runs after it have every answer their own.
class SettleStopped : public LateAnswer {};

TEST_P(SettleStopped, AStopWhileTheFirstCommandSettlesTheLineEndsTheRunWithinASecond) {
  using Clock = std::chrono::steady_clock;
  const Model& m = model();
  testsupport::LogCapture log;
  writeStationScript("SILENT.RBT", {"FIXTEXT,Before", m.queryStep, "FIXTEXT,After"});
  display = RecordingDisplay();
  sim::Fault silent;
  silent.silent = true;
  silent.times = 1;
  display.onRow = [&](const std::array<std::string, 6>& row) {
    if (row[0] == "Before") set.setFault(sim::splitUnits(m.query).front(), silent);
  };
  op.expectMessage("Device not responding");
  runStationScript("SILENT.RBT");
  if (!op.queue.empty() && op.queue.front().kind == "message") op.queue.pop_front();
  ASSERT_EQ(display.result, "FAIL");

  // The settle asks the identity again: it comes well after the Stop.
  sim::Fault late;
  late.delayMs = pastTheTimeOutMs();
  late.times = 1;
  set.setFault("*IDN?", late);
  std::mutex mutex;
  std::optional<Clock::time_point> firstLine;
  set.setObserver([&](const std::string&) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!firstLine) firstLine = Clock::now();
  });
  clicked_ = false;
  Clock::time_point stoppedAt{};
  setMessagePumpHook([&] {
    if (clicked_) return true;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!firstLine || Clock::now() - *firstLine < std::chrono::milliseconds(300)) return false;
    }
    clicked_ = true;
    stoppedAt = Clock::now();
    run.requestUserBreak();
    return true;
  });
  display = RecordingDisplay();
  runStationScript("DEMO.RBT");
  const Clock::time_point ended = Clock::now();
  setMessagePumpHook(nullptr);
  set.setObserver(nullptr);
  ASSERT_TRUE(clicked_) << "the run ended before the Stop: " << ::testing::PrintToString(set.commands());
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - stoppedAt).count(), 1000);
  // The run was stopped in its first command, before its first step.
  EXPECT_EQ(display.result, "USER BREAK");
  EXPECT_EQ(display.callsOf("steptext").back(), "steptext|Stopped before the first step: no records written");
  const auto records = log.records();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const testsupport::LogRecord& record) {
    return record.message.find("still owes was ended: it stays owed") != std::string::npos;
  })) << "the Stop did not land in the settle";
  expectTwoNextRunsOfTheirOwn(m.query, "LATE-ANSWER", log);
}

INSTANTIATE_TEST_SUITE_P(T640Serial, SettleStopped,
                         ::testing::Values(std::make_tuple(kModels[3], Moment::ReplyWait, Timing::PastTheTimeOut)),
                         caseName);

}  // namespace
}  // namespace enginetest
