// CDMA and EV-DO user coupling: the record of the subgroup in MPCUSER.DAT becomes the instrument's
// "User_cpl" table; without receive losses the operator decides.
#include <gtest/gtest.h>

#include <algorithm>

#include "MT610.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using Lines = std::vector<std::string>;
using vs = std::vector<std::string>;

struct CdmaCplTest : drivertest::FolderModuleTest {
  drivertest::HookedPhoneHost host{m, dir.path().string()};
  vs results;

  CdmaCplTest() {
    std::filesystem::create_directories(dir.path() / "Data" / "CPL_DB");
    fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
    m.couplerType = "(C716)";
    m.Group = "Group A";
    m.Subgroup = "Sub 1";
    m.Sv_network_type = "CDMA";
  }

  // The subgroup's record as the main program extracts it.
  void record(const Lines& keyLines, const std::string& answer = "1;Phone;3") {
    Lines lines = {"[Sub 1]", "(C716)"};
    lines.insert(lines.end(), keyLines.begin(), keyLines.end());
    host.msParam["MPCUSER.DAT|[Sub 1]"] = answer;
    host.records["MPCUSER.DAT|[Sub 1]"] = lines;
  }
  Lines sentTables() const {
    Lines out;
    for (const auto& e : fake.exchanges())
      if (e.rfind("CMD CONFigure:COUPloss:DATA ", 0) == 0) out.push_back(e.substr(28));
    return out;
  }
  bool logged(const std::string& text) {
    auto msgs = log.messages("T610", "INFO");
    return std::find(msgs.begin(), msgs.end(), text) != msgs.end();
  }
};

TEST_F(CdmaCplTest, CorrectedUs800TableAndExactCommands) {
  record({"RXUS800=30,31,32", "TXUS800=28,29,30"});
  m.cdmaCouplingOffsets[0] = 1.0;
  m.cdmaSplitterLosses[0] = 0.25;  // US800 uplink
  m.cdmaSplitterLosses[1] = 0.5;   // US800 downlink
  m.EvUsCellularLowChannel = 1013;
  m.EvUsCellularMidChannel = 384;
  m.EvUsCellularHighChannel = 777;
  m.evCdmaUserCplData(results);
  const std::string table = "User_cpl,824.7,29.25,836.52,30.25,848.31,31.25,869.7,31.5,881.52,32.5,893.31,33.5";
  EXPECT_EQ(fake.exchanges(),
            (Lines{"CMD CONFigure:COUPloss:DATA " + table, "CMD CONFigure:COUPloss:STATe ON", "ASK :SYSTEM:ERROR?"}));
  EXPECT_EQ(m.r_cpl, 0x200);  // band class 4
  EXPECT_EQ(m.RXUS800[0], 31.5);
  EXPECT_EQ(m.TXUS800[2], 31.25);
  EXPECT_EQ(host.only("MSPARAM"), (Lines{"MSPARAM|MPCUSER.DAT|[Sub 1]|User|Group A"}));
  EXPECT_EQ(m.lastPhoneType, "Phone");
  EXPECT_EQ(m.lastCoupPos, "3");
  EXPECT_EQ(m.phoneDbFile, "xxx.1");
  EXPECT_TRUE(host.only("DECISION").empty());
  const std::string header = testsupport::readFile(dir.path() / "Data" / "CPL_DB" / "MPCUSER.DAT");
  EXPECT_EQ(header.substr(0, 15), "[REMARKS]\r\nA = ");
  EXPECT_NE(header.find("H = File : MPCUSER.DAT\r\nX = " + std::string(69, '-') + "\r\n"), std::string::npos);

  // The next run starts from the record again: the same table, not corrected twice.
  fake.log.clear();
  m.evCdmaUserCplData(results);
  EXPECT_EQ(sentTables(), (Lines{table}));
}

TEST_F(CdmaCplTest, IncludedTechnologiesAndBands) {
  m.EvKoreanPcsLowChannel = m.EvEVDOKoreanPCSLowChannel = 0;
  m.EvKoreanPcsMidChannel = m.EvEVDOKoreanPCSMidChannel = 100;
  m.EvKoreanPcsHighChannel = m.EvEVDOKoreanPCSHighChannel = 200;
  m.EvIMT2000LowChannel = 0;
  m.EvIMT2000MidChannel = 0;
  m.EvIMT2000HighChannel = 0;
  const std::string kpcs = ",1750,0,1755,0,1760,0,1840,10,1845,11,1850,12";
  struct Case {
    Lines keys;
    std::string table;
    int rCpl;
  };
  const Case cases[] = {
      {{"EVDORXKPCS=10,11,12"}, "User_cpl" + kpcs, 0x100},
      {{"RXKPCS=10,11,12"}, "User_cpl" + kpcs, 0x100},
      {{"RXKPCS=10,11,12", "EVDORXKPCS=10,11,12"}, "User_cpl" + kpcs + kpcs, 0x100},
      // One element given: all three frequencies, the others at offset plus splitter loss (0 here).
      {{"RXKPCS=0,11"}, "User_cpl,1750,0,1755,0,1760,0,1840,0,1845,11,1850,0", 0x100},
      // Transmit losses alone leave a band out.
      {{"RXKPCS=10,11,12", "TXIMT2000=5,5,5"}, "User_cpl" + kpcs, 0x100},
      {{"TXKPCS=1,2,3", "RXIMT2000=4,4,4"}, "User_cpl,1920,0,1920,0,1920,0,2110,4,2110,4,2110,4", 0x1000},
  };
  for (const Case& c : cases) {
    record(c.keys);
    fake.log.clear();
    m.r_cpl = 0;
    m.evCdmaUserCplData(results);
    EXPECT_EQ(sentTables(), (Lines{c.table})) << c.keys[0];
    EXPECT_EQ(m.r_cpl, c.rCpl) << c.keys[0];
    EXPECT_TRUE(host.only("DECISION").empty());
  }
}

TEST_F(CdmaCplTest, NoReceiveLossesOperatorContinuesWithDefaults) {
  record({"TXUS800=20,20,20"});
  host.decisions = {2};
  m.evCdmaUserCplData(results);
  ASSERT_EQ(host.only("DECISION").size(), 1u);
  EXPECT_EQ(host.only("DECISION")[0],
            "DECISION|Sub 1 For the requested Subgroup entry \n no coupling data is available.\n Please calculate the "
            "coupling factors \n for this mobile with the Model Editor. \n Do you want to stop the test? \n Press "
            "'YES' to stop \n or 'NO' to continue with default coupling loss compensation.\n");
  EXPECT_EQ(m.CoupPos, "default");
  EXPECT_TRUE(logged("Setting default coupling values"));
  EXPECT_EQ(m.EVDORX_US800[0], 0.0);
  const Lines tables = sentTables();
  ASSERT_EQ(tables.size(), 1u);
  // The six CDMA bands at 18 dB, no EV-DO band (all test channels 0 here).
  EXPECT_EQ(std::count(tables[0].begin(), tables[0].end(), ','), 6 * 12);
  EXPECT_EQ(tables[0].rfind("User_cpl,0,18,0,18,0,18,45,18,45,18,45,18,1850,18,", 0), 0u) << tables[0];
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(CdmaCplTest, NoReceiveLossesOperatorStops) {
  record({});
  m.Sv_network_type = "GSM";  // nothing to release
  m.failureCodes = "";
  m.runFlags[3] = true;
  for (int run = 0; run < 2; ++run) {
    host.events.clear();
    fake.log.clear();
    host.decisions = {1};
    m.evCdmaUserCplData(results);
    EXPECT_EQ(host.only("RESULT"), (Lines{"RESULT|No Coupling Values,,,,,FAIL"}));
    EXPECT_EQ(host.only("PROGRESS"), (Lines{"PROGRESS|-1|"}));
    EXPECT_EQ(host.events.back(), "TESTOVER");
    EXPECT_EQ(fake.exchanges(), (Lines{"ASK *RST;*OPC?", "CMD CONFigure:COUPloss:DATA User_cpl",
                                       "CMD CONFigure:COUPloss:STATe ON", "ASK :SYSTEM:ERROR?"}));
  }
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_FALSE(m.runFlags[3]);
  EXPECT_TRUE(m.runFlags[2]);
  EXPECT_TRUE(logged("ERR: No coupling values"));
  // The stop survives the error-queue read-out that follows the table.
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(CdmaCplTest, OperatorStopRecordsTheFailureBeforeTheRelease) {
  // The release fails (no routine yet, or no answer from the instrument): the failure is recorded
  // all the same, and the step ends with the release's exception.
  record({});
  fake.failing = true;
  int stops = 0;
  for (const char* network : {"CDMA", "EVDO"}) {
    SCOPED_TRACE(network);
    host.events.clear();
    m.failureCodes = "";
    m.stopFlag = false;
    m.runFlags[CommonTechnology::kRunContinueFlag] = true;
    m.Sv_network_type = network;
    host.decisions = {1};
    EXPECT_NE(drivertest::codeOf([&] { m.evCdmaUserCplData(results); }), 0);
    EXPECT_EQ(host.only("RESULT"), (Lines{"RESULT|No Coupling Values,,,,,FAIL"}));
    EXPECT_EQ(m.failureCodes, "9-0,");
    EXPECT_EQ(m.Sv_Pfc, ++stops);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
    EXPECT_TRUE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
  }
}

TEST_F(CdmaCplTest, CouplerPositionDisplay) {
  struct Case {
    int display;
    const char* shownPos;
    bool shown;
  };
  m.pictureFolder = "P\\";
  for (Case c : {Case{0, "9", false}, Case{1, "2", true}, Case{2, "2", false}, Case{2, "9", true}}) {
    record({"RXUS800=1,1,1", "POSITION=2"}, std::string("1;Phone;") + c.shownPos);
    m.displayPhoneRecognition = c.display;
    host.events.clear();
    m.evCdmaUserCplData(results);
    if (c.shown) {
      EXPECT_EQ(host.only("BITMAP3"), (Lines{"BITMAP3||P\\StdShuttle2.jpg|Group A Sub 1|"})) << c.display;
    } else {
      EXPECT_TRUE(host.only("BITMAP3").empty()) << c.display << c.shownPos;
    }
  }
}

}  // namespace
