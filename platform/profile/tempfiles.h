#pragma once
#include <sys/types.h>

#include <string>

// The temporary files through which a file is written whole before it gets its name:
// "<file name>.tmp<process number>.<n>" (the file name cut short, with a digest of the whole, where
// the whole would be too long), beside the file, so that the last step is a rename or a link within
// one file system. Every writer of the programs takes its temporary names from here.
namespace platform {

// The name of temporary file number n of path for the process pid: "<path>.tmp<pid>.<n>". Where
// that would make a name longer than the folder takes (a file name of 250 bytes, say), the file's
// own name is cut short (never within a UTF-8 character) and a digest of the whole name follows it:
// "<cut name>~<12 hex digits>.tmp<pid>.<n>". Every file name that fits has a temporary name that
// fits too, and two long names that begin alike have temporary names of their own.
std::string temporaryName(const std::string& path, pid_t pid, unsigned n);

// Whether name, an entry of the folder of path, is the name temporaryName gives a temporary file
// of path (of any process, any number), and of no other file.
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

// The process number in the name of such a temporary file ("a.txt.tmp4711.0" gives 4711); 0 for
// every other name.
pid_t temporaryWriter(const std::string& name);

// A temporary file is left over (no writer will ever rename it) when its process no longer runs,
// or when it is this process's and not in use (an earlier process of the same number left it). A
// temporary of a process that runs, this one's in use among them, is never taken.

// Removes what writers that were killed before they named their file left in folder: regular
// files named as temporary files of a process that no longer runs. The temporary files of running
// processes (this one's among them) and every other entry stay.
void removeDeadTemporaries(const std::string& folder);

// Removes the left-over temporary files of path (named for path by temporaryName, of no other
// file): those of a process that no longer runs, and this process's own that are not in use.
void removeLeftTemporariesOf(const std::string& path);

}  // namespace platform
