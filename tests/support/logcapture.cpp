/*
 * Copies log events into plain records that tests can query. An appender on the root logger
 * receives the events on whichever thread logs them and stores them under its mutex; the queries
 * copy the stored records under the same mutex and filter the copy, so a test may go through the
 * result while logging continues. Capture lasts from construction to destruction.
 */
#include "tests/support/logcapture.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <mutex>

namespace testsupport {
// Named, not anonymous: LogCapture::Impl holds this type, and a unity build includes this file.
namespace logcaptureparts {

class CaptureAppender : public log4cxx::AppenderSkeleton {
 public:
  void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
    // The record is filled in before the mutex is taken, so a logging thread holds it just for the
    // push.
    LogRecord record;
    record.level = event->getLevel()->toString();
    record.logger = event->getLoggerName();
    record.message = event->getMessage();
    const auto& location = event->getLocationInformation();
    record.file = location.getFileName();
    record.line = location.getLineNumber();
    record.method = location.getMethodName();
    std::lock_guard<std::mutex> lock(mutex);
    captured.push_back(std::move(record));
  }
  void close() override {}
  // The fields are read straight from the event, so no layout is needed to format it.
  bool requiresLayout() const override { return false; }

  mutable std::mutex mutex;
  std::vector<LogRecord> captured;
};

}  // namespace logcaptureparts
using namespace logcaptureparts;

struct LogCapture::Impl {
  std::shared_ptr<CaptureAppender> appender = std::make_shared<CaptureAppender>();
};

LogCapture::LogCapture() : impl_(new Impl) {
  auto root = log4cxx::Logger::getRootLogger();
  root->addAppender(impl_->appender);
}

LogCapture::~LogCapture() {
  // The appender is detached before Impl goes, so the root logger does not keep feeding an
  // appender that no capture reads.
  log4cxx::Logger::getRootLogger()->removeAppender(impl_->appender);
  delete impl_;
}

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard<std::mutex> lock(impl_->appender->mutex);
  return impl_->appender->captured;
}

std::vector<LogRecord> LogCapture::recordsOf(const std::string& logger, const std::string& level) const {
  std::vector<LogRecord> out;
  // An empty level matches every level; the logger name must match exactly, so a child logger's
  // records are not included.
  for (const auto& r : records())
    if (r.logger == logger && (level.empty() || r.level == level)) out.push_back(r);
  return out;
}

std::vector<std::string> LogCapture::messages(const std::string& logger, const std::string& level) const {
  std::vector<std::string> out;
  for (const auto& r : recordsOf(logger, level)) out.push_back(r.message);
  return out;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(impl_->appender->mutex);
  impl_->appender->captured.clear();
}

}  // namespace testsupport
