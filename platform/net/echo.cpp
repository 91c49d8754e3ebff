/*
 * Sends one ICMP echo request and waits for the reply that belongs to it, and reads hardware
 * addresses out of the kernel's ARP table. An echo opens its own socket, builds the packet with
 * its checksum, and then receives until a message matches or the deadline passes. Whether the
 * socket is raw decides how a received message is read and which fields must match. IPv4 addresses
 * stay in network byte order throughout, so they are compared without conversion.
 */
#include "platform/net/echo.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fs/readopen.h"
#include "platform/net/net.h"
#include "platform/waits/onewait.h"

namespace platform::net {

namespace {

constexpr size_t kEchoPayload = 32;
constexpr unsigned char kEchoByte = 0xAA;

// Sums big-endian 16-bit words, folds the carries back in and inverts. For identifier 0x1234 and
// sequence 1 the request's words add up to 0xAC4D5, which folds to 0xC4DF and gives 0x3B20; htons
// lets the caller copy it straight into the packet.
uint16_t icmpChecksum(const unsigned char* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  // An odd last byte counts as the high half of a word padded with zero.
  if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

// A ping socket where the system allows one to this user, else a raw socket (needs CAP_NET_RAW).
int openIcmpSocket(bool* raw) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  *raw = false;
  if (fd >= 0) return fd;
  *raw = true;
  return socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
}

bool parseMac(const std::string& text, unsigned char mac[6]) {
  unsigned int b[6];
  char tail = 0;
  // The final %c catches trailing text: it would make the count 7, so only an exact six-part
  // address passes.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<unsigned char>(b[i]);
  return true;
}

}  // namespace

EchoStatus sendEcho(uint32_t address, int timeoutMs) {
  waits::Wait wait;
  return sendEcho(address, timeoutMs, wait);
}

EchoStatus sendEcho(uint32_t address, int timeoutMs, waits::Wait& wait) {
  bool raw = false;
  int fd = openIcmpSocket(&raw);
  if (fd < 0) return EchoStatus::NoSocket;
  static uint16_t sequence = 0;
  const uint16_t seq = ++sequence;
  // Only the low 16 bits fit the field: process 70000 sends 4464.
  const uint16_t id = static_cast<uint16_t>(getpid());

  unsigned char packet[8 + kEchoPayload];
  std::memset(packet, 0, sizeof packet);
  packet[0] = ICMP_ECHO;
  uint16_t netId = htons(id), netSeq = htons(seq);
  std::memcpy(packet + 4, &netId, 2);
  std::memcpy(packet + 6, &netSeq, 2);
  std::memset(packet + 8, kEchoByte, kEchoPayload);
  // Computed while the checksum field is still zero and after all other fields are set; a later
  // change to the packet would invalidate it.
  uint16_t checksum = icmpChecksum(packet, sizeof packet);
  std::memcpy(packet + 2, &checksum, 2);

  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = address;
  // Stays so too when the send fails or the wait is ended early.
  EchoStatus status = EchoStatus::NoReply;
  if (sendto(fd, packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target), sizeof target) ==
      static_cast<ssize_t>(sizeof packet)) {
    // Other messages may come first (replies to other pings, echoes of other addresses): the wait
    // for the matching one keeps one deadline, which a signal neither moves nor ends.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Rounded up, so 0.4 ms left still waits 1 ms instead of spinning. The clamp to 0 below
      // matters because a negative time-out means waiting without a bound.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const Wait waited = waitReadable(fd, static_cast<int>(std::max<int64_t>(0, left.count())), wait);
      if (waited != Wait::Ready) break;
      unsigned char reply[256];
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      // Does not block even if the message is gone again after the poll; EAGAIN then leads back to
      // the wait.
      ssize_t n = recvfrom(fd, reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      // A raw socket hands over the IP header as well; a ping socket only the ICMP message, with
      // its identifier replaced by the kernel's.
      size_t offset = raw ? static_cast<size_t>((reply[0] & 0x0F) * 4) : 0;
      // A first byte of 0x45 means a header of 5 * 4 = 20 bytes, so a raw message needs at least
      // 28 to hold the ICMP header.
      if (static_cast<size_t>(n) < offset + 8 || from.sin_addr.s_addr != address) continue;
      const unsigned char* icmp = reply + offset;
      uint16_t replySeq = 0, replyId = 0;
      std::memcpy(&replyId, icmp + 4, 2);
      std::memcpy(&replySeq, icmp + 6, 2);
      // The type test also drops the request itself, which a raw socket sees when the target is
      // this machine.
      if (icmp[0] == ICMP_ECHOREPLY && ntohs(replySeq) == seq && (!raw || ntohs(replyId) == id)) {
        status = EchoStatus::Reply;
        break;
      }
    }
  }
  close(fd);
  return status;
}

bool findInArpTable(const std::string& table, uint32_t address, unsigned char mac[6]) {
  std::istringstream lines(table);
  std::string line;
  // Dropped unread, so a table passed in must have a heading or its first entry is lost.
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string ip, type, flags, hardware;
    if (!(words >> ip >> type >> flags >> hardware)) continue;
    in_addr parsed{};
    // Compared as a parsed number, not as text. Unusable lines are skipped, and the first complete
    // entry wins if the address is listed more than once.
    if (inet_pton(AF_INET, ip.c_str(), &parsed) != 1 || parsed.s_addr != address) continue;
    // Flag 0x2: a complete entry (an incomplete one carries a zero address).
    if ((std::strtoul(flags.c_str(), nullptr, 16) & 0x2) == 0) continue;
    unsigned char found[6];
    if (!parseMac(hardware, found)) continue;
    std::memcpy(mac, found, 6);
    return true;
  }
  return false;
}

// Copies the live table into memory first, so that findInArpTable does the parsing for both; an
// unreadable table gives false, like an unknown address.
bool lookupArp(uint32_t address, unsigned char mac[6]) {
  platform::FileReadStream file("/proc/net/arp");
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  return findInArpTable(text.str(), address, mac);
}

}  // namespace platform::net
