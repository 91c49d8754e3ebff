#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A raw FTP control connection to a loopback port, for checking the server's exact replies.
class FtpControl {
 public:
  // Connects and reads the greeting (greeting()); sourceAddress (dotted IPv4) is the local address
  // the connection comes from (empty: the system's choice).
  explicit FtpControl(uint16_t port, const std::string& sourceAddress = "");
  ~FtpControl();
  FtpControl(const FtpControl&) = delete;
  FtpControl& operator=(const FtpControl&) = delete;

  const std::string& greeting() const { return greeting_; }
  // Sends one command line and gives the reply line ("" when the connection ended or no reply came
  // within 10 s).
  std::string command(const std::string& line);
  // The next reply line without sending anything.
  std::string reply();
  // USER then PASS; the reply to PASS.
  std::string login(const std::string& user, const std::string& password);
  // EPSV and a connection to the port it names; the data socket, or -1.
  int openPassiveData();

 private:
  int socket_ = -1;
  std::string buffer_;
  std::string greeting_;
};

// What curl did: its exit code and everything it printed (standard output, then standard error).
struct CurlResult {
  int exitCode = -1;
  std::string output;
};

// Runs curl with the arguments (each passed as one argument, no shell), at most 30 s.
CurlResult runCurl(const std::vector<std::string>& arguments);

}  // namespace testsupport
