#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

// The one way the station removes a file or a folder that may be large (a downloaded part, an
// unpacked package, a backup or export tree, the print program's output): freeing a large file's
// blocks takes the file system a second or more. On the window's thread the removal runs on a
// thread of its own whose end the window's thread waits for through the one wait: the window is
// pumped meanwhile, and neither a Stop nor the close shortens the wait (the close is taken at once
// and carried out once the removal has ended; only a second Stop's end of the resets leaves the
// removal to end alone). Off the window's thread the removal runs on the calling thread.
namespace platform {

// Runs removal, which owns what it uses (it may outlive the call when the window's side stops
// waiting for it), as said above. Whether it has ended.
bool runRemoval(std::function<void()> removal);

// std::filesystem::remove and remove_all through runRemoval: what they return, with their error
// (operation_in_progress when the removal was left to end alone).
bool removeFile(const std::string& path, std::error_code& error);
std::uintmax_t removeTree(const std::string& path, std::error_code& error);

// Test seam: called with the path on the removal's thread before each removeFile and removeTree
// removes it (null: none). A test holds it, as a file system freeing a large file's blocks does.
using RemovalHold = void (*)(const char* path);
void setRemovalHoldForTest(RemovalHold hold);

}  // namespace platform
