/*
 * Maps Windows-style paths and search patterns onto this machine's file system. A path first gets
 * single forward slashes, then its start picks a base folder, and the components after it are
 * matched one by one against the folder reached so far, until one is missing. Drive letters and
 * relative paths count from the program folder unless the environment or a caller's base says
 * otherwise. Nothing is cached, so each call sees the folders as they are then.
 */
#include "platform/fs/paths.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/fs/programfolder.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string normalizeSeparators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Compares with the output, where backslashes are already turned, so a mixed run such as
    // "a\/b" folds to "a/b" too.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

// The entry of folder whose name equals name ignoring case; an exact match wins, then the first
// variant in byte order. Empty when there is none.
std::string matchEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return name;
  std::string best;
  // The order of directory entries is not fixed, so the whole folder is read for the smallest
  // variant: with "Data" and "data" present, "DATA" gives "Data".
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (sameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string resolveUnder(const fs::path& base, const std::string& windowsPath) {
  std::string norm = normalizeSeparators(windowsPath);
  fs::path current;
  std::string rest;
  if (norm.size() >= 2 && isDriveLetter(norm[0]) && norm[1] == ':') {
    current = driveFolder(norm[0]);
    // "C:/Export" leaves "/Export" and "C:Export" leaves "Export"; the empty component before the
    // slash is skipped below, so both start at the same folder.
    rest = norm.substr(2);
  } else if (!norm.empty() && norm.front() == '/') {
    current = "/";
    rest = norm.substr(1);
  } else {
    current = base;
    rest = norm;
  }
  bool resolving = true;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t next = rest.find('/', pos);
    if (next == std::string::npos) next = rest.size();
    std::string component = rest.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty() || component == ".") {
      if (next == rest.size()) break;
      continue;
    }
    if (component == "..") {
      // Works on the text of the path: a symbolic link just entered is left by its own name, not
      // through its target. At "/" it stays there.
      current = current.parent_path();
      continue;
    }
    std::string found = resolving ? matchEntry(current, component) : std::string();
    if (!found.empty()) {
      current /= found;
    } else {
      // From the first miss on, names are appended as written, without reading folders.
      resolving = false;
      current /= component;
    }
    if (next == rest.size()) break;
  }
  return current.string();
}

}  // namespace

fs::path driveFolder(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const std::string variable = std::string("TALVIR_DRIVE_") + upper;
  if (const char* env = std::getenv(variable.c_str()); env && *env) return fs::path(env);
  fs::path program = programFolder();
  // "/opt/app/" becomes "/opt/app" here; otherwise the parent taken next would be "/opt/app"
  // itself instead of "/opt".
  if (!program.has_filename()) program = program.parent_path();  // a trailing separator
  fs::path root = program.parent_path();
  return upper == 'C' ? root : root / std::string(1, upper);
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is defined only for unsigned char values and EOF, so a negative char has to
           // be cast first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string resolvePath(const std::string& windowsPath) {
  return resolveUnder(programFolder(), windowsPath);
}

std::string resolvePathFrom(const std::string& base, const std::string& windowsPath) {
  // Only the components of windowsPath are matched ignoring case; the base is used as given.
  return resolveUnder(base.empty() ? fs::current_path() : fs::path(base), windowsPath);
}

std::vector<std::string> findFiles(const std::string& pattern) {
  std::string norm = normalizeSeparators(pattern);
  std::string folderPart, namePattern;
  size_t slash = norm.rfind('/');
  if (slash == std::string::npos) {
    namePattern = norm;
  } else {
    folderPart = norm.substr(0, slash + 1);
    namePattern = norm.substr(slash + 1);
  }
  // Done after the split, so a folder's name is left alone; "*.DLL" becomes "*.so" as well.
  if (namePattern.size() >= 4 && sameNameIgnoringCase(namePattern.substr(namePattern.size() - 4), ".dll"))
    namePattern.replace(namePattern.size() - 4, 4, ".so");
  fs::path folder = folderPart.empty() ? programFolder() : fs::path(resolvePath(folderPart));

  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that an entry whose type cannot be read is skipped without ending
    // the walk.
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (fnmatch(namePattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
