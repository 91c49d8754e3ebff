#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Turns a path as the system writes it ("Data\Init\phones.ini", "C:/x/Transports//t.xml") into a
// path on this machine: '\' becomes '/', repeated separators fold into one, a drive letter is
// replaced by the folder it stands for (driveFolder), a relative path is taken under the program
// folder, and every component whose exact name does not exist is matched case-insensitively
// against its folder's entries, as Windows would. Components that match nothing are kept as
// written, so the result can name a file that is about to be created.
std::string resolvePath(const std::string& windowsPath);

// The same, but a relative path stays relative to the current directory instead of the program
// folder (for paths the user typed or a caller built from a base of its own).
std::string resolvePathFrom(const std::string& base, const std::string& windowsPath);

// The names (no folder) of the regular files that match a Windows search pattern such as
// "C:\prog\products\*.dll", sorted byte-wise. "*.dll" looks for the platform's ".so" files.
// Wildcards '*' and '?' match case-insensitively, as on Windows. A missing folder gives none.
std::vector<std::string> findFiles(const std::string& pattern);

// The folder that drive letter X: stands for ("C:\Export" is driveFolder('C') / "Export"; "C:"
// alone and "C:Export" count from the same folder): the environment variable TALVIR_DRIVE_X (the
// letter in upper case) when it is set and not empty; otherwise, for C:, the parent of the program
// folder (a program folder /opt/talvir/app makes C:\Export /opt/talvir/Export), and for any other
// drive X: the folder X in that parent (/opt/talvir/D for D:).
std::filesystem::path driveFolder(char letter);

// Case-insensitive comparison of two ASCII names, as the Windows file system compares them.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform
