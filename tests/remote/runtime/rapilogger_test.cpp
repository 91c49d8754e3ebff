// The client log: its switch, its entries and their levels, and two processes writing at once.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QSystemSemaphore>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <thread>

#include "runtimefixture.h"
#include "tests/support/fifoguard.h"

namespace rapitest {
namespace {

class ClientLog : public ::testing::Test {
 protected:
  ClientLog() { useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=On\n"); }
  RapiLogger logger(int threshold) { return RapiLogger(threshold, QString::fromStdString(file_.string())); }
  std::vector<std::string> entries() const { return logEntries(file_); }

  testsupport::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "RAPI4_Client.log";
};

// A named pipe, or a link to one, at the log's name: the entry is dropped at once, nothing is put
// into the pipe, and once a plain file may be made there the same logger writes its entries again.
TEST_F(ClientLog, ANamedPipeAtTheLogsNameDropsTheEntryWithoutWaiting) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "behind a link" : "in place");
    const std::filesystem::path fifo = linked ? dir_.path() / "elsewhere" : file_;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    if (linked) std::filesystem::create_symlink(fifo, file_);
    RapiLogger log = logger(3);
    {
      testsupport::FifoGuard guard(fifo);
      log.log("dropped", 1);
      log.detail("dropped too");
      EXPECT_FALSE(guard.waited()) << "the entry waited on the named pipe";
    }
    std::filesystem::remove(file_);
    std::filesystem::remove(fifo);
    log.log("written", 1);
    log.detail(" and continued");
    EXPECT_EQ(entries(), std::vector<std::string>{"written and continued"});
    std::filesystem::remove(file_);
  }
}

TEST_F(ClientLog, TheSwitchIsOnlyAnOnInTheLogLevelsGroup) {
  const std::map<std::string, bool> values = {{"On", true},   {"on", true},   {"ON", true}, {"1", false},
                                              {"yes", false}, {"Off", false}, {"", false}};
  for (const auto& [value, on] : values) {
    auto path = useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=" + value + "\n");
    EXPECT_EQ(rapiLoggingSwitch(QString::fromStdString(path.string())), on) << value;
  }
  auto otherKey = useLoggingSettings(dir_, "[LogLevels]\nOtherLogging=On\n");
  EXPECT_FALSE(rapiLoggingSwitch(QString::fromStdString(otherKey.string())));
  auto otherGroup = useLoggingSettings(dir_, "[Levels]\nRAPILogging=On\n");
  EXPECT_FALSE(rapiLoggingSwitch(QString::fromStdString(otherGroup.string())));
  EXPECT_FALSE(rapiLoggingSwitch(QString::fromStdString((dir_.path() / "missing.ini").string())));
}

TEST_F(ClientLog, TheSettingsFileLiesBesideTheModuleUnlessNamed) {
  EXPECT_EQ(rapiLoggingSettingsPath().toStdString(), (dir_.path() / "RAPILoggingSetting.ini").string());
  unsetenv("TALVIR_RAPI_LOGGING_INI");
  auto beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "RAPILoggingSetting.ini";
  EXPECT_EQ(rapiLoggingSettingsPath().toStdString(), beside.string());
}

TEST_F(ClientLog, EachEntryStartsOnANewLineWithTheDateAndTime) {
  logger(3).log("first entry", 1);
  std::string text = testsupport::readFile(file_);
  std::regex layout("\r\n[A-Z][a-z]{2} [A-Z][a-z]{2} {1,2}\\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4}: first entry");
  EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST_F(ClientLog, ExceptionEntriesByKind) {
  RapiLogger log = logger(1);
  log.logException(1, "Fn", -13);
  log.logException(2, "Fn", -13);
  log.logException(3, "Fn", -13);
  log.logException(9, "Fn", -13);
  log.logException(1, "Fn", 5);
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "RAPI exception -13 (Remote Message Error - Buffer supplied is too small) thrown in Fn",
                           "Error code -13returned from server in Fn", "Error code -13in client wrapper Fn",
                           "Error code -13 executing  Fn", "RAPI exception 5 () thrown in Fn"}));
}

TEST_F(ClientLog, TheThresholdDecidesWhatIsWritten) {
  {
    RapiLogger silent = logger(0);
    silent.log("start", 1);
    silent.logException(1, "Fn", -1);
  }
  EXPECT_FALSE(std::filesystem::exists(file_));
  RapiLogger calls = logger(1);
  calls.log("start", 1);
  calls.log("step", 2);
  calls.log("detail", 3);
  calls.detail("count", 4);
  calls.logException(1, "Fn", -1);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"start", "RAPI exception -1 (An unknown error has occurred) thrown in Fn"}));
  RapiLogger all = logger(3);
  EXPECT_TRUE(all.isLevelEnabled(3));
  EXPECT_FALSE(all.isLevelEnabled(4));
  all.log("array", 3);
  all.detail("count", 4);
  EXPECT_EQ(entries().back(), "arraycount = 4");
}

TEST_F(ClientLog, WithLoggingOffNoFileIsMade) {
  useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=Off\n");
  RapiLogger off = logger(3);
  EXPECT_FALSE(off.loggingOn());
  off.log("start", 1);
  off.logException(1, "Fn", -1);
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(ClientLog, WithLoggingOffNoEntryWaitsForTheSemaphore) {
  useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=Off\n");
  RapiLogger off = logger(3);
  // Another process holds the semaphore the whole time: an entry that took it would wait here.
  QSystemSemaphore held(QStringLiteral("KESTROVA_RAPI_LOGS_SYNC_SEMAPHORE"), 1, QSystemSemaphore::Open);
  ASSERT_TRUE(held.acquire());
  auto entries = std::async(std::launch::async, [&] {
    off.log("start", 1);
    off.logException(1, "Fn", -1);
    off.detail("count", 4);
  });
  bool done = entries.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  held.release();
  entries.wait();
  EXPECT_TRUE(done);
}

// Every entry is "<letter> <n> " and 4000 copies of the letter; counts the whole entries by letter.
std::map<std::string, int> countWholeEntries(const std::vector<std::string>& entries) {
  std::map<std::string, int> counted;
  for (const std::string& entry : entries) {
    std::string letter = entry.substr(0, 1);
    size_t number = entry.find(' ', 2);
    if (number == std::string::npos || entry.substr(number + 1) != std::string(4000, letter[0])) {
      ADD_FAILURE() << "mixed entry: " << entry.substr(0, 40);
      continue;
    }
    ++counted[letter];
  }
  return counted;
}

TEST_F(ClientLog, ThreadsOfOneLoggerKeepEveryEntryWhenTheSemaphoreLetsTwoIn) {
  // A semaphore that a process ending made anew while another held it counts 2: it no longer keeps
  // two writers apart. A key of this test's own leaves every other process's logging alone.
  const QString key = QStringLiteral("TALVIR_CLIENT_LOG_TEST_%1").arg(QCoreApplication::applicationPid());
  QSystemSemaphore remade(key, 1, QSystemSemaphore::Create);
  ASSERT_TRUE(remade.release());
  constexpr int kEach = 300;
  RapiLogger log(3, QString::fromStdString(file_.string()), key);
  auto writeAll = [&](char letter) {
    for (int i = 0; i < kEach; ++i) {
      std::string text = std::string(1, letter) + " " + std::to_string(i) + " " + std::string(4000, letter);
      log.log(text.c_str(), 1);
    }
  };
  std::thread first(writeAll, 'A');
  std::thread second(writeAll, 'B');
  first.join();
  second.join();
  EXPECT_EQ(countWholeEntries(entries()), (std::map<std::string, int>{{"A", kEach}, {"B", kEach}}));
}

TEST_F(ClientLog, TwoProcessesNeverMixTheirEntries) {
  constexpr int kEach = 150;
  QProcess first;
  QProcess second;
  QString file = QString::fromStdString(file_.string());
  first.start(RAPILOG_WRITER, {file, QString::number(kEach), "A"});
  second.start(RAPILOG_WRITER, {file, QString::number(kEach), "B"});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(countWholeEntries(entries()), (std::map<std::string, int>{{"A", kEach}, {"B", kEach}}));
}

TEST_F(ClientLog, TheModuleLoggerWritesInTheCurrentFolder) {
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  RapiLogger::instance().log("from the module logger", 3);
  std::filesystem::current_path(previous);
  EXPECT_EQ(entries(), std::vector<std::string>{"from the module logger"});
}

}  // namespace
}  // namespace rapitest
