#include "logsetup.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/loader.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/stringtokenizer.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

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

// Where each key of a properties file is given: the line (counted from 1) its last definition
// begins on, read as the library reads the file (a line beginning with '#' or '!' is a comment, a
// key ends at an unescaped '=', ':' or white space, a line ending in an odd number of '\' goes on
// in the next one).
class KeyLines {
 public:
  explicit KeyLines(const std::filesystem::path& properties) : file_(properties.string()) {
    std::ifstream in(properties, std::ios::binary);
    std::string logical;
    int begins = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t first = line.find_first_not_of(" \t\f");
      if (begins == 0) {
        if (first == std::string::npos || line[first] == '#' || line[first] == '!') continue;
        begins = number;
      }
      if (first != std::string::npos) logical += line.substr(first);
      size_t slashes = 0;
      while (slashes < logical.size() && logical[logical.size() - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 1) {
        logical.pop_back();
        continue;
      }
      lines_[keyOf(logical)] = begins;
      logical.clear();
      begins = 0;
    }
    if (begins != 0) lines_[keyOf(logical)] = begins;
  }

  // "line N of FILE" for the key, "FILE" when the file does not give it.
  std::string of(const LogString& key) const {
    const auto at = lines_.find(key);
    return at == lines_.end() ? file_ : "line " + std::to_string(at->second) + " of " + file_;
  }

 private:
  static LogString keyOf(const std::string& logical) {
    LogString key;
    for (size_t i = 0; i < logical.size(); ++i) {
      const char c = logical[i];
      if (c == '\\' && i + 1 < logical.size()) {
        key += logical[++i];
        continue;
      }
      if (c == '=' || c == ':' || c == ' ' || c == '\t' || c == '\f') break;
      key += c;
    }
    return key;
  }

  std::string file_;
  std::map<LogString, int> lines_;
};

// The appenders the loggers name, as the library reads them: "log4j.rootLogger=INFO, file, second"
// (a value that starts with a comma names no level), each with the key of the first logger that
// names it.
std::map<LogString, LogString> appenderNames(helpers::Properties& values) {
  std::map<LogString, LogString> names;
  for (const LogString& key : values.propertyNames()) {
    if (key != "log4j.rootLogger" && key != "log4j.rootCategory" && !key.starts_with("log4j.logger.") &&
        !key.starts_with("log4j.category."))
      continue;
    const LogString value = helpers::OptionConverter::findAndSubst(key, values);
    helpers::StringTokenizer tokens(value, ",");
    if (!value.empty() && value.front() != ',' && tokens.hasMoreTokens()) tokens.nextToken();
    while (tokens.hasMoreTokens()) {
      const LogString name = trimmed(tokens.nextToken());
      if (!name.empty()) names.emplace(name, key);
    }
  }
  return names;
}

// The key of an appender's option as the configuration spells it: the library takes an option's
// name in any case ("File", "file"). The spelling asked for when the configuration has none.
LogString optionKey(helpers::Properties& values, const LogString& appenderKey, const LogString& option) {
  const LogString wanted = appenderKey + "." + option;
  for (const LogString& key : values.propertyNames())
    if (key.size() == wanted.size() && std::equal(key.begin(), key.end(), wanted.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return key;
  return wanted;
}

bool has(helpers::Properties& values, const LogString& key) {
  const std::vector<LogString> keys = values.propertyNames();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Where a configuration that gives an appender no log file has it log instead: where the shipped
// configuration writes its log, in the layout it writes it in.
constexpr char kFallbackFile[] = "log.txt";
constexpr char kFallbackPattern[] = "%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n";

// One appender a logger names, and what the configuration gives it.
struct Appender {
  LogString name;
  LogString key;               // "log4j.appender.NAME", its class
  LogString loggerKey;         // the logger that names it
  LogString fileKey;           // its File option
  std::filesystem::path file;  // its file (the folder's when relative), empty when it names none
};

// Makes the appender a guarded one when the library would make it a file appender, and a guarded
// FileAppender when the library would make no appender of it (a class it cannot make, a class that
// is not an appender, no class). Its class is looked up as the library looks it up, so every
// spelling the library takes is found. A file appender that names no file (no File option, an
// empty one, and no rolling policy to name it) would write nowhere, or to a name the library makes
// up: it writes the fallback file.
void guardAppender(helpers::Properties& values, const Appender& a, const KeyLines& lines,
                   const std::filesystem::path& folder) {
  const LogString className = trimmed(helpers::OptionConverter::findAndSubst(a.key, values));
  const std::filesystem::path fallback = folder / kFallbackFile;
  const std::filesystem::path file = a.file.empty() ? fallback : a.file;
  const auto giveTheFallbackFile = [&] { values.setProperty(a.fileKey, fallback.string()); };
  // What would leave the appender out, its records unwritten and told nowhere but on standard
  // error: it logs to its file (the fallback when it names none) as a FileAppender.
  const auto asFileAppender = [&](const std::string& what) {
    tellFailure("The log appender " + a.name + " " + what + ": it logs to " + file.string() +
                " as a FileAppender instead.");
    if (a.file.empty()) giveTheFallbackFile();
    values.setProperty(a.key, guard::kFileAppender);
  };
  const auto withAFile = [&](bool rolls) {
    if (!a.file.empty() || (rolls && !trimmed(values.getProperty(a.key + ".rollingPolicy")).empty())) return;
    tellFailure("The log appender " + a.name + " " +
                (has(values, a.fileKey) ? "in " + lines.of(a.fileKey) + " names an empty file"
                                        : "in " + lines.of(a.key) + " names no file (no line " + a.fileKey + ")") +
                ": it logs to " + fallback.string() + ".");
    giveTheFallbackFile();
  };
  if (className.empty()) {
    asFileAppender(has(values, a.key) ? "in " + lines.of(a.key) + " names no class"
                                      : "named in " + lines.of(a.loggerKey) + " has no class (no line " + a.key + ")");
    return;
  }
  helpers::ObjectPtr appender;
  try {
    appender.reset(helpers::Loader::loadClass(className).newInstance());
  } catch (const std::exception&) {
  }
  const std::string isOfClass = "in " + lines.of(a.key) + " is of class " + className;
  if (!appender) {
    // The library makes the obsolete DailyRollingFileAppender, which it has no class for, a
    // RollingFileAppender that rolls over by its date pattern.
    if (!className.ends_with("DailyRollingFileAppender")) {
      asFileAppender(isOfClass + ", which the logging library cannot make");
      return;
    }
    const LogString datePattern = helpers::OptionConverter::findAndSubst(a.key + ".datePattern", values);
    if (!datePattern.empty()) values.setProperty(a.key + ".fileDatePattern", datePattern);
    values.setProperty(a.key, guard::kRollingFileAppender);
    withAFile(false);
    return;
  }
  const auto isA = [&](const helpers::Class& type) { return appender->cast(type) != nullptr; };
  if (!isA(log4cxx::Appender::getStaticClass())) {
    asFileAppender(isOfClass + ", which is not an appender");
    return;
  }
  if (!isA(FileAppender::getStaticClass())) return;
  const bool rolls = isA(rolling::RollingFileAppender::getStaticClass());
  withAFile(rolls);
  if (guard::isGuarded(*appender)) return;
  const char* guarded = rolls ? guard::kRollingFileAppender : guard::kFileAppender;
  // Another kind of file appender would end the program when its file cannot be written: its
  // file is written by the guarded appender it derives from.
  const helpers::Class& type = appender->getClass();
  if (&type != &FileAppender::getStaticClass() && &type != &rolling::RollingFileAppender::getStaticClass())
    tellFailure("The log appender " + a.name + " " + isOfClass +
                ", which could end the program when its file cannot be written: it logs as a " +
                (rolls ? "RollingFileAppender" : "FileAppender") + " instead.");
  values.setProperty(a.key, guarded);
}

// A file appender the library has made with no layout to write its records in (no layout option,
// a class that is not a layout) writes nothing: it lays them out as the fallback does.
void giveLayouts(const std::vector<Appender>& appenders, helpers::Properties& values, const KeyLines& lines) {
  std::vector<LoggerPtr> loggers = LogManager::getCurrentLoggers();
  loggers.push_back(Logger::getRootLogger());
  std::set<const log4cxx::Appender*> seen;
  for (const LoggerPtr& logger : loggers) {
    for (const AppenderPtr& made : logger->getAllAppenders()) {
      const auto file = log4cxx::cast<FileAppender>(made);
      if (!file || file->getLayout() || !seen.insert(made.get()).second) continue;
      const auto a = std::find_if(appenders.begin(), appenders.end(),
                                  [&](const Appender& named) { return named.name == made->getName(); });
      if (a == appenders.end()) continue;
      const LogString layoutKey = a->key + ".layout";
      const LogString layoutClass = trimmed(helpers::OptionConverter::findAndSubst(layoutKey, values));
      tellFailure("The log appender " + a->name + " " +
                  (layoutClass.empty() ? "in " + lines.of(a->key) + " has no layout (no line " + layoutKey + ")"
                                       : "in " + lines.of(layoutKey) + " has a layout of class " + layoutClass +
                                             ", which is not a layout the logging library can make") +
                  ": it lays its records out as " + kFallbackPattern + " instead.");
      file->setLayout(std::make_shared<PatternLayout>(kFallbackPattern));
    }
  }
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
  const KeyLines lines(properties);
  guard::registerClasses();
  std::vector<Appender> appenders;
  for (const auto& [name, loggerKey] : appenderNames(values)) {
    Appender a{name, "log4j.appender." + name, loggerKey, {}, {}};
    // A relative file ("log.txt") lies in the folder, whatever the current folder is. Whether it
    // is relative is seen on the name the library substitutes variables in ("${LOGDIR}/v.log").
    a.fileKey = optionKey(values, a.key, "File");
    a.file = helpers::OptionConverter::findAndSubst(a.fileKey, values);
    if (!a.file.empty() && a.file.is_relative()) {
      values.setProperty(a.fileKey, (folder / values.getProperty(a.fileKey)).string());
      a.file = folder / a.file;
    }
    guardAppender(values, a, lines, folder);
    appenders.push_back(std::move(a));
  }
  PropertyConfigurator::configure(values);
  giveLayouts(appenders, values, lines);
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
