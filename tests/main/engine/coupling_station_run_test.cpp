// The automatic coupling-factor measurement at the station: the CPL tab's wizard (a fake standing in
// for the window) measures GSM 900 and 1800 with automatic position finding through the T610
// plug-in against the simulated test set.
#include <gtest/gtest.h>

#include <regex>

#include "coupling_fakes.h"
#include "station_run.h"

namespace cplstation {

using couplingfakes::FakeCouplingWizard;
using vs = std::vector<std::string>;

const char* const kValues =
    "RXE900=5.0,5.0,5.0\nTXE900=1.5,1.5,1.5\nRX900=5.0,5.0,5.0\nTX900=1.5,1.5,1.5\nRX1800=5.0,5.0,5.0\n"
    "TX1800=-1.5,-1.5,-1.5\n";

class CouplingStationRun : public enginetest::StationRun {
 protected:
  CouplingStationRun() {
    wizard.run = &run;
    run.couplingWizard = &wizard;
    wizard.mode = 1;
    wizard.bands = "GSM900,GSM1800";
    wizard.position = 0;
  }
  // The technician's boxes of the GSM coupling: the announcement and the shield box.
  void expectGsmCoupling() {
    op.expectDecision("Starting CPL for GSM.\n This requires User to pick-up Call manually.\n Click OK when ready\n",
                      1);
    op.expectDecision("Please ensure the Shield Box is closed", 1);
  }
  std::string lossLog() const {
    const auto path = dir.path() / "CPL_Loss_Log.Log";
    return std::filesystem::exists(path) ? testsupport::readFile(path) : std::string();
  }
  FakeCouplingWizard wizard;
};

TEST_F(CouplingStationRun, GsmBandsWithPositionFindingReachTheAveragingPageAndTheLossLog) {
  op.expectDecision("Starting Position Finder Test (GSM)", 1);
  for (int position = 1; position <= 5; ++position)
    op.expectDecision("Position \n" + std::to_string(position) + "\n please.\n", 1);
  op.expectDecision("Please,\nset slider to position\n1\n", 1);
  expectGsmCoupling();
  run.CalculateCouplingLoss();
  op.verify();

  ASSERT_NE(run.currentCommon, nullptr);
  EXPECT_EQ(run.currentCommon->couplingSetupText, "GSM900,GSM1800,AUTO");
  // The finder's five positions, then one reference coupling of both bands.
  EXPECT_EQ(sentCount(":CALL:GSM:BSOriginate"), 2u);
  EXPECT_TRUE(sentInOrder({":MEAS:ARR:RFTX:POW 10", ":CALL:MSINFO:RXLEVEL?", "CALL:BSR", ":CONF:COUP:STAT OFF",
                           ":CALL:GSM:BSOriginate", ":CALL:MSINFO:IMEI?", ":CALL:GSM:BSR"}));
  EXPECT_EQ(set.commands().back(), ":CONFIGURE:CSYStem NONe");

  EXPECT_EQ(wizard.callsOf("split"), vs{std::string("POSITION=1\n") + kValues});
  EXPECT_EQ(wizard.callsOf("add"), vs{kValues});
  EXPECT_EQ(wizard.callsOf("accumulate"), vs{kValues});
  EXPECT_EQ(wizard.identity, "35432198");
  const auto end = std::find(wizard.calls.begin(), wizard.calls.end(), "progress|0|100| ");
  EXPECT_LT(end, std::find(wizard.calls.begin(), wizard.calls.end(), "step|8"));
  const std::string log = lossLog();
  EXPECT_TRUE(std::regex_match(log, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                                               "IMEI: \"354321987654320\"\n" +
                                               std::regex_replace(std::string(kValues), std::regex("\\."), "\\."))))
      << log;

  // Continue Average: the phone stays where it is (manual position), a second run is added.
  wizard.calls.clear();
  wizard.position = 1;
  wizard.runCount = 2;
  expectGsmCoupling();
  run.CalculateCouplingLoss();
  EXPECT_EQ(wizard.callsOf("add"), vs{kValues});
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
  EXPECT_EQ(run.currentCommon->couplingSetupText, "GSM900,GSM1800");
  EXPECT_EQ(sentCount(":CALL:GSM:BSOriginate"), 3u);
  // The log keeps the first run and adds the second's three parts.
  const std::string both = lossLog();
  EXPECT_EQ(both.rfind(log, 0), 0u);
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2 * std::count(log.begin(), log.end(), '\n'));
}

TEST_F(CouplingStationRun, CancelDuringTheMeasurementResetsTheTestSetAndWritesNothing) {
  enginetest::ScriptedOperator::Expectation atFirstPosition{"decision", "Position \n1\n please.\n", 1};
  atFirstPosition.action = [this] { wizard.OnBnClickedCancel(); };
  op.expectDecision("Starting Position Finder Test (GSM)", 1);
  op.expect(atFirstPosition);
  run.CalculateCouplingLoss();

  EXPECT_EQ(wizard.mode, 0);
  // The reset is the last thing the test set heard (its audio set-up follows the reset itself).
  const vs commands = set.commands();
  const auto reset = std::find(commands.rbegin(), commands.rend(), "*RST;*OPC?");
  ASSERT_NE(reset, commands.rend());
  for (auto after = commands.rbegin(); after != reset; ++after) EXPECT_EQ(after->rfind(":AF", 0), 0u) << *after;
  EXPECT_EQ(run.currentCommon, nullptr);
  EXPECT_TRUE(wizard.callsOf("add").empty());
  EXPECT_TRUE(wizard.callsOf("step").empty());
  EXPECT_EQ(lossLog(), "");
  EXPECT_FALSE(run.state.couplingMeasurementActive);
  EXPECT_EQ(run.state.userBreakRequested, 0);
  // The transport was closed: talking to the test set again takes a new connection.
  const int connections = server.connections();
  ASSERT_NE(run.currentTransport, nullptr);
  run.currentTransport->connect_();
  run.currentTransport->sendSCPIAsk("*IDN?");
  EXPECT_EQ(server.connections(), connections + 1);
  run.currentTransport->disconnect();
}

}  // namespace cplstation
