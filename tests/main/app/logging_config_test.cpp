// What a logging configuration may name that the logging library reads its own way: an appender
// class it cannot make, and a log file named through a variable.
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
    const std::string told = "The log appender file in " + (logging.folder() / "logging.properties").string() +
                             " is of class " + className + ", which the logging library cannot make: it logs to " +
                             file.string() + " as a FileAppender instead.";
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

// A class the library cannot make for an appender that names no file: told, and nothing logs there.
TEST(LoggingWithAClassTheLibraryCannotMake, NamingNoFileIsToldThatItWritesNoLog) {
  testsupport::TempDir dir;
  const fs::path properties = dir.write("logging.properties",
                                        "log4j.rootLogger=INFO, console\n"
                                        "log4j.appender.console=org.apache.log4j.NoSuchConsoleAppender\n");
  std::vector<std::string> told;
  logsetup::setFailureHook([&](const std::string& text) { told.push_back(text); });
  EXPECT_TRUE(logsetup::configureFromFile(properties, dir.path()));
  logsetup::setFailureHook(nullptr);
  log4cxx::LogManager::resetConfiguration();
  EXPECT_EQ(told, std::vector<std::string>{"The log appender console in " + properties.string() +
                                           " is of class org.apache.log4j.NoSuchConsoleAppender, which the logging "
                                           "library cannot make, and names no file: it writes no log."});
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
