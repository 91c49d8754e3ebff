#pragma once
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// printf-style formatting in the C locale, whatever locale the process has switched to: a decimal
// point is always '.', so numbers in SCPI text and files read back everywhere.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args);

// The leading decimal number of the text, as every number of a step, a limit file, a setting or an
// instrument's answer is read: white space skipped, then an optional sign, digits with at most one
// '.', and an exponent ("e-3") when it is whole; the reading stops at the first character that
// cannot continue the number. No number gives 0.0: hexadecimal ("0x10" reads 0), "NAN" and "INF"
// are no numbers. The decimal point is '.' whatever the process's locale. A magnitude beyond
// double's range gives an infinity. consumed (optional) receives the number of characters used
// (white space included); 0 when the text does not start with a number.
double parseDoubleC(std::string_view text, size_t* consumed = nullptr);

// parseDoubleC of a C string; 0.0 for a null pointer.
double atofC(const char* text);

// atol in the C locale with its overflow caught: white space skipped, an optional sign, then the
// decimal digits that follow (trailing text ignored; 0 when no digit follows). Nothing when the
// number does not fit long long.
std::optional<long long> parseLongLongC(std::string_view text);

// The integer of a text as atol reads it (parseLongLongC), or nothing when Int cannot hold it: a
// wild value takes the caller's error path instead of wrapping around.
template <class Int>
std::optional<Int> parseIntegerC(std::string_view text) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  const std::optional<long long> value = parseLongLongC(text);
  if (!value || !std::in_range<Int>(*value)) return std::nullopt;
  return static_cast<Int>(*value);
}

}  // namespace platform
