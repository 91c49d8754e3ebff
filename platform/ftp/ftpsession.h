#pragma once
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/ftp/ftpserver.h"

namespace platform::ftp::detail {

// Failed logins in a row per peer address, shared by the server's connections.
class LoginFailures {
 public:
  // Counts a failure of the address and gives the wait before its answer.
  int failed(uint32_t address, const Options& options);
  void succeeded(uint32_t address);

 private:
  std::mutex mutex_;
  std::map<uint32_t, int> counts_;
};

// What a connection shares with its server.
struct SessionContext {
  const Options* options;
  const AccountLookup* lookup;
  const LogSink* log;
  LoginFailures* failures;
};

// One control connection: reads commands and answers them until QUIT, a time-out, the peer's
// close or abort.
class Session {
 public:
  Session(int control, const sockaddr_in& peer, SessionContext context);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void run();
  // From another thread: wakes every blocking call of the connection so that run returns soon.
  void abort();
  bool done() const { return done_; }

 private:
  void reply(const std::string& line);
  // The next command line without its line end; false when the connection ended or stayed idle.
  bool readLine(std::string& line);
  void handle(const std::string& verb, const std::string& argument);
  bool login(const std::string& password);
  void log(LogLevel level, const std::string& text) const;

  // Resolves a client path below the home folder, symlinks followed; false when the result lies
  // outside (or cannot be resolved).
  bool resolve(const std::string& argument, std::filesystem::path& real) const;
  std::string virtualPath(const std::filesystem::path& real) const;
  bool mayList() const { return account_.download || account_.upload; }

  void passive(bool extended, const std::string& argument);
  void active(const std::string& argument);
  // The data connection of the next transfer, or -1 (the 425 answer already sent).
  int openData();
  void closeData(int data);
  void closePassive();
  bool sendData(int data, const std::string& bytes);

  // Where an upload stands: still running, or how it ended.
  enum class Upload { Running, Complete, Aborted, ControlLost, Failed };
  // Reads what the client sent on the control connection during an upload: ControlLost when it
  // closed, Aborted for an ABOR, else Running (other commands wait in the buffer).
  Upload watchControl();
  // Waits out a failed login's delay; abort() cuts it short.
  void waitAfterFailure(int delayMs);

  void list(const std::string& argument, bool namesOnly);
  void retrieve(const std::string& argument);
  void store(const std::string& argument);

  int control_;
  sockaddr_in peer_;
  std::string peerText_;
  SessionContext context_;
  std::string buffer_;
  std::atomic<bool> done_{false};
  std::atomic<bool> aborted_{false};
  bool controlLost_ = false;
  // Since when the connection has been without a login.
  std::chrono::steady_clock::time_point loginSince_ = std::chrono::steady_clock::now();
  std::mutex waitMutex_;
  std::condition_variable wake_;

  std::string user_;
  bool userGiven_ = false;
  bool loggedIn_ = false;
  Account account_;
  std::filesystem::path home_;
  std::string cwd_ = "/";

  // Guards the socket numbers that abort shuts down from another thread.
  std::mutex sockets_;
  int passive_ = -1;
  int data_ = -1;
  bool activeSet_ = false;
  sockaddr_in activeAddress_{};
};

}  // namespace platform::ftp::detail
