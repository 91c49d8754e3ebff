#include "logsetup.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/bytearrayinputstream.h>
#include <log4cxx/helpers/loader.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/stringtokenizer.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/spi/appenderattachable.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "logguard.h"
#include "logqueue.h"
#include "platform/fs/readopen.h"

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
  // text: the file's bytes, read once for the library and for this.
  KeyLines(const std::filesystem::path& properties, const std::string& text) : file_(properties.string()) {
    std::istringstream in(text);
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

  const std::string& file() const { return file_; }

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

// Loads the properties file's text into the properties, a piece of whole lines at a time (a line
// and the lines it goes on in, as KeyLines reads them): the library's load takes time that grows
// as the square of the text it is given at once. A key given again takes the later value, as in
// one load.
void loadInPieces(helpers::Properties& properties, const std::string& text) {
  constexpr size_t kPiece = 4096;
  size_t begins = 0;
  bool goesOn = false;
  for (size_t at = 0; at < text.size();) {
    const size_t newline = text.find('\n', at);
    const size_t ends = newline == std::string::npos ? text.size() : newline + 1;
    std::string_view line(text.data() + at, ends - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t\f");
    const bool comment = !goesOn && first != std::string_view::npos && (line[first] == '#' || line[first] == '!');
    size_t slashes = 0;
    while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\') ++slashes;
    goesOn = !comment && slashes % 2 == 1;
    at = ends;
    if ((!goesOn && at - begins >= kPiece) || at == text.size()) {
      // A load empties what it loads into: each piece is loaded on its own, the later lines last.
      helpers::Properties piece;
      piece.load(std::make_shared<helpers::ByteArrayInputStream>(
          std::vector<unsigned char>(text.begin() + static_cast<long>(begins), text.begin() + static_cast<long>(at))));
      for (const LogString& key : piece.propertyNames()) properties.setProperty(key, piece.getProperty(key));
      begins = at;
    }
  }
}

bool isLoggerKey(const LogString& key) {
  return key == "log4j.rootLogger" || key == "log4j.rootCategory" || key.starts_with("log4j.logger.") ||
         key.starts_with("log4j.category.");
}

// A logger's value as the library reads it: "INFO, file, second" (a value that starts with a comma
// names no level), its level and the appenders it names.
struct LoggerValue {
  LogString level;
  std::vector<LogString> appenders;
};
LoggerValue loggerValue(const LogString& value) {
  LoggerValue read;
  helpers::StringTokenizer tokens(value, ",");
  if (!value.empty() && value.front() != ',' && tokens.hasMoreTokens()) read.level = tokens.nextToken();
  while (tokens.hasMoreTokens()) {
    const LogString name = trimmed(tokens.nextToken());
    if (!name.empty()) read.appenders.push_back(name);
  }
  return read;
}

// The appenders the loggers name, each with the key of the first logger that names it.
std::map<LogString, LogString> appenderNames(helpers::Properties& values) {
  std::map<LogString, LogString> names;
  for (const LogString& key : values.propertyNames()) {
    if (!isLoggerKey(key)) continue;
    for (const LogString& name : loggerValue(values.getProperty(key)).appenders) names.emplace(name, key);
  }
  return names;
}

// Takes the appender out of every logger that names it.
void leaveOut(helpers::Properties& values, const LogString& appender) {
  for (const LogString& key : values.propertyNames()) {
    if (!isLoggerKey(key)) continue;
    const LoggerValue read = loggerValue(values.getProperty(key));
    LogString value = read.level;
    for (const LogString& name : read.appenders)
      if (name != appender) value += ", " + name;
    values.setProperty(key, value);
  }
}

// The variables of a configuration's values substituted as the logging library substitutes them
// ("${NAME}": the environment's NAME when it is set and not empty, else the configuration's key
// NAME, its own variables substituted in turn; nothing when neither gives one), with bounds of its
// own: the library's substitution recurses without end on a loop of variables, and grows without
// end on a value that names itself within a longer text.
constexpr size_t kMostVariables = 32;     // in one chain of variables naming variables
constexpr size_t kMostReferences = 4096;  // in all of one value
constexpr size_t kLongestValue = 8192;    // characters, once substituted

struct Substitution {
  LogString value;
  // Why the value cannot be used, said after "names its file" (or its class, its value); empty
  // when it can.
  std::string fault;
  // The variables that gave nothing.
  std::vector<LogString> empty;
};

class Substituter {
 public:
  explicit Substituter(const helpers::Properties& values) : values_(values) {}

  Substitution operator()(const LogString& value) {
    Substitution result;
    chain_.clear();
    references_ = 0;
    if (!expand(value, result)) {
      result.value.clear();
      return result;
    }
    // What the library reads again would be substituted again: a "${" the variables put together
    // ("${a}{b}" with a=$) would name a variable no one wrote.
    if (result.value.find("${") != LogString::npos) {
      result.fault = "through variables that put together a new \"${\"";
      result.value.clear();
    }
    return result;
  }

 private:
  bool expand(const LogString& text, Substitution& result) {
    for (size_t from = 0;;) {
      const size_t begins = text.find("${", from);
      result.value.append(text, from, begins == LogString::npos ? LogString::npos : begins - from);
      if (result.value.size() > kLongestValue) {
        result.fault = "through variables that make it longer than " + std::to_string(kLongestValue) + " characters";
        return false;
      }
      if (begins == LogString::npos) return true;
      const size_t ends = text.find('}', begins);
      if (ends == LogString::npos) {
        result.fault = "with a \"${\" that has no closing \"}\"";
        return false;
      }
      const LogString name = text.substr(begins + 2, ends - begins - 2);
      from = ends + 1;
      if (++references_ > kMostReferences) {
        result.fault = "through more than " + std::to_string(kMostReferences) + " variables";
        return false;
      }
      const char* environment = name.empty() ? nullptr : std::getenv(name.c_str());
      const LogString replacement = environment && *environment ? LogString(environment) : values_.getProperty(name);
      if (replacement.empty()) {
        if (std::find(result.empty.begin(), result.empty.end(), name) == result.empty.end())
          result.empty.push_back(name);
        continue;
      }
      const auto seen = std::find(chain_.begin(), chain_.end(), name);
      if (seen != chain_.end()) {
        result.fault = "through a loop of variables (";
        for (auto at = seen; at != chain_.end(); ++at) result.fault += "${" + *at + "} > ";
        result.fault += "${" + name + "})";
        return false;
      }
      if (chain_.size() == kMostVariables) {
        result.fault = "through a chain of more than " + std::to_string(kMostVariables) + " variables";
        return false;
      }
      chain_.push_back(name);
      if (!expand(replacement, result)) return false;
      chain_.pop_back();
    }
  }

  const helpers::Properties& values_;
  std::vector<LogString> chain_;
  size_t references_ = 0;
};

// The key of an appender's option as the configuration spells it: the library takes an option's
// name in any case ("File", "file"). The spelling asked for when the configuration has none.
bool sameOption(const LogString& key, const LogString& wanted) {
  return key.size() == wanted.size() && std::equal(key.begin(), key.end(), wanted.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

LogString optionKey(helpers::Properties& values, const LogString& appenderKey, const LogString& option) {
  const LogString wanted = appenderKey + "." + option;
  for (const LogString& key : values.propertyNames())
    if (sameOption(key, wanted)) return key;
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

// The file a name reaches: every symbolic link on its way followed, the last one too, also where
// what a link names does not exist yet (the open would create it there). The name is taken
// component by component as the system takes it: a ".." goes up from where the link before it led
// ("lnk/.." is the folder above lnk's target), never folded away first. A loop of links, or more
// than 40 of them, reaches nothing (empty).
std::filesystem::path reached(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path rest = fs::absolute(file, error);
  fs::path done = rest.root_path();
  for (int links = 0;;) {
    fs::path left;
    bool followed = false;
    const fs::path parts = rest.relative_path();
    for (auto part = parts.begin(); part != parts.end(); ++part) {
      if (followed) {
        left /= *part;
        continue;
      }
      if (*part == "..") {
        done = done.parent_path();
        continue;
      }
      if (part->empty() || *part == ".") continue;
      const fs::path next = done / *part;
      if (!fs::is_symlink(fs::symlink_status(next, error))) {
        done = next;
        continue;
      }
      if (++links > 40) return {};
      const fs::path target = fs::read_symlink(next, error);
      if (error) return {};
      // What is left of the name goes on from where the link leads.
      left = target.is_absolute() ? target : done / target;
      followed = true;
    }
    if (!followed) return done;
    rest = left;
    done = rest.root_path();
  }
}

// The folders the station's logs may be written in, with their sub-folders: the program folder,
// the folder of temporary files and the system's log folder. A name that leads out of them (a
// variable set nowhere that leaves "/x.log", a "../../etc/passwd") is not written.
std::vector<std::filesystem::path> logFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> folders{folder};
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (!error) folders.push_back(temporary);
  folders.push_back("/var/log");
  for (std::filesystem::path& each : folders) {
    each = std::filesystem::absolute(each, error).lexically_normal();
    if (each.filename().empty()) each = each.parent_path();
    // A folder reached through a link is the folder the link leads to, as the files in it are.
    if (const std::filesystem::path to = reached(each); !to.empty()) each = to;
  }
  // A folder of temporary files set to the root would let every name in.
  std::erase_if(folders, [](const std::filesystem::path& each) { return each == each.root_path(); });
  return folders;
}

bool liesIn(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders) {
  const std::filesystem::path normal = reached(file);
  return !normal.empty() && std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& each) {
    return std::mismatch(each.begin(), each.end(), normal.begin(), normal.end()).first == each.end() && normal != each;
  });
}

std::string listed(const std::vector<std::filesystem::path>& folders) {
  std::string text;
  for (size_t i = 0; i < folders.size(); ++i)
    text += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i].string();
  return text;
}

// Why a rolling policy's pattern, whose text before its first conversion lies in the log folders,
// cannot be used; empty when it can. What follows the first conversion is made anew at each
// rollover: a ".." there ("sub%d{yyyy}/../../x", also inside a conversion's braces) would go up
// from a folder the check cannot see, so it is refused as a whole. A pattern that ends in ".gz" or
// ".zip" has the library compress each file it rolls over, on the thread that logs.
std::string patternFault(const LogString& pattern, const std::vector<std::filesystem::path>& logs) {
  const size_t conversion = pattern.find('%');
  if (conversion != LogString::npos) {
    const LogString made = pattern.substr(conversion);
    for (size_t from = 0; from <= made.size();) {
      const size_t to = std::min(made.find('/', from), made.size());
      if (made.substr(from, to - from).find("..") != LogString::npos)
        return pattern + ", whose \"..\" after a conversion can lead outside the folders the station's logs may be " +
               "written in (" + listed(logs) + ")";
      from = to + 1;
    }
  }
  for (const char* compressed : {".gz", ".zip"})
    if (pattern.ends_with(compressed))
      return pattern + ", which the logging library compresses (" + compressed +
             ") on the thread that logs, holding it meanwhile";
  return {};
}

// One appender a logger names, and what the configuration gives it.
struct Appender {
  LogString name;
  LogString key;               // "log4j.appender.NAME", its class
  LogString loggerKey;         // the logger that names it
  LogString fileKey;           // its File option
  std::filesystem::path file;  // its file (the folder's when relative), empty when it names none
  std::string classFault;      // why its class line cannot be used (see Substitution::fault)
};

// Points the appender at the fallback file, appending: log.txt holds the station's own log and the
// earlier sessions' records, which an Append=false of the appender's own would empty.
void toTheFallback(helpers::Properties& values, const Appender& a, const std::filesystem::path& fallback) {
  values.setProperty(a.fileKey, fallback.string());
  values.setProperty(optionKey(values, a.key, "Append"), "true");
}

// Makes the appender a guarded one when the library would make it a file appender, and a guarded
// FileAppender when the library would make no appender of it (a class it cannot make, a class that
// is not an appender, no class, a class named through variables that cannot be substituted) or an
// appender that passes its records on to others (it has none: the library attaches none from a
// properties file). Its class is looked up as the library looks it up, so every spelling the
// library takes is found. A file appender that names no file (no File option, an empty one, and
// no rolling policy to name it) would write nowhere, or to a name the library makes up: it writes
// the fallback file.
void guardAppender(helpers::Properties& values, const Appender& a, const KeyLines& lines,
                   const std::filesystem::path& folder) {
  const LogString className = trimmed(values.getProperty(a.key));
  const std::filesystem::path fallback = folder / kFallbackFile;
  const std::filesystem::path file = a.file.empty() ? fallback : a.file;
  const auto giveTheFallbackFile = [&] { toTheFallback(values, a, fallback); };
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
  if (!a.classFault.empty()) {
    asFileAppender("in " + lines.of(a.key) + " names its class " + a.classFault);
    return;
  }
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
    // It names the files it rolls over to by its file followed by the date: a ".." in the date
    // pattern goes up from there.
    const LogString datePatternKey = optionKey(values, a.key, "datePattern");
    const LogString datePattern = values.getProperty(datePatternKey);
    const std::string fault =
        datePattern.empty() ? std::string() : patternFault(file.string() + "%d{" + datePattern + "}", logFolders(folder));
    if (!fault.empty())
      tellFailure("The log appender " + a.name + " in " + lines.of(datePatternKey) + " names " + fault +
                  ": its date pattern is left out.");
    else if (!datePattern.empty())
      values.setProperty(a.key + ".fileDatePattern", datePattern);
    values.setProperty(a.key, guard::kRollingFileAppender);
    withAFile(false);
    return;
  }
  const auto isA = [&](const helpers::Class& type) { return appender->cast(type) != nullptr; };
  if (!isA(log4cxx::Appender::getStaticClass())) {
    asFileAppender(isOfClass + ", which is not an appender");
    return;
  }
  if (isA(spi::AppenderAttachable::getStaticClass())) {
    const LogString refKey = optionKey(values, a.key, "appender-ref");
    const bool itself = trimmed(values.getProperty(refKey)) == a.name;
    asFileAppender(itself
                       ? isOfClass + ", which passes its records on to the appenders it names, and names itself in " +
                             lines.of(refKey)
                       : isOfClass +
                             ", which passes its records on to no appender (none is attached to it "
                             "from a properties file)");
    // It takes no layout of its own: it lays its records out as the fallback does, untold.
    if (trimmed(values.getProperty(a.key + ".layout")).empty()) {
      values.setProperty(a.key + ".layout", "org.apache.log4j.PatternLayout");
      values.setProperty(a.key + ".layout.ConversionPattern", kFallbackPattern);
    }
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

// A guarded appender's file tried as the appender will open it, before the library opens it
// (without O_NONBLOCK: a named pipe there would hold the start for ever): one that cannot be
// opened, or is not a plain file, is told with its line and the appender writes the fallback file.
// Where the fallback file itself is not a plain file the appender writes nothing (told as well);
// where it cannot be opened the guard tells it with the first record and tries again with each.
void tryTheFile(helpers::Properties& values, const Appender& a, const KeyLines& lines,
                const std::filesystem::path& folder, const std::vector<std::filesystem::path>& logs) {
  const LogString className = values.getProperty(a.key);
  if (className != guard::kFileAppender && className != guard::kRollingFileAppender) return;
  const std::filesystem::path fallback = folder / kFallbackFile;
  const LogString file = values.getProperty(a.fileKey);
  if (file.empty()) return;  // a rolling policy names it
  // log.txt itself a link that leads out of the station's log folders is not written through.
  if (file == fallback.string() && !liesIn(fallback, logs)) {
    const std::filesystem::path to = reached(fallback);
    tellFailure("The log file " + fallback.string() + " leads " +
                (to.empty() ? "through a loop of symbolic links" : "to " + to.string()) +
                ", outside the folders the station's logs may be written in (" + listed(logs) + "): the log appender " +
                a.name + " writes no log.");
    leaveOut(values, a.name);
    return;
  }
  guard::OpenTrial trial = guard::tryOpening(file);
  if (trial.reason.empty()) return;
  if (file != fallback.string()) {
    tellFailure("The log appender " + a.name + " in " + lines.of(a.fileKey) + " names " + file +
                ", which cannot be opened (" + trial.reason + "): it logs to " + fallback.string() + ".");
    toTheFallback(values, a, fallback);
    if (!liesIn(fallback, logs)) {
      tryTheFile(values, a, lines, folder, logs);
      return;
    }
    trial = guard::tryOpening(fallback.string());
  }
  if (!trial.notPlain) return;
  tellFailure("The log file " + fallback.string() + " cannot be opened (" + trial.reason + "): the log appender " +
              a.name + " writes no log.");
  leaveOut(values, a.name);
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
      const LogString layoutClass = trimmed(values.getProperty(layoutKey));
      tellFailure("The log appender " + a->name + " " +
                  (layoutClass.empty() ? "in " + lines.of(a->key) + " has no layout (no line " + layoutKey + ")"
                                       : "in " + lines.of(layoutKey) + " has a layout of class " + layoutClass +
                                             ", which is not a layout the logging library can make") +
                  ": it lays its records out as " + kFallbackPattern + " instead.");
      file->setLayout(std::make_shared<PatternLayout>(kFallbackPattern));
    }
  }
}

// An appender of the set-up's own for a root logger whose line cannot be used: it writes the
// fallback file in the fallback's layout.
constexpr char kFallbackAppender[] = "TalvirFallbackLog";

void giveTheRootTheFallback(helpers::Properties& values, const std::filesystem::path& folder) {
  const LogString key = LogString("log4j.appender.") + kFallbackAppender;
  values.setProperty("log4j.rootLogger", LogString("INFO, ") + kFallbackAppender);
  values.setProperty(key, guard::kFileAppender);
  values.setProperty(key + ".File", (folder / kFallbackFile).string());
  values.setProperty(key + ".layout", "org.apache.log4j.PatternLayout");
  values.setProperty(key + ".layout.ConversionPattern", kFallbackPattern);
}

// The configuration as the library is given it (values): every value the library reads (its keys
// begin with "log4j.") substituted here, so that the library finds no variable to substitute in
// any of them and never meets a loop. Keys of other names are variables only and stay as they are. A
// value that cannot be substituted is told with its line: an appender's class or file is left to
// the appender's own checks (faults, with every other line of an appender: told only for an
// appender a logger names), the root logger logs to the fallback file, and any other line is left
// out. The variables each value substituted to nothing go in empty.
void substitute(helpers::Properties& raw, const KeyLines& lines, const std::filesystem::path& folder,
                helpers::Properties& values, std::map<LogString, std::string>& faults,
                std::map<LogString, std::vector<LogString>>& empty) {
  Substituter substituted(raw);
  bool rootFault = false;
  for (const LogString& key : raw.propertyNames()) {
    const LogString value = raw.getProperty(key);
    if (!key.starts_with("log4j.")) {
      values.setProperty(key, value);
      continue;
    }
    Substitution done = substituted(value);
    empty[key] = std::move(done.empty);
    if (done.fault.empty()) {
      values.setProperty(key, done.value);
      continue;
    }
    // "log4j.appender.NAME" and "log4j.appender.NAME.File" (in any case) are the appender's own checks.
    const LogString option = key.starts_with("log4j.appender.") ? key.substr(15) : LogString();
    const size_t dot = option.find('.');
    const bool appenderLine = !option.empty() && dot == LogString::npos;
    const bool fileLine = dot != LogString::npos && option.find('.', dot + 1) == LogString::npos &&
                          option.size() - dot - 1 == 4 &&
                          std::equal(option.begin() + dot + 1, option.end(), "file",
                                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (key.starts_with("log4j.appender.")) {
      faults[key] = done.fault;
      if (appenderLine || fileLine) values.setProperty(key, "");
    } else if (key == "log4j.rootLogger" ||
               (key == "log4j.rootCategory" && raw.getProperty("log4j.rootLogger").empty())) {
      tellFailure("The root logger in " + lines.of(key) + " names its appenders " + done.fault + ": it logs to " +
                  (folder / kFallbackFile).string() + ".");
      rootFault = true;
    } else {
      tellFailure("The logging configuration's " + key + " in " + lines.of(key) + " gives its value " + done.fault +
                  ": the line is left out.");
    }
  }
  if (rootFault) giveTheRootTheFallback(values, folder);
}

using Lines = std::map<LogString, LogString>;

// The library configured from the lines: what it throws, empty when it threw nothing.
std::string configureOnce(const Lines& lines) {
  helpers::Properties values;
  for (const auto& [key, value] : lines) values.setProperty(key, value);
  try {
    PropertyConfigurator::configure(values);
    return {};
  } catch (const std::exception& error) {
    const std::string what = error.what();
    return what.empty() ? "an exception without text" : what;
  } catch (...) {
    return "an unknown exception";
  }
}

// Why the library refuses an appender's line, in words where its own are none ("Illegal state"): a
// rolling policy's pattern that the policy cannot roll over by.
std::string refusal(helpers::Properties& values, const LogString& key, const std::string& thrown) {
  const LogString className = trimmed(values.getProperty(key));
  const LogString pattern = values.getProperty(optionKey(values, key, "FileNamePattern"));
  const auto policy = [&](const char* name, const char* conversion) -> std::string {
    if (!className.ends_with(name)) return {};
    if (trimmed(pattern).empty()) return std::string("a ") + name + " without a FileNamePattern";
    if (pattern.find(conversion) == LogString::npos)
      return std::string("a ") + name + " whose FileNamePattern " + pattern + " has no " + conversion;
    return {};
  };
  for (const std::string& words : {policy("TimeBasedRollingPolicy", "%d"), policy("FixedWindowRollingPolicy", "%i")})
    if (!words.empty()) return words;
  return thrown;
}

// Configures the library from the values. What the library throws while it is configured (an
// option whose activation it refuses: a rolling policy without its pattern, an encoding it does
// not know, a logger factory it cannot make) would end the program. The configuration is tried
// first (guard::Trial: no file opened, the library's complaints silent); where the trial is refused,
// the line it came from is found among the lines of no appender, then among each file appender's
// own, each appender tried once alone, the line among its own found by halving (the options before
// the lines they belong to), and is told. An appender's line makes that appender log to the
// fallback file as a FileAppender (its layout kept, appending); another line is left out. Only then
// is the library configured for real, once. Where that is refused still (an appender that is no
// file appender, which is not tried: its activation would connect to its peer), the root logger
// logs to the fallback file alone. The trials cost about as much as configuring each line once.
void configureRefusing(helpers::Properties& values, std::vector<Appender>& appenders, const KeyLines& lines,
                       const std::filesystem::path& folder) {
  Lines all;
  for (const LogString& key : values.propertyNames()) all[key] = values.getProperty(key);
  std::map<LogString, size_t> byKey;
  for (size_t i = 0; i < appenders.size(); ++i) byKey.emplace(appenders[i].key, i);
  // The appender a key belongs to (its class line or one of its options), or none.
  const auto ofAppender = [&](const LogString& key) -> Appender* {
    for (size_t dot = key.find('.', 15); ; dot = key.find('.', dot + 1)) {
      const auto at = byKey.find(key.substr(0, dot));
      if (at != byKey.end()) return &appenders[at->second];
      if (dot == LogString::npos) return nullptr;
    }
  };
  const auto isFileAppender = [&](const Appender& a) {
    const LogString className = trimmed(values.getProperty(a.key));
    return className == guard::kFileAppender || className == guard::kRollingFileAppender;
  };
  // A trial leaves out the appenders that are no file appenders: their activation would connect to
  // their peers.
  const auto refused = [&](const Lines& trial) {
    Lines tried;
    for (const auto& [key, value] : trial)
      if (const Appender* a = ofAppender(key); !a || isFileAppender(*a)) tried.emplace(key, value);
    std::string thrown;
    {
      const guard::Trial scope;
      thrown = configureOnce(tried);
      LogManager::resetConfiguration();
    }
    return thrown;
  };
  // The first of the keys (the options before the lines they belong to) that the trial is not
  // refused without, once it and those before it are left out; empty when there is none.
  const auto lineOf = [&](std::vector<LogString> keys, const Lines& trial) {
    std::stable_sort(keys.begin(), keys.end(), [](const LogString& a, const LogString& b) {
      return std::count(a.begin(), a.end(), '.') > std::count(b.begin(), b.end(), '.');
    });
    const auto passesWithout = [&](size_t through) {
      Lines without = trial;
      for (size_t i = 0; i <= through; ++i) without.erase(keys[i]);
      return refused(without).empty();
    };
    if (keys.empty() || !passesWithout(keys.size() - 1)) return LogString();
    size_t low = 0;
    size_t high = keys.size() - 1;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (passesWithout(middle))
        high = middle;
      else
        low = middle + 1;
    }
    return keys[low];
  };
  const std::filesystem::path fallback = folder / kFallbackFile;
  const auto configureForReal = [&] {
    const std::string thrown = configureOnce(all);
    if (thrown.empty()) return true;
    LogManager::resetConfiguration();
    tellFailure("The logging library refuses the configuration of " + lines.file() + " (" + thrown +
                "): the root logger logs to " + fallback.string() + " alone.");
    helpers::Properties only;
    giveTheRootTheFallback(only, folder);
    Lines onlyLines;
    for (const LogString& key : only.propertyNames()) onlyLines[key] = only.getProperty(key);
    configureOnce(onlyLines);
    return false;
  };
  if (refused(all).empty()) {
    configureForReal();
    return;
  }
  // The lines of no appender, with a root logger that names none.
  Lines others;
  for (const auto& [key, value] : all)
    if (!isLoggerKey(key) && !ofAppender(key)) others[key] = value;
  others["log4j.rootLogger"] = "INFO";
  for (std::string alone = refused(others); !alone.empty(); alone = refused(others)) {
    std::vector<LogString> keys;
    for (const auto& [key, value] : others)
      if (key.starts_with("log4j.") && key != "log4j.rootLogger") keys.push_back(key);
    const LogString key = lineOf(keys, others);
    if (key.empty()) {
      configureForReal();
      return;
    }
    tellFailure("The logging configuration's " + key + " in " + lines.of(key) + " is refused by the logging library (" +
                alone + "): the line is left out.");
    all.erase(key);
    others.erase(key);
  }
  // Each file appender alone, once.
  std::map<const Appender*, Lines> own;
  for (const auto& [key, value] : all)
    if (Appender* a = ofAppender(key)) own[a].emplace(key, value);
  for (Appender& a : appenders) {
    if (!isFileAppender(a)) continue;
    Lines alone = others;
    std::vector<LogString> keys;
    for (const auto& [key, value] : own[&a]) {
      alone[key] = value;
      if (key != a.key) keys.push_back(key);
    }
    alone["log4j.rootLogger"] = "INFO, " + a.name;
    const std::string thrownAlone = refused(alone);
    if (thrownAlone.empty()) continue;
    const LogString key = lineOf(keys, alone);
    const std::string why = "in " + lines.of(key.empty() ? a.key : key) + " is refused by the logging library (" +
                            (key.empty() ? thrownAlone : refusal(values, key, thrownAlone)) + ")";
    tellFailure("The log appender " + a.name + " " + why + ": it logs to " + fallback.string() +
                " as a FileAppender instead.");
    const LogString layout = a.key + ".layout";
    for (const auto& [key, value] : own[&a])
      if (key != a.key && key != layout && !key.starts_with(layout + ".")) all.erase(key);
    all[a.key] = guard::kFileAppender;
    all[a.fileKey] = fallback.string();
    all[a.key + ".Append"] = "true";
    values.setProperty(a.key, guard::kFileAppender);
    values.setProperty(a.fileKey, fallback.string());
    a.file = fallback;
  }
  configureForReal();
}

}  // namespace

bool configureFromFile(const std::filesystem::path& properties, const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(properties, error)) return false;
  helpers::Properties raw;
  std::string text;
  try {
    // Read through the station's opener: the library's own open would wait on a named pipe.
    platform::FileReadStream in(properties.string());
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    loadInPieces(raw, text);
  } catch (const std::exception&) {
    return false;
  }
  const KeyLines lines(properties, text);
  guard::registerClasses();
  std::map<LogString, std::string> faults;
  std::map<LogString, std::vector<LogString>> empty;
  helpers::Properties values;
  substitute(raw, lines, folder, values, faults, empty);
  const std::filesystem::path fallback = folder / kFallbackFile;
  const std::vector<std::filesystem::path> logs = logFolders(folder);
  std::vector<Appender> appenders;
  for (const auto& [name, loggerKey] : appenderNames(values)) {
    Appender a{name, "log4j.appender." + name, loggerKey, {}, {}, {}};
    if (const auto fault = faults.find(a.key); fault != faults.end()) a.classFault = fault->second;
    a.fileKey = optionKey(values, a.key, "File");
    const std::string fileLine = "The log appender " + name + " in " + lines.of(a.fileKey) + " names ";
    const auto logToTheFallback = [&](const std::string& what) {
      tellFailure(fileLine + what + ": it logs to " + fallback.string() + ".");
      toTheFallback(values, a, fallback);
      a.file = fallback;
    };
    // A relative file ("log.txt") lies in the folder, whatever the current folder is. Whether it
    // is relative is seen on the substituted name ("${LOGDIR}/v.log").
    a.file = values.getProperty(a.fileKey);
    if (!a.file.empty() && a.file.is_relative()) {
      a.file = folder / a.file;
      values.setProperty(a.fileKey, a.file.string());
    }
    // Why a name of the appender's files cannot be used (what: its file, or the files it rolls over
    // to): variables that cannot be substituted, a variable set nowhere, a place outside the
    // station's log folders. Empty when it can.
    const auto nameFault = [&](const LogString& key, const std::filesystem::path& place, const std::string& what) {
      if (const auto fault = faults.find(key); fault != faults.end()) return what + " " + fault->second;
      const std::vector<LogString>& unset = empty[key];
      if (!unset.empty()) {
        std::string variables;
        for (size_t i = 0; i < unset.size(); ++i)
          variables += (i == 0 ? "" : i + 1 == unset.size() ? " and " : ", ") + ("${" + unset[i] + "}");
        return what + " through " + variables + ", which neither the environment nor " + properties.string() +
               (unset.size() == 1 ? " sets" : " set");
      }
      if (!place.empty() && !liesIn(place, logs)) {
        // A link on the way is told with where it leads.
        const std::filesystem::path to = reached(place);
        std::error_code error;
        const std::string leads = to.empty() ? ", which leads through a loop of symbolic links"
                                  : to != std::filesystem::absolute(place, error).lexically_normal()
                                      ? ", which leads to " + to.string() + ","
                                      : ", which lies";
        return values.getProperty(key) + leads + " outside the folders the station's logs may be written in (" +
               listed(logs) + ")";
      }
      return std::string();
    };
    // The fallback file itself leading out is told where it is tried (tryTheFile).
    if (const std::string fault = nameFault(a.fileKey, a.file, "its file"); !fault.empty() && a.file != fallback)
      logToTheFallback(fault);
    // A rolling policy's pattern names the files it rolls over to (and, with no File, the one it
    // writes); relative, it lies in the folder as a File does. One that cannot be used leaves the
    // policy out: the appender rolls over as a RollingFileAppender does by itself.
    const LogString policyKey = a.key + ".rollingPolicy";
    LogString patternKey = optionKey(values, policyKey, "FileNamePattern");
    // A pattern line left out for its variables leaves its policy without a pattern: the policy
    // goes with it.
    for (const auto& [key, fault] : faults)
      if (!has(values, patternKey) && sameOption(key, patternKey)) patternKey = key;
    if (!trimmed(values.getProperty(policyKey)).empty() && (has(values, patternKey) || faults.count(patternKey))) {
      std::filesystem::path pattern = values.getProperty(patternKey);
      if (!pattern.empty() && pattern.is_relative()) {
        pattern = folder / pattern;
        values.setProperty(patternKey, pattern.string());
      }
      const LogString text = pattern.string();
      std::string fault = nameFault(patternKey, text.substr(0, text.find('%')), "the files it rolls over to");
      if (fault.empty()) fault = patternFault(text, logs);
      if (!fault.empty()) {
        tellFailure("The log appender " + name + " in " + lines.of(patternKey) + " names " + fault +
                    ": its rolling policy is left out" +
                    (a.file.empty() ? ", and it logs to " + fallback.string() : "") + ".");
        values.setProperty(policyKey, "");
        faults.erase(patternKey);
        if (a.file.empty()) {
          toTheFallback(values, a, fallback);
          a.file = fallback;
        }
      }
    }
    guardAppender(values, a, lines, folder);
    tryTheFile(values, a, lines, folder, logs);
    for (const auto& [key, fault] : faults)
      if (key.starts_with(a.key + ".") && key != a.fileKey)
        tellFailure("The log appender " + name + " in " + lines.of(key) + " gives its option " +
                    key.substr(a.key.size() + 1) + " " + fault + ": the line is left out.");
    appenders.push_back(std::move(a));
  }
  configureRefusing(values, appenders, lines, folder);
  giveLayouts(appenders, values, lines);
  std::map<std::string, std::string> placeOf;
  for (const Appender& a : appenders) placeOf.emplace(a.name, "in " + lines.of(a.key));
  queue::putBehindQueues(placeOf);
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
