#pragma once
// The shipped logging configuration in a program folder on a small disk of its own (a tmpfs in a
// mount namespace), set up as the program sets it up: the failures it tells, and the clock its
// quiet period is measured on, which the test moves.
#include <log4cxx/logger.h>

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

}  // namespace logtest
