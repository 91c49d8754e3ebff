// The coupling-loss commands as the main program runs them: the T610 plug-in loaded through ModHub
// from a staged program folder with all three transports, over TCP, against the simulated test set.
#include <gtest/gtest.h>

#include <filesystem>

#include "MT610.h"
#include "ModHub.h"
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
    std::filesystem::create_directories(dir.path() / "products");
    std::filesystem::create_directories(dir.path() / "transports");
    std::filesystem::copy_file(MT610_PLUGIN, dir.path() / "products" / "mt610.so");
    for (const char* plugin : {TCPLINK_PLUGIN, USBLINK_PLUGIN, GPIBLINK_PLUGIN})
      std::filesystem::copy_file(plugin, dir.path() / "transports" / std::filesystem::path(plugin).filename());
    dir.write("Transports/transportsSettings.xml",
              "<Config>\n<TransportLayer>\n"
              "<Module name=\"GPIB\" version=\"0.1\">\n"
              "<Parameter name=\"GPIB_ADDR\" type=\"int\" value=\"20\">\n</Parameter>\n"
              "<Parameter name=\"GPIB_TERM\" type=\"string\" value=\"LF\">\n</Parameter>\n</Module>\n"
              "<Module name=\"TCP\" version=\"0.1\">\n"
              "<Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\">\n</Parameter>\n"
              "<Parameter name=\"TCP_PORT\" type=\"int\" value=\"" +
                  std::to_string(server.port()) +
                  "\">\n</Parameter>\n</Module>\n"
                  "<Module name=\"USB/RS232\" version=\"0.1\">\n"
                  "<Parameter name=\"BAUDRATE\" type=\"int\" value=\"57600\">\n</Parameter>\n"
                  "<Parameter name=\"COM_PORT\" type=\"int\" value=\"1\">\n</Parameter>\n</Module>\n"
                  "</TransportLayer>\n</Config>\n");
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
