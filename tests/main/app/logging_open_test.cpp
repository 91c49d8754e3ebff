// The program's logging when its file cannot be opened: at the start (a read-only log folder), or
// anew after a rollover (no inode left for the new file). Each record tries to open the file again;
// the failure is told once, as a full disk is, and logging resumes by itself when the file can be
// opened, with a note of what was dropped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logsetup.h"
#include "tests/main/app/logging_fixture.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using logtest::expectWholeRecords;
using logtest::linesOf;
using logtest::LoggingOnASmallDisk;
using logtest::menue;
using namespace std::chrono_literals;

// The shipped rolling appender and the plain file appender.
TEST(LoggingToAFileThatCannotBeOpened, AReadOnlyLogFolderIsToldOnceAndLoggingResumesWhenItIsWritable) {
  if (!testsupport::inMountNamespace()) return;
  for (const std::string appender : {"org.apache.log4j.RollingFileAppender", "org.apache.log4j.FileAppender"}) {
    SCOPED_TRACE(appender);
    LoggingOnASmallDisk logging;
    logging.disk().setReadOnly(true);
    logging.configure("log4j.appender.file=" + appender);
    for (int i = 0; i < 5; ++i) LOG4CXX_INFO(menue(), "record " << i << " while the folder is read-only");
    const std::string readOnly = "Read-only file system";
    EXPECT_EQ(logging.told(),
              std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", readOnly, "opened")});
    EXPECT_FALSE(fs::exists(logging.folder() / "log.txt"));

    logging.disk().setReadOnly(false);
    LOG4CXX_INFO(menue(), "the folder is writable again");
    LOG4CXX_INFO(menue(), "and stays so");
    const std::string text = logging.logText();
    expectWholeRecords(text);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[0].find(logtest::droppedNote(5, readOnly)), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("INFO  [Menue] the folder is writable again ("), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("INFO  [Menue] and stays so ("), std::string::npos) << lines[2];
    EXPECT_EQ(logging.told().size(), 1u);
  }
}

// While log.txt cannot be opened each record tries it again: a named pipe put at its name
// meanwhile is never opened (the library's open would wait for a reader, or its records would go
// into the pipe); its records are dropped, and once a plain file can be made there again logging
// resumes with a note of what was dropped.
TEST(LoggingToAFileThatCannotBeOpened, ANamedPipePutAtItsNameMeanwhileIsNeverOpened) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.disk().setReadOnly(true);
  logging.configure();
  const fs::path file = logging.folder() / "log.txt";
  LOG4CXX_INFO(menue(), "a record while the folder is read-only");
  logging.disk().setReadOnly(false);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  // A reader, so that an open of the pipe would not wait and its records would show.
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (int i = 0; i < 3; ++i) LOG4CXX_INFO(menue(), "record " << i << " with a named pipe at the log's name");
  char byte = 0;
  EXPECT_LT(::read(reader, &byte, 1), 1) << "a record went into the named pipe";
  ::close(reader);
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(file, "Read-only file system", "opened")});

  fs::remove(file);
  LOG4CXX_INFO(menue(), "a plain file can be made again");
  const std::vector<std::string> lines = linesOf(logging.logText());
  ASSERT_EQ(lines.size(), 2u) << logging.logText();
  EXPECT_NE(lines[0].find(logtest::droppedNote(4, "Read-only file system")), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("INFO  [Menue] a plain file can be made again ("), std::string::npos) << lines[1];
}

// The rollover at the size limit renames log.txt to log.txt.1 and finds no inode for the new
// log.txt: the records are dropped and it is told once; with inodes free again the next record
// opens a new log.txt. log.txt.1 keeps every record written before, whole.
TEST(LoggingToAFileThatCannotBeOpened, ARolloverThatFindsNoInodeForTheNewFileIsToldOnceAndANewFileFollows) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging(16);
  logging.configure("log4j.appender.file.MaxFileSize=20KB");
  const fs::path file = logging.folder() / "log.txt";
  // The next record after these starts the rollover.
  for (int i = 0; fs::file_size(file) < 20 * 1024; ++i) LOG4CXX_INFO(menue(), "record " << i << " before the rollover");
  const std::string before = logging.logText();
  logging.disk().takeInodes();
  for (int i = 0; i < 4; ++i) LOG4CXX_INFO(menue(), "record " << i << " with no inode left");
  const std::string noSpace = "No space left on device";
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(file, noSpace, "opened")});
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testsupport::readFile(logging.folder() / "log.txt.1"), before);

  logging.disk().free();
  LOG4CXX_INFO(menue(), "inodes are free again");
  const std::string text = logging.logText();
  expectWholeRecords(text);
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_NE(lines[0].find(logtest::droppedNote(4, noSpace)), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("INFO  [Menue] inodes are free again ("), std::string::npos) << lines[1];
  EXPECT_EQ(testsupport::readFile(logging.folder() / "log.txt.1"), before);
  EXPECT_EQ(logging.told().size(), 1u);
}

// Outages of one log with two causes in turn: records that find no block on a full disk, then a
// rollover that finds no inode for the new file. Each outage ends with space back, and the log is
// written whole for less than the quiet period each time: the first failure is told and none of
// the others, whatever its cause. After the quiet period the next failure is told, with its cause.
TEST(LoggingToAFileThatCannotBeOpened, FailuresWithCausesInTurnAreToldOncePerQuietPeriod) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging(32);
  logging.configure("log4j.appender.file.MaxFileSize=8KB\nlog4j.appender.file.MaxBackupIndex=20");
  const fs::path file = logging.folder() / "log.txt";
  const std::string noSpace = "No space left on device";
  int record = 0;
  // Fills log.txt up to the size limit: the next record starts a rollover.
  const auto logUpToTheRollover = [&] {
    while (fs::file_size(file) < 8 * 1024) LOG4CXX_INFO(menue(), "record " << record++ << " before the rollover");
  };
  const auto rolloverWithNoInode = [&] {
    logUpToTheRollover();
    logging.disk().takeInodes();
    for (int i = 0; i < 3; ++i) LOG4CXX_INFO(menue(), "record " << record++ << " with no inode left");
    EXPECT_FALSE(fs::exists(file));
    logging.disk().free();
    LOG4CXX_INFO(menue(), "inodes are free again");
  };
  LOG4CXX_INFO(menue(), "before the first outage");
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    logging.disk().fill();
    for (int i = 0; i < 40; ++i)
      LOG4CXX_INFO(menue(), "record " << record++ << " on a full disk, long enough to need a new block soon");
    logging.disk().free();
    LOG4CXX_INFO(menue(), "space is back");
    logging.advanceClock(logsetup::kQuietPeriod - 1s);
    rolloverWithNoInode();
    logging.advanceClock(logsetup::kQuietPeriod - 1s);
    expectWholeRecords(logging.logText());
  }
  const std::string written = logtest::failureText(file, noSpace, "written");
  EXPECT_EQ(logging.told(), std::vector<std::string>{written});

  logging.advanceClock(1s);
  rolloverWithNoInode();
  EXPECT_EQ(logging.told(), (std::vector<std::string>{written, logtest::failureText(file, noSpace, "opened")}));
}

}  // namespace
