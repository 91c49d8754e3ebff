#pragma once
// The guarded file appenders of the logging set-up (logsetup.h): log4cxx's file appenders whose
// records never throw out of a logging call, and whose failed records leave none of their bytes in
// the file where that takes no byte another writer wrote.
#include <log4cxx/helpers/object.h>

#include <chrono>
#include <string>

namespace logsetup::guard {

// The names the guarded appenders are known to the library by, once registered.
inline constexpr char kFileAppender[] = "GuardedFileAppender";
inline constexpr char kRollingFileAppender[] = "GuardedRollingFileAppender";
void registerClasses();
// Whether the appender is one of the guarded ones.
bool isGuarded(const log4cxx::helpers::Object& appender);

// Defined by the set-up (logsetup.cpp): tells a failure through the failure hook and standard
// error, and the time on the quiet period's clock.
void tellFailure(const std::string& text);
std::chrono::steady_clock::time_point currentTime();

}  // namespace logsetup::guard
