// One log record through the guarded file appender of the logging set-up beside the same record
// through the logging library's own file appender, each to a file of its own. Both run in turns in
// the same benchmark; the counters give each one's time per record and their ratio (guarded /
// library's own).
#include <benchmark/benchmark.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "benchclock.h"
#include "logsetup.h"

namespace {

using benchclock::Clock;
using benchclock::microsecondsSince;

const char kPattern[] = "%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n";

}  // namespace

static void BM_LogRecord_GuardedBesideLibraryAppender(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "talvir-bench-logguard";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "logging.properties") << "log4j.rootLogger=OFF\n"
                                                  "log4j.logger.guarded=INFO, file\n"
                                                  "log4j.additivity.guarded=false\n"
                                                  "log4j.appender.file=org.apache.log4j.FileAppender\n"
                                                  "log4j.appender.file.File=guarded.txt\n"
                                                  "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
                                                  "log4j.appender.file.layout.ConversionPattern="
                                               << kPattern << "\n";
  if (!logsetup::configureFromFile(folder / "logging.properties", folder)) {
    state.SkipWithError("the logging configuration cannot be read");
    return;
  }
  const log4cxx::LoggerPtr guarded = log4cxx::Logger::getLogger("guarded");
  const log4cxx::LoggerPtr plain = log4cxx::Logger::getLogger("library");
  plain->setAdditivity(false);
  plain->setLevel(log4cxx::Level::getInfo());
  plain->addAppender(std::make_shared<log4cxx::FileAppender>(std::make_shared<log4cxx::PatternLayout>(kPattern),
                                                             (folder / "plain.txt").string(), true));
  double guardedUs = 0;
  double plainUs = 0;
  bool guardedFirst = true;
  for (auto _ : state) {
    benchclock::inTurns(
        guardedFirst,
        [&] {
          const Clock::time_point start = Clock::now();
          LOG4CXX_INFO(guarded, "a record of a run, as long as most: step 12 of 40 passed");
          const double us = microsecondsSince(start);
          guardedUs += us;
          state.SetIterationTime(us / 1e6);
        },
        [&] {
          const Clock::time_point start = Clock::now();
          LOG4CXX_INFO(plain, "a record of a run, as long as most: step 12 of 40 passed");
          plainUs += microsecondsSince(start);
        });
  }
  // Both files hold every record, or the comparison means nothing.
  log4cxx::LogManager::resetConfiguration();
  if (fs::file_size(folder / "guarded.txt") != fs::file_size(folder / "plain.txt"))
    state.SkipWithError("the two appenders did not write the same records");
  const double n = static_cast<double>(state.iterations());
  state.counters["guarded_us"] = guardedUs / n;
  state.counters["library_us"] = plainUs / n;
  state.counters["ratio"] = guardedUs / plainUs;
  fs::remove_all(folder);
}
BENCHMARK(BM_LogRecord_GuardedBesideLibraryAppender)->UseManualTime();
