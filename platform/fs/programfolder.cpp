/*
 * Tells where the program lives: an override guarded by a mutex comes first, then the folder of
 * the executable's link, then the current directory when that link cannot be read.
 */
#include "platform/fs/programfolder.h"

#include <mutex>

namespace platform {
namespace {
std::mutex folderMutex;
std::filesystem::path folderOverride;
}  // namespace

std::filesystem::path programFolder() {
  {
    std::lock_guard<std::mutex> lock(folderMutex);
    if (!folderOverride.empty()) return folderOverride;
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

std::string programFolderText() {
  std::string text = programFolder().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void setProgramFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(folderMutex);
  // Made absolute now, so a later change of the current directory does not move it; an empty path
  // stays empty, the mark that no override is set.
  folderOverride = folder.empty() ? std::filesystem::path() : std::filesystem::absolute(folder);
}

}  // namespace platform
