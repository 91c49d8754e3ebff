#pragma once
// IS-801 bit strings: one '0' or '1' character a bit, most significant bit first, every field
// left-padded to its width. The protocol stack's unsigned field helpers and the generators' converter
// (two's complement, strict widths) live side by side here.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace agps {

// A value that does not fit the width of its field.
class BitConversionError : public std::range_error {
 public:
  explicit BitConversionError(const std::string& what) : std::range_error(what) {}
};

// The protocol stack's unsigned fields.
class IS801_BitUtil {
 public:
  // value's binary digits left-padded with '0' to width; BitConversionError for a negative value
  // or one that needs more than width digits.
  static std::string IntToBits(int64_t value, int width);
  // The leading run of binary digits as a number (an empty run gives 0); a run worth more than
  // 2147483647 gives 2147483647.
  static int32_t BitsToInt(const std::string& bits);
};

// The converter every generator and scenario reader embeds; it has no state.
class BitConverter {
 public:
  // Exactly width characters: value in binary, two's complement for a negative value. Fits when,
  // signed, |value| < 2^(width-1) (so the most negative value of the width does not), or, unsigned,
  // value < 2^width; a negative value in an unsigned field keeps its low width bits and fails only
  // when it does not fit them (below -2^width). BitConversionError otherwise.
  std::string IntToBits(int32_t value, int width, bool isSigned) const;
  // count characters: '1' for a non-zero byte, '0' for a zero byte.
  std::string BytesToBits(const uint8_t* bytes, int count) const;
  // Appends '0' until the length is a multiple of 8.
  void PadToOctet(std::string& bits) const;
  // The leading run of binary digits as an unsigned 32-bit number (an empty run gives 0).
  uint32_t BitsToInt(const std::string& bits) const;
  // At most count characters from start (0-based; a negative start counts as 0, a start at or
  // beyond the end gives "").
  std::string MidBits(const std::string& bits, int start, int count) const;
  // The two's complement negation: everything before the last '1' inverted.
  std::string NegateBits(const std::string& bits) const;
  // A signed field as the scenario readers read it: a leading '1' gives minus the negation's value.
  int64_t SignedBitsToInt(const std::string& bits) const;
};

}  // namespace agps
