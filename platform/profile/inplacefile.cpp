#include "platform/profile/inplacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <streambuf>

#include "platform/profile/atomicfile.h"

namespace platform {
namespace {

bool writable(mode_t mode, const InPlaceWrite& how) {
  return S_ISREG(mode) || (how.devices && (S_ISCHR(mode) || S_ISBLK(mode)));
}

int refused(const std::string& path, mode_t mode) {
  setLastWriteError("cannot write " + path + ": it is " + kindOfFile(mode) + ", not a regular file");
  errno = S_ISDIR(mode) ? EISDIR : EINVAL;
  return -1;
}

std::atomic<BeforeOpenCall> beforeOpen{nullptr};

int failed(const std::string& path, int fd) {
  const int error = errno;
  if (fd >= 0) ::close(fd);
  setLastWriteError("cannot write " + path + ": " + std::strerror(error));
  errno = error;
  return -1;
}

}  // namespace

int openFileForWriting(const std::string& path, const InPlaceWrite& how) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !writable(st.st_mode, how)) return refused(path, st.st_mode);
  // Not blocking and not emptied by the open: another kind of file may have taken the name since.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (how.append ? O_APPEND : 0);
  if (const BeforeOpenCall call = beforeOpen.load()) call(path);
  const int fd = ::open(path.c_str(), flags, how.createMode);
  if (fd < 0) return failed(path, -1);
  if (::fstat(fd, &st) != 0) return failed(path, fd);
  if (!writable(st.st_mode, how)) {
    ::close(fd);
    return refused(path, st.st_mode);
  }
  if (!how.append && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) return failed(path, fd);
  // A device may hold its output for as long as it likes: its writer waits through the one wait.
  if (!S_ISREG(st.st_mode)) return fd;
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return failed(path, fd);
  return fd;
}

void setBeforeOpenCallForTest(BeforeOpenCall call) { beforeOpen.store(call); }

std::FILE* openCFileForWriting(const std::string& path, const InPlaceWrite& how) {
  const int fd = openFileForWriting(path, how);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, how.append ? "ab" : "wb");
  if (file == nullptr) failed(path, fd);
  return file;
}

// A write buffer over a descriptor it owns: what it holds goes out when it is full, on a flush and
// on the close.
class FileWriteStream::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
  ~Buffer() override { close(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The errno of the first write or close that failed, or 0.
  int failure() const { return failure_; }
  // False when what the buffer held could not all be written or the close failed.
  bool close() {
    if (fd_ < 0) return true;
    bool ok = drain();
    if (::close(fd_) != 0) {
      if (failure_ == 0) failure_ = errno;
      ok = false;
    }
    fd_ = -1;
    setp(nullptr, nullptr);
    return ok;
  }

 protected:
  int_type overflow(int_type c) override {
    if (fd_ < 0 || !drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return fd_ >= 0 && drain() ? 0 : -1; }

 private:
  // Writes what the buffer holds; what a failed write leaves is dropped, as the stream is bad then.
  bool drain() {
    const char* at = pbase();
    const char* const end = pptr();
    bool ok = true;
    while (at < end) {
      const ssize_t n = ::write(fd_, at, static_cast<size_t>(end - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (failure_ == 0) failure_ = n < 0 ? errno : EIO;
        ok = false;
        break;
      }
      at += n;
    }
    setp(data_, data_ + sizeof data_);
    return ok;
  }

  int fd_;
  int failure_ = 0;
  char data_[8192];
};

FileWriteStream::FileWriteStream() : std::ostream(nullptr) {}

FileWriteStream::FileWriteStream(const std::string& path, std::ios::openmode mode) : std::ostream(nullptr) {
  open(path, mode);
}

FileWriteStream::~FileWriteStream() = default;

void FileWriteStream::open(const std::string& path, std::ios::openmode mode) {
  if (is_open()) close();
  path_ = path;
  openError_.clear();
  InPlaceWrite how;
  how.append = (mode & std::ios::app) != 0;
  const int fd = openFileForWriting(path, how);
  if (fd < 0) {
    openError_ = lastWriteError();
    setstate(std::ios::failbit);
    return;
  }
  buffer_ = std::make_unique<Buffer>(fd);
  rdbuf(buffer_.get());
  clear();
}

std::string FileWriteStream::error() const {
  if (!openError_.empty()) return openError_;
  if (buffer_ != nullptr && buffer_->failure() != 0)
    return "cannot write " + path_ + ": " + std::strerror(buffer_->failure());
  return {};
}

bool FileWriteStream::is_open() const { return buffer_ != nullptr && buffer_->isOpen(); }

void FileWriteStream::close() {
  // The closed buffer stays, so that later writes fail as a closed std::ofstream's do.
  if (!is_open() || !buffer_->close()) setstate(std::ios::failbit);
}

}  // namespace platform
