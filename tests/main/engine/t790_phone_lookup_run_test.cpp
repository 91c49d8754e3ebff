// The phone under test identified by its TAC on a T790 station: X2T runs by technology scope whose
// phones are looked up in the TAC tables and phone databases of a program folder, the operator's
// prompts of the look-up, and the bands the phone's record adds to its systems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "T790Names.h"
#include "scrambler.h"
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

}  // namespace
}  // namespace enginetest
