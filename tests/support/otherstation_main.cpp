// The writer of another station that shares a folder with the tests: it runs in a PID namespace of
// its own (a user namespace lets it make one unprivileged), as a station in another container
// does, with a process number that no process of the tests' machine has.
//   talvir_otherstation PATH CONTENT
// Writes CONTENT to a temporary file of PATH through the writers' one rule, prints the temporary's
// path and a line end, waits for a line (or the end) on standard input, then renames the temporary
// over PATH. Exit status: 0 renamed, 1 the rename failed (the reason on standard error), 2 it could
// not begin (the reason on standard error).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/profile/tempfiles.h"

// The sanitizers' leak check cannot run in a user namespace without a mapping of its own (it ends
// the program with a fatal error instead): this small program leaks nothing worth a check.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

int cannot(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
  return 2;
}

// The writer itself, inside the namespace.
int write(const std::string& path, const std::string& content) {
  std::string temp;
  const int fd = platform::createTemporaryFor(path, 0644, temp);
  if (fd < 0) return cannot("cannot create a temporary file");
  const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  if (::close(fd) != 0 || !written) return cannot("cannot write the temporary file");
  std::printf("%s\n", temp.c_str());
  std::fflush(stdout);
  char line[16];
  for (ssize_t n; (n = ::read(STDIN_FILENO, line, sizeof line)) > 0;)
    if (std::memchr(line, '\n', static_cast<size_t>(n)) != nullptr) break;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot rename %s: %s\n", temp.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

int exitOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 2; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PATH CONTENT\n", argv[0]);
    return 2;
  }
  // The first process number that no process of this machine has: the writer takes it in its own
  // namespace, where it means another process than here.
  constexpr pid_t kLast = 30000;
  pid_t wanted = 2;
  while (wanted < kLast && !(::kill(wanted, 0) != 0 && errno == ESRCH)) ++wanted;
  if (wanted == kLast) return cannot("no free process number");
  if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return cannot("cannot make a PID namespace");
  const pid_t init = ::fork();
  if (init < 0) return cannot("cannot start the namespace's first process");
  if (init == 0) {
    // Process 1 of the namespace: its children take the numbers from 2 up, one after the other,
    // until one has the wanted number and writes.
    for (;;) {
      const pid_t child = ::fork();
      if (child < 0) ::_exit(cannot("cannot start a process in the namespace"));
      if (child == 0) ::_exit(::getpid() < wanted ? 0 : write(argv[1], argv[2]));
      int status = 0;
      ::waitpid(child, &status, 0);
      if (child >= wanted) ::_exit(exitOf(status));
    }
  }
  int status = 0;
  ::waitpid(init, &status, 0);
  return exitOf(status);
}
