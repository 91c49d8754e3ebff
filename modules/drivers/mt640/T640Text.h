#pragma once
#include <string>

namespace t640 {

// Whether the whole text is a decimal number (sign, digits, one point): such a field may go out to
// the test set as written; anything else ("836;*RST", a quotation mark, a control character) may not.
bool isPlainNumber(const std::string& text);

}  // namespace t640
