/*
 * Lets a test run in namespaces of its own and there mount a small tmpfs that it can fill up,
 * strip of inodes or make read-only. The rerun starts this same test program under unshare with a
 * filter for the current test, and an environment variable tells the inner run that it has
 * arrived. The outer run only waits and reports, while the inner one goes on with the test body.
 * The disk counts the filler files it makes, and those counts are what lets it delete them again.
 */
#include "tests/support/smalldisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/childwait.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace testsupport {
namespace {

// Names the test that a run in a namespace is for.
constexpr const char* kNamespaceTest = "TALVIR_MOUNT_NAMESPACE_TEST";

// Outside a running test the framework has no current test, and the result is empty.
std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace

bool rerunInNamespaces(const std::string& options, int timeoutMs) {
  const std::string test = currentTestName();
  if (test.empty()) throw std::logic_error("a test in namespaces of its own outside a test");
  // The variable holds the test's full name, not a mere flag, so only the test the run was started
  // for takes itself to be inside.
  if (const char* inside = std::getenv(kNamespaceTest); inside && test == inside) return true;

  TempDir capture;
  const std::string output = (capture.path() / "run.out").string();
  // The link is resolved here because /proc/self/exe, opened by the child, would name the child's
  // own program.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::string where = "its own namespaces (unshare " + options + ")";
  // Milliseconds are rounded up to whole seconds, so 1500 becomes 2 and 1 does not become 0, which
  // timeout takes as no limit. A run that ignores the first signal is killed 10 s later.
  std::vector<std::string> words = {"timeout",
                                    "-k",
                                    "10",
                                    std::to_string((timeoutMs + 999) / 1000),
                                    "unshare",
                                    options,
                                    program.string(),
                                    "--gtest_filter=" + test,
                                    "--gtest_color=no"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  // An inherited value is left out, so that the inner run finds just the one added below.
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, kNamespaceTest, std::strlen(kNamespaceTest)) != 0) variables.emplace_back(*entry);
  variables.push_back(std::string(kNamespaceTest) + "=" + test);
  std::vector<char*> envp;
  // The pointers are taken once the list is complete, since a later push_back could move the
  // strings they lead into.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start the test in " << where << ": " << std::strerror(spawned);
    return false;
  }
  const int status = waitForChild(child);
  const std::string text = readFile(output);
  // Exit status 0 is not enough: a filter that matches no test also ends with 0, so the output
  // must show one passed test as well. Status 124 is how timeout reports that the time ran out.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string end = !WIFEXITED(status)           ? "ended by signal " + std::to_string(WTERMSIG(status))
                            : WEXITSTATUS(status) == 124 ? std::string("did not end in time")
                                                         : "exit status " + std::to_string(WEXITSTATUS(status));
    ADD_FAILURE() << "the test in " << where << " did not pass (" << end << "):\n" << text;
  } else if (text.find("[  PASSED  ] 1 test") == std::string::npos)
    ADD_FAILURE() << "the test did not run in " << where << ":\n" << text;
  // False is returned after a pass too, so the caller leaves without running the test body in the
  // outer process.
  return false;
}

// The -r option maps the user to root in a new user namespace, which is what permits mounting in
// the new mount namespace.
bool inMountNamespace(int timeoutMs) { return rerunInNamespaces("-rm", timeoutMs); }

SmallDisk::SmallDisk(const std::filesystem::path& folder, size_t bytes, size_t inodes) : folder_(folder) {
  // With 1048576 bytes and 64 inodes the options read "size=1048576,nr_inodes=64"; with 0 inodes
  // the limit is left to the system's default.
  std::string options = "size=" + std::to_string(bytes);
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    throw std::runtime_error("cannot mount a tmpfs on " + folder.string() + ": " + std::strerror(errno));
}

SmallDisk::~SmallDisk() {
  ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr);
  // The remount as writable comes first, because files on a read-only disk cannot be deleted.
  // Failures are ignored here, and the detaching unmount works even while files are still open.
  free();
  ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() {
  // Each call takes a new number, so the disk can be filled again after the test has freed some
  // room, without touching the earlier filler files.
  const std::string path = (folder_ / (".fill" + std::to_string(fills_++))).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot fill " + folder_.string() + ": " + std::strerror(errno));
  const std::vector<char> block(4096, 'x');
  // A short write takes the last room and the next one fails, which ends the loop; an interrupted
  // write is simply repeated.
  for (;;) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  ::close(fd);
}

void SmallDisk::takeInodes() {
  for (;;) {
    const std::string path = (folder_ / (".inode" + std::to_string(inodeFiles_))).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Running out is the expected end; a different error, such as a read-only disk, throws.
      if (errno == ENOSPC) return;
      throw std::runtime_error("cannot take the inodes of " + folder_.string() + ": " + std::strerror(errno));
    }
    ::close(fd);
    // The count rises only after a file was made, so it matches the files that exist and a later
    // call continues with the next name.
    ++inodeFiles_;
  }
}

void SmallDisk::free() {
  // The names are rebuilt from the counts: with two fills, .fill0 and .fill1 are deleted.
  // Resetting the counts lets the names be used again.
  for (int n = 0; n < fills_; ++n) ::unlink((folder_ / (".fill" + std::to_string(n))).c_str());
  fills_ = 0;
  for (int n = 0; n < inodeFiles_; ++n) ::unlink((folder_ / (".inode" + std::to_string(n))).c_str());
  inodeFiles_ = 0;
}

void SmallDisk::setReadOnly(bool readOnly) {
  // A remount sets the flags anew, so nosuid and nodev are repeated to keep them.
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  if (::mount(nullptr, folder_.c_str(), nullptr, flags, nullptr) != 0)
    throw std::runtime_error("cannot remount " + folder_.string() + (readOnly ? " read-only: " : " writable: ") +
                             std::strerror(errno));
}

}  // namespace testsupport
