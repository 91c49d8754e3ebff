// A stand-in for the station's programs in tests: "wait" sleeps until a signal ends it; otherwise
// it reports its start (its arguments, argv[0] first, joined by blanks, and a line end) through the
// FIFO "started.fifo" beside it and ends, or, with TALVIR_STUB_STAY set, sleeps on until a signal
// ends it.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "wait") {
    for (;;) pause();
  }
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  std::string folder(self, static_cast<size_t>(n));
  folder.erase(folder.rfind('/'));
  const int fd = open((folder + "/started.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  std::string text = argv[0];
  for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
  text += "\n";
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (ok && getenv("TALVIR_STUB_STAY")) {
    for (;;) pause();
  }
  return ok ? 0 : 1;
}
