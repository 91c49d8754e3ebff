// The program's logging when the disk fills up: the shipped logging configuration set up as the
// program does, its program folder on a small disk of its own (a tmpfs in a mount namespace). A
// record that cannot be written never ends the program; it is dropped whole, the failure is told
// once, and logging resumes when space is back. The station's FTP server logs its logins through
// it, so a client can no longer end the program by filling the disk and logging in.
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FtpAccountStore.h"
#include "logsetup.h"
#include "tests/support/ftpclient.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The shipped logging configuration in a program folder on a 256 KiB disk, set up as the program
// sets it up, and the failures it tells.
class LoggingOnASmallDisk {
 public:
  LoggingOnASmallDisk() {
    fs::copy_file(fs::path(TALVIR_SOURCE_DIR) / "dist/logging.properties", folder() / "logging.properties");
    logsetup::setFailureHook([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      told_.push_back(text);
    });
    EXPECT_TRUE(logsetup::configureFromFile(folder() / "logging.properties", folder()));
  }
  ~LoggingOnASmallDisk() {
    logsetup::setFailureHook(nullptr);
    log4cxx::LogManager::resetConfiguration();
  }

  const fs::path& folder() const { return dir_.path(); }
  testsupport::SmallDisk& disk() { return disk_; }
  std::vector<std::string> told() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return told_;
  }
  std::string logText() const { return testsupport::readFile(folder() / "log.txt"); }
  std::string failureText() const {
    return "The log file " + (folder() / "log.txt").string() +
           " cannot be written (No space left on device): its records are dropped until it can be written again.";
  }

 private:
  testsupport::TempDir dir_;
  testsupport::SmallDisk disk_{dir_.path(), 256 * 1024};
  mutable std::mutex mutex_;
  std::vector<std::string> told_;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of the log is one whole record of the shipped layout, the last one ended.
void expectWholeRecords(const std::string& text) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  static const std::regex record(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} (INFO |WARN ) \[Menue\] [^\n]* \([^ ]+:\d+\))");
  for (const std::string& line : linesOf(text)) EXPECT_TRUE(std::regex_match(line, record)) << line;
}

TEST(LoggingOnAFullDisk, ARecordThatDoesNotFitIsDroppedWholeTheFailureIsToldOnceAndLoggingResumes) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
  const log4cxx::LoggerPtr menue = log4cxx::Logger::getLogger("Menue");
  LOG4CXX_INFO(menue, "before the disk is full");
  logging.disk().fill();
  // More than the room left in the log file's last block: some records still fit, one is cut
  // off part-way, the rest find no room at all.
  constexpr int kRecords = 100;
  for (int i = 0; i < kRecords; ++i)
    LOG4CXX_INFO(menue, "record " << i << " of a run on a full disk, long enough to need a new block soon");
  EXPECT_EQ(logging.told(), std::vector<std::string>{logging.failureText()});
  const std::string full = logging.logText();
  expectWholeRecords(full);
  const size_t written = linesOf(full).size() - 1;
  ASSERT_LT(written, static_cast<size_t>(kRecords));

  // Space is back: the next record is written, after a note of what was dropped.
  logging.disk().free();
  LOG4CXX_INFO(menue, "after the space is back");
  const std::string resumed = logging.logText();
  expectWholeRecords(resumed);
  ASSERT_EQ(resumed.compare(0, full.size(), full), 0);
  const std::vector<std::string> added = linesOf(resumed.substr(full.size()));
  ASSERT_EQ(added.size(), 2u) << resumed.substr(full.size());
  EXPECT_NE(added[0].find("WARN  [Menue] " + std::to_string(kRecords - written) +
                          " log records could not be written (No space left on device) and were dropped"),
            std::string::npos)
      << added[0];
  EXPECT_NE(added[1].find("INFO  [Menue] after the space is back ("), std::string::npos) << added[1];

  // The next outage is told again.
  logging.disk().fill();
  for (int i = 0; i < kRecords; ++i) LOG4CXX_INFO(menue, "record " << i << " of the second outage, as long as before");
  EXPECT_EQ(logging.told().size(), 2u);
  expectWholeRecords(logging.logText());
}

// The station's FTP server on the full disk: a client logs in again and again (each login is
// logged) and is served every time; its upload finds no room and is refused with 452, leaving
// nothing behind.
TEST(LoggingOnAFullDisk, TheFtpServerServesEveryLoginAndRefusesTheUploadThatFindsNoRoom) {
  if (!testsupport::inMountNamespace()) return;
  LoggingOnASmallDisk logging;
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
  EXPECT_EQ(logging.told(), std::vector<std::string>{logging.failureText()});

  // With space back the logins are logged again.
  logging.disk().free();
  EXPECT_EQ(testsupport::runCurl({"-sS", "--list-only", "-u", "qvz:qvz", url}).exitCode, 0);
  server.Stop();
  EXPECT_NE(logging.logText().find("FTP login of user \"qvz\" from 127.0.0.1"), std::string::npos);
}

}  // namespace
