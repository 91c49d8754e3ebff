// The serial and TCP channel openers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net/net.h"
#include "platform/serial/serial.h"
#include "portchannel.h"

namespace {

TEST(PortChannels, BaudRateMapping) {
  EXPECT_EQ(MapChannelBaudRate(14400), 14400);
  EXPECT_EQ(MapChannelBaudRate(250000), 57600);
  EXPECT_EQ(MapChannelBaudRate(38400), 38400);
  EXPECT_EQ(MapChannelBaudRate(256000), 256000);
  EXPECT_EQ(MapChannelBaudRate(0), 57600);
}

TEST(PortChannels, SerialOnPseudoTerminalAtMappedRate) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  platform::serial::setComDevice(7, ptsname(master));
  std::vector<std::string> boxes;
  auto port = OpenComPortChannel([&](const std::string& text) { boxes.push_back(text); }, 7, 14400, true, false, 50);
  ASSERT_NE(port, nullptr) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_EQ(port->baudRate(), 14400);
  EXPECT_TRUE(port->write("LOCK:REL"));
  char buf[64] = {};
  ssize_t n = ::read(master, buf, sizeof buf - 1);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "LOCK:REL\r\n");
  port.reset();
  platform::serial::setComDevice(7, "");
  ::close(master);
}

TEST(PortChannels, SerialFailureShowsBoxAndGivesNone) {
  platform::serial::setComDevice(8, "/nonexistent/tty");
  std::vector<std::string> boxes;
  EXPECT_EQ(OpenComPortChannel([&](const std::string& text) { boxes.push_back(text); }, 8, 9600, false, false, 100),
            nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Can't open Port.\n ERROR #2"});
  platform::serial::setComDevice(8, "");
}

TEST(PortChannels, TcpConnectsAndRefusedShowsBox) {
  uint16_t port = 0;
  platform::net::Socket listener = platform::net::listenLoopback(&port);
  ASSERT_NE(listener, platform::net::kInvalidSocket);
  std::vector<std::string> boxes;
  const StopBox stopBox = [&](const std::string& text) { boxes.push_back(text); };
  auto channel = OpenTcpChannel(stopBox, "127.0.0.1", port);
  ASSERT_NE(channel, nullptr);
  platform::net::Socket peer = platform::net::acceptConnection(listener);
  EXPECT_TRUE(channel->write("*RST"));
  char buf[16] = {};
  EXPECT_EQ(platform::net::receive(peer, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "*RST\r\n");
  channel.reset();
  platform::net::closeSocket(peer);
  platform::net::closeSocket(listener);  // nothing listens on the port any more

  EXPECT_EQ(OpenTcpChannel(stopBox, "127.0.0.1", port), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Connect ERROR #10061"});
}

}  // namespace
