// The T640 module on a recording transport: its SCPI dialect, identification, option word, error
// queue and system-error check, calibration date, missing-option texts, COMMON commands and the
// frame of its CDMA and AMPS operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaIdentity.h"
#include "DriverUtils.h"
#include "LimitCatalogue.h"
#include "MT640.h"
#include "RunDataTable.h"
#include "T640Routines.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"

namespace {

using vs = std::vector<std::string>;
using drivertest::codeOf;

// A transport whose second read of an answer (receiveMessage) brings the late reply.
class LateReplyTransport : public drivertest::FakeTransport {
 public:
  using FakeTransport::FakeTransport;
  std::string late;
  std::string receiveMessage() override {
    log.push_back("RECEIVE");
    return late;
  }
};

struct T640Test : ::testing::Test {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  LateReplyTransport fake{"USB/RS232"};
  MT640 m;
  drivertest::HookedEventLog events{m};
  T640Test() {
    m.transport = &fake;
    fake.connected = true;
    drivertest::FakeTime::sleeps.clear();
  }
  void useTransport(const std::string& name) {
    fake = LateReplyTransport(name);
    fake.connected = true;
  }
};

// ":" goes before a text that starts with neither ":" nor "*"; GPIB gets "\r" behind it; no reply
// is read after a command; the serial line's time-out is set to 10 before every query.
TEST_F(T640Test, TheDialectPrefixesTerminatesAndReadsNoReplyAfterCommands) {
  struct Case {
    const char* transport;
    const char* command;
    const char* sent;
  } cases[] = {
      {"GPIB", "CALL:REG", "CMD :CALL:REG\r [noreply]"},
      {"GPIB", "*RST", "CMD *RST\r [noreply]"},
      {"GPIB", ":CAL:CABL:SEL 1", "CMD :CAL:CABL:SEL 1\r [noreply]"},
      {"USB/RS232", "CALL:REG", "CMD :CALL:REG [noreply]"},
      {"USB/RS232", "*CLS", "CMD *CLS [noreply]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transport) + " " + c.command);
    useTransport(c.transport);
    m.sendSCPICmd(c.command);
    EXPECT_EQ(fake.exchanges(), vs{c.sent});
  }
  useTransport("GPIB");
  fake.answer(":SYST:ERR?\r", "0,\"No error\"");
  EXPECT_EQ(m.sendSCPIAsk("SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(fake.timeOut, -1);
  useTransport("USB/RS232");
  fake.answer(":SYST:ERR?", "0,\"No error\"\r\n");
  EXPECT_EQ(m.sendSCPIAsk("SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(fake.timeOut, 10);
  EXPECT_EQ(fake.exchanges(), vs{"ASK :SYST:ERR?"});
}

TEST_F(T640Test, AnEmptyAnswerIsReadOnceMoreAndADisconnectedLineSendsNothing) {
  fake.late = "4136\r\n";
  EXPECT_EQ(m.sendSCPIAsk("DIAG:OPT:STAT?"), "4136");
  EXPECT_EQ(fake.log, (vs{"ASK :DIAG:OPT:STAT?", "RECEIVE"}));
  EXPECT_FALSE(log.messages("T640", "INFO").empty());
  const auto logged = log.messages("T640", "INFO");
  EXPECT_NE(std::find(logged.begin(), logged.end(), "NULL String returned"), logged.end());

  fake.log.clear();
  fake.connected = false;
  EXPECT_EQ(m.sendSCPIAsk("*IDN?"), "");
  m.sendSCPICmd("*RST");
  EXPECT_TRUE(fake.log.empty());
  m.transport = nullptr;
  m.sendSCPICmd("*RST");
  EXPECT_EQ(m.sendSCPIAsk("*IDN?"), "");
}

// The older sets' identities read as the T640's; the firmware loses its last character; an answer
// of three fields fails with 10101 and reads nothing past it.
TEST_F(T640Test, TheIdentificationRewritesOlderModelsAndDropsTheFirmwaresLastCharacter) {
  struct Case {
    const char* answer;
    const char* info;
    const char* firmware;
  } cases[] = {
      {"DRNW,T645,1234,V1.2A", "T640\nSerial Number:   1234\nFW-Version:      V1.2", "V1.2"},
      {"HBX ,T645,77,B.01.02", "T640\nSerial Number:   77\nFW-Version:      B.01.0", "B.01.0"},
      {"PZX, T695,9,2.0", " T640\nSerial Number:   9\nFW-Version:      2.", "2."},
      {"DRNW,T640,US40123456,B.01.02", "T640\nSerial Number:   US40123456\nFW-Version:      B.01.0", "B.01.0"},
      {"OTHER,T645,5,1.05", "T645\nSerial Number:   5\nFW-Version:      1.0", "1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.log.clear();
    fake.answer("*IDN?", c.answer);
    EXPECT_EQ(m.identifyDevice(), c.info);
    EXPECT_EQ(m.firmwareVersionText, c.firmware);
    EXPECT_EQ(fake.exchanges(), (vs{"CMD *CLS [noreply]", "ASK *IDN?"}));
    EXPECT_EQ(fake.timeOut, 10);  // set to 3 for the identification, then 10 before the query
  }
  fake.answer("*IDN?", "DRNW,T645,1234");
  EXPECT_EQ(codeOf([&] { m.identifyDevice(); }), 10101);
}

// Option word bits set their flags; the PCS band flags follow the model family.
TEST_F(T640Test, TheOptionWordSetsFlagsAndTheFamilyRuleChoosesThePcsBands) {
  struct Case {
    const char* model;
    int word;
    int us, korean;
  } cases[] = {
      {"T645", 4136, 1, 0},         {"T645", 4136 + 0x800, 0, 1}, {"T690", 4136 + 0x800, 1, 0},
      {"T695", 4136, 0, 1},         {"T640", 4136 + 0x400, 1, 1}, {"T690", 4136 + 0x400, 1, 1},
      {"T620", 4136 + 0x400, 0, 0}, {"T645", 0x20 + 0x800, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.word));
    MT640 fresh;
    fresh.transport = &fake;
    fake.answer("*IDN?", std::string("DRNW,") + c.model + ",1234,1.05");
    fake.answer(":DIAG:OPT:STAT?", std::to_string(c.word));
    fresh.svCheckOption();
    EXPECT_EQ(fresh.usPcsBand, c.us);
    EXPECT_EQ(fresh.koreanPcsBand, c.korean);
    EXPECT_EQ(fresh.sv_option_cdma, 1);
    EXPECT_EQ(fresh.optionWordFlags[3], (c.word & 8) != 0 ? 1 : 0);
    EXPECT_EQ(fresh.optionWordFlags[12], (c.word & 0x1000) != 0 ? 1 : 0);
    EXPECT_TRUE(fresh.runFlags[CommonTechnology::kOptionsRead]);
  }
  // 4136 = 0x1000 + 0x20 + 0x8: radio configuration, CDMA (flag 5) and dual-band PCS only.
  fake.log.clear();
  fake.answer("*IDN?", "DRNW,T645,1234,1.05");
  fake.answer(":DIAG:OPT:STAT?", "4136");
  m.svCheckOption();
  EXPECT_EQ(m.equip, "DRNWT645, SN:1234, FW:1.05");
  EXPECT_EQ(m.firmwareVersionText, "1.0");
  EXPECT_EQ(m.instrumentModel, "T645");
  EXPECT_EQ(m.serialNumber, "1234");
  for (int bit = 0; bit < 13; ++bit)
    EXPECT_EQ(m.optionWordFlags[static_cast<size_t>(bit)], bit == 3 || bit == 5 || bit == 12 ? 1 : 0) << bit;
  EXPECT_EQ(fake.log, (vs{"CONNECT", "CMD *CLS [noreply]", "ASK *IDN?", "ASK :DIAG:OPT:STAT?", "DISCONNECT"}));
  // Flags are only ever set: a later word without the bits keeps them.
  fake.answer(":DIAG:OPT:STAT?", "0");
  m.svCheckOption();
  EXPECT_EQ(m.optionWordFlags[12], 1);
  EXPECT_EQ(m.usPcsBand, 1);
}

TEST_F(T640Test, TheErrorQueueIsReadUntilTheExactNoErrorAnswerAtMostTwentyTimes) {
  fake.queue(":SYST:ERR?", {"-113,\"Undefined header\"", "-222,\"Data out of range\"", "0,\"No error\""});
  EXPECT_EQ(m.getInternalErrorQueue(), (vs{"-113,\"Undefined header\"", "-222,\"Data out of range\""}));
  fake.log.clear();
  fake.answer(":SYST:ERR?", "No error");
  EXPECT_EQ(m.getInternalErrorQueue().size(), 20u);
  EXPECT_EQ(fake.exchanges().size(), 20u);
}

// Draining the queue stops the run after 20 errors; an emptied queue leaves an operator's Stop.
TEST_F(T640Test, ClearingTheErrorQueueNeverClearsAStop) {
  vs results;
  fake.answer(":SYSTEM:ERROR?", "-222,\"Data out of range\"");
  m.stopFlag = false;
  m.ClearSysErrors(results);
  EXPECT_EQ(fake.exchanges().size(), 20u);
  EXPECT_TRUE(m.stopFlag);
  fake.log.clear();
  fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  m.ClearSysErrors(results);
  EXPECT_EQ(fake.exchanges().size(), 1u);
  EXPECT_TRUE(m.stopFlag);
}

// An error: one data line, the abort row, one failure, the run stopped and no reset; during the
// automatic coupling the data line only.
TEST_F(T640Test, ASystemErrorAbortsTheTestWithoutAReset) {
  m.Sv_Pfc = 0;
  fake.queue(":SYST:ERR?", {"-222,\"Data out of range\"", "0,\"No error\""});
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("SYST_ERROR,,,,", 0), 0u) << results[0];
  EXPECT_NE(results[0].find(",-222,\"Data out of range\""), std::string::npos);
  const auto logged = log.messages("T640", "INFO");
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "SYSTEM:ERR.Queue: -222,\"Data out of range\""), 1);
  EXPECT_EQ(events.withPrefix("RESULT"), vs{"RESULT System Error - Test Aborted,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.failureCodes, "9-0,");
  for (const std::string& e : fake.exchanges()) EXPECT_EQ(e.find("RST"), std::string::npos) << e;

  MT640 coupling;
  drivertest::HookedEventLog quiet{coupling};
  coupling.transport = &fake;
  coupling.autoCouplingActive = 1;
  fake.queue(":SYST:ERR?", {"-222,\"Data out of range\"", "0,\"No error\""});
  results.clear();
  EXPECT_EQ(coupling.svCheckSystemError(results), 1);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(quiet.withPrefix("RESULT").empty());
  EXPECT_FALSE(coupling.stopFlag);
  EXPECT_EQ(coupling.Sv_Pfc, 0);

  // An operating-system fault: the fatal row and the abort row, two failures, no data line.
  MT640 fatal;
  drivertest::HookedEventLog fatalEvents{fatal};
  std::string box;
  struct Box {
    std::string* text;
    void on(std::string t) { *text = t; }
  } boxHook{&box};
  fatal.hook_systemErrorEvent(&boxHook, &Box::on);
  fatal.transport = &fake;
  fake.queue(":SYST:ERR?", {"-300,\"QNX: process fault\"", "0,\"No error\""});
  results.clear();
  EXPECT_EQ(fatal.svCheckSystemError(results), 1);
  fatal.unhook_systemErrorEvent(&boxHook, &Box::on);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(box,
            "FATAL ERROR !\nPlease restart the program\nand reboot your test equipment!\nThe test will be stopped ...");
  EXPECT_EQ(fatalEvents.withPrefix("RESULT"),
            (vs{"RESULT FATAL ERROR !!!,,,,,FAIL", "RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(fatal.Sv_Pfc, 2);
  EXPECT_EQ(fatal.failureCodes, "9-0,");

  // An empty queue: nothing at all.
  fake.answer(":SYST:ERR?", "0,\"No error\"");
  results.clear();
  MT640 clean;
  clean.transport = &fake;
  EXPECT_EQ(clean.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(clean.stopFlag);
}

TEST_F(T640Test, TheCalibrationDateIsReadAsMonthNameDayAndYear) {
  struct Case {
    const char* answer;
    int year, month, day;
  } cases[] = {
      {"\"MAR 07, 2008\"", 2008, 3, 7},
      {"\"dec 31, 2010\"\n", 2010, 12, 31},
      {"\"XYZ 07, 2008\"", 2008, 0, 7},
      {"2008-03-07", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.log.clear();
    fake.answer(":CAL:DATE?", c.answer);
    const SYSTEMTIME date = m.COMMON_CalibrationAsk();
    EXPECT_EQ(date.wYear, c.year);
    EXPECT_EQ(date.wMonth, c.month);
    EXPECT_EQ(date.wDay, c.day);
    EXPECT_EQ(fake.log.back(), "DISCONNECT");
  }
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_CalibrationAsk(); }), 10103);
}

// The PCS, dual-band and handoff texts by the instrument's family and band flags; the built-in
// texts stand in for a missing MissingOption.ini.
TEST_F(T640Test, AMissingOptionIsReportedByTheFamilysTexts) {
  struct Case {
    const char* option;
    const char* model;
    int dual, us, korean;
    vs texts;
  } cases[] = {
      {"US_PCS", "T640", 0, 0, 0, {"FEX (PCS) Option"}},
      {"US_PCS", "T640", 1, 0, 0, {"Dual Band PCS Option"}},
      {"US_PCS", "T690", 0, 0, 0, {"FEX (PCS) Option", "Dual Band PCS Option"}},
      {"KOR_PCS", "T645", 0, 0, 0, {"FEX (PCS) Option", "Dual Band PCS Option"}},
      {"KOR_PCS", "T690", 0, 0, 0, {"FEX (PCS) Option"}},
      {"KOR_PCS", "T690", 1, 0, 0, {"Dual Band PCS Option"}},
      {"HYPER_BAND_HANDOFF", "T640", 0, 1, 1, {"FEX (PCS) Option", "Hyper Band Handoff Option"}},
      {"HYPER_BAND_HANDOFF", "T640", 1, 0, 1, {"Dual Band PCS Option", "Hyper Band Handoff Option"}},
      {"HYPER_BAND_HANDOFF", "T640", 1, 1, 0, {"Hyper Band Handoff Option"}},
      {"HYPER_BAND_HANDOFF", "T695", 1, 1, 0, {"Dual Band PCS Option", "Hyper Band Handoff Option"}},
      {"CDMA2000", "T640", 1, 1, 1, {"CDMA2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.model);
    MT640 fresh;
    drivertest::HookedEventLog seen{fresh};
    fresh.instrumentModel = c.model;
    fresh.serialNumber = "1234";
    fresh.optionWordFlags[3] = c.dual;
    fresh.usPcsBand = c.us;
    fresh.koreanPcsBand = c.korean;
    fresh.getMissingOption(c.option);
    vs expected;
    for (const std::string& text : c.texts)
      expected.push_back("MISSINGOPTION " + std::string(c.model) + "|1234|" + text);
    EXPECT_EQ(seen.withPrefix("MISSINGOPTION"), expected);
    EXPECT_EQ(seen.withPrefix("RESULT"), vs{"RESULT Missing Option,,,,,FAIL"});
    EXPECT_EQ(fresh.Sv_Pfc, 1);
  }
}

// The script's start on the serial line: "*CLS", "*RST" and the call processing off, no reply
// read after the commands, no audio or result-format commands and no error-queue read.
TEST_F(T640Test, TheScriptStartResetsTheSetAndTheRunMembers) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  MT640 fresh;
  drivertest::HookedEventLog seen{fresh};
  fresh.transport = &fake;
  fresh.stopFlag = true;
  fresh.Sv_Pfc = 4;
  fresh.controlBand = "KPCS";
  fresh.cdmaRegistrationAnswer = "kept";
  fake.answer(":CALL:FCC OFF;*OPC?", "1");
  fake.log.clear();
  drivertest::FakeTime::sleeps.clear();
  fresh.InitProgram();
  EXPECT_EQ(fake.log, (vs{"CONNECT", "CMD *CLS [noreply]", "CMD *RST [noreply]", "ASK :CALL:FCC OFF;*OPC?"}));
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>{1000, 1000}));
  EXPECT_FALSE(fresh.stopFlag);
  EXPECT_EQ(fresh.controlBand, "US800");
  EXPECT_EQ(fresh.resultPrefix, "0,0,0,0");
  EXPECT_EQ(fresh.Imei, std::string(15, 'x'));
  EXPECT_EQ(fresh.gsmLevelTables[1][29], 36);
  EXPECT_EQ(fresh.cdmaRegistrationAnswer, "kept");
  // The missing standard limit file is a failure of the run that starts.
  EXPECT_EQ(fresh.Sv_Pfc, 1);
  fresh.transport = nullptr;
  EXPECT_EQ(codeOf([&] { fresh.InitProgram(); }), 10103);
}

TEST_F(T640Test, TheResetTurnsEveryFailureIntoAProductModuleException) {
  m.svReset();
  EXPECT_EQ(fake.exchanges(), (vs{"ASK :CALL:FCC OFF;*OPC?", "ASK *RST;*OPC?"}));
  fake.failing = true;
  EXPECT_EQ(codeOf([&] { m.svReset(); }), 10100);
}

// The battery test is refused with a FAIL row that counts nothing; the Bluetooth test tells the
// operator when it is switched on, without a transport too.
TEST_F(T640Test, TheBatteryAndBluetoothTestsAreRefused) {
  m.Sv_Pfc = 0;
  vs results;
  m.COMMON_BatteryTest(results);
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Battery Test not implmented for T640,,,,,FAIL",
                                             "RESULT Battery Test not implmented for T640,,,,,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_TRUE(m.failureCodes.empty());
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(fake.log.empty());

  m.transport = nullptr;
  for (int mode : {0, 1, 2}) {
    events.events.clear();
    m.bluetoothTestMode = mode;
    m.COMMON_bluetooth(results);
    EXPECT_EQ(events.withPrefix("CONTINUE"),
              mode == 0
                  ? vs{}
                  : vs{"CONTINUE Bluetooth test isn't supported by T640.\n\nPlease, disable it in the Config Tab."})
        << mode;
  }
}

TEST_F(T640Test, TimeStampsAreTakenWithoutATransportAndTestFinishedSwitchesTheCallProcessingOff) {
  vs results;
  m.transport = nullptr;
  time.now = 5000;
  m.callActive = 0;
  EXPECT_EQ(codeOf([&] { m.COMMON_timeStamp("Call established", results); }), 10103);
  EXPECT_EQ(m.callActive, 1);
  EXPECT_GT(m.Start_measurement_time, 0.0);
  EXPECT_EQ(codeOf([&] { m.COMMON_timeStamp("Test finished", results); }), 10103);
  EXPECT_FALSE(m.stopFlag);

  m.transport = &fake;
  m.COMMON_timeStamp("Test finished", results);
  EXPECT_EQ(fake.exchanges(), vs{"CMD :CALL:FCC OFF [noreply]"});
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(results.empty());
}

// The end of the run preloads only a CDMA network; any other gives the progress at 25 and its end.
TEST_F(T640Test, TheEndOfTheRunPreloadsNoOtherNetworkThanCdma) {
  m.preloadTechnology = "GSM";
  m.COMMON_getLocal({});
  EXPECT_EQ(events.events, (vs{"RESULT Test finished", "CURRENT 25 preloading system...", "CURRENT -1 "}));
  EXPECT_TRUE(fake.log.empty());
  events.events.clear();
  m.preloadTechnology.clear();
  m.COMMON_getLocal({});
  EXPECT_EQ(events.events, (vs{"RESULT Test finished", "CURRENT -1 "}));
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_getLocal({}); }), 10103);
}

// The interfaces by technology.
TEST_F(T640Test, TheFrameOffersCdmaAndAmps) {
  for (const char* t : {"COMMON", "PRODUCTMODULE", "CDMA", "AMPS"}) EXPECT_TRUE(m.supportsTechnology(t)) << t;
  for (const char* t : {"GSM", "GPRS", "EDGE", "WCDMA", "EVDO", "TDSCDMA", "cdma"}) {
    EXPECT_FALSE(m.supportsTechnology(t)) << t;
    m.selectTechnology(t);
    EXPECT_EQ(m.getModuleReference(), nullptr) << t;
  }
  for (const char* t : {"USB/RS232", "GPIB"}) EXPECT_TRUE(m.supportsTransport(t)) << t;
  EXPECT_FALSE(m.supportsTransport("TCP"));
  m.selectTechnology("CDMA");
  EXPECT_EQ(m.getModuleReference(), static_cast<CDMATechnology*>(&m));
  m.selectTechnology("AMPS");
  EXPECT_EQ(m.getModuleReference(), static_cast<AMPSTechnology*>(&m));

  vs results;
  std::string text;
  // The wrapper's transport check comes first.
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.CDMA_cdmaNetwork(results); }), 10103);
}

TEST(T640StepArguments, TheCallStepsFillInTheirWordDefaults) {
  struct Reg {
    vs args;
    int timeout, retry;
  } regs[] = {{{}, 115, 0}, {{""}, 115, 0}, {{"30"}, 30, 0}, {{"30", "2"}, 30, 2}, {{"", "1"}, 115, 1}};
  for (const Reg& r : regs) {
    const t640::RegistrationArguments a = t640::registrationArguments(r.args);
    EXPECT_EQ(a.timeout, r.timeout) << ::testing::PrintToString(r.args);
    EXPECT_EQ(a.retry, r.retry) << ::testing::PrintToString(r.args);
  }
  struct Call {
    vs args;
    bool ok;
    const char *print, *number, *timeout;
  } calls[] = {
      {{}, true, "0", "", "120"},
      {{"1"}, true, "1", "", "120"},
      {{"1", "5551234"}, true, "1", "5551234", "120"},
      {{"1", "5551234", "60"}, true, "1", "5551234", "60"},
      {{"1", "2", "3", "4"}, false, "", "", ""},
  };
  for (const Call& c : calls) {
    t640::CallArguments a;
    ASSERT_EQ(t640::callArguments(c.args, a), c.ok) << ::testing::PrintToString(c.args);
    if (!c.ok) continue;
    EXPECT_EQ(a.printSwitch, c.print);
    EXPECT_EQ(a.number, c.number);
    EXPECT_EQ(a.timeout, c.timeout);
  }
  EXPECT_EQ(t640::kFerPollLimit, 50);
}

}  // namespace

namespace {

// Every number the print program can read, element by element in the table's fixed order (an
// element without a number stays empty).
std::vector<std::optional<double>> printNumbers(CommonTechnology& data) {
  std::vector<std::optional<double>> numbers;
  for (const rundata::Field& f : rundata::fields()) {
    if (f.kind == rundata::Kind::Text || f.kind == rundata::Kind::TextList || f.address == nullptr) continue;
    const int rows = f.rows == 0 ? 1 : f.rows;
    const int cols = f.cols == 0 ? 1 : f.cols;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        double value = 0;
        const int ii = f.rows == 0 ? -1 : i * (f.indexDivisor == 0 ? 1 : f.indexDivisor);
        if (rundata::getNumber(data, f, value, ii, f.cols == 0 ? -1 : j))
          numbers.emplace_back(value);
        else
          numbers.emplace_back();
      }
  }
  return numbers;
}

// The T640's limit table: the shared items less those of the technologies and band classes it does
// not offer.
bool t640Item(const std::string& name) {
  for (const char* prefix : {"TDSCDMA", "HSDPA", "LTE", "Inner Loop (Sequence", "WCDMA Frequency Error", "WCDMA ACLR"})
    if (name.rfind(prefix, 0) == 0) return false;
  for (const char* part : {"AWS", "IMT2000", "AGPS"})
    if (name.find(part) != std::string::npos) return false;
  for (const char* other :
       {"GSM Sensitivity", "EDGE Error Vector Magnitude 95th%", "EDGE Origin Offset", "EDGE Burst Length",
        "EDGE Burst Length Bits", "EDGE Phase Error RMS", "EDGE Phase Error Peak"})
    if (name == other) return false;
  return true;
}

// Each item of the T640's table sets exactly its two print-program values from the line's first two
// values (a third is ignored); every other item changes nothing.
TEST(T640Limits, EachOfThe279ItemsReachesItsPrintValuesAndNoOtherItemChangesAnything) {
  drivertest::FakeTime time;
  MT640 m;
  EXPECT_EQ(m.wifiCounts[0], 1);
  EXPECT_EQ(m.wifiCounts[1], 10);
  int accepted = 0;
  int k = 0;
  for (const std::string& name : limitcatalogue::itemNames()) {
    SCOPED_TRACE(name);
    const int lower = 1000 + k, upper = 3000 + k;
    ++k;
    const auto before = printNumbers(m);
    m.settingsLines = {std::to_string(lower) + ".25", std::to_string(upper), "77"};
    m.initLimit(name);
    const auto after = printNumbers(m);
    ASSERT_EQ(after.size(), before.size());
    std::vector<double> changed;
    for (size_t e = 0; e < after.size(); ++e) {
      ASSERT_EQ(after[e].has_value(), before[e].has_value());
      if (after[e] && *before[e] != *after[e]) changed.push_back(*after[e]);
    }
    if (!t640Item(name)) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    ++accepted;
    std::sort(changed.begin(), changed.end());
    if (name == "WiFi Ping")
      EXPECT_EQ(changed, (std::vector<double>{double(lower)}));  // the count stays 10, the fraction is dropped
    else
      EXPECT_EQ(changed, (std::vector<double>{lower + 0.25, double(upper)}));
  }
  EXPECT_EQ(accepted, 279);
  EXPECT_EQ(m.wifiCounts[1], 10);
}

}  // namespace

namespace {

// The carrier keys: "CDMA BAND&" sets four band texts at once; the numbers and texts of the
// control channel and the EV-DO network.
TEST(T640Settings, CarrierKeysSetTheBandsAndTheNetworkValues) {
  drivertest::FakeTime time;
  MT640 m;
  EXPECT_EQ(m.cdmaControlChannel, 25.0);
  EXPECT_EQ(m.cdmaSid, 300);
  EXPECT_EQ(m.controlBand, "US800");
  auto carrier = [&](const std::string& key, const std::string& value) {
    m.settingsLines = {value};
    m.svReadCarrierSettingsSwitch(key);
  };
  struct Band {
    const char* value;
    const char *primary, *secondary, *control, *text;
  } bands[] = {
      {"US800", "CELL", "PCS", "CELL", "CELL"}, {"KPCS", "KOR", "PCS", "KOR", "KOR"},
      {"USPCS", "PCS", "CELL", "PCS", "PCS"},   {"NMT450", "NMT450", "CELL", "NMT450", "NMT450"},
      {"AWS", "AWS", "CELL", "AWS", "AWS"},     {"IMT2000", "AWS", "CELL", "AWS", "AWS"},
      {"us800", "AWS", "CELL", "AWS", "AWS"},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(b.value);
    carrier("CDMA BAND&", b.value);
    EXPECT_EQ(m.cdmaBand, b.primary);
    EXPECT_EQ(m.cdmaSecondBand, b.secondary);
    EXPECT_EQ(m.carrierBand, b.control);
    EXPECT_EQ(m.controlBand, b.text);
  }
  carrier("CDMA CONTROL CHANNEL", "283.5");
  EXPECT_EQ(m.cdmaControlChannel, 283.5);
  carrier("EVDO CONTROL CHANNEL", "589.7");
  EXPECT_EQ(m.evdoControlChannel, 589.0);
  carrier("CDMA SID", "4145x");
  EXPECT_EQ(m.cdmaSid, 4145);
  carrier("CDMA NID", "65535");
  EXPECT_EQ(m.cdmaNid, "65535");
  carrier("EVDO SECTOR ID$", "ABC");
  EXPECT_EQ(m.sectorId, "ABC");
  carrier("cdma sid", "1");
  EXPECT_EQ(m.cdmaSid, 4145);
}

// The phone keys: the T640 knows sixteen; the "\xA7" is part of the key; texts need a value.
TEST(T640Settings, PhoneKeysOfTheT640) {
  drivertest::FakeTime time;
  MT640 m;
  auto phone = [&](const std::string& key, const std::string& value) {
    m.settingsLines = value.empty() ? std::vector<std::string>{} : std::vector<std::string>{value};
    m.svReadMobileSettingsSwitch(key);
  };
  phone("CDMA MINIMUM BASE POWER\xA7", "-104.5");
  EXPECT_EQ(m.cdmaMinimumBasePower, -104.5);
  phone("CDMA MINIMUM BASE POWER", "-90");
  EXPECT_EQ(m.cdmaMinimumBasePower, -104.5);
  phone("CDMA TEXT$", "");
  EXPECT_EQ(m.CM_Line, "CDMA network activated");
  phone("CDMA TEXT$", "Switch the phone on");
  EXPECT_EQ(m.CM_Line, "Switch the phone on");
  EXPECT_TRUE(m.runFlags[CommonTechnology::kEvdoConnectByPage]);
  phone("EVDO CONNECT TYPE&", "page");
  EXPECT_FALSE(m.runFlags[CommonTechnology::kEvdoConnectByPage]);
  phone("EVDO CONNECT TYPE&", "PAGE");
  EXPECT_TRUE(m.runFlags[CommonTechnology::kEvdoConnectByPage]);
  phone("EVDO POWER CLASS KPCS&", "3.9");
  EXPECT_EQ(m.evdoPowerClassKpcs, 3.0);
  // An EV-DO text starting with "FAIL_POPUP=" is a text like any other on the T640.
  phone("EVDO TEXT$", "FAIL_POPUP=Look");
  EXPECT_EQ(m.evdoStatusText, "FAIL_POPUP=Look");
  EXPECT_FALSE(m.runFlags[CommonTechnology::kEvdoFailPopup]);
  // Keys of the T610 family the T640 does not know.
  const double aws = m.evdoPowerClassAws;
  phone("EVDO POWER CLASS AWS&", "1");
  EXPECT_EQ(m.evdoPowerClassAws, aws);
  const bool evdoOnly = m.runFlags[CommonTechnology::kEvdoOnlyMode];
  phone("EVDO PHONE MODE&", evdoOnly ? "BOTH" : "EVDO ONLY MODE");
  EXPECT_EQ(m.runFlags[CommonTechnology::kEvdoOnlyMode], evdoOnly);
}

}  // namespace

namespace {

// The phone record as the T640 reads it, and its phone-database entry.
struct T640Record : ::testing::Test, drivertest::TempProgramFolder {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  drivertest::FakeTransport fake{"USB/RS232"};
  MT640 m;
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  T640Record() {
    m.transport = &fake;
    fake.connected = true;
    m.phoneDbFile = "xxx.1";
    m.Imei = "490154203237518";
    host.decisions = {1};
  }
  void cplFile(const std::string& name, const vs& lines) { fixtures::writeCplDbFile(dir.path(), name, lines); }
  std::string readCpl(const std::string& name) { return testsupport::readFile(dir.path() / "Data" / "CPL_DB" / name); }
  std::vector<double> printArray(const std::string& name) {
    const rundata::Field* f = rundata::find(name);
    std::vector<double> values;
    for (int i = 0; f != nullptr && i < 3; ++i) {
      double v = -1;
      rundata::getNumber(m, *f, v, i);
      values.push_back(v);
    }
    return values;
  }
};

// Each of the 52 coupling keys fills its table under the selected coupler (lower case taken); the
// AWS, IMT-2000, TD-SCDMA and A-GPS keys of the family are not read.
TEST_F(T640Record, TheFiftyTwoCouplingKeysAreReadAndTheOthersAreNot) {
  struct Key {
    const char* key;
    const char* member;
  };
  std::vector<Key> keys;
  static std::vector<std::string> names;
  names.clear();
  for (const char* band : {"450", "800", "850", "900", "1800", "1900", "E900", "R900"})
    for (const char* side : {"RX", "TX"}) names.push_back(std::string(side) + band);
  for (int band = 1; band <= 10; ++band)
    for (const char* side : {"DL", "UL"})
      names.push_back(std::string(side) + "WCDMA" + (band == 1 ? "" : std::to_string(band)));
  for (const char* band : {"NMT450", "KPCS", "USPCS", "US800"})
    for (const char* side : {"RX", "TX"}) names.push_back(std::string(side) + band);
  const size_t plain = names.size();
  for (const char* band : {"NMT450", "KPCS", "USPCS", "US800"})
    for (const char* side : {"RX", "TX"}) names.push_back(std::string("EVDO") + side + band);
  ASSERT_EQ(names.size(), 52u);
  vs record = {"[M]", "RX900=99,99,99", "(C716)"};
  for (size_t i = 0; i < names.size(); ++i) {
    std::string key = names[i];
    if (i % 5 == 0)
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    record.push_back(key + "=" + std::to_string(i) + ".5," + std::to_string(i + 100) + "," + std::to_string(i + 200));
  }
  for (const char* other :
       {"RXAWS=1,2,3", "TXIMT2000=4,5,6", "EVDORXAWS=7", "EVDOTXIMT2000=8", "DLTDSCDMA39=5,6,7", "AGPS=12.5"})
    record.push_back(other);
  cplFile("xxx.1", record);
  m.couplerType = "(C716)";
  m.getMobileParameter("M");
  for (size_t i = 0; i < names.size(); ++i) {
    // The EV-DO tables' print names put "_" before the band.
    std::string member = names[i];
    if (i >= plain) member = member.substr(0, 6) + "_" + member.substr(6);
    EXPECT_EQ(printArray(member), (std::vector<double>{i + 0.5, i + 100.0, i + 200.0})) << names[i];
  }
  for (const char* member : {"RXAWS", "TXIMT2000", "EVDORX_AWS", "EVDOTX_IMT2000", "DLTDSCDMA_39"})
    EXPECT_EQ(printArray(member), (std::vector<double>{0, 0, 0})) << member;
  EXPECT_EQ(m.couplingHostValue, 40.0);
}

// YES to the X-Y shuttle question of the TCK coupler takes the record's X-Y tag; NO stops the test.
TEST_F(T640Record, TheTckCouplerTakesTheRecordsXyShuttleOrStops) {
  cplFile("xxx.1", {"[M]", "(C718SBC721XY)", "RXUS800=12,12.5,13", "POSITION=3B"});
  cplFile("luc.1", {"(SBC73132TCK)"});
  m.couplerType = "(SBC73132TCK)";
  m.getMobileParameter("M");
  EXPECT_EQ(m.couplerType, "(C718SBC721XY)");
  EXPECT_EQ(m.RXUS800[1], 12.5);
  EXPECT_EQ(m.CoupPos, "3B");
  EXPECT_EQ(host.only("DECISION").size(), 1u);
  EXPECT_FALSE(m.stopFlag);

  m.couplerType = "(SBC73132TCK)";
  host.decisions = {2};
  m.getMobileParameter("M");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.couplerType, "(SBC73132TCK)");
  EXPECT_EQ(m.RXUS800[1], 0.0);
}

// The phone-database entry takes the first 15 characters as they are (no check digit), reads the
// user's tables, and always shows the phone with its coupler position.
TEST_F(T640Record, ThePhoneEntryIdentifiesThePhoneFromTheUserTables) {
  cplFile("TAC6USER.DAT", {"-7,MPUSER.DAT", "-8,Compare 8 digits", "49015420,PHONE A", "-9,STD"});
  host.msParam["MPUSER.DAT|[PHONE A]"] = "x;PHONE A;3B;(C716)";
  host.records["MPUSER.DAT|[PHONE A]"] = {"[PHONE A]", "(C716)", "POSITION=3B", "RXUS800=1,2,3"};
  m.couplerType = "(C716)";
  m.couplingFactorSource = 0;
  m.displayPhoneRecognition = 0;
  m.svGetMobileDbEntry("49015420323751899");
  EXPECT_EQ(m.phoneIdentified, 1);
  EXPECT_EQ(m.PhoneType, "PHONE A");
  EXPECT_EQ(m.imeiTac8, "49015420");
  EXPECT_EQ(m.RXUS800[2], 3.0);
  const vs shown = host.only("PHONEDUT");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "PHONEDUT|PHONE A  ;  Pos: 3B\n\rIMEI: 490154203237518|");
  EXPECT_EQ(host.only("PRINTINFO").size(), 1u);
}

}  // namespace

namespace {

// A test set whose level read-back follows the last level set, unless it sticks at a level.
class LevelTransport : public drivertest::FakeTransport {
 public:
  using FakeTransport::FakeTransport;
  std::string level = "-100";
  std::string stuckAt;
  std::string callType = "CDMA";
  void sendSCPICmd(std::string command, bool readReply) override {
    FakeTransport::sendSCPICmd(command, readReply);
    const std::string head = ":SOUR:POW:LEV ";
    if (command.rfind(head, 0) == 0 && level != stuckAt) level = command.substr(head.size());
  }
  std::string sendSCPIAsk(std::string command) override {
    const std::string answer = FakeTransport::sendSCPIAsk(command);
    if (command == ":SOUR:POW:LEV?") return level;
    if (command == ":CALL:TYPE?") return callType;
    return answer.empty() ? "0,\"No error\"" : answer;
  }
};

struct T640Coupling : ::testing::Test, drivertest::TempProgramFolder {
  drivertest::FakeTime time;
  testsupport::LogCapture log;
  LevelTransport fake{"USB/RS232"};
  MT640 m;
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  vs results;
  T640Coupling() {
    m.transport = &fake;
    fake.connected = true;
    m.Imei = "490154203237518";
    drivertest::FakeTime::sleeps.clear();
  }
  // The commands sent, without the queries.
  vs commands() const {
    vs out;
    for (const std::string& e : fake.exchanges())
      if (e.rfind("CMD ", 0) == 0) out.push_back(e.substr(4, e.size() - 4 - std::string(" [noreply]").size()));
    return out;
  }
  void cplFile(const std::string& name, const vs& lines) { fixtures::writeCplDbFile(dir.path(), name, lines); }
};

const vs kStoreAndSwitchOn = {":CAL:CABL:SAVE 1", ":CAL:CABL:SAVE 2", ":CAL:CABL:SAVE 3", ":CAL:CABL:SEL 1",
                              ":CAL:CABL:COMP ON"};

vs withStores(vs first) {
  first.insert(first.end(), kStoreAndSwitchOn.begin(), kStoreAndSwitchOn.end());
  return first;
}

// Frequency/loss pairs by band range; a missing direction takes the other's; PCS data only for a
// set with a PCS band.
TEST_F(T640Coupling, CouplingDataFillsTheCableCompensation) {
  struct Case {
    vs args;
    int usPcs;
    vs sent;
  } cases[] = {
      {{"836", "2.0", "881", "2.5"}, 0, withStores({":CAL:CABL:DATA:REC:CELL 2.0", ":CAL:CABL:DATA:TRAN:CELL 2.5"})},
      {{"836", "2"}, 0, withStores({":CAL:CABL:DATA:REC:CELL 2.0", ":CAL:CABL:DATA:TRAN:CELL 2.0"})},
      {{"1880", "3.1"}, 0, kStoreAndSwitchOn},
      {{"1880", "3.1", "1960", "3.25"}, 1, withStores({":CAL:CABL:DATA:REC:PCS 3.1", ":CAL:CABL:DATA:TRAN:PCS 3.2"})},
      {{"836", "2.0", "836", "4", "881"},
       0,
       withStores({":CAL:CABL:DATA:REC:CELL 4.0", ":CAL:CABL:DATA:TRAN:CELL 4.0"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fake.log.clear();
    m.usPcsBand = c.usPcs;
    m.stopFlag = false;
    m.COMMON_couplingData(c.args, results);
    EXPECT_EQ(commands(), c.sent);
    EXPECT_FALSE(m.stopFlag);
    EXPECT_TRUE(m.cableCompensation);
  }
}

// Data without a usable pair, or with a field that is not wholly a number, is illegal: a marked
// buffer line, the FAIL row, the test stopped and nothing sent.
TEST_F(T640Coupling, IllegalCouplingDataSendsNothingAndStops) {
  for (const vs& args : std::vector<vs>{
           {"836", "35"}, {"450", "2"}, {"836;*RST", "2"}, {"836", "2\"0"}, {"836", "2\n"}, {"836", "-1"}, {}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    fake.log.clear();
    host.events.clear();
    results.clear();
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.COMMON_couplingData(args, results);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(host.only("RESULT"), vs{"RESULT|ILLEGAL COUPLING_DATA,,,,,FAIL"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("CDMA_COUPLING_DATA,", 0), 0u) << results[0];
    EXPECT_EQ(results[0].substr(results[0].size() - 5), ",*,,,") << results[0];
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_FALSE(m.cableCompensation);
  }
}

// A level out of range, or not wholly a number, is a bad parameter: nothing goes out; the level
// is reported as read.
TEST_F(T640Coupling, AnIllegalBaseLevelIsABadParameter) {
  std::vector<std::string> illegal;
  struct Hook {
    std::vector<std::string>* texts;
    void on(std::string t) { texts->push_back(t); }
  } hook{&illegal};
  m.hook_illegalLevelEvent(&hook, &Hook::on);
  for (const char* level : {"-130", "-60;*RST", "-20"}) {
    SCOPED_TRACE(level);
    fake.log.clear();
    results.clear();
    m.stopFlag = false;
    m.CheckSetCDMALevel(level, results);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.resultsBuffer[15], "strLevel");
    EXPECT_EQ(m.resultsBuffer[16], level);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("CDMA_BAD_PARAM,", 0), 0u);
    EXPECT_EQ(illegal.back(), std::string("    ILLEGAL BASE LEVEL = ") + level + " !");
  }
  m.unhook_illegalLevelEvent(&hook, &Hook::on);
  EXPECT_EQ(host.only("RESULT"),
            (vs{"RESULT|Base Level: -130.0", "RESULT|Base Level: -60.0", "RESULT|Base Level: -20.0"}));
}

// A phone without CDMA coupling tables: the coupling-loss step fails and stops the test.
TEST_F(T640Coupling, TheCouplingLossStepIsRefused) {
  m.Sv_Pfc = 0;
  m.COMMON_couplingLoss("cable", results);
  EXPECT_EQ(host.only("PRINTINFO"), vs{"PRINTINFO|COUPLING_LOSS Script command is not supported by T640.\nTest will "
                                       "be aborted."});
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Command not supported,,,,,FAIL"});
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(m.failureCodes.empty());
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{1000});
}

TEST_F(T640Coupling, AutomaticCouplingNeedsTheCdmaEvdoNetwork) {
  m.Sv_Pfc = 0;
  m.stopFlag = false;
  vs r;
  m.CDMA_CouplingAuto("CDMA", r);
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Network for Auto-Coupling,,,,,FAIL"});
  EXPECT_EQ(host.only("CONTINUE").size(), 1u);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(commands().empty());
}

// The phone's values from its record: RX to the transmit side, TX to the receive side, one store
// per channel index; the user file is created with CR LF lines.
TEST_F(T640Coupling, TheUserCouplingDataWritesThePhonesValuesIntoTheThreeStores) {
  m.Subgroup = "PHONE A";
  m.Group = "Maker";
  m.couplerType = "(C716)";
  m.controlBand = "CELL";
  host.msParam["MPCUSER.DAT|[PHONE A]"] = "x;PHONE A;3B";
  cplFile("xxx.1", {"[PHONE A]", "DATAMODES=CDMA", "(C716)", "RXUS800=12.0,12.5,13.0", "TXUS800=11.0,11.5,12.0"});
  m.CDMA_CouplingAuto("CDMA/EVDO", results);
  EXPECT_EQ(commands(), (vs{":CAL:CABL:DATA:REC:CELL 11", ":CAL:CABL:DATA:TRANSMIT:CELL 12", ":CAL:CABL:SAVE 1",
                            ":CAL:CABL:DATA:REC:CELL 11.5", ":CAL:CABL:DATA:TRANSMIT:CELL 12.5", ":CAL:CABL:SAVE 2",
                            ":CAL:CABL:DATA:REC:CELL 12", ":CAL:CABL:DATA:TRANSMIT:CELL 13", ":CAL:CABL:SAVE 3",
                            ":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON"}));
  EXPECT_EQ(m.autoCouplingNetwork, "CDMA");
  EXPECT_TRUE(m.cableCompensation);
  EXPECT_TRUE(host.only("DECISION").empty());
  const std::string header = testsupport::readFile(dir.path() / "Data" / "CPL_DB" / "MPCUSER.DAT");
  EXPECT_EQ(header.rfind("[REMARKS]\r\nA = ---", 0), 0u) << header;
  EXPECT_NE(header.find("\r\nH = File : MPCUSER.DAT\r\n"), std::string::npos);
  EXPECT_EQ(header.substr(header.size() - 2), "\r\n");

  // A loss above 30 dB goes out as 30, the operator told after that index and the next.
  fake.log.clear();
  host.events.clear();
  host.decisions = {1, 1};
  cplFile("xxx.1", {"[PHONE A]", "DATAMODES=CDMA", "(C716)", "RXUS800=12.0,12.5,13.0", "TXUS800=11.0,31.0,12.0"});
  m.CDMA_CouplingAuto("CDMA/EVDO", results);
  const vs sent = commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), ":CAL:CABL:DATA:REC:CELL 30"), sent.end());
  EXPECT_EQ(host.only("DECISION").size(), 2u);
  EXPECT_NE(host.only("DECISION")[0].find(" is > 30 dB. "), std::string::npos);
  EXPECT_FALSE(m.stopFlag);

  // The NMT-450 band gets 20 dB in every store.
  fake.log.clear();
  m.controlBand = "NMT450";
  host.decisions = {2};
  m.CDMA_CouplingAuto("CDMA/EVDO", results);
  EXPECT_EQ(commands(), (vs{":CAL:CABL:DATA:REC:CELL 20", ":CAL:CABL:DATA:TRANSMIT:CELL 20", ":CAL:CABL:SAVE 1",
                            ":CAL:CABL:DATA:REC:CELL 20", ":CAL:CABL:DATA:TRANSMIT:CELL 20", ":CAL:CABL:SAVE 2",
                            ":CAL:CABL:DATA:REC:CELL 20", ":CAL:CABL:DATA:TRANSMIT:CELL 20", ":CAL:CABL:SAVE 3",
                            ":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON"}));
}

// Missing values: NO goes on with 20 dB everywhere, YES stops the test.
TEST_F(T640Coupling, MissingCouplingValuesGoOnWithDefaultsOrStop) {
  m.Subgroup = "PHONE A";
  host.decisions = {2};
  m.messageNoCdmaCpl(false, results);
  for (const double* values : {m.RXUS800, m.TXUS800, m.RXUSPCS, m.TXUSPCS, m.RXKPCS, m.TXKPCS})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], 20.0);
  EXPECT_EQ(m.CoupPos, "default");
  EXPECT_FALSE(m.stopFlag);

  host.decisions = {1};
  m.Sv_Pfc = 0;
  m.messageNoCdmaCpl(false, results);
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|No Coupling Values,,,,,FAIL"});
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(host.only("TESTOVER").size(), 1u);
  EXPECT_EQ(fake.exchanges(), (vs{"ASK :CALL:FCC OFF;*OPC?", "ASK *RST;*OPC?"}));
}

// Below -105 dBm with a call up the level goes down one dB a second; a read-back that sticks ends
// the stepping and is what is reported.
TEST_F(T640Coupling, TheLevelIsLoweredStepByStepDuringACall) {
  m.resultsBuffer[11] = "-100.0";
  m.CheckSetCDMALevel("-110", results);
  vs levels;
  for (const std::string& c : commands()) levels.push_back(c);
  EXPECT_EQ(levels, (vs{":SOUR:POW:LEV -105", ":SOUR:POW:LEV -106.0", ":SOUR:POW:LEV -107.0", ":SOUR:POW:LEV -108.0",
                        ":SOUR:POW:LEV -109.0", ":SOUR:POW:LEV -110.0"}));
  EXPECT_EQ(drivertest::FakeTime::sleeps, (std::vector<int>(6, 1000)));
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Base Level: -110.0"});
  EXPECT_EQ(m.resultsBuffer[11], "-110.0");

  fake.log.clear();
  host.events.clear();
  m.resultsBuffer[11] = "-100.0";
  fake.stuckAt = "-105";
  m.CheckSetCDMALevel("-110", results);
  EXPECT_EQ(commands(), (vs{":SOUR:POW:LEV -105", ":SOUR:POW:LEV -106.0"}));
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Base Level: -105.0"});
  EXPECT_EQ(m.resultsBuffer[11], "-105.0");
}

// An area code that is no finite number is refused as one out of range is, and the phone's area
// code (123) fails only when it is greater than the script's; a word that is no number reads 0.
TEST_F(T640Coupling, TheAreaCodeIsCheckedAndOnlyAGreaterOneFails) {
  fake.answer(":CALL:MDAT:MIN?", "\"1234567890\"");
  const struct {
    const char* word;
    vs rows;
  } cases[] = {
      {"123", {}},
      {"124", {}},
      {"122", {"RESULT|Mobile Area Code,,122,123,,FAIL"}},
      {"NAN", {"RESULT|Mobile Area Code,,NAN,123,,FAIL"}},
      {"0x200", {"RESULT|Mobile Area Code,,0x200,123,,FAIL"}},
      {"1000", {"RESULT|Incorrect Area Code,,,1000,,FAIL"}},
      {"1e999", {"RESULT|Incorrect Area Code,,,1e999,,FAIL"}},
      {"-1e999", {"RESULT|Incorrect Area Code,,,-1e999,,FAIL", "RESULT|Mobile Area Code,,-1e999,123,,FAIL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    host.events.clear();
    m.stopFlag = false;
    m.resultsBuffer[16] = "";
    m.evCdmaCheckAreaCode(c.word, results);
    EXPECT_EQ(host.only("RESULT"), c.rows);
    EXPECT_EQ(m.stopFlag, !c.rows.empty());
    EXPECT_EQ(m.resultsBuffer[16], c.rows.empty() || c.rows[0].find("Incorrect") == std::string::npos ? "" : c.word);
  }
}

// A Stop during the stepping ends it after the step under way, without a further level or line.
TEST_F(T640Coupling, TheStepDownEndsOnStop) {
  m.resultsBuffer[11] = "-100.0";
  int asks = 0;
  fake.onAsk = [&](const std::string& query) {
    if (query == ":SYST:ERR?" && ++asks == 2) m.stopFlag = true;
  };
  m.CheckSetCDMALevel("-110", results);
  fake.onAsk = nullptr;
  EXPECT_EQ(commands(), (vs{":SOUR:POW:LEV -105", ":SOUR:POW:LEV -106.0"}));
  EXPECT_EQ(host.only("RESULT"), vs{});
}

TEST_F(T640Coupling, ALevelThatDoesNotReadBackIsSetAgainAroundTheCompensationOrFails) {
  fake.stuckAt = "-100";
  m.Sv_Pfc = 0;
  m.CheckSetCDMALevel("-60", results);
  EXPECT_EQ(commands(), vs{":SOUR:POW:LEV -60"});
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Set Base Power: ,,,-60,,FAIL"});
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);

  // With the compensation on the level is sent again between "OFF" and "ON"; no error counts.
  fake.log.clear();
  host.events.clear();
  m.cableCompensation = true;
  m.CheckSetCDMALevel("-60", results);
  EXPECT_EQ(commands(), (vs{":SOUR:POW:LEV -60", ":CAL:CABL:COMP OFF", ":SOUR:POW:LEV -60", ":CAL:CABL:COMP ON"}));
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Base Level: -100.0"});

  // The level already set is reported at once; without a call a low level is set once.
  fake.log.clear();
  host.events.clear();
  fake.stuckAt.clear();
  fake.callType = "CCCA";
  m.resultsBuffer[11] = "-100.0";
  m.CheckSetCDMALevel("-100", results);
  EXPECT_TRUE(commands().empty());
  m.CheckSetCDMALevel("-110", results);
  EXPECT_EQ(commands(), vs{":SOUR:POW:LEV -110"});
  EXPECT_EQ(host.only("RESULT"), (vs{"RESULT|Base Level: -100.0", "RESULT|Base Level: -110.0"}));
}

TEST_F(T640Coupling, TheBaseLevelStepTakesMinimumAndPassesOverWordsAndLevelsOutOfRange) {
  fake.callType = "CCCA";
  m.cdmaMinimumBasePower = -104.5;
  vs r;
  m.CDMA_cdmaLevel("CDMA_LEVEL", {"MIN"}, r);
  EXPECT_EQ(commands(), vs{":SOUR:POW:LEV -104.5"});
  fake.log.clear();
  for (const char* level : {"SAME", "-130", "", "-104.5"}) {
    m.CDMA_cdmaLevel("CDMA_LEVEL", {level}, r);
    EXPECT_TRUE(commands().empty()) << level;
  }
  // Every step ends with the error queue.
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :SYST:ERR?"), 4);
}

// Channel words select the band's channel and the compensation set; other bands take the built-in
// channels.
TEST_F(T640Coupling, ChannelWordsGiveTheBandsChannelAndSelectTheCompensationSet) {
  m.EvUsCellularLowChannel = 1013;
  m.EvUspcsHighChannel = 1175;
  m.EvKoreanPcsMidChannel = 300;
  m.cdmaEvdoDoubles[0] = 384;
  m.cdmaControlChannel = 283.7;
  struct Case {
    const char* band;
    const char* channel;
    const char* number;
    const char* selected;  // null: none
  } cases[] = {
      {"US800", "low", "1013", ":CAL:CABL:SEL 1"},  {"USPCS", "HIGH", "1175", ":CAL:CABL:SEL 3"},
      {"KPCS", "MEDIUM", "300", ":CAL:CABL:SEL 2"}, {"CELL", "TRAFFIC", "384", ":CAL:CABL:SEL 2"},
      {"NMT450", "HI", "575", ":CAL:CABL:SEL 3"},   {"NMT450", "LO", "25", ":CAL:CABL:SEL 1"},
      {"NMT450", "MID", "300", ":CAL:CABL:SEL 2"},  {"NMT450", "TRAF", "300", ":CAL:CABL:SEL 2"},
      {"KOR", "384", "384", ":CAL:CABL:SEL 2"},     {"PCS", "CONF", "283", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " " + c.channel);
    fake.log.clear();
    std::string channel = c.channel;
    m.evCdmaGetChannel(0, c.band, channel);
    EXPECT_EQ(channel, c.number);
    EXPECT_EQ(commands(), c.selected == nullptr ? vs{} : vs{c.selected});
  }
  // An empty band is asked from the test set.
  fake.answer(":CALL:CONT:BAND?", "\"KPCS\"");
  std::string band;
  m.evCdmaGetMissingBand(0, band);
  EXPECT_EQ(band, "PCS");
}

TEST(T640Frequencies, TrafficChannelsGiveThePhonesTransmitFrequency) {
  struct Case {
    double band, channel, mhz;
  } cases[] = {
      {1, 1013, 824.7},  {1, 1, 825.03}, {1, 800, 800},   {1, 0, 0},        {2, 25, 1851.25},  {2, 1200, 1200},
      {3, 599, 1779.95}, {5, 1, 450.0},  {5, 1024, 1024}, {5, 1039, 451.3}, {5, 2016, 483.48}, {4, 384, 384},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(MT640::evFreqOfCdmaTch(c.band, c.channel), c.mhz, 1e-9) << c.band << " " << c.channel;
}

// The channel ranges of the T640's bands, by their range-check names.
TEST(T640Channels, ChannelsAreValidOnlyInsideTheirBandsRanges) {
  struct Case {
    const char* band;
    const char* channel;
    bool valid;
  } cases[] = {
      {"CELL", "799", true},    {"CELL", "991", true},     {"CELL", "800", false},    {"CELL", "990", false},
      {"CELL", "1024", false},  {"CELL", "0", false},      {"PCS", "1199", true},     {"PCS", "1200", false},
      {"PCS", "0", false},      {"KOR", "599", true},      {"KOR", "600", false},     {"NMT450", "300", true},
      {"NMT450", "1039", true}, {"NMT450", "1473", true},  {"NMT450", "1792", true},  {"NMT450", "2016", true},
      {"NMT450", "301", false}, {"NMT450", "1038", false}, {"NMT450", "2017", false}, {"CELL", "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cdma::channelNumberIsValid(t640::rangeBand(c.band), stringToDouble(c.channel, 0)), c.valid)
        << c.band << " " << c.channel;
}

// The operator's CDMA text: lines end after the last break character within reach, a stretch
// without one is cut after 30 characters, and a line feed ends the text.
TEST(T640Text, TheCdmaTextIsWrappedForItsBox) {
  EXPECT_EQ(t640::wrappedText("Call the lab; then press the key: and continue"),
            "Call the lab; then press the \nkey: and continue\n");
  EXPECT_EQ(t640::wrappedText("Please switch the phone to CDMA mode and press continue to go on"),
            "Please switch the phone to \nCDMA mode and press continue \nto go on\n");
  EXPECT_EQ(t640::wrappedText("Short text"), "Short text");
  EXPECT_EQ(t640::wrappedText(std::string(45, 'x')), std::string(30, 'x') + "\n" + std::string(15, 'x') + "\n");
}

// The open-loop rows by band and class, the VZW lower limits in brackets; a cellular class 4 falls
// under "any other"; a band holding both names takes the PCS row.
TEST(T640PowerLimits, OpenLoopRowsByBandAndClass) {
  struct Case {
    const char* band;
    int powerClass;
    bool vzw;
    double upper, lower;
  } cases[] = {
      {"CELL", 1, false, 36.5, 17.5}, {"CELL", 1, true, 36.5, 16.0}, {"CELL", 3, true, 29.5, 9.0},
      {"CELL", 4, false, 36.5, 10.5}, {"PCS", 2, false, 29.5, 10.5}, {"KOR", 2, true, 29.5, 8.5},
      {"PCS", 5, true, 14.5, -6.5},   {"PCS", 7, false, 33.0, -4.5}, {"CELLPCS", 4, false, 19.5, 0.5},
      {"AWS", 1, true, 36.5, -4.5},
  };
  for (const Case& c : cases) {
    const t640::PowerLimits l = t640::openLoopLimits(c.band, c.powerClass, c.vzw);
    EXPECT_EQ(l.upper, c.upper) << c.band << " " << c.powerClass << " " << c.vzw;
    EXPECT_EQ(l.lower, c.lower) << c.band << " " << c.powerClass << " " << c.vzw;
  }
  EXPECT_EQ(t640::powerClassOf("2.7"), 2);
  EXPECT_EQ(t640::powerClassOf("x"), 0);
}

// The routines ask the class of the band only; a band without one asks nothing. The maximum power
// comes from the limit file's class items, the VZW limits lowering the cellular and PCS lower limit.
TEST_F(T640Test, PowerLimitsByTrafficBandPowerClassAndVzwLimits) {
  struct Case {
    const char* band;
    const char* classAnswer;
    int vzw;
    double openUpper, openLower, maxUpper, maxLower;
    const char* query;  // null: none
  } cases[] = {
      {"AWS", "1", 1, 36.5, -4.5, 40.0, 8.0, nullptr},
      {"KOR", "2", 1, 29.5, 8.5, 24.0, 21.0, ":CALL:MDAT:PCL:KOR?"},
      {"CELL", "1", 1, 36.5, 16.0, 30.0, 21.5, ":CALL:MDAT:PCL:CELL?"},
      {"CELL", "2.7", 0, 33.5, 14.5, 0.0, 0.0, ":CALL:MDAT:PCL:CELL?"},
      {"CELL", "4", 1, 36.5, 9.0, 38.0, 29.5, ":CALL:MDAT:PCL:CELL?"},
      {"PCS", "3", 0, 24.5, 5.5, 0.0, 0.0, ":CALL:MDAT:PCL:PCS?"},
      {"PCS", "3", 1, 24.5, 3.5, 0.0, 16.0, ":CALL:MDAT:PCL:PCS?"},
      {"PCS", "9", 1, 33.0, -6.5, 30.0, 21.0, ":CALL:MDAT:PCL:PCS?"},
  };
  m.Li_cdma_US800_PC1_L = 23.0;
  m.Li_cdma_US800_PC1_H = 30.0;
  m.Li_cdma_KPCS_PC2_L = 21.0;
  m.Li_cdma_KPCS_PC2_H = 24.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band) + " " + c.classAnswer + " " + std::to_string(c.vzw));
    cdma::record(m, cdma::kTrafficBand) = c.band;
    m.CDMA_cdmaVzwLimits(c.vzw == 1 ? "1" : "0");
    EXPECT_EQ(m.vzwLimits, c.vzw);
    fake.log.clear();
    fake.answer(c.query == nullptr ? ":none" : c.query, c.classAnswer);
    double upper = 0, lower = 0;
    m.evCdmaOpenEstLimits(upper, lower);
    EXPECT_EQ(upper, c.openUpper);
    EXPECT_EQ(lower, c.openLower);
    m.evCdmaGetMaxPowerLimits(upper, lower);
    EXPECT_EQ(upper, c.maxUpper);
    EXPECT_EQ(lower, c.maxLower);
    const vs asked = c.query == nullptr ? vs{} : vs{std::string("ASK ") + c.query, std::string("ASK ") + c.query};
    EXPECT_EQ(fake.log, asked);
  }
  // NMT450: the built-in limits whatever the class items hold, nothing asked.
  m.Li_cdma_NMT450_PC1_H = 99.0;
  cdma::record(m, cdma::kTrafficBand) = "NMT450";
  fake.log.clear();
  double upper = 0, lower = 0;
  m.evCdmaGetMaxPowerLimits(upper, lower);
  EXPECT_EQ(upper, 40.0);
  EXPECT_EQ(lower, 18.0);
  EXPECT_TRUE(fake.log.empty());
}

// With step messages on, each limit taken is reported; the PCS class 3 upper text carries a blank.
TEST_F(T640Test, MaximumPowerLimitsAreReportedWithStepMessages) {
  m.cdmaCoreWords[1] = 1;
  m.Li_cdma_USPCS_PC3_L = 20.0;
  m.Li_cdma_USPCS_PC3_H = 25.0;
  cdma::record(m, cdma::kTrafficBand) = "PCS";
  fake.answer(":CALL:MDAT:PCL:PCS?", "3");
  double upper = 0, lower = 0;
  m.evCdmaGetMaxPowerLimits(upper, lower);
  EXPECT_EQ(events.events, (vs{"RESULT Getting Max Power Limits", "RESULT PCS PC 3 Upper Limit,,, 25",
                               "RESULT PCS PC 3 Lower Limit,,,20"}));
  events.events.clear();
  m.vzwLimits = 1;
  cdma::record(m, cdma::kTrafficBand) = "CELL";
  fake.answer(":CALL:MDAT:PCL:CELL?", "0");
  m.evCdmaGetMaxPowerLimits(upper, lower);
  EXPECT_EQ(events.events, (vs{"RESULT Getting Max Power Limits", "RESULT US800 PC 'Unknown' Upper Limit,,,38",
                               "RESULT US800 PC 'Unknown' Lower Limit,,,23", "RESULT US800 Lower,,29.5,38"}));
}

// The ESN of its two parts: 11 decimal digits (cut or padded), or 8 hexadecimal ones.
TEST(T640Identity, TheEsnIsBuiltFromItsTwoParts) {
  EXPECT_EQ(t640::esnFromParts("183", "1234567", false), "18301234567");
  EXPECT_EQ(t640::esnFromParts("183", "1234567", true), "B712D687");
  EXPECT_EQ(t640::esnFromParts("12183", "9876543210", false), "18376543210");
  EXPECT_EQ(t640::esnFromParts("5", "7", true), "05000007");
}

// An MEID phone on a new set: the MEID read, blanks and '-' dropped; a phone that keeps answering
// zeros is read 25 times, 200 ms apart, and its null identity kept for the identity checks.
TEST_F(T640Test, TheMeidIsReadFromTheMobileDataAtMostTwentyFiveTimes) {
  m.cdmaWord[0] = 1;
  fake.answer(":CALL:MDAT:MEID?", "1");
  fake.queue(":CALL:MDAT:MEID:DEC?", {"\"0000000000-00000000\""});
  fake.answer(":CALL:MDAT:MEID:DEC?", "\"2701131776 01193046\"");
  m.cdmaSetEsn(0);
  EXPECT_EQ(m.ESN, "270113177601193046");
  EXPECT_EQ(m.Imei, m.ESN);
  EXPECT_EQ(events.withPrefix("PHONEIMEI"), vs{"PHONEIMEI 270113177601193046"});
  EXPECT_EQ(drivertest::FakeTime::sleeps, std::vector<int>{200});

  fake.log.clear();
  fake.answer(":CALL:MDAT:MEID:DEC?", "\"0000000000-00000000\"");
  m.cdmaSetEsn(0);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:MDAT:MEID:DEC?"), 25);
  EXPECT_EQ(m.ESN, "000000000000000000");
  EXPECT_TRUE(cdma::nullIdentity(m.ESN));

  // The hexadecimal read retries only when asked to.
  m.Hex_File_Name = 1;
  fake.log.clear();
  fake.answer(":CALL:MDAT:MEID:HEX?", "\"0x00000000000000\"");
  m.cdmaSetEsn(0);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:MDAT:MEID:HEX?"), 1);
  fake.log.clear();
  m.cdmaSetEsn(1);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:MDAT:MEID:HEX?"), 25);
}

// An older set (or an ESN phone) gives the ESN of its manufacturer code and serial number.
TEST_F(T640Test, TheEsnIsReadWhenTheSetOrThePhoneHasNoMeid) {
  fake.answer(":CALL:MDAT:ESN:MCOD?", "183");
  fake.answer(":CALL:MDAT:ESN:SNUM?", "1234567");
  m.cdmaWord[0] = 0;
  m.cdmaSetEsn(0);
  EXPECT_EQ(m.ESN, "18301234567");
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "ASK :CALL:MDAT:MEID?"), 0);
  m.cdmaWord[0] = 1;
  m.Hex_File_Name = 1;
  fake.answer(":CALL:MDAT:MEID?", "0");
  m.cdmaSetEsn(0);
  EXPECT_EQ(m.ESN, "B712D687");
  EXPECT_EQ(m.Imei, "B712D687");
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.cdmaSetEsn(0); }), 10103);
}

// The hand-off's channel ranges per band; a text that is no plain number never passes.
TEST(T640Handoff, ChannelRangesAndServiceOptionsOfTheHandoff) {
  struct Case {
    const char* band;
    const char* channel;
    const char* error;
  } cases[] = {
      {"CELL", "799", ""},
      {"CELL", "991", ""},
      {"AMPS", "1023", ""},
      {"US800", "0", ""},
      {"CELL", "800", "ILLEGAL US800 CHANNEL"},
      {"CELL", "990", "ILLEGAL US800 CHANNEL"},
      {"CELL", "5;*RST", "ILLEGAL US800 CHANNEL"},
      {"PCS", "0", "ILLEGAL USPCS CHANNEL"},
      {"USPCS", "1200", "ILLEGAL USPCS CHANNEL"},
      {"PCS", "1199", ""},
      {"KOR", "600", "ILLEGAL KPCS CHANNEL"},
      {"KPCS", "1", ""},
      {"AWS", "100", "ILLEGAL BAND"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t640::handoffChannelError(c.band, c.channel), c.error) << c.band << " " << c.channel;
  EXPECT_TRUE(t640::serviceOptionSuits("3", "55"));
  EXPECT_FALSE(t640::serviceOptionSuits("2", "3"));
  EXPECT_TRUE(t640::serviceOptionSuits("5", "32768"));
  EXPECT_FALSE(t640::serviceOptionSuits("6", "1"));
}

// The AMPS averages are cut, never rounded.
TEST(T640Amps, AveragesAreCutAndSatCodesNameTheirFrequencies) {
  EXPECT_DOUBLE_EQ(cdma::ampsCut((-3.456 - 3.457) / 2, 2), -3.45);
  EXPECT_DOUBLE_EQ(cdma::ampsCut((12.0 + 13.9) / 2, 0), 12);
  EXPECT_EQ(cdma::ampsSatFrequency("2"), "6030");
  EXPECT_EQ(cdma::ampsSatFrequency("3"), "-9999");
  EXPECT_TRUE(t640::ampsChannelIsValid("0"));
  EXPECT_TRUE(t640::ampsChannelIsValid("1023"));
  EXPECT_TRUE(t640::ampsChannelIsValid("1000"));
  EXPECT_FALSE(t640::ampsChannelIsValid("800"));
  EXPECT_FALSE(t640::ampsChannelIsValid("1024"));
  EXPECT_FALSE(t640::ampsChannelIsValid("MEDIUM"));
}

}  // namespace
