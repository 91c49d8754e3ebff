#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "scpisim.h"
#include "streamserver.h"

namespace sim {

struct TcpServer::Impl {
  TestSet& set;
  int listenFd = -1;
  uint16_t port = 0;
  std::atomic<int> connections{0};
  std::atomic<int> closed{0};
  Waker waker;
  std::thread thread;
  std::once_flag stopped;
  mutable std::mutex rawMutex;
  std::string raw;

  explicit Impl(TestSet& s) : set(s) {}
  void run();
};

void TcpServer::Impl::run() {
  StreamOptions options;
  options.onRaw = [this](const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(rawMutex);
    raw.append(data, size);
  };
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) continue;
    ++connections;
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    StreamEnd end = serveStream(client, waker.fd(), set, options);
    close(client);
    if (end != StreamEnd::Stopped) ++closed;
    if (end == StreamEnd::Stopped) return;
  }
}

TcpServer::TcpServer(TestSet& set, uint16_t port) : impl_(std::make_unique<Impl>(set)) {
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
    close(fd);
    throw std::system_error(error, std::generic_category(), "listen on 127.0.0.1");
  }
  impl_->listenFd = fd;
  impl_->port = ntohs(address.sin_port);
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

TcpServer::~TcpServer() { stop(); }

uint16_t TcpServer::port() const { return impl_->port; }

int TcpServer::connections() const { return impl_->connections.load(); }

int TcpServer::closedConnections() const { return impl_->closed.load(); }

std::string TcpServer::rawReceived() const {
  std::lock_guard<std::mutex> lock(impl_->rawMutex);
  return impl_->raw;
}

void TcpServer::stop() {
  std::call_once(impl_->stopped, [this] {
    impl_->waker.signal();
    if (impl_->thread.joinable()) impl_->thread.join();
    close(impl_->listenFd);
  });
}

}  // namespace sim
