// The GPS interface proxy as the main program calls it, against the simulated GPS simulator (the
// test-set simulator with the simulator's table), the simulated data pipe and the simulated phone,
// on the fake A-GPS clock.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "agpsclock.h"
#include "datapipesim.h"
#include "gnssvc.h"
#include "gpsproxy.h"
#include "gpsproxymain.h"
#include "pdstack.h"
#include "phonesim.h"
#include "platform/net/net.h"
#include "platform/registry/registry.h"
#include "scenariofixture.h"
#include "scpisim.h"
#include "sessionclasses.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace gpsproxy_session_tests {

using com::VARIANT_BOOL;
using vs = std::vector<std::string>;

// The system time the test set reports: the proxy's fixed session start plus ten seconds at the
// fake clock's start.
constexpr double kClockStart = 36000;
constexpr double kSystemStart = 681929930;

double secondsOfDay = kClockStart;
SYSTEMTIME fakeTimeOfDay() {
  SYSTEMTIME t{};
  const int64_t ms = static_cast<int64_t>(std::llround(secondsOfDay * 1000)) % 86400000;
  t.wHour = static_cast<uint16_t>(ms / 3600000);
  t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}

// The peers the fake waits let catch up.
sim::TestSet* simulatorSet = nullptr;
sim::TcpServer* simulatorServer = nullptr;
sim::DataPipeSim* dataPipe = nullptr;
uint64_t simulatorBytesBase = 0, filedBase = 0, pipeBytesBase = 0;

// Waits (bounded, real time) until every byte sent to the peers has been handled and their answers
// have reached the proxy, and the stack's codec has caught up.
void settle() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto answers = [] {
    uint64_t n = 0;
    for (const std::string& line : simulatorSet->commands())
      if ((!line.empty() && line.back() == '?') || (!line.empty() && line[0] == '$')) ++n;
    return n;
  };
  // Every byte sent has arrived and every line of it has been taken by the simulator.
  auto received = [] {
    const std::string raw = simulatorServer->rawReceived();
    return raw.size() >= gnssvc::bytesSent() - simulatorBytesBase &&
           static_cast<size_t>(std::count(raw.begin(), raw.end(), '\n')) == simulatorSet->commands().size();
  };
  while (std::chrono::steady_clock::now() < deadline && !received()) std::this_thread::yield();
  gnssvc::waitForResponsesFiled(filedBase + answers(), 5000);
  dataPipe->waitHandled(gpsproxy::dataPipeBytesSent() - pipeBytesBase);
  if (auto stack = pdstack::currentServerStack()) stack->WaitForCodec();
}
void fakeSleep(uint32_t ms) {
  secondsOfDay += ms / 1000.0;
  settle();
}
void fakePipeWait(int, int ms) {
  secondsOfDay += ms / 1000.0;
  dataPipe->releaseHeld();
  settle();
}

class GpsProxySession : public ::testing::Test {
 protected:
  GpsProxySession() {
    fixture.write(dir.path() / "app" / "Scenarios" / "CS0036_2_2_X_X_MS");
    simulatorSet = &vexorSet;
    simulatorServer = &vexorServer;
    dataPipe = &pipe;
    simulatorBytesBase = gnssvc::bytesSent();
    pipeBytesBase = gpsproxy::dataPipeBytesSent();
    filedBase = gnssvc::responsesFiled();
    secondsOfDay = kClockStart;
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(fakeSleep);
    gpsproxy::setPipeWait(fakePipeWait);
    pipe.systemTimeMs = [] {
      return static_cast<uint64_t>(std::llround((kSystemStart + secondsOfDay - kClockStart) * 1000));
    };
    pipe.phone = [this](const std::string& pddm) {
      phoneReceived.push_back(pddm);
      return phone.receive(pddm);
    };
    phone.setMeasurement(17, 47, 0);
  }
  ~GpsProxySession() override {
    proxy.reset();
    gpsproxy::setPipeWait(nullptr);
    agps::setSleeper(nullptr);
    agps::setTimeOfDay(nullptr);
  }

  void create() {
    ASSERT_EQ(com::CreateInstance(agps::CLSID_GpsProxyMain, agps::_GpsProxyMain::iid, proxy), com::S_OK);
  }
  int16_t start(double loss = 2.5, int16_t debug = 1) {
    std::string simulator = "127.0.0.1", dataPipeAddress = "127.0.0.1";
    int32_t port = pipe.port();
    int16_t status = -1;
    EXPECT_EQ(proxy->InitailiseAGPSSystem(&simulator, &dataPipeAddress, &port, &loss, &debug, &status), com::S_OK);
    return status;
  }
  struct Position {
    VARIANT_BOOL result = 0;
    double calcLatitude = 0, calcLongitude = 0, trueLatitude = 0, trueLongitude = 0, cno = 0;
  };
  Position session() {
    Position p;
    EXPECT_EQ(proxy->EstablishAGPSSession(&p.calcLatitude, &p.calcLongitude, &p.trueLatitude, &p.trueLongitude, &p.cno,
                                          &p.result),
              com::S_OK);
    return p;
  }
  VARIANT_BOOL stop() {
    VARIANT_BOOL stopped = 0;
    EXPECT_EQ(proxy->DeInitailiseAGPSSystem(&stopped), com::S_OK);
    return stopped;
  }
  std::string debugLog() const { return testsupport::readFile(dir.path() / "DebugLogs" / "GpsProxyDebug.txt"); }
  // The simulator's lines but its "$"-commands.
  vs simulatorLines() const { return vexorSet.commands(); }
  long count(const std::string& line) const {
    const vs lines = simulatorLines();
    return std::count(lines.begin(), lines.end(), line);
  }
  static std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, "%02x ", c);
      out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope app{(std::filesystem::create_directories(dir.path() / "app"), dir.path() / "app")};
  agpsfixture::ScenarioFixture fixture;
  sim::TestSet vexorSet{"VEXOR"};
  sim::TcpServer vexorServer{vexorSet};
  testsupport::EnvScope vexorPort{"TALVIR_VEXOR_PORT", std::to_string(vexorServer.port())};
  sim::DataPipeSim pipe;
  phonesim::SimulatedPhone phone{fixture, [] { return pdstack::currentServerStack()->BSTime(); }};
  vs phoneReceived;
  com::Ptr<agps::_GpsProxyMain> proxy;
};

TEST_F(GpsProxySession, APositionTestStartsTheScenarioRunsOneSessionAndStops) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  EXPECT_EQ(simulatorLines().at(0), "GPS:SIM:RF:LEV -127.5");
  EXPECT_EQ(simulatorLines().at(1), "GPS:SIM:TRUN?");
  EXPECT_EQ(simulatorLines().at(2), "GPS:SIM:TRUN");
  EXPECT_EQ(simulatorLines().back(), "GPS:SIM:TRUN?");
  EXPECT_EQ(vexorSet.stateOf("GPS:SIM:TRUN").value_or(""), "\"Running\"");
  EXPECT_EQ(hex(pipe.received()), "03 01");

  const Position p = session();
  EXPECT_EQ(p.result, com::VARIANT_TRUE) << debugLog();
  EXPECT_EQ(hex(pipe.received().substr(0, 4)), "03 01 02 02");
  EXPECT_EQ(hex(pipe.received().substr(4, 30)),
            "01 03 1a 00 00 00 00 01 00 00 00 05 00 00 00 01 00 00 00 0a 80 00 20 02 00 05 03 60 02 18");
  EXPECT_EQ(p.trueLatitude, 37.0);
  EXPECT_EQ(p.trueLongitude, -122.0);
  // Within a few metres of the scenario's receiver.
  EXPECT_NEAR(p.calcLatitude, fixture.options().latitude, 5e-5);
  EXPECT_NEAR(p.calcLongitude, fixture.options().longitude, 5e-5);
  EXPECT_EQ(p.cno, 47);

  EXPECT_EQ(stop(), com::VARIANT_TRUE) << debugLog();
  EXPECT_EQ(simulatorLines().back(), "GPS:SIM:TRUN?");
  EXPECT_EQ(vexorSet.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");
  EXPECT_TRUE(pipe.waitHandled(~0ull, 5000));  // the pipe's connection is gone
  const std::string log = debugLog();
  EXPECT_NE(log.find("InitailiseAGPSSystem Function Result: 4\r\n"), std::string::npos);
  EXPECT_NE(log.find("GPS Sim IP: 127.0.0.1, Datapipe IP: 127.0.0.1"), std::string::npos);
  EXPECT_NE(log.find("Average Mobile CNo :47\r\n"), std::string::npos);

  // Once stopped, the object answers with an error; a new one starts afresh (sequence 1 again).
  int16_t status = 0;
  std::string a, b;
  int32_t port = 0;
  double loss = 0;
  int16_t debug = 0;
  EXPECT_EQ(proxy->InitailiseAGPSSystem(&a, &b, &port, &loss, &debug, &status), com::DISP_E_EXCEPTION);
  proxy.reset();
  create();
  EXPECT_EQ(start(), 4) << debugLog();
  EXPECT_EQ(pipe.connections(), 2);
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

TEST_F(GpsProxySession, ASimulatorAlreadyRunningIsStoppedAndStartedAgain) {
  vexorSet.setState("GPS:SIM:TRUN", "\"Running\"");
  create();
  ASSERT_EQ(start(2.5, 0), 4);
  const vs lines = simulatorLines();
  const vs runs = [&] {
    vs out;
    for (const std::string& l : lines)
      if (l == "GPS:SIM:TRUN") out.push_back(l);
    return out;
  }();
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(vexorSet.stateOf("GPS:SIM:TRUN").value_or(""), "\"Running\"");
  // Debug flag 0: no log at all.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DebugLogs"));
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

TEST_F(GpsProxySession, ASyncThatIsNeverOrWronglyAcknowledgedFailsTheStart) {
  std::vector<double> waited;
  std::string silentLog;
  for (auto fault : {sim::DataPipeSim::SyncFault::Silent, sim::DataPipeSim::SyncFault::WrongSequence}) {
    pipe.syncFault = fault;
    vexorSet.setState("GPS:SIM:TRUN", "\"Stopped\"");
    create();
    const double before = secondsOfDay;
    EXPECT_EQ(start(), 1);
    waited.push_back(secondsOfDay - before);
    if (fault == sim::DataPipeSim::SyncFault::Silent) silentLog = debugLog();
    EXPECT_NE(debugLog().find("Err VexorSimulator.CreateVexorSimulatorSetup : Sync message not received"),
              std::string::npos);
    // The main program releases the proxy without stopping it.
    proxy.reset();
  }
  // A silent pipe costs the 41 one-second turns of the sync wait; a wrong answer ends it at once.
  EXPECT_GE(waited[0], 41.0);
  EXPECT_LT(waited[1], 41.0);
  size_t turns = 0;
  for (size_t at = 0; (at = silentLog.find("Inside sync : ", at)) != std::string::npos; ++at) ++turns;
  EXPECT_EQ(turns, 41u);
}

TEST_F(GpsProxySession, AnUnreachableDataPipeFailsTheStart) {
  create();
  std::string simulator = "127.0.0.1", dataPipeAddress = "127.0.0.1";
  int32_t port = 65535;
  double loss = 2.5;
  int16_t debug = 1, status = -1;
  ASSERT_EQ(proxy->InitailiseAGPSSystem(&simulator, &dataPipeAddress, &port, &loss, &debug, &status), com::S_OK);
  EXPECT_EQ(status, 1);
}

TEST_F(GpsProxySession, ADataBurstCutOverTwoReadsStillReachesTheStack) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  pipe.splitNextBurst = true;
  const Position p = session();
  EXPECT_EQ(p.result, com::VARIANT_TRUE) << debugLog();
  EXPECT_FALSE(pipe.splitNextBurst);
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

TEST_F(GpsProxySession, AClosedDataPipeEndsTheSessionAndTheStopReleasesEverything) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  pipe.closeAfterBursts = 1;
  const Position p = session();
  EXPECT_EQ(p.result, com::VARIANT_FALSE);
  EXPECT_NE(debugLog().find("The GPS data pipe was closed by the test set."), std::string::npos);
  EXPECT_EQ(stop(), com::VARIANT_TRUE) << debugLog();
  EXPECT_EQ(vexorSet.stateOf("GPS:SIM:TRUN").value_or(""), "\"Stopped\"");
  EXPECT_EQ(vexorServer.connections(), 1);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// The stack gives the session up when the phone stays silent: the loop ends with a status other than
// complete, and the session is not a position.
TEST_F(GpsProxySession, ASessionTheStackGivesUpIsNotAPosition) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  pipe.phone = [](const std::string&) { return std::string(); };
  const double before = secondsOfDay;
  const Position p = session();
  EXPECT_EQ(p.result, com::VARIANT_FALSE);
  EXPECT_GT(secondsOfDay - before, 1.0);  // the loop waited on the clock, turn by turn
  EXPECT_NE(debugLog().find("After Messaging Part. Stopping Protocol Stack"), std::string::npos);
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// The phone's failure (a REJECT, a part the stack cannot take) and its whole fix after it in one
// read of the data pipe: each turn hands on one frame after its status check, so the failure ends
// the session before the fix is handed on, and the session is not a position.
TEST_F(GpsProxySession, AFailureInTheSameReadAsAWholeFixAfterItFailsTheSession) {
  const struct Case {
    const char* what;
    std::string ahead;
    const char* error;
  } cases[] = {
      {"a REJECT", phonesim::rejectPddm(), "IS801 Error: Mobile Station sent a Reject Order"},
      {"a part too short", phonesim::shortPseudorangePartPddm(), "IS801 Error: Invalid Message Contents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    proxy.reset();
    std::filesystem::remove_all(dir.path() / "DebugLogs");
    create();
    ASSERT_EQ(start(), 4) << debugLog();
    phonesim::SimulatedPhone mobile{fixture, [] { return pdstack::currentServerStack()->BSTime(); }};
    bool joined = false;
    pipe.phone = [&](const std::string& pddm) {
      std::string answer = mobile.receive(pddm);
      if (joined || !phonesim::carriesPseudorange(answer)) return answer;
      joined = true;
      return c.ahead + "," + answer;
    };
    const int burstsBefore = pipe.burstsToProxy();
    const Position p = session();
    EXPECT_TRUE(joined);
    EXPECT_EQ(p.result, com::VARIANT_FALSE);
    const std::string log = debugLog();
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    // Every burst but the fix reached the stack.
    size_t handed = 0;
    for (size_t at = 0; (at = log.find("DB message received from GPS Data Pipe", at)) != std::string::npos; ++at)
      ++handed;
    EXPECT_EQ(handed, static_cast<size_t>(pipe.burstsToProxy() - burstsBefore - 1));
    EXPECT_EQ(stop(), com::VARIANT_TRUE) << debugLog();
  }
}

// A second start on the same object: its sync frame carries the next sequence number, and that is
// the acknowledgement expected.
TEST_F(GpsProxySession, ASecondStartAcceptsTheAcknowledgementOfItsOwnSyncFrame) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  ASSERT_EQ(start(), 4) << debugLog();
  EXPECT_NE(debugLog().find(" after is 111111110000001100000010"), std::string::npos);
  EXPECT_EQ(pipe.connections(), 2);
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// A simulator that never reports "Stopped" at the stop fails the clean-up, but the stack, the
// simulator connection and the data pipe are all released.
TEST_F(GpsProxySession, AFailedSimulatorStopStillReleasesTheDataPipe) {
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  vexorSet.setAnswer("GPS:SIMulation:TRUN?", "\"Running\"");
  EXPECT_EQ(stop(), com::VARIANT_FALSE);
  const std::string log = debugLog();
  EXPECT_NE(log.find("Err DeInitailiseAGPSSystem : PositionLocationProcedure.CleanupSetup : "
                     "VexorSimulator.CleanupSimulatorSetup : TRUN Command Failed. at Deinitialise."),
            std::string::npos);
  EXPECT_NE(log.find("CleanUpPdStack Function."), std::string::npos);
  EXPECT_TRUE(pipe.waitHandled(~0ull, 5000));  // the data pipe's connection is gone
  EXPECT_EQ(pdstack::currentServerStack(), nullptr);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// A debug log that cannot be written does not fail the position test.
TEST_F(GpsProxySession, AnUnwritableDebugLogDoesNotFailTheStart) {
  dir.write("DebugLogs", "a file where the log folder should be");
  create();
  EXPECT_EQ(start(), 4);
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// The report header: the phone's maker, model and software of the test campaign and the system's
// version from the registry; the base station and the phone's fixed values.
TEST_F(GpsProxySession, TheReportHeaderTakesTheTestCampaignFromTheRegistry) {
  testsupport::EnvScope registry{"TALVIR_REGISTRY_FILE", (dir.path() / "registry").string()};
  const std::string base = "SOFTWARE\\Kestrova\\CDMA-Nelto\\";
  ASSERT_TRUE(platform::regSetString(base + "TestCampaign", "ATManufacturer", "Maker A"));
  ASSERT_TRUE(platform::regSetString(base + "TestCampaign", "ATSoftware", "1.02"));
  ASSERT_TRUE(platform::regSetString(base + "Install", "SysVersion", "5.1"));
  create();
  ASSERT_EQ(start(), 4) << debugLog();
  const auto stack = pdstack::currentServerStack();
  ASSERT_NE(stack, nullptr);
  auto texts = [](const std::vector<com::Variant>& values) {
    vs out;
    for (const com::Variant& v : values) {
      com::Variant text;
      out.push_back(com::SUCCEEDED(v.changeType(com::VT_BSTR, &text)) ? text.text() : "?");
    }
    return out;
  };
  EXPECT_EQ(texts(stack->reportHeader.msInfo), (vs{"Maker A", "", "1.02", "123456", "0", "1", "4", "2", "6"}));
  EXPECT_EQ(texts(stack->reportHeader.bsInfo), (vs{"Kestrova", "CDMA-Nelto", "6", "5.1", "3", "N/A"}));
  // The test name, the report's title and version, and the service option.
  const vs mps = texts(stack->reportHeader.mpsInfo);
  ASSERT_EQ(mps.size(), 4u);
  EXPECT_EQ(vs(mps.begin() + 1, mps.end()),
            (vs{"Recommended Minimum Performance Requirements for Spread Spectrum Mobile Stations",
                "RMPS Publication Version 1.0", "Service Option used for Test is 35"}));
  EXPECT_EQ(stop(), com::VARIANT_TRUE);
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// The process's sockets connected to one of the ports: the proxy's side of its connections to the
// simulated GPS generator and data pipe (the peers' own sockets have those ports as their own). Each
// socket is asked for its peer; the system-wide connection table is read in pieces while other
// programs change it, so it can list a connection twice or miss it.
int connectionsTo(std::initializer_list<uint16_t> ports) {
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (ec || target.rfind("socket:[", 0) != 0) continue;
    const int handle = std::stoi(fd.path().filename().string());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET) continue;
    if (std::find(ports.begin(), ports.end(), ntohs(peer.sin_port)) != ports.end()) ++count;
  }
  return count;
}

// Sessions in every way the main program and other clients end them: stopped and released, released
// after a failed start without a stop, released without a stop, started twice; and two entry objects
// at once, which share the server's state. Afterwards the proxy holds no connection to either peer.
TEST_F(GpsProxySession, EveryWayASessionEndsClosesBothConnections) {
  const auto open = [&] { return connectionsTo({pipe.port(), vexorServer.port()}); };
  ASSERT_EQ(open(), 0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    create();
    ASSERT_EQ(start(), 4) << debugLog();
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(session().result, com::VARIANT_TRUE);
    EXPECT_EQ(stop(), com::VARIANT_TRUE);
    proxy.reset();
    EXPECT_EQ(open(), 0) << "stopped and released";

    pipe.syncFault = sim::DataPipeSim::SyncFault::Silent;
    create();
    EXPECT_EQ(start(), 1);
    pipe.syncFault = sim::DataPipeSim::SyncFault::None;
    proxy.reset();
    EXPECT_EQ(open(), 0) << "released after a failed start";

    create();
    ASSERT_EQ(start(), 4) << debugLog();
    proxy.reset();
    EXPECT_EQ(open(), 0) << "released without a stop";

    create();
    ASSERT_EQ(start(), 4) << debugLog();
    ASSERT_EQ(start(), 4) << debugLog();
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(stop(), com::VARIANT_TRUE);
    proxy.reset();
    EXPECT_EQ(open(), 0) << "started twice";

    create();
    ASSERT_EQ(start(), 4) << debugLog();
    com::Ptr<agps::_GpsProxyMain> first = std::move(proxy);
    create();
    ASSERT_EQ(start(), 4) << debugLog();
    first.reset();
    EXPECT_EQ(stop(), com::VARIANT_TRUE);
    proxy.reset();
    EXPECT_EQ(open(), 0) << "two entry objects";
  }
}

}  // namespace gpsproxy_session_tests

namespace gpsproxy_session_tests {

// A proxy that keeps its data-pipe connection open and silent does not hold the simulated pipe for
// ever: the connection is dropped after the pipe's silence limit, and the next proxy is served.
TEST(DataPipeSim, AConnectionLeftOpenAndSilentDoesNotHoldOffTheNextOne) {
  namespace net = platform::net;
  sim::DataPipeSim pipe;
  pipe.silentLimitMs = 300;
  auto connected = [&] {
    const net::Socket s = net::createTcpSocket();
    EXPECT_TRUE(net::connectIPv4(s, htonl(INADDR_LOOPBACK), pipe.port()));
    return s;
  };
  const net::Socket left = connected();
  const net::Socket next = connected();
  ASSERT_EQ(net::sendOnce(next, std::string("\x03\x01", 2)), 2);
  ASSERT_EQ(net::waitReadable(next, 10000), net::Wait::Ready) << "the next connection got no acknowledgement";
  char bytes[8] = {};
  EXPECT_EQ(net::receive(next, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("\xFF\x03\x01", 3));
  // The silent one was closed by the pipe.
  ASSERT_EQ(net::waitReadable(left, 0), net::Wait::Ready);
  EXPECT_EQ(net::receive(left, bytes, sizeof bytes), 0);
  net::closeSocket(left);
  net::closeSocket(next);
}

}  // namespace gpsproxy_session_tests
