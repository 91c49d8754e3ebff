#include "accesspointsim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "streamserver.h"

namespace sim {

struct AccessPointSim::Impl {
  std::string realm;
  std::string credential;
  int listener = -1;
  uint16_t port = 0;
  Waker waker;
  std::thread thread;
  std::once_flag stopped;
  mutable std::mutex mutex;
  std::condition_variable recorded;
  std::vector<std::string> requests;
  Fault fault = Fault::None;
  int faultFrom = 0;

  void serve();
  // Serves one connection; false when the simulator is stopping.
  bool serveConnection(int fd);
  // Waits until the peer closes (or the simulator stops); false when stopping.
  bool holdOpen(int fd);
  std::string answerFor(const std::string& request, Fault fault) const;
};

std::string AccessPointSim::Impl::answerFor(const std::string& request, Fault f) const {
  bool authorised = request.find("\r\nAuthorization: Basic " + credential + "\r\n") != std::string::npos;
  if (authorised) {
    std::string body = "<html><body>Saved</body></html>";
    return "HTTP/1.1 200 OK\r\nServer: Router Webserver\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  if (f == Fault::NoRealm) {
    std::string body = "<html><body>Welcome</body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }
  std::string body = "<html><head><title>401 Unauthorized</title></head><body>Access denied</body></html>";
  return "HTTP/1.1 401 N/A\r\nServer: Router Webserver\r\nConnection: close\r\nWWW-Authenticate: Basic realm=\"" +
         realm + "\"\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool AccessPointSim::Impl::holdOpen(int fd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return true;
    if (fds[1].revents & POLLIN) return false;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[512];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return true;
    }
  }
}

bool AccessPointSim::Impl::serveConnection(int fd) {
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return true;
    if (fds[1].revents & POLLIN) return false;
    char buffer[1024];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    request.append(buffer, static_cast<size_t>(n));
  }
  Fault f;
  {
    std::lock_guard<std::mutex> lock(mutex);
    f = static_cast<int>(requests.size()) >= faultFrom ? fault : Fault::None;
    requests.push_back(request);
  }
  recorded.notify_all();
  if (f == Fault::Silent) return holdOpen(fd);
  std::string answer = answerFor(request, f);
  [[maybe_unused]] ssize_t written = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  if (f == Fault::KeepAlive) return holdOpen(fd);
  return true;
}

void AccessPointSim::Impl::serve() {
  for (;;) {
    int current;
    {
      std::lock_guard<std::mutex> lock(mutex);
      current = listener;
    }
    if (current < 0) return;
    pollfd fds[2] = {{current, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(current, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    bool goOn = serveConnection(fd);
    close(fd);
    if (!goOn) return;
  }
}

AccessPointSim::AccessPointSim(std::string realm, std::string credential) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.realm = std::move(realm);
  d.credential = std::move(credential);
  d.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (d.listener < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(d.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(d.listener, 8) != 0 ||
      getsockname(d.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    int error = errno;
    close(d.listener);
    throw std::system_error(error, std::generic_category(), "listen");
  }
  d.port = ntohs(address.sin_port);
  d.thread = std::thread([&d] { d.serve(); });
}

AccessPointSim::~AccessPointSim() { stop(); }

uint16_t AccessPointSim::port() const { return impl_->port; }

void AccessPointSim::setFault(Fault fault, int fromRequest) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fault = fault;
  impl_->faultFrom = fromRequest;
}

void AccessPointSim::refuseConnections() {
  // The serving thread is woken and stopped first, so the listener is closed while nobody polls it.
  stop();
}

std::vector<std::string> AccessPointSim::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

std::vector<std::string> AccessPointSim::waitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this, count] { return impl_->requests.size() >= count; });
  return impl_->requests;
}

void AccessPointSim::stop() {
  std::call_once(impl_->stopped, [this] {
    impl_->waker.signal();
    if (impl_->thread.joinable()) impl_->thread.join();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->listener >= 0) close(impl_->listener);
    impl_->listener = -1;
  });
}

UnansweredPort::UnansweredPort() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A backlog of 0 leaves one place in the accept queue.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 0) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    int error = errno;
    close(listener_);
    throw std::system_error(error, std::generic_category(), "listen");
  }
  port_ = ntohs(address.sin_port);
  // The place is taken by a connection that is never accepted; its handshake is over once it
  // turns writable.
  queued_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (queued_ >= 0) {
    connect(queued_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pollfd p{queued_, POLLOUT, 0};
    poll(&p, 1, 1000);
  }
}

void UnansweredPort::refuse() {
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

UnansweredPort::~UnansweredPort() {
  if (queued_ >= 0) close(queued_);
  refuse();
}

}  // namespace sim
