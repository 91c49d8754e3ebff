#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>

#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/waits/onewait.h"
#include "platform/waits/waits.h"

namespace platform {
namespace {

// File format, one item a line:
//   [Key\Path]
//   "name"=str:"text"     (\\, \" and \xHH escapes)
//   "name"=dword:0000002a
//   "name"=hex:01,ff
struct Key {
  std::string path;
  std::vector<std::pair<std::string, RegValue>> values;
};

using Store = std::vector<Key>;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// "\A\\B\" -> "A\B": no empty components, '/' taken as '\'.
std::string normalizeKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// A key path the file can hold: not empty, no line breaks.
bool usableKey(const std::string& path) { return !path.empty() && path.find_first_of("\r\n") == std::string::npos; }

// True when path lies below (not at) parent; rest receives what follows "parent\".
bool isBelow(const std::string& path, const std::string& parent, std::string* rest = nullptr) {
  if (parent.empty()) {
    if (rest) *rest = path;
    return !path.empty();
  }
  if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\') return false;
  if (!sameName(path.substr(0, parent.size()), parent)) return false;
  if (rest) *rest = path.substr(parent.size() + 1);
  return true;
}

const char kHex[] = "0123456789abcdef";

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text at pos; pos moves past the closing quote.
bool unquote(const std::string& line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < line.size()) {
      char n = line[++pos];
      if (n == 'x' && pos + 2 < line.size()) {
        int hi = hexDigit(line[pos + 1]), lo = hexDigit(line[pos + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
      } else {
        out += n;
      }
    } else {
      out += c;
    }
  }
  return false;
}

std::string serialize(const Store& store) {
  std::string out = "; per-user registry\n";
  for (const Key& key : store) {
    out += "[" + key.path + "]\n";
    for (const auto& [name, value] : key.values) {
      out += quote(name) + "=";
      switch (value.type) {
        case RegType::String:
          out += "str:" + quote(value.data);
          break;
        case RegType::Dword: {
          char buf[16];
          for (int i = 0; i < 8; ++i) buf[i] = kHex[(value.dword >> (28 - 4 * i)) & 15];
          out += "dword:" + std::string(buf, 8);
          break;
        }
        case RegType::Binary:
          out += "hex:";
          for (size_t i = 0; i < value.data.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(value.data[i]);
            if (i) out += ',';
            out += kHex[c >> 4];
            out += kHex[c & 15];
          }
          break;
      }
      out += "\n";
    }
  }
  return out;
}

// Reads one value line ("name"=type:data) as serialize writes it; false for anything else.
bool parseValue(const std::string& line, std::string& name, RegValue& value) {
  size_t p = 0;
  if (!unquote(line, p, name) || p >= line.size() || line[p] != '=') return false;
  std::string rest = line.substr(p + 1);
  if (rest.rfind("str:", 0) == 0) {
    size_t q = 4;
    value.type = RegType::String;
    return unquote(rest, q, value.data) && q == rest.size();
  }
  if (rest.rfind("dword:", 0) == 0) {
    size_t digits = rest.size() - 6;
    if (digits == 0 || digits > 8) return false;
    value.type = RegType::Dword;
    value.dword = 0;
    for (size_t i = 6; i < rest.size(); ++i) {
      int d = hexDigit(rest[i]);
      if (d < 0) return false;
      value.dword = value.dword * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  if (rest.rfind("hex:", 0) == 0) {
    value.type = RegType::Binary;
    value.data.clear();
    for (size_t i = 4; i < rest.size(); i += 3) {
      if (i + 1 >= rest.size() || (i + 2 < rest.size() && rest[i + 2] != ',')) return false;
      int hi = hexDigit(rest[i]), lo = hexDigit(rest[i + 1]);
      if (hi < 0 || lo < 0) return false;
      value.data += static_cast<char>(hi * 16 + lo);
    }
    return rest.size() == 4 || rest.back() != ',';
  }
  return false;
}

// Reads the file into store, taking every line it understands. False (badLine: the first line
// number it does not understand) when the file holds anything else: readers still use what was
// understood, but a writer must not replace such a file by the part of it that was.
bool parse(const std::string& text, Store& store, size_t* badLine = nullptr) {
  store.clear();
  bool whole = true;
  size_t pos = 0, number = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++number;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      store.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    std::string name;
    RegValue value;
    if (!store.empty() && parseValue(line, name, value)) {
      store.back().values.emplace_back(name, value);
      continue;
    }
    if (whole && badLine) *badLine = number;
    whole = false;
  }
  return whole;
}

// Who holds the flock on the open file: "process 123 (name)" from /proc/locks, or "another
// process" when it does not say.
std::string lockHolder(int fd) {
  struct stat file {};
  std::string text;
  if (::fstat(fd, &file) != 0 || !readWholeFile("/proc/locks", text)) return "another process";
  char device[32];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; a waiter's line has "->" after the number.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, where;
    if (!(words >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK" || where != device) continue;
    std::string name;
    if (readWholeFile("/proc/" + pid + "/comm", name) && !name.empty() && name.back() == '\n') name.pop_back();
    return "process " + pid + (name.empty() ? std::string() : " (" + name + ")");
  }
  return "another process";
}

// Holds an exclusive flock on "<registry>.lock" for its lifetime. On the window's thread a lock
// that another holds is tried again at the one wait's pauses (the window pumped; a Stop, a Cancel or
// the close ends the wait) for at most kLockWaitMs (the links' wait scale applies): then the change
// fails and lastWriteError names the file and its holder. Elsewhere the lock is waited for as long
// as it is held, in the kernel's queue of waiters, so that writers that take turns all get it. A
// free lock costs one call.
class FileLock {
 public:
  static constexpr int kLockWaitMs = 5000;
  static constexpr int kRetryMs = 10;

  explicit FileLock(const std::string& path) {
    const std::string lockPath = path + ".lock";
    // Never emptied, and refused when it is no regular file (a named pipe or a device there is
    // never opened to wait or act on).
    InPlaceWrite lockFile;
    lockFile.append = true;
    lockFile.createMode = 0600;
    fd_ = openFileForWriting(lockPath, lockFile);
    if (fd_ < 0) return;
    const int boundMs = scaledWaitMs(kLockWaitMs);
    const int64_t endUs = waits::steadyUs() + int64_t{boundMs} * 1000;
    waits::Wait wait;
    const int how = wait.sliced() ? LOCK_EX | LOCK_NB : LOCK_EX;
    for (;;) {
      if (::flock(fd_, how) == 0) return;
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) {
        release();
        setLastWriteError("cannot lock " + lockPath + ": " + std::strerror(error));
        errno = error;
        return;
      }
      const int64_t leftUs = endUs - waits::steadyUs();
      const bool over = leftUs <= 0;
      if (over || !waits::pause(static_cast<int>(std::min<int64_t>(kRetryMs, (leftUs + 999) / 1000)), wait)) {
        const std::string holder = lockHolder(fd_);
        release();
        setLastWriteError(lockPath + " is held by " + holder +
                          (over ? "; no change after waiting " + std::to_string(boundMs) + " ms for it"
                                : "; the wait for it was ended, no change"));
        errno = over ? ETIMEDOUT : EINTR;
        return;
      }
    }
  }
  ~FileLock() { release(); }
  bool held() const { return fd_ >= 0; }

 private:
  void release() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    fd_ = -1;
  }
  int fd_ = -1;
};

std::string ensureFolder() {
  std::string path = registryFilePath();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return path;
}

// Writers replace the file by a rename, so a reader always sees one whole version without a lock.
Store readStore() {
  std::string path = registryFilePath();
  std::string text;
  Store store;
  if (readWholeFile(path, text)) parse(text, store);
  return store;
}

// Runs change on the current content under the exclusive lock and writes the result back when
// change returns true. A file that exists but cannot be read or holds lines that are not the
// registry's is kept: the change fails (errno, lastWriteError) instead of dropping what it holds.
bool modifyStore(const std::function<bool(Store&)>& change) {
  std::string path = ensureFolder();
  FileLock lock(path);
  if (!lock.held()) return false;
  std::string text;
  Store store;
  switch (readExistingFile(path, text)) {
    case ExistingFile::Unreadable:
      return false;
    case ExistingFile::Missing:
      break;
    case ExistingFile::Read: {
      size_t badLine = 0;
      if (!parse(text, store, &badLine)) {
        setLastWriteError(path + " is not a registry file (line " + std::to_string(badLine) +
                          " cannot be read); it is kept as it is");
        errno = EBADMSG;
        return false;
      }
      break;
    }
  }
  if (!change(store)) return true;
  return writeFileAtomically(path, serialize(store));
}

Key* findKey(Store& store, const std::string& path) {
  for (Key& k : store)
    if (sameName(k.path, path)) return &k;
  return nullptr;
}

Key& createKey(Store& store, const std::string& path) {
  if (Key* k = findKey(store, path)) return *k;
  store.push_back({path, {}});
  return store.back();
}

bool setValue(const std::string& key, const std::string& name, const RegValue& value) {
  std::string path = normalizeKey(key);
  if (!usableKey(path)) return false;
  return modifyStore([&](Store& store) {
    Key& k = createKey(store, path);
    for (auto& [n, v] : k.values) {
      if (sameName(n, name)) {
        v = value;
        return true;
      }
    }
    k.values.emplace_back(name, value);
    return true;
  });
}

std::mutex& profileKeyMutex() {
  static std::mutex m;
  return m;
}
std::string& profileKeyStorage() {
  static std::string key = "Software\\Kestrova GmbH\\Talvir3";
  return key;
}

}  // namespace

std::string registryFilePath() {
  if (const char* file = std::getenv("TALVIR_REGISTRY_FILE"); file && *file) return file;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/talvir/registry";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else {
    // No HOME (a service, a cleared environment): the account's home from the password database.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
      home = found->pw_dir;
    else
      home = ".";
  }
  return home + "/.config/talvir/registry";
}

bool regSetString(const std::string& key, const std::string& name, const std::string& value) {
  return setValue(key, name, {RegType::String, value, 0});
}

bool regSetDword(const std::string& key, const std::string& name, uint32_t value) {
  return setValue(key, name, {RegType::Dword, {}, value});
}

bool regSetBinary(const std::string& key, const std::string& name, const std::string& bytes) {
  return setValue(key, name, {RegType::Binary, bytes, 0});
}

bool regCreateKey(const std::string& key) {
  std::string path = normalizeKey(key);
  if (!usableKey(path)) return false;
  return modifyStore([&](Store& store) {
    if (findKey(store, path)) return false;
    store.push_back({path, {}});
    return true;
  });
}

std::optional<RegValue> regGetValue(const std::string& key, const std::string& name) {
  Store store = readStore();
  if (Key* k = findKey(store, normalizeKey(key)))
    for (const auto& [n, v] : k->values)
      if (sameName(n, name)) return v;
  return std::nullopt;
}

bool regKeyExists(const std::string& key) {
  std::string path = normalizeKey(key);
  Store store = readStore();
  for (const Key& k : store)
    if (sameName(k.path, path) || isBelow(k.path, path)) return true;
  return false;
}

std::vector<std::string> regSubKeys(const std::string& key) {
  std::string path = normalizeKey(key);
  std::vector<std::string> names;
  for (const Key& k : readStore()) {
    std::string rest;
    if (!isBelow(k.path, path, &rest)) continue;
    std::string child = rest.substr(0, rest.find('\\'));
    bool seen = false;
    for (const std::string& n : names) seen = seen || sameName(n, child);
    if (!seen) names.push_back(child);
  }
  return names;
}

std::vector<std::string> regValueNames(const std::string& key) {
  std::vector<std::string> names;
  Store store = readStore();
  if (Key* k = findKey(store, normalizeKey(key)))
    for (const auto& entry : k->values) names.push_back(entry.first);
  return names;
}

bool regDeleteValue(const std::string& key, const std::string& name) {
  std::string path = normalizeKey(key);
  return modifyStore([&](Store& store) {
    Key* k = findKey(store, path);
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (sameName(it->first, name)) {
        k->values.erase(it);
        return true;
      }
    }
    return false;
  });
}

bool regDeleteKey(const std::string& key) {
  std::string path = normalizeKey(key);
  if (path.empty()) return false;
  return modifyStore([&](Store& store) {
    size_t before = store.size();
    std::erase_if(store, [&](const Key& k) { return sameName(k.path, path) || isBelow(k.path, path); });
    return store.size() != before;
  });
}

void setAppProfileKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(profileKeyMutex());
  profileKeyStorage() = normalizeKey(key);
}

std::string appProfileKey() {
  std::lock_guard<std::mutex> lock(profileKeyMutex());
  return profileKeyStorage();
}

uint32_t appGetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  auto v = regGetValue(appProfileKey() + "\\" + section, entry);
  if (!v || v->type != RegType::Dword) return static_cast<uint32_t>(defaultValue);
  return v->dword;
}

std::string appGetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue) {
  auto v = regGetValue(appProfileKey() + "\\" + section, entry);
  if (!v || v->type != RegType::String) return defaultValue;
  return v->data;
}

std::optional<std::string> appGetProfileBinary(const std::string& section, const std::string& entry) {
  auto v = regGetValue(appProfileKey() + "\\" + section, entry);
  if (!v || v->type != RegType::Binary) return std::nullopt;
  return v->data;
}

bool appWriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return regSetDword(appProfileKey() + "\\" + section, entry, static_cast<uint32_t>(value));
}

bool appWriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  return regSetString(appProfileKey() + "\\" + section, entry, value);
}

bool appWriteProfileBinary(const std::string& section, const std::string& entry, const std::string& bytes) {
  return regSetBinary(appProfileKey() + "\\" + section, entry, bytes);
}

}  // namespace platform
