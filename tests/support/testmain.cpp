#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>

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

// Module objects and their libraries live until the process ends by design: getInstance creates
// them and the registry's loaders keep them (a test's plug-in copy may already be unmapped from
// the stack trace). Only these are exempt from leak reports.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:getInstance\n"
         "leak:ModHub::loadProductModules\n"
         "leak:ModHub::loadTransportModules\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

int main(int argc, char** argv) {
  auto root = log4cxx::Logger::getRootLogger();
  root->addAppender(std::make_shared<SilentAppender>());
  root->setLevel(log4cxx::Level::getInfo());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
