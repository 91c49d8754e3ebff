#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace rapitest {

// The entries of a client log: the text of each entry after its head, detail lines included.
inline std::vector<std::string> logEntries(const std::filesystem::path& file) {
  std::vector<std::string> entries;
  if (!std::filesystem::exists(file)) return entries;
  std::string text = testsupport::readFile(file);
  size_t at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) {
    at += 2;
    size_t next = text.find("\r\n", at);
    std::string entry = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    size_t head = entry.find(": ");
    entries.push_back(head == std::string::npos ? entry : entry.substr(head + 2));
  }
  return entries;
}

}  // namespace rapitest
