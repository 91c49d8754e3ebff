#pragma once
#include <string>
#include <vector>

namespace testsupport {

// One log record as a test sees it.
struct LogRecord {
  std::string level;   // "INFO", "ERROR", ...
  std::string logger;  // logger name
  std::string message;
  std::string file;    // source file the record was written from
  std::string method;  // the function it was written from, as the logging library names it
  int line = 0;
};

// Captures every record sent to any logger while it exists (attached to the root logger).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // Records of one logger, optionally only of one level.
  std::vector<LogRecord> recordsOf(const std::string& logger, const std::string& level = "") const;
  // The messages of records of one logger and level, in order.
  std::vector<std::string> messages(const std::string& logger, const std::string& level = "") const;
  void clear();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace testsupport
