#include "rapilogtext.h"

std::string rapiLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendRapiLogText(out, text);
  return out;
}

void appendRapiLogText(std::string& out, std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  size_t plain = 0;  // bytes at the front of `text` that need no escape
  while (!text.empty()) {
    while (plain < text.size()) {
      const auto byte = static_cast<unsigned char>(text[plain]);
      if (byte < 0x20 || byte == 0x7F) break;
      ++plain;
    }
    out.append(text.data(), plain);
    if (plain == text.size()) return;
    const char c = text[plain];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
    text.remove_prefix(plain + 1);
    plain = 0;
  }
}
