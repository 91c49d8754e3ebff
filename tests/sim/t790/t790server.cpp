#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "streamserver.h"
#include "t790sim.h"

namespace t790sim {

// Named, not anonymous: T790Server::Impl holds these types, and a unity build includes this file.
namespace t790serverparts {

struct Script {
  int argCount = 0;
  Reply reply;
  std::vector<Reply> earlier;  // served one each to the first calls, before `reply`
  size_t served = 0;
  std::function<Reply(const std::vector<Value>&)> answer;  // protocol 3: makes the reply from the arguments
};

uint64_t littleEndian(const std::string& bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) value |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return value;
}

std::string littleEndianBytes(uint64_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

bool sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

std::string encodeReplyP3(const std::string& name, const Reply& reply) {
  if (reply.raw) return *reply.raw;
  std::string bytes = encodeP3(Value::str(reply.echo.value_or(name)));
  for (const Value& value : reply.values) bytes += encodeP3(value);
  return bytes;
}

std::string encodeReplyP2(const std::string& name, const Reply& reply) {
  if (reply.raw) return *reply.raw;
  std::string body = encodeP2(Value::str(reply.echo.value_or(name)));
  for (const Value& value : reply.values) body += encodeP2(value);
  return frameP2(body);
}

std::string encodeReplyP1(const std::string& name, const Reply& reply) {
  if (reply.raw) return *reply.raw;
  std::string text = reply.echo.value_or(name) + "=";
  for (const Value& value : reply.values) text += itemP1(defaultCodeP1(value), value);
  return text;
}

}  // namespace t790serverparts
using namespace t790serverparts;

Reply Reply::result(int32_t code, std::vector<Value> outs) {
  Reply reply;
  reply.values.push_back(Value::int32(code));
  for (Value& value : outs) reply.values.push_back(std::move(value));
  return reply;
}

struct T790Server::Impl {
  int listenFd = -1;
  uint16_t port = 0;
  sim::Waker waker;
  std::thread acceptThread;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  Handshake handshake;
  std::map<std::string, Script> scripts;
  std::vector<std::pair<std::string, Fault>> faults;
  uint64_t releases = 0;
  std::vector<RecordedCall> calls;
  std::vector<Value> strays;
  std::vector<HandshakeSeen> handshakes;
  std::map<int, std::string> raw;
  std::vector<std::thread> connectionThreads;
  std::vector<int> openFds;
  int latestFd = -1;
  int connectionCount = 0;
  std::vector<int> ended;
  int repliesDue = 0;  // calls recorded whose reply is not out yet (held, delayed, being sent)

  void acceptLoop();
  void serve(int fd, int id);
  Fault takeFault(const std::string& name);
  // Sends a reply with the faults of its call; false when the connection is to end.
  // releaseSeen: the releases counted when the call was recorded; a hold waits for a later one.
  bool deliver(int fd, const std::string& bytes, const Fault& fault, uint64_t releaseSeen);
  // Waits up to milliseconds (or for a release when milliseconds < 0); false once stopping.
  bool pause(int milliseconds, uint64_t releaseSeen);
};

// The bytes of one connection as they arrive.
class Connection {
 public:
  Connection(int fd, int id, T790Server::Impl& impl) : fd_(fd), id_(id), impl_(impl) {}

  // Reads what is there (waiting for it); false on end of stream or stop.
  bool fill() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {impl_.waker.fd(), POLLIN, 0}};
    for (;;) {
      int ready = poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (fds[1].revents & POLLIN)) return false;
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) break;
    }
    char chunk[8192];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(got));
    std::lock_guard<std::mutex> lock(impl_.mutex);
    impl_.raw[id_].append(chunk, static_cast<size_t>(got));
    return true;
  }
  bool need(size_t n) {
    while (buffer_.size() < n) {
      if (!fill()) return false;
    }
    return true;
  }
  std::string take(size_t n) {
    std::string front = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return front;
  }
  std::string takeAll() { return take(buffer_.size()); }
  bool empty() const { return buffer_.empty(); }
  // The next protocol-3 value and its bytes.
  std::optional<Value> valueP3(std::string* bytes) {
    for (;;) {
      size_t used = 0;
      if (auto value = decodeP3(buffer_, &used)) {
        *bytes = take(used);
        return value;
      }
      if (!fill()) return std::nullopt;
    }
  }

 private:
  int fd_;
  int id_;
  T790Server::Impl& impl_;
  std::string buffer_;
};

Fault T790Server::Impl::takeFault(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->first != name && it->first != "*") continue;
    Fault fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    return fault;
  }
  return Fault{};
}

bool T790Server::Impl::pause(int milliseconds, uint64_t releaseSeen) {
  std::unique_lock<std::mutex> lock(mutex);
  if (milliseconds < 0) {
    changed.wait(lock, [&] { return stopping || releases != releaseSeen; });
  } else {
    changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return stopping; });
  }
  return !stopping;
}

bool T790Server::Impl::deliver(int fd, const std::string& bytes, const Fault& fault, uint64_t releaseSeen) {
  if (fault.silent) return true;
  if (fault.closeInstead) return false;
  if (fault.delayMs > 0 && !pause(fault.delayMs, releaseSeen)) return false;
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t cut : fault.splitAt) {
    cut = std::min(cut, bytes.size());
    if (cut <= from) continue;
    pieces.push_back(bytes.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(bytes.substr(from));
  if (fault.hold && pieces.size() == 1 && !pause(-1, releaseSeen)) return false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      bool goOn = fault.hold && i == 1 ? pause(-1, releaseSeen) : pause(fault.splitPauseMs, releaseSeen);
      if (!goOn) return false;
    }
    if (!sendAll(fd, pieces[i])) return false;
  }
  return !fault.closeAfter;
}

void T790Server::Impl::serve(int fd, int id) {
  Connection in(fd, id, *this);
  Handshake hs;
  size_t seenIndex;
  {
    std::lock_guard<std::mutex> lock(mutex);
    hs = handshake;
    seenIndex = handshakes.size();
    handshakes.emplace_back();
  }
  auto record = [&](auto update) {
    std::lock_guard<std::mutex> lock(mutex);
    update(handshakes[seenIndex]);
    changed.notify_all();
  };
  uint16_t protocol = 1;
  if (!hs.none) {
    if (!in.need(8)) return;
    bool magic = in.take(8) == "$RAPIHS$";
    record([&](HandshakeSeen& seen) { seen.magic = magic; });
    if (!magic || hs.closeAfterMagic) return;
    if (!sendAll(fd, littleEndianBytes(hs.offeredVersion, 2)) || !in.need(2)) return;
    uint16_t answered = static_cast<uint16_t>(littleEndian(in.take(2)));
    record([&](HandshakeSeen& seen) { seen.answered = answered; });
    if (answered != 1) return;
    if (!sendAll(fd, littleEndianBytes(hs.lowest, 2) + littleEndianBytes(hs.highest, 2)) || !in.need(2)) return;
    protocol = static_cast<uint16_t>(littleEndian(in.take(2)));
    // The releases counted under the same lock: a test that sees the version chosen and then
    // releases lets this record go.
    uint64_t releaseSeen = 0;
    record([&](HandshakeSeen& seen) {
      seen.chosenVersion = protocol;
      releaseSeen = releases;
    });
    if (hs.holdRecord && !pause(-1, releaseSeen)) return;
    if (!hs.sendVersionRecord) {
      while (in.fill()) {
      }
      return;
    }
    std::string record16;
    for (int32_t part : hs.serverVersion) record16 += littleEndianBytes(static_cast<uint32_t>(part), 4);
    if (!sendAll(fd, record16 + hs.afterRecord)) return;
  }

  auto scriptFor = [&](const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = scripts.find(name);
    if (found == scripts.end()) return Script{0, Reply::result(-8), {}, 0, {}};
    Script script = found->second;
    if (found->second.served < found->second.earlier.size()) script.reply = found->second.earlier[found->second.served];
    ++found->second.served;
    return script;
  };
  // Records the call and gives the releases counted so far, under one lock: a test that sees the
  // call recorded and then releases a held reply releases this call's reply.
  auto keep = [&](RecordedCall call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
    ++repliesDue;
    changed.notify_all();
    return releases;
  };

  for (;;) {
    RecordedCall call;
    call.connection = id;
    call.protocol = protocol;
    std::string replyBytes;
    if (protocol == 3) {
      std::string bytes;
      auto first = in.valueP3(&bytes);
      if (!first) return;
      if (first->tag != 0x1301 || first->refused) {
        std::lock_guard<std::mutex> lock(mutex);
        strays.push_back(*first);
        changed.notify_all();
        continue;
      }
      call.name = first->text;
      call.raw = bytes;
      Script script = scriptFor(call.name);
      bool refusedArgument = false;
      for (int i = 0; i < script.argCount && !refusedArgument; ++i) {
        auto arg = in.valueP3(&bytes);
        if (!arg) return;
        call.raw += bytes;
        call.args.push_back(*arg);
        call.argBytes.push_back(bytes);
        refusedArgument = arg->tag == 0x1301 && arg->refused;
      }
      // A text the client refused to send is answered at once with -22.
      if (script.answer && !refusedArgument) script.reply = script.answer(call.args);
      replyBytes = encodeReplyP3(call.name, refusedArgument ? Reply::result(-22) : script.reply);
    } else if (protocol == 2) {
      if (!in.need(8)) return;
      std::string lengthBytes = in.take(8);
      uint64_t length = littleEndian(lengthBytes);
      if (!in.need(length)) return;
      std::string body = in.take(length);
      call.raw = lengthBytes + body;
      size_t at = 0;
      size_t used = 0;
      if (auto name = decodeP2(body, &used)) {
        call.name = name->text;
        at = used;
      }
      while (at < body.size()) {
        auto arg = decodeP2(body.substr(at), &used);
        if (!arg) break;
        call.args.push_back(*arg);
        call.argBytes.push_back(body.substr(at, used));
        at += used;
      }
      replyBytes = encodeReplyP2(call.name, scriptFor(call.name).reply);
    } else {
      if (in.empty() && !in.fill()) return;
      call.raw = in.takeAll();
      splitP1(call.raw, &call.name, &call.argBytes);
      replyBytes = encodeReplyP1(call.name, scriptFor(call.name).reply);
    }
    std::string name = call.name;
    const uint64_t releaseSeen = keep(std::move(call));
    const bool goOn = deliver(fd, replyBytes, takeFault(name), releaseSeen);
    {
      std::lock_guard<std::mutex> lock(mutex);
      --repliesDue;
      changed.notify_all();
    }
    if (!goOn) return;
  }
}

void T790Server::Impl::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) {
      ::close(fd);
      return;
    }
    int id = ++connectionCount;
    openFds.push_back(fd);
    latestFd = fd;
    connectionThreads.emplace_back([this, fd, id] {
      serve(fd, id);
      ::shutdown(fd, SHUT_RDWR);
      std::lock_guard<std::mutex> endLock(mutex);
      ended.push_back(id);
      changed.notify_all();
    });
    changed.notify_all();
  }
}

T790Server::T790Server(uint16_t port) : impl_(std::make_unique<Impl>()) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "listen on 127.0.0.1");
  }
  impl_->listenFd = fd;
  impl_->port = ntohs(address.sin_port);
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

T790Server::~T790Server() { stop(); }

void T790Server::stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  impl_->waker.signal();
  impl_->acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    threads.swap(impl_->connectionThreads);
  }
  for (std::thread& thread : threads) thread.join();
  for (int fd : impl_->openFds) ::close(fd);
  ::close(impl_->listenFd);
}

uint16_t T790Server::port() const { return impl_->port; }

void T790Server::setHandshake(const Handshake& handshake) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->handshake = handshake;
}

void T790Server::onCall(const std::string& name, int argCount, const Reply& reply) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scripts[name] = Script{argCount, reply, {}, 0, {}};
}

void T790Server::onCallAnswer(const std::string& name, int argCount,
                              std::function<Reply(const std::vector<Value>& args)> answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scripts[name] = Script{argCount, Reply::result(0), {}, 0, std::move(answer)};
}

void T790Server::onCallAfter(const std::string& name, int argCount, const std::vector<Reply>& earlier,
                             const Reply& reply) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scripts[name] = Script{argCount, reply, earlier, 0, {}};
}

void T790Server::setFault(const std::string& name, const Fault& fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.emplace_back(name, fault);
}

void T790Server::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

void T790Server::release() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  ++impl_->releases;
  impl_->changed.notify_all();
}

void T790Server::sendRaw(const std::string& bytes) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    fd = impl_->latestFd;
  }
  if (fd >= 0) sendAll(fd, bytes);
}

bool T790Server::waitUntilDelivered(int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int fd;
  {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    if (!impl_->changed.wait_until(lock, deadline, [&] { return impl_->repliesDue == 0; })) return false;
    fd = impl_->latestFd;
  }
  if (fd < 0) return false;
  // The bytes not yet acknowledged by the peer's TCP: none left means they are in its receive queue.
  for (;;) {
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) return false;
    if (unacknowledged == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool T790Server::waitUntilReplied(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return impl_->repliesDue == 0; });
}

std::vector<RecordedCall> T790Server::calls() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->calls;
}

std::vector<Value> T790Server::strayValues() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->strays;
}

std::vector<HandshakeSeen> T790Server::handshakes() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->handshakes;
}

int T790Server::connections() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->connectionCount;
}

bool T790Server::waitForCalls(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return impl_->calls.size() >= n; });
}

bool T790Server::waitForHandshakes(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return impl_->handshakes.size() >= n && impl_->handshakes[n - 1].chosenVersion.has_value();
  });
}

bool T790Server::waitForConnectionEnd(int connection, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::find(impl_->ended.begin(), impl_->ended.end(), connection) != impl_->ended.end();
  });
}

std::string T790Server::rawReceived(int connection) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->raw.find(connection);
  return found == impl_->raw.end() ? std::string() : found->second;
}

ClientReply callClient(uint16_t port, int protocol, const std::string& name, const std::vector<Value>& args,
                       size_t expectValues, int timeoutMs, const std::string& fromAddress) {
  ClientReply reply;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return reply;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  remote.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return reply;
  }
  reply.connected = true;
  std::string request;
  if (protocol == 3) {
    request = encodeP3(Value::str(name));
    for (const Value& value : args) request += encodeP3(value);
  } else if (protocol == 2) {
    std::string body = encodeP2(Value::str(name));
    for (const Value& value : args) body += encodeP2(value);
    request = frameP2(body);
  } else {
    request = name + "=";
    for (const Value& value : args) request += itemP1(defaultCodeP1(value), value);
  }
  sendAll(fd, request);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto complete = [&] {
    if (protocol == 1) return !reply.raw.empty();
    reply.values.clear();
    std::string rest = reply.raw;
    if (protocol == 2) {
      if (rest.size() < 8) return false;
      uint64_t length = littleEndian(rest.substr(0, 8));
      if (rest.size() < 8 + length) return false;
      rest = rest.substr(8, length);
    }
    size_t used = 0;
    while (!rest.empty()) {
      auto value = protocol == 3 ? decodeP3(rest, &used) : decodeP2(rest, &used);
      if (!value) break;
      reply.values.push_back(*value);
      rest.erase(0, used);
    }
    return protocol == 2 || reply.values.size() >= expectValues;
  };
  while (!complete()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[8192];
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
      reply.closedByPeer = true;
      break;
    }
    reply.raw.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return reply;
}

}  // namespace t790sim
