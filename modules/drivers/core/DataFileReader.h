#pragma once
#include <sstream>
#include <string>

// Reads a protected data file (limit files, carrier.ini, mobilesettings.ini) line by line, each
// line descrambled with the data-file key. A line ends at '\n' (a '\r' before it is dropped); the
// last line may lack its line end. Lines longer than 1023 characters end the reading.
class DataFileReader {
 public:
  static constexpr size_t kMaxLineLength = 1023;

  // path as the system writes it; resolved like every other path under the program folder.
  explicit DataFileReader(const std::string& path);
  // False when the file cannot be read whole (missing, no regular file: a named pipe is never
  // waited on, or too large).
  bool isOpen() const { return open_; }
  // The next descrambled line; false at the end of the file or at a line that is too long.
  bool next(std::string& line);

 private:
  std::istringstream in_;
  bool open_ = false;
  std::string key_;
  bool ended_ = false;
};
