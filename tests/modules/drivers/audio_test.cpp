// Audio volume, speech loop-back (with the phone driven over the AT-command line on a pty) and
// Bluetooth tests.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

#include "MT610.h"
#include "RunHooks.h"
#include "fake_transport.h"
#include "platform/serial/serial.h"
#include "platform/text/numtext.h"
#include "scripted_phone.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

// The main program's side: records every event and answers the questions from a queue.
struct Operator {
  // One list for all kinds of event, each with its kind in front, so that a test can check the
  // order between a question, a result and a progress step.
  vs events;
  std::deque<int> answers;
  // Takes the next queued answer. An empty queue answers 0, which the tests below also use for a
  // box closed without a choice.
  int next() {
    if (answers.empty()) return 0;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void onResult(std::string line) { events.push_back("RESULT " + line); }
  // The question is recorded before the answer is taken, and both question kinds draw on the same
  // queue.
  int onDecision(std::string q) {
    events.push_back("DECISION " + q);
    return next();
  }
  int onDecision3(std::string q, std::string a, std::string b, std::string c) {
    events.push_back("DECISION3 " + q + "|" + a + "|" + b + "|" + c);
    return next();
  }
  void onContinue(std::string t) { events.push_back("CONTINUE " + t); }
  void onInfo(std::string t) { events.push_back("INFO " + t); }
  void onClean() { events.push_back("CLEAN"); }
  void onCurrent(int p, std::string t) { events.push_back("CURRENT " + std::to_string(p) + " " + t); }
  void onQueryBox(std::string c, std::string e, std::string p, std::string x) {
    events.push_back("QUERYBOX " + c + "|" + e + "|" + p + "|" + x);
  }
  void onSendBox(std::string c) { events.push_back("SENDBOX " + c); }
  // Only the last text is kept; the first two are dropped and so not covered by any test here.
  void onMissing(std::string, std::string, std::string c) { events.push_back("MISSING " + c); }
};

using drivertest::codeOf;

// Hooks the operator to the module and sets known limits, band and clock. The module m comes from
// the base class and so outlives op, which is why the destructor must take the hooks off again.
struct AudioTest : drivertest::FolderModuleTest {
  Operator op;
  vs results;

  AudioTest() {
    m.hook_SENDRESULTEVENT(&op, &Operator::onResult);
    m.hook_DECISIONEVENT(&op, &Operator::onDecision);
    m.hook_DECISIONEVENT3BTN(&op, &Operator::onDecision3);
    m.hook_CONTINUEEVENT(&op, &Operator::onContinue);
    m.hook_PRINTINFOEVENT(&op, &Operator::onInfo);
    m.hook_CLEANINFOEVENT(&op, &Operator::onClean);
    m.hook_SETCURRENTPROGRESSEVENT(&op, &Operator::onCurrent);
    m.hook_query2SBC733Event(&op, &Operator::onQueryBox);
    m.hook_send2SBC733Event(&op, &Operator::onSendBox);
    m.hook_MISSINGOPTIONEVENT(&op, &Operator::onMissing);
    // The run began 2500 ms before the present fake time, so a data line written before any sleep
    // would show 2.50.
    m.runStartTicks = static_cast<int>(drivertest::FakeTime::now - 2500);
    // Goes in front of the time in the audio data lines, as in "AUDIO,R,3.30,AUDIO_1,-3.46".
    m.resultPrefix = "R,";
    m.Li_Audio_volume_L = -20.0;
    m.Li_Audio_volume_H = 5.0;
    // The band picks the failure code: 900 gives "3-3,", which the tests expect unless they change
    // the band.
    m.bandNumber = 900;
  }
  // Each hook is removed with the same object and method it was set with. A port still held by the
  // module is closed here, as the loop-back tests leave theirs in m.atPort.
  ~AudioTest() override {
    m.unhook_SENDRESULTEVENT(&op, &Operator::onResult);
    m.unhook_DECISIONEVENT(&op, &Operator::onDecision);
    m.unhook_DECISIONEVENT3BTN(&op, &Operator::onDecision3);
    m.unhook_CONTINUEEVENT(&op, &Operator::onContinue);
    m.unhook_PRINTINFOEVENT(&op, &Operator::onInfo);
    m.unhook_CLEANINFOEVENT(&op, &Operator::onClean);
    m.unhook_SETCURRENTPROGRESSEVENT(&op, &Operator::onCurrent);
    m.unhook_query2SBC733Event(&op, &Operator::onQueryBox);
    m.unhook_send2SBC733Event(&op, &Operator::onSendBox);
    m.unhook_MISSINGOPTIONEVENT(&op, &Operator::onMissing);
    if (m.atPort != nullptr) platform::serial::closePort(platform::serial::opaqueToPort(m.atPort));
  }
  // The run-clock text of a data line written now (the recording sleeper advances the clock).
  std::string elapsed() const {
    // Milliseconds to seconds with two decimals: 2500 plus one sleep of 800 is 3300, shown as
    // 3.30. Tests call this after the tested method, because sleeps move the clock, and it is not
    // set back between the cases of a loop.
    return platform::formatC("%.2f", static_cast<double>(drivertest::FakeTime::now - m.runStartTicks) * 0.001);
  }
  // The result lines alone, in order; 7 is the length of "RESULT " with its blank.
  vs resultLines() const {
    vs out;
    for (const auto& e : op.events)
      if (e.rfind("RESULT ", 0) == 0) out.push_back(e.substr(7));
    return out;
  }
};

// Compared character for character inside the QUERYBOX event, blanks and line ends included.
const char kShieldText[] = "Please, \n close the RF Shield \nto continue testing.\n";
const char kQuestion3[] =
    "Audio Loopback - Please speak into the microphone of the tested mobile phone.Do you hear an echo at its "
    "loudspeaker?";

// ---------------------------------------------------------------- audio volume

vs volumeCommands(int attempts) {
  // The exchange expected of a volume test: twelve set-up commands, two queries for each attempt,
  // four commands to close. Three attempts make 12 + 6 + 4 = 22 entries. The 1000 and the 3 are
  // the frequency and volume the tests pass in, so a test with other arguments needs another list.
  vs out{"CMD :AFGenerator:STATe ON",         "CMD :AFGenerator:LEVel:AF 0",
         "CMD :AFG:AUXout:SOURce AFOUt",      "CMD :AFGenerator:SINGle:FREQuency 1000",
         "CMD :AFGenerator:AUXout:Volume 3",  "CMD :AFGenerator:AUXout:STATe ON",
         "CMD :AFANalyser:INPut AF",          "CMD :AFANalyser:BALanced ON",
         "CMD :AFGenerator:STATe OFF",        "CMD :AFGenerator:OUTPut AF",
         "CMD :AFGenerator:AUXout:STATe OFF", "CMD :AFANalyser:SPECtrum:RLEVel 0.775"};
  // Only the measurement is repeated; the generator is not set up again between attempts.
  for (int i = 0; i < attempts; ++i) {
    out.push_back("ASK :MEASure:CONT:BLOCkdata:AFSPectrum:AVG? 1");
    out.push_back("ASK :CALCulate:AFSPectrum:VALue? 1000");
  }
  for (const char* c : {"CMD :AFGenerator:STATe OFF", "CMD :AFGenerator:AUXout:STATe OFF", "CMD :AFANalyser:INPut AF",
                        "CMD :AFGenerator:OUTPut AF"})
    out.push_back(c);
  return out;
}

// Measuring stops at the first level above -20 or after five attempts, and the last level is then
// judged against both limits, which count as inside. So 5.01 ends at once but fails the upper
// limit, while -21 fails only after all five.
TEST_F(AudioTest, VolumeMeasuresUntilTheLevelIsAboveTheLowerLimit) {
  struct Case {
    vs levels;
    int attempts;
    std::string level;
    std::string verdict;
  } cases[] = {
      {{"-3.456"}, 1, "-3.46", "PASS"},
      {{"-30", "-25", "-12"}, 3, "-12.00", "PASS"},
      {{"-30", "-30", "-30", "-30", "-21"}, 5, "-21.00", "FAIL"},
      {{"-20"}, 5, "-20.00", "PASS"},  // on the lower limit: not above it, but inside the limits
      {{"5"}, 1, "5.00", "PASS"},
      {{"5.01"}, 1, "5.01", "FAIL"},
  };
  m.Sv_option_audio = 1;
  for (const Case& c : cases) {
    // A new transport for each case starts with an empty log and no queued levels left from the
    // case before.
    drivertest::FakeTransport local{"TCP"};
    m.transport = &local;
    op.events.clear();
    results.clear();
    drivertest::FakeTime::sleeps.clear();
    local.queue(":CALCulate:AFSPectrum:VALue? 1000", c.levels);
    // The standing answer once the queue has run out: the case with the single level -20 is asked
    // five times and reads -20 each time.
    local.answer(":CALCulate:AFSPectrum:VALue? 1000", c.levels.back());
    m.COMMON_audioOption("AUDIO_1", "1000", "3", results);
    EXPECT_EQ(local.exchanges(), volumeCommands(c.attempts)) << c.level;
    // One wait of 800 ms in all, however many attempts follow.
    EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{800});
    EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",AUDIO_1," + c.level});
    EXPECT_EQ(resultLines(), vs{"Audio Volume,-20.00,5.00," + c.level + ",dB," + c.verdict});
  }
  EXPECT_EQ(m.failureCodes, "3-3,");  // two failures, one code
  // Sv_Pfc counts both failing cases, while the code list takes the same code once.
  EXPECT_EQ(m.Sv_Pfc, 2);
  // The last local transport ended with the loop, so the module must not keep its address.
  m.transport = &fake;
}

TEST_F(AudioTest, UnreadableLevelFailsAfterFiveAttempts) {
  // The limits hold 0 dB: an answer without a number must not read as a level of 0.
  m.Sv_option_audio = 1;
  // Both answers read as nan. No comparison with nan holds, so the level is neither above the
  // lower limit, which uses up the five attempts, nor inside the limits.
  for (const char* answer : {"", "ERROR"}) {
    drivertest::FakeTransport local{"TCP"};
    m.transport = &local;
    op.events.clear();
    results.clear();
    local.answer(":CALCulate:AFSPectrum:VALue? 1000", answer);
    m.COMMON_audioOption("AUDIO_1", "1000", "3", results);
    EXPECT_EQ(local.exchanges(), volumeCommands(5)) << answer;
    EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",AUDIO_1,nan"}) << answer;
    EXPECT_EQ(resultLines(), vs{"Audio Volume,-20.00,5.00,nan,dB,FAIL"}) << answer;
  }
  EXPECT_EQ(m.failureCodes, "3-3,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  m.transport = &fake;
}

// Any option value but 1 in these cases gives the "No Option" line with empty limits and a 0 in
// the data line. Option 2 differs from 0 in that commands still go to the instrument. A band
// without a code of its own, 450 here, adds nothing to the failure codes.
TEST_F(AudioTest, VolumeWithoutTheAudioOption) {
  struct Case {
    int option;
    int band;
    bool drives;
    std::string codes;
  } cases[] = {{0, 900, false, "3-3,"},  {0, 850, false, "3-2,"}, {0, 1900, false, "3-5,"},
               {0, 1800, false, "3-4,"}, {0, 450, false, ""},     {2, 1800, true, "3-4,"}};
  for (const Case& c : cases) {
    drivertest::FakeTransport local{"TCP"};
    m.transport = &local;
    op.events.clear();
    results.clear();
    m.failureCodes = "";
    m.Sv_option_audio = c.option;
    m.bandNumber = c.band;
    m.COMMON_audioOption("AUD", "1000", "3", results);
    EXPECT_EQ(local.exchanges().empty(), !c.drives);
    EXPECT_EQ(resultLines(), vs{"Audio Volume,,,No Option,,FAIL"});
    EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",AUD,0"});
    EXPECT_EQ(m.failureCodes, c.codes) << c.band;
  }
  // A missing option leaves a failure code but is not counted as a failure.
  EXPECT_EQ(m.Sv_Pfc, 0);
  m.transport = &fake;
}

TEST_F(AudioTest, HealthCheckPassesAnyLevelAndNoTransportIs10103) {
  m.Sv_option_audio = 1;
  // With this flag a level of -90, far below the lower limit of -20, still passes, and the limits
  // are printed as usual.
  m.RPT_FLG_HLTH_CHCK = true;
  fake.answer(":CALCulate:AFSPectrum:VALue? 1000", "-90");
  m.COMMON_audioOption("A", "1000", "3", results);
  EXPECT_EQ(resultLines(), vs{"Audio Volume,-20.00,5.00,-90.00,dB,PASS"});
  m.transport = nullptr;
  // Both methods end with the same code when no transport is set.
  EXPECT_EQ(codeOf([&] { m.COMMON_audioOption("A", "1000", "3", results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_bluetooth(results); }), 10103);
}

// ---------------------------------------------------------------- speech loop-back

TEST_F(AudioTest, TwoButtonTestByAnswer) {
  // This is the question asked when the call has neither a command list nor a port, as below.
  const std::string question =
      "DECISION Please \n speak into the microphone \n of the tested mobile phone. \n Do you hear an echo at its "
      "loudspeaker? \n";
  // Answer 1 passes and 2 fails. A closed box (0) still writes the data line with 0, but gives no
  // result line and counts no failure. The health check only empties the limit fields here: a "no"
  // stays a FAIL, unlike the level in the volume test.
  struct Case {
    int answer;
    bool health;
    std::string line;  // "" = none
    std::string data;
    int fails;
  } cases[] = {
      {1, false, "Speech Test,0,0,0,stat,PASS", "1", 0},
      {1, true, "Speech Test,,,,stat,PASS", "1", 0},
      {2, false, "Speech Test,0,0,1,stat,FAIL", "0", 1},
      {2, true, "Speech Test,,,,stat,FAIL", "0", 1},
      {0, false, "", "0", 0},
  };
  for (const Case& c : cases) {
    op.events.clear();
    results.clear();
    m.Sv_Pfc = 0;
    m.failureCodes = "";
    m.RPT_FLG_HLTH_CHCK = c.health;
    op.answers = {c.answer};
    m.svAudioSpeechLoopback("SPEECH", results, {}, nullptr);
    // The expected order: question, result if there is one, the lock query with the shield text,
    // then the clearing of the info text.
    vs expected{question};
    if (!c.line.empty()) expected.push_back("RESULT " + c.line);
    expected.push_back(std::string("QUERYBOX LOCK:STATus?|locked|") + kShieldText + "|");
    expected.push_back("CLEAN");
    EXPECT_EQ(op.events, expected) << c.answer;
    EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",SPEECH," + c.data});
    EXPECT_EQ(m.Sv_Pfc, c.fails);
    EXPECT_EQ(m.failureCodes, c.fails ? "3-3," : "");
  }
  // The lock query goes out as an event for the operator's side; the module's own transport is not
  // used.
  EXPECT_TRUE(fake.log.empty());
}

// Adds a scripted phone. Its port is handed to the tested method as an argument, and the method
// stores it in m.atPort.
struct LoopbackTest : AudioTest {
  drivertest::ScriptedPhone phone;
  // A failed ASSERT leaves only this helper, not the test, and portHandle then stays null.
  void openPhone() {
    auto port = phone.openPort(20, 300);
    ASSERT_NE(port, platform::serial::kInvalidPort);
    portHandle = platform::serial::portToOpaque(port);
  }
  void* portHandle = nullptr;
};

TEST_F(LoopbackTest, QueryModeRetriesThenPasses) {
  openPhone();
  phone.autoReply("\r\nOK\r\n");
  // With three buttons 1 is Yes, 2 is Retry and 3 is No, so a 2 does not mean the same as in the
  // two-button question.
  op.answers = {2, 2, 1};
  // The second entry picks the mode, and what follows it is kept in audioLoopValues, so that a
  // retry can send the command again.
  m.svAudioSpeechLoopback("LOOP", results, {"x", "QUERY_CMD", "AT+ECHO", "ECHO", "OK", "5"}, portHandle);
  EXPECT_EQ(m.atPort, portHandle);
  EXPECT_FALSE(m.audioLoopFlag);
  EXPECT_EQ(m.audioLoopValues, (vs{"AT+ECHO", "ECHO", "OK", "5"}));
  // "AT+ECHO" with CR LF is 9 bytes, so three sends are 27.
  EXPECT_EQ(phone.received(27), "AT+ECHO\r\nAT+ECHO\r\nAT+ECHO\r\n");  // three sends in all
  // The first SUCCESS belongs to the opening query. Each Retry then queries again before its RETRY
  // line is written, so a SUCCESS stands in front of each RETRY, and the last answer adds only the
  // PASS.
  EXPECT_EQ(resultLines(),
            (vs{"QUERY COMMAND,,,,,SUCCESS", "QUERY COMMAND,,,,,SUCCESS", "Speech Test,0,0,1,stat,RETRY",
                "QUERY COMMAND,,,,,SUCCESS", "Speech Test,0,0,1,stat,RETRY", "Speech Test,0,0,0,stat,PASS"}));
  // Leaves out the other events to show that the shield is released anew before each question,
  // repeats included.
  vs boxes;
  for (const auto& e : op.events)
    if (e.rfind("SENDBOX", 0) == 0 || e.rfind("DECISION3", 0) == 0) boxes.push_back(e);
  vs ask{"SENDBOX LOCK:RELease", std::string("DECISION3 ") + kQuestion3 + "|Yes|No|Retry"};
  EXPECT_EQ(boxes, (vs{ask[0], ask[1], ask[0], ask[1], ask[0], ask[1]}));
  EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",LOOP,1"});
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{1000});
  // A RETRY line has the same 1 in its value field as a FAIL but does not count as a failure.
  EXPECT_EQ(m.Sv_Pfc, 0);
}

TEST_F(LoopbackTest, SendModeDrivesThePhoneAndNoFails) {
  openPhone();
  phone.autoReply("\r\nOK\r\n");
  m.bandNumber = 1800;
  op.answers = {3};
  // Send mode keeps the command alone; the entry after it is dropped.
  m.svAudioSpeechLoopback("LOOP", results, {"x", "SEND_CMD", "AT+LOOP=1", "ignored"}, portHandle);
  EXPECT_TRUE(m.audioLoopFlag);
  EXPECT_EQ(m.audioLoopValues, vs{"AT+LOOP=1"});
  EXPECT_EQ(phone.received(11), "AT+LOOP=1\r\n");
  // Send mode waits 3000 ms before the 1000 ms that query mode has as well.
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{3000, 1000}));
  EXPECT_EQ(resultLines(), vs{"Speech Test,0,0,1,stat,FAIL"});
  EXPECT_EQ(results, vs{"AUDIO,R," + elapsed() + ",LOOP,0"});
  EXPECT_EQ(m.failureCodes, "3-4,");
  EXPECT_EQ(m.Sv_Pfc, 1);

  // A list without a known mode keeps the last mode and sends nothing it could repeat.
  op.answers = {1};
  // Goes on from the call above: the flag is still true from SEND_CMD, while the stored values
  // have been emptied.
  EXPECT_THROW(m.svAudioSpeechLoopback("LOOP", results, {"x", "OTHER", "AT"}, portHandle), std::out_of_range);
  EXPECT_TRUE(m.audioLoopFlag);
  EXPECT_TRUE(m.audioLoopValues.empty());
}

TEST_F(LoopbackTest, ShortSendListIs10101) {
  openPhone();
  // The list ends after the mode, so there is no command to send. The code is also logged as an
  // error, and the phone receives nothing.
  EXPECT_EQ(codeOf([&] { m.svAudioSpeechLoopback("LOOP", results, {"x", "SEND_CMD"}, portHandle); }), 10101);
  auto errors = log.messages("T610", "ERROR");
  EXPECT_EQ(errors, vs{"10101"});
  EXPECT_EQ(phone.received(), "");
}

TEST_F(LoopbackTest, QueryCommandChecks) {
  openPhone();
  // Query_CMD takes no port argument and works on the one stored in the module.
  m.atPort = portHandle;
  // The values are command, label, expected answer and time-out. For GETDCUR the last two are the
  // limits instead, printed times 1000, and the number after the label is taken times 10:
  // "CUR:0123" is 1230 mA, above the limit 0.5 (500), so FAIL. A value equal to the lower limit
  // passes (290). With both limits empty there is no verdict, and with only the upper one empty
  // the verdict is FAIL.
  struct Case {
    vs values;
    std::string reply;
    std::string check;  // "" = nothing logged after the answer
    bool success;
  } cases[] = {
      {{"AT+CGMI", "MAKER", "Kestrel", "5"}, "\r\nKestrel\r\n", "MAKER,Kestrel,,Kestrel\r\n,,PASS", true},
      {{"AT+CGMI", "MAKER", "Other", "5"}, "\r\nKestrel\r\n", "MAKER,Other,,Kestrel\r\n,,FAIL", false},
      {{"AT+CGMI", "MAKER", "", "5"}, "\r\nKestrel\r\n", "MAKER,,,Kestrel\r\n,,", false},
      {{"AT+CGMI", "", "Kestrel", ""}, "\r\nKestrel\r\n", "", false},  // no time-out given: no SUCCESS
      {{"GETDCUR", "CUR", "0.1", "0.5"}, "CUR:0123\n", "CUR,100,500,1230,mA,FAIL", false},
      {{"GETDCUR", "CUR", "0.1", "0.5"}, "CUR:0030\n", "CUR,100,500,300,mA,PASS", false},
      {{"GETDCUR", "CUR", "0.29", "0.5"}, "CUR:0029\n", "CUR,290,500,290,mA,PASS", false},
      {{"GETDCUR", "CUR", "", ""}, "CUR:1234\n", "CUR,,,12340,mA,", false},
      {{"GETDCUR", "CUR", "0.1", ""}, "CUR:0015\n", "CUR,100,,150,mA,FAIL", false},
  };
  for (const Case& c : cases) {
    op.events.clear();
    log.clear();
    // Set for each case, since the phone's answer has to match the command about to be sent.
    phone.autoReply(c.reply);
    m.Query_CMD(c.values);
    auto info = log.messages("T610", "INFO");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front(), " Start - Query_CMD,COMMAND:" + c.values[0] + ",PRINTOUT:" + c.values[1] +
                                ",RESPONSE:" + c.values[2] + ",Timeout:" + c.values[3]);
    if (c.check.empty()) {
      // Without a label no check line is written, so the last record is still the trace of the
      // received answer.
      EXPECT_NE(info.back().find("|COM>>| "), std::string::npos) << c.values[0];
    } else {
      ASSERT_GE(info.size(), 2u);
      EXPECT_EQ(info.back(), c.check);
    }
    // The SUCCESS event needs a matching answer and a time-out; the current readings do not send
    // it even when they pass.
    EXPECT_EQ(resultLines().size(), c.success ? 1u : 0u) << c.check;
  }
  log.clear();
  // One value short of four throws before even the start line is logged.
  EXPECT_THROW(m.Query_CMD({"AT", "L", "R"}), std::out_of_range);
  EXPECT_TRUE(log.records().empty());
}

// ---------------------------------------------------------------- Bluetooth

vs bluetoothCommands(bool asked, const std::string& inquiry) {
  // The exchange expected of a Bluetooth test. The flag asked adds the three opening serial steps.
  // Of inquiry only its being empty matters: empty stands for a module that did not report ok,
  // where the error is read and no inquiry is made.
  vs out;
  if (asked) out = {"CMD :SYST:COMM:SERA:REM OFF", "ASK :SYST:COMM:SERA:REM?", "ASK :SYSTem:ERRor:COUNt?"};
  for (const char* c :
       {"CMD :BLUetooth:CONFig:BAUD 9600", "CMD :BLUetooth:CONFig:DEFault", "ASK :SYSTem:ERRor:COUNt?",
        "CMD :BLUetooth:CONFig:INQuiry:TIMeout 15", "ASK :SYSTem:ERRor:COUNt?", "ASK :BLUetooth:STATus?"})
    out.push_back(c);
  if (inquiry.empty()) {
    out.push_back("ASK :System:Error?");
  } else {
    out.push_back("ASK :BLUetooth:CONTrol:INQuiry?");
    out.push_back("ASK :SYSTem:ERRor:COUNt?");
  }
  // The last command on both paths, so the remote setting is switched on again after a failed test
  // too.
  out.push_back("CMD :SYST:COMM:SERA:REM ON");
  return out;
}

// The first field is the name, and the next one with text is the address: the third row passes
// over an empty field. A reply with ERROR in it, without an address, or as short as "Ph,00:11"
// gives the row of dashes, a FAIL and the code "0-1,".
TEST_F(AudioTest, BluetoothFindsTheFirstDevice) {
  struct Case {
    std::string inquiry;
    std::string device;
    std::string line;
    std::string codes;
  } cases[] = {
      {"Phone-1,00:11:22", "Phone-1 : 00:11:22", "Bluetooth,,,00:11:22,,PASS", ""},
      {"\"Phone-1\",00:11:22", "Phone-1\" : 00:11:22", "Bluetooth,,,00:11:22,,PASS", ""},
      {"Mine\"Phone,,\"AA:BB\"", "Mine : AA:BB\"", "Bluetooth,,,AA:BB\",,PASS", ""},
      {"ERROR", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
      {"X,00:11", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
      {"Phone-1", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
      {"Ph,00:11", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
      {"NO ERROR,00:11", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
      {",,,", "------------", "Bluetooth,,,------------,,FAIL", "0-1,"},
  };
  m.sv_option_bluetooth = 1;
  // Mode 2 runs with no answer queued and still sends the opening serial steps, which a 0 to the
  // question of mode 1 would leave out.
  m.bluetoothTestMode = 2;
  for (const Case& c : cases) {
    drivertest::FakeTransport local{"TCP"};
    m.transport = &local;
    op.events.clear();
    results.clear();
    m.failureCodes = "";
    m.Sv_Pfc = 0;
    local.answer(":BLUetooth:STATus?", "ok");
    local.answer(":BLUetooth:CONTrol:INQuiry?", c.inquiry);
    m.COMMON_bluetooth(results);
    // An empty inquiry text would make bluetoothCommands expect the module that does not respond,
    // so a dash would be passed for it; the cases here all have text.
    EXPECT_EQ(local.exchanges(), bluetoothCommands(true, c.inquiry.empty() ? "-" : c.inquiry)) << c.inquiry;
    EXPECT_EQ(resultLines(), vs{c.line}) << c.inquiry;
    // Unlike the audio data lines, this one does not carry resultPrefix.
    EXPECT_EQ(results, vs{"BLUETOOTH," + elapsed() + "," + c.device}) << c.inquiry;
    EXPECT_EQ(m.failureCodes, c.codes);
    EXPECT_EQ(m.Sv_Pfc, c.codes.empty() ? 0 : 1);
  }
  m.transport = &fake;
}

TEST_F(AudioTest, BluetoothModesAndEvents) {
  m.sv_option_bluetooth = 1;
  // These answers serve the whole test. The log and the events are cleared by hand between the
  // runs, so each check sees its own run only.
  fake.answer(":BLUetooth:STATus?", "ok");
  fake.answer(":BLUetooth:CONTrol:INQuiry?", "Phone-1,00:11:22");

  // Mode 0: nothing at all.
  m.bluetoothTestMode = 0;
  m.COMMON_bluetooth(results);
  EXPECT_TRUE(fake.log.empty());
  EXPECT_TRUE(op.events.empty());

  // Mode 1, the operator says no: connected, asked, nothing sent.
  m.bluetoothTestMode = 1;
  op.answers = {2};
  m.COMMON_bluetooth(results);
  // The connection is made before the operator is asked, so a "no" still leaves this one entry.
  EXPECT_EQ(fake.log, vs{"CONNECT"});
  EXPECT_EQ(op.events, vs{"DECISION Do you want to perform a BLUETOOTH test ?\n"});

  // Mode 1, yes: the request to make the phone visible, then the test.
  op.events.clear();
  fake.log.clear();
  op.answers = {1};
  m.COMMON_bluetooth(results);
  EXPECT_EQ(fake.exchanges(), bluetoothCommands(true, "Phone-1,00:11:22"));
  // The progress goes up to 50 and is then taken away with -1 and an empty text, hence the blank
  // at the end of the last entry.
  EXPECT_EQ(op.events,
            (vs{"DECISION Do you want to perform a BLUETOOTH test ?\n",
                "CONTINUE Please enable the Bluetooth feature\nthe visibility of the device.\nPress 'CONTINUE' when "
                "completed.\n",
                "INFO BLUETOOTH test is running ...\n", "CURRENT 0 Bluetooth", "CURRENT 5 Bluetooth",
                "CURRENT 15 Bluetooth", "CURRENT 25 Bluetooth", "CURRENT 35 Bluetooth", "CURRENT 45 Bluetooth", "CLEAN",
                "RESULT Bluetooth,,,00:11:22,,PASS", "CURRENT 50 Bluetooth", "CURRENT -1 "}));
  // Covers all runs so far: only the accepted one waited.
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{1000});

  // The run's own prompt replaces the built-in one; a closed box skips the set-up of step 4.
  op.events.clear();
  fake.log.clear();
  m.bluetoothPromptText = "Make the phone visible";
  op.answers = {1};
  m.COMMON_bluetooth(results);
  EXPECT_EQ(op.events.at(1), "CONTINUE Make the phone visible");
  op.events.clear();
  fake.log.clear();
  op.answers = {0};
  m.COMMON_bluetooth(results);
  EXPECT_EQ(fake.exchanges(), bluetoothCommands(false, "Phone-1,00:11:22"));
  // The accepted run has 13 events; here the request to the operator, the info text and the
  // progress step 0 are missing.
  EXPECT_EQ(op.events.size(), 10u);  // decision, progress 5..45, clean, result, 50, -1
}

TEST_F(AudioTest, BluetoothModuleNotResponding) {
  m.sv_option_bluetooth = 1;
  m.bluetoothTestMode = 2;
  // Any status but ok would do to show this path; the module is asked for its status once and
  // waited for 5000 ms.
  fake.answer(":BLUetooth:STATus?", "busy");
  m.COMMON_bluetooth(results);
  EXPECT_EQ(fake.exchanges(), bluetoothCommands(true, ""));
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{1000, 5000}));
  EXPECT_EQ(resultLines(), vs{"Bluetooth,,,not responding,,FAIL"});
  EXPECT_EQ(results, vs{"BLUETOOTH," + elapsed() + ",not responding"});
  // A silent module has its own code, apart from the "0-1," of a test that found no device.
  EXPECT_EQ(m.failureCodes, "7-1,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  vs infos;
  for (const auto& e : op.events)
    if (e.rfind("INFO", 0) == 0) infos.push_back(e);
  EXPECT_EQ(infos, (vs{"INFO BLUETOOTH test is running ...\n", "INFO Bluetooth module is not responding !\n"}));
  EXPECT_EQ(op.events.back(), "CURRENT -1 ");
  // The progress stops at 40 on this path and is still taken away by the -1 that follows.
  EXPECT_EQ(op.events.at(op.events.size() - 2), "CURRENT 40 Bluetooth");
}

// Mode 1 would ask the operator first, but the missing option is reported before any question. The
// remote setting is still switched on and the progress taken away, and no data line is written.
TEST_F(AudioTest, BluetoothOptionMissing) {
  m.sv_option_bluetooth = 0;
  m.bluetoothTestMode = 1;
  m.COMMON_bluetooth(results);
  EXPECT_EQ(fake.exchanges(), vs{"CMD :SYST:COMM:SERA:REM ON"});
  EXPECT_EQ(op.events.front(), "MISSING BLUETOOTH");
  EXPECT_EQ(op.events.back(), "CURRENT -1 ");
  EXPECT_TRUE(results.empty());
}

}  // namespace
