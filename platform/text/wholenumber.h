#pragma once
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

// The whole part of x (truncated toward zero) when x is finite and that part fits Int; nothing for
// NaN, an infinity, the instruments' "no value" 9.91E+37 or any other number out of Int's range (a
// negative one for an unsigned Int). Every number read from an instrument, a step field or a data
// file becomes an integer through it, so a wild value takes the routine's error path instead of
// undefined behaviour.
template <class Int>
std::optional<Int> wholeNumber(double x) {
  const double upper = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  const double lower = std::numeric_limits<Int>::is_signed ? -upper : 0.0;
  const double whole = std::trunc(x);
  if (!(whole >= lower && whole < upper)) return std::nullopt;
  return static_cast<Int>(whole);
}

}  // namespace platform
