#include "datapipesim.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/net/net.h"

namespace sim {

namespace net = platform::net;

namespace {

// A receive waits at most this long before it looks whether the pipe is being destroyed.
constexpr int kSliceMs = 100;

std::string bitsOf(const std::string& bytes) {
  std::string bits;
  for (unsigned char c : bytes)
    for (int b = 7; b >= 0; --b) bits += ((c >> b) & 1) ? '1' : '0';
  return bits;
}

std::string bytesOf(const std::string& bits) {
  std::string bytes;
  for (size_t i = 0; i < bits.size(); i += 8) {
    unsigned v = 0;
    for (size_t k = 0; k < 8; ++k) v = v * 2 + (i + k < bits.size() && bits[i + k] == '1' ? 1 : 0);
    bytes += static_cast<char>(v);
  }
  return bytes;
}

std::string littleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

DataPipeSim::DataPipeSim() {
  listener_ = net::listenLoopback(&port_);
  thread_ = std::thread([this] { serve(); });
}

DataPipeSim::~DataPipeSim() {
  done_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  net::closeSocket(listener_);
  const int c = client_.exchange(-1);
  if (c >= 0) ::shutdown(c, SHUT_RDWR);
  thread_.join();
}

std::string DataPipeSim::received() const {
  std::lock_guard<std::mutex> guard(lock_);
  return received_;
}

uint64_t DataPipeSim::bytesHandled() const {
  std::lock_guard<std::mutex> guard(lock_);
  return handled_;
}

bool DataPipeSim::waitHandled(uint64_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  // A connection the proxy opened but this peer has not taken yet still has its bytes to handle: the
  // proxy's next connection may be waiting while the last one is gone.
  auto connectionWaiting = [this] {
    pollfd waiting{listener_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
  };
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    return handled_ >= count || (connections_ > 0 && !connected_ && !connectionWaiting());
  });
}

void DataPipeSim::releaseHeld() {
  std::string rest;
  {
    std::lock_guard<std::mutex> guard(lock_);
    rest.swap(held_);
  }
  const int c = client_;
  if (!rest.empty() && c >= 0) net::sendOnce(c, rest);
}

void DataPipeSim::send(int client, const std::string& bytes) { net::sendOnce(client, bytes); }

void DataPipeSim::serve() {
  while (!done_) {
    const net::Socket c = net::acceptConnection(listener_);
    if (c == net::kInvalidSocket) return;
    client_ = c;
    {
      // Counted and marked connected at once: waitHandled takes a count without a connection for
      // a connection that has come and gone.
      std::lock_guard<std::mutex> guard(lock_);
      ++connections_;
      connected_ = true;
    }
    changed_.notify_all();
    // Each receive gives up after a slice, so that the pipe's end is noticed even while a proxy keeps
    // its connection open and silent, and such a connection is dropped once it has been silent for
    // silentLimitMs.
    net::setReceiveTimeout(c, kSliceMs);
    std::string buffer;
    int idle = 0;
    for (;;) {
      char bytes[4096];
      const long n = net::receive(c, bytes, sizeof bytes);
      if (n == net::kTimedOut) {
        if (done_ || ++idle * kSliceMs >= silentLimitMs) break;
        continue;
      }
      if (n <= 0) break;
      idle = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        received_.append(bytes, static_cast<size_t>(n));
      }
      buffer.append(bytes, static_cast<size_t>(n));
      handle(c, buffer);
      {
        std::lock_guard<std::mutex> guard(lock_);
        handled_ += static_cast<uint64_t>(n);
      }
      changed_.notify_all();
      if (client_ < 0) break;
    }
    client_ = -1;
    net::closeSocket(c);
    {
      std::lock_guard<std::mutex> guard(lock_);
      connected_ = false;
    }
    changed_.notify_all();
  }
}

void DataPipeSim::handle(int client, std::string& buffer) {
  while (buffer.size() >= 2) {
    const unsigned char type = static_cast<unsigned char>(buffer[0]);
    const unsigned char sequence = static_cast<unsigned char>(buffer[1]);
    if (type == 0x03) {
      buffer.erase(0, 2);
      if (syncFault == SyncFault::None) send(client, std::string("\xFF\x03", 2) + static_cast<char>(sequence));
      if (syncFault == SyncFault::WrongSequence)
        send(client, std::string("\xFF\x03", 2) + static_cast<char>(sequence + 1));
    } else if (type == 0x02) {
      buffer.erase(0, 2);
      send(client, std::string("\x02\x00", 2) + littleEndian(6, 2) + littleEndian(systemTimeMs(), 6));
    } else if (type == 0x01) {
      if (buffer.size() < 4) return;
      const size_t length =
          static_cast<unsigned char>(buffer[2]) | static_cast<size_t>(static_cast<unsigned char>(buffer[3])) << 8;
      if (buffer.size() < 4 + length) return;
      const std::string payload = buffer.substr(4, length);
      buffer.erase(0, 4 + length);
      ++burstsIn_;
      if (closeAfterBursts >= 0 && burstsIn_ >= closeAfterBursts) {
        const int c = client_.exchange(-1);
        if (c >= 0) ::shutdown(c, SHUT_RDWR);
        return;
      }
      const std::string reply = phone && payload.size() >= 16 ? phone(bitsOf(payload.substr(16))) : std::string();
      if (reply.empty()) continue;
      std::string frame;
      for (size_t from = 0; from <= reply.size();) {
        const size_t end = std::min(reply.find(',', from), reply.size());
        const std::string pddm = bytesOf(reply.substr(from, end - from));
        const std::string body =
            littleEndian(1, 4) + littleEndian(5, 4) + littleEndian(1, 4) + littleEndian(pddm.size(), 4) + pddm;
        frame += std::string("\x01\x00", 2) + littleEndian(body.size(), 2) + body;
        ++burstsOut_;
        from = end + 1;
      }
      if (splitNextBurst.exchange(false)) {
        {
          std::lock_guard<std::mutex> guard(lock_);
          held_ = frame.substr(9);
        }
        send(client, frame.substr(0, 9));
      } else {
        send(client, frame);
      }
    } else {
      buffer.clear();
    }
  }
}

}  // namespace sim
