#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>

// The temporary files through which a file is written whole before it gets its name:
// "<file name>.tmp<process number>@<machine>.<n>" (the file name cut short, with a digest of the
// whole, where the whole would be too long), beside the file, so that the last step is a rename or a
// link within one file system. Every writer of the programs takes its temporary names from here.
//
// A folder may be shared by several stations (a network share, one volume of two containers), so a
// temporary name says on which machine its process runs: the process number means something only
// there. A sweep removes a temporary only when it can tell that no writer holds it any more: one of
// this machine whose process has ended, or one that nobody has changed for kLeftOverSeconds. Every
// other temporary (another machine's, this machine's before it was started again, one named the
// older way without a machine) stays until then.
namespace platform {

// The machine of this process as its temporary names carry it: 12 hex digits of a digest of the
// host name, the kernel's boot and the PID namespace, so that another computer, this one after a
// restart and another container on it each have their own. Where the boot or the PID namespace
// cannot be read, a number drawn for this process alone, which no other process claims.
const std::string& thisMachine();

// The name of temporary file number n of path for the process pid of this machine:
// "<path>.tmp<pid>@<machine>.<n>". Where that would make a name longer than the folder takes (a file
// name of 250 bytes, say), the file's own name is cut short (never within a UTF-8 character) and a
// digest of the whole name follows it: "<cut name>~<12 hex digits>.tmp<pid>@<machine>.<n>". Every
// file name that fits has a temporary name that fits too, and two long names that begin alike have
// temporary names of their own.
std::string temporaryName(const std::string& path, pid_t pid, unsigned n);
// The same for the process pid of machine; an empty machine gives the name the programs gave
// before temporary names carried their machine ("<path>.tmp<pid>.<n>", cut likewise).
std::string temporaryNameOn(const std::string& machine, const std::string& path, pid_t pid, unsigned n);

// Whether name (a file's own name) is a temporary file's name, of either form.
bool isTemporaryName(const std::string& name);
// Whether name, an entry of the folder of path, is the name temporaryNameOn gives a temporary file
// of path (of any machine, any process, any number, or of the older form), and of no other file.
bool isTemporaryNameOf(const std::string& name, const std::string& path);

// A new temporary name for path (temporaryName of this process and the next number), marked as in
// use by this process until releaseTemporary: no sweep of this process removes a file of that name.
std::string newTemporaryName(const std::string& path);
// The temporary file is renamed or removed: its name is no longer in use.
void releaseTemporary(const std::string& temp);

// Creates a new temporary file for path, beside it, open for writing, with the permission bits of
// mode less the umask. A name that is taken (by a file, or a link someone placed there) is never
// opened: the next name is tried. The descriptor, with temp set to the file's name, which is in
// use until releaseTemporary; -1 (errno set) when none can be created.
int createTemporaryFor(const std::string& path, mode_t mode, std::string& temp);

// How long a temporary stays unchanged before a sweep takes it for left over whatever its name
// says: a week. Writers change their temporaries as they write them, and the one that may wait
// longest between two writes (a print program's output file, open while a run waits for the
// technician) does not wait a week; clocks of machines that share a folder are far closer.
constexpr std::time_t kLeftOverSeconds = 7 * 24 * 3600;

// A temporary file is left over (no writer will ever rename it) when it is this machine's and its
// process no longer runs, or it is this process's and not in use (an earlier process of the same
// number left it), or when it was last changed (its contents, or anything else of it: ctime, which
// nobody sets) kLeftOverSeconds ago or longer. A temporary of this process in use is never taken.

// Removes what writers that were killed before they named their file left in folder: regular files
// named as temporary files that are left over. Every other entry stays.
void removeDeadTemporaries(const std::string& folder);

// Removes the left-over temporary files (or links) of path: those named for path by
// temporaryNameOn, of no other file.
void removeLeftTemporariesOf(const std::string& path);

// Test seam: the clock a temporary's age is judged by (::time when null).
using NowCall = std::time_t (*)();
void setTemporaryClockForTest(NowCall now);

}  // namespace platform
