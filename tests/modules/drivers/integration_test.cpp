// The T610 module as the main program meets it: loaded through ModHub from a program folder, over
// the TCP transport, against the simulated test set.
#include <gtest/gtest.h>

#include <filesystem>

#include "MT610.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "platform/dynlib/dynlib.h"
#include "scpisim.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

// The main program's side: a handler for the events it hooks, recording what it was shown.
struct RunningPage {
  vs shown;
  void onResult(std::string line) { shown.push_back(line); }
};

struct IntegrationTest : ::testing::Test {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  testsupport::LogCapture log;

  IntegrationTest() { fixtures::stageSimulatorFolder(dir, server.port(), {MT610_PLUGIN}, {TCPLINK_PLUGIN}); }
};

using drivertest::codeOf;

TEST_F(IntegrationTest, FromIdentificationToAResultLine) {
  testsupport::ProgramFolderScope scope(dir.path());
  ModHub hub;
  ProductModule* product = hub.getProductReference("T610");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->getModuleVersion(), "0.1");

  // An instrument operation before a transport is selected.
  ASSERT_TRUE(product->selectTechnology("COMMON"));
  auto* common = static_cast<CommonTechnology*>(product->getModuleReference());
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(codeOf([&] { common->identifyDevice(); }), 10103);

  ASSERT_TRUE(product->selectTransport("TCP"));
  RunningPage page;
  common->hook_SENDRESULTEVENT(&page, &RunningPage::onResult);
  common->runStartTicks = 0;

  std::string identity = common->identifyDevice();
  EXPECT_EQ(identity, " T610\nSerial Number:    100123\nFW-Version:       10.2.1\nTCP/IP address:127.0.0.1");
  EXPECT_EQ(common->COMMON_ScpiAsk("*IDN?"), "DORNWEL, T610, 100123, 10.2.1");

  // The trace: one record per command and answer, stop-watch time first.
  auto info = log.messages("T610", "INFO");
  ASSERT_GE(info.size(), 2u);
  EXPECT_EQ(info[0].substr(12), "|>>SCPI| *IDN?");
  EXPECT_EQ(info[1].substr(12), "|SCPI>>| DORNWEL, T610, 100123, 10.2.1");

  // An instrument error found by the system-error check after a step aborts the test with a result
  // line raised to the main program. (The check is the driver core's own operation; the object
  // is the one the registry loaded.)
  set.pushError("-222,\"Data out of range\"");
  auto* module = static_cast<MT610*>(product);
  vs results;
  EXPECT_EQ(module->svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].find("SYST_ERROR,"), std::string::npos);
  EXPECT_NE(results[0].find(",-222,\"Data out of range\""), std::string::npos);
  EXPECT_EQ(page.shown, vs{"System Error - Test Aborted,,,,,FAIL"});
  EXPECT_EQ(common->failureCodes, "9-0,");
  EXPECT_EQ(common->Sv_Pfc, 1);
  EXPECT_TRUE(common->stopFlag);
  auto commands = set.commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "*RST;*OPC?");

  EXPECT_EQ(common->unhook_SENDRESULTEVENT(&page, &RunningPage::onResult), 0);
  product->selectTransport("NULL");
  EXPECT_EQ(codeOf([&] { common->COMMON_ScpiAsk("*IDN?"); }), 10103);
}

struct RecordedSleeps {
  static inline std::vector<int> sleeps;
  static void sleep(int ms) { sleeps.push_back(ms); }
};

TEST_F(IntegrationTest, ErrorQueuePathsAgainstTheSimulator) {
  testsupport::ProgramFolderScope scope(dir.path());
  ModHub hub;
  auto* module = static_cast<MT610*>(hub.getProductReference("T610"));
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(module->selectTransport("TCP"));
  runhooks::setSleeper(&RecordedSleeps::sleep);
  RecordedSleeps::sleeps.clear();
  module->svReset();  // connects
  RunningPage page;
  module->hook_SENDRESULTEVENT(&page, &RunningPage::onResult);
  vs results;

  // A queue that still reports errors after nineteen answers stops the test; an empty one clears it.
  for (int i = 0; i < 25; ++i) set.pushError("-113,\"Undefined header\"");
  module->ClearSysErrors(results);
  EXPECT_TRUE(module->stopFlag);
  module->clearSystemError();  // empties the rest of the queue
  EXPECT_TRUE(module->getInternalErrorQueue().empty());
  module->ClearSysErrors(results);
  EXPECT_TRUE(module->stopFlag);  // never cleared by the read-out
  module->stopFlag = false;
  module->ClearSysErrors(results);
  EXPECT_FALSE(module->stopFlag);
  EXPECT_TRUE(results.empty());

  // An operating-system error that the reset clears: one data line, the abort, no reboot.
  set.clearCommands();
  set.pushError("-350,\"QNX process fault\"");
  EXPECT_EQ(module->svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].find("QNX process fault"), std::string::npos);
  EXPECT_EQ(RecordedSleeps::sleeps, std::vector<int>{2000});
  EXPECT_EQ(page.shown, vs{"System Error - Test Aborted,,,,,FAIL"});
  EXPECT_EQ(set.commands(),
            (vs{":SYSTem:ERRor:COUNt?", ":SYSTem:ERRor:NEXT?", "*RST;*OPC?", ":SYSTem:ERRor:COUNt?", "*RST;*OPC?"}));
  module->unhook_SENDRESULTEVENT(&page, &RunningPage::onResult);
  runhooks::setSleeper(nullptr);
  module->disconnectTransport();
}

TEST_F(IntegrationTest, EachGetInstanceIsANewObjectThatNeedsTheRegistry) {
  // From the build folder: the file must outlive the process for the leak report of the kept objects.
  auto library = platform::loadLibrary(MT610_PLUGIN);
  ASSERT_NE(library, nullptr);
  auto entry = reinterpret_cast<ProductGetInstance>(platform::getProcAddress(library, "getInstance"));
  ASSERT_NE(entry, nullptr);
  ProductModule* a = entry();
  ProductModule* b = entry();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getModuleName(), "T610");
  EXPECT_EQ(codeOf([&] { a->selectTransport("TCP"); }), 10102);
  a->selectTechnology("COMMON");
  static_cast<CommonTechnology*>(a->getModuleReference())->Sv_Pfc = 5;
  b->selectTechnology("COMMON");
  EXPECT_EQ(static_cast<CommonTechnology*>(b->getModuleReference())->Sv_Pfc, 0);
}

}  // namespace
