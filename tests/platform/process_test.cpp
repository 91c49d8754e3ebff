// Starting programs with and without waiting.
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "tests/support/tempdir.h"

TEST(Process, RunAndWaitGivesTheExitCode) {
  for (int code : {0, 1, 7}) {
    const auto result = platform::process::runAndWait("/bin/sh", {"-c", "exit " + std::to_string(code)});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, code);
  }
  const auto missing = platform::process::runAndWait("/nonexistent/Install");
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("/nonexistent/Install"), std::string::npos);
}

TEST(Process, StartDetachedPassesArgumentsUnchanged) {
  testsupport::TempDir dir;
  const auto out = dir.path() / "arg.fifo";
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  ASSERT_TRUE(platform::process::startDetached(
      "/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "\"C:\\Update\\a b.exe\"", out.string()}));
  // The program runs on its own: reading the pipe waits for what it writes.
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\"C:\\Update\\a b.exe\"");
  std::string error;
  EXPECT_FALSE(platform::process::startDetached("/nonexistent/x", {}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Process, RunAndWaitAtMostKillsAProgramThatOutlivesItsTime) {
  testsupport::TempDir dir;
  const auto marker = dir.path() / "late";
  // A program that ends in time gives its exit code.
  const auto quick = platform::process::runAndWaitAtMost("/bin/sh", {"-c", "exit 3"}, 5000);
  EXPECT_TRUE(quick.started);
  EXPECT_FALSE(quick.timedOut);
  EXPECT_EQ(quick.exitCode, 3);
  // One that does not is killed with the program it started: its child never writes the marker.
  const auto slow = platform::process::runAndWaitAtMost(
      "/bin/sh", {"-c", "(sleep 0.3; touch \"$1\") & wait", "sh", marker.string()}, 100);
  EXPECT_TRUE(slow.started);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitCode, -1);
  const auto after = platform::process::runAndWaitAtMost("/bin/sh", {"-c", "sleep 0.5"}, 5000);
  EXPECT_FALSE(after.timedOut);
  EXPECT_FALSE(std::filesystem::exists(marker));
}
