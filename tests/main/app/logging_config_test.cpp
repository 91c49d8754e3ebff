// What a logging configuration may name that the logging library reads its own way: an appender
// class it cannot make, configurations that give an appender no working log file (variables that
// cannot be substituted, files that cannot be opened or lie outside the station's log folders),
// and a log file named through a variable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logsetup.h"
#include "tests/main/app/logging_fixture.h"
#include "tests/support/envscope.h"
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

// What a case of a logging configuration sets up in the program folder before the start, undone
// after it: a small disk of its own, the reading ends of named pipes (nothing may come out of
// them: an appender that opened one would have held the start until a reader came), sockets, and
// the folder of temporary files.
struct FolderSetUp {
  std::unique_ptr<testsupport::SmallDisk> disk;
  std::vector<int> pipeReaders;
  std::vector<int> sockets;
  std::unique_ptr<testsupport::EnvScope> temporaries;

  FolderSetUp() = default;
  FolderSetUp(const FolderSetUp&) = delete;
  FolderSetUp& operator=(const FolderSetUp&) = delete;
  ~FolderSetUp() {
    for (const int fd : pipeReaders) ::close(fd);
    for (const int fd : sockets) ::close(fd);
  }

  void pipe(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << path;
    pipeReaders.push_back(reader);
  }

  void socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockets.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof(address.sun_path)) << path;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
    ASSERT_EQ(::listen(fd, 1), 0);
  }

  void expectNothingCameOutOfThePipes() const {
    for (const int fd : pipeReaders) {
      char byte = 0;
      EXPECT_LT(::read(fd, &byte, 1), 1) << "a record went into a named pipe";
    }
  }
};

// Every configuration of a logger's appender from which the library would make no working log
// file: each is told once at the start, naming what is wrong and the line of logging.properties
// that says it, and the records go whole, in the shipped layout, to the appender's own file or,
// when it names none or one that cannot be used, to log.txt in the program folder. A rolling
// appender whose policy names its file, and an option spelt in another case, are no fault and are
// told nothing. Where log.txt itself is a named pipe nothing is logged, and that is told.
TEST(LoggingWithoutAWorkingLogFile, IsToldWithItsLineAndLogsToItsFileOrLogTxt) {
  if (!testsupport::inMountNamespace()) return;
  const std::string root = "log4j.rootLogger=INFO, file\n";
  const std::string layout =
      "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
      "log4j.appender.file.layout.ConversionPattern=%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n\n";
  const std::string fileAppender = "log4j.appender.file=org.apache.log4j.FileAppender\n";
  const std::string own = "log4j.appender.file.File=own.txt\n";
  const std::string appenderFile = "The log appender file ";
  // A value that grows past any sane length once substituted: 8 * 8 * 8 * 32 characters.
  std::string eightTimes[3];
  for (const char* name : {"b", "c", "d"})
    for (int i = 0; i < 8; ++i) eightTimes[name[0] - 'b'] += std::string("${") + name + "}";
  const std::string growing =
      "a=" + eightTimes[0] + "\nb=" + eightTimes[1] + "\nc=" + eightTimes[2] + "\nd=" + std::string(32, 'd') + "\n";
  std::string longPath;
  for (int i = 0; i < 2100; ++i) longPath += "./";
  longPath += "x.log";
  testsupport::TempDir elsewhere;
  // A file outside that a link in the program folder leads to, and one that does not exist.
  const fs::path outside = elsewhere.write("outside.log", "the file outside\n");
  const fs::path nowhere = elsewhere.path() / "nowhere.log";
  std::string chain;
  for (int i = 0; i < 33; ++i) chain += "v" + std::to_string(i) + "=${v" + std::to_string(i + 1) + "}\n";
  chain += "v33=x\n";
  std::string doubling;
  for (int i = 0; i < 13; ++i)
    doubling += "d" + std::to_string(i) + "=${d" + std::to_string(i + 1) + "}${d" + std::to_string(i + 1) + "}\n";
  struct Case {
    const char* what;
    std::string configuration;
    std::vector<std::string> told;  // with {P} for the configuration and {F} for the folder
    const char* file;               // where the records go, in the folder; none: nowhere
    std::function<void(const fs::path& folder, FolderSetUp&)> setUp = {};
  };
  const std::string toLogTxt = ": it logs to {F}/log.txt.";
  const std::string rollingByDate =
      "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
      "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n";
  // The folder of temporary files inside the program folder: a file elsewhere lies outside both.
  const auto ownTemporaries = [](const fs::path& folder, FolderSetUp& setUp) {
    fs::create_directories(folder / "tmp");
    setUp.temporaries = std::make_unique<testsupport::EnvScope>("TMPDIR", (folder / "tmp").string());
  };
  const std::vector<Case> cases = {
      {"a class that is not an appender",
       root + "log4j.appender.file=org.apache.log4j.PatternLayout\n" + own + layout,
       {appenderFile + "in line 2 of {P} is of class org.apache.log4j.PatternLayout, which is not an appender: it logs "
                       "to {F}/own.txt as a FileAppender instead."},
       "own.txt"},
      {"a class that is not an appender, on two lines, naming no file",
       "# comment\n" + root + "log4j.appender.file=org.apache.log4j.\\\n    PatternLayout\n" + layout,
       {appenderFile + "in line 3 of {P} is of class org.apache.log4j.PatternLayout, which is not an appender: it logs "
                       "to {F}/log.txt as a FileAppender instead."},
       "log.txt"},
      {"a class the library cannot make, naming no file",
       root + "log4j.appender.file=NoSuchConsoleAppender\n" + layout,
       {appenderFile + "in line 2 of {P} is of class NoSuchConsoleAppender, which the logging library cannot make: it "
                       "logs to {F}/log.txt as a FileAppender instead."},
       "log.txt"},
      {"no class line",
       root + own + layout,
       {appenderFile + "named in line 1 of {P} has no class (no line log4j.appender.file): it logs to {F}/own.txt as a "
                       "FileAppender instead."},
       "own.txt"},
      {"an empty class line",
       root + "log4j.appender.file=  \n" + layout,
       {appenderFile + "in line 2 of {P} names no class: it logs to {F}/log.txt as a FileAppender instead."},
       "log.txt"},
      {"a file appender with no File line",
       root + fileAppender + layout,
       {appenderFile + "in line 2 of {P} names no file (no line log4j.appender.file.File): it logs to {F}/log.txt."},
       "log.txt"},
      {"a file appender with an empty File line",
       root + fileAppender + "log4j.appender.file.File=\n" + layout,
       {appenderFile + "in line 3 of {P} names an empty file: it logs to {F}/log.txt."},
       "log.txt"},
      {"a file appender whose File is an unset variable",
       root + fileAppender + layout + "log4j.appender.file.File=${TALVIR_TEST_UNSET}\n",
       {appenderFile +
        "in line 5 of {P} names its file through ${TALVIR_TEST_UNSET}, which neither the environment "
        "nor {P} sets" +
        toLogTxt},
       "log.txt"},
      {"a file appender whose File leaves a variable unset within its name",
       root + fileAppender + layout + "log4j.appender.file.File={F}/Logs${TALVIR_TEST_UNSET}/x.log\n",
       {appenderFile +
        "in line 5 of {P} names its file through ${TALVIR_TEST_UNSET}, which neither the environment "
        "nor {P} sets" +
        toLogTxt},
       "log.txt"},
      {"a file outside the folders the station's logs may be written in",
       root + fileAppender + layout + "log4j.appender.file.File=" + (elsewhere.path() / "x.log").string() + "\n",
       {appenderFile + "in line 5 of {P} names " + (elsewhere.path() / "x.log").string() +
        ", which lies outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log)" + toLogTxt},
       "log.txt",
       ownTemporaries},
      {"a rolling appender with no File line",
       root + "log4j.appender.file=org.apache.log4j.RollingFileAppender\nlog4j.appender.file.MaxFileSize=5MB\n" +
           layout,
       {appenderFile + "in line 2 of {P} names no file (no line log4j.appender.file.File): it logs to {F}/log.txt."},
       "log.txt"},
      {"a daily-rolling appender with no File line",
       root +
           "log4j.appender.file=org.apache.log4j.DailyRollingFileAppender\n"
           "log4j.appender.file.datePattern='.'yyyy-MM-dd\n" +
           layout,
       {appenderFile + "in line 2 of {P} names no file (no line log4j.appender.file.File): it logs to {F}/log.txt."},
       "log.txt"},
      {"no layout line",
       root + fileAppender + own,
       {appenderFile + "in line 2 of {P} has no layout (no line log4j.appender.file.layout): it lays its records out "
                       "as %d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n instead."},
       "own.txt"},
      {"a layout that is not a layout",
       root + fileAppender + own + "log4j.appender.file.layout=org.apache.log4j.Level\n",
       {appenderFile +
        "in line 4 of {P} has a layout of class org.apache.log4j.Level, which is not a layout the logging "
        "library can make: it lays its records out as %d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m "
        "(%F:%L)%n instead."},
       "own.txt"},
      {"the File option spelt in small letters",
       root + fileAppender + "log4j.appender.file.file=own.txt\n" + layout,
       {},
       "own.txt"},
      {"a rolling policy that names the file",
       root +
           "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
           "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
           "log4j.appender.file.rollingPolicy.FileNamePattern={F}/by-date-%d{yyyy}.txt\n" +
           layout,
       {},
       "by-date-"},
      {"a relative rolling pattern",
       root + rollingByDate + "log4j.appender.file.rollingPolicy.FileNamePattern=by-date-%d{yyyy}.txt\n" + layout,
       {},
       "by-date-"},
      {"a rolling pattern that leaves a variable unset",
       root + rollingByDate +
           "log4j.appender.file.rollingPolicy.FileNamePattern={F}/Logs${TALVIR_TEST_UNSET}/by-date-%d{yyyy}.txt\n" +
           layout,
       {appenderFile + "in line 4 of {P} names the files it rolls over to through ${TALVIR_TEST_UNSET}, which neither "
                       "the environment nor {P} sets: its rolling policy is left out, and it logs to {F}/log.txt."},
       "log.txt"},
      {"a rolling pattern outside the folders the station's logs may be written in",
       root + rollingByDate + "log4j.appender.file.rollingPolicy.FileNamePattern=" +
           (elsewhere.path() / "by-date-%d{yyyy}.txt").string() + "\n" + layout,
       {appenderFile + "in line 4 of {P} names " + (elsewhere.path() / "by-date-%d{yyyy}.txt").string() +
        ", which lies outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log): its "
        "rolling policy is left out, and it logs to {F}/log.txt."},
       "log.txt",
       ownTemporaries},
      // Variables the library's own substitution would recurse on for ever, or grow without end.
      {"a File through a loop of two variables",
       root + fileAppender + layout + "loopa=${loopb}\nloopb=${loopa}\nlog4j.appender.file.File=${loopa}/log.txt\n",
       {appenderFile + "in line 7 of {P} names its file through a loop of variables (${loopa} > ${loopb} > ${loopa})" +
        toLogTxt},
       "log.txt"},
      {"a File through a variable that names itself in a longer text",
       root + fileAppender + layout + "v=${v}x\nlog4j.appender.file.File=${v}\n",
       {appenderFile + "in line 6 of {P} names its file through a loop of variables (${v} > ${v})" + toLogTxt},
       "log.txt"},
      {"a class through a variable that names itself",
       root + "log4j.appender.file=${cls}\ncls=${cls}\n" + own + layout,
       {appenderFile + "in line 2 of {P} names its class through a loop of variables (${cls} > ${cls}): it logs to "
                       "{F}/own.txt as a FileAppender instead."},
       "own.txt"},
      {"a File that grows past the longest value once substituted",
       root + fileAppender + layout + growing + "log4j.appender.file.File=${a}\n",
       {appenderFile + "in line 9 of {P} names its file through variables that make it longer than 8192 characters" +
        toLogTxt},
       "log.txt"},
      {"a root logger through a loop",
       "log4j.rootLogger=${r}\nr=INFO, ${r}\n" + fileAppender + own + layout,
       {"The root logger in line 1 of {P} names its appenders through a loop of variables (${r} > ${r}): it logs to "
        "{F}/log.txt."},
       "log.txt"},
      // Files that are not plain files, or cannot be opened: tried as the appender opens them.
      {"a named pipe as the File",
       root + fileAppender + layout + "log4j.appender.file.File=pipe.log\n",
       {appenderFile +
        "in line 5 of {P} names {F}/pipe.log, which cannot be opened (Is a named pipe, not a plain file)" + toLogTxt},
       "log.txt",
       [](const fs::path& folder, FolderSetUp& setUp) { setUp.pipe(folder / "pipe.log"); }},
      {"log.txt itself a named pipe",
       root + fileAppender + layout + "log4j.appender.file.File=log.txt\n",
       {"The log file {F}/log.txt cannot be opened (Is a named pipe, not a plain file): the log appender file writes "
        "no log."},
       nullptr,
       [](const fs::path& folder, FolderSetUp& setUp) { setUp.pipe(folder / "log.txt"); }},
      {"a named pipe as the File, log.txt a named pipe as well",
       root + fileAppender + layout + "log4j.appender.file.File=pipe.log\n",
       {appenderFile +
            "in line 5 of {P} names {F}/pipe.log, which cannot be opened (Is a named pipe, not a plain file)" +
            toLogTxt,
        "The log file {F}/log.txt cannot be opened (Is a named pipe, not a plain file): the log appender file writes "
        "no log."},
       nullptr,
       [](const fs::path& folder, FolderSetUp& setUp) {
         setUp.pipe(folder / "pipe.log");
         setUp.pipe(folder / "log.txt");
       }},
      {"a folder as the File",
       root + fileAppender + layout + "log4j.appender.file.File=adir\n",
       {appenderFile + "in line 5 of {P} names {F}/adir, which cannot be opened (Is a directory)" + toLogTxt},
       "log.txt",
       [](const fs::path& folder, FolderSetUp&) { fs::create_directories(folder / "adir"); }},
      {"a socket as the File",
       root + fileAppender + layout + "log4j.appender.file.File=sock\n",
       {appenderFile + "in line 5 of {P} names {F}/sock, which cannot be opened (Is a socket, not a plain file)" +
        toLogTxt},
       "log.txt",
       [](const fs::path& folder, FolderSetUp& setUp) { setUp.socket(folder / "sock"); }},
      {"a device as the File",
       root + fileAppender + layout + "log4j.appender.file.File=full\n",
       {appenderFile +
        "in line 5 of {P} names {F}/full, which leads to /dev/full, outside the folders the station's "
        "logs may be written in ({F}, {F}/tmp and /var/log)" +
        toLogTxt},
       "log.txt",
       [&](const fs::path& folder, FolderSetUp& setUp) {
         ownTemporaries(folder, setUp);
         fs::create_symlink("/dev/full", folder / "full");
       }},
      {"a File on a read-only file system",
       root + fileAppender + layout + "log4j.appender.file.File=ro/x.log\n",
       {appenderFile + "in line 5 of {P} names {F}/ro/x.log, which cannot be opened (Read-only file system)" +
        toLogTxt},
       "log.txt",
       [](const fs::path& folder, FolderSetUp& setUp) {
         fs::create_directories(folder / "ro");
         setUp.disk = std::make_unique<testsupport::SmallDisk>(folder / "ro", 64 * 1024);
         setUp.disk->setReadOnly(true);
       }},
      {"a File whose name is 304 bytes long",
       root + fileAppender + layout + "log4j.appender.file.File=" + std::string(300, 'n') + ".log\n",
       {appenderFile + "in line 5 of {P} names {F}/" + std::string(300, 'n') +
        ".log, which cannot be opened (File name too long)" + toLogTxt},
       "log.txt"},
      {"a File whose path is 4.2 kB long",
       root + fileAppender + layout + "log4j.appender.file.File=" + longPath + "\n",
       {appenderFile + "in line 5 of {P} names {F}/" + longPath + ", which cannot be opened (File name too long)" +
        toLogTxt},
       "log.txt"},
      // Options whose activation the library refuses by throwing (it would end the program).
      {"a time-based rolling policy without its pattern",
       root + rollingByDate + layout,
       {appenderFile + "in line 3 of {P} is refused by the logging library (a TimeBasedRollingPolicy without a "
                       "FileNamePattern): it logs to {F}/log.txt as a FileAppender instead."},
       "log.txt"},
      {"a time-based rolling pattern without a date",
       root + rollingByDate + "log4j.appender.file.rollingPolicy.FileNamePattern=by-date.txt\n" + layout,
       {appenderFile + "in line 3 of {P} is refused by the logging library (a TimeBasedRollingPolicy whose "
                       "FileNamePattern {F}/by-date.txt has no %d): it logs to {F}/log.txt as a FileAppender "
                       "instead."},
       "log.txt"},
      {"a fixed-window rolling policy without its pattern, a size-based trigger without its size",
       root + "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n" + own +
           "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.FixedWindowRollingPolicy\n"
           "log4j.appender.file.triggeringPolicy=org.apache.log4j.rolling.SizeBasedTriggeringPolicy\n" +
           layout,
       {appenderFile + "in line 4 of {P} is refused by the logging library (a FixedWindowRollingPolicy without a "
                       "FileNamePattern): it logs to {F}/log.txt as a FileAppender instead."},
       "log.txt"},
      {"an encoding the library does not know",
       root + fileAppender + own + "log4j.appender.file.Encoding=NO-SUCH-CODE\n" + layout,
       {appenderFile + "in line 4 of {P} is refused by the logging library (NO-SUCH-CODE): it logs to {F}/log.txt as "
                       "a FileAppender instead."},
       "log.txt"},
      {"a logger factory the library cannot make",
       root + fileAppender + own + layout + "log4j.loggerFactory=NoSuchFactory\n",
       {"The logging configuration's log4j.loggerFactory in line 6 of {P} is refused by the logging library (Class "
        "not found: NoSuchFactory): the line is left out."},
       "own.txt"},
      {"a rolling pattern left out for a loop of variables",
       root + rollingByDate + "pa=${pa}\nlog4j.appender.file.rollingPolicy.FileNamePattern=${pa}-%d{yyyy}.txt\n" +
           layout,
       {appenderFile + "in line 5 of {P} names the files it rolls over to through a loop of variables (${pa} > "
                       "${pa}): its rolling policy is left out, and it logs to {F}/log.txt."},
       "log.txt"},
      // Links at the file's name: the file they reach is the one checked.
      {"a File that is a link to a file outside, not appended to",
       root + fileAppender + layout + "log4j.appender.file.File=out.log\nlog4j.appender.file.Append=false\n",
       {appenderFile + "in line 5 of {P} names {F}/out.log, which leads to " + outside.string() +
        ", outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log)" + toLogTxt},
       "log.txt",
       [&](const fs::path& folder, FolderSetUp& setUp) {
         ownTemporaries(folder, setUp);
         fs::create_symlink(outside, folder / "out.log");
       }},
      {"a File that is a dangling link to outside",
       root + fileAppender + layout + "log4j.appender.file.File=dangling.log\n",
       {appenderFile + "in line 5 of {P} names {F}/dangling.log, which leads to " + nowhere.string() +
        ", outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log)" + toLogTxt},
       "log.txt",
       [&](const fs::path& folder, FolderSetUp& setUp) {
         ownTemporaries(folder, setUp);
         fs::create_symlink(nowhere, folder / "dangling.log");
       }},
      {"a File in a linked sub-folder that leads outside",
       root + fileAppender + layout + "log4j.appender.file.File=Logs/x.log\n",
       {appenderFile + "in line 5 of {P} names {F}/Logs/x.log, which leads to " +
        (elsewhere.path() / "x.log").string() +
        ", outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log)" + toLogTxt},
       "log.txt",
       [&](const fs::path& folder, FolderSetUp& setUp) {
         ownTemporaries(folder, setUp);
         fs::create_directory_symlink(elsewhere.path(), folder / "Logs");
       }},
      {"log.txt itself a link to a file outside",
       root + fileAppender + layout + "log4j.appender.file.File=log.txt\n",
       {"The log file {F}/log.txt leads to " + outside.string() +
        ", outside the folders the station's logs may be written in ({F}, {F}/tmp and /var/log): the log appender "
        "file writes no log."},
       nullptr,
       [&](const fs::path& folder, FolderSetUp& setUp) {
         ownTemporaries(folder, setUp);
         fs::create_symlink(outside, folder / "log.txt");
       }},
      // The bounds of the substitution: a chain longer than the call stack may hold, and a value whose
      // variables double at every level (2^14 references, the last level's set nowhere).
      {"a File through a chain of 33 variables",
       root + fileAppender + layout + chain + "log4j.appender.file.File=${v0}.log\n",
       {appenderFile + "in line 39 of {P} names its file through a chain of more than 32 variables" + toLogTxt},
       "log.txt"},
      {"a File through variables that double at every level",
       root + fileAppender + layout + doubling + "log4j.appender.file.File=x${d0}.log\n",
       {appenderFile + "in line 18 of {P} names its file through more than 4096 variables" + toLogTxt},
       "log.txt"},
      {"an AsyncAppender that names itself",
       root + "log4j.appender.file=org.apache.log4j.AsyncAppender\nlog4j.appender.file.appender-ref=file\n",
       {appenderFile +
        "in line 2 of {P} is of class org.apache.log4j.AsyncAppender, which passes its records on to the "
        "appenders it names, and names itself in line 3 of {P}: it logs to {F}/log.txt as a FileAppender "
        "instead."},
       "log.txt"},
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
      for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{F}", dir.path().string()},
                                     {"{P}", (dir.path() / "logging.properties").string()}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
          text.replace(at, mark.size(), by);
      return text;
    };
    const fs::path properties = dir.write("logging.properties", placed(c.configuration));
    FolderSetUp setUp;
    if (c.setUp) c.setUp(dir.path(), setUp);
    std::vector<std::string> told;
    logsetup::setFailureHook([&](const std::string& text) { told.push_back(text); });
    EXPECT_TRUE(logsetup::configureFromFile(properties, dir.path()));
    LOG4CXX_INFO(menue(), "a record of " << c.what);
    logsetup::setFailureHook(nullptr);
    log4cxx::LogManager::resetConfiguration();
    fs::current_path(before);
    std::vector<std::string> expected;
    for (const std::string& text : c.told) expected.push_back(placed(text));
    EXPECT_EQ(told, expected);
    setUp.expectNothingCameOutOfThePipes();
    EXPECT_EQ(testsupport::readFile(outside), "the file outside\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    const std::string record = "INFO  [Menue] a record of " + std::string(c.what) + " (";
    if (!c.file) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(testsupport::readFile(entry.path()).find(record), std::string::npos) << entry.path();
      }
      continue;
    }
    fs::path file = dir.path() / c.file;
    if (std::string(c.file) == "by-date-")
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("by-date-")) file = entry.path();
    if (!fs::is_regular_file(file)) {
      ADD_FAILURE() << "no log file " << file;
      continue;
    }
    const std::string text = testsupport::readFile(file);
    expectWholeRecords(text);
    EXPECT_NE(text.find(record), std::string::npos) << text;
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

// A configuration with many appenders the logging library refuses (a rolling policy without its
// pattern), each with its own file and Append=false, and one refused appender with thousands of
// option lines: finding the refused lines opens none of the appenders' files, costs about as much
// as configuring each line once, and every refused appender appends to log.txt. Each appender's
// file and log.txt keep what they held.
TEST(LoggingWithManyRefusedAppenders, FindsTheirLinesAtOnceAndEmptiesNoFile) {
  // With refused false, the same appender with the pattern its policy rolls over by.
  const auto refusedAppender = [](const std::string& name, bool refused = true) {
    return "log4j.appender." + name + "=org.apache.log4j.rolling.RollingFileAppender\nlog4j.appender." + name +
           ".rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n" +
           (refused ? "" : "log4j.appender." + name + ".rollingPolicy.FileNamePattern=" + name + "-%d{yyyy}.log\n") +
           "log4j.appender." + name + ".File=" +
           name + ".log\nlog4j.appender." + name + ".Append=false\nlog4j.appender." + name +
           ".layout=org.apache.log4j.PatternLayout\nlog4j.appender." + name + ".layout.ConversionPattern=" +
           logtest::kShippedPattern + "\n";
  };
  struct Case {
    const char* what;
    int appenders;
    int optionLines;  // of the first appender
  };
  for (const Case c : {Case{"200 refused appenders", 200, 0}, Case{"one with 6000 option lines", 1, 6000}}) {
    SCOPED_TRACE(c.what);
    // The configuration's text, with the appenders refused or not.
    const auto configurationOf = [&](bool refused) {
      std::string root = "log4j.rootLogger=INFO";
      std::string appenders;
      for (int i = 0; i < c.appenders; ++i) {
        root += ", a" + std::to_string(i);
        appenders += refusedAppender("a" + std::to_string(i), refused);
      }
      for (int i = 0; i < c.optionLines; ++i)
        appenders += "log4j.appender.a0.BufferSize" + std::to_string(i) + "=" + std::to_string(i) + "\n";
      return root + "\n" + appenders;
    };
    // What the same configuration takes with nothing refused: the library configured once.
    std::chrono::steady_clock::duration once{};
    {
      testsupport::TempDir dir;
      const fs::path properties = dir.write("logging.properties", configurationOf(false));
      logsetup::setFailureHook([](const std::string&) {});
      const auto started = std::chrono::steady_clock::now();
      EXPECT_TRUE(logsetup::configureFromFile(properties, dir.path()));
      once = std::chrono::steady_clock::now() - started;
      logsetup::setFailureHook(nullptr);
      log4cxx::LogManager::resetConfiguration();
    }
    testsupport::TempDir dir;
    for (int i = 0; i < c.appenders; ++i)
      dir.write("a" + std::to_string(i) + ".log", "what a" + std::to_string(i) + " held\n");
    const std::string configuration = configurationOf(true);
    const std::string earlier = "2026-12-30 08:00:00,000 INFO  [Menue] an earlier session's record (x.cpp:1)\n";
    dir.write("log.txt", earlier);
    const fs::path properties = dir.write("logging.properties", configuration);
    std::vector<std::string> told;
    logsetup::setFailureHook([&](const std::string& text) { told.push_back(text); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(logsetup::configureFromFile(properties, dir.path()));
    const auto took = std::chrono::steady_clock::now() - started;
    logsetup::setFailureHook(nullptr);
    LOG4CXX_INFO(menue(), "a record of " << c.what);
    log4cxx::LogManager::resetConfiguration();
    // Trying each appender once and halving its lines costs a few times configuring them once;
    // trials of every line left out in turn took minutes.
    EXPECT_LT(took, 4 * once + std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms against "
        << std::chrono::duration_cast<std::chrono::milliseconds>(once).count() << " ms";
    ASSERT_EQ(told.size(), static_cast<size_t>(c.appenders));
    EXPECT_EQ(told[0], "The log appender a0 in line 3 of " + properties.string() +
                           " is refused by the logging library (a TimeBasedRollingPolicy without a FileNamePattern): it "
                           "logs to " + (dir.path() / "log.txt").string() + " as a FileAppender instead.");
    for (int i = 0; i < c.appenders; ++i) {
      const std::string name = "a" + std::to_string(i);
      EXPECT_EQ(testsupport::readFile(dir.path() / (name + ".log")), "what " + name + " held\n");
    }
    const std::string text = testsupport::readFile(dir.path() / "log.txt");
    EXPECT_TRUE(text.starts_with(earlier)) << text.substr(0, 300);
    EXPECT_NE(text.find("INFO  [Menue] a record of " + std::string(c.what), earlier.size()), std::string::npos);
  }
}

}  // namespace
