// The callback server: one request per received chunk, the termination notice, the trusted peer, and
// the module routines that start and stop it.
#include <gtest/gtest.h>

#include <algorithm>

#include "legacymodule.h"
#include "legacytextclient.h"
#include "t790sim.h"
#include "textpeer.h"

namespace {

using texttest::handledRequests;
using texttest::TextPeer;
using texttest::waitForHandled;

// Waits until the module's server listens and gives its port.
uint16_t listeningPort() {
  LegacyCallbackServer* server = moduleCallbackServer();
  if (!server || !server->waitSettled(5000)) return 0;
  return server->boundPort();
}

class LegacyCallback : public ::testing::Test {
 protected:
  LegacyCallback() {
    texttest::clearHandledRequests();
    EXPECT_EQ(startCallbackServer(0, texttest::recordingHandler), 0);
    port_ = listeningPort();
    EXPECT_NE(port_, 0);
  }
  ~LegacyCallback() override { stopCallbackServer(); }

  texttest::TraceCapture trace_;
  uint16_t port_ = 0;
};

TEST_F(LegacyCallback, EachChunkIsOneRequestAndADisconnectIsNoticedOnce) {
  TextPeer peer;
  ASSERT_TRUE(peer.connect(port_));
  ASSERT_TRUE(peer.send("tddmeter_ResultsAvailable=(n=000"));
  EXPECT_EQ(peer.receive(), "tddmeter_ResultsAvailable=(n=f8ffffff)");
  ASSERT_TRUE(peer.send("00000)"));
  EXPECT_EQ(peer.receive(), "00000)=(n=f8ffffff)");
  peer.close();
  ASSERT_TRUE(waitForHandled(3));
  EXPECT_EQ(handledRequests(), (std::vector<std::string>{"tddmeter_ResultsAvailable=(n=000", "00000)",
                                                         "__CLIENT_REMOTE_TERMINATED__=()"}));
  // The server takes the next peer; the simulated T790 calls in protocol 1.
  auto reply = t790sim::callClient(port_, 1, "tddmeter_ResultsAvailable", {t790sim::Value::int32(0)}, 1);
  EXPECT_EQ(reply.raw, "tddmeter_ResultsAvailable=(n=f8ffffff)");
  ASSERT_TRUE(waitForHandled(5));
  auto handled = handledRequests();
  EXPECT_EQ(handled[3], "tddmeter_ResultsAvailable=(n=00000000)");
  EXPECT_EQ(std::count(handled.begin(), handled.end(), "__CLIENT_REMOTE_TERMINATED__=()"), 2);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("Accepted client: 127.0.0.1:"));
}

TEST_F(LegacyCallback, AWholeChunkOf4096BytesIsOneRequest) {
  TextPeer peer;
  ASSERT_TRUE(peer.connect(port_));
  std::string request = "n=(s=" + std::string(4096 - 6, 'x') + ")";
  ASSERT_TRUE(peer.send(request));
  EXPECT_EQ(peer.receive(), "n=(n=f8ffffff)");
  ASSERT_TRUE(waitForHandled(1));
  EXPECT_EQ(handledRequests()[0], request);
}

TEST_F(LegacyCallback, APeerFromAnotherAddressIsRefused) {
  auto reply = t790sim::callClient(port_, 1, "tddmeter_ResultsAvailable", {}, 1, 5000, "127.0.0.2");
  EXPECT_TRUE(reply.connected);
  EXPECT_TRUE(reply.closedByPeer);
  EXPECT_EQ(reply.raw, "");
  EXPECT_TRUE(texttest::TraceCapture::waitFor("Refused client: 127.0.0.2:"));
  EXPECT_TRUE(handledRequests().empty());
  // The trusted peer still gets through afterwards.
  TextPeer peer;
  ASSERT_TRUE(peer.connect(port_));
  ASSERT_TRUE(peer.send("x=()"));
  EXPECT_EQ(peer.receive(), "x=(n=f8ffffff)");
}

TEST_F(LegacyCallback, OneServerPerLibraryAndStopEndsAServedPeer) {
  LegacyCallbackServer* first = moduleCallbackServer();
  EXPECT_EQ(startCallbackServer(0, texttest::recordingHandler), 0);
  EXPECT_EQ(moduleCallbackServer(), first);
  EXPECT_TRUE(LegacyCallbackServer::running());

  TextPeer peer;
  ASSERT_TRUE(peer.connect(port_));
  ASSERT_TRUE(peer.send("a=()"));
  EXPECT_EQ(peer.receive(), "a=(n=f8ffffff)");
  // The peer stays connected; stopping shuts its socket and waits for the server's thread.
  EXPECT_EQ(stopCallbackServer(), 0);
  EXPECT_EQ(moduleCallbackServer(), nullptr);
  EXPECT_FALSE(LegacyCallbackServer::running());
  EXPECT_TRUE(peer.closedByServer());
  EXPECT_EQ(stopCallbackServer(), -1);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("accept() failed: "));
}

TEST_F(LegacyCallback, ASecondServerOnATakenPortEndsAtOnce) {
  LegacyCallbackServer other(port_);
  EXPECT_EQ(other.run(), 0);  // the library's server runs: nothing is touched
  stopCallbackServer();
  // With the library's server gone, a server on a port another socket holds fails to bind.
  t790sim::T790Server taken;
  LegacyCallbackServer clash(taken.port());
  EXPECT_EQ(clash.run(), 10048);
  EXPECT_TRUE(texttest::TraceCapture::waitFor("bind() failed: 10048", 0));
  EXPECT_FALSE(LegacyCallbackServer::running());
}

}  // namespace
