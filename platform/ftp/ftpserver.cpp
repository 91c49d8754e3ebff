/*
 * Accepts IPv4 control connections on one acceptor thread and gives each a session with a thread
 * of its own. A start binds, listens and creates a pipe before the acceptor runs; the acceptor
 * then sleeps in poll on the listener and the pipe until a client connects or stop writes a byte.
 * The connection list is shared by the acceptor, stop and connections(), so it is touched under
 * one mutex. A session that has ended stays in the list until the next accepted client or stop
 * joins its thread.
 */
#include "platform/ftp/ftpserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "platform/ftp/ftpsession.h"

namespace platform::ftp {

struct Server::Impl {
  // The thread runs on a plain pointer to the session, so it must be joined before its entry is
  // erased; destroying a thread still joinable would also end the process.
  struct Connection {
    std::unique_ptr<detail::Session> session;
    std::thread thread;
  };

  AccountLookup lookup;
  LogSink log;
  Options options;
  int listener = -1;
  // A pipe: stop writes to wake[1], and acceptLoop polls wake[0], as its poll has no time-out.
  int wake[2] = {-1, -1};
  uint16_t port = 0;
  int lastErrno = 0;
  std::atomic<bool> running{false};
  std::thread acceptor;
  mutable std::mutex mutex;
  std::list<Connection> connections;
  detail::LoginFailures failures;

  void record(LogLevel level, const std::string& text) const {
    if (log) log(level, text);
  }

  // Joins the threads of the connections that have ended. Called with the mutex held.
  void reap() {
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->session->done()) {
        // A session sets done as the last step of run, so this join waits only for a thread about
        // to return and holds the mutex briefly.
        if (it->thread.joinable()) it->thread.join();
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }

  int active() const {
    int n = 0;
    // Adds 1 for each session still running; one that has ended but is not yet reaped takes no
    // user's place.
    for (const auto& c : connections) n += !c.session->done();
    return n;
  }

  void serve(int control, const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const std::string peerText = text;
    in_addr allowed{};
    // Both addresses are compared in network byte order. An allowedPeer that is not a dotted IPv4
    // address refuses everyone rather than admitting everyone.
    if (!options.allowedPeer.empty() &&
        (inet_pton(AF_INET, options.allowedPeer.c_str(), &allowed) != 1 || allowed.s_addr != peer.sin_addr.s_addr)) {
      record(LogLevel::Warning, "FTP connection from " + peerText + " refused: not the allowed peer");
      ::close(control);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    reap();
    // With maxUsers 2 and two sessions running, a third client gets the 421. The send does not
    // wait, since this is the acceptor's thread and the mutex is held.
    if (active() >= options.maxUsers) {
      static const char kBusy[] = "421 Too many users, please try again later.\r\n";
      (void)::send(control, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(control, SHUT_RDWR);
      ::close(control);
      record(LogLevel::Warning, "FTP connection from " + peerText + " refused: too many users");
      return;
    }
    // The context points into this Impl, so the sessions must end before it does: the destructor's
    // stop joins them first.
    detail::SessionContext context{&options, &lookup, &log, &failures};
    connections.push_back(Connection{std::make_unique<detail::Session>(control, peer, context), {}});
    detail::Session* session = connections.back().session.get();
    connections.back().thread = std::thread([session] { session->run(); });
  }

  void acceptLoop() {
    pollfd entries[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
    while (running) {
      const int n = ::poll(entries, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // Anything on the pipe ends the loop, whether or not a client is waiting as well.
      if (n < 0 || entries[1].revents != 0) break;
      if ((entries[0].revents & POLLIN) == 0) continue;
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      const int control = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
      if (control < 0) continue;
      serve(control, peer);
    }
  }
};

Server::Server(AccountLookup lookup, LogSink log) : impl_(std::make_unique<Impl>()) {
  impl_->lookup = std::move(lookup);
  impl_->log = std::move(log);
}

Server::~Server() { stop(); }

StartResult Server::start(const Options& options) {
  Impl& s = *impl_;
  if (s.running) return StartResult::AlreadyRunning;
  s.options = options;
  if (s.options.maxUsers < 1) s.options.maxUsers = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!options.bindAddress.empty() && inet_pton(AF_INET, options.bindAddress.c_str(), &address.sin_addr) != 1) {
    s.lastErrno = EINVAL;
    s.record(LogLevel::Warning, "FTP server: bind address \"" + options.bindAddress + "\" is no IPv4 address");
    return StartResult::CannotListen;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (listener >= 0) ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // getsockname overwrites address with what was really bound, so a requested port 0 becomes the
  // port the system chose.
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(s.wake, O_CLOEXEC) != 0) {
    // Saved before close, which may change errno.
    s.lastErrno = errno;
    if (listener >= 0) ::close(listener);
    s.record(LogLevel::Warning, "FTP server cannot listen on port " + std::to_string(options.port) + ": " +
                                    std::string(std::strerror(s.lastErrno)));
    return StartResult::CannotListen;
  }
  // Set before the acceptor starts, as its loop reads the listener and running at once.
  s.listener = listener;
  s.port = ntohs(address.sin_port);
  s.running = true;
  s.acceptor = std::thread([&s] { s.acceptLoop(); });
  s.record(LogLevel::Info, "FTP server listening on port " + std::to_string(s.port));
  return StartResult::Started;
}

void Server::stop() {
  Impl& s = *impl_;
  // The exchange lets a single call do the work: a second stop, or the destructor after a stop,
  // returns here.
  if (!s.running.exchange(false)) return;
  const char byte = 0;
  (void)::write(s.wake[1], &byte, 1);
  // Joined before the descriptors it polls are closed and before the mutex is taken, which serve
  // may need to finish. From here on no connection can be added.
  if (s.acceptor.joinable()) s.acceptor.join();
  ::close(s.listener);
  ::close(s.wake[0]);
  ::close(s.wake[1]);
  s.listener = s.wake[0] = s.wake[1] = -1;
  std::lock_guard<std::mutex> lock(s.mutex);
  // All sessions are told to end before the first join, so they wind down side by side instead of
  // one after another.
  for (auto& c : s.connections) c.session->abort();
  for (auto& c : s.connections)
    if (c.thread.joinable()) c.thread.join();
  s.connections.clear();
  s.record(LogLevel::Info, "FTP server stopped");
}

bool Server::running() const { return impl_->running; }
uint16_t Server::port() const { return impl_->running ? impl_->port : 0; }
int Server::errnoValue() const { return impl_->lastErrno; }

int Server::connections() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->active();
}

}  // namespace platform::ftp
