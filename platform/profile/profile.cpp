#include "platform/profile/profile.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace platform {
namespace {

// Serialises read-modify-write cycles of this process; other processes see whole files only.
std::mutex& writeMutex() {
  static std::mutex m;
  return m;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

enum class Kind { Blank, Comment, Section, Entry, Other };

// One line of the file: [start, end) is its text without the line break, next the start of the
// following line (equal to end when the file ends without a line break).
struct Line {
  size_t start = 0, end = 0, next = 0;
  Kind kind = Kind::Blank;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed
  std::string_view text;   // whole line trimmed
};

struct Section {
  std::string_view name;
  size_t header = 0;   // line index of "[name]"
  size_t endLine = 0;  // one past its last line (the next header or the end)
};

class IniText {
 public:
  explicit IniText(const std::string& bytes) : bytes_(bytes) { parse(); }

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Section>& sections() const { return sections_; }

  std::optional<Section> findSection(std::string_view name) const {
    for (const Section& s : sections_)
      if (equalsIgnoringCase(s.name, trim(name))) return s;
    return std::nullopt;
  }

  std::optional<size_t> findKey(const Section& s, std::string_view key) const {
    for (size_t i = s.header + 1; i < s.endLine; ++i)
      if (lines_[i].kind == Kind::Entry && equalsIgnoringCase(lines_[i].name, trim(key))) return i;
    return std::nullopt;
  }

  // The line after which a new entry of the section goes: its last line that is not blank.
  size_t lastContentLine(const Section& s) const {
    size_t last = s.header;
    for (size_t i = s.header + 1; i < s.endLine; ++i)
      if (lines_[i].kind != Kind::Blank) last = i;
    return last;
  }

 private:
  void parse() {
    size_t pos = 0;
    while (pos < bytes_.size()) {
      Line line;
      line.start = pos;
      size_t nl = bytes_.find('\n', pos);
      if (nl == std::string::npos) {
        line.end = line.next = bytes_.size();
      } else {
        line.end = nl;
        line.next = nl + 1;
      }
      if (line.end > line.start && bytes_[line.end - 1] == '\r') --line.end;
      classify(line);
      lines_.push_back(line);
      pos = line.next;
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].kind != Kind::Section) continue;
      if (!sections_.empty()) sections_.back().endLine = i;
      sections_.push_back({lines_[i].name, i, lines_.size()});
    }
  }

  void classify(Line& line) const {
    std::string_view text(bytes_.data() + line.start, line.end - line.start);
    line.text = trim(text);
    if (line.text.empty()) {
      line.kind = Kind::Blank;
    } else if (line.text.front() == ';') {
      line.kind = Kind::Comment;
    } else if (line.text.front() == '[') {
      line.kind = Kind::Section;
      std::string_view inner = line.text.substr(1);
      size_t close = inner.find(']');
      line.name = trim(close == std::string_view::npos ? inner : inner.substr(0, close));
    } else if (size_t eq = line.text.find('='); eq != std::string_view::npos) {
      line.kind = Kind::Entry;
      line.name = trim(line.text.substr(0, eq));
      line.value = trim(line.text.substr(eq + 1));
    } else {
      line.kind = Kind::Other;
    }
  }

  const std::string& bytes_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
};

bool loadFile(const char* fileName, std::string& bytes) {
  if (!fileName) return false;
  return readWholeFile(resolvePath(fileName), bytes);
}

// Copies text into buffer, cut to size - 1 characters; returns the characters copied.
uint32_t copyString(std::string_view text, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

// Copies strings as a double-'\0'-terminated list; cut lists end in two '\0' and give size - 2.
uint32_t copyList(const std::vector<std::string>& items, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::string joined;
  for (const std::string& item : items) {
    joined += item;
    joined += '\0';
  }
  if (joined.size() + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size());
    buffer[joined.size()] = '\0';
    if (joined.empty() && size >= 2) buffer[1] = '\0';
    return static_cast<uint32_t>(joined.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, joined.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::vector<std::string> sectionLines(const IniText& ini, const Section& s, bool keysOnly) {
  std::vector<std::string> out;
  for (size_t i = s.header + 1; i < s.endLine; ++i) {
    const Line& l = ini.lines()[i];
    if (l.kind == Kind::Entry) {
      out.emplace_back(keysOnly ? std::string(l.name) : std::string(l.name) + "=" + std::string(l.value));
    } else if (l.kind == Kind::Other && !keysOnly) {
      out.emplace_back(l.text);
    }
  }
  return out;
}

// What completes the file's last line when it lacks a line feed: "\n" after a lone CR, CR LF
// after text, nothing for an empty file. New lines then always start on a line of their own.
std::string_view missingLineBreak(const std::string& bytes) {
  if (bytes.empty() || bytes.back() == '\n') return "";
  return bytes.back() == '\r' ? "\n" : "\r\n";
}

// The byte offset where text may be inserted after a line, and the line break that has to come
// first (when the line is the file's last and ends without a line feed).
size_t insertionPoint(const std::string& bytes, const Line& line, std::string_view& lineBreak) {
  lineBreak = line.next == bytes.size() ? missingLineBreak(bytes) : "";
  return line.next;
}

// Reads the file a write is about to change; a missing file reads as empty. False when one exists
// but cannot be read: it is kept instead of being replaced by a file without its content.
bool loadForWrite(const char* fileName, std::string& bytes) {
  switch (readExistingFile(resolvePath(fileName), bytes)) {
    case ExistingFile::Read:
      return true;
    case ExistingFile::Missing:
      bytes.clear();
      return true;
    case ExistingFile::Unreadable:
      break;
  }
  return false;
}

bool saveFile(const char* fileName, const std::string& bytes) {
  return writeFileAtomically(resolvePath(fileName), bytes);
}

std::string appendNewSection(const std::string& bytes, std::string_view section, const std::string& body) {
  std::string out = bytes;
  out += missingLineBreak(out);
  out += "[";
  out += section;
  out += "]\r\n";
  out += body;
  return out;
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  std::string bytes;
  bool loaded = loadFile(fileName, bytes);
  IniText ini(bytes);
  if (!section) {
    std::vector<std::string> names;
    for (const Section& s : ini.sections()) names.emplace_back(s.name);
    return copyList(names, buffer, size);
  }
  std::optional<Section> s = loaded ? ini.findSection(section) : std::nullopt;
  if (!key) return copyList(s ? sectionLines(ini, *s, true) : std::vector<std::string>{}, buffer, size);
  if (s) {
    if (std::optional<size_t> k = ini.findKey(*s, key)) return copyString(unquote(ini.lines()[*k].value), buffer, size);
  }
  std::string_view def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return copyString(def, buffer, size);
}

uint32_t GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  char buffer[64];
  if (!section || !key) return static_cast<uint32_t>(defaultValue);
  if (GetPrivateProfileString(section, key, "", buffer, sizeof buffer, fileName) == 0)
    return static_cast<uint32_t>(defaultValue);
  const char* p = buffer;
  while (isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
  return negative ? 0u - value : value;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
  if (!fileName) return false;
  if (!section) return !key && !value;  // all NULL only flushes, which is a no-op here
  std::lock_guard<std::mutex> lock(writeMutex());
  std::string bytes;
  if (!loadForWrite(fileName, bytes)) return false;
  IniText ini(bytes);
  std::optional<Section> s = ini.findSection(section);
  const auto& lines = ini.lines();

  if (!key) {  // delete the section
    if (!s) return true;
    size_t from = lines[s->header].start;
    size_t to = s->endLine < lines.size() ? lines[s->endLine].start : bytes.size();
    bytes.erase(from, to - from);
    return saveFile(fileName, bytes);
  }
  if (!value) {  // delete the key
    if (!s) return true;
    std::optional<size_t> k = ini.findKey(*s, key);
    if (!k) return true;
    bytes.erase(lines[*k].start, lines[*k].next - lines[*k].start);
    return saveFile(fileName, bytes);
  }

  std::string_view keyName = trim(key);
  if (!s) {
    std::string out = appendNewSection(bytes, trim(section), std::string(keyName) + "=" + value + "\r\n");
    return saveFile(fileName, out);
  }
  if (std::optional<size_t> k = ini.findKey(*s, key)) {
    // The line keeps its key's spelling and its line break; only its text is rewritten.
    const Line& l = lines[*k];
    std::string replacement = std::string(l.name) + "=" + value;
    bytes.replace(l.start, l.end - l.start, replacement);
    return saveFile(fileName, bytes);
  }
  const Line& after = lines[ini.lastContentLine(*s)];
  std::string_view lineBreak;
  size_t at = insertionPoint(bytes, after, lineBreak);
  std::string insert = std::string(lineBreak) + std::string(keyName) + "=" + value + "\r\n";
  bytes.insert(at, insert);
  return saveFile(fileName, bytes);
}

uint32_t GetPrivateProfileSection(const char* section, char* buffer, uint32_t size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  std::string bytes;
  std::vector<std::string> items;
  if (section && loadFile(fileName, bytes)) {
    IniText ini(bytes);
    if (std::optional<Section> s = ini.findSection(section)) items = sectionLines(ini, *s, false);
  }
  return copyList(items, buffer, size);
}

bool WritePrivateProfileSection(const char* section, const char* keysAndValues, const char* fileName) {
  if (!section || !fileName) return false;
  if (!keysAndValues) return WritePrivateProfileString(section, nullptr, nullptr, fileName);
  std::string body;
  for (const char* p = keysAndValues; *p; p += std::strlen(p) + 1) {
    body += p;
    body += "\r\n";
  }
  std::lock_guard<std::mutex> lock(writeMutex());
  std::string bytes;
  if (!loadForWrite(fileName, bytes)) return false;
  IniText ini(bytes);
  std::optional<Section> s = ini.findSection(section);
  if (!s) return saveFile(fileName, appendNewSection(bytes, trim(section), body));
  const auto& lines = ini.lines();
  size_t last = ini.lastContentLine(*s);
  std::string_view lineBreak;
  size_t from = insertionPoint(bytes, lines[s->header], lineBreak);
  size_t to = last == s->header ? from : lines[last].next;
  body.insert(0, lineBreak);
  // The old last line may lack a line break (end of file); the new body always ends in one.
  bytes.replace(from, to - from, body);
  return saveFile(fileName, bytes);
}

uint32_t GetPrivateProfileSectionNames(char* buffer, uint32_t size, const char* fileName) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             const std::string& fileName, uint32_t bufferSize) {
  if (bufferSize == 0) return std::string();
  std::vector<char> buffer(bufferSize);
  uint32_t n = GetPrivateProfileString(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(), bufferSize,
                                       fileName.c_str());
  return std::string(buffer.data(), n);
}

bool writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& fileName) {
  return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), fileName.c_str());
}

}  // namespace platform
