// The connection page on the demonstration station: every model but the external device set up in
// a device slot over its own link, as the technician does it (product, interface, the interface's
// parameter dialog, OK), through ModHub with every plug-in of the program folder, against the
// model's simulated test set.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/main/station/no_t790_session.h"
#include "ConnectionController.h"
#include "ModHub.h"
#include "connection_prompts.h"
#include "demostation.h"
#include "platform/gpib/gpib.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/support/programstage.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

// One case is a model together with its link, since T640 and T670 each appear twice with different
// links.
struct Model {
  const char* name;
  demo::Link link;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as "T640 over" plus
// the link's name, not as raw bytes.
void PrintTo(const Model& m, std::ostream* os) { *os << m.name << " over " << demo::transportName(m.link); }

// ModHub as the connection sees it.
class HubRegistry : public ModuleRegistry {
 public:
  // Only forwards both lookups by name. The hub is held by reference and not owned, so it must
  // outlive the registry; the test declares the hub first for that.
  explicit HubRegistry(ModHub& hub) : hub_(hub) {}
  ProductModule* getProductReference(const std::string& name) override { return hub_.getProductReference(name); }
  TransportInterface* getTransportReference(const std::string& name) override {
    return hub_.getTransportReference(name);
  }

 private:
  ModHub& hub_;
};

// A missing name gives list.size(), which is no valid index. The caller therefore has to compare
// the result with the size before using it.
size_t position(const vs& list, const std::string& name) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

class DemoConnection : public ::testing::TestWithParam<Model> {
 protected:
  // The port stays 0 here because the TCP server does not exist yet. The simulator table depends
  // only on a setup that is already filled, as setup is declared before set.
  DemoConnection() : setup{GetParam().name, GetParam().link, 0}, set(demo::simulatorTable(setup)) {
    testsupport::stageProgramFolder(dir,
                                    {MT610_PLUGIN, MT620_PLUGIN, MT630_PLUGIN, MT640_PLUGIN, MT650_PLUGIN, MT660_PLUGIN,
                                     MT670_PLUGIN, MT680_PLUGIN},
                                    {TCPLINK_PLUGIN, USBLINK_PLUGIN, GPIBLINK_PLUGIN}, "");
    // The T610's demonstration station, as scripts/run makes it.
    demo::writeStation(dir.path(), 9);
    // The port is known only once the server exists, so it is stored in setup now and reaches the
    // dialog text that the test builds from setup later. The other links leave it at 0.
    if (setup.link == demo::Link::Tcp) {
      server = std::make_unique<sim::TcpServer>(set);
      setup.port = server->port();
    } else if (setup.link == demo::Link::Serial) {
      // The pseudo-terminal's path differs from run to run, so the fixed COM port number is mapped
      // to it before anything connects.
      pty = std::make_unique<sim::PtyDevice>(set);
      platform::serial::setComDevice(demo::kSerialComPort, pty->path());
    } else if (setup.link == demo::Link::Gpib) {
      // Loading the library here gives access to its attach function. Another dlopen of the same
      // path in this process refers to the same loaded instance, so a test set attached here is
      // the one seen there too.
      gpibLibrary = dlopen(sim::simGpibLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
      if (gpibLibrary != nullptr) gpibAttach(&set);
      platform::gpib::setLibrary(sim::simGpibLibraryPath());
    }
  }
  ~DemoConnection() override {
    // The COM mapping and the GPIB library path are process-wide and would carry over into the
    // next case. The test set is detached before dlclose, because the detaching call is looked up
    // through that handle.
    if (pty) platform::serial::setComDevice(demo::kSerialComPort, "");
    if (gpibLibrary != nullptr) {
      gpibAttach(nullptr);
      platform::gpib::setLibrary("");
      dlclose(gpibLibrary);
    }
  }
  // Needs a loaded library, which both callers check first. dlsym returns an untyped address, so
  // the cast must match the signature of simgpib_attach; a null argument detaches.
  void gpibAttach(sim::TestSet* testSet) {
    reinterpret_cast<void (*)(sim::TestSet*)>(dlsym(gpibLibrary, "simgpib_attach"))(testSet);
  }

  // The order of the members matters: scope needs dir, set needs setup, and server and pty are
  // built on set. Destruction runs in reverse, so the links go before the test set they refer to.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  demo::Setup setup;
  sim::TestSet set;
  std::unique_ptr<sim::TcpServer> server;
  std::unique_ptr<sim::PtyDevice> pty;
  void* gpibLibrary = nullptr;
};

TEST_P(DemoConnection, TheModelSetUpInASlotIsConnected) {
  ModHub hub;
  // The hub hands over both lists as raw pointers, and the unique_ptrs take on deleting them.
  std::unique_ptr<vs> products(hub.getProductList()), transports(hub.getTransportList());
  HubRegistry registry(hub);
  ProgramConnection program;
  program.engine = &registry;
  stationtest::ScriptedPrompts prompts;
  NoT790Session t790;
  ConnectionController controller(program, prompts, t790);
  controller.LoadDeviceSlots(*products, *transports);

  // Row 1 ("Device_2"): the model, then its interface with the parameter dialog's text.
  const size_t product = position(controller.productNames, setup.model);
  const size_t interface = position(controller.interfaceNames, demo::transportName(setup.link));
  // Both checks must stop the test, as the values become row selections below.
  ASSERT_LT(product, controller.productNames.size());
  ASSERT_LT(interface, controller.interfaceNames.size());
  controller.rows[1].product = static_cast<int>(product);
  // The flag tells which box changed: true after the product, false after the interface.
  controller.OnRowSelectionChanged(1, true);
  controller.rows[1].interface = static_cast<int>(interface);
  // The dialog's answer has to be queued before the interface change that opens the dialog.
  prompts.dialogs = {demo::slotSettings(setup)};
  controller.OnRowSelectionChanged(1, false);
  controller.activeSlot = 1;
  controller.OnBnClickedOk(false);

  // Stops here when no box was shown, since the next lines read boxes[0].
  ASSERT_FALSE(prompts.boxes.empty());
  EXPECT_EQ(prompts.boxes[0].rfind("I|Successfully connected to:", 0), 0u) << prompts.boxes[0];
  EXPECT_NE(prompts.boxes[0].find(setup.model), std::string::npos) << prompts.boxes[0];
  // The box alone would not prove that the link was used; at least one command must have arrived
  // at the simulator.
  EXPECT_FALSE(set.commands().empty());
}

// Nine cases cover seven models. T680 is left out because it has no link to connect over.
INSTANTIATE_TEST_SUITE_P(SevenModels, DemoConnection,
                         ::testing::Values(Model{"T610", demo::Link::Tcp}, Model{"T620", demo::Link::Tcp},
                                           Model{"T630", demo::Link::Tcp}, Model{"T640", demo::Link::Serial},
                                           Model{"T640", demo::Link::Gpib}, Model{"T650", demo::Link::Serial},
                                           Model{"T660", demo::Link::Serial}, Model{"T670", demo::Link::Tcp},
                                           Model{"T670", demo::Link::Serial}),
                         [](const ::testing::TestParamInfo<Model>& info) {
                           // Test names must be unique and without spaces or punctuation. The link
                           // suffix separates T640_Serial from T640_GPIB.
                           return std::string(info.param.name) + "_" +
                                  (info.param.link == demo::Link::Gpib     ? "GPIB"
                                   : info.param.link == demo::Link::Serial ? "Serial"
                                                                           : "TCP");
                         });

}  // namespace
