// What a logging configuration may name that the logging library reads its own way: an appender
// class it cannot make, configurations that give an appender no working log file, and a log file
// named through a variable.
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <stdlib.h>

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
using logtest::LoggingOnASmallDisk;
using logtest::menue;

// A class the library cannot make (it would leave the appender out, the file unwritten and told
// nowhere) is told at the start, and its file is written by a guarded FileAppender: on the full
// disk its records are dropped and that is told as well.
TEST(LoggingWithAClassTheLibraryCannotMake, IsToldAtTheStartAndItsFileIsWrittenGuarded) {
  if (!testsupport::inMountNamespace()) return;
  for (const std::string className :
       {"org.apache.log4j.NoSuchAppender", "dailyrollingfileappender", "org.apache.log4j.DAILYROLLINGFILEAPPENDER"}) {
    SCOPED_TRACE(className);
    LoggingOnASmallDisk logging;
    logging.configure("log4j.appender.file=" + className + "\nlog4j.appender.file.datePattern='.'yyyy-MM-dd");
    const fs::path file = logging.folder() / "log.txt";
    const std::string told = "The log appender file in line 10 of " +
                             (logging.folder() / "logging.properties").string() + " is of class " + className +
                             ", which the logging library cannot make: it logs to " + file.string() +
                             " as a FileAppender instead.";
    ASSERT_EQ(logging.told(), std::vector<std::string>{told});
    LOG4CXX_INFO(menue(), "the first record");
    expectWholeRecords(logging.logText());
    EXPECT_NE(logging.logText().find("INFO  [Menue] the first record ("), std::string::npos);

    logging.disk().fill();
    for (int i = 0; i < 100; ++i) LOG4CXX_INFO(menue(), "record " << i << " of a run on the full disk, long enough");
    expectWholeRecords(logging.logText());
    EXPECT_EQ(logging.told(), (std::vector<std::string>{told, logtest::failureText(file, "No space left on device")}));
  }
}

// Every configuration of a logger's appender from which the library would make no working log
// file: each is told once at the start, naming what is wrong and the line of logging.properties
// that says it, and the records go whole, in the shipped layout, to the appender's own file or,
// when it names none, to log.txt in the program folder. A rolling appender whose policy names its
// file, and an option spelt in another case, are no fault and are told nothing.
TEST(LoggingWithoutAWorkingLogFile, IsToldWithItsLineAndLogsToItsFileOrLogTxt) {
  const std::string root = "log4j.rootLogger=INFO, file\n";
  const std::string layout =
      "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
      "log4j.appender.file.layout.ConversionPattern=%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n\n";
  const std::string fileAppender = "log4j.appender.file=org.apache.log4j.FileAppender\n";
  const std::string own = "log4j.appender.file.File=own.txt\n";
  struct Case {
    const char* what;
    std::string configuration;
    std::string told;  // after "The log appender file ", with P for the configuration and F for the folder
    const char* file;  // where the records go, in the folder
  };
  const std::vector<Case> cases = {
      {"a class that is not an appender", root + "log4j.appender.file=org.apache.log4j.PatternLayout\n" + own + layout,
       "in line 2 of P is of class org.apache.log4j.PatternLayout, which is not an appender: it logs to F/own.txt as "
       "a FileAppender instead.",
       "own.txt"},
      {"a class that is not an appender, on two lines, naming no file",
       "# comment\n" + root + "log4j.appender.file=org.apache.log4j.\\\n    PatternLayout\n" + layout,
       "in line 3 of P is of class org.apache.log4j.PatternLayout, which is not an appender: it logs to F/log.txt as "
       "a FileAppender instead.",
       "log.txt"},
      {"a class the library cannot make, naming no file", root + "log4j.appender.file=NoSuchConsoleAppender\n" + layout,
       "in line 2 of P is of class NoSuchConsoleAppender, which the logging library cannot make: it logs to F/log.txt "
       "as a FileAppender instead.",
       "log.txt"},
      {"no class line", root + own + layout,
       "named in line 1 of P has no class (no line log4j.appender.file): it logs to F/own.txt as a FileAppender "
       "instead.",
       "own.txt"},
      {"an empty class line", root + "log4j.appender.file=  \n" + layout,
       "in line 2 of P names no class: it logs to F/log.txt as a FileAppender instead.", "log.txt"},
      {"a file appender with no File line", root + fileAppender + layout,
       "in line 2 of P names no file (no line log4j.appender.file.File): it logs to F/log.txt.", "log.txt"},
      {"a file appender with an empty File line", root + fileAppender + "log4j.appender.file.File=\n" + layout,
       "in line 3 of P names an empty file: it logs to F/log.txt.", "log.txt"},
      {"a file appender whose File is an unset variable",
       root + fileAppender + layout + "log4j.appender.file.File=${TALVIR_TEST_UNSET}\n",
       "in line 5 of P names an empty file: it logs to F/log.txt.", "log.txt"},
      {"a rolling appender with no File line",
       root + "log4j.appender.file=org.apache.log4j.RollingFileAppender\nlog4j.appender.file.MaxFileSize=5MB\n" +
           layout,
       "in line 2 of P names no file (no line log4j.appender.file.File): it logs to F/log.txt.", "log.txt"},
      {"no layout line", root + fileAppender + own,
       "in line 2 of P has no layout (no line log4j.appender.file.layout): it lays its records out as "
       "%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n instead.",
       "own.txt"},
      {"a layout that is not a layout",
       root + fileAppender + own + "log4j.appender.file.layout=org.apache.log4j.Level\n",
       "in line 4 of P has a layout of class org.apache.log4j.Level, which is not a layout the logging library can "
       "make: it lays its records out as %d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n instead.",
       "own.txt"},
      {"the File option spelt in small letters", root + fileAppender + "log4j.appender.file.file=own.txt\n" + layout,
       "", "own.txt"},
      {"a rolling policy that names the file",
       root +
           "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
           "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
           "log4j.appender.file.rollingPolicy.FileNamePattern=F/by-date-%d{yyyy}.txt\n" +
           layout,
       "", nullptr},
  };
  ::unsetenv("TALVIR_TEST_UNSET");
  const fs::path before = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    // Whatever the library writes by a name of its own making, or by a relative name not placed in
    // the program folder, lands in the test's folder, beside the program folder.
    fs::create_directories(dir.path() / "current");
    fs::current_path(dir.path() / "current");
    const auto placed = [&](std::string text) {
      for (size_t at = text.find("F/"); at != std::string::npos; at = text.find("F/", at + dir.path().string().size()))
        text.replace(at, 1, dir.path().string());
      const size_t at = text.find(" P ");
      if (at != std::string::npos) text.replace(at + 1, 1, (dir.path() / "logging.properties").string());
      return text;
    };
    const fs::path properties = dir.write("logging.properties", placed(c.configuration));
    std::vector<std::string> told;
    logsetup::setFailureHook([&](const std::string& text) { told.push_back(text); });
    EXPECT_TRUE(logsetup::configureFromFile(properties, dir.path()));
    LOG4CXX_INFO(menue(), "a record of " << c.what);
    logsetup::setFailureHook(nullptr);
    log4cxx::LogManager::resetConfiguration();
    fs::current_path(before);
    EXPECT_EQ(told, c.told.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{"The log appender file " + placed(c.told)});
    fs::path file = c.file ? dir.path() / c.file : fs::path();
    if (!c.file)
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("by-date-")) file = entry.path();
    if (!fs::is_regular_file(file)) {
      ADD_FAILURE() << "no log file " << file;
      continue;
    }
    const std::string text = testsupport::readFile(file);
    expectWholeRecords(text);
    EXPECT_NE(text.find("INFO  [Menue] a record of " + std::string(c.what) + " ("), std::string::npos) << text;
  }
}

// A file named through a variable (of the environment, or of the configuration itself) lies where
// its substituted name says: an absolute name as it stands, a relative one in the program folder.
TEST(LoggingToAFileNamedThroughAVariable, IsWrittenWhereTheSubstitutedNameSays) {
  testsupport::TempDir program;
  testsupport::TempDir logs;
  struct Case {
    std::string label;
    std::string settings;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {"an environment variable, absolute", "log4j.appender.file.File=${TALVIR_TEST_LOGDIR}/v.log",
       logs.path() / "v.log"},
      {"a variable of the configuration, absolute",
       "logdir=" + logs.path().string() + "\nlog4j.appender.file.File=${logdir}/w.log", logs.path() / "w.log"},
      {"an environment variable, relative", "log4j.appender.file.File=${TALVIR_TEST_RELATIVE}/x.log",
       program.path() / "Logs/x.log"},
  };
  ::setenv("TALVIR_TEST_LOGDIR", logs.path().c_str(), 1);
  ::setenv("TALVIR_TEST_RELATIVE", "Logs", 1);
  fs::create_directories(program.path() / "Logs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string shipped = testsupport::readFile(fs::path(TALVIR_SOURCE_DIR) / "dist/logging.properties");
    program.write("logging.properties", shipped + c.settings + "\n");
    ASSERT_TRUE(logsetup::configureFromFile(program.path() / "logging.properties", program.path()));
    LOG4CXX_INFO(menue(), "a record of " << c.label);
    log4cxx::LogManager::resetConfiguration();
    ASSERT_TRUE(fs::exists(c.expected));
    EXPECT_NE(testsupport::readFile(c.expected).find("a record of " + c.label), std::string::npos);
  }
  // Nothing went below the program folder but the relative one.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(program.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_TRUE(entry.path().filename() == "logging.properties" || entry.path() == program.path() / "Logs/x.log")
        << entry.path();
  }
  ::unsetenv("TALVIR_TEST_LOGDIR");
  ::unsetenv("TALVIR_TEST_RELATIVE");
}

}  // namespace
