// The program's log file written by others as well: another program that appends to it, a second
// appender of the same configuration on the same file, and a rollover in the middle of a record.
// A record that fails is taken back only where its bytes are the file's last; no byte another
// writer wrote is ever taken, and every record is either in the file whole or counted as dropped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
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

const std::string kTooLarge = "File too large";

// The shipped appender's layout replaced by one whose other program appends to the log file itself.
std::shared_ptr<logtest::OtherProgramWrites> anotherProgramOnTheLog(const LoggingOnASmallDisk& logging) {
  const log4cxx::AppenderPtr appender = log4cxx::Logger::getRootLogger()->getAppender("file");
  EXPECT_TRUE(appender);
  auto layout = std::make_shared<logtest::OtherProgramWrites>(logtest::kShippedPattern, logging.folder() / "log.txt");
  if (appender) appender->setLayout(layout);
  return layout;
}

// The other program appends its line while the record is being written, before the record's bytes;
// the record then fails part-way. Its part is taken back, the other program's line stays.
TEST(LoggingBesideAnotherWriter, ARecordThatFailsPartWayTakesBackItsOwnBytesAndNotTheLineWrittenBeforeThem) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure();
  LOG4CXX_INFO(menue(), "before the other program writes");
  const std::string before = logging.logText();
  const auto other = anotherProgramOnTheLog(logging);
  const std::string otherLine = "line 0 of the other program\n";
  {
    // Room for the other program's line and 40 bytes of the record.
    logtest::FileSizeLimit limit(static_cast<off_t>(before.size() + otherLine.size() + 40));
    LOG4CXX_INFO(menue(), "a record that does not fit");
  }
  EXPECT_EQ(logging.logText(), before + otherLine);
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", kTooLarge)});

  other->setWriting(false);
  LOG4CXX_INFO(menue(), "after the limit is lifted");
  const std::string text = logging.logText();
  ASSERT_EQ(text.compare(0, before.size() + otherLine.size(), before + otherLine), 0) << text;
  const std::vector<std::string> added = linesOf(text.substr(before.size() + otherLine.size()));
  ASSERT_EQ(added.size(), 2u) << text;
  EXPECT_NE(added[0].find("WARN  [Menue] 1 log record could not be written (File too large) and was dropped ("),
            std::string::npos)
      << added[0];
  EXPECT_NE(added[1].find("INFO  [Menue] after the limit is lifted ("), std::string::npos) << added[1];
}

// Another program appends its line right after the part of the record that fitted, before the
// record's failure is seen: nothing is cut (the other line would go with it), and the record is
// counted as dropped.
std::string gOtherFile;
int gWrites = 0;
void letTheOtherProgramAppend() {
  const int other = ::open(gOtherFile.c_str(), O_WRONLY | O_APPEND);
  const std::string line = "the other program's line\n";
  EXPECT_EQ(::write(other, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(other);
}
// The shipped logging with a first record, the other program set to append to its file; the log's
// text so far.
std::string logBesideTheOtherProgram(LoggingOnASmallDisk& logging) {
  logging.configure();
  LOG4CXX_INFO(menue(), "before the other program writes");
  gOtherFile = (logging.folder() / "log.txt").string();
  gWrites = 0;
  return logging.logText();
}
ssize_t writeAPartThenLetTheOtherProgramAppend(int fd, const void* data, size_t size) {
  if (gWrites++ > 0) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t part = ::write(fd, data, size / 2);
  letTheOtherProgramAppend();
  return part;
}

TEST(LoggingBesideAnotherWriter, ARecordWhosePartAnotherProgramAppendedAfterIsNotCutAndCountsAsDropped) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  const std::string before = logBesideTheOtherProgram(logging);
  logsetup::setWriteCallForTest(writeAPartThenLetTheOtherProgramAppend);
  LOG4CXX_INFO(menue(), "a record that fails part-way");
  logsetup::setWriteCallForTest(nullptr);
  const std::string text = logging.logText();
  const std::vector<std::string> lines = linesOf(text.substr(before.size()));
  ASSERT_EQ(lines.size(), 1u) << text;
  // The part that fitted, and the other program's line after it, whole.
  EXPECT_NE(lines[0].find("INFO  [Menue] a record"), std::string::npos) << lines[0];
  EXPECT_TRUE(text.ends_with("the other program's line\n")) << text;
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(gOtherFile, std::strerror(ENOSPC))});

  LOG4CXX_INFO(menue(), "after the space is back");
  const std::vector<std::string> added = linesOf(logging.logText().substr(text.size()));
  ASSERT_EQ(added.size(), 2u) << logging.logText();
  EXPECT_NE(
      added[0].find("WARN  [Menue] 1 log record could not be written (No space left on device) and was dropped ("),
      std::string::npos)
      << added[0];
  EXPECT_NE(added[1].find("INFO  [Menue] after the space is back ("), std::string::npos) << added[1];
}

// The record goes out in parts: 20 bytes, then another program appends its line, then 20 bytes
// more, and then the rest, whose write fails (the disk full) or goes out. The record is no longer
// whole in the file: nothing is cut (a cut would take the other program's line with the parts),
// and the record counts as dropped either way.
const std::string kSplitReason = "another writer wrote into the file between its parts";
bool gRestFails = false;
ssize_t writeInPartsAroundTheOtherProgramsLine(int fd, const void* data, size_t size) {
  const int part = gWrites++;
  if (part == 2 && gRestFails) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t written = ::write(fd, data, part < 2 ? std::min<size_t>(size, 20) : size);
  if (part == 0) letTheOtherProgramAppend();
  return written;
}

TEST(LoggingBesideAnotherWriter, ARecordWhosePartsTheOtherProgramsLineSeparatesIsNotCutAndCountsAsDropped) {
  if (!testsupport::inMountNamespace()) return;
  for (const bool restFails : {true, false}) {
    SCOPED_TRACE(restFails ? "the rest fails" : "the rest goes out");
    LoggingOnASmallDisk logging;
    const std::string before = logBesideTheOtherProgram(logging);
    gRestFails = restFails;
    logsetup::setWriteCallForTest(writeInPartsAroundTheOtherProgramsLine);
    LOG4CXX_INFO(menue(), "a record that goes out in parts");
    logsetup::setWriteCallForTest(nullptr);
    const std::string text = logging.logText();
    ASSERT_EQ(text.compare(0, before.size(), before), 0) << text;
    const std::string added = text.substr(before.size());
    // The first part, the other program's line, the second part (and the rest where it went out).
    EXPECT_EQ(added.find("the other program's line\n"), 20u) << added;
    if (restFails)
      EXPECT_EQ(added.size(), 20u + 25 + 20) << added;
    else
      EXPECT_TRUE(added.find("that goes out in parts (") != std::string::npos && added.ends_with(")\n")) << added;
    EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(gOtherFile, kSplitReason)});

    LOG4CXX_INFO(menue(), "after the record in parts");
    const std::vector<std::string> next = linesOf(logging.logText().substr(text.size()));
    ASSERT_EQ(next.size(), 2u) << logging.logText();
    EXPECT_NE(next[0].find("WARN  [Menue] 1 log record could not be written (" + kSplitReason + ") and was dropped ("),
              std::string::npos)
        << next[0];
    EXPECT_NE(next[1].find("INFO  [Menue] after the record in parts ("), std::string::npos) << next[1];
  }
}

// Two appenders of one configuration on log.txt: "a" takes the records of every logger, "b" only
// those of logger B.
std::string twoAppendersOnTheLog(const std::string& settings = "") {
  std::string text = "log4j.rootLogger=INFO, a\nlog4j.logger.B=INFO, b\nlog4j.additivity.B=false\n";
  for (const std::string name : {"a", "b"})
    text += "log4j.appender." + name + "=org.apache.log4j.FileAppender\nlog4j.appender." + name +
            ".File=log.txt\nlog4j.appender." + name + ".layout=org.apache.log4j.PatternLayout\nlog4j.appender." + name +
            ".layout.ConversionPattern=" + name + " %m%n\n" + settings;
  return text;
}

// Appenders that open the file without appending (Append false truncates it at their start) each
// write after the other's records, never over them.
TEST(LoggingBesideAnotherWriter, TwoAppendersThatDoNotAppendWriteEachAfterTheOthersRecords) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure(twoAppendersOnTheLog("log4j.appender.a.Append=false\nlog4j.appender.b.Append=false\n"));
  LOG4CXX_INFO(menue(), "the first record");
  LOG4CXX_INFO(log4cxx::Logger::getLogger("B"), "the second record");
  LOG4CXX_INFO(menue(), "the third record");
  EXPECT_EQ(logging.logText(), "a the first record\nb the second record\na the third record\n");
}

// Appender a's record goes out in two writes: the first writes half of it, the second fails. In
// between, appender b logs a record on another thread. b's record waits until a has taken its half
// back: it is in the file whole, on a line of its own, and a's record is counted as dropped.
struct Interleaving {
  std::mutex mutex;
  std::condition_variable changed;
  int fileOfA = -1;
  int writesOfA = 0;
  bool wroteB = false;
  std::thread b;
};
Interleaving* gInterleaving = nullptr;

ssize_t writeHalfOfALetBLogThenFail(int fd, const void* data, size_t size) {
  Interleaving& run = *gInterleaving;
  std::unique_lock<std::mutex> lock(run.mutex);
  if (run.fileOfA < 0) run.fileOfA = fd;
  if (fd != run.fileOfA) {
    lock.unlock();
    const ssize_t written = ::write(fd, data, size);
    lock.lock();
    run.wroteB = true;
    run.changed.notify_all();
    return written;
  }
  if (run.writesOfA++ > 0) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t half = ::write(fd, data, size / 2);
  run.b = std::thread([] { LOG4CXX_INFO(log4cxx::Logger::getLogger("B"), "the record of b"); });
  // b writes at once unless a holds the file; then it waits for a, and a goes on after a while.
  run.changed.wait_for(lock, std::chrono::seconds(1), [&] { return run.wroteB; });
  return half;
}

TEST(LoggingBesideAnotherWriter, ARecordOfTheOtherAppenderWaitsUntilAFailedRecordIsTakenBack) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure(twoAppendersOnTheLog());
  LOG4CXX_INFO(menue(), "before");
  Interleaving run;
  gInterleaving = &run;
  logsetup::setWriteCallForTest(writeHalfOfALetBLogThenFail);
  LOG4CXX_INFO(menue(), "the record of a, which fails part-way");
  if (run.b.joinable()) run.b.join();
  logsetup::setWriteCallForTest(nullptr);
  gInterleaving = nullptr;
  EXPECT_EQ(run.writesOfA, 2);
  EXPECT_TRUE(run.wroteB);
  LOG4CXX_INFO(menue(), "after");
  EXPECT_EQ(logging.logText(),
            "a before\nb the record of b\n"
            "a 1 log record could not be written (No space left on device) and was dropped\na after\n");
  EXPECT_EQ(logging.told(),
            std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", std::strerror(ENOSPC))});
}

// Two appenders of one configuration on the same log.txt, four threads logging through both while
// the disk fills and frees again and again: every record of each appender is either in the file,
// a whole line, or counted in that appender's notes of dropped records.
TEST(LoggingOnAFlappingDisk, TwoAppendersOnOneFileKeepEveryRecordWholeOrCountItAsDropped) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  std::string settings = "log4j.rootLogger=INFO, a, b\n";
  for (const std::string name : {"a", "b"})
    settings += "log4j.appender." + name + "=org.apache.log4j.FileAppender\nlog4j.appender." + name +
                ".File=log.txt\nlog4j.appender." + name + ".layout=org.apache.log4j.PatternLayout\nlog4j.appender." +
                name + ".layout.ConversionPattern=" + name + " %m%n\n";
  logging.configure(settings);

  static const std::regex record(R"(([ab]) (t\d r\d+ x+|the end))");
  static const std::regex note(R"(([ab]) (\d+) log records? could not be written \([^)]*\) and (was|were) dropped)");
  constexpr int kThreads = 4;
  constexpr int kRecords = 250;
  size_t droppedInAll = 0;
  // Rounds that each fit on the disk; the log is emptied between them.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<bool> done{false};
    // Fills the disk and frees it again, over and over, while the records are logged.
    std::thread flapper([&] {
      while (!done.load()) {
        logging.disk().fill();
        logging.disk().free();
      }
    });
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t)
      loggers.emplace_back([t] {
        for (int r = 0; r < kRecords; ++r)
          LOG4CXX_INFO(menue(), "t" << t << " r" << r << " " << std::string(40 + (r * 7 + t) % 50, 'x'));
      });
    for (std::thread& logger : loggers) logger.join();
    done = true;
    flapper.join();
    // With space back each appender notes what it dropped last.
    LOG4CXX_INFO(menue(), "the end");

    std::map<std::string, std::set<std::string>> written;
    std::map<std::string, size_t> dropped;
    for (const std::string& line : linesOf(logging.logText())) {
      std::smatch match;
      if (std::regex_match(line, match, record)) {
        EXPECT_TRUE(written[match[1]].insert(match[2]).second) << "twice: " << line;
      } else if (std::regex_match(line, match, note)) {
        dropped[match[1]] += std::stoul(match[2]);
      } else {
        ADD_FAILURE() << "not a whole record: " << line;
      }
    }
    for (const std::string name : {"a", "b"}) {
      SCOPED_TRACE("appender " + name);
      EXPECT_EQ(written[name].size() + dropped[name], static_cast<size_t>(kThreads * kRecords + 1));
      EXPECT_TRUE(written[name].count("the end"));
      droppedInAll += dropped[name];
    }
    fs::resize_file(logging.folder() / "log.txt", 0);
  }
  EXPECT_GT(droppedInAll, 0u) << "the disk never took a record";
}

// A record that rolls the log over between the note of dropped records and its own text, and then
// fails part-way in the new file, after another program has appended its line to each: the note
// goes with the record to the new file, their part is taken back there and the other lines stay.
TEST(LoggingToARolledOverFile, ARecordThatFailsInTheFileItsRolloverOpenedTakesBackOnlyItsOwnBytesThere) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure("log4j.appender.file.MaxFileSize=8KB\nlog4j.appender.file.MaxBackupIndex=1");
  const fs::path file = logging.folder() / "log.txt";
  const auto rolling =
      log4cxx::cast<log4cxx::rolling::RollingFileAppender>(log4cxx::Logger::getRootLogger()->getAppender("file"));
  ASSERT_TRUE(rolling);
  for (int i = 0; fs::file_size(file) < 7000; ++i) LOG4CXX_INFO(menue(), "record " << i << " before the rollover");
  const std::string before = logging.logText();
  // The limit at the file's end: records are dropped whole, and the appender counts their length
  // towards its size limit. They bring that count 60 bytes short of the limit: the next note of
  // dropped records crosses it, and the record after the note rolls the log over.
  logtest::FileSizeLimit limit(static_cast<off_t>(before.size()));
  size_t dropped = 0;
  const auto dropRecord = [&](size_t length) {
    const size_t from = rolling->getFileLength();
    LOG4CXX_INFO(menue(), std::string(length, 'd'));
    ++dropped;
    return rolling->getFileLength() - from;
  };
  dropRecord(1);
  // A record after a drop goes with a note of the drops: "1 log record ... was dropped" now, two
  // bytes longer with "2 log records ... were dropped" for the record that brings the count there.
  const size_t withNote = dropRecord(1);
  const size_t target = 8 * 1024 - 60;
  ASSERT_LT(rolling->getFileLength() + withNote + 2, target);
  dropRecord(target - rolling->getFileLength() - withNote - 1);
  ASSERT_EQ(rolling->getFileLength(), target);
  EXPECT_EQ(logging.logText(), before);

  // Room in the old file for the note; in the new file for the other program's line and part of
  // the record.
  limit.set(static_cast<off_t>(before.size() + 300));
  const auto other = anotherProgramOnTheLog(logging);
  // Longer than the room in the new file, short of its size limit (no second rollover follows).
  LOG4CXX_INFO(menue(), "a long record " << std::string(7300, 'l'));
  ++dropped;
  other->setWriting(false);
  limit.lift();
  // The other program wrote its first line while the note was laid out, before the rollover.
  EXPECT_EQ(testsupport::readFile(logging.folder() / "log.txt.1"), before + "line 0 of the other program\n");
  EXPECT_EQ(logging.logText(), "line 1 of the other program\n");

  LOG4CXX_INFO(menue(), "after the limit is lifted");
  const std::vector<std::string> lines = linesOf(logging.logText());
  ASSERT_EQ(lines.size(), 3u) << logging.logText();
  EXPECT_NE(lines[1].find(logtest::droppedNote(dropped, kTooLarge)), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("INFO  [Menue] after the limit is lifted ("), std::string::npos) << lines[2];
  EXPECT_EQ(testsupport::readFile(logging.folder() / "log.txt.1"), before + "line 0 of the other program\n");
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(file, kTooLarge)});
}

}  // namespace
