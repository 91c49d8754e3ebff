#pragma once
#include <sys/types.h>

#include <string>

// The temporary files through which a file is written whole before it gets its name:
// "<file name>.tmp<process number>.<n>" (the file name cut short where the whole would be too
// long), beside the file, so that the last step is a rename or a link within one file system.
namespace platform {

// The name of temporary file number n of path for the process pid: "<path>.tmp<pid>.<n>". Where
// that would make a name longer than the folder takes (a file name of 250 bytes, say), the file's
// own name is cut short before ".tmp" (never within a UTF-8 character), so every file name that
// fits has a temporary name that fits too.
std::string temporaryName(const std::string& path, pid_t pid, unsigned n);

// Whether name, an entry of the folder of path, is named as a temporary file of path by
// temporaryName (of any process, any number).
bool isTemporaryNameOf(const std::string& name, const std::string& path);

// Creates a new temporary file for path, beside it, open for writing, with the permission bits of
// mode less the umask. A name that is taken (by a file, or a link someone placed there) is never
// opened: the next name is tried. The descriptor, with temp set to the file's name; -1 (errno set)
// when none can be created.
int createTemporaryFor(const std::string& path, mode_t mode, std::string& temp);

// The process number in the name of such a temporary file ("a.txt.tmp4711.0" gives 4711); 0 for
// every other name.
pid_t temporaryWriter(const std::string& name);

// Removes what writers that were killed before they named their file left in folder: regular
// files named as temporary files of a process that no longer runs. The temporary files of running
// processes (this one's among them) and every other entry stay.
void removeDeadTemporaries(const std::string& folder);

}  // namespace platform
