// OK of the connection page against the simulated T610 test set over TCP, through the real T610
// plug-in and TCP transport loaded by ModHub from a staged program folder; a fake T620 module
// stands beside them for the product correction.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "tests/main/station/no_t790_session.h"
#include "ConnectionController.h"
#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "connection_prompts.h"
#include "engine_fakes.h"
#include "platform/waits/waits.h"
#include "scpisim.h"
#include "tests/support/programstage.h"
#include "tests/support/tempdir.h"

namespace {

using stationtest::ScriptedPrompts;
using vs = std::vector<std::string>;

// The staged modules, and the fake T620 in front of them.
class StationRegistry : public ModuleRegistry {
 public:
  ProductModule* getProductReference(const std::string& name) override {
    if (name == "T620") return &t620;
    return hub.getProductReference(name);
  }
  TransportInterface* getTransportReference(const std::string& name) override {
    return hub.getTransportReference(name);
  }
  ModHub hub;
  enginetest::FakeCommon common620;
  enginetest::FakeProduct t620{"T620", common620};
};

class ConnectionOk : public ::testing::Test {
 protected:
  ConnectionOk() {
    // The transport's stored port leads nowhere: only the slot's settings text reaches the set.
    testsupport::stageProgramFolder(dir, {MT610_PLUGIN}, {TCPLINK_PLUGIN},
                                    testsupport::transportsSettingsXml({testsupport::loopbackTcpSettings(9)}));
    dir.write("Config/Settings.xml", testsupport::readFile(std::filesystem::path(DIST_DIR) / "Config/Settings.xml"));
    registry = std::make_unique<StationRegistry>();
    program.engine = registry.get();
    controller.LoadDeviceSlots({"T610", "T620", "T680"}, {"TCP"});
  }
  // Row 1 (labelled "Device_2") as the technician sets it: T610 over TCP to the simulated set.
  void defineTcpRow() {
    controller.rows[1].product = 0;
    controller.rows[1].interface = 1;
    prompts.dialogs = {settingsText()};
    controller.OnRowSelectionChanged(1, false);
    controller.activeSlot = 1;
  }
  std::string settingsText() const { return ComposeTcpSettings("127.0.0.1", std::to_string(server.port())); }
  std::string setting(const std::string& key) const { return DeviceSettings().Get(key); }
  std::string transportsFile() const { return testsupport::readFile(dir.path() / "transports/transportsSettings.xml"); }

  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  std::unique_ptr<StationRegistry> registry;
  ProgramConnection program;
  ScriptedPrompts prompts;
  NoT790Session t790;
  ConnectionController controller{program, prompts, t790};
};

TEST_F(ConnectionOk, TheT610IsIdentifiedAndTheSlotStored) {
  defineTcpRow();
  ASSERT_EQ(prompts.dialogKinds, vs{"TCP|0|1|"});
  controller.OnBnClickedOk(false);

  EXPECT_EQ(set.commands(), (vs{"*IDN?", "SYST:COMM:TCPIP:ADDR?"}));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  // The box shows the whole identification text, the instrument's blank before the model included.
  EXPECT_EQ(prompts.boxes[0].substr(0, 59), "I|Successfully connected to:\n\nDevice Type:      T610\nSerial");
  EXPECT_EQ(setting("Device_1_Product"), "T610");
  EXPECT_EQ(setting("Device_1_Transport"), "TCP");
  EXPECT_EQ(setting("Device_1_Settings"), settingsText());
  EXPECT_EQ(setting("DefaultDevice"), "Device_1");
  EXPECT_EQ(setting("DefaultProduct"), "T610");
  EXPECT_EQ(setting("DefaultTransport"), "TCP");
  EXPECT_EQ(setting("CheckBoxT790"), "UnChecked");
  EXPECT_EQ(setting("Device_0_Transport"), "none");
  const std::string transports = transportsFile();
  EXPECT_NE(transports.find("\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\""), std::string::npos) << transports;
  EXPECT_NE(transports.find("value=\"" + std::to_string(server.port()) + "\""), std::string::npos) << transports;
  EXPECT_TRUE(program.instrumentEnabled);
  EXPECT_EQ(program.currentProduct, registry->hub.getProductReference("T610"));
}

TEST_F(ConnectionOk, AnotherLoadedModelCorrectsTheProduct) {
  set.setAnswer("*IDN?", "DORNWEL, T620, 100123, 10.2.1");
  defineTcpRow();
  controller.OnBnClickedOk(false);
  ASSERT_EQ(prompts.boxes.size(), 2u);
  // The box shows the whole identification text, the instrument's blank before the model included.
  EXPECT_EQ(prompts.boxes[0].substr(0, 59), "I|Successfully connected to:\n\nDevice Type:      T620\nSerial");
  EXPECT_EQ(prompts.boxes[1], "I|The right product has been selected automatically");
  EXPECT_EQ(setting("Device_1_Product"), "T620");
  EXPECT_EQ(setting("DefaultProduct"), "T620");
  EXPECT_EQ(program.currentProduct, &registry->t620);
  EXPECT_EQ(setting("CheckBoxT790"), "UnChecked");
}

TEST_F(ConnectionOk, AModelNoModuleBearsIsTheWrongProduct) {
  set.setAnswer("*IDN?", "DORNWEL, T999, 100123, 10.2.1");
  defineTcpRow();
  controller.OnBnClickedOk(false);
  EXPECT_EQ(prompts.boxes, vs{"E|You didn't select the correct product.\n     The connected product is a:\n\n\tT990"});
  EXPECT_EQ(setting("DefaultProduct"), "T610");
  EXPECT_EQ(setting("CheckBoxT790"), "");  // the T790 step is skipped
}

// The window's message pump during the identification's wait, as the main program installs it.
class IdentificationWait : public ConnectionOk {
 protected:
  IdentificationWait() {
    sim::Fault silent;
    silent.silent = true;
    set.setFault("SYST:COMM:TCPIP:ADDR?", silent);
    pump() = [this] { ++pumps; };
    runhooks::setMessagePump([] { pump()(); });
  }
  ~IdentificationWait() override {
    runhooks::setMessagePump(nullptr);
    pump() = nullptr;
    platform::setWaitScale(1.0);
  }
  static std::function<void()>& pump() {
    static std::function<void()> hook;
    return hook;
  }
  // Whether the simulated test set has seen its one connection closed (its thread notices a close
  // a little later).
  bool connectionClosed() const {
    for (int i = 0; i < 2000 && server.closedConnections() < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server.connections() == 1 && server.closedConnections() == 1;
  }
  int pumps = 0;
};

// The set answers "*IDN?" but not the address query: the dialog is pumped through the wait, the
// failure is shown, and the connection is closed (a set that serves one client stays reachable).
TEST_F(IdentificationWait, AnUnansweredIdentificationLetsTheTestSetGo) {
  platform::setWaitScale(0.002);
  defineTcpRow();
  controller.OnBnClickedOk(false);
  EXPECT_EQ(set.commands(), (vs{"*IDN?", "SYST:COMM:TCPIP:ADDR?"}));
  EXPECT_EQ(prompts.boxes, vs{"E|Device not responding"});
  EXPECT_GT(pumps, 0);
  EXPECT_TRUE(connectionClosed());
}

// The dialog's Cancel during the wait ends it at once (unended, it would last 71 s), shows nothing
// and closes the connection.
TEST_F(IdentificationWait, CancelEndsTheWaitAndLetsTheTestSetGo) {
  defineTcpRow();
  int pumpsAfterCancel = 0;
  bool cancelled = false;
  // The pumps of the wait, with the link open (the link's pause after its disconnect pumps the
  // window too, the link closed by then).
  const TransportInterface* link = registry->hub.getTransportReference("TCP");
  pump() = [&] {
    if (cancelled && link->connected) ++pumpsAfterCancel;
    if (!cancelled && set.commands().size() == 2) {
      cancelled = true;
      controller.cancelWhileConnecting();
    }
  };
  controller.OnBnClickedOk(false);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(pumpsAfterCancel, 0);
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_TRUE(connectionClosed());
}

TEST_F(ConnectionOk, CancelReconnectsTheStoredDefaultAndKeepsTheFile) {
  DeviceSettings().SelectSlot(0, "T610", "TCP");
  const std::string before = testsupport::readFile(dir.path() / "Config/Settings.xml");
  defineTcpRow();
  controller.rows[1].product = 1;
  controller.OnRowSelectionChanged(1, true);
  EXPECT_EQ(program.currentProduct, &registry->t620);
  controller.OnBnClickedCancel();
  EXPECT_EQ(program.currentProduct, registry->hub.getProductReference("T610"));
  EXPECT_EQ(program.currentTransport, registry->hub.getTransportReference("TCP"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "Config/Settings.xml"), before);
  EXPECT_TRUE(set.commands().empty());
}

TEST_F(ConnectionOk, NoRowMarkedSelectsTheExternalDevice) {
  controller.activeSlot = 8;
  controller.OnBnClickedOk(false);
  EXPECT_EQ(setting("DefaultDevice"), "Device_8");
  EXPECT_EQ(setting("DefaultProduct"), "T680");
  EXPECT_EQ(setting("DefaultTransport"), "none");
  EXPECT_EQ(program.currentTransport, nullptr);
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_TRUE(set.commands().empty());
}

}  // namespace
