/*
 * Opens regular files for reading and wraps the descriptor in a seekable input stream. The kind of
 * file is checked by name before the open and again on the descriptor after it, and a failure
 * leaves its text in a per-thread record. The stream copies that text when its open fails, so
 * later opens on the thread do not change what it reports. Its buffer owns the descriptor and
 * remembers the first read error, which the stream turns into text on request.
 */
#include "platform/fs/readopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

#include "platform/profile/atomicfile.h"

namespace platform {
namespace {

struct OpenFailure {
  std::string text;
  std::string why;
};
// Written only on failure: a successful open leaves the previous failure's text in place.
thread_local OpenFailure t_failure;

int failedWith(const std::string& path, const std::string& why, int error) {
  t_failure.why = why;
  t_failure.text = "cannot read " + path + ": " + why;
  // Set last, because building the strings above may change errno; for the same reason the callers
  // pass the error in as a value.
  errno = error;
  return -1;
}

int refused(const std::string& path, mode_t mode) {
  return failedWith(path, "it is " + kindOfFile(mode) + ", not a regular file", S_ISDIR(mode) ? EISDIR : EINVAL);
}

}  // namespace

int openFileForReading(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return failedWith(path, std::strerror(error), error);
  }
  // Checked before the open because opening a device can itself have an effect.
  if (!S_ISREG(st.st_mode)) return refused(path, st.st_mode);
  // Not blocking: another kind of file may have taken the name since the look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return failedWith(path, std::strerror(error), error);
  }
  const auto closedWith = [&](int error) {
    ::close(fd);
    return failedWith(path, std::strerror(error), error);
  };
  // Asks the descriptor, not the name, so the answer is about the file that was really opened.
  // errno is read as the argument, before the close can change it.
  if (::fstat(fd, &st) != 0) return closedWith(errno);
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refused(path, st.st_mode);
  }
  const int status = ::fcntl(fd, F_GETFL);
  // Only the non-blocking bit is cleared and the other status flags are kept, so readers get plain
  // blocking reads.
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return closedWith(errno);
  return fd;
}

std::string lastReadOpenError() { return t_failure.text; }
std::string lastReadOpenReason() { return t_failure.why; }

// A read buffer over a descriptor it owns.
class FileReadStream::Buffer : public std::streambuf {
 public:
  // The empty read area makes the first read go to underflow.
  explicit Buffer(int fd) : fd_(fd) { setg(data_, data_, data_); }
  ~Buffer() override { close(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The errno of the first read that failed, or 0.
  int failure() const { return failure_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Forgets unread characters, so that nothing more can be read after the close.
    setg(data_, data_, data_);
  }

 protected:
  // A seek drops what the buffer holds; a position before the file's start fails.
  pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override {
    if (fd_ < 0 || (which & std::ios_base::in) == 0) return pos_type(off_type(-1));
    off_type base = 0;
    if (from == std::ios_base::cur) {
      const off_t at = ::lseek(fd_, 0, SEEK_CUR);
      if (at < 0) return pos_type(off_type(-1));
      // The descriptor stands at the end of what was buffered, so the unread part is taken off:
      // with 65536 bytes read and 100 consumed, 65536 - 65436 gives 100. A plain question for the
      // position comes this way too and also drops the buffer.
      base = at - (egptr() - gptr());
    } else if (from == std::ios_base::end) {
      struct stat st {};
      if (::fstat(fd_, &st) != 0) return pos_type(off_type(-1));
      // The size at this moment, so a file that has grown since the open is measured anew.
      base = st.st_size;
    }
    return seekpos(pos_type(base + offset), which);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    if (fd_ < 0 || (which & std::ios_base::in) == 0 || off_type(position) < 0) return pos_type(off_type(-1));
    const off_t at = ::lseek(fd_, off_type(position), SEEK_SET);
    if (at < 0) return pos_type(off_type(-1));
    // Emptied only after the seek succeeded; a failed seek leaves the buffered characters
    // readable.
    setg(data_, data_, data_);
    return pos_type(at);
  }
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd_ < 0) return traits_type::eof();
    for (;;) {
      const ssize_t n = ::read(fd_, data_, sizeof data_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Keeps the first error for error(). Throwing, rather than returning end of file, is what
        // tells a failed read from a normal end.
        if (failure_ == 0) failure_ = errno;
        throw std::ios_base::failure(std::strerror(errno));  // the stream sets badbit
      }
      if (n == 0) return traits_type::eof();
      setg(data_, data_, data_ + n);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  int failure_ = 0;
  char data_[65536];
};

// With no buffer the stream starts with badbit set, so reads fail until an open succeeds.
FileReadStream::FileReadStream() : std::istream(nullptr) {}

FileReadStream::FileReadStream(const std::string& path) : std::istream(nullptr) { open(path); }

FileReadStream::~FileReadStream() = default;

FileReadStream::FileReadStream(FileReadStream&& other) noexcept
    : std::istream(std::move(other)),
      buffer_(std::move(other.buffer_)),
      path_(std::move(other.path_)),
      openError_(std::move(other.openError_)) {
  // Moving the base carries the stream state but not the buffer pointer. set_rdbuf attaches it
  // without clearing that state, which rdbuf would do.
  set_rdbuf(buffer_.get());
  other.set_rdbuf(nullptr);
}

FileReadStream& FileReadStream::operator=(FileReadStream&& other) noexcept {
  std::istream::operator=(std::move(other));  // the states change places, the buffers stay
  buffer_.swap(other.buffer_);
  path_.swap(other.path_);
  openError_.swap(other.openError_);
  set_rdbuf(buffer_.get());
  // The other stream now owns this one's former buffer; a file that was open here stays open there
  // until that stream closes or is destroyed.
  other.set_rdbuf(other.buffer_.get());
  return *this;
}

void FileReadStream::open(const std::string& path) {
  // An open stream is closed first, so a failed reopen leaves no file open.
  if (is_open()) close();
  path_ = path;
  openError_.clear();
  const int fd = openFileForReading(path);
  if (fd < 0) {
    openError_ = lastReadOpenError();
    setstate(std::ios::failbit);
    return;
  }
  buffer_ = std::make_unique<Buffer>(fd);
  // Attaching the new buffer also resets the state, so an earlier failbit or badbit does not
  // outlast a successful open.
  rdbuf(buffer_.get());
  clear();
}

bool FileReadStream::is_open() const { return buffer_ != nullptr && buffer_->isOpen(); }

void FileReadStream::close() {
  if (!is_open()) {
    setstate(std::ios::failbit);
    return;
  }
  // The buffer object itself is kept, so the stream's pointer stays valid and error() can still
  // tell of a failed read after the close.
  buffer_->close();
}

std::string FileReadStream::error() const {
  // A failed open comes first: the buffer may still be that of an earlier file, with an error of
  // its own.
  if (!openError_.empty()) return openError_;
  if (buffer_ != nullptr && buffer_->failure() != 0)
    return "cannot read " + path_ + ": " + std::strerror(buffer_->failure());
  return {};
}

}  // namespace platform
