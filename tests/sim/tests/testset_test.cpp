#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scpisim.h"
#include "tests/support/tempdir.h"

namespace {

const char* const kIdentity = "DORNWEL, T610, 100123, 10.2.1";

struct Exchange {
  std::string line;
  std::optional<std::string> reply;
};

// Each row is sent to a fresh T610 in order; the test set's answers follow the model table.
TEST(TestSetTable, AnswersWhatTheProductAsksInAnySpelling) {
  sim::TestSet set;
  const std::vector<Exchange> rows = {
      {"*IDN?", kIdentity},
      {"*idn?", kIdentity},
      {"*OPT?", std::string("GSM_CALL_MODE,GPRS_CALL_MODE,EDGE_CALL_MODE,HSCSD,WCDMA_CALL_MODE,W_HSDPA_CALL_MODE,"
                            "CDMA2000,CDMA_CALL_MODE,EVDO_CALL_MODE,TDSCDMA_CALL_MODE,BLUETOOTH,ACPM,AUDIO,"
                            "CODEC_BASIC,CODEC_EXT,MS_POW_SUPPLY,TCP_IP")},
      {"SYST:COMM:TCPIP:ADDR?", "127.0.0.1"},
      {"DEVIce:SYSTem:STATus?", "OK"},
      {"DEVI:SYST:STAT?", "OK"},
      {":SYST:ERR?", "0,\"No error\""},
      {":SYSTEM:ERROR?", "0,\"No error\""},
      {"SYSTem:ERRor:NEXt?", "0,\"No error\""},
      {":SYSTem:ERRor:COUNt?", "0"},
      {"*RST;*OPC?", "1"},
      {":FORM:RES 2", "OK"},  // a command gets the ack the transports read and drop
      {"*IDN?;*OPC?", std::string(kIdentity) + ";1"},
      {"REBoot", std::nullopt},  // sent without reading a reply
      {"", std::nullopt},
      {"SYST:ERRO?", std::nullopt},  // neither short nor long form: undefined header
      {"SYST:ERR:NEXT:MORE?", std::nullopt},
  };
  for (const Exchange& row : rows) EXPECT_EQ(set.receive(row.line), row.reply) << row.line;
  std::vector<std::string> expected;
  for (const Exchange& row : rows) expected.push_back(row.line);
  EXPECT_EQ(set.commands(), expected);
  EXPECT_EQ(set.errors(), (std::vector<std::string>{"-113,\"Undefined header\"", "-113,\"Undefined header\""}));
  set.clearCommands();
  EXPECT_TRUE(set.commands().empty());
}

TEST(TestSetState, CommandsSetWhatQueriesReadAndResetRestores) {
  sim::TestSet set;
  EXPECT_EQ(set.receive(":AFGenerator:STATe?"), "OFF");
  EXPECT_EQ(set.receive(":AFG:STAT ON"), "OK");
  EXPECT_EQ(set.receive(":afgenerator:state?"), "ON");
  EXPECT_EQ(set.stateOf("AFG:STAT"), "ON");

  // A setting no rule names is remembered under its short form, whichever form set it.
  EXPECT_EQ(set.receive(":CONFigure:GSM:BS:LEVel -50.5"), "OK");
  EXPECT_EQ(set.receive(":CONF:GSM:BS:LEV?"), "-50.5");
  EXPECT_EQ(set.stateOf(":CONFIGURE:GSM:BS:LEVEL"), "-50.5");
  EXPECT_TRUE(set.errors().empty());

  set.setState("FORM:RES", "3");
  EXPECT_EQ(set.receive("FORMat:RESult?"), "3");

  EXPECT_EQ(set.receive("*RST"), "OK");
  EXPECT_EQ(set.receive(":AFG:STAT?"), "OFF");
  EXPECT_EQ(set.receive("FORM:RES?"), "1");
  EXPECT_EQ(set.receive(":CONF:GSM:BS:LEV?"), std::nullopt);  // forgotten, so undefined again
  EXPECT_EQ(set.stateOf("CONF:GSM:BS:LEV"), std::nullopt);

  EXPECT_EQ(set.receive("*ESE"), "OK");  // a setting without its value
  EXPECT_EQ(set.errors().back(), "-109,\"Missing parameter\"");
}

TEST(TestSetState, AQuotedSettingStaysQuotedAfterASet) {
  sim::TestSet set;
  EXPECT_EQ(set.receive("CONFIGURE:CSYStem?"), "\"GSM\"");
  EXPECT_EQ(set.receive(":CONFIGURE:CSYStem CDMA"), "OK");
  EXPECT_EQ(set.receive("CONFIGURE:CSYStem?"), "\"CDMA\"");
  EXPECT_EQ(set.receive(":CONFIGURE:CSYStem \"NON\""), "OK");
  EXPECT_EQ(set.receive("CONFIGURE:CSYStem?"), "\"NON\"");
  // An unquoted setting keeps what it was given.
  EXPECT_EQ(set.receive(":AFG:STAT ON"), "OK");
  EXPECT_EQ(set.receive(":AFG:STAT?"), "ON");
}

TEST(TestSetErrorQueue, ReadsInOrderCountsClearsAndOverflows) {
  sim::TestSet set;
  set.pushError("-222,\"Data out of range\"");
  set.pushError("QNX: process died");
  EXPECT_EQ(set.receive(":SYSTem:ERRor:COUNt?"), "2");
  EXPECT_EQ(set.receive("*STB?"), "4");  // error available
  EXPECT_EQ(set.receive("SYST:ERR?"), "-222,\"Data out of range\"");
  EXPECT_EQ(set.receive("SYST:ERR:NEXT?"), "QNX: process died");
  EXPECT_EQ(set.receive("SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(set.receive("*STB?"), "0");

  set.pushError("-100,\"Command error\"");
  set.pushError("-410,\"Query INTERRUPTED\"");
  EXPECT_EQ(set.receive("SYST:ERR:ALL?"), "-100,\"Command error\",-410,\"Query INTERRUPTED\"");
  EXPECT_EQ(set.receive("SYST:ERR:COUN?"), "0");

  // Event status: execution error (16), command error (32), query error (4); reading clears it.
  EXPECT_EQ(set.receive("*ESR?"), "52");
  EXPECT_EQ(set.receive("*ESR?"), "0");
  set.pushError("-222,\"Data out of range\"");
  EXPECT_EQ(set.receive("*ESE 16"), "OK");
  EXPECT_EQ(set.receive("*SRE 32"), "OK");
  EXPECT_EQ(set.receive("*STB?"), "100");  // 4 error available + 32 event summary + 64 service request
  EXPECT_EQ(set.receive("*CLS"), "OK");
  EXPECT_EQ(set.receive("*STB?"), "0");
  EXPECT_TRUE(set.errors().empty());

  for (int i = 0; i < 40; ++i) set.pushError("-200,\"Execution error\"");
  std::vector<std::string> queue = set.errors();
  ASSERT_EQ(queue.size(), 32u);
  EXPECT_EQ(queue[30], "-200,\"Execution error\"");
  EXPECT_EQ(queue[31], "-350,\"Queue overflow\"");

  EXPECT_EQ(set.receive("REBoot"), std::nullopt);  // a reboot empties the queue
  EXPECT_EQ(set.receive("SYST:ERR:COUN?"), "0");
}

TEST(TestSetRules, TestRulesOverrideTheModelAndReplaceEachOther) {
  sim::TestSet set;
  set.setAnswer("*IDN?", "DORNWEL, T610, 999, 3.12.4");
  EXPECT_EQ(set.receive("*IDN?"), "DORNWEL, T610, 999, 3.12.4");
  set.setAnswer("*IDN?", "X,Y,Z,1");
  EXPECT_EQ(set.receive("*idn?"), "X,Y,Z,1");

  set.setAnswer("CONFigure:MODE", "@none");
  set.setAnswer("CONFigure:MODE GSM*", "MODE-GSM");  // newer rules are tried first
  EXPECT_EQ(set.receive("CONF:MODE gsm900"), "MODE-GSM");
  EXPECT_EQ(set.receive("CONF:MODE WCDMA"), std::nullopt);

  set.setAnswer("READ:GSM:POWer?", "");  // an empty line is an answer too
  EXPECT_EQ(set.receive("READ:GSM:POW?"), "");

  set.setAnswer("*RST", "@reset @err:clear");  // a reset that also clears the error queue
  set.pushError("QNX: fatal");
  EXPECT_EQ(set.receive("*RST;*OPC?"), "1");
  EXPECT_TRUE(set.errors().empty());

  EXPECT_THROW(set.setAnswer("A:B", "@bogus"), std::invalid_argument);
  EXPECT_THROW(set.setAnswer("[:A", "x"), std::invalid_argument);
}

TEST(TestSetFaults, MatchByPatternNewestFirstAndCountDown) {
  sim::TestSet set;
  EXPECT_EQ(set.faultFor("*IDN?").delayMs, 0);
  EXPECT_EQ(set.faultFor("*IDN?").terminator, "\n");

  sim::Fault slow;
  slow.delayMs = 5;
  set.setFault("*", slow);
  sim::Fault silent;
  silent.silent = true;
  set.setFault("SYSTem:ERRor?", silent);
  EXPECT_TRUE(set.faultFor(":syst:error?").silent);
  EXPECT_FALSE(set.faultFor(":SYST:ERR:COUN?").silent);
  EXPECT_EQ(set.faultFor(":SYST:ERR:COUN?").delayMs, 5);
  EXPECT_TRUE(set.faultFor("*CLS;SYST:ERR?").silent);  // any unit of the line

  sim::Fault twice;
  twice.disconnect = true;
  twice.times = 2;
  set.setFault("*IDN?", twice);
  EXPECT_TRUE(set.takeFault("*IDN?").disconnect);
  EXPECT_TRUE(set.faultFor("*IDN?").disconnect);  // looking does not count
  EXPECT_TRUE(set.takeFault("*IDN?").disconnect);
  EXPECT_FALSE(set.takeFault("*IDN?").disconnect);
  EXPECT_EQ(set.takeFault("*IDN?").delayMs, 5);

  set.clearFaults();
  EXPECT_EQ(set.faultFor("*IDN?").delayMs, 0);
}

TEST(TestSetModel, ReadsAFileAndReportsWhereItIsMalformed) {
  testsupport::TempDir dir;
  auto good = dir.write("M1.txt",
                        "# a small model\r\n"
                        "model M1\n"
                        "ack @none\n"
                        "MEASure[:SCALar]:POWer? -> -12.5\\r\n"
                        "state SOURce:FREQuency = 900E6\n"
                        "BEEP -> \n");
  sim::TestSet set(good.string());
  EXPECT_EQ(set.model(), "M1");
  EXPECT_EQ(set.receive("MEAS:POW?"), "-12.5\r");
  EXPECT_EQ(set.receive("measure:scalar:power?"), "-12.5\r");
  EXPECT_EQ(set.receive("SOUR:FREQ 1800E6"), std::nullopt);  // no ack in this model
  EXPECT_EQ(set.receive("SOURCE:FREQUENCY?"), "1800E6");
  EXPECT_EQ(set.receive("BEEP"), "");

  auto bad = dir.write("M2.txt", "*IDN? -> x\nthis is no rule\n");
  try {
    sim::TestSet broken(bad.string());
    FAIL() << "a malformed model was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("M2.txt:2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(sim::TestSet("NoSuchModel"), std::runtime_error);
}

// A table built on another: its own rules and directives first, the base's after them.
TEST(TestSetModel, ABaseTableAnswersWhatTheOwnTableDoesNotName) {
  testsupport::TempDir dir;
  dir.write("B1.txt",
            "model B1\nack OK\nundefined-header -100,\"Base\"\n"
            "*IDN? -> base identity\nMEAS:POW? -> -1\nstate SOURce:FREQuency = 900E6\n");
  auto own = dir.write("D1.txt", "base B1\nmodel D1\nundefined-header -113,\"Own\"\n*IDN? -> own identity\n");
  sim::TestSet set(own.string());
  EXPECT_EQ(set.model(), "D1");
  EXPECT_EQ(set.receive("*IDN?"), "own identity");
  EXPECT_EQ(set.receive("MEAS:POW?"), "-1");         // the base's rule
  EXPECT_EQ(set.receive("SOUR:FREQ 1800E6"), "OK");  // the base's ack, as the own table names none
  EXPECT_EQ(set.receive("SOUR:FREQ?"), "1800E6");
  EXPECT_EQ(set.receive("NOSUCH?"), std::nullopt);
  EXPECT_EQ(set.receive("SYST:ERR?"), std::nullopt);  // not in either table
  EXPECT_EQ(set.errors(), (std::vector<std::string>{"-113,\"Own\"", "-113,\"Own\""}));

  auto orphan = dir.write("D2.txt", "# no base\nbase NoSuchTable\n*IDN? -> x\n");
  try {
    sim::TestSet broken(orphan.string());
    FAIL() << "a table with a missing base was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("D2.txt:2"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("NoSuchTable"), std::string::npos) << e.what();
  }
}

// The T620 is the T610's command set with its own identity and options.
TEST(TestSetModel, TheT620AnswersAsTheT610WithItsOwnIdentity) {
  sim::TestSet t620("T620");
  EXPECT_EQ(t620.model(), "T620");
  EXPECT_EQ(t620.receive("*IDN?"), "DORNWEL, T620, 200456, 3.1.0");
  const std::string options = t620.receive("*OPT?").value_or("");
  EXPECT_EQ(options.rfind("T620,", 0), 0u) << options;
  EXPECT_EQ(options.find("TDSCDMA"), std::string::npos) << options;
  EXPECT_EQ(t620.receive("*OPC?"), "1");  // a T610 rule
  sim::TestSet second("T620-second");
  EXPECT_EQ(second.receive("SOUR:FREQ 1800E6"), std::nullopt);  // no ack
  EXPECT_EQ(second.receive("*OPC?"), "1");
}

// The T640 answers queries only; its second-set table keeps the registration poll and takes the
// rest from the whole T640.
TEST(TestSetModel, TheT640AnswersQueriesOnlyAndItsSecondSetBuildsOnIt) {
  sim::TestSet t640("T640");
  EXPECT_EQ(t640.receive(":CALL:FCC OFF"), std::nullopt);
  EXPECT_EQ(t640.receive("*RST;*OPC?"), "1");
  EXPECT_EQ(t640.receive(":DIAG:OPT:STAT?"), "4136");
  EXPECT_EQ(t640.receive(":CAL:DATE?"), "\"MAR 07, 2008\"");
  EXPECT_EQ(t640.receive(":CAL:CABL:DATA:REC:CELL 2.0"), std::nullopt);
  EXPECT_EQ(t640.receive(":CAL:CABL:DATA:REC:CELL?"), "2.0");
  EXPECT_EQ(t640.receive("SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(t640.receive(":NO:SUCH:HEADER?"), std::nullopt);
  EXPECT_EQ(t640.receive("SYST:ERR?"), "-113,\"Undefined header\"");
  sim::TestSet second("T640-second");
  EXPECT_EQ(second.receive("CALL:ERR?"), "1");
  EXPECT_EQ(second.receive("CALL:ERR?"), "0");
  EXPECT_EQ(second.receive(":DIAG:OPT:STAT?"), "4136");
  EXPECT_EQ(second.receive("CALL:REG"), std::nullopt);
}

}  // namespace

namespace {

// The GPS simulator's table: the bare run command switches the run state, the "$"-commands are
// answered with their acknowledgement, and plain commands get no answer.
TEST(TestSetVexor, TheRunCommandTogglesAndDollarCommandsAreAcknowledged) {
  sim::TestSet set("VEXOR");
  const std::vector<Exchange> rows = {
      {"GPS:SIM:TRUN?", "\"Stopped\""},
      {"GPS:SIM:TRUN", std::nullopt},
      {"GPS:SIM:TRUN?", "\"Running\""},
      {"GPS:SIM:TRUN", std::nullopt},
      {"gps:simulation:trun?", "\"Stopped\""},
      {"GPS:SIM:RF:LEV -127.5", std::nullopt},
      {"GPS:SIM:RF:LEV?", "-127.5"},
      {"$SETRFGAIN,29", "$ACK,SETRFGAIN,MSGVALID,SIMMODEVALID"},
      {"$STARTSCENSTARTPULSE,Scen1", "$ACK,STARTSCENSTARTPULSE,MSGVALID,SIMMODEVALID"},
      {"$STARTSCEN,Scen1", "$ACK,STARTSCEN,MSGVALID,SIMMODEVALID"},
      {"$STOP", "$ACK,STOP,MSGVALID,SIMMODEVALID"},
      {"$SHUTDOWN", std::nullopt},
  };
  for (const Exchange& row : rows) EXPECT_EQ(set.receive(row.line), row.reply) << row.line;
}

}  // namespace
