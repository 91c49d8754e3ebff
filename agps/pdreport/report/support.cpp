/*
 * Converts and range-checks values for the report classes and turns each failed result code into a
 * thrown Failure. The Variant conversions work on a fresh Variant and pass the result code to
 * require, which throws with an empty source that operations further up can replace with their own
 * name.
 */
#include "report/support.h"

#include <cmath>
#include <cstdio>

#include "platform/text/numtext.h"

namespace pdreport {

// A bad index and an invalid argument share one text. Codes not listed here keep their own result
// text in the message.
std::string standardText(HRESULT hr) {
  switch (hr) {
    case com::DISP_E_TYPEMISMATCH:
      return "Type mismatch";
    case com::DISP_E_OVERFLOW:
      return "Overflow";
    case com::DISP_E_BADINDEX:
    case com::E_INVALIDARG:
      return "Subscript out of range";
    case com::E_POINTER:
      return "Object required";
    default:
      return "Automation error " + com::hresultText(hr);
  }
}

void require(HRESULT hr) {
  if (com::FAILED(hr)) fail("", standardText(hr));
}

std::string toText(const Variant& value) {
  Variant out;
  require(value.changeType(com::VT_BSTR, &out));
  return out.text();
}

double toReal(const Variant& value) {
  Variant out;
  require(value.changeType(com::VT_R8, &out));
  return out.r8();
}

int16_t toShort(const Variant& value) {
  Variant out;
  require(value.changeType(com::VT_I2, &out));
  return out.i2();
}

int32_t toLong(const Variant& value) {
  Variant out;
  require(value.changeType(com::VT_I4, &out));
  return out.i4();
}

int16_t toShort(double value) {
  int16_t out = 0;
  require(com::realToInt16(value, &out));
  return out;
}

int32_t toLong(double value) {
  int32_t out = 0;
  require(com::realToInt32(value, &out));
  return out;
}

// Returns the highest index, not the number of elements: an array indexed 0 to 5 gives 5.
int32_t upperBound(const VariantArray* array, uint32_t dim) {
  if (array == nullptr) fail("", standardText(com::E_POINTER));
  int32_t bound = 0;
  require(array->uBound(dim, &bound));
  return bound;
}

Variant element(const VariantArray& array, int32_t i) {
  Variant v;
  require(array.get({i}, &v));
  return v;
}

Variant element(const VariantArray& array, int32_t row, int32_t column) {
  Variant v;
  require(array.get({row, column}, &v));
  return v;
}

int16_t add16(int16_t a, int32_t b) {
  // The sum is formed in 32 bits so that the range can be checked before narrowing: 32767 + 1 is
  // seen as 32768 and fails instead of wrapping to a negative count.
  const int32_t sum = a + b;
  if (sum < INT16_MIN || sum > INT16_MAX) fail("", "Overflow");
  return static_cast<int16_t>(sum);
}

std::string fixed(double value, int decimals) {
  // For example -0.0004 with 3 decimals is formatted as "-0.000" and becomes "0.000", while
  // "-0.001" keeps its sign because of the 1.
  std::string s = platform::formatC("%.*f", decimals, value);
  // A value that rounds to zero shows no sign.
  if (s.front() == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  return s;
}

std::string general(double value) { return toText(Variant(value)); }

}  // namespace pdreport
