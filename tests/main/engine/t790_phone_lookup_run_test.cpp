// The phone under test identified by its TAC on a T790 station: X2T runs by technology scope whose
// phones are looked up in the TAC tables and phone databases of a program folder, the operator's
// prompts of the look-up, and the bands the phone's record adds to its systems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "T790Names.h"
#include "appsignatures.h"
#include "scrambler.h"
#include "stringhelpers.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;
namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string crlf(const vs& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The header of a new user TAC table, with lines put in after the 8-digit or the 6-digit comment.
vs userTable(const vs& eightDigits, const vs& sixDigits) {
  vs lines = {"-5, This tac file should be edited carefully !!!",
              "-5, Please read the suitable application note completely !!!",
              "-5, Any mistake can harm the entire application !!!",
              "-7,MPUSER.DAT",
              "-8,Compare 8 digits",
              "-5, *** add your tac numbers here (eight digits)"};
  lines.insert(lines.end(), eightDigits.begin(), eightDigits.end());
  lines.insert(lines.end(), {"-6,Compare 6 digits", "-5, *** add your tac numbers here (six digits)"});
  lines.insert(lines.end(), sixDigits.begin(), sixDigits.end());
  lines.insert(lines.end(), {"-9,SUWN", "-2,USERTAC.DAT", "-9,ANT", "-9,STD"});
  return lines;
}

const vs kUserDatabaseHead = {"[REMARKS]",
                              "A = ---------------------------------------------------------------------",
                              "B = Mobile property file for use with the different couplers.",
                              "C = Please be careful if editing entries here.",
                              "D = Read the appropriate application note first.",
                              "G = ---------------------------------------------------------------------",
                              "H = File : MPUSER.DAT",
                              "X = ---------------------------------------------------------------------"};

// A user database with two models whose records name their LTE bands.
vs userDatabase() {
  vs lines = kUserDatabaseHead;
  lines.insert(lines.end(), {"[ACME X1]", "BANDS=LTEBAND41,ISSUE5", "(C716XY)", "ULLTE41=1.0,1.1,1.2", "[ACME X2]",
                             "BANDS=LTEBAND41,ISSUE4", "(C716XY)", "ULLTE41=2.0,2.1,2.2"});
  return lines;
}

class T790PhoneLookupRun : public T790Station {
 protected:
  T790PhoneLookupRun() {
    run.state.t790Initialised = true;  // the T790 is the station's test set
    run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                                std::vector<std::string>* results) {
      session.DispatchT790Command(word, *fields, *results);
    };
    writeScript(dir, "T.RBT", {"FIXTEXT,tech"});
    fs::create_directories(dir.path() / "Data/CPL_DB");
  }
  fs::path cpl(const std::string& name) const { return dir.path() / "Data/CPL_DB" / name; }
  void writeCpl(const std::string& name, const vs& lines) { dir.write("Data/CPL_DB/" + name, crlf(lines)); }
  // A maker database stored scrambled with the data-file key.
  void writeScrambled(const std::string& name, const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\r\n";
    dir.write("Data/CPL_DB/" + name, text);
  }
  // Runs an X2T file by technology scope; every phone with LTE band 41 runs T.RBT.
  void runStation() {
    const std::string x2t =
        "-7,TECH2TEST\r\n-7,TESTSCOPELTE BAND 41,LTE BAND 7\r\nLTE BAND 41,.\\Data\\Scripts\\T.RBT,,\r\n";
    display.selection = dir.write("Data/Scripts/S.X2T", x2t).string() + ",Maker,X100,";
    if (!run.hasRegistry()) connect();
    run.OnRunTestScript();
  }
  ScriptedOperator& phone(const std::string& imei) { return op.expectInput("Please, enter IMEI: ", imei); }
  void endOfStation() { op.expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel); }
  size_t phonesTested() const { return common.callsOf("COMMON_fixText").size(); }
  vs promptKinds() const {
    vs out;
    for (const auto& s : op.shown) out.push_back(s.kind);
    return out;
  }
  testsupport::LogCapture log;
};

TEST_F(T790PhoneLookupRun, AFreshFolderGetsBothUserFilesBeforeTheSearch) {
  // Only the delivered table, searched first; it goes on in the user table, which the look-up
  // creates before it reads a line.
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupling Factor Source&=Kestrova Database + User Database"});
  writeCpl("TAC6N.DAT", {"-5,delivered", "-1,TAC6USER.DAT"});
  phone("35123456789012");
  op.expect({"assign", "35123456", 0});  // the operator cancels the assignment
  op.expectDecision("Please calculate CPL values", 0);
  runStation();

  EXPECT_EQ(readAll(cpl("TAC6USER.DAT")), crlf(userTable({}, {})));
  EXPECT_EQ(readAll(cpl("MPUSER.DAT")), crlf(kUserDatabaseHead));
  EXPECT_EQ(phonesTested(), 0u);
  EXPECT_EQ(t790::names::tacTableName(common), "TAC6N.DAT");
  EXPECT_EQ(t790::names::tacTableUsed(common), "Default CPL");
  EXPECT_EQ(t790::names::defaultCplFlag(common), 1);
  EXPECT_EQ(t790::names::phoneModel(common), "Unknown") << "the search ended at -9,STD";
  EXPECT_EQ(t790::names::tacLookupResult(common), 0);
  EXPECT_FALSE(fs::exists(cpl("USERTAC.DAT")));
  // The assignment dialog lists the one declared database.
  ASSERT_GE(op.shown.size(), 2u);
  EXPECT_EQ(op.shown[1].extra, (vs{"User Database", "", "\xA7", "MPUSER.DAT\xA7"}))
      << "labels, the (empty) phone list and the file, each ended by a section sign";
}

TEST_F(T790PhoneLookupRun, EightDigitEntriesMatchOnlyUnderTheEightDigitDirective) {
  writeCpl("MPUSER.DAT", userDatabase());
  struct Case {
    const char* name;
    vs eight, six;
    bool found;
  };
  const Case cases[] = {
      {"under -8", {"35123456,ACME X1"}, {}, true},
      {"under -6", {}, {"35123456,ACME X1"}, false},
      {"6 digits under -6", {}, {"351234,ACME X1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeCpl("TAC6USER.DAT", userTable(c.eight, c.six));
    common.calls.clear();
    phone("35123456789012");
    if (c.found) {
      endOfStation();
    } else {
      op.expect({"assign", "35123456", 0});
      op.expectDecision("Please calculate CPL values", 0);
    }
    runStation();
    op.verify();
    EXPECT_EQ(phonesTested(), c.found ? 1u : 0u);
    if (c.found) {
      EXPECT_EQ(t790::names::phoneModel(common), "ACME X1");
      EXPECT_EQ(session.m_bsPhoneProperties.test(61), true) << "LTEBAND41 is bit 61";
      EXPECT_EQ(session.m_bsPhoneProperties.test(85), true) << "ISSUE5 is bit 85";
      EXPECT_EQ(session.m_adLteUlCouplingLoss[41][2], 0.0) << "the coupler selected is not (C716XY)";
    }
  }
}

TEST_F(T790PhoneLookupRun, ATacNamingTwoModelsLetsTheOperatorChoose) {
  writeCpl("MPUSER.DAT", userDatabase());
  writeCpl("TAC6USER.DAT", userTable({}, {"351234,ACME X1,ACME X2"}));
  phone("35123456789012");
  op.expect({"list", "Different sets of coupling values are available for this phone model.Please select.", 1});
  endOfStation();
  runStation();
  ASSERT_EQ(promptKinds(), (vs{"input", "list", "input"}));
  EXPECT_EQ(op.shown[1].extra, (vs{"ACME X1", "ACME X2"}));
  EXPECT_EQ(t790::names::phoneModel(common), "ACME X2");
  EXPECT_TRUE(session.m_bsPhoneProperties.test(84)) << "ACME X2's record is read: ISSUE4";
  EXPECT_FALSE(session.m_bsPhoneProperties.test(85)) << "ISSUE5 belongs to ACME X1";
  EXPECT_EQ(phonesTested(), 1u);
}

TEST_F(T790PhoneLookupRun, AnAssignmentWithThePasswordIsRememberedForTheNextPhoneOfTheTac) {
  writeCpl("MPUSER.DAT", userDatabase());
  writeCpl("TAC6USER.DAT", userTable({}, {}));
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Password$=" + ScrambleLockPassword("open sesame")});
  run.state.configLocked = true;
  testsupport::LogCapture passwords;

  phone("35123456789012");
  op.expect({"password", "Please enter the administrator password to assign a TAC number.", 0, "open sesame"});
  op.expect({"assign", "35123456", 1, "ACME X1"});
  phone("35123456000000");  // the same eight digits: no prompt
  phone("35123499000000");
  op.expect({"password", "Please enter the administrator password", 0, "wrong"});
  op.expectDecision("Please calculate CPL values", 0);
  runStation();

  EXPECT_EQ(readAll(cpl("USERTAC.DAT")), "35123456,ACME X1\r\n") << "one line for the first phone";
  EXPECT_EQ(phonesTested(), 2u);
  EXPECT_EQ(t790::names::tacTableUsed(common), "Default CPL") << "a wrong password assigns nothing";
  for (const testsupport::LogRecord& record : passwords.records())
    EXPECT_EQ(record.message.find("open sesame"), std::string::npos) << "the password never reaches the log";
}

TEST_F(T790PhoneLookupRun, TablesNamedByTheirLinesMustBePlainAndAreReadOnce) {
  writeScrambled("MPACME.DAT", {"[REMARKS]", "A = maker", "[ACME Z9]", "BANDS=LTEBAND41", "(C716XY)", "ULLTE41=3,3,3"});
  struct Case {
    const char* name;
    vs table;
    bool found;
    const char* logged;
  };
  const Case cases[] = {
      {"a table continuing in itself ends the search",
       {"-1,TAC6USER.DAT", "-7,MPACME.DAT", "351234,ACME Z9"},
       false,
       "is read a second time"},
      {"a path is skipped with a log line",
       {"-1,../x.DAT", "-7,MPACME.DAT", "351234,ACME Z9"},
       true,
       "\"../x.DAT\" is not a plain file name"},
      {"a maker database present only as .ENC is declared",
       {"-7,MPACME.DAT", "-7,MPOTHER.DAT", "351234,ACME Z9"},
       false,
       nullptr},
  };
  // A table outside the database folder, which a path in a table line would reach.
  dir.write("Data/x.DAT", "351234,ACME OUTSIDE\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeCpl("TAC6USER.DAT", c.table);
    fs::remove(cpl("MPOTHER.ENC"));
    if (c.logged == nullptr) dir.write("Data/CPL_DB/MPOTHER.ENC", "scrambled\r\n");
    log.clear();
    common.calls.clear();
    phone("35123456789012");
    if (c.found)
      endOfStation();
    else
      op.expectDecision("Please calculate CPL values", 0);
    runStation();
    op.verify();
    EXPECT_EQ(phonesTested(), c.found ? 1u : 0u);
    if (c.logged != nullptr) {
      bool seen = false;
      for (const std::string& m : log.messages("Menue")) seen = seen || m.find(c.logged) != std::string::npos;
      EXPECT_TRUE(seen) << c.logged;
    } else {
      // The ".ENC" twin declares the database: the phone is looked for in it (and not found).
      EXPECT_EQ(t790::names::databaseCount(common), 2);
      EXPECT_EQ(t790::names::databaseFiles(common)[1], "MPOTHER.DAT");
      EXPECT_EQ(t790::names::phoneDatabaseFile(common), "MPOTHER.DAT");
    }
  }
}

// ---------------------------------------------------------------- the coupling record

class T790CouplingRecordRun : public T790PhoneLookupRun {
 protected:
  void selectCoupler(const std::string& coupler, const vs& more = {}) {
    vs lines = {"Result Folder Path$=.\\Results\\", "Coupler=" + coupler};
    lines.insert(lines.end(), more.begin(), more.end());
    writeConfig(dir, lines);
  }
  void writePhone(const vs& record) {
    vs lines = kUserDatabaseHead;
    lines.push_back("[ACME X1]");
    lines.insert(lines.end(), record.begin(), record.end());
    writeCpl("MPUSER.DAT", lines);
    writeCpl("TAC6USER.DAT", userTable({}, {"351234,ACME X1"}));
  }
  using Row = std::array<double, 3>;
  struct Probe {
    std::string model;
    int failCount = 0;
    bool stop = false;
  } probe;
  Row ul(size_t band) const { return session.m_adLteUlCouplingLoss[band]; }
  Row dl(size_t band) const { return session.m_adLteDlCouplingLoss[band]; }
};

TEST_F(T790CouplingRecordRun, OnlyTheSelectedCouplersBlockFillsTheTables) {
  selectCoupler("C716 Antenna Coupler (XY Shuttle)");
  writePhone({"BANDS=LTEBAND41", "(C716)", "ULLTE3=9,9,9", "POSITION=A1", "UEPWRCLS=3", "(C716XY)",
              "ULLTE7=1.5,1.7,1.9,2.0", "DLLTE6=4,4,4", "DLLTE3=0.5,0.6", "POSITION=B2", "(C999)", "ULLTE1=8,8,8"});
  phone("35123456789012");
  endOfStation();
  runStation();
  EXPECT_EQ(phonesTested(), 1u);
  EXPECT_EQ(ul(7), (Row{1.5, 1.7, 1.9})) << "the fourth value is ignored";
  EXPECT_EQ(ul(3), (Row{0.0, 0.0, 0.0})) << "the (C716) block is not the selected one";
  EXPECT_EQ(dl(3), (Row{0.5, 0.6, 0.0})) << "a short line stores the values it has";
  EXPECT_EQ(dl(6), (Row{0.0, 0.0, 0.0})) << "band 6 has no loss key";
  EXPECT_EQ(ul(1), (Row{0.0, 0.0, 0.0})) << "an unknown tag's block is skipped";
  EXPECT_EQ(t790::names::couplerPosition(common), "B2");
  EXPECT_EQ(t790::names::uePowerClass(common), 3.0) << "taken in any block";
}

// A power class in the record that no int holds, or a negative one, is no class: the losses set the
// phone's class number to 0, as when the record has none.
TEST_F(T790CouplingRecordRun, APowerClassNoIntHoldsIsNoClass) {
  initialise();
  ASSERT_TRUE(session.m_bT790Initialized);
  selectCoupler("C716 Antenna Coupler (XY Shuttle)");
  struct Case {
    const char* value;
    int number;
  };
  const Case cases[] = {{"3", 3}, {"9.91E+37", 0}, {"inf", 0}, {"NaN", 0}, {"1e308", 0}, {"-2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    writePhone({"BANDS=LTEBAND41", "(C716XY)", "ULLTE3=2.0,2.1,2.2", std::string("UEPWRCLS=") + c.value});
    phone("35123456789012");
    endOfStation();
    runStation();
    common.PwrClass = -1;
    attachProduct();
    session.ComposeLteLosses(3, "LOW");
    EXPECT_EQ(common.PwrClass, c.number);
  }
}

TEST_F(T790CouplingRecordRun, TheOtherShuttlesValuesAreOfferedWithTheExchange) {
  struct Case {
    const char* name;
    const char* mounted;  // "luc.1", or nullptr
    int answer;
    bool exchangePrompt;
  };
  const Case cases[] = {
      {"yes, the X-Y shuttle is mounted", "(C716XY)", 1, true},
      {"yes, the standard shuttle is mounted already", "(C716)", 1, false},
      {"no", "(C716XY)", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectCoupler("C716 Antenna Coupler (XY Shuttle)");
    writePhone({"BANDS=LTEBAND41", "(C716)", "ULLTE3=2.0,2.1,2.2"});
    writeCpl("luc.1", {c.mounted});
    session.m_adLteUlCouplingLoss = {};
    common.calls.clear();
    phone("35123456789012");
    op.expectDecision("There are no coupling values for", c.answer);
    if (c.exchangePrompt) op.expectDecision("Please exchange the X-Y shuttle", 1);
    if (c.answer == 1)
      endOfStation();
    else
      op.expectDecision("Please calculate CPL values", 0);
    runStation();
    op.verify();
    const bool yes = c.answer == 1;
    EXPECT_EQ(ul(3), yes ? (Row{2.0, 2.1, 2.2}) : (Row{0.0, 0.0, 0.0}));
    EXPECT_EQ(readAll(cpl("luc.1")), yes ? "(C716)\r\n" : std::string(c.mounted) + "\r\n");
    EXPECT_EQ(phonesTested(), yes ? 1u : 0u) << "NO stops the phone";
  }
}

// The losses of band 3 composed after a look-up and handed to the T790, and what the print program
// at the end of the run reads of them. A step stands in for the coupling command: it chooses the
// look-up (or none), reads the phone's values and composes.
TEST_F(T790CouplingRecordRun, ComposedLossesReachTheT790AndThePrintProgram) {
  const std::string sign = "\xA7";
  selectCoupler("C716 Antenna Coupler (XY Shuttle)", {"LTE Coupling Offset Uplink_Bd3" + sign + "=0.5"});
  std::string splitter;
  for (const std::string line : {"[Default]", "ULLTE3=1.0", "DLLTE3=0.25"})
    splitter += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  dir.write("Data/Init/SplitterLoss.ini", splitter);
  writePhone({"BANDS=LTEBAND41", "(C716XY)", "ULLTE3=2.0,2.1,2.2", "DLLTE3=0.5,0.5,0.5"});
  const std::string facts = (dir.path() / "facts.txt").string();
  writePrintProgram(dir, "iMerge = 0\nULLTE3(iMerge) = 0\nLTE_TX = 0\nLTE_RX = 0\nEndVariablesInit = 1\nOPEN \"" +
                             facts + "\"\nPRINT #1, ULLTE3(0); \"|\"; LTE_TX; \"|\"; LTE_RX\nCLOSE\nEND\n");
  initialise();
  ASSERT_TRUE(session.m_bT790Initialized);
  session.m_bDualCardT790 = false;

  struct Case {
    const char* name;
    bool couplingChosen;
    const char* position;
    int code;  // the T790's answer to the external losses
    double uplink, downlink;
    double keptTx, keptRx;
  };
  const Case cases[] = {
      {"LOW", true, "LOW", 0, 3.5, 0.75, 0.0, 0.0},
      {"lower-case mid is MID", true, "mid", 0, 3.6, 0.75, 0.0, 0.0},
      {"refused losses stay with the session", true, "LOW", -5, 3.5, 0.75, 3.5, 0.75},
      {"no coupling command: offsets and splitter only", false, "LOW", -5, 1.5, 0.25, 1.5, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.setCommand("T790_COUPLING_AUTO", [&](t790::T790Call&) {
      session.m_bCouplingAuto = c.couplingChosen;
      t790::names::phoneImei(common) = "351234567890123";
      session.ReadCPLValues();
      session.ComposeLteLosses(3, c.position);
    });
    t790sim::appwire::signatures().script(servers.app, "appwire_ExternalLosses_Set", c.code, {});
    if (!c.couplingChosen) op.expectDecision("The coupling values of this phone", 2);
    const size_t before = callsSince(servers.app).size();
    runScript({"T790_COUPLING_AUTO"});
    op.verify();
    std::vector<t790sim::RecordedCall> calls = callsSince(servers.app);
    calls.erase(calls.begin(), calls.begin() + static_cast<long>(before));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, "appwire_ExternalLosses_Set");
    EXPECT_EQ(calls[0].args,
              (std::vector<t790sim::Value>{t790sim::Value::int32(1), t790sim::Value::float64(c.uplink)}));
    if (c.code == 0) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[1].args,
                (std::vector<t790sim::Value>{t790sim::Value::int32(2), t790sim::Value::float64(c.downlink)}));
    } else {
      EXPECT_EQ(calls.size(), 1u) << "the downlink is not set after a refusal";
    }
    EXPECT_DOUBLE_EQ(session.m_dT790_Loss_TX, c.keptTx);
    EXPECT_DOUBLE_EQ(session.m_dT790_Loss_RX, c.keptRx);
    // The print program: band 3's low uplink value with its offset and splitter loss, and the
    // session's composed losses.
    const double printed = c.couplingChosen ? 3.5 : 1.5;
    std::string text = readAll(facts);
    std::vector<std::string> fields;
    SplitBySeparator(text.substr(0, text.find_first_of("\r\n")), "|", fields, true);
    ASSERT_EQ(fields.size(), 3u) << text;
    EXPECT_DOUBLE_EQ(std::stod(fields[0]), printed) << text;
    EXPECT_DOUBLE_EQ(std::stod(fields[1]), c.keptTx) << text;
    EXPECT_DOUBLE_EQ(std::stod(fields[2]), c.keptRx) << text;
  }
}

TEST_F(T790CouplingRecordRun, AnImeiTooShortForATacOnlyLogs) {
  session.setCommand("T790_COUPLING_AUTO", [&](t790::T790Call&) {
    session.m_bCouplingAuto = true;
    t790::names::phoneImei(common) = "3512345";
    session.ReadCPLValues();
  });
  runScript({"T790_COUPLING_AUTO"});
  bool logged = false;
  for (const std::string& m : log.messages("Menue", "INFO"))
    logged = logged || m == "Unable to retrieve TAC ID, IMEI not valid";
  EXPECT_TRUE(logged);
  EXPECT_FALSE(fs::exists(cpl("TAC6USER.DAT"))) << "no look-up ran";
  EXPECT_EQ(op.shown.size(), 0u) << "no box";
}

// A record whose tags differ from the selected one only in letter case marks both shuttles present
// but never matches: the exchange is offered once, not again and again.
TEST_F(T790CouplingRecordRun, TheExchangeIsOfferedOncePerRecord) {
  selectCoupler("C716 Antenna Coupler (XY Shuttle)");
  session.setCommand("T790_COUPLING_AUTO", [&](t790::T790Call&) {
    writeCpl("xxx.1", {"[ACMEX1]", "(c716)", "ULLTE3=1,1,1", "(c716xy)", "ULLTE3=2,2,2"});
    t790::names::phoneDatabaseFile(common) = "xxx.1";
    session.ReadLteCouplingRecord("ACMEX1");
  });
  op.expectDecision("There are no coupling values for", 1);
  op.expectDecision("Please exchange the X-Y shuttle", 1);
  runScript({"T790_COUPLING_AUTO"});
  EXPECT_EQ(readAll(cpl("luc.1")), "(C716)\r\n");
  EXPECT_EQ(ul(3), (Row{0.0, 0.0, 0.0}));
}

// The look-up by model: the run's group and subgroup name the model; a model with no record asks
// whether to stop, and YES fails the phone.
TEST_F(T790CouplingRecordRun, TheLookUpByModelTakesTheRunsGroupAndSubgroup) {
  selectCoupler("C716 Antenna Coupler (XY Shuttle)");
  vs records = kUserDatabaseHead;
  records.insert(records.end(), {"[Maker X100]", "(C716XY)", "ULLTE20=4.0,4.1,4.2"});
  writeCpl("MPUSER.DAT", records);
  struct Case {
    const char* name;
    const char* table;  // the model's line in the user table
    bool found;
  };
  const Case cases[] = {
      {"the table's text is upper-cased before the comparison", "Maker x100", true},
      {"no record of the model", "OTHER", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeCpl("TAC6USER.DAT", {"-7,MPUSER.DAT", "-5,models", std::string("123456,") + c.table, "-9,STD"});
    if (!c.found) {
      records.resize(kUserDatabaseHead.size());
      writeCpl("MPUSER.DAT", records);
      op.expectDecision("The coupling values of this phone", 1);
    }
    session.m_adLteUlCouplingLoss[20] = {9.0, 9.0, 9.0};
    session.setCommand("T790_COUPLING_MODEL", [&](t790::T790Call&) {
      t790::names::phoneModel(common).clear();
      session.m_bCouplingAuto = false;
      session.m_bCouplingModel = true;
      t790::names::phoneImei(common) = "351234567890123";
      session.ReadCPLValues();
      probe = {t790::names::phoneModel(common), rundatanames::failCount(common), rundatanames::stopFlag(common)};
    });
    runScript({"T790_COUPLING_MODEL"});
    op.verify();
    EXPECT_EQ(probe.model, "Maker X100");
    EXPECT_EQ(ul(20), c.found ? (Row{4.0, 4.1, 4.2}) : (Row{0.0, 0.0, 0.0})) << "the tables are cleared first";
    EXPECT_EQ(probe.failCount, c.found ? 0 : 1);
    EXPECT_EQ(probe.stop, !c.found);
    const vs rows = display.rowItems();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "No Coupling Values|FAIL"), c.found ? 0 : 1);
  }
}

}  // namespace
}  // namespace enginetest
