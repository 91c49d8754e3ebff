#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

// A small FTP server (a subset of RFC 959) over POSIX sockets: one thread per control connection,
// a limited number of users at a time, idle and data time-outs, passive (PASV, EPSV) and active
// (PORT, to the client's own address only) data connections. Every path a client names is resolved
// below the home folder of its account, symlinks followed; anything outside is refused with 550.
//
// Commands: USER, PASS, QUIT, NOOP, SYST, TYPE, MODE, STRU, PWD, CWD, CDUP, PASV, EPSV, PORT, LIST,
// NLST, RETR, SIZE, MDTM, STOR, DELE, MKD, RMD, ABOR; any other command is answered 502.
//
// An upload goes to a temporary file of its own (created new, never through a link) that replaces
// the target only when the transfer completed: an ABOR, a lost control connection or a failed data
// connection leave the earlier file as it was, and of two uploads of one name the one completed
// last is the file. An upload that finds the disk full is answered 452 and nothing of it stays.
// A connection that does not log in within its time is closed, and failed passwords from one
// address wait longer each time.
namespace platform::ftp {

// The record of one account, as the account store gives it at a login.
struct Account {
  std::string name;
  // The login needs this password exactly (letter case matters); an empty one lets nobody in.
  std::string password;
  bool disabled = false;
  // The folder the connection starts in and never leaves (a path of this machine).
  std::string home;
  bool download = true;      // RETR, SIZE
  bool upload = true;        // STOR
  bool third = true;         // carried, no command checks it
  bool remove = true;        // DELE, RMD
  bool createFolder = true;  // MKD
  // LIST, NLST and MDTM need download or upload.
};

// Finds the account of the user name given at a login (the store compares names as it likes);
// false when there is none. Called on the connection threads.
using AccountLookup = std::function<bool(const std::string& user, Account& account)>;

enum class LogLevel { Info, Warning };
// Receives the server's records (start, stop, logins, refusals). Passwords never reach it.
using LogSink = std::function<void(LogLevel level, const std::string& text)>;

struct Options {
  // 0 takes an ephemeral port (see Server::port).
  uint16_t port = 21;
  // Dotted IPv4 address to listen on; empty: every interface.
  std::string bindAddress;
  // Dotted IPv4 address of the only peer served; empty: any peer.
  std::string allowedPeer;
  // Control connections served at a time; one more is answered 421 and closed.
  int maxUsers = 2;
  // A control connection silent this long is answered 421 and closed.
  int idleTimeoutMs = 300000;
  // A data connection that does not open, or a transfer that makes no progress, for this long
  // fails the command (425 or 426).
  int dataTimeoutMs = 30000;
  // A connection not logged in this long after it opened is answered 421 and closed.
  int loginTimeoutMs = 30000;
  // A failed password waits before its 530 answer: the first failure from an address in a row
  // loginDelayMs, each further one twice the one before, at most loginDelayCapMs. A login from the
  // address starts the count again.
  int loginDelayMs = 1000;
  int loginDelayCapMs = 30000;
  // Waits out one such delay (on the connection's thread); empty: a wait that stop() cuts short.
  std::function<void(int delayMs)> loginDelayWait;
  // The date column of a LIST line for a last-write time (" Jan 05 13:07 ").
  std::function<std::string(std::time_t)> listingDate;
};

enum class StartResult { Started, AlreadyRunning, CannotListen };

class Server {
 public:
  Server(AccountLookup lookup, LogSink log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens and serves until stop. CannotListen when the address cannot be bound (the port is in
  // use, or is privileged and the process may not take it); errnoValue() then tells why.
  StartResult start(const Options& options);
  // Closes the listener and every connection and waits for their threads.
  void stop();
  bool running() const;
  // The port listened on while running.
  uint16_t port() const;
  // The system's error number of the last failed start.
  int errnoValue() const;
  // Control connections being served now.
  int connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ftp
