/*
 * Converts between numbers and texts of '0' and '1', most significant bit first, and cuts, pads
 * and negates such texts. The two classes differ at the limits: IS801_BitUtil refuses negative
 * values and saturates when reading, while BitConverter writes two's complement and reads modulo
 * 2^32. Writing a value that does not fit throws BitConversionError; reading stops quietly at the
 * first other character.
 */
#include "bitstrings.h"

#include <cmath>

namespace agps {

namespace {

std::string binary(uint64_t v) {
  if (v == 0) return "0";
  std::string digits;
  for (; v != 0; v >>= 1) digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
  return digits;
}

std::string fieldText(int64_t value, int width) {
  return "value " + std::to_string(value) + " does not fit " + std::to_string(width) + " bits";
}

}  // namespace

std::string IS801_BitUtil::IntToBits(int64_t value, int width) {
  if (value < 0 || width < 0) throw BitConversionError(fieldText(value, width));
  std::string digits = binary(static_cast<uint64_t>(value));
  if (static_cast<int>(digits.size()) > width) {
    // Zero has the digit "0", one too many for width 0, yet it fits there as an empty field.
    if (value == 0 && width == 0) return std::string();
    throw BitConversionError(fieldText(value, width));
  }
  return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

int32_t IS801_BitUtil::BitsToInt(const std::string& bits) {
  int64_t value = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') break;
    value = value * 2 + (c - '0');
    // Checked at every digit, so a text of any length saturates before the 64-bit sum can
    // overflow.
    if (value > 2147483647) return 2147483647;
  }
  return static_cast<int32_t>(value);
}

std::string BitConverter::IntToBits(int32_t value, int width, bool isSigned) const {
  // The limits compared in floating point, strictly.
  const double v = value;
  // The signed range is symmetric: 8 bits take -127 to 127 and refuse -128. For unsigned fields
  // only the upper limit is tested, so a negative value goes on to the two's complement branch.
  const bool fits = isSigned ? std::fabs(v) < std::ldexp(1.0, width - 1) : v < std::ldexp(1.0, width);
  if (!fits || width < 1) throw BitConversionError(fieldText(value, width));
  if (value >= 0) {
    std::string digits = binary(static_cast<uint64_t>(value));
    return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
  }
  // The digits of ~value are inverted and extended with ones: -5 in 8 bits has ~value = 4, "100",
  // which becomes "011" and then "11111011".
  std::string digits = binary(static_cast<uint64_t>(~value));
  if (digits == "0") digits.clear();  // -1: all ones
  for (char& c : digits) c = c == '0' ? '1' : '0';
  // Reached by negative values in unsigned fields: -300 needs 9 digits and does not fit 8 bits.
  if (static_cast<int>(digits.size()) > width) throw BitConversionError(fieldText(value, width));
  return std::string(static_cast<size_t>(width) - digits.size(), '1') + digits;
}

// One character per byte, not eight: each byte holds a single bit, and any nonzero value counts as
// '1'.
std::string BitConverter::BytesToBits(const uint8_t* bytes, int count) const {
  std::string bits;
  for (int i = 0; i < count; ++i) bits += bytes[i] != 0 ? '1' : '0';
  return bits;
}

void BitConverter::PadToOctet(std::string& bits) const {
  if (bits.size() % 8 != 0) bits.append(8 - bits.size() % 8, '0');
}

uint32_t BitConverter::BitsToInt(const std::string& bits) const {
  uint32_t value = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') break;
    // Beyond 32 digits the upper ones drop out and the last 32 remain.
    value = value * 2u + static_cast<uint32_t>(c - '0');
  }
  return value;
}

std::string BitConverter::MidBits(const std::string& bits, int start, int count) const {
  // Raising a negative start does not shorten count: start -6 with count 5 gives bits 0 to 4.
  if (start < 0) start = 0;
  if (count <= 0 || static_cast<size_t>(start) >= bits.size()) return std::string();
  return bits.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

// Two's complement negation without arithmetic: the last '1' and the zeros after it stay,
// everything before is inverted. "11111011" becomes "00000101". A text without a '1' is its own
// negative.
std::string BitConverter::NegateBits(const std::string& bits) const {
  std::string out = bits;
  const size_t lastOne = out.rfind('1');
  if (lastOne == std::string::npos) return out;
  for (size_t i = 0; i < lastOne; ++i) out[i] = out[i] == '0' ? '1' : (out[i] == '1' ? '0' : out[i]);
  return out;
}

// The first character is the sign, so the text must be the field at its full width. The most
// negative value works as well: "1000" negates to itself, 8, and gives -8.
int64_t BitConverter::SignedBitsToInt(const std::string& bits) const {
  if (!bits.empty() && bits[0] == '1') return -static_cast<int64_t>(BitsToInt(NegateBits(bits)));
  return BitsToInt(bits);
}

}  // namespace agps
