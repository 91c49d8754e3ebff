#include "platform/pipe/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fs/programfolder.h"

namespace platform::pipe {

namespace {

std::atomic<bool> uidOverridden{false};
std::atomic<uid_t> acceptedUid{0};

uid_t expectedUid() { return uidOverridden ? acceptedUid.load() : geteuid(); }

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool fillAddress(const std::string& path, sockaddr_un& address, std::string* error) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    setError(error, "pipe path too long: " + path);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string pipeFolder() {
  if (const char* dir = std::getenv("TALVIR_PIPE_DIR"); dir && *dir) {
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  std::filesystem::path program = platform::programFolder();
  std::string text = program.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return std::filesystem::path(text).parent_path().string() + "/run";
}

std::string pipePath(const std::string& name) { return pipeFolder() + "/" + name; }

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Connection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Connection::Status Connection::receive(std::vector<char>& buffer, size_t maxLength, size_t& length) {
  length = 0;
  if (fd_ < 0) return Status::Failed;
  buffer.resize(maxLength);
  for (;;) {
    // MSG_TRUNC makes recv report the message's real length, so an oversized one is seen.
    const ssize_t got = ::recv(fd_, buffer.data(), maxLength, MSG_TRUNC);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Status::Failed;
    }
    if (got == 0) return Status::Closed;
    if (static_cast<size_t>(got) > maxLength) return Status::TooLong;
    length = static_cast<size_t>(got);
    return Status::Message;
  }
}

bool Connection::send(const void* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    setError(error, "not connected");
    return false;
  }
  for (;;) {
    const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 || static_cast<size_t>(sent) != size) {
      setError(error, errnoText("send"));
      return false;
    }
    return true;
  }
}

bool Connection::waitClosedByPeer(int limitMs) {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLIN, 0};
  const int ready = ::poll(&p, 1, limitMs);
  if (ready <= 0) return false;
  char byte;
  const ssize_t got = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

Server::~Server() { close(); }

bool Server::listen(const std::string& name, std::string* error) {
  close();
  const std::string folder = pipeFolder();
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      setError(error, "cannot create the pipe folder " + folder + ": " + ec.message());
      return false;
    }
    ::chmod(folder.c_str(), 0700);
  }
  const std::string path = folder + "/" + name;
  sockaddr_un address;
  if (!fillAddress(path, address, error)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    setError(error, errnoText("socket"));
    return false;
  }
  // A socket file left by a server that is gone is replaced; one that answers belongs to a live one.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      ::close(fd);
      setError(error, "not a pipe: " + path);
      return false;
    }
    Connection probe = connect(name);
    if (probe.valid()) {
      ::close(fd);
      setError(error, "the pipe is served already: " + path);
      return false;
    }
    ::unlink(path.c_str());
  }
  const mode_t old = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(old);
  if (bound < 0 || ::listen(fd, 16) < 0) {
    setError(error, errnoText("bind " + path));
    ::close(fd);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  fd_ = fd;
  path_ = path;
  return true;
}

Connection Server::accept(std::string* error) {
  for (;;) {
    const int listenFd = fd_;
    if (listenFd < 0) {
      setError(error, "the pipe is closed");
      return Connection();
    }
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      setError(error, errnoText("accept"));
      return Connection();
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) < 0 || peer.uid != expectedUid()) {
      ::close(fd);
      continue;
    }
    return Connection(fd);
  }
}

void Server::close() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  fd_ = -1;
}

Connection connect(const std::string& name, std::string* error) {
  const std::string path = pipePath(name);
  sockaddr_un address;
  if (!fillAddress(path, address, error)) return Connection();
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    setError(error, errnoText("socket"));
    return Connection();
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    setError(error, errnoText("connect " + path));
    ::close(fd);
    return Connection();
  }
  return Connection(fd);
}

void setAcceptedUidForTest(uid_t uid) {
  acceptedUid = uid;
  uidOverridden = true;
}

void clearAcceptedUidForTest() { uidOverridden = false; }

}  // namespace platform::pipe
