#include "httpfileserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sim {

struct HttpFileServer::Impl {
  std::string root;
  int listener = -1;
  uint16_t port = 0;
  std::thread acceptor;
  std::vector<std::thread> connections;
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  long hold = -1;
  int trickleMs = 0;
  bool held = false;
  std::vector<std::string> requests;

  void acceptLoop() {
    for (;;) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 100) < 0) return;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
      }
      if (!(p.revents & POLLIN)) continue;
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex);
      connections.emplace_back([this, fd] { serve(fd); });
    }
  }

  void sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
      if (sent <= 0) return;
      data += sent;
      size -= static_cast<size_t>(sent);
    }
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    std::istringstream line(request);
    std::string method, path;
    line >> method >> path;
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(path);
    }
    std::string body;
    bool found = false;
    if (method == "GET" && path.find("..") == std::string::npos) {
      std::ifstream in(std::filesystem::path(root) / path.substr(path.empty() ? 0 : 1), std::ios::binary);
      if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        body = text.str();
        found = true;
      }
    }
    const std::string head = found ? "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"
                                   : std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    sendAll(fd, head.data(), head.size());
    long limit = -1;
    {
      std::lock_guard<std::mutex> lock(mutex);
      limit = hold;
    }
    if (found && limit >= 0 && static_cast<size_t>(limit) < body.size()) {
      sendAll(fd, body.data(), static_cast<size_t>(limit));
      std::unique_lock<std::mutex> lock(mutex);
      held = true;
      changed.notify_all();
      size_t sent = static_cast<size_t>(limit);
      while (trickleMs > 0 && sent < body.size() && !stopping && hold >= 0) {
        changed.wait_for(lock, std::chrono::milliseconds(trickleMs));
        if (stopping) break;
        lock.unlock();
        const bool ok = ::send(fd, body.data() + sent, 1, MSG_NOSIGNAL) == 1;
        lock.lock();
        if (!ok) break;
        ++sent;
      }
      changed.wait(lock, [this] { return stopping || hold < 0 || trickleMs > 0; });
      held = false;
      if (stopping) {
        ::close(fd);
        return;
      }
      lock.unlock();
      if (sent < body.size()) sendAll(fd, body.data() + sent, body.size() - sent);
    } else if (found) {
      sendAll(fd, body.data(), body.size());
    }
    ::close(fd);
  }
};

HttpFileServer::HttpFileServer(std::string root) : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(root);
  impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl_->listener, 16) != 0)
    throw std::runtime_error("HttpFileServer: cannot listen");
  socklen_t size = sizeof address;
  ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size);
  impl_->port = ntohs(address.sin_port);
  impl_->acceptor = std::thread([this] { impl_->acceptLoop(); });
}

HttpFileServer::~HttpFileServer() { stop(); }

uint16_t HttpFileServer::port() const { return impl_->port; }

std::string HttpFileServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

void HttpFileServer::holdAfter(long bytes) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->hold = bytes;
}

void HttpFileServer::trickle(int intervalMs) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->trickleMs = intervalMs;
}

void HttpFileServer::release() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->hold = -1;
  impl_->changed.notify_all();
}

bool HttpFileServer::waitHeld(int timeoutMs) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return impl_->held; });
}

std::vector<std::string> HttpFileServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

void HttpFileServer::stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    connections.swap(impl_->connections);
  }
  for (std::thread& t : connections) t.join();
  if (impl_->listener >= 0) ::close(impl_->listener);
  impl_->listener = -1;
}

}  // namespace sim
