// The proxy's hub and the members of its workers that no position test calls: the worker
// properties, the acknowledgement frame, the data-pipe socket's blocking mode and the registry
// values of the report header.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "datapipesim.h"
#include "platform/net/net.h"
#include "platform/registry/registry.h"
#include "server.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace gpsproxy_hub_tests {

using gpsproxy::ProxyError;

class GpsProxyHub : public ::testing::Test {
 protected:
  GpsProxyHub() {
    server.hub = std::make_unique<gpsproxy::MainProxyClassImpl>(server);
    server.debugFlag = 1;
  }
  ~GpsProxyHub() override {
    if (server.hub && server.hub->socket) server.hub->socket->ShutdownSocket();
  }
  std::string debugLog() const { return testsupport::readFile(dir.path() / "DebugLogs" / "GpsProxyDebug.txt"); }
  bool nonBlocking() const { return (::fcntl(server.dataPipeSocket, F_GETFL) & O_NONBLOCK) != 0; }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope app{(std::filesystem::create_directories(dir.path() / "app"), dir.path() / "app")};
  gpsproxy::ServerState server;
  sim::DataPipeSim pipe;
};

TEST_F(GpsProxyHub, ThePropertiesHandOutTheWorkersUntilDeInitialised) {
  gpsproxy::MainProxyClassImpl& hub = *server.hub;
  EXPECT_NE(hub.PR_objVexorSimulator(), nullptr);
  EXPECT_NE(hub.PR_objCalibration(), nullptr);
  EXPECT_NE(hub.PR_objPdStack(), nullptr);
  EXPECT_NE(hub.PR_objPositionLocationProcedure(), nullptr);
  EXPECT_NE(hub.PR_objClientSocket(), nullptr);
  hub.Class_DeInitialize();
  EXPECT_EQ(hub.PR_objVexorSimulator(), nullptr);
  EXPECT_EQ(hub.PR_objCalibration(), nullptr);
  EXPECT_EQ(hub.PR_objPdStack(), nullptr);
  EXPECT_EQ(hub.PR_objPositionLocationProcedure(), nullptr);
  EXPECT_EQ(hub.PR_objClientSocket(), nullptr);
}

TEST_F(GpsProxyHub, AnAcknowledgementIsFFWithTheFramesTypeAndSequence) {
  gpsproxy::MainProxyClassImpl& hub = *server.hub;
  ASSERT_GE(hub.PR_objClientSocket()->ConnectSock("127.0.0.1", pipe.port()), 0);
  // A data-burst frame 01 07 ...: only its first two bytes are acknowledged.
  hub.PR_objPdStack()->GenerateAck(gpsproxy::BintoString(std::string("\x01\x07\x1a\x00", 4)));
  ASSERT_TRUE(pipe.waitHandled(3));
  EXPECT_EQ(pipe.received(), "\xFF\x01\x07");
  EXPECT_EQ(server.frameCounter, 0);  // an acknowledgement takes no sequence number
  EXPECT_EQ(hub.PR_objPdStack()->GetSystemStartTime(), 0.0);

  // Less than a frame's type and sequence cannot be acknowledged; nothing is sent.
  try {
    hub.PR_objPdStack()->GenerateAck("00000001");
    ADD_FAILURE() << "a one-byte frame was acknowledged";
  } catch (const ProxyError& e) {
    EXPECT_EQ(e.source, "PdStack.GenerateAck : ");
    EXPECT_EQ(e.description, "The frame to acknowledge is shorter than two bytes.");
  }
  EXPECT_NE(debugLog().find("Err StartPdStack.GenerateAck : The frame to acknowledge is shorter than two bytes.\r\n"),
            std::string::npos);
  EXPECT_EQ(pipe.received(), "\xFF\x01\x07");
}

TEST_F(GpsProxyHub, TheDataPipeSocketSwitchesBetweenBlockingAndNonBlocking) {
  gpsproxy::ClientSocket& socket = *server.hub->PR_objClientSocket();
  // Asked for a blocking socket, the connection still reads without waiting.
  const bool blocking = true;
  ASSERT_GE(socket.ConnectSock("127.0.0.1", pipe.port(), nullptr, &blocking), 0);
  EXPECT_TRUE(nonBlocking());
  socket.MakeSocketBlocking();
  EXPECT_FALSE(nonBlocking());
  socket.MakeSocketNonBlocking();
  EXPECT_TRUE(nonBlocking());

  // Without a data pipe there is nothing to switch: an error, logged on the way.
  socket.ShutdownSocket();
  for (const char* member : {"MakeSocketBlocking", "MakeSocketNonBlocking"}) {
    try {
      std::string(member) == "MakeSocketBlocking" ? socket.MakeSocketBlocking() : socket.MakeSocketNonBlocking();
      ADD_FAILURE() << member << " switched no socket without an error";
    } catch (const ProxyError& e) {
      EXPECT_EQ(e.source, "ClientSocket." + std::string(member) + " :") << member;
      EXPECT_EQ(e.description, "No data pipe socket is open.") << member;
    }
    EXPECT_NE(debugLog().find("Err ClientSocket." + std::string(member) + " : No data pipe socket is open.\r\n"),
              std::string::npos)
        << member;
  }
}

// A test set that sends on the data pipe without ever pausing: a read takes at most a megabyte
// (and a chunk) and returns at once; the rest waits for the next read.
TEST_F(GpsProxyHub, AReadOfADataPipeThatNeverPausesTakesAtMostAMegabyte) {
  uint16_t port = 0;
  const platform::net::Socket listener = platform::net::listenLoopback(&port);
  ASSERT_NE(listener, platform::net::kInvalidSocket);
  std::atomic<bool> done{false};
  // Floods for at most 3 s, so a read that takes everything ends too and fails instead of hanging.
  std::thread flood([&] {
    const platform::net::Socket peer = platform::net::acceptConnection(listener);
    const std::string block(65536, 'x');
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done && std::chrono::steady_clock::now() < end) platform::net::sendWithin(peer, block, 100);
    platform::net::closeSocket(peer);
  });
  gpsproxy::ClientSocket& socket = *server.hub->PR_objClientSocket();
  ASSERT_GE(socket.ConnectSock("127.0.0.1", port), 0);
  size_t largest = 0;
  size_t total = 0;
  std::chrono::steady_clock::duration longest{};
  // Reads until four megabytes have come: each read is one of the proxy's passes.
  for (int reads = 0; reads < 100000 && total < (size_t{4} << 20); ++reads) {
    const auto start = std::chrono::steady_clock::now();
    const size_t taken = socket.ReadDataToBuffer(server.dataPipeSocket).size();
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
    largest = std::max(largest, taken);
    total += taken;
  }
  done = true;
  flood.join();
  platform::net::closeSocket(listener);
  EXPECT_GE(total, size_t{4} << 20) << "the flood did not come";
  EXPECT_LE(largest, (size_t{1} << 20) + 1024);
  EXPECT_LT(longest, std::chrono::seconds(1));
}

TEST_F(GpsProxyHub, RegistryTextsAreReadAndAnythingElseIsEmpty) {
  testsupport::EnvScope registry{"TALVIR_REGISTRY_FILE", (dir.path() / "registry").string()};
  const std::string key = "SOFTWARE\\Kestrova\\CDMA-Nelto\\TestCampaign";
  ASSERT_TRUE(platform::regSetString(key, "ATManufacturer", "Maker A"));
  ASSERT_TRUE(platform::regSetDword(key, "ATModel", 7));
  gpsproxy::PdStackWrapper& stack = *server.hub->PR_objPdStack();
  EXPECT_EQ(stack.GetString(gpsproxy::kHkeyCurrentUser, key, "ATManufacturer"), "Maker A");
  EXPECT_EQ(stack.GetString(gpsproxy::kHkeyCurrentUser, key, "ATModel"), "");     // not text
  EXPECT_EQ(stack.GetString(gpsproxy::kHkeyCurrentUser, key, "ATSoftware"), "");  // no value
  EXPECT_EQ(stack.GetString(gpsproxy::kHkeyLocalMachine, "SOFTWARE\\Kestrova\\CDMA-Nelto\\Install", "SysVersion"),
            "");  // no key
}

}  // namespace gpsproxy_hub_tests
