#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "tests/support/testhome.h"
#include "tests/support/windowwatch.h"

namespace {
// Swallows records so log4cxx does not complain about a logger without appenders; tests that care
// about records attach a LogCapture.
class SilentAppender : public log4cxx::AppenderSkeleton {
 public:
  void append(const log4cxx::spi::LoggingEventPtr&, log4cxx::helpers::Pool&) override {}
  void close() override {}
  bool requiresLayout() const override { return false; }
};
}  // namespace

// Product module and transport objects live until the process ends by design: getInstance creates
// them and the registry keeps them. They are allocated through their interfaces' allocation
// functions, which name exactly these objects; LeakSanitizer then also passes over what only they
// reach. Everything else is reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ProductModule::operator new\n"
         "leak:TransportInterface::operator new\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

int main(int argc, char** argv) {
  // Set before anything reads the environment; removed after the last test. A death test's child
  // keeps its parent's: it ends without removing anything.
  std::optional<testsupport::TemporaryHome> home;
  if (!std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument).starts_with("--gtest_internal_run_death_test");
      }))
    home.emplace();
  auto root = log4cxx::Logger::getRootLogger();
  root->addAppender(std::make_shared<SilentAppender>());
  root->setLevel(log4cxx::Level::getInfo());
  testing::InitGoogleTest(&argc, argv);
  // Every thread that installs the window's pump is watched while it is the window's thread.
  windowwatch::watchEveryWindowThread();
  return RUN_ALL_TESTS();
}
