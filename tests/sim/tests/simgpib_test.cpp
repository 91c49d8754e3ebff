#include "simgpib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "scpisim.h"

namespace {

// The library as a GPIB transport sees it: loaded by path, every entry point looked up by name.
struct Gpib {
  void* handle = nullptr;
  int (*ibdev)(int, int, int, int, int, int) = nullptr;
  int (*ibonl)(int, int) = nullptr;
  int (*ibwrt)(int, const void*, long) = nullptr;
  int (*ibrd)(int, void*, long) = nullptr;
  int* ibsta = nullptr;
  int* iberr = nullptr;
  long* ibcntl = nullptr;
  void (*attach)(sim::TestSet*) = nullptr;
  void (*fail)(int, int) = nullptr;
  int (*deviceArgs)(int, int*) = nullptr;
  int (*online)(int) = nullptr;
  int (*writeCount)() = nullptr;
  long (*writeAt)(int, char*, long) = nullptr;

  template <typename T>
  void bind(T& target, const char* name) {
    target = reinterpret_cast<T>(dlsym(handle, name));
    ASSERT_NE(target, nullptr) << name;
  }
  void load() {
    handle = dlopen(sim::simGpibLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    bind(ibdev, "ibdev");
    bind(ibonl, "ibonl");
    bind(ibwrt, "ibwrt");
    bind(ibrd, "ibrd");
    bind(ibsta, "ibsta");
    bind(iberr, "iberr");
    bind(ibcntl, "ibcntl");
    bind(attach, "simgpib_attach");
    bind(fail, "simgpib_fail");
    bind(deviceArgs, "simgpib_device_args");
    bind(online, "simgpib_online");
    bind(writeCount, "simgpib_write_count");
    bind(writeAt, "simgpib_write_at");
  }
  std::string write(int ud, const std::string& text) {
    ibwrt(ud, text.data(), static_cast<long>(text.size()));
    return text;
  }
  std::string read(int ud, long count = 999) {
    std::vector<char> buffer(1000, 0);
    ibrd(ud, buffer.data(), count);
    return std::string(buffer.data());
  }
};

class SimGpibTest : public ::testing::Test {
 protected:
  sim::TestSet set;
  Gpib g;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(g.load());
    g.attach(&set);
  }
  void TearDown() override {
    if (g.attach) g.attach(nullptr);
    if (g.handle) dlclose(g.handle);
  }
  int open() {
    int ud = g.ibdev(0, 7, 0, 15, 1, 1);
    EXPECT_GE(ud, 0);
    EXPECT_EQ(*g.ibsta & SIMGPIB_ERR, 0);
    return ud;
  }
};

TEST_F(SimGpibTest, ExchangesWithTheAttachedTestSet) {
  int ud = open();
  int args[6];
  ASSERT_EQ(g.deviceArgs(ud, args), 0);
  EXPECT_EQ(std::vector<int>(args, args + 6), (std::vector<int>{0, 7, 0, 15, 1, 1}));

  EXPECT_EQ(g.ibwrt(ud, "*IDN?\r\n", 7) & (SIMGPIB_ERR | SIMGPIB_CMPL), SIMGPIB_CMPL);
  EXPECT_EQ(*g.ibcntl, 7);
  EXPECT_EQ(g.read(ud), "DORNWEL, T610, 100123, 10.2.1\n");
  EXPECT_EQ(*g.ibsta & (SIMGPIB_ERR | SIMGPIB_END), SIMGPIB_END);
  EXPECT_EQ(*g.ibcntl, 30);

  // A command's ack is never read over GPIB: the next message discards it.
  g.write(ud, ":FORM:RES 2");
  g.write(ud, "*OPC?\r");
  EXPECT_EQ(g.read(ud), "1\n");
  // Nothing left: the read times out at once.
  EXPECT_EQ(g.read(ud), "");
  EXPECT_EQ(*g.ibsta & (SIMGPIB_ERR | SIMGPIB_TIMO), SIMGPIB_ERR | SIMGPIB_TIMO);
  EXPECT_EQ(*g.iberr, SIMGPIB_EABO);

  EXPECT_EQ(set.commands(), (std::vector<std::string>{"*IDN?", ":FORM:RES 2", "*OPC?"}));
  ASSERT_EQ(g.writeCount(), 3);
  char bytes[16] = {};
  EXPECT_EQ(g.writeAt(0, bytes, sizeof bytes), 7);
  EXPECT_EQ(std::string(bytes, 7), "*IDN?\r\n");

  g.ibonl(ud, 0);
  EXPECT_EQ(g.online(ud), 0);
  EXPECT_NE(g.ibwrt(ud, "*IDN?", 5) & SIMGPIB_ERR, 0);
  EXPECT_EQ(*g.iberr, SIMGPIB_EDVR);
  EXPECT_EQ(g.ibdev(0, 7, 0, 15, 1, 1), ud);  // the descriptor is free again
}

TEST_F(SimGpibTest, LongRepliesAndSplitRepliesTakeSeveralReads) {
  int ud = open();
  set.setAnswer("DATA?", std::string(1200, 'x'));
  g.write(ud, "DATA?\n");
  EXPECT_EQ(g.read(ud), std::string(999, 'x'));
  EXPECT_EQ(*g.ibsta & SIMGPIB_END, 0);
  EXPECT_EQ(g.read(ud), std::string(201, 'x') + "\n");
  EXPECT_NE(*g.ibsta & SIMGPIB_END, 0);

  sim::Fault split;
  split.splitAt = {3, 5};
  split.terminator = "\r\n";
  set.setFault("*IDN?", split);
  g.write(ud, "*IDN?\n");
  EXPECT_EQ(g.read(ud), "DOR");
  EXPECT_EQ(g.read(ud), "NW");
  EXPECT_EQ(*g.ibsta & SIMGPIB_END, 0);
  EXPECT_EQ(g.read(ud), "EL, T610, 100123, 10.2.1\r\n");
  EXPECT_NE(*g.ibsta & SIMGPIB_END, 0);
}

TEST_F(SimGpibTest, InjectedFailuresSetTheErrorBit) {
  g.fail(0, 1);
  EXPECT_EQ(g.ibdev(0, 7, 0, 15, 1, 1), -1);
  EXPECT_NE(*g.ibsta & SIMGPIB_ERR, 0);
  g.fail(0, 0);
  int ud = open();

  g.fail(1, 1);
  EXPECT_NE(g.ibwrt(ud, "*IDN?\n", 6) & SIMGPIB_ERR, 0);
  EXPECT_TRUE(set.commands().empty());  // a failed write reaches nobody
  g.fail(1, 0);

  g.write(ud, "*IDN?\n");
  g.fail(2, 1);
  EXPECT_EQ(g.read(ud), "");
  EXPECT_NE(*g.ibsta & SIMGPIB_ERR, 0);
  g.fail(2, 0);
}

TEST_F(SimGpibTest, FaultsSilenceTerminatorAndDisconnect) {
  int ud = open();
  sim::Fault silent;
  silent.silent = true;
  silent.times = 1;
  set.setFault("*IDN?", silent);
  g.write(ud, "*IDN?\n");
  EXPECT_EQ(g.read(ud), "");
  EXPECT_NE(*g.ibsta & SIMGPIB_TIMO, 0);

  sim::Fault noEnd;
  noEnd.terminator = "";
  noEnd.delayMs = 10;
  set.setFault("*OPC?", noEnd);
  g.write(ud, "*OPC?\n");
  EXPECT_EQ(g.read(ud), "1");

  sim::Fault drop;
  drop.disconnect = true;
  set.setFault("*RST", drop);
  g.write(ud, "*RST\n");
  EXPECT_EQ(*g.ibsta & SIMGPIB_ERR, 0);  // the write itself went out
  EXPECT_NE(g.ibwrt(ud, "*OPC?\n", 6) & SIMGPIB_ERR, 0);
  EXPECT_EQ(*g.iberr, SIMGPIB_ENOL);
}

TEST(SimGpibStandalone, WithoutATestSetUsesTheModelNamedByTheEnvironment) {
  Gpib g;
  ASSERT_NO_FATAL_FAILURE(g.load());
  g.attach(nullptr);
  unsetenv("SIMGPIB_MODEL");
  EXPECT_EQ(g.ibdev(0, 7, 0, 15, 1, 1), -1);
  EXPECT_EQ(*g.iberr, SIMGPIB_ENEB);
  setenv("SIMGPIB_MODEL", "T610", 1);
  int ud = g.ibdev(0, 7, 0, 15, 1, 1);
  unsetenv("SIMGPIB_MODEL");
  ASSERT_GE(ud, 0);
  g.write(ud, "*OPC?\n");
  EXPECT_EQ(g.read(ud), "1\n");
  g.attach(nullptr);
  dlclose(g.handle);
}

}  // namespace
