#pragma once
#include <istream>
#include <memory>
#include <string>

// The one way a station's file is opened to be read (a settings file, a catalogue, a template, a
// package's part): never waiting on the name. Opening a named pipe for reading waits until a writer
// comes, which may be never; a device under a file's name may act on being opened or never end.
// What reads through a descriptor or stream of this file reads a regular file, which does not wait
// for a peer. The writers' twin is platform::openFileForWriting (platform/profile/inplacefile.h).
namespace platform {

// Opens path for reading (a symbolic link is followed, as a station's files may be links). A name
// that is, or links to, anything but a regular file is refused before it is opened; one that
// becomes such between the look and the open is opened without blocking and refused after a second
// look. The descriptor (blocking, close-on-exec, no controlling terminal), or -1 with errno set
// (EISDIR for a folder, EINVAL for the other kinds, the look's or the open's own error else) and
// lastReadOpenError telling why, naming the file: "cannot read <path>: it is a named pipe (FIFO),
// not a regular file", "cannot read <path>: No such file or directory".
int openFileForReading(const std::string& path);
// Why the most recent refused or failed openFileForReading of this thread did not open, naming the
// file; and the same without "cannot read <path>: ".
std::string lastReadOpenError();
std::string lastReadOpenReason();

// An input stream over openFileForReading, used in place of std::ifstream for a station's file. A
// name that cannot be opened leaves the stream closed and failed, as a std::ifstream that cannot
// open its file is, and error() tells why; a read that fails sets badbit. It seeks as a file stream
// does.
class FileReadStream : public std::istream {
 public:
  FileReadStream();
  explicit FileReadStream(const std::string& path);
  ~FileReadStream() override;
  FileReadStream(const FileReadStream&) = delete;
  FileReadStream& operator=(const FileReadStream&) = delete;
  FileReadStream(FileReadStream&& other) noexcept;
  FileReadStream& operator=(FileReadStream&& other) noexcept;

  void open(const std::string& path);
  bool is_open() const;
  void close();
  // Why the open failed (as lastReadOpenError tells it), or "cannot read <path>: <the system's
  // text>" after a failed read; empty while it has not failed.
  std::string error() const;

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::string path_;
  std::string openError_;
};

}  // namespace platform
