#include "logsetup.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/loader.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/stringtokenizer.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "logguard.h"

namespace logsetup {
namespace {

using namespace log4cxx;

std::mutex& hooksMutex() {
  static std::mutex mutex;
  return mutex;
}

FailureHook& failureHook() {
  static FailureHook hook;
  return hook;
}

Clock& clockHook() {
  static Clock clock;
  return clock;
}

}  // namespace

std::chrono::steady_clock::time_point guard::currentTime() {
  Clock current;
  {
    std::lock_guard<std::mutex> lock(hooksMutex());
    current = clockHook();
  }
  return current ? current() : std::chrono::steady_clock::now();
}

void guard::tellFailure(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  FailureHook hook;
  {
    std::lock_guard<std::mutex> lock(hooksMutex());
    hook = failureHook();
  }
  if (hook) hook(text);
}

namespace {

using namespace log4cxx;
using guard::tellFailure;

LogString trimmed(const LogString& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == LogString::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The appenders the loggers name, as the library reads them: "log4j.rootLogger=INFO, file, second"
// (a value that starts with a comma names no level).
std::set<LogString> appenderNames(helpers::Properties& values) {
  std::set<LogString> names;
  for (const LogString& key : values.propertyNames()) {
    if (key != "log4j.rootLogger" && key != "log4j.rootCategory" && !key.starts_with("log4j.logger.") &&
        !key.starts_with("log4j.category."))
      continue;
    const LogString value = helpers::OptionConverter::findAndSubst(key, values);
    helpers::StringTokenizer tokens(value, ",");
    if (!value.empty() && value.front() != ',' && tokens.hasMoreTokens()) tokens.nextToken();
    while (tokens.hasMoreTokens()) {
      const LogString name = trimmed(tokens.nextToken());
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

// Makes the appender a guarded one when the library would make it a file appender. Its class is
// looked up as the library looks it up, so every spelling the library takes is found.
void guardAppender(helpers::Properties& values, const LogString& name, const std::filesystem::path& properties,
                   const std::filesystem::path& file) {
  const LogString key = "log4j.appender." + name;
  const LogString className = trimmed(helpers::OptionConverter::findAndSubst(key, values));
  if (className.empty()) return;
  helpers::ObjectPtr appender;
  try {
    appender.reset(helpers::Loader::loadClass(className).newInstance());
  } catch (const std::exception&) {
  }
  if (!appender) {
    // The library makes the obsolete DailyRollingFileAppender, which it has no class for, a
    // RollingFileAppender that rolls over by its date pattern.
    if (!className.ends_with("DailyRollingFileAppender")) {
      // Any other class the library cannot make would leave the appender out and its file
      // unwritten, told nowhere but on standard error.
      if (file.empty()) {
        tellFailure("The log appender " + name + " in " + properties.string() + " is of class " + className +
                    ", which the logging library cannot make, and names no file: it writes no log.");
        return;
      }
      tellFailure("The log appender " + name + " in " + properties.string() + " is of class " + className +
                  ", which the logging library cannot make: it logs to " + file.string() +
                  " as a FileAppender instead.");
      values.setProperty(key, guard::kFileAppender);
      return;
    }
    const LogString datePattern = helpers::OptionConverter::findAndSubst(key + ".datePattern", values);
    if (!datePattern.empty()) values.setProperty(key + ".fileDatePattern", datePattern);
    values.setProperty(key, guard::kRollingFileAppender);
    return;
  }
  const auto isA = [&](const helpers::Class& type) { return appender->cast(type) != nullptr; };
  if (!isA(FileAppender::getStaticClass()) || guard::isGuarded(*appender)) return;
  const bool rolls = isA(rolling::RollingFileAppender::getStaticClass());
  const char* guarded = rolls ? guard::kRollingFileAppender : guard::kFileAppender;
  // Another kind of file appender would end the program when its file cannot be written: its
  // file is written by the guarded appender it derives from.
  const helpers::Class& type = appender->getClass();
  if (&type != &FileAppender::getStaticClass() && &type != &rolling::RollingFileAppender::getStaticClass())
    tellFailure("The log appender " + name + " in " + properties.string() + " is of class " + className +
                ", which could end the program when its file cannot be written: it logs as a " +
                (rolls ? "RollingFileAppender" : "FileAppender") + " instead.");
  values.setProperty(key, guarded);
}

}  // namespace

bool configureFromFile(const std::filesystem::path& properties, const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(properties, error)) return false;
  helpers::Properties values;
  try {
    values.load(std::make_shared<helpers::FileInputStream>(File(properties.string())));
  } catch (const std::exception&) {
    return false;
  }
  guard::registerClasses();
  for (const LogString& name : appenderNames(values)) {
    // A relative file ("log.txt") lies in the folder, whatever the current folder is. Whether it
    // is relative is seen on the name the library substitutes variables in ("${LOGDIR}/v.log").
    const LogString fileKey = "log4j.appender." + name + ".File";
    std::filesystem::path file(helpers::OptionConverter::findAndSubst(fileKey, values));
    if (!file.empty() && file.is_relative()) {
      values.setProperty(fileKey, (folder / values.getProperty(fileKey)).string());
      file = folder / file;
    }
    guardAppender(values, name, properties, file);
  }
  PropertyConfigurator::configure(values);
  return true;
}

FailureHook setFailureHook(FailureHook hook) {
  std::lock_guard<std::mutex> lock(hooksMutex());
  FailureHook previous = std::move(failureHook());
  failureHook() = std::move(hook);
  return previous;
}

Clock setClock(Clock clock) {
  std::lock_guard<std::mutex> lock(hooksMutex());
  Clock previous = std::move(clockHook());
  clockHook() = std::move(clock);
  return previous;
}

}  // namespace logsetup
