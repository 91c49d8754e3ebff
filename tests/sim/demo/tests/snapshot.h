#pragma once
// What a test compares to see that a start changed no file of a station.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace demotest {

// Every entry below the folder with what shows a change of it: its kind and file (inode), size,
// the times its content and its entry last changed, and where a link leads.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::ostringstream seen;
    seen << "mode " << std::oct << st.st_mode << std::dec << " inode " << st.st_ino << " size " << st.st_size
         << " modified " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " changed " << st.st_ctim.tv_sec << "."
         << st.st_ctim.tv_nsec;
    if (S_ISLNK(st.st_mode)) seen << " -> " << std::filesystem::read_symlink(entry.path()).string();
    entries[entry.path().lexically_relative(folder).string()] = seen.str();
  }
  return entries;
}

}  // namespace demotest
