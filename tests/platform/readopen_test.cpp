// The one opener of a station's file to be read, and its stream.
#include "platform/fs/readopen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Every kind of entry under the name: a regular file (and a link to one) opens; the rest is refused
// at once with errno and a reason that names the file, and a named pipe that nobody writes is never
// waited on.
TEST(ReadOpen, OnlyARegularFileOpensAndEveryOtherKindIsRefusedNamingIt) {
  testsupport::TempDir dir;
  const std::string file = dir.write("file.txt", "bytes").string();
  const fs::path link = dir.path() / "link.txt";
  fs::create_symlink(file, link);
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path socketPath = dir.path() / "socket";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string path;
    int error;  // 0: opens
    std::string reason;
  } cases[] = {
      {file, 0, ""},
      {link.string(), 0, ""},
      {pipe.string(), EINVAL, "it is a named pipe (FIFO), not a regular file"},
      {dir.path().string(), EISDIR, "it is a folder, not a regular file"},
      {socketPath.string(), EINVAL, "it is a socket, not a regular file"},
      {"/dev/null", EINVAL, "it is a character device, not a regular file"},
      {(dir.path() / "missing").string(), ENOENT, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    errno = 0;
    const int fd = platform::openFileForReading(c.path);
    const int error = errno;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.path;
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << c.path << ": " << platform::lastReadOpenError();
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left without blocking";
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      char bytes[8] = {};
      EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
      ::close(fd);
      continue;
    }
    EXPECT_EQ(fd, -1) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(platform::lastReadOpenReason(), c.reason) << c.path;
    EXPECT_EQ(platform::lastReadOpenError(), "cannot read " + c.path + ": " + c.reason);
    platform::FileReadStream stream(c.path);
    EXPECT_FALSE(stream) << c.path;
    EXPECT_FALSE(stream.is_open());
    EXPECT_EQ(stream.error(), "cannot read " + c.path + ": " + c.reason);
  }
  ::close(listening);
}

// The stream reads lines, seeks from the start, the position and the end as a file stream does,
// and keeps its file when it is moved.
TEST(ReadOpen, TheStreamReadsSeeksAndMovesAsAFileStream) {
  testsupport::TempDir dir;
  const std::string path = dir.write("lines.txt", "first\nsecond\nthird").string();
  platform::FileReadStream in(path);
  ASSERT_TRUE(in.is_open()) << in.error();
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "first");
  EXPECT_EQ(in.tellg(), 6);
  in.seekg(0, std::ios::end);
  EXPECT_EQ(in.tellg(), 18);
  in.seekg(-5, std::ios::cur);
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "third");
  in.clear();
  in.seekg(6);
  platform::FileReadStream moved;
  moved = std::move(in);
  ASSERT_TRUE(std::getline(moved, line));
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(moved.error().empty());
}

}  // namespace
