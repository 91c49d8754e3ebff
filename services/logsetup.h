#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// The program's logging set-up: log4cxx configured from a properties file, with file appenders
// that never end the program when their file cannot be written (a full disk, a lost share).
namespace logsetup {

// Configures log4cxx from the properties file. The variables of the values the library reads are
// substituted here, as the library substitutes them but within bounds (a loop of variables, a
// chain of more than 32, more than 4096 in one value or a value longer than 8192 characters once
// substituted, a "${" with no "}"): a value that cannot be substituted is told with its line (an
// appender's class as one that names no class, its File as one that names no file, the root
// logger's line as one that logs to log.txt in folder, any other line left out), and the library
// is given no variable to substitute. An appender's relative file name (relative once substituted)
// counts from folder. A File whose substitution leaves a variable set nowhere, or that lies outside
// the folders the station's logs may be written in (folder, the folder of temporary files and
// /var/log, with their sub-folders; a name is where it leads once its symbolic links are followed,
// a dangling one's too, a ".." going up from where the link before it leads), is told with its
// line and the appender writes log.txt in folder instead, appending whatever its Append line says
// (where log.txt itself leads out, the appender writes nothing, told); a rolling policy's
// FileNamePattern counts from folder when relative, and one of that kind, one with a ".." after its
// first conversion (the names a rollover makes could lead out), one the library compresses (".gz",
// ".zip": on the thread that logs), or one left out for its variables, leaves the policy out
// (told); a DailyRollingFileAppender's date pattern with a ".." is left out (told). A File that cannot be opened as the appender opens it
// (tried before the library opens it, never waiting: a folder, a named pipe, a socket, a device, a
// name too long, a read-only file system) makes the appender write log.txt as well. Where log.txt
// itself is not a plain file the appender writes nothing (told); where it cannot be opened it is
// told with the first record. What the library throws while it is configured (an option whose
// activation it refuses) is told with the line it came from: that appender writes log.txt as a
// FileAppender with its layout, appending, another line is left out, and where no one line can be
// found the root logger writes log.txt alone. The line is found by trials that open no file, each
// appender tried once, and the library is then configured once. An appender that is no file
// appender (it sends to a peer: a socket, a syslog, a console) is put behind the library's
// AsyncAppender (logqueue.h): a record never waits for its peer. Every appender the library would
// make a file appender (FileAppender, RollingFileAppender with any of its policies, the obsolete
// DailyRollingFileAppender, in any of their spellings) is made a guarded one: a record that cannot
// be written whole is taken back out of the file it was written to and dropped (where anything
// else has been appended after its bytes, nothing is taken back), and so is every record while
// the file cannot be opened (at the start, or anew after a rollover). The failure is told once
// through the failure hook, and every later record tries again, so logging resumes by itself when
// the file can be written again (a record then says how many were dropped). A later failure of
// the same log, whatever its cause, is told only once the log has been written whole for
// kQuietPeriod since the last one. Another kind of file appender, which the guard cannot take in,
// is refused (told through the failure hook): its file is written by a guarded appender of the
// kind it derives from. An appender from which the library would make no working log file is
// told as well, naming what is wrong and the line of the properties file that says it: a class the
// library cannot make, one that is not an appender, no class, or an appender that passes its
// records on to others (the library attaches none to it from a properties file) (its file is
// written by a guarded FileAppender); a file appender that names no file (it writes log.txt in folder); a file appender
// with no layout it can make (its records are laid out as the shipped configuration lays them
// out). The file is read once. False when the properties file is missing or cannot be read:
// logging stays as it is.
bool configureFromFile(const std::filesystem::path& properties, const std::filesystem::path& folder);

// Receives the text that tells that a log file cannot be written or opened, once for each outage
// of each log that follows a quiet period, or that an appender's configuration is refused (see
// configureFromFile). It is called on the thread whose record failed while the appender is locked
// (or the one configuring): it must return at once and must not log. The text always goes to
// standard error as well.
using FailureHook = std::function<void(const std::string& text)>;
// Installs the hook (an empty function removes it) and returns the previous one.
FailureHook setFailureHook(FailureHook hook);

// How long a log is written whole after a failure before a failure of it is told again.
inline constexpr std::chrono::seconds kQuietPeriod{60};
// The clock the quiet period is measured on (the steady clock unless one is set; an empty
// function sets that one back). Returns the previous one.
using Clock = std::function<std::chrono::steady_clock::time_point()>;
Clock setClock(Clock clock);

// Test seam: the call the guarded appenders write a record's bytes with (::write when null). A
// test makes it fail part-way, or lets another writer append between its parts.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
void setWriteCallForTest(WriteCall call);

}  // namespace logsetup
