// A whole-file write that would put the bytes the file already holds leaves the file alone: no
// temporary file, no flush to the disk, the same file (inode) afterwards. Any other content, a
// different length or a missing file is written as always.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/profile/atomicfile.h"
#include "tests/support/tempdir.h"

namespace {

std::atomic<int> writes{0};

ssize_t countingWrite(int fd, const void* data, size_t size) {
  ++writes;
  return ::write(fd, data, size);
}

struct CountingWrites {
  CountingWrites() {
    writes = 0;
    platform::setWriteCallForTest(countingWrite);
  }
  ~CountingWrites() { platform::setWriteCallForTest(nullptr); }
};

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(AtomicFileUnchanged, TheSameBytesLeaveTheFileAloneAndOtherBytesReplaceIt) {
  testsupport::TempDir folder;
  const std::string path = (folder.path() / "updatesetting.ini").string();
  CountingWrites counting;
  ASSERT_TRUE(platform::writeFileAtomically(path, "[Update]\r\nStartView=0\r\n"));
  EXPECT_GT(writes.load(), 0) << "a missing file is written";
  const ino_t first = inodeOf(path);

  writes = 0;
  EXPECT_TRUE(platform::writeFileAtomically(path, "[Update]\r\nStartView=0\r\n"));
  EXPECT_EQ(writes.load(), 0);
  EXPECT_EQ(inodeOf(path), first);

  struct Case {
    const char* bytes;
    const char* what;
  } changes[] = {
      {"[Update]\r\nStartView=1\r\n", "the same length"},
      {"[Update]\r\nStartView=0\r\nStartLeft=4\r\n", "longer"},
      {"", "empty"},
  };
  for (const Case& c : changes) {
    writes = 0;
    const ino_t before = inodeOf(path);
    EXPECT_TRUE(platform::writeFileAtomically(path, c.bytes)) << c.what;
    std::string now;
    ASSERT_TRUE(platform::readWholeFile(path, now)) << c.what;
    EXPECT_EQ(now, c.bytes) << c.what;
    EXPECT_NE(inodeOf(path), before) << c.what << ": the file was not replaced";
    if (*c.bytes) {
      EXPECT_GT(writes.load(), 0) << c.what;
    }
  }
}

}  // namespace
