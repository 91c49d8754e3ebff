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

namespace logsetup {
namespace {

using namespace log4cxx;

std::mutex& failureHookMutex() {
  static std::mutex mutex;
  return mutex;
}

FailureHook& failureHook() {
  static FailureHook hook;
  return hook;
}

void tellFailure(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  FailureHook hook;
  {
    std::lock_guard<std::mutex> lock(failureHookMutex());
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

FileEnd fileEnd(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size};
}

// Cuts the file back to where it ended before the failed record, so that no part of that record
// stays to run into the next one. Only the same file, and only ever shorter: a file that rolled
// over meanwhile is left as it is.
void takeBack(const std::string& path, const FileEnd& before) {
  if (!before.known) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_dev == before.device && st.st_ino == before.inode && st.st_size > before.size) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, before.size);
  }
  ::close(fd);
}

// A file appender whose records never throw out of a logging call. The appender's lock is held
// around subAppend, so the outage state needs no lock of its own.
template <class Base>
class WriteGuard : public Base {
 protected:
  void subAppend(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    const std::string file = this->getFile();
    const FileEnd before = fileEnd(file);
    try {
      if (dropped_ > 0) Base::subAppend(droppedNote(event), pool);
      Base::subAppend(event, pool);
    } catch (const std::exception& error) {
      failed(file, before, reasonOf(error));
      return;
    } catch (...) {
      failed(file, before, "unknown error");
      return;
    }
    dropped_ = 0;
  }

 private:
  void failed(const std::string& file, const FileEnd& before, const std::string& reason) {
    takeBack(file, before);
    if (dropped_++ > 0) return;
    reason_ = reason;
    tellFailure("The log file " + file + " cannot be written (" + reason +
                "): its records are dropped until it can be written again.");
  }

  spi::LoggingEventPtr droppedNote(const spi::LoggingEventPtr& event) const {
    const LogString text = std::to_string(dropped_) + " log record" + (dropped_ == 1 ? "" : "s") +
                           " could not be written (" + reason_ + ") and " + (dropped_ == 1 ? "was" : "were") +
                           " dropped";
    return std::make_shared<spi::LoggingEvent>(event->getLoggerName(), Level::getWarn(), text, LOG4CXX_LOCATION);
  }

  // Records dropped since the last one written; the first drop tells the failure.
  size_t dropped_ = 0;
  std::string reason_;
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
  std::lock_guard<std::mutex> lock(failureHookMutex());
  FailureHook previous = std::move(failureHook());
  failureHook() = std::move(hook);
  return previous;
}

}  // namespace logsetup
