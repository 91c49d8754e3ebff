// A connection's threads end with it: when its destruction returns, neither its outgoing socket
// thread nor its incoming thread is still running code of the process (a thread that is still
// tearing down when the process ends loses what Qt keeps for it).
#include <dirent.h>

#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "rapiconnection.h"
#include "runtimefixture.h"

namespace rapitest {
namespace {

// The runtime's threads of this process by task id, with their names.
std::map<int, std::string> runtimeThreads() {
  std::map<int, std::string> threads;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return threads;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("RAPI", 0) == 0) threads[std::stoi(entry->d_name)] = name;
  }
  closedir(tasks);
  return threads;
}

// True when the task is gone or already in the kernel's exit (the PF_EXITING flag of its state line):
// it runs no code of the process any more.
bool hasEnded(int tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // After the name in parentheses: state, ppid, pgrp, session, tty, tpgid, flags.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string state;
  long skipped = 0;
  unsigned long flags = 0;
  fields >> state;
  for (int i = 0; i < 5; ++i) fields >> skipped;
  fields >> flags;
  constexpr unsigned long kExiting = 0x4;
  return (flags & kExiting) != 0;
}

std::map<int, std::string> startedSince(const std::map<int, std::string>& before) {
  std::map<int, std::string> started;
  for (const auto& [tid, name] : runtimeThreads())
    if (before.count(tid) == 0) started[tid] = name;
  return started;
}

TEST_F(RuntimeTest, AConnectionsThreadsHaveEndedWhenItIsDestroyed) {
  // Round after round, so that a thread that would still be tearing down shows at least once.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::map<int, std::string> before = runtimeThreads();
    const int handle = connect();
    const std::map<int, std::string> started = startedSince(before);
    ASSERT_EQ(started.size(), 2u) << "the outgoing socket thread and the incoming thread";
    EXPECT_EQ(registry_.destroyConnect(handle), 1);
    for (const auto& [tid, name] : started) EXPECT_TRUE(hasEnded(tid)) << name << " " << tid;
  }
  // A connection still registered when its library goes (at the end of the process) ends the same way.
  const std::map<int, std::string> before = runtimeThreads();
  std::map<int, std::string> started;
  {
    ConnectionRegistry leftOpen({6024, 6025});
    int handle = 0;
    int result = -99;
    leftOpen.createConnection(QHostAddress(QHostAddress::LocalHost), *logger_, &handle, &result);
    ASSERT_EQ(result, 0);
    started = startedSince(before);
  }
  ASSERT_EQ(started.size(), 2u);
  for (const auto& [tid, name] : started) EXPECT_TRUE(hasEnded(tid)) << name << " " << tid;
}

// An instrument that sends half a call into the client's incoming port and then nothing: destroying
// the connection waits a bounded time for the incoming thread (scaled down here), then closes the
// incoming connections, logs that, and the threads end.
TEST_F(RuntimeTest, AnIncomingCallThatNeverEndsHoldsUpTheDestructionOnlyBriefly) {
  setWaitScale(0.05);
  const std::map<int, std::string> before = runtimeThreads();
  const int handle = connect();
  const std::map<int, std::string> started = startedSince(before);
  QTcpSocket instrument;
  instrument.connectToHost(QHostAddress(QHostAddress::LocalHost), registry_.getConnection(handle)->listeningPort());
  ASSERT_TRUE(instrument.waitForConnected(5000));
  const std::string call = t790sim::encodeP3(t790sim::Value::str("rrcwire_Callback"));
  instrument.write(call.data(), static_cast<qint64>(call.size() - 3));
  ASSERT_TRUE(instrument.waitForBytesWritten(5000));
  // The incoming thread is inside the call once its protocol has logged that data came.
  auto insideTheCall = [&] {
    const auto entries = log();
    return std::find(entries.begin(), entries.end(), "UnBufferedBinaryRAPIProtocol::dataReady()") != entries.end();
  };
  for (int i = 0; i < 500 && !insideTheCall(); ++i) QThread::msleep(10);
  ASSERT_TRUE(insideTheCall());

  std::future<int> destroyed = std::async(std::launch::async, [&] { return registry_.destroyConnect(handle); });
  const bool inTime = destroyed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Without the bound only the instrument's going away would end the wait: the test ends either way.
  if (!inTime) instrument.abort();
  EXPECT_TRUE(inTime);
  EXPECT_EQ(destroyed.get(), 1);
  for (const auto& [tid, name] : started) EXPECT_TRUE(hasEnded(tid)) << name << " " << tid;
  const auto entries = log();
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "RAPIIncoming: the incoming thread did not end within 100 ms (an incoming call was not "
                      "finished); its connections are closed"),
            entries.end());
  EXPECT_TRUE(instrument.waitForDisconnected(5000) || instrument.state() == QAbstractSocket::UnconnectedState);
}

}  // namespace
}  // namespace rapitest
