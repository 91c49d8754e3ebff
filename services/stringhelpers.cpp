#include "stringhelpers.h"

#include <cstdlib>

namespace {

// Finds the start marker and then the end marker from one past it, both through FindSeparator
// on text. p2 is -1 when the end marker is missing.
bool findMarkers(std::string& text, const std::string& startMarker, const std::string& endMarker, int start, int& p1,
                 int& p2) {
  if (!FindSeparator(text, startMarker, start, p1)) return false;
  if (!FindSeparator(text, endMarker, p1 + 1, p2)) p2 = -1;
  return true;
}

}  // namespace

bool FindSeparator(std::string& text, const std::string& separator, int start, int& position) {
  position = -1;
  if (separator.empty()) return false;
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) > text.size()) return false;
  size_t found = text.find(separator, static_cast<size_t>(start));
  if (found == std::string::npos) return false;
  size_t pos = found;
  if (pos != 0) {
    // Each run of blanks goes in one erase: a run of any length costs one pass over the text.
    const size_t after = pos + 1 < text.size() ? text.find_first_not_of(' ', pos + 1) : std::string::npos;
    if (pos + 1 < text.size()) text.erase(pos + 1, (after == std::string::npos ? text.size() : after) - (pos + 1));
    const size_t before = text.find_last_not_of(' ', pos - 1);
    const size_t first = before == std::string::npos ? 0 : before + 1;
    text.erase(first, pos - first);
    pos = first;
  }
  position = static_cast<int>(pos);
  return true;
}

std::string GetTextBetween(const std::string& startMarker, const std::string& endMarker, const std::string& text,
                           int start) {
  std::string copy = text;
  int p1, p2;
  if (!findMarkers(copy, startMarker, endMarker, start, p1, p2)) return std::string();
  size_t from = static_cast<size_t>(p1) + startMarker.size();
  size_t to = p2 < 0 ? copy.size() : static_cast<size_t>(p2);
  return to > from ? copy.substr(from, to - from) : std::string();
}

std::string GetTextFromMarker(const std::string& startMarker, const std::string& endMarker, const std::string& text,
                              int start) {
  std::string copy = text;
  int p1, p2;
  if (!findMarkers(copy, startMarker, endMarker, start, p1, p2)) return std::string();
  size_t to = p2 < 0 ? copy.size() : static_cast<size_t>(p2);
  return copy.substr(static_cast<size_t>(p1), to - static_cast<size_t>(p1));
}

int DeleteFromMarker(const std::string& startMarker, const std::string& endMarker, std::string& text, int start) {
  int p1, p2;
  if (!findMarkers(text, startMarker, endMarker, start, p1, p2)) return 0;
  size_t to = p2 < 0 ? text.size() : static_cast<size_t>(p2);
  text.erase(static_cast<size_t>(p1), to - static_cast<size_t>(p1));
  return static_cast<int>(text.size());
}

namespace {
std::string replaceFrom(const std::string& startMarker, const std::string& endMarker, const std::string& newText,
                        const std::string& text, bool keepMarker) {
  std::string copy = text;
  int p, p2;
  if (!findMarkers(copy, startMarker, endMarker, 0, p, p2)) return std::string();
  std::string out = copy.substr(0, static_cast<size_t>(p));
  if (keepMarker) out += startMarker;
  out += newText;
  if (p2 >= 0) out += copy.substr(static_cast<size_t>(p2));
  return out;
}
}  // namespace

std::string ReplaceBetween(const std::string& startMarker, const std::string& endMarker, const std::string& newText,
                           const std::string& text) {
  return replaceFrom(startMarker, endMarker, newText, text, false);
}

std::string ReplaceAfterMarker(const std::string& startMarker, const std::string& endMarker, const std::string& newText,
                               const std::string& text) {
  return replaceFrom(startMarker, endMarker, newText, text, true);
}

void StripBlanksAroundEquals(std::string& text) {
  // One pass with the result of finding every "=" in turn: the blanks after an "=" are skipped,
  // those before it are taken back off the copy; an "=" at the very start keeps its blanks.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=' || out.empty()) {
      out.push_back(text[i]);
      continue;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.push_back('=');
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  text.swap(out);
}

int GetFieldTypeMarker(const std::string& fieldName, std::string& name) {
  static const char* const kMarkers[] = {"$", "%", "&", "\xA7", "?"};
  for (int i = 0; i < 5; ++i) {
    if (fieldName.find(kMarkers[i]) == std::string::npos) continue;
    std::string copy = fieldName;
    int pos;
    FindSeparator(copy, kMarkers[i], 0, pos);
    copy.erase(static_cast<size_t>(pos), 1);
    name = copy;
    return i + 1;
  }
  name = fieldName;
  return 0;
}

int CountOccurrences(const std::string& searched, const std::string& text) {
  if (searched.empty()) return 0;
  int count = 0;
  for (size_t pos = text.find(searched); pos != std::string::npos; pos = text.find(searched, pos + 1)) ++count;
  return count;
}

namespace {
// Every piece between separator characters (n separators give n + 1 pieces).
std::vector<std::string> piecesAtChars(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (true) {
    size_t next = text.find_first_of(separators, pos);
    if (next == std::string::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, next - pos));
    pos = next + 1;
  }
}
}  // namespace

void SplitString(const std::string& text, std::vector<std::string>& list, char separator, int& count) {
  list.clear();
  for (std::string& piece : piecesAtChars(text, std::string(1, separator)))
    if (!piece.empty()) list.push_back(std::move(piece));
  count = static_cast<int>(list.size());
}

void SplitStringKeepEmpty(const std::string& text, std::vector<std::string>& list, char separator, int& count) {
  list.clear();
  if (!text.empty()) list = piecesAtChars(text, std::string(1, separator));
  count = static_cast<int>(list.size());
}

void SplitAtAnyChar(const std::string& text, std::vector<std::string>& list, const std::string& separators) {
  for (std::string& piece : piecesAtChars(text, separators)) list.push_back(std::move(piece));
}

int SplitBySeparator(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                     bool keepEmpty) {
  if (text.empty() || separator.empty() || text.find(separator) == std::string::npos) return 0;
  int found = 0;
  size_t pos = 0;
  while (true) {
    size_t next = text.find(separator, pos);
    std::string piece = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    if (keepEmpty || !piece.empty()) list.push_back(piece);
    if (next == std::string::npos) break;
    ++found;
    pos = next + separator.size();
  }
  return found;
}

void Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& list) {
  list.clear();
  for (std::string& piece : piecesAtChars(text, delimiters))
    if (!piece.empty()) list.push_back(std::move(piece));
}

void SplitValueList(const std::string& line, std::vector<std::string>& list) {
  size_t eq = line.find('=');
  Tokenize(eq == std::string::npos ? line : line.substr(eq + 1), ",", list);
  if (list.size() > 65) list.resize(65);
}

std::string TakeNextField(std::string& text, char separator, const std::string& remove) {
  size_t pos = text.find(separator);
  if (pos == std::string::npos) return std::string();
  std::string part = text.substr(0, pos);
  text.erase(0, pos + 1);
  if (!remove.empty())
    for (size_t at = part.find(remove); at != std::string::npos; at = part.find(remove, at))
      part.erase(at, remove.size());
  return part;
}

int TakeNextInt(std::string& text, char separator, const std::string& remove) {
  if (text.find(separator) == std::string::npos) return -1;
  long value = std::strtol(TakeNextField(text, separator, remove).c_str(), nullptr, 10);
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

std::string GetNameBeforeEquals(const std::string& line) {
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string GetValuePart(const std::string& line) {
  size_t at = line.find('=');
  if (at == std::string::npos) at = line.find(',');
  if (at == std::string::npos) return std::string();
  return line.substr(at + 1);
}

std::string StrLeft(const std::string& text, int n) {
  if (n <= 0) return std::string();
  return text.substr(0, static_cast<size_t>(n));
}

std::string StrRight(const std::string& text, int n) {
  if (n <= 0 || static_cast<size_t>(n) >= text.size()) return std::string();
  return text.substr(text.size() - static_cast<size_t>(n));
}

std::string StrMid(const std::string& text, int start, int n) {
  if (start < 0 || static_cast<size_t>(start) >= text.size() || n <= 0) return std::string();
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(n));
}

std::string RemoveBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool IsSingleChar(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

bool IsSameText(const char* a, const std::string& b) { return a && b == a; }

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string TrimBlanksAndTabs(const std::string& text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}
