#include "DataFileReader.h"

#include "DriverUtils.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "scrambler.h"

DataFileReader::DataFileReader(const std::string& path) : key_(dataFileKey()) {
  std::string bytes;
  open_ = platform::readWholeFile(platform::resolvePath(path), bytes);
  in_.str(std::move(bytes));
}

bool DataFileReader::next(std::string& line) {
  if (ended_ || !open_) return false;
  std::string raw;
  if (!std::getline(in_, raw)) {
    ended_ = true;
    return false;
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  if (raw.size() > kMaxLineLength) {
    ended_ = true;
    return false;
  }
  line = descrambleLine(raw, key_);
  return true;
}
