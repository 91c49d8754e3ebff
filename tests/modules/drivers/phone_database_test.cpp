// Phone identification: TAC tables, the phone-database registry, TAC assignment, the record reader,
// the property bits and the IMEI check digit.
#include <gtest/gtest.h>

#include "MT610.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture for the look-up tests. The module under test, its temporary folder and its log come from
// the base class, so they exist before host is built and outlive it. A test writes tables under
// Data\CPL_DB, loads the host with answers, runs one method of the module, then checks its fields,
// the files and the events the host recorded.
struct PhoneDbTest : drivertest::FolderModuleTest {
  drivertest::HookedPhoneHost host{m, dir.path().string()};

  // The records in these tests mostly hold a "(C716)" block. With another coupler the reader would
  // pass over that block and might ask about an alternative shuttle.
  PhoneDbTest() { m.couplerType = "(C716)"; }

  void cplFile(const std::string& name, const Lines& lines) { fixtures::writeCplDbFile(dir.path(), name, lines); }
  // The delivered standard table: read from the phone-database folder, tested for in Data\CPL_DB\.
  void standardTable(const Lines& lines) {
    cplFile("Standard\\TAC6N.DAT", lines);
    cplFile("TAC6N.DAT", lines);
  }
  // Gives the host one phone record, keyed by file and bracketed model, such as "MPN.DAT|[Model
  // A]". The answer's fields are split at the semicolons: with the default one, lastPhoneType
  // becomes "Shown", lastCoupPos "2A" and lastCouplerType "(C716)". The lines are what the module
  // then reads as xxx.1. A model that has not been given this way counts as having no record.
  void record(const std::string& file, const std::string& model, const Lines& lines,
              const std::string& answer = "1;Shown;2A;(C716)") {
    host.msParam[file + "|[" + model + "]"] = answer;
    host.records[file + "|[" + model + "]"] = lines;
  }
  std::string readCpl(const std::string& name) { return testsupport::readFile(dir.path() / "Data" / "CPL_DB" / name); }
  bool cplExists(const std::string& name) { return std::filesystem::exists(dir.path() / "Data" / "CPL_DB" / name); }
};

// Worked example: in 49015420323751 the second, fourth and further even places are doubled, and
// the digits of each product are added up. That gives a sum of 52, so the check digit is 8, the
// step up to 60. A wrong fifteenth digit is replaced and a missing one is appended. Fourteen
// characters with a non-digit get a 0, and thirteen characters stay as they are.
TEST(ImeiCheckDigit, LuhnDigitReplacesTheFifteenthCharacter) {
  struct Case {
    const char* in;
    const char* out;
  };
  MT610 m;
  for (Case c : {Case{"490154203237518", "490154203237518"}, Case{"490154203237510", "490154203237518"},
                 Case{"49015420323751", "490154203237518"}, Case{"35209900176148", "352099001761481"},
                 Case{"00000000000000", "000000000000000"}, Case{"4901542032375x", "4901542032375x0"},
                 Case{"4901542032375", "4901542032375"}}) {
    std::string imei = c.in;
    m.CalcImeiCd(imei);
    EXPECT_EQ(imei, c.out) << c.in;
  }
}

// The names are matched whole and with their case: "gsm900" and "ISSUE6" set nothing, though
// "GSM900" and "ISSUE5" do.
TEST(PropertyBits, BandNamesSetTheirBitsExactly) {
  struct Case {
    const char* name;
    int bit;  // -1: no bit
  };
  for (Case c :
       {Case{"850", 0},         Case{"GSM850", 0},     Case{"GSM900", 1},  Case{"1800", 2},        Case{"GSM1900", 3},
        Case{"WCDMA", 4},       Case{"WCDMABANDI", 4}, Case{"WCDMA2", 5},  Case{"WCDMABANDIV", 7}, Case{"WCDMA10", 13},
        Case{"WCDMABANDX", 13}, Case{"GPRS", 14},      Case{"EDGE", 15},   Case{"HSDPA", 16},      Case{"SWIFT", 17},
        Case{"WHO_GSM", 18},    Case{"WHO_EDGE", 19},  Case{"IUT", 20},    Case{"ISSUE1", 81},     Case{"ISSUE5", 85},
        Case{"E900", -1},       Case{"R900", -1},      Case{"gsm900", -1}, Case{"ISSUE6", -1},     Case{"", -1}}) {
    // A new module for each name, since bits set by an earlier name would otherwise show up in the
    // check of the next.
    MT610 m;
    m.checkBand(c.name);
    // Checks all 86 bits, not just the expected one, so a name that sets a second bit fails too.
    // The bits lie in 32-bit words: bit 81 (ISSUE1) is bit 17 of bandFlags[2].
    for (int bit = 0; bit < 86; ++bit)
      EXPECT_EQ((m.bandFlags[bit / 32] >> (bit % 32)) & 1u, bit == c.bit ? 1u : 0u) << c.name << " bit " << bit;
  }
}

// ---- The record reader ----

const Lines kRecord = {
    "[Model A]",
    "bands = GSM900, 1800 ,WCDMA1,gsm1900,E900",
    "UEPWRCLS=3.5",
    "USERINSTRUCT = Open  the flip, then press OK",
    "NORMALPIC=a.jpg,b.jpg",
    "SPECIALPIC=s.jpg",
    "MAXPIC=m.jpg",
    "BRANDNAME=Acme",
    "HOLDER=H7",
    "AUDIO=2x",
    "SMSTEST=1",
    "TESTEDGE=1",
    "TESTGPRS=0",
    "DATAMODES=EV-DO",
    "SPECIALS=WHO_GSM,IUT",
    "AUTHENTICATION=ON",
    "RX900=1,1,1",  // outside any block: ignored
    "(C716XY)",
    "RX900=9,9,9",
    "POSITION=4B",
    "(C716)",
    "RX900=31.5, 32, 32.5",
    "TX900=30.5",
    "DLWCDMA2=20,21,22,23",
    "EVDORXKPCS=5,6,7",
    "DLTDSCDMA39=1.25,2.5,3.75",
    "AGPS=33.3",
    "POSITION=3",
    "(C999)",  // an unknown tag closes the block
    "RX1800=7,7,7",
    "[Model B]",
    "RX900=99,99,99",
};

// Reads kRecord with coupler "(C716)". Keys ahead of the first coupler tag apply to the phone as a
// whole, while the level and position keys count only inside the block whose tag equals the
// coupler. "(C716XY)" is a different tag although it starts alike, so its 9,9,9 and "4B" must not
// appear here.
TEST_F(PhoneDbTest, RecordKeysGoToTheirMembers) {
  cplFile("xxx.1", kRecord);
  m.phoneDbFile = "xxx.1";
  m.normalPicture2 = "stale.jpg";
  // A leftover from an earlier phone. The record has no RX1800 line for this coupler, so the value
  // can only become 0 if the reader clears the levels before it reads.
  m.RX1800[1] = 5.0;
  // The name is passed without its blank and still finds "[Model A]". Reading stops at the next
  // bracketed name, or else Model B's 99,99,99 would overwrite RX900.
  m.getMobileParameter("ModelA");
  EXPECT_EQ(m.RX900[0], 31.5);
  EXPECT_EQ(m.RX900[1], 32.0);
  EXPECT_EQ(m.RX900[2], 32.5);
  EXPECT_EQ(m.TX900[0], 30.5);
  EXPECT_EQ(m.TX900[1], 0.0);
  EXPECT_EQ(m.DLWCDMA2[2], 22.0);
  EXPECT_EQ(m.EVDORX_KPCS[1], 6.0);
  EXPECT_EQ(m.DLTDSCDMA_39[2], 3.75);
  EXPECT_EQ(m.RX1800[1], 0.0);  // reset, and its line lies in an unknown block
  EXPECT_EQ(m.couplingHostValue, 33.3);
  EXPECT_EQ(m.CoupPos, "3");
  EXPECT_EQ(m.dbPowerClass, 3.5);
  // Free text is kept just as it stands after the equals sign, with its leading and double blanks,
  // unlike the band list, where " 1800 " is trimmed to a name.
  EXPECT_EQ(m.userInstruction, " Open  the flip, then press OK");
  EXPECT_EQ(m.normalPicture, "a.jpg");
  EXPECT_EQ(m.normalPicture2, "b.jpg");
  EXPECT_EQ(m.specialPicture, "s.jpg");
  EXPECT_EQ(m.maxPicture, "m.jpg");
  EXPECT_EQ(m.brandName, "Acme");
  EXPECT_EQ(m.phoneHolder, "H7");
  // The value in the record is "2x": the leading number counts and the rest is dropped.
  EXPECT_EQ(m.phoneAudio, 2);
  EXPECT_EQ(m.phoneSmsTest, 1);
  EXPECT_EQ(m.phoneEdgeTest, 1);
  EXPECT_EQ(m.phoneGprsTest, 0);
  EXPECT_EQ(m.phoneEvdoData, 1);
  EXPECT_EQ(m.phoneCdmaData, 0);
  EXPECT_EQ(m.phoneWhoGsm, 1);
  EXPECT_EQ(m.phoneWhoEdge, 0);
  EXPECT_EQ(m.phoneIut, 1);
  EXPECT_TRUE(m.runFlags[8]);
  // GSM900, 1800, WCDMA1 (bits 1, 2, 4) and WHO_GSM, IUT (18, 20); "gsm1900" is not a band name.
  EXPECT_EQ(m.bandFlags[0], (1u << 1) | (1u << 2) | (1u << 4) | (1u << 18) | (1u << 20));
  // The record has a block for the coupler in use, so there is no reason to ask the operator about
  // another shuttle.
  EXPECT_TRUE(host.only("DECISION").empty());
}

// The same record read with the other coupler, then a second record read into the same module. The
// second read shows that nothing of the first phone remains: the position "4B" and the picture
// "b.jpg" become empty.
TEST_F(PhoneDbTest, OtherCouplerBlockAndShortValueLists) {
  cplFile("xxx.1", kRecord);
  m.phoneDbFile = "xxx.1";
  m.couplerType = "(C716XY)";
  m.getMobileParameter("ModelA");
  EXPECT_EQ(m.RX900[0], 9.0);
  EXPECT_EQ(m.CoupPos, "4B");
  EXPECT_EQ(m.TX900[0], 0.0);
  // The "(C716XY)" block has no AGPS line, so the default of 40.0 applies. The 33.3 belongs to the
  // "(C716)" block.
  EXPECT_EQ(m.couplingHostValue, 40.0);

  // A list with one value fills the first element and leaves the others 0, not the 9.0 read
  // before. DATAMODES stands inside the coupler block this time and is still read.
  cplFile("xxx.1", {"[M]", "(C716)", "RX900=31.5", "DATAMODES=CDMA,EV-DO"});
  m.couplerType = "(C716)";
  m.getMobileParameter("M");
  EXPECT_EQ(m.RX900[0], 31.5);
  EXPECT_EQ(m.RX900[1], 0.0);
  EXPECT_EQ(m.RX900[2], 0.0);
  EXPECT_EQ(m.phoneEvdoData, 1);
  EXPECT_EQ(m.phoneCdmaData, 1);
  EXPECT_EQ(m.CoupPos, "");
  EXPECT_EQ(m.normalPicture2, "");
}

// The record has values for the X-Y shuttle only, so the operator is asked, and a decision of 1
// accepts the switch. The whole event list is compared because its order matters to the operator:
// the shield is unlocked, the shuttle is exchanged, and testing goes on once the shield reports
// that it is locked again.
TEST_F(PhoneDbTest, AlternativeShuttleYesSwitchesCouplerAndAsksForTheExchange) {
  cplFile("xxx.1", {"[M]", "(C716XY)", "RX900=9,9,9", "POSITION=2A"});
  cplFile("luc.1", {"(C716)"});
  m.phoneDbFile = "xxx.1";
  m.Imei = "490154203237518";
  host.decisions = {1};
  m.getMobileParameter("M");
  EXPECT_EQ(m.couplerType, "(C716XY)");
  EXPECT_EQ(m.lastCouplerType, "(C716)");
  // luc.1 names the shuttle that is in the coupler. It is rewritten on a switch, so that a later
  // one can tell whether an exchange by hand is needed.
  EXPECT_EQ(readCpl("luc.1"), "(C716XY)");
  EXPECT_EQ(m.RX900[0], 0.0);  // the alternative block is read by the next look-up
  const std::string exchange =
      "Please exchange the standard shuttle \n with the X-Y shuttle for \n the C716 antenna coupler. \n \n During "
      "changing the shuttles please make sure that the call/connection is not interrupted. \n \n Please press "
      "CONTINUE after the exchange.\n";
  EXPECT_EQ(
      host.events,
      (Lines{"CLEANINFO",
             "DECISION|IMEI: 490154203237518\n\nThere are no coupling values for \n the selected C716 antenna "
             "coupler \n and the standard shuttle available. \n But there are values for the X-Y shuttle in "
             "the database. \n Do you want to use coupling values for the X-Y shuttle? \n",
             "SEND733|LOCK:RELease", "CONTINUE|" + exchange,
             "QUERY733|LOCK:STATus?|locked|Please, \n close the RF Shield \nto continue testing.\n|", "CLEANINFO"}));
  bool logged = false;
  for (const auto& msg : log.messages("T610", "INFO")) logged = logged || msg == "switching coupler/slider...";
  EXPECT_TRUE(logged);
}

// Which couplers have an alternative and what each answer does: 1 switches, 2 keeps the coupler
// and sets stopFlag, 0 keeps it and goes on. An exchange is requested only if luc.1 does not
// already name the new coupler. A "(C718SBC721XY)" block serves a "(C716SBC721)" coupler too,
// which then becomes "(C716SBC721XY)" and not the C718 name.
TEST_F(PhoneDbTest, AlternativeShuttleCases) {
  struct Case {
    const char* coupler;
    const char* recordTag;
    const char* luc;  // "" = no luc.1
    int answer;
    const char* couplerAfter;
    bool asked;
    bool exchange;
    bool stop;
  };
  const Case cases[] = {
      {"(C716XY)", "(C716)", "(C716)", 1, "(C716)", true, false, false},  // same shuttle already in
      {"(C716SBC721)", "(C718SBC721XY)", "", 1, "(C716SBC721XY)", true, true, false},
      {"(C716SBC721XY)", "(SBC73132TCK)", "", 1, "(C716SBC721)", true, true, false},
      {"(SBC73132TCK)", "(C716SBC721)", "", 1, "(C716SBC721)", true, true, false},
      {"(C716)", "(C716XY)", "", 2, "(C716)", true, false, true},
      {"(C716)", "(C716XY)", "", 0, "(C716)", true, false, false},
      {"(C716)", "(C716SBC721XY)", "", 1, "(C716)", false, false, false},  // no alternative of this coupler
      {"(C710)", "(C716)", "", 1, "(C710)", false, false, false},
  };
  for (const Case& c : cases) {
    // A switch in the case before has written luc.1. Left in place, it could make the next case
    // look as if the shuttle were already in.
    std::filesystem::remove(dir.path() / "Data" / "CPL_DB" / "luc.1");
    if (*c.luc) cplFile("luc.1", {c.luc});
    cplFile("xxx.1", {"[M]", c.recordTag, "RX900=9"});
    m.phoneDbFile = "xxx.1";
    m.couplerType = c.coupler;
    // The case answered with 2 sets this flag, and it would otherwise still be set in the cases
    // after it.
    m.stopFlag = false;
    host.events.clear();
    host.decisions = {c.answer};
    m.getMobileParameter("M");
    EXPECT_EQ(m.couplerType, c.couplerAfter) << c.coupler;
    EXPECT_EQ(host.only("DECISION").size(), c.asked ? 1u : 0u) << c.coupler;
    EXPECT_EQ(host.only("CONTINUE").size(), c.exchange ? 1u : 0u) << c.coupler;
    EXPECT_EQ(m.stopFlag, c.stop) << c.coupler;
    if (c.answer == 1 && c.asked) {
      EXPECT_EQ(readCpl("luc.1"), c.couplerAfter) << c.coupler;
    }
  }
  // A health-check run never asks.
  m.RPT_FLG_HLTH_CHCK = true;
  // The same coupler and record as in the cases above that do ask, so the health-check flag alone
  // accounts for the silence.
  m.couplerType = "(C716)";
  cplFile("xxx.1", {"[M]", "(C716XY)", "RX900=9"});
  host.events.clear();
  m.getMobileParameter("M");
  EXPECT_TRUE(host.events.empty());
}

// ---- TAC tables ----

TEST_F(PhoneDbTest, StandardTableSixAndEightDigitsAndRegistry) {
  cplFile("MPN.DAT", {"[REMARKS]"});
  cplFile("MPSE.DAT", {"[REMARKS]"});
  // Control lines start with a negative number. "-7" registers a phone database, and "-4" labels
  // the one registered last, so "Brand S" goes to MPSE.DAT. MISSING.DAT does not exist and is not
  // registered. TACs are compared by six digits until "-8" changes to eight, and "-6" changes
  // back. "-9,STD" ends an unsuccessful search with the model "Unknown".
  standardTable({"-5, comment", "-7,MPN.DAT", "-7, MPSE.DAT", "-4, Brand S", "-7,MISSING.DAT", "-6,Compare 6 digits",
                 "012345,Model A", "-8,Compare 8 digits", "35432100,Model B", "-6,Compare 6 digits", "354322,Model C",
                 "-9,STD"});
  m.couplingFactorSource = 1;
  m.tacStartFile = "TAC6N.DAT";
  struct Case {
    const char* imei;
    const char* model;
  };
  // The IMEI 354321000000000 matches by its first eight digits, 35432100, and 354322990000000 by
  // its first six after the change back. 999999 matches nothing and gets to "-9,STD".
  for (Case c : {Case{"012345000000000", "Model A"}, Case{"354321000000000", "Model B"},
                 Case{"354322990000000", "Model C"}, Case{"999999000000000", "Unknown"}}) {
    host.events.clear();
    record("MPSE.DAT", c.model, {"[" + std::string(c.model) + "]", "(C716)", "RX900=1"});
    EXPECT_EQ(m.identifyMobileNeu(c.imei), 1) << c.imei;
    EXPECT_EQ(m.PhoneType, c.model);
    EXPECT_EQ(m.TacFile, "TAC6N.DAT");
    // Still 2 on each pass of the loop: a look-up builds the registry anew and does not add to the
    // one before.
    EXPECT_EQ(m.phoneTableCount, 2);
    EXPECT_EQ(m.phoneTableA[1], "MPSE.DAT");
    EXPECT_EQ(m.phoneTableB[0], "Nokia");
    EXPECT_EQ(m.phoneTableB[1], "BrandS");  // control lines lose their blanks
    EXPECT_EQ(host.only("MSPARAM"), (Lines{"MSPARAM|MPSE.DAT|[" + std::string(c.model) + "]|BrandS|"}));
    EXPECT_EQ(m.phoneDbFile, "xxx.1");
    EXPECT_EQ(m.RX900[0], 1.0);
    EXPECT_EQ(m.lastPhoneType, "Shown");
    EXPECT_EQ(m.lastCoupPos, "2A");
    EXPECT_EQ(m.lastCouplerType, "(C716)");
  }
  // Created on the way when missing.
  EXPECT_TRUE(cplExists("TAC6USER.DAT"));
  EXPECT_NE(readCpl("MPUSER.DAT").find("H = File : MPUSER.DAT\r\n"), std::string::npos);
}

TEST_F(PhoneDbTest, NoMatchNoRecordAndTwoModelsForOneTac) {
  // There is no "-9,STD" line here, so a TAC without a match gives 0 instead of the model
  // "Unknown". Two models after one TAC make the operator choose from a list.
  standardTable({"-7,MPN.DAT", "123456,Model A,Model B", "-5,end"});
  cplFile("MPN.DAT", {"[REMARKS]"});
  m.couplingFactorSource = 3;
  m.tacStartFile = "TAC6N.DAT";
  EXPECT_EQ(m.identifyMobileNeu("000000000000000"), 0);  // no blank or comment line matches TAC 0
  EXPECT_EQ(m.identifyMobileNeu("999999000000000"), 0);
  EXPECT_TRUE(host.only("MSPARAM").empty());

  EXPECT_EQ(m.identifyMobileNeu("123456000000000"), 0);  // the main program finds no record
  ASSERT_EQ(host.only("LISTBOX").size(), 1u);
  EXPECT_EQ(host.only("LISTBOX")[0],
            "LISTBOX|Different sets of coupling values are available for this phone model.Please select.\n|Model "
            "A~Model B|Model A,Model B");

  host.listAnswer = "Model B";
  record("MPN.DAT", "Model B", {"[ModelB]", "(C716)", "POSITION=5"});
  host.events.clear();
  EXPECT_EQ(m.identifyMobileNeu("123456000000000"), 1);
  EXPECT_EQ(m.PhoneType, "Model B");
  EXPECT_EQ(m.CoupPos, "5");
}

// The host's answer names "Shown" as the phone shown last. With keepLastShown set, the look-up
// still succeeds but does not copy that name over "before".
TEST_F(PhoneDbTest, KeepLastShownLeavesTheShownFieldsAlone) {
  standardTable({"-7,MPN.DAT", "123456,Model A"});
  cplFile("MPN.DAT", {"[REMARKS]"});
  m.couplingFactorSource = 1;
  m.tacStartFile = "TAC6N.DAT";
  record("MPN.DAT", "Model A", {"[ModelA]"});
  m.keepLastShown = true;
  m.lastPhoneType = "before";
  EXPECT_EQ(m.identifyMobileNeu("123456000000000"), 1);
  EXPECT_EQ(m.lastPhoneType, "before");
}

// An unknown TAC is assigned to a model by the operator, and the next phone with that TAC is found
// without asking. The first eight digits are what is stored: 354321987654321 gives the line
// "35432198,Model Z", which the second IMEI, 354321980000000, matches as well.
TEST_F(PhoneDbTest, UserTableAssignmentAndLaterLookUp) {
  m.couplingFactorSource = 0;
  m.tacStartFile = "TAC6USER.DAT";
  // The empty file is there for its folder: the assignment is also stored in Standard, which is
  // checked below.
  fixtures::writeBytes(dir.path(), "Data\\CPL_DB\\Standard\\keep", "");
  host.phoneLists["MPUSER.DAT"] = "Model Z~Model Y";
  host.assignAnswer = "Model Z";
  record("MPUSER.DAT", "Model Z", {"[ModelZ]", "(C716)", "RX1800=4,5,6"});

  EXPECT_EQ(m.identifyMobileNeu("354321987654321"), 1);
  EXPECT_EQ(host.only("ASSIGN"),
            (Lines{"ASSIGN|354321987654321|User Database\xA7|Model Z~Model Y\xA7|MPUSER.DAT\xA7"}));
  EXPECT_EQ(m.TacFile, "USERTAC.DAT");
  EXPECT_EQ(m.PhoneType, "Model Z");
  EXPECT_EQ(m.RX1800[2], 6.0);
  EXPECT_EQ(m.defaultCoupling, 0);
  EXPECT_EQ(readCpl("USERTAC.DAT"), "35432198,Model Z\r\n");
  EXPECT_EQ(readCpl("Standard/USERTAC.DAT"), "35432198,Model Z\r\n");
  // The header of the user table the look-up created.
  EXPECT_EQ(readCpl("TAC6USER.DAT").substr(0, 50), "-5, This tac file should be edited carefully !!!\r\n");
  // The order of these lines matters. The assigned TACs in USERTAC.DAT come ahead of "-9,ANT" and
  // "-9,STD", so a TAC assigned earlier is found before the look-up gets as far as the question or
  // the fallback.
  EXPECT_NE(readCpl("TAC6USER.DAT").find("-9,SUWN\r\n-2,USERTAC.DAT\r\n-9,ANT\r\n-9,STD\r\n"), std::string::npos);
  // The record found for the assignment was asked for in the registered file (findMpFile), then read.
  EXPECT_EQ(host.only("MSPARAM"),
            (Lines{"MSPARAM|MPUSER.DAT|[Model Z]|User Database|", "MSPARAM|MPUSER.DAT|[Model Z]|User Database|"}));

  host.events.clear();
  EXPECT_EQ(m.identifyMobileNeu("354321980000000"), 1);
  EXPECT_TRUE(host.only("ASSIGN").empty());
  EXPECT_EQ(m.TacFile, "USERTAC.DAT");
  EXPECT_EQ(m.PhoneType, "Model Z");
}

// The operator assigns nothing in any of these cases, so the look-up ends with the "Unknown"
// record and marks the coupling as default. The password is asked for when runFlags[5] is set, not
// merely because one is configured. It is compared with its case: "PW" for "pw" keeps the
// assignment dialog closed, yet the fallback still applies.
TEST_F(PhoneDbTest, NoAssignmentFallsBackToUnknown) {
  std::filesystem::create_directories(dir.path() / "Data" / "CPL_DB");
  m.couplingFactorSource = 0;
  m.tacStartFile = "TAC6USER.DAT";
  record("MPUSER.DAT", "Unknown", {"[Unknown]", "(C716)", "RX900=18,18,18"});
  struct Case {
    const char* adminPassword;
    bool locked;
    const char* typed;
    bool dialogShown;
  };
  for (Case c : {Case{"", false, "", true}, Case{"pw", false, "", true}, Case{"pw", true, "PW", false},
                 Case{"pw", true, "pw", true}}) {
    host.events.clear();
    host.assignAnswer = "";
    host.password = c.typed;
    m.adminPassword = c.adminPassword;
    m.runFlags[5] = c.locked;
    EXPECT_EQ(m.identifyMobileNeu("111111110000000"), 1);
    EXPECT_EQ(host.only("PASSWORD").size(), c.locked ? 1u : 0u) << c.adminPassword << c.locked;
    EXPECT_EQ(host.only("ASSIGN").size(), c.dialogShown ? 1u : 0u) << c.adminPassword << c.locked << c.typed;
    EXPECT_EQ(m.TacFile, "Default CPL");
    EXPECT_EQ(m.defaultCoupling, 1);
    EXPECT_EQ(m.PhoneType, "Unknown");
    EXPECT_EQ(m.RX900[1], 18.0);
  }
  EXPECT_FALSE(cplExists("USERTAC.DAT"));
}

// How couplingFactorSource steers one pair of tables. At "-9,SUWN" source 2 goes on in the
// standard table, while source 0 stays and gets to the user table's "-9,STD". At "-9,SUWS" sources
// 2 and 3 skip the one line that follows, so 222222 gives "Std Model". Source 1 does not skip it
// and finds "Skipped Model".
TEST_F(PhoneDbTest, UserThenStandardAndSkippedLines) {
  cplFile("TAC6USER.DAT", {"-7,MPUSER.DAT", "-6,Compare 6 digits", "111111,User Model", "-9,SUWN", "-9,STD"});
  cplFile("MPUSER.DAT", {"[REMARKS]"});
  cplFile("MPN.DAT", {"[REMARKS]"});
  standardTable({"-7,MPN.DAT", "-9,SUWS", "222222,Skipped Model", "222222,Std Model", "-9,STD"});
  record("MPN.DAT", "Std Model", {"[StdModel]"});
  record("MPUSER.DAT", "User Model", {"[UserModel]"});
  record("MPN.DAT", "Unknown", {"[Unknown]"});
  record("MPN.DAT", "Skipped Model", {"[SkippedModel]"});
  // Both databases have an "Unknown" record, so the file name in the request shows which table the
  // fallback came from.
  record("MPUSER.DAT", "Unknown", {"[Unknown]"});
  struct Case {
    int source;
    const char* start;
    const char* imei;
    const char* model;
    const char* dbFile;
  };
  for (Case c : {Case{2, "TAC6USER.DAT", "222222000000000", "Std Model", "MPN.DAT"},
                 Case{2, "TAC6USER.DAT", "111111000000000", "User Model", "MPUSER.DAT"},
                 Case{0, "TAC6USER.DAT", "222222000000000", "Unknown", "MPUSER.DAT"},  // stays in the user table
                 Case{3, "TAC6N.DAT", "222222000000000", "Std Model", "MPN.DAT"},
                 Case{1, "TAC6N.DAT", "222222000000000", "Skipped Model", "MPN.DAT"}}) {
    host.events.clear();
    m.couplingFactorSource = c.source;
    m.tacStartFile = c.start;
    EXPECT_EQ(m.identifyMobileNeu(c.imei), 1) << c.source << c.imei;
    EXPECT_EQ(m.PhoneType, c.model) << c.source << c.imei;
    ASSERT_EQ(host.only("MSPARAM").size(), 1u);
    // 8 is the length of "MSPARAM|", so the comparison covers the request up to the end of the
    // file name.
    EXPECT_EQ(host.only("MSPARAM")[0].substr(0, 8 + std::string(c.dbFile).size()), "MSPARAM|" + std::string(c.dbFile));
  }
}

TEST_F(PhoneDbTest, ContinuationTablesAndRegistryLimit) {
  Lines start;
  // One entry more than the registry holds. The 101st is dropped without ending the look-up: the
  // "-1" line after it is still followed into MORE.DAT, whose name is then reported as the table
  // that matched.
  for (int i = 0; i < 101; ++i) start.push_back("-7,MPN.DAT");
  start.push_back("-1,MORE.DAT");
  standardTable(start);
  cplFile("MPN.DAT", {"[REMARKS]"});
  cplFile("Standard\\MORE.DAT", {"-8,Compare 8 digits", "12345678,Far Model"});
  record("MPN.DAT", "Far Model", {"[FarModel]"});
  m.couplingFactorSource = 1;
  m.tacStartFile = "TAC6N.DAT";
  EXPECT_EQ(m.identifyMobileNeu("123456780000000"), 1);
  EXPECT_EQ(m.phoneTableCount, 100);
  EXPECT_EQ(m.TacFile, "MORE.DAT");
  EXPECT_EQ(m.PhoneType, "Far Model");
}

TEST_F(PhoneDbTest, TacFieldsThatAreNoUsableNumberMatchNoImei) {
  // A number too large for any TAC, infinity or "nan" is no TAC 0; a full IMEI typed in matches
  // no six-digit TAC.
  standardTable({"-7,MPN.DAT", "-6,Compare 6 digits", "99999999999999999999,Huge", "inf,Infinite", "nan,Not a number",
                 "351234567890124,Full Imei", "-9,STD"});
  cplFile("MPN.DAT", {"[REMARKS]"});
  record("MPN.DAT", "Unknown", {"[Unknown]"});
  m.couplingFactorSource = 1;
  m.tacStartFile = "TAC6N.DAT";
  // The first IMEI would match if one of the unusable numbers were read as 0. The second would
  // match if 351234567890124 were cut to its first six digits. Both have to fall through to
  // "Unknown".
  for (const char* imei : {"000000000000000", "351234000000000"}) {
    EXPECT_EQ(m.identifyMobileNeu(imei), 1) << imei;
    EXPECT_EQ(m.PhoneType, "Unknown") << imei;
  }
}

TEST_F(PhoneDbTest, APlaceholderImeiMatchesNoTacEntry) {
  // Each table holds an entry that TAC 0 would match; the IMEI placeholder of a phone not yet read
  // has no TAC and falls through to the table's "-9,STD".
  cplFile("MPN.DAT", {"[REMARKS]"});
  // Assigned TACs are read from Data\CPL_DB itself, even when the table that refers to them lies
  // in Standard.
  cplFile("USERTAC.DAT", {"00000000,Assigned Zero"});
  record("MPN.DAT", "Unknown", {"[Unknown]"});
  struct Case {
    const char* what;
    Lines table;
  };
  const Case cases[] = {
      {"six digits at the start", {"-7,MPN.DAT", "000000,Zero Model", "-9,STD"}},
      {"six digits", {"-7,MPN.DAT", "-6,Compare 6 digits", "0,Zero Model", "-9,STD"}},
      {"eight digits", {"-7,MPN.DAT", "-8,Compare 8 digits", "00000000,Zero Model", "-9,STD"}},
      {"assigned TACs", {"-7,MPN.DAT", "-2,USERTAC.DAT", "-9,STD"}},
  };
  m.couplingFactorSource = 1;
  m.tacStartFile = "TAC6N.DAT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standardTable(c.table);
    host.events.clear();
    EXPECT_EQ(m.identifyMobileNeu(std::string(15, 'x')), 1);
    EXPECT_EQ(m.PhoneType, "Unknown");
    EXPECT_EQ(m.identifyMobileNeu("xxxxxxxxxxxxxx0"), 1);  // with the check digit computed for it
    EXPECT_EQ(m.PhoneType, "Unknown");
  }
  // A phone whose TAC is 0 still finds the entry.
  record("MPN.DAT", "Zero Model", {"[ZeroModel]"});
  // The counterpart to the cases above: the same entry "000000,Zero Model" has to match real
  // zeros, so the placeholder cannot be turned away by ignoring TAC 0 altogether.
  standardTable(cases[0].table);
  EXPECT_EQ(m.identifyMobileNeu("000000000000000"), 1);
  EXPECT_EQ(m.PhoneType, "Zero Model");
}

// Tables can refer to each other in a circle, which would keep the look-up going for good. Coming
// to a table a second time ends it with 0 and one ERROR record, without falling back to "Unknown",
// although that record exists. File names are compared without regard to case: "tac6n.dat" is the
// TAC6N.DAT being read. The entry "123456,Far Model" after that line is not reached either.
TEST_F(PhoneDbTest, ATableReadTwiceEndsTheLookUpWithoutAMatch) {
  cplFile("MPN.DAT", {"[REMARKS]"});
  cplFile("MPUSER.DAT", {"[REMARKS]"});
  record("MPN.DAT", "Unknown", {"[Unknown]"});
  record("MPN.DAT", "Far Model", {"[FarModel]"});
  struct Case {
    const char* name;
    int source;
    Lines standard;    // Standard\TAC6N.DAT, where a look-up with source 1 starts
    Lines more;        // Standard\MORE.DAT
    Lines userTable;   // TAC6USER.DAT, where a look-up with source 2 starts
    Lines switched;    // TAC6N.DAT in Data\CPL_DB, where "-9,SUWN" goes on
    const char* file;  // the file the ERROR record names
  } cases[] = {
      {"own table", 1, {"-7,MPN.DAT", "-1,tac6n.dat", "123456,Far Model"}, {}, {}, {}, "tac6n.dat"},
      {"earlier table", 1, {"-7,MPN.DAT", "-1,MORE.DAT"}, {"-1,TAC6N.DAT", "-9,STD"}, {}, {}, "TAC6N.DAT"},
      {"SUWN inside the standard table", 2, {}, {}, {"-9,SUWN"}, {"-7,MPN.DAT", "-9,SUWN", "-9,STD"}, "TAC6N.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standardTable(c.standard);
    cplFile("Standard\\MORE.DAT", c.more);
    cplFile("TAC6USER.DAT", c.userTable);
    // Must follow standardTable, which writes its own lines to this same file and would replace
    // the switched table.
    if (c.source == 2) cplFile("TAC6N.DAT", c.switched);
    m.couplingFactorSource = c.source;
    m.tacStartFile = c.source == 2 ? "TAC6USER.DAT" : "TAC6N.DAT";
    host.events.clear();
    log.clear();
    EXPECT_EQ(m.identifyMobileNeu("123456000000000"), 0);
    EXPECT_TRUE(host.only("MSPARAM").empty());
    auto errors = log.messages("T610", "ERROR");
    ASSERT_EQ(errors.size(), 1u);
    // The backslash and the blank around the name make sure that the whole file name is found,
    // spelled as in the line that led to it.
    EXPECT_NE(errors[0].find(std::string("\\") + c.file + " "), std::string::npos) << errors[0];
  }
}

// The files are asked in the order of the registry, not starting with the current phoneDbFile.
// MPSE.DAT has the record, so MPUSER.DAT is not asked although it has one too. If no file has it,
// all three are asked and the file chosen before stays.
TEST_F(PhoneDbTest, FindMpFileTakesTheFirstFileWithTheRecord) {
  m.phoneTableCount = 3;
  m.phoneTableA[0] = "MPN.DAT", m.phoneTableB[0] = "Nokia";
  m.phoneTableA[1] = "MPSE.DAT", m.phoneTableB[1] = "Sony Ericsson";
  m.phoneTableA[2] = "MPUSER.DAT", m.phoneTableB[2] = "User Database";
  m.phoneDbFile = "MPUSER.DAT";
  m.phoneDbLabel = "User Database";
  record("MPSE.DAT", "X1", {"[X1]"});
  record("MPUSER.DAT", "X1", {"[X1]"});
  m.findMpFile("X1");
  EXPECT_EQ(host.only("MSPARAM"), (Lines{"MSPARAM|MPN.DAT|[X1]|Nokia|", "MSPARAM|MPSE.DAT|[X1]|Sony Ericsson|"}));
  EXPECT_EQ(m.phoneDbFile, "MPSE.DAT");
  EXPECT_EQ(m.phoneDbLabel, "Sony Ericsson");
  EXPECT_FALSE(cplExists("xxx.1"));  // the probe's extract is removed

  host.events.clear();
  m.findMpFile("Nowhere");
  EXPECT_EQ(host.only("MSPARAM").size(), 3u);
  EXPECT_EQ(m.phoneDbFile, "MPSE.DAT");
}

// ---- The interface operation ----

TEST_F(PhoneDbTest, GetMobileDbEntryIdentifiesShowsAndReturnsTheBits) {
  standardTable({"-7,MPN.DAT", "490154,Model A"});
  cplFile("MPN.DAT", {"[REMARKS]"});
  record("MPN.DAT", "Model A",
         {"[ModelA]", "BANDS=GSM900,ISSUE2", "NORMALPIC=a.jpg,b.jpg", "(C716)", "POSITION=2", "RX900=3"},
         "1;Other;1;(C716)");
  m.couplingFactorSource = 1;
  m.displayPhoneRecognition = 2;
  m.pictureFolder = "P";
  // The IMEI is passed with extra digits and a wrong check digit. The fifteen characters shown are
  // 490154203237518, with the check digit computed anew from the first fourteen. The bits returned
  // come from the record: GSM900 is bit 1 and ISSUE2 is bit 82.
  std::bitset<86> bits = m.svGetMobileDbEntry("4901542032375109999");
  EXPECT_EQ(bits.to_string(), std::bitset<86>().set(1).set(82).to_string());
  EXPECT_EQ(m.phoneIdentified, 1);
  EXPECT_EQ(m.tacStartFile, "TAC6N.DAT");
  EXPECT_EQ(m.imeiTac8, "49015420");
  EXPECT_EQ(host.events.front(), "PRINTINFO|\n Reading mobile parameters \n \n ...please wait...\n");
  const Lines tail(host.events.end() - 3, host.events.end());
  EXPECT_EQ(tail, (Lines{"CLEANINFO", "BITMAP3|P\\a.jpg,P\\b.jpg|PStdShuttle2.jpg|Model A|",
                         "PHONEDUT|Model A  ;  Pos: 2\n\rIMEI: 490154203237518|a.jpg"}));
  // Shown once: when the main program reports this model as shown last, no picture.
  host.msParam["MPN.DAT|[Model A]"] = "1;Model A;2;(C716)";
  m.svGetMobileDbEntry("490154203237518");
  // Drops the events of the look-up just made, so the check below concerns the repeated one alone.
  host.events.clear();
  m.svGetMobileDbEntry("490154203237518");
  EXPECT_TRUE(host.only("BITMAP3").empty());
}

// With no table to start from, nothing is identified and no record is asked for. The bits set
// beforehand (0x6, bits 1 and 2) are returned unchanged, and the phone is still shown under its
// old name. The fourteen digits passed in get their check digit, 7, all the same.
TEST_F(PhoneDbTest, GetMobileDbEntryWithoutStartTableKeepsThePreviousBits) {
  m.bandFlags[0] = 0x6;
  m.couplingFactorSource = 0;
  m.PhoneType = "Old";
  m.RPT_FLG_HLTH_CHCK = true;
  m.specialPicture = "sp.jpg";
  std::bitset<86> bits = m.svGetMobileDbEntry("12345678901234");
  EXPECT_EQ(bits.to_ulong(), 0x6u);
  EXPECT_EQ(m.phoneIdentified, 0);
  EXPECT_EQ(m.tacStartFile, "TAC6USER.DAT");
  EXPECT_FALSE(cplExists("TAC6USER.DAT"));
  EXPECT_EQ(host.events.back(), "PHONEDUT|Old\n\rIMEI: 123456789012347|sp.jpg");
  EXPECT_TRUE(host.only("MSPARAM").empty());
}

}  // namespace
