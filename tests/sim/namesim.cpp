#include "namesim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The question's name and type of a query, and where the question ends; false for a malformed one.
bool readQuestion(const std::vector<unsigned char>& query, std::string* name, uint16_t* type, size_t* end) {
  if (query.size() < 12 || (query[4] << 8 | query[5]) != 1) return false;
  size_t at = 12;
  name->clear();
  while (at < query.size() && query[at] != 0) {
    const size_t length = query[at++];
    if (length > 63 || at + length > query.size()) return false;
    if (!name->empty()) name->push_back('.');
    name->append(reinterpret_cast<const char*>(query.data() + at), length);
    at += length;
  }
  if (at + 5 > query.size()) return false;
  *type = static_cast<uint16_t>(query[at + 1] << 8 | query[at + 2]);
  *end = at + 5;
  return true;
}

struct Pending {
  Clock::time_point due;
  std::vector<unsigned char> reply;
  sockaddr_in to;
};

}  // namespace

NameServer::NameServer(int answerAfterMs, const std::string& address, uint16_t port) : answerAfterMs_(answerAfterMs) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  const int one = 1;
  if (socket_ < 0 || listener_ < 0 || ::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
      ::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener_, 16) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    const std::string why = std::strerror(errno);
    if (socket_ >= 0) ::close(socket_);
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the name server cannot listen at " + address + ":" + std::to_string(port) + ": " + why);
  }
  thread_ = std::thread([this] { serve(); });
}

NameServer::~NameServer() {
  const char end = 0;
  while (::write(wake_[1], &end, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  ::close(socket_);
  ::close(listener_);
}

void NameServer::hold(Holds way) {
  truncates_ = way == Holds::TruncatedThenOverTcp;
  answerAfterMs_ = -1;
}

void NameServer::answerAfter(int answerAfterMs) {
  truncates_ = false;
  answerAfterMs_ = answerAfterMs;
}

void NameServer::add(const std::string& name, const std::string& address) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) throw std::invalid_argument("no IPv4 address: " + address);
  names_[lower(name)] = parsed.s_addr;
}

bool NameServer::waitHolding(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return queried_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return holding_.load() > 0; });
}

void NameServer::serve() {
  std::vector<Pending> pending;
  std::vector<int> held;  // TCP connections taken and never answered
  const auto taken = [this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++holding_;
    }
    queried_.notify_all();
    ++queries_;
  };
  for (;;) {
    int waitMs = -1;
    if (!pending.empty()) {
      const auto first = std::min_element(pending.begin(), pending.end(),
                                          [](const Pending& a, const Pending& b) { return a.due < b.due; });
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first->due - Clock::now()).count();
      waitMs = static_cast<int>(std::max<long long>(0, left));
    }
    std::vector<pollfd> fds = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const int connection : held) fds.push_back({connection, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if (fds[2].revents & POLLIN) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (connection >= 0) {
        held.push_back(connection);
        ++connections_;
        taken();
      }
    }
    // A held connection's query is read and dropped; one its client closed is closed here too.
    for (size_t i = 3; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char scrap[512];
      const ssize_t n = ::recv(fds[i].fd, scrap, sizeof scrap, MSG_DONTWAIT);
      if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) continue;
      ::close(fds[i].fd);
      held.erase(std::find(held.begin(), held.end(), fds[i].fd));
      --holding_;
    }
    if (fds[0].revents & POLLIN) {
      std::vector<unsigned char> query(512);
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      const ssize_t n =
          ::recvfrom(socket_, query.data(), query.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
      std::string name;
      uint16_t type = 0;
      size_t end = 0;
      const int answerAfterMs = answerAfterMs_;
      if (n > 0) {
        query.resize(static_cast<size_t>(n));
        taken();
        if (truncates_ && readQuestion(query, &name, &type, &end)) {
          // The header and the question, no record, and the flag that sends the client to TCP.
          std::vector<unsigned char> reply(query.begin(), query.begin() + static_cast<long>(end));
          reply[2] = 0x82 | (query[2] & 0x01);  // a reply, truncated, recursion as asked
          reply[3] = 0x80;
          std::fill(reply.begin() + 6, reply.begin() + 12, 0);
          pending.push_back({Clock::now(), std::move(reply), from});
        } else if (answerAfterMs >= 0 && readQuestion(query, &name, &type, &end)) {
          // The header and the question as asked, then one A record for a known name asked for
          // its A record; a name it does not know does not exist.
          std::vector<unsigned char> reply(query.begin(), query.begin() + static_cast<long>(end));
          const auto known = names_.find(lower(name));
          const bool answers = known != names_.end() && type == 1;
          reply[2] = 0x81 | (query[2] & 0x01);  // a reply, recursion as asked
          reply[3] = known == names_.end() ? 0x83 : 0x80;
          reply[6] = 0;
          reply[7] = answers ? 1 : 0;
          std::fill(reply.begin() + 8, reply.begin() + 12, 0);
          if (answers) {
            const unsigned char record[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
            reply.insert(reply.end(), std::begin(record), std::end(record));
            const auto* bytes = reinterpret_cast<const unsigned char*>(&known->second);
            reply.insert(reply.end(), bytes, bytes + 4);
          }
          pending.push_back({Clock::now() + std::chrono::milliseconds(answerAfterMs), std::move(reply), from});
        }
      }
    }
    const Clock::time_point now = Clock::now();
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->due > now) {
        ++it;
        continue;
      }
      ::sendto(socket_, it->reply.data(), it->reply.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&it->to),
               sizeof it->to);
      --holding_;
      it = pending.erase(it);
    }
  }
  for (const int connection : held) ::close(connection);
}

}  // namespace sim
