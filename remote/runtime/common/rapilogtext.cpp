#include "rapilogtext.h"

#include <cstdint>
#include <cstring>

std::string rapiLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendRapiLogText(out, text);
  return out;
}

size_t rapiLogTextPlainLength(std::string_view text) {
  // Eight bytes at a time while none of them is below 0x20 or DEL: a byte below 0x20 leaves its top
  // bit set in (x - 0x20..) & ~x, and so does a DEL in (y - 0x01..) & ~y for y = x ^ 0x7F..; no other
  // byte sets it before the first such byte.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kTops = 0x8080808080808080ULL;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + at, sizeof x);
    const uint64_t del = x ^ (0x7F * kOnes);
    if ((((x - 0x20 * kOnes) & ~x) | ((del - kOnes) & ~del)) & kTops) break;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) break;
  }
  return at;
}

size_t rapiLogTextEscape(char byte, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  out[0] = '\\';
  switch (byte) {
    case '\r':
      out[1] = 'r';
      return 2;
    case '\n':
      out[1] = 'n';
      return 2;
    case '\t':
      out[1] = 't';
      return 2;
    default: {
      const auto value = static_cast<unsigned char>(byte);
      out[1] = 'x';
      out[2] = kDigits[value >> 4];
      out[3] = kDigits[value & 15];
      return 4;
    }
  }
}
