#include "platform/profile/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::atomic<WriteCall> writeCall{nullptr};

std::string& errorText() {
  thread_local std::string text;
  return text;
}

// Records the failure of a step with errno's text, removes the temporary file and keeps errno.
bool fail(const std::string& what, const std::string& temp) {
  int saved = errno;
  errorText() = what + ": " + std::strerror(saved);
  if (!temp.empty()) ::unlink(temp.c_str());
  errno = saved;
  return false;
}

// The file a write to path replaces: path itself, or for a symbolic link the file it leads to,
// so the link stays a link and the temporary file is made in the target's folder (a rename
// works only within one file system). False for a link that leads nowhere or loops: nothing is
// written, the link stays as it is.
bool writeTarget(const std::string& path, std::string& target) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = path;
    return true;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    int saved = errno;
    errorText() = "cannot write " + path + ": it is a symbolic link " +
                  (saved == ELOOP ? std::string("that loops") : "to a file that cannot be reached") + " (" +
                  std::strerror(saved) + "); the link is kept as it is";
    errno = saved;
    return false;
  }
  target = resolved;
  std::free(resolved);
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& linkOrPath, const std::string& bytes) {
  std::string path;
  if (!writeTarget(linkOrPath, path)) return false;
  static std::atomic<unsigned> counter{0};
  const std::string temp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));
  mode_t mode = 0644;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail("cannot create a temporary file for " + path, "");
  ::fchmod(fd, mode);  // the umask must not narrow an existing file's permissions
  WriteCall call = writeCall.load();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = call ? call(fd, bytes.data() + done, bytes.size() - done)
                     : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      errno = saved;
      return fail("cannot write " + path, temp);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot write " + path, temp);
  }
  if (::close(fd) != 0) return fail("cannot write " + path, temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, temp);
  return true;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string out;
  char chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  bool ok = !std::ferror(f);
  int saved = errno;
  std::fclose(f);
  errno = saved;
  if (ok) bytes.swap(out);
  return ok;
}

ExistingFile readExistingFile(const std::string& path, std::string& bytes) {
  errno = 0;
  if (readWholeFile(path, bytes)) return ExistingFile::Read;
  if (errno == ENOENT) return ExistingFile::Missing;
  if (errno == 0) errno = EIO;
  errorText() = path + " exists but cannot be read (" + std::strerror(errno) + "); it is kept as it is";
  return ExistingFile::Unreadable;
}

std::string lastWriteError() { return errorText(); }
void setLastWriteError(const std::string& text) { errorText() = text; }

void setWriteCallForTest(WriteCall call) { writeCall.store(call); }

}  // namespace platform
