#include "RunDisplayModel.h"

#include <algorithm>

namespace {

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

constexpr unsigned kPassGreen = 0x008000;
constexpr unsigned kUserBreakBlue = 0x1F54E0;
constexpr unsigned kFailRed = 0xE60000;
constexpr unsigned kStopOnFailBlue = 0x3890FD;

}  // namespace

ProgressRange RunDisplayModel::progress(int position, int maximum) { return {maximum, std::min(position, maximum)}; }

std::string RunDisplayModel::paddedResultText(const std::string& text) {
  if (text.empty() || text.size() >= 12) return text;
  std::string padded = text;
  for (size_t i = 0; i < (12 - text.size()) / 2; ++i) padded = " " + padded + " ";
  return padded;
}

unsigned RunDisplayModel::rowColour(const std::string& verdict) {
  if (verdict == "FAIL") return 0xC90000;
  if (verdict.empty()) return 0x1F54E0;
  return 0x006600;
}

unsigned RunDisplayModel::resultBoxColour(const std::string& shownText) {
  if (holds(shownText, "PASS")) return kPassGreen;
  if (shownText == " USER BREAK ") return kUserBreakBlue;
  if (!holds(shownText, "StopOnFail")) return kFailRed;
  return kStopOnFailBlue;
}

std::optional<unsigned> RunDisplayModel::compactResultBoxColour(const std::string& shownText) {
  if (holds(shownText, "PASS")) return kPassGreen;
  if (shownText == " USER BREAK ") return kUserBreakBlue;
  if (holds(shownText, "FAIL")) return kFailRed;
  if (holds(shownText, "StopOnFail")) return kStopOnFailBlue;
  return std::nullopt;
}

std::optional<unsigned> RunDisplayModel::stationColour(const std::string& identifier) {
  static constexpr unsigned kColours[] = {0x7E83A1, 0xA9635B, 0x6C876F, 0xA9A672};
  if (identifier.size() == 1 && identifier[0] >= '1' && identifier[0] <= '4') return kColours[identifier[0] - '1'];
  return std::nullopt;
}
