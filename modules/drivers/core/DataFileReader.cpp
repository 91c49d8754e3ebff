#include "DataFileReader.h"

#include "DriverUtils.h"
#include "platform/fs/paths.h"
#include "scrambler.h"

DataFileReader::DataFileReader(const std::string& path)
    : in_(platform::resolvePath(path), std::ios::binary), key_(dataFileKey()) {}

bool DataFileReader::next(std::string& line) {
  if (ended_ || !in_.is_open()) return false;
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
