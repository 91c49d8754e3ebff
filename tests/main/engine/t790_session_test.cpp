// The T790 session against the simulated T790: its initialisation, the result-code check inside a
// run, the call check and release, and the routines the T790 commands share.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "Binding.h"
#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "cellsignatures.h"
#include "filehelpers.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/decimalcomma.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace enginetest {
namespace {

using t790sim::Value;

// Builds the LCFG command the initialisation is expected to send: 64 values, of which the 32nd is
// 0x00000020 and the others are 0. The prefix ends in a blank and each value brings its own, so
// two blanks stand before the first value. The length is 13 + 31 * 2 + 11 + 32 * 2 = 150, which
// the initialisation test expects as the argument after the text; the two have to change together.
std::string lcfgText() {
  std::string text = "LCFG DSP ALL ";
  for (int i = 0; i < 31; ++i) text += " 0";
  text += " 0x00000020";
  for (int i = 0; i < 32; ++i) text += " 0";
  return text;
}

class T790SessionTest : public T790Station {
 protected:
  // A T790 that reports a version with "SM", dual-set hardware, the channel-handover mode already
  // set and a serial number.
  void scriptHealthyT790(const std::string& version = "v1.4 SM build 7", int pxi = 12) {
    // The length call and the text call are scripted from the same string, so the size the session
    // asks for fits the text it reads next; the 6 goes with SN0042 in the same way. The pxi value
    // is the result code of appwire_GetPXIConfig, while the 12 of rrcwire_SystemStatus_Get is an
    // output under result code 0.
    const auto& app = t790sim::appwire::signatures();
    app.script(servers.app, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(static_cast<int>(version.size()))});
    app.script(servers.app, "appwire_SoftwareVersion_Get", 0, {Value::str(version)});
    app.script(servers.app, "appwire_GetPXIConfig", pxi, {});
    app.script(servers.app, "appwire_SerialNumberLength_Get", 0, {Value::int32(6)});
    app.script(servers.app, "appwire_SerialNumber_Get", 0, {Value::str("SN0042")});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
  }
  std::vector<std::string> menue(const std::string& level = "") const { return log.messages("Menue", level); }
  bool logged(const std::string& text, const std::string& level = "") const {
    for (const std::string& m : menue(level))
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  int failCount() { return rundatanames::failCount(common); }

  testsupport::LogCapture log;
};

// The firmware version is read as a number with a decimal point also in the desktop's
// decimal-comma locale, which the program runs with: "v1.4 ..." offers TDD.
TEST_F(T790SessionTest, TheFirmwareVersionOffersTddAlsoInADecimalCommaLocale) {
  // Held until the test ends, so the version is parsed while the comma locale is active. strtod
  // would there stop at the point of "1.4" and yield 1. Where no such locale is installed the test
  // could prove nothing and is skipped.
  testsupport::DecimalCommaNumbers numbers;
  if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  scriptHealthyT790();
  initialise();
  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_TRUE(session.m_bTddAvailable) << "version 1.4 with a TDD server";
}

TEST_F(T790SessionTest, InitialisationBringsTheT790IntoServiceAndAnnouncesIt) {
  scriptHealthyT790();
  session.showT790InitSuccess = true;
  initialise();

  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_TRUE(run.state.t790Initialised) << "the run state is the session's own flag";
  EXPECT_TRUE(run.state.t790InUse);
  EXPECT_TRUE(session.m_bDualCardT790);
  EXPECT_TRUE(session.m_bTddAvailable) << "version 1.4 with a TDD server";
  EXPECT_EQ(run.state.t790SerialNumber, "SN0042");
  EXPECT_EQ(run.state.t790FirmwareVersion, "v1.4 SM build 7");
  EXPECT_EQ(run.state.t790IpAddress, "\"127.0.0.1\"");

  EXPECT_EQ(callNames(servers.app),
            (std::vector<std::string>{"appwire_RemoteConnection_Set", "appwire_SoftwareVersionLength_Get",
                                      "appwire_SoftwareVersion_Get", "appwire_GetPXIConfig", "appwire_StartPlugin",
                                      "appwire_OutputMode_Set", "appwire_SerialNumberLength_Get",
                                      "appwire_SerialNumber_Get"}));
  auto app = callsSince(servers.app);
  // The size is asserted before the calls are read by position: 4 is appwire_StartPlugin and 5 is
  // appwire_OutputMode_Set in the list above.
  ASSERT_EQ(app.size(), 8u);
  EXPECT_EQ(app[4].args, (std::vector<Value>{Value::int32(19), Value::int32(-1)}));
  EXPECT_EQ(app[5].args, std::vector<Value>{Value::int32(2)}) << "dual set: handover output mode";
  EXPECT_EQ(callNames(servers.bse), std::vector<std::string>{"bsewire_RemoteConnection_Set"});
  EXPECT_EQ(callNames(servers.cell),
            (std::vector<std::string>{"cellwire_RemoteConnection_Set", "cellwire_Initialize"}));
  EXPECT_EQ(callNames(servers.rrc),
            (std::vector<std::string>{"rrcwire_RemoteConnection_Set", "rrcwire_SetParameterValue",
                                      "rrcwire_SetParameterValue", "rrcwire_SystemStatus_Get", "rrcwire_SendCommand"}))
      << "status 12: no system-mode change";
  auto rrc = callsSince(servers.rrc);
  ASSERT_EQ(rrc.size(), 5u);
  EXPECT_EQ(rrc[1].args[0], Value::str("hardwareMode"));
  EXPECT_EQ(rrc[1].args[2], Value::str("0"));
  EXPECT_EQ(rrc[2].args[0], Value::str("TX1 Level Step"));
  EXPECT_EQ(rrc[2].args[2], Value::str("-1.0"));
  ASSERT_EQ(lcfgText().size(), 150u);
  EXPECT_EQ(rrc[4].args, (std::vector<Value>{Value::str(lcfgText()), Value::int32(150), Value::int32(10000)}));
  EXPECT_FALSE(callNames(servers.fdd).empty()) << "fddmeter initialised";
  EXPECT_FALSE(callNames(servers.tdd).empty()) << "tddmeter initialised";
  EXPECT_FALSE(callNames(servers.sgen).empty()) << "sgenctl initialised";

  // The stamp has to match in full, digits and separators, and the second getline has to fail, so
  // a further entry in the file is caught too.
  std::ifstream stamp(dir.path() / "RAPI4_Client.log");
  std::string line, rest;
  ASSERT_TRUE(std::getline(stamp, line));
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << line;
  EXPECT_FALSE(std::getline(stamp, rest)) << "one line";

  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "T790 system initialization successful");
  EXPECT_EQ(window.boxes[0].caption, "Talvir3");
  EXPECT_TRUE(window.boxes[0].topMost);
  EXPECT_TRUE(logged("T790 initialization successful", "INFO"));
  EXPECT_EQ(run.state.scriptRunning, 1) << "the run flag the fixture set is left as it was";
}

// Takes appfront.so away before the session can load it. The failure has to come before any remote
// call, so the five remote-call servers stay without a recorded one. The run flag is put to 0 here
// and must still be 0 afterwards.
TEST_F(T790SessionTest, InitialisationFailures) {
  // appfront missing from the program folder: one line, one box, nothing touched.
  std::filesystem::remove(dir.path() / "appfront.so");
  run.state.scriptRunning = 0;
  initialise();
  std::vector<std::string> initLines;
  // Only records whose file is CommonT790 count, so lines other code writes to the Menue log do
  // not disturb the comparison.
  for (const testsupport::LogRecord& record : log.recordsOf("Menue"))
    if (record.file == "CommonT790") initLines.push_back(record.level + " " + record.message);
  EXPECT_EQ(initLines, std::vector<std::string>{"INFO Application Control Load Library failed"});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text,
            "T790 system initialization failed due to Application Control Library failed to Load.\nPlease Reinstall "
            "the T790 RAPI Installer.\n");
  EXPECT_FALSE(session.m_bT790Initialized);
  for (const t790sim::T790Server* server : {&servers.app, &servers.bse, &servers.rrc, &servers.cell, &servers.fdd})
    EXPECT_TRUE(callsSince(*server).empty());
  EXPECT_TRUE(display.callsOf("info").empty()) << "no information text";
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// Two conditions meet here: the version text has no SM, and appwire_OutputMode_Set answers -7. The
// session then asks for a correct version in its box and ends before it connects to the bse
// server.
TEST_F(T790SessionTest, AVersionWithoutSmOnHardwareThatRefusesTheHandoverModeStopsTheInitialisation) {
  scriptHealthyT790("v1.2 build 3");
  t790sim::appwire::signatures().script(servers.app, "appwire_OutputMode_Set", -7, {});
  initialise();
  EXPECT_FALSE(session.m_bT790Initialized);
  EXPECT_FALSE(session.m_bDualCardT790);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text,
            "T790 system initialization failed.\nPlease install the correct version of the T790 software");
  EXPECT_EQ(callNames(servers.bse), std::vector<std::string>{}) << "bsefront is not initialised";
}

// A failure of tddmeter is not fatal, unlike the refused handover mode. The fault named "*" closes
// the connection on each call to that server; m_bTddAvailable stays false, but sgenctl is still
// reached and the success box still appears.
TEST_F(T790SessionTest, WithoutATddServerTheInitialisationGoesOnWithoutTdd) {
  scriptHealthyT790();
  t790sim::Fault refuse;
  refuse.closeInstead = true;
  servers.tdd.setFault("*", refuse);
  session.showT790InitSuccess = true;
  initialise();
  const std::vector<std::string> errors = menue("ERROR");
  auto banner = std::find(errors.begin(), errors.end(), "**** --- T790 Initialize will not stop --- ****");
  // banner is indexed like an array below. The first assertion keeps it off end(), and the second
  // makes sure that two more lines follow it, so banner[1] and banner[2] exist.
  ASSERT_NE(banner, errors.end());
  ASSERT_GE(errors.end() - banner, 3);
  EXPECT_EQ(banner[1], "**** --- TDD will not be executed as RAPI does not support it --- ****");
  EXPECT_EQ(banner[2], "**** --- Upgrade RAPI dlls ---");
  EXPECT_FALSE(session.m_bTddAvailable);
  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_FALSE(callNames(servers.sgen).empty()) << "sgenctl still initialised";
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "T790 system initialization successful");
  servers.tdd.clearFaults();
}

// A T790 that takes the connection and stops answering while the session initialises it: the
// call of each kind of client library (the text protocol's tddmeter_Initialise, the remote calls'
// rrcwire_SystemStatus_Get) waits with the window pumped, and a Stop ends it, failed as a call that
// got no reply in time, long before the call's own reply wait (30 s for a remote call, 60 s for
// the text protocol) would have: the bound is a third of the shorter one, far above the tens of
// milliseconds the rest of the initialisation takes after the Stop, on a loaded machine too.
TEST_F(T790SessionTest, AStopEndsTheCallOfAT790ThatStopsAnswering) {
  struct Case {
    const char* what;
    t790sim::T790Server* server;
    const char* call;
  };
  const Case cases[] = {{"text protocol", &servers.tdd, "*"},
                        {"remote calls", &servers.rrc, "rrcwire_SystemStatus_Get"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scriptHealthyT790();
    t790sim::Fault silent;
    silent.silent = true;
    c.server->setFault(c.call, silent);
    // A stoppedAt at its default value means that no Stop has been made yet. The hook counts the
    // pumps that find a call recorded; the fifth notes the time and raises userBreakRequested.
    // Both variables are declared inside the loop, so each case starts afresh.
    int pumps = 0;
    std::chrono::steady_clock::time_point stoppedAt{};
    setMessagePumpHook([&] {
      // The session is inside the silent call once the server has recorded it.
      if (stoppedAt != std::chrono::steady_clock::time_point{} || callsSince(*c.server).empty()) return false;
      if (++pumps < 5) return false;
      stoppedAt = std::chrono::steady_clock::now();
      run.state.userBreakRequested = 1;
      return false;
    });
    initialise();
    const auto afterTheStop = std::chrono::steady_clock::now() - stoppedAt;
    // The hook refers to locals of this round, so it has to go before they do. The Stop request
    // and the fault are taken back as well, or they would reach into the next case.
    setMessagePumpHook(nullptr);
    run.state.userBreakRequested = 0;
    c.server->clearFaults();

    // Without a Stop, stoppedAt would still be the clock's epoch and the measured time would mean
    // nothing, so this is asserted before the bound is checked.
    ASSERT_NE(stoppedAt, std::chrono::steady_clock::time_point{}) << "the window was not pumped in the call";
    EXPECT_LT(afterTheStop, std::chrono::seconds(10));
  }
}

// Status 3 instead of the healthy 12 makes the session change the mode: after the connection, two
// parameter writes and the status read, call 4 (counted from 0) is rrcwire_SetSystemMode with 12
// and 255. With m_bSkipChannelHoSetup set, the second initialisation leaves out the status read as
// well, although the server is still scripted to report 3.
TEST_F(T790SessionTest, ChannelHandoverModeIsSetUnlessConfiguredOrSkipped) {
  scriptHealthyT790();
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(3)});
  initialise();
  EXPECT_EQ(callNames(servers.rrc)[4], "rrcwire_SetSystemMode");
  EXPECT_EQ(callsSince(servers.rrc)[4].args, (std::vector<Value>{Value::int32(12), Value::int32(255)}));

  const size_t before = callsSince(servers.rrc).size();
  session.m_bSkipChannelHoSetup = true;
  initialise();
  std::vector<std::string> again = callNames(servers.rrc);
  again.erase(again.begin(), again.begin() + static_cast<long>(before));
  EXPECT_EQ(again, (std::vector<std::string>{"rrcwire_RemoteConnection_Set", "rrcwire_SetParameterValue",
                                             "rrcwire_SetParameterValue", "rrcwire_SendCommand"}))
      << "a second initialisation binds nothing anew; no status, no mode";
}

// A T790 step whose command checks one rrcfront call, as the T790 commands do, inside a run.
class ProtChkRun : public T790SessionTest {
 protected:
  // The stop flag and the fail count as they stand right after one PROT_CHK, so the checks made by
  // one command can be compared with each other.
  struct Seen {
    bool stop = false;
    int failCount = 0;
  };
  std::vector<Seen> seen;
  // Runs a script of one word, T790_CMD, whose command makes the given number of checks, each
  // answered with code. The initialisation comes first, on healthy answers, and the log is cleared
  // after it, so the lines found belong to the command. seen is appended to and not emptied: a
  // test that calls this more than once has to clear it itself.
  void runWithCode(int code, int checks) {
    scriptHealthyT790();
    initialise();
    // No cell is created here, so both marks are set by hand to give a lost link something to
    // clear.
    session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
    log.clear();
    t790sim::rrcwire::script(servers.rrc, "rrcwire_GetParameterValue_Length", code, {Value::int32(0)});
    session.setCommand("T790_CMD", [this, checks](t790::T790Call&) {
      for (int i = 0; i < checks; ++i) {
        int32_t length = 0;
        session.PROT_CHK(t790::rrcfront_GetParameterValue_Length("px_TAC", 6, &length),
                         "rrcfront_GetParameterValue_Length");
        seen.push_back({rundatanames::stopFlag(common), rundatanames::failCount(common)});
      }
    });
    run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                                std::vector<std::string>* results) {
      session.DispatchT790Command(word, *fields, *results);
    };
    runScript({"T790_CMD"});
  }
  // rfind with start position 0 can match at the first character only, which makes this a prefix
  // test.
  std::vector<std::string> protChkLines() const {
    std::vector<std::string> out;
    for (const std::string& m : menue())
      if (m.rfind("PROT_CHK::", 0) == 0) out.push_back(m);
    return out;
  }
  size_t lostRows() const {
    size_t n = 0;
    for (const std::string& item : display.rowItems()) n += item == "T790 Connection Lost|";
    return n;
  }
};

// Of these codes the positive 2 is logged as a warning, the negative -15 as an error, and 0 writes
// no line. The code follows the call name without a separator, hence "Length2". In all three cases
// the stop flag stays down and the session stays initialised.
TEST_F(ProtChkRun, ZeroWarningAndErrorCodesOnlyLog) {
  struct Case {
    int code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {}},
      {2, {"PROT_CHK::Warning::rrcfront_GetParameterValue_Length2"}},
      {-15, {"PROT_CHK::Error::rrcfront_GetParameterValue_Length-15"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    runWithCode(c.code, 1);
    EXPECT_EQ(protChkLines(), c.lines) << c.code;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].stop) << c.code;
    EXPECT_EQ(lostRows(), 0u);
    EXPECT_TRUE(session.m_bT790Initialized);
  }
}

// Unlike -15, the code -25 is taken as a lost link. PROT_CHK comes back to its caller even then,
// so the command goes on to its second check and seen gets two entries. The first check already
// raises the stop flag; the second adds an error line and a row, but no further failure.
TEST_F(ProtChkRun, ALostLinkEndsTheSessionOnceAndTheRun) {
  op.expectDecision("T790 Connection Lost \nCheck T790 Hardware\nRestart Talvir", 1);
  runWithCode(-25, 2);
  EXPECT_EQ(protChkLines(), (std::vector<std::string>{"PROT_CHK::Error::rrcfront_GetParameterValue_Length-25",
                                                      "PROT_CHK::Error::rrcfront_GetParameterValue_Length-25"}))
      << "the second lost link writes its error line only";
  EXPECT_EQ(lostRows(), 2u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].stop);
  EXPECT_EQ(seen[1].failCount, seen[0].failCount) << "counted once";
  EXPECT_EQ(rundatanames::systemErrorFlag(common), 1);
  EXPECT_FALSE(session.m_bT790Initialized);
  EXPECT_FALSE(session.m_bT790ConnectionDefined);
  EXPECT_FALSE(session.m_bLteCellCreated);
  EXPECT_FALSE(session.m_bLteUeRegistered);
}

// Every word of the dispatcher reaches its command once the session is made; a T790 word the
// dispatcher does not know does nothing.
TEST_F(ProtChkRun, EveryWordHasItsCommandAndAnUnknownWordDoesNothing) {
  // kWords is the session's own list, so a word added there without a command fails here. The
  // session needs no initialisation for this.
  for (const char* word : t790::Session::kWords) EXPECT_TRUE(session.hasCommand(word)) << word;
  scriptHealthyT790();
  run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                              std::vector<std::string>* results) {
    session.DispatchT790Command(word, *fields, *results);
  };
  runScript({"T790_FOO,1"});
  const std::vector<std::string> rows = display.rowItems();
  for (const std::string& row : rows)
    EXPECT_EQ(row.find("T790_FOO"), std::string::npos) << "an unknown word does nothing";
}

// The scenario result has three outcomes. 0 leaves the session as it is. -7 counts one failure,
// raises the stop flag and drops the UE registration, while the cell and the T790 stay. -23 is a
// lost link: it counts two failures and clears the cell, connection and initialised marks as well.
TEST_F(T790SessionTest, CheckUeConnection) {
  scriptHealthyT790();
  initialise();
  run.hookRunningEvents();  // the connection-lost box goes through the module's continue event
  struct Case {
    int code;
    int addedFailures;
    bool lostLink;
  };
  const Case cases[] = {{0, 0, false}, {-7, 1, false}, {-23, 2, true}};
  for (const Case& c : cases) {
    // An earlier case may have cleared these marks and raised the stop flag, so each case puts
    // them back first and is judged by its own result.
    session.m_bT790Initialized = session.m_bT790ConnectionDefined = true;
    session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
    rundatanames::stopFlag(common) = false;
    display.rows.clear();
    onScenario("CHECK UE CONNECTION STATUS", {c.code});
    if (c.lostLink) op.expectDecision("T790 Connection Lost", 1);
    // The fail count runs on over the cases, so the difference is compared and not the total.
    const int before = failCount();
    session.CheckUeConnection();
    EXPECT_EQ(failCount() - before, c.addedFailures) << c.code;
    EXPECT_EQ(rundatanames::stopFlag(common), c.code != 0) << c.code;
    EXPECT_EQ(session.m_bLteUeRegistered, c.code == 0) << c.code;
    EXPECT_EQ(session.m_bT790Initialized, !c.lostLink) << c.code;
    EXPECT_EQ(session.m_bT790ConnectionDefined, !c.lostLink) << c.code;
    EXPECT_EQ(session.m_bLteCellCreated, !c.lostLink) << c.code;
    EXPECT_EQ(display.rowItems(),
              c.lostLink ? std::vector<std::string>{"T790 Connection Lost|"} : std::vector<std::string>{})
        << c.code;
  }
  EXPECT_TRUE(logged("Call Drop"));
  EXPECT_TRUE(logged("!!!Connection With T790 Lost!!!"));
  run.unhookRunningEvents();
}

// A failed DETACH (-14) is logged and does not keep the deletion of the cell from running. All
// three marks are cleared, the UE registration too, although the detach did not succeed.
TEST_F(T790SessionTest, DetachAndDeleteCellReleasesTheCallWhateverTheScenariosSay) {
  scriptHealthyT790();
  initialise();
  session.m_bLteUeRegistered = session.m_bLteCellCreated = session.m_bLteHandoverPassed = true;
  onScenario("DETACH", {-14});
  session.DetachAndDeleteCell();
  EXPECT_TRUE(logged("|Detach Connection failed: NoResponseRecievedFromServer(-14)"));
  EXPECT_EQ(scenariosRun(), (std::vector<std::string>{"DETACH", "DELETE PRIMARY CELL"}));
  EXPECT_EQ(display.rowItems(), std::vector<std::string>{"Delete Primary Cell|PASS"});
  EXPECT_FALSE(session.m_bLteUeRegistered);
  EXPECT_FALSE(session.m_bLteCellCreated);
  EXPECT_FALSE(session.m_bLteHandoverPassed);

  // Not initialised: only the handover mark goes.
  session.m_bT790Initialized = false;
  session.m_bLteUeRegistered = session.m_bLteHandoverPassed = true;
  // scenariosRun still holds the two entries of the first call, so a size of 2 after this one
  // means that no scenario ran.
  session.DetachAndDeleteCell();
  EXPECT_FALSE(session.m_bLteHandoverPassed);
  EXPECT_TRUE(session.m_bLteUeRegistered);
  EXPECT_EQ(scenariosRun().size(), 2u);
}

// -22 and 0 have no name of their own and get "Unknown Error - " with the number, which is not the
// same as the named code -1, "UnknownError(-1)". The last argument decides whether the text is
// also shown in a box, so the loop, which passes false, must leave none behind.
TEST_F(T790SessionTest, ErrorNamesCheckDigitsAndTrackingAreaCodes) {
  std::string name;
  const std::pair<int, const char*> names[] = {{-14, "NoResponseRecievedFromServer(-14)"},
                                               {-22, "Unknown Error - -22"},
                                               {0, "Unknown Error - 0"},
                                               {-1, "UnknownError(-1)"},
                                               {-21, "AnotherClientConnected(-21)"}};
  for (const auto& [code, text] : names) {
    session.RapiErrorName(code, name, false);
    EXPECT_EQ(name, text);
  }
  EXPECT_TRUE(window.boxes.empty());
  session.RapiErrorName(-14, name, true);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "NoResponseRecievedFromServer(-14)");
  EXPECT_EQ(window.boxes[0].icon, t790::SessionWindow::Icon::Error);

  // The check digit follows the Luhn rule over the first 14 digits: every second one is doubled
  // and the digits of the result are added. For 12345678901234 the two sums are 29 and 34,
  // together 63, so 7 completes them to 70 and replaces the 15th digit 5 of the input. Fourteen
  // ones give 7 + 14 = 21 and therefore 9. A text of 7 digits comes back unchanged.
  const std::pair<const char*, const char*> imeis[] = {{"123456789012345", "123456789012347"},
                                                       {"00000000000000", "000000000000000"},
                                                       {"11111111111111", "111111111111119"},
                                                       {"1234567", "1234567"}};
  for (const auto& [in, out] : imeis) {
    std::string imei = in;
    session.AppendImeiCheckDigit(imei);
    EXPECT_EQ(imei, out);
  }

  scriptHealthyT790();
  initialise();
  // The code is raised by one and written back with four digits. 0099 and 1234 both become 0000:
  // the count starts over after 99 and does not go on to 0100.
  for (const auto& [before, after] :
       std::vector<std::pair<std::string, std::string>>{{"0007", "0008"},
                                                        {"0099", "0000"},
                                                        {"1234", "0000"},
                                                        {"", "0001"},
                                                        // Its leading digits, as atol reads them.
                                                        {"1e2", "0002"},
                                                        {"0x1A", "0001"},
                                                        {" 41abc", "0042"},
                                                        // A TAC no integer holds is left as it is.
                                                        {"99999999999999999999", "99999999999999999999"}}) {
    // The store answers the parameter reads and keeps what is written, so value() shows what
    // IncrementTac left behind.
    t790sim::rrcwire::ParameterStore store(servers.rrc, {{"px_TAC", before}});
    session.IncrementTac();
    EXPECT_EQ(store.value("px_TAC"), after) << before;
  }
}

// With duplexing scheme 0 the session sends one command with 8 entries, numbered 0 to 7, and then
// a separate activation. The arguments 12, 5 and 3 reappear in each entry, the first being 0 1 1 (
// 0 0 0 12 5 3 0 0 ). The second argument of each command is the length of its text, 19 for the
// activation.
TEST_F(T790SessionTest, UplinkSchedulerEntriesAndActivation) {
  scriptHealthyT790();
  initialise();
  t790sim::rrcwire::ParameterStore store(servers.rrc, {{"px_duplexingscheme_cell1", "0"}});
  const size_t before = callsSince(servers.rrc).size();
  EXPECT_EQ(session.ConfigureUlScheduler(0, 0, 12, 5, 3), 0);
  std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
  std::vector<t790sim::RecordedCall> sends;
  for (size_t i = before; i < calls.size(); ++i)
    if (calls[i].name == "rrcwire_SendCommand") sends.push_back(calls[i]);
  std::string text = "FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 8 { ";
  for (int i = 0; i < 8; ++i) text += (i ? " , " : "") + std::to_string(i) + " 1 1 ( 0 0 0 12 5 3 0 0 )";
  text += " }";
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].args,
            (std::vector<Value>{Value::str(text), Value::int32(static_cast<int>(text.size())), Value::int32(5000)}));
  EXPECT_EQ(sends[1].args,
            (std::vector<Value>{Value::str("FORW TE ACTIVATE -1"), Value::int32(19), Value::int32(12000)}));
}

// Whether to write is decided by comparing texts, not numbers. Authentication is held as 1, so
// setting 1 sends nothing; Milenage is held as 01, so the wanted 1 is sent although both are the
// same number. A null name gives -1 and no write.
TEST_F(T790SessionTest, ParametersAreWrittenOnlyWhenTheyDifferAndKeysNeverReachTheLog) {
  scriptHealthyT790();
  initialise();
  t790sim::rrcwire::ParameterStore store(servers.rrc, {{"px_authentication", "1"}, {"px_AKA_Milenage", "01"}});
  auto sets = [&](size_t from) {
    std::vector<std::string> names;
    std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
    for (size_t i = from; i < calls.size(); ++i)
      if (calls[i].name == "rrcwire_SetParameterValue")
        names.push_back(calls[i].args[0].text + "=" + calls[i].args[2].text);
    return names;
  };
  size_t from = callsSince(servers.rrc).size();
  EXPECT_EQ(session.SetT790Parameter("px_authentication", "1"), 0);
  EXPECT_EQ(session.SetT790Parameter(nullptr, "1"), -1);
  EXPECT_EQ(sets(from), std::vector<std::string>{}) << "\"1\" held: no write";

  run.state.lteAuthentication = 0;
  run.state.akaMilenage = 1;
  run.state.lteKValue = "SECRETKEY000111";
  run.state.lteOpValue = "";
  // The first three digits, 001, become px_MCC and the next two, 01, become px_MNC.
  rundatanames::imsiText(common) = "001010123456789";
  from = callsSince(servers.rrc).size();
  session.SetSecurityParameters();
  EXPECT_EQ(sets(from), (std::vector<std::string>{"px_nas_integrity_enabled=1", "px_rrc_integrity_enabled=1",
                                                  "px_nas_ciphering_enabled=1", "px_rrc_ciphering_enabled=1",
                                                  "px_AKA_Milenage=1", "px_authentication=0", "px_pdntype=1",
                                                  "px_k=SECRETKEY000111", "px_MCC=001", "px_MNC=01"}));
  EXPECT_EQ(store.value("px_authentication"), "0");
  // Searches for the beginning of the key, and in the records of every logger captured, not just
  // Menue, so a key cut short or logged elsewhere is found too.
  for (const testsupport::LogRecord& record : log.records())
    EXPECT_EQ(record.message.find("SECRETKEY"), std::string::npos) << record.message;

  rundatanames::imsiText(common).clear();
  from = callsSince(servers.rrc).size();
  session.SetSecurityParameters();
  for (const std::string& set : sets(from)) {
    EXPECT_NE(set.rfind("px_MCC", 0), 0u);
    EXPECT_NE(set.rfind("px_MNC", 0), 0u);
  }
}

// Keys the T790 already holds are read back before the write, and neither the old values nor the
// new ones reach the log.
TEST_F(T790SessionTest, HeldKeysAreReadAndReplacedButTheirValuesNeverReachTheLog) {
  scriptHealthyT790();
  initialise();
  t790sim::rrcwire::ParameterStore store(servers.rrc, {{"px_k", "OLDKEY999888777"}, {"px_OP", "OLDOP5554443332"}});
  run.state.lteKValue = "SECRETKEY000111";
  run.state.lteOpValue = "SECRETOP0002223";
  session.SetSecurityParameters();
  EXPECT_EQ(store.value("px_k"), "SECRETKEY000111");
  EXPECT_EQ(store.value("px_OP"), "SECRETOP0002223");
  // Again with the keys in place: read, found the same, not written.
  const size_t writes = callsSince(servers.rrc).size();
  session.SetSecurityParameters();
  // Counts the writes of px_k and px_OP only, so this test does not depend on what happens to the
  // other security parameters.
  size_t keyWrites = 0;
  const std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
  for (size_t i = writes; i < calls.size(); ++i)
    if (calls[i].name == "rrcwire_SetParameterValue" &&
        (calls[i].args[0].text == "px_k" || calls[i].args[0].text == "px_OP"))
      ++keyWrites;
  EXPECT_EQ(keyWrites, 0u);

  int retrieved = 0;
  // The retrieval line is matched up to its "is ", because the value must not follow it. Two calls
  // with two keys each give the 4 lines expected below. The forbidden words are the beginnings of
  // the old and the new keys, so a line that quotes either side of the comparison fails.
  for (const std::string& m : menue()) {
    if (m.rfind("Value of parameter px_k retrieved is ", 0) == 0 ||
        m.rfind("Value of parameter px_OP retrieved is ", 0) == 0)
      ++retrieved;
    for (const char* secret : {"OLDKEY", "OLDOP", "SECRETKEY", "SECRETOP"})
      EXPECT_EQ(m.find(secret), std::string::npos) << m;
  }
  EXPECT_EQ(retrieved, 4) << "each key read back twice";
  EXPECT_TRUE(logged("Parameter px_k ==> Value to be set and already set are SAME"));
}

// A value length the T790 reports is used only below 65536: at or above it (or below 0) no value is
// read with it; a writer then writes without comparing, a reader fails.
TEST_F(T790SessionTest, AReportedLengthOf65536OrMoreIsNotUsed) {
  scriptHealthyT790();
  initialise();
  struct Case {
    int32_t length;
    bool used;
  };
  // 65535 is the largest length still used and 65536 the first that is not, so a bound shifted by
  // one fails here.
  const Case cases[] = {{65535, true}, {65536, false}, {70000, false}, {-1, false}};
  // The value is "7" whatever length is reported, so the length alone makes the difference. The
  // write below asks for "8", which differs from it, so a write is expected in every case and only
  // the read before it comes and goes.
  t790sim::rrcwire::script(servers.rrc, "rrcwire_GetParameterValue", 0, {Value::str("7")});
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SetParameterValue", 0, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    t790sim::rrcwire::script(servers.rrc, "rrcwire_GetParameterValue_Length", 0, {Value::int32(c.length)});
    const size_t from = callsSince(servers.rrc).size();
    auto namesSince = [&] {
      std::vector<std::string> names;
      const std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
      for (size_t i = from; i < calls.size(); ++i) names.push_back(calls[i].name);
      return names;
    };
    EXPECT_EQ(session.SetT790Parameter("px_uldlConfig", "8"), 0);
    std::vector<std::string> expected = {"rrcwire_GetParameterValue_Length"};
    if (c.used) expected.push_back("rrcwire_GetParameterValue");
    expected.push_back("rrcwire_SetParameterValue");
    EXPECT_EQ(namesSince(), expected);

    const size_t afterWrite = callsSince(servers.rrc).size();
    // 9 marks an untouched output. With a usable length the getter makes two calls, length and
    // value, and yields 7; otherwise it ends after the length call with -1 and the 9 stays.
    int value = 9;
    EXPECT_EQ(session.GetUlDlConfig(&value), c.used ? 0 : -1);
    EXPECT_EQ(value, c.used ? 7 : 9);
    const std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
    EXPECT_EQ(calls.size() - afterWrite, c.used ? 2u : 1u);
  }
}

TEST_F(T790SessionTest, CellParameterGettersAndSignalQuality) {
  scriptHealthyT790();
  initialise();
  t790sim::rrcwire::ParameterStore store(servers.rrc, {{"cellID_cell1", "abc"}, {"px_uldlConfig", "2"}});
  int value = 9;
  EXPECT_EQ(session.GetCellId(&value), 0);
  EXPECT_EQ(value, 0) << "text that is no number reads 0";
  EXPECT_EQ(session.GetUlDlConfig(&value), 0);
  EXPECT_EQ(value, 2);
  value = 9;
  // px_spSfPattern is not in the store, so reading it fails, whereas the text "abc" above counts
  // as read and gives 0.
  EXPECT_EQ(session.GetSpecialSubframePattern(&value), -1);
  EXPECT_EQ(value, 9) << "left untouched";
  EXPECT_TRUE(logged("|Error obtaining the value of parameter px_spSfPattern."));
  EXPECT_TRUE(logged("|px_uldlConfig: 2"));

  // The values come from the outputs of cellwire_getRSRP_RSRQ, but the reading runs as the
  // scenario GET RSRP/RSRQ. A result set for that scenario therefore decides the outcome: -7
  // leaves both outputs at 3. The log shows the first value without its fraction, -85 for -85.4.
  t790sim::cellwire::signatures().script(servers.cell, "cellwire_getRSRP_RSRQ", 0,
                                         {Value::float64(-85.4), Value::float64(-10.2)});
  double rsrp = 1, rsrq = 1;
  EXPECT_EQ(session.GetRsrpRsrq(&rsrp, &rsrq), 0);
  EXPECT_EQ(rsrp, -85.4);
  EXPECT_EQ(rsrq, -10.2);
  EXPECT_TRUE(logged("Success to get RSRP-RSRQ values-85"));
  onScenario("GET RSRP/RSRQ", {-7});
  rsrp = rsrq = 3;
  EXPECT_EQ(session.GetRsrpRsrq(&rsrp, &rsrq), -7);
  EXPECT_EQ(rsrp, 3);
  EXPECT_EQ(rsrq, 3);
  EXPECT_TRUE(logged("Failure to get RSRP-RSRQ values3"));
  EXPECT_EQ(scenariosRun(), (std::vector<std::string>{"GET RSRP/RSRQ", "GET RSRP/RSRQ"}));
}

// A cell parameter whose value (read as atol reads it) no int holds is not read: the getter fails as
// for a value it could not obtain, the output untouched, and says so whether or not it logs its failures; the
// schedulers then take their defaults (FDD entries here, not the TDD ones of a value cut to 1).
TEST_F(T790SessionTest, ACellParameterNoIntegerHoldsIsNotRead) {
  scriptHealthyT790();
  initialise();
  // 4294967297 is 2^32 + 1, which leaves 1 when cut to 32 bits. The second value does not fit into
  // 64 bits either, and -2147483649 is one below the smallest int.
  for (const char* wild : {"4294967297", "99999999999999999999", "-2147483649"}) {
    SCOPED_TRACE(wild);
    t790sim::rrcwire::ParameterStore store(
        servers.rrc, {{"cellID_cell1", wild}, {"px_duplexingscheme_cell1", wild}, {"ulBandwidth_cell1", wild}});
    log.clear();
    int value = 9;
    EXPECT_EQ(session.GetCellId(&value), -1);
    EXPECT_EQ(session.GetDuplexingScheme(&value), -1);
    EXPECT_EQ(session.GetUlBandwidth(&value), -1);
    EXPECT_EQ(value, 9);
    for (const char* name : {"cellID_cell1", "px_duplexingscheme_cell1", "ulBandwidth_cell1"})
      EXPECT_TRUE(logged(std::string("|The value ") + wild + " of parameter " + name + " is no integer.", "ERROR"))
          << name;
    // The scheduler cannot read the duplexing scheme either, yet it returns 0 and sends its
    // command. Finding the FDD entry text in one command is enough here; the whole command is
    // compared in the scheduler test.
    const size_t before = callsSince(servers.rrc).size();
    EXPECT_EQ(session.ConfigureUlScheduler(0, 0, 12, 5, 3), 0);
    const std::vector<t790sim::RecordedCall> calls = callsSince(servers.rrc);
    bool fdd = false;
    for (size_t i = before; i < calls.size(); ++i)
      if (calls[i].name == "rrcwire_SendCommand" &&
          calls[i].args.at(0).text.find(" 1 1 ( 0 0 0 12 5 3 0 0 )") != std::string::npos)
        fdd = true;
    EXPECT_TRUE(fdd) << "the FDD entries";
  }
  // Every other value is the integer atol reads: its leading digits, 0 when there are none.
  const std::pair<const char*, int> integers[] = {
      {"-1", -1}, {"", 0},        {"1e400", 1}, {"0x1A", 0},
      {"NAN", 0}, {" 12abc", 12}, {"+7", 7},    {"-2147483648", -2147483648}};
  // Reading stops at the first character that does not belong to the number, so 1e400 gives 1 and
  // 0x1A gives 0, while a leading blank or sign is accepted. -2147483648 is the smallest int and
  // still passes, one above the value refused earlier.
  for (const auto& [text, integer] : integers) {
    SCOPED_TRACE(text);
    t790sim::rrcwire::ParameterStore store(servers.rrc, {{"cellID_cell1", text}});
    int value = 9;
    EXPECT_EQ(session.GetCellId(&value), 0);
    EXPECT_EQ(value, integer);
  }
}

// The shut-down over libraries whose every entry point answers -7.
int32_t refuse() { return -7; }
// load returns a pointer that is not null, as for a library that was found, and lookup ignores the
// name, so every entry point resolves to refuse. No library file is opened.
class RefusingLoader : public t790::LibraryLoader {
 public:
  void* load(const std::string&) override { return reinterpret_cast<void*>(&refuse); }
  void* lookup(void*, const char*) override { return reinterpret_cast<void*>(&refuse); }
};

TEST_F(T790SessionTest, ShutdownLogsEveryFailureInOrder) {
  RefusingLoader loader;
  t790::setLibraryLoader(&loader);
  // The session is never initialised in this test, so the seven libraries are bound by hand
  // through the loader set above.
  for (auto bind : {&t790::BindAppfront, &t790::BindBsefront, &t790::BindRrcfront, &t790::BindCellfront,
                    &t790::BindFddmeter, &t790::BindTddmeter, &t790::BindSgenctl}) {
    t790::LibraryVersion version = t790::kNoVersion;
    bind(version);
  }
  session.ShutdownT790();
  // loader is a local of this test and the bindings still lead to refuse. Both have to be dropped
  // before the test ends, or later tests would go on using them.
  t790::setLibraryLoader(nullptr);
  t790::forgetBindings();
  // Seven libraries give eight lines, because cellfront has a cellfront_DeInitialize step before
  // its shutdown. A -7 from one step does not keep the next from running. The blank before the
  // colon in the cellfront_Shutdown line belongs to the text.
  EXPECT_EQ(menue("ERROR"),
            (std::vector<std::string>{"bsefront_Shutdown failed: -7", "appfront_Shutdown failed: -7",
                                      "rrcfront_Shutdown failed: -7", "cellfront_DeInitialize failed: -7",
                                      "cellfront_Shutdown failed : -7", "fddmeter_Shutdown failed: -7",
                                      "tddmeter_Shutdown failed: -7", "sgenctl_Shutdown failed: -7"}));
}

// The client libraries' own threads in this process (each remote-call link has two).
size_t linkThreads() {
  // Linux lists each thread of the process as a folder under /proc/self/task, with the thread's
  // name in comm. A thread that ends between the listing and the read leaves name empty and is not
  // counted.
  size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("RAPI", 0) == 0) ++count;
  }
  return count;
}

// A T790 whose links are lost (it closes each connection at the next call): closing the program
// shuts every remote-call library down with the code of its lost link, and once that has returned
// the links' threads have ended, so that a new initialisation after a lost T790 adds none.
TEST_F(T790SessionTest, ShuttingDownOverLostLinksEndsTheirThreads) {
  // Threads that exist before the first round are part of the reference, so the test does not need
  // to start from 0.
  const size_t before = linkThreads();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    scriptHealthyT790();
    initialise();
    ASSERT_TRUE(session.m_bT790Initialized);
    EXPECT_GT(linkThreads(), before);
    // The fault is set only after a successful initialisation, so the links exist and break when
    // the shut-down calls. tddmeter and sgenctl are left out, as they are not remote-call
    // libraries.
    t790sim::Fault close;
    close.closeInstead = true;
    for (t790sim::T790Server* server : {&servers.rrc, &servers.bse, &servers.cell, &servers.app, &servers.fdd})
      server->setFault("*", close);
    // The log keeps the errors of the first round, so the search below starts behind them and each
    // round has to produce its own.
    const size_t errorsBefore = menue("ERROR").size();
    session.ShutdownT790();
    servers.reset();
    const std::vector<std::string> errors = menue("ERROR");
    for (const char* step : {"bsefront_Shutdown failed: ", "appfront_Shutdown failed: ", "rrcfront_Shutdown failed: ",
                             "cellfront_Shutdown failed : ", "fddmeter_Shutdown failed: "}) {
      EXPECT_NE(std::find_if(errors.begin() + static_cast<long>(errorsBefore), errors.end(),
                             [&](const std::string& e) { return e.rfind(step, 0) == 0; }),
                errors.end())
          << step;
    }
    // Nothing waits before this count, so ShutdownT790 itself has to have ended the threads by the
    // time it returns.
    EXPECT_EQ(linkThreads(), before);
  }
}

TEST_F(T790SessionTest, ParameterTableAndBandFrequencies) {
  // The size is checked before entries are read, since operator[] of a map adds a key that is
  // missing. For the same reason the gaps at 27 and 33 are asked for with count.
  ASSERT_EQ(session.g_mapT790Parameters.size(), 30u);
  EXPECT_EQ(session.g_mapT790Parameters[22], "TX1 Frequency");
  EXPECT_EQ(session.g_mapT790Parameters[24], "RX1 Frequency");
  EXPECT_EQ(session.g_mapT790Parameters[29], "px_TAC");
  EXPECT_EQ(session.FreqMap.size(), 30u);
  EXPECT_EQ(session.FreqMap[3], (std::vector<std::string>{"1747000000.000000", "1842000000.000000", "75000000"}));
  EXPECT_EQ(session.FreqMap[9][0], "1767400000.000000");
  EXPECT_EQ(session.FreqMap.count(27), 0u);
  EXPECT_EQ(session.FreqMap.count(33), 0u);

  char value[64] = {};
  int length = 0;
  // Index 1 picks the field after the first comma and index 4 the last one. Both keep their
  // leading blank, which the length includes, so " 9" counts 2. Index 2, and a message without
  // braces, return 1.
  EXPECT_EQ(session.getULMessageParams("MSG { 7, 8, 9}", 4, value, &length), 0);
  EXPECT_STREQ(value, " 9");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(session.getULMessageParams("MSG { 7, 8, 9}", 1, value, &length), 0);
  EXPECT_STREQ(value, " 8");
  EXPECT_EQ(session.getULMessageParams("MSG { 7, 8, 9}", 2, value, &length), 1);
  EXPECT_EQ(session.getULMessageParams("MSG 7, 8, 9", 0, value, &length), 1);
}

}  // namespace
}  // namespace enginetest
