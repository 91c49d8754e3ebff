// The coupling-loss commands as the main program runs them: the T610 plug-in loaded through ModHub
// from a staged program folder with all three transports, over TCP, against the simulated test set.
#include <gtest/gtest.h>

#include <filesystem>

#include "MT610.h"
#include "ModHub.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

struct ResultPage {
  vs shown;
  void onResult(std::string line) { shown.push_back(line); }
};

struct CouplingEndToEnd : ::testing::Test {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  testsupport::LogCapture log;

  CouplingEndToEnd() {
    fixtures::stageSimulatorFolder(dir, server.port(), {MT610_PLUGIN},
                                   {TCPLINK_PLUGIN, USBLINK_PLUGIN, GPIBLINK_PLUGIN});
  }
};

TEST_F(CouplingEndToEnd, CouplingLossCommandsReachTheTestSet) {
  testsupport::ProgramFolderScope scope(dir.path());
  ModHub hub;
  for (const char* name : {"TCP", "USB/RS232", "GPIB"}) EXPECT_NE(hub.getTransportReference(name), nullptr) << name;
  ProductModule* product = hub.getProductReference("T610");
  ASSERT_NE(product, nullptr);
  ASSERT_TRUE(product->selectTransport("TCP"));
  ASSERT_TRUE(product->selectTechnology("COMMON"));
  auto* common = static_cast<CommonTechnology*>(product->getModuleReference());
  ASSERT_NE(common, nullptr);
  ResultPage page;
  common->hook_SENDRESULTEVENT(&page, &ResultPage::onResult);
  vs results;

  // A table stored in the instrument, selected by name.
  common->COMMON_couplingLoss("AUTO1", results);
  EXPECT_EQ(set.commands(), (vs{"CONFigure:COUPloss:NAME \"AUTO1\"", "CONFigure:COUPloss:NAME?",
                                "CONFigure:COUPloss:STATe ON", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(set.stateOf("CONFigure:COUPloss:NAME"), "\"AUTO1\"");
  EXPECT_EQ(set.stateOf("CONFigure:COUPloss:STATe"), "ON");
  EXPECT_EQ(common->prt_cpl, 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(page.shown.empty());
  EXPECT_FALSE(common->stopFlag);

  // A table the script writes.
  set.clearCommands();
  common->COMMON_couplingData({"mytable", "900", "1.5", "1800", "2.25"}, results);
  EXPECT_EQ(set.commands(), (vs{":CONFigure:COUPloss:DATA mytable,900.00,1.50,1800.00,2.25",
                                ":CONFigure:COUPloss:NAME?", ":CONFigure:COUPloss:STATe ON", ":SYSTem:ERRor:COUNt?"}));
  EXPECT_TRUE(page.shown.empty());

  common->unhook_SENDRESULTEVENT(&page, &ResultPage::onResult);
  common->disconnectTransport();
}

}  // namespace
