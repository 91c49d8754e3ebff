// The device slots and the connection of the active device against fake product and transport
// modules: loading the rows, a row's product and interface choices, the transport parameters of a
// settings text, OK's paths without an instrument, and Cancel.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/main/station/no_t790_session.h"
#include "ConnectionController.h"
#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "connection_prompts.h"
#include "engine_fakes.h"
#include "tests/support/tempdir.h"

namespace {

using enginetest::FakeCommon;
using enginetest::FakeModules;
using enginetest::FakeProduct;
using enginetest::FakeTransport;
using stationtest::ScriptedPrompts;
using vs = std::vector<std::string>;

// Drives a real ConnectionController over fake product and transport modules and a settings file
// copied into a temporary program folder. Tests put choices straight into the controller's rows
// and activeSlot, queue the answers of the dialogs, and call the page's handlers. Results are then
// read from three sides: the stored keys, the connection held by program, and what the prompts and
// fakes recorded. The order matters: slot keys are written before load(), and dialog answers are
// queued before the choice that asks for them. The model comparison at the end needs none of this
// and runs without the fixture.
class Connection : public ::testing::Test {
 protected:
  Connection() {
    dir.write("Config/Settings.xml", testsupport::readFile(std::filesystem::path(DIST_DIR) / "Config/Settings.xml"));
    // The registry already exists here, since its member initializer runs before this body, so the
    // tests rely on it seeing entries added to the lists afterwards.
    modules.products = {{"T610", &t610}, {"T620", &t620}, {"T680", &t680}};
    modules.transports = {{"TCP", &tcp}, {"GPIB", &gpib}, {"USB/RS232", &serial}};
    program.engine = registry.get();
  }
  // Kept out of the constructor so that a test can first write the slot keys the rows are read
  // from.
  void load() { controller.LoadDeviceSlots({"T610", "T620", "T680"}, {"TCP", "GPIB", "USB/RS232"}); }
  // Chooses an interface of row r by name, as the row's list does.
  void chooseInterface(int r, const std::string& name) {
    // The row holds an index into interfaceNames, not a name. A name missing from the list leaves
    // the index alone, yet the handler still runs. Its false means that the interface changed;
    // true is passed after a product change.
    for (size_t i = 0; i < controller.interfaceNames.size(); ++i)
      if (controller.interfaceNames[i] == name) controller.rows[r].interface = static_cast<int>(i);
    controller.OnRowSelectionChanged(r, false);
  }
  // Asks a new DeviceSettings on each call, so a check sees what was stored and not what the
  // controller's rows hold.
  std::string setting(const std::string& key) const { return DeviceSettings().Get(key); }

  // Declaration order is construction order: the scope needs the folder's path, the products need
  // their common parts, and the controller comes last because it is built from program, prompts
  // and t790.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  // T620 has a common part of its own, so calls recorded in common620 cannot come from T610 or
  // T680, which share the other one.
  FakeCommon common, common620;
  FakeProduct t610{"T610", common}, t620{"T620", common620}, t680{"T680", common};
  FakeTransport tcp{"TCP"}, gpib{"GPIB"}, serial{"USB/RS232"};
  FakeModules modules;
  std::unique_ptr<ModuleRegistry> registry = modules.factory()();
  ProgramConnection program;
  ScriptedPrompts prompts;
  NoT790Session t790;
  ConnectionController controller{program, prompts, t790};
};

TEST_F(Connection, RowsAreLoadedFromTheSlotKeys) {
  DeviceSettings settings;
  settings.SetSlot(0, "T620", "GPIB", ComposeGpibSettings("12", "CR/LF"));
  settings.SetSlot(1, "T680", "TCP", "");
  // Neither name is in the lists given to load(), so the row must fall back, its interface to
  // "none".
  settings.SetSlot(2, "T999", "SERIAL9", "x");
  settings.Set("DefaultDevice", "Device_8");
  settings.SetT790Enabled(true);
  load();
  EXPECT_EQ(controller.productNames, (vs{"T610", "T620"}));
  EXPECT_EQ(controller.interfaceNames, (vs{"none", "TCP", "GPIB", "USB/RS232"}));
  EXPECT_EQ(controller.productText(0), "T620");
  EXPECT_EQ(controller.interfaceText(0), "GPIB");
  // Index into interfaceNames, where "none" takes 0: TCP is 1, GPIB 2, USB/RS232 3.
  EXPECT_EQ(controller.rows[0].acceptedInterface, 2);
  EXPECT_EQ(controller.rows[0].settings, "\"GPIB:ADDRESS=12,TERM=CR/LF\"");
  EXPECT_EQ(controller.productText(1), "T610");  // "T680" is never offered
  EXPECT_EQ(controller.interfaceText(2), "none");
  EXPECT_EQ(controller.activeSlot, 8);
  // The T790 settings cannot be read in this build: the box stays unticked.
  EXPECT_FALSE(controller.t790Checked);
  EXPECT_FALSE(program.showT790InitSuccess);

  // No slot number can be read from this value, so loading leaves activeSlot alone. The 3 set
  // beforehand differs from the 8 loaded earlier, which makes that visible.
  settings.Set("DefaultDevice", "Device_X");
  controller.activeSlot = 3;
  load();
  EXPECT_EQ(controller.activeSlot, 3);
}

TEST_F(Connection, AnInterfaceChoiceOpensItsDialogAndSelectsTheTransport) {
  load();
  prompts.dialogs = {ComposeTcpSettings("10.0.0.5", "5025")};
  chooseInterface(0, "TCP");
  EXPECT_EQ(prompts.dialogKinds, vs{"TCP|0|0|"});
  EXPECT_EQ(controller.rows[0].settings, "\"TCPIP:addr=10.0.0.5,port=5025\"");
  EXPECT_EQ(controller.rows[0].acceptedInterface, 1);
  EXPECT_EQ(program.currentProduct, &t610);
  EXPECT_EQ(program.currentTransport, &tcp);
  EXPECT_EQ(t610.transportSelections, vs{"TCP"});

  // A text of another kind opens the new dialog empty; "RS232" is the serial kind.
  controller.interfaceNames.push_back("RS232");
  prompts.dialogs = {ComposeSerialSettings("3", "9600", "None")};
  chooseInterface(0, "RS232");
  EXPECT_EQ(prompts.dialogKinds.back(), "USB/RS232|0|0|");
  EXPECT_EQ(t610.transportSelections.back(), "USB/RS232");
  // "RS232" was appended behind the four loaded names and so has index 4. The accepted index keeps
  // the name chosen in the list, although dialog and transport both use "USB/RS232".
  EXPECT_EQ(controller.rows[0].acceptedInterface, 4);

  // A text of the same kind is offered to the dialog; a cancel puts the list back and keeps the
  // text, while the product keeps the transport just selected.
  chooseInterface(0, "USB/RS232");
  EXPECT_EQ(prompts.dialogKinds.back(), "USB/RS232|1|0|" + controller.rows[0].settings);
  // The answer queue is empty by now, which counts as Cancel, so the row returns to its accepted
  // index 4.
  EXPECT_EQ(controller.interfaceText(0), "RS232");
  EXPECT_EQ(controller.rows[0].settings, ComposeSerialSettings("3", "9600", "None"));
  EXPECT_EQ(program.currentTransport, &serial);
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Connection, RefusedAndUnaskedChoices) {
  load();
  t610.unsupportedTransports = {"GPIB"};
  controller.rows[0].settings = "\"TCPIP:addr=1.2.3.4,port=1\"";
  // Sets the accepted TCP state directly instead of through a dialog, so that dialogKinds stays
  // empty and proves that the refusal comes before any dialog.
  controller.rows[0].interface = controller.rows[0].acceptedInterface = 1;
  chooseInterface(0, "GPIB");
  EXPECT_EQ(prompts.boxes, vs{"E|GPIB Transport not supported by T610"});
  EXPECT_EQ(controller.interfaceText(0), "TCP");
  EXPECT_EQ(controller.rows[0].settings, "\"TCPIP:addr=1.2.3.4,port=1\"");
  EXPECT_TRUE(prompts.dialogKinds.empty());

  // "none" asks nothing and empties the text.
  t610.transportSelections.clear();
  chooseInterface(0, "none");
  EXPECT_EQ(controller.rows[0].settings, "");
  EXPECT_EQ(controller.rows[0].acceptedInterface, 0);
  EXPECT_TRUE(t610.transportSelections.empty());

  // A product that does not support the row's interface resets the row to "none".
  controller.rows[1].interface = controller.rows[1].acceptedInterface = 2;
  controller.rows[1].settings = "\"GPIB:ADDRESS=1,TERM=LF\"";
  controller.rows[1].product = 0;
  // Unlike a refused interface, which returns to the accepted one, a refused product change keeps
  // the product and gives up the interface together with its text.
  controller.OnRowSelectionChanged(1, true);
  EXPECT_EQ(prompts.boxes.back(), "E|GPIB Transport not supported by T610");
  EXPECT_EQ(controller.interfaceText(1), "none");
  EXPECT_EQ(controller.rows[1].settings, "");

  // An interface without a kind, and a row without products, go back unasked.
  controller.interfaceNames.push_back("OTHER");
  chooseInterface(2, "OTHER");
  EXPECT_EQ(controller.interfaceText(2), "none");
  controller.productNames.clear();
  controller.rows[3].product = -1;
  chooseInterface(3, "TCP");
  EXPECT_EQ(controller.interfaceText(3), "none");
  EXPECT_TRUE(prompts.dialogKinds.empty());
  // Only the two GPIB refusals showed a box; the last two choices were undone silently.
  EXPECT_EQ(prompts.boxes.size(), 2u);
}

TEST_F(Connection, SettingsTextsBecomeTransportParameters) {
  // The interface is the name handed to ApplyTransportParameters, the transport the fake made
  // current beforehand. They can differ in name: "GPIB over TCP" sets the parameters of the TCP
  // fake.
  struct Case {
    std::string interface, text;
    FakeTransport* transport;
    vs parameters;
  };
  // A missing closing quote must not cost the port its last digit: both forms give 49200. The
  // handshake is stored as a number, 1 for Xon/Xoff and 2 for RTS/CTS, and an unknown word gives
  // an empty value.
  const Case cases[] = {
      {"TCP", "\"TCPIP:addr=192.168.0.20,port=49200\"", &tcp, {"TCP_IP_ADDR=192.168.0.20", "TCP_PORT=49200"}},
      {"TCP", "\"TCPIP:addr=192.168.0.20,port=49200", &tcp, {"TCP_IP_ADDR=192.168.0.20", "TCP_PORT=49200"}},
      {"GPIB over TCP", "\"TCPIP:addr=1.1.1.1,port=7\"", &tcp, {"TCP_IP_ADDR=1.1.1.1", "TCP_PORT=7"}},
      {"USB/RS232",
       ComposeSerialSettings("3", "9600", "Xon/Xoff"),
       &serial,
       {"COM_PORT=3", "BAUDRATE=9600", "HANDSHAKE=1"}},
      {"USB/RS232",
       ComposeSerialSettings("12", "115200", "RTS/CTS"),
       &serial,
       {"COM_PORT=12", "BAUDRATE=115200", "HANDSHAKE=2"}},
      {"USB/RS232", ComposeSerialSettings("1", "4800", "Odd"), &serial, {"COM_PORT=1", "BAUDRATE=4800", "HANDSHAKE="}},
      {"GPIB", ComposeGpibSettings("7", "CR/LF"), &gpib, {"GPIB_ADDR=7", "GPIB_TERM=CR/LF"}},
      {"RS232", ComposeSerialSettings("1", "4800", "None"), &serial, {}},
  };
  for (const Case& c : cases) {
    // Several cases share one fake, so its records are emptied before each case.
    c.transport->parameters.clear();
    c.transport->saves = 0;
    program.currentTransport = c.transport;
    controller.activeSlot = 0;
    controller.rows[0].settings = c.text;
    controller.ApplyTransportParameters(c.interface);
    EXPECT_EQ(c.transport->parameters, c.parameters) << c.interface << " " << c.text;
    // Parameters are saved once as a group, not once for each value, and nothing is saved when
    // none was set.
    EXPECT_EQ(c.transport->saves, c.parameters.empty() ? 0 : 1) << c.text;
  }
  // Too few fields: a range error before anything is set.
  tcp.parameters.clear();
  program.currentTransport = &tcp;
  controller.rows[0].settings = "\"TCPIP:addr=1.1.1.1\"";
  EXPECT_THROW(controller.ApplyTransportParameters("TCP"), std::out_of_range);
  // The address was present and only the port was missing, so an empty list shows that not even
  // the address was set.
  EXPECT_TRUE(tcp.parameters.empty());
}

TEST_F(Connection, OkWithoutAnInstrumentStoresTheDefaultsAndRunsTheT790Step) {
  load();
  controller.rows[2].product = 1;
  // The row's interface is still "none", so this text is stored with the slot but never taken
  // apart.
  controller.rows[2].settings = "\"x\"";
  controller.activeSlot = 2;
  controller.OnBnClickedOk(false);
  EXPECT_EQ(setting("DefaultDevice"), "Device_2");
  EXPECT_EQ(setting("DefaultProduct"), "T620");
  EXPECT_EQ(setting("DefaultTransport"), "none");
  EXPECT_EQ(setting("Device_2_Settings"), "\"x\"");
  // Row 0, left as it was, keeps the shipped file's "none", which names no loaded product.
  EXPECT_EQ(setting("Device_0_Product"), "none");
  EXPECT_EQ(setting("Device_0_Transport"), "none");
  EXPECT_EQ(setting("CheckBoxT790"), "UnChecked");
  EXPECT_FALSE(program.instrumentEnabled);
  EXPECT_EQ(program.currentProduct, &t620);
  EXPECT_TRUE(common620.calls.empty());
  EXPECT_EQ(prompts.cursor, vs({"wait", "normal"}));

  // An interface without settings text: stored, nothing connected, an instrument is chosen.
  controller.rows[2].interface = 1;
  controller.rows[2].settings.clear();
  controller.OnBnClickedOk(false);
  EXPECT_EQ(setting("DefaultTransport"), "TCP");
  // Enabled means that an interface is chosen, not that an instrument answered.
  EXPECT_TRUE(program.instrumentEnabled);
  EXPECT_TRUE(common620.calls.empty());
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Connection, AnEmptyIdentityIsDeviceNotFound) {
  load();
  // Must be set on T620's common part, because product index 1 below selects T620.
  common620.identity = "";
  controller.rows[1].product = 1;
  controller.rows[1].interface = 1;
  controller.rows[1].settings = ComposeTcpSettings("127.0.0.1", "5025");
  controller.activeSlot = 1;
  controller.OnBnClickedOk(false);
  EXPECT_EQ(prompts.boxes, vs{"E|Device not found"});
  EXPECT_FALSE(program.instrumentEnabled);
  // The key stays empty when identification fails, whereas a completed OK writes "UnChecked".
  EXPECT_EQ(setting("CheckBoxT790"), "");  // no T790 step
  // The parameters reach the transport before the identity is asked, so they stay set although no
  // device was found.
  EXPECT_EQ(tcp.parameters, (vs{"TCP_IP_ADDR=127.0.0.1", "TCP_PORT=5025"}));
  EXPECT_EQ(t620.selected, "COMMON");
}

TEST_F(Connection, TheExternalDeviceAndCancel) {
  load();
  controller.activeSlot = 8;
  controller.OnBnClickedOk(false);
  EXPECT_EQ(program.currentProduct, &t680);
  EXPECT_EQ(program.currentTransport, nullptr);
  EXPECT_EQ(t680.transportSelections, vs{"NULL"});
  EXPECT_EQ(setting("DefaultDevice"), "Device_8");
  EXPECT_EQ(setting("DefaultProduct"), "T680");
  EXPECT_EQ(setting("DefaultTransport"), "none");
  EXPECT_TRUE(prompts.boxes.empty());
  controller.OnBnClickedOk(true);
  EXPECT_EQ(prompts.boxes, vs{"I|Successfully connected to:\n\nDevice Type:     External"});

  // Cancel reconnects the stored default: "none" selects no transport.
  program.currentTransport = &tcp;
  controller.OnBnClickedCancel();
  EXPECT_EQ(program.currentProduct, &t680);
  EXPECT_EQ(program.currentTransport, nullptr);
  EXPECT_EQ(t680.transportSelections.size(), 2u);

  // Changes the stored default behind the controller's back: Cancel must follow the settings, not
  // the slot 8 still active on the page.
  DeviceSettings().SelectSlot(0, "T610", "GPIB");
  controller.OnBnClickedCancel();
  EXPECT_EQ(program.currentTransport, &gpib);
  EXPECT_EQ(t610.transportSelections, vs{"GPIB"});
  DeviceSettings().SelectSlot(0, "T999", "GPIB");
  controller.OnBnClickedCancel();
  EXPECT_EQ(program.currentProduct, nullptr);
  // T999 has no module, so no product remains current and T610 gets no second selection.
  EXPECT_EQ(t610.transportSelections.size(), 1u);
}

TEST(ModelCheck, TheReportedFamilyDecidesTheProduct) {
  struct Case {
    const char* identification;
    const char* module;
    bool fits;
    const char* derived;
  };
  // Blanks and a leading line break are ignored and later lines do not count, so " T 6 2 0 \nx"
  // gives T620. The last digit becomes 0: T615 belongs to T610, and T999 gives T990 although no
  // such module is loaded.
  const Case cases[] = {
      {"T610\nSerial Number:   1", "T610", true, "T610"},
      {"T615", "T610", true, "T610"},
      {" T 6 2 0 \nx", "T610", false, "T620"},
      {"\nT630", "T630", true, "T630"},
      {"T999", "T610", false, "T990"},
      {"T68x", "T685", false, "T600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModuleFitsReport(c.identification, c.module), c.fits) << c.identification;
    EXPECT_EQ(ReportedProductName(c.identification, c.module), c.derived) << c.identification;
  }
}

}  // namespace
