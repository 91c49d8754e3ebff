#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

namespace platform {

// printf-style formatting in the C locale, whatever locale the process has switched to: a decimal
// point is always '.', so numbers in SCPI text and files read back everywhere.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args);

// strtod in the C locale. consumed (optional) receives the number of characters used; 0 when the
// text does not start with a number, in which case the result is 0.0.
double parseDoubleC(std::string_view text, size_t* consumed = nullptr);

// atof in the C locale: leading white space skipped, trailing text ignored, 0.0 for no number.
double atofC(const char* text);

}  // namespace platform
