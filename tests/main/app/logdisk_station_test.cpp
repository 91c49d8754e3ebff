// Talvir3 itself on the demonstration station, on the offscreen platform with the unattended
// technician (the run driver plug-in), its log file on a small disk that is full, or read-only,
// before the program starts, or its logging configuration giving it no working log file. The program logs at its start
// and all through the run: it starts, shows the window, runs the phone to PASS and ends normally, and the log is told
// in one box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "scpisim.h"
#include "tests/main/app/logging_fixture.h"
#include "tests/main/app/station_run.h"
#include "tests/support/envscope.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using stationrun::Exit;
using stationrun::makeStation;
using stationrun::runTalvir3;

// A run of the station's Talvir3 with its log file in a folder of its own ("Logs") on a small disk
// that prepare sets up before the start, settings added to the shipped logging configuration: how
// it ended, and the boxes that told of a log file or appender, in the order the technician was shown
// them.
struct LogDiskRun {
  Exit exit;
  std::string notes;
  std::vector<std::string> logBoxes;
  std::string result;
  fs::path log;
  // The log file as the run left it (read before the small disk goes); none when it is missing or
  // not a plain file.
  std::optional<std::string> logText;
};

LogDiskRun runWithTheLogOnASmallDisk(const testsupport::TempDir& root,
                                     const std::function<void(testsupport::SmallDisk&)>& prepare,
                                     const std::string& settings = "") {
  const fs::path station = root.path() / "station";
  sim::TestSet set("T610");
  sim::TcpServer server(set);
  makeStation(fs::canonical(STAGE_DIR), station, server.port());
  // The shipped logging configuration, its file in a folder of its own on a small disk.
  std::string properties = testsupport::readFile(station / "logging.properties");
  const std::string file = "log4j.appender.file.File=log.txt";
  EXPECT_NE(properties.find(file), std::string::npos) << properties;
  if (properties.find(file) != std::string::npos)
    properties.replace(properties.find(file), file.size(), "log4j.appender.file.File=Logs/log.txt");
  root.write("station/logging.properties", properties + settings);
  fs::create_directories(station / "Logs");
  testsupport::SmallDisk disk(station / "Logs", 64 * 1024);
  prepare(disk);
  const fs::path out = root.path() / "driver";
  fs::create_directories(out);

  LogDiskRun run;
  run.log = station / "Logs/log.txt";
  run.exit = runTalvir3(station, out);
  run.notes = fs::exists(out / "driver.txt") ? testsupport::readFile(out / "driver.txt") : "";
  run.logBoxes = stationrun::boxesTelling(out, "The log ");
  if (fs::exists(station / "Results/xxxxxxxxxxxxxxx.txt"))
    run.result = testsupport::readFile(station / "Results/xxxxxxxxxxxxxxx.txt");
  // A named pipe there is not read: it would wait for a writer.
  if (fs::is_regular_file(run.log)) run.logText = testsupport::readFile(run.log);
  return run;
}

// The run started, showed the window, ran the phone to PASS and ended normally; the log file was
// told in exactly one box, with this text, and on standard error.
void expectARunToPassTellingTheLogOnce(const LogDiskRun& run, const std::string& told) {
  EXPECT_TRUE(WIFEXITED(run.exit.status) && WEXITSTATUS(run.exit.status) == 0)
      << "wait status " << run.exit.status << "\n"
      << run.exit.output;
  ASSERT_EQ(run.logBoxes.size(), 1u) << run.notes;
  EXPECT_NE(run.logBoxes[0].find(told), std::string::npos) << run.notes;
  EXPECT_NE(run.notes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos) << run.notes;
  EXPECT_NE(run.notes.find("finished"), std::string::npos) << run.notes;
  EXPECT_NE(run.result.find("Result: PASS (0 failed)"), std::string::npos) << run.result;
  EXPECT_NE(run.exit.output.find(told), std::string::npos) << run.exit.output;
}

TEST(LogOnAFullDisk, Talvir3StartsRunsThePhoneToPassAndTellsTheFullLogOnce) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::TempDir root;
  const LogDiskRun run = runWithTheLogOnASmallDisk(root, [](testsupport::SmallDisk& disk) { disk.fill(); });
  expectARunToPassTellingTheLogOnce(run, logtest::failureText(run.log, "No space left on device", "written"));
  // Of the records nothing reached the full disk, not even part.
  EXPECT_EQ(run.logText, std::string());
}

// Two log files on the full disk, each record going to both: both fail with the first record,
// before the window's events run. Each is told in a box of its own, the second once the first is
// closed, never stacked on it (a box raised over the first would be answered before it).
TEST(LogOnAFullDisk, Talvir3WithTwoLogFilesOnTheFullDiskTellsEachInABoxOfItsOwnOneAfterTheOther) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::TempDir root;
  const std::string second =
      "log4j.rootLogger=INFO, file, second\n"
      "log4j.appender.second=org.apache.log4j.FileAppender\n"
      "log4j.appender.second.File=Logs/second.txt\n"
      "log4j.appender.second.layout=org.apache.log4j.PatternLayout\n"
      "log4j.appender.second.layout.ConversionPattern=%d %-5p [%c] %m%n\n";
  const LogDiskRun run = runWithTheLogOnASmallDisk(
      root, [](testsupport::SmallDisk& disk) { disk.fill(); }, second);
  EXPECT_TRUE(WIFEXITED(run.exit.status) && WEXITSTATUS(run.exit.status) == 0)
      << "wait status " << run.exit.status << "\n"
      << run.exit.output;
  const std::string noSpace = "No space left on device";
  ASSERT_EQ(run.logBoxes.size(), 2u) << run.notes;
  EXPECT_NE(run.logBoxes[0].find(logtest::failureText(run.log, noSpace, "written")), std::string::npos) << run.notes;
  EXPECT_NE(run.logBoxes[1].find(logtest::failureText(run.log.parent_path() / "second.txt", noSpace, "written")),
            std::string::npos)
      << run.notes;
  EXPECT_NE(run.result.find("Result: PASS (0 failed)"), std::string::npos) << run.result;
}

// A read-only log folder at the start: the log file cannot be opened. The technician is told once,
// with the line that names the file, and the run is logged to log.txt in the station and passes.
TEST(LogOnAFullDisk, Talvir3WithAReadOnlyLogFolderTellsItOnceLogsToLogTxtAndRunsThePhoneToPass) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::TempDir root;
  const LogDiskRun run = runWithTheLogOnASmallDisk(root, [](testsupport::SmallDisk& disk) { disk.setReadOnly(true); });
  const fs::path station = root.path() / "station";
  expectARunToPassTellingTheLogOnce(run, "The log appender file in line 5 of " +
                                             (station / "logging.properties").string() + " names " + run.log.string() +
                                             ", which cannot be opened (Read-only file system): " + "it logs to " +
                                             (station / "log.txt").string() + ".");
  EXPECT_FALSE(run.logText);
  const std::string text = testsupport::readFile(station / "log.txt");
  EXPECT_NE(text.find(" INFO  [Menue] TEST REPORT "), std::string::npos) << text;
}

// The station's logging.properties names the obsolete DailyRollingFileAppender, which the logging
// library makes a rolling appender of its own: its records on the full disk are dropped as well,
// and the run passes.
TEST(LogOnAFullDisk, Talvir3WithADailyRollingFileAppenderRunsThePhoneToPassAndTellsTheFullLogOnce) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::TempDir root;
  const LogDiskRun run = runWithTheLogOnASmallDisk(
      root, [](testsupport::SmallDisk& disk) { disk.fill(); },
      "log4j.appender.file=org.apache.log4j.DailyRollingFileAppender\n"
      "log4j.appender.file.datePattern='.'yyyy-MM-dd\n");
  expectARunToPassTellingTheLogOnce(run, logtest::failureText(run.log, "No space left on device", "written"));
  EXPECT_EQ(run.logText, std::string());
}

// The station's logging.properties names an appender class the logging library cannot make (one
// unknown, one the obsolete daily class misspelt): the start tells it in a box naming the class
// and the file, the log is written to that file all the same, and the run passes.
TEST(LogOnAFullDisk, Talvir3WithAnAppenderClassTheLibraryCannotMakeTellsItInABoxAndLogsToItsFile) {
  if (!testsupport::inMountNamespace()) return;
  for (const std::string className : {"org.apache.log4j.NoSuchAppender", "org.apache.log4j.DAILYROLLINGFILEAPPENDER"}) {
    SCOPED_TRACE(className);
    testsupport::TempDir root;
    const LogDiskRun run = runWithTheLogOnASmallDisk(
        root, [](testsupport::SmallDisk&) {},
        "log4j.appender.file=" + className + "\nlog4j.appender.file.datePattern='.'yyyy-MM-dd\n");
    const fs::path properties = root.path() / "station/logging.properties";
    expectARunToPassTellingTheLogOnce(run, "The log appender file in line 10 of " + properties.string() +
                                               " is of class " + className +
                                               ", which the logging library cannot make: it logs to " +
                                               run.log.string() + " as a FileAppender instead.");
    // The log holds the run: the instrument's exchanges and the report.
    ASSERT_TRUE(run.logText);
    EXPECT_TRUE(run.logText->ends_with('\n')) << *run.logText;
    EXPECT_NE(run.logText->find(" INFO  [Menue] TEST REPORT "), std::string::npos) << *run.logText;
    EXPECT_NE(run.logText->find("INFO  [T610] "), std::string::npos) << *run.logText;
  }
}

// The station's logging.properties gives its appender no working log file: a class that is not an
// appender, an empty File line, variables that cannot be substituted (the logging library's own
// substitution recursed on them until the stack ran out), a File whose variable is set nowhere or
// that lies outside the station's log folders, a named pipe where the log file should be (the
// library's open waited for a reader for ever), an AsyncAppender that names itself. The start
// tells it in a box naming the line, the run is logged whole to the appender's own file or, with
// no file named or one that cannot be used, to log.txt in the station, and passes. Where log.txt
// itself is a named pipe the start says the run is logged nowhere, and the run passes.
TEST(LogOnAFullDisk, Talvir3WithAnAppenderThatGivesNoLogFileTellsItInABoxAndLogsTheRun) {
  if (!testsupport::inMountNamespace()) return;
  struct Case {
    const char* what;
    std::string settings;
    // With {P} for logging.properties, {S} for the station's folder, {LOG} for the appender's own file
    // and {TMP} for the folder of temporary files.
    std::string told;
    enum { Own, LogTxt, Nowhere } log;
    std::function<void(const fs::path& station)> prepare = {};
  };
  const auto pipeAt = [](const char* name) {
    return [name](const fs::path& station) { ASSERT_EQ(::mkfifo((station / name).c_str(), 0644), 0); };
  };
  const std::string appender = "The log appender file in line ";
  const std::string rollingWithoutAFile =
      "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\nlog4j.appender.file.File=\n";
  const std::string leadsOutAfterAConversion =
      ", whose \"..\" after a conversion can lead outside the folders the station's logs may be written in ({S}, "
      "{TMP} and /var/log)";
  const Case cases[] = {
      {"a class that is not an appender", "log4j.appender.file=org.apache.log4j.PatternLayout\n",
       appender +
           "10 of {P} is of class org.apache.log4j.PatternLayout, which is not an appender: it logs to {LOG} as a "
           "FileAppender instead.",
       Case::Own},
      {"an empty File line", "log4j.appender.file.File=\n",
       appender + "10 of {P} names an empty file: it logs to {S}/log.txt.", Case::LogTxt},
      {"a File through a loop of variables",
       "loopa=${loopb}\nloopb=${loopa}\nlog4j.appender.file.File=${loopa}/log.txt\n",
       appender + "12 of {P} names its file through a loop of variables (${loopa} > ${loopb} > ${loopa}): it logs to "
                  "{S}/log.txt.",
       Case::LogTxt},
      {"a class through a variable that names itself", "log4j.appender.file=${cls}\ncls=${cls}\n",
       appender + "10 of {P} names its class through a loop of variables (${cls} > ${cls}): it logs to {LOG} as a "
                  "FileAppender instead.",
       Case::Own},
      {"a File through a variable set nowhere", "log4j.appender.file.File=Logs${TALVIR_TEST_UNSET}/x.log\n",
       appender +
           "10 of {P} names its file through ${TALVIR_TEST_UNSET}, which neither the environment nor {P} sets: it "
           "logs to {S}/log.txt.",
       Case::LogTxt},
      {"a File outside the station's log folders", "log4j.appender.file.File={S}/../elsewhere/x.log\n",
       appender + "10 of {P} names {S}/../elsewhere/x.log, which lies outside the folders the station's logs may be "
                  "written in ({S}, {TMP} and /var/log): it logs to {S}/log.txt.",
       Case::LogTxt},
      {"a named pipe as the File", "",
       appender +
           "5 of {P} names {LOG}, which cannot be opened (Is a named pipe, not a plain file): it logs to {S}/log.txt.",
       Case::LogTxt, pipeAt("Logs/log.txt")},
      {"log.txt itself a named pipe", "log4j.appender.file.File=log.txt\n",
       "The log file {S}/log.txt cannot be opened (Is a named pipe, not a plain file): the log appender file writes no "
       "log.",
       Case::Nowhere, pipeAt("log.txt")},
      {"a time-based rolling policy without its pattern",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n",
       appender + "11 of {P} is refused by the logging library (a TimeBasedRollingPolicy without a FileNamePattern): "
                  "it logs to {S}/log.txt as a FileAppender instead.",
       Case::LogTxt},
      {"a File that is a link to a file outside, not appended to",
       "log4j.appender.file.File=out.log\nlog4j.appender.file.Append=false\n",
       appender + "10 of {P} names {S}/out.log, which leads to {OUT}, outside the folders the station's logs may be "
                  "written in ({S}, {TMP} and /var/log): it logs to {S}/log.txt.",
       Case::LogTxt,
       [](const fs::path& station) { fs::create_symlink(station / "../elsewhere/x.log", station / "out.log"); }},
      // Rolling patterns whose names lead out only after their first conversion, and a File whose
      // ".." follows a link to a folder outside.
      {"a time-based pattern that leads out after its date",
       rollingWithoutAFile + "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
                             "log4j.appender.file.rollingPolicy.FileNamePattern=sub%d{yyyy}/../../elsewhere/x.log\n"
                             "log4j.appender.file.Append=false\n",
       appender + "13 of {P} names {S}/sub%d{yyyy}/../../elsewhere/x.log" + leadsOutAfterAConversion +
           ": its rolling policy is left out, and it logs to {S}/log.txt.",
       Case::LogTxt},
      {"a time-based pattern that leads out after its date through a variable",
       rollingWithoutAFile + "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
                             "out=../../elsewhere\n"
                             "log4j.appender.file.rollingPolicy.FileNamePattern=sub%d{yyyy}/${out}/x.log\n",
       appender + "14 of {P} names {S}/sub%d{yyyy}/../../elsewhere/x.log" + leadsOutAfterAConversion +
           ": its rolling policy is left out, and it logs to {S}/log.txt.",
       Case::LogTxt},
      {"a fixed-window pattern that leads out after its index",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.FixedWindowRollingPolicy\n"
       "log4j.appender.file.rollingPolicy.FileNamePattern=w%i/../../elsewhere/x.log\n"
       "log4j.appender.file.triggeringPolicy=org.apache.log4j.rolling.SizeBasedTriggeringPolicy\n"
       "log4j.appender.file.triggeringPolicy.MaxFileSize=2000\n",
       appender + "12 of {P} names {S}/w%i/../../elsewhere/x.log" + leadsOutAfterAConversion +
           ": its rolling policy is left out.",
       Case::Own, [](const fs::path& station) { fs::create_directories(station / "w1"); }},
      {"a daily-rolling date pattern that leads out",
       "log4j.appender.file=org.apache.log4j.DailyRollingFileAppender\n"
       "log4j.appender.file.datePattern='.'yyyy'/../../../elsewhere/x.log'\n",
       appender + "11 of {P} names {LOG}%d{'.'yyyy'/../../../elsewhere/x.log'}" + leadsOutAfterAConversion +
           ": its date pattern is left out.",
       Case::Own},
      {"a rolling pattern the library compresses",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
       "log4j.appender.file.rollingPolicy.FileNamePattern=Logs/log.%d{yyyy-MM-dd}.gz\n",
       appender + "12 of {P} names {S}/Logs/log.%d{yyyy-MM-dd}.gz, which the logging library compresses (.gz) on the "
                  "thread that logs, holding it meanwhile: its rolling policy is left out.",
       Case::Own},
      {"a File whose \"..\" follows a link to a folder outside",
       "log4j.appender.file.File=sub/lnk/../x.log\nlog4j.appender.file.Append=false\n",
       appender + "10 of {P} names {S}/sub/lnk/../x.log, which leads to {OUT}, outside the folders the station's logs "
                  "may be written in ({S}, {TMP} and /var/log): it logs to {S}/log.txt.",
       Case::LogTxt,
       [](const fs::path& station) {
         fs::create_directories(station / "sub");
         fs::create_directories(station / "../elsewhere/deeper");
         fs::create_directory_symlink(station / "../elsewhere/deeper", station / "sub/lnk");
       }},
      {"an AsyncAppender that names itself",
       "log4j.appender.file=org.apache.log4j.AsyncAppender\nlog4j.appender.file.appender-ref=file\n",
       appender +
           "10 of {P} is of class org.apache.log4j.AsyncAppender, which passes its records on to the appenders it "
           "names, and names itself in line 11 of {P}: it logs to {LOG} as a FileAppender instead.",
       Case::Own},
  };
  ::unsetenv("TALVIR_TEST_UNSET");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root;
    const fs::path station = root.path() / "station";
    // The folder of temporary files lies beside the station: a file elsewhere is outside both.
    fs::create_directories(root.path() / "tmp");
    // A file outside the station that a link in it may lead to.
    const fs::path outside = root.write("elsewhere/x.log", "the file outside\n");
    const testsupport::EnvScope temporaries("TMPDIR", (station / "../tmp").string());
    const auto placed = [&](std::string text, const fs::path& log) {
      for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{LOG}", log.string()},
                                     {"{P}", (station / "logging.properties").string()},
                                     {"{S}", station.string()},
                                     {"{TMP}", (root.path() / "tmp").string()},
                                     {"{OUT}", outside.string()}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
          text.replace(at, mark.size(), by);
      return text;
    };
    const LogDiskRun run = runWithTheLogOnASmallDisk(
        root,
        [&](testsupport::SmallDisk&) {
          if (c.prepare) c.prepare(station);
        },
        placed(c.settings, {}));
    const fs::path log = c.log == Case::Own ? run.log : station / "log.txt";
    expectARunToPassTellingTheLogOnce(run, placed(c.told, run.log));
    EXPECT_EQ(testsupport::readFile(outside), "the file outside\n");
    if (c.log == Case::Nowhere) {
      EXPECT_EQ(fs::status(log).type(), fs::file_type::fifo);
      EXPECT_EQ(run.logText, std::nullopt);
      continue;
    }
    // The small disk holding the appender's own file is gone: its text is what the run left there.
    const std::optional<std::string> logText =
        c.log == Case::Own ? run.logText
                           : (fs::is_regular_file(log) ? std::optional(testsupport::readFile(log)) : std::nullopt);
    if (!logText) {
      ADD_FAILURE() << "no log file " << log;
      continue;
    }
    const std::string& text = *logText;
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \w+ +\[\w+\] .* \([^ ]+:\d+\)\n)")))
        << text;
    EXPECT_NE(text.find(" INFO  [Menue] TEST REPORT "), std::string::npos) << text;
    EXPECT_NE(text.find("INFO  [T610] "), std::string::npos) << text;
  }
}

// The station's logging.properties gives its appender, whose file holds the last start's records,
// a line the logging library refuses (a rolling policy without its pattern), or a File the start
// refuses (outside the station, through a link), each with Append=false, while log.txt holds the
// earlier sessions' records. Finding the refused line opens no log file, and the appender sent to
// log.txt appends there: both files keep what they held, and the run is logged after the earlier
// sessions' records.
TEST(LogOnAFullDisk, Talvir3WithARefusedAppenderKeepsItsFileAndLogTxtWhole) {
  if (!testsupport::inMountNamespace()) return;
  struct Case {
    const char* what;
    std::string settings;
    std::string told;  // with {P} for logging.properties, {S} for the station and {OUT} for the file outside
  };
  const Case cases[] = {
      {"a rolling policy without its pattern",
       "log4j.appender.file=org.apache.log4j.rolling.RollingFileAppender\n"
       "log4j.appender.file.rollingPolicy=org.apache.log4j.rolling.TimeBasedRollingPolicy\n"
       "log4j.appender.file.Append=false\n",
       "The log appender file in line 11 of {P} is refused by the logging library (a TimeBasedRollingPolicy without a "
       "FileNamePattern): it logs to {S}/log.txt as a FileAppender instead."},
      {"a File that leads out, rolling", "log4j.appender.file.File=out.log\nlog4j.appender.file.Append=false\n",
       "The log appender file in line 10 of {P} names {S}/out.log, which leads to {OUT}, outside the folders the "
       "station's logs may be written in ({S}, {TMP} and /var/log): it logs to {S}/log.txt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root;
    const fs::path station = root.path() / "station";
    fs::create_directories(root.path() / "tmp");
    const fs::path outside = root.write("elsewhere/x.log", "the file outside\n");
    const testsupport::EnvScope temporaries("TMPDIR", (root.path() / "tmp").string());
    const std::string lastStart = "2026-12-31 23:59:59,000 INFO  [Menue] the last start's record (menueapp.cpp:1)\n";
    const std::string earlier = "2026-12-30 08:00:00,000 INFO  [Menue] an earlier session's record (menueapp.cpp:1)\n";
    const LogDiskRun run = runWithTheLogOnASmallDisk(
        root,
        [&](testsupport::SmallDisk&) {
          root.write("station/Logs/log.txt", lastStart);
          root.write("station/log.txt", earlier);
          fs::create_symlink(outside, station / "out.log");
        },
        c.settings);
    std::string told = c.told;
    for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{P}", (station / "logging.properties").string()},
                                   {"{S}", station.string()},
                                   {"{TMP}", (root.path() / "tmp").string()},
                                   {"{OUT}", outside.string()}})
      for (size_t at = told.find(mark); at != std::string::npos; at = told.find(mark, at + by.size()))
        told.replace(at, mark.size(), by);
    expectARunToPassTellingTheLogOnce(run, told);
    EXPECT_EQ(run.logText, lastStart);
    EXPECT_EQ(testsupport::readFile(outside), "the file outside\n");
    const std::string text = testsupport::readFile(station / "log.txt");
    EXPECT_TRUE(text.starts_with(earlier)) << text.substr(0, 400);
    EXPECT_NE(text.find(" INFO  [Menue] TEST REPORT ", earlier.size()), std::string::npos);
    EXPECT_FALSE(fs::exists(station / "log.txt.1"));
  }
}

}  // namespace
