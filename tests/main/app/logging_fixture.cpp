/*
 * Drives the real logging setup against a disk that can run out of room, and words the texts its
 * results are compared with. Construction mounts the disk, copies the shipped configuration onto
 * it and installs a failure hook and a clock; configure() must follow before records reach
 * log.txt. Failures then collect in a list under a mutex, while the log itself is read back from
 * the disk.
 */
#include "tests/main/app/logging_fixture.h"

#include <gtest/gtest.h>
#include <log4cxx/logmanager.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "logsetup.h"

namespace logtest {

namespace fs = std::filesystem;

LoggingOnASmallDisk::LoggingOnASmallDisk(size_t inodes) : disk_(dir_.path(), 256 * 1024, inodes) {
  fs::copy_file(fs::path(TALVIR_SOURCE_DIR) / "dist/logging.properties", folder() / "logging.properties");
  logsetup::setFailureHook([this](const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    told_.push_back(text);
  });
  // Time starts at 0 s and moves only through advanceClock, so no test waits for real time.
  logsetup::setClock([this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(now_.load())); });
}

// Both callbacks capture this, so they are removed before the members they use are destroyed.
LoggingOnASmallDisk::~LoggingOnASmallDisk() {
  logsetup::setFailureHook(nullptr);
  logsetup::setClock(nullptr);
  log4cxx::LogManager::resetConfiguration();
}

void LoggingOnASmallDisk::configure(const std::string& settings) {
  // The temporary stream closes at the end of this statement, so the added lines are on disk
  // before the configuration is read.
  if (!settings.empty()) std::ofstream(folder() / "logging.properties", std::ios::app) << settings << "\n";
  EXPECT_TRUE(logsetup::configureFromFile(folder() / "logging.properties", folder()));
}

std::vector<std::string> LoggingOnASmallDisk::told() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return told_;
}

std::string failureText(const fs::path& file, const std::string& reason, const std::string& verb) {
  return "The log file " + file.string() + " cannot be " + verb + " (" + reason +
         "): its records are dropped until it can be " + verb + " again.";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // An unended last line is returned too: "a\nb" and "a\nb\n" both give two lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void expectWholeRecords(const std::string& text) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  static const std::regex record(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} (INFO |WARN ) \[Menue\] [^\n]* \([^ ]+:\d+\))");
  for (const std::string& line : linesOf(text)) EXPECT_TRUE(std::regex_match(line, record)) << line;
}

std::string droppedNote(size_t dropped, const std::string& reason) {
  return "WARN  [Menue] " + std::to_string(dropped) + " log records could not be written (" + reason +
         ") and were dropped";
}

OtherProgramWrites::OtherProgramWrites(const std::string& pattern, fs::path file)
    : PatternLayout(pattern), file_(std::move(file)) {}

void OtherProgramWrites::format(log4cxx::LogString& output, const log4cxx::spi::LoggingEventPtr& event,
                                log4cxx::helpers::Pool& pool) const {
  // Runs while the record is laid out, so this line reaches the file before the record's own
  // bytes.
  if (writing_) std::ofstream(file_, std::ios::app) << "line " << lines_++ << " of the other program\n";
  PatternLayout::format(output, event, pool);
}

FileSizeLimit::FileSizeLimit(off_t bytes) {
  // By default this signal ends the process; ignored, it leaves the write to fail with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
  set(bytes);
}

FileSizeLimit::~FileSizeLimit() { lift(); }

void FileSizeLimit::set(off_t bytes) {
  // Only the soft limit changes; the kept hard limit lets lift() raise it again without
  // privileges.
  rlimit limit = saved_;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

void FileSizeLimit::lift() { EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_), 0); }

}  // namespace logtest
