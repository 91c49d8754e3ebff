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

}  // namespace
}  // namespace enginetest
