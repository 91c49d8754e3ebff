// A process logging through the shipped logging.properties (a rolling file appender) ends cleanly:
// its records reach the file and tearing the logging down at exit reports no memory error.
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/tempdir.h"

TEST(ShippedLogging, AProcessLoggingThroughItEndsCleanly) {
  testsupport::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(TALVIR_SOURCE_DIR) / "dist/logging.properties",
                             dir.path() / "logging.properties");
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The appender's file name is relative, as in the program folder.
    if (chdir(dir.path().c_str()) != 0) std::_Exit(3);
    log4cxx::PropertyConfigurator::configure(log4cxx::File("logging.properties"));
    LOG4CXX_INFO(log4cxx::Logger::getLogger("Menue"), "started");
    std::exit(0);  // runs the exit handlers that tear the logging repository down
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(testsupport::readFile(dir.path() / "log.txt").find("[Menue] started"), std::string::npos);
}
