#include "tools/barmaker/barmaker.h"

#include <filesystem>

#include "platform/profile/atomicfile.h"

namespace barmaker {

namespace {

// Characters from 1-based position start, at most count of them (clamped to the text).
std::string mid(const std::string& s, long start, long count) {
  if (count <= 0 || start < 1 || static_cast<size_t>(start) > s.size()) return "";
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// The line's text up to and including its first "^FD" (its first two characters without one).
std::string beforeData(const std::string& line) {
  const size_t at = line.find("^FD");
  return line.substr(0, at == std::string::npos ? 2 : at + 3);
}

bool isFile(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

std::vector<std::string> splitString(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    std::string piece = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (piece.find_first_of("\r\n", 1) != std::string::npos) piece.pop_back();
    if (!piece.empty() && (piece[0] == '\r' || piece[0] == '\n')) piece.erase(0, 1);
    pieces.push_back(piece);
    if (next == std::string::npos) break;
    start = next + 1;  // the next piece starts after the separator's first character
  }
  return pieces;
}

std::string trimCode(const std::string& text) {
  const size_t first = text.find_first_not_of("\t ");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of("\t:. ");
  if (last == std::string::npos || last < first) return "";
  return text.substr(first, last - first + 1);
}

Codes classifyFailure(const std::string& line) {
  static const std::pair<const char*, const char*> rows[] = {
      {"CDMA call was dropped", "CDMA Call dropped"},
      {"EVDO connection was dropped", "EVDO connection dropped"},
      {"Terminated due to user request", "Terminated due to user request"},
      {"Unexpectedly on a call", "Unexpectedly on a call"},
      {"Handoff to", "Handoff"},
      {"EVDO Handoff", "EVDO Handoff"},
      {"Mobile page", "Mobile Page"},
      {"Base Release", "Base Release"},
      {"Mobile Registration", "Mobile Registration"},
      {"EVDO Session", "EVDO Session"},
      {"EVDO Connect", "EVDO Connect"},
      {"EVDO Close Connect", "EVDO Close Connect"},
      {"EVDO Close Session", "EVDO Close Session"},
      {"Mobile Origination", "Mobile Origination"},
      {"Area Code Check", "Area Code Check"},
      {"Keypad Check", "Keypad Check"},
      {"CDMA Voice Check", "CDMA Voice Check"},
      {"AGPS Position", "AGPS Position"},
      {"USER_BREAK", "USER BREAK"},
  };
  Codes codes;
  for (const auto& [text, code] : rows)
    if (contains(line, text)) {
      codes.code1 = code;
      return codes;
    }
  const long length = static_cast<long>(line.size());
  if (const size_t agps = line.find("AGPS"); agps != std::string::npos) {
    const long p = static_cast<long>(agps) + 1;
    codes.code1 = trimCode(mid(line, p, length - p));
  } else if (const size_t mark = line.find(".:"); mark != std::string::npos) {
    const long p = static_cast<long>(mark) + 1;
    codes.code1 = trimCode(mid(line, 1, p + 1));
    if (length >= 36) {
      codes.code2 = trimCode(mid(line, p + 2, 33 - p));
      if (length >= 46) codes.code3 = trimCode(mid(line, 35, 10));
    }
  } else {
    if (length > 27) codes.code1 = trimCode(mid(line, 1, 26));
    if (length > 63) {
      codes.code2 = trimCode(mid(line, 58, 5));
      codes.code3 = trimCode(mid(line, 51, 7));
    }
  }
  return codes;
}

bool writeLabel(std::string resultName) {
  if (resultName.rfind(".\\", 0) == 0) resultName.erase(0, 2);
  const size_t dotTxt = resultName.find(".txt");
  if (resultName.empty() || dotTxt == std::string::npos) return false;
  const std::string labelName = resultName.substr(0, dotTxt) + "_BC.txt";
  if (!isFile(resultName) || !isFile(labelName)) return false;

  std::string labelText;
  std::string resultText;
  if (!platform::readWholeFile(labelName, labelText) || !platform::readWholeFile(resultName, resultText)) return false;
  std::vector<std::string> label = splitString(labelText, "\r\n");
  if (label.size() < 5 || !contains(label[4], "FAIL")) return false;
  const std::string& failure = label[4];
  const size_t fd = failure.find("FD");
  std::string key = failure.substr(fd == std::string::npos ? 1 : fd + 2);
  key = key.size() > 3 ? key.substr(0, key.size() - 3) : "";
  if (const size_t colon = key.find(':'); colon != std::string::npos) key.erase(colon);

  const std::vector<std::string> result = splitString(resultText, "\r\n");
  long match = -1;
  for (long i = static_cast<long>(result.size()) - 1; i >= 0; --i)
    if (result[i].find(key) != std::string::npos) {
      match = i;
      break;
    }
  if (match < 0) return false;
  const std::string* failing = nullptr;
  for (size_t i = static_cast<size_t>(std::max(0L, match - 1)); i < result.size() && !failing; ++i)
    if (contains(result[i], "*") || contains(result[i], "FAIL")) failing = &result[i];
  if (!failing) return false;

  const Codes codes = classifyFailure(*failing);
  if (label.size() >= 7) label[6] = beforeData(label[6]) + codes.code1 + "^FS";
  if (label.size() >= 8) label[7] = beforeData(label[7]) + codes.code3 + " " + codes.code2 + "^FS";
  if (label.size() >= 14) {
    const std::vector<std::string> fields = splitString(label[13], ";");
    std::string line;
    for (size_t j = 1; j <= fields.size(); ++j) {
      if (j == 6)
        line += codes.code1 + ";";
      else if (j == 7)
        line += codes.code3 + ";";
      else if (j == 8)
        line += codes.code2 + ";";
      else
        line += fields[j - 1] + (j < fields.size() ? ";" : "");
    }
    label[13] = line;
  }
  std::string out;
  for (const std::string& line : label) out += line + "\r\n";
  return platform::writeFileAtomically(labelName, out);
}

}  // namespace barmaker
