#pragma once
// The guarded file appenders of the logging set-up (logsetup.h): log4cxx's file appenders whose
// records never throw out of a logging call, and whose failed records leave none of their bytes in
// the file where that takes no byte another writer wrote.
#include <log4cxx/helpers/object.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace logsetup::guard {

// The names the guarded appenders are known to the library by, once registered.
inline constexpr char kFileAppender[] = "GuardedFileAppender";
inline constexpr char kRollingFileAppender[] = "GuardedRollingFileAppender";
void registerClasses();
// Whether the appender is one of the guarded ones.
bool isGuarded(const log4cxx::helpers::Object& appender);

// While a trial is up, the guarded appenders take their options and check what their activation
// would refuse (the encoding; a rolling appender's policies) but open no file, and the library's own
// complaints are not printed: the set-up's trials that find a line the library refuses touch no
// log file of the station. One trial at a time, on the configuring thread.
class Trial {
 public:
  Trial();
  ~Trial();
  Trial(const Trial&) = delete;
  Trial& operator=(const Trial&) = delete;
};

// Defined by the set-up (logsetup.cpp): tells a failure through the failure hook and standard
// error, and the time on the quiet period's clock.
void tellFailure(const std::string& text);

// Why a log file cannot be written where a plain file is expected, from what its name is now
// (nothing is opened): "Is a named pipe, not a plain file", "Is a directory"; empty when it is a
// plain file or does not exist. Opening a pipe, or a device, to write could wait for ever.
std::string notAPlainFile(const std::string& file);

// Tries the file as a file appender opens it (its folders made, the file created when it is
// missing, appending) without ever waiting: why it cannot be opened, empty when it can. notPlain
// says the reason is what the name is (notAPlainFile), not a failure of the open.
struct OpenTrial {
  std::string reason;
  bool notPlain = false;
};
OpenTrial tryOpening(const std::string& file);
std::chrono::steady_clock::time_point currentTime();

}  // namespace logsetup::guard
