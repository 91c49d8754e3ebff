// The coupling commands: stored and script-written tables, automatic coupling by IMEI, coupling by
// the run's phone model, and the operator's decision when coupling values are missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MT610.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"
#include "scpi_queries.h"

namespace {

using vs = std::vector<std::string>;
using Lines = std::vector<std::string>;

const std::string kTable900 = "CMD :CONFigure:COUPloss:DATA \"auto_cpl.cpl\",880.0,";
const char* const kPlaceholder = "xxxxxxxxxxxxxxx";

using drivertest::codeOf;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

struct CouplingCommandsTest : drivertest::FolderModuleTest {
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  vs imeiEvents;
  vs results;

  void onImei(std::string imei) { imeiEvents.push_back(imei); }

  CouplingCommandsTest() {
    m.hook_SETPHONEIMEIEVENT(this, &CouplingCommandsTest::onImei);
    m.Imei = kPlaceholder;
    m.couplerType = "(C716)";
    m.Sv_network_type = "GSM 900/1800";
    m.bandNumber = 900;
    m.bandName = "GSM900";
  }
  ~CouplingCommandsTest() override { m.unhook_SETPHONEIMEIEVENT(this, &CouplingCommandsTest::onImei); }

  // A user TAC table that knows the TAC 35123456 as ALPHA1, whose record is in MPUSER.DAT.
  void phoneDatabase(const std::string& answer = "1;ALPHA1;3B;(C716)") {
    fixtures::writeCplDbFile(dir.path(), "MPUSER.DAT", {"[REMARKS]", "[ALPHA1]"});
    fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT",
                             {"-7,MPUSER.DAT", "-8,Compare 8 digits", "35123456,ALPHA1", "-9,STD"});
    host.msParam["MPUSER.DAT|[ALPHA1]"] = answer;
    host.records["MPUSER.DAT|[ALPHA1]"] = {
        "[ALPHA1]",        "NORMALPIC=alpha.jpg", "(C716)",          "RX900=30,31,32",  "TX900=33,34,35",
        "RXE900=20,21,22", "TXE900=23,24,25",     "RX1800=40,41,42", "TX1800=43,44,45", "POSITION=3B"};
  }

  bool logged(const std::string& text) const {
    for (const auto& message : log.messages("T610", "INFO"))
      if (message == text) return true;
    return false;
  }

  vs commandsOnly() const {
    vs out;
    for (const auto& e : fake.exchanges())
      if (startsWith(e, "CMD ")) out.push_back(e);
    return out;
  }
};

// ---- Stored and script-written tables ----

TEST_F(CouplingCommandsTest, StoredTableIsSelectedByItsQuotedName) {
  struct Case {
    std::string name, sent;
  };
  const Case cases[] = {
      {"AUTO1", "CMD CONFigure:COUPloss:NAME \"AUTO1\""},
      {"\"already quoted\"", "CMD CONFigure:COUPloss:NAME \"already quoted\""},
      {"\"half", "CMD CONFigure:COUPloss:NAME \"half"},
      {"", "CMD CONFigure:COUPloss:NAME \"\""},
      {"auto1", "CMD CONFigure:COUPloss:NAME \"auto1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.log.clear();
    m.prt_cpl = 1;
    m.COMMON_couplingLoss(c.name, results);
    EXPECT_EQ(fake.log, (vs{"CONNECT", c.sent, "ASK CONFigure:COUPloss:NAME?", "CMD CONFigure:COUPloss:STATe ON",
                            "ASK :SYSTem:ERRor:COUNt?"}));
    EXPECT_EQ(m.prt_cpl, 0);
  }
}

TEST_F(CouplingCommandsTest, InstrumentErrorsAfterAStoredTableAbortTheStep) {
  fake.queue(":SYSTem:ERRor:COUNt?", {"1"});
  fake.queue(":SYSTem:ERRor:NEXT?", {"-200,\"Execution error\""});
  m.COMMON_couplingLoss("NOPE", results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].find("-200,\"Execution error\""), std::string::npos);
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|System Error - Test Aborted,,,,,FAIL"});
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(CouplingCommandsTest, CouplingCommandsNeedATransport) {
  m.transport = nullptr;
  m.prt_cpl = 1;
  EXPECT_EQ(codeOf([&] { m.COMMON_couplingLoss("AUTO1", results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_couplingData({"t", "900", "1.5"}, results); }), 10103);
  EXPECT_EQ(m.prt_cpl, 1);
}

TEST_F(CouplingCommandsTest, ScriptDataIsSentAsPairsWithTwoDecimals) {
  struct Case {
    vs args;
    std::string sent;
  };
  const Case cases[] = {
      {{"mytable", "900", "1.5", "1800", "2.25"}, "CMD :CONFigure:COUPloss:DATA mytable,900.00,1.50,1800.00,2.25"},
      {{"t", "900", "1.5", "1800"}, "CMD :CONFigure:COUPloss:DATA t,900.00,1.50"},  // unpaired field dropped
      {{"t"}, "CMD :CONFigure:COUPloss:DATA t"},
      {{"t", "900", "", "1.5"}, "CMD :CONFigure:COUPloss:DATA t,900.00,1.50"},  // empty fields skipped first
      {{"t", "abc", "-0.125"}, "CMD :CONFigure:COUPloss:DATA t,0.00,-0.12"},
      {{"\"q\"", "1e3", "2"}, "CMD :CONFigure:COUPloss:DATA \"q\",1000.00,2.00"},  // the name is sent as written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    fake.log.clear();
    m.prt_cpl = 1;
    m.COMMON_couplingData(c.args, results);
    EXPECT_EQ(fake.log, (vs{"CONNECT", c.sent, "ASK :CONFigure:COUPloss:NAME?", "CMD :CONFigure:COUPloss:STATe ON",
                            "ASK :SYSTem:ERRor:COUNt?"}));
    EXPECT_EQ(m.prt_cpl, 0);
  }
}

TEST_F(CouplingCommandsTest, ScriptDataWithoutATableNameIsRefusedBeforeTheInstrument) {
  m.prt_cpl = 1;
  EXPECT_EQ(codeOf([&] { m.COMMON_couplingData({}, results); }), 10101);
  EXPECT_TRUE(fake.log.empty());
  EXPECT_EQ(m.prt_cpl, 1);
  EXPECT_EQ(log.messages("T610", "ERROR").size(), 1u);
}

TEST_F(CouplingCommandsTest, AutoTableNameAndCdmaNetworkRunTheCdmaUserCoupling) {
  fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  for (const char* name : {"auto", "Auto", "AUTO"}) {
    SCOPED_TRACE(name);
    fake.log.clear();
    m.prt_cpl = 5;
    m.COMMON_couplingLoss(name, results);
    EXPECT_EQ(m.prt_cpl, 5);
    EXPECT_EQ(commandsOnly(), (vs{"CMD CONFigure:COUPloss:DATA User_cpl", "CMD CONFigure:COUPloss:STATe ON"}));
  }
  fake.log.clear();
  m.couplingAuto("CDMA/EVDO", results);
  EXPECT_EQ(m.autoCouplingNetwork, "CDMA");
  EXPECT_EQ(m.prt_cpl, 1);
  EXPECT_EQ(commandsOnly(), (vs{"CMD CONFigure:COUPloss:DATA User_cpl", "CMD CONFigure:COUPloss:STATe ON"}));
  EXPECT_TRUE(imeiEvents.empty());
}

// ---- Network words ----

TEST_F(CouplingCommandsTest, NetworkWordsOfTheCouplingCommands) {
  m.autoCouplingEnabled = 0;  // the words only: no coupling afterwards
  struct Case {
    std::string word;
    std::string autoName;   // empty: refused
    std::string modelName;  // empty: refused
  };
  const Case cases[] = {
      {"850", "GSM850", "GSM850"},
      {"900", "GSM900", "GSM900"},
      {"1800", "GSM1800", "GSM1800"},
      {"1900", "GSM1900", "GSM1900"},
      {"850/1900", "GSM850/1900", "GSM850/1900"},
      {"900/1800", "GSM900/1800", "GSM900/1800"},
      {"WCDMA", "WCDMA", "WCDMA"},
      {"TDSCDMA", "TDSCDMA", ""},
      {"GSM900", "", ""},
      {"wcdma", "", ""},
      {"CDMA", "", ""},
      {"", "", ""},
  };
  for (bool model : {false, true}) {
    for (const Case& c : cases) {
      const std::string& expected = model ? c.modelName : c.autoName;
      SCOPED_TRACE((model ? "model " : "auto ") + c.word);
      host.events.clear();
      fake.log.clear();
      m.autoCouplingNetwork = "previous";
      m.failureCodes = "1-2,";
      m.Sv_Pfc = 0;
      m.stopFlag = false;
      m.prt_cpl = 0;
      m.Imei = "351234567890124";
      if (model)
        m.couplingModel(c.word, results);
      else
        m.couplingAuto(c.word, results);
      EXPECT_EQ(m.prt_cpl, 1);
      if (expected.empty()) {
        EXPECT_EQ(m.autoCouplingNetwork, "previous");
        EXPECT_EQ(host.events, (vs{"CONTINUE|\nNo network for auto-coupling defined in the script!\nThe test will be "
                                   "stopped ...\npress 'CONTINUE'\n",
                                   "RESULT|Network for Auto-Coupling,,,,,FAIL"}));
        EXPECT_EQ(m.failureCodes, "1-2,9-0,");
        EXPECT_EQ(m.Sv_Pfc, 1);
        EXPECT_TRUE(m.stopFlag);
        EXPECT_TRUE(fake.exchanges().empty());
      } else {
        EXPECT_EQ(m.autoCouplingNetwork, expected);
        EXPECT_EQ(m.Sv_Pfc, 0);
        EXPECT_FALSE(m.stopFlag);
      }
    }
  }
}

// ---- Automatic coupling ----

TEST_F(CouplingCommandsTest, AutomaticCouplingReadsTheImeiLooksThePhoneUpAndSendsItsTable) {
  phoneDatabase();
  m.displayPhoneRecognition = 1;
  m.wrongCouplingFlag = 1;
  fake.answer(":CALL:GSM:MSINfo:IMEI?", "\"351234567890120");
  m.couplingAuto("900", results);

  EXPECT_EQ(m.Imei, "351234567890124");  // first character dropped, check digit recomputed
  EXPECT_EQ(m.phoneIdentified, 1);
  EXPECT_EQ(m.wrongCouplingFlag, 0);
  auto sent = fake.exchanges();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], "ASK :CALL:GSM:MSINfo:IMEI?");
  EXPECT_TRUE(startsWith(sent[1], kTable900 + "23,883.4,23,")) << sent[1];
  EXPECT_NE(sent[1].find(",935.0,30,943.2,30,943.4,31,"), std::string::npos);
  EXPECT_EQ(sent[2], kCouplingOn);
  EXPECT_EQ(log.messages("T610", "INFO").front(), "Get_MS_INFO_AUTO_CPL()");

  const std::string phone = "ALPHA1  ;  Pos: 3B\n\rIMEI: 351234567890124";
  EXPECT_EQ(host.only("PHONEDUT"), vs{"PHONEDUT|" + phone + "|alpha.jpg"});
  auto pictures = host.only("BITMAP3");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(startsWith(pictures[0], "BITMAP3|" + m.pictureFolder + "\\alpha.jpg|")) << pictures[0];
  EXPECT_EQ(imeiEvents, vs{"351234567890124"});
  EXPECT_EQ(m.imeiTac8, "35123456");
  EXPECT_TRUE(host.only("RESULT").empty());

  // The next phone of the same type: its table again, no IMEI query, no look-up, no IMEI event.
  host.events.clear();
  fake.log.clear();
  m.Imei = "351234569999990";
  m.couplingAuto("900", results);
  EXPECT_EQ(m.phoneIdentified, 2);
  EXPECT_EQ(m.Imei, "351234569999998");  // a known IMEI is not cut, only its check digit recomputed
  sent = fake.exchanges();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(startsWith(sent[0], kTable900 + "23,883.4,23,"));
  EXPECT_TRUE(host.only("MSPARAM").empty());
  EXPECT_EQ(host.only("PHONEDUT"), vs{"PHONEDUT|ALPHA1  ;  Pos: 3B\n\rIMEI: 351234569999998|alpha.jpg"});
  EXPECT_EQ(imeiEvents.size(), 1u);
}

TEST_F(CouplingCommandsTest, EachPhonesTableCarriesTheOffsetsOnceOnItsOwnRecordValues) {
  phoneDatabase();
  // A second phone whose record holds exactly what the first phone's table left in RX900.
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT",
                           {"-7,MPUSER.DAT", "-8,Compare 8 digits", "35123456,ALPHA1", "35999999,BETA", "-9,STD"});
  host.msParam["MPUSER.DAT|[BETA]"] = "1;BETA;3B;(C716)";
  host.records["MPUSER.DAT|[BETA]"] = {"[BETA]",         "(C716)",          "RX900=31,32,33",
                                       "TX900=33,34,35", "RX1800=40,41,42", "TX1800=43,44,45"};
  m.couplingOffsets[2] = 1.0;  // GSM 900 downlink
  struct Step {
    const char* imei;
    const char* rx900;  // the RX900 points of the table sent
    double rx900Low;    // RX900[0] afterwards
  } steps[] = {
      {"351234567890124", ",935.0,31,943.2,31,943.4,32,951.8,32,952.0,33,959.8,33,", 31},
      {"351234567890124", ",935.0,31,943.2,31,943.4,32,951.8,32,952.0,33,959.8,33,", 31},  // same phone
      {"359999990000001", ",935.0,32,943.2,32,943.4,33,951.8,33,952.0,34,959.8,34,", 32},  // new record
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.imei);
    fake.log.clear();
    m.Imei = step.imei;
    m.couplingAuto("900", results);
    const vs sent = commandsOnly();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find(step.rx900), std::string::npos) << sent[0];
    EXPECT_DOUBLE_EQ(m.RX900[0], step.rx900Low);
  }
}

TEST_F(CouplingCommandsTest, PhoneMessageCarriesTheShuttleHint) {
  phoneDatabase();
  host.records["MPUSER.DAT|[ALPHA1]"].push_back("HOLDER=H7");
  m.Imei = "351234567890124";
  m.couplingAuto("900", results);
  EXPECT_EQ(host.only("PHONEDUT"),
            vs{"PHONEDUT|ALPHA1  ;  Pos: 3B\n\rIMEI: 351234567890124\n\r! Use H7 shuttle !|alpha.jpg"});
}

TEST_F(CouplingCommandsTest, PhoneRecognitionShownOnceUnlessModelPositionOrCouplerChanged) {
  phoneDatabase();
  struct Case {
    int display;
    std::string answer;  // fields 2-4: model, position and coupler shown last
    bool shown;
  };
  const Case cases[] = {
      {2, "1;ALPHA1;3B;(C716)", false},  {2, "1;ALPHA1;2A;(C716)", true}, {2, "1;BETA;3B;(C716)", true},
      {2, "1;ALPHA1;3B;(C716XY)", true}, {1, "1;ALPHA1;3B;(C716)", true}, {0, "1;BETA;2A;(C710)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + " " + c.answer);
    host.events.clear();
    host.msParam["MPUSER.DAT|[ALPHA1]"] = c.answer;
    m.displayPhoneRecognition = c.display;
    m.imeiTac8.clear();
    m.Imei = "351234567890124";
    m.couplingAuto("900", results);
    EXPECT_EQ(host.only("BITMAP3").size(), c.shown ? 1u : 0u);
    EXPECT_EQ(host.only("PHONEDUT").size(), 1u);
  }
}

TEST_F(CouplingCommandsTest, PlaceholderImeiWithoutAQueryIsCutAndNeverTakesThePreviousPhonesTable) {
  m.Sv_network_type = "CDMA";  // no IMEI query for this network
  m.imeiTac8 = "xxxxxxxx";     // as left by a previous coupling of a phone without an IMEI
  host.decisions = {3};        // neither YES nor NO
  m.couplingAuto("900", results);
  EXPECT_EQ(m.Imei, "xxxxxxxxxxxxxx0");
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_EQ(m.phoneIdentified, 0);  // no start table
  EXPECT_EQ(host.only("DECISION").size(), 1u);
  EXPECT_EQ(imeiEvents, vs{"xxxxxxxxxxxxxx0"});
}

TEST_F(CouplingCommandsTest, AutomaticCouplingSwitchedOffOnlyResets) {
  m.autoCouplingEnabled = 0;
  m.wrongCouplingFlag = 1;
  m.couplerPictureText1 = "a";
  m.couplerPictureText2 = "b";
  m.couplingAuto("1800", results);
  EXPECT_EQ(m.wrongCouplingFlag, 0);
  EXPECT_TRUE(m.couplerPictureText1.empty());
  EXPECT_TRUE(m.couplerPictureText2.empty());
  EXPECT_TRUE(fake.log.empty());
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(m.Imei, kPlaceholder);
}

TEST_F(CouplingCommandsTest, CablePhoneGetsTheCableTable) {
  phoneDatabase();
  m.couplerType = "(cable)";
  m.Imei = "351234567890124";
  m.couplingAuto("900", results);
  EXPECT_EQ(host.only("MSPARAM").size(), 1u);  // looked up all the same
  EXPECT_EQ(commandsOnly(), (vs{"CMD :CONFigure:COUPloss:DATA \"cable_cpl.cpl\",430,1.5,999.9,1.5,1000,2,2300,2",
                                "CMD :CONF:COUP:NAME \"cable_cpl.cpl\"", kCouplingOn}));
  EXPECT_EQ(m.RX900[0], 1.5);
  EXPECT_EQ(imeiEvents, vs{"351234567890124"});
}

TEST_F(CouplingCommandsTest, PhoneNotFoundWhileStoppingReportsMissingCouplingValues) {
  phoneDatabase();
  host.msParam.clear();  // no record
  m.Imei = "351234567890124";
  m.imeiTac8 = "11111111";
  m.stopFlag = true;
  m.failureCodes = "9-0,";
  m.runFlags[CommonTechnology::kRunContinueFlag] = true;
  m.couplingAuto("900", results);
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|No Coupling Values,,,,,FAIL"});
  EXPECT_EQ(host.only("PROGRESS"), vs{"PROGRESS|-1|"});
  EXPECT_TRUE(host.only("DECISION").empty());
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_TRUE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
  EXPECT_EQ(fake.exchanges().back(), "ASK *RST;*OPC?");
  EXPECT_TRUE(imeiEvents.empty());
  EXPECT_EQ(m.imeiTac8, "11111111");
  EXPECT_TRUE(logged("ERR: phone not found"));
}

TEST_F(CouplingCommandsTest, OperatorContinuesWithDefaultCouplingValues) {
  m.Imei = "351234567890124";
  m.Sv_network_type = "WCDMA";
  m.WCDMA_Band = 1;
  m.RXUS800[1] = 7.0;
  m.EVDORX_AWS[2] = 8.0;
  m.RXNMT450[0] = 9.0;
  host.decisions = {2};
  m.couplingAuto("WCDMA", results);

  auto decision = host.only("DECISION");
  ASSERT_EQ(decision.size(), 1u);
  EXPECT_EQ(decision[0],
            "DECISION|IMEI: 351234567890124\n\nAn error has occurred! \n The coupling values of this phone \n are not "
            "available. \n Do you want to stop the test? \n Press 'YES' to stop \n or 'NO' to continue with default "
            "coupling loss compensation. \n");
  for (double* a : {m.RX850, m.RX900, m.RX1800, m.RX1900, m.RXE900, m.DLWCDMA, m.ULWCDMA5, m.DLWCDMA10, m.DLTDSCDMA_33,
                    m.ULTDSCDMA_39})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 15.0);
  for (double* a : {m.TX850, m.TX900, m.TX1800, m.TX1900, m.TXE900})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 16.0);
  EXPECT_EQ(m.RXUS800[1], 7.0);
  EXPECT_EQ(m.EVDORX_AWS[2], 8.0);
  EXPECT_EQ(m.RXNMT450[0], 9.0);
  EXPECT_EQ(m.CoupPos, "default");
  EXPECT_EQ(commandsOnly(),
            (vs{"CMD :CONFigure:COUPloss:DATA \"auto_cpl.cpl\",1700,15,0,15,0,15,0,15,2025,15,2100,15,0,15,0,15,0,15,"
                "2300,15",
                kCouplingOn, kCouplingOn}));
  EXPECT_TRUE(logged("Setting default coupling values"));
  EXPECT_EQ(imeiEvents, vs{"351234567890124"});
  EXPECT_TRUE(host.only("RESULT").empty());
}

TEST_F(CouplingCommandsTest, DefaultValuesAreCompensatedFromThemselves) {
  // The previous phone's table left 15 dB in RX900, the default value: the defaults still get their
  // offset.
  phoneDatabase();
  host.records["MPUSER.DAT|[ALPHA1]"] = {"[ALPHA1]",        "(C716)",          "RX900=14,14,14",  "TX900=20,20,20",
                                         "RXE900=20,20,20", "TXE900=20,20,20", "RX1800=20,20,20", "TX1800=20,20,20"};
  m.couplingOffsets[2] = 1.0;  // GSM 900 downlink
  m.Imei = "351234567890124";
  m.couplingAuto("900", results);
  ASSERT_DOUBLE_EQ(m.RX900[0], 15.0);
  fake.log.clear();
  m.Imei = "359999990000001";  // not in the tables
  host.decisions = {2};
  m.couplingAuto("900", results);
  const vs sent = commandsOnly();
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent[0].find(",935.0,16,943.2,16,"), std::string::npos) << sent[0];
  EXPECT_DOUBLE_EQ(m.RX900[1], 16.0);
}

TEST_F(CouplingCommandsTest, OperatorStopsWithoutAConnectionToRelease) {
  for (const char* network : {"HSDPA", "TDSCDMA"}) {
    SCOPED_TRACE(network);
    host.events.clear();
    fake.log.clear();
    imeiEvents.clear();
    m.Sv_Pfc = 0;
    m.stopFlag = false;
    m.Imei = "351234567890124";
    m.imeiTac8.clear();
    m.Sv_network_type = network;
    host.decisions = {1};
    m.couplingAuto("WCDMA", results);
    EXPECT_EQ(host.only("RESULT"), vs{"RESULT|No Coupling Values,,,,,FAIL"});
    EXPECT_EQ(fake.exchanges(), vs{"ASK *RST;*OPC?"});
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.failureCodes, "9-0,");
    EXPECT_EQ(imeiEvents, vs{"351234567890124"});  // the command itself still ends normally
  }
}

TEST_F(CouplingCommandsTest, OperatorStopRecordsTheFailureBeforeTheRelease) {
  // The release fails (no routine yet, or no answer from the instrument): the failure is recorded
  // all the same, and the step ends with the release's exception.
  fake.failing = true;
  int stops = 0;
  for (const char* network : {"GSM 900/1800", "GSM 850/900/1900", "GPRS", "EGPRS", "WCDMA"}) {
    SCOPED_TRACE(network);
    host.events.clear();
    m.failureCodes = "";
    m.stopFlag = false;
    m.runFlags[CommonTechnology::kRunContinueFlag] = true;
    m.runFlags[CommonTechnology::kCouplingMessageShown] = false;
    m.Imei = "351234567890124";
    m.imeiTac8.clear();
    m.Sv_network_type = network;
    host.decisions = {1};
    EXPECT_NE(codeOf([&] { m.couplingAuto("900", results); }), 0);
    EXPECT_EQ(host.only("RESULT"), vs{"RESULT|No Coupling Values,,,,,FAIL"});
    EXPECT_EQ(m.failureCodes, "9-0,");
    EXPECT_EQ(m.Sv_Pfc, ++stops);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
    EXPECT_TRUE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
  }
}

// ---- Coupling by model ----

TEST_F(CouplingCommandsTest, ModelSearchRegistersMakerFilesUpToTheModelsLine) {
  for (const char* f : {"MPUSER.DAT", "MPX.DAT", "MPLATE.DAT"}) fixtures::writeCplDbFile(dir.path(), f, {"[REMARKS]"});
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT",
                           {"-7,MPUSER.DAT", "-7,MPMISSING.DAT", "-7, MP X.DAT", "35123456,ALPHA1", "-7,MPLATE.DAT"});
  m.PhoneType = "ALPHA1";
  m.couplingModel("900", results);
  EXPECT_EQ(m.phoneTableCount, 2);
  EXPECT_EQ(m.phoneTableA[0], "MPUSER.DAT");
  EXPECT_EQ(m.phoneTableA[1], "MPX.DAT");
  EXPECT_EQ(host.only("MSPARAM"), vs{"MSPARAM|MPX.DAT|[ALPHA1]|User|"});
  EXPECT_EQ(m.phoneIdentified, 0);

  // A model written in lower case never matches the upper-cased table: every file is registered.
  host.events.clear();
  m.PhoneType = "alpha1";
  m.couplingModel("900", results);
  EXPECT_EQ(m.phoneTableCount, 3);
  EXPECT_EQ(host.only("MSPARAM"), vs{"MSPARAM|MPLATE.DAT|[alpha1]|User|"});
}

TEST_F(CouplingCommandsTest, ModelSearchFollowsControlLinesOfTheTables) {
  for (const char* f : {"MPUSER.DAT", "MPA.DAT", "MPB.DAT", "MPC.DAT", "MPD.DAT"})
    fixtures::writeCplDbFile(dir.path(), f, {"[REMARKS]"});
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT", {"-7,MPUSER.DAT", "-9,SUWN", "-7,MPD.DAT"});
  fixtures::writeCplDbFile(dir.path(), "TAC6N.DAT", {"-9,SUWS", "-7,MPA.DAT", "-1,MORE.DAT", "-7,MPD.DAT"});
  fixtures::writeCplDbFile(dir.path(), "Standard\\MORE.DAT", {"-7,MPB.DAT", std::string(1030, 'x'), "-7,MPC.DAT"});
  struct Case {
    int source;
    vs registered;
    std::string tacFile;
  };
  const Case cases[] = {
      // user table, then the standard table at SUWN (its SUWS line skips MPA), continued in MORE.DAT up to
      // the over-long line
      {2, {"MPUSER.DAT", "MPB.DAT"}, "MORE.DAT"},
      // user table only
      {0, {"MPUSER.DAT", "MPD.DAT"}, "previous"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    m.couplingFactorSource = c.source;
    m.TacFile = "previous";
    m.PhoneType = "NONE";
    m.couplingModel("1800", results);
    vs registered(m.phoneTableA, m.phoneTableA + m.phoneTableCount);
    EXPECT_EQ(registered, c.registered);
    EXPECT_EQ(m.TacFile, c.tacFile);
  }
  // The standard table from the phone-database folder, where "-1" continues as well.
  fixtures::writeCplDbFile(dir.path(), "Standard\\TAC6N.DAT", {"-7,MPC.DAT", "-1,MISSING.DAT", "-7,MPA.DAT"});
  m.couplingFactorSource = 3;
  m.couplingModel("1800", results);
  vs registered(m.phoneTableA, m.phoneTableA + m.phoneTableCount);
  EXPECT_EQ(registered, (vs{"MPC.DAT", "MPA.DAT"}));
  EXPECT_EQ(m.TacFile, "MISSING.DAT");
}

TEST_F(CouplingCommandsTest, ModelSearchReadsFullImeisAndHugeNumbersAsTacLines) {
  // A full IMEI (or any number beyond an int) typed into the user table is a TAC line like any
  // other: the search reads past it to the model's line.
  fixtures::writeCplDbFile(dir.path(), "MPUSER.DAT", {"[REMARKS]"});
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT",
                           {"351234567890124,OTHER", "-7,MPUSER.DAT", "99999999999999999999,HUGE", "35123456,ALPHA1"});
  m.PhoneType = "ALPHA1";
  m.couplingModel("900", results);
  EXPECT_EQ(m.phoneTableCount, 1);
  EXPECT_EQ(host.only("MSPARAM"), vs{"MSPARAM|MPUSER.DAT|[ALPHA1]|User|"});
}

TEST_F(CouplingCommandsTest, ModelSearchEndsWithoutAMatchAtATableReadTwice) {
  for (const char* f : {"MPUSER.DAT", "MPA.DAT"}) fixtures::writeCplDbFile(dir.path(), f, {"[REMARKS]"});
  struct Case {
    int source;
    const char* startFile;  // under Data\CPL_DB
    Lines start;
    const char* file;  // named by the ERROR record
  } cases[] = {
      {2, "TAC6USER.DAT", {"-7,MPUSER.DAT", "-9,SUWN"}, "TAC6N.DAT"},  // TAC6N.DAT below switches to itself
      {3, "Standard\\TAC6N.DAT", {"-7,MPA.DAT", "-1,TAC6N.DAT", "35123456,ALPHA1"}, "TAC6N.DAT"},
  };
  fixtures::writeCplDbFile(dir.path(), "TAC6N.DAT", {"-7,MPA.DAT", "-9,SUWN", "35123456,ALPHA1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    fixtures::writeCplDbFile(dir.path(), c.startFile, c.start);
    host.events.clear();
    log.clear();
    m.couplingFactorSource = c.source;
    m.PhoneType = "ALPHA1";
    m.couplingModel("900", results);
    EXPECT_TRUE(host.only("MSPARAM").empty());
    EXPECT_EQ(m.phoneIdentified, 0);
    auto errors = log.messages("T610", "ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("\\") + c.file + " "), std::string::npos) << errors[0];
  }
}

TEST_F(CouplingCommandsTest, ModelCouplingCreatesOnlyMissingUserFiles) {
  m.couplingModel("900", results);
  const auto tac = dir.path() / "Data" / "CPL_DB" / "TAC6USER.DAT";
  const auto mp = dir.path() / "Data" / "CPL_DB" / "MPUSER.DAT";
  std::string tacText = testsupport::readFile(tac);
  EXPECT_TRUE(startsWith(tacText, "-5, This tac file should be edited carefully !!!\r\n")) << tacText;
  EXPECT_NE(tacText.find("\r\n-7,MPUSER.DAT\r\n-8,Compare 8 digits\r\n"), std::string::npos);
  EXPECT_NE(tacText.find("\r\n-9,SUWN\r\n-2,USERTAC.DAT\r\n-9,ANT\r\n-9,STD\r\n"), std::string::npos);
  EXPECT_EQ(testsupport::readFile(mp), "[REMARKS]\r\nA = " + std::string(69, '-') +
                                           "\r\nB = Mobile property file for use with the different couplers.\r\n"
                                           "C = Please be careful if editing entries here.\r\n"
                                           "D = Read the appropriate application note first.\r\nG = " +
                                           std::string(69, '-') +
                                           "\r\nH = File : MPUSER.DAT\r\nX = " + std::string(69, '-') + "\r\n");
  fixtures::writeCplDbFile(dir.path(), "TAC6USER.DAT", {"-5,mine"});
  fixtures::writeCplDbFile(dir.path(), "MPUSER.DAT", {"[REMARKS]", "[MINE]"});
  m.couplingModel("900", results);
  EXPECT_EQ(testsupport::readFile(tac), "-5,mine\n");
  EXPECT_EQ(testsupport::readFile(mp), "[REMARKS]\n[MINE]\n");
}

TEST_F(CouplingCommandsTest, ModelCouplingReadsTheRunsModelAndSendsItsTable) {
  phoneDatabase("1;BETA;2A");
  m.Group = "ALPHA1";  // no model set: group and subgroup make it
  m.Subgroup = "";
  host.msParam["MPUSER.DAT|[ALPHA1 ]"] = "1;BETA;2A";
  host.records["MPUSER.DAT|[ALPHA1 ]"] = host.records["MPUSER.DAT|[ALPHA1]"];
  m.displayPhoneRecognition = 2;
  m.Imei = kPlaceholder;
  m.couplingModel("900/1800", results);
  EXPECT_EQ(m.PhoneType, "ALPHA1 ");
  EXPECT_EQ(m.phoneIdentified, 1);
  EXPECT_EQ(m.lastPhoneType, "BETA");
  EXPECT_EQ(m.lastCoupPos, "2A");
  EXPECT_EQ(m.RX900[0], 30.0);
  auto sent = fake.exchanges();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(startsWith(sent[0], kTable900 + "23,883.4,23,")) << sent[0];
  EXPECT_EQ(sent[1], kCouplingOn);
  EXPECT_EQ(host.only("PHONEDUT"), vs{"PHONEDUT|ALPHA1   ;  Pos: 3B\n\rIMEI: xxxxxxxxxxxxxxx|alpha.jpg"});
  auto pictures = host.only("BITMAP3");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(startsWith(pictures[0], "BITMAP3|" + m.pictureFolder + "\\alpha.jpg|")) << pictures[0];
  EXPECT_EQ(imeiEvents, vs{kPlaceholder});
  EXPECT_EQ(m.imeiTac8, "xxxxxxxx");

  // The same placeholder again: looked up and sent as a new phone, never a shortcut.
  host.events.clear();
  fake.log.clear();
  m.couplingModel("900/1800", results);
  EXPECT_EQ(m.phoneIdentified, 1);
  EXPECT_EQ(imeiEvents.size(), 2u);
}

TEST_F(CouplingCommandsTest, ModelCouplingShortcutNeedsAKnownTacAndTheModelsRecord) {
  phoneDatabase();
  m.PhoneType = "ALPHA1";
  m.Imei = "351234567890124";
  m.imeiTac8 = "35123456";
  m.couplingModel("900", results);
  EXPECT_EQ(m.phoneIdentified, 2);
  EXPECT_EQ(host.only("PHONEDUT"), vs{"PHONEDUT|ALPHA1  ;  Pos: 3B\n\rIMEI: 351234567890124|alpha.jpg"});
  EXPECT_TRUE(startsWith(fake.exchanges().at(0), kTable900 + "23,883.4,23,"));
  EXPECT_TRUE(imeiEvents.empty());

  // A model without a record: the operator decides; the previous phone's values are not sent.
  host.events.clear();
  fake.log.clear();
  m.PhoneType = "GAMMA";
  host.decisions = {3};
  m.couplingModel("900", results);
  EXPECT_EQ(m.phoneIdentified, 0);
  EXPECT_EQ(host.only("DECISION").size(), 1u);
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_EQ(imeiEvents, vs{"351234567890124"});
}

TEST_F(CouplingCommandsTest, TechnologyCommandsRunTheCouplingWorkers) {
  m.autoCouplingEnabled = 0;
  m.selectTechnology("TDSCDMA");
  auto* td = static_cast<TDSCDMATechnology*>(m.getModuleReference());
  td->TDSCDMA_CouplingAuto("TDSCDMA", results);
  EXPECT_EQ(m.autoCouplingNetwork, "TDSCDMA");
  td->TDSCDMA_CouplingModel("TDSCDMA", results);
  EXPECT_EQ(host.only("RESULT"), vs{"RESULT|Network for Auto-Coupling,,,,,FAIL"});
  m.selectTechnology("GSM");
  auto* gsm = static_cast<GSMTechnology*>(m.getModuleReference());
  gsm->GSM_couplingAuto("850/1900", results);
  EXPECT_EQ(m.autoCouplingNetwork, "GSM850/1900");
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { gsm->GSM_CouplingModel("900", results); }), 10103);
}

}  // namespace
