#include "logsetup.h"

#include <apr_portable.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/fileoutputstream.h>
#include <log4cxx/helpers/loader.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/stringtokenizer.h>
#include <log4cxx/level.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/spi/loggingevent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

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
  off_t size = 0;
};

// The file open on a descriptor, which stays the file the appender writes whatever happens to its
// name meanwhile (a link pointed elsewhere, a file renamed or replaced).
FileEnd fileEnd(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, st.st_size};
}

// Cuts the file back to where it ended before the failed record, so that no part of that record
// stays to run into the next one. Only ever shorter.
void takeBack(int fd, const FileEnd& before) {
  if (!before.known) return;
  const FileEnd now = fileEnd(fd);
  if (now.known && now.size > before.size) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, before.size);
  }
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
    recordStart_ = fileEnd(openDescriptor());
    Failure failure = Failure::Write;
    try {
      if (dropped_ > 0) write(droppedNote(event), pool, failure);
      write(event, pool, failure);
    } catch (const std::exception& error) {
      failed(failure, reasonOf(error));
      return;
    } catch (...) {
      failed(failure, "unknown error");
      return;
    }
    recordStart_ = {};
    if (dropped_ > 0) wholeSince_ = currentTime();
    dropped_ = 0;
  }

  // Every file the appender opens (at the start, anew, after a rollover) passes here: the stream
  // is kept so that a failed record is measured and taken back on the file it was written to. A
  // record written to a file opened meanwhile starts where that file ended when it was opened.
  helpers::WriterPtr createWriter(helpers::OutputStreamPtr& os) override {
    stream_ = cast<helpers::FileOutputStream>(os);
    recordStart_ = fileEnd(openDescriptor());
    return Base::createWriter(os);
  }

 private:
  enum class Failure { Write, Open };

  // The descriptor of the file the appender writes, -1 when it has none open. The stream goes
  // with the writer the library closes, so a descriptor is never one the library has let go of.
  int openDescriptor() const {
    const std::shared_ptr<helpers::FileOutputStream> stream = stream_.lock();
    apr_file_t* file = stream ? stream->getFilePtr() : nullptr;
    apr_os_file_t fd = -1;
    if (!file || apr_os_file_get(&fd, file) != APR_SUCCESS) return -1;
    return fd;
  }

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

  // Opens the file again, appending: what it holds is never cut off.
  void reopen(helpers::Pool& pool) {
    this->setFileInternal(this->getFile(), true, this->getBufferedIO(), this->getBufferSize(), pool);
  }

  void failed(Failure failure, const std::string& reason) {
    takeBack(openDescriptor(), recordStart_);
    recordStart_ = {};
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

  // The stream of the file the appender writes (gone once the library closes it), and where that
  // file ended before the record being written.
  std::weak_ptr<helpers::FileOutputStream> stream_;
  FileEnd recordStart_;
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

LogString trimmed(const LogString& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == LogString::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The appenders the loggers name, as the library reads them: "log4j.rootLogger=INFO, file, second"
// (a value that starts with a comma names no level).
std::set<LogString> appenderNames(helpers::Properties& values) {
  std::set<LogString> names;
  for (const LogString& key : values.propertyNames()) {
    if (key != "log4j.rootLogger" && key != "log4j.rootCategory" && !key.starts_with("log4j.logger.") &&
        !key.starts_with("log4j.category."))
      continue;
    const LogString value = helpers::OptionConverter::findAndSubst(key, values);
    helpers::StringTokenizer tokens(value, ",");
    if (!value.empty() && value.front() != ',' && tokens.hasMoreTokens()) tokens.nextToken();
    while (tokens.hasMoreTokens()) {
      const LogString name = trimmed(tokens.nextToken());
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

// Makes the appender a guarded one when the library would make it a file appender. Its class is
// looked up as the library looks it up, so every spelling the library takes is found.
void guardAppender(helpers::Properties& values, const LogString& name, const std::filesystem::path& properties) {
  const LogString key = "log4j.appender." + name;
  const LogString className = trimmed(helpers::OptionConverter::findAndSubst(key, values));
  if (className.empty()) return;
  helpers::ObjectPtr appender;
  try {
    appender.reset(helpers::Loader::loadClass(className).newInstance());
  } catch (const std::exception&) {
  }
  if (!appender) {
    // The library makes the obsolete DailyRollingFileAppender, which it has no class for, a
    // RollingFileAppender that rolls over by its date pattern.
    if (!className.ends_with("DailyRollingFileAppender")) return;
    const LogString datePattern = helpers::OptionConverter::findAndSubst(key + ".datePattern", values);
    if (!datePattern.empty()) values.setProperty(key + ".fileDatePattern", datePattern);
    values.setProperty(key, "GuardedRollingFileAppender");
    return;
  }
  const auto isA = [&](const helpers::Class& type) { return appender->cast(type) != nullptr; };
  if (!isA(FileAppender::getStaticClass()) || isA(GuardedFileAppender::getStaticClass()) ||
      isA(GuardedRollingFileAppender::getStaticClass()))
    return;
  const bool rolls = isA(rolling::RollingFileAppender::getStaticClass());
  const char* guarded = rolls ? "GuardedRollingFileAppender" : "GuardedFileAppender";
  // Another kind of file appender would end the program when its file cannot be written: its
  // file is written by the guarded appender it derives from.
  const helpers::Class& type = appender->getClass();
  if (&type != &FileAppender::getStaticClass() && &type != &rolling::RollingFileAppender::getStaticClass())
    tellFailure("The log appender " + name + " in " + properties.string() + " is of class " + className +
                ", which could end the program when its file cannot be written: it logs as a " +
                (rolls ? "RollingFileAppender" : "FileAppender") + " instead.");
  values.setProperty(key, guarded);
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
  for (const LogString& name : appenderNames(values)) {
    guardAppender(values, name, properties);
    // A relative file ("log.txt") lies in the folder, whatever the current folder is.
    const LogString fileKey = "log4j.appender." + name + ".File";
    const std::filesystem::path file(values.getProperty(fileKey));
    if (!file.empty() && file.is_relative()) values.setProperty(fileKey, (folder / file).string());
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
