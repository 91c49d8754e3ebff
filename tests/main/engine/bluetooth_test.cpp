// The Bluetooth direct test over a pseudo-terminal: a device found, five empty inquiry reads, the
// MAC identity, no module on the port, and the test switched off or declined.
#include <gtest/gtest.h>

#include <algorithm>

#include "RunDataNames.h"
#include "RunHooks.h"
#include "engine_fixture.h"
#include "linedevice.h"
#include "platform/serial/serial.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;
using Row = std::array<std::string, 6>;

constexpr int kModuleCom = 41;

class BluetoothDirect : public EngineTest {
 protected:
  BluetoothDirect() {
    attachProduct();
    sleeps.clear();
    runhooks::setSleeper(&BluetoothDirect::sleep);
    rundatanames::runStartClock(common) = static_cast<int>(TestClock::now - 12000);
    common.ESN = "12345678";
    common.Imei = "xxxxxxxxxxxxxxx";
  }
  ~BluetoothDirect() override { platform::serial::setComDevice(kModuleCom, ""); }

  // A module on the port that answers the inquiry with these lines.
  void attachModule(vs inquiryLines) {
    module = std::make_unique<sim::LineDevice>(sim::bluetoothModule(std::move(inquiryLines)));
    platform::serial::setComDevice(kModuleCom, module->path());
  }
  void step(const std::string& word, vs fields) { run.dispatchScriptCommand(word, &fields); }
  static void sleep(int ms) { sleeps.push_back(ms); }
  static inline std::vector<int> sleeps;

  std::unique_ptr<sim::LineDevice> module;
};

TEST_F(BluetoothDirect, FoundDevicePassesWithItsNameAndAddress) {
  rundatanames::bluetoothTestMode(common) = 1;
  rundatanames::bluetoothText(common) = "Open Settings, then Bluetooth";
  op.expectDecision("Do you want to perform a BLUETOOTH test ?", 1);
  op.expectDecision("Open Settings, then Bluetooth", 0);
  attachModule({"0012AB34CD56,Phone X"});
  step("bluetooth_direct", {std::to_string(kModuleCom)});

  EXPECT_EQ(display.rows, (std::vector<Row>{{"Bluetooth", "", "", "Phone X", "", "PASS"}}));
  EXPECT_EQ(run.state.runResults, vs{"BLUETOOTH,12.0,0012AB34CD56 : Phone X"});
  EXPECT_EQ(module->lines(), (vs{"AT", "AT+BTINQ?", "AT+BTCANCEL"}));
  EXPECT_EQ(rundatanames::failureCodes(common), "");
  EXPECT_EQ(rundatanames::failCount(common), 0);
  // Identity placeholders become "BT_Fail"; without "MAC" the found device does not replace them.
  EXPECT_EQ(common.ESN, "BT_Fail");
  EXPECT_EQ(common.Imei, "BT_Fail");
  // One open attempt per channel opening, the pause before the inquiry, no wait after a found device.
  EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 500}));
  EXPECT_EQ(display.callsOf("step"), (vs{"step|10|100", "step|20|100", "step|30|100", "step|35|100", "step|0|100"}));
  EXPECT_EQ(display.callsOf("info"), vs{"info|BLUETOOTH test is running ..."});
  EXPECT_EQ(display.calls.back(), "steptext|");
  EXPECT_FALSE(run.commandChannel().isOpen());
}

TEST_F(BluetoothDirect, FiveEmptyInquiryReadsFail) {
  rundatanames::bluetoothTestMode(common) = 2;  // without pop-up messages
  attachModule({"", "", "", "", "", "late,device"});
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)});

  EXPECT_EQ(display.rows, (std::vector<Row>{{"Bluetooth", "", "", "------------", "", "FAIL"}}));
  EXPECT_EQ(run.state.runResults, vs{"BLUETOOTH,12.0,------------"});
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 500, 2000, 2000, 2000, 2000}));
  vs progress = display.callsOf("step");
  EXPECT_EQ(vs(progress.begin() + 3, progress.end()),
            (vs{"step|35|100", "step|40|100", "step|45|100", "step|50|100", "step|55|100", "step|0|100"}));
  EXPECT_EQ(module->lines().back(), "AT+BTCANCEL");
}

TEST_F(BluetoothDirect, MacIdentityTakesTheAddressOrBtFail) {
  rundatanames::bluetoothTestMode(common) = 2;
  common.ESN = "A0000012345678";
  attachModule({"0012AB34CD56,Phone X"});
  step("BLUETOOTH_DIRECT_ONLY", {std::to_string(kModuleCom), "MAC"});
  EXPECT_EQ(common.ESN, "0012AB34CD56");

  // A module that found nothing answers just "OK".
  attachModule({"OK"});
  step("BLUETOOTH_DIRECT_ONLY", {std::to_string(kModuleCom), "MAC"});
  EXPECT_EQ(common.ESN, "BT_Fail");
  EXPECT_EQ(display.rows.back(), (Row{"Bluetooth", "", "", "------------", "", "FAIL"}));
  EXPECT_EQ(run.state.runResults.back(), "BLUETOOTH,12.0,------------");
}

TEST_F(BluetoothDirect, ExternalDeviceAsksForTheIdentity) {
  FakeProduct external{"T680", common};
  run.currentProduct = &external;
  rundatanames::bluetoothTestMode(common) = 2;
  attachModule({"0012AB34CD56,Phone X"});
  op.expectInput("Scan the MEID", "A1000012345678");
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom), "", "Scan the MEID"});
  EXPECT_EQ(common.ESN, "A1000012345678");

  op.expectInput("Please, enter MEID/ESN:", "", RunOperator::Input::Button::Cancel);
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)});
  EXPECT_EQ(common.ESN, "NoInput");
  EXPECT_EQ(display.rowItems(), (vs{"Bluetooth|PASS", "Bluetooth|PASS"}));
}

TEST_F(BluetoothDirect, NoModuleOnThePortIsNotRespondingNotNoDevice) {
  rundatanames::bluetoothTestMode(common) = 2;
  platform::serial::setComDevice(kModuleCom, "/nonexistent/tty");
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)});

  EXPECT_EQ(display.rows, (std::vector<Row>{{"Bluetooth", "", "", "not responding", "", "FAIL"}}));
  EXPECT_EQ(run.state.runResults, vs{"BLUETOOTH,12.0,not responding"});
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(display.callsOf("info"),
            (vs{"info|BLUETOOTH test is running ...", "info|Bluetooth module is not responding !"}));
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000), 20);  // the channel's open attempts
  EXPECT_EQ(sleeps.back(), 3000);
  EXPECT_EQ(display.calls.back(), "closeinfo");  // no clean-up step: the progress stays
  EXPECT_FALSE(run.commandChannel().isOpen());
}

TEST_F(BluetoothDirect, SwitchedOffOrDeclined) {
  rundatanames::bluetoothTestMode(common) = 0;
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)});
  EXPECT_TRUE(display.calls.empty());
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_EQ(common.ESN, "BT_Fail");  // the identity placeholders are replaced all the same

  op.expectMessage("Bluetooth Test is disabled !");
  step("BLUETOOTH_DIRECT_ONLY", {std::to_string(kModuleCom)});
  rundatanames::bluetoothTestMode(common) = 1;
  op.expectDecision("BLUETOOTH test ?", 2);
  step("BLUETOOTH_DIRECT", {std::to_string(kModuleCom)});
  op.expectDecision("BLUETOOTH test ?", 2).expectMessage("Bluetooth Test is disabled !");
  step("BLUETOOTH_DIRECT_ONLY", {std::to_string(kModuleCom)});

  EXPECT_EQ(display.rows, (std::vector<Row>{{"Bluetooth", "", "", "disabled", "", "FAIL"},
                                            {"Bluetooth", "", "", "disabled", "", "FAIL"}}));
  EXPECT_EQ(run.state.runResults, (vs{"BLUETOOTH,12.0,disabled", "BLUETOOTH,12.0,disabled"}));
  EXPECT_EQ(rundatanames::failureCodes(common), "0-1,");  // once
  EXPECT_EQ(rundatanames::failCount(common), 2);
  EXPECT_EQ(op.icons, (std::vector<RunOperator::Icon>{RunOperator::Icon::Stop, RunOperator::Icon::Stop}));
  EXPECT_TRUE(sleeps.empty());  // nothing was sent to the module
}

// ---- BLUETOOTH: the module of the device settings, or the test set's own test ----

class BluetoothTestStep : public BluetoothDirect {
 protected:
  void writeSettings(bool externalDevice, bool moduleAttached) {
    dir.write("Config/Settings.xml",
              std::string("<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
                          "<DefaultTransport>none</DefaultTransport><DefaultDevice>") +
                  (externalDevice ? "Device_8" : "Device_0") +
                  "</DefaultDevice></Devices><Add_Ext_Device><DT680_Bluetooth_activ>" + (moduleAttached ? "1" : "0") +
                  "</DT680_Bluetooth_activ><DT680_Bluetooth_Settings>" + std::to_string(kModuleCom) +
                  "</DT680_Bluetooth_Settings></Add_Ext_Device></Settings>\n");
  }
};

TEST_F(BluetoothTestStep, PathsOfTheTest) {
  FakeProduct external{"T680", common};
  struct Case {
    const char* name;
    bool externalDevice, attached;
    int mode;
    vs fields;
    vs inquiry;
    std::vector<ScriptedOperator::Expectation> prompts;
    vs moduleLines;
    std::vector<Row> rows;
    vs raw;
    std::string identity;  // ESN and IMEI afterwards
  };
  const vs kPass = {"AT", "ATZ", "AT+BTINQ?", "AT+BTCANCEL"};
  const Row kPassRow = {"Bluetooth", "", "", "Phone X", "", "PASS"};
  const vs kPassRaw = {"BLUETOOTH,12.0,0012AB34CD56 : Phone X"};
  for (const Case& c : std::vector<Case>{
           {"module off: the test set's own test", false, false, 1, {}, {}, {}, {}, {}, {}, ""},
           {"mode 2 asks nothing", false, true, 2, {}, {"0012AB34CD56,Phone X"}, {}, kPass, {kPassRow}, kPassRaw,
            "BT_Fail"},
           {"mode 1 asks and instructs",
            false,
            true,
            1,
            {},
            {"0012AB34CD56,Phone X"},
            {{"decision", "Do you want to perform a BLUETOOTH test ?", 1},
             {"decision", "Please enable the Bluetooth on the Device under Test.", 0}},
            kPass,
            {kPassRow},
            kPassRaw,
            "BT_Fail"},
           {"declined on a test set: nothing recorded",
            false,
            true,
            1,
            {},
            {},
            {{"decision", "Do you want to perform a BLUETOOTH test ?", 2}},
            {},
            {},
            {},
            ""},
           {"OK twice, with one retest",
            false,
            true,
            2,
            {},
            {"OK"},
            {{"decision", "Bluetooth test failed!", 1}},
            {"AT", "ATZ", "AT+BTINQ?", "AT+BTINQ?", "AT+BTCANCEL"},
            {{"Bluetooth", "", "", "------------", "", "FAIL"}},
            {"BLUETOOTH,12.0,------------"},
            "BT_Fail"},
           {"MAC names the phone on the external device", true, true, 2, {"MAC"}, {"0012AB34CD56,Phone X"}, {}, kPass,
            {kPassRow}, kPassRaw, "0012AB34CD56"},
           {"identity typed in, cancelled",
            true,
            true,
            2,
            {},
            {"0012AB34CD56,Phone X"},
            {{"input", "Please, enter MEID/ESN:", 0, "", RunOperator::Input::Button::Cancel}},
            kPass,
            {kPassRow},
            kPassRaw,
            "NoInput"},
       }) {
    writeSettings(c.externalDevice, c.attached);
    attachModule(c.inquiry);
    run.currentProduct = c.externalDevice ? &external : &product;
    common.ESN = "12345678";
    common.Imei = "xxxxxxxxxxxxxxx";
    common.calls.clear();
    display.rows.clear();
    run.state.runResults.clear();
    rundatanames::failCount(common) = 0;
    rundatanames::failureCodes(common).clear();
    rundatanames::bluetoothTestMode(common) = c.mode;
    for (const ScriptedOperator::Expectation& e : c.prompts) op.expect(e);
    step("BLUETOOTH", c.fields);
    op.verify();
    EXPECT_EQ(module->lines(), c.moduleLines) << c.name;
    EXPECT_EQ(display.rows, c.rows) << c.name;
    EXPECT_EQ(run.state.runResults, c.raw) << c.name;
    // An empty identity: the placeholders are left as they were.
    EXPECT_EQ(common.ESN, c.identity.empty() ? "12345678" : c.identity) << c.name;
    EXPECT_EQ(common.Imei, c.identity.empty() ? "xxxxxxxxxxxxxxx" : c.identity) << c.name;
    EXPECT_EQ(rundatanames::failCount(common), c.rows.size() == 1 && c.rows[0][5] == "FAIL" ? 1 : 0) << c.name;
    bool ownTest = std::find(common.calls.begin(), common.calls.end(), "COMMON_bluetooth") != common.calls.end();
    EXPECT_EQ(ownTest, !c.attached) << c.name;
    EXPECT_FALSE(run.commandChannel().isOpen()) << c.name;
  }
  EXPECT_EQ(run.state.phoneSerialNumber, "0012AB34CD56");
}

TEST_F(BluetoothTestStep, SwitchedOffInTheConfigurationDoesNothing) {
  writeSettings(false, true);
  attachModule({"0012AB34CD56,Phone X"});
  rundatanames::bluetoothTestMode(common) = 0;
  step("BLUETOOTH", {});
  EXPECT_TRUE(module->lines().empty());
  EXPECT_TRUE(display.rows.empty());
}

}  // namespace
}  // namespace enginetest
