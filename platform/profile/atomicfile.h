#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// The one way settings files (INI files, the registry, XML files) and other whole files are
// written, and how an existing one is read before it is changed.
namespace platform {

// Writes bytes to path through a temporary file in the same folder: created new (a name that is
// taken, by a file or a link placed there, is never opened: another name is chosen), written,
// flushed to the disk (fsync), given the permission bits of the file it replaces (a new file
// those of any created file), then renamed over path. Readers see
// either the old or the new content, never a half-written file, and a write that fails at any
// step leaves the old file whole and no temporary file behind; the temporary files of earlier
// writes of path that never reached their rename (their process was killed) are removed. False
// (errno set, lastWriteError tells why) when the folder is missing or not writable or the disk is
// full. A path that is a symbolic link writes the file the link leads to (its temporary file in
// that file's folder), so the link stays; a link that leads to no file or loops is an error and
// nothing changes. Only a regular file is replaced: a path that is, or links to, anything else (a
// named pipe, a socket, a device, a folder) is an error naming path, and nothing changes. A file
// that already holds exactly these bytes is not written again.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Replaces path by a copy of the regular file source with source's permission bits, through a
// temporary file beside path as writeFileAtomically does; path itself is replaced even when it is
// a symbolic link (the link, not what it leads to). A process that has the old file open, mapped
// or running keeps it whole: the name then names a new file, never the old one rewritten. False
// (errno set, lastWriteError tells why) when source cannot be read or path not written. With
// keepTime the copy has source's last-write time (before it takes its name).
bool copyFileAtomically(const std::string& source, const std::string& path, bool keepTime = false);

// Replaces path by a symbolic link that leads to leadsTo, through a temporary name beside it and a
// rename: the name never names no file on the way. False (errno set, lastWriteError tells why)
// when the link cannot be made.
bool symlinkAtomically(const std::string& leadsTo, const std::string& path);

// Appends line and "\r\n" to the file at path (created when missing) in one write, so a process
// killed while it appends leaves the whole line or none of it. A last line that an earlier kill
// left without its line end is ended first, so the new line never joins it. False (errno set,
// lastWriteError tells why) when the file cannot be opened or written, or when it is no regular
// file (a named pipe or a device under the name is never waited on).
bool appendLineWhole(const std::string& path, const std::string& line);

// The most a whole file is read up to: far above any file of a station (settings, scripts, limits,
// results and logs are kilobytes to a few megabytes).
constexpr size_t kWholeFileLimit = size_t{256} << 20;

// Reads a whole regular file (a link to one is followed). False (errno set, lastReadError tells
// why, naming the file) when it cannot be opened or read, when it is no regular file (a named pipe
// is never waited on, a device never opened) or when it holds more than kWholeFileLimit bytes.
bool readWholeFile(const std::string& path, std::string& bytes);
// Why the most recent failed readWholeFile of this thread failed: "cannot read <path>: <why>".
std::string lastReadError();
// The <why> of that text, which does not name the file: "it holds more than the 256 MiB a file is
// read whole up to", "it is a named pipe (FIFO), not a regular file", "it cannot be opened: " and
// the system's text, or "reading it fails: " and the system's text.
std::string lastReadReason();

enum class ExistingFile { Read, Missing, Unreadable };
// Reads the file a change is about to replace. Missing: there is no file at path (nothing to keep);
// Unreadable: something is there but cannot be read (errno set, lastWriteError tells why), so a
// writer must keep it rather than replace it with content that lacks what it holds.
ExistingFile readExistingFile(const std::string& path, std::string& bytes);

// What a file of this type (st_mode) is, for a message: "a named pipe (FIFO)", "a folder", ...
std::string kindOfFile(mode_t mode);

// Why the most recent failed settings-file write of this thread failed, naming the file.
std::string lastWriteError();
// Sets that text: for a writer that refuses a file for reasons of its own (content it cannot parse).
void setLastWriteError(const std::string& text);

// Test seam: the call that writes the temporary file's bytes and an appended line's (::write when
// null). A test makes it fail part-way to show that the file being replaced stays whole.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
void setWriteCallForTest(WriteCall call);
// Test seam: the call that reads a whole file's bytes (::read when null). A test makes the file grow
// while it is read.
using ReadCall = ssize_t (*)(int fd, void* data, size_t size);
void setReadCallForTest(ReadCall call);

}  // namespace platform
