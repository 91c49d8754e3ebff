// The coupling routines of the phone database against the simulated test set, over the TCP
// transport loaded through ModHub: the exact command lines the instrument receives.
#include <gtest/gtest.h>

#include <filesystem>

#include "MT610.h"
#include "ModHub.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "phone_host.h"
#include "scpisim.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using Lines = std::vector<std::string>;

struct PhoneSimTest : ::testing::Test {
  drivertest::FakeTime time;
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  drivertest::PhoneHost host;
  MT610 m;
  std::vector<std::string> results;

  PhoneSimTest() {
    fixtures::stageSimulatorFolder(dir, server.port(), {}, {TCPLINK_PLUGIN});
    std::filesystem::create_directories(dir.path() / "Data" / "CPL_DB");
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    hub = std::make_unique<ModHub>();
    m.transport = hub->getTransportReference("TCP");
    host.programFolder = dir.path().string();
    host.hook(m);
  }
  ~PhoneSimTest() override { host.unhook(m); }
};

TEST_F(PhoneSimTest, CdmaUserTableAndWrongCouplingReset) {
  ASSERT_NE(m.transport, nullptr);
  m.transport->connect_();
  set.clearCommands();
  m.couplerType = "(C716)";
  m.Subgroup = "Phone 9";
  m.Sv_network_type = "CDMA";
  host.msParam["MPCUSER.DAT|[Phone 9]"] = "1;Phone 9;1";
  host.records["MPCUSER.DAT|[Phone 9]"] = {"[Phone 9]", "(C716)", "RXUS800=30,31,32", "TXUS800=28,29,30"};
  m.cdmaCouplingOffsets[0] = 1.0;
  m.cdmaSplitterLosses[0] = 0.25;
  m.cdmaSplitterLosses[1] = 0.5;
  m.EvUsCellularLowChannel = 1013;
  m.EvUsCellularMidChannel = 384;
  m.EvUsCellularHighChannel = 777;
  set.pushError("-222,\"Data out of range\"");
  m.evCdmaUserCplData(results);
  EXPECT_EQ(set.commands(),
            (Lines{"CONFigure:COUPloss:DATA User_cpl,824.7,29.25,836.52,30.25,848.31,31.25,869.7,31.5,881.52,32.5,"
                   "893.31,33.5",
                   "CONFigure:COUPloss:STATe ON", ":SYSTEM:ERROR?", ":SYSTEM:ERROR?"}));

  set.clearCommands();
  m.messageWrongCpl();
  EXPECT_EQ(set.commands(), (Lines{"*RST;*OPC?"}));
  EXPECT_EQ(host.only("RESULT"), (Lines{"RESULT|Test aborted !!!,,,,,FAIL"}));
}

}  // namespace
