#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The folder of the running executable (from /proc/self/exe), unless an override is set.
std::filesystem::path programFolder();

// The program folder as text with a trailing '/', the form the system joins relative names onto.
std::string programFolderText();

// Process-wide override, for tests and for programs started from another folder; empty clears it.
void setProgramFolder(const std::filesystem::path& folder);

}  // namespace platform
