// A Stop clicked on the run panel while the run waits for the test set's answer, as the technician
// meets it at a station: on the serial line the T640 reading its query's answer and the T650's
// worker waiting for its cell code command's acknowledgement, over TCP the T610 reading its query's
// answer. The answer comes later than one read of the serial line waits, or, over TCP, so late that
// it is still owed when the next run asks. The run ends with its records (the break's row, the
// result file and the summary row), the test set gets the model's whole reset, and the next run,
// clicked on the same window, reads only its own answers and ends PASS.
// And the Stop in the run's preparation, before the script's first step, on a station whose fail
// lock is at one failed run in a row: the T640 and the T610 reading the answer to their option
// check, and the T640 in its initialisation. No phone was tested: no records, no count of the fail
// lock, the screen says the run was stopped before its first step; the test set gets the model's
// reset only where its initialisation had begun; twice so, the third run asks no password.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <ostream>

#include "RunController.h"
#include "RunHooks.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/simulated_link.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/waitscale.h"

namespace stopoutcomewindow {
namespace {

using vs = std::vector<std::string>;

struct Case {
  const char* name;
  const char* model;
  demo::Link link;
  std::filesystem::path plugin;
  std::filesystem::path transport;
  vs script;             // the stopped run's steps
  const char* heldLine;  // the line whose answer comes late
  int lateMs;            // how late: later than one read of a serial line waits, or than the reset lasts
  vs reset;              // the model's reset, in order
  vs nextScript;         // the next run's steps
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

int count(const vs& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class StopOutcomeWindow : public ::testing::TestWithParam<Case> {};

TEST_P(StopOutcomeWindow, TheRunKeepsItsRecordsResetsTheTestSetAndTheNextRunReadsItsOwnAnswers) {
  const Case& c = GetParam();
  sim::TestSet set{demo::simulatorTable(demo::Setup{c.model, c.link, 0})};
  std::atomic<bool> held{false};
  set.setObserver([&](const std::string& line) {
    if (line.rfind(c.heldLine, 0) == 0) held = true;
  });
  const uitest::SimulatedLink link(set, c.link);
  const demo::Setup setup{c.model, c.link, link.port()};
  {
    uitest::Station station;
    station.stageModules({c.plugin}, {c.transport});
    demo::writeStation(station.folder(), setup);
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(c.script));
    uitest::CurrentFolder current(station.folder());
    testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
    uitest::UiHooksScope hooks;
    std::unique_ptr<CMenueDlg> w = station.moduleWindow();

    sim::Fault late;
    late.delayMs = c.lateMs;
    late.times = 1;
    set.setFault(c.heldLine, late);
    bool clicked = false;
    size_t sentAtTheClick = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (clicked || !held || !runhooks::ReplyWait::underWay()) return;
      clicked = true;
      sentAtTheClick = set.commands().size();
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    });
    timer.start();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    timer.stop();
    QCoreApplication::processEvents();

    ASSERT_TRUE(clicked) << "the window was not pumped while the answer was awaited";
    EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
    EXPECT_FALSE(w->run().state.runInProgress);
    // The records of the stopped run.
    const vs rows = uitest::resultItems(*w);
    EXPECT_EQ(count(rows, ">> USER BREAK <<"), 1) << ::testing::PrintToString(rows);
    EXPECT_EQ(count(rows, "Print-out"), 1) << ::testing::PrintToString(rows);
    EXPECT_EQ(count(rows, "Never run"), 0) << ::testing::PrintToString(rows);
    const std::string result = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("USER_BREAK\r\n"), std::string::npos) << result;
    EXPECT_NE(result.find("Result: FAIL"), std::string::npos) << result;
    const std::string summary = station.read("Results/report summary.csv");
    EXPECT_NE(summary.find(",DEMO,DEMO PHONE,FAIL,"), std::string::npos) << summary;
    // The model's whole reset after the click, each line once.
    const vs commands = set.commands();
    const vs after(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheClick), commands.end());
    auto at = after.begin();
    for (const std::string& line : c.reset) {
      at = std::find(at, after.end(), line);
      ASSERT_NE(at, after.end()) << line << " not sent in order after the Stop: " << ::testing::PrintToString(after);
      ++at;
    }

    // The next run, clicked on the same window: it identifies the test set and passes.
    set.clearFaults();
    std::filesystem::remove(station.folder() / "Results/xxxxxxxxxxxxxxx.txt");
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText(c.nextScript));
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const std::string next = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(next.find("Result: PASS (0 failed)"), std::string::npos) << next;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
    EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  }
  set.setObserver(nullptr);
}

const Case kCases[] = {
#if defined(MT640_PLUGIN) && defined(USBLINK_PLUGIN)
    {"T640ReplyWait",
     "T640",
     demo::Link::Serial,
     MT640_PLUGIN,
     USBLINK_PLUGIN,
     {"FIXTEXT,Before", "SCPI_CMD,CALL:CONTrol:TYPE CDMA", "SCPI_QUERY,CALL:CONTrol:TYPE?,Call control,CDMA,",
      "FIXTEXT,Never run"},
     ":CALL:CONTrol:TYPE?",
     300,  // one read of the line waits 151 ms here
     {":CALL:FCC OFF;*OPC?", "*RST;*OPC?"},
     {"FIXTEXT,Next", "SCPI_CMD,CALL:CONTrol:TYPE CDMA", "SCPI_QUERY,CALL:CONTrol:TYPE?,Call control,CDMA,",
      "TIME_STAMP,Test finished"}},
#endif
#if defined(MT650_PLUGIN) && defined(USBLINK_PLUGIN)
    {"T650Worker",
     "T650",
     demo::Link::Serial,
     MT650_PLUGIN,
     USBLINK_PLUGIN,
     {"FIXTEXT,Before", "IMSI,001010123456789", "FIXTEXT,Never run"},
     "CALL:CELL:LAI:MNC",
     300,
     {"SYST:UBR", "*RST", "*CLS"},
     {"FIXTEXT,Next", "SCPI_QUERY,CALL:MSIN:IMSI?,IMSI,001010123456789,", "TIME_STAMP,Test finished"}},
#endif
#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
    {"T610TcpReplyWait",
     "T610",
     demo::Link::Tcp,
     MT610_PLUGIN,
     TCPLINK_PLUGIN,
     {"FIXTEXT,Before", "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",", "FIXTEXT,Never run"},
     ":CONFigure:CSYStem?",
     900,  // still owed when the next run asks
     {"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
      ":AFGenerator:OUTPut AF"},
     // A late "GSM" read here would be no current.
     {"FIXTEXT,Next", "POW_MEAS,AVG", "TIME_STAMP,Test finished"}},
#endif
};

// The technician's boxes, none expected; a password prompt (the fail lock's) is counted and ended
// with the Stop, as the technician would.
class NoPromptOperator : public enginetest::ScriptedOperator {
 public:
  explicit NoPromptOperator(CMenueDlg& window) : window_(window) {}
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string& prompt, const std::string& lastValue, bool password) override {
    if (!password) return ScriptedOperator::inputBox(prompt, lastValue, password);
    ++passwordPrompts;
    window_.run().requestUserBreak();
    return Input{Input::Button::Cancel, ""};
  }
  int passwordPrompts = 0;

 private:
  CMenueDlg& window_;
};

struct PreparationCase {
  const char* name;
  const char* model;
  demo::Link link;
  std::filesystem::path plugin;
  std::filesystem::path transport;
  const char* heldLine;  // the preparation's query whose answer comes late
  int lateMs;
  vs reset;  // what the test set gets after the Stop, in order (nothing: it was only asked)
};
void PrintTo(const PreparationCase& c, std::ostream* os) { *os << c.name; }

class StopBeforeTheFirstStepWindow : public ::testing::TestWithParam<PreparationCase> {};

TEST_P(StopBeforeTheFirstStepWindow, TwoStopsLeaveNoRecordsNoFailLockCountAndTheThirdRunAsksNoPassword) {
  const PreparationCase& c = GetParam();
  sim::TestSet set{demo::simulatorTable(demo::Setup{c.model, c.link, 0})};
  std::atomic<bool> held{false};
  set.setObserver([&](const std::string& line) {
    if (line.rfind(c.heldLine, 0) == 0) held = true;
  });
  const uitest::SimulatedLink link(set, c.link);
  {
    uitest::Station station;
    station.stageModules({c.plugin}, {c.transport});
    demo::writeStation(station.folder(), demo::Setup{c.model, c.link, link.port()});
    std::string config = station.read("Data/Init/config.ini");
    for (const std::string& line : {std::string("Lock Run Test Script Button&=n consecutive DUT failures,No"),
                                    std::string("consecutive DUT failures to Lock Run Test Script=1"),
                                    "Password$=" + ScrambleLockPassword("open sesame")})
      config += descrambleText(line, kDefaultDataFileKey) + "\r\n";
    station.write("Data/Init/config.ini", config);
    station.write("Data/Init/faillock.ini", "3,1,0,33.33,1,");
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"FIXTEXT,Never run"}));
    NoPromptOperator* technician = nullptr;
    station.runOperator = [&](CMenueDlg& window) {
      auto op = std::make_unique<NoPromptOperator>(window);
      technician = op.get();
      return op;
    };
    uitest::CurrentFolder current(station.folder());
    testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
    uitest::UiHooksScope hooks;
    std::unique_ptr<CMenueDlg> w = station.moduleWindow();
    ASSERT_NE(technician, nullptr);

    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      sim::Fault late;
      late.delayMs = c.lateMs;
      late.times = 1;
      set.setFault(c.heldLine, late);
      held = false;
      bool clicked = false;
      size_t sentAtTheClick = 0;
      QTimer timer;
      timer.setInterval(0);
      QObject::connect(&timer, &QTimer::timeout, [&] {
        if (clicked || !held || !runhooks::ReplyWait::underWay()) return;
        clicked = true;
        sentAtTheClick = set.commands().size();
        QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
      });
      timer.start();
      QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
      timer.stop();
      QCoreApplication::processEvents();

      ASSERT_TRUE(clicked) << "the window was not pumped while the answer was awaited";
      EXPECT_EQ(station.log.count("dialogs.userBreak"), attempt);
      EXPECT_FALSE(w->run().state.runInProgress);
      // No records, no count of the fail lock; the screen says why.
      EXPECT_FALSE(std::filesystem::exists(station.folder() / "Results")) << "a record was written";
      EXPECT_EQ(station.read("Data/Init/faillock.ini"), "3,1,0,33.33,1,");
      EXPECT_EQ(w->runningTab()->model().stepText, "Stopped before the first step: no records written");
      EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("USER BREAK"));
      EXPECT_EQ(uitest::resultItems(*w), vs{">> USER BREAK <<"});
      const vs commands = set.commands();
      const vs after(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheClick), commands.end());
      if (c.reset.empty()) {
        EXPECT_EQ(after, vs{}) << "sent to a test set that was only asked";
      } else {
        auto at = after.begin();
        for (const std::string& line : c.reset) {
          at = std::find(at, after.end(), line);
          ASSERT_NE(at, after.end()) << line
                                     << " not sent in order after the Stop: " << ::testing::PrintToString(after);
          ++at;
        }
      }
      const QString gallery = qEnvironmentVariable("TALVIR_GALLERY");
      if (!gallery.isEmpty() && attempt == 1) {
        w->resize(w->sizeHint().expandedTo(w->size()));
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().toImage().save(gallery + "/stopped-" + QLatin1String(c.name) + ".png", "PNG"));
      }
    }

    // The third run, clicked on the same window, is let through by the fail lock and passes.
    set.clearFaults();
    station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"FIXTEXT,Next", "TIME_STAMP,Test finished"}));
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(technician->passwordPrompts, 0);
    const std::string next = station.read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(next.find("Result: PASS (0 failed)"), std::string::npos) << next;
    EXPECT_EQ(w->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
    EXPECT_EQ(station.read("Data/Init/faillock.ini"), "4,1,0,25.00,1,");
    EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  }
  set.setObserver(nullptr);
}

const PreparationCase kPreparationCases[] = {
#if defined(MT640_PLUGIN) && defined(USBLINK_PLUGIN)
    {"T640OptionCheck", "T640", demo::Link::Serial, MT640_PLUGIN, USBLINK_PLUGIN, ":DIAG:OPT:STAT?", 300, {}},
    {"T640Initialisation",
     "T640",
     demo::Link::Serial,
     MT640_PLUGIN,
     USBLINK_PLUGIN,
     ":CALL:FCC OFF",  // the first unit of ":CALL:FCC OFF;*OPC?"
     300,
     {":CALL:FCC OFF;*OPC?", "*RST;*OPC?"}},
#endif
#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
    // Still owed when the next run asks.
    {"T610TcpOptionCheck", "T610", demo::Link::Tcp, MT610_PLUGIN, TCPLINK_PLUGIN, "*OPT?", 900, {}},
#endif
};

#if defined(MT610_PLUGIN) && defined(TCPLINK_PLUGIN)
// The window closed while the run's preparation awaits the test set's options: the close ends the
// run as Stop does, before its first step and without records; the test set, only asked, gets
// nothing of the Stop and nothing of the module's initialisation, only the close's own shut-down
// reset, as at every close during a run.
TEST(StopOutcomeWindowClose, TheCloseInThePreparationLeavesNoRecords) {
  sim::TestSet set{demo::simulatorTable(demo::Setup{"T610", demo::Link::Tcp, 0})};
  std::atomic<bool> held{false};
  set.setObserver([&](const std::string& line) {
    if (line.rfind("*OPT?", 0) == 0) held = true;
  });
  sim::TcpServer server(set);
  uitest::Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), demo::Setup{"T610", demo::Link::Tcp, server.port()});
  station.write("Data/Scripts/DEMO.RBT", uitest::scriptText({"FIXTEXT,Never run"}));
  uitest::CurrentFolder current(station.folder());
  testsupport::WaitScaleScope scale(testsupport::kStationWaitScale);
  uitest::UiHooksScope hooks;
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  sim::Fault late;
  late.delayMs = 900;
  late.times = 1;
  set.setFault("*OPT?", late);
  bool closed = false;
  size_t sentAtTheClose = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (closed || !held || !runhooks::ReplyWait::underWay()) return;
    closed = true;
    sentAtTheClose = set.commands().size();
    w->close();
  });
  timer.start();
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  timer.stop();
  QCoreApplication::processEvents();

  ASSERT_TRUE(closed) << "the window was not pumped while the options were awaited";
  EXPECT_EQ(station.log.count("dialogs.userBreak"), 1);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(std::filesystem::exists(station.folder() / "Results")) << "a record was written";
  const vs commands = set.commands();
  const vs after(commands.begin() + static_cast<std::ptrdiff_t>(sentAtTheClose), commands.end());
  EXPECT_EQ(count(after, "*RST;*OPC?"), 1) << ::testing::PrintToString(after);
  EXPECT_EQ(count(after, ":FORM:RES 2"), 0) << ::testing::PrintToString(after);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes.front().text.toStdString();
  set.setObserver(nullptr);
}
#endif

INSTANTIATE_TEST_SUITE_P(Stations, StopBeforeTheFirstStepWindow, ::testing::ValuesIn(kPreparationCases),
                         [](const ::testing::TestParamInfo<PreparationCase>& info) {
                           return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Stations, StopOutcomeWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stopoutcomewindow
