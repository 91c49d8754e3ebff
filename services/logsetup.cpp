#include "logsetup.h"

#include <fcntl.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/level.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/spi/loggingevent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace logsetup {
namespace {

using namespace log4cxx;

std::mutex& hooksMutex() {
  static std::mutex mutex;
  return mutex;
}

FailureHook& failureHook() {
  static FailureHook hook;
  return hook;
}

Clock& clockHook() {
  static Clock clock;
  return clock;
}

std::chrono::steady_clock::time_point currentTime() {
  Clock current;
  {
    std::lock_guard<std::mutex> lock(hooksMutex());
    current = clockHook();
  }
  return current ? current() : std::chrono::steady_clock::now();
}

void tellFailure(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  FailureHook hook;
  {
    std::lock_guard<std::mutex> lock(hooksMutex());
    hook = failureHook();
  }
  if (hook) hook(text);
}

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

// Where a log file ended before a record: a record that fails part-way is cut off again there.
struct FileEnd {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
};

// A log file reached through a link is measured, and cut back, where the appender writes: at the
// file the link names.
FileEnd fileEnd(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, st.st_dev, st.st_ino, st.st_size};
}

// Cuts the file back to where it ended before the failed record, so that no part of that record
// stays to run into the next one. Only the same file, and only ever shorter: a file that rolled
// over or was replaced meanwhile is left as it is.
void takeBack(const std::string& path, const FileEnd& before) {
  if (!before.known) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_dev == before.device && st.st_ino == before.inode && st.st_size > before.size) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, before.size);
  }
  ::close(fd);
}

// A file appender whose records never throw out of a logging call. The appender's lock is held
// around append and subAppend, so the outage state needs no lock of its own.
template <class Base>
class WriteGuard : public Base {
 public:
  // A file that could not be opened leaves the appender without a writer, and the library then
  // drops every record before subAppend: each record tries to open it again first.
  void append(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    if (!this->getWriter() && !this->getFile().empty()) {
      try {
        reopen(pool);
      } catch (const std::exception& error) {
        failed(Failure::Open, {}, reasonOf(error));
        return;
      } catch (...) {
        failed(Failure::Open, {}, "unknown error");
        return;
      }
    }
    Base::append(event, pool);
  }

 protected:
  void subAppend(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    FileEnd before = fileEnd(this->getFile());
    Failure failure = Failure::Write;
    try {
      if (dropped_ > 0) write(droppedNote(event), pool, before, failure);
      write(event, pool, before, failure);
    } catch (const std::exception& error) {
      failed(failure, before, reasonOf(error));
      return;
    } catch (...) {
      failed(failure, before, "unknown error");
      return;
    }
    if (dropped_ > 0) wholeSince_ = currentTime();
    dropped_ = 0;
  }

 private:
  enum class Failure { Write, Open };

  // A rollover whose new file cannot be opened leaves no writer (the library only warns), and
  // the record went nowhere: the file is opened again and the record written to it, and a
  // failure then is taken back to where that file ended.
  void write(const spi::LoggingEventPtr& event, helpers::Pool& pool, FileEnd& before, Failure& failure) {
    Base::subAppend(event, pool);
    if (this->getWriter()) return;
    failure = Failure::Open;
    reopen(pool);
    failure = Failure::Write;
    before = fileEnd(this->getFile());
    Base::subAppend(event, pool);
  }

  // Opens the file again, appending: what it holds is never cut off.
  void reopen(helpers::Pool& pool) {
    this->setFileInternal(this->getFile(), true, this->getBufferedIO(), this->getBufferSize(), pool);
  }

  void failed(Failure failure, const FileEnd& before, const std::string& reason) {
    const std::string file = this->getFile();
    takeBack(file, before);
    if (dropped_++ > 0) return;
    reason_ = reason;
    // A file that fails as it did last time is told again only once it has been written whole for
    // the quiet period since: a peer that fills and frees the disk, or short records that still
    // fit on a full disk, end an outage as often as they like.
    const std::string verb = failure == Failure::Open ? "opened" : "written";
    const std::string cause = verb + " (" + reason + ")";
    const bool quiet = wholeSince_ && currentTime() - *wholeSince_ >= kQuietPeriod;
    wholeSince_.reset();
    if (cause == toldCause_ && !quiet) return;
    toldCause_ = cause;
    tellFailure("The log file " + file + " cannot be " + cause + ": its records are dropped until it can be " + verb +
                " again.");
  }

  spi::LoggingEventPtr droppedNote(const spi::LoggingEventPtr& event) const {
    const LogString text = std::to_string(dropped_) + " log record" + (dropped_ == 1 ? "" : "s") +
                           " could not be written (" + reason_ + ") and " + (dropped_ == 1 ? "was" : "were") +
                           " dropped";
    return std::make_shared<spi::LoggingEvent>(event->getLoggerName(), Level::getWarn(), text, LOG4CXX_LOCATION);
  }

  // Records dropped since the last one written; the first drop of an outage may tell the failure.
  size_t dropped_ = 0;
  std::string reason_;
  // The failure told last ("written (No space left on device)"), and since when the file has
  // been written whole after the last failure.
  std::string toldCause_;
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

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

bool configureFromFile(const std::filesystem::path& properties, const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(properties, error)) return false;
  helpers::Properties values;
  try {
    values.load(std::make_shared<helpers::FileInputStream>(File(properties.string())));
  } catch (const std::exception&) {
    return false;
  }
  GuardedFileAppender::registerClass();
  GuardedRollingFileAppender::registerClass();
  for (const LogString& key : values.propertyNames()) {
    if (!key.starts_with("log4j.appender.")) continue;
    const auto dots = std::count(key.begin(), key.end(), '.');
    if (dots == 2) {
      // The appender's class: the library finds a class by its last name part as well.
      const std::string name = trimmed(values.getProperty(key));
      const std::string last = lowered(name.substr(name.find_last_of('.') + 1));
      if (last == "fileappender") values.setProperty(key, "GuardedFileAppender");
      if (last == "rollingfileappender") values.setProperty(key, "GuardedRollingFileAppender");
    } else if (dots == 3 && key.ends_with(".File")) {
      // A relative file ("log.txt") lies in the folder, whatever the current folder is.
      const std::filesystem::path file(values.getProperty(key));
      if (!file.empty() && file.is_relative()) values.setProperty(key, (folder / file).string());
    }
  }
  PropertyConfigurator::configure(values);
  return true;
}

FailureHook setFailureHook(FailureHook hook) {
  std::lock_guard<std::mutex> lock(hooksMutex());
  FailureHook previous = std::move(failureHook());
  failureHook() = std::move(hook);
  return previous;
}

Clock setClock(Clock clock) {
  std::lock_guard<std::mutex> lock(hooksMutex());
  Clock previous = std::move(clockHook());
  clockHook() = std::move(clock);
  return previous;
}

}  // namespace logsetup
