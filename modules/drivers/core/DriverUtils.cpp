#include "DriverUtils.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/clock/clock.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"
#include "scrambler.h"

std::string stringRight(std::string text, int n) {
  if (n <= 0 || static_cast<size_t>(n) >= text.size()) return std::string();
  return text.substr(text.size() - n);
}

std::string stringLeft(std::string text, int n) {
  if (n <= 0) return std::string();
  if (static_cast<size_t>(n) >= text.size()) return text;
  return text.substr(0, n);
}

std::string stringMid(std::string text, int pos, int n) {
  if (pos < 0 || static_cast<size_t>(pos) >= text.size() || n <= 0) return std::string();
  return text.substr(pos, n);
}

std::string keepPrintable(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text)
    if (c >= 0x20 && c <= 0x7E) out.push_back(static_cast<char>(c));
  return out;
}

std::string removeAllSpaces(std::string text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

std::string argumentAt(const std::vector<std::string>& args, size_t index) {
  return index < args.size() ? args[index] : std::string();
}

std::string replaceAll(std::string text, std::string from, std::string to) {
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

void tokenize(std::string text, std::string delimiters, std::vector<std::string>& parts) {
  parts.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t hit = text.find_first_of(delimiters, start);
    if (hit == std::string::npos) {
      parts.push_back(text.substr(start));
      return;
    }
    if (hit > start) parts.push_back(text.substr(start, hit - start));
    start = hit + 1;
  }
}

std::string doubleToString(double x) {
  std::string text = platform::formatC("%.6f", x);
  if (text.find('.') == std::string::npos) return text;  // inf, nan
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string doubleToFixedString(double x, int decimals) {
  if (decimals < 0 || decimals > 9) decimals = 0;
  return platform::formatC("%.*f", decimals, x);
}

double stringToDouble(std::string text, int unitCode) {
  double value = platform::parseDoubleC(text);
  switch (unitCode) {
    case 1:
      return value * 0.01;
    case 3:
      return value * 1e3;
    case 4:
      return value * 1e6;
    case 5:
      return value * 1e9;
    case 8:
      return value * 1e-6;
    case 9:
      return value * 1e-3;
    default:
      return value;
  }
}

double numberOrNaN(const std::string& answer) {
  size_t used = 0;
  double value = platform::parseDoubleC(answer, &used);
  return used == 0 ? std::nan("") : value;
}

int roundToInt(double x) {
  if (!(x > -2147483648.0 && x < 2147483647.0)) return 0;  // NaN or out of range
  double whole = std::trunc(x);
  int result = static_cast<int>(whole);
  if (x - whole > 0.5) ++result;
  return result;
}

std::optional<int> wholeNumberOf(const std::string& text) { return wholeNumber<int>(stringToDouble(text, 0)); }

int wholeAnswer(const std::string& answer, const std::string& query) {
  const std::optional<int> value = wholeNumberOf(answer);
  if (!value)
    throw new std::runtime_error("Answer '" + keepPrintable(answer) + "' to " + query + " is no whole number");
  return *value;
}

double absValue(double x) { return std::fabs(x); }

double randomUnit() { return platform::winRand() / 32767.0; }

std::string currentTimeText() { return GetTimeString(); }

std::string settingKey(std::string line) {
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string settingValue(std::string line) {
  size_t at = line.find('=');
  if (at == std::string::npos) at = line.find(',');
  if (at == std::string::npos) return std::string();
  return line.substr(at + 1);
}

void splitSettingValues(std::string line, std::vector<std::string>& values, size_t maxValues) {
  size_t eq = line.find('=');
  tokenize(eq == std::string::npos ? line : line.substr(eq + 1), ",", values);
  if (values.size() > maxValues) values.resize(maxValues);
}

std::string descrambleLine(std::string line, std::string key) { return descrambleText(line, key); }

std::string getModuleDirectory() { return platform::programFolderText(); }

std::string getInitFilePath(std::string name) { return getModuleDirectory() + "Data\\Init\\" + name; }

void setCurrentDir(std::string path) {
  if (chdir(platform::resolvePath(path).c_str()) != 0) {
    // A folder that cannot be entered leaves the current folder as it is.
  }
}

// The same rules as the application services' folder helpers: one implementation for both.
void stripTrailingSeparators(std::string& path) { StripTrailingSlashes(path); }

bool fileExists(const std::string& folder, const std::string& name) { return FileExistsInFolder(folder, name); }

std::string getSpecialUserEntry(std::string section, std::string key, std::string defaultText) {
  std::string text =
      platform::getProfileString(section, key, defaultText, getInitFilePath("SpecialUserEntries.ini"), 510);
  std::vector<std::string> pieces;
  tokenize(text, "*", pieces);
  std::string out;
  for (const std::string& piece : pieces) out += piece + "\n";
  return out;
}

std::string upperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
