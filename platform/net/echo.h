#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::waits {
class Wait;
}

// ICMP echo and the kernel's neighbour (ARP) table, for the checks of a phone on the station's
// WiFi network.
namespace platform::net {

enum class EchoStatus {
  Reply,     // the echo reply came within the time-out
  NoReply,   // sent, no reply within the time-out
  NoSocket,  // no ICMP socket is allowed to this process (neither a ping nor a raw socket)
};

// One echo request with 32 payload bytes of 0xAA to an IPv4 address (network byte order); waits up
// to timeoutMs for the matching reply.
EchoStatus sendEcho(uint32_t address, int timeoutMs);
// The same, waiting for the reply through the one wait given: when that wait ends, NoReply at once.
EchoStatus sendEcho(uint32_t address, int timeoutMs, waits::Wait& wait);

// The hardware address of an IPv4 neighbour, taken from a neighbour table in the kernel's
// /proc/net/arp layout: true with the six bytes when the address has a complete entry.
bool findInArpTable(const std::string& table, uint32_t address, unsigned char mac[6]);
// The same in the kernel's live table.
bool lookupArp(uint32_t address, unsigned char mac[6]);

}  // namespace platform::net
