/*
 * Holds a plain FTP conversation with a server on the loopback address and, separately, runs curl
 * as a child process. The constructor connects and reads the greeting; after that each command
 * sends one line and takes one line back, so replies stay paired with commands while the server
 * answers in single lines. Received bytes go through a buffer that outlives each call, and a
 * failed connection leaves the socket at -1, which commands and replies answer with an empty
 * string. The curl run shares nothing with that connection and collects its output in a temporary
 * file.
 */
#include "tests/support/ftpclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/childwait.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace testsupport {

namespace ftpclient {
constexpr int kReplyWaitMs = 10000;
}

FtpControl::FtpControl(uint16_t port, const std::string& sourceAddress) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!sourceAddress.empty()) {
    // The port stays 0, so the system picks a free one and only the source address is fixed.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, sourceAddress.c_str(), &local.sin_addr) != 1 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(socket_);
      socket_ = -1;
      return;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_);
    socket_ = -1;
    return;
  }
  greeting_ = reply();
}

FtpControl::~FtpControl() {
  if (socket_ >= 0) ::close(socket_);
}

std::string FtpControl::reply() {
  if (socket_ < 0) return {};
  for (;;) {
    // The buffer is searched before the socket is waited on, as one receive may bring more than a
    // line: of "220 a\r\n331 b" the first call returns "220 a" and "331 b" stays until its line
    // end arrives.
    const size_t end = buffer_.find("\r\n");
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      return line;
    }
    pollfd entry{socket_, POLLIN, 0};
    if (::poll(&entry, 1, ftpclient::kReplyWaitMs) <= 0) return {};
    char chunk[512];
    const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::string FtpControl::command(const std::string& line) {
  if (socket_ < 0) return {};
  const std::string text = line + "\r\n";
  // MSG_NOSIGNAL makes a send on a closed connection fail with an error; otherwise SIGPIPE would
  // end the test program.
  if (::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return {};
  return reply();
}

std::string FtpControl::login(const std::string& user, const std::string& password) {
  // The reply to USER is read and dropped, so that the next line read belongs to PASS.
  command("USER " + user);
  return command("PASS " + password);
}

int FtpControl::openPassiveData() {
  const std::string answer = command("EPSV");
  const size_t bars = answer.find("(|||");
  if (answer.rfind("229", 0) != 0 || bars == std::string::npos) return -1;
  // For "229 Ok (|||50123|)" the offset of 4 skips "(|||" and atoi stops at the closing bar, which
  // gives 50123.
  const int port = std::atoi(answer.c_str() + bars + 4);
  const int data = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(data, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(data);
    return -1;
  }
  return data;
}

CurlResult runCurl(const std::vector<std::string>& arguments) {
  TempDir capture;
  const std::string outputPath = (capture.path() / "curl.out").string();
  std::vector<std::string> words = {"timeout", "30", "curl"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until the spawn.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Descriptor 1 must be open on the file first: 2 then shares its file offset, so neither stream
  // overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  CurlResult result;
  const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = "cannot start curl";
    return result;
  }
  // On the window's thread (a station's FTP server tried from the window's test) through the one wait.
  const int status = waitForChild(child);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = readFile(outputPath);
  return result;
}

}  // namespace testsupport
