// Connecting and disconnecting, the version rrcwire answers itself, and the error texts.
#include <chrono>
#include <filesystem>
#include <thread>

#include "lifecycleframe.h"
#include "rapitestseam.h"
#include "rrcfixture.h"

namespace rrctest {
namespace {

using t790sim::Value;

// connect() raises handlesIssued before it returns, so the new handle must equal the count and not
// the count plus one.
TEST_F(RrcTest, InitialiseConnectsAndSwitchesRemoteModeOn) {
  const size_t logBefore = logEntries().size();
  int32_t handle = connect();
  EXPECT_EQ(handle, handlesIssued) << "handles count 1, 2, ... per process";
  auto calls = callsFrom(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "rrcwire_RemoteConnection_Set");
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(-1)});
  // The connection is logged as complete before the remote-mode step begins, and the step's own
  // entries lie between its Start and End. The order matters, since the whole list is compared.
  EXPECT_EQ(callEntries(logBefore),
            (std::vector<std::string>{"Completed rrcctl -> createConnection", "rrcwire_RemoteConnection_Set -> Start",
                                      "Marshalling rrcwire_RemoteConnection_Set",
                                      "Executing rrcwire_RemoteConnection_Set with default timeout",
                                      "Completed rrcwire_RemoteConnection_Set", "rrcwire_RemoteConnection_Set -> End",
                                      "Completed rrcctl -> RemoteConnection_Set"}));
}

TEST_F(RrcTest, InitialiseRefusesAnOctetOutsideAByteWithoutLogging) {
  const size_t logBefore = logEntries().size();
  // Each row has one octet outside 0 to 255, and each of the four positions is wrong once, so a
  // check that skipped a position would show.
  const int32_t octets[][4] = {{127, 0, 0, 256}, {-1, 0, 0, 1}, {0, 300, 0, 0}, {0, 0, -5, 0}};
  for (const auto& o : octets) {
    // 55 is a marker: a refused call must leave the caller's handle as it was.
    int32_t handle = 55;
    EXPECT_EQ(rrcwire_Initialise(o[0], o[1], o[2], o[3], &handle), -16) << o[0] << "." << o[3];
    EXPECT_EQ(handle, 55);
  }
  EXPECT_EQ(rrcwire_Initialise(127, 0, 0, 1, nullptr), -16);
  // Counts the whole log, not just the exports' entries, so an entry from the runtime would fail
  // the test as well.
  EXPECT_EQ(logEntries().size(), logBefore);
  EXPECT_EQ(sim_.connections(), 0);
  EXPECT_EQ(rapiAddressText(10, 0, 0, 2), "10.0.0.2");
  EXPECT_EQ(rapiAddressText(192, 168, 1, 10), "192.168.1.10");
}

TEST_F(RrcTest, AClosedPortGivesTheSetUpsCodeAndTheNextHandleFollowsOn) {
  uint16_t closedPort;
  {
    // A simulator that lives only for this block supplies a port number that nothing listens on
    // once it has stopped.
    t790sim::T790Server gone;
    closedPort = gone.port();
    gone.stop();
  }
  // Starts from the current seam so that the fixture's incoming port stays in force and only the
  // outgoing port changes.
  RapiTestSeam seam = rapiTestSeam();
  seam.outgoingPort = closedPort;
  setRapiTestSeam(seam);
  int32_t handle = -7;
  const size_t logBefore = logEntries().size();
  // The caller gets -14 while the log entry below names -15; the test holds both codes in place.
  EXPECT_EQ(rrcwire_Initialise(127, 0, 0, 1, &handle), -14);
  EXPECT_EQ(handle, -7);
  EXPECT_EQ(callEntries(logBefore), std::vector<std::string>{"RAPI Exception -15 Occurred in rrcwire_Initialise"});

  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
  // Read before connect(), which raises the counter itself.
  const int before = handlesIssued;
  EXPECT_EQ(connect(), before + 1) << "a failed set-up uses no handle";
}

TEST_F(RrcTest, ShutdownSwitchesRemoteModeOffAndForgetsTheHandle) {
  int32_t handle = connect();
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_Shutdown(handle), 0);
  // Tells the fixture's destructor that there is nothing left to shut down.
  handle_ = 0;
  ASSERT_TRUE(sim_.waitForConnectionEnd(1, 5000));
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  // The same export as at connecting, now with 0 in place of -1.
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(0)});
  auto entries = callEntries(logBefore);
  // Must stop the test on failure: with fewer than two entries, size() - 2 would wrap round to a
  // huge index.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2], "Completed rrcctl -> RemoteConnection_Set");
  EXPECT_EQ(entries.back(), "Completed rrcctl -> destroyConnect");
  EXPECT_EQ(rrcwire_SystemStatus_Get(handle, nullptr), -15);
}

TEST_F(RrcTest, ShutdownOfAnUnknownHandleGivesMinus15AndRemovesNothing) {
  int32_t handle = connect();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_Shutdown(handle + 100), -15);
  // The step logs its Start but neither an End nor a Completed entry, and the failure appears
  // once, under the name of the shutdown.
  EXPECT_EQ(callEntries(logBefore), (std::vector<std::string>{"rrcwire_RemoteConnection_Set -> Start",
                                                              "RAPI Exception -15 Occurred in rrcwire_Shutdown"}))
      << "the remote-mode step leaves its failure to the shutdown";
  // The real handle must still work after the failed shutdown, shown by a call that brings back
  // the scripted 12.
  int32_t status = 0;
  t790sim::rrcwire::script(sim_, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
  EXPECT_EQ(rrcwire_SystemStatus_Get(handle, &status), 0);
  EXPECT_EQ(status, 12);
}

TEST_F(RrcTest, ARemoteModeStepThatFailsKeepsTheHandleWritten) {
  t790sim::Fault fault;
  fault.closeInstead = true;
  fault.times = 1;
  sim_.setFault("rrcwire_RemoteConnection_Set", fault);
  // Calls the export directly, because connect() would fail the test on a result other than 0.
  int32_t handle = 0;
  const size_t logBefore = logEntries().size();
  const int32_t result = rrcwire_Initialise(127, 0, 0, 1, &handle);
  EXPECT_LT(result, 0);
  ASSERT_NE(handle, 0) << "the connection was made and stays registered";
  // Does by hand what connect() would have done: the destructor needs the handle to shut the
  // connection down, and later tests need the count to predict their handles.
  handle_ = handle;
  ++handlesIssued;
  auto entries = callEntries(logBefore);
  ASSERT_FALSE(entries.empty());
  // The exact code is left open, but the log must name the one the caller received.
  EXPECT_EQ(entries.back(), "RAPI Exception " + std::to_string(result) + " Occurred in rrcwire_Initialise");
  EXPECT_EQ(std::find(entries.begin(), entries.end(), "Completed rrcctl -> RemoteConnection_Set"), entries.end());
  EXPECT_EQ(std::find(entries.begin(), entries.end(), "rrcwire_RemoteConnection_Set -> End"), entries.end());
}

// The entries of /proc/self/<folder>: the process's open descriptors ("fd") or threads ("task").
size_t procEntries(const char* folder) {
  // While "fd" is listed, the iterator's own descriptor is among the entries. It is there in each
  // count, so it cancels out when two are compared.
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string("/proc/self/") + folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

// A Shutdown whose link has gone (before it, or under its own remote-mode step) returns the step's
// code and drops the connection all the same: its threads end and its descriptors close, so that
// initialising again after a lost link adds nothing, round after round.
TEST_F(RrcTest, AShutdownOverALostLinkReturnsItsCodeAndDropsTheConnection) {
  struct Case {
    const char* what;
    bool lostBefore;  // the instrument closes at a call before the Shutdown, else at the Shutdown's step
  };
  const Case cases[] = {{"link lost before the shutdown", true}, {"link lost under the shutdown", false}};
  // Taken with the simulator already running and before the first connection, so what the
  // simulator itself holds belongs to the baseline.
  const size_t descriptorsBefore = procEntries("fd");
  const size_t threadsBefore = procEntries("task");
  const int simConnectionsBefore = sim_.connections();
  // Two rounds of two cases make four connections; something left behind by one of them would
  // still be counted in the later ones.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const int32_t handle = connect();
      t790sim::Fault close;
      close.closeInstead = true;
      close.times = 1;
      // Both faults are set only after connect(), which calls rrcwire_RemoteConnection_Set itself
      // and would use up the single fault. In the first case the status call consumes it, so the
      // shutdown starts with the link already gone.
      if (c.lostBefore) {
        sim_.setFault("rrcwire_SystemStatus_Get", close);
        int32_t status = 0;
        EXPECT_LT(rrcwire_SystemStatus_Get(handle, &status), 0);
      } else {
        sim_.setFault("rrcwire_RemoteConnection_Set", close);
      }
      const size_t logBefore = logEntries().size();
      const int32_t result = rrcwire_Shutdown(handle);
      EXPECT_LT(result, 0);
      // Cleared although the shutdown returned an error, since the handle is forgotten in either
      // case.
      handle_ = 0;
      auto entries = callEntries(logBefore);
      ASSERT_GE(entries.size(), 2u);
      // The connection is destroyed first and the step's failure logged last, the reverse of
      // stopping at the first error.
      EXPECT_EQ(entries[entries.size() - 2], "Completed rrcctl -> destroyConnect");
      EXPECT_EQ(entries.back(), "RAPI Exception " + std::to_string(result) + " Occurred in rrcwire_Shutdown");
      EXPECT_EQ(rrcwire_SystemStatus_Get(handle, nullptr), -15);
      // The simulator keeps a descriptor of every connection it accepted until it stops, and its
      // thread for a connection ends soon after the connection does.
      const size_t simDescriptors = static_cast<size_t>(sim_.connections() - simConnectionsBefore);
      // Threads end a little later than the call returns, so this polls for up to 500 times 10 ms,
      // about 5 seconds. Running out of time is not an error here; the check after the loop
      // decides.
      for (int i = 0; i < 500 && procEntries("task") != threadsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(procEntries("task"), threadsBefore);
      // After the third connection, for example, the count may exceed the baseline by exactly 3,
      // the simulator's share.
      EXPECT_EQ(procEntries("fd"), descriptorsBefore + simDescriptors);
      // Keeps a fault that was not used from striking the next connect().
      sim_.clearFaults();
    }
  }
}

TEST_F(RrcTest, TheServerVersionIsAnsweredLocally) {
  // Filled with 9 so that the three zeros of the answer are seen to be written.
  int32_t version[4] = {9, 9, 9, 9};
  EXPECT_EQ(rrcwire_GetServerVersion(0, version), 0);
  EXPECT_EQ(std::vector<int32_t>(version, version + 4), (std::vector<int32_t>{2, 0, 0, 0}));
  EXPECT_EQ(rrcwire_GetServerVersion(0, nullptr), -16);
  EXPECT_EQ(sim_.connections(), 0);
}

TEST_F(RrcTest, TheServersErrorTextFillsTheBuffer) {
  int32_t handle = connect();
  // The scripted length 9 is that of "bad frame" without its terminator, which is why the buffer
  // below has 10 bytes.
  t790sim::rrcwire::script(sim_, "rrcwire_GetErrorMsgLength", 0, {Value::int32(9)});
  t790sim::rrcwire::script(sim_, "rrcwire_GetErrorMsg", 0, {Value::str("bad frame")});
  int32_t length = 0;
  EXPECT_EQ(rrcwire_GetErrorMsgLength(handle, -5, &length), 0);
  EXPECT_EQ(length, 9);
  char text[10] = "unchanged";
  EXPECT_EQ(rrcwire_GetErrorMsg(handle, -5, text, 10), 0);
  EXPECT_STREQ(text, "bad frame");
  // Index 0 is the remote-mode call made by connect().
  auto calls = callsFrom(1);
  ASSERT_EQ(calls.size(), 2u);
  // The capacity goes to the server along with the code; the buffer's old content does not.
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::int32(-5), Value::int32(10)}));
}

}  // namespace
}  // namespace rrctest
