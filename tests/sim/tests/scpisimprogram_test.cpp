#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>

#include <sstream>
#include <string>
#include <vector>

#include "simclient.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

// Runs the stand-alone simulator with its standard output on a pipe; stops it with SIGTERM.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), SCPISIM_PROGRAM);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, SCPISIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // The next line the program printed ("" after 5 s without one).
  std::string line() {
    if (pending_.find('\n') == std::string::npos) pending_ += simtest::readUntil(out_, "\n", 5000);
    size_t end = pending_.find('\n');
    if (end == std::string::npos) return "";
    std::string l = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return l;
  }
  // SIGTERM, then the exit status.
  int stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

TEST(ScpisimProgram, ServesTcpAndPtyAndLogsTheCommands) {
  testsupport::TempDir dir;
  std::string log = (dir.path() / "commands.log").string();
  Program program({"--model", "T610", "--tcp", "0", "--pty", "--log", log});
  ASSERT_TRUE(program.started());

  std::istringstream tcpLine(program.line());
  std::string word;
  int port = 0;
  tcpLine >> word >> port;
  ASSERT_EQ(word, "tcp");
  ASSERT_GT(port, 0);
  std::istringstream ptyLine(program.line());
  std::string path;
  ptyLine >> word >> path;
  ASSERT_EQ(word, "pty");

  int fd = simtest::connectLoopback(static_cast<uint16_t>(port));
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(simtest::writeAll(fd, "*IDN?\r\n"));
  EXPECT_EQ(simtest::readUntil(fd, "\n"), "DORNWEL, T610, 100123, 10.2.1\n");
  close(fd);

  int serial = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(serial, 0) << path;
  termios tio{};
  tcgetattr(serial, &tio);
  cfmakeraw(&tio);
  tcsetattr(serial, TCSANOW, &tio);
  ASSERT_TRUE(simtest::writeAll(serial, ":SYST:ERR?\r\n"));
  EXPECT_EQ(simtest::readUntil(serial, "\n"), "0,\"No error\"\n");
  close(serial);

  EXPECT_EQ(program.stop(), 0);
  EXPECT_EQ(testsupport::readFile(log), "*IDN?\n:SYST:ERR?\n");
}

TEST(ScpisimProgram, RejectsBadOptionsAndUnknownModels) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--tcp", "x"}, std::vector<std::string>{},
                                        std::vector<std::string>{"--model", "NoSuchModel", "--tcp", "0"}}) {
    Program program(args);
    ASSERT_TRUE(program.started());
    // These runs end by themselves without printing; stop() collects the exit status.
    EXPECT_EQ(program.line(), "");
    EXPECT_NE(program.stop(), 0);
  }
}

}  // namespace
