#include "filehelpers.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <log4cxx/logger.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "appmessages.h"
#include "platform/clock/clock.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/fs/readopen.h"
#include "platform/fs/removal.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/profile.h"
#include "platform/profile/tempfiles.h"
#include "platform/waits/onewait.h"
#include "stringhelpers.h"

namespace fs = std::filesystem;

namespace {

std::string dataPath(const char* folder, const std::string& fileName) {
  std::string resolved = platform::resolvePath(platform::programFolderText() + folder + fileName);
  if (fileName.empty() || fileName.back() == '\\' || fileName.back() == '/') resolved += '/';
  return resolved;
}

// Sorted entries of a folder (Windows lists them by name); none when it cannot be read.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

bool isFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_directory(ec) && !entry.is_symlink(ec);
}

bool readLines(const std::string& path, std::vector<std::string>& lines, int& error) {
  std::string bytes;
  if (!platform::readWholeFile(platform::resolvePath(path), bytes)) {
    error = errno;
    return false;
  }
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return true;
}

// Splits at '\' and '/' (both are separators for the paths these helpers take).
bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void GetAppDirectory(std::string& folder) { folder = platform::programFolderText(); }

void GetModuleDirectory(std::string& folder) { folder = platform::programFolderText(); }

std::string GetInitDataPath(const std::string& fileName) { return dataPath("Data\\Init\\", fileName); }
std::string GetCplDbPath(const std::string& fileName) { return dataPath("Data\\CPL_DB\\", fileName); }
std::string GetMergeDataPath(const std::string& fileName) { return dataPath("Data\\Merge\\", fileName); }
std::string GetLimitsPath(const std::string& fileName) { return dataPath("Data\\Limits\\", fileName); }

void SetWorkingDirectory(const std::string& folder) {
  std::error_code ec;
  fs::current_path(platform::resolvePathFrom(".", folder), ec);
}

bool GetNetworkUserName(std::string& name) {
  struct passwd pwd;
  struct passwd* result = nullptr;
  char buffer[1024];
  if (getpwuid_r(getuid(), &pwd, buffer, sizeof buffer, &result) == 0 && result && result->pw_name) {
    name = std::string(result->pw_name).substr(0, 79);
    return true;
  }
  return false;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::vector<std::string> lines;
  int error = 0;
  if (!readLines(path, lines, error)) {
    WriteTextFile(platform::programFolderText() + "FileNotOpen.txt", std::string(std::strerror(error)).substr(0, 1023));
    return false;
  }
  for (const std::string& line : lines) text += line + "\n";
  return true;
}

bool ReadIniText(const std::string& path, std::string& text) {
  std::vector<std::string> lines;
  int error = 0;
  if (!readLines(path, lines, error)) return false;
  for (std::string& line : lines) {
    int pos;
    FindSeparator(line, "=", 0, pos);
    FindSeparator(line, ",", 0, pos);
    text += line + "\n";
  }
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return platform::writeFileAtomically(platform::resolvePath(path), bytes);
}

void ReadQuotedNames(const std::string& path, std::vector<std::string>& list) {
  std::string text;
  ReadTextFile(path, text);
  int pos = 0, found;
  while (FindSeparator(text, "Name=", pos, found)) {
    list.push_back(GetTextBetween("\"", "\"", text, found));
    pos = found + 1;
  }
}

std::string GetSpecialUserEntry(const std::string& section, const std::string& key, const std::string& defaultText) {
  std::string value =
      platform::getProfileString(section, key, defaultText, GetInitDataPath("SpecialUserEntries.ini"), 199);
  std::vector<std::string> pieces;
  int count = 0;
  SplitString(value, pieces, '*', count);
  if (count == 1) return pieces.front();
  std::string out;
  for (const std::string& piece : pieces) out += piece + "\n";
  return out;
}

std::string GetSpecialUserEntryList(const std::string& section, const std::string& key,
                                    const std::string& defaultText) {
  std::string value =
      platform::getProfileString(section, key, defaultText, GetInitDataPath("SpecialUserEntries.ini"), 510);
  std::vector<std::string> pieces;
  Tokenize(value, "*", pieces);
  std::string out;
  for (const std::string& piece : pieces) out += piece + "\n";
  return out;
}

bool FileExistsInFolder(const std::string& folder, const std::string& fileName) {
  std::string base = folder;
  StripTrailingSlashes(base);
  std::string full = base + "\\" + fileName;
  if (fileName.find_first_of("*?") == std::string::npos) {
    std::error_code ec;
    return fs::exists(platform::resolvePath(full), ec);
  }
  fs::path resolved = platform::resolvePath(full);
  std::string pattern = resolved.filename().string();
  for (const auto& entry : entriesOf(resolved.parent_path()))
    if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

void StripTrailingSlashes(std::string& path) {
  while (true) {
    std::string copy = path;
    while (!copy.empty() && std::isspace(static_cast<unsigned char>(copy.back()))) copy.pop_back();
    size_t last = copy.rfind('\\');
    if (last == std::string::npos) last = copy.rfind('/');
    if (last == std::string::npos || last + 1 != copy.size()) return;
    copy.pop_back();
    path = copy;
  }
}

void CreatePath(const std::string& base, const std::string& relativePath) {
  std::string root = base;
  if (!root.empty() && isSeparator(root.back())) root.pop_back();
  std::string relative = relativePath;
  if (!relative.empty() && isSeparator(relative.front())) relative.erase(0, 1);
  std::error_code ec;
  if (fs::exists(platform::resolvePath(root + "\\" + relative), ec)) return;
  std::string current = root;
  size_t pos = 0;
  while (true) {
    size_t next = relative.find_first_of("\\/", pos);
    if (next == std::string::npos) return;  // a last component is a file name
    current += "\\" + relative.substr(pos, next - pos);
    std::string real = platform::resolvePath(current);
    if (!fs::exists(real, ec)) fs::create_directory(real, ec);
    pos = next + 1;
  }
}

namespace {

void deleteContentsOf(const std::string& real) {
  for (const auto& entry : entriesOf(real)) {
    std::error_code ec;
    if (isFolder(entry)) deleteContentsOf(entry.path().string());
    fs::remove(entry.path(), ec);
  }
}

}  // namespace

// These remove trees and files that may be large: through the removal of large files.
void DeleteDirectoryContents(const std::string& folder) {
  platform::runRemoval([real = platform::resolvePath(folder)] { deleteContentsOf(real); });
}

void DeleteDirectory(const std::string& folder) {
  platform::runRemoval([real = platform::resolvePath(folder)] {
    deleteContentsOf(real);
    std::error_code ec;
    fs::remove(real, ec);
  });
}

void DeleteFolderFiles(const std::string& folder) {
  platform::runRemoval([real = platform::resolvePath(folder)] {
    for (const auto& entry : entriesOf(real)) {
      std::error_code ec;
      if (!isFolder(entry)) fs::remove(entry.path(), ec);
    }
  });
}

void CopyFolderContents(const std::string& source, const std::string& target, bool recurse) {
  fs::path to = platform::resolvePath(target);
  std::error_code ec;
  fs::create_directory(to, ec);
  for (const auto& entry : entriesOf(platform::resolvePath(source))) {
    if (isFolder(entry)) {
      if (recurse) CopyFolderContents(entry.path().string(), (to / entry.path().filename()).string(), true);
    } else {
      fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    }
  }
}

namespace {

// Copies a result file to a temporary file beside its new name and gives it that name only once
// the copy is whole and on the disk, so a full disk never leaves a cut-off result under a phone's
// name. A name taken meanwhile is never replaced. False (errno set) when the copy failed: nothing
// of it stays.
bool copyWhole(const fs::path& from, const std::string& to) {
  // A pipe or device is no result file: the readers' opener refuses it (EINVAL) without waiting.
  const int in = platform::openFileForReading(from.string());
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    const int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  std::string temp;
  const int out = platform::createTemporaryFor(to, st.st_mode & 0777, temp);
  if (out < 0) {
    const int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  bool copied = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    for (ssize_t done = 0; copied && done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = EIO;
        copied = false;
      } else {
        done += w;
      }
    }
    if (!copied) break;
  }
  int saved = errno;
  ::close(in);
  if (copied && ::fsync(out) != 0) {
    copied = false;
    saved = errno;
  }
  if (::close(out) != 0 && copied) {
    copied = false;
    saved = errno;
  }
  // link never replaces a file; on a file system without hard links the name is checked first.
  if (copied && ::link(temp.c_str(), to.c_str()) != 0) {
    saved = errno;
    copied = false;
    struct stat taken {};
    if (saved != EEXIST) {
      if (::lstat(to.c_str(), &taken) == 0 || errno != ENOENT)
        saved = EEXIST;
      else if (::rename(temp.c_str(), to.c_str()) == 0)
        copied = true;
      else
        saved = errno;
    }
  }
  if (copied) {
    ::unlink(temp.c_str());  // a second name of the copy: its blocks stay
  } else {
    std::error_code ignored;
    platform::removeFile(temp, ignored);  // what was copied of a large file
  }
  platform::releaseTemporary(temp);
  errno = saved;
  return copied;
}

// Moves the files of one folder; false when something had to stay behind.
bool moveResults(const fs::path& source, const fs::path& target, bool recurse) {
  std::error_code ec;
  fs::create_directories(target, ec);
  // What an earlier move left when its process was killed part-way through a copy.
  platform::removeDeadTemporaries(target.string());
  bool complete = true;
  for (const auto& entry : entriesOf(source)) {
    const std::string name = entry.path().filename().string();
    if (isFolder(entry)) {
      if (recurse && !moveResults(entry.path(), target / name, true)) complete = false;
      continue;
    }
    std::string candidate = (target / name).string();
    char counter = 'G';
    bool usedUp = false;
    while (fs::exists(candidate, ec) || fs::is_symlink(candidate, ec)) {
      size_t cut = candidate.size() >= 4 ? candidate.size() - 4 : 0;
      std::string extension = candidate.substr(cut);
      std::string base = candidate.substr(0, cut);
      char last = base.empty() ? '\0' : base.back();
      if (last >= 'G' && last <= 'Y') {
        base.pop_back();
        counter = static_cast<char>(last + 1);
      } else if (last == 'Z') {
        usedUp = true;
        break;
      } else {
        counter = 'G';
      }
      candidate = base + counter + extension;
    }
    if (usedUp) {
      // No stored result may be replaced: the file stays in the run's folder.
      ShowAppMessage("TOO many result files for this phone existing!", AppMessageKind::Information);
      complete = false;
      continue;
    }
    if (!copyWhole(entry.path(), candidate)) {
      // The run's verdict stands; its file stays where the run wrote it, and the station is told.
      const std::string reason = std::strerror(errno);
      ShowAppMessage("The result file " + entry.path().string() + " cannot be moved to " + candidate + " (" + reason +
                         "): it stays in " + source.string() + ".",
                     AppMessageKind::Error);
      return false;
    }
    platform::removeFile(entry.path().string(), ec);
  }
  if (complete) DeleteDirectory(source.string());
  return complete;
}

}  // namespace

bool prepareWorkingCopy(const std::string& delivered, const std::string& working) {
  const std::string from = platform::resolvePath(delivered);
  const std::string to = platform::resolvePath(working);
  struct stat source {};
  struct stat copy {};
  if (::stat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode)) return false;
  if (::lstat(to.c_str(), &copy) == 0) {
    if (!S_ISREG(copy.st_mode) || copy.st_size != 0 || source.st_size == 0) return false;
    ::unlink(to.c_str());
  }
  if (copyWhole(from, to)) return true;
  LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"),
                "The delivered file " << from << " cannot be copied to " << to << " (" << std::strerror(errno) << ")");
  return false;
}

void MoveResultFolder(const std::string& source, const std::string& target, bool recurse) {
  moveResults(platform::resolvePath(source), platform::resolvePath(target), recurse);
}

bool CreateFolderPath(const std::string& path) {
  std::string real = platform::resolvePath(path);
  std::error_code ec;
  for (size_t pos = real.find('/', 1); pos != std::string::npos; pos = real.find('/', pos + 1))
    fs::create_directory(real.substr(0, pos), ec);
  return fs::create_directory(real, ec);
}

bool FileOrFolderExists(const std::string& path, bool folder) {
  std::error_code ec;
  fs::file_status status = fs::status(platform::resolvePath(path), ec);
  if (!fs::exists(status)) return false;
  return fs::is_directory(status) == folder;
}

int GetImageTypeFromExtension(const std::string& fileName) {
  std::string upper = fileName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const struct {
    const char* text;
    int code;
  } kTypes[] = {{".JPG", 3}, {".GIF", 2}, {".TGA", 5}, {".PCX", 6}, {".WBMP", 7}, {".WMF", 8}, {".ICO", 4}};
  for (const auto& t : kTypes)
    if (upper.find(t.text) != std::string::npos) return t.code;
  return 1;
}

void ScaleImageToFitSize(int width, int height, int boxWidth, int boxHeight, bool small, int& newWidth,
                         int& newHeight) {
  if (small && width <= 165) {
    boxWidth = 184;
    boxHeight = 232;
  }
  newWidth = width;
  newHeight = height;
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return;
  double heightRatio = static_cast<double>(height) / boxHeight;
  double widthRatio = static_cast<double>(width) / boxWidth;
  if (heightRatio <= widthRatio) {
    newWidth = boxWidth;
    newHeight = static_cast<int>(static_cast<double>(boxWidth) * height / width);
  } else {
    newWidth = static_cast<int>(static_cast<double>(boxHeight) * width / height);
    newHeight = boxHeight;
  }
}

std::string FormatListingDate(std::time_t lastWrite, std::time_t now) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&lastWrite, &local);
  const char* month = kMonths[local.tm_mon % 12];
  char buffer[64];
  double days = std::difftime(now, lastWrite) / 86400.0;
  if (static_cast<long long>(days) <= 356)
    std::snprintf(buffer, sizeof buffer, " %s %02d %02d:%02d ", month, local.tm_mday, local.tm_hour, local.tm_min);
  else
    std::snprintf(buffer, sizeof buffer, " %s %02d %d ", month, local.tm_mday, local.tm_year + 1900);
  return buffer;
}

std::string FormatListingDate(std::time_t lastWrite) { return FormatListingDate(lastWrite, std::time(nullptr)); }

namespace {
std::mutex& pumpMutex() {
  static std::mutex m;
  return m;
}
MessagePumpHook& pumpStorage() {
  static MessagePumpHook hook;
  return hook;
}
bool pumpOnce() {
  MessagePumpHook hook;
  {
    std::lock_guard<std::mutex> lock(pumpMutex());
    hook = pumpStorage();
  }
  return hook ? hook() : false;
}
}  // namespace

MessagePumpHook setMessagePumpHook(MessagePumpHook hook) {
  std::lock_guard<std::mutex> lock(pumpMutex());
  MessagePumpHook previous = std::move(pumpStorage());
  pumpStorage() = std::move(hook);
  return previous;
}

void PumpPendingMessages() { pumpOnce(); }

WaitableEvent::WaitableEvent() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
WaitableEvent::~WaitableEvent() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void WaitableEvent::set() {
  // The counter only grows: once it is not zero the descriptor stays readable until reset.
  const uint64_t one = 1;
  while (::write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WaitableEvent::reset() {
  uint64_t count = 0;
  while (::read(descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool WaitableEvent::isSet() const { return wait(0); }

bool WaitableEvent::wait(uint32_t timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd watched{descriptor_, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<int64_t>(left, 0)));
    if (ready > 0) return (watched.revents & POLLIN) != 0;
    if (ready == 0 || errno != EINTR) return false;
  }
}

namespace {
// The one wait for the event: pumped on the window's thread, plain elsewhere.
platform::waits::Ready waitThroughTheOneWait(const WaitableEvent& event, uint32_t timeoutMs) {
  platform::waits::Wait wait;
  const int bound = static_cast<int>(std::min<uint32_t>(timeoutMs, INT32_MAX));
  return platform::waits::pollFd(event.descriptor(), POLLIN, bound, wait);
}
}  // namespace

bool WaitWithMessageLoop(const WaitableEvent& event, uint32_t timeoutMs) {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  const platform::waits::Ready outcome = waitThroughTheOneWait(event, timeoutMs);
  if (outcome == platform::waits::Ready::Yes) LOG4CXX_DEBUG(logger, "WaitWithMessageLoop() event triggered.");
  // A wait that failed counts as over, as the event's.
  return outcome == platform::waits::Ready::Yes || outcome == platform::waits::Ready::Failed;
}

bool WaitPumpingMessages(const WaitableEvent& event, uint32_t periodMs) {
  return waitThroughTheOneWait(event, periodMs) == platform::waits::Ready::Yes || event.isSet();
}
