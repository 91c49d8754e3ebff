#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::waits {
class Wait;
}

// Starting programs: with posix_spawn, the arguments passed as they are (no shell).
namespace platform::process {

struct RunResult {
  bool started = false;
  int exitCode = -1;      // the program's exit status; -1 when it did not start or ended on a signal
  std::string error;      // why it did not start
  bool timedOut = false;  // runAndWaitAtMost: the time was up and the program was killed
  bool ended = false;     // runAndWaitAtMost: the wait given ended (a Stop) and the program was killed
};

// Starts the program and waits for its end.
RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments = {});

// Starts the program in a process group of its own and waits at most limitMs for its end; a
// program still running then is killed with everything it started (the group of its pid).
RunResult runAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, int limitMs);
// The same, waiting through the one wait given (on the window's thread: pumped, ended by a Stop).
RunResult runAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, int limitMs,
                           waits::Wait& wait);

// Starts the program without waiting; a reaper thread collects its end. False (error set) when it
// could not start.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments, std::string* error = nullptr);

// One running process: its executable's name (the last part of its path, else of its command
// name), owner and executable path ("" when the system does not show it, as for other users').
struct ProcessInfo {
  pid_t pid = 0;
  uid_t owner = 0;
  std::string name;
  std::string path;
};

// The processes of the system from /proc, in pid order; ended ones (zombies) are left out.
std::vector<ProcessInfo> listProcesses();

enum class TerminateResult { Ended, NoSuchProcess, NotPermitted, Failed };
// Asks the process to end (SIGTERM), waits at most graceMs for its end, then kills it (SIGKILL)
// and waits at most graceMs again.
TerminateResult terminate(pid_t pid, int graceMs = 3000);

}  // namespace platform::process
