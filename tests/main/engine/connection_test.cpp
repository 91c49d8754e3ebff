// The instrument connection: the default device of Config\Settings.xml and "&Check Connection".
#include <gtest/gtest.h>

#include "BasicException.h"
#include "DeviceSettings.h"
#include "basicinterpreter.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

// These tests check how the station's settings file decides the current product and transport, and
// what the connection check then tells the operator. Most write a product and transport name with
// writeDeviceSettings, let RecreateEngine resolve them against the fixture's fake modules, and
// compare the run's pointers or the message shown by ShowConnectionInfo. The settings must be
// written before the engine is recreated. Flags in run.state and the fakes' recorded calls carry
// over from one step to the next within a test, so the tests set or clear them between checks.
class Connection : public EngineTest {};

TEST_F(Connection, SettingsTable) {
  FakeCommon externalCommon;
  FakeProduct external{"T680", externalCommon};
  // The registry entry is a plain pointer to a local, so external has to outlive every
  // RecreateEngine call below.
  modules.products["T680"] = &external;
  struct Case {
    const char* product;
    const char* transport;
    ProductModule* currentProduct;
    TransportInterface* currentTransport;
    vs selections;
  } cases[] = {
      {"T610", "GPIB", &product, &gpib, {"GPIB"}}, {"T610", "none", &product, &tcp, {"TCP"}},
      {"T610", "TCP", &product, &tcp, {"TCP"}},    {"T680", "none", &external, &tcp, {}},
      {"T999", "TCP", nullptr, &tcp, {}},          {"T610", "USB/RS232", &product, nullptr, {}},
  };
  // Product and transport resolve independently: T999 gives a null product yet still the TCP
  // transport, while USB/RS232 keeps the product and gives a null transport. For T610, "none" ends
  // up as TCP.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + c.transport);
    writeDeviceSettings(dir, c.product, c.transport);
    // Both fakes outlive a row, so their lists are emptied to keep an earlier row's selections out
    // of this comparison.
    product.transportSelections.clear();
    external.transportSelections.clear();
    run.RecreateEngine();
    EXPECT_EQ(run.currentProduct, c.currentProduct);
    EXPECT_EQ(run.currentTransport, c.currentTransport);
    // Joining both lists also catches a selection made on the wrong product. The T680 row expects
    // an empty list although its transport is TCP.
    vs selections = product.transportSelections;
    selections.insert(selections.end(), external.transportSelections.begin(), external.transportSelections.end());
    EXPECT_EQ(selections, c.selections);
  }
  // One creation per RecreateEngine call, so this total has to follow the number of rows.
  EXPECT_EQ(modules.creations, 6);
}

// Before the first registry nothing is connected: a station whose device is a test set is told
// so; the external device's station, and one that names no device, get the external text.
TEST_F(Connection, NothingIsConnectedBeforeTheFirstRegistry) {
  const struct {
    const char* product;
    std::string text;
    RunOperator::Icon icon;
  } cases[] = {
      {"T610",
       "Not connected: the station's device T610 (DefaultProduct of " + DeviceSettingsPath() +
           ") is not loaded: Talvir3 has loaded no modules.",
       RunOperator::Icon::Error},
      {"T680", "Successfully connected to:\n\nDevice Type:     External", RunOperator::Icon::Information},
      {"", "Successfully connected to:\n\nDevice Type:     External", RunOperator::Icon::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    writeDeviceSettings(dir, c.product, "TCP");
    // Called without RecreateEngine, so the creation count stays at 0 and the product pointer
    // stays null in every row.
    run.ConnectDefaultDevice();
    EXPECT_EQ(run.currentProduct, nullptr);
    EXPECT_EQ(modules.creations, 0);
    op.expectMessage(c.text);
    run.ShowConnectionInfo();
    EXPECT_EQ(op.icons.back(), c.icon);
  }
}

// A station whose device's module, or whose transport, the registry does not hold is told that it
// is not connected and which is missing; the test set is not asked.
TEST_F(Connection, CheckConnectionNamesTheModuleOrTransportThatIsMissing) {
  const std::string device = "Not connected: the station's device ";
  const struct {
    const char* product;
    const char* transport;
    std::string text;
  } cases[] = {
      {"T999", "TCP",
       device + "T999 (DefaultProduct of " + DeviceSettingsPath() +
           ") is not loaded: the program folder's products folder holds no module T999."},
      {"T610", "USB/RS232",
       device + "T610 (DefaultProduct of " + DeviceSettingsPath() +
           ") has no transport: the program folder's transports folder holds no transport USB/RS232."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    writeDeviceSettings(dir, c.product, c.transport);
    run.RecreateEngine();
    // Set after RecreateEngine, so the missing module or transport must decide the message even
    // with this flag on.
    run.state.defaultTransportSet = true;
    // Drops whatever was recorded while the engine was set up, so the empty check below covers
    // ShowConnectionInfo alone.
    common.calls.clear();
    op.expectMessage(c.text);
    run.ShowConnectionInfo();
    EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);
    EXPECT_TRUE(common.calls.empty());
  }
}

TEST_F(Connection, CheckConnection) {
  writeDeviceSettings(dir, "T610", "TCP");
  run.RecreateEngine();
  run.state.defaultTransportSet = true;
  // The identity is shown untrimmed: its leading space follows the label's five, which makes six
  // before T610 in the expected text.
  common.identity = " T610";
  op.expectMessage("Successfully connected to:\n\nDevice Type:      T610");
  run.ShowConnectionInfo();
  EXPECT_EQ(common.calls, vs{"identifyDevice"});
  // The check asks the test set through the common module but must not leave it behind as the
  // current one.
  EXPECT_EQ(run.currentCommon, nullptr);

  // An empty identity counts as no device, even though the product and transport are both present.
  common.identity = "";
  op.expectMessage("Device not found");
  run.ShowConnectionInfo();
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);

  // An initialised T790 without an instrument transport: only its block, the test set is not asked.
  run.state.defaultTransportSet = false;
  run.state.t790Initialised = true;
  run.state.t790SerialNumber = "790001";
  run.state.t790FirmwareVersion = "2.1";
  run.state.t790IpAddress = "10.0.0.7";
  common.calls.clear();
  op.expectMessage(
      "Device Type:     \n\n Device Type:\tT790\nSerial Number:\t790001\nFW-Version:\t2.1\nTCP/IP address:\t10.0.0.7");
  run.ShowConnectionInfo();
  EXPECT_TRUE(common.calls.empty());
  // With both conditions true the two parts are joined: the test set's identity first, then the
  // T790 block, whose fields keep the values set above.
  run.state.defaultTransportSet = true;
  common.identity = "ID";
  op.expectMessage("Device Type:     ID\n\n Device Type:\tT790");
  run.ShowConnectionInfo();
}

TEST_F(Connection, ModuleFailuresShowTheirEngineText) {
  writeDeviceSettings(dir, "T610", "TCP");
  run.RecreateEngine();
  run.state.defaultTransportSet = true;
  common.onCall = [](const std::string&) {
    // Thrown as a pointer, so only a handler for a pointer type can catch it. The code 10061
    // selects the text expected below.
    auto* e = new TransportException;
    e->code = 10061;
    throw e;
  };
  op.expectMessage(GetEngineErrorText(10061));
  run.ShowConnectionInfo();
  // The failed check must still put the run display back, with each of these calls made exactly
  // once.
  EXPECT_EQ(display.callsOf("runstate"), vs{"runstate|Run Test Script|0"});
  EXPECT_EQ(display.callsOf("completetext"), vs{"completetext|Finished"});
}

}  // namespace
}  // namespace enginetest
