// The SCPI exchange: trace, error queue, system-error check and reboot, reset, identification.
#include <gtest/gtest.h>

#include <algorithm>

#include "MT610.h"
#include "RunHooks.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"

namespace {

using vs = std::vector<std::string>;

// Puts all events into one list to keep their order. The progress handlers add the text straight
// after the number, so "PROGRESS -1" stands for -1 with an empty text.
struct Recorder {
  vs events;
  void onResult(std::string line) { events.push_back("RESULT " + line); }
  void onProgress(int p, std::string t) { events.push_back("PROGRESS " + std::to_string(p) + t); }
  void onCurrent(int p, std::string t) { events.push_back("CURRENT " + std::to_string(p) + t); }
  void onClean() { events.push_back("CLEAN"); }
  void onReboot(int p) { events.push_back("REBOOT " + std::to_string(p)); }
  void onOver() { events.push_back("OVER"); }
};

// Hooks every event that the error handling can raise, so an empty rec.events proves that none of
// these was sent.
struct ScpiTest : drivertest::ModuleTest {
  Recorder rec;
  vs results;

  ScpiTest() {
    m.hook_SENDRESULTEVENT(&rec, &Recorder::onResult);
    m.hook_SETPROGRESSEVENT(&rec, &Recorder::onProgress);
    m.hook_SETCURRENTPROGRESSEVENT(&rec, &Recorder::onCurrent);
    m.hook_CLEANINFOEVENT(&rec, &Recorder::onClean);
    m.hook_SETREBOOTPROGRESSEVENT(&rec, &Recorder::onReboot);
    m.hook_TESTOVEREVENT(&rec, &Recorder::onOver);
  }
  // rec is destroyed before the module, which lives in the base class, so each hook has to be
  // removed here with the same object and method.
  ~ScpiTest() override {
    m.unhook_SENDRESULTEVENT(&rec, &Recorder::onResult);
    m.unhook_SETPROGRESSEVENT(&rec, &Recorder::onProgress);
    m.unhook_SETCURRENTPROGRESSEVENT(&rec, &Recorder::onCurrent);
    m.unhook_CLEANINFOEVENT(&rec, &Recorder::onClean);
    m.unhook_SETREBOOTPROGRESSEVENT(&rec, &Recorder::onReboot);
    m.unhook_TESTOVEREVENT(&rec, &Recorder::onOver);
  }
  // Scripts one read-out of the error queue: the count first, then the entries. Queued answers are
  // used up in order, so a test can append a second count for the check that follows a reset.
  void errorQueue(const vs& entries) {
    fake.queue(":SYSTem:ERRor:COUNt?", {std::to_string(entries.size())});
    fake.queue(":SYSTem:ERRor:NEXT?", entries);
  }
};

TEST_F(ScpiTest, TraceCarriesTheStopWatchTimeAndTheRawAnswer) {
  // Puts the run start 65250 ms back, which makes the stop-watch text 00:01:05.250.
  m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 65250);
  fake.answer("*IDN?", "Maker,T610,123,1.2X\r\n");
  m.sendSCPICmd(":CALL:GSM:BSR");
  // The caller gets the answer without its line end, while the trace keeps it as received.
  EXPECT_EQ(m.sendSCPIAsk("*IDN?"), "Maker,T610,123,1.2X");
  auto records = log.recordsOf("T610", "INFO");
  // A command leaves one record, a query two: what was sent and what came back.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "00:01:05.250|>>SCPI| :CALL:GSM:BSR");
  EXPECT_EQ(records[1].message, "00:01:05.250|>>SCPI| *IDN?");
  EXPECT_EQ(records[2].message, "00:01:05.250|SCPI>>| Maker,T610,123,1.2X\r\n");
  EXPECT_FALSE(records[0].file.empty());
  EXPECT_EQ(fake.exchanges(), (vs{"CMD :CALL:GSM:BSR", "ASK *IDN?"}));
}

// Without a connection a query returns an empty text, and the trace stays empty too, so the log
// never shows a command that did not go out.
TEST_F(ScpiTest, NothingIsSentWhileTheTransportIsNotConnected) {
  fake.connected = false;
  fake.answer("*IDN?", "x");
  m.sendSCPICmd("*RST");
  EXPECT_EQ(m.sendSCPIAsk("*IDN?"), "");
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_TRUE(log.records().empty());
}

TEST_F(ScpiTest, ErrorQueueIsReadByCount) {
  errorQueue({"-113,\"Undefined header\"", "-222,\"Data out of range\""});
  EXPECT_EQ(m.getInternalErrorQueue(), (vs{"-113,\"Undefined header\"", "-222,\"Data out of range\""}));
  // A count that is not a number is taken as 0, so no entry is read.
  fake.queue(":SYSTem:ERRor:COUNt?", {"none"});
  EXPECT_TRUE(m.getInternalErrorQueue().empty());
  // clearSystemError() spells its queries without the leading colon, so they need their own
  // scripted answers. Blanks in front of the count are accepted.
  fake.queue("SYSTem:ERRor:COUNt?", {"  2"});
  m.clearSystemError();
  EXPECT_EQ(fake.exchanges().back(), "ASK SYSTem:ERRor:NEXt?");
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK SYSTem:ERRor:NEXt?"), 2);
}

TEST_F(ScpiTest, ErrorQueueReadsAreBoundedWhateverTheCount) {
  // A count answer out of step with its query (a large number left over from another query) must
  // not turn into that many reads.
  struct Case {
    const char* count;
    // 20 is the limit and is still read in full, while 21 is cut to 20. The last count does not
    // fit in 32 bits and must end at the same limit, not wrap to a small or negative number.
    long reads;
  } cases[] = {{"20", 20}, {"21", 20}, {"2147483647", 20}, {"99999999999", 20}};
  for (const Case& c : cases) {
    fake.log.clear();
    fake.answer(":SYSTem:ERRor:COUNt?", c.count);
    // The two methods use different spellings of the query, so both need the count.
    fake.answer("SYSTem:ERRor:COUNt?", c.count);
    EXPECT_EQ(m.getInternalErrorQueue().size(), static_cast<size_t>(c.reads)) << c.count;
    m.clearSystemError();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :SYSTem:ERRor:NEXT?"), c.reads) << c.count;
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK SYSTem:ERRor:NEXt?"), c.reads) << c.count;
  }
}

// An empty answer counts as no error: nothing is reported and the test goes on.
TEST_F(ScpiTest, NoNumberInTheCountMeansNoSystemError) {
  fake.answer(":SYSTem:ERRor:COUNt?", "");
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(ScpiTest, AnInstrumentErrorAbortsTheTestOnce) {
  m.resultPrefix = "37,-50,";
  m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 12340);
  m.failureCodes = "9-01,";  // another code that merely starts alike
  errorQueue({"-113,\"Undefined header\""});
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  // The line is built from the key, resultPrefix, the run clock with two decimals (12340 ms gives
  // 12.34) and the entry as received.
  EXPECT_EQ(results, vs{"SYST_ERROR,37,-50,12.34,-113,\"Undefined header\""});
  EXPECT_EQ(rec.events, vs{"RESULT System Error - Test Aborted,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "9-01,9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(fake.exchanges().back(), "ASK *RST;*OPC?");  // svReset
  // A second error raises the fail counter again, but the list of failure codes stays as it is.
  errorQueue({"-113,\"Undefined header\""});
  m.svCheckSystemError(results);
  EXPECT_EQ(m.failureCodes, "9-01,9-0,");  // added once
  EXPECT_EQ(m.Sv_Pfc, 2);
}

// The data line is still written and the run is stopped, but no event is sent and neither the fail
// counter nor the failure codes change.
TEST_F(ScpiTest, DuringAutomaticCouplingOnlyTheDataLineAndTheStopFlag) {
  m.autoCouplingActive = 1;
  errorQueue({"-113,\"Undefined header\""});
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_TRUE(m.failureCodes.empty());
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(ScpiTest, EntriesAfterANoErrorOrPowerClassEntryAreNotLookedAt) {
  // The entry with code 0 ends the evaluation, so the real error behind it is not reported.
  errorQueue({"0,\"No error\"", "-113,\"Undefined header\""});
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  // Source of the power class: 3.7 is cut to 3 and stored in PwrClass when the entry about the
  // class value arrives. That entry is not an error, and it also ends the evaluation.
  m.hostLteValue = 3.7;
  errorQueue({"-300,\"WCDMa:UE:POWClass value: 0\"", "-113,\"x\""});
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_EQ(m.PwrClass, 3);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(ScpiTest, OperatingSystemErrorThatGoesAwayAfterTheReset) {
  errorQueue({"-350,\"QNX fault\""});
  // Answers the second look at the queue, after the wait of 2000 ms. With a count of 0 the test is
  // aborted like after any other error, without a reboot.
  fake.queue(":SYSTem:ERRor:COUNt?", {"0"});
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{2000});
  EXPECT_EQ(rec.events, vs{"RESULT System Error - Test Aborted,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  for (const auto& e : fake.log) EXPECT_EQ(e.find("REBoot"), std::string::npos);
}

TEST_F(ScpiTest, PersistingOperatingSystemErrorRebootsATcpInstrument) {
  errorQueue({"-350,\"QNX fault\""});
  // The error is still there at the second look, and this starts the reboot.
  fake.queue(":SYSTem:ERRor:COUNt?", {"1"});
  fake.queue("DEVIce:SYSTem:STATus?", {"BUSY", "BUSY", "OK"});
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(rec.events, (vs{"RESULT FATAL ERROR !!!,,,,,FAIL", "PROGRESS -1", "CLEAN", "CURRENT -1", "REBOOT 1", "OVER",
                            "REBOOT 0", "RESULT System Error - Test Aborted,,,,,FAIL"}));
  // Counted once for the fatal error and once for the aborted test, while the failure code is
  // added a single time.
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "9-0,");
  // 2 s before the second look, 80 s for the restart, then 500 ms for each of the three status
  // queries.
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{2000, 80000, 500, 500, 500}));
  // Reboot without reading a reply, reconnect, status poll until OK, disconnect, then the reset.
  auto it = std::find(fake.log.begin(), fake.log.end(), "CMD REBoot [noreply]");
  // An ASSERT, because the next check reads seven entries from this position on.
  ASSERT_NE(it, fake.log.end());
  EXPECT_EQ(vs(it, it + 7), (vs{"CMD REBoot [noreply]", "DISCONNECT", "CONNECT", "ASK DEVIce:SYSTem:STATus?",
                                "ASK DEVIce:SYSTem:STATus?", "ASK DEVIce:SYSTem:STATus?", "DISCONNECT"}));
  EXPECT_EQ(fake.log.back(), "ASK *RST;*OPC?");
  auto infos = log.messages("T610", "INFO");
  EXPECT_NE(std::find(infos.begin(), infos.end(), "!!! Fatal Error !!!"), infos.end());
  bool rebootRecord = false;
  // The stop-watch text at the start of a trace record is 12 characters long (hh:mm:ss.mmm), so
  // the comparison begins behind it.
  for (const auto& msg : infos) rebootRecord |= msg.size() > 12 && msg.substr(12) == "|>>SCPI| REBoot";
  EXPECT_TRUE(rebootRecord);
}

TEST_F(ScpiTest, RebootPollIsBoundedAndEndsOnStop) {
  errorQueue({"-350,\"QNX fault\""});
  fake.queue(":SYSTem:ERRor:COUNt?", {"1"});
  // A fixed answer repeats without end, so the module's own limit has to finish the poll.
  fake.answer("DEVIce:SYSTem:STATus?", "BUSY");
  try {
    m.svCheckSystemError(results);
    FAIL() << "an instrument that never reports OK must fail the check";
  } catch (TransportException* e) {
    EXPECT_EQ(e->code, 10005);
    delete e;
  }
  size_t polls = std::count(fake.log.begin(), fake.log.end(), "ASK DEVIce:SYSTem:STATus?");
  EXPECT_GT(polls, 10u);  // minutes of polling, not seconds
  // One sleep of 500 ms goes with each status query, so the number of polls also sets how long the
  // wait can last.
  EXPECT_EQ(std::count(drivertest::FakeTime::sleeps.begin(), drivertest::FakeTime::sleeps.end(), 500),
            static_cast<long>(polls));

  // The operator's Stop ends the poll at once, although the module has set stopFlag itself.
  static int queries;
  queries = 0;
  // Says stop from the fourth call on, so three status queries go out. The check then returns 1
  // instead of throwing.
  runhooks::setStopQuery([] { return ++queries > 3; });
  fake.log.clear();
  errorQueue({"-350,\"QNX fault\""});
  fake.queue(":SYSTem:ERRor:COUNt?", {"1"});
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  // The stop query is not part of the fixture. Left in place it would go on answering in later
  // tests.
  runhooks::setStopQuery(nullptr);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK DEVIce:SYSTem:STATus?"), 3);
}

TEST_F(ScpiTest, OtherTransportsRestartWithoutReconnecting) {
  // A transport of another type gets REStart in place of REBoot and a shorter wait of 23 s. The
  // status poll follows directly, with no DISCONNECT or CONNECT in between.
  drivertest::FakeTransport serial{"USB/RS232"};
  serial.connected = true;
  m.transport = &serial;
  // Two counts: one for the first look and one for the look after the reset.
  serial.queue(":SYSTem:ERRor:COUNt?", {"1", "1"});
  serial.queue(":SYSTem:ERRor:NEXT?", {"QNX"});
  serial.answer("DEVIce:SYSTem:STATus?", "OK");
  m.svCheckSystemError(results);
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{2000, 23000, 500}));
  auto it = std::find(serial.log.begin(), serial.log.end(), "CMD REStart [noreply]");
  ASSERT_NE(it, serial.log.end());
  EXPECT_EQ(*(it + 1), "ASK DEVIce:SYSTem:STATus?");
}

TEST_F(ScpiTest, ClearSysErrorsStopsAfterNineteenAnswers) {
  // An emptied queue leaves the stop flag as it was: a stop set before the read-out survives it.
  fake.queue(":SYSTEM:ERROR?", {"-1,\"x\"", "0,\"No error\""});
  m.stopFlag = true;
  m.ClearSysErrors(results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(fake.exchanges().size(), 2u);
  fake.log.clear();
  fake.queue(":SYSTEM:ERROR?", {"0,\"No error\""});
  m.stopFlag = false;
  m.ClearSysErrors(results);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(fake.exchanges().size(), 1u);

  fake.log.clear();
  // Nineteen error answers in a row raise the stop flag, even though the answer queued behind them
  // reports an empty queue.
  vs answers(19, "-1,\"x\"");
  answers.push_back("0,\"No error\"");
  fake.queue(":SYSTEM:ERROR?", answers);
  m.ClearSysErrors(results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(fake.exchanges().size(), 20u);
  EXPECT_TRUE(results.empty());
}

TEST_F(ScpiTest, ResetAndRawCommands) {
  fake.connected = false;
  m.svReset();
  EXPECT_EQ(fake.exchanges(), vs{"ASK *RST;*OPC?"});
  // svReset() opens the connection itself if it is down.
  EXPECT_EQ(fake.connects, 1);
  fake.log.clear();
  // With the audio option the reset is followed by four commands that switch the generator off and
  // set the audio paths. They come after *RST, which would undo them.
  m.Sv_option_audio = 1;
  m.svReset();
  EXPECT_EQ(fake.exchanges(), (vs{"ASK *RST;*OPC?", "CMD :AFGenerator:STATe OFF", "CMD :AFGenerator:AUXout:STATe OFF",
                                  "CMD :AFANalyser:INPut AF", "CMD :AFGenerator:OUTPut AF"}));
  fake.log.clear();
  fake.connects = 0;
  m.COMMON_ScpiCmd(":CALL:POW -50");
  // The raw command uses the open connection as it is, while the raw query below calls connect
  // once.
  EXPECT_EQ(fake.connects, 0);
  fake.answer(":CALL:POW?", "-50.0\n");
  EXPECT_EQ(m.COMMON_ScpiAsk(":CALL:POW?"), "-50.0");
  EXPECT_EQ(fake.connects, 1);
  m.disconnectTransport();
  EXPECT_FALSE(fake.connected);
  // Without a transport both calls must return without touching the pointer.
  m.transport = nullptr;
  m.svReset();  // returns at once
  m.disconnectTransport();
}

TEST_F(ScpiTest, IdentifyDeviceBuildsTheIdentityText) {
  fake.connected = false;
  fake.answer("*IDN?", "Maker,T610,SN4711,2.31 \n");
  fake.answer("SYST:COMM:TCPIP:ADDR?", "10.0.0.5");
  // The answer is split at the commas into maker, model, serial number and version. The text shows
  // the version without its blank at the end, while firmwareVersionText keeps it.
  EXPECT_EQ(m.identifyDevice(), "T610\nSerial Number:   SN4711\nFW-Version:      2.31\nTCP/IP address:10.0.0.5");
  EXPECT_EQ(m.serialNumber, "SN4711");
  EXPECT_EQ(m.firmwareVersionText, "2.31 ");
  EXPECT_EQ(fake.log.front(), "CONNECT");
  EXPECT_EQ(fake.log.back(), "DISCONNECT");
  // The time-out is left alone on this transport. The USB/RS232 one below gets 3.
  EXPECT_EQ(fake.timeOut, -1);

  drivertest::FakeTransport serial{"USB/RS232"};
  serial.answer("*IDN?", "Maker,T610,1,2X");
  m.transport = &serial;
  m.identifyDevice();
  EXPECT_EQ(serial.timeOut, 3);
}

TEST_F(ScpiTest, FirmwareVersionKeepsItsLastCharacter) {
  // The transport has cut the line end already: the version's own last character stays.
  struct Case {
    const char* answer;
    const char* version;
  } cases[] = {{"Maker,T610,SN1,2.31", "2.31"},
               {"Maker,T610,SN1,2.31\r\n", "2.31"},
               {"Maker,T610,SN1,2.31  ", "2.31"},
               {"Maker,T610,SN1,V", "V"}};
  for (const Case& c : cases) {
    fake.answer("*IDN?", c.answer);
    const std::string identity = m.identifyDevice();
    // The line break behind the version is part of the search text, so a lost last character and a
    // blank left over both fail.
    EXPECT_NE(identity.find("\nFW-Version:      " + std::string(c.version) + "\n"), std::string::npos)
        << c.answer << " gave " << identity;
  }
}

TEST_F(ScpiTest, TheIdentificationAndTheOptionCheckLearnTheSameFirmware) {
  // Whichever asked the test set last, the network set-ups read its firmware.
  fake.answer("*IDN?", "Maker,T610,SN1, 15.10.2");
  fake.answer("*OPT?", "GSM_CALL_MODE");
  m.svCheckOption();
  // Major and minor are read as one decimal number, so 15.10 becomes 15.1. The blank in front of
  // the version does no harm.
  EXPECT_DOUBLE_EQ(m.firmwareVersionValue(), 15.1);
  fake.answer("*IDN?", "Maker,T610,SN1,11.5.3");
  // A later identification replaces what the option check had stored, in the text, the value and
  // the three separate parts.
  m.identifyDevice();
  EXPECT_EQ(m.firmwareVersionText, "11.5.3");
  EXPECT_DOUBLE_EQ(m.firmwareVersionValue(), 11.5);
  EXPECT_EQ(m.firmwareMajor, 11);
  EXPECT_EQ(m.firmwareMinor, 5);
  EXPECT_EQ(m.firmwareBuild, 3);
  fake.answer("*IDN?", "Maker,T610,SN1,V");
  m.identifyDevice();
  EXPECT_EQ(m.firmwareVersionValue(), 0.0);  // no number: the older firmware's ways
}

TEST_F(ScpiTest, AShortIdentityAnswerFailsAs10101) {
  // Two fields instead of four: there is no serial number or version to take, which is reported as
  // 10101. A missing transport has its own code, 10103.
  fake.answer("*IDN?", "Maker,T610");
  try {
    m.identifyDevice();
    FAIL();
  } catch (ProductModuleException* e) {
    EXPECT_EQ(e->code, 10101);
    delete e;
  }
  m.transport = nullptr;
  try {
    m.identifyDevice();
    FAIL();
  } catch (ProductModuleException* e) {
    EXPECT_EQ(e->code, 10103);
    delete e;
  }
}

}  // namespace
