#include "ScopeBits.h"

#include <array>

namespace {

// The word of every bit that has one (empty for the others).
const std::array<std::string, 86>& scopeWords() {
  static const std::array<std::string, 86> words = [] {
    std::array<std::string, 86> w;
    const char* fixed[] = {
        "GSM850",         "GSM900",        "GSM1800",      "GSM1900",       "WCDMA BAND I",   "WCDMA BAND II",
        "WCDMA BAND III", "WCDMA BAND IV", "WCDMA BAND V", "WCDMA BAND VI", "WCDMA BAND VII", "WCDMA BAND VIII",
        "WCDMA BAND IX",  "WCDMA BAND X",  "GPRS",         "EDGE",          "HSDPA",          "SWIFT",
        "WHO_GSM",        "WHO_EDGE",      "IUT"};
    for (size_t i = 0; i < sizeof fixed / sizeof fixed[0]; ++i) w[i] = fixed[i];
    for (int band : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41})
      w[static_cast<size_t>(20 + band)] = "LTE BAND " + std::to_string(band);
    for (int issue = 1; issue <= 5; ++issue) w[static_cast<size_t>(80 + issue)] = "ISSUE " + std::to_string(issue);
    return w;
  }();
  return words;
}

}  // namespace

ScopeBits BandToScopeBits(const std::string& word) {
  ScopeBits bits;
  if (word.empty()) return bits;
  const auto& words = scopeWords();
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) {
      bits.set(i);
      break;
    }
  return bits;
}

std::string ScopeBitsToText(const ScopeBits& bits) {
  std::string text;
  const auto& words = scopeWords();
  for (size_t i = 0; i < bits.size(); ++i) {
    if (!bits.test(i) || words[i].empty()) continue;
    if (!text.empty()) text += "+";
    text += words[i];
  }
  return text;
}
