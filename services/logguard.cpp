#include "logguard.h"

#include <apr_portable.h>
#include <fcntl.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/bytebuffer.h>
#include <log4cxx/helpers/charsetencoder.h>
#include <log4cxx/helpers/exception.h>
#include <log4cxx/helpers/fileoutputstream.h>
#include <log4cxx/helpers/loglog.h>
#include <log4cxx/level.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/spi/loggingevent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "logsetup.h"

namespace logsetup {

namespace {
std::atomic<WriteCall> writeCall{nullptr};
}  // namespace

void setWriteCallForTest(WriteCall call) { writeCall.store(call); }

namespace guard {
namespace {

using namespace log4cxx;

std::atomic<bool> trying{false};

// The system's words for a failed write: the logging library's exceptions carry the error number
// in their text ("IO Exception : status code = 28...").
std::string reasonOf(const std::exception& error) {
  const std::string text = error.what();
  const std::string marker = "status code = ";
  const size_t at = text.find(marker);
  if (at != std::string::npos) {
    int code = 0;
    const char* first = text.c_str() + at + marker.size();
    const auto [end, failed] = std::from_chars(first, text.c_str() + text.size(), code);
    // Error numbers of the system lie below the library's own status codes.
    if (failed == std::errc() && end != first && code > 0 && code < 20000) return std::strerror(code);
  }
  return text;
}

// Appenders of this process that write the same file (two of one configuration may name it) write
// a record and take back a failed one in turn, so that none takes back bytes of another.
std::shared_ptr<std::mutex> lockOfFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::make_shared<std::mutex>();
  static std::mutex registryMutex;
  static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::mutex>> locks;
  std::lock_guard<std::mutex> registry(registryMutex);
  for (auto it = locks.begin(); it != locks.end();) it = it->second.expired() ? locks.erase(it) : std::next(it);
  std::weak_ptr<std::mutex>& slot = locks[{st.st_dev, st.st_ino}];
  std::shared_ptr<std::mutex> lock = slot.lock();
  if (!lock) slot = lock = std::make_shared<std::mutex>();
  return lock;
}

// Cut into the message of a record that went into the file in parts with another writer's bytes
// between them: it is not whole there, and none of it can be taken back.
constexpr char kSplit[] = "another writer wrote into the file between its parts";

// Appends the bytes to the file open on fd (appending). 0 when they are all in the file, one run;
// otherwise the error number (-1: written in parts with other bytes between). A failed write takes
// back the bytes it wrote where they are the file's last bytes; where anything else has been
// appended after them it cuts nothing.
int appendWhole(int fd, std::string_view bytes) {
  const WriteCall call = writeCall.load();
  const auto writeRest = [&](size_t done) {
    return call ? call(fd, bytes.data() + done, bytes.size() - done)
                : ::write(fd, bytes.data() + done, bytes.size() - done);
  };
  ssize_t written = writeRest(0);
  // The usual case: the record in one write, nothing to measure.
  if (written == static_cast<ssize_t>(bytes.size())) return 0;
  // Where each part went: with appending, the descriptor's position is where its last write ended.
  size_t done = 0;
  off_t first = -1;
  off_t end = -1;
  bool apart = false;
  int error = 0;
  for (;;) {
    if (written < 0) {
      if (errno == EINTR) {
        written = writeRest(done);
        continue;
      }
      error = errno;
      break;
    }
    if (written == 0) {
      error = EIO;
      break;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || (end >= 0 && at - written != end)) apart = true;
    if (first < 0) first = at - written;
    end = at;
    done += static_cast<size_t>(written);
    if (done == bytes.size()) break;
    written = writeRest(done);
  }
  if (apart) return -1;
  if (error == 0) return 0;
  struct stat st {};
  if (first >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == end) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, first);
  }
  return error;
}

// What the guard writes of the record being written (a note of dropped records with it), and the
// file it goes to: the last one the appender opened.
struct RecordBytes {
  std::string pending;
  // While a record is being written its bytes are held, to go out whole in one write at its end.
  bool held = false;
  const void* stream = nullptr;
  int fd = -1;
  std::shared_ptr<std::mutex> fileLock;

  void writeOut() {
    if (pending.empty()) return;
    const std::string bytes = std::move(pending);
    pending.clear();
    if (fd < 0) throw helpers::IOException(static_cast<log4cxx_status_t>(EBADF));
    std::lock_guard<std::mutex> lock(*fileLock);
    const int error = appendWhole(fd, bytes);
    if (error < 0) throw helpers::IOException(LogString(kSplit));
    if (error > 0) throw helpers::IOException(static_cast<log4cxx_status_t>(error));
  }
};

// The stream between the library's writer and a file the appender opened: it hands the bytes to
// the guard, which writes each record whole in one write.
class RecordStream : public helpers::OutputStream {
 public:
  RecordStream(helpers::OutputStreamPtr file, std::shared_ptr<RecordBytes> bytes)
      : file_(std::move(file)), bytes_(std::move(bytes)) {}
  ~RecordStream() override = default;

  void write(helpers::ByteBuffer& buffer, helpers::Pool&) override {
    bytes_->pending.append(buffer.current(), buffer.remaining());
    buffer.position(buffer.limit());
  }
  void flush(helpers::Pool&) override {
    if (!bytes_->held) bytes_->writeOut();
  }
  // A rollover in the middle of a record closes its file before the record is written: the
  // record's bytes wait for the file opened next, and are measured and taken back there.
  void close(helpers::Pool& pool) override {
    std::exception_ptr failure;
    if (!bytes_->held) {
      try {
        bytes_->writeOut();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (bytes_->stream == this) {
      bytes_->stream = nullptr;
      bytes_->fd = -1;
      bytes_->fileLock.reset();
    }
    file_->close(pool);
    if (failure) std::rethrow_exception(failure);
  }

 private:
  helpers::OutputStreamPtr file_;
  std::shared_ptr<RecordBytes> bytes_;
};

// The descriptor of the file a stream of the library has open, -1 when there is none.
int descriptorOf(const helpers::OutputStreamPtr& os) {
  const auto stream = cast<helpers::FileOutputStream>(os);
  apr_file_t* file = stream ? stream->getFilePtr() : nullptr;
  apr_os_file_t fd = -1;
  if (!file || apr_os_file_get(&fd, file) != APR_SUCCESS) return -1;
  return fd;
}

// A file appender whose records never throw out of a logging call. The appender's lock is held
// around append, subAppend and close, so the outage state needs no lock of its own.
template <class Base>
class WriteGuard : public Base {
 public:
  void activateOptions(helpers::Pool& pool) override {
    if (!trying.load()) {
      Base::activateOptions(pool);
      return;
    }
    // What the activation refuses by throwing, without the open: an encoding the library does not
    // know, a rolling policy without what it rolls over by.
    if (!this->getEncoding().empty()) helpers::CharsetEncoder::getEncoder(this->getEncoding());
    if constexpr (std::is_base_of_v<rolling::RollingFileAppender, Base>) {
      if (const auto policy = this->getTriggeringPolicy()) policy->activateOptions(pool);
      if (const auto policy = this->getRollingPolicy()) policy->activateOptions(pool);
    }
  }

  // A file that could not be opened leaves the appender without a writer, and the library then
  // drops every record before subAppend: each record tries to open it again first.
  void append(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    if (!this->getWriter() && !this->getFile().empty()) {
      try {
        reopen(pool);
      } catch (const std::exception& error) {
        failed(Failure::Open, reasonOf(error));
        return;
      } catch (...) {
        failed(Failure::Open, "unknown error");
        return;
      }
    }
    Base::append(event, pool);
  }

 protected:
  void subAppend(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    Failure failure = Failure::Write;
    bytes_->held = true;
    try {
      if (dropped_ > 0) write(droppedNote(event), pool, failure);
      write(event, pool, failure);
      bytes_->held = false;
      bytes_->writeOut();
    } catch (const std::exception& error) {
      failed(failure, reasonOf(error));
      return;
    } catch (...) {
      failed(failure, "unknown error");
      return;
    }
    if (dropped_ > 0) wholeSince_ = currentTime();
    dropped_ = 0;
  }

  // Every file the appender opens (at the start, anew, after a rollover) passes here; later
  // records, and the one being written, go to it.
  helpers::WriterPtr createWriter(helpers::OutputStreamPtr& os) override {
    const int fd = descriptorOf(os);
    // The library opens the file after a rollover (and with Append false) at its start without
    // appending: a write at the descriptor's own position would overwrite what another writer
    // appended meanwhile.
    const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_APPEND)) ::fcntl(fd, F_SETFL, flags | O_APPEND);
    helpers::OutputStreamPtr stream = std::make_shared<RecordStream>(os, bytes_);
    bytes_->stream = stream.get();
    bytes_->fd = fd;
    bytes_->fileLock = fd < 0 ? std::make_shared<std::mutex>() : lockOfFile(fd);
    return Base::createWriter(stream);
  }

 private:
  enum class Failure { Write, Open };

  // A rollover whose new file cannot be opened leaves no writer (the library only warns), and
  // the record went nowhere: the file is opened again and the record written to it.
  void write(const spi::LoggingEventPtr& event, helpers::Pool& pool, Failure& failure) {
    Base::subAppend(event, pool);
    if (this->getWriter()) return;
    failure = Failure::Open;
    reopen(pool);
    failure = Failure::Write;
    Base::subAppend(event, pool);
  }

  // Opens the file again, appending: what it holds is never cut off. A name that is no longer a
  // plain file (a pipe put there since) is not opened: the library's open would wait for a reader.
  void reopen(helpers::Pool& pool) {
    const std::string notPlain = notAPlainFile(this->getFile());
    if (!notPlain.empty()) throw helpers::IOException(LogString(notPlain));
    this->setFileInternal(this->getFile(), true, this->getBufferedIO(), this->getBufferSize(), pool);
  }

  void failed(Failure failure, const std::string& reason) {
    bytes_->held = false;
    bytes_->pending.clear();
    if (dropped_++ > 0) return;
    reason_ = reason;
    // A failure of this log is told again only once the log has been written whole for the quiet
    // period since the last one, whatever either's cause: a peer that fills and frees the disk,
    // short records that still fit on a full disk, or a rollover that finds no inode between
    // records that find no block, end an outage as often as they like.
    const bool quiet = wholeSince_ && currentTime() - *wholeSince_ >= kQuietPeriod;
    wholeSince_.reset();
    if (told_ && !quiet) return;
    told_ = true;
    const std::string verb = failure == Failure::Open ? "opened" : "written";
    tellFailure("The log file " + this->getFile() + " cannot be " + verb + " (" + reason +
                "): its records are dropped until it can be " + verb + " again.");
  }

  spi::LoggingEventPtr droppedNote(const spi::LoggingEventPtr& event) const {
    const LogString text = std::to_string(dropped_) + " log record" + (dropped_ == 1 ? "" : "s") +
                           " could not be written (" + reason_ + ") and " + (dropped_ == 1 ? "was" : "were") +
                           " dropped";
    return std::make_shared<spi::LoggingEvent>(event->getLoggerName(), Level::getWarn(), text, LOG4CXX_LOCATION);
  }

  std::shared_ptr<RecordBytes> bytes_ = std::make_shared<RecordBytes>();
  // Records dropped since the last one written; the first drop of an outage may tell the failure.
  size_t dropped_ = 0;
  std::string reason_;
  // Whether a failure of this log has been told, and since when the log has been written whole
  // after the last failure.
  bool told_ = false;
  std::optional<std::chrono::steady_clock::time_point> wholeSince_;
};

class GuardedFileAppender : public WriteGuard<FileAppender> {
 public:
  DECLARE_LOG4CXX_OBJECT(GuardedFileAppender)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(GuardedFileAppender)
  LOG4CXX_CAST_ENTRY_CHAIN(FileAppender)
  END_LOG4CXX_CAST_MAP()
};

class GuardedRollingFileAppender : public WriteGuard<rolling::RollingFileAppender> {
 public:
  DECLARE_LOG4CXX_OBJECT(GuardedRollingFileAppender)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(GuardedRollingFileAppender)
  LOG4CXX_CAST_ENTRY_CHAIN(rolling::RollingFileAppender)
  END_LOG4CXX_CAST_MAP()
};

const helpers::Class& GuardedFileAppender::getClass() const { return getStaticClass(); }
const helpers::Class& GuardedFileAppender::getStaticClass() {
  static ClazzGuardedFileAppender theClass;
  return theClass;
}
const helpers::ClassRegistration& GuardedFileAppender::registerClass() {
  static helpers::ClassRegistration registration(GuardedFileAppender::getStaticClass);
  return registration;
}

const helpers::Class& GuardedRollingFileAppender::getClass() const { return getStaticClass(); }
const helpers::Class& GuardedRollingFileAppender::getStaticClass() {
  static ClazzGuardedRollingFileAppender theClass;
  return theClass;
}
const helpers::ClassRegistration& GuardedRollingFileAppender::registerClass() {
  static helpers::ClassRegistration registration(GuardedRollingFileAppender::getStaticClass);
  return registration;
}

// What a file of this mode is, when it is not a plain file.
std::string notPlain(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe, not a plain file";
  if (S_ISSOCK(mode)) return "Is a socket, not a plain file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device, not a plain file";
  return "Is not a plain file";
}

}  // namespace

std::string notAPlainFile(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? notPlain(st.st_mode) : std::string();
}

OpenTrial tryOpening(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (std::string kind = notPlain(st.st_mode); !kind.empty()) return {kind, true};
  } else if (errno != ENOENT) {
    return {std::strerror(errno)};
  } else {
    // The appender makes the folders of a file whose folder is missing; a failure shows in the open.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
  }
  // Without O_NONBLOCK an open of a pipe put there since the stat would wait for a reader.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return {std::strerror(errno)};
  OpenTrial trial;
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) trial = {notPlain(st.st_mode), true};
  ::close(fd);
  return trial;
}

Trial::Trial() {
  trying.store(true);
  helpers::LogLog::setQuietMode(true);
}

Trial::~Trial() {
  helpers::LogLog::setQuietMode(false);
  trying.store(false);
}

void registerClasses() {
  GuardedFileAppender::registerClass();
  GuardedRollingFileAppender::registerClass();
}

bool isGuarded(const helpers::Object& appender) {
  return appender.cast(GuardedFileAppender::getStaticClass()) ||
         appender.cast(GuardedRollingFileAppender::getStaticClass());
}

}  // namespace guard
}  // namespace logsetup
