/*
 * Saves a script as a plain file and, when asked, a protected twin, and works out the paths and
 * file names that go with them. writeScriptFiles joins the rows, writes each result to a temporary
 * file beside its target and renames only after all of them are complete, so a failed write leaves
 * the existing scripts untouched. The remaining functions derive names or check row lengths and do
 * not write to disk.
 */
#include "scriptfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/tempfiles.h"
#include "protectedscrambler.h"

namespace editing {
namespace {

// Expects lines ending in a bare \n; text that already has \r\n would end up with \r\r\n.
std::string withCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Writes bytes to a new temporary file beside path; its name (in use until
// platform::releaseTemporary), or empty on failure.
std::string writeTemporary(const std::string& path, const std::string& bytes) {
  std::string name;
  const int fd = platform::createTemporaryFor(path, 0644, name);
  if (fd < 0) return std::string();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      // A write interrupted by a signal is repeated; any other result without progress gives up
      // and removes the partial file.
      if (n < 0 && errno == EINTR) continue;
      ::close(fd);
      ::unlink(name.c_str());
      platform::releaseTemporary(name);
      return std::string();
    }
    done += static_cast<size_t>(n);
  }
  // Sets the permissions explicitly, since a mode given when a file is created is reduced by the
  // process umask.
  fchmod(fd, 0644);
  // The data has to reach the disk before the caller renames the file; otherwise a crash could
  // leave the script's name on incomplete contents.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(name.c_str());
    platform::releaseTemporary(name);
    return std::string();
  }
  return name;
}

size_t fileNameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string plainScriptText(const std::vector<std::string>& rows) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) text += '\n';
    text += rows[i];
  }
  return text;
}

std::string lowerCaseFileName(const std::string& path) {
  std::string out = path;
  // Only the file name changes, because folder names can be case-sensitive: "Data/TEST.RBT"
  // becomes "Data/test.rbt".
  std::transform(out.begin() + static_cast<std::ptrdiff_t>(fileNameStart(out)), out.end(),
                 out.begin() + static_cast<std::ptrdiff_t>(fileNameStart(out)),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string protectedTwinPath(const std::string& path) {
  const size_t start = fileNameStart(path);
  const size_t dot = path.rfind('.');
  // A dot inside a folder name is not an extension: "a.b/test" becomes "a.b/test.rbe", while
  // "a/test.rbt" becomes "a/test.rbe".
  return (dot == std::string::npos || dot < start ? path : path.substr(0, dot)) + ".rbe";
}

int firstOverlongRow(const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() > kMaxStepLength) return static_cast<int>(i);
  return -1;
}

bool writeScriptFiles(const std::vector<std::string>& rows, const std::string& rbtPath, const std::string& rbePath,
                      std::string& failedPath) {
  const std::string plain = plainScriptText(rows);
  struct Pending {
    std::string target, temporary;
  };
  std::vector<Pending> pending;
  auto discard = [&] {
    for (const Pending& p : pending) {
      ::unlink(p.temporary.c_str());
      platform::releaseTemporary(p.temporary);
    }
  };
  if (!rbePath.empty()) {
    const std::string target = platform::resolvePath(rbePath);
    // The protected text is made from the rows joined with \n; the \r characters are added to its
    // result afterwards.
    const std::string temporary = writeTemporary(target, withCrLf(makeProtectedFileText(plain)));
    if (temporary.empty()) {
      failedPath = rbePath;
      return false;
    }
    pending.push_back({target, temporary});
  }
  const std::string target = platform::resolvePath(rbtPath);
  const std::string temporary = writeTemporary(target, withCrLf(plain));
  if (temporary.empty()) {
    discard();
    failedPath = rbtPath;
    return false;
  }
  pending.push_back({target, temporary});
  for (size_t i = 0; i < pending.size(); ++i) {
    if (std::rename(pending[i].temporary.c_str(), pending[i].target.c_str()) != 0) {
      // Files already renamed leave the list first, so that discard removes only temporaries that
      // still exist. If the second rename fails, the protected file has already been replaced.
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i));
      discard();
      failedPath = i == 0 && !rbePath.empty() ? rbePath : rbtPath;
      return false;
    }
    // The rename has used up the temporary name, so it is released without an unlink.
    platform::releaseTemporary(pending[i].temporary);
  }
  return true;
}

std::string defaultScriptFolder() {
  std::string folder;
  GetAppDirectory(folder);
  // No separator is added here, so the application folder has to end with one.
  return folder + "Data/Scripts";
}

std::string editorDataPath(const std::string& fileName) { return GetInitDataPath(fileName); }

const std::vector<std::string>& equipmentNames() {
  static const std::vector<std::string> names = {"T610", "T620", "T660", "T650", "T640",
                                                 "T630", "T670", "T790", "T685", "External Device"};
  return names;
}

std::string systemsFileForEquipment(const std::string& equipment) {
  // This must precede the list search: the name is in the list too and would otherwise give
  // "External Device-systems.ini".
  if (equipment == "External Device") return "T680-systems.ini";
  const auto& names = equipmentNames();
  if (std::find(names.begin(), names.end(), equipment) != names.end()) return equipment + "-systems.ini";
  return "systems.ini";
}

}  // namespace editing
