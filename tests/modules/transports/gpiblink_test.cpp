/*
 * Runs the GPIB transport plug-in against a simulated driver library that is connected to a
 * simulated test set. SimGpib opens the same library file as the platform layer, so the tests can
 * set faults and look at writes and open devices from the driver's side. The fixture resets the
 * simulator for every test, and stage() then creates the program folder, the settings file and the
 * transport. From there the tests follow connect, exchange, failure and reconnect, comparing the
 * transport's connected flag with what the driver reports.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/gpib/gpib.h"
#include "scpisim.h"
#include "staged.h"
#include "tests/support/logcapture.h"

namespace {

using namespace transporttest;

std::string gpibSettings(const std::string& address, const std::string& term) {
  return transportsSettingsXml({{"GPIB", "0.1", {{"GPIB_ADDR", "int", address}, {"GPIB_TERM", "string", term}}}});
}

// The simulated GPIB library's test controls.
struct SimGpib {
  // Opening a path that is already loaded gives the same library instance, which is what lets
  // these controls act on the driver the transport uses.
  void* lib = dlopen(sim::simGpibLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  template <class F>
  F fn(const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
  }
  void attach(sim::TestSet* set) { fn<void (*)(sim::TestSet*)>("simgpib_attach")(set); }
  void fail(int op, int on) { fn<void (*)(int, int)>("simgpib_fail")(op, on); }
  int writeCount() { return fn<int (*)()>("simgpib_write_count")(); }
  std::string writeAt(int i) {
    char buf[2048];
    long n = fn<long (*)(int, char*, long)>("simgpib_write_at")(i, buf, sizeof buf);
    // A negative length means there is no such write. Building the string from the length keeps
    // line ends and other bytes as they were sent.
    return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
  }
  // Counts the open devices among the descriptors 0 to 63, so that a leaked or doubly opened
  // device shows.
  int anyOnline() {
    auto online = fn<int (*)(int)>("simgpib_online");
    int count = 0;
    for (int ud = 0; ud < 64; ++ud) count += online(ud);
    return count;
  }
  // Gives the six values of the first open device, or an empty vector when none is open; check
  // anyOnline or connected before indexing the result.
  std::vector<int> argsOfOnline() {
    auto online = fn<int (*)(int)>("simgpib_online");
    auto args = fn<int (*)(int, int*)>("simgpib_device_args");
    for (int ud = 0; ud < 64; ++ud) {
      int a[6];
      if (online(ud) && args(ud, a) == 0) return std::vector<int>(a, a + 6);
    }
    return {};
  }
};

class GpibLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sim.lib, nullptr) << dlerror();
    platform::gpib::setLibrary(sim::simGpibLibraryPath());
    sim.attach(&set);
    // The simulator's switches belong to the library and outlive a test, so faults left on by an
    // earlier one are cleared here.
    for (int op = 0; op < 3; ++op) sim.fail(op, 0);
  }
  void TearDown() override {
    // set is a member of the fixture and is about to be destroyed, so the simulator must let go of
    // it first.
    sim.attach(nullptr);
    platform::gpib::setLibrary("");
  }
  TransportInterface* stage(const std::string& address, const std::string& term) {
    // Without the reset, make_unique would build the new folder and its scope before the old ones
    // are destroyed, and the two scopes would end in the wrong order.
    folder.reset();  // one program folder at a time
    folder =
        std::make_unique<StagedFolder>(std::initializer_list<std::string>{"gpiblink"}, gpibSettings(address, term));
    return folder->transport("GPIB");
  }
  SimGpib sim;
  sim::TestSet set;
  std::unique_ptr<StagedFolder> folder;
};

TEST_F(GpibLinkTest, ExchangesIdnWithTheTestSet) {
  TransportInterface* gpib = stage("20", "LF");
  ASSERT_NE(gpib, nullptr);
  gpib->connect_();
  ASSERT_TRUE(gpib->connected);
  // The second value is the address from the settings, 20.
  EXPECT_EQ(sim.argsOfOnline(), (std::vector<int>{0, 20, 0, 15, 1, 1}));
  std::string idn = gpib->sendSCPIAsk("*IDN?");
  EXPECT_FALSE(idn.empty());
  // A fresh TestSet supplies the expected identity, so the text is not repeated here.
  EXPECT_EQ(idn, sim::TestSet().receive("*IDN?").value_or("?"));
  EXPECT_EQ(sim.writeAt(0), "*IDN?\n");
  // sendSCPICmd never reads, even when asked to.
  set.setAnswer("*OPC?", "1");
  gpib->sendSCPICmd("*OPC?", true);
  // If the answer "1" to *OPC? had been left waiting, it would turn up here in place of this
  // reply.
  EXPECT_EQ(gpib->sendSCPIAsk(":SYST:ERR?"), "0,\"No error\"");

  // Open: connect_ does not open another device, whatever the address says now.
  gpib->setParameterValue("GPIB_ADDR", "5");
  gpib->connect_();
  EXPECT_EQ(sim.argsOfOnline()[1], 20);
  // The address now says 5, but the one open device is still the one at 20.
  EXPECT_EQ(sim.anyOnline(), 1);
  gpib->disconnect();
  EXPECT_FALSE(gpib->connected);
  EXPECT_EQ(sim.anyOnline(), 0);
}

TEST_F(GpibLinkTest, TerminatorFollowsGpibTerm) {
  struct Case {
    std::string term, sent;
  } cases[] = {
      {"LF", "*IDN?\n"},  {"CR", "*IDN?\r"}, {"CR/LF", "*IDN?\r\n"}, {"  CR/LF extra", "*IDN?\r\n"},
      {"cr/lf", "*IDN?"},  // any other word on a fresh object: no terminator
      {"", "*IDN?"},
  };
  // Staging again gives every term a new transport, so no terminator carries over from the case
  // before. "  CR/LF extra" shows that leading blanks and a second word are ignored, and "cr/lf"
  // that the words are case-sensitive.
  for (const Case& c : cases) {
    TransportInterface* gpib = stage("1", c.term);
    ASSERT_NE(gpib, nullptr);
    sim.attach(&set);
    gpib->connect_();
    gpib->sendSCPIAsk("*IDN?");
    EXPECT_EQ(sim.writeAt(0), c.sent) << c.term;
    gpib->disconnect();
  }
}

TEST_F(GpibLinkTest, LongRepliesTakeSeveralReads) {
  TransportInterface* gpib = stage("3", "LF");
  gpib->connect_();
  std::string big(2500, 'g');
  set.setAnswer("BIG?", big);
  // The 2500 characters hold no line end and must come back whole, whereas the reply "AB\r\nCD"
  // below ends at its line end and gives "AB".
  EXPECT_EQ(gpib->sendSCPIAsk("BIG?"), big);
  set.setAnswer("R?", "AB\r\nCD");
  EXPECT_EQ(gpib->sendSCPIAsk("R?"), "AB");
  gpib->disconnect();
}

TEST_F(GpibLinkTest, FailuresGiveTheirCodesAndTakeTheDeviceOffline) {
  TransportInterface* gpib = stage("4", "LF");
  ASSERT_NE(gpib, nullptr);
  {
    testsupport::LogCapture log;
    sim.fail(0, 1);
    EXPECT_EQ(codeOf([&] { gpib->connect_(); }), 10200);
    EXPECT_FALSE(gpib->connected);
    // A failed open logs one record whose whole message is the code.
    EXPECT_EQ(log.messages("GPIB", "ERROR"), std::vector<std::string>{"10200"});
    sim.fail(0, 0);
  }
  gpib->connect_();  // tries again after a failed open
  ASSERT_TRUE(gpib->connected);

  sim.fail(1, 1);
  EXPECT_EQ(codeOf([&] { gpib->sendSCPICmd("*RST", false); }), 10201);
  EXPECT_FALSE(gpib->connected);
  // A failed write must also close the device in the driver, not just clear the flag, or the next
  // connect_ would leave two open.
  EXPECT_EQ(sim.anyOnline(), 0);
  sim.fail(1, 0);

  gpib->connect_();
  sim::Fault silent;
  silent.silent = true;
  set.setFault("MUTE?", silent);
  // This capture starts after the failed write, so 10201 is not among its messages.
  testsupport::LogCapture log;
  EXPECT_EQ(codeOf([&] { gpib->sendSCPIAsk("MUTE?"); }), 10202);
  EXPECT_FALSE(gpib->connected);
  EXPECT_EQ(sim.anyOnline(), 0);
  EXPECT_EQ(log.messages("GPIB", "ERROR"), std::vector<std::string>{"10202"});
}

TEST_F(GpibLinkTest, AMissingDriverLibraryFailsConnectWith10200) {
  TransportInterface* gpib = stage("4", "LF");
  ASSERT_NE(gpib, nullptr);
  platform::gpib::setLibrary(folder->dir().path().string() + "/libgpib-missing.so");
  EXPECT_EQ(codeOf([&] { gpib->connect_(); }), 10200);
  EXPECT_FALSE(gpib->connected);
  // A library without the entry points fails the same way.
  platform::gpib::setLibrary("libc.so.6");
  EXPECT_EQ(codeOf([&] { gpib->connect_(); }), 10200);
  platform::gpib::setLibrary(sim::simGpibLibraryPath());
  // The same transport object connects once the path is right, so a failed load must not be
  // remembered.
  gpib->connect_();
  EXPECT_TRUE(gpib->connected);
  gpib->disconnect();
}

}  // namespace
