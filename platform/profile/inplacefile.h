#pragma once
#include <sys/types.h>

#include <cstdio>
#include <ios>
#include <memory>
#include <ostream>
#include <string>

#include "platform/profile/atomicfile.h"

// The one way a station's file is opened to be written in place (a log appended to, a table or a
// report rewritten under its name): never waiting on the name. Opening a named pipe for writing
// waits until a reader comes, which may be never; a socket or a device under a file's name takes
// the bytes somewhere else. Files that must stay whole are written through writeFileAtomically.
namespace platform {

struct InPlaceWrite {
  // The writes go to the end of the file; otherwise the file is emptied once it is known to be one.
  bool append = false;
  // A device (the full or null device, a printer's) is written as it is, for a writer whose name
  // may be a device on purpose; a named pipe, a socket or a folder is still refused.
  bool devices = false;
  // The permission bits a created file gets (narrowed by the umask).
  mode_t createMode = 0666;
};

// Opens path for writing (created when missing; a symbolic link is followed). A name that is, or
// links to, anything but a regular file is refused before it is opened; a name that becomes one
// between the look and the open is opened without blocking and refused after a second look, so
// nothing is waited on and no file is emptied before the look. The descriptor (close-on-exec, no
// controlling terminal; blocking for a regular file, not blocking for a device, whose writes must
// wait through the one wait, platform::waits::writeFd), or -1 with errno set (EISDIR for a folder, EINVAL for
// the other kinds, the open's own error else) and lastWriteError telling why, naming the file:
// "cannot write <path>: it is a named pipe (FIFO), not a regular file".
int openFileForWriting(const std::string& path, const InPlaceWrite& how = {});
// Test seam: called with the path between the opener's look at the name and its open (nothing
// when null). A test puts another kind of file there to show the look after the open.
using BeforeOpenCall = void (*)(const std::string& path);
void setBeforeOpenCallForTest(BeforeOpenCall call);
// The same as a C stream ("ab" or "wb"); nullptr with errno set and lastWriteError telling why.
std::FILE* openCFileForWriting(const std::string& path, const InPlaceWrite& how = {});

// An output stream over openFileForWriting, used in place of std::ofstream for a station's file:
// std::ios::app appends, any other mode empties the file. A name that cannot be opened leaves the
// stream closed and failed, as a std::ofstream that cannot open its file is; a write or flush
// that fails sets badbit. The file is flushed and closed by close() and by the destructor.
class FileWriteStream : public std::ostream {
 public:
  FileWriteStream();
  FileWriteStream(const std::string& path, std::ios::openmode mode);
  ~FileWriteStream() override;
  FileWriteStream(const FileWriteStream&) = delete;
  FileWriteStream& operator=(const FileWriteStream&) = delete;

  void open(const std::string& path, std::ios::openmode mode);
  bool is_open() const;
  void close();
  // Why the stream failed, naming the file: the open's refusal or failure (as lastWriteError tells
  // it) or the first failed write's "cannot write <path>: <the system's text>"; empty while it has
  // not failed.
  std::string error() const;

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::string path_;
  std::string openError_;
};

}  // namespace platform
