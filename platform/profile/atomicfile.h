#pragma once
#include <string>

namespace platform {

// Writes bytes to path through a temporary file in the same folder that is then renamed over the
// path, so readers see either the old or the new content, never a half-written file. An existing
// file keeps its permission bits. False (errno set) when the folder is missing or not writable.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Reads a whole file; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
