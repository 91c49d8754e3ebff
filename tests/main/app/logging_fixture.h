#pragma once
// The shipped logging configuration in a program folder on a small disk of its own (a tmpfs in a
// mount namespace), set up as the program sets it up: the failures it tells, and the clock its
// quiet period is measured on, which the test moves.
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace logtest {

class LoggingOnASmallDisk {
 public:
  // A disk of 256 KiB; with inodes not 0 it holds at most that many files.
  explicit LoggingOnASmallDisk(size_t inodes = 0);
  ~LoggingOnASmallDisk();
  LoggingOnASmallDisk(const LoggingOnASmallDisk&) = delete;
  LoggingOnASmallDisk& operator=(const LoggingOnASmallDisk&) = delete;

  // Configures logging from the shipped logging.properties with these lines added after its own
  // (a key given again takes the later value).
  void configure(const std::string& settings = "");

  const std::filesystem::path& folder() const { return dir_.path(); }
  testsupport::SmallDisk& disk() { return disk_; }
  std::vector<std::string> told() const;
  std::string logText() const { return testsupport::readFile(folder() / "log.txt"); }
  void advanceClock(std::chrono::seconds by) { now_ += by.count(); }

 private:
  testsupport::TempDir dir_;
  testsupport::SmallDisk disk_;
  mutable std::mutex mutex_;
  std::vector<std::string> told_;
  std::atomic<long long> now_{0};
};

// The text that tells that a log file cannot be written or opened (verb "written", "opened").
std::string failureText(const std::filesystem::path& file, const std::string& reason,
                        const std::string& verb = "written");

// The logger the records of these tests go to.
inline log4cxx::LoggerPtr menue() { return log4cxx::Logger::getLogger("Menue"); }

std::vector<std::string> linesOf(const std::string& text);

// Every line of the log is one whole record of the shipped layout, the last one ended.
void expectWholeRecords(const std::string& text);

// The note that logging resumed after records were dropped (more than one).
std::string droppedNote(size_t dropped, const std::string& reason);

// The shipped layout's pattern.
inline constexpr char kShippedPattern[] = "%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n";

// The shipped layout, and another program that appends a line to a file each time a record is
// laid out (while it writes): that file grows while the record is being written.
class OtherProgramWrites : public log4cxx::PatternLayout {
 public:
  OtherProgramWrites(const std::string& pattern, std::filesystem::path file);
  void format(log4cxx::LogString& output, const log4cxx::spi::LoggingEventPtr& event,
              log4cxx::helpers::Pool& pool) const override;
  // The lines it has written: "line N of the other program".
  size_t lines() const { return lines_; }
  void setWriting(bool writing) { writing_ = writing; }

 private:
  std::filesystem::path file_;
  bool writing_ = true;
  mutable size_t lines_ = 0;
};

// A limit on the size of every file this process writes (a test's own process, see
// testsupport::inMountNamespace): a write past it writes what fits and then fails with EFBIG
// ("File too large"), as a write to a full disk fails with ENOSPC. Lifted at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(off_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void set(off_t bytes);
  void lift();

 private:
  rlimit saved_{};
};

}  // namespace logtest
