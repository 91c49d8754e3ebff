#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// A local message pipe ("\\.\pipe\NAME" elsewhere): an AF_UNIX SOCK_SEQPACKET socket NAME in the
// pipe folder ($TALVIR_PIPE_DIR, else the program folder's parent + "/run"). The folder is made
// 0700, the socket 0600, every descriptor close-on-exec. One send is one message; the server only
// accepts peers of its own user.
namespace platform::pipe {

// The pipe folder, without a trailing '/'.
std::string pipeFolder();
std::string pipePath(const std::string& name);

// A connected end. Moves only; the descriptor is closed with it.
class Connection {
 public:
  Connection() = default;
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  enum class Status { Message, Closed, TooLong, Failed };
  // Receives one message of at most maxLength bytes into buffer (resized to maxLength first);
  // length is the message's length. A zero-length message reads as Closed; a longer message as
  // TooLong (its rest is lost).
  Status receive(std::vector<char>& buffer, size_t maxLength, size_t& length);
  // Sends one message; false (error set) when it could not go whole.
  bool send(const void* data, size_t size, std::string* error = nullptr);
  // Waits at most limitMs for the peer to close its end (true) or for any data (false).
  bool waitClosedByPeer(int limitMs);

 private:
  int fd_ = -1;
};

class Server {
 public:
  Server() = default;
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Creates the folder and the listening socket. A stale socket of a server that is gone is
  // replaced; a live one gives false. False with error set on any failure.
  bool listen(const std::string& name, std::string* error = nullptr);
  // Waits for the next client of the own user; peers of another user are closed and skipped.
  // An invalid connection when the server was closed or accepting failed.
  Connection accept(std::string* error = nullptr);
  // Wakes every accept and removes the socket.
  void close();
  bool listening() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Connects to the pipe NAME; invalid (error set) when nobody serves it.
Connection connect(const std::string& name, std::string* error = nullptr);

// The user whose peers the server accepts (default: the effective user); tests set another one.
void setAcceptedUidForTest(uid_t uid);
void clearAcceptedUidForTest();

}  // namespace platform::pipe
