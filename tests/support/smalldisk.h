#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace testsupport {

// Runs the current test again, alone, in a process of its own inside a new user and mount namespace
// (unshare -rm), where it may mount small file systems of its own. There it returns true and the
// test goes on. In the calling process it waits for that run (at most timeoutMs), fails the test
// with the run's output unless it passed (also when the namespace cannot be made: such a test never
// skips), and returns false: the caller returns at once.
//   TEST(Disk, Full) { if (!testsupport::inMountNamespace()) return; ... }
bool inMountNamespace(int timeoutMs = 240000);
// The same in the namespaces that unshare's options make ("-rm": user and mount; "-rmn": a network
// namespace too).
bool rerunInNamespaces(const std::string& options, int timeoutMs = 240000);

// A small disk: a tmpfs of the given size mounted on an existing empty folder, in a mount
// namespace (see inMountNamespace), unmounted again at the end of the scope. With inodes not 0 it
// holds at most that many files and folders, its own top folder counted.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, size_t bytes, size_t inodes = 0);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Takes every free block with a file of its own: a write that needs a new block then fails with
  // ENOSPC (a file's last block may still have room for a few bytes). Another fill takes what was
  // freed since.
  void fill();
  // Takes every free inode with an empty file of its own: creating a file then fails with ENOSPC,
  // while the files there can still be written and renamed.
  void takeInodes();
  // Removes what fill and takeInodes made: the blocks and inodes are free again.
  void free();
  // Mounts the disk read-only (a file on it then cannot be opened for writing: EROFS), or
  // writable again. Making it read-only fails while a file on it is open for writing.
  void setReadOnly(bool readOnly);

 private:
  std::filesystem::path folder_;
  int fills_ = 0;
  int inodeFiles_ = 0;
};

}  // namespace testsupport
