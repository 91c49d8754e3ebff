// The program's logging when the disk fills up: the shipped logging configuration set up as the
// program does, its program folder on a small disk of its own (a tmpfs in a mount namespace). A
// record that cannot be written never ends the program; it is dropped whole, the failure is told
// once while it lasts, and logging resumes when space is back. The station's FTP server logs its
// logins through it, so a client can no longer end the program by filling the disk and logging in.
#include <gtest/gtest.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FtpAccountStore.h"
#include "logsetup.h"
#include "tests/main/app/logging_fixture.h"
#include "tests/support/ftpclient.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace stationlog {
using namespace log4cxx;

// A file appender of a station's own: the guard cannot take in a class it does not know.
class StationFileAppender : public FileAppender {
 public:
  DECLARE_LOG4CXX_OBJECT(StationFileAppender)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(StationFileAppender)
  LOG4CXX_CAST_ENTRY_CHAIN(FileAppender)
  END_LOG4CXX_CAST_MAP()
};

const helpers::Class& StationFileAppender::getClass() const { return getStaticClass(); }
const helpers::Class& StationFileAppender::getStaticClass() {
  static ClazzStationFileAppender theClass;
  return theClass;
}
const helpers::ClassRegistration& StationFileAppender::registerClass() {
  static helpers::ClassRegistration registration(StationFileAppender::getStaticClass);
  return registration;
}

}  // namespace stationlog

namespace {

namespace fs = std::filesystem;
using logtest::expectWholeRecords;
using logtest::linesOf;
using logtest::LoggingOnASmallDisk;
using logtest::menue;
using namespace std::chrono_literals;

const std::string kNoSpace = "No space left on device";

// Records longer than the room left in the log file's last block, on a full disk: some still fit,
// one is cut off part-way, the rest find no room at all. Returns how many were dropped.
size_t logOnTheFullDisk(const LoggingOnASmallDisk& logging, const std::string& what) {
  constexpr size_t kRecords = 100;
  const size_t before = linesOf(logging.logText()).size();
  for (size_t i = 0; i < kRecords; ++i)
    LOG4CXX_INFO(menue(), "record " << i << " of " << what << ", long enough to need a new block soon");
  return kRecords - (linesOf(logging.logText()).size() - before);
}

// The log file in the program folder on the small disk, and the same file reached through a link
// from a folder elsewhere: the part of a record that fitted is taken back out in both.
TEST(LoggingOnAFullDisk, ARecordThatDoesNotFitIsDroppedWholeTheFailureIsToldOnceAndLoggingResumes) {
  if (!testsupport::inMountNamespace()) return;
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "log.txt a link onto the small disk" : "log.txt on the small disk");
    LoggingOnASmallDisk logging;
    testsupport::TempDir elsewhere;
    fs::path file = logging.folder() / "log.txt";
    if (link) {
      file = elsewhere.path() / "log.txt";
      fs::create_symlink(logging.folder() / "log.txt", file);
      logging.configure("log4j.appender.file.File=" + file.string());
    } else {
      logging.configure();
    }
    LOG4CXX_INFO(menue(), "before the disk is full");
    logging.disk().fill();
    const size_t dropped = logOnTheFullDisk(logging, "a run on a full disk");
    EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(file, kNoSpace)});
    const std::string full = logging.logText();
    expectWholeRecords(full);
    ASSERT_GT(dropped, 1u);

    // Space is back: the next record is written, after a note of what was dropped.
    logging.disk().free();
    LOG4CXX_INFO(menue(), "after the space is back");
    const std::string resumed = logging.logText();
    expectWholeRecords(resumed);
    ASSERT_EQ(resumed.compare(0, full.size(), full), 0);
    const std::vector<std::string> added = linesOf(resumed.substr(full.size()));
    ASSERT_EQ(added.size(), 2u) << resumed.substr(full.size());
    EXPECT_NE(added[0].find(logtest::droppedNote(dropped, kNoSpace)), std::string::npos) << added[0];
    EXPECT_NE(added[1].find("INFO  [Menue] after the space is back ("), std::string::npos) << added[1];

    // The next outage, after the log has been written whole for the quiet period, is told again.
    logging.advanceClock(logsetup::kQuietPeriod);
    logging.disk().fill();
    logOnTheFullDisk(logging, "the second outage");
    EXPECT_EQ(logging.told().size(), 2u);
    expectWholeRecords(logging.logText());
  }
}

// A peer that fills and frees the disk again and again (an upload over FTP) ends the outage as
// often as it likes: the failure is told once, and again only once the log has been written whole
// for the quiet period. Each resume still notes how many records were dropped.
TEST(LoggingOnAFullDisk, OutagesThatComeBackWithinTheQuietPeriodAreNotToldAgain) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure();
  LOG4CXX_INFO(menue(), "before the disk is full");
  for (int cycle = 0; cycle < 10; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    logging.disk().fill();
    const size_t dropped = logOnTheFullDisk(logging, "a cycle");
    ASSERT_GT(dropped, 1u);
    logging.disk().free();
    LOG4CXX_INFO(menue(), "space is back");
    const std::vector<std::string> lines = linesOf(logging.logText());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(logtest::droppedNote(dropped, kNoSpace)), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find("INFO  [Menue] space is back ("), std::string::npos) << lines.back();
    // Written whole for a second less than the quiet period.
    logging.advanceClock(logsetup::kQuietPeriod - 1s);
  }
  const std::vector<std::string> once{logtest::failureText(logging.folder() / "log.txt", kNoSpace)};
  EXPECT_EQ(logging.told(), once);
  expectWholeRecords(logging.logText());

  logging.advanceClock(1s);
  logging.disk().fill();
  logOnTheFullDisk(logging, "an outage after the quiet period");
  EXPECT_EQ(logging.told(), std::vector<std::string>(2, once[0]));
}

// A disk that stays full: a short record still fits in the log file's last block where a long one
// (longer than a block) never does, so outages end and begin again with every other record until
// the block is full. The failure is told once.
TEST(LoggingOnAFullDisk, ShortRecordsThatStillFitOnADiskThatStaysFullTellTheFailureOnce) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure();
  LOG4CXX_INFO(menue(), "before the disk is full");
  logging.disk().fill();
  for (int i = 0; i < 60; ++i) {
    LOG4CXX_INFO(menue(), "a long record " << i << ": " << std::string(5000, 'x'));
    LOG4CXX_INFO(menue(), "short " << i);
  }
  const std::string text = logging.logText();
  expectWholeRecords(text);
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_GE(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("WARN  [Menue]") != std::string::npos; }),
            2)
      << "the outage did not end and begin again:\n"
      << text;
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", kNoSpace)});
}

// The station's FTP server on the full disk: a client logs in again and again (each login is
// logged) and is served every time; its upload finds no room and is refused with 452, leaving
// nothing behind.
TEST(LoggingOnAFullDisk, TheFtpServerServesEveryLoginAndRefusesTheUploadThatFindsNoRoom) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  logging.configure();
  testsupport::ProgramFolderScope programFolder(logging.folder());
  fs::create_directories(logging.folder() / "sync");
  testsupport::TempDir upload;
  const fs::path big = upload.write("big.bin", std::string(64 * 1024, 'b'));
  CFtpAccountStore accounts;
  CUser user;
  user.m_strName = "qvz";
  user.m_strPassword = "qvz";
  user.m_strHomeDirectory = (logging.folder() / "sync").string();
  accounts.SetAccount(user);
  StationFtpServer server(accounts);
  ASSERT_TRUE(server.Start(0, 2));
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/";
  // The log file fills its last block to the end, so the first login's record finds no room.
  const size_t length = fs::file_size(logging.folder() / "log.txt");
  std::ofstream(logging.folder() / "log.txt", std::ios::app) << std::string(4095 - length % 4096, '-') << "\n";
  logging.disk().fill();

  for (int login = 0; login < 10; ++login) {
    const testsupport::CurlResult listed = testsupport::runCurl({"-sS", "--list-only", "-u", "qvz:qvz", url});
    EXPECT_EQ(listed.exitCode, 0) << "login " << login << ": " << listed.output;
  }
  const testsupport::CurlResult stored =
      testsupport::runCurl({"-sS", "-u", "qvz:qvz", "-T", big.string(), url + "big.bin"});
  EXPECT_NE(stored.exitCode, 0);
  EXPECT_NE(stored.output.find("452"), std::string::npos) << stored.output;
  EXPECT_TRUE(fs::is_empty(logging.folder() / "sync"));
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", kNoSpace)});

  // With space back the logins are logged again.
  logging.disk().free();
  EXPECT_EQ(testsupport::runCurl({"-sS", "--list-only", "-u", "qvz:qvz", url}).exitCode, 0);
  server.Stop();
  EXPECT_NE(logging.logText().find("FTP login of user \"qvz\" from 127.0.0.1"), std::string::npos);
}

// The log file is a link, and the station's admin points it at another file while the program
// runs: the appender goes on writing the file it opened, on the small disk, while another program
// appends to the file the link now names. When the small disk is full, the part of a record that
// fitted is taken back out of the file the appender writes; the other file keeps every line its
// program wrote.
TEST(LoggingOnAFullDisk, ARecordThatDoesNotFitIsTakenBackOutOfTheFileWrittenNotTheFileTheLinkNamesNow) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  testsupport::TempDir elsewhere;
  const fs::path link = elsewhere.path() / "log.txt";
  const fs::path other = elsewhere.write("other.txt", "the other program's first line\n");
  fs::create_symlink(logging.folder() / "log.txt", link);
  logging.configure("log4j.appender.file.File=" + link.string());
  LOG4CXX_INFO(menue(), "before the link is pointed elsewhere");
  fs::create_symlink(other, elsewhere.path() / "log.txt.new");
  fs::rename(elsewhere.path() / "log.txt.new", link);
  log4cxx::AppenderPtr appender = log4cxx::Logger::getRootLogger()->getAppender("file");
  ASSERT_TRUE(appender);
  const auto layout = std::make_shared<logtest::OtherProgramWrites>(logtest::kShippedPattern, other);
  appender->setLayout(layout);

  logging.disk().fill();
  const size_t dropped = logOnTheFullDisk(logging, "a run after the link moved");
  ASSERT_GT(dropped, 1u);
  expectWholeRecords(logging.logText());
  EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(link, kNoSpace)});
  logging.disk().free();
  LOG4CXX_INFO(menue(), "after the space is back");
  const std::vector<std::string> lines = linesOf(logging.logText());
  expectWholeRecords(logging.logText());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(logtest::droppedNote(dropped, kNoSpace)), std::string::npos);

  std::string expected = "the other program's first line\n";
  for (size_t line = 0; line < layout->lines(); ++line)
    expected += "line " + std::to_string(line) + " of the other program\n";
  EXPECT_EQ(testsupport::readFile(other), expected);
}

// Every file appender a logging configuration can name, in the spellings the logging library
// takes, with its rolling policies: on the full disk no record ends the program, the failure is
// told once and logging resumes with space back.
TEST(LoggingOnAFullDisk, EveryFileAppenderTheConfigurationCanNameDropsItsRecordsInsteadOfEndingTheProgram) {
  if (!testsupport::inMountNamespace()) return;
  struct Case {
    std::string label;
    // Settings added to the shipped configuration; FOLDER stands for the program folder.
    std::string settings;
  };
  const std::vector<Case> cases = {
      {"FileAppender", "log4j.appender.file=org.apache.log4j.FileAppender"},
      {"short name, any case", "log4j.appender.file= fileappender "},
      {"the shipped RollingFileAppender", ""},
      {"RollingFileAppender, fixed window by size",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.FixedWindowRollingPolicy\n"
       "log4j.appender.file.rollingPolicy.FileNamePattern=FOLDER/log.txt.%i\n"
       "log4j.appender.file.triggeringPolicy=org.apache.log4j.rolling.SizeBasedTriggeringPolicy\n"
       "log4j.appender.file.triggeringPolicy.MaxFileSize=1000000"},
      {"RollingFileAppender, by time",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
       "log4j.appender.file.rollingPolicy.FileNamePattern=FOLDER/log.%d{yyyy-MM-dd}.txt"},
      {"DailyRollingFileAppender",
       "log4j.appender.file=org.apache.log4j.DailyRollingFileAppender\n"
       "log4j.appender.file.datePattern='.'yyyy-MM-dd"},
      {"DailyRollingFileAppender, short name", "log4j.appender.file=DailyRollingFileAppender"},
      {"a class named by a variable",
       "logClass=org.apache.log4j.DailyRollingFileAppender\nlog4j.appender.file=${logClass}"},
      {"an appender name with dots",
       "log4j.rootLogger=INFO, station.file\n"
       "log4j.appender.station.file=org.apache.log4j.DailyRollingFileAppender\n"
       "log4j.appender.station.file.File=log.txt\n"
       "log4j.appender.station.file.layout=org.apache.log4j.PatternLayout\n"
       "log4j.appender.station.file.layout.ConversionPattern=%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoggingOnASmallDisk logging;
    std::string settings = c.settings;
    for (size_t at = settings.find("FOLDER"); at != std::string::npos; at = settings.find("FOLDER"))
      settings.replace(at, 6, logging.folder().string());
    logging.configure(settings);
    LOG4CXX_INFO(menue(), "before the disk is full");
    logging.disk().fill();
    ASSERT_GT(logOnTheFullDisk(logging, c.label), 1u);
    EXPECT_EQ(logging.told(), std::vector<std::string>{logtest::failureText(logging.folder() / "log.txt", kNoSpace)});
    expectWholeRecords(logging.logText());
    logging.disk().free();
    LOG4CXX_INFO(menue(), "after the space is back");
    expectWholeRecords(logging.logText());
    EXPECT_NE(linesOf(logging.logText()).back().find("INFO  [Menue] after the space is back ("), std::string::npos);
  }
}

// A file appender class the guard cannot take in is refused at the start, and its file is written
// by a guarded appender: the full disk drops records instead of ending the program.
TEST(LoggingOnAFullDisk, AFileAppenderClassTheGuardCannotTakeInIsRefusedAndItsFileIsWrittenGuarded) {
  if (!testsupport::inMountNamespace()) return;
  stationlog::StationFileAppender::registerClass();
  LoggingOnASmallDisk logging;
  logging.configure("log4j.appender.file=StationFileAppender");
  const std::vector<std::string> refused = logging.told();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "The log appender file in line 10 of " + (logging.folder() / "logging.properties").string() +
                            " is of class StationFileAppender, which could end the program when its file cannot "
                            "be written: it logs as a FileAppender instead.");
  LOG4CXX_INFO(menue(), "before the disk is full");
  logging.disk().fill();
  ASSERT_GT(logOnTheFullDisk(logging, "a refused class"), 1u);
  EXPECT_EQ(logging.told(),
            (std::vector<std::string>{refused[0], logtest::failureText(logging.folder() / "log.txt", kNoSpace)}));
  expectWholeRecords(logging.logText());
}

}  // namespace
